// SPDX-License-Identifier: GPL-3.0-or-later
// The chart as a picture elsewhere: SVG and PDF files read back by independent readers (Qt's SVG
// renderer, poppler's tools), the clipboard and the printed page.
#include "support/FileSizeLimit.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <random>
#include <sys/resource.h>

namespace {
enum class Format { Svg, Pdf };

QAction* command(TForm_Glavn& f, Format format) {
    return format == Format::Svg ? ui::find<QAction>(f, "СохрВSVG") : ui::find<QAction>(f, "СохрВPDF");
}

QString extension(Format format) {
    return format == Format::Svg ? QStringLiteral(".svg") : QStringLiteral(".pdf");
}

// Runs one of poppler's tools; its standard output, or a failed check.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return p.readAllStandardOutput();
}

// The kinds of the pictures pdfimages finds in a file ("image", "smask", …), one per picture.
QStringList pictureKinds(const QString& pdf) {
    QStringList kinds;
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
            .split(u'\n', Qt::SkipEmptyParts);
    // Two lines of heading, then one line per picture: page, number, kind, …
    for (qsizetype i = 2; i < lines.size(); ++i)
        kinds << lines[i].split(u' ', Qt::SkipEmptyParts).value(2);
    return kinds;
}

QImage renderPdf(const QString& pdf, int dpi) {
    const QString prefix = pdf + QStringLiteral("-page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The page descriptions of a PDF, unpacked: what draws, as the file says it.
QByteArray pdfContent(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QByteArray content;
    static const QRegularExpression stream(QStringLiteral("/FlateDecode[^>]*>>\\s*stream\\r?\\n"));
    for (auto it = stream.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
        const auto m = it.next();
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = bytes.indexOf("endstream", begin);
        // qUncompress wants the unpacked size in front; any size at least as large will do.
        QByteArray packed(4, '\0');
        qToBigEndian<quint32>(64 * 1024 * 1024, packed.data());
        packed += bytes.mid(begin, end - begin);
        content += qUncompress(packed);
    }
    return content;
}

QImage renderSvg(const QString& svg, const QSize& size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    renderer.render(&p, QRectF(QPointF(), size));
    return image;
}

// The share of pixels of one picture that no pixel of the other matches within one pixel's
// distance. Each renderer places and smooths the edges of text and lines its own way, by up to a
// pixel; a line, a mark or a letter that is missing or moved further shows.
double unmatchedShare(const QImage& a, const QImage& b) {
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    if (w <= 0 || h <= 0) return 1.0;
    auto close = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))}) <= 140;
    };
    qint64 unmatched = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = a.pixel(x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int u = x + dx, v = y + dy;
                    matched = u >= 0 && v >= 0 && u < w && v < h && close(p, b.pixel(u, v));
                }
            if (!matched) ++unmatched;
        }
    }
    return double(unmatched) / (double(w) * h);
}

// The larger share of either picture that the other does not show.
double differingShare(const QImage& a, const QImage& b) {
    return std::max(unmatchedShare(a, b), unmatchedShare(b, a));
}

QImage screenOf(TForm_Glavn& f) {
    ui::find<GrafikChart>(f, "Chart1")->replot(QCustomPlot::rpImmediateRefresh);
    return ui::find<GrafikChart>(f, "Chart1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Points of a measured curve: a slow wave with noise, in a few colours.
std::vector<StoredPoint> recorded(int n, double step) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.6, 0.6);
    std::vector<StoredPoint> points;
    points.reserve(std::size_t(n));
    const qint32 colours[] = {qint32(0xFFDC143Cu), qint32(0xFF1E90FFu), qint32(0xFF228B22u)};
    for (int i = 0; i < n; ++i) {
        const double x = i * step;
        points.push_back({x, 5 + 4 * std::sin(x * 6.0 / (n * step)) + noise(random), colours[i * 3 / n]});
    }
    return points;
}

struct Scene {
    bool view3D = false;
    bool picture = false;
    bool marks = false;
};

// A chart as a user leaves it: two graphs, a title of its own, and the scene asked for.
void buildScene(WindowFixture& fx, const Scene& scene) {
    TForm_Glavn& f = *fx.form;
    fx.revealPanel();
    f.resize(1280, 900);
    f.setEditText(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("Давление в котле"));
    f.history().document().insertCopiesByX(GraphSlot::Graph1, recorded(40, 0.5), PointTexts());
    std::vector<StoredPoint> second = recorded(25, 0.8);
    for (StoredPoint& p : second)
        p.Koordin_Y = 10 - p.Koordin_Y;
    f.history().document().insertCopiesByX(GraphSlot::Graph2, second, PointTexts());
    if (scene.marks) {
        GraphLook look = f.document().look(GraphSlot::Graph1);
        look.marks = true;
        f.history().document().setLook(GraphSlot::Graph1, look);
    }
    if (scene.view3D) f.history().document().setView3D(true);
    if (scene.picture) {
        QImage tile(48, 32, QImage::Format_RGB32);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixel(x, y, qRgb(200 + x, 220 - y, 180 + (x ^ y) % 40));
        const QString path = fx.dir.filePath(QStringLiteral("tile.png"));
        tile.save(path);
        f.history().document().setPicture(path, tile);
    }
    QCoreApplication::processEvents();
}

QString savedBy(WindowFixture& fx, Format format, const QString& chosen) {
    fx.seams->saveFiles << chosen;
    command(*fx.form, format)->trigger();
    return chosen;
}
} // namespace

Q_DECLARE_METATYPE(Format)

class WindowVectorTest : public QObject {
    Q_OBJECT
private slots:
    // Each file read back by an independent reader looks like the chart on the screen.
    void pictureLooksLikeTheScreen_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("marks");
        for (Format format : {Format::Svg, Format::Pdf}) {
            const char* name = format == Format::Svg ? "svg" : "pdf";
            QTest::addRow("%s, flat", name) << format << false << false << false;
            QTest::addRow("%s, flat with marks", name) << format << false << false << true;
            QTest::addRow("%s, flat with picture", name) << format << false << true << false;
            QTest::addRow("%s, 3D with picture and marks", name) << format << true << true << true;
        }
    }
    void pictureLooksLikeTheScreen() {
        QFETCH(Format, format);
        QFETCH(bool, view3D);
        QFETCH(bool, picture);
        QFETCH(bool, marks);
        WindowFixture fx(true);
        buildScene(fx, {view3D, picture, marks});
        TForm_Glavn& f = *fx.form;
        const QImage screen = screenOf(f);
        const QString file =
            savedBy(fx, format, fx.dir.filePath(QStringLiteral("chart") + extension(format)));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        const QImage read = format == Format::Svg ? renderSvg(file, screen.size()) : renderPdf(file, 96);
        QVERIFY(!read.isNull());
        // The page is the chart's size at the screen's resolution.
        QVERIFY2(std::abs(read.width() - screen.width()) <= 1 &&
                     std::abs(read.height() - screen.height()) <= 1,
                 qPrintable(QStringLiteral("%1×%2").arg(read.width()).arg(read.height())));
        const double share = differingShare(read, screen);
        QVERIFY2(share < 0.002, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
        // The measure sees a graph that is not there.
        f.history().document().clear(GraphSlot::Graph2);
        const double without = differingShare(read, screenOf(f));
        QVERIFY2(without > 0.002, qPrintable(QStringLiteral("only %1 of the pixels differ").arg(without)));
    }

    // The PDF keeps the text as text and the plot as shapes: the only picture in it is the one the
    // user put on the back wall.
    void pdfHoldsTextAndNoPictureOfThePlot_data() {
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<bool>("picture");
        QTest::newRow("flat") << false << false;
        QTest::newRow("3D") << true << false;
        QTest::newRow("flat with a picture") << false << true;
        QTest::newRow("3D with a picture") << true << true;
    }
    void pdfHoldsTextAndNoPictureOfThePlot() {
        QFETCH(bool, view3D);
        QFETCH(bool, picture);
        WindowFixture fx(true);
        buildScene(fx, {view3D, picture, true});
        const QString file = savedBy(fx, Format::Pdf, fx.dir.filePath(QStringLiteral("chart.pdf")));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
        QVERIFY2(text.contains(QStringLiteral("Давление в котле")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Список значений")) && text.contains(QStringLiteral("Ось X")),
                 qPrintable(text));
        QCOMPARE(pictureKinds(file).count(QStringLiteral("image")), picture ? 1 : 0);
    }

    // The flat chart's translucent grid lies on white: in a PDF it stays dotted lines, not a shape
    // per dot (the look is checked above), and the screen keeps its own grid.
    void pdfKeepsTheFlatGridAsDottedLines() {
        WindowFixture fx(true);
        buildScene(fx, {});
        const QImage before = screenOf(*fx.form);
        const QString file = savedBy(fx, Format::Pdf, fx.dir.filePath(QStringLiteral("grid.pdf")));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        const QByteArray content = pdfContent(file);
        QVERIFY(content.contains(" Tj"));
        // Each dot drawn as a shape takes some eight line segments, some nine thousand in all; the
        // chart has a few hundred besides.
        const qsizetype lineTos = content.count(" l\n");
        QVERIFY2(lineTos < 2000, qPrintable(QString::number(lineTos)));
        QCOMPARE(screenOf(*fx.form), before);
    }

    // A million points make a file a viewer opens: what the chart's pixels show, not every segment.
    void millionPointsMakeASmallPicture_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("view3D");
        QTest::newRow("svg") << Format::Svg << false;
        QTest::newRow("pdf") << Format::Pdf << false;
        QTest::newRow("svg, 3D") << Format::Svg << true;
    }
    void millionPointsMakeASmallPicture() {
        QFETCH(Format, format);
        QFETCH(bool, view3D);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.resize(1280, 900);
        f.history().document().insertCopiesByX(GraphSlot::Graph1, recorded(1000000, 0.01), PointTexts());
        f.history().document().setView3D(view3D);
        const QImage screen = screenOf(f);
        const QString file =
            savedBy(fx, format, fx.dir.filePath(QStringLiteral("million") + extension(format)));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        const qint64 size = QFileInfo(file).size();
        // A million segments alone would take some 20 MB.
        QVERIFY2(size > 0 && size < 3 * 1024 * 1024, qPrintable(QString::number(size)));
        const QImage read = format == Format::Svg ? renderSvg(file, screen.size()) : renderPdf(file, 96);
        const double share = differingShare(read, screen);
        QVERIFY2(share < 0.002, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
    }

    // Ctrl+C on the chart puts it on the clipboard as PNG and SVG; in an edit it copies the text.
    void copyTakesTheChartOnlyFromTheChart() {
        WindowFixture fx(true);
        buildScene(fx, {true, false, true});
        TForm_Glavn& f = *fx.form;
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QApplication::clipboard()->setText(QStringLiteral("прежнее"));
        ui::find<GrafikChart>(f, "Chart1")->setFocus();
        QTRY_VERIFY(ui::find<GrafikChart>(f, "Chart1")->hasFocus());
        QTest::keyClick(ui::find<GrafikChart>(f, "Chart1"), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY2(data->hasImage() && data->hasFormat(QStringLiteral("image/png")) &&
                     data->hasFormat(QStringLiteral("image/svg+xml")),
                 qPrintable(data->formats().join(u' ')));
        const QImage screen = screenOf(f);
        QImage png;
        QVERIFY(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), screen);
        QSvgRenderer svg(data->data(QStringLiteral("image/svg+xml")));
        QVERIFY(svg.isValid());
        QImage drawn(screen.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            svg.render(&p, QRectF(QPointF(), screen.size()));
        }
        QVERIFY(differingShare(drawn, screen) < 0.002);

        ui::find<QLineEdit>(f, "НазвГраф1")->setFocus();
        QTRY_VERIFY(ui::find<QLineEdit>(f, "НазвГраф1")->hasFocus());
        ui::find<QLineEdit>(f, "НазвГраф1")->selectAll();
        QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Давление в котле"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    }

    // Ctrl+P prints through the preview, on a landscape page the chart fills.
    void printFillsALandscapePage() {
        WindowFixture fx(true);
        buildScene(fx, {true, true, true});
        TForm_Glavn& f = *fx.form;
        // The save menu, and with it printing, opens with the database.
        f.СоединитьClick();
        QVERIFY(ui::find<QMenu>(f, "MenuItem_Save")->isEnabled());
        const QString file = fx.dir.filePath(QStringLiteral("printed.pdf"));
        fx.seams->printFile = file;
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        QCOMPARE(fx.seams->printOrientations, QList<QPageLayout::Orientation>{QPageLayout::Landscape});
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(page.hasMatch(), qPrintable(info));
        QVERIFY2(page.captured(1).toDouble() > page.captured(2).toDouble(), qPrintable(page.captured(0)));
        QCOMPARE(info.count(QRegularExpression(QStringLiteral("^Pages:\\s+1$"),
                                               QRegularExpression::MultilineOption)),
                 1);
        // Whatever is not white reaches from margin to margin both ways.
        const QImage printed = renderPdf(file, 40);
        QRect drawn;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                if (printed.pixel(x, y) != qRgb(255, 255, 255)) drawn |= QRect(x, y, 1, 1);
        QVERIFY2(drawn.width() > printed.width() * 0.9 && drawn.height() > printed.height() * 0.85,
                 qPrintable(QStringLiteral("%1×%2 of %3×%4")
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(printed.width())
                                .arg(printed.height())));
        const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
        QVERIFY2(text.contains(QStringLiteral("Давление в котле")), qPrintable(text));
        // Every word keeps its size against the page as against the chart on the screen, where
        // none is taller than a thirtieth of the chart: the tick labels, given in points, too.
        const QString boxes = QString::fromUtf8(
            run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
        const QRegularExpression word(QStringLiteral(
            "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
        int words = 0;
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            ++words;
            // The narrower side: the caption of the Y axis stands upright.
            const double size = std::min(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                         m.captured(4).toDouble() - m.captured(2).toDouble());
            QVERIFY2(size < page.captured(2).toDouble() / 30,
                     qPrintable(QStringLiteral("«%1» is %2 pt high").arg(m.captured(5)).arg(size)));
        }
        QVERIFY(words > 10);
        // A preview closed without printing writes nothing and says nothing.
        fx.seams->printFile.clear();
        fx.seams->messages.clear();
        QVERIFY(QFile::remove(file));
        ui::click(f, "Печать");
        QVERIFY(!QFile::exists(file));
        QVERIFY(fx.seams->errors.isEmpty() && fx.seams->messages.isEmpty());
    }

    // The extension is added once, and the dialog starts where the bitmap's does.
    void extensionAddedOnce_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("svg, plain name")
            << Format::Svg << QStringLiteral("График") << QStringLiteral("График.svg");
        QTest::newRow("svg, already .svg")
            << Format::Svg << QStringLiteral("chart.svg") << QStringLiteral("chart.svg");
        QTest::newRow("svg, capitals")
            << Format::Svg << QStringLiteral("chart.SVG") << QStringLiteral("chart.SVG");
        QTest::newRow("svg, another extension")
            << Format::Svg << QStringLiteral("chart.pdf") << QStringLiteral("chart.pdf.svg");
        QTest::newRow("pdf, plain name")
            << Format::Pdf << QStringLiteral("График") << QStringLiteral("График.pdf");
        QTest::newRow("pdf, already .pdf")
            << Format::Pdf << QStringLiteral("chart.pdf") << QStringLiteral("chart.pdf");
        QTest::newRow("pdf, capitals")
            << Format::Pdf << QStringLiteral("chart.Pdf") << QStringLiteral("chart.Pdf");
        QTest::newRow("pdf, pdf without a dot")
            << Format::Pdf << QStringLiteral("chartpdf") << QStringLiteral("chartpdf.pdf");
    }
    void extensionAddedOnce() {
        QFETCH(Format, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        WindowFixture fx(true);
        buildScene(fx, {});
        const QString folder = fx.dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(folder));
        savedBy(fx, format, QDir(folder).filePath(chosen));
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        QCOMPARE(entries(folder), QStringList{written});
        const QString path = QDir(folder).filePath(written);
        QCOMPARE(fx.seams->messages,
                 QStringList{QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(path))});
        QCOMPARE(fx.seams->saveRequests.size(), 1);
        const FileDialogRequest& request = fx.seams->saveRequests.first();
        QCOMPARE(request.folder, ui::find<DialogSettings>(*fx.form, "SaveDialog1")->request.folder);
        QVERIFY(request.filter.contains(QStringLiteral("*") + extension(format)));
        // The file is the format it is named for.
        const QByteArray head = readFile(path).left(512);
        QVERIFY(format == Format::Svg ? head.contains("<svg") : head.startsWith("%PDF-"));
    }

    // A target that cannot be written gives a clear message and leaves what stood there whole.
    void unwritableTargetKeepsWhatWasThere_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("fault");
        for (Format format : {Format::Svg, Format::Pdf}) {
            const char* name = format == Format::Svg ? "svg" : "pdf";
            QTest::addRow("%s, missing folder", name) << format << QStringLiteral("missing folder");
            QTest::addRow("%s, under a regular file", name) << format << QStringLiteral("under a file");
            QTest::addRow("%s, a folder holds the name", name) << format << QStringLiteral("folder");
            QTest::addRow("%s, disk full part-way", name) << format << QStringLiteral("disk full");
        }
    }
    void unwritableTargetKeepsWhatWasThere() {
        QFETCH(Format, format);
        QFETCH(QString, fault);
        WindowFixture fx(true);
        buildScene(fx, {true, true, true});
        const QString folder = fx.dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = QStringLiteral("chart") + extension(format);
        QString target = QDir(folder).filePath(name);
        const QByteArray earlier = "the earlier picture";
        std::unique_ptr<FileSizeLimit> limit;
        if (fault == u"missing folder") {
            target = QDir(folder).filePath(QStringLiteral("nowhere/") + name);
        } else if (fault == u"under a file") {
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("blocker")), earlier));
            target = QDir(folder).filePath(QStringLiteral("blocker/") + name);
        } else if (fault == u"folder") {
            QVERIFY(QDir(folder).mkpath(name + QStringLiteral("/inside")));
        } else {
            QVERIFY(writeFile(target, earlier));
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->set());
        }
        const QStringList before = entries(folder);
        savedBy(fx, format, target);
        limit.reset();
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        const QString error = fx.seams->errors.first();
        QVERIFY2(error.contains(QStringLiteral("Не удалось сохранить файл")) &&
                     error.contains(QDir::toNativeSeparators(target)),
                 qPrintable(error));
        QCOMPARE(entries(folder), before); // no part-written file left beside it
        if (fault == u"disk full") QCOMPARE(readFile(target), earlier);
        if (fault == u"under a file")
            QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("blocker"))), earlier);
        // The chart goes on unchanged.
        verifySeriesMatchLists(*fx.form);
    }
};

QTEST_MAIN(WindowVectorTest)
#include "tst_window_vector.moc"

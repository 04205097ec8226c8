// SPDX-License-Identifier: GPL-3.0-or-later
// Chart captions and appearance following their controls on both tabs.
#include "chart/ChartPicture.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

namespace {
// Select-all makes the typed text replace what the edit held. With byEnter false the editing is
// left unfinished, so a test can look at the chart before Return or a change of focus ends it.
void typeAndFinish(QWidget* edit, const QString& text, bool byEnter = true) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    if (byEnter) QTest::keyClick(edit, Qt::Key_Return);
}

// A BMP header that claims a picture of w by h with no pixels behind it.
QByteArray bmpHeader(qint32 w, qint32 h) {
    // 54 bytes are the 14 of the file header and the 40 of the info header. Fields not set below
    // stay zero, which for the compression field means plain RGB.
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // The pixels are said to start at byte 54, which is just where the data ends. BMP fields are
    // little-endian whatever the host is.
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(w, b.data() + 18);
    qToLittleEndian<qint32>(h, b.data() + 22);
    // One colour plane, then 24 bits per pixel.
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

// The file is closed when f goes out of scope, so the bytes are on disk once the caller has the
// path. The path is good only as long as dir lives.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Writes a picture of one colour. The format is named outright, so it does not depend on the
// suffix of the name.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "BMP");
    return path;
}
} // namespace

// Each test builds its own window, so nothing carries over from one to the next or between data
// rows. Controls are looked up by object name and worked by key, click or setter, and the outcome
// is mostly read back from the chart, Chart1. Tests that type, move the focus or use the mouse
// build the fixture with true and reveal the panel first; those that call the form or its controls
// directly take the plain fixture.
class WindowCaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void startState() {
        WindowFixture fx;
        GrafikChart* c = ui::find<GrafikChart>(*fx.form, "Chart1");
        QCOMPARE(c->titleLines(), QStringList{QStringLiteral("График....")});
        QCOMPARE(c->footLines(), QStringList{QStringLiteral("Пояснения под графиком....")});
        QCOMPARE(c->bottomAxisTitle(), QStringLiteral("Ось X"));
        QCOMPARE(c->series1()->lineWidth(), 1.0);
        QCOMPARE(c->series2()->lineWidth(), 1.0);
        // The slider starts at 0 although both lines are 1 wide: it sets the width when it is
        // moved and does not show the current one.
        QCOMPARE(ui::find<TrackBar>(*fx.form, "TrackBar1")->floatValue(), 0.0f);
        QVERIFY(!c->view3D());
        QVERIFY(c->series1()->pointerVisible() && !c->series1()->marksVisible());
    }

    void titleFollowsTheEditWhenEditingEnds() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        // Typed without Return, so the title must still be the starting one in the next check.
        typeAndFinish(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("Pressure"), false);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("График....")}); // not yet
        QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Return);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Pressure")});

        // The formula tab has a name edit of its own that writes to the same chart title, so the
        // title shows whichever name was finished last.
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        typeAndFinish(ui::find<QLineEdit>(f, "EditНазГрафФор"), QStringLiteral("Formula"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Formula")});
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(0);
        typeAndFinish(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("Again"), false);
        ui::find<QLineEdit>(f, "ОсьХ")->setFocus(); // leaving the edit finishes it too
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Again")});
    }

    // Graph 2's name and description are its own: they set the title and foot as graph 1's do,
    // and each edit names only its own graph.
    void eachArbitraryGraphHasItsOwnNameAndDescription() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        typeAndFinish(ui::find<QLineEdit>(f, "НазвГраф2"), QStringLiteral("Second"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Second")});
        typeAndFinish(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("First"));
        // Finishing graph 1's name replaces the title that graph 2's had set, while the document
        // goes on holding both names, as checked below.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("First")});
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->setFocus();
        QTest::keyClick(ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), QStringLiteral("about two"));
        // QPlainTextEdit has no editingFinished signal and Return only adds a line to it, so the
        // description is taken over when the focus moves elsewhere.
        ui::find<QLineEdit>(f, "НазвГраф2")->setFocus();
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->footLines(), QStringList{QStringLiteral("about two")});
        QCOMPARE(f.document().header(GraphSlot::Graph1).name, QStringLiteral("First"));
        QCOMPARE(f.document().header(GraphSlot::Graph2).name, QStringLiteral("Second"));
        QCOMPARE(f.document().header(GraphSlot::Graph2).description, QStringLiteral("about two"));
        // The foot is shared by the graphs, but the description behind it is not: graph 1's must
        // not pick up the text typed for graph 2.
        QVERIFY(f.document().header(GraphSlot::Graph1).description != QStringLiteral("about two"));
    }

    void emptyFootIsOneEmptyLine() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")->setFocus();
        QTest::keyClick(ui::find<QPlainTextEdit>(f, "ПояснКГрафФор"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ui::find<QPlainTextEdit>(f, "ПояснКГрафФор"), Qt::Key_Delete);
        // The edit is already empty here, but it still has the focus, so the foot keeps its old
        // text.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->footLines(), QStringList{QStringLiteral("Пояснения под графиком....")});
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setFocus();
        // The result is a list holding one empty string, not an empty list; the two compare as
        // different.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->footLines(), QStringList{QString()});

        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(0);
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф1")->setFocus();
        // Ctrl+End puts the cursor after the text already there, so what follows is appended, not
        // typed over it.
        QTest::keyClick(ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), QStringLiteral(" x"));
        QTest::keyClick(ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), Qt::Key_Return);
        QTest::keyClicks(ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), QStringLiteral("y"));
        ui::find<QLineEdit>(f, "НазвГраф1")->setFocus();
        // The line break typed with Return stays inside the single entry, so the foot is one
        // string with \n in it, not two entries.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->footLines(), QStringList{QStringLiteral("Пояснения под графиком: x\ny")});
    }

    void axisCaptions() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        typeAndFinish(ui::find<QLineEdit>(f, "ОсьY"), QStringLiteral("P"));
        // Finishing the Y caption must leave the X caption alone; the two edits each set their own
        // axis.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->bottomAxisTitle(), QStringLiteral("Ось X"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->leftAxisTitle(), QStringLiteral("P"));
        typeAndFinish(ui::find<QLineEdit>(f, "ОсьХ"), QStringLiteral("t"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->bottomAxisTitle(), QStringLiteral("t"));
    }

    void textSetByTheProgramReportsOnlyADifference() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        // The edit's own text ends in a Cyrillic Х and the chart's starting caption in a Latin X.
        // Had this call been reported, the caption would have taken the Cyrillic letter and the
        // next check would fail.
        f.setEditText(ui::find<QLineEdit>(f, "ОсьХ"), QStringLiteral("Ось Х")); // the text it already holds: nothing reported
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->bottomAxisTitle(), QStringLiteral("Ось X"));
        // A text that differs does reach the chart at once, with no Return and no change of focus.
        f.setEditText(ui::find<QLineEdit>(f, "ОсьХ"), QStringLiteral("Время"));
        f.setEditText(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("Загружен"));
        QCOMPARE(ui::find<QLineEdit>(f, "ОсьХ")->text(), QStringLiteral("Время"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->bottomAxisTitle(), QStringLiteral("Время"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Загружен")});
    }

    void trackBars() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        // This slider sets the width of graph 1's line alone, while TrackBar1 below sets both,
        // overriding the 4.0 set here.
        ui::find<TrackBar>(f, "TrackBar2")->setFloatValue(4.0f);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->lineWidth(), 4.0);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series2()->lineWidth(), 1.0);
        ui::find<TrackBar>(f, "TrackBar1")->setFloatValue(2.0f);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->lineWidth(), 2.0);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series2()->lineWidth(), 2.0);
        ui::find<TrackBar>(f, "TrackBar1")->setFloatValue(7.345f); // no steps
        // The slider holds a float and the width is a double, so the expected value is the float
        // widened; the double literal 7.345 would be a different number.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series2()->lineWidth(), static_cast<double>(7.345f));
        ui::find<TrackBar>(f, "TrackBar1")->setFocus();
        QTest::keyClick(ui::find<TrackBar>(f, "TrackBar1"), Qt::Key_End);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->lineWidth(), 10.0);
    }

    void switches() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        QTest::mouseClick(ui::find<Switch>(f, "Switch2D_3D"), Qt::LeftButton);
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->view3D());
        QVERIFY(!ui::find<GrafikChart>(f, "Chart1")->depth().isNull());
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        // Switch2 is still off although the chart is already in 3D, so the first click turns it on
        // and changes nothing to be seen; only the second, turning it off, brings the chart back
        // to 2D.
        QTest::mouseClick(ui::find<Switch>(f, "Switch2"), Qt::LeftButton);
        QTest::mouseClick(ui::find<Switch>(f, "Switch2"), Qt::LeftButton);
        QVERIFY(!ui::find<GrafikChart>(f, "Chart1")->view3D());
        QVERIFY(ui::find<Switch>(f, "Switch2D_3D")->isChecked()); // the switches are not kept in step
    }

    void pointsAndMarks_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("arbitrary tab") << QStringLiteral("ВклВыклТочкиПроизв");
        QTest::newRow("formula tab") << QStringLiteral("ВклВыклТочкиФормулы");
    }
    // Either tab's box acts on the points and the marks of both series, so each row checks the two
    // series alike.
    void pointsAndMarks() {
        QFETCH(QString, box);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        auto* check = f.findChild<QCheckBox*>(box);
        // The click needs a visible box, so the tab page that contains the box is brought to the
        // front first.
        ui::find<QTabWidget>(f, "Закладки")->setCurrentWidget(ui::find<QWidget>(f, "TabItem_grafik_formula")->isAncestorOf(check)
                                         ? ui::find<QWidget>(f, "TabItem_grafik_formula")
                                         : ui::find<QWidget>(f, "TabItem_grafik_proizvolnyi"));
        QTest::mouseClick(check, Qt::LeftButton);
        for (GraphSeries* s : {ui::find<GrafikChart>(f, "Chart1")->series1(), ui::find<GrafikChart>(f, "Chart1")->series2()})
            QVERIFY(s->pointerVisible() && s->marksVisible());
        // Unticking hides the points as well as the marks. That is not the starting state, in
        // which the points show without marks.
        QTest::mouseClick(check, Qt::LeftButton);
        for (GraphSeries* s : {ui::find<GrafikChart>(f, "Chart1")->series1(), ui::find<GrafikChart>(f, "Chart1")->series2()})
            QVERIFY(!s->pointerVisible() && !s->marksVisible());
    }

    // Values far from 1 keep their size in the list of values and in the marks: 1,2e-08, not 0.
    void smallAndLargeValuesKeepTheirSize() {
        // A default-constructed QLocale is a copy of the current default. The guard puts it back
        // on every way out, as a failed check returns from the middle of the test and would leave
        // later tests with the Russian format.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // The window is built after the locale is set, and the values below are typed with a
        // decimal comma.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.resize(1366, 768);
        f.SpeedButton2Click();
        // Neighbours at different heights, so that no mark hides the next.
        for (const auto& [x, y] :
             {std::pair{"1", "1,2e-8"}, std::pair{"2", "-2,5e9"}, std::pair{"3", "0,0001234"},
              std::pair{"4", "-1e9"}, std::pair{"5", "0,25"}}) {
            typeAndFinish(ui::find<NumberBox>(f, "NumberBox2"), QString::fromLatin1(x));
            typeAndFinish(ui::find<NumberBox>(f, "NumberBox3"), QString::fromLatin1(y));
            QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton3"), Qt::LeftButton);
        }
        QCOMPARE(f.List_Grafiki_1.count(), 5);
        // The text the chart draws, read from its picture as an SVG keeps it.
        const auto drawn = [&](const QString& text) {
            // QSvgGenerator writes strings as text elements, so the picture can be searched for
            // them. Only a whole element counts: "0,25" is not found within "10,25". The search
            // text is escaped because the plus in "-2,5e+09" would otherwise act as a regular
            // expression operator.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(ui::find<GrafikChart>(f, "Chart1")->size());
            paintChart(*ui::find<GrafikChart>(f, "Chart1"), svg, QRectF(QPointF(0, 0), ui::find<GrafikChart>(f, "Chart1")->size()));
            return int(QString::fromUtf8(buffer.data())
                           .count(QRegularExpression(
                               QStringLiteral(">\\s*%1\\s*</text>").arg(QRegularExpression::escape(text)))));
        };
        // The expected forms differ from what was typed: exponents have at least two digits, so
        // 1,2e-8 is drawn as 1,2e-08, and 0,0001234 turns into 1,234e-04, while 0,25 stays plain.
        const QStringList texts{QStringLiteral("1,2e-08"), QStringLiteral("-2,5e+09"), QStringLiteral("0,25"),
                                QStringLiteral("1,234e-04")};
        for (const QString& t : texts)
            QVERIFY2(drawn(t) == 1, qPrintable(t)); // in the list of values
        // Ticking the box adds the marks to the list of values, so each text is then drawn twice.
        // A count of 1 would mean that a mark is missing or written in another form.
        QTest::mouseClick(ui::find<QCheckBox>(f, "ВклВыклТочкиПроизв"), Qt::LeftButton);
        for (const QString& t : texts)
            QVERIFY2(drawn(t) == 2, qPrintable(t)); // and in its mark
    }

    void seriesColour() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        // The first point is added before the colour is changed, so it carries the starting
        // colour, 0xFFDC143C.
        ui::click(f, "SpeedButton3");
        ui::find<ColorComboBox>(f, "ColorComboBox1")->setColorName(QStringLiteral("teal"));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->seriesColor().rgba(), 0xFF008080u);
        // A new series colour does not repaint points already in the list: each keeps the colour
        // it was added with, and only the next one, at index 1, turns out teal.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->valueColor(0), 0xFFDC143Cu);
        ui::setNumber(f, "NumberBox2", 1);
        ui::click(f, "SpeedButton3");
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->valueColor(1), 0xFF008080u);
    }

    void backWallPicture() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        QTemporaryDir dir;
        // The two pictures differ in size and colour, so the checks below can tell which of them
        // is on the wall.
        const QString first = writePicture(dir, QStringLiteral("first.bmp"), QSize(8, 6), Qt::red);
        const QString second = writePicture(dir, QStringLiteral("second.bmp"), QSize(5, 5), Qt::blue);

        // No file has been queued in openFiles, so the request comes back without one, as if the
        // user had cancelled. It is still recorded, which lets its filter and folder be checked.
        QTest::mouseClick(ui::find<QPushButton>(f, "Button7"), Qt::LeftButton); // cancelled
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().isNull());
        QCOMPARE(fx.seams->openRequests.size(), 1);
        QVERIFY(fx.seams->openRequests.first().filter.contains(QStringLiteral("*.bmp")));
        QVERIFY(QDir(fx.seams->openRequests.first().folder).exists());

        fx.seams->openFiles = {first};
        QTest::mouseClick(ui::find<QPushButton>(f, "Button7"), Qt::LeftButton);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(8, 6));
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        fx.seams->openFiles = {second};
        // The formula tab's button sets the same back wall, so the second picture takes the place
        // of the first.
        QTest::mouseClick(ui::find<QPushButton>(f, "Button1"), Qt::LeftButton);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(5, 5));
        QVERIFY(fx.seams->errors.isEmpty());
        // the picture is drawn on the back wall
        ui::find<GrafikChart>(f, "Chart1")->replot();
        const QImage shot = ui::find<GrafikChart>(f, "Chart1")->toPixmap(400, 300).toImage();
        const QPointF inside = ui::find<GrafikChart>(f, "Chart1")->axisRect()->rect().center();
        // The second picture is solid blue, so the middle of the plot must be exactly blue; the
        // mask drops the alpha byte from the comparison.
        QCOMPARE(QColor(shot.pixel(inside.toPoint())).rgb() & 0xFFFFFF, 0x0000FFu);
    }

    void unreadablePictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not an image") << QByteArray("это текст, а не картинка");
        // At 24 bits per pixel this header claims 200000 x 200000 x 3 bytes, which is 120 GB, in a
        // file of 54 bytes.
        QTest::newRow("absurd dimensions") << bmpHeader(200000, 200000);
        // The size is ordinary here, but the 64 x 64 x 3 = 12288 bytes of pixels are absent.
        QTest::newRow("header without pixels") << bmpHeader(64, 64);
    }
    void unreadablePictures() {
        QFETCH(QByteArray, bytes);
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        QTemporaryDir dir;
        // The queue is used up in order, one file for each click: the good picture first, then the
        // bad one.
        fx.seams->openFiles = {writePicture(dir, QStringLiteral("good.bmp"), QSize(4, 4), Qt::green),
                               writeFile(dir, QStringLiteral("bad.bmp"), bytes)};
        ui::click(f, "Button7");
        ui::click(f, "Button7");
        // Exactly one error for two clicks: the good picture loads silently and the bad one is
        // reported once, by its file name.
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(QStringLiteral("bad.bmp")),
                 qPrintable(fx.seams->errors.first()));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(4, 4)); // the earlier picture stays
    }

    void pickAndDragIn3D() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.SpeedButton2Click();
        for (int i = 1; i <= 3; ++i) {
            ui::setNumber(f, "NE_X2", i);
            ui::setNumber(f, "NE_Y2", i);
            ui::click(f, "SpeedButton10");
        }
        QTest::mouseClick(ui::find<Switch>(f, "Switch2D_3D"), Qt::LeftButton);
        ui::find<GrafikChart>(f, "Chart1")->replot();
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series2();
        const QPoint at = s->valueToPixel(2, 2).toPoint();
        // Without a shift this would be no more than the flat case, and the press below would say
        // nothing about picking in 3D.
        QVERIFY(s->pixelShift() != QPointF()); // graph 2 stands back in the depth
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        // Index 1 is the second point added, (2, 2).
        QCOMPARE(f.Selected_Point, f.List_Grafiki_2.at(1));
        // The target is worked out before the mouse moves, so it rests on the axes as they were
        // when the point was picked.
        const QPoint target = s->valueToPixel(2.5, 1.5).toPoint();
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), target);
        // Released where the move ended, so the release itself should not shift the point any
        // further.
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, target);
        // toPoint() rounds to whole pixels, so the point lands close to (2.5, 1.5) and not exactly
        // on it; hence the tolerance of 0.05.
        QVERIFY(std::abs(f.List_Grafiki_2.at(1)->Koordin_X - 2.5) < 0.05);
        QVERIFY(std::abs(f.List_Grafiki_2.at(1)->Koordin_Y - 1.5) < 0.05);
    }
};

QTEST_MAIN(WindowCaptionsTest)
#include "tst_window_captions.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Looking at the chart: the zoom rectangle, the wheel, panning, "show all" and the way back and
// forth; the axes stay put while zoomed; the pointer's readout; the ring around the picked point.
// Mouse events go through the window, as the system delivers them: a move without a button then
// reaches the widget under the pointer, and leaving a widget tells it so.
#define QTEST_QPA_MOUSE_HANDLING
#include "chart/SelectionRing.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

namespace {
void add(TForm_Glavn& f, int graph, float x, float y) {
    if (graph == 1) {
        ui::setNumber(f, "NumberBox2", x);
        ui::setNumber(f, "NumberBox3", y);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton3"), Qt::LeftButton);
    } else {
        ui::setNumber(f, "NE_X2", x);
        ui::setNumber(f, "NE_Y2", y);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
    }
}

// A window on screen with both graphs: graph 1 at x 1..4, graph 2 at x 1..4 higher up.
struct Scene : WindowFixture {
    Scene() : WindowFixture(true) {
        revealPanel();
        form->Timer1Timer(); // the splash goes, which would stand between the pointer and the chart
        form->SpeedButton2Click();
        form->resize(1200, 900);
        for (int i = 1; i <= 4; ++i)
            add(*form, 1, i, i);
        for (int i = 1; i <= 4; ++i)
            add(*form, 2, i, 10 + i);
        settle();
    }
    // Lets the queued replot lay the axes out, so values map to pixels.
    void settle() const {
        QCoreApplication::processEvents();
        ui::find<GrafikChart>(*form, "Chart1")->replot();
    }
    QPointF exactPixelOf(GraphSeries* s, int i) const { return s->valueToPixel(s->xValue(i), s->yValue(i)); }
    QPoint pixelOf(GraphSeries* s, int i) const { return exactPixelOf(s, i).toPoint(); }
    QPoint pixelAt(double x, double y) const { return ui::find<GrafikChart>(*form, "Chart1")->series1()->valueToPixel(x, y).toPoint(); }
    QCPRange xRange() const { return ui::find<GrafikChart>(*form, "Chart1")->xAxis->range(); }
    QCPRange yRange() const { return ui::find<GrafikChart>(*form, "Chart1")->yAxis->range(); }
    // The size of a pixel on each axis.
    double xPixel() const { return xRange().size() / ui::find<GrafikChart>(*form, "Chart1")->axisRect()->width(); }
    double yPixel() const { return yRange().size() / ui::find<GrafikChart>(*form, "Chart1")->axisRect()->height(); }

    void zoomRectangle(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::ShiftModifier) {
        QTest::mousePress(ui::find<GrafikChart>(*form, "Chart1"), Qt::LeftButton, keys, from);
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), (from + to) / 2);
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), to);
        QTest::mouseRelease(ui::find<GrafikChart>(*form, "Chart1"), Qt::LeftButton, keys, to);
        settle();
    }
    void drag(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint from, QPoint to) {
        QTest::mousePress(ui::find<GrafikChart>(*form, "Chart1"), button, keys, from);
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), from + (to - from) / 3);
        QTest::mouseMove(ui::find<GrafikChart>(*form, "Chart1"), to);
        QTest::mouseRelease(ui::find<GrafikChart>(*form, "Chart1"), button, keys, to);
        settle();
    }
    void wheel(QPoint at, int delta) {
        QWheelEvent e(QPointF(at), QPointF(ui::find<GrafikChart>(*form, "Chart1")->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ui::find<GrafikChart>(*form, "Chart1"), &e);
        settle();
    }
    // Keys reach the window's shortcuts only while it is the active window.
    void key(Qt::Key key, Qt::KeyboardModifiers keys) {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key, keys);
        settle();
    }
};

bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

#define VERIFY_RANGE(range, lo, hi, tolerance)                                                               \
    QVERIFY2(near((range).lower, lo, tolerance) && near((range).upper, hi, tolerance),                       \
             qPrintable(QStringLiteral("%1..%2, expected %3..%4")                                            \
                            .arg((range).lower)                                                              \
                            .arg((range).upper)                                                              \
                            .arg(lo)                                                                         \
                            .arg(hi)))

// Of the ring's orange, even where its edge blends into the white rim; not the crimson of the
// graphs, whatever it is blended with.
bool ringColoured(QRgb c) {
    const QColor colour = QColor::fromRgb(c);
    return colour.hsvHue() >= 20 && colour.hsvHue() <= 45 && colour.hsvSaturation() > 50;
}
// How many of eight pixels on the ring around a centre show the ring's colour.
int ringPixels(const QImage& shot, QPointF centre) {
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        const double a = (k * 45 + 22.5) * M_PI / 180;
        const QPointF p = centre + SelectionRing::kRadius * QPointF(std::cos(a), std::sin(a));
        n += ringColoured(shot.pixel(int(std::floor(p.x())), int(std::floor(p.y()))));
    }
    return n;
}
} // namespace

class WindowViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void commandsAreInTheMenuAndTheStatusBar() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        auto* menu = f.findChild<QMenu*>(QStringLiteral("MenuItem_vid"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Вид"));
        QVERIFY(ui::find<QMenuBar>(f, "MainMenu1")->actions().contains(menu->menuAction()));
        // The view commands first; the table of points follows them, after a separator.
        QCOMPARE(menu->actions().mid(0, 3),
                 (QList<QAction*>{ui::find<QAction>(f, "ПоказатьВсё"), ui::find<QAction>(f, "МасштабНазад"), ui::find<QAction>(f, "МасштабВперёд")}));
        QCOMPARE(ui::find<QAction>(f, "ПоказатьВсё")->text(), QStringLiteral("Показать всё"));
        QCOMPARE(ui::find<QAction>(f, "ПоказатьВсё")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(ui::find<QAction>(f, "МасштабНазад")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(ui::find<QAction>(f, "МасштабВперёд")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
        QVERIFY(!ui::find<QAction>(f, "МасштабНазад")->isEnabled());
        QVERIFY(!ui::find<QAction>(f, "МасштабВперёд")->isEnabled());
        for (QWidget* w : std::initializer_list<QWidget*>{ui::find<QToolButton>(f, "РежимЛупы"), ui::find<QLabel>(f, "КоординатыКурсора")})
            QVERIFY(ui::find<QStatusBar>(f, "StatusBar1")->isAncestorOf(w));
        QVERIFY(ui::find<QToolButton>(f, "РежимЛупы")->isCheckable());
        auto* showAll = f.findChild<QToolButton*>(QStringLiteral("КнопкаПоказатьВсё"));
        QVERIFY(showAll && ui::find<QStatusBar>(f, "StatusBar1")->isAncestorOf(showAll));
        QCOMPARE(showAll->defaultAction(), ui::find<QAction>(f, "ПоказатьВсё"));
    }

    // The rectangle from the press to the release becomes the plot, however it is drawn.
    void zoomRectangle_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("magnifier");
        QTest::newRow("with Shift") << QPointF(1.5, 12.5) << QPointF(3.5, 2.5) << false;
        QTest::newRow("with Shift, drawn backwards") << QPointF(3.5, 2.5) << QPointF(1.5, 12.5) << false;
        // In the magnifier mode a drag from a point zooms; it does not pick the point.
        QTest::newRow("magnifier, from a point") << QPointF(2, 2) << QPointF(3.25, 13) << true;
    }
    void zoomRectangle() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, magnifier);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        if (magnifier) QTest::mouseClick(ui::find<QToolButton>(f, "РежимЛупы"), Qt::LeftButton);
        QCOMPARE(ui::find<QToolButton>(f, "РежимЛупы")->isChecked(), magnifier);
        const double dx = fx.xPixel(), dy = fx.yPixel();
        fx.zoomRectangle(fx.pixelAt(from.x(), from.y()), fx.pixelAt(to.x(), to.y()),
                         magnifier ? Qt::NoModifier : Qt::ShiftModifier);
        VERIFY_RANGE(fx.xRange(), std::min(from.x(), to.x()), std::max(from.x(), to.x()), dx);
        VERIFY_RANGE(fx.yRange(), std::min(from.y(), to.y()), std::max(from.y(), to.y()), dy);
        QVERIFY(f.Selected_Point == nullptr);
        QVERIFY(ui::find<QAction>(f, "МасштабНазад")->isEnabled());
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 2, 3, 4}));
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_Y, 2.0);
    }

    void aClickWithShiftDoesNotZoom() {
        Scene fx;
        const QCPRange x = fx.xRange(), y = fx.yRange();
        const QPoint at = fx.pixelAt(2.5, 7);
        fx.zoomRectangle(at, at + QPoint(1, 1));
        QCOMPARE(fx.xRange(), x);
        QCOMPARE(fx.yRange(), y);
        QVERIFY(!ui::find<QAction>(*fx.form, "МасштабНазад")->isEnabled());
    }

    void wheelZoomsAboutThePointer() {
        Scene fx;
        const QPoint at = fx.pixelAt(3, 5);
        const double x = ui::find<GrafikChart>(*fx.form, "Chart1")->xAxis->pixelToCoord(at.x());
        const double y = ui::find<GrafikChart>(*fx.form, "Chart1")->yAxis->pixelToCoord(at.y());
        const double width = fx.xRange().size(), height = fx.yRange().size();
        fx.wheel(at, 120);
        QVERIFY(fx.xRange().size() < width * 0.9);
        QVERIFY(fx.yRange().size() < height * 0.9);
        QVERIFY(near(ui::find<GrafikChart>(*fx.form, "Chart1")->xAxis->pixelToCoord(at.x()), x, 1e-9 * width));
        QVERIFY(near(ui::find<GrafikChart>(*fx.form, "Chart1")->yAxis->pixelToCoord(at.y()), y, 1e-9 * height));
        fx.wheel(at, -120);
        QVERIFY(near(fx.xRange().size(), width, 1e-9 * width));
    }

    // However the user moved the view, adding a point leaves the axes as they are; "show all"
    // fits both graphs again, and from then on the axes follow the graphs again.
    void fittingStaysOffWhileTheViewIsMoved_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("showAll");
        QTest::newRow("zoom rectangle, menu") << QStringLiteral("rectangle") << QStringLiteral("menu");
        QTest::newRow("wheel, Ctrl+0") << QStringLiteral("wheel") << QStringLiteral("keys");
        QTest::newRow("left drag on nothing, status bar")
            << QStringLiteral("left") << QStringLiteral("button");
        QTest::newRow("middle drag") << QStringLiteral("middle") << QStringLiteral("keys");
        QTest::newRow("Ctrl drag from a point") << QStringLiteral("ctrl") << QStringLiteral("menu");
    }
    void fittingStaysOffWhileTheViewIsMoved() {
        QFETCH(QString, how);
        QFETCH(QString, showAll);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        const QCPRange fittedX = fx.xRange(), fittedY = fx.yRange();
        const QPoint empty = fx.pixelAt(3.5, 7), point = fx.pixelOf(ui::find<GrafikChart>(f, "Chart1")->series1(), 1);
        if (how == u"rectangle") fx.zoomRectangle(fx.pixelAt(1.5, 1.5), fx.pixelAt(3, 5));
        if (how == u"wheel") fx.wheel(empty, 240);
        if (how == u"left") fx.drag(Qt::LeftButton, Qt::NoModifier, empty, empty + QPoint(-60, 40));
        if (how == u"middle") fx.drag(Qt::MiddleButton, Qt::NoModifier, point, point + QPoint(50, -30));
        if (how == u"ctrl") fx.drag(Qt::LeftButton, Qt::ControlModifier, point, point + QPoint(-40, -50));
        QVERIFY(f.Selected_Point == nullptr); // a drag with Ctrl or the middle button picks nothing
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_Y, 2.0);
        const QCPRange movedX = fx.xRange(), movedY = fx.yRange();
        QVERIFY(!(movedX == fittedX) && !(movedY == fittedY));

        add(f, 1, 9, 20);
        fx.settle();
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series1()->count(), 5);
        QCOMPARE(fx.xRange(), movedX);
        QCOMPARE(fx.yRange(), movedY);

        if (showAll == u"menu") ui::click(f, "ПоказатьВсё");
        if (showAll == u"keys") fx.key(Qt::Key_0, Qt::ControlModifier);
        if (showAll == u"button")
            QTest::mouseClick(f.findChild<QToolButton*>(QStringLiteral("КнопкаПоказатьВсё")), Qt::LeftButton);
        fx.settle();
        // Both graphs from x 1 to 9 and y 1 to 20, with a margin.
        QVERIFY(fx.xRange().lower < 1 && fx.xRange().upper > 9 && fx.xRange().upper < 10);
        QVERIFY(fx.yRange().lower < 1 && fx.yRange().upper > 20 && fx.yRange().upper < 22);
        add(f, 2, 15, 0.5f);
        fx.settle();
        QVERIFY(fx.xRange().upper > 15);
        QVERIFY(fx.yRange().lower < 0.5);
    }

    void historyBackAndForth() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        const QCPRange fittedX = fx.xRange(), fittedY = fx.yRange();
        fx.zoomRectangle(fx.pixelAt(1, 1), fx.pixelAt(4, 14));
        const QCPRange firstX = fx.xRange(), firstY = fx.yRange();
        fx.zoomRectangle(fx.pixelAt(2, 3), fx.pixelAt(3, 10));
        const QCPRange secondX = fx.xRange(), secondY = fx.yRange();
        QVERIFY(secondX.size() < firstX.size() && firstX.size() < fittedX.size());
        QVERIFY(!ui::find<QAction>(f, "МасштабВперёд")->isEnabled());

        fx.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(fx.xRange(), firstX);
        QCOMPARE(fx.yRange(), firstY);
        QVERIFY(ui::find<QAction>(f, "МасштабВперёд")->isEnabled());
        fx.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(fx.xRange(), fittedX);
        QCOMPARE(fx.yRange(), fittedY);
        QVERIFY(!ui::find<QAction>(f, "МасштабНазад")->isEnabled());
        // Back at the fitted view the axes follow the graphs again.
        add(f, 1, 6, 4);
        QVERIFY(fx.xRange().upper > 6);
        fx.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(fx.xRange(), firstX);
        ui::click(f, "МасштабВперёд");
        QCOMPARE(fx.xRange(), secondX);
        QCOMPARE(fx.yRange(), secondY);
        QVERIFY(!ui::find<QAction>(f, "МасштабВперёд")->isEnabled());

        // A new view after going back drops the views ahead.
        ui::click(f, "МасштабНазад");
        fx.wheel(fx.pixelAt(2, 5), 120);
        QVERIFY(!ui::find<QAction>(f, "МасштабВперёд")->isEnabled());
        ui::click(f, "МасштабНазад");
        QCOMPARE(fx.xRange(), firstX);
    }

    // The readout names the pointer's coordinates in the axes' units and, within ten pixels of a
    // point, that point; numbers take the user's decimal comma.
    void readout_data() {
        QTest::addColumn<QPointF>("point"); // where the pointer stands, by the chart's values
        QTest::addColumn<QPoint>("offset"); // and pixels from there
        QTest::addColumn<QString>("pointText");
        QTest::newRow("on a point of graph 1")
            << QPointF(3, 3) << QPoint(0, 0) << QStringLiteral("График 1, точка 3: X = 3; Y = 3");
        QTest::newRow("9 pixels from a point of graph 2")
            << QPointF(2.5, 13.25) << QPoint(0, 9) << QStringLiteral("График 2, точка 3: X = 2,5; Y = 13,25");
        QTest::newRow("11 pixels from it") << QPointF(2.5, 13.25) << QPoint(-11, 0) << QString();
        QTest::newRow("between the graphs") << QPointF(2, 7) << QPoint(0, 0) << QString();
    }
    void readout() {
        QFETCH(QPointF, point);
        QFETCH(QPoint, offset);
        QFETCH(QString, pointText);
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        f.Timer1Timer(); // the splash goes, which would stand between the pointer and the chart
        f.SpeedButton2Click();
        f.resize(1200, 900);
        for (double x : {1.0, 2.0, 3.0})
            add(f, 1, float(x), float(x));
        add(f, 2, 1, 12);
        add(f, 2, 2, 12.5f);
        add(f, 2, 2.5f, 13.25f);
        QCoreApplication::processEvents();
        ui::find<GrafikChart>(f, "Chart1")->replot();
        // One pixel is 0.01 along X and 0.05 along Y.
        QCPAxisRect* plot = ui::find<GrafikChart>(f, "Chart1")->axisRect();
        // The tick labels take their room from the plot: set again until it holds still.
        for (int i = 0; i < 3; ++i) {
            ui::find<GrafikChart>(f, "Chart1")->xAxis->setRange(0, 0.01 * plot->width());
            ui::find<GrafikChart>(f, "Chart1")->yAxis->setRange(0, 0.05 * plot->height());
            ui::find<GrafikChart>(f, "Chart1")->replot();
        }
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->xAxis->range().upper, 0.01 * plot->width());

        const QPoint at = ui::find<GrafikChart>(f, "Chart1")->series1()->valueToPixel(point.x(), point.y()).toPoint() + offset;
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), at);
        const QString text = ui::find<QLabel>(f, "КоординатыКурсора")->text();
        QVERIFY2(text.startsWith(u"X = "), qPrintable(text));
        QVERIFY2(pointText.isEmpty() ? !text.contains(u"График") : text.endsWith(pointText),
                 qPrintable(text));

        // A known pixel: 250 along from the left edge, 145 up from the bottom one.
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), QPoint(plot->left() + 250, plot->bottom() - 145));
        QCOMPARE(ui::find<QLabel>(f, "КоординатыКурсора")->text(), QStringLiteral("X = 2,50; Y = 7,25"));
        // Over the title, and off the chart, nothing.
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), QPoint(plot->left() + 250, plot->top() - 5));
        QVERIFY(ui::find<QLabel>(f, "КоординатыКурсора")->text().isEmpty());
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), at);
        QVERIFY(!ui::find<QLabel>(f, "КоординатыКурсора")->text().isEmpty());
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), QPoint(-20, plot->top() + 100)); // onto the panel
        QVERIFY(ui::find<QLabel>(f, "КоординатыКурсора")->text().isEmpty());
    }

    void russianNumbersWhateverTheSystemLocale() {
        // Made under the C locale, the chart still writes the decimal comma: on its axes, in the
        // readout, in the value marks and in the number boxes.
        QLocale::setDefault(QLocale::c());
        const auto restore =
            qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); });
        WindowFixture fx(true);
        fx.revealPanel();
        TForm_Glavn& f = *fx.form;
        f.Timer1Timer();
        f.SpeedButton2Click();
        f.resize(1200, 900);
        add(f, 1, 0.25f, 0.5f);
        add(f, 1, 0.75f, 0.5f);
        QCOMPARE(ui::find<NumberBox>(f, "NumberBox2")->text(), QStringLiteral("0,75"));
        QCoreApplication::processEvents();
        ui::find<GrafikChart>(f, "Chart1")->xAxis->setRange(0, 1);
        ui::find<GrafikChart>(f, "Chart1")->yAxis->setRange(0, 1);
        ui::find<GrafikChart>(f, "Chart1")->replot();
        const QList<QString> ticks = ui::find<GrafikChart>(f, "Chart1")->xAxis->tickVectorLabels();
        QVERIFY2(ticks.contains(QStringLiteral("0,2")) || ticks.contains(QStringLiteral("0,5")),
                 qPrintable(QStringList(ticks).join(u' ')));
        for (const QString& t : ticks)
            QVERIFY2(!t.contains(u'.'), qPrintable(t));
        QCPAxisRect* plot = ui::find<GrafikChart>(f, "Chart1")->axisRect();
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"),
                         QPoint(plot->left() + plot->width() / 2, plot->top() + plot->height() / 4));
        const QString text = ui::find<QLabel>(f, "КоординатыКурсора")->text();
        QVERIFY2(text.startsWith(u"X = 0,5") && text.contains(u"Y = 0,7"), qPrintable(text));
        QCOMPARE(GraphSeries::markText(1.25), QStringLiteral("1,25"));
    }

    // The ring stands around the picked point, in either graph, however it is picked; it goes
    // with the point while dragged and goes away with the selection.
    void ringAroundThePickedPoint_data() {
        QTest::addColumn<int>("graph");
        QTest::addColumn<bool>("view3D");
        QTest::newRow("graph 1") << 1 << false;
        QTest::newRow("graph 2") << 2 << false;
        QTest::newRow("graph 2 standing back in 3D") << 2 << true;
    }
    void ringAroundThePickedPoint() {
        QFETCH(int, graph);
        QFETCH(bool, view3D);
        Scene fx;
        TForm_Glavn& f = *fx.form;
        if (view3D) {
            f.history().document().setView3D(true);
            fx.settle();
        }
        GraphSeries* s = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        const QPointF picked = fx.exactPixelOf(s, 1);
        QCOMPARE(ringPixels(ui::find<GrafikChart>(f, "Chart1")->grab().toImage(), picked), 0);

        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, picked.toPoint());
        QCoreApplication::processEvents();
        QCOMPARE(ringPixels(ui::find<GrafikChart>(f, "Chart1")->grab().toImage(), picked), 8);
        // The drag takes the ring along.
        const QPoint target = picked.toPoint() + QPoint(60, 45);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), picked.toPoint() + QPoint(30, 20));
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), target);
        QCoreApplication::processEvents();
        QImage shot = ui::find<GrafikChart>(f, "Chart1")->grab().toImage();
        // The point moved by the pointer's way from the press, so it stands where the pointer
        // is less the press's fraction of a pixel off its centre.
        const QPointF moved = fx.exactPixelOf(s, 1);
        QVERIFY((moved - picked - QPointF(60, 45)).manhattanLength() < 0.01);
        QCOMPARE(ringPixels(shot, moved), 8);
        QCOMPARE(ringPixels(shot, picked), 0);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, target);

        // Clearing the other graph drops the selection; the point stays, without its ring.
        QTest::mouseClick(graph == 1 ? ui::find<QToolButton>(f, "SpeedButton12") : ui::find<QToolButton>(f, "SpeedButton4"), Qt::LeftButton);
        QVERIFY(f.Selected_Point == nullptr);
        fx.settle();
        QCOMPARE(s->count(), 4);
        QCOMPARE(ringPixels(ui::find<GrafikChart>(f, "Chart1")->grab().toImage(), fx.exactPixelOf(s, 1)), 0);

        // A point picked by the document itself, as a list of points would pick it.
        f.history().document().pick(graph == 1 ? GraphSlot::Graph1 : GraphSlot::Graph2, 3);
        QCoreApplication::processEvents();
        QCOMPARE(ringPixels(ui::find<GrafikChart>(f, "Chart1")->grab().toImage(), fx.exactPixelOf(s, 3)), 8);
    }

    // On a zoomed chart a press on a point still picks it and a drag moves it, not the view.
    void pickAndDragWhileZoomed() {
        Scene fx;
        TForm_Glavn& f = *fx.form;
        fx.zoomRectangle(fx.pixelAt(1.5, 1.5), fx.pixelAt(4.2, 4.2));
        const QCPRange x = fx.xRange(), y = fx.yRange();
        GraphSeries* s = ui::find<GrafikChart>(f, "Chart1")->series1();
        const QPoint start = fx.pixelOf(s, 2);
        const PointRef record = f.List_Grafiki_1.at(2);
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, start);
        QCOMPARE(f.Selected_Point, record);
        const QPoint target = start + QPoint(-25, 30);
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), start + QPoint(-10, 10));
        QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), target);
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, target);
        fx.settle();
        // by the pointer's way, read on the zoomed axes
        const QPointF expected = QPointF(3, 3) + (s->pixelToValue(target) - s->pixelToValue(start));
        QCOMPARE(record->Koordin_X, expected.x());
        QCOMPARE(record->Koordin_Y, expected.y());
        QCOMPARE(fx.xRange(), x);
        QCOMPARE(fx.yRange(), y);
        verifySeriesMatchLists(f);
    }
};

QTEST_MAIN(WindowViewTest)
#include "tst_window_view.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis curves in the window: each follows its source's points (a drag once the button is up,
// an undo and a redo too); one that cannot be made leaves the chart with the reason in the status
// bar and comes back; every picture of the chart shows it; the legend lists the graphs and the
// curves; the curve's menu takes it away as a step.
#include "chart/AnalysisPlot.h"
#include "chart/ChartLegend.h"
#include "support/MeanRecipe.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
void add(TForm_Glavn& f, int graph, float x, float y) {
    ui::setNumber(f, graph == 1 ? "NumberBox2" : "NE_X2", x);
    ui::setNumber(f, graph == 1 ? "NumberBox3" : "NE_Y2", y);
    ui::click(f, graph == 1 ? "SpeedButton3" : "SpeedButton10");
}

GrafikChart* chart(const TForm_Glavn& f) {
    return ui::find<GrafikChart>(f, "Chart1");
}

// A window on screen: graph 1 at (1, 1)..(4, 4), graph 2 at (1, 11)..(4, 14).
struct Scene : WindowFixture {
    Scene() : WindowFixture(true) {
        revealPanel();
        form->Timer1Timer(); // the splash goes, which would stand between the pointer and the chart
        form->SpeedButton2Click();
        form->resize(1200, 900);
        for (int i = 1; i <= 4; ++i) {
            add(*form, 1, float(i), float(i));
            add(*form, 2, float(i), float(10 + i));
        }
        settle();
    }
    // Lets the queued replot lay the axes out, so values map to pixels.
    void settle() const {
        QCoreApplication::processEvents();
        chart(*form)->replot();
    }
    // A curve added as the analysis panel adds one: computed from its source's points.
    quint64 addCurve(AnalysisCurve c) {
        auto made = c.recipe->compute(form->document().list(c.source).coordinates());
        if (auto* shape = std::get_if<AnalysisShape>(&made))
            c.shape = *shape;
        else
            c.failure = std::get<QString>(made);
        return form->history().addAnalysisCurve(std::move(c));
    }
    const AnalysisCurve& curve(quint64 id) const { return *form->document().analysisCurve(id); }
    // Whether the curve's shape is what its recipe makes of its source's points as they stand.
    bool followsItsSource(quint64 id) const {
        const AnalysisCurve& c = curve(id);
        const auto made = c.recipe->compute(form->document().list(c.source).coordinates());
        const auto* shape = std::get_if<AnalysisShape>(&made);
        return shape && c.failure.isEmpty() && sameShape(c.shape, *shape);
    }
    bool drawn(quint64 id) const {
        for (const AnalysisPlot* p : chart(*form)->analysisPlots())
            if (p->curveId() == id) return true;
        return false;
    }
    QPoint pixelAt(double x, double y) const { return chart(*form)->series1()->valueToPixel(x, y).toPoint(); }
};

using Action = std::function<void(Scene&)>;

// Whether the picture holds a pixel near the colour.
bool holdsColour(const QImage& image, const QColor& c) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor p = rgb.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                    std::abs(p.blue() - c.blue()) <
                40)
                return true;
        }
    return false;
}

QStringList legendTexts(const TForm_Glavn& f) {
    QStringList out;
    for (const LegendEntry* e : chart(f)->legendEntries())
        out << e->text();
    return out;
}
} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(GraphSlot)

class WindowAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    // Each change of the points through the window is followed at once, by the curves of that list
    // only; the formula graph's curve follows graph 1's list, which it shares.
    void curvesFollowTheirSourcesPoints_data() {
        QTest::addColumn<GraphSlot>("source");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("changes");
        const Action addToGraph1 = [](Scene& s) { add(*s.form, 1, 5, 40); };
        QTest::newRow("graph 1, a point added") << GraphSlot::Graph1 << addToGraph1 << true;
        QTest::newRow("formula graph, a point added to graph 1") << GraphSlot::Formula << addToGraph1 << true;
        QTest::newRow("graph 2, a point added to graph 1") << GraphSlot::Graph2 << addToGraph1 << false;
        QTest::newRow("graph 2, a point added")
            << GraphSlot::Graph2 << Action([](Scene& s) { add(*s.form, 2, 0, -30); }) << true;
        QTest::newRow("graph 1, an addition undone") << GraphSlot::Graph1 << Action([](Scene& s) {
            add(*s.form, 1, 5, 40);
            ui::click(*s.form, "Отменить");
        }) << false;
        QTest::newRow("graph 2, an addition undone and redone") << GraphSlot::Graph2 << Action([](Scene& s) {
            add(*s.form, 2, 5, 40);
            ui::click(*s.form, "Отменить");
            ui::click(*s.form, "Повторить");
        }) << true;
        QTest::newRow("graph 1, a value typed in the table")
            << GraphSlot::Graph1
            << Action([](Scene& s) { s.form->history().setPoint(GraphSlot::Graph1, 1, 2, 30); }) << true;
    }
    void curvesFollowTheirSourcesPoints() {
        QFETCH(GraphSlot, source);
        QFETCH(Action, action);
        QFETCH(bool, changes);
        Scene s;
        const quint64 id = s.addCurve(MeanRecipe::curve(source, QStringLiteral("среднее"), 1, true));
        const AnalysisShape before = s.curve(id).shape;
        QVERIFY(s.followsItsSource(id));
        action(s);
        QVERIFY(s.followsItsSource(id));
        QCOMPARE(!sameShape(s.curve(id).shape, before), changes);
        s.settle();
        QVERIFY(s.drawn(id));
    }

    // While the button holds a point the curve stays; once it is up the curve follows the point.
    void aDragIsFollowedOnceTheButtonIsUp() {
        Scene s;
        TForm_Glavn& f = *s.form;
        const quint64 id = s.addCurve(MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("среднее")));
        const AnalysisShape before = s.curve(id).shape;
        GraphSeries* series = chart(f)->series2();
        QPoint at = series->valueToPixel(series->xValue(2), series->yValue(2)).toPoint();
        QTest::mousePress(chart(f), Qt::LeftButton, {}, at);
        QVERIFY(f.Drag_Active);
        for (int k = 0; k < 3; ++k) {
            at += QPoint(0, 40);
            QTest::mouseMove(chart(f), at);
            QCoreApplication::processEvents();
        }
        QVERIFY(f.List_Grafiki_2.y(2) < 12.5);
        QVERIFY(sameShape(s.curve(id).shape, before));
        QTest::mouseRelease(chart(f), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QVERIFY(!f.Drag_Active);
        QVERIFY(!sameShape(s.curve(id).shape, before));
        QVERIFY(s.followsItsSource(id));
        // The drag is one step; its undo takes the curve back too.
        ui::click(f, "Отменить");
        QVERIFY(sameShape(s.curve(id).shape, before));
        QVERIFY(s.followsItsSource(id));
    }

    // A curve that cannot be made from the points keeps its place, leaves the chart and says why;
    // the next change it can be made from brings it back.
    void aCurveThatCannotBeMadeLeavesTheChartUntilItCan() {
        Scene s;
        TForm_Glavn& f = *s.form;
        const quint64 first = s.addCurve(MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("первая")));
        const quint64 id =
            s.addCurve(MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("не меньше четырёх"), 4));
        s.settle();
        QVERIFY(s.drawn(id));
        ui::click(f, "SpeedButton12"); // graph 2 cleared
        QCOMPARE(f.List_Grafiki_2.count(), 0);
        s.settle();
        QVERIFY(!s.drawn(id));
        QVERIFY(s.drawn(first));
        QCOMPARE(s.curve(id).failure, QStringLiteral("нужно не меньше 4 точек"));
        QCOMPARE(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage(),
                 QStringLiteral("Кривая «не меньше четырёх» убрана с графика: нужно не меньше 4 точек"));
        QCOMPARE(f.document().analysisCurves().size(), std::size_t(2));
        QCOMPARE(f.document().analysisCurves()[1].id, id); // still in its place
        QVERIFY(s.seams->errors.isEmpty());
        // Too few still: it stays away.
        add(f, 2, 6, 16);
        s.settle();
        QVERIFY(!s.drawn(id));
        ui::click(f, "Отменить");
        ui::click(f, "Отменить"); // the clear undone
        QCOMPARE(f.List_Grafiki_2.count(), 4);
        QVERIFY(s.followsItsSource(id));
        s.settle();
        QVERIFY(s.drawn(id));
    }

    // Every picture of the chart shows the curve: the screen, the bitmap file and the clipboard
    // go through the chart's pictures, the reports and vector files through its own drawing.
    void everyPictureShowsTheCurve_data() {
        QTest::addColumn<QString>("picture");
        QTest::newRow("screen") << QStringLiteral("screen");
        QTest::newRow("bitmap file") << QStringLiteral("bmp");
        QTest::newRow("clipboard") << QStringLiteral("clipboard");
        QTest::newRow("drawn anew, as reports and vector files are") << QStringLiteral("drawn");
    }
    void everyPictureShowsTheCurve() {
        QFETCH(QString, picture);
        Scene s;
        TForm_Glavn& f = *s.form;
        const QColor colour(0x10, 0xC0, 0xE0);
        const auto take = [&] {
            s.settle();
            if (picture == QLatin1String("screen")) return chart(f)->grab().toImage();
            if (picture == QLatin1String("clipboard")) {
                ui::click(f, "КопироватьГрафик");
                return QApplication::clipboard()->image();
            }
            if (picture == QLatin1String("drawn")) return chart(f)->toPixmap().toImage();
            const QString path = s.dir.filePath(QStringLiteral("график.bmp"));
            QFile::remove(path);
            s.seams->saveFiles << path;
            ui::click(f, "СохрВBMP");
            return QImage(path);
        };
        const QImage without = take();
        QVERIFY(!without.isNull());
        QVERIFY(!holdsColour(without, colour));
        AnalysisCurve c = MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("среднее"), 1, true);
        c.colour = colour;
        c.style = Qt::SolidLine;
        s.addCurve(c);
        const QImage with = take();
        QVERIFY(holdsColour(with, colour));
        QVERIFY(s.seams->errors.isEmpty());
    }

    void theLegendListsTheGraphsAndTheCurvesDrawn_data() {
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QStringList>("graphs");
        QTest::newRow("named") << QStringLiteral("Давление") << QStringLiteral("Температура")
                               << QStringList{QStringLiteral("Давление"), QStringLiteral("Температура")};
        QTest::newRow("without names")
            << QString() << QStringLiteral("Температура")
            << QStringList{QStringLiteral("График 1"), QStringLiteral("Температура")};
    }
    void theLegendListsTheGraphsAndTheCurvesDrawn() {
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(QStringList, graphs);
        Scene s;
        TForm_Glavn& f = *s.form;
        auto* legend = ui::find<QAction>(f, "ПоказатьЛегенду");
        QCOMPARE(legend->text(), QStringLiteral("Легенда"));
        QVERIFY(legend->isCheckable());
        QVERIFY(!legend->isChecked());
        QVERIFY(ui::find<QMenu>(f, "MenuItem_vid")->actions().contains(legend));
        QVERIFY(!chart(f)->legendShown());
        for (auto [edit, name] : {std::pair{"НазвГраф1", name1}, std::pair{"НазвГраф2", name2}}) {
            auto* e = ui::find<QLineEdit>(f, edit);
            e->setText(name);
            emit e->editingFinished();
        }
        s.addCurve(MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("среднее 2")));
        s.addCurve(MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("не выйдет"), 10));
        ui::click(f, "ПоказатьЛегенду");
        QVERIFY(legend->isChecked());
        QVERIFY(chart(f)->legendShown());
        QCOMPARE(legendTexts(f), graphs + QStringList{QStringLiteral("среднее 2")});
        // The legend stands in the plot's top right corner.
        s.settle();
        const QRect plot = chart(f)->axisRect()->rect();
        const QRect box = chart(f)->legend->outerRect();
        QVERIFY(plot.contains(box));
        QVERIFY(box.right() > plot.center().x() && box.top() < plot.center().y());
        // A graph emptied leaves it.
        ui::click(f, "SpeedButton4");
        QCOMPARE(legendTexts(f), QStringList{graphs[1]} + QStringList{QStringLiteral("среднее 2")});
        ui::click(f, "ПоказатьЛегенду");
        QVERIFY(!chart(f)->legendShown());
    }

    // A curve over a point leaves the point to be picked, by either button, and the axes fit the
    // graphs alone however far the curve reaches.
    void aCurveTakesNoPartInPickingNorInTheAxes_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    void aCurveTakesNoPartInPickingNorInTheAxes() {
        QFETCH(Qt::MouseButton, button);
        Scene s;
        TForm_Glavn& f = *s.form;
        add(f, 1, 2.5f, 2.5f); // on graph 1's mean line
        ui::click(f, "ПоказатьВсё");
        s.settle();
        const QCPRange x = chart(f)->xAxis->range(), y = chart(f)->yAxis->range();
        const quint64 id = s.addCurve(MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("среднее")));
        AnalysisCurve far = MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("далеко"));
        far.shape.x = {-1000, 1000};
        far.shape.y = {-500, 500};
        f.history().addAnalysisCurve(far);
        ui::click(f, "ПоказатьВсё");
        s.settle();
        QVERIFY(s.drawn(id));
        QCOMPARE(chart(f)->xAxis->range(), x);
        QCOMPARE(chart(f)->yAxis->range(), y);
        const QPoint at = s.pixelAt(2.5, 2.5);
        QCOMPARE(chart(f)->analysisCurveAt(at), id);
        QTest::mousePress(chart(f), button, {}, at);
        QVERIFY(f.Selected_Point);
        QCOMPARE(f.Selected_Point->Koordin_X, 2.5);
        QTest::mouseRelease(chart(f), button, {}, at);
        QVERIFY(!ui::find<QMenu>(f, "МенюКривой")->isVisible());
    }

    // A right press on the curve or on its legend entry opens its menu; "Убрать кривую" takes it
    // away as a step. Elsewhere a right press opens no menu.
    void theCurvesMenuTakesItAway_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the line") << QStringLiteral("line");
        QTest::newRow("on its legend entry") << QStringLiteral("legend");
        QTest::newRow("on nothing") << QStringLiteral("nothing");
    }
    void theCurvesMenuTakesItAway() {
        QFETCH(QString, where);
        Scene s;
        TForm_Glavn& f = *s.form;
        const quint64 other = s.addCurve(MeanRecipe::curve(GraphSlot::Graph1, QStringLiteral("другая")));
        const quint64 id = s.addCurve(MeanRecipe::curve(GraphSlot::Graph2, QStringLiteral("среднее")));
        ui::click(f, "ПоказатьЛегенду");
        s.settle();
        QPoint at = s.pixelAt(1.2, 12.5); // on the mean line, well clear of graph 2's own line
        if (where == QLatin1String("legend")) {
            for (const LegendEntry* e : chart(f)->legendEntries())
                if (e->curveId() == id) at = e->outerRect().center();
        } else if (where == QLatin1String("nothing")) {
            at = s.pixelAt(3.5, 8);
        }
        auto* menu = ui::find<QMenu>(f, "МенюКривой");
        QTest::mousePress(chart(f), Qt::RightButton, {}, at);
        QTest::mouseRelease(chart(f), Qt::RightButton, {}, at);
        QCOMPARE(menu->isVisible(), where != QLatin1String("nothing"));
        QVERIFY(!f.Selected_Point); // no point is picked for it
        if (!menu->isVisible()) return;
        auto* remove = ui::find<QAction>(*menu, "УбратьКривую");
        QCOMPARE(remove->text(), QStringLiteral("Убрать кривую"));
        menu->hide();
        remove->trigger();
        QVERIFY(!f.document().analysisCurve(id));
        QVERIFY(f.document().analysisCurve(other));
        QCOMPARE(f.history().undoText(), QStringLiteral("Убрать кривую «среднее»"));
        s.settle();
        QVERIFY(!s.drawn(id));
        QVERIFY(!legendTexts(f).contains(QStringLiteral("среднее")));
        ui::click(f, "Отменить");
        QCOMPARE(f.document().analysisCurves().back().id, id);
        s.settle();
        QVERIFY(s.drawn(id));
    }
};

QTEST_MAIN(WindowAnalysisTest)
#include "tst_window_analysis.moc"

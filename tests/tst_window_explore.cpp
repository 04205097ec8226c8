// SPDX-License-Identifier: GPL-3.0-or-later
// The questions a graph answers, asked through the analysis panel's page: the table of answers,
// their markers, the curves drawn, the formula given up by a hand change and taken back by undo.
#include "chart/GrafikChart.h"
#include "chart/ResultMarkers.h"
#include "generators/TypedCurve.h"
#include "model/DocumentHistory.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

using Points = QList<QPointF>;
// Serves two purposes below: in an expected column it means the cell is not compared, and as a y
// inside a point list it breaks the curve. It compares unequal even to itself, so tests must use
// std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// A y = f(x) typed on the "Своя формула" page and built into graph 1's list.
void buildTyped(TForm_Glavn& f, const QString& y, const QString& from, const QString& to, int count) {
    ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
    ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "СвояФормула"));
    ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
    ui::choose(f, "ВидКривой", 0);
    ui::choose(f, "ЦельПостроения", 0);
    ui::find<QLineEdit>(f, "ВыражениеY")->setText(y);
    ui::find<QLineEdit>(f, "НачалоДиапазона")->setText(from);
    ui::find<QLineEdit>(f, "КонецДиапазона")->setText(to);
    ui::find<QLineEdit>(f, "ЧислоТочек")->setText(QString::number(count));
    QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьВыражение"), Qt::LeftButton);
}

// Inserts plain points at row 0 through the history, bypassing the formula page, so the graph has
// no formula and its answers come "по точкам". A NaN y is passed on as it is.
void put(TForm_Glavn& f, GraphSlot slot, const Points& points) {
    std::vector<StoredPoint> stored;
    for (const QPointF& p : points) stored.push_back({p.x(), p.y(), 0});
    f.history().insertPoints(slot, stored, PointTexts(), DocumentHistory::Build::Paste, 0);
}

QTableWidget* results(const TForm_Glavn& f) { return ui::find<QTableWidget>(f, "РезультатыИсследования"); }

// A missing item reads as an empty string, so callers can ask about a blank cell or a missing row
// without a null check.
QString cell(const TForm_Glavn& f, int row, int column) {
    const QTableWidgetItem* item = results(f)->item(row, column);
    return item ? item->text() : QString();
}

// The tolerance is absolute up to a magnitude of 1 and relative above it: with 1e-12, a wanted 0
// allows 1e-12, while 3π ≈ 9.42 allows about 9.4e-12. A tolerance of 0 demands equality, and a NaN
// result fails.
bool near(double got, double want, double tolerance) {
    return std::fabs(got - want) <= tolerance * std::max(1.0, std::fabs(want));
}

// A fresh window for each test or data row, left with the exploration page in front. The panel is
// revealed before its analysis part and tab are selected.
struct Scene : WindowFixture {
    Scene() : WindowFixture(true) {
        revealPanel();
        form->resize(1366, 768);
        ui::click(*form, "ПоказатьАнализ");
        ui::find<QTabWidget>(*form, "ЗакладкиАнализа")->setCurrentWidget(ui::find<QWidget>(*form, "СтраницаИсследования"));
    }
    TForm_Glavn& f() { return *form; }
};

} // namespace

class WindowExploreTest : public QObject {
    Q_OBJECT

private slots:
    // Expected texts such as "0,5" and "9999,5" use the decimal comma, so the locale has to be set
    // before the first window is made.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The table of cases once through the panel: each answer listed with its digits and its way,
    // and marked on the chart.
    void answersThroughThePanel_data() {
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<Points>("graph1");
        QTest::addColumn<Points>("graph2");
        // Text for the tangent's x field, typed with a decimal comma; it stays empty in the rows
        // that ask something else.
        QTest::addColumn<QString>("touch");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("what");
        QTest::addColumn<QVector<double>>("xs");
        QTest::addColumn<QVector<double>>("ys");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("how");
        const QString zero = QStringLiteral("Нуль");
        // 3π ≈ 9.42 is the last zero before 10. The points lie about 0.2 apart, so joining them by
        // straight lines could not reach 1e-12; the tolerance itself shows that the formula was
        // used.
        QTest::newRow("sin zeros") << "sin(x)" << "0" << "10" << 50 << Points{} << Points{} << "" << "НайтиНули"
                                   << QStringList{zero, zero, zero, zero} << QVector<double>{0, kPi, 2 * kPi, 3 * kPi}
                                   << QVector<double>{kNaN, kNaN, kNaN, kNaN} << QVector<double>{kNaN, kNaN, kNaN, kNaN}
                                   << 1e-12 << "по формуле";
        // An area belongs to no single point, so x and y are left unchecked and no marker is
        // expected. The sine is not negative on 0..π, which makes both areas 2.
        QTest::newRow("sin area") << "sin(x)" << "0" << "pi" << 50 << Points{} << Points{} << "" << "ВычислитьПлощадь"
                                  << QStringList{"Площадь", "Площадь модуля"} << QVector<double>{kNaN, kNaN}
                                  << QVector<double>{kNaN, kNaN} << QVector<double>{2, 2} << 1e-10 << "по формуле";
        // The step is 0.5, and the sign changes between x = 2 (y = -1) and x = 2.5 (y = 5.625).
        // The root must be refined inside that interval.
        QTest::newRow("cubic zero") << "x^3-2*x-5" << "0" << "3" << 7 << Points{} << Points{} << "" << "НайтиНули"
                                    << QStringList{zero} << QVector<double>{2.0945514815423265} << QVector<double>{kNaN}
                                    << QVector<double>{kNaN} << 1e-12 << "по формуле";
        // The maximum at x = 1 is also the greatest value, yet both rows stay and each expects its
        // own marker. The smallest value is at the start of the range, where y = 0, below
        // 5·exp(-5) ≈ 0.034 at the other end.
        QTest::newRow("maximum") << "x*exp(-x)" << "0" << "5" << 30 << Points{} << Points{} << ""
                                 << "НайтиЭкстремумы" << QStringList{"Максимум", "Наибольшее", "Наименьшее"}
                                 << QVector<double>{1, 1, 0} << QVector<double>{std::exp(-1.0), std::exp(-1.0), 0}
                                 << QVector<double>{kNaN, kNaN, kNaN} << 1e-8 << "по формуле";
        // Graph 1 rises to 2 and falls back, crossing the level line y = 1 halfway along each
        // segment. These values are exact in binary, so the tolerance can be 0.
        QTest::newRow("intersections") << "" << "" << "" << 0 << Points{{0, 0}, {1, 2}, {2, 0}} << Points{{0, 1}, {2, 1}}
                                       << "" << "НайтиПересечения" << QStringList{"Пересечение", "Пересечение"}
                                       << QVector<double>{0.5, 1.5} << QVector<double>{1, 1} << QVector<double>{kNaN, kNaN}
                                       << 0.0 << "по точкам";
        // The tangent also changes sign at its poles, ±π/2, and those must not be listed as zeros.
        QTest::newRow("tg zeros") << "tan(x)" << "-4" << "4" << 401 << Points{} << Points{} << "" << "НайтиНули"
                                  << QStringList{zero, zero, zero} << QVector<double>{-kPi, 0, kPi}
                                  << QVector<double>{kNaN, kNaN, kNaN} << QVector<double>{kNaN, kNaN, kNaN} << 1e-12
                                  << "по формуле";
        // The sign changes from 2 to -2, but only across the NaN point. A gap is not a crossing,
        // so the table must stay empty, and without a message.
        QTest::newRow("break") << "" << "" << "" << 0 << Points{{0, 1}, {1, 2}, {1.5, kNaN}, {2, -2}, {3, -1}}
                               << Points{} << "" << "НайтиНули" << QStringList{} << QVector<double>{}
                               << QVector<double>{} << QVector<double>{} << 0.0 << "";
        // The value column holds the slope: for x^2 at 0.5 it is 1 and y is 0.25, giving the line
        // y = 1·x − 0.25 whose label is checked further on.
        QTest::newRow("tangent") << "x^2" << "-1" << "1" << 21 << Points{} << Points{} << "0,5"
                                 << "ПостроитьКасательную" << QStringList{"Касательная"} << QVector<double>{0.5}
                                 << QVector<double>{0.25} << QVector<double>{1} << 1e-8 << "по формуле";
    }
    void answersThroughThePanel() {
        QFETCH(QString, y);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, count);
        QFETCH(Points, graph1);
        QFETCH(Points, graph2);
        QFETCH(QString, touch);
        QFETCH(QString, button);
        QFETCH(QStringList, what);
        QFETCH(QVector<double>, xs);
        QFETCH(QVector<double>, ys);
        QFETCH(QVector<double>, values);
        QFETCH(double, tolerance);
        QFETCH(QString, how);
        Scene scene;
        TForm_Glavn& f = scene.f();
        // A data row supplies either a formula or point lists; the empty ones are skipped.
        if (!y.isEmpty()) buildTyped(f, y, from, to, count);
        if (!graph1.isEmpty()) put(f, GraphSlot::Graph1, graph1);
        if (!graph2.isEmpty()) put(f, GraphSlot::Graph2, graph2);
        ui::find<QLineEdit>(f, "ТочкаКасания")->setText(touch);
        ui::click(f, qPrintable(button));
        // Checked before the table, so that a refused request fails with its own message rather
        // than as a wrong row count.
        QVERIFY2(scene.seams->messages.isEmpty(), qPrintable(scene.seams->messages.join('\n')));

        QCOMPARE(results(f)->rowCount(), int(what.size()));
        int marked = 0;
        for (int row = 0; row < what.size(); ++row) {
            QCOMPARE(cell(f, row, 0), what[row]);
            QCOMPARE(cell(f, row, 4), how);
            // Columns 1 to 3 are X, Y and the value. The shown text is parsed back, so the cell
            // must carry enough digits to meet the tolerance.
            for (auto [column, want] : {std::pair{1, xs[row]}, std::pair{2, ys[row]}, std::pair{3, values[row]}}) {
                if (std::isnan(want)) continue;
                const double got = expr::readTypedNumber(cell(f, row, column));
                QVERIFY2(near(got, want, tolerance), qPrintable(cell(f, row, column)));
            }
            // A marker is expected unless both coordinates are NaN in the data. A zero leaves only
            // y unchecked and still counts; an area leaves both and does not.
            marked += std::isnan(ys[row]) && std::isnan(xs[row]) ? 0 : 1;
        }
        auto* markers = f.findChild<GrafikChart*>(QStringLiteral("Chart1"))->findChild<ResultMarkers*>();
        QVERIFY(markers);
        QCOMPARE(int(markers->markers().size()), marked);

        // A row chosen centres the view on its point.
        const int last = int(what.size()) - 1;
        // Skipped when there are no rows, where last is -1, and for answers without an X, such as
        // areas.
        if (last >= 0 && !cell(f, last, 1).isEmpty()) {
            auto* chart = ui::find<GrafikChart>(f, "Chart1");
            // The width is taken before the row is selected, because selecting may shift the view
            // but must not zoom it.
            const double size = chart->xAxis->range().size();
            results(f)->setCurrentCell(last, 0);
            const double x = expr::readTypedNumber(cell(f, last, 1));
            QVERIFY2(std::fabs(chart->xAxis->range().center() - x) <= 1e-9 * size,
                     qPrintable(QString::number(chart->xAxis->range().center())));
            QCOMPARE(chart->xAxis->range().size(), size);
        }
        if (button == QStringLiteral("ПостроитьКасательную")) {
            const auto& curves = f.history().document().analysisCurves();
            QCOMPARE(curves.size(), std::size_t(1));
            QCOMPARE(curves[0].label, QStringLiteral("Касательная в x = 0,5: y = 1·x − 0,25"));
        }
        ui::click(f, "ОчиститьРезультаты");
        QCOMPARE(results(f)->rowCount(), 0);
        // The same overlay object is read again, so clearing must empty it along with the table.
        QVERIFY(markers->markers().empty());
    }

    // A point changed by hand makes the graph one of points; undo makes it the formula's again.
    // The derivative drawn follows.
    void handChangeAndUndo() {
        Scene scene;
        TForm_Glavn& f = scene.f();
        buildTyped(f, QStringLiteral("sin(x)"), QStringLiteral("0"), QStringLiteral("10"), 50);
        ui::click(f, "ПостроитьПроизводную");
        const auto& curves = f.history().document().analysisCurves();
        QCOMPARE(curves.size(), std::size_t(1));
        QCOMPARE(curves[0].label, QStringLiteral("Производная графика 1"));
        // Reads through the reference on every call, so after an edit or an undo it sees the curve
        // as it stands then, not a copy from the start.
        auto slopeAt = [&](std::size_t i) { return curves[0].shape.y[i]; };
        QVERIFY(near(slopeAt(10), std::cos(curves[0].shape.x[10]), 1e-8));

        const PointList& list = f.history().document().list(GraphSlot::Graph1);
        // Going through the history makes the change undoable. Only y moves, by 0.5; x stays, so
        // the cosine compared below is taken at the same place.
        f.history().setPoint(GraphSlot::Graph1, 10, list.x(10), list.y(10) + 0.5);
        ui::click(f, "НайтиНули");
        QCOMPARE(cell(f, 0, 4), QStringLiteral("по точкам"));
        // The drawn derivative may catch up only after events are processed, so the check is
        // retried instead of made once.
        QTRY_VERIFY(!near(slopeAt(10), std::cos(curves[0].shape.x[10]), 1e-3));

        ui::click(f, "Отменить");
        ui::click(f, "НайтиНули");
        QCOMPARE(cell(f, 0, 4), QStringLiteral("по формуле"));
        QTRY_VERIFY(near(slopeAt(10), std::cos(curves[0].shape.x[10]), 1e-8));

        // Copied, the table reads as it is shown.
        ui::click(f, "КопироватьИсследование");
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        QCOMPARE(lines[0], QStringLiteral("Что\tX\tY\tЗначение\tКак"));
        QCOMPARE(lines[1].split('\t')[0], QStringLiteral("Нуль"));
        QCOMPARE(lines[1].split('\t')[1], cell(f, 0, 1));
    }

    // Beyond 10 000 answers the table and the chart stop; the status bar says how many more.
    void manyAnswersAreCut() {
        Scene scene;
        TForm_Glavn& f = scene.f();
        Points zigzag;
        // The 20 001 points alternate between -1 and 1, so each of the 20 000 segments has one
        // zero at its middle, i + 0.5. Row 9 999 therefore shows 9999,5, and 10 000 answers are
        // left over.
        for (int i = 0; i <= 20'000; ++i) zigzag << QPointF(i, i % 2 ? 1 : -1);
        put(f, GraphSlot::Graph1, zigzag);
        ui::click(f, "НайтиНули");
        QCOMPARE(results(f)->rowCount(), 10'000);
        QCOMPARE(cell(f, 9'999, 1), QStringLiteral("9999,5"));
        QCOMPARE(int(ui::find<GrafikChart>(f, "Chart1")->findChild<ResultMarkers*>()->markers().size()), 10'000);
        QVERIFY2(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage().contains(QStringLiteral("ещё 10000")),
                 qPrintable(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage()));
    }

    // What cannot be asked is refused with a message; the table keeps what it showed.
    void badInputIsRefused_data() {
        QTest::addColumn<bool>("withGraph");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty graph") << false << "" << "" << "График пуст";
        QTest::newRow("start not below end") << true << "2" << "1" << "меньше его конца";
        QTest::newRow("not a number") << true << "два" << "" << "не число";
        // Graph 2 has points only at x = 0 and x = 1, so the range 0,1 to 0,2 contains neither.
        QTest::newRow("fewer than two points") << true << "0,1" << "0,2" << "меньше двух точек";
    }
    void badInputIsRefused() {
        QFETCH(bool, withGraph);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        Scene scene;
        TForm_Glavn& f = scene.f();
        // A valid search on graph 2 comes first and leaves one row, the zero at 0.5, which the
        // refused request must not disturb.
        put(f, GraphSlot::Graph2, Points{{0, -1}, {1, 1}});
        ui::choose(f, "ИсточникИсследования", 1);
        ui::click(f, "НайтиНули");
        QCOMPARE(results(f)->rowCount(), 1);
        // Entry 0 selects graph 1, which this test never fills.
        if (!withGraph) ui::choose(f, "ИсточникИсследования", 0);
        ui::find<QLineEdit>(f, "НачалоИсследования")->setText(from);
        ui::find<QLineEdit>(f, "КонецИсследования")->setText(to);
        // Counted after the setup, so the comparison at the end shows that a refused request adds
        // no undo step.
        const int steps = f.history().stack().count();
        ui::click(f, "НайтиНули");
        // Exactly one message in total, which also means the first, valid search reported nothing.
        QCOMPARE(scene.seams->messages.size(), 1);
        QVERIFY2(scene.seams->messages[0].contains(message), qPrintable(scene.seams->messages[0]));
        QCOMPARE(results(f)->rowCount(), 1);
        QCOMPARE(cell(f, 0, 1), QStringLiteral("0,5"));
        QCOMPARE(f.history().stack().count(), steps);
    }
};

QTEST_MAIN(WindowExploreTest)
#include "tst_window_explore.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a model to a graph's points through the analysis panel: the parameters and figures the
// fit finds, the mistakes it refuses, the formula handed to the "Своя формула" page, the dock's key
// and the copy to the clipboard.
#include "analysis/Fit.h"
#include "generators/TypedCurve.h"
#include "model/AnalysisCurve.h"
#include "model/CurveBreak.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

using Points = QList<QPointF>;

// The points go straight into the document and not through addPoint of the history. Tests that
// count undo steps take their starting count after this call. An empty list adds nothing.
void put(TForm_Glavn& f, GraphSlot slot, const Points& points) {
    for (const QPointF& p : points)
        f.history().document().insertPointByX(slot, {p.x(), p.y(), 0}, PointTexts());
}

QTableWidget* parameters(const TForm_Glavn& f) { return ui::find<QTableWidget>(f, "ПараметрыМодели"); }

// A missing item and a blank one both give an empty string, so a check for an empty cell covers
// either case.
QString cellText(const TForm_Glavn& f, int row, int column) {
    const QTableWidgetItem* item = parameters(f)->item(row, column);
    return item ? item->text() : QString();
}

// Chooses the model, clicks the button and waits for the fit to end.
bool fitModel(TForm_Glavn& f, fit::ModelKind kind, int graph = 0) {
    // The data source and model are set on each call, so a fit does not depend on what an earlier
    // one left chosen. Choosing the model can also change the rows of the parameter table.
    ui::choose(f, "ДанныеАппроксимации", graph);
    ui::choose(f, "МодельАппроксимации", int(kind));
    auto* button = ui::find<QPushButton>(f, "Аппроксимировать");
    // A disabled button means a fit cannot be started, so the caller gets false at once instead of
    // a click that does nothing and a wait that ends immediately.
    if (!button->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    // The button is disabled while a fit runs, so its return marks the end. True means only that
    // the panel is ready again: a refused fit also gives true, and callers have to look at the
    // messages or the cells for the outcome. Events are handled during the wait, up to 20 seconds.
    return QTest::qWaitFor([button] { return button->isEnabled(); }, 20000);
}

// A figure of the results as "caption: figure".
double figure(const TForm_Glavn& f, const QString& caption) {
    // The caption must be followed by a colon and a space, so a longer caption with the same
    // beginning does not match. From "R²: 0,69" the two letters of the caption and two more are
    // cut, which leaves "0,69".
    const QStringList lines = ui::find<QPlainTextEdit>(f, "РезультатАппроксимации")->toPlainText().split('\n');
    for (const QString& line : lines)
        if (line.startsWith(caption + QStringLiteral(": ")))
            return expr::readTypedNumber(line.mid(caption.size() + 2));
    // A missing figure becomes NaN. Any comparison with NaN is false, so near() then fails instead
    // of passing by chance.
    return std::nan("");
}

bool near(double a, double b, double tolerance = 1e-9) {
    // The tolerance is relative for large expected values and absolute for those below 1. With
    // 1e-6 an expected 50 may be off by 0.00005, while an expected 0 may be off by 0.000001.
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// A window on screen with the analysis dock open.
struct Scene : WindowFixture {
    // The order matters: the window is shown and its panel revealed, then it is sized and
    // activated, and only then is the command that opens the dock clicked.
    Scene() : WindowFixture(true) {
        revealPanel();
        form->resize(1366, 768);
        form->activateWindow();
        // A window that does not become active gives only a warning here, and the test goes on to
        // its own checks.
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
        ui::click(*form, "ПоказатьАнализ");
    }
    TForm_Glavn& f() { return *form; }
};

// A dock behind another tab can still report itself visible, so the part of it left to paint is
// asked about too.
bool inFront(const QWidget* w) { return w->isVisible() && !w->visibleRegion().isEmpty(); }

} // namespace

// Each test opens a fresh window, puts points into a graph and works the analysis panel as a user
// would. Results are read back from the texts of the table and the figures, so the formatting of
// numbers is tested together with the arithmetic. The document, the undo stack and fx.seams are
// then checked for what the fit should or should not have changed.
class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    // The default locale gives the decimal comma that the expected texts use, such as "0,5". It
    // has to be set before any window is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Least squares by hand: b1 = Sxy/Sxx, b0 = ȳ − b1·x̄, their errors from σ² = RSS/(n − 2).
    void aLineGivesItsCoefficients_data() {
        QTest::addColumn<int>("graph");
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("visibleOnly");
        QTest::addColumn<double>("b0");
        QTest::addColumn<double>("b1");
        QTest::addColumn<double>("error0");
        QTest::addColumn<double>("error1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<int>("count");
        // The points lie exactly on y = 3x + 2, so both errors are 0 and R² is 1.
        QTest::newRow("exact, graph 1") << 0 << Points{{0, 2}, {1, 5}, {2, 8}, {3, 11}, {4, 14}} << false << 2.0
                                        << 3.0 << 0.0 << 0.0 << 1.0 << 5;
        // The mean of x is 1.5 and of y 2.75, with Sxx = 5 and Sxy = 5.5, so b1 = 1.1 and b0 =
        // 2.75 - 1.65 = 1.1. The residuals -0.1, 0.8, -1.3 and 0.6 give RSS = 2.7 and σ² = 2.7/2 =
        // 1.35. The factor 0.7 is 1/4 + 1.5²/5, and 8.75 is the total sum of squares of y.
        QTest::newRow("scattered, graph 2") << 1 << Points{{0, 1}, {1, 3}, {2, 2}, {3, 5}} << false << 1.1 << 1.1
                                            << std::sqrt(1.35 * 0.7) << std::sqrt(1.35 / 5) << 1 - 2.7 / 8.75 << 4;
        // A point whose Y is kBreakY marks a gap in the graph. It must not enter the sums or the
        // count, so the figures are those of the four scattered points.
        QTest::newRow("a break left out") << 0 << Points{{0, 1}, {1, 3}, {1.5, kBreakY}, {2, 2}, {3, 5}} << false
                                          << 1.1 << 1.1 << std::sqrt(1.35 * 0.7) << std::sqrt(1.35 / 5)
                                          << 1 - 2.7 / 8.75 << 4;
        // The chart shows X from −1 to 3,5: the point at 10 is left out.
        QTest::newRow("visible only") << 0 << Points{{0, 1}, {1, 3}, {2, 2}, {3, 5}, {10, -40}} << true << 1.1
                                      << 1.1 << std::sqrt(1.35 * 0.7) << std::sqrt(1.35 / 5) << 1 - 2.7 / 8.75
                                      << 4;
        // With the far point the means are 3.2 and -5.8, Sxx = 62.8 and Sxy = -285.2, so b1 =
        // -285.2/62.8 = -713/157. RSS is 27568/157, and with three degrees of freedom σ² =
        // 27568/471. This row differs from the one before only in the check box.
        QTest::newRow("all, the far point too") << 0 << Points{{0, 1}, {1, 3}, {2, 2}, {3, 5}, {10, -40}} << false
                                                << 1371.0 / 157 << -713.0 / 157
                                                << std::sqrt(27568.0 / 471 * (1.0 / 5 + 3.2 * 3.2 / 62.8))
                                                << std::sqrt(27568.0 / 471 / 62.8) << 1 - 27568.0 / 157 / 1470.8
                                                << 5;
    }
    void aLineGivesItsCoefficients() {
        QFETCH(int, graph);
        QFETCH(Points, points);
        QFETCH(bool, visibleOnly);
        QFETCH(double, b0);
        QFETCH(double, b1);
        QFETCH(double, error0);
        QFETCH(double, error1);
        QFETCH(double, r2);
        QFETCH(int, count);
        Scene fx;
        TForm_Glavn& f = fx.f();
        put(f, graph == 0 ? GraphSlot::Graph1 : GraphSlot::Graph2, points);
        // The same X range is set for each row, so only the check box decides whether the point at
        // 10 counts.
        ui::find<GrafikChart>(f, "Chart1")->xAxis->setRange(-1, 3.5);
        ui::find<QCheckBox>(f, "ТолькоВидимые")->setChecked(visibleOnly);
        // The count is taken after the points are in, so the difference at the end belongs to the
        // fit alone.
        const int steps = f.history().stack().count();
        QVERIFY(fitModel(f, fit::ModelKind::Line, graph));
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join('\n')));

        QTableWidget* table = parameters(f);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cellText(f, 0, 0), QStringLiteral("b0"));
        QCOMPARE(cellText(f, 1, 0), QStringLiteral("b1"));
        // Solved directly: no starting values to type.
        QCOMPARE(cellText(f, 0, 1), QStringLiteral("—"));
        QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));
        // The columns are the name, the starting value, the fitted value and its standard error.
        // The text is parsed back, so a cell has to show enough digits to meet the tolerance of
        // 1e-9.
        QVERIFY2(near(expr::readTypedNumber(cellText(f, 0, 2)), b0), qPrintable(cellText(f, 0, 2)));
        QVERIFY2(near(expr::readTypedNumber(cellText(f, 1, 2)), b1), qPrintable(cellText(f, 1, 2)));
        QVERIFY2(near(expr::readTypedNumber(cellText(f, 0, 3)), error0, 1e-7), qPrintable(cellText(f, 0, 3)));
        QVERIFY2(near(expr::readTypedNumber(cellText(f, 1, 3)), error1, 1e-7), qPrintable(cellText(f, 1, 3)));
        QVERIFY(near(figure(f, QStringLiteral("R²")), r2));
        QCOMPARE(figure(f, QStringLiteral("Число точек")), double(count));
        QCOMPARE(f.document().analysisCurves().size(), std::size_t(1));
        // The fit and its curve on the chart make one undo step together.
        QCOMPARE(f.history().stack().count(), steps + 1);
    }

    // A mistake in the user's model is one message with its place, the faulty part selected.
    void aMistakeInTheModelIsSelected_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("said");
        // Positions count from one: in "a*sinn(x) + b" the letter s is the third character.
        QTest::newRow("unknown function") << "a*sinn(x) + b"
                                          << "sinn"
                                          << "Позиция 3";
        // The sixth character is the bracket that was never closed. It is the part marked, not the
        // end of the text where the parser ran out.
        QTest::newRow("bracket left open") << "a*exp(-k*x"
                                           << "("
                                           << "Позиция 6";
    }
    void aMistakeInTheModelIsSelected() {
        QFETCH(QString, formula);
        QFETCH(QString, selected);
        QFETCH(QString, said);
        Scene fx;
        TForm_Glavn& f = fx.f();
        put(f, GraphSlot::Graph1, {{0, 1}, {1, 2}, {2, 4}, {3, 8}});
        ui::choose(f, "МодельАппроксимации", int(fit::ModelKind::Custom));
        auto* edit = ui::find<QLineEdit>(f, "ВыражениеМодели");
        // Choosing the custom model opens the expression field and closes the polynomial degree,
        // since each belongs to one kind of model.
        QVERIFY(edit->isEnabled());
        QVERIFY(!ui::find<QSpinBox>(f, "СтепеньМногочлена")->isEnabled());
        edit->setText(formula);
        const int steps = f.history().stack().count();
        // The button is clicked directly, without fitModel, because the mistake is reported before
        // anything runs and there is nothing to wait for.
        QTest::mouseClick(ui::find<QPushButton>(f, "Аппроксимировать"), Qt::LeftButton);
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY2(fx.seams->messages[0].startsWith(said), qPrintable(fx.seams->messages[0]));
        // The focus must be in the field as well, so that the user's next keystroke replaces the
        // selected part.
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), selected);
        // Nothing started.
        QVERIFY(ui::find<QPushButton>(f, "Аппроксимировать")->isEnabled());
        QCOMPARE(f.history().stack().count(), steps);
        QVERIFY(ui::find<QPlainTextEdit>(f, "РезультатАппроксимации")->toPlainText().isEmpty());
    }

    // Too few points for the model's parameters: a message, and the panel and graphs as they were.
    void tooFewPointsAreRefused_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("degree");
        QTest::addColumn<Points>("points");
        // A line has two parameters, so one point cannot determine it. The degree column matters
        // only for the polynomial row; the others just carry a valid number.
        QTest::newRow("a line through one point") << int(fit::ModelKind::Line) << 2 << Points{{1, 1}};
        // A cubic has four coefficients, one more than there are points.
        QTest::newRow("a cubic through three") << int(fit::ModelKind::Polynomial) << 3
                                               << Points{{1, 1}, {2, 3}, {3, 2}};
        QTest::newRow("a sine through three") << int(fit::ModelKind::Sine) << 2 << Points{{1, 1}, {2, 3}, {3, 2}};
        QTest::newRow("no points at all") << int(fit::ModelKind::Exponential) << 2 << Points{};
    }
    void tooFewPointsAreRefused() {
        QFETCH(int, model);
        QFETCH(int, degree);
        QFETCH(Points, points);
        Scene fx;
        TForm_Glavn& f = fx.f();
        put(f, GraphSlot::Graph1, points);
        ui::find<QSpinBox>(f, "СтепеньМногочлена")->setValue(degree);
        const int steps = f.history().stack().count();
        // True here means only that the button came back; the refusal itself is checked through
        // the message below.
        QVERIFY(fitModel(f, fit::ModelKind(model)));
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY(!fx.seams->messages[0].isEmpty());
        QCOMPARE(f.history().stack().count(), steps);
        QVERIFY(f.document().analysisCurves().empty());
        QVERIFY(ui::find<QPlainTextEdit>(f, "РезультатАппроксимации")->toPlainText().isEmpty());
        // The value column must stay empty in each row the chosen model shows.
        for (int row = 0; row < parameters(f)->rowCount(); ++row)
            QVERIFY(cellText(f, row, 2).isEmpty());
        QCOMPARE(f.List_Grafiki_1.count(), int(points.size()));
    }

    // The fitted line goes to the "Своя формула" page over the data's X range, aimed at the other
    // graph, and builds there the line the fit found.
    void theFormulaGoesToTheTypedPage_data() {
        QTest::addColumn<int>("graph");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("targetName");
        // The target is the index of the graph that did not supply the data, so building the
        // formula cannot overwrite the points it was fitted to.
        QTest::newRow("from graph 1") << 0 << 1 << "График 2";
        QTest::newRow("from graph 2") << 1 << 0 << "График 1";
    }
    void theFormulaGoesToTheTypedPage() {
        QFETCH(int, graph);
        QFETCH(int, target);
        QFETCH(QString, targetName);
        Scene fx;
        TForm_Glavn& f = fx.f();
        const GraphSlot source = graph == 0 ? GraphSlot::Graph1 : GraphSlot::Graph2;
        put(f, source, {{0.5, 1}, {1, 3}, {2, 2}, {3, 5}});
        // Another curve kind and the first tab are chosen on purpose. The checks after the command
        // would otherwise pass without its having switched anything.
        ui::choose(f, "ВидКривой", 2);
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(0);
        QVERIFY(fitModel(f, fit::ModelKind::Line, graph));
        // The coefficients are read from the panel before the command is used and serve as the
        // reference for the points built later.
        const double b0 = expr::readTypedNumber(cellText(f, 0, 2));
        const double b1 = expr::readTypedNumber(cellText(f, 1, 2));
        QVERIFY(std::isfinite(b0) && std::isfinite(b1));

        ui::click(f, "ВСвоюФормулу");
        QCOMPARE(ui::find<QComboBox>(f, "ВидКривой")->currentIndex(), 0);
        // The ends of the range are the least and greatest X of the data, 0.5 and 3, written with
        // the decimal comma.
        QCOMPARE(ui::find<QLineEdit>(f, "НачалоДиапазона")->text(), QStringLiteral("0,5"));
        QCOMPARE(ui::find<QLineEdit>(f, "КонецДиапазона")->text(), QStringLiteral("3"));
        QCOMPARE(ui::find<QComboBox>(f, "ЦельПостроения")->currentIndex(), target);
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->currentWidget(), ui::find<QWidget>(f, "TabItem_grafik_formula"));
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentWidget(), ui::find<QWidget>(f, "СвояФормула"));
        const QString status = ui::find<QStatusBar>(f, "StatusBar1")->currentMessage();
        QVERIFY2(status.contains(targetName), qPrintable(status));

        QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьВыражение"), Qt::LeftButton);
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join('\n')));
        // Index 1 in the target list stands for graph 2 and index 0 for graph 1.
        const PointList& built = target == 1 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        QVERIFY(built.count() > 2);
        // Each built point must lie on the fitted line within 1e-9, so the formula handed over may
        // not carry coefficients rounded more coarsely than that.
        for (int i = 0; i < built.count(); ++i)
            QVERIFY2(near(built.y(i), b0 + b1 * built.x(i), 1e-9), qPrintable(QString::number(built.x(i))));
        // Both ends of the range have to be built, not only points between them.
        QCOMPARE(built.x(0), 0.5);
        QCOMPARE(built.x(built.count() - 1), 3.0);
        // The data's own graph kept its points.
        QCOMPARE(f.document().list(source).count(), 4);
    }

    // The fitted line goes onto the chart as one undo step, over the data's X range; the band is
    // put on the last fit's curve without a step of its own.
    void theCurveGoesOnTheChart() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        put(f, GraphSlot::Graph2, {{0.5, 1}, {1, 3}, {2, 2}, {3, 5}});
        const int steps = f.history().stack().count();
        QVERIFY(fitModel(f, fit::ModelKind::Line, 1));
        QCOMPARE(f.history().stack().count(), steps + 1);
        std::vector<AnalysisCurve> curves = f.document().analysisCurves();
        QCOMPARE(curves.size(), std::size_t(1));
        QCOMPARE(curves[0].source, GraphSlot::Graph2);
        // The label joins the name of the model with the name of the graph the data came from.
        QCOMPARE(curves[0].label, QStringLiteral("Прямая (График 2)"));
        // This refers into the local vector, which is filled anew further down, so it may be used
        // only up to that point.
        const AnalysisShape& shape = curves[0].shape;
        QVERIFY(!shape.hasBand());
        QVERIFY(shape.x.size() > 2);
        QCOMPARE(shape.x.front(), 0.5);
        QCOMPARE(shape.x.back(), 3.0);
        const double b0 = expr::readTypedNumber(cellText(f, 0, 2));
        const double b1 = expr::readTypedNumber(cellText(f, 1, 2));
        for (std::size_t i = 0; i < shape.x.size(); ++i)
            QVERIFY(near(shape.y[i], b0 + b1 * shape.x[i], 1e-9));

        // Ticking the box after the fit changes the curve already on the chart; no second curve
        // appears.
        ui::find<QCheckBox>(f, "ДоверительнаяПолоса")->click();
        curves = f.document().analysisCurves();
        QCOMPARE(curves.size(), std::size_t(1));
        QVERIFY(curves[0].shape.hasBand());
        // The strict signs hold because the four points do not lie on one line, so the band has
        // some width at each X.
        for (std::size_t i = 0; i < curves[0].shape.x.size(); ++i)
            QVERIFY(curves[0].shape.lower[i] < curves[0].shape.y[i] && curves[0].shape.y[i] < curves[0].shape.upper[i]);
        QCOMPARE(f.history().stack().count(), steps + 1);
        // Fitted again when the graph changes, the curve keeps the band it was given.
        f.history().addPoint(GraphSlot::Graph2, {4, 6, 0}, PointTexts());
        // The new fit does not finish within the addPoint call, so the test waits until the curve
        // reaches the added X of 4.
        QTRY_COMPARE(f.document().analysisCurves().at(0).shape.x.back(), 4.0);
        curves = f.document().analysisCurves();
        QCOMPARE(curves.size(), std::size_t(1));
        QVERIFY(curves[0].failure.isEmpty());
        QCOMPARE(curves[0].shape.x.back(), 4.0);
        QVERIFY(curves[0].shape.hasBand());
        // The first undo takes back the added point, and the second one takes back the fit with
        // its curve.
        ui::click(f, "Отменить");

        ui::click(f, "Отменить");
        QVERIFY(f.document().analysisCurves().empty());
        // The curve undone, the band has nothing to change.
        ui::find<QCheckBox>(f, "ДоверительнаяПолоса")->click();
        QVERIFY(f.document().analysisCurves().empty());
        QVERIFY(fx.seams->errors.isEmpty());
    }

    void noFormulaBeforeAFit() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        // The expression is remembered so that the refused command can be shown to leave it alone.
        const QString before = ui::find<QLineEdit>(f, "ВыражениеY")->text();
        ui::click(f, "ВСвоюФормулу");
        QCOMPARE(fx.seams->messages.size(), 1);
        QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеY")->text(), before);
    }

    // Typed starting values stay with their names as the model changes; a linear model has none.
    void startingValuesFollowTheirNames() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        ui::choose(f, "МодельАппроксимации", int(fit::ModelKind::Custom));
        auto* edit = ui::find<QLineEdit>(f, "ВыражениеМодели");
        edit->setFocus();
        edit->setText(QStringLiteral("a*exp(k*x)"));
        // Return makes the panel read the expression and list its parameters. There are two rows
        // for "a*exp(k*x)", since x is the variable and not a parameter.
        QTest::keyClick(edit, Qt::Key_Return);
        QTableWidget* table = parameters(f);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cellText(f, 0, 0), QStringLiteral("a"));
        QCOMPARE(cellText(f, 1, 0), QStringLiteral("k"));
        QVERIFY(table->item(1, 1)->flags() & Qt::ItemIsEditable);
        // This stands for the user typing a starting value for k, which is in row 1 at this point.
        table->item(1, 1)->setText(QStringLiteral("-0,5"));

        // The added c pushes k from row 1 to row 2. A value tied to the row number would now
        // belong to another parameter.
        edit->setText(QStringLiteral("a*exp(k*x) + c"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(cellText(f, 2, 0), QStringLiteral("k"));
        QCOMPARE(cellText(f, 2, 1), QStringLiteral("-0,5"));
        QVERIFY(cellText(f, 0, 1).isEmpty());

        // The value typed is what the fit starts from: with k = −0,5 the decay is found, not lost.
        put(f, GraphSlot::Graph1, {{0, 6}, {1, 5 * std::exp(-0.5) + 1}, {2, 5 * std::exp(-1.0) + 1},
                                   {3, 5 * std::exp(-1.5) + 1}, {4, 5 * std::exp(-2.0) + 1}});
        (void)fitModel(f, fit::ModelKind::Custom);
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join('\n')));
        // The points follow 5*exp(-0.5*x) + 1, which gives 6 at x = 0, so the fit has to return k
        // = -0.5.
        QVERIFY2(near(expr::readTypedNumber(cellText(f, 2, 2)), -0.5, 1e-6), qPrintable(cellText(f, 2, 2)));
        // The fitted value goes into its own column, and the typed start stays as it was written.
        QCOMPARE(cellText(f, 2, 1), QStringLiteral("-0,5"));

        ui::choose(f, "МодельАппроксимации", int(fit::ModelKind::Polynomial));
        QVERIFY(ui::find<QSpinBox>(f, "СтепеньМногочлена")->isEnabled());
        QVERIFY(!edit->isEnabled());
        // A polynomial of degree 4 has five coefficients, hence five rows, and all of them show a
        // dash because no start is needed.
        ui::find<QSpinBox>(f, "СтепеньМногочлена")->setValue(4);
        QCOMPARE(table->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(cellText(f, row, 1), QStringLiteral("—"));
            QVERIFY(!(table->item(row, 1)->flags() & Qt::ItemIsEditable));
        }
    }

    // A built-in nonlinear model starts from the program's own values, shown in the cells left
    // empty and chosen again for the next data; a value typed is kept.
    void theProgramChoosesStartingValues() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        // Seven points at x = 0 to 6 are taken from b1*exp(b2*x) without scatter, so the fit
        // should give both numbers back.
        const auto exponential = [&](GraphSlot slot, double b1, double b2) {
            Points points;
            for (int i = 0; i <= 6; ++i)
                points << QPointF(i, b1 * std::exp(b2 * i));
            put(f, slot, points);
        };
        exponential(GraphSlot::Graph1, 2, 0.3);
        // The second set decays from 50 while the first grows from 2, so a start suited to one
        // does not suit the other.
        exponential(GraphSlot::Graph2, 50, -0.8);
        QVERIFY(fitModel(f, fit::ModelKind::Exponential, 0));
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join('\n')));
        QVERIFY(near(expr::readTypedNumber(cellText(f, 0, 2)), 2, 1e-6));
        QVERIFY(near(expr::readTypedNumber(cellText(f, 1, 2)), 0.3, 1e-6));
        // The start written by the program is kept for comparison, and it must be a readable
        // number.
        const QString firstStart = cellText(f, 1, 1);
        QVERIFY(std::isfinite(expr::readTypedNumber(firstStart)));

        QVERIFY(fitModel(f, fit::ModelKind::Exponential, 1));
        QVERIFY(near(expr::readTypedNumber(cellText(f, 0, 2)), 50, 1e-6));
        QVERIFY(near(expr::readTypedNumber(cellText(f, 1, 2)), -0.8, 1e-6));
        // This start was the program's and not typed, so it has to be worked out again for the
        // other graph.
        QVERIFY(cellText(f, 1, 1) != firstStart);

        // A text that is no number is named, and nothing starts.
        parameters(f)->item(0, 1)->setText(QStringLiteral("два"));
        const QString before = cellText(f, 0, 2);
        QTest::mouseClick(ui::find<QPushButton>(f, "Аппроксимировать"), Qt::LeftButton);
        QCOMPARE(fx.seams->messages.size(), 1);
        // Row 0 of this model is called b1, and the message must name it so that the user can find
        // the cell.
        QVERIFY2(fx.seams->messages[0].contains(QStringLiteral("b1")), qPrintable(fx.seams->messages[0]));
        QVERIFY(ui::find<QPushButton>(f, "Аппроксимировать")->isEnabled());
        // The result of the earlier fit must survive the refused attempt.
        QCOMPARE(cellText(f, 0, 2), before);
    }

    // F6 and the view menu's command show and hide the dock; opened with the table, the two are
    // tabs of one area, and the key brings the analysis forward from behind the table.
    void theKeyShowsTheDockAndBringsItForward() {
        // The plain fixture is used here because Scene would already have opened the dock, and the
        // test starts with it hidden.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.resize(1366, 768);
        auto* dock = ui::find<QDockWidget>(f, "ПанельАнализа");
        auto* action = ui::find<QAction>(f, "ПоказатьАнализ");
        auto* table = ui::find<QDockWidget>(f, "ТаблицаТочек");
        QCOMPARE(dock->windowTitle(), QStringLiteral("Анализ"));
        QCOMPARE(action->text(), QStringLiteral("Анализ"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F6));
        QVERIFY(ui::find<QMenu>(f, "MenuItem_vid")->actions().contains(action));
        auto* pages = dock->findChild<QTabWidget*>();
        QVERIFY(pages);
        QCOMPARE(pages->widget(0), ui::find<QWidget>(f, "СтраницаАппроксимации"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Аппроксимация"));
        QVERIFY(dock->isHidden() && !action->isChecked());

        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The key goes to the main window, where the command's shortcut picks it up; for that the
        // window has to be active.
        QTest::keyClick(&f, Qt::Key_F6);
        QTRY_VERIFY(inFront(dock));
        QVERIFY(action->isChecked());
        QCOMPARE(f.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QTest::keyClick(&f, Qt::Key_F6);
        QTRY_VERIFY(dock->isHidden());
        QVERIFY(!action->isChecked());

        // The table first, then the analysis: one area, two tabs, the analysis in front.
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(inFront(table));
        action->trigger();
        QTRY_VERIFY(inFront(dock));
        // Being in front is exclusive: the table's tab stays open but has nothing left to paint.
        QVERIFY(!inFront(table));
        QVERIFY(f.tabifiedDockWidgets(dock).contains(table));
        // The table forward, the analysis behind it: the key brings it back instead of hiding it.
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(inFront(table) && !inFront(dock));
        // The check mark means that the dock is open, not that it is in front. The key therefore
        // has three cases: hidden is shown, behind is raised, in front is hidden.
        QVERIFY(action->isChecked());
        QTest::keyClick(&f, Qt::Key_F6);
        QTRY_VERIFY(inFront(dock));
        QVERIFY(!inFront(table) && table->isVisible());
        QVERIFY(action->isChecked());
        QTest::keyClick(&f, Qt::Key_F6);
        QTRY_VERIFY(dock->isHidden());
        QVERIFY(!action->isChecked());
        // With the analysis hidden, the table it covered must come back into view.
        QTRY_VERIFY(inFront(table));
    }

    // The analysis open first, the table opened after it joins it as a tab, in front.
    void theTableJoinsAnOpenAnalysis() {
        // Scene has opened the analysis already, so this is the reverse of the order tried in the
        // previous test.
        Scene fx;
        TForm_Glavn& f = fx.f();
        auto* dock = ui::find<QDockWidget>(f, "ПанельАнализа");
        auto* table = ui::find<QDockWidget>(f, "ТаблицаТочек");
        QTRY_VERIFY(inFront(dock));
        QTest::keyClick(&f, Qt::Key_F4);
        QTRY_VERIFY(inFront(table) && !inFront(dock));
        // The dock is behind the table but still open, which is why the next F6 raises it instead
        // of closing it.
        QVERIFY(dock->isVisible());
        QVERIFY(f.tabifiedDockWidgets(table).contains(dock));
        QTest::keyClick(&f, Qt::Key_F6);
        QTRY_VERIFY(inFront(dock) && !inFront(table));
    }

    // On a 1366×768 screen the dock's controls can all be reached: the page scrolls, and the dock
    // stays inside the window.
    void theDockFitsASmallScreen() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        auto* dock = ui::find<QDockWidget>(f, "ПанельАнализа");
        QTRY_VERIFY(inFront(dock));
        // The dock's geometry is in the coordinates of the window, so it can be compared with the
        // window's own rectangle.
        QVERIFY(f.rect().contains(dock->geometry()));
        // If the dock's smallest height exceeded the window's, the layout could not shrink it and
        // the window would have to grow.
        QVERIFY(dock->minimumSizeHint().height() <= f.height());
        auto* page = ui::find<QScrollArea>(f, "СтраницаАппроксимации");
        // Each control is scrolled to and must then have something to paint. A control clipped
        // away by the scroll area has an empty visible region.
        for (const char* name : {"ДанныеАппроксимации", "ВСвоюФормулу", "ГрафикОстатков", "Аппроксимировать"}) {
            QWidget* control = ui::find<QWidget>(f, name);
            page->ensureWidgetVisible(control);
            QTRY_VERIFY2(!control->visibleRegion().isEmpty(), name);
        }
    }

    // The copy is the table and the figures, tab-separated, the numbers as the panel shows them.
    void theCopyIsTabSeparated() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        put(f, GraphSlot::Graph1, {{0, 1}, {1, 3}, {2, 2}, {3, 5}});
        // Before any fit there is nothing to copy, and the command says so once. The list is then
        // emptied, so that later checks see only new messages.
        ui::click(f, "КопироватьАппроксимацию");
        QCOMPARE(fx.seams->messages.size(), 1);
        fx.seams->messages.clear();
        // The clipboard is emptied, so an old text cannot pass for the copy.
        QApplication::clipboard()->clear();
        QVERIFY(fitModel(f, fit::ModelKind::Line));
        // Another model chosen since: the copy is still the fit's.
        ui::choose(f, "МодельАппроксимации", int(fit::ModelKind::Gauss));
        ui::click(f, "КопироватьАппроксимацию");
        QVERIFY(fx.seams->messages.isEmpty());
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        // One header line and two parameter lines come first, and the figures of the fit follow.
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines[0], QStringLiteral("Параметр\tНачальное значение\tЗначение\tСтандартная ошибка"));
        const QStringList b0 = lines[1].split('\t');
        const QStringList b1 = lines[2].split('\t');
        QCOMPARE(b0.size(), 4);
        QCOMPARE(b0[0], QStringLiteral("b0"));
        QCOMPARE(b0[1], QStringLiteral("—"));
        QCOMPARE(b1[0], QStringLiteral("b1"));
        QVERIFY(near(expr::readTypedNumber(b0[2]), 1.1));
        QVERIFY(near(expr::readTypedNumber(b1[2]), 1.1));
        QVERIFY(near(expr::readTypedNumber(b1[3]), std::sqrt(1.35 / 5), 1e-7));
        bool r2Found = false;
        // The first three lines, the header and both parameters, are skipped. value(0) gives an
        // empty string where a line has no cell, so blank lines do no harm.
        for (const QString& line : lines.mid(3)) {
            const QStringList cells = line.split('\t');
            if (cells.value(0) == QStringLiteral("R²")) {
                r2Found = true;
                QCOMPARE(cells.size(), 2);
                QVERIFY(near(expr::readTypedNumber(cells[1]), 1 - 2.7 / 8.75));
            }
        }
        // Without this flag the loop would pass even if no line carried R².
        QVERIFY(r2Found);
    }

    // A fit stopped on its way changes nothing, and the window answers while it runs.
    void aCancelledFitChangesNothing() {
        Scene fx;
        TForm_Glavn& f = fx.f();
        std::vector<StoredPoint> points;
        // The points run from x = 0 to 29.9999 in steps of 0.0001. There are so many of them that
        // the fit is still busy when the cancel button is clicked.
        for (int i = 0; i < 300000; ++i) {
            const double x = i * 1e-4;
            points.push_back({x, 3 * std::sin(1.7 * x + 0.4) + 0.2 * std::cos(37 * x), 0});
        }
        // The whole list is handed over in one operation, because inserting 300000 points one by
        // one, as put() does, would take far longer.
        f.history().replaceShared(GraphSlot::Graph1, StoredPoints(std::move(points)), PointTexts(),
                                  DocumentHistory::Build::Import);
        const int steps = f.history().stack().count();
        ui::choose(f, "МодельАппроксимации", int(fit::ModelKind::Custom));
        // The formula has the same form as the data: a = 3, w = 1.7, p = 0.4, c = 0.2 and v = 37
        // would match it.
        ui::find<QLineEdit>(f, "ВыражениеМодели")->setText(QStringLiteral("a*sin(w*x + p) + c*cos(v*x)"));
        auto* button = ui::find<QPushButton>(f, "Аппроксимировать");
        auto* cancel = ui::find<QPushButton>(f, "ОтменитьАппроксимацию");
        QVERIFY(!cancel->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The click returns while the fit is still under way, so the two buttons must have swapped
        // their states by now.
        QVERIFY(!button->isEnabled());
        QVERIFY(cancel->isEnabled());
        // The window goes on answering and hears of the fit's progress.
        auto* progress = ui::find<QLabel>(f, "ХодАппроксимации");
        // The waiting macro keeps handling events, which is how the progress text reaches the
        // label during the fit.
        QTRY_VERIFY_WITH_TIMEOUT(progress->text().startsWith(QStringLiteral("Итерация ")), 10000);
        QVERIFY2(progress->text().contains(QStringLiteral(", сумма квадратов ")), qPrintable(progress->text()));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Cancelling is a request and the fit may take a moment to stop, so the test waits for the
        // button to be enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join('\n')));
        QCOMPARE(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage(), QStringLiteral("Аппроксимация отменена."));
        QVERIFY(ui::find<QPlainTextEdit>(f, "РезультатАппроксимации")->toPlainText().isEmpty());
        for (int row = 0; row < parameters(f)->rowCount(); ++row)
            QVERIFY(cellText(f, row, 2).isEmpty());
        // A cancelled fit must not leave a step on the undo stack, since undoing it would change
        // nothing.
        QCOMPARE(f.history().stack().count(), steps);
        QVERIFY(f.document().analysisCurves().empty());
    }
};

// The macro creates the QApplication that widgets, focus and the clipboard need, and then runs the
// slots in the order they are declared.
QTEST_MAIN(WindowFitTest)
#include "tst_window_fit.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Curves from formulas the user types, built through the "Своя формула" tab's controls.
#include "support/DatabaseScenes.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

namespace {
// The tab in front and a name typed, as a user starts.
void prepare(WindowFixture& fx) {
    // Every test that uses the formula controls calls this right after making its fixture. The
    // inner page is picked by its widget rather than its index, so the order of the formula tabs
    // does not matter here.
    TForm_Glavn& f = *fx.form;
    fx.revealPanel();
    ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
    ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "СвояФормула"));
    // A name other than "Название графика:" matters: with that text in the edit a build stops to
    // ask a question, as anUntouchedNameIsAQuestion shows. This edit names graph 1; graph 2 takes
    // its name from another one.
    ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
}

// Sends real key events, so the edit reacts as it does to a user; setText would not emit
// textEdited. The old text is selected first, so the first key typed replaces it.
void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    for (const QChar c : text) {
        // QTest spells out only ASCII keys; φ comes as a key with its text, as a keyboard sends it.
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // With an empty text the loop sends no key and the old text would stay selected, so Delete
    // removes it. The "empty" row of badInputIsRefused depends on this.
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
}

// Kind 0 is y = f(x), 1 is the parametric pair x(t), y(t), and 2 is the polar r(φ). The second
// formula is read for kind 1 alone; other kinds ignore it, so callers may pass anything there.
// Numbers come as text, which lets tests type commas, expressions or nonsense.
void fill(TForm_Glavn& f, int kind, const QString& first, const QString& second, const QString& from,
          const QString& to, const QString& count) {
    // The kind goes first because it decides which formula edits are shown, as examplesBuild
    // checks.
    ui::choose(f, "ВидКривой", kind);
    if (kind == 0) type(ui::find<QLineEdit>(f, "ВыражениеY"), first);
    if (kind == 1) {
        type(ui::find<QLineEdit>(f, "ВыражениеX"), first);
        type(ui::find<QLineEdit>(f, "ВыражениеY"), second);
    }
    if (kind == 2) type(ui::find<QLineEdit>(f, "ВыражениеR"), first);
    type(ui::find<QLineEdit>(f, "НачалоДиапазона"), from);
    type(ui::find<QLineEdit>(f, "КонецДиапазона"), to);
    type(ui::find<QLineEdit>(f, "ЧислоТочек"), count);
}

// Callers read the lists, messages and status bar straight after this returns, so the whole build
// has to finish within the click.
void build(TForm_Glavn& f) {
    QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьВыражение"), Qt::LeftButton);
}

// A copy of a graph's values that outlives later builds, loads and undo, so a test can compare
// before with after. A break in the curve is an entry of its own in both vectors, so the number of
// real points is xs.size() - breaks.
struct Listed {
    std::vector<double> xs, ys;
    int breaks = 0;
};

Listed listed(const PointList& list) {
    Listed l;
    for (int i = 0; i < list.count(); ++i) {
        l.xs.push_back(list.x(i));
        l.ys.push_back(list.y(i));
        // A break is stored as a point whose y is NaN, which is how the curve is cut in two
        // without a separate list of pieces.
        l.breaks += std::isnan(list.y(i)) ? 1 : 0;
    }
    return l;
}

// NaN is not equal to itself, so a plain == would fail on break entries. Real values are compared
// exactly, with no tolerance, since the same formula over the same range has to give the same
// numbers.
bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

// Each test makes its own window, so no points, settings or undo steps pass from one to the next.
// A slot ending in _data supplies the rows for the slot of the same name, which Qt Test then runs
// once per row.
class WindowExpressionTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. The Russian locale makes the comma the decimal
    // sign, which many of the typed numbers use.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each kind through the real controls: the points are the formula's, in the right order.
    void buildsEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("count");
        // The range is 5.5 long and 12 points leave 11 steps, so they stand 0.5 apart. A comma
        // appears both in the formula and in the start of the range.
        QTest::newRow("y = f(x), decimal comma") << 0 << "x^2 - 2,5*x"
                                                 << ""
                                                 << "-1,5"
                                                 << "4" << 12;
        // The samples run 9, 7, 5, 3, 1, but the list has to hold them as 1, 3, 5, 7, 9.
        QTest::newRow("y = f(x), range given backwards") << 0 << "sqrt(x)"
                                                         << ""
                                                         << "9"
                                                         << "1" << 5;
        // x falls and then rises again along the circle, so sorting the points by x would scramble
        // the curve.
        QTest::newRow("circle") << 1 << "cos(t)"
                                << "sin(t)"
                                << "0"
                                << "6,283185307179586" << 40;
        // The end of the range is typed with a decimal point here, so both separators are covered.
        // The φ also exercises the non-ASCII branch of type().
        QTest::newRow("rose") << 2 << "cos(3*φ)"
                              << ""
                              << "0"
                              << "3.141592653589793" << 90;
    }
    void buildsEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, count);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        fill(f, kind, first, second, from, to, QString::number(count));
        build(f);
        // Checked before the list, so that a refused build fails with the text of its message and
        // not with a bare wrong count.
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join(u'\n')));
        const Listed l = listed(f.List_Grafiki_1);
        QCOMPARE(int(l.xs.size()), count);
        const double a = QString(from).replace(u',', u'.').toDouble();
        const double b = QString(to).replace(u',', u'.').toDouble();
        for (int i = 0; i < count; ++i) {
            // Both ends are included: i = 0 gives a and i = count - 1 gives b. The product with i
            // is a double before the division, so no integer division takes place.
            const double p = a + (b - a) * i / (count - 1);
            double x = p, y = 0;
            // The two rows of kind 0 are told apart by their first letter: "x^2 - 2,5*x" starts
            // with x, "sqrt(x)" does not. A new row of this kind needs its expected values added
            // here.
            if (kind == 0) y = first.startsWith(u'x') ? p * p - 2.5 * p : std::sqrt(p);
            if (kind == 1) x = std::cos(p), y = std::sin(p);
            if (kind == 2) x = std::cos(3 * p) * std::cos(p), y = std::cos(3 * p) * std::sin(p);
            // y = f(x) stands in rising x, as the fixed formulas put their points; the others in
            // the order of their parameter.
            const int at = kind == 0 && b < a ? count - 1 - i : i;
            // For the backwards row i = 0 is p = 9 and at is 4, the last entry. The tolerance is
            // there because the window may add up the parameter in another order than this loop
            // and round differently.
            QVERIFY2(std::abs(l.xs[std::size_t(at)] - x) < 1e-9 && std::abs(l.ys[std::size_t(at)] - y) < 1e-9,
                     qPrintable(QStringLiteral("point %1: (%2; %3)")
                                    .arg(at)
                                    .arg(l.xs[std::size_t(at)])
                                    .arg(l.ys[std::size_t(at)])));
        }
        QCOMPARE(f.List_Grafiki_1.at(0)->Name_Grafika, QStringLiteral("Кривая"));
        // The status bar has to report how many points were built.
        QVERIFY(f.statusBar()->currentMessage().contains(QString::number(count)));
        verifySeriesMatchLists(f);
        // One step, named.
        QCOMPARE(f.history().stack().undoText(), QStringLiteral("построение по своей формуле"));
        // The list was empty before the build, so a single undo has to empty it again; points left
        // over would mean the build was recorded in pieces.
        ui::click(f, "Отменить");
        QVERIFY(f.List_Grafiki_1.isEmpty());
    }

    // Merging, a parametric curve goes after the points already there, a function among them by x.
    void placeAmongPointsThere() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // The box is checked by default and a build then replaces the points. Unchecked, the
        // builds below add to what is there.
        ui::find<QCheckBox>(f, "ЗаменитьТочки")->setChecked(false);
        fill(f, 0, QStringLiteral("x"), {}, QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3"));
        build(f);
        // The first build gives x = 0, 5, 10 and this one 1 and 9, so its points have to be
        // slotted in between rather than put at the end.
        fill(f, 0, QStringLiteral("-x"), {}, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("2"));
        build(f);
        QCOMPARE(listed(f.List_Grafiki_1).xs, (std::vector<double>{0, 1, 5, 9, 10}));
        // For t = 0, 1, 2 the x values are 3, 2, 1. They have to stay in that order at the end of
        // the list, although by x they would belong between 1 and 5.
        fill(f, 1, QStringLiteral("3-t"), QStringLiteral("t"), QStringLiteral("0"), QStringLiteral("2"),
             QStringLiteral("3"));
        build(f);
        QCOMPARE(listed(f.List_Grafiki_1).xs, (std::vector<double>{0, 1, 5, 9, 10, 3, 2, 1}));
    }

    // By default a build takes the place of the graph's points, so a curve is never joined onto
    // the previous one; one step, whose undo brings the old points back.
    void aBuildReplacesTheGraphsPoints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<std::vector<double>>("xs");
        QTest::newRow("y = f(x)") << 0 << "x" << std::vector<double>{0, 5, 10};
        // With t = 0, 5, 10 the x values fall from 10 to 0, so this row would also catch a
        // replacing build that sorts a parametric curve.
        QTest::newRow("a parametric curve") << 1 << "10-t" << std::vector<double>{10, 5, 0};
    }
    void aBuildReplacesTheGraphsPoints() {
        QFETCH(int, kind);
        QFETCH(QString, formula);
        QFETCH(std::vector<double>, xs);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        QVERIFY(ui::find<QCheckBox>(f, "ЗаменитьТочки")->isChecked());
        // The curve to be replaced has x = 1 and 9, values that neither row produces, so any
        // leftover would show in the comparison.
        fill(f, 0, QStringLiteral("-x"), {}, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("2"));
        build(f);
        fill(f, kind, formula, QStringLiteral("t"), QStringLiteral("0"), QStringLiteral("10"),
             QStringLiteral("3"));
        // Taken after the controls are filled and just before the click, so the difference counts
        // what the build itself adds to the history.
        const int steps = f.history().stack().count();
        build(f);
        QCOMPARE(listed(f.List_Grafiki_1).xs, xs);
        verifySeriesMatchLists(f);
        QCOMPARE(f.history().stack().count(), steps + 1);
        // Removing the old points and adding the new ones belong to one step. Were they two, this
        // undo would leave the graph empty instead of giving back 1 and 9.
        ui::click(f, "Отменить");
        QCOMPARE(listed(f.List_Grafiki_1).xs, (std::vector<double>{1, 9}));
        verifySeriesMatchLists(f);
        ui::click(f, "Повторить");
        QCOMPARE(listed(f.List_Grafiki_1).xs, xs);
    }

    // Into graph 2: its points give way to the curve, named and described by graph 2's own edit
    // and memo, coloured by the page's picker; graph 1 is left alone, and undo brings graph 2's
    // points back.
    void aBuildIntoGraph2ReplacesItsPoints() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // Put straight into the document, without the controls. The point is read back from
        // List_Grafiki_1, the list that builds into graph 1 also fill, so a build sent to the
        // wrong graph would wipe it out.
        f.history().document().insertPointByX(GraphSlot::Graph1, {4, 40, 1}, PointTexts());
        ui::find<QLineEdit>(f, "НазвГраф1")->setText(QStringLiteral("Первый"));
        // This has to win over the "Кривая" that prepare() typed into the formula tab's own name
        // edit, which serves graph 1.
        ui::find<QLineEdit>(f, "НазвГраф2")->setText(QStringLiteral("Второй"));
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->setPlainText(QStringLiteral("Описание второго"));
        // Adds (1; 11), (2; 12) and (3; 13) through the page's own button, so the points to be
        // replaced come from a user's path and the undo below has both coordinates to restore.
        for (const double x : {1.0, 2.0, 3.0}) {
            ui::setNumber(f, "NE_X2", x);
            ui::setNumber(f, "NE_Y2", 10 + x);
            QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
        }
        // The result is checked so that an unknown colour name fails here and not later as a
        // puzzling mismatch. The expected colour is read back from the picker, not written out a
        // second time.
        QVERIFY(ui::find<ColorComboBox>(f, "ColorComboBox2")->setColorName(QStringLiteral("red")));
        // Index 1 sends the build to graph 2; index 0 is graph 1.
        ui::choose(f, "ЦельПостроения", 1);
        fill(f, 0, QStringLiteral("x^2"), {}, QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("5"));
        build(f);
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join(u'\n')));
        const Listed two = listed(f.List_Grafiki_2);
        // The vectors are compared exactly. That works because halves and quarters have exact
        // binary forms: 0.5 squared is 0.25 and 1.5 squared is 2.25.
        QCOMPARE(two.xs, (std::vector<double>{0, 0.5, 1, 1.5, 2}));
        QCOMPARE(two.ys, (std::vector<double>{0, 0.25, 1, 2.25, 4}));
        const TPointG first = f.List_Grafiki_2.value(0);
        QCOMPARE(first.Name_Grafika, QStringLiteral("Второй"));
        QCOMPARE(first.Opisanie, QStringLiteral("Описание второго"));
        QCOMPARE(first.Cvet, ui::find<ColorComboBox>(f, "ColorComboBox2")->color());
        QCOMPARE(listed(f.List_Grafiki_1).xs, (std::vector<double>{4}));
        verifySeriesMatchLists(f);

        QCOMPARE(f.history().stack().undoText(), QStringLiteral("построение по своей формуле"));
        ui::click(f, "Отменить");
        QCOMPARE(listed(f.List_Grafiki_2).xs, (std::vector<double>{1, 2, 3}));
        QCOMPARE(listed(f.List_Grafiki_2).ys, (std::vector<double>{11, 12, 13}));
        // Undoing a build into graph 2 must not reach into graph 1 either.
        QCOMPARE(listed(f.List_Grafiki_1).xs, (std::vector<double>{4}));
        verifySeriesMatchLists(f);
    }

    // Unchecked, the curve joins graph 2's points by x, as it joins graph 1's.
    void aBuildIntoGraph2CanMerge() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        ui::find<QLineEdit>(f, "НазвГраф2")->setText(QStringLiteral("Второй"));
        // The build below gives x = 0, 1, 2, so a point at 1.5 has to end up between its last two.
        ui::setNumber(f, "NE_X2", 1.5);
        ui::setNumber(f, "NE_Y2", 7);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton10"), Qt::LeftButton);
        ui::choose(f, "ЦельПостроения", 1);
        ui::find<QCheckBox>(f, "ЗаменитьТочки")->setChecked(false);
        fill(f, 0, QStringLiteral("x"), {}, QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"));
        build(f);
        QCOMPARE(listed(f.List_Grafiki_2).xs, (std::vector<double>{0, 1, 1.5, 2}));
        QVERIFY(f.List_Grafiki_1.isEmpty());
    }

    // The ends of the range take constant expressions, read by the formula's own reader.
    void rangeEndsTakeConstantExpressions_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        // The constant pi is worked out by the formula reader; the expected end is 2π written out
        // as a number.
        QTest::newRow("2*pi") << "0"
                              << "2*pi" << 0.0 << 6.283185307179586;
        QTest::newRow("sqrt(2), decimal comma") << "0,5"
                                                << "sqrt(2)" << 0.5 << std::sqrt(2.0);
        QTest::newRow("1e3 and -pi/2") << "-pi/2"
                                       << "1e3" << -1.5707963267948966 << 1000.0;
        // The minus is the typographic sign U+2212, not the ASCII hyphen, and a space parts the
        // thousands, so the text has to be read as -1000.
        QTest::newRow("minus sign and spaces") << "−1 000"
                                               << "2 * pi" << -1000.0 << 6.283185307179586;
    }
    void rangeEndsTakeConstantExpressions() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, first);
        QFETCH(double, last);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        fill(f, 0, QStringLiteral("x"), {}, from, to, QStringLiteral("11"));
        build(f);
        QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(fx.seams->messages.join(u'\n')));
        const Listed l = listed(f.List_Grafiki_1);
        QCOMPARE(int(l.xs.size()), 11);
        // QCOMPARE allows doubles a tiny relative difference, enough for rounding in pi or sqrt.
        // Near zero that allowance vanishes, so a range starting at 0 has to give exactly 0.
        QCOMPARE(l.xs.front(), first);
        QCOMPARE(l.xs.back(), last);
    }

    // A name left as it came is a question: Yes builds with it, No builds nothing and goes back to
    // the name.
    void anUntouchedNameIsAQuestion_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("yes");
        QTest::newRow("graph 1, yes") << 0 << true;
        QTest::newRow("graph 1, no") << 0 << false;
        QTest::newRow("graph 2, yes") << 1 << true;
        QTest::newRow("graph 2, no") << 1 << false;
    }
    void anUntouchedNameIsAQuestion() {
        QFETCH(int, target);
        QFETCH(bool, yes);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // The No rows check which widget has the focus, and QApplication reports none while the
        // window is inactive. Activation can be asynchronous, hence the wait.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        ui::choose(f, "ЦельПостроения", target);
        // Each graph has its own name edit, and the question has to look at the one that belongs
        // to the chosen target.
        QLineEdit* name = target == 1 ? ui::find<QLineEdit>(f, "НазвГраф2") : ui::find<QLineEdit>(f, "EditНазГрафФор");
        name->setText(QStringLiteral("Название графика:"));
        // The answer is laid out before the build, because the question is asked and answered
        // inside the click.
        fx.seams->answers = {yes};
        fill(f, 0, QStringLiteral("x"), {}, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"));
        build(f);
        // Comparing the whole list also proves that the question is asked just once.
        QCOMPARE(fx.seams->questions, QStringList{QStringLiteral("Точно название графика такое ?")});
        QVERIFY(fx.seams->messages.isEmpty());
        const PointList& list = target == 1 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        QCOMPARE(list.count(), yes ? 3 : 0);
        if (yes)
            QCOMPARE(list.value(0).Name_Grafika, QStringLiteral("Название графика:"));
        else
            QCOMPARE(QApplication::focusWidget(), name);
    }

    // tg(x) shows its shape: the automatic view leaves out the runs off to its poles, and "show
    // all" brings every value into view. A curve without poles is shown whole from the start.
    void polesAreLeftOutOfTheView_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("poles");
        QTest::addColumn<double>("within"); // the view's bound when poles are left out
        // The poles lie at ±π/2. With 1001 points the step is 0.006, and the sample at x = 1.572
        // is about 0.0012 past the pole, where tg(x) is near -830. That is far outside the bound
        // of 50.
        QTest::newRow("tg(x) on -3…3") << "tg(x)"
                                       << "-3"
                                       << "3" << true << 50.0;
        // The step is 0.002, so the middle sample falls on 0 and has no value, while its
        // neighbours give -500 and 500, beyond the bound of 100.
        QTest::newRow("1/x with 0 sampled") << "1/x"
                                            << "-1"
                                            << "1" << true << 100.0;
        // The values climb to about 22026, yet steep growth alone must not be taken for a pole.
        // The bound is not used in this row.
        QTest::newRow("exp(x) has no pole") << "exp(x)"
                                            << "0"
                                            << "10" << false << 0.0;
    }
    void polesAreLeftOutOfTheView() {
        QFETCH(QString, formula);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, poles);
        QFETCH(double, within);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        fill(f, 0, formula, {}, from, to, QStringLiteral("1001"));
        build(f);
        // Starting from the infinities lets the first finite value set both limits. The NaN
        // entries that mark breaks are skipped.
        double lowest = INFINITY, highest = -INFINITY;
        for (double y : listed(f.List_Grafiki_1).ys)
            if (std::isfinite(y)) lowest = std::min(lowest, y), highest = std::max(highest, y);
        // The axis is asked anew at each call, so the same lambdas serve both before and after
        // "show all".
        const auto shown = [&] { return ui::find<GrafikChart>(f, "Chart1")->yAxis->range(); };
        const auto showsAll = [&] { return shown().lower <= lowest && shown().upper >= highest; };
        if (poles) {
            // The lower limit on the size guards against a view that keeps within the bound merely
            // by collapsing to a thin strip.
            QVERIFY2(shown().lower >= -within && shown().upper <= within && shown().size() > 2,
                     qPrintable(QStringLiteral("%1…%2").arg(shown().lower).arg(shown().upper)));
            QVERIFY(!showsAll());
        } else {
            QVERIFY(showsAll());
        }
        ui::click(f, "ПоказатьВсё");
        QVERIFY2(showsAll(), qPrintable(QStringLiteral("%1…%2 of %3…%4")
                                            .arg(shown().lower)
                                            .arg(shown().upper)
                                            .arg(lowest)
                                            .arg(highest)));
    }

    // Where the formula is undefined the curve stops: one break per gap, none joined across a
    // pole, and the status bar tells how many points were left out.
    void undefinedPointsBreakTheCurve_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("breaks");
        QTest::addColumn<int>("leftOut");
        // No sample hits a pole, so nothing is left out, yet two breaks are expected: the poles at
        // ±π/2 have to be found between neighbouring samples.
        QTest::newRow("tan over two poles") << "tg(x)"
                                            << "-3"
                                            << "3" << 1000 << 2 << 0;
        // The step is 0.2 and the sixth sample is 0. It is left out and one break takes its place,
        // so the list holds 10 points and 1 break.
        QTest::newRow("1/x, 0 sampled") << "1/x"
                                        << "-1"
                                        << "1" << 11 << 1 << 1;
        // The samples -1, -0.8, -0.6, -0.4, -0.2 and 0 have no logarithm, which makes 6 left out
        // and 5 kept. The gap is at the start of the curve, with nothing before it to separate, so
        // no break is expected.
        QTest::newRow("ln, half undefined") << "ln(x)"
                                            << "-1"
                                            << "1" << 11 << 0 << 6;
    }
    void undefinedPointsBreakTheCurve() {
        QFETCH(QString, formula);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, count);
        QFETCH(int, breaks);
        QFETCH(int, leftOut);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        fill(f, 0, formula, {}, from, to, QString::number(count));
        build(f);
        const Listed l = listed(f.List_Grafiki_1);
        QCOMPARE(l.breaks, breaks);
        // Breaks are list entries but not points, so they come off before the count is compared.
        // For 1/x that is 11 - 1 on the left and 11 - 1 on the right.
        QCOMPARE(int(l.xs.size()) - l.breaks, count - leftOut);
        // Between two points joined by a line there is no pole: their values have one sign or are
        // small.
        for (std::size_t i = 1; i < l.ys.size(); ++i)
            if (!std::isnan(l.ys[i]) && !std::isnan(l.ys[i - 1]))
                QVERIFY2(l.ys[i] * l.ys[i - 1] >= 0 || std::abs(l.ys[i] - l.ys[i - 1]) < 10,
                         qPrintable(QStringLiteral("%1 joined to %2").arg(l.ys[i - 1]).arg(l.ys[i])));
        const QString status = f.statusBar()->currentMessage();
        // The word has to be absent as well when no point was left out, as in the tg(x) row.
        QCOMPARE(status.contains(QStringLiteral("Пропущено")), leftOut > 0);
        if (leftOut > 0) QVERIFY2(status.contains(QString::number(leftOut)), qPrintable(status));
        verifySeriesMatchLists(f);
    }

    // Bad input: one message naming what is wrong, the faulty part selected, nothing built.
    void badInputIsRefused_data() {
        // The field column names the edit that must get the focus, selected is the text that must
        // be marked in it, and said is how the message must begin.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("said");
        // Positions count from 1: in "2*sinn(x)" the unknown name starts at the third character,
        // and the whole name is selected.
        QTest::newRow("unknown function") << 0 << "2*sinn(x)"
                                          << "0"
                                          << "1"
                                          << "10"
                                          << "ВыражениеY"
                                          << "sinn"
                                          << "Позиция 3";
        // x is a variable of y = f(x) alone; the polar formula knows φ, so the same letter is an
        // error here.
        QTest::newRow("x in a polar formula") << 2 << "x*φ"
                                              << "0"
                                              << "1"
                                              << "10"
                                              << "ВыражениеR"
                                              << "x"
                                              << "Позиция 1";
        QTest::newRow("empty") << 0 << ""
                               << "0"
                               << "1"
                               << "10"
                               << "ВыражениеY"
                               << ""
                               << "";
        // The two texts differ but the numbers are equal, so the ends have to be compared by
        // value. The end of the range is the field blamed.
        QTest::newRow("equal ends") << 0 << "x"
                                    << "2"
                                    << "2,0"
                                    << "10"
                                    << "КонецДиапазона"
                                    << ""
                                    << "";
        QTest::newRow("range not a number") << 0 << "x"
                                            << "abc"
                                            << "1"
                                            << "10"
                                            << "НачалоДиапазона"
                                            << ""
                                            << "";
        // Number readers commonly accept "inf", but an infinite end would leave no finite step
        // between the points.
        QTest::newRow("range infinite") << 0 << "x"
                                        << "0"
                                        << "inf"
                                        << "10"
                                        << "КонецДиапазона"
                                        << ""
                                        << "";
        // A range with both ends included needs two points at least, since the step is the length
        // divided by count - 1.
        QTest::newRow("one point") << 0 << "x"
                                   << "0"
                                   << "1"
                                   << "1"
                                   << "ЧислоТочек"
                                   << ""
                                   << "";
        QTest::newRow("too many points") << 0 << "x"
                                         << "0"
                                         << "1"
                                         << "10000001"
                                         << "ЧислоТочек"
                                         << ""
                                         << "";
        // The ends go through the formula reader, which knows x in the formula itself; here the
        // variable has to be turned down and pointed at.
        QTest::newRow("a variable in the range") << 0 << "x"
                                                 << "0"
                                                 << "2*x"
                                                 << "10"
                                                 << "КонецДиапазона"
                                                 << "x"
                                                 << "Позиция 3";
        // The error is placed at the bracket that was never closed, the fifth character, and not
        // at the end of the text where reading stopped.
        QTest::newRow("range expression cut short") << 0 << "x"
                                                    << "sqrt(2"
                                                    << "1"
                                                    << "10"
                                                    << "НачалоДиапазона"
                                                    << "("
                                                    << "Позиция 5";
        // The formula is well formed, so this refusal can come only from its values: none of the
        // ten points has one.
        QTest::newRow("undefined everywhere") << 0 << "1/0"
                                              << "0"
                                              << "1"
                                              << "10"
                                              << "ВыражениеY"
                                              << ""
                                              << "";
    }
    void badInputIsRefused() {
        QFETCH(int, kind);
        QFETCH(QString, formula);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, count);
        QFETCH(QString, field);
        QFETCH(QString, selected);
        QFETCH(QString, said);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // Builds replace the graph's points by default, so this point shows whether a refused
        // build clears the graph before it finds the error. The history is counted after it goes
        // in.
        f.history().document().insertPointByX(GraphSlot::Formula, {1, 2, 3}, PointTexts());
        const int steps = f.history().stack().count();
        fill(f, kind, formula, QStringLiteral("t"), from, to, count);
        build(f);
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY2(fx.seams->messages[0].startsWith(said), qPrintable(fx.seams->messages[0]));
        QCOMPARE(f.List_Grafiki_1.count(), 1);
        QCOMPARE(f.history().stack().count(), steps);
        auto* edit = f.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        // A row without a particular faulty part expects the whole text of the edit to be
        // selected, ready to be typed over.
        QCOMPARE(edit->selectedText(), selected.isEmpty() ? edit->text() : selected);
    }

    // An example fills the controls with something that builds.
    void examplesBuild() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // The loop starts from entry 1, so more than 12 entries means at least 12 examples get
        // tried.
        QVERIFY(ui::find<QComboBox>(f, "ПримерыФормул")->count() > 12);
        for (int i = 1; i < ui::find<QComboBox>(f, "ПримерыФормул")->count(); ++i) {
            ui::choose(f, "ПримерыФормул", i);
            // Emptied first so that the points counted below can come from this example alone and
            // not from the one before it.
            f.history().document().clear(GraphSlot::Formula);
            build(f);
            QVERIFY2(fx.seams->messages.isEmpty(), qPrintable(ui::find<QComboBox>(f, "ПримерыФормул")->itemText(i)));
            QVERIFY2(f.List_Grafiki_1.count() >= 2, qPrintable(ui::find<QComboBox>(f, "ПримерыФормул")->itemText(i)));
            // Only the edits the kind needs are shown.
            const int kind = ui::find<QComboBox>(f, "ВидКривой")->currentIndex();
            // isVisible also needs the page itself to be in front, which prepare() saw to. The Y
            // edit serves both y = f(x) and the parametric pair, hence the test for any kind but
            // the polar one.
            QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеX")->isVisible(), kind == 1);
            QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеR")->isVisible(), kind == 2);
            QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеY")->isVisible(), kind != 2);
        }
    }

    // Saved, the curve keeps its formula; loaded, the formula is back in the tab and builds the
    // same points again, breaks in place.
    void savedCurveComesBackToItsTab() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        prepare(fx);
        // The ten samples are 0.5 apart, so the sixth falls on x = 0.5, where the formula has no
        // value. That puts a break into the saved curve.
        fill(f, 0, QStringLiteral("1/(x-0,5)"), {}, QStringLiteral("-2"), QStringLiteral("2,5"),
             QStringLiteral("10"));
        build(f);
        const Listed built = listed(f.List_Grafiki_1);
        QCOMPARE(built.breaks, 1);
        // The formula travels with the points themselves. It keeps the decimal comma as it was
        // typed, so it can go back into the edit unchanged.
        const QString formula = f.List_Grafiki_1.at(0)->Формула;
        QVERIFY2(formula.startsWith(QStringLiteral("y=1/(x-0,5)")), qPrintable(formula));
        ui::click(f, "MenuItem_save_formula_v_bd");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));

        // Overwrites the kind, range and count and leaves the tab, so the values checked below can
        // come only from the loaded graph.
        fill(f, 2, QStringLiteral("1"), {}, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"));
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
        ui::choose(f, "ComboBoxГрафФормул", 0);
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentWidget(), ui::find<QWidget>(f, "СвояФормула"));
        QCOMPARE(ui::find<QComboBox>(f, "ВидКривой")->currentIndex(), 0);
        QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеY")->text(), QStringLiteral("1/(x-0,5)"));
        QCOMPARE(ui::find<QLineEdit>(f, "НачалоДиапазона")->text(), QStringLiteral("-2"));
        QCOMPARE(ui::find<QLineEdit>(f, "КонецДиапазона")->text(), QStringLiteral("2,5"));
        QCOMPARE(ui::find<QLineEdit>(f, "ЧислоТочек")->text(), QStringLiteral("10"));
        const Listed loaded = listed(f.List_Grafiki_1);
        // The vectors are compared with ==, which a NaN would fail, so a break has to carry a real
        // x through the database while its y is NaN.
        QCOMPARE(loaded.xs, built.xs);
        QCOMPARE(loaded.breaks, 1);
        // The loaded points are removed so that the rebuilt ones come from the restored controls.
        f.history().document().clear(GraphSlot::Formula);
        build(f);
        const Listed rebuilt = listed(f.List_Grafiki_1);
        QCOMPARE(rebuilt.xs, built.xs);
        // The x lists were found equal above, so the three curves have the same length and one
        // index serves them all. This checks that breaks stand in the same places, which their
        // number alone does not show.
        for (std::size_t i = 0; i < built.ys.size(); ++i)
            QVERIFY(sameValue(rebuilt.ys[i], built.ys[i]) && sameValue(loaded.ys[i], built.ys[i]));
    }

    // A graph of a fixed formula loads as usual and leaves the tab alone.
    void fixedFormulaLoadsAsBefore() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        prepare(fx);
        ui::choose(f, "ComboBoxFun", 11);
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "Эвольвента"));
        QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьЭвольвенту"), Qt::LeftButton);
        ui::click(f, "MenuItem_save_formula_v_bd");
        // Moves off the page that built the curve, so that a load which switches tabs would be
        // noticed.
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
        // The expected text is whatever the edit holds now, so the test does not depend on the
        // tab's starting formula.
        const QString before = ui::find<QLineEdit>(f, "ВыражениеY")->text();
        ui::choose(f, "ComboBoxГрафФормул", 0);
        // The count shows that the graph really was loaded; without it the two checks below would
        // also pass if nothing had happened.
        QCOMPARE(f.List_Grafiki_1.count(), 5);
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentIndex(), 0);
        QCOMPARE(ui::find<QLineEdit>(f, "ВыражениеY")->text(), before);
    }
};

// Makes the QApplication that the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(WindowExpressionTest)
#include "tst_window_expression.moc"

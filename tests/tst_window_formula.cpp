// SPDX-License-Identifier: GPL-3.0-or-later
// Building formula and involute graphs through the controls of the formula tab.
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {
// Expected texts of the two input checks. They are compared with the recorded messages as whole
// strings, so a changed space or punctuation mark fails inputChecks.
const QString kNoFormula = QStringLiteral("Вы не выбрали формулу!");
const QString kUntouched = QStringLiteral("Точно название графика такое ?");

// The formula tab in front, a function chosen and a name typed.
void prepare(WindowFixture& fx, int function, float start, int steps, float increment) {
    // Fills in what a press of SpeedButton1 needs to get past the function and name checks. The
    // name must differ from the initial text, or the kUntouched message stops the build. NE_K is
    // left alone, so tests that depend on it set it afterwards.
    TForm_Glavn& f = *fx.form;
    fx.revealPanel();
    ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
    ui::choose(f, "ComboBoxFun", function);
    // Has to follow the choice of function: entry 11 brings the involute page forward by itself,
    // and this puts the first page back in front so that SpeedButton1 can be clicked.
    ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
    ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
    ui::setNumber(f, "NE_X", start);
    ui::setNumber(f, "NE_Колич", static_cast<float>(steps));
    ui::setNumber(f, "NE_Приращение", increment);
}

} // namespace

// Lets QList<double> travel through addColumn and QFETCH as test data. The macro has to stand
// outside any namespace and ahead of its first use.
Q_DECLARE_METATYPE(QList<double>)

class WindowFormulaTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so number conversions that
    // use the default locale do not depend on the machine. The number boxes still show a decimal
    // comma under the C locale.
    void init() { QLocale::setDefault(QLocale::c()); }

    // The step count is a number of intervals, so n steps give n + 1 points, and startAfter is the
    // x that would come next. For example, 0.5 with 3 steps of 0.25 gives 0.5, 0.75, 1.0, 1.25 and
    // leaves 1.5 in the start box.
    void builds_data() {
        QTest::addColumn<int>("function");
        QTest::addColumn<float>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<float>("increment");
        QTest::addColumn<QList<double>>("expectedX");
        QTest::addColumn<float>("startAfter");
        QTest::newRow("initial inputs: one point") << 0 << 0.0f << 0 << 0.0f << QList<double>{0} << 0.0f;
        QTest::newRow("quarter steps")
            << 0 << 0.5f << 3 << 0.25f << QList<double>{0.5, 0.75, 1.0, 1.25} << 1.5f;
        // x stops at 100 instead of passing it: 90, 95, 100, and then 100 again for the remaining
        // steps. The point count stays at 5, so the list holds repeated x values.
        QTest::newRow("held at 100") << 1 << 90.0f << 4 << 5.0f << QList<double>{90, 95, 100, 100, 100}
                                     << 100.0f;
        // A zero increment is accepted: the same x is stored steps + 1 times and the start box
        // does not move.
        QTest::newRow("increment 0") << 7 << 3.0f << 5 << 0.0f << QList<double>{3, 3, 3, 3, 3, 3} << 3.0f;
    }
    // Runs one build per row and checks the stored x values in list order, the start box moved on
    // to the next x, and that neither a message nor an error was raised.
    void builds() {
        QFETCH(int, function);
        QFETCH(float, start);
        QFETCH(int, steps);
        QFETCH(float, increment);
        QFETCH(QList<double>, expectedX);
        QFETCH(float, startAfter);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx, function, start, steps, increment);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(listXs(f.List_Grafiki_1), expectedX);
        QCOMPARE(ui::number(f, "NE_X"), startAfter);
        verifySeriesMatchLists(f);
        QVERIFY(fx.seams->messages.isEmpty() && fx.seams->errors.isEmpty());
    }

    void pointFieldsComeFromTheControls() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // One step of 0.5 from 0.5 gives two points. The second lies at x = 1.0, which a float
        // holds exactly, so y can be compared with the sine of the double 1.0.
        prepare(fx, 0, 0.5f, 1, 0.5f);
        ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")->setPlainText(QStringLiteral("строка 1\nстрока 2"));
        ui::find<ColorComboBox>(f, "ColorComboBox2")->setColorName(QStringLiteral("gold"));
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(f.List_Grafiki_1.count(), 2);
        const PointRef p = f.List_Grafiki_1.at(1);
        QCOMPARE(p->Koordin_X, 1.0);
        QCOMPARE(p->Koordin_Y, std::sin(1.0));
        QCOMPARE(p->Name_Grafika, QStringLiteral("Кривая"));
        QCOMPARE(p->Opisanie, QStringLiteral("строка 1\nстрока 2"));
        // The colour is stored as a signed 32-bit number with the alpha byte on top. Opaque gold,
        // 0xFFFFD700, does not fit a positive qint32, hence the cast here and on the chart's
        // colour below.
        QCOMPARE(p->Cvet, static_cast<qint32>(0xFFFFD700));
        QVERIFY(!p->Dat.isEmpty());
        // A point from the formula page leaves these three text fields empty. The involute button,
        // by contrast, does fill Формула, as involuteCases checks.
        QVERIFY(p->X.isEmpty() && p->Y.isEmpty() && p->Формула.isEmpty());
        QCOMPARE(static_cast<qint32>(ui::find<GrafikChart>(f, "Chart1")->series1()->valueColor(1)), p->Cvet);
    }

    void inputChecks_data() {
        QTest::addColumn<int>("function");
        QTest::addColumn<bool>("nameTyped");
        QTest::addColumn<QString>("message");
        // Both inputs are wrong here, yet one message is expected. This fixes the order of the
        // checks: the function first, then the name, with a stop at the first failure.
        QTest::newRow("nothing chosen, name untouched: only the first check speaks")
            << -1 << false << kNoFormula;
        QTest::newRow("nothing chosen") << -1 << true << kNoFormula;
        QTest::newRow("name untouched") << 0 << false << kUntouched;
    }
    // Both build buttons must apply the same checks in the same order. A refused build leaves the
    // list empty and the start box at 2.0.
    void inputChecks() {
        QFETCH(int, function);
        QFETCH(bool, nameTyped);
        QFETCH(QString, message);
        for (const char* button : {"SpeedButton1", "ПостроитьЭвольвенту"}) {
            // A new window for each button keeps the message list to a single press, which the
            // exact comparison with a one-element list relies on.
            WindowFixture fx(true);
            TForm_Glavn& f = *fx.form;
            fx.revealPanel();
            ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
            ui::choose(f, "ComboBoxFun", function);
            // The page that holds the button has to be in front, since a simulated click needs a
            // visible widget.
            ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(
                ui::find<QWidget>(f, qstrcmp(button, "SpeedButton1") == 0 ? "Формулы" : "Эвольвента"));
            if (nameTyped) ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Кривая"));
            ui::setNumber(f, "NE_X", 2.0f);
            QTest::mouseClick(ui::find<QToolButton>(f, button), Qt::LeftButton);
            QCOMPARE(fx.seams->messages, QStringList{message});
            QCOMPARE(f.List_Grafiki_1.count(), 0);
            QCOMPARE(ui::number(f, "NE_X"), 2.0f);
        }
    }

    // NE_K keeps its initial value here. The refusal arrives as a message before any point is
    // made, unlike the faults in faultsStopTheBuild, which arise during the calculation and land
    // in the error list.
    void hyperbolaWithKZeroIsRefused() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx, 6, 1.0f, 3, 1.0f);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(fx.seams->messages, QStringList{QStringLiteral("Коэф. К не может быть =0")});
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QCOMPARE(ui::number(f, "NE_X"), 1.0f);
    }

    // kept is the number of points made before the fault, and startAfter is the x at which it
    // happened. For arcsin from 0.5 in steps of 0.5, x = 0.5 and 1.0 succeed and 1.5 fails, so two
    // points stay and the box shows 1.5.
    void faultsStopTheBuild_data() {
        QTest::addColumn<int>("function");
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("increment");
        QTest::addColumn<float>("k");
        QTest::addColumn<int>("kept");
        QTest::addColumn<float>("startAfter");
        QTest::addColumn<QString>("word");
        QTest::newRow("ln at zero") << 9 << 0.0f << 1.0f << 0.0f << 0 << 0.0f
                                    << QStringLiteral("Деление на ноль");
        // k is 2 so that the refusal of K = 0 does not step in first. The build then gets as far
        // as dividing by x = 0.
        QTest::newRow("k/x at zero") << 6 << 0.0f << 1.0f << 2.0f << 0 << 0.0f
                                     << QStringLiteral("Деление на ноль");
        QTest::newRow("arcsin past 1")
            << 4 << 0.5f << 0.5f << 0.0f << 2 << 1.5f << QStringLiteral("Недопустимая операция");
    }
    void faultsStopTheBuild() {
        QFETCH(int, function);
        QFETCH(float, start);
        QFETCH(float, increment);
        QFETCH(float, k);
        QFETCH(int, kept);
        QFETCH(float, startAfter);
        QFETCH(QString, word);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx, function, start, 3, increment);
        ui::setNumber(f, "NE_K", k);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(fx.seams->errors.size(), 1);
        // Only the telling words are looked for, so the rest of the error text may change without
        // failing the test.
        QVERIFY2(fx.seams->errors.first().contains(word), qPrintable(fx.seams->errors.first()));
        QCOMPARE(f.List_Grafiki_1.count(), kept);
        QCOMPARE(ui::number(f, "NE_X"), startAfter);
        // The points made ahead of the fault are on the chart at once.
        verifySeriesMatchLists(f);
        // A fault must not leave an infinity or a NaN behind as a stored point.
        for (int i = 0; i < kept; ++i)
            QVERIFY(std::isfinite(f.List_Grafiki_1.at(i)->Koordin_Y));
        // The arcsine of 1 is expected as pi/2 rounded to single precision. The gap to the double
        // value is about 4e-8, far more than QCOMPARE forgives, so a result kept in double would
        // fail.
        if (kept == 2)
            QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_Y, static_cast<double>(static_cast<float>(M_PI / 2)));
    }

    void secondBuildInterleavesByX() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx, 0, 1.0f, 2, 1.0f);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        ui::choose(f, "ComboBoxFun", 1);
        // The first build moved the start box on to 4, so it must be set back for the second curve
        // to share x = 1, 2, 3 with the first.
        ui::setNumber(f, "NE_X", 1.0f);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{1, 1, 2, 2, 3, 3}));
        // At equal x the newer point goes behind the older one: the sine from the first build
        // comes first, then the cosine from the second.
        QCOMPARE(f.List_Grafiki_1.at(0)->Koordin_Y, std::sin(1.0));
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_Y, std::cos(1.0));
        verifySeriesMatchLists(f);
    }

    void choosingTheInvoluteBringsItsTabForward() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        ui::choose(f, "ComboBoxFun", 11);
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentWidget(), ui::find<QWidget>(f, "Эвольвента"));
        // The switch works one way only: choosing an ordinary function afterwards leaves the
        // involute page in front.
        ui::choose(f, "ComboBoxFun", 1);
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentWidget(), ui::find<QWidget>(f, "Эвольвента"));
    }

    void involuteEntryOnTheFormulaTabGivesZeros() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // Entry 11 has no y of its own on the formula page. The build still runs and steps x as
        // usual, 2, 3, 4, but stores y = 0 for each point.
        prepare(fx, 11, 2.0f, 2, 1.0f);
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "Формулы"));
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(listXs(f.List_Grafiki_1), (QList<double>{2, 3, 4}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.List_Grafiki_1.at(i)->Koordin_Y, 0.0);
    }

    // typed is sent key by key, value is the number the box must then hold, and shown is its text
    // after Return. The text has a decimal comma and at least two decimals, or exponent form for
    // very small and very large numbers.
    void numberBoxesHoldTheirRange_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("clamped at 100")
            << QStringLiteral("NE_X") << QStringLiteral("150") << 100.0 << QStringLiteral("100,00");
        QTest::newRow("comma accepted")
            << QStringLiteral("NE_Приращение") << QStringLiteral("0,25") << 0.25 << QStringLiteral("0,25");
        QTest::newRow("a tenth as written")
            << QStringLiteral("NE_K") << QStringLiteral("0.1") << 0.1 << QStringLiteral("0,10");
        QTest::newRow("a step of four decimals keeps them")
            << QStringLiteral("NE_Приращение") << QStringLiteral("0,0628") << 0.0628
            << QStringLiteral("0,0628");
        QTest::newRow("fifteen digits kept") << QStringLiteral("NE_X") << QStringLiteral("12,3456789012345")
                                             << 12.3456789012345 << QStringLiteral("12,3456789012345");
        // Fifteen significant digits are kept: one before the comma and fourteen after it, so the
        // tail 345678 rounds to 346.
        QTest::newRow("past fifteen digits rounded")
            << QStringLiteral("NE_X") << QStringLiteral("1,23456789012345678") << 1.23456789012346
            << QStringLiteral("1,23456789012346");
        // The point is dropped as it is typed, so the digits 7 and 5 join into 75 instead of
        // giving 7.5 or 8.
        QTest::newRow("whole numbers only")
            << QStringLiteral("NE_Колич") << QStringLiteral("7.5") << 75.0 << QStringLiteral("75");
        QTest::newRow("a point box takes a negative number")
            << QStringLiteral("NE_Y2") << QStringLiteral("-3,5") << -3.5 << QStringLiteral("-3,50");
        QTest::newRow("a point box takes an exponent")
            << QStringLiteral("NumberBox3") << QStringLiteral("1,25e-7") << 1.25e-7
            << QStringLiteral("1,25e-07");
        // 25e14 is 2.5e15, above the limit, so it is brought back to 1e15. At the limit the text
        // changes to exponent form, while a value just inside it is written out in full, as the
        // last row shows.
        QTest::newRow("a point box clamps at 1e15")
            << QStringLiteral("NumberBox2") << QStringLiteral("25e14") << 1e15 << QStringLiteral("1e+15");
        QTest::newRow("and at -1e15")
            << QStringLiteral("NE_X2") << QStringLiteral("-1e16") << -1e15 << QStringLiteral("-1e+15");
        QTest::newRow("below 1e15 every digit")
            << QStringLiteral("NE_X2") << QStringLiteral("-999999999999999") << -999999999999999.0
            << QStringLiteral("-999999999999999,00");
    }
    void numberBoxesHoldTheirRange() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        auto* nb = f.findChild<NumberBox*>(box);
        QVERIFY(nb);
        // Brings forward the outer page that holds the box, because a widget on a hidden page
        // cannot take the keyboard focus.
        ui::find<QTabWidget>(f, "Закладки")->setCurrentWidget(nb->window() == &f && ui::find<QWidget>(f, "TabItem_grafik_formula")->isAncestorOf(nb)
                                         ? ui::find<QWidget>(f, "TabItem_grafik_formula")
                                         : ui::find<QWidget>(f, "TabItem_grafik_proizvolnyi"));
        nb->setFocus();
        // Selecting everything first makes the typed text replace the old number instead of being
        // added to it. Return then commits the entry, and only after that are value and text
        // checked.
        QTest::keyClick(nb, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nb, typed);
        QTest::keyClick(nb, Qt::Key_Return);
        // Bit for bit: QCOMPARE of doubles would forgive a float's widening.
        QVERIFY2(nb->value() == value, qPrintable(QString::number(nb->value(), 'g', 17)));
        QCOMPARE(nb->text(), shown);
        QVERIFY(!nb->isRefused());
    }

    // The formula list computes in single precision; the x it writes back into the start box
    // reads as the user would type it and gives the same single-precision x again.
    void theStartWrittenBackReadsAsTyped() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx, 0, 0.0f, 3, 0.1f);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(f.List_Grafiki_1.count(), 4);
        // x is stored as the float 0.1 widened to double, about 0.10000000149, not as the double
        // 0.1.
        QCOMPARE(f.List_Grafiki_1.at(1)->Koordin_X, double(0.1f));
        QCOMPARE(ui::find<NumberBox>(f, "NE_X")->text(), QStringLiteral("0,40"));
        // The expected x is built by repeated float addition, and the box value is narrowed to
        // float before the comparison, since 0.4 as a double differs from the widened sum.
        QVERIFY(float(ui::number(f, "NE_X")) == 0.1f + 0.1f + 0.1f + 0.1f);
    }

    // Here count is the number of points itself, not of intervals, and the first lies at angle 0.
    // The step is in degrees and x = r(cos t + t sin t): with r = 10, t = 0 gives 10, 90 degrees
    // gives 10 * pi/2 = 15.707963, and 180 degrees gives -10.
    void involuteCases_data() {
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("step");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QList<double>>("expectedX");
        // Past a quarter turn x falls again: the curve stays in the order of its angles.
        QTest::newRow("quarter turns in angle order")
            << 10.0f << 3 << 90.0f << 1 << QList<double>{10, 15.707963, -10};
        QTest::newRow("a spiral, x back and forth")
            << 10.0f << 6 << 90.0f << 1 << QList<double>{10, 15.707963, -10, -47.123890, 10, 78.539816};
        QTest::newRow("no points") << 10.0f << 0 << 1.0f << 1 << QList<double>{};
        QTest::newRow("step 0") << 7.0f << 3 << 0.0f << 1 << QList<double>{7, 7, 7};
        // The second press yields the same angles, and its points settle next to their equals
        // instead of following the whole first curve.
        QTest::newRow("pressed twice: copies side by side")
            << 10.0f << 2 << 90.0f << 2 << QList<double>{10, 10, 15.707963, 15.707963};
    }
    void involuteCases() {
        QFETCH(float, radius);
        QFETCH(int, count);
        QFETCH(float, step);
        QFETCH(int, presses);
        QFETCH(QList<double>, expectedX);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        ui::choose(f, "ComboBoxFun", 0); // any entry passes; it is stored with each point
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "Эвольвента"));
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Шестерня"));
        ui::setNumber(f, "NE_РадОснОкр", radius);
        ui::setNumber(f, "NE_количТочЭв", static_cast<float>(count));
        ui::setNumber(f, "NE_ШагУгла", step);
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьЭвольвенту"), Qt::LeftButton);
        QCOMPARE(f.List_Grafiki_1.count(), expectedX.size());
        for (int i = 0; i < expectedX.size(); ++i) {
            // The expected values are rounded to six decimals, so an absolute tolerance is used.
            // QCOMPARE's relative one would be too tight for them.
            QVERIFY2(std::abs(f.List_Grafiki_1.at(i)->Koordin_X - expectedX[i]) < 1e-5,
                     qPrintable(QString::number(i)));
            // The text comes from the entry chosen in ComboBoxFun, even though the points are
            // those of an involute.
            QCOMPARE(f.List_Grafiki_1.at(i)->Формула, QStringLiteral("y=sin(x)"));
        }
        verifySeriesMatchLists(f);
        QVERIFY(fx.seams->messages.isEmpty() && fx.seams->errors.isEmpty());
    }

    void involuteBuild() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        // Choosing entry 11 also brings the involute page forward, so the button can be clicked
        // without switching pages. Radius, count and step keep their initial values, which the
        // checks below rely on.
        ui::choose(f, "ComboBoxFun", 11);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Шестерня"));
        QTest::mouseClick(ui::find<QToolButton>(f, "ПостроитьЭвольвенту"), Qt::LeftButton);
        QCOMPARE(f.List_Grafiki_1.count(), 5);
        // The radius as written, not widened from a float.
        QVERIFY(f.List_Grafiki_1.at(0)->Koordin_X == 44.401);
        QCOMPARE(f.List_Grafiki_1.at(0)->Формула, QStringLiteral("Эвольвента"));
        QVERIFY(ui::number(f, "NE_РадОснОкр") == 44.401); // inputs stay as they were
        QCOMPARE(ui::number(f, "NE_количТочЭв"), 5.0);
        verifySeriesMatchLists(f);
    }
};

// Supplies main with an application object for the widgets. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(WindowFormulaTest)
#include "tst_window_formula.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded run of random user actions on the main window through its real controls and handlers,
// undo and redo among them. After every action each series shows exactly its list and the database
// holds exactly the graphs this test saved through the window, each with all its points and nothing
// orphaned, and every analysis curve drawn is what its recipe makes of its graph's points. At the
// end, undoing everything gives the lists of the start and redoing everything those of the end.
//
// GRAFIKI_RANDOM_SEED (any number, 0x.. allowed) and GRAFIKI_RANDOM_STEPS choose the run;
// GRAFIKI_RANDOM_LOG the number of last actions printed on a failure.
#include "analysis/Fit.h"
#include "chart/AnalysisPlot.h"
#include "support/MeanRecipe.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <random>

namespace {
// Drives the main window with weighted random actions and compares it with a small model kept
// beside it. RandomUse::run() performs one action per step; the action writes a note of what it
// did and may record a failure, then followHistory() compares or stores the lists for the current
// place in the history, remember() logs the step and checkAll() compares the chart, the curves and
// the database with the model. The model is m_saved for the database and m_listsAt for the
// history. The database is read through a connection of the test's own. RandomUseTest takes the
// settings from the environment and turns a returned text into a test failure.
const QString kChecker = QStringLiteral("random_use_checker");
// This text and the next are looked up as whole entries among the window's messages, so they must
// match what the window shows to the letter. With a different wording a successful save or
// deletion would count as one that did not happen.
const QString kSaved = QStringLiteral("Сохранено!");
const QString kDeleted = QStringLiteral("График удалён!");
const QString kUntouchedName = QStringLiteral("Название графика:");

// Base 0 lets the prefix decide: "0x10" reads as 16 and "010", as octal, as 8. A variable that is
// unset or does not parse gives the fallback.
quint64 envNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 v = qEnvironmentVariable(name).toULongLong(&ok, 0);
    return ok ? v : fallback;
}

// Names and captions a user might type, the database's quoting and the RTF escapes among them.
const QStringList kTexts = {
    QStringLiteral("График"),   QStringLiteral("Давление, кПа"),
    QStringLiteral("O'Brien"),  QStringLiteral("\"кавычки\"; DROP TABLE Tab_Glav_Grafiki;--"),
    QStringLiteral("{\\rtf}"),  QString(),
    QStringLiteral("  "),       QStringLiteral("t"),
    QStringLiteral("Ось\tтаб"), QStringLiteral("очень длинное название графика ").repeated(8)};
const QStringList kMemos = {QString(), QStringLiteral("утро\nвечер"), QStringLiteral("одна строка"),
                            QStringLiteral("\r\n\r\nпусто выше"), QStringLiteral("%1 %2 %%")};

// What the test expects the database to hold for one graph. Kind 1 is saved from the first list,
// kind 2 from the second and kind 3, the formula graph, from the first list again; the kind also
// picks the table its points are in.
struct SavedGraph {
    int kind = 0;
    QString name;
    std::vector<StoredPoint> points;
};

// Takes the values out of the list, so a snapshot stays as it was however the list changes
// afterwards.
std::vector<StoredPoint> pointsOf(const PointList& list) {
    std::vector<StoredPoint> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back({list.at(i)->Koordin_X, list.at(i)->Koordin_Y, list.at(i)->Cvet});
    return out;
}

// Prints at most eight points to keep a report readable: of ten points the first eight are shown,
// then "... 10 points".
QString describe(const std::vector<StoredPoint>& points) {
    QStringList parts;
    for (std::size_t i = 0; i < points.size() && i < 8; ++i)
        parts << QStringLiteral("(%1, %2, %3)")
                     .arg(points[i].Koordin_X)
                     .arg(points[i].Koordin_Y)
                     .arg(points[i].Cvet);
    if (points.size() > 8) parts << QStringLiteral("... %1 points").arg(points.size());
    return parts.join(' ');
}

// The first difference between two point sequences, or an empty text.
QString difference(const std::vector<StoredPoint>& expected, const std::vector<StoredPoint>& actual) {
    // Unequal sizes are settled first, which lets the loop below index both sequences by the same
    // i.
    if (expected.size() != actual.size())
        return QStringLiteral("%1 points expected, %2 found: expected %3, found %4")
            .arg(expected.size())
            .arg(actual.size())
            .arg(describe(expected), describe(actual));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const StoredPoint& e = expected[i];
        const StoredPoint& a = actual[i];
        // Compared without a tolerance, as the values are to come back exactly as they were. The
        // message prints 17 significant digits, enough to tell any two different doubles apart;
        // the default six could show the same text twice.
        if (e.Koordin_X != a.Koordin_X || e.Koordin_Y != a.Koordin_Y || e.Cvet != a.Cvet)
            return QStringLiteral("point %1: expected (%2, %3, %4), found (%5, %6, %7)")
                .arg(i)
                .arg(e.Koordin_X, 0, 'g', 17)
                .arg(e.Koordin_Y, 0, 'g', 17)
                .arg(e.Cvet)
                .arg(a.Koordin_X, 0, 'g', 17)
                .arg(a.Koordin_Y, 0, 'g', 17)
                .arg(a.Cvet);
    }
    return {};
}

// One run from one seed. Every random choice is drawn from m_rng, so a draw added, removed or
// moved changes all the choices after it, and a seed noted earlier then no longer leads to the
// same run.
class RandomUse {
public:
    RandomUse(quint64 seed, int logSize) : m_seed(seed), m_rng(seed), m_logSize(logSize) {}

    // Runs the steps; returns an empty text, or what went wrong with the last actions and the seed.
    QString run(int steps) {
        TForm_Glavn& f = form();
        m_fx.revealPanel();
        f.resize(1400, 900);
        f.SpeedButton2Click();
        // Queued before the click, because the question comes up while the click is being handled.
        m_fx.seams->answers << true; // create the database file
        ui::click(f, "Соединить");
        if (!m_fx.seams->errors.isEmpty())
            return QStringLiteral("connect failed: ") + m_fx.seams->errors.join('\n');
        // A connection of its own reads what has reached the database file, so changes the
        // window's connection had not committed would not show up in the checks.
        QSqlDatabase checker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kChecker);
        checker.setDatabaseName(f.database().path());
        if (!checker.open()) return QStringLiteral("checker cannot open the database");
        // Taken after connecting and before the first action; undoing everything at the end has to
        // arrive at exactly these lists.
        const std::vector<StoredPoint> start[2] = {pointsOf(f.List_Grafiki_1), pointsOf(f.List_Grafiki_2)};
        // The first number is a weight. The weights add up to 96, so a point is added to graph 1
        // in 14 of 96 steps on average and the window reconnects in 1 of 96. Changing a weight or
        // the order changes what a given seed does.
        const std::vector<std::pair<int, std::function<void()>>> actions = {
            {14, [this] { addPoint(1); }},
            {10, [this] { addPoint(2); }},
            {5, [this] { buildFormula(); }},
            {2, [this] { buildInvolute(); }},
            {8, [this] { dragPoint(); }},
            {2, [this] { pressOnly(); }},
            {2, [this] { moveOnly(); }},
            {2, [this] { releaseOnly(); }},
            {6, [this] { deletePoint(); }},
            {2, [this] { clearGraph(); }},
            {6, [this] { saveGraph(); }},
            {3, [this] { saveChanges(); }},
            {6, [this] { loadGraph(); }},
            {3, [this] { deleteSavedGraph(); }},
            {4, [this] { changeCaption(); }},
            {3, [this] { changeLook(); }},
            {1, [this] { changeWidths(); }},
            {1, [this] { reconnect(); }},
            {3, [this] { addCurve(); }},
            {2, [this] { removeCurve(); }},
            {2, [this] { fitGraph(); }},
            {6, [this] { undo(); }},
            {3, [this] { redo(); }},
        };
        int total = 0;
        for (const auto& a : actions)
            total += a.first;
        m_clock.start();

        for (m_step = 1; m_step <= steps; ++m_step) {
            // The queue of answers is emptied so that questions in this step get defaultAnswer,
            // yes or no with equal chance. It stays the same for the whole step, which lets an
            // action work out afterwards how its question was answered.
            m_fx.seams->answers.clear();
            m_fx.seams->defaultAnswer = chance(2);
            m_fx.seams->questions.clear();
            m_fx.seams->messages.clear();
            m_fx.seams->errors.clear();
            m_mayFail = false;
            m_note.clear();

            // Walks down the weights. A pick of 25 loses 14 and then 10, leaving 1, which is below
            // the 5 of buildFormula, so that action runs. Since pick starts below the total, some
            // action is found in every step.
            int pick = int(m_rng() % quint64(total));
            for (const auto& a : actions) {
                if (pick < a.first) {
                    a.second();
                    break;
                }
                pick -= a.first;
            }
            if (!m_failure.isEmpty()) return report();
            // Comes before checkAll(), which hands back a failure recorded here once its own
            // checks have passed.
            followHistory();
            remember();
            if (QString why = checkAll(); !why.isEmpty()) {
                m_failure = why;
                return report();
            }
            if (m_step % 1000 == 0)
                qInfo("step %d, %.1f s, description %lld characters", m_step,
                      double(m_clock.elapsed()) / 1000.0,
                      qlonglong(ui::find<QPlainTextEdit>(form(), "ПояснениеГраф1")->toPlainText().size()));
        }
        m_failure = undoAndRedoEverything(start);
        return m_failure.isEmpty() ? QString() : report();
    }

    int savedCount() const { return int(m_saved.size()); }
    // These counters are read by the test for its summary line. faults counts formula and involute
    // builds that reported an error, which is allowed there.
    int faults = 0;
    int saves = 0;
    int loads = 0;
    int drags = 0;
    int undos = 0;

private:
    TForm_Glavn& form() { return *m_fx.form; }

    // True once in n draws on average. It uses up a random number whenever it is called, so
    // whether a condition in front of it cuts it short also decides what the following choices
    // are.
    bool chance(int n) { return m_rng() % quint64(n) == 0; }
    // The upper bound is included: upTo(3) gives 0, 1, 2 or 3. n must not be -1, as that would
    // divide by zero, so callers that pass a count less one need a non-empty list or box.
    int upTo(int n) { return int(m_rng() % quint64(n + 1)); }
    float number(float low, float high, int decimals) {
        // The standard leaves the algorithm of this distribution to the library, so the same seed
        // may give other coordinates with another standard library.
        std::uniform_real_distribution<double> d(low, high);
        // Rounds to the wanted number of decimals: with two, 3.14159 becomes 314.159, then 314,
        // then 3.14. The conversion to float comes last.
        const double scale = std::pow(10.0, decimals);
        return float(std::round(d(m_rng) * scale) / scale);
    }
    // Returns a reference into the pool, which must not be empty and must outlive the use of the
    // text; the pools passed are constants of this file.
    const QString& text(const QStringList& pool) { return pool[int(m_rng() % quint64(pool.size()))]; }

    void note(const QString& s) { m_note += (m_note.isEmpty() ? QString() : QStringLiteral("; ")) + s; }
    void fail(const QString& why) {
        // Keeps the first failure. Later ones in the same step are often its consequences and
        // would hide the cause.
        if (m_failure.isEmpty()) m_failure = why;
    }

    // Builds one log line after the action, so the list sizes and the place in the history are
    // those it left behind. Line breaks in names and memos are written as \n and \r to keep an
    // action on one line, and the oldest lines are dropped beyond m_logSize.
    void remember() {
        QString line = QStringLiteral("#%1 %2").arg(m_step).arg(m_note);
        if (!m_fx.seams->questions.isEmpty())
            line += QStringLiteral(" | asked %1, answered %2")
                        .arg(m_fx.seams->questions.join(" / "), m_fx.seams->defaultAnswer ? "Yes" : "No");
        if (!m_fx.seams->messages.isEmpty())
            line += QStringLiteral(" | message: ") + m_fx.seams->messages.join(" / ");
        if (!m_fx.seams->errors.isEmpty())
            line += QStringLiteral(" | error: ") + m_fx.seams->errors.join(" / ");
        line += QStringLiteral(" | lists %1/%2, history at %3")
                    .arg(form().List_Grafiki_1.count())
                    .arg(form().List_Grafiki_2.count())
                    .arg(form().history().stack().index());
        m_log.push_back(line.replace('\n', QStringLiteral("\\n")).replace('\r', QStringLiteral("\\r")));
        while (int(m_log.size()) > m_logSize)
            m_log.pop_front();
    }

    QString report() const {
        QStringList out;
        out << QStringLiteral("random use failed at step %1 (seed %2): %3")
                   .arg(m_step)
                   .arg(m_seed)
                   .arg(m_failure);
        out << QStringLiteral("last actions:");
        for (const QString& l : m_log)
            out << QStringLiteral("  ") + l;
        out << QStringLiteral("reproduce: GRAFIKI_RANDOM_SEED=%1 GRAFIKI_RANDOM_STEPS=%2 tst_random_use")
                   .arg(m_seed)
                   .arg(m_step);
        return out.join('\n');
    }

    // Sets a number box as the user does: mostly through the value, sometimes by typing.
    void setNumber(NumberBox* box, float value) {
        if (chance(4)) {
            // textFor() gives the text to type for the value. Ctrl+A selects the old text so that
            // typing replaces it, and Return ends the entry. Both ways of setting the box note
            // box->value() afterwards, so the log shows what the box holds and not what was asked
            // for.
            const QString typed = box->textFor(value);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
            note(QStringLiteral("%1 typed %2 -> %3").arg(box->objectName(), typed).arg(box->value()));
        } else {
            box->setValue(value);
            note(QStringLiteral("%1=%2").arg(box->objectName()).arg(box->value()));
        }
    }

    void pickColour(QComboBox* box) {
        // The box must have at least one entry, see upTo().
        box->setCurrentIndex(upTo(box->count() - 1));
        note(QStringLiteral("%1=%2").arg(box->objectName(), box->currentText()));
    }

    void addPoint(int graph) {
        TForm_Glavn& f = form();
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        // Small graphs mostly, so the database checks stay cheap; a clear from time to time.
        if (list.count() > 60 && chance(3)) return clearGraph();
        if (chance(5)) pickColour(ui::find<ColorComboBox>(f, "ColorComboBox1"));
        // Nine points in ten fall within 0 to 20 on both axes, where points crowd together and are
        // easily hit by the wrong press; the tenth may go up to 100000 and stretch the axes.
        const bool small = !chance(10);
        const float x = number(0, small ? 20 : 100000, 2), y = number(0, small ? 20 : 100000, 2);
        setNumber(graph == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2"), x);
        setNumber(graph == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2"), y);
        // Counted once the boxes are filled, so the difference checked below is the work of the
        // button alone.
        const int before = list.count();
        (graph == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10"))->click();
        note(QStringLiteral("add to graph %1").arg(graph));
        if (list.count() != before + 1)
            fail(QStringLiteral("adding a point left %1 points of %2").arg(list.count()).arg(before));
    }

    void buildFormula() {
        TForm_Glavn& f = form();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        // Entries 0 to 10 of the list; entry 11 belongs to buildInvolute().
        ui::choose(f, "ComboBoxFun", upTo(10));
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(chance(8) ? kUntouchedName : text(kTexts));
        if (chance(4)) pickColour(ui::find<ColorComboBox>(f, "ColorComboBox2"));
        // One start in four is a whole number from 0 to 4, because a draw from 0 to 100 with two
        // decimals seldom lands on values such as 0 or 1, where a function may have an edge case.
        // The zeros given to two of the boxes below are there for the same reason.
        setNumber(ui::find<NumberBox>(f, "NE_X"), chance(4) ? float(upTo(4)) : number(0, 100, 2));
        setNumber(ui::find<NumberBox>(f, "NE_Колич"), float(chance(10) ? upTo(100) : upTo(15)));
        setNumber(ui::find<NumberBox>(f, "NE_Приращение"), chance(5) ? 0.0f : number(0, 10, 2));
        setNumber(ui::find<NumberBox>(f, "NE_K"), chance(5) ? 0.0f : number(0, 100, 2));
        note(QStringLiteral("build %1 named '%2'")
                 .arg(ui::find<QComboBox>(f, "ComboBoxFun")->currentText(), ui::find<QLineEdit>(f, "EditНазГрафФор")->text()));
        // tan, arcsin, arccos and the like fault for some x: that is reported, not a failure.
        m_mayFail = true;
        ui::click(f, "SpeedButton1");
        // A reported fault is counted and the step goes on to the usual checks, so the series, the
        // history and the database must agree after a failed build as well.
        if (!m_fx.seams->errors.isEmpty()) ++faults;
    }

    void buildInvolute() {
        TForm_Glavn& f = form();
        ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
        // Two times in three entry 11 is chosen, otherwise one of the others, so the involute's
        // button is also pressed while another function is selected.
        ui::choose(f, "ComboBoxFun", chance(3) ? upTo(10) : 11);
        ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(chance(8) ? kUntouchedName : text(kTexts));
        setNumber(ui::find<NumberBox>(f, "NE_РадОснОкр"), number(0, 100, 4));
        setNumber(ui::find<NumberBox>(f, "NE_количТочЭв"), float(chance(10) ? upTo(100) : upTo(20)));
        setNumber(ui::find<NumberBox>(f, "NE_ШагУгла"), number(0, 100, 2));
        note(QStringLiteral("build the involute"));
        m_mayFail = true;
        ui::click(f, "ПостроитьЭвольвенту");
        if (!m_fx.seams->errors.isEmpty()) ++faults;
    }

    // The pixel of a random point of a non-empty graph, and that graph's series.
    bool somePoint(GraphSeries** series, QPoint* pixel) {
        TForm_Glavn& f = form();
        // A random choice is made only when both graphs have points. With one of them empty the
        // other is taken, and with both empty graph 1 is picked and the check below returns false.
        const int graph = f.List_Grafiki_2.isEmpty() || (!f.List_Grafiki_1.isEmpty() && chance(2)) ? 1 : 2;
        const PointList& list = graph == 1 ? f.List_Grafiki_1 : f.List_Grafiki_2;
        if (list.isEmpty()) return false;
        *series = graph == 1 ? ui::find<GrafikChart>(f, "Chart1")->series1() : ui::find<GrafikChart>(f, "Chart1")->series2();
        ui::find<GrafikChart>(f, "Chart1")->replot(); // lays the axes out, so values map to pixels
        // Picks a point by its index in the list; the series must show the same points in the same
        // order, which checkAll() verifies after every step.
        const int i = upTo(list.count() - 1);
        *pixel = (*series)->valueToPixel((*series)->xValue(i), (*series)->yValue(i)).toPoint();
        // A point dragged or put back beyond the axes cannot be pressed.
        if (!ui::find<GrafikChart>(f, "Chart1")->rect().contains(*pixel)) return false;
        note(QStringLiteral("graph %1 point %2 at (%3, %4)")
                 .arg(graph)
                 .arg(i)
                 .arg(pixel->x())
                 .arg(pixel->y()));
        return true;
    }

    QPoint somePixel() {
        const QRect r = ui::find<GrafikChart>(form(), "Chart1")->rect();
        // The lower limit of 0 keeps upTo() from being called with -1 if the chart has no width or
        // height. A chart 800 pixels wide gives x from 0 to 799.
        return {upTo(std::max(0, r.width() - 1)), upTo(std::max(0, r.height() - 1))};
    }

    void dragPoint() {
        TForm_Glavn& f = form();
        GraphSeries* series = nullptr;
        QPoint at;
        // somePoint() is called first in any case. One time in eight its pixel is thrown away for
        // a random one, so presses that miss the points are tried too. The note of the press then
        // holds the real position and the index picked, or -1.
        if (!somePoint(&series, &at) || chance(8)) at = somePixel();
        QTest::mousePress(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        note(QStringLiteral("press (%1, %2), picked %3")
                 .arg(at.x())
                 .arg(at.y())
                 .arg(f.Selected_Point ? f.Selected_Index : -1));
        // From none to three moves, so a press followed directly by a release happens as well.
        const int moves = upTo(3);
        for (int i = 0; i < moves; ++i) {
            // A third of the moves are nudges of -10 to 10 pixels in each direction, which may
            // lead outside the chart; the others jump to any pixel of it. The release follows at
            // the last position.
            at = chance(3) ? at + QPoint(upTo(20) - 10, upTo(20) - 10) : somePixel();
            QTest::mouseMove(ui::find<GrafikChart>(f, "Chart1"), at);
            note(QStringLiteral("move (%1, %2)").arg(at.x()).arg(at.y()));
        }
        QTest::mouseRelease(ui::find<GrafikChart>(f, "Chart1"), Qt::LeftButton, {}, at);
        ++drags;
    }

    // The button held down while other commands run, then moved and released in later actions.
    void pressOnly() {
        GraphSeries* series = nullptr;
        QPoint at;
        if (!somePoint(&series, &at)) return;
        // Nothing releases the button here, so a drag may stay open over the following steps.
        // followHistory() and checkCurves() have conditions for that state.
        QTest::mousePress(ui::find<GrafikChart>(form(), "Chart1"), Qt::LeftButton, {}, at);
        note(QStringLiteral("press and hold, picked %1")
                 .arg(form().Selected_Point ? form().Selected_Index : -1));
    }

    // May run with or without a button held by pressOnly(), so it is either a step of a drag or a
    // plain hover; the note says which.
    void moveOnly() {
        const QPoint at = somePixel();
        QTest::mouseMove(ui::find<GrafikChart>(form(), "Chart1"), at);
        note(QStringLiteral("move to (%1, %2)%3")
                 .arg(at.x())
                 .arg(at.y())
                 .arg(form().Drag_Active ? " dragging" : ""));
    }

    // Needs no press before it: a release with nothing held goes through the same checks as the
    // end of a drag.
    void releaseOnly() {
        const QPoint at = somePixel();
        QTest::mouseRelease(ui::find<GrafikChart>(form(), "Chart1"), Qt::LeftButton, {}, at);
        note(QStringLiteral("release at (%1, %2)").arg(at.x()).arg(at.y()));
    }

    // A curve as the analysis panel adds one: made from its source's points as they are.
    void addCurve() {
        TForm_Glavn& f = form();
        const GraphSlot source = kGraphSlots[std::size_t(upTo(2))];
        AnalysisCurve c =
            MeanRecipe::curve(source, QStringLiteral("кривая %1").arg(m_step), 1 + upTo(3), chance(2));
        // The result is either a shape or a text saying why there is none. One of the two is
        // stored in the curve, the same way checkCurves() expects to find it when it runs the
        // recipe again.
        auto made = c.recipe->compute(f.document().list(source).coordinates());
        if (auto* shape = std::get_if<AnalysisShape>(&made))
            c.shape = *shape;
        else
            c.failure = std::get<QString>(made);
        // Given to the history and not put into the document directly, as the analysis panel's
        // curves are steps that undo and redo pass through.
        f.history().addAnalysisCurve(c);
        note(QStringLiteral("curve of graph %1 added").arg(int(source)));
    }

    // A fit through the analysis panel, waited for as a user waits for its curve; a refusal (too
    // few points, x ≤ 0 for the logarithm) is a message, which is no failure.
    void fitGraph() {
        TForm_Glavn& f = form();
        // Every check fits each curve again: a handful on the chart keeps a long run quick.
        if (f.document().analysisCurves().size() >= 8) return removeCurve();
        ui::choose(f, "ДанныеАппроксимации", upTo(1));
        // Models whose fit ends in a few steps on any points, so that a long run stays quick; a
        // nonlinear model is among them through the user's own formula, which always goes to the
        // iterative solver.
        const fit::ModelKind kinds[] = {fit::ModelKind::Line, fit::ModelKind::LineThroughOrigin,
                                        fit::ModelKind::Polynomial, fit::ModelKind::Logarithmic,
                                        fit::ModelKind::Custom};
        const fit::ModelKind kind = kinds[upTo(4)];
        // The value of the model kind is used as the index in the box, so the entries of the box
        // must stand in the order of fit::ModelKind.
        ui::choose(f, "МодельАппроксимации", int(kind));
        // Degrees 2 to 4.
        if (kind == fit::ModelKind::Polynomial) ui::find<QSpinBox>(f, "СтепеньМногочлена")->setValue(2 + upTo(2));
        if (kind == fit::ModelKind::Custom) {
            auto* edit = ui::find<QLineEdit>(f, "ВыражениеМодели");
            edit->setText(chance(2) ? QStringLiteral("b1*x + b2") : QStringLiteral("a*(x - 1)^2 + c*exp(-x^2)"));
            // setText() does not emit editingFinished, so the signal is sent by hand to make the
            // window take the formula over.
            emit edit->editingFinished();
        }
        ui::find<QCheckBox>(f, "ТолькоВидимые")->setChecked(chance(4));
        ui::find<QCheckBox>(f, "ДоверительнаяПолоса")->setChecked(chance(2));
        note(QStringLiteral("fit %1 to graph %2")
                 .arg(ui::find<QComboBox>(f, "МодельАппроксимации")->currentText(),
                      ui::find<QComboBox>(f, "ДанныеАппроксимации")->currentText()));
        ui::click(f, "Аппроксимировать");
        auto* button = ui::find<QPushButton>(f, "Аппроксимировать");
        QElapsedTimer waited;
        waited.start();
        // The button is disabled while a fit runs and enabled again at its end, so it serves as
        // the sign to wait for. Events have to be processed meanwhile, otherwise the result could
        // not be delivered. A fit refused at once leaves the button enabled and the loop is
        // skipped.
        while (!button->isEnabled() && waited.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Ends the whole program instead of recording a failure: with a fit still running, its
        // curve could arrive in the middle of a later step.
        if (!button->isEnabled()) qFatal("a fit of at most a few hundred points did not end in 30 s");
    }

    // Through the curve's menu, as a right press on it opens it.
    void removeCurve() {
        TForm_Glavn& f = form();
        const std::vector<AnalysisCurve>& curves = f.document().analysisCurves();
        if (curves.empty()) return note(QStringLiteral("no curve to remove"));
        const AnalysisCurve& c = curves[std::size_t(upTo(int(curves.size()) - 1))];
        // Written before the removal, because c refers into the document's own vector and is not
        // to be read once the curve is gone.
        note(QStringLiteral("curve «%1» removed").arg(c.label));
        // Emits the chart's signal itself, which spares finding a pixel on the curve; from the
        // menu onwards the window's own handling runs.
        emit ui::find<GrafikChart>(f, "Chart1")->analysisCurveMenuRequested(c.id, QPoint(20, 20));
        auto* menu = ui::find<QMenu>(f, "МенюКривой");
        ui::click(*menu, "УбратьКривую");
        menu->hide();
    }

    // Each curve is what its recipe makes of its source's points (shape, or failure), but for one
    // whose points a drag still holds; the chart draws exactly those without a failure.
    QString checkCurves() {
        TForm_Glavn& f = form();
        const GraphDocument& doc = f.document();
        QList<quint64> drawable;
        for (const AnalysisCurve& c : doc.analysisCurves()) {
            // Collected before the exception for a drag below, so a curve whose points are being
            // dragged must still be drawn, although its shape is not compared.
            if (c.failure.isEmpty()) drawable << c.id;
            // There are three graph slots but two lists, and slots that share a list also share
            // the dragged points. That is why the list indexes are compared and not the slots.
            if (doc.dragActive() && doc.selectedPoint() &&
                listIndex(c.source) == listIndex(doc.selectionSlot()))
                continue;
            const auto made = c.recipe->compute(doc.list(c.source).coordinates());
            const auto* shape = std::get_if<AnalysisShape>(&made);
            // If the recipe gives a shape, the curve must have no failure and the same shape. If
            // it gives a text, the curve's failure must be that text.
            if (shape ? !c.failure.isEmpty() || !sameShape(*shape, c.shape)
                      : c.failure != std::get<QString>(made))
                return QStringLiteral("curve «%1» does not follow graph %2").arg(c.label).arg(int(c.source));
        }
        QList<quint64> drawn;
        for (const AnalysisPlot* p : ui::find<GrafikChart>(f, "Chart1")->analysisPlots())
            drawn << p->curveId();
        // Both lists keep their order, so the plots must also follow the order of the curves in
        // the document.
        if (drawn != drawable)
            return QStringLiteral("the chart draws curves %1, expected %2").arg(ids(drawn), ids(drawable));
        return {};
    }
    static QString ids(const QList<quint64>& list) {
        QStringList s;
        for (quint64 id : list)
            s << QString::number(id);
        return s.join(',');
    }

    void undo() {
        TForm_Glavn& f = form();
        // Text and state are read before the click, which changes both.
        const QString text = ui::find<QAction>(f, "Отменить")->text();
        const bool could = ui::find<QAction>(f, "Отменить")->isEnabled();
        ui::click(f, "Отменить");
        // Tells followHistory() that the place changed by a move, so the lists are compared with
        // those stored for it. With nothing to undo the flag stays false and the step counts as an
        // ordinary one.
        m_movedInHistory = could;
        note(QStringLiteral("%1%2").arg(text, could ? "" : " (nothing to undo)"));
        if (could) ++undos;
    }

    void redo() {
        TForm_Glavn& f = form();
        const QString text = ui::find<QAction>(f, "Повторить")->text();
        // Read before the click as in undo(): the last possible redo disables the action, and
        // afterwards it would look as if there had been nothing to redo.
        const bool could = ui::find<QAction>(f, "Повторить")->isEnabled();
        ui::click(f, "Повторить");
        m_movedInHistory = could;
        note(QStringLiteral("%1%2").arg(text, could ? "" : " (nothing to redo)"));
    }

    // Goes forward to the end, notes the lists there, goes back to the start, and forward again.
    // It relies on the history keeping all steps of the run; with a limit on its length, undoing
    // would stop before the start lists were reached.
    QString undoAndRedoEverything(const std::vector<StoredPoint> (&start)[2]) {
        TForm_Glavn& f = form();
        // Each move checked against its place, as during the run.
        auto move = [&](QAction* command, const char* what) {
            int moves = 0;
            // Runs until the action is disabled or a place in the history does not match, and
            // returns the number of moves.
            for (; command->isEnabled() && m_failure.isEmpty(); ++moves) {
                command->trigger();
                // Set for every move, since followHistory() clears it; without it the lists would
                // be stored for the place instead of being compared.
                m_movedInHistory = true;
                followHistory();
            }
            if (!m_failure.isEmpty()) m_failure += QStringLiteral(" (%1 everything)").arg(what);
            // Reports a mismatch to Qt Test and not to m_failure, which is why the test's own
            // state is asked before the function returns success.
            verifySeriesMatchLists(f);
            return moves;
        };
        auto differs = [&](const std::vector<StoredPoint>(&expected)[2]) {
            for (int l = 0; l < 2; ++l)
                if (QString why =
                        difference(expected[l], pointsOf(l == 0 ? f.List_Grafiki_1 : f.List_Grafiki_2));
                    !why.isEmpty())
                    return QStringLiteral("list %1: %2").arg(l + 1).arg(why);
            return QString();
        };
        // The run may have ended with steps taken back: the end is where they all are done.
        move(ui::find<QAction>(f, "Повторить"), "redoing");
        if (!m_failure.isEmpty()) return m_failure;
        // Taken after the first redo, since the run may have stopped at a place short of the last
        // step.
        const std::vector<StoredPoint> end[2] = {pointsOf(f.List_Grafiki_1), pointsOf(f.List_Grafiki_2)};
        const int undone = move(ui::find<QAction>(f, "Отменить"), "undoing");
        if (!m_failure.isEmpty()) return m_failure;
        if (QString why = differs(start); !why.isEmpty())
            return QStringLiteral("after undoing %1 steps, %2").arg(undone).arg(why);
        const int redone = move(ui::find<QAction>(f, "Повторить"), "redoing");
        if (!m_failure.isEmpty()) return m_failure;
        if (QString why = differs(end); !why.isEmpty())
            return QStringLiteral("after redoing %1 steps, %2").arg(redone).arg(why);
        // Both directions must take the same number of steps. None at all is a failure as well,
        // because such a run would have shown nothing about undo.
        if (undone != redone || undone == 0)
            return QStringLiteral("%1 steps undone, %2 redone").arg(undone).arg(redone);
        if (QTest::currentTestFailed()) return QStringLiteral("a series does not show its list");
        return {};
    }

    // Each place in the history stands for the lists as they were there: a move back or forth
    // must give them exactly.
    void followHistory() {
        TForm_Glavn& f = form();
        const int index = f.history().stack().index();
        Lists now{pointsOf(f.List_Grafiki_1), pointsOf(f.List_Grafiki_2)};
        if (m_movedInHistory) {
            // A place without stored lists is passed over. Example: a deletion that goes from
            // place 7 to 9 stores the lists for 9 and erases 8, whose entry could date from steps
            // undone earlier and replaced since. Undoing to 8 then compares nothing, and undoing
            // to 7 compares again.
            if (auto it = m_listsAt.find(index); it != m_listsAt.end())
                for (int l = 0; l < 2; ++l)
                    if (QString why = difference(it->second[l], now[l]); !why.isEmpty())
                        fail(QStringLiteral("at place %1 of the history, list %2: %3")
                                 .arg(index)
                                 .arg(l + 1)
                                 .arg(why));
        } else {
            // An action of two steps (choosing a graph, then deleting it) passed a place unseen.
            for (int i = m_lastIndex + 1; i < index; ++i)
                m_listsAt.erase(i);
            // A drag still held is no step yet: its place keeps the lists it started from. A step
            // made while it is held ends it first and starts it again unmoved.
            if (!f.Drag_Active || index != m_lastIndex) m_listsAt[index] = std::move(now);
        }
        // Holds for a single call, so the next action counts as an ordinary step unless it moves
        // in the history itself.
        m_movedInHistory = false;
        m_lastIndex = index;
    }

    void deletePoint() {
        TForm_Glavn& f = form();
        QToolButton* const buttons[] = {ui::find<QToolButton>(f, "SpeedButton6"), ui::find<QToolButton>(f, "SpeedButton9"), ui::find<QToolButton>(f, "SpeedButton16"), ui::find<QToolButton>(f, "SpeedButton11")};
        QToolButton* b = buttons[upTo(3)];
        // Three of the four buttons work on the first list; SpeedButton11 is the one for the
        // second.
        const PointList& list = b == ui::find<QToolButton>(f, "SpeedButton11") ? f.List_Grafiki_2 : f.List_Grafiki_1;
        // A copy of the reference, since a deletion resets the form's own selection and the record
        // must still be looked up afterwards.
        const PointRef selected = f.Selected_Point;
        const bool mine = selected && list.indexOf(selected) >= 0;
        const int before = list.count();
        b->click();
        note(QStringLiteral("delete point by %1 (selection %2)")
                 .arg(b->objectName(), mine       ? "in its graph"
                                       : selected ? "elsewhere"
                                                  : "none"));
        const bool yes = !m_fx.seams->questions.isEmpty() && m_fx.seams->defaultAnswer;
        // The question has to come up exactly when the selected point is in the button's graph.
        // Equal values mean it was missing for such a point, or asked with no selection or one in
        // the other graph.
        if (m_fx.seams->questions.isEmpty() == mine)
            fail(QStringLiteral("the delete question was asked wrongly"));
        // One point fewer is right only if the selection was in this graph and the answer was yes;
        // in all other cases the count must not change.
        if (list.count() != before - (mine && yes ? 1 : 0))
            fail(QStringLiteral("deleting left %1 points of %2").arg(list.count()).arg(before));
        if (mine && yes && list.indexOf(selected) >= 0)
            fail(QStringLiteral("the deleted point is still listed"));
    }

    void clearGraph() {
        TForm_Glavn& f = form();
        QToolButton* const buttons[] = {ui::find<QToolButton>(f, "SpeedButton4"), ui::find<QToolButton>(f, "SpeedButton8"), ui::find<QToolButton>(f, "SpeedButton17"), ui::find<QToolButton>(f, "SpeedButton12")};
        QToolButton* b = buttons[upTo(3)];
        b->click();
        note(QStringLiteral("clear by %1").arg(b->objectName()));
        // The list must be empty whatever defaultAnswer is in this step. The button is chosen at
        // random, so a call from addPoint() may clear the other graph than the one that grew
        // large.
        if ((b == ui::find<QToolButton>(f, "SpeedButton12") ? f.List_Grafiki_2 : f.List_Grafiki_1).count() != 0)
            fail(QStringLiteral("clear left points"));
    }

    QAction* saveCommand(int kind) {
        TForm_Glavn& f = form();
        return kind == 1   ? ui::find<QAction>(f, "MenuItem_save_1_v_bd")
               : kind == 2 ? ui::find<QAction>(f, "MenuItem_save_2_v_bd")
                           : ui::find<QAction>(f, "MenuItem_save_formula_v_bd");
    }
    QComboBox* nameList(int kind) {
        TForm_Glavn& f = form();
        return kind == 1 ? ui::find<QComboBox>(f, "ComboBoxГр1") : kind == 2 ? ui::find<QComboBox>(f, "ComboBoxГр2") : ui::find<QComboBox>(f, "ComboBoxГрафФормул");
    }

    void saveGraph() {
        TForm_Glavn& f = form();
        // Keep the database small; deleting is another action.
        if (m_saved.size() > 40) return deleteSavedGraph();
        // Kinds 1 and 3 both save the first list, but through different commands, name edits and
        // tables.
        const int kind = 1 + upTo(2);
        const PointList& list = kind == 2 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        const std::vector<StoredPoint> points = pointsOf(list);
        // A save writes the name the graph's own edit shows.
        const QLineEdit* const nameEdits[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
        const QString name = list.isEmpty() ? QString() : nameEdits[kind - 1]->text();
        // The new row is found by taking the earlier IDs away from the later ones: {3, 5} and then
        // {3, 5, 6} leave 6. More or fewer than one ID left over is a failure.
        const QList<qint64> before = masterIds();
        saveCommand(kind)->trigger();
        note(QStringLiteral("save as kind %1 (%2 points, name '%3')").arg(kind).arg(points.size()).arg(name));
        const bool saved = m_fx.seams->messages.contains(kSaved);
        // Equal values are wrong in both directions: an empty graph reported as saved, or a graph
        // with points that was not.
        if (saved == points.empty())
            return fail(QStringLiteral("saving %1 points %2")
                            .arg(points.size())
                            .arg(saved ? "succeeded" : "did not succeed"));
        if (!saved) return;
        QList<qint64> added = masterIds();
        for (qint64 id : before)
            added.removeOne(id);
        if (added.size() != 1) return fail(QStringLiteral("a save added %1 master rows").arg(added.size()));
        // Entered under the ID the database gave, and only after the window reported success, so a
        // refused save leaves the model alone.
        m_saved[added.first()] = {kind, name, points};
        ++saves;
        // The whole graph is compared here; later steps compare counts (and everything from time to time).
        if (QString why = comparePoints(added.first()); !why.isEmpty())
            fail(QStringLiteral("just saved: ") + why);
    }

    // A graph that came from the database is saved into itself: the same master row, its kind
    // kept, the points and the name currently shown.
    void saveChanges() {
        TForm_Glavn& f = form();
        const int kind = 1 + upTo(2);
        QAction* const commands[] = {ui::find<QAction>(f, "СохранитьИзменения1"), ui::find<QAction>(f, "СохранитьИзменения2"), ui::find<QAction>(f, "СохранитьИзмененияФормулы")};
        QAction* command = commands[kind - 1];
        // The ID of the saved graph this one came from, or 0 if there is none. The command must be
        // enabled in exactly the first case.
        const qint64 id = f.savedOrigin(slotOfKind(kind)).ID;
        if (command->isEnabled() != (id != 0))
            return fail(QStringLiteral("save changes of kind %1 is %2 for graph %3")
                            .arg(kind)
                            .arg(command->isEnabled() ? "enabled" : "disabled")
                            .arg(id));
        if (id == 0) return;
        // Checked before m_saved[id] is used below, because operator[] of a QMap inserts an empty
        // entry for a key it lacks.
        if (!m_saved.contains(id)) return fail(QStringLiteral("graph %1 is not one the test saved").arg(id));
        const std::vector<StoredPoint> points = pointsOf(kind == 2 ? f.List_Grafiki_2 : f.List_Grafiki_1);
        const QLineEdit* const nameEdits[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
        const QString name = nameEdits[kind - 1]->text();
        const QList<qint64> before = masterIds();
        command->trigger();
        note(QStringLiteral("save changes of kind %1 into %2 (%3 points, name '%4')")
                 .arg(kind)
                 .arg(id)
                 .arg(points.size())
                 .arg(name));
        const bool saved = m_fx.seams->messages.contains(kSaved);
        if (saved == points.empty())
            return fail(QStringLiteral("saving changes of %1 points %2")
                            .arg(points.size())
                            .arg(saved ? "succeeded" : "did not succeed"));
        if (!saved) return;
        // The IDs must be the same ones as before, so the graph was neither added a second time
        // nor replaced by a new row.
        if (masterIds() != before) return fail(QStringLiteral("saving changes added or removed graphs"));
        m_saved[id].name = name;
        m_saved[id].points = points;
        ++saves;
        if (QString why = comparePoints(id); !why.isEmpty()) fail(QStringLiteral("just saved changes: ") + why);
    }

    void loadGraph() {
        TForm_Glavn& f = form();
        const int kind = 1 + upTo(2);
        QComboBox* box = nameList(kind);
        if (box->count() == 0) return;
        const int index = upTo(box->count() - 1);
        // Setting the index a box already has emits no change, so nothing is loaded. The list on
        // screen may have been edited since it was loaded, and comparing it with the saved points
        // would then fail for no reason.
        const bool changes = index != box->currentIndex();
        box->setCurrentIndex(index);
        const qint64 id = box->itemData(index).toLongLong();
        note(QStringLiteral("choose '%1' (id %2) in list %3%4")
                 .arg(box->itemText(index))
                 .arg(id)
                 .arg(kind)
                 .arg(changes ? "" : ", already chosen"));
        if (!changes) return;
        ++loads;
        const PointList& target = kind == 2 ? f.List_Grafiki_2 : f.List_Grafiki_1;
        if (!m_saved.contains(id))
            return fail(QStringLiteral("the list offers a graph this run never saved"));
        if (QString why = difference(m_saved[id].points, pointsOf(target)); !why.isEmpty())
            fail(QStringLiteral("loaded graph %1: %2").arg(id).arg(why));
        // A formula graph is loaded into the first list, and the second must be left empty by it.
        if (kind == 3 && !f.List_Grafiki_2.isEmpty())
            fail(QStringLiteral("loading a formula graph left graph 2"));
    }

    void deleteSavedGraph() {
        TForm_Glavn& f = form();
        const int which = upTo(2);
        QComboBox* box = which == 0 ? ui::find<QComboBox>(f, "ComboBoxГр1") : which == 1 ? ui::find<QComboBox>(f, "ComboBoxГр2") : ui::find<QComboBox>(f, "ComboBoxГрафФормул");
        QToolButton* button = which == 0 ? ui::find<QToolButton>(f, "SpeedButton7") : which == 1 ? ui::find<QToolButton>(f, "SpeedButton13") : ui::find<QToolButton>(f, "SpeedButton14");
        // The user chooses a graph first (which loads it), or presses delete with none chosen.
        if (box->count() > 0 && !chance(6)) box->setCurrentIndex(upTo(box->count() - 1));
        // 0 stands for no graph chosen, which the check below relies on.
        const qint64 id = box->currentIndex() < 0 ? 0 : box->currentData().toLongLong();
        button->click();
        note(QStringLiteral("delete saved graph %1 by %2").arg(id).arg(button->objectName()));
        const bool deleted = m_fx.seams->messages.contains(kDeleted);
        // A deletion must be reported exactly when a graph was chosen and the answer was yes. The
        // model drops the graph on that report, and checkAll() then looks whether its rows are
        // really gone.
        if (deleted != (id != 0 && m_fx.seams->defaultAnswer))
            return fail(QStringLiteral("delete reported %1").arg(deleted));
        if (deleted) m_saved.remove(id);
    }

    void changeCaption() {
        TForm_Glavn& f = form();
        // Two of the four values lead to the line edits and two to the memos, so both are changed
        // equally often.
        switch (upTo(3)) {
        case 0:
        case 1: {
            QLineEdit* const edits[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор"), ui::find<QLineEdit>(f, "ОсьХ"), ui::find<QLineEdit>(f, "ОсьY")};
            QLineEdit* e = edits[upTo(4)];
            e->setText(text(kTexts));
            // setText() alone does not finish the edit; Return does, as when a user confirms a
            // name.
            QTest::keyClick(e, Qt::Key_Return);
            note(QStringLiteral("%1 = '%2'").arg(e->objectName(), e->text()));
            break;
        }
        default: {
            QPlainTextEdit* const memos[] = {ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")};
            QPlainTextEdit* memo = memos[upTo(2)];
            memo->setPlainText(text(kMemos));
            // Stands for the user leaving the memo, without depending on which widget really has
            // the focus. sendEvent() returns after the event is handled, so an event on the stack
            // is enough.
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(memo, &out);
            // Both texts go into one arg() call. In a chain of calls a memo such as "%1 %2 %%"
            // would have its own markers replaced by the next value.
            note(QStringLiteral("%1 = '%2'").arg(memo->objectName(), memo->toPlainText()));
        }
        }
    }

    void changeLook() {
        TForm_Glavn& f = form();
        switch (upTo(4)) {
        case 0:
            (chance(2) ? ui::find<Switch>(f, "Switch2D_3D") : ui::find<Switch>(f, "Switch2"))->click();
            note(QStringLiteral("3D %1/%2").arg(ui::find<Switch>(f, "Switch2D_3D")->isChecked()).arg(ui::find<Switch>(f, "Switch2")->isChecked()));
            break;
        case 1:
            (chance(2) ? ui::find<QCheckBox>(f, "ВклВыклТочкиПроизв") : ui::find<QCheckBox>(f, "ВклВыклТочкиФормулы"))->click();
            note(QStringLiteral("points shown %1/%2")
                     .arg(ui::find<QCheckBox>(f, "ВклВыклТочкиПроизв")->isChecked())
                     .arg(ui::find<QCheckBox>(f, "ВклВыклТочкиФормулы")->isChecked()));
            break;
        case 2: {
            TrackBar* t = chance(2) ? ui::find<TrackBar>(f, "TrackBar1") : ui::find<TrackBar>(f, "TrackBar2");
            t->setValue(upTo(t->maximum()));
            note(QStringLiteral("%1=%2").arg(t->objectName()).arg(t->floatValue()));
            break;
        }
        case 3:
            // The colour stays chosen for the points added later, as addPoint() picks a new one
            // only one time in five.
            pickColour(ui::find<ColorComboBox>(f, "ColorComboBox1"));
            break;
        default:
            ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(upTo(1));
            note(QStringLiteral("tab %1").arg(ui::find<QTabWidget>(f, "Закладки")->currentIndex()));
        }
    }

    void changeWidths() {
        TForm_Glavn& f = form();
        QToolButton* const buttons[] = {ui::find<QToolButton>(f, "SpeedButton2"), ui::find<QToolButton>(f, "SpeedButton5"), ui::find<QToolButton>(f, "SpeedButton15")};
        QToolButton* b = buttons[upTo(2)];
        b->click();
        note(QStringLiteral("width by %1").arg(b->objectName()));
    }

    void reconnect() {
        // Pressed while a database is already connected. The model is left as it is, so the checks
        // after the step expect the same saved graphs as before.
        ui::click(form(), "Соединить");
        note(QStringLiteral("connect again"));
    }

    QSqlQuery query(const QString& sql, qint64 bound = -1) {
        // false keeps this call from opening the connection: run() has opened it, and a closed one
        // is to show up as a failed query.
        QSqlQuery q(QSqlDatabase::database(kChecker, false));
        q.prepare(sql);
        // A bound value of -1 means that the statement has no placeholder.
        if (bound >= 0) q.addBindValue(bound);
        // A failed query is recorded and returned all the same. It yields no rows, so callers need
        // no check of their own.
        if (!q.exec()) fail(QStringLiteral("check query failed: %1: %2").arg(sql, q.lastError().text()));
        return q;
    }

    QList<qint64> masterIds() {
        QList<qint64> ids;
        // Sorted, so that two results can be compared directly, as saveChanges() does.
        QSqlQuery q = query(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki ORDER BY ID"));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    QString comparePoints(qint64 id) {
        const SavedGraph& g = m_saved[id];
        // Ordered by row ID, because the points must have been stored in the order of the list.
        // The table name is put into the text, as SQL binds values but not names.
        QSqlQuery q =
            query(QStringLiteral("SELECT Koordin_X, Koordin_Y, Cvet FROM %1 WHERE IDD = ? ORDER BY ID")
                      .arg(GraphDatabase::pointTable(g.kind)),
                  id);
        std::vector<StoredPoint> stored;
        while (q.next())
            stored.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toInt()});
        const QString why = difference(g.points, stored);
        return why.isEmpty() ? why : QStringLiteral("graph %1 in the database: %2").arg(id).arg(why);
    }

    QString checkAll() {
        TForm_Glavn& f = form();
        // Errors are accepted only in steps whose action set m_mayFail, which the two builders do.
        if (!m_mayFail && !m_fx.seams->errors.isEmpty())
            return QStringLiteral("unexpected error: ") + m_fx.seams->errors.join('\n');
        verifySeriesMatchLists(f);
        // verifySeriesMatchLists() returns nothing that is used here; a mismatch shows as a failed
        // test.
        if (QTest::currentTestFailed()) return QStringLiteral("a series does not show its list");
        if (QString why = checkCurves(); !why.isEmpty()) return why;
        if (f.Selected_Point && f.List_Grafiki_1.indexOf(f.Selected_Point) < 0 &&
            f.List_Grafiki_2.indexOf(f.Selected_Point) < 0)
            return QStringLiteral("the selection points at a record in neither list");

        // Master rows: exactly the graphs saved and not deleted, each of its kind and name.
        QMap<qint64, SavedGraph> masters;
        QSqlQuery q = query(QStringLiteral("SELECT ID, НомерГрафика, Name_Grafika FROM Tab_Glav_Grafiki"));
        while (q.next())
            masters[q.value(0).toLongLong()] = {q.value(1).toInt(), q.value(2).toString(), {}};
        // QMap gives its keys in ascending order, so the two key lists are equal exactly when the
        // same IDs are present.
        if (masters.keys() != m_saved.keys())
            return QStringLiteral("master rows %1, expected %2")
                .arg(idList(masters.keys()), idList(m_saved.keys()));
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            if (masters[it.key()].kind != it->kind || masters[it.key()].name != it->name)
                return QStringLiteral("master row %1 has kind %2 and name '%3', expected %4 and '%5'")
                    .arg(it.key())
                    .arg(masters[it.key()].kind)
                    .arg(masters[it.key()].name)
                    .arg(it->kind)
                    .arg(it->name);

        // Point rows: every master has all of its points in its own table; nothing is orphaned.
        for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind) {
            const QString table = GraphDatabase::pointTable(kind);
            QMap<qint64, qint64> counts;
            QSqlQuery c = query(QStringLiteral("SELECT IDD, COUNT(*) FROM %1 GROUP BY IDD").arg(table));
            while (c.next())
                counts[c.value(0).toLongLong()] = c.value(1).toLongLong();
            QMap<qint64, qint64> expected;
            for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
                if (it->kind == kind) expected[it.key()] = qint64(it->points.size());
            // Graphs without points appear on neither side: GROUP BY gives them no row, and the
            // model has none, since an empty graph must not be saved. Point rows under an ID that
            // is unknown or of another kind make the maps differ.
            if (counts != expected)
                return QStringLiteral("%1 holds point rows for %2, expected %3")
                    .arg(table, countList(counts), countList(expected));
            QSqlQuery o =
                query(QStringLiteral("SELECT COUNT(*) FROM %1 p LEFT JOIN Tab_Glav_Grafiki m ON p.IDD = m.ID "
                                     "WHERE m.ID IS NULL")
                          .arg(table));
            // A query that gave no row counts as a failure too, so a statement that could not run
            // does not pass for a count of zero.
            if (!o.next() || o.value(0).toLongLong() != 0)
                return QStringLiteral("orphaned point rows in ") + table;

            // The name list shows the graphs of its kind in the order they were saved.
            QComboBox* box = nameList(kind);
            QList<qint64> shown;
            for (int i = 0; i < box->count(); ++i)
                shown << box->itemData(i).toLongLong();
            // The expected keys are in ascending order of ID, which stands for the order of
            // saving.
            if (shown != expected.keys())
                return QStringLiteral("list %1 shows %2, expected %3")
                    .arg(kind)
                    .arg(idList(shown), idList(expected.keys()));
        }
        // SQLite answers with a single row "ok" if it finds no damage, otherwise with descriptions
        // of what it found.
        QSqlQuery integrity = query(QStringLiteral("PRAGMA integrity_check"));
        if (!integrity.next() || integrity.value(0).toString() != QStringLiteral("ok"))
            return QStringLiteral("integrity check: ") + integrity.value(0).toString();
        // Reading all points of all graphs takes longer than counting them, so it is done in every
        // hundredth step; the steps between rely on the counts above.
        if (m_step % 100 == 0)
            for (qint64 id : m_saved.keys())
                if (QString why = comparePoints(id); !why.isEmpty()) return why;
        // Not simply empty: followHistory() or a failed query may have recorded a failure without
        // returning it.
        return m_failure;
    }

    static QString idList(const QList<qint64>& ids) {
        QStringList s;
        for (qint64 id : ids)
            s << QString::number(id);
        return QStringLiteral("[") + s.join(',') + QStringLiteral("]");
    }
    static QString countList(const QMap<qint64, qint64>& counts) {
        QStringList s;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            s << QStringLiteral("%1:%2").arg(it.key()).arg(*it);
        return QStringLiteral("{") + s.join(',') + QStringLiteral("}");
    }

    WindowFixture m_fx{true};
    quint64 m_seed;
    std::mt19937_64 m_rng;
    int m_logSize;
    int m_step = 0;
    std::deque<QString> m_log;
    QString m_note;
    QString m_failure;
    bool m_mayFail = false;
    // The graphs the database must hold, by the ID of their master row. Changed only after the
    // window has reported a save or a deletion.
    QMap<qint64, SavedGraph> m_saved;
    using Lists = std::array<std::vector<StoredPoint>, 2>;
    // The lists as last seen at each place of the history. After some steps are undone and a new
    // one is made, entries beyond it are out of date, but redo can't reach them, and new steps
    // replace or erase them on the way there.
    std::map<int, Lists> m_listsAt;
    int m_lastIndex = 0;
    bool m_movedInHistory = false;
    QElapsedTimer m_clock;
};
} // namespace

class RandomUseTest : public QObject {
    Q_OBJECT
private slots:
    void randomUse() {
        const quint64 seed = envNumber("GRAFIKI_RANDOM_SEED", 20261216);
        const int steps = int(envNumber("GRAFIKI_RANDOM_STEPS", 2000));
        const int logSize = int(envNumber("GRAFIKI_RANDOM_LOG", 40));
        QElapsedTimer timer;
        timer.start();
        QString failure;
        {
            // The block ends the run, and with it the window, before the checker's connection is
            // removed below.
            RandomUse run(seed, logSize);
            failure = run.run(steps);
            // Printed while the window still stands, in case a broken state also breaks its destruction.
            if (!failure.isEmpty()) qWarning("%s", qPrintable(failure));
            // Printed for a passing run as well, so it can be seen whether the run did enough
            // saves, loads, drags and undos to mean something.
            qInfo("seed %llu: %d actions in %.1f s; %d saves, %d loads, %d drags, %d undos, %d reported "
                  "faults, %d graphs saved at the end",
                  seed, steps, double(timer.elapsed()) / 1000.0, run.saves, run.loads, run.drags, run.undos,
                  run.faults, run.savedCount());
        }
        // Done once the queries and the connection object of the run are gone, as Qt warns when a
        // connection still in use is removed. QFAIL leaves the function, so it has to come after
        // this.
        QSqlDatabase::removeDatabase(kChecker);
        if (!failure.isEmpty()) QFAIL(qPrintable(failure));
    }
};

QTEST_MAIN(RandomUseTest)
#include "tst_random_use.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Gear wheels built through the "Зубчатое колесо" tab, and the chart saved as DXF from the menu.
#include "support/DatabaseScenes.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include "export/DxfExport.h"
#include "generators/GearWheel.h"
#include "model/DocumentHistory.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

namespace {
// Drives the gear page the way a user would and compares what the window then holds with what
// gear::buildGear computes from the same recipe. A test opens a window, brings the page to the
// front, usually seeds both graphs, fills the boxes from a GearRecipe and presses the build
// button; after that it reads the point lists, the size table, the messages and the undo stack.
// The recipe is the shared currency: it feeds the boxes, the expected geometry and the rows of
// test data. Dialogs and message boxes go through fx.seams, where answers are queued before the
// click and texts are read after it. Graph points are copied out before the action, because the
// lists themselves change under the test.
void prepare(WindowFixture& fx) {
    TForm_Glavn& f = *fx.form;
    fx.revealPanel();
    ui::find<QTabWidget>(f, "Закладки")->setCurrentIndex(1);
    ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "ЗубчатоеКолесо"));
}

// The boxes filled from a recipe, as a user types the numbers.
void fill(TForm_Glavn& f, const gear::GearRecipe& r) {
    // The first wheel's boxes are filled for any recipe, so numbers left by an earlier fill do not
    // leak into the next build.
    ui::setNumber(f, "МодульЗуба", r.wheel.m);
    ui::setNumber(f, "ЧислоЗубьев", r.wheel.z);
    ui::setNumber(f, "УголПрофиля", r.wheel.alpha);
    ui::setNumber(f, "СмещениеПрофиля", r.wheel.x);
    ui::setNumber(f, "КоэфГоловки", r.wheel.ha);
    ui::setNumber(f, "КоэфНожки", r.wheel.hf);
    ui::setNumber(f, "КоэфСкругления", r.wheel.rho);
    ui::setNumber(f, "ТочекНаБоковину", r.wheel.perFlank);
    // The tick follows the recipe in both directions: a recipe without a mate clears it. The two
    // boxes of the second wheel are then left as they stand, so a fill without a mate does not
    // reset them.
    ui::find<QCheckBox>(f, "ПараЗацепления")->setChecked(r.mate.has_value());
    if (r.mate) {
        ui::setNumber(f, "ЧислоЗубьев2", r.mate->z);
        ui::setNumber(f, "СмещениеПрофиля2", r.mate->x);
    }
}

// Copies the coordinates out of the list, so the result stays as it was when a later build, undo
// or redo changes that list. Colours and texts are not carried over; comparisons made with it
// speak of coordinates alone.
std::vector<QPointF> points(const PointList& l) {
    std::vector<QPointF> out;
    for (int i = 0; i < l.count(); ++i)
        out.emplace_back(l.x(i), l.y(i));
    return out;
}

// Compares bit-true values with no tolerance, in order. That holds because both sides should carry
// the same doubles: either the output of the same calculation or points put back by undo. A
// rounding on the way through the window would show up here.
bool same(const std::vector<QPointF>& a, const std::vector<QPointF>& b) {
    // The sizes are compared first, which also keeps b[i] in range in the loop below. Two empty
    // lists count as the same.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y()) return false;
    return true;
}

// Points already in both graphs, which a build replaces and an undo brings back.
void seed(TForm_Glavn& f) {
    // Two points go to graph 1 and one to graph 2, so the graphs differ in length as well as in
    // values. The tests count the undo steps after this call, which keeps the seeding out of their
    // sums.
    f.history().insertPoints(GraphSlot::Formula, std::vector<StoredPoint>{{1, 2, 3}, {2, 3, 3}}, PointTexts(),
                             DocumentHistory::Build::Paste);
    f.history().insertPoints(GraphSlot::Graph2, std::vector<StoredPoint>{{5, 6, 3}}, PointTexts(),
                             DocumentHistory::Build::Paste);
}

// Sets just the tooth count, the shift and the points per flank; the remaining numbers keep the
// defaults of GearRecipe. The expected texts below rest on one of those defaults, the module of 2:
// with z = 20 the name reads "m=2 z=20" and the diameter is 40.
gear::GearRecipe recipe(int z, double x, std::optional<gear::MateInput> mate = {}) {
    gear::GearRecipe r;
    r.wheel.z = z;
    r.wheel.x = x;
    r.wheel.perFlank = 10;
    r.mate = mate;
    return r;
}
} // namespace

// Lets QTest carry a recipe in a data column and QFETCH take it out again. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace and ahead of the first use as a
// column.
Q_DECLARE_METATYPE(gear::GearRecipe)

class WindowGearTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and again for each data row. The expected texts
    // have a decimal comma, as in "40,0000 мм", so the default locale must be in place before a
    // window is made and before QLocale() is used to format an expected value.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void buildsAsOneStep_data() {
        QTest::addColumn<gear::GearRecipe>("input");
        QTest::newRow("wheel") << recipe(20, 0);
        QTest::newRow("pair") << recipe(15, 0.5, gear::MateInput{30, 0.2});
    }
    void buildsAsOneStep() {
        QFETCH(gear::GearRecipe, input);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        seed(f);
        // Taken after the seeding and before the build: these are the states one undo has to bring
        // back.
        const auto before1 = points(f.List_Grafiki_1), before2 = points(f.List_Grafiki_2);
        const int steps = f.history().stack().count();
        fill(f, input);
        ui::click(f, "ПостроитьКолесо");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));

        // The expected geometry comes from the generator directly, with the very recipe typed into
        // the boxes. std::get throws if the generator refused the recipe, so a bad data row ends
        // the test instead of comparing nonsense. The reference g points into expected, which has
        // to outlive it.
        const auto expected = gear::buildGear(input);
        const gear::Gear& g = std::get<gear::Gear>(expected);
        const auto built1 = points(f.List_Grafiki_1), built2 = points(f.List_Grafiki_2);
        QVERIFY(same(built1, g.wheel.points));
        // Without a mate the second graph must keep its seeded point: building a single wheel
        // touches graph 1 alone.
        QVERIFY(same(built2, input.mate ? g.mateWheel->points : before2));
        QCOMPARE(f.List_Grafiki_1.at(0)->Формула, gear::formulaText(input));
        QCOMPARE(ui::find<QLineEdit>(f, "EditНазГрафФор")->text(),
                 QStringLiteral("Колесо m=2 z=%1").arg(input.wheel.z));
        if (input.mate)
            QCOMPARE(ui::find<QLineEdit>(f, "НазвГраф2")->text(), QStringLiteral("Колесо m=2 z=%1").arg(input.mate->z));
        auto* table = ui::find<QTableWidget>(f, "РазмерыКолеса");
        // A pair adds three rows to the twelve of a single wheel.
        QCOMPARE(table->rowCount(), input.mate ? 15 : 12);
        // The diameter is module times teeth: 2 × 20 gives "40,0000 мм" for the single wheel and 2
        // × 15 gives "30,0000 мм" for the pair.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("%1,0000 мм").arg(2 * input.wheel.z));
        // One expression picks a different row for each case. With 15 rows, 12 % 15 is 12, the
        // first row a pair adds, marked "aw"; with 12 rows, 12 % 12 is 0, the first row, marked
        // "d".
        QCOMPARE(table->item(12 % table->rowCount(), 1)->text(), input.mate ? QStringLiteral("aw") : QStringLiteral("d"));

        // Copied in full, for a spreadsheet: every digit of each value.
        ui::click(f, "КопироватьРазмеры");
        const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), table->rowCount());
        // FloatingPointShortest asks for as many digits as it takes to read the same double back.
        // The table shows four decimals, so text copied from its cells would fail here.
        QCOMPARE(copied[1], QStringLiteral("Основной диаметр\tdb\t%1\tмм")
                                .arg(QLocale().toString(g.dims.db, 'g', QLocale::FloatingPointShortest)));
        if (input.mate)
            QCOMPARE(copied[12], QStringLiteral("Межосевое расстояние\taw\t%1\tмм")
                                     .arg(QLocale().toString(g.pair->aw, 'g', QLocale::FloatingPointShortest)));

        // Both graphs may have changed, yet the stack grew by one: a single undo has to restore
        // the two lists together, and a single redo has to bring both back.
        QCOMPARE(f.history().stack().count(), steps + 1);
        f.history().undo();
        QVERIFY(same(points(f.List_Grafiki_1), before1));
        QVERIFY(same(points(f.List_Grafiki_2), before2));
        f.history().redo();
        QVERIFY(same(points(f.List_Grafiki_1), built1));
        QVERIFY(same(points(f.List_Grafiki_2), built2));
        verifySeriesMatchLists(f);
    }

    void refusedInputChangesNothing_data() {
        QTest::addColumn<gear::GearRecipe>("input");
        QTest::addColumn<QString>("box");
        // Starts from the recipe that the other test builds without complaint and changes one
        // number, so the refusal can be put down to the rounding.
        gear::GearRecipe large = recipe(20, 0);
        large.wheel.rho = 0.6;
        QTest::newRow("rounding too large") << large << "КоэфСкругления";
        // Both shifts are -0.7, -1.4 in all for 60 teeth together. The fault lies in the sum, and
        // the box expected to take the focus is the second wheel's shift, not the first's.
        QTest::newRow("no centre distance") << recipe(30, -0.7, gear::MateInput{30, -0.7}) << "СмещениеПрофиля2";
        QTest::newRow("pointed") << recipe(8, 0.6) << "СмещениеПрофиля";
    }
    void refusedInputChangesNothing() {
        QFETCH(gear::GearRecipe, input);
        QFETCH(QString, box);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        seed(f);
        // The same snapshot as in the successful build, here to show that a refusal leaves the
        // graphs and the stack alone.
        const auto before1 = points(f.List_Grafiki_1), before2 = points(f.List_Grafiki_2);
        const int steps = f.history().stack().count();
        fill(f, input);
        ui::click(f, "ПостроитьКолесо");
        // Exactly one message: a refusal is told once, with no second complaint after it.
        QCOMPARE(fx.seams->messages.size(), 1);
        // The message names the box by its caption, and the box has the focus to be changed.
        QVERIFY2(fx.seams->messages[0].contains(u'«'), qPrintable(fx.seams->messages[0]));
        // The box's name travels in the data as a QString, while the lookup takes a C string,
        // hence the conversion to UTF-8.
        QCOMPARE(QApplication::focusWidget(), ui::find<QWidget>(f, box.toUtf8().constData()));
        QCOMPARE(f.history().stack().count(), steps);
        QVERIFY(same(points(f.List_Grafiki_1), before1));
        QVERIFY(same(points(f.List_Grafiki_2), before2));
        // The window is new and nothing was built in it before, so a refused build has to leave
        // the size table empty.
        QCOMPARE(ui::find<QTableWidget>(f, "РазмерыКолеса")->rowCount(), 0);
    }

    // A number typed out of a box's range is named, as the other boxes name theirs, and nothing is
    // built.
    void aRefusedBoxIsNamed() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        seed(f);
        const auto before1 = points(f.List_Grafiki_1);
        const int steps = f.history().stack().count();
        auto* box = ui::find<QAbstractSpinBox>(f, "ЧислоЗубьев");
        // The number is typed by keys and not set from code, because Qt's spin boxes pull a value
        // given to setValue into their range, and the out-of-range text would never be there.
        box->setFocus();
        // Selects the old number first, so that the 5 replaces it. Otherwise the digit would join
        // the digits already in the box.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("5"));
        ui::click(f, "ПостроитьКолесо");
        QCOMPARE(fx.seams->messages.size(), 1);
        // The message has to quote the text as typed, «5», next to the caption of the box, and not
        // some value the box settled on afterwards.
        QVERIFY2(fx.seams->messages[0].contains(QStringLiteral("Число зубьев z")) &&
                     fx.seams->messages[0].contains(QStringLiteral("«5»")),
                 qPrintable(fx.seams->messages[0]));
        QCOMPARE(f.history().stack().count(), steps);
        QVERIFY(same(points(f.List_Grafiki_1), before1));
    }

    // Saved, the wheel keeps its inputs; loaded, they are back on the page.
    void savedWheelRefillsThePage() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The connection is made before the wheel is built, as the save and the later choice from
        // the list both work on the database.
        connectDb(fx);
        prepare(fx);
        const gear::GearRecipe input = recipe(15, 0.5, gear::MateInput{30, 0.2});
        fill(f, input);
        ui::click(f, "ПостроитьКолесо");
        ui::click(f, "MenuItem_save_formula_v_bd");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));

        // Overwrites the page with 40 teeth and a shift of -0.2, and clears the pair tick as this
        // recipe has no mate. The 15, the 0.5 and the tick found below can therefore come from the
        // loaded graph alone.
        fill(f, recipe(40, -0.2));
        // Leaves the gear page, so that the check after the load shows the load itself turned back
        // to it.
        ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentIndex(0);
        ui::choose(f, "ComboBoxГрафФормул", 0);
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentWidget(), ui::find<QWidget>(f, "ЗубчатоеКолесо"));
        QCOMPARE(ui::number(f, "ЧислоЗубьев"), 15.0);
        QCOMPARE(ui::number(f, "СмещениеПрофиля"), 0.5);
        QVERIFY(ui::find<QCheckBox>(f, "ПараЗацепления")->isChecked());
        QCOMPARE(ui::number(f, "ЧислоЗубьев2"), 30.0);
        QCOMPARE(ui::number(f, "СмещениеПрофиля2"), 0.2);
        QCOMPARE(ui::number(f, "ТочекНаБоковину"), 10.0);
    }

    // The circles follow the wheel they were drawn for and hide when its build is undone.
    void circlesFollowTheWheel() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        fill(f, recipe(20, 0));
        ui::find<QCheckBox>(f, "ОкружностиКолеса")->setChecked(true);
        ui::click(f, "ПостроитьКолесо");
        const auto& curves = f.history().document().analysisCurves();
        // Four circles for a single wheel. The index 2 used below relies on their order in this
        // list.
        QCOMPARE(curves.size(), std::size_t(4));
        for (const AnalysisCurve& c : curves) {
            QVERIFY(c.failure.isEmpty() && !c.shape.x.empty());
            QCOMPARE(c.style, Qt::DashLine);
        }
        // The distance of a circle's first point from the origin is its radius, as the wheel is
        // centred there. Two times 20 teeth gives a diameter of 40 and a radius of 20; the tooth
        // head adds 2, which makes 22.
        const double tip = std::hypot(curves[2].shape.x[0], curves[2].shape.y[0]);
        QCOMPARE(tip, 22.0);
        f.history().undo();
        // Gives work queued by the undo a chance to run before the curves are read. They are
        // fetched from the document again, and they count as hidden by carrying a failure text,
        // not by being removed.
        QCoreApplication::processEvents();
        for (const AnalysisCurve& c : f.history().document().analysisCurves())
            QVERIFY2(!c.failure.isEmpty(), "a circle shown over points that are no longer its wheel");
    }

    // A wheel is a drawing: a millimetre takes as many pixels across as up, whatever the window's
    // proportions, with the whole outline in sight and filling the plot one way.
    void wheelKeepsItsProportions_data() {
        QTest::addColumn<gear::GearRecipe>("input");
        QTest::addColumn<QSize>("size");
        // A round wheel in a low window is held by the height; the pair gets a square window
        // instead. Between them, a scale that merely copied the window's proportions would fail.
        QTest::newRow("wheel, low window") << recipe(20, 0) << QSize(1500, 480);
        QTest::newRow("pair, tall window") << recipe(15, 0.5, gear::MateInput{30, 0.2}) << QSize(1000, 1000);
    }
    void wheelKeepsItsProportions() {
        QFETCH(gear::GearRecipe, input);
        QFETCH(QSize, size);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The size is set before the build, since the scale under test is worked out for the plot
        // as it is then.
        f.resize(size);
        prepare(fx);
        fill(f, input);
        ui::click(f, "ПостроитьКолесо");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        auto* chart = ui::find<GrafikChart>(f, "Chart1");
        QRectF box;
        // Gathers the bounds of both graphs. QRectF leaves a rectangle of zero width and height
        // out of a union, so each point gets a side of 1e-9: enough to count, far too little to
        // matter for the ranges. The empty starting box is simply replaced by the first point.
        for (const PointList* l : {&f.List_Grafiki_1, &f.List_Grafiki_2})
            for (const QPointF& p : points(*l))
                box |= QRectF(p, QSizeF(1e-9, 1e-9));
        // As the user sees it, once the replots the build queued have laid the plot out.
        auto inSight = [&] {
            // Two rounds, because a replot handled in the first may queue another one. The lambda
            // is thus more than a test: calling it brings the axes up to date, so it goes ahead of
            // the checks that read scales and ranges.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QCPRange x = chart->xAxis->range(), y = chart->yAxis->range();
            return x.contains(box.left()) && x.contains(box.right()) && y.contains(box.top()) &&
                   y.contains(box.bottom());
        };
        auto across = [&] { return chart->xAxis->coordToPixel(1) - chart->xAxis->coordToPixel(0); };
        // Pixels count downwards while the axis counts upwards, so the operands are swapped
        // compared with across and both lengths come out positive.
        auto up = [&] { return chart->yAxis->coordToPixel(0) - chart->yAxis->coordToPixel(1); };
        // A wheel of tip radius 22 is 44 wide; 44 / 55 is 0.8, so the axis has to span less than
        // 55 to pass.
        auto fills = [&](double part, const QCPRange& r) { return part / r.size() > 0.8; };

        QVERIFY2(inSight(), "part of the outline out of sight");
        QVERIFY2(std::abs(across() / up() - 1) < 0.01,
                 qPrintable(QStringLiteral("%1 px/mm across, %2 up").arg(across()).arg(up())));
        // With equal scales a single direction can be the tight one, so either is enough here.
        // After "show all" the scales are free of each other and both directions must be filled.
        QVERIFY(fills(box.width(), chart->xAxis->range()) || fills(box.height(), chart->yAxis->range()));

        // "Show all" fits each axis to the graphs again; the way back is the drawing.
        ui::click(f, "ПоказатьВсё");
        QVERIFY2(inSight(), "part of the outline out of sight");
        QVERIFY(fills(box.width(), chart->xAxis->range()) && fills(box.height(), chart->yAxis->range()));
        // Undoes the zoom, not the build: the equal scales must come back with the earlier ranges.
        ui::click(f, "МасштабНазад");
        QVERIFY2(inSight(), "part of the outline out of sight");
        QVERIFY2(std::abs(across() / up() - 1) < 0.01,
                 qPrintable(QStringLiteral("%1 px/mm across, %2 up").arg(across()).arg(up())));
    }

    void dxfThroughTheMenu() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        prepare(fx);
        // Different tooth counts, 20 and 40, give the two graphs different names and so tell their
        // layers apart in the saved bytes.
        fill(f, recipe(20, 0, gear::MateInput{40, 0}));
        ui::click(f, "ПостроитьКолесо");
        const QString chosen = fx.dir.filePath(QStringLiteral("пара"));
        // The answer for one save dialog. The second click further down finds the queue empty,
        // which stands for a cancelled dialog. The name has no extension; the command has to add
        // ".dxf", as the path opened below shows.
        fx.seams->saveFiles << chosen;
        ui::click(f, "СохрВDXF");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join(u'\n')));
        QCOMPARE(fx.seams->saveRequests.size(), 1);
        QVERIFY(fx.seams->saveRequests[0].filter.contains(QStringLiteral("*.dxf")));
        QFile file(chosen + QStringLiteral(".dxf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(fx.seams->messages.last().contains(QStringLiteral("сохранён")));
        // Both wheels, each on a layer of its graph's name in the Cyrillic code page.
        QCOMPARE(bytes.count("LWPOLYLINE"), 2);
        // The graph is named "m=2 z=20", but the layer reads "m_2 z_20": the equals sign is
        // replaced for the layer name. In DXF the code 8 on its own line announces a layer name on
        // the next, so the search ties the name to that role and does not match it elsewhere.
        for (const QByteArray& layer : {QByteArray("\xCA\xEE\xEB\xE5\xF1\xEE m_2 z_20"),
                                       QByteArray("\xCA\xEE\xEB\xE5\xF1\xEE m_2 z_40")})
            QVERIFY(bytes.contains("\n  8\n" + layer + "\n"));

        // Cancelled, nothing is written.
        fx.seams->messages.clear();
        // The messages were emptied just before, so a "saved" text from the first export cannot be
        // mistaken for one of this click.
        ui::click(f, "СохрВDXF");
        QVERIFY(fx.seams->messages.isEmpty());
    }
};

QTEST_MAIN(WindowGearTest)
#include "tst_window_gear.moc"

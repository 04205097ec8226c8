// SPDX-License-Identifier: GPL-3.0-or-later
// The graph library window, driven through its object names with real clicks and keys.
#include "app/library/LibraryModel.h"
#include "app/library/LibraryWindow.h"
#include "db/sqlite/GraphLibrary.h"
#include "export/Thumbnail.h"
#include "support/DatabaseScenes.h"
#include "support/WindowDriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// One graph as a test wants it stored. The fields are filled by position in the brace lists below,
// so their order must stay. kind goes into НомерГрафика and runs from 1 to 3, and points is how
// many points store() makes up.
struct Saved {
    QString name;
    int kind;
    QString description;
    QString date;
    int points;
};

// Writes straight through the form's database, past the windows. An open library window or a
// filled name list therefore doesn't show the new graph until it is read again, as Library's
// constructor does with FillNameList and restoresFromTheCopy with refresh(). Returns the ID of the
// saved graph.
qint64 store(TForm_Glavn& f, const Saved& s) {
    MasterRow row;
    row.Name_Grafika = s.name;
    row.Dat = s.date;
    row.Opisanie = s.description;
    row.НомерГрафика = s.kind;
    std::vector<StoredPoint> points;
    // Point i lies at (i, i²/3) in a colour of its own: i = 3 gives (3, 3) and 0xFF2060A3. The
    // product is taken in double because i * i would overflow an int in the graph of 123456
    // points. With no points asked for, the graph is saved with an empty list.
    for (int i = 0; i < s.points; ++i)
        points.push_back({double(i), double(i) * i / 3.0, qint32(0xFF2060A0u + quint32(i))});
    return f.database().saveGraph(row, points);
}

// The graphs the search cases look through.
const QList<Saved> kSearched = {
    {QStringLiteral("Эвольвента R10"), 3, QStringLiteral("Зубчатое колесо\nвторая строка"),
     QStringLiteral("01.02.2024 10:00:00"), 4},
    {QStringLiteral("Ёлка"), 1, QStringLiteral("Новогодняя"), QStringLiteral("02.02.2024 10:00:00"), 3},
    {QStringLiteral("Синусоида"), 3, QStringLiteral("sin(x) на отрезке"),
     QStringLiteral("03.02.2024 10:00:00"), 5},
    {QStringLiteral("Парабола"), 2, QStringLiteral("ветви near вершины"),
     QStringLiteral("04.02.2024 10:00:00"), 2},
    {QStringLiteral("Смесь"), 1, QStringLiteral("sin OR эволюция"), QStringLiteral("05.02.2024 10:00:00"), 2},
};

// A connected main window with the given graphs saved and the library window open over it, plus
// the moves a user makes in it. The helpers go through real widgets found by object name, while
// idOf() and listNames() look past the library window, at the file and at the main window's lists,
// to check that all three agree.
struct Library {
    // Must be declared before f: members are initialised in this order, and f refers to the form
    // that fx owns.
    WindowFixture fx{true};
    TForm_Glavn& f = *fx.form;
    LibraryWindow* w = nullptr;
    QTableView* table = nullptr;

    // Connects first, since store() needs the open database, and opens the window last, so that
    // its first reading already finds the graphs.
    explicit Library(const QList<Saved>& graphs = kSearched) {
        connectDb(fx);
        for (const Saved& s : graphs)
            store(f, s);
        // store() goes past the main window, so its three name lists are filled here, one per
        // kind, before a test looks at them.
        for (int kind = 1; kind <= 3; ++kind)
            f.FillNameList(kind);
        open();
    }
    // A failed check leaves only this function with the failure recorded, and w or table then
    // stays null.
    void open() {
        ui::click(f, "ОткрытьБиблиотеку");
        w = f.findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(w);
        // Clicks are aimed by the cells' places on screen, so the window must be laid out and
        // shown before a test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        table = w->findChild<QTableView*>(QStringLiteral("СписокГрафиков"));
        QVERIFY(table);
    }
    // The thumbnails of the rows shown are stored from their own thread; a test that compares the
    // file's bytes waits until they are all there.
    void waitForThumbnails() {
        const GraphLibrary library(f.database());
        for (int r = 0; r < w->model()->rowCount(); ++r) {
            const qint64 id = w->model()->entryAt(r).ID;
            // Polls with the event loop running, so the storing can go on meanwhile, and fails
            // only when the time runs out.
            QTRY_VERIFY(!library.thumbnail(id).isEmpty());
        }
    }
    // The names are Cyrillic, hence UTF-8 rather than Latin-1. An absent widget gives a warning
    // with its name and a null pointer, and the caller decides whether to check it.
    template <class T> T* child(const char* name) const {
        T* c = w->findChild<T*>(QString::fromUtf8(name));
        if (!c) qWarning("no %s", name);
        return c;
    }
    // The display texts of one column from top to bottom. Only the rows the model has taken in so
    // far are there, which in a large library can be fewer than the file holds.
    QStringList column(int c = LibraryModel::Name) const {
        QStringList out;
        const QAbstractItemModel* m = table->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    // The first row with this name, or -1 when the list doesn't show it, for instance because a
    // search hides it.
    int rowOf(const QString& name) const { return int(column().indexOf(name)); }
    void clickRow(int row, Qt::KeyboardModifiers mods = {}) {
        // The click lands in the middle of the date cell, in viewport coordinates, so the row has
        // to be scrolled into view. With the Control modifier the row joins those already chosen
        // instead of replacing them.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, mods,
                          table->visualRect(table->model()->index(row, LibraryModel::Date)).center());
    }
    void choose(const QString& name) {
        const int row = rowOf(name);
        // Without this check an unknown name would become a click for row -1, and the test would
        // fail later for no visible reason.
        QVERIFY2(row >= 0, qPrintable(name));
        clickRow(row);
    }
    void press(const char* button) {
        auto* b = child<QPushButton>(button);
        QVERIFY(b);
        // A click on a disabled button is silently ignored, so the state is checked first and the
        // failure names the button.
        QVERIFY2(b->isEnabled(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types the text as a user would, replacing what was there. An empty text just clears the
    // field, which is how the tests bring the whole list back.
    void search(const QString& text) {
        auto* edit = child<QLineEdit>("ПоискГрафиков");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // QTest spells out only ASCII keys; a Cyrillic letter comes as a key with its text.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // Makes sure the field took in every key before the rows are judged: a dropped letter
        // would otherwise look like a wrong search result.
        QCOMPARE(edit->text(), text);
        // The search doesn't act on each key but waits on a timer. Callers read the rows right
        // after this, so the timer must have run out.
        QTRY_VERIFY(!w->ТаймерПоиска->isActive());
    }
    // Asks the database and not the list, so it also finds graphs hidden by a search or saved
    // behind the window's back. Returns 0 when no kind has a graph with exactly this name;
    // "Синусоида" doesn't match "Синусоида (копия)".
    qint64 idOf(const QString& name) const {
        for (int kind = 1; kind <= 3; ++kind)
            for (const NameEntry& e : fx.form->database().names(kind))
                if (e.name == name) return e.ID;
        return 0;
    }
    // The entries of the main window's list for one kind, in the order shown. Renaming, deleting
    // and restoring in the library have to reach these too.
    QStringList listNames(int kind) const {
        QStringList out;
        QComboBox* list = nameList(*fx.form, kind);
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    void noErrors() const { QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n'))); }
};

// Used where a test is about which graphs are shown and not their order. The order is by character
// code, so Ё (U+0401) comes before А (U+0410) and "Ёлка" before "Смесь". Expected lists compared
// with the result must be written in that same order.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Every pixel inside the frame is background.
bool blankInside(const QImage& image) {
    // The loops leave out the outermost pixel on each side, where the frame is. An image with no
    // inside, a null one included, counts as blank, so callers check isNull() first.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, y) != thumbnailBackground()) return false;
    return true;
}

// Where two pictures of one size first differ, or nothing when they are the same.
QString firstDifference(const QImage& a, const QImage& b) {
    // Both are brought to one format so that the colours compare as plain ARGB values. The loops
    // run over the size of the first picture, so callers compare the sizes before calling.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(col)
                    .arg(row)
                    .arg(x.pixel(col, row), 8, 16)
                    .arg(y.pixel(col, row), 8, 16);
    // An empty text stands for no difference, and the callers test it with isEmpty().
    return {};
}

} // namespace

// Each case builds its own fixture, so none depends on what another left behind. Dialogs are
// replaced by the fixture's seams: a test queues the answer or the typed text before the click
// that asks, then reads the recorded questions, messages and errors. Most changes are checked in
// several places: the library's rows, the main window's lists and the database itself.
class TestWindowLibrary : public QObject {
    Q_OBJECT

private slots:
    void opensFromTheMenuOnceConnected() {
        // The bare fixture is used instead of Library, because Library is already connected when
        // its constructor ends and the state before that matters here.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        QAction* open = f.findChild<QAction*>(QStringLiteral("ОткрытьБиблиотеку"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Библиотека графиков…"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QVERIFY(ui::find<QMenu>(f, "MenuItem_DB")->actions().contains(open));
        QVERIFY(!open->isEnabled());
        connectDb(fx);
        QVERIFY(open->isEnabled());
        store(f, kSearched[0]);
        // A shortcut is only delivered in the active window, so the main window has to be active
        // before Ctrl+O is sent.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
        auto* w = f.findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Библиотека графиков"));
        auto* table = w->findChild<QTableView*>(QStringLiteral("СписокГрафиков"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, LibraryModel::Kind).data().toString(), QStringLiteral("Формула"));
        // The saved description has two lines, "Зубчатое колесо" and "вторая строка"; the column
        // shows the first alone.
        QCOMPARE(table->model()->index(0, LibraryModel::Description).data().toString(),
                 QStringLiteral("Зубчатое колесо"));
        QCOMPARE(table->model()->index(0, LibraryModel::Points).data().toString(), QStringLiteral("4"));
        QVERIFY(fx.seams->errors.isEmpty());
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // What a search should show when its text holds no word to look for, such as a lone quote,
        // bracket or star: the whole list, not an empty one or an error.
        const QStringList all =
            sorted({QStringLiteral("Эвольвента R10"), QStringLiteral("Ёлка"), QStringLiteral("Синусоида"),
                    QStringLiteral("Парабола"), QStringLiteral("Смесь")});
        // The prefix hits both a name and a description: "Эвольвента R10" by its name, "Смесь" by
        // the word "эволюция" in its description.
        QTest::newRow("word prefix") << QStringLiteral("эвол")
                                     << QStringList{QStringLiteral("Смесь"),
                                                    QStringLiteral("Эвольвента R10")};
        // The longer text tells the two apart: "эволюция" doesn't begin with "эвольвента".
        QTest::newRow("whole name") << QStringLiteral("Эвольвента")
                                    << QStringList{QStringLiteral("Эвольвента R10")};
        QTest::newRow("capital Ё") << QStringLiteral("ЁЛКА") << QStringList{QStringLiteral("Ёлка")};
        QTest::newRow("е for ё") << QStringLiteral("елка") << QStringList{QStringLiteral("Ёлка")};
        QTest::newRow("description word")
            << QStringLiteral("колесо") << QStringList{QStringLiteral("Эвольвента R10")};
        QTest::newRow("second word of the name")
            << QStringLiteral("r10") << QStringList{QStringLiteral("Эвольвента R10")};
        // The words come from different fields, "колесо" from the description and "эвол" from the
        // name, and in the other order than the graph has them. "Смесь" matches only "эвол" and
        // stays out.
        QTest::newRow("two words, both needed")
            << QStringLiteral("колесо эвол") << QStringList{QStringLiteral("Эвольвента R10")};
        QTest::newRow("no such word") << QStringLiteral("гипербола") << QStringList{};
        QTest::newRow("quote alone") << QStringLiteral("\"") << all;
        QTest::newRow("quoted word") << QStringLiteral("\"елка") << QStringList{QStringLiteral("Ёлка")};
        QTest::newRow("brackets") << QStringLiteral("(колесо)")
                                  << QStringList{QStringLiteral("Эвольвента R10")};
        QTest::newRow("bracket alone") << QStringLiteral("(") << all;
        QTest::newRow("star") << QStringLiteral("*") << all;
        QTest::newRow("star after a word")
            << QStringLiteral("парабол*") << QStringList{QStringLiteral("Парабола")};
        // NEAR and OR are operators in SQLite's full-text queries. Typed by a user they have to be
        // plain words, and "near" stands in the description of "Парабола".
        QTest::newRow("NEAR as a word") << QStringLiteral("NEAR") << QStringList{QStringLiteral("Парабола")};
        // As three words that must all be present, this fits only "sin OR эволюция". Taken as an
        // operator, OR would also bring in "Синусоида" for sin and "Эвольвента R10" for эвол.
        QTest::newRow("OR as a word")
            << QStringLiteral("sin OR эвол") << QStringList{QStringLiteral("Смесь")};
        // Long enough to strain the query, yet below QLineEdit's default limit of 32767
        // characters, so the field keeps the whole text and the check in the search helper holds.
        QTest::newRow("10 000 letters") << QString(10000, QChar(u'я')) << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Library lib;
        lib.search(text);
        // Only the result is sorted; the expected list is compared as written in the data rows.
        QCOMPARE(sorted(lib.column()), found);
        lib.noErrors();
        // Odd input must not raise a message either, so the user can go on typing undisturbed.
        QVERIFY2(lib.fx.seams->messages.isEmpty(), qPrintable(lib.fx.seams->messages.join('\n')));
        // Emptied again, the search shows every graph.
        lib.search(QString());
        QCOMPARE(lib.column().size(), kSearched.size());
    }

    // The count under the list and the table's rows follow the search, also when a search fills
    // a list another search had emptied.
    void countFollowsTheList() {
        Library lib;
        const auto* count = lib.child<QLabel>("ЧислоГрафиков");
        QVERIFY(count);
        // Three counts that are kept separately have to agree: the label's text, the sections the
        // view has laid out, and the rows of the model. If the view missed a change of the model,
        // the header's count would give it away.
        const auto shows = [&](qsizetype n) {
            return count->text() == QStringLiteral("Графиков: %1").arg(n) &&
                   lib.table->verticalHeader()->count() == n && lib.column().size() == n;
        };
        QVERIFY2(shows(kSearched.size()), qPrintable(count->text()));
        lib.search(QStringLiteral("нигде"));
        QVERIFY2(shows(0), qPrintable(count->text()));
        lib.search(QStringLiteral("эвол"));
        QVERIFY2(shows(2), qPrintable(count->text()));
        // The step from an empty list to a full one is the one under test here, after the step
        // from empty to two rows above.
        lib.search(QStringLiteral("нигде"));
        lib.search(QString());
        QVERIFY2(shows(kSearched.size()), qPrintable(count->text()));
        // A click that selects a row shows that the rows aren't merely counted but can be used
        // again.
        lib.clickRow(1);
        QVERIFY(lib.child<QPushButton>("ОткрытьВГрафик1")->isEnabled());
    }

    void kindFilter_data() {
        // downs is how often Down is pressed from "Все виды" at the top of the box, which comes to
        // the kind's number: one press for graph 1, three for the formula.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("graph 1") << 1 << QStringLiteral("График 1")
                                 << QStringList{QStringLiteral("Ёлка"), QStringLiteral("Смесь")};
        QTest::newRow("graph 2") << 2 << QStringLiteral("График 2")
                                 << QStringList{QStringLiteral("Парабола")};
        QTest::newRow("formula") << 3 << QStringLiteral("Формула")
                                 << QStringList{QStringLiteral("Синусоида"),
                                                QStringLiteral("Эвольвента R10")};
    }
    void kindFilter() {
        QFETCH(int, downs);
        QFETCH(QString, shown);
        QFETCH(QStringList, found);
        Library lib;
        auto* kinds = lib.child<QComboBox>("ВидГрафиков");
        QCOMPARE(kinds->currentText(), QStringLiteral("Все виды"));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        QCOMPARE(kinds->currentText(), shown);
        QCOMPARE(sorted(lib.column()), found);
        // With a search, both hold.
        lib.search(QStringLiteral("sin"));
        // The graphs of the chosen kind that also match "sin": "Смесь" and "Синусоида" have it in
        // their descriptions. For graph 2 nothing is left. Picking from found keeps the sorted
        // order the comparison needs.
        QStringList both;
        for (const QString& name : found)
            if (name == QStringLiteral("Смесь") || name == QStringLiteral("Синусоида")) both << name;
        QCOMPARE(sorted(lib.column()), both);
        lib.noErrors();
    }

    void sortByColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        // Saved so that no column's order is the order of saving.
        QTest::newRow("name") << int(LibraryModel::Name)
                              << QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета"),
                                             QStringLiteral("Гамма")};
        // By kind number, 1, 2, 3, whatever the names are.
        QTest::newRow("kind") << int(LibraryModel::Kind)
                              << QStringList{QStringLiteral("Бета"), QStringLiteral("Гамма"),
                                             QStringLiteral("Альфа")};
        QTest::newRow("date") << int(LibraryModel::Date)
                              << QStringList{QStringLiteral("Гамма"), QStringLiteral("Альфа"),
                                             QStringLiteral("Бета")};
        QTest::newRow("description") << int(LibraryModel::Description)
                                     << QStringList{QStringLiteral("Альфа"), QStringLiteral("Гамма"),
                                                    QStringLiteral("Бета")};
        // Numbers, not texts: 10 after 9.
        QTest::newRow("points") << int(LibraryModel::Points)
                                << QStringList{QStringLiteral("Гамма"), QStringLiteral("Бета"),
                                               QStringLiteral("Альфа")};
    }
    void sortByColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        // No two graphs share a value in a column, so each order is unambiguous and the descending
        // one is exactly the ascending one reversed. Compared as texts, the points 9, 10 and 2
        // would put 10 first.
        Library lib({
            {QStringLiteral("Бета"), 1, QStringLiteral("ящик"), QStringLiteral("12.03.2024 08:00:00"), 9},
            {QStringLiteral("Альфа"), 3, QStringLiteral("арка"), QStringLiteral("11.03.2024 08:00:00"), 10},
            {QStringLiteral("Гамма"), 2, QStringLiteral("вал"), QStringLiteral("10.03.2024 08:00:00"), 2},
        });
        QHeaderView* header = lib.table->horizontalHeader();
        // Aims at the middle of the section, away from its edges, where a press would grab the
        // handle for resizing. The position is in viewport coordinates, as the click needs.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        // A column first clicked sorts ascending; the date starts sorted, so it turns first.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        if (column == LibraryModel::Date) QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(lib.column(), ascending);
        // One more click on the column already sorted turns its order round.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(lib.column(), descending);
        lib.noErrors();
    }

    void opensIntoASlot_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        // The kind of the slot the button opens into, which in half of these rows isn't the kind
        // of the graph itself.
        QTest::addColumn<int>("slotKind");
        QTest::newRow("graph 1 into graph 1")
            << QStringLiteral("Ёлка") << QStringLiteral("ОткрытьВГрафик1") << 1;
        QTest::newRow("graph 2 into graph 1")
            << QStringLiteral("Парабола") << QStringLiteral("ОткрытьВГрафик1") << 1;
        QTest::newRow("graph 2 into graph 2")
            << QStringLiteral("Парабола") << QStringLiteral("ОткрытьВГрафик2") << 2;
        QTest::newRow("formula into graph 2")
            << QStringLiteral("Синусоида") << QStringLiteral("ОткрытьВГрафик2") << 2;
        QTest::newRow("formula into formula")
            << QStringLiteral("Синусоида") << QStringLiteral("ОткрытьВФормулу") << 3;
        QTest::newRow("graph 1 into formula")
            << QStringLiteral("Ёлка") << QStringLiteral("ОткрытьВФормулу") << 3;
    }
    void opensIntoASlot() {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(int, slotKind);
        Library lib;
        TForm_Glavn& f = lib.f;
        const GraphSlot slot = slotOfKind(slotKind);
        // Something on screen first, for the undo to bring back.
        makeGraph(f, slotKind, QStringLiteral("прежний"), ramp(6));
        const QList<double> before = listXs(f.document().list(slot));
        // Counted after the earlier graph is made, so that only what opening adds is measured.
        const int steps = f.history().stack().count();

        lib.choose(name);
        lib.press(button.toUtf8().constData());
        lib.noErrors();
        const qint64 id = lib.idOf(name);
        MasterRow row;
        QVERIFY(f.database().master(id, &row));
        // Read by the graph's own kind and not the slot's: "Синусоида" opened into graph 2 still
        // has its points stored under kind 3.
        const std::vector<StoredPoint> stored = f.database().loadPoints(row.НомерГрафика, id);
        const PointList& shown = f.document().list(slot);
        // The counts are compared first, because the loop uses the same index for both lists.
        QCOMPARE(shown.count(), int(stored.size()));
        for (int i = 0; i < shown.count(); ++i) {
            QCOMPARE(shown.at(i)->Koordin_X, stored[std::size_t(i)].Koordin_X);
            QCOMPARE(shown.at(i)->Cvet, stored[std::size_t(i)].Cvet);
        }
        // Opening is one step in the history, however many points it replaces, so one undo is
        // enough below.
        QCOMPARE(f.history().stack().count(), steps + 1);
        // Chosen in the slot's list when the graph is of its kind; no other entry is chosen.
        QComboBox* list = nameList(f, slotKind);
        if (row.НомерГрафика == slotKind)
            QCOMPARE(list->currentData().toLongLong(), id);
        else
            QCOMPARE(list->currentIndex(), -1);
        // The slot remembers which stored graph it came from, also when the kinds differ and its
        // list can't show it.
        QCOMPARE(f.loadedGraph(slotKind).master.ID, id);
        verifySeriesMatchLists(f);

        // The single undo has to bring back the X values of the ramp that was there before.
        f.history().undo();
        QCOMPARE(listXs(f.document().list(slot)), before);
    }

    void renames() {
        Library lib;
        lib.choose(QStringLiteral("Ёлка"));
        // Queued before the press, since the press runs the whole dialog before it returns.
        lib.fx.seams->typedTexts << QStringLiteral("Ель зимняя");
        lib.press("ПереименоватьГрафик");
        lib.noErrors();
        // The dialog opened with the current name in it, ready to be changed.
        QCOMPARE(lib.fx.seams->textInitials, QStringList{QStringLiteral("Ёлка")});
        QVERIFY(lib.column().contains(QStringLiteral("Ель зимняя")));
        QVERIFY(!lib.column().contains(QStringLiteral("Ёлка")));
        // The main window's list for the kind follows at once, with the old name gone rather than
        // kept beside the new.
        QVERIFY(lib.listNames(1).contains(QStringLiteral("Ель зимняя")));
        QVERIFY(!lib.listNames(1).contains(QStringLiteral("Ёлка")));
        // The new name is found by the search.
        lib.search(QStringLiteral("зимн"));
        QCOMPARE(lib.column(), QStringList{QStringLiteral("Ель зимняя")});
    }

    void renameRefused_data() {
        QTest::addColumn<QString>("typed");
        // A piece of the text the user must be told, not the whole of it: for a name too long it
        // is the limit, written as a number.
        QTest::addColumn<QString>("said");
        QTest::newRow("empty") << QString("") << QStringLiteral("пуст");
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("пуст");
        QTest::newRow("100 000 letters")
            << QString(100000, QChar(u'ж')) << QString::number(libraryRules::kMaxNameLength);
    }
    void renameRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        Library lib;
        // Thumbnails are written into the same file. One stored after the first hash would change
        // the bytes and look like a write by the refused rename.
        lib.waitForThumbnails();
        const QByteArray file = fileHash(dbFile(lib.fx));
        lib.choose(QStringLiteral("Ёлка"));
        lib.fx.seams->typedTexts << typed;
        lib.press("ПереименоватьГрафик");
        // Exactly one notice, and either kind will do. Joining the two lists afterwards finds its
        // text wherever it was recorded.
        QCOMPARE(lib.fx.seams->messages.size() + lib.fx.seams->errors.size(), 1);
        const QString text = (lib.fx.seams->messages + lib.fx.seams->errors).front();
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY(lib.column().contains(QStringLiteral("Ёлка")));
        QCOMPARE(fileHash(dbFile(lib.fx)), file);
    }

    void renameOfAGraphDeletedElsewhere() {
        Library lib;
        lib.choose(QStringLiteral("Ёлка"));
        {
            // A second connection under its own name plays another program. The block ends before
            // the rename, so its object is gone by then, and nothing has told the window that the
            // row it still shows is no longer in the file.
            GraphDatabase other(QStringLiteral("другая программа"));
            other.open(dbFile(lib.fx));
            QVERIFY(other.deleteGraph(lib.idOf(QStringLiteral("Ёлка"))));
        }
        lib.fx.seams->typedTexts << QStringLiteral("Ель");
        lib.press("ПереименоватьГрафик");
        QCOMPARE(lib.fx.seams->errors.size(), 1);
        QVERIFY2(!lib.fx.seams->errors.front().isEmpty(), "no text");
        // The lists show what the file currently holds.
        QVERIFY(!lib.column().contains(QStringLiteral("Ёлка")));
        QVERIFY(!lib.column().contains(QStringLiteral("Ель")));
        QVERIFY(!lib.listNames(1).contains(QStringLiteral("Ёлка")));
        // The one deleted graph is missing and no other: the failed rename neither brought it back
        // nor took a neighbour with it.
        QCOMPARE(lib.column().size(), kSearched.size() - 1);
    }

    void editsTheDescription() {
        Library lib;
        lib.choose(QStringLiteral("Эвольвента R10"));
        lib.fx.seams->typedTexts << QStringLiteral("Шестерня модуль 2\nещё строка");
        lib.press("ИзменитьОписание");
        lib.noErrors();
        // The dialog gets the whole stored description with both lines, not the shortened text of
        // the column. Otherwise saving would lose the second line.
        QCOMPARE(lib.fx.seams->textInitials, QStringList{QStringLiteral("Зубчатое колесо\nвторая строка")});
        const int row = lib.rowOf(QStringLiteral("Эвольвента R10"));
        // The list shows the first line only, while the database check below finds both.
        QCOMPARE(lib.column(LibraryModel::Description).at(row), QStringLiteral("Шестерня модуль 2"));
        MasterRow master;
        QVERIFY(lib.f.database().master(lib.idOf(QStringLiteral("Эвольвента R10")), &master));
        QCOMPARE(master.Opisanie, QStringLiteral("Шестерня модуль 2\nещё строка"));
        lib.search(QStringLiteral("шестерня"));
        QCOMPARE(lib.column(), QStringList{QStringLiteral("Эвольвента R10")});
        // The old word must be gone from what the search looks through; adding the new words isn't
        // enough.
        lib.search(QStringLiteral("колесо"));
        QCOMPARE(lib.column(), QStringList{});
        // Cancelled, nothing changes.
        lib.search(QString());
        lib.choose(QStringLiteral("Эвольвента R10"));
        // No text is queued this time, which stands for closing the dialog without an answer.
        lib.press("ИзменитьОписание");
        QVERIFY(lib.f.database().master(lib.idOf(QStringLiteral("Эвольвента R10")), &master));
        QCOMPARE(master.Opisanie, QStringLiteral("Шестерня модуль 2\nещё строка"));
    }

    void duplicates() {
        Library lib;
        lib.choose(QStringLiteral("Синусоида"));
        lib.press("ДублироватьГрафик");
        lib.noErrors();
        const QString copy = QStringLiteral("Синусоида (копия)");
        QCOMPARE(lib.column().size(), kSearched.size() + 1);
        // Two different graphs must exist afterwards. A zero for the copy would mean it never
        // reached the file, and equal IDs that the original was merely found again.
        const qint64 original = lib.idOf(QStringLiteral("Синусоида")), twin = lib.idOf(copy);
        QVERIFY(twin != 0 && twin != original);
        QCOMPARE(lib.column(LibraryModel::Points).at(lib.rowOf(copy)), QStringLiteral("5"));
        QVERIFY(lib.listNames(3).contains(copy));
        const auto a = lib.f.database().loadPoints(3, original), b = lib.f.database().loadPoints(3, twin);
        // Checked before the loop, which indexes both by the size of the original.
        QCOMPARE(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            QCOMPARE(b[i].Koordin_Y, a[i].Koordin_Y);
    }

    void deletesOne_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deletesOne() {
        QFETCH(bool, yes);
        Library lib;
        TForm_Glavn& f = lib.f;
        // On screen first: the curve stays after the delete, only its place in the file goes.
        lib.choose(QStringLiteral("Ёлка"));
        lib.press("ОткрытьВГрафик1");
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        QVERIFY(f.loadedGraph(1).loaded);
        // Both answers run through the same checks, with !yes as the expected value where the
        // graph should remain only after a no.
        lib.fx.seams->answers << yes;
        lib.press("УдалитьИзБиблиотеки");
        // The question names the graph with its date, so that two graphs of one name can be told
        // apart.
        QCOMPARE(lib.fx.seams->questions,
                 QStringList{QStringLiteral("Удалить график «Ёлка» от 02.02.2024 10:00:00 из базы?")});
        lib.noErrors();
        QCOMPARE(lib.column().contains(QStringLiteral("Ёлка")), !yes);
        QCOMPARE(lib.listNames(1).contains(QStringLiteral("Ёлка")), !yes);
        QCOMPARE(lib.idOf(QStringLiteral("Ёлка")) != 0, !yes);
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        // After a yes the curve's three points stay, but the slot no longer counts as loaded from
        // the file, since the graph it pointed to is gone.
        QCOMPARE(f.loadedGraph(1).loaded, !yes);
        verifySeriesMatchLists(f);
    }

    void deletesSeveralAtOnce() {
        Library lib;
        lib.choose(QStringLiteral("Ёлка"));
        // Control adds to the choice. Plain clicks would leave just the last graph chosen, and the
        // question would be about one.
        lib.clickRow(lib.rowOf(QStringLiteral("Парабола")), Qt::ControlModifier);
        lib.clickRow(lib.rowOf(QStringLiteral("Смесь")), Qt::ControlModifier);
        // No answer is queued here, and the checks below expect the deletion to go ahead. One
        // question covers all three graphs.
        lib.press("УдалитьИзБиблиотеки");
        QCOMPARE(lib.fx.seams->questions,
                 QStringList{QStringLiteral("Удалить выбранные графики (3) из базы?")});
        lib.noErrors();
        QCOMPARE(sorted(lib.column()),
                 sorted({QStringLiteral("Эвольвента R10"), QStringLiteral("Синусоида")}));
        // Both graphs of kind 1 and the single one of kind 2 were chosen, so these two lists end
        // up empty.
        QCOMPARE(lib.listNames(1), QStringList{});
        QCOMPARE(lib.listNames(2), QStringList{});
    }

    void gridSharesTheChoice() {
        Library lib;
        auto* tiles = lib.child<QToolButton>("ВидБиблиотеки");
        auto* grid = lib.child<QListView>("СеткаГрафиков");
        // The button names the view it leads to: in the table it offers the tiles.
        QCOMPARE(tiles->text(), QStringLiteral("Плитки"));
        QVERIFY(lib.table->isVisible() && !grid->isVisible());
        QTest::mouseClick(tiles, Qt::LeftButton);
        QVERIFY(grid->isVisible() && !lib.table->isVisible());
        QCOMPARE(grid->viewMode(), QListView::IconMode);
        const int row = lib.rowOf(QStringLiteral("Парабола"));
        // The row number found through the table is used for the tile as well, so both views have
        // to show the graphs in the same order.
        const QModelIndex tile = grid->model()->index(row, LibraryModel::Name);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tile).center());
        lib.press("ОткрытьВГрафик2");
        lib.noErrors();
        // The button acts on the choice made in the grid, though the table was never clicked.
        QCOMPARE(lib.f.loadedGraph(2).master.Name_Grafika, QStringLiteral("Парабола"));
        QTest::mouseClick(tiles, Qt::LeftButton);
        QVERIFY(lib.table->isVisible());
        // The tile stands for the name cell alone, so the choice may reach the table as that cell
        // or as the whole row. Either counts as the graph being chosen.
        QVERIFY(lib.table->selectionModel()->isRowSelected(row, {}) ||
                lib.table->selectionModel()->isSelected(lib.table->model()->index(row, LibraryModel::Name)));
    }

    // Opening reads the rows on screen, not the whole file; scrolling reads where it goes.
    void readsOnlyTheRowsShown() {
        QList<Saved> many;
        // Three full pages and one row more, so the last graph lies alone on a fourth page. Its
        // kind is 1, as its index is a multiple of three.
        for (int i = 0; i < 3 * LibraryModel::kPageSize + 1; ++i)
            many.append({QStringLiteral("Кривая %1").arg(i, 4, 10, QChar(u'0')), 1 + i % 3, QString(),
                         QStringLiteral("01.01.2024 00:00:00"), 1});
        Library lib(many);
        const LibraryModel* model = lib.w->model();
        // The number of rows is known in full although few of them have been read.
        QCOMPARE(lib.table->model()->rowCount(), many.size());
        // Lets the pending painting run, since it is painting that asks for rows. Without it the
        // count could be low merely because nothing had been drawn yet.
        QCoreApplication::processEvents();
        QVERIFY2(model->pagesRead() <= 2, qPrintable(QString::number(model->pagesRead())));
        QTest::mouseClick(lib.child<QToolButton>("ВидБиблиотеки"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY2(model->pagesRead() <= 2, qPrintable(QString::number(model->pagesRead())));
        QTest::mouseClick(lib.child<QToolButton>("ВидБиблиотеки"), Qt::LeftButton);
        lib.clickRow(0);
        // Jumps to the last cell without passing over the rows between, which should therefore
        // cost no reading.
        QTest::keyClick(lib.table, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        lib.clickRow(int(many.size()) - 1);
        // The count goes on from the opening, so the jump and the click at the end have at most
        // two reads beyond the earlier limit.
        QVERIFY2(model->pagesRead() <= 4, qPrintable(QString::number(model->pagesRead())));
        lib.press("ОткрытьВГрафик1");
        lib.noErrors();
        QCOMPARE(lib.f.loadedGraph(1).master.Name_Grafika,
                 lib.table->model()->index(int(many.size()) - 1, LibraryModel::Name).data().toString());
    }

    // A large library reaches the list in batches as it is scrolled to its end; the count shows
    // every graph from the start, and reading the list again keeps the rows scrolled to.
    void largeLibraryComesInBatches() {
        QList<Saved> many;
        for (int i = 0; i < 151; ++i)
            many.append({QStringLiteral("Кривая %1").arg(i, 4, 10, QChar(u'0')), 1, QString(),
                         QStringLiteral("01.01.2024 00:00:00"), 1});
        Library lib(many);
        LibraryModel* model = lib.w->model();
        // A small batch makes 151 graphs arrive as 60, 120 and then 151 rows. The filter is
        // applied again because the list was already read with the former size.
        model->setBatchRows(60);
        lib.w->applyFilter();
        QCOMPARE(model->rowCount(), 60);
        // The label tells how many graphs match, not how many rows have arrived.
        QCOMPARE(lib.child<QLabel>("ЧислоГрафиков")->text(), QStringLiteral("Графиков: 151"));
        lib.clickRow(0);
        // Ctrl+End reaches the last row present at the time, and more rows come in once it is
        // there: row 59, then 119, then 150. The limit of five presses ends the loop should the
        // rows stop coming.
        for (int presses = 0; presses < 5 && lib.table->currentIndex().row() != 150; ++presses) {
            QTest::keyClick(lib.table, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        QCOMPARE(model->rowCount(), 151);
        QCOMPARE(lib.table->currentIndex().row(), 150);
        QCOMPARE(lib.table->currentIndex().siblingAtColumn(LibraryModel::Name).data().toString(),
                 QStringLiteral("Кривая 0150"));
        lib.clickRow(150);
        // Reading again must not fall back to the first 60 rows, or the chosen row 150 would
        // vanish from under the user.
        lib.w->refresh();
        QCOMPARE(model->rowCount(), 151);
        QVERIFY(lib.table->selectionModel()->isRowSelected(150, {}));
        lib.search(QStringLiteral("0007"));
        QCOMPARE(lib.column(), QStringList{QStringLiteral("Кривая 0007")});
        lib.search(QString());
        // A changed search, unlike a refresh, starts over with the first batch, while the label
        // again counts all 151.
        QCOMPARE(model->rowCount(), 60);
        QCOMPARE(lib.child<QLabel>("ЧислоГрафиков")->text(), QStringLiteral("Графиков: 151"));
        lib.noErrors();
    }

    // The table paints its plain cells and its grid itself; chosen or not, with thumbnails or
    // without, long texts cut short, it looks as the style's own painting of the same rows.
    void rowsLookAsTheStyleDrawsThem_data() {
        // Row numbers in the list of six graphs, the five common ones and a long one, so 5 is the
        // last.
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<bool>("styleSheet");
        QTest::newRow("none chosen") << QList<int>{} << false << true;
        QTest::newRow("one chosen") << QList<int>{1} << false << true;
        QTest::newRow("several chosen") << QList<int>{0, 2, 5} << false << true;
        QTest::newRow("thumbnails") << QList<int>{} << true << true;
        QTest::newRow("thumbnails, one chosen") << QList<int>{3} << true << true;
        QTest::newRow("plain style") << QList<int>{} << false << false;
        QTest::newRow("plain style, one chosen") << QList<int>{4} << false << false;
    }
    void rowsLookAsTheStyleDrawsThem() {
        QFETCH(const QList<int>, chosen);
        QFETCH(const bool, thumbnails);
        QFETCH(const bool, styleSheet);
        QList<Saved> graphs = kSearched;
        const QString longText =
            QStringLiteral("Очень длинное название графика, которое не помещается в столбец");
        graphs.append({longText, 2, longText + longText, QStringLiteral("06.02.2024 10:00:00"), 123456});
        Library lib(graphs);
        // The main window's style sheet reaches the library window; without it the plain style paints.
        if (!styleSheet) lib.f.setStyleSheet(QString());
        // Makes sure the row tests the style it claims to, since the two pictures would agree in
        // either style.
        QCOMPARE(lib.table->style()->inherits("QStyleSheetStyle"), styleSheet);
        LibraryModel* model = lib.w->model();
        if (thumbnails) {
            // Two waits: the thumbnails are first stored in the file, and then the model has to
            // have them in hand before the pictures are taken.
            lib.waitForThumbnails();
            for (int r = 0; r < model->rowCount(); ++r)
                QTRY_VERIFY(model->hasThumbnail(model->entryAt(r).ID));
        } else {
            // The file is let go before the thumbnails are forgotten, so that none comes back
            // between the two pictures and makes them differ.
            lib.w->detachFile();
            model->forgetThumbnails();
        }
        for (int row : chosen)
            lib.table->selectionModel()->select(model->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Gives one cell the focus without touching the selection, so the focus mark is compared
        // too. NoUpdate keeps the chosen rows as they are.
        if (!chosen.isEmpty())
            lib.table->selectionModel()->setCurrentIndex(model->index(chosen.last(), LibraryModel::Kind),
                                                         QItemSelectionModel::NoUpdate);
        // Selected rows can look different without focus, so it is given once and holds for both
        // pictures.
        lib.table->setFocus();
        QVERIFY(!lib.table->showGrid());
        // Taken first, with the window's own delegate and the view's grid off, since the lines are
        // then drawn by that delegate.
        const QImage ours = lib.table->viewport()->grab().toImage();
        // The same table now paints with Qt's standard delegate and its own grid. Nothing else
        // changes, so a differing pixel comes from the painting. The table is the parent and
        // deletes the delegate.
        lib.table->setItemDelegate(new QStyledItemDelegate(lib.table));
        lib.table->setShowGrid(true);
        const QImage styles = lib.table->viewport()->grab().toImage();
        QVERIFY2(ours.size() == styles.size(), "sizes differ");
        const QString diff = firstDifference(ours, styles);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The scroll bar's groove is drawn from a kept picture. After the window's colours or size
    // change, it must still look as the style paints it, not as it is first kept.
    void scrollBarLooksAsTheStyleDrawsIt_data() {
        QTest::addColumn<bool>("styleSheet");
        // What happens between the first and the second picture: nothing when empty, otherwise new
        // colours, a taller window or the loss of activity.
        QTest::addColumn<QString>("change");
        QTest::newRow("as opened") << true << QString();
        QTest::newRow("plain style") << false << QString();
        QTest::newRow("other colours") << true << QStringLiteral("palette");
        QTest::newRow("plain style, other colours") << false << QStringLiteral("palette");
        QTest::newRow("taller window") << true << QStringLiteral("size");
        QTest::newRow("window in the background") << false << QStringLiteral("inactive");
    }
    void scrollBarLooksAsTheStyleDrawsIt() {
        QFETCH(const bool, styleSheet);
        QFETCH(const QString, change);
        QList<Saved> graphs;
        // Forty rows are too many for the window, so the scroll bar has to appear.
        for (int i = 0; i < 40; ++i)
            graphs.append({QStringLiteral("График %1").arg(i), 1 + i % 3, QString(),
                           QStringLiteral("01.03.2024 10:%1:00").arg(i, 2, 10, QLatin1Char('0')), 2});
        Library lib(graphs);
        if (!styleSheet) lib.f.setStyleSheet(QString());
        lib.w->detachFile();
        QScrollBar* bar = lib.table->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        if (change == QStringLiteral("inactive")) {
            // Set beforehand, so only the window's state differs between the two pictures.
            QPalette colours = bar->palette();
            // Only the inactive colour is changed, so the bar is sure to look different once the
            // window loses its activity, even in a style whose two states look alike.
            colours.setColor(QPalette::Inactive, QPalette::Button, QColor(90, 90, 200));
            bar->setPalette(colours);
            QTRY_VERIFY(lib.w->isActiveWindow());
        }
        const QImage before = bar->grab().toImage(); // keeps the groove as first drawn
        QPalette colours = bar->palette();
        if (change == QStringLiteral("palette")) {
            colours.setColor(QPalette::Button, QColor(200, 40, 40));
            colours.setColor(QPalette::Window, QColor(20, 120, 60));
            bar->setPalette(colours);
        } else if (change == QStringLiteral("size")) {
            lib.w->resize(lib.w->width(), lib.w->height() + 150);
        } else if (change == QStringLiteral("inactive")) {
            QApplication::setActiveWindow(&lib.f);
            QTRY_VERIFY(!lib.w->isActiveWindow());
        }
        QTRY_VERIFY(bar->isVisible());
        const QImage ours = bar->grab().toImage();
        // Otherwise the row would not show that a kept groove is drawn again.
        if (!change.isEmpty()) QVERIFY2(ours != before, "the change did not change the scroll bar");
        // The attribute is set on a widget that was given a style of its own, so it shows that the
        // window put its drawing on this bar. Otherwise the comparison would be of the plain style
        // with itself.
        QVERIFY2(bar->testAttribute(Qt::WA_SetStyle), "the window left the scroll bar to the plain style");
        // Takes the window's drawing off the bar. Where a style sheet applies, Qt wraps the given
        // style in its style sheet style again, which the next check confirms.
        bar->setStyle(QApplication::style());
        QCOMPARE(bar->style()->inherits("QStyleSheetStyle"), styleSheet);
        // The style sheet gives a newly styled widget its palette again.
        if (change == QStringLiteral("palette")) bar->setPalette(colours);
        // The reference picture, painted by the style alone with the same size, colours and window
        // state.
        const QImage styles = bar->grab().toImage();
        QVERIFY2(ours.size() == styles.size(), "sizes differ");
        const QString diff = firstDifference(ours, styles);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void thumbnailOfAGraphWithoutPoints() {
        Library lib({{QStringLiteral("Пустой"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 0},
                     {QStringLiteral("Полный"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 40}});
        const qint64 empty = lib.idOf(QStringLiteral("Пустой")), full = lib.idOf(QStringLiteral("Полный"));
        GraphLibrary library(lib.f.database());
        // Waits for both, since an empty graph gets a stored picture as well and isn't left
        // without one.
        QTRY_VERIFY(!library.thumbnail(empty).isEmpty() && !library.thumbnail(full).isEmpty());
        const QImage blank = QImage::fromData(library.thumbnail(empty), "PNG");
        // blankInside() would also accept a null image, so the decoding is checked first.
        QVERIFY(!blank.isNull());
        QCOMPARE(blank.pixel(0, 0), thumbnailFrame());
        QVERIFY(blankInside(blank));
        const QImage drawn = QImage::fromData(library.thumbnail(full), "PNG");
        QVERIFY(!drawn.isNull());
        QVERIFY(!blankInside(drawn));
        // Being in the file isn't enough: the model must have both before the icon can be asked
        // for.
        QTRY_VERIFY(lib.w->model()->hasThumbnail(empty) && lib.w->model()->hasThumbnail(full));
        const QIcon shown = lib.table->model()
                                ->index(lib.rowOf(QStringLiteral("Пустой")), 0)
                                .data(Qt::DecorationRole)
                                .value<QIcon>();
        QVERIFY(!shown.isNull());
    }

    void damagedThumbnailIsDrawnAgain() {
        WindowFixture fx(true);
        connectDb(fx);
        const qint64 id = store(*fx.form, kSearched[2]);
        GraphLibrary library(fx.form->database());
        // Begins with the eight bytes of the PNG signature, so looking at the start alone would
        // accept it; only decoding shows that there is no picture.
        const QByteArray garbage("\x89PNG\r\n\x1a\n-not-a-picture-", 24);
        library.storeThumbnail(id, garbage);
        // Opened after the bad picture is stored, so the window meets it on first view. Library
        // couldn't be used, as it opens the window at once.
        ui::click(*fx.form, "ОткрытьБиблиотеку");
        auto* w = fx.form->findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(w->model()->hasThumbnail(id));
        // Read back from the file: the new picture has replaced the bad bytes there and isn't just
        // held in memory. The graph has five points, so its inside can't be blank.
        const QImage stored = QImage::fromData(library.thumbnail(id), "PNG");
        QVERIFY(!stored.isNull());
        QVERIFY(!blankInside(stored));
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // A file the earlier program wrote is listed, searched and given thumbnails on first view.
    // A file a newer program has upgraded is not connected, and not written to.
    void refusesAFileOfANewerProgram() {
        WindowFixture fx(true);
        const QString path = dbFile(fx);
        {
            // A file of the current kind is written first and then marked as newer. The block ends
            // the connection before the file is hashed.
            GraphDatabase db(QStringLiteral("newer"));
            db.open(path, true);
            MasterRow row;
            row.Name_Grafika = QStringLiteral("из будущего");
            row.НомерГрафика = 1;
            db.saveGraph(row, std::vector<StoredPoint>{{1.0, 2.0, qint32(0xFF000000u)}});
            // Uses the connection that db opened under the same name; false means it isn't opened
            // a second time. The version is one above the highest this program knows, whatever
            // that is.
            QVERIFY(
                QSqlQuery(QSqlDatabase::database(QStringLiteral("newer"), false))
                    .exec(QStringLiteral("PRAGMA user_version = %1").arg(GraphDatabase::kSchemaVersion + 1)));
        }
        const QByteArray before = fileHash(path);
        TForm_Glavn& f = *fx.form;
        ui::click(f, "Соединить");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors.first().contains(QStringLiteral("более новой версией программы")),
                 qPrintable(fx.seams->errors.first()));
        // The refusal leaves the window as it was: the action unchecked, the library closed to the
        // user and the name list empty.
        QVERIFY(!ui::find<QAction>(f, "Соединить")->isChecked());
        QVERIFY(!ui::find<QAction>(f, "ОткрытьБиблиотеку")->isEnabled());
        QCOMPARE(ui::find<QComboBox>(f, "ComboBoxГр1")->count(), 0);
        // Even an attempt to upgrade or to set up tables would change the bytes.
        QCOMPARE(fileHash(path), before);
    }

    void listsAFileOfTheEarlierProgram() {
        WindowFixture fx(true);
        const QString path = dbFile(fx);
        // QFile::copy doesn't overwrite, so the file is put in place before connecting, which
        // could otherwise create one there.
        QVERIFY(QFile::copy(QStringLiteral(GRAFIKI_TEST_DATA "/library-v0.mdb"), path));
        // A copy takes over the permissions of its source, which may be read-only, while the
        // thumbnails have to be written into it.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        connectDb(fx);
        ui::click(*fx.form, "ОткрытьБиблиотеку");
        auto* w = fx.form->findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        const QAbstractItemModel* m = w->findChild<QTableView*>(QStringLiteral("СписокГрафиков"))->model();
        QCOMPARE(m->rowCount(), 6);
        GraphLibrary library(fx.form->database());
        for (int r = 0; r < m->rowCount(); ++r) {
            const qint64 id = w->model()->entryAt(r).ID;
            QTRY_VERIFY(!QImage::fromData(library.thumbnail(id), "PNG").isNull());
        }
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("ПоискГрафиков"));
        edit->setFocus();
        // The field is new and empty, so nothing has to be cleared first. The lower case letters
        // must still find the capital Ё.
        for (const QChar c : QStringLiteral("ёлка"))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Waits for the search timer by waiting for its result.
        QTRY_COMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, LibraryModel::Name).data().toString(), QStringLiteral("Ёлка на уроке"));
        QVERIFY(fx.seams->errors.isEmpty());
    }

    void restoresFromTheCopy() {
        Library lib({{QStringLiteral("Старый"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 3},
                     {QStringLiteral("Общий"), 2, QString(), QStringLiteral("01.01.2024 00:00:00"), 3}});
        TForm_Glavn& f = lib.f;
        ui::click(f, "СохрКопиюБазы");
        lib.noErrors();
        // From here the file and its copy differ both ways: the file has gained "Новый" and lost
        // "Старый". A restore that merely added what was missing would leave "Новый" in the list.
        store(f, {QStringLiteral("Новый"), 3, QString(), QStringLiteral("02.01.2024 00:00:00"), 3});
        QVERIFY(f.database().deleteGraph(lib.idOf(QStringLiteral("Старый"))));
        // The two changes went past the window, so it is brought up to date before the restore.
        lib.w->refresh();
        // Making the copy may have left a notice, which is dropped here.
        lib.fx.seams->messages.clear();

        auto* restore = f.findChild<QAction*>(QStringLiteral("ВосстановитьИзКопии"));
        QVERIFY(restore);
        QCOMPARE(restore->text(), QStringLiteral("Восстановить базу из копии"));
        QVERIFY(ui::find<QMenu>(f, "MenuItem_Save")->actions().contains(restore));
        lib.fx.seams->answers << true;
        restore->trigger();
        lib.noErrors();
        QCOMPARE(lib.fx.seams->questions.size(), 1);
        QCOMPARE(sorted(lib.column()), sorted({QStringLiteral("Старый"), QStringLiteral("Общий")}));
        QCOMPARE(lib.listNames(1), QStringList{QStringLiteral("Старый")});
        QCOMPARE(lib.listNames(3), QStringList{});
        // The replaced file is kept beside the new one, so a restore made by mistake can be undone
        // by hand.
        const QString kept = lib.fx.dir.filePath(QStringLiteral("DB_Grafiki.до-восстановления.mdb"));
        QVERIFY(QFileInfo::exists(kept));
        GraphDatabase before(QStringLiteral("прежний файл"));
        before.open(kept);
        // Proves that this is the state just before the restore: "Новый" is in it and "Старый"
        // isn't.
        QCOMPARE(before.names(3).size(), 1);
        QCOMPARE(before.names(3).front().name, QStringLiteral("Новый"));
        QCOMPARE(before.names(1).size(), 0);
        // The window goes on working on the restored file.
        lib.choose(QStringLiteral("Старый"));
        lib.press("ОткрытьВГрафик1");
        lib.noErrors();
        QCOMPARE(f.List_Grafiki_1.count(), 3);
    }

    void refusesABadCopy_data() {
        QTest::addColumn<QString>("copy");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("damaged in the middle") << QStringLiteral("damaged");
        QTest::newRow("not a database") << QStringLiteral("text");
    }
    void refusesABadCopy() {
        QFETCH(QString, copy);
        Library lib({{QStringLiteral("Нынешний"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 300}});
        TForm_Glavn& f = lib.f;
        const QString backup = lib.fx.dir.filePath(QStringLiteral("Backup copies/DB_Grafiki.mdb"));
        // For the missing row no copy is made at all, so the path stays empty.
        if (copy != QStringLiteral("missing")) {
            ui::click(f, "СохрКопиюБазы");
            lib.noErrors();
            QFile file(backup);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (copy == QStringLiteral("damaged")) {
                // Above 8192 bytes, half the size is more than 4096. The first 4096 bytes
                // therefore stay whole and the damage ends before the file does, so the length and
                // the beginning look right and only a check of the contents finds it.
                QVERIFY(file.size() > 8192);
                file.seek(file.size() / 2);
                file.write(QByteArray(4096, '\x5a'));
            } else {
                file.resize(0);
                file.write("это не база данных");
            }
        }
        // As in renameRefused, late thumbnails would change the file between the two hashes.
        lib.waitForThumbnails();
        const QByteArray database = fileHash(dbFile(lib.fx)), backupBytes = fileHash(backup);
        lib.fx.seams->messages.clear();
        lib.fx.seams->answers << true;
        f.findChild<QAction*>(QStringLiteral("ВосстановитьИзКопии"))->trigger();
        QCOMPARE(lib.fx.seams->messages.size() + lib.fx.seams->errors.size(), 1);
        const QString said = (lib.fx.seams->messages + lib.fx.seams->errors).front();
        // The user is told that the database was left as it was, and the hashes below hold the
        // program to it.
        QVERIFY2(said.contains(QStringLiteral("не изменена")), qPrintable(said));
        QCOMPARE(fileHash(dbFile(lib.fx)), database);
        QCOMPARE(fileHash(backup), backupBytes);
        // A refused copy must be noticed before the current file is set aside, so no kept file
        // appears.
        QVERIFY(!QFileInfo::exists(lib.fx.dir.filePath(QStringLiteral("DB_Grafiki.до-восстановления.mdb"))));
        QCOMPARE(lib.column(), QStringList{QStringLiteral("Нынешний")});
        QCOMPARE(lib.listNames(1), QStringList{QStringLiteral("Нынешний")});
    }

    void restoreAnsweredNo() {
        Library lib({{QStringLiteral("Нынешний"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 3}});
        ui::click(lib.f, "СохрКопиюБазы");
        // Saved after the copy, so the two can be told apart: a restore would leave one graph of
        // this kind, a refusal leaves two.
        store(lib.f, {QStringLiteral("Второй"), 1, QString(), QStringLiteral("01.01.2024 00:00:00"), 3});
        lib.fx.seams->messages.clear();
        lib.fx.seams->answers << false;
        lib.f.findChild<QAction*>(QStringLiteral("ВосстановитьИзКопии"))->trigger();
        QCOMPARE(lib.fx.seams->messages, QStringList{});
        QCOMPARE(lib.f.database().names(1).size(), 2);
        QVERIFY(!QFileInfo::exists(lib.fx.dir.filePath(QStringLiteral("DB_Grafiki.до-восстановления.mdb"))));
    }
};

// Provides the QApplication and runs the slots above. The moc output is included because the class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestWindowLibrary)
#include "tst_window_library.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting, saving, loading and deleting graphs through the window's commands.
#include "support/DatabaseScenes.h"
#include "support/WindowDriver.h"
#include "app/widgets/NumberBox.h"
#include "db/sqlite/GraphDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// The tests compare the texts shown to the user in full, so a changed wording in the program has
// to be changed here too.
const QString kMissingQuestion =
    QStringLiteral("Файл базы данных DB_Grafiki.mdb не найден. Создать новую базу?");
const QString kConnected = QStringLiteral("Соединение установлено.");
const QString kSaved = QStringLiteral("Сохранено!");
const QString kEmpty = QStringLiteral("График пуст: сохранять нечего.");
const QString kNotSelected = QStringLiteral("Вы не выбрали график из списка!");
const QString kDeleteQuestion = QStringLiteral("Удалить график из базы?");
const QString kDeleted = QStringLiteral("График удалён!");

// Reads one number through the window's own connection, found by name; false keeps the lookup from
// opening it. A failed query or an empty result gives -1, which cannot be mistaken for a row
// count, so a check against zero rows does not pass by accident when the query fails.
qint64 scalar(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

// Adds up the rows of all three point tables, so points left behind or written into the wrong
// table change the sum.
qint64 allPointRows() {
    return scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Tab_DB_Grafiki_1) + (SELECT COUNT(*) FROM "
                                 "Tab_DB_Grafiki_2) + (SELECT COUNT(*) FROM Tab_DB_Grafiki_Formula)"));
}

// Graph 1 and the formula graph share List_Grafiki_1, so kind 3 gives the same list as kind 1.
// Loading or clearing one of them therefore affects what the other shows.
const PointList& sourceList(TForm_Glavn& f, int kind) {
    return kind == 2 ? f.List_Grafiki_2 : f.List_Grafiki_1;
}

// Keeps the order of the list without sorting, so a comparison also checks the order of the
// points.
QList<QPointF> points(const PointList& list) {
    QList<QPointF> out;
    for (int i = 0; i < list.count(); ++i)
        out << QPointF(list.at(i)->Koordin_X, list.at(i)->Koordin_Y);
    return out;
}

// Keeps equal names and their order; the tests rely on both to see whether an entry was merged,
// replaced or moved.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// isVisibleTo asks whether a widget would be visible if the window were, so the answer does not
// depend on the window being on screen. The save menu is checked both as a menu and through its
// action in the menu bar.
bool connectedState(const TForm_Glavn& f) {
    return ui::find<QTabWidget>(f, "Закладки")->isVisibleTo(&f) && ui::find<GrafikChart>(f, "Chart1")->isVisibleTo(&f) && ui::find<QMenu>(f, "MenuItem_Save")->isEnabled() &&
           ui::find<QMenu>(f, "MenuItem_Save")->menuAction()->isEnabled() && ui::find<QAction>(f, "Соединить")->isChecked() &&
           ui::find<QAction>(f, "Соединить")->text() == QStringLiteral("Соединено");
}

// Not the negation of connectedState: each part must be in its disconnected form. A window caught
// half-way, say with the chart shown but the menu disabled, satisfies neither function.
bool disconnectedState(const TForm_Glavn& f) {
    return !ui::find<QTabWidget>(f, "Закладки")->isVisibleTo(&f) && !ui::find<GrafikChart>(f, "Chart1")->isVisibleTo(&f) && !ui::find<QMenu>(f, "MenuItem_Save")->isEnabled() &&
           !ui::find<QMenu>(f, "MenuItem_Save")->menuAction()->isEnabled() && !ui::find<QAction>(f, "Соединить")->isChecked() &&
           ui::find<QAction>(f, "Соединить")->text() == QStringLiteral("Соединить");
}

// Types the text into the box as the user does and leaves the box with Enter.
void typeNumber(NumberBox* box, const QString& text) {
    // Ctrl+A selects what the box holds, so the typed keys replace it. Enter then completes the
    // entry as a user would.
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The stored points of the graph last saved into a point table, in stored order.
QList<QPointF> storedPoints(const QString& table) {
    // Uses the window's connection without opening it. If the query fails the list is empty, which
    // differs from the points a test expects.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
    QList<QPointF> out;
    // IDD links a point to the ID of its graph, so the largest IDD belongs to the graph added
    // last. ORDER BY ID gives the points in the order they were written.
    if (!q.exec(QStringLiteral("SELECT Koordin_X, Koordin_Y FROM %1 WHERE IDD = (SELECT MAX(IDD) FROM %1) "
                               "ORDER BY ID")
                    .arg(table)))
        return out;
    while (q.next())
        out << QPointF(q.value(0).toDouble(), q.value(1).toDouble());
    return out;
}

// Bit for bit: QPointF and QCOMPARE of doubles would forgive a float's widening.
QString exactly(const QList<QPointF>& points) {
    // Seventeen significant digits tell any two different doubles apart: 0.1 gives
    // 0.10000000000000001, while a float widened to double gives 0.10000000149011612.
    QStringList out;
    for (const QPointF& p : points)
        out << QString::number(p.x(), 'g', 17) + u' ' + QString::number(p.y(), 'g', 17);
    return out.join(QStringLiteral("; "));
}

} // namespace

Q_DECLARE_METATYPE(QList<QPointF>)

class WindowDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileQuestion_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes creates and connects") << true;
        QTest::newRow("no leaves the window unconnected") << false;
    }
    // One answer to the question decides everything that follows: the file, the messages and the
    // state of the window are checked for both answers.
    void missingFileQuestion() {
        QFETCH(bool, answer);
        WindowFixture fx(true);
        // The answer must be queued before the click, because the question is asked and answered
        // while the command runs.
        fx.seams->answers << answer;
        ui::click(*fx.form, "Соединить");
        QCOMPARE(fx.seams->questions, QStringList{kMissingQuestion});
        // The file must exist after a yes and must not be created after a no.
        QCOMPARE(QFile::exists(dbFile(fx)), answer);
        if (answer) {
            QVERIFY(fx.seams->errors.isEmpty());
            QCOMPARE(fx.seams->messages, QStringList{kConnected});
            QVERIFY(connectedState(*fx.form));
            QCOMPARE(fx.form->chartWidth(), 719.0f);
            // A new database has no graphs of any kind, so the three lists start empty.
            for (int kind = 1; kind <= 3; ++kind)
                QCOMPARE(nameList(*fx.form, kind)->count(), 0);
        } else {
            // Refusing to create the database still ends in an error that says the file was not
            // found, and the window stays unconnected.
            QCOMPARE(fx.seams->errors.size(), 1);
            QVERIFY(fx.seams->errors[0].contains(QStringLiteral("не найден")));
            QVERIFY(fx.seams->messages.isEmpty());
            QVERIFY(disconnectedState(*fx.form));
        }
    }

    void unusableFileIsNotTouched_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << QByteArray(3000, '\x5a') << QStringLiteral("не является базой данных");
        // The length of 20 is given because the text begins with a zero byte and holds more of
        // them; otherwise the array would be empty.
        QTest::newRow("another program's file")
            << QByteArray("\0\x01\0\0Standard Jet DB\0", 20) << QStringLiteral("не является базой данных");
    }
    // A file that is there but is no database must be refused without a question and without a
    // single byte changed, since it may belong to someone else.
    void unusableFileIsNotTouched() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        WindowFixture fx(true);
        {
            // The inner block closes the file, so all bytes are on disk before the hash is taken
            // and before the window opens it.
            QFile f(dbFile(fx));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Comparing hashes taken before and after shows any write, even one that leaves the size
        // as it was.
        const QByteArray before = fileHash(dbFile(fx));
        ui::click(*fx.form, "Соединить");
        // The question about a new database is only for a missing file; here the file exists, so
        // asking would risk overwriting it.
        QVERIFY(fx.seams->questions.isEmpty());
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(reason), qPrintable(fx.seams->errors[0]));
        QVERIFY(fx.seams->errors[0].contains(QStringLiteral("DB_Grafiki.mdb")));
        QCOMPARE(fileHash(dbFile(fx)), before);
        QVERIFY(disconnectedState(*fx.form));

        // The program stays usable: with the file out of the way, connecting works.
        QVERIFY(QFile::remove(dbFile(fx)));
        fx.seams->errors.clear();
        connectDb(fx);
        QVERIFY(connectedState(*fx.form));
    }

    // Clicking the command while connected does not disconnect: it reads the lists again and
    // reports the connection once more.
    void connectingAgainRefreshesLists() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 1, QStringLiteral("один"), ramp(2));
        save(fx, 1, QStringLiteral("один"), ramp(3));
        save(fx, 3, QStringLiteral("формула"), ramp(2));
        fx.seams->messages.clear();
        // An entry is selected first, so that the check for -1 below shows that the refresh really
        // drops the selection.
        ui::choose(*fx.form, "ComboBoxГр1", 0);
        ui::click(*fx.form, "Соединить");
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->messages, QStringList{kConnected});
        // Two graphs of the same name remain two entries; a save adds a graph and does not replace
        // one by name.
        QCOMPARE(items(ui::find<QComboBox>(*fx.form, "ComboBoxГр1")), (QStringList{"один", "один"}));
        QCOMPARE(ui::find<QComboBox>(*fx.form, "ComboBoxГр1")->currentIndex(), -1);
        QVERIFY(items(ui::find<QComboBox>(*fx.form, "ComboBoxГр2")).isEmpty());
        QCOMPARE(items(ui::find<QComboBox>(*fx.form, "ComboBoxГрафФормул")), QStringList{"формула"});
        QVERIFY(connectedState(*fx.form));
    }

    // The names are saved as b and then a, so the expected list shows the order of saving and not
    // the alphabet.
    void existingDatabaseListsEachKind() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 3, QStringLiteral("b"), ramp(2));
        save(fx, 3, QStringLiteral("a"), ramp(2));
        // The first window is destroyed before the second is made, so that its connection is gone:
        // both use the same connection name and the same file. The seams outlive the window and
        // are handed on to the next one.
        fx.form.reset();
        // A new start of the program on the same file.
        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        ui::click(*fx.form, "Соединить");
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->questions, QStringList{});
        QVERIFY(items(ui::find<QComboBox>(*fx.form, "ComboBoxГр1")).isEmpty());
        QVERIFY(items(ui::find<QComboBox>(*fx.form, "ComboBoxГр2")).isEmpty());
        QCOMPARE(items(ui::find<QComboBox>(*fx.form, "ComboBoxГрафФормул")), (QStringList{"b", "a"}));
    }

    void saveThenReload_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    // Saves a graph, wipes or changes what the window shows, loads the graph back and checks every
    // place it should reach: the list, the series, the title, the foot line, the memo, the axis
    // names and the kept copy.
    void saveThenReload() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        ui::find<QLineEdit>(f, "ОсьХ")->setText(QStringLiteral("Время"));
        ui::find<QLineEdit>(f, "ОсьY")->setText(QStringLiteral("Путь"));
        // Stored order is not X order: the reload must keep it.
        const QList<QPointF> xy = {{5, 1}, {1, 2}, {7, -3}, {2, 0.125}};
        save(fx, kind, QStringLiteral("Кривая"), xy);
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QComboBox* list = nameList(f, kind);
        QCOMPARE(items(list), QStringList{"Кривая"});
        // After a save no entry is selected. The later setCurrentIndex(0) is therefore a real
        // change of index, and that change is what starts the load.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(points(sourceList(f, kind)), xy); // the source list is left untouched

        // Graph 2 gets points only in the formula case, so that the check further down proves that
        // loading a formula graph empties it.
        if (kind == 3) makeGraph(f, 2, QStringLiteral("второй"), ramp(3));
        // Empties the graph on screen, so the points compared later can come only from the
        // database.
        f.history().document().clear(slotOfKind(kind));
        // The axis names are blanked too: for graphs 1 and 2 the load must bring them back, and
        // for the formula graph they must stay blank.
        ui::find<QLineEdit>(f, "ОсьХ")->setText(QString());
        ui::find<QLineEdit>(f, "ОсьY")->setText(QString());
        // All three memos get old text, which shows whether the load replaces a memo or adds to
        // it.
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф1")->setPlainText(QStringLiteral("было"));
        ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->setPlainText(QStringLiteral("было"));
        ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")->setPlainText(QStringLiteral("было"));
        // The name edit already holds the name: the title keeps name and date.
        QLineEdit* nameEdit = kind == 3 ? ui::find<QLineEdit>(f, "EditНазГрафФор") : kind == 2 ? ui::find<QLineEdit>(f, "НазвГраф2") : ui::find<QLineEdit>(f, "НазвГраф1");
        nameEdit->setText(QStringLiteral("Кривая"));
        list->setCurrentIndex(0);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));

        const PointList& loaded = sourceList(f, kind);
        QCOMPARE(points(loaded), xy);
        for (int i = 0; i < loaded.count(); ++i) {
            // The colour rises by one from point to point, 0xFF102030 for the first and 0xFF102033
            // for the fourth, so a swapped or shared colour would be noticed.
            QCOMPARE(loaded.at(i)->Cvet, qint32(0xFF102030u + quint32(i)));
            // Loaded points carry no name or date of their own; these are found in the record of
            // the graph, checked below as master.
            QVERIFY(loaded.at(i)->Name_Grafika.isEmpty() && loaded.at(i)->Dat.isEmpty());
        }
        // The chart has two series: the first draws graph 1 or the formula graph, the second draws
        // graph 2.
        GraphSeries* series = kind == 2 ? ui::find<GrafikChart>(f, "Chart1")->series2() : ui::find<GrafikChart>(f, "Chart1")->series1();
        QCOMPARE(series->count(), xy.size());
        // The third stored point is (7, -3). Sorted by X, index 2 would hold 5 instead.
        QCOMPARE(series->xValue(2), 7.0);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Кривая от 03.04.2024 05:06:07")});
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->footLines(), QStringList{QStringLiteral("описание Кривая")});
        QPlainTextEdit* memo = kind == 3 ? ui::find<QPlainTextEdit>(f, "ПояснКГрафФор") : kind == 2 ? ui::find<QPlainTextEdit>(f, "ПояснениеГраф2") : ui::find<QPlainTextEdit>(f, "ПояснениеГраф1");
        QCOMPARE(memo->toPlainText(), QStringLiteral("описание Кривая")); // the old lines go
        QCOMPARE(ui::find<QLineEdit>(f, "ОсьХ")->text(), kind == 3 ? QString() : QStringLiteral("Время"));
        QCOMPARE(ui::find<QLineEdit>(f, "ОсьY")->text(), kind == 3 ? QString() : QStringLiteral("Путь"));
        if (kind == 3) {
            QCOMPARE(f.List_Grafiki_2.count(), 0);
            QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->series2()->count(), 0);
        }
        QCOMPARE(list->currentIndex(), 0);

        // Besides the points on screen the window keeps the graph as it was read, with its record
        // and its points in stored order; points[1] is (1, 2).
        const TForm_Glavn::LoadedGraph& kept = f.loadedGraph(kind);
        QVERIFY(kept.loaded);
        QCOMPARE(kept.master.Name_Grafika, QStringLiteral("Кривая"));
        QCOMPARE(kept.points.size(), std::size_t(xy.size()));
        QCOMPARE(kept.points[1].Koordin_X, 1.0);
    }

    // A save writes the name and description the graph's own edits show at that moment, whatever
    // they held when its first point is made; the date stays the graph's, the title as it is.
    void saveWritesTheNameShown_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    // The texts are edited after the points exist, which separates what the edits show from what
    // was noted when the first point was made.
    void saveWritesTheNameShown() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // The formula graph has no boxes for typing single points, so it is built by the helper;
        // the other two get their points through the boxes and the plus button.
        if (kind == 3) {
            makeGraph(f, kind, QStringLiteral("Опыт 1"), {{1, 1}, {2, 2}});
        } else {
            // Points typed while the edits hold their first texts.
            NumberBox* x = kind == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2");
            NumberBox* y = kind == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2");
            for (int i = 1; i <= 2; ++i) {
                x->setValue(i);
                y->setValue(i);
                (kind == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10"))->click();
            }
        }
        // The date is read from the first point before the texts are edited, so it can be compared
        // with what the save writes.
        const QString firstDate = sourceList(f, kind).at(0)->Dat;
        QLineEdit* const names[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
        QPlainTextEdit* const memos[] = {ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")};
        typeText(names[kind - 1], QStringLiteral("Опыт 1 исправлен"));
        QTest::keyClick(names[kind - 1], Qt::Key_Return);
        // A graph that was not loaded from the database has only its name in the title, without
        // the date a loaded one shows.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Опыт 1 исправлен")});
        memos[kind - 1]->setPlainText(QStringLiteral("Новое описание\nвторая строка"));

        saveCommand(f, kind)->trigger();
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
        // There is no condition in the query, because the database is new: exactly one row may
        // come back, as the second next() confirms.
        QVERIFY(q.exec(QStringLiteral("SELECT Name_Grafika, Opisanie, Dat, НомерГрафика FROM Tab_Glav_Grafiki")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Опыт 1 исправлен"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Новое описание\nвторая строка"));
        QCOMPARE(q.value(2).toString(), firstDate);
        QCOMPARE(q.value(3).toInt(), kind);
        QVERIFY(!q.next());
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), QStringList{QStringLiteral("Опыт 1 исправлен")});
        QCOMPARE(items(nameList(f, kind)), QStringList{QStringLiteral("Опыт 1 исправлен")});
    }

    // Graph 1 and graph 2 keep a name and a description each: loading one sets only its own edits
    // and replaces its memo, and saving either writes its own texts.
    void twoGraphsKeepTheirOwnTexts() {
        // Both graphs are saved first, then all their texts are overwritten on screen, so that
        // each load has to restore its own edits and no others.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("Первый"), ramp(3));
        save(fx, 2, QStringLiteral("Второй"), ramp(4));
        for (QPlainTextEdit* memo : {ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")})
            memo->setPlainText(QStringLiteral("было"));
        ui::find<QLineEdit>(f, "НазвГраф1")->setText(QStringLiteral("другое"));
        ui::find<QLineEdit>(f, "НазвГраф2")->setText(QStringLiteral("другое"));

        ui::choose(f, "ComboBoxГр1", 0);
        ui::choose(f, "ComboBoxГр2", 0);
        // Selecting -1 in between is needed: choosing the entry that is already current changes
        // nothing and would not load it a second time.
        ui::choose(f, "ComboBoxГр2", -1);
        ui::choose(f, "ComboBoxГр2", 0); // loaded twice: the memo does not pile up
        QCOMPARE(ui::find<QLineEdit>(f, "НазвГраф1")->text(), QStringLiteral("Первый"));
        QCOMPARE(ui::find<QPlainTextEdit>(f, "ПояснениеГраф1")->toPlainText(), QStringLiteral("описание Первый"));
        QCOMPARE(ui::find<QLineEdit>(f, "НазвГраф2")->text(), QStringLiteral("Второй"));
        QCOMPARE(ui::find<QPlainTextEdit>(f, "ПояснениеГраф2")->toPlainText(), QStringLiteral("описание Второй"));

        fx.seams->messages.clear();
        // This is the plain save, which adds a new graph each time and does not write into the one
        // that was loaded.
        saveCommand(f, 1)->trigger();
        saveCommand(f, 2)->trigger();
        QCOMPARE(fx.seams->messages, (QStringList{kSaved, kSaved}));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
        QVERIFY(q.exec(QStringLiteral("SELECT НомерГрафика, Name_Grafika, Opisanie FROM Tab_Glav_Grafiki ORDER BY ID")));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 / %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // Four rows are expected, the two originals and then one new row for each graph, in the
        // order of the saves. Swapped texts would show up in the last two.
        QCOMPARE(rows, (QStringList{"1 Первый / описание Первый", "2 Второй / описание Второй",
                                    "1 Первый / описание Первый", "2 Второй / описание Второй"}));
    }

    // A graph from the database, changed on screen, is saved into itself: the same ID, identifier
    // and kind, a higher version, the new points and texts, and no second graph of the same name.
    void saveChangesIntoTheSavedGraph_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("reload");
        // Without a reload the graph is still the one that was just saved, and the save alone must
        // be enough to tie it to its row in the database.
        QTest::newRow("graph 1, after its save") << 1 << false;
        QTest::newRow("graph 1, loaded") << 1 << true;
        QTest::newRow("graph 2, loaded") << 2 << true;
        QTest::newRow("formula graph, loaded") << 3 << true;
    }
    // Notes the ID and Uid after the first save, changes the graph on screen, saves the changes
    // and expects the same row with new contents. Counting the rows shows that no copy was added.
    void saveChangesIntoTheSavedGraph() {
        QFETCH(int, kind);
        QFETCH(bool, reload);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        QAction* const commands[] = {ui::find<QAction>(f, "СохранитьИзменения1"), ui::find<QAction>(f, "СохранитьИзменения2"), ui::find<QAction>(f, "СохранитьИзмененияФормулы")};
        QAction* saveChanges = commands[kind - 1];
        // Disabled before the first save, because there is no stored graph yet that the changes
        // could go into.
        QVERIFY(!saveChanges->isEnabled());
        save(fx, kind, QStringLiteral("Исходный"), ramp(3));
        QVERIFY(saveChanges->isEnabled());
        // Only one graph is stored at this point, so the query needs no condition.
        const qint64 id = scalar(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki"));
        const qint64 uidRows = scalar(QStringLiteral("SELECT count(*) FROM Tab_Glav_Grafiki WHERE Uid IS NOT NULL"));
        QCOMPARE(uidRows, 1);
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
        QVERIFY(q.exec(QStringLiteral("SELECT Uid FROM Tab_Glav_Grafiki")) && q.next());
        const QString uid = q.value(0).toString();
        // Ends the read, so that q holds no open statement while the window writes to the same
        // database. The query object is used again afterwards.
        q.finish();
        if (reload) {
            // Clearing and selecting the entry replaces the graph on screen with the stored one,
            // so the changes below are made to a loaded graph.
            f.history().document().clear(slotOfKind(kind));
            nameList(f, kind)->setCurrentIndex(0);
            QCOMPARE(sourceList(f, kind).count(), 3);
        }

        // Changed on screen: one more point, another name and description.
        QList<QPointF> changed = ramp(3);
        // The added point has a smaller X than some of the others but stands last, so the
        // comparison below also shows that the changes are stored in list order and not sorted by
        // X.
        changed << QPointF(-0.1, 7.25);
        makeGraph(f, kind, QStringLiteral("Изменённый"), changed);
        fx.seams->messages.clear();
        saveChanges->trigger();
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{kSaved});

        QVERIFY(q.exec(QStringLiteral("SELECT ID, Uid, НомерГрафика, Versiya, Name_Grafika, Opisanie "
                                      "FROM Tab_Glav_Grafiki")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), id);
        QCOMPARE(q.value(1).toString(), uid);
        QCOMPARE(q.value(2).toInt(), kind);
        // The number goes up with each save of changes: 2 after this one and 3 after the second at
        // the end of the test.
        QCOMPARE(q.value(3).toLongLong(), 2);
        QCOMPARE(q.value(4).toString(), QStringLiteral("Изменённый"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("описание Изменённый"));
        QVERIFY(!q.next());
        // Read by the old ID, the table must give exactly the four new points. Old rows that were
        // left in place would make the list longer.
        QVERIFY(q.exec(QStringLiteral("SELECT Koordin_X, Koordin_Y FROM %1 WHERE IDD = %2 ORDER BY ID")
                           .arg(GraphStore::pointTable(kind))
                           .arg(id)));
        QList<QPointF> stored;
        while (q.next())
            stored << QPointF(q.value(0).toDouble(), q.value(1).toDouble());
        QCOMPARE(stored, changed);
        QCOMPARE(items(nameList(f, kind)), QStringList{QStringLiteral("Изменённый")});

        // Saved again: the version goes on rising from what this window wrote.
        saveChanges->trigger();
        // The second save works without loading again, so the window must have remembered the
        // version it wrote itself; with the old one it would take its own save for a change by
        // someone else.
        QCOMPARE(scalar(QStringLiteral("SELECT Versiya FROM Tab_Glav_Grafiki")), 3);
    }

    // Another program changed the graph after its load: the changes are refused and the
    // stored graph stays as the other program left it.
    void saveChangesRefusesAGraphChangedMeanwhile() {
        // The order matters: the window loads the graph, another connection changes it, and only
        // then does the window try to save its own changes.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("Общий"), ramp(3));
        ui::choose(f, "ComboBoxГр1", 0);
        {
            // A second connection under its own name plays the other program. The block closes it
            // before the window saves, so the refusal comes from the changed graph and not from a
            // locked file.
            GraphDatabase other(QStringLiteral("other"));
            other.open(dbFile(fx));
            other.rename(scalar(QStringLiteral("SELECT ID FROM Tab_Glav_Grafiki")), QStringLiteral("Чужой"));
        }
        makeGraph(f, 1, QStringLiteral("Мой"), ramp(5));
        fx.seams->messages.clear();
        // The window reports the conflict as a question and not as an error; the answer no must
        // leave the database as it is.
        fx.seams->answers << false;
        ui::click(f, "СохранитьИзменения1");
        QVERIFY(fx.seams->errors.isEmpty());
        QVERIFY(!fx.seams->messages.contains(kSaved));
        QCOMPARE(fx.seams->questions.size(), 1);
        QVERIFY(fx.seams->questions.front().contains(QStringLiteral("изменён другим пользователем")));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Tab_Glav_Grafiki WHERE Name_Grafika = 'Чужой'")), 1);
        // Three rows are the points of the first save. Five would mean that the new points
        // replaced them, eight that they were added.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Tab_DB_Grafiki_1")), 3);
    }

    // The command serves only a graph that came from the database and is still on screen.
    void saveChangesFollowsWhatTheSlotHolds() {
        // Goes through what ties a graph to the database or breaks that tie: a save, a clear, a
        // load, an undo and a deletion. The command must be enabled or disabled correctly after
        // each.
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("Первый"), ramp(3));
        ui::click(f, "SpeedButton4"); // cleared
        QVERIFY(!ui::find<QAction>(f, "СохранитьИзменения1")->isEnabled());
        ui::choose(f, "ComboBoxГр1", 0);
        QVERIFY(ui::find<QAction>(f, "СохранитьИзменения1")->isEnabled());
        // Graph 1 and the formula graph share one list, but a loaded graph 1 must not enable the
        // formula graph's command: the kind counts, not only the list.
        QVERIFY(!ui::find<QAction>(f, "СохранитьИзмененияФормулы")->isEnabled());
        ui::click(f, "Отменить"); // the load undone: graph 1 is empty again
        QVERIFY(!ui::find<QAction>(f, "СохранитьИзменения1")->isEnabled());
        // The entry is still selected after the undo, so the selection is dropped first; otherwise
        // choosing it again would be no change and would load nothing.
        ui::choose(f, "ComboBoxГр1", -1);
        ui::choose(f, "ComboBoxГр1", 0);
        QVERIFY(ui::find<QAction>(f, "СохранитьИзменения1")->isEnabled());
        // Deleted from the database through its list: nothing left to save into.
        fx.seams->answers << true;
        // The button deletes the entry selected in the list, which is the graph loaded just above.
        // Its points may still be wanted, but the row they came from is gone.
        ui::click(f, "SpeedButton7");
        QVERIFY(!ui::find<QAction>(f, "СохранитьИзменения1")->isEnabled());
    }

    // Numbers typed into the point boxes are saved and loaded back as typed: 0,1 is 0.1 in the
    // file, not a float's 0.100000001490116, and negative numbers are taken.
    void typedNumbersAreStoredAsTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
    }
    // Checks the numbers in three places, each time with all their digits: in the list after
    // typing, in the table after saving and in the list after loading back.
    void typedNumbersAreStoredAsTyped() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        NumberBox* x = kind == 1 ? ui::find<NumberBox>(f, "NumberBox2") : ui::find<NumberBox>(f, "NE_X2");
        NumberBox* y = kind == 1 ? ui::find<NumberBox>(f, "NumberBox3") : ui::find<NumberBox>(f, "NE_Y2");
        QToolButton* plus = kind == 1 ? ui::find<QToolButton>(f, "SpeedButton3") : ui::find<QToolButton>(f, "SpeedButton10");
        // The pairs cover a fraction without an exact binary form, a negative value in each box, a
        // number with nine digits and one with an exponent. A float would turn 123456.789 into
        // 123456.7890625.
        for (const auto& [tx, ty] :
             {std::pair{"0,1", "-3,5"}, std::pair{"-3,5", "0,0628"}, std::pair{"123456,789", "1e-8"}}) {
            typeNumber(x, QString::fromLatin1(tx));
            typeNumber(y, QString::fromLatin1(ty));
            QVERIFY(!x->isRefused() && !y->isRefused());
            QTest::mouseClick(plus, Qt::LeftButton);
        }
        // The order differs from the typing, since the plus button inserts by X: -3.5 was typed
        // second but comes first.
        const QList<QPointF> typed = {{-3.5, 0.0628}, {0.1, -3.5}, {123456.789, 1e-8}};
        const PointList& list = sourceList(f, kind);
        QCOMPARE(exactly(points(list)), exactly(typed));

        saveCommand(f, kind)->trigger();
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        // The name of the table is built from the kind, which works here because only graphs 1 and
        // 2 are tested.
        QCOMPARE(exactly(storedPoints(QStringLiteral("Tab_DB_Grafiki_%1").arg(kind))), exactly(typed));

        // The reference list stays valid, as it refers to a member of the window: clearing empties
        // that list and the load fills it again.
        f.history().document().clear(slotOfKind(kind));
        nameList(f, kind)->setCurrentIndex(0);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(exactly(points(list)), exactly(typed));
    }

    void loadLeavesTheOtherArbitraryGraph() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("первый"), ramp(4));
        // The points of graph 2 are only on screen and were never saved, so if the load of graph 1
        // removed them they could not come back from the database.
        makeGraph(f, 2, QStringLiteral("второй"), ramp(3, 10));
        ui::choose(f, "ComboBoxГр1", 0);
        QCOMPARE(points(f.List_Grafiki_2), ramp(3, 10));
        QCOMPARE(f.List_Grafiki_1.count(), 4);
    }

    // The names are ones that a search by name could confuse: one begins another, two differ only
    // in letter case, two are equal, and one is also used by a graph of another kind.
    void chosenEntryLoadsExactlyThatGraph_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("chosen");
        QTest::newRow("Test after Test 2") << QStringList{"Test 2", "Test"} << 1;
        QTest::newRow("abc after ABC") << QStringList{"ABC", "abc"} << 1;
        QTest::newRow("second of two equal names") << QStringList{"Dup", "Dup"} << 1;
        QTest::newRow("first of two equal names") << QStringList{"Dup", "Dup"} << 0;
        QTest::newRow("name of a graph of another kind first") << QStringList{"общий"} << 0;
    }
    void chosenEntryLoadsExactlyThatGraph() {
        QFETCH(QStringList, names);
        QFETCH(int, chosen);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // The formula graph gets nine points, more than any graph 2 here, so loading it by mistake
        // would show in the count.
        save(fx, 3, names.front(), ramp(9)); // same name, other kind, stored first
        // Each graph has its own number of points, so the loaded count tells which one came back.
        for (int i = 0; i < names.size(); ++i)
            save(fx, 2, names[i], ramp(2 + i));
        ui::choose(f, "ComboBoxГр2", chosen);
        QVERIFY(fx.seams->errors.isEmpty());
        // Graph number i was saved with 2 + i points, so for chosen = 1 exactly three points must
        // appear; with two equal names only this count tells the graphs apart.
        QCOMPARE(f.List_Grafiki_2.count(), 2 + chosen);
        QCOMPARE(f.loadedGraph(2).master.Name_Grafika, names[chosen]);
    }

    void aLoadedGraphSavedAgainKeepsItsNameDateAndDescription_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    // Loads a stored graph and saves it again as a new one. Name, date and description must make
    // the full round through the window without change.
    void aLoadedGraphSavedAgainKeepsItsNameDateAndDescription() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, kind, QStringLiteral("Кривая"), ramp(4));
        f.history().document().clear(slotOfKind(kind));
        nameList(f, kind)->setCurrentIndex(0);
        fx.seams->messages.clear();
        saveCommand(f, kind)->trigger();
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QVERIFY(fx.seams->errors.isEmpty());
        // Both rows must match on all three texts, so the count is 2. A new date or a lost
        // description in the copy would give 1.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki WHERE Name_Grafika = 'Кривая' "
                                       "AND Dat = '03.04.2024 05:06:07' AND Opisanie = 'описание Кривая'")),
                 qint64(2));
        QCOMPARE(items(nameList(f, kind)), (QStringList{"Кривая", "Кривая"}));
    }

    void emptyGraphIsNotSaved_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    void emptyGraphIsNotSaved() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        connectDb(fx);
        saveCommand(*fx.form, kind)->trigger();
        // An empty graph is answered with a message, not an error, and the check below confirms
        // that no record without points was written.
        QCOMPARE(fx.seams->messages, QStringList{kEmpty});
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(0));
    }

    // Each button belongs to one kind and is looked up by its object name, so a button wired to
    // the wrong list fails its own row.
    void deleteButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::newRow("SpeedButton7, graph 1") << QStringLiteral("SpeedButton7") << 1;
        QTest::newRow("SpeedButton13, graph 2") << QStringLiteral("SpeedButton13") << 2;
        QTest::newRow("SpeedButton14, formula graph") << QStringLiteral("SpeedButton14") << 3;
    }
    void deleteButtons() {
        QFETCH(QString, button);
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        // Stores two graphs of each kind, one with three points and one with four: six graphs and
        // 21 point rows in all. The different sizes show which of the two was deleted.
        for (int k = 1; k <= 3; ++k) {
            save(fx, k, QStringLiteral("a%1").arg(k), ramp(3));
            save(fx, k, QStringLiteral("b%1").arg(k), ramp(4));
        }
        auto* press = f.findChild<QToolButton*>(button);
        // Stops the test if no button has this name, before the pointer is used.
        QVERIFY(press);
        QComboBox* list = nameList(f, kind);
        fx.seams->messages.clear();

        // Without a selection the button only says so; the question whether to delete must not
        // come up.
        press->click(); // nothing selected
        QCOMPARE(fx.seams->messages, QStringList{kNotSelected});
        QVERIFY(fx.seams->questions.isEmpty());

        list->setCurrentIndex(1); // loads b<kind>
        // The first answer is no: the list keeps both entries and the loaded graph stays on screen
        // with its four points.
        fx.seams->answers << false;
        fx.seams->messages.clear();
        press->click();
        QCOMPARE(fx.seams->questions, QStringList{kDeleteQuestion});
        QCOMPARE(items(list).size(), 2);
        QCOMPARE(sourceList(f, kind).count(), 4);

        // The entry is still selected after the refusal, so the same button can be pressed again
        // at once.
        fx.seams->answers << true;
        press->click();
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->messages, QStringList{kDeleted});
        QCOMPARE(items(list), QStringList{QStringLiteral("a%1").arg(kind)});
        QCOMPARE(list->currentIndex(), -1);
        // The deleted graph was the one on screen, so its points, title and foot line go with it,
        // and the window forgets that anything was loaded.
        QCOMPARE(sourceList(f, kind).count(), 0);
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->titleLines().isEmpty() && ui::find<GrafikChart>(f, "Chart1")->footLines().isEmpty());
        QVERIFY(!f.loadedGraph(kind).loaded);
        // Only the chosen graph and its points are gone.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(5));
        // Three kinds with 3 + 4 points make 21; without the four points of the deleted graph 17
        // remain. More would mean points left without their graph.
        QCOMPARE(allPointRows(), qint64(3 * 7 - 4));
        for (int other = 1; other <= 3; ++other)
            if (other != kind) QCOMPARE(nameList(f, other)->count(), 2);
    }

    // The formula graph is loaded last on purpose. The button of graph 2 must follow the selection
    // in its own list and not whatever was loaded most recently.
    void deleteActsOnItsOwnListNotTheLastLoaded() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 2, QStringLiteral("второй"), ramp(2));
        save(fx, 3, QStringLiteral("формула"), ramp(5));
        ui::choose(f, "ComboBoxГр2", 0);
        ui::choose(f, "ComboBoxГрафФормул", 0); // the last load is the formula graph
        fx.seams->answers << true;
        ui::click(f, "SpeedButton13");
        QVERIFY(items(ui::find<QComboBox>(f, "ComboBoxГр2")).isEmpty());
        QCOMPARE(items(ui::find<QComboBox>(f, "ComboBoxГрафФормул")), QStringList{"формула"});
        // Points of the formula graph are shown in List_Grafiki_1, and all five must still be
        // there after graph 2 is deleted.
        QCOMPARE(f.List_Grafiki_1.count(), 5);
        // Of the seven stored points, the two of graph 2 are gone and the five of the formula
        // graph remain.
        QCOMPARE(allPointRows(), qint64(5));
    }

    void graphDeletedElsewhereLoadsNothing() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("пропал"), ramp(3));
        // Removes the record directly in the database, so the window's list still offers an entry
        // that no longer leads to a graph.
        QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
            .exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki"));
        fx.seams->messages.clear();
        ui::choose(f, "ComboBoxГр1", 0);
        QVERIFY(fx.seams->errors.isEmpty());
        // One message tells the user, without an error. The list is read again as well, so the
        // dead entry cannot be chosen a second time.
        QCOMPARE(fx.seams->messages.size(), 1);
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QVERIFY(items(ui::find<QComboBox>(f, "ComboBoxГр1")).isEmpty());
    }

    void failedSaveWritesNothing() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("был"), ramp(3));
        fx.seams->messages.clear();
        // Disk full part-way through the points.
        const qint64 pages = scalar(QStringLiteral("PRAGMA page_count"));
        // Limits the file to two pages more than it has now. SQLite then reports a full disk once
        // the save needs more, which the 20 000 points below are certain to do.
        QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
            .exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        makeGraph(f, 1, QStringLiteral("большой"), ramp(20000));
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("нет места")), qPrintable(fx.seams->errors[0]));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(items(ui::find<QComboBox>(f, "ComboBoxГр1")), QStringList{"был"});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(1));
        // The three rows belong to the graph saved before. The points written before the space ran
        // out must have been rolled back with the new record.
        QCOMPARE(allPointRows(), qint64(3));
        // The graph on screen survives the failed save, so the user can free some space and try
        // again.
        QCOMPARE(f.List_Grafiki_1.count(), 20000);
    }

    // A save of more than 100 000 points shows its progress; stopped at any point, it leaves the
    // file byte for byte untouched and says so only in the status bar.
    void longSaveShowsProgressAndCanBeStopped_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("cancelAt"); // -1: never
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("graph 1, a million points, stopped half-way")
            << 1 << 1000000 << qint64(500000) << true << true;
        QTest::newRow("formula graph, a million points, stopped at once")
            << 3 << 1000000 << qint64(0) << true << true;
        QTest::newRow("graph 2, one past the limit, not stopped")
            << 2 << 100001 << qint64(-1) << true << false;
        // At exactly 100 000 points there is no progress dialog. The request to cancel at 0
        // therefore has nothing to act on, and the save must run to its end.
        QTest::newRow("graph 1, at the limit: no dialog to stop it")
            << 1 << 100000 << qint64(0) << false << false;
    }
    // A small graph is stored first, so that an interrupted save has something it could damage:
    // its entry, its three points and the bytes of the file are compared afterwards.
    void longSaveShowsProgressAndCanBeStopped() {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(qint64, cancelAt);
        QFETCH(bool, shown);
        QFETCH(bool, stopped);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, kind, QStringLiteral("был"), ramp(3));
        fx.seams->messages.clear();
        const QByteArray before = fileHash(dbFile(fx));
        std::vector<StoredPoint> many;
        // Reserves the full size at once, since up to a million points are appended.
        many.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            many.push_back({i * 0.5, -i * 0.25, qint32(0xFF000000u + quint32(i))});
        PointTexts texts;
        texts.Name_Grafika = QStringLiteral("большой");
        f.history().document().clear(slotOfKind(kind));
        // Puts the points straight into the document instead of going through the boxes. They are
        // already in ascending X order, so their order stays the same.
        f.history().document().insertCopiesByX(slotOfKind(kind), many, texts);
        QLineEdit* const names[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
        // The save takes the name from the edit, so it has to be filled in here; otherwise the
        // list would not show the name expected at the end.
        names[kind - 1]->setText(texts.Name_Grafika);
        fx.seams->cancelProgressAt = cancelAt;

        saveCommand(f, kind)->trigger();

        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->progressLabels,
                 shown ? QStringList{QStringLiteral("Сохранение графика…")} : QStringList());
        QCOMPARE(f.document().list(slotOfKind(kind)).count(), count);
        if (stopped) {
            // Stopped where the user asked, well short of the end.
            const qint64 reached = fx.seams->progressReached.first();
            // The dialog is consulted only once every kProgressStep points, so the stop may come a
            // little late but by less than one step: for 500 000 it lies from 500 000 up to, but
            // not including, 500 000 + kProgressStep.
            QVERIFY2(reached >= cancelAt && reached < cancelAt + GraphStore::kProgressStep,
                     qPrintable(QString::number(reached)));
            QCOMPARE(fx.seams->messages, QStringList());
            QCOMPARE(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage(),
                     QStringLiteral("Сохранение отменено: в базу ничего не записано."));
            QCOMPARE(items(nameList(f, kind)), QStringList{"был"});
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(1));
            QCOMPARE(allPointRows(), qint64(3));
            // Equal hashes are stronger than equal row counts: the file must hold the same bytes
            // as before, not only the same graphs.
            QCOMPARE(fileHash(dbFile(fx)), before);
            return;
        }
        // A save that was not stopped must report progress up to the last point, here 100 001, and
        // not end on the last full step.
        if (shown) QCOMPARE(fx.seams->progressReached.first(), qint64(count));
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QCOMPARE(items(nameList(f, kind)), (QStringList{"был", "большой"}));
        // The three points of the first graph and all the new ones: 100 004 rows for the row one
        // past the limit.
        QCOMPARE(allPointRows(), qint64(3) + count);
    }

    // A long load stopped leaves the graph on screen and its list as they were; not stopped, the
    // same load shows the graph.
    void longLoadCanBeStopped() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("был"), ramp(3));
        // With 150 000 points this graph is over the limit for both saving and loading, while the
        // first one with three points is far below it.
        save(fx, 1, QStringLiteral("большой"), ramp(150000));
        ui::choose(f, "ComboBoxГр1", 0);
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        const QStringList title = ui::find<GrafikChart>(f, "Chart1")->titleLines();
        fx.seams->messages.clear();
        // The long save showed its progress, the short load none.
        QCOMPARE(fx.seams->progressLabels, QStringList{QStringLiteral("Сохранение графика…")});
        // The progress of the save is cleared away, so that the records checked below come from
        // the loads alone.
        fx.seams->progressLabels.clear();
        fx.seams->progressReached.clear();
        // The load is stopped at 100 000 of 150 000 points, when most have already been read, so a
        // window that filled its list while reading would be caught.
        fx.seams->cancelProgressAt = 100000;

        ui::choose(f, "ComboBoxГр1", 1);

        QCOMPARE(fx.seams->progressLabels, QStringList{QStringLiteral("Загрузка графика…")});
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->messages, QStringList());
        QCOMPARE(ui::find<QStatusBar>(f, "StatusBar1")->currentMessage(), QStringLiteral("Загрузка отменена: график не изменён."));
        QCOMPARE(points(f.List_Grafiki_1), ramp(3));
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->titleLines(), title);
        // The selection goes back to the graph that is still on screen. It also makes the next
        // choice of entry 1 a real change, which starts the load again.
        QCOMPARE(ui::find<QComboBox>(f, "ComboBoxГр1")->currentIndex(), 0);
        verifySeriesMatchLists(f);

        fx.seams->cancelProgressAt = -1;
        ui::choose(f, "ComboBoxГр1", 1);
        // Each progress run leaves one number: index 0 is the stopped load, index 1 the complete
        // one. value() gives 0 for a missing entry, so the check fails instead of reading outside
        // the list.
        QCOMPARE(fx.seams->progressReached.value(1), qint64(150000));
        QCOMPARE(f.List_Grafiki_1.count(), 150000);
        // Checking the last point shows that the end of the list arrived, not only the right
        // number of points.
        QCOMPARE(f.List_Grafiki_1.at(149999)->Koordin_Y, ramp(150000).last().y());
    }

    void readOnlyFileConnectsAndRefusesSaving() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 2, QStringLiteral("старый"), ramp(2));
        // The window is closed before the permissions change, because a connection that already
        // has the file open for writing would not be affected by them.
        fx.form.reset();
        QVERIFY(QFile::setPermissions(dbFile(fx), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        TForm_Glavn& g = *fx.form;
        ui::click(g, "Соединить");
        // A database that can only be read still connects without an error; the refusal comes when
        // something is to be saved.
        QVERIFY(fx.seams->errors.isEmpty());
        QVERIFY(connectedState(g));
        // File permissions do not stop root; there SQLite's query_only makes the file read-only.
        if (QFileInfo(dbFile(fx)).isWritable())
            QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
                .exec(QStringLiteral("PRAGMA query_only = ON"));
        // Taken after the connection, so the comparison covers the attempted save alone.
        const QByteArray before = fileHash(dbFile(fx));
        fx.seams->messages.clear();
        makeGraph(g, 2, QStringLiteral("новый"), ramp(5));
        ui::click(g, "MenuItem_save_2_v_bd");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("только для чтения")),
                 qPrintable(fx.seams->errors[0]));
        QVERIFY(fx.seams->messages.isEmpty());
        // The list must not show the new graph, since it was never stored; only the old entry
        // remains.
        QCOMPARE(items(ui::find<QComboBox>(g, "ComboBoxГр2")), QStringList{"старый"});
        QCOMPARE(fileHash(dbFile(fx)), before);
        // Loading still works from a read-only file.
        ui::choose(g, "ComboBoxГр2", 0);
        // Two points are the stored graph. They replace the five on screen that could not be
        // saved.
        QCOMPARE(g.List_Grafiki_2.count(), 2);
    }
};

// Makes main() with an application object, which the windows need. The moc output is included
// after it because the test class is declared in this source file.
QTEST_MAIN(WindowDatabaseTest)
#include "tst_window_database.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a shared library on a PostgreSQL server: connecting through the dialog, the lists
// and the status bar, other users' changes, conflicts, and going back to the file.
#include "support/DatabaseScenes.h"
#include "support/TestServer.h"
#include "support/WindowDriver.h"

#include "app/library/LibraryModel.h"
#include "app/library/LibraryWindow.h"
#include "db/sqlite/GraphDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

namespace {
// A row with a fixed date, so graphs made here do not differ by the time of the run; a test that
// needs a certain order in the library sets Dat itself.
MasterRow header(const QString& name, int kind) {
    MasterRow r;
    r.Name_Grafika = name;
    r.Dat = QStringLiteral("05.06.2025 07:08:09");
    r.НомерГрафика = kind;
    return r;
}

// Texts in the order shown, unsorted, so comparing them also checks the list's order.
QStringList items(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Sorted, so the comparison does not depend on the order of rows. The sort goes by character code,
// and expected lists must be written in that order too.
QStringList libraryNames(LibraryWindow* w) {
    QStringList out;
    for (int r = 0; r < w->model()->rowCount(); ++r)
        out << w->model()->entryAt(r).name;
    out.sort();
    return out;
}

// The password of a role of the test server, from the password file its script wrote.
QString passwordOf(const QString& role) {
    // A password file line is host:port:database:user:password, so field 3 is the role. Everything
    // from field 4 on is taken, which keeps a password with a colon whole. A role that is not
    // listed gives an empty string.
    for (const QString& line : testserver::file(QStringLiteral("pgpass")).split(QLatin1Char('\n')))
        if (line.section(QLatin1Char(':'), 3, 3) == role) return line.section(QLatin1Char(':'), 4);
    return {};
}

// A template, because the server's store and the file's GraphDatabase are both read this way; the
// store only needs names(kind).
template <class Store> QStringList namesOfKind(const Store& store, int kind) {
    QStringList out;
    for (const NameEntry& e : store.names(kind))
        out << e.name;
    out.sort();
    return out;
}

// The label that tells which library is open. The tests read the state of the connection from it,
// as a user would.
QString status(TForm_Glavn& f) {
    return ui::find<QLabel>(f, "ИсточникГрафиков")->text();
}
} // namespace

// Each test gets an empty library of its own in m_uri, while the server is shared by all of them.
// A test that takes the server down therefore has to bring it back, also when it fails halfway.
class TestWindowServer : public QObject {
    Q_OBJECT
    QString m_uri;

    // Connects the window to the test's library through the dialog, as a user does.
    void connectServer(WindowFixture& fx, const QString& password = QString()) {
        // The choice must be queued before the click, because the command asks for it while it
        // runs. With nothing queued the dialog counts as cancelled.
        fx.seams->servers << ServerChoice{m_uri, password};
        ui::click(*fx.form, "СоединитьССервером");
    }

private slots:
    // Runs before every test function; when it fails, Qt Test does not run the function itself.
    void init() {
        m_uri = testserver::freshLibrary();
        QVERIFY2(!m_uri.isEmpty(), "no test server: run through ctest, which starts one");
    }

    void connectsAndWorksOnTheServersGraphs() {
        {
            // The other client is gone before the window connects, so its graph can reach the list
            // only through the first read, not as news of a change.
            PostgresStore other(QStringLiteral("Other"));
            other.open(m_uri);
            other.saveGraph(header(QStringLiteral("с сервера"), 1),
                            std::vector<StoredPoint>{{1, 2, 0}, {3, 4, 0}});
        }
        WindowFixture fx;
        QCOMPARE(status(*fx.form), QStringLiteral("База не подключена"));
        connectServer(fx);
        QCOMPARE(fx.seams->errors, QStringList());
        // value(0) gives an empty string when there was no message, so the test fails with a
        // comparison instead of stopping at an assertion.
        QCOMPARE(fx.seams->messages.value(0), QStringLiteral("Соединение установлено."));
        QVERIFY(ui::find<QAction>(*fx.form, "СоединитьССервером")->isChecked());
        QVERIFY(!ui::find<QAction>(*fx.form, "Соединить")->isChecked());
        QVERIFY2(status(*fx.form).startsWith(QStringLiteral("Сервер: /tmp/grafiki-pg.")),
                 qPrintable(status(*fx.form)));
        QVERIFY(
            status(*fx.form).endsWith(m_uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)));
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("с сервера")});

        // Saved through the window, the graph is on the server, with every point.
        save(fx, 2, QStringLiteral("из окна"), ramp(5));
        // Read over a connection of its own, so what it finds has been committed to the server and
        // does not come from the window's memory.
        PostgresStore check(QStringLiteral("Check"));
        check.open(m_uri);
        const QList<NameEntry> saved = check.names(2);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.front().name, QStringLiteral("из окна"));
        // QCOMPARE needs the same type on both sides, hence the std::size_t.
        QCOMPARE(check.loadPoints(2, saved.front().ID).size(), std::size_t(5));

        // Loaded from the list, it is the server's graph.
        nameList(*fx.form, 1)->setCurrentIndex(0);
        // Choosing the entry is enough to load it. The second of the two points saved above was
        // 3,4, so its Y must be 4.
        QCOMPARE(fx.form->List_Grafiki_1.count(), 2);
        QCOMPARE(fx.form->List_Grafiki_1.coordinates()[1].Koordin_Y, 4.0);
    }

    void anotherUsersChangesReachTheLists() {
        WindowFixture fx;
        connectServer(fx);
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList());
        PostgresStore other(QStringLiteral("Other"));
        other.open(m_uri);
        const qint64 id =
            other.saveGraph(header(QStringLiteral("чужой"), 1), std::vector<StoredPoint>{{1, 1, 0}});
        // The window is given no command here: waiting runs the event loop, through which the news
        // arrives and the list is read again.
        QTRY_COMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("чужой")});
        // The chosen graph stays chosen while its name changes under it, and nothing is loaded again.
        nameList(*fx.form, 1)->setCurrentIndex(0);
        other.rename(id, QStringLiteral("переименован"));
        QTRY_COMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("переименован")});
        // The renamed graph keeps its ID, so the list can find it again and leave it chosen.
        QCOMPARE(nameList(*fx.form, 1)->currentIndex(), 0);
        other.deleteGraph(id);
        QTRY_COMPARE(items(nameList(*fx.form, 1)), QStringList());
        QCOMPARE(fx.seams->errors, QStringList());
    }

    void deleteOfAGraphChangedMeanwhileIsRefused() {
        WindowFixture fx;
        connectServer(fx);
        save(fx, 1, QStringLiteral("общий"), ramp(3));
        PostgresStore other(QStringLiteral("Other"));
        other.open(m_uri);
        const qint64 id = other.names(1).front().ID;
        // Choosing the graph would otherwise load it. With the list's signals blocked until the
        // end of the test, the row is only marked for the delete command.
        QSignalBlocker quiet(nameList(*fx.form, 1));
        nameList(*fx.form, 1)->setCurrentIndex(0);
        // Changed ahead of this window's hearing of it (no events run in between).
        other.rename(id, QStringLiteral("изменён другим"));
        fx.seams->questions.clear();
        // Both questions get a yes: the first asks about the delete, the second reports that the
        // graph has changed.
        fx.seams->answers = {true, true};
        ui::click(*fx.form, "SpeedButton7");
        QCOMPARE(fx.seams->questions.size(), 2);
        QVERIFY2(fx.seams->questions[1].startsWith(graphChangedText()), qPrintable(fx.seams->questions[1]));
        // Even with a yes to the second question nothing is deleted. The list now shows the other
        // user's name, and the row is still on the server.
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("изменён другим")});
        MasterRow row;
        QVERIFY(other.master(id, &row));
    }

    // On the server too a save writes the name shown, and a graph changed on screen is saved into
    // itself, unless another user changed it after this window read it.
    void savesWriteWhatIsShownAndChangesGoIntoTheGraph() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectServer(fx);
        // Two numbers and the button add one point: 1,1 here and 2,4 before the next save, which
        // makes the two points counted on the server afterwards.
        ui::setNumber(f, "NumberBox2", 1);
        ui::setNumber(f, "NumberBox3", 1);
        ui::click(f, "SpeedButton3");
        typeText(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("Опыт 1 исправлен"));
        QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Return);
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->errors, QStringList());
        PostgresStore other(QStringLiteral("Other"));
        other.open(m_uri);
        // The name just typed has to be on the server, and as the only one of its kind.
        QCOMPARE(namesOfKind(other, 1), QStringList{QStringLiteral("Опыт 1 исправлен")});
        const qint64 id = other.names(1).front().ID;

        ui::setNumber(f, "NumberBox2", 2);
        ui::setNumber(f, "NumberBox3", 4);
        ui::click(f, "SpeedButton3");
        ui::click(f, "СохранитьИзменения1");
        QCOMPARE(fx.seams->errors, QStringList());
        MasterRow row;
        // The changes went into the same row: the old ID still answers, its version is now 2, and
        // the kind still has one name rather than two.
        QVERIFY(other.master(id, &row));
        QCOMPARE(row.Versiya, 2);
        QCOMPARE(other.loadPoints(1, id).size(), std::size_t(2));
        QCOMPARE(other.names(1).size(), 1);

        // From here on, what the window has read is out of date. Another point is added next, so
        // that there is a change on screen to save.
        other.rename(id, QStringLiteral("изменён другим"));
        ui::click(f, "SpeedButton3");
        fx.seams->questions.clear();
        // A no leaves the server alone: the name stays the other user's, and the points stay two
        // although the screen has one more.
        fx.seams->answers = {false};
        ui::click(f, "СохранитьИзменения1");
        QCOMPARE(fx.seams->questions.size(), 1);
        QVERIFY2(fx.seams->questions[0].startsWith(graphChangedText()), qPrintable(fx.seams->questions[0]));
        QVERIFY(other.master(id, &row));
        QCOMPARE(row.Name_Grafika, QStringLiteral("изменён другим"));
        QCOMPARE(other.loadPoints(1, id).size(), std::size_t(2));
    }

    void aRefusedConnectionKeepsTheFile() {
        WindowFixture fx;
        connectDb(fx);
        save(fx, 1, QStringLiteral("в файле"), ramp(2));
        // The whole text is kept, since after the refusal it has to be the same to the letter.
        const QString before = status(*fx.form);
        QVERIFY2(before.startsWith(QStringLiteral("Файл: ")) &&
                     before.endsWith(QStringLiteral("DB_Grafiki.mdb")),
                 qPrintable(before));
        // Over this address the server asks for a password, and the one given is wrong.
        fx.seams->servers << ServerChoice{testserver::file(QStringLiteral("uri-tcp")),
                                          QStringLiteral("секрет-123")};
        ui::click(*fx.form, "СоединитьССервером");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("неверное имя пользователя или пароль")),
                 qPrintable(fx.seams->errors[0]));
        // The password must not show up in the message or in the title. Only its first part is
        // looked for, so a shortened copy would be found as well.
        QVERIFY(!fx.seams->errors[0].contains(QStringLiteral("секрет")));
        QVERIFY(!fx.form->windowTitle().contains(QStringLiteral("секрет")));
        QVERIFY(!ui::find<QAction>(*fx.form, "СоединитьССервером")->isChecked());
        QCOMPARE(status(*fx.form), before);
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("в файле")});
        fx.seams->errors.clear();
        // A second save shows that the file is not just displayed but still open for writing.
        save(fx, 1, QStringLiteral("ещё в файле"), ramp(2));
        // The brackets around the list are needed: a macro would take the comma inside the braces
        // as one between its arguments.
        QCOMPARE(items(nameList(*fx.form, 1)),
                 (QStringList{QStringLiteral("в файле"), QStringLiteral("ещё в файле")}));
    }

    void connectGoesBackToTheFile() {
        WindowFixture fx;
        connectDb(fx);
        save(fx, 1, QStringLiteral("в файле"), ramp(2));
        connectServer(fx);
        // The server's library is empty, so the file's graph must leave the list: connecting
        // replaces the contents and does not add to them.
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList());
        QVERIFY(ui::find<QAction>(*fx.form, "ОткрытьБиблиотеку")->isEnabled());
        ui::click(*fx.form, "Соединить");
        QVERIFY(ui::find<QAction>(*fx.form, "Соединить")->isChecked());
        QVERIFY(!ui::find<QAction>(*fx.form, "СоединитьССервером")->isChecked());
        QVERIFY(status(*fx.form).startsWith(QStringLiteral("Файл: ")));
        // The file's graph was saved before the switch and is read again on the way back.
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("в файле")});
        QVERIFY(ui::find<QAction>(*fx.form, "ОткрытьБиблиотеку")->isEnabled());
    }

    // The library window on the server: search, other users' saves, the commands.
    void theLibraryWindowShowsTheServersGraphs() {
        PostgresStore other(QStringLiteral("Other"));
        other.open(m_uri);
        other.saveGraph(header(QStringLiteral("Эвольвента R10"), 3), std::vector<StoredPoint>{{1, 2, 0}});
        other.saveGraph(header(QStringLiteral("Ёлка"), 1), std::vector<StoredPoint>{{1, 2, 0}, {2, 3, 0}});
        WindowFixture fx(true);
        connectServer(fx);
        ui::click(*fx.form, "ОткрытьБиблиотеку");
        auto* w = fx.form->findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(w);
        QCOMPARE(libraryNames(w), (QStringList{QStringLiteral("Ёлка"), QStringLiteral("Эвольвента R10")}));

        auto* search = w->findChild<QLineEdit*>(QStringLiteral("ПоискГрафиков"));
        // The letters are sent as text, because Cyrillic ones have no key codes of their own here.
        // Typing ЕЛК must find Ёлка, so the search ignores case and takes Ё for Е.
        for (const QChar c : QStringLiteral("ЕЛК"))
            QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Waited for, as the list need not be filtered within the key event itself.
        QTRY_COMPARE(libraryNames(w), QStringList{QStringLiteral("Ёлка")});
        // Another user's graph that the search finds appears by itself.
        other.saveGraph(header(QStringLiteral("Большая ёлка"), 2), std::vector<StoredPoint>{{5, 6, 0}});
        // The order is that of character codes, not of the alphabet: Ё is U+0401 and comes before
        // Б, U+0411.
        QTRY_COMPARE(libraryNames(w), (QStringList{QStringLiteral("Ёлка"), QStringLiteral("Большая ёлка")}));

        auto* table = w->findChild<QTableView*>(QStringLiteral("СписокГрафиков"));
        // Rows move whenever the list is read again, so a graph is looked up by name each time; -1
        // means that it is not listed.
        const auto rowOf = [&](const QString& name) {
            for (int r = 0; r < w->model()->rowCount(); ++r)
                if (w->model()->entryAt(r).name == name) return r;
            return -1;
        };
        table->selectRow(rowOf(QStringLiteral("Ёлка")));
        // Another user's save reads the list again; the choice stays on the same graph.
        MasterRow older = header(QStringLiteral("Ёлка маленькая"), 1);
        older.Dat = QStringLiteral("01.01.2020 00:00:00"); // listed first, the rest move down
        other.saveGraph(older, std::vector<StoredPoint>{{5, 6, 0}});
        // Three, because the search still holds: the two trees listed before and the new one, but
        // not the involute.
        QTRY_COMPARE(w->model()->rowCount(), 3);
        QCOMPARE(w->model()->entryAt(0).name, older.Name_Grafika);
        // The chosen graph has moved down a row, so a choice kept by row number would now be on
        // another graph.
        QCOMPARE(w->chosenEntries().size(), 1);
        QCOMPARE(w->chosenEntries().front().name, QStringLiteral("Ёлка"));
        // Taken before the copy is made and used again after it. If the copy took this row, the
        // rename would reach the copy, and the names compared below would differ.
        const int row = rowOf(QStringLiteral("Ёлка"));
        w->findChild<QPushButton*>(QStringLiteral("ДублироватьГрафик"))->click();
        QCOMPARE(fx.seams->errors, QStringList());
        // The original, the small one saved by the other user and the copy; the big one is of kind
        // 2 and does not count.
        QCOMPARE(other.names(1).size(), 3);
        // The new name has to be waiting before the click, as the command asks for it while it
        // runs.
        fx.seams->typedTexts << QStringLiteral("Ель");
        table->selectRow(row);
        w->findChild<QPushButton*>(QStringLiteral("ПереименоватьГрафик"))->click();
        QCOMPARE(fx.seams->errors, QStringList());
        // By character code the bracket comes before the letter м, and Ё before Е, which puts Ель
        // last.
        QCOMPARE(namesOfKind(other, 1),
                 (QStringList{QStringLiteral("Ёлка (копия)"), QStringLiteral("Ёлка маленькая"),
                              QStringLiteral("Ель")}));
        QVERIFY(items(nameList(*fx.form, 1)).contains(QStringLiteral("Ель")));
        // Going back to the file takes the window away with the server's graphs.
        ui::click(*fx.form, "Соединить");
        // findChild also finds hidden windows, so the library window must be destroyed by the time
        // the click returns, not merely closed.
        QVERIFY(!fx.form->findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков")));
    }

    // File to server and server to a new file, each graph once however often it is asked.
    void theLibraryMovesBetweenFileAndServer() {
        WindowFixture fx;
        connectDb(fx);
        save(fx, 1, QStringLiteral("первый"), ramp(3));
        save(fx, 2, QStringLiteral("второй"), ramp(4));
        // The second round asks for the same move again, which has to find both graphs in place
        // and copy none.
        for (int round = 0; round < 2; ++round) {
            fx.seams->servers << ServerChoice{m_uri, QString()};
            ui::click(*fx.form, "ПеренестиБиблиотеку");
        }
        QCOMPARE(fx.seams->errors, QStringList());
        // One closing message for each round: the first reports two graphs copied, the second none
        // copied and two already there.
        const QStringList said = fx.seams->messages.mid(fx.seams->messages.size() - 2);
        QVERIFY2(said.value(0).startsWith(QStringLiteral("Перенос закончен. Скопировано графиков: 2.")),
                 qPrintable(said.join(u'|')));
        QVERIFY2(said.value(1).contains(QStringLiteral("Скопировано графиков: 0, уже были там: 2")),
                 qPrintable(said.join(u'|')));
        // The file stays the open library.
        QVERIFY(status(*fx.form).startsWith(QStringLiteral("Файл: ")));

        // With the server open, the same command goes the other way and asks for the name of a new
        // file instead of a server.
        connectServer(fx);
        const QString copy = fx.dir.filePath(QStringLiteral("с сервера.mdb"));
        fx.seams->saveFiles << copy;
        ui::click(*fx.form, "ПеренестиБиблиотеку");
        QCOMPARE(fx.seams->errors, QStringList());
        QVERIFY2(fx.seams->messages.last().contains(QStringLiteral("Скопировано графиков: 2.")),
                 qPrintable(fx.seams->messages.last()));
        // The copy is opened apart from the window, under a connection name of its own, to see
        // what was really written to it.
        GraphDatabase back(QStringLiteral("Back"));
        back.open(copy);
        QCOMPARE(namesOfKind(back, 1), QStringList{QStringLiteral("первый")});
        QCOMPARE(back.loadPoints(2, back.names(2).front().ID).size(), std::size_t(4));
    }

    // The backup command makes a dated pg_dump archive that restores into an empty database.
    void aServerBackupIsADatedDumpThatRestores() {
        WindowFixture fx;
        connectServer(fx);
        save(fx, 1, QStringLiteral("в копию"), ramp(6));
        for (int i = 0; i < 2; ++i) {
            ui::click(*fx.form, "СохрКопиюБазы");
            QTest::qWait(1100); // a second apart, so the names differ
        }
        QCOMPARE(fx.seams->errors, QStringList());
        const QDir folder(fx.dir.filePath(QStringLiteral("Backup copies")));
        // QDir sorts by name, so the last entry is the later backup as long as the date in the
        // names sorts by time. The message compared below must name that one.
        const QStringList dumps = folder.entryList({QStringLiteral("Сервер *.dump")}, QDir::Files);
        QCOMPARE(dumps.size(), 2);
        // No partly written file may stay beside the finished ones.
        QCOMPARE(folder.entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        QVERIFY2(fx.seams->messages.last().contains(dumps.last()), qPrintable(fx.seams->messages.last()));

        const QString restored = testserver::freshLibrary();
        QProcess restore;
        // Without --no-owner the restore would try to give the tables to their former owner.
        // Without --exit-on-error pg_restore would go on after an error and could leave part of
        // the library out.
        restore.start(QStringLiteral("pg_restore"),
                      {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("-d"),
                       restored, folder.filePath(dumps.first())});
        // Also false when pg_restore could not be started, so the exit code is read only after a
        // real run.
        QVERIFY(restore.waitForFinished(60000));
        QVERIFY2(restore.exitCode() == 0, restore.readAllStandardError().constData());
        PostgresStore check(QStringLiteral("Restored"));
        check.open(restored);
        QCOMPARE(namesOfKind(check, 1), QStringList{QStringLiteral("в копию")});
        QCOMPARE(check.loadPoints(1, check.names(1).front().ID).size(), std::size_t(6));
    }

    void aBackupThatFailsLeavesNoFile() {
        WindowFixture fx;
        connectServer(fx);
        // A table of someone else's in the library's schema that this user may not read.
        testserver::psql(
            testserver::onDatabase(testserver::file(QStringLiteral("admin-uri")),
                                   m_uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)),
            QStringLiteral("CREATE TABLE chuzhaya (x integer)"));
        // pg_dump has to read every table it dumps, so one that it may not read fails the whole
        // backup, not just that table.
        ui::click(*fx.form, "СохрКопиюБазы");
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(
            fx.seams->errors[0].startsWith(QStringLiteral("Копия библиотеки на сервере не сделана: pg_dump")),
            qPrintable(fx.seams->errors[0]));
        // pg_dump's own words are passed on in the message, and the password of the connection
        // must not be among them.
        QVERIFY(!fx.seams->errors[0].contains(passwordOf(QStringLiteral("grafiki"))));
        // Neither a finished nor a partly written file may be left. A folder that was never
        // created gives an empty list too.
        QCOMPARE(QDir(fx.dir.filePath(QStringLiteral("Backup copies"))).entryList(QDir::Files),
                 QStringList());
    }

    // The command line never carries a password; a server that wants one gets the dialog.
    void aPasswordIsAskedForAtStart() {
        // The PostgreSQL client library takes passwords from this file by itself. Pointed at a
        // path that does not exist, it finds none, and the server's demand reaches the window.
        const QByteArray kept = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
        // The environment belongs to the whole process, so the old value must come back even if a
        // check below ends the test early.
        const auto restoreEnv = qScopeGuard([&] { qputenv("PGPASSFILE", kept); });
        // The address that asks for a password, with the database name of this test's own library
        // put into it.
        const QString uri =
            testserver::onDatabase(testserver::file(QStringLiteral("uri-tcp")),
                                   m_uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0));
        WindowFixture fx;
        fx.seams->servers << ServerChoice{uri, passwordOf(QStringLiteral("grafiki"))};
        fx.form->connectAtStart(uri);
        // One entry means that the dialog came up once, offering the address given at the start,
        // so only the password had to be added.
        QCOMPARE(fx.seams->serversOffered, QStringList{uri});
        QCOMPARE(fx.seams->errors, QStringList());
        QVERIFY(ui::find<QAction>(*fx.form, "СоединитьССервером")->isChecked());
    }

    // A client whose connection the server's restart broke follows the other's saves again by
    // itself: what is saved while it is still away comes with its first read, what is saved after
    // comes as news. Nothing is asked of its user, and no box is shown.
    void theListsFollowTheServerAgainAfterARestart() {
        WindowFixture a;
        connectServer(a);
        WindowFixture b;
        connectServer(b);
        // The text of a live connection, kept to recognise the moment when each window is back.
        const QString where = status(*a.form);
        const QString away = QStringLiteral("Нет связи с сервером, повторная попытка…");
        // Long enough for b to save while a is still away.
        a.form->setReconnectInterval(std::chrono::hours(1));

        // Remembers whether the server still has to be started again. The guard reads it by
        // reference: a check that fails halfway still brings the server back for the tests that
        // follow, and after the normal restart nothing is done twice.
        bool down = testserver::command(QStringLiteral("kill"));
        const auto restart = qScopeGuard([&] {
            if (down) testserver::command(QStringLiteral("restart"));
        });
        QVERIFY(down);
        // Both windows notice the loss without being given a command.
        QTRY_COMPARE(status(*a.form), away);
        QTRY_COMPARE(status(*b.form), away);
        QVERIFY(testserver::command(QStringLiteral("restart")));
        down = false;

        // Window b keeps its usual interval and gets through again, while a is still waiting out
        // its hour.
        save(b, 1, QStringLiteral("пока не было связи"), ramp(3));
        QTRY_COMPARE(status(*b.form), where);
        // Shows that a has really missed the save. Had it come back already, the graph would
        // arrive as ordinary news, and the first read after a break would go untested.
        QCOMPARE(items(nameList(*a.form, 1)), QStringList());
        QCOMPARE(status(*a.form), away);
        // The new interval has to apply to the wait already running; otherwise a would sit out the
        // hour and the next line would time out.
        a.form->setReconnectInterval(std::chrono::milliseconds(50));
        QTRY_COMPARE(status(*a.form), where);
        QTRY_COMPARE(items(nameList(*a.form, 1)), QStringList{QStringLiteral("пока не было связи")});

        save(b, 2, QStringLiteral("после"), ramp(2));
        // The first read is over by now, so this graph can come only if a listens for changes on
        // its new connection too.
        QTRY_COMPARE(items(nameList(*a.form, 2)), QStringList{QStringLiteral("после")});
        QCOMPARE(a.seams->errors, QStringList());
        // The one message and the one dialog are those of the first connection; coming back adds
        // neither.
        QCOMPARE(a.seams->messages, QStringList{QStringLiteral("Соединение установлено.")});
        QCOMPARE(a.seams->serverDialogs, 1);
    }

    // While the server stays away the client keeps trying, quietly, and says so.
    void aServerThatStaysAwayIsTriedAgainQuietly() {
        WindowFixture fx;
        connectServer(fx);
        // At 20 ms between attempts the wait of 300 ms below leaves room for about fifteen.
        fx.form->setReconnectInterval(std::chrono::milliseconds(20));
        bool down = testserver::command(QStringLiteral("kill"));
        const auto restart = qScopeGuard([&] {
            if (down) testserver::command(QStringLiteral("restart"));
        });
        QVERIFY(down);
        QTRY_COMPARE(status(*fx.form), QStringLiteral("Нет связи с сервером, повторная попытка…"));
        // Many attempts fail meanwhile.
        QTest::qWait(300);
        QCOMPARE(status(*fx.form), QStringLiteral("Нет связи с сервером, повторная попытка…"));
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->messages, QStringList{QStringLiteral("Соединение установлено.")});
        QVERIFY(testserver::command(QStringLiteral("restart")));
        down = false;
        // The window returns by itself, with no command between the restart and this line.
        QTRY_VERIFY(status(*fx.form).startsWith(QStringLiteral("Сервер: ")));
        // Going back to the file leaves the server and its attempts.
        connectDb(fx);
        QVERIFY(status(*fx.form).startsWith(QStringLiteral("Файл: ")));
    }

    // Stopped, a long save writes nothing to the server and a long load changes nothing on screen;
    // the connection goes on serving the next command.
    void longSavesAndLoadsStoppedLeaveEverythingAsItWas() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        connectServer(fx);
        save(fx, 1, QStringLiteral("был"), ramp(3));
        // Connecting and the first save have left messages, which would spoil the comparisons
        // below.
        fx.seams->messages.clear();
        // Puts the points straight into the document in place of what the first graph held, far
        // faster than entering them. X grows by 0.5 from point to point, so they are already in
        // order, and each gets a colour of its own.
        const auto fill = [&](int count) {
            std::vector<StoredPoint> many;
            many.reserve(std::size_t(count));
            for (int i = 0; i < count; ++i)
                many.push_back({i * 0.5, -i * 0.25, qint32(0xFF000000u + quint32(i))});
            PointTexts texts;
            texts.Name_Grafika = QStringLiteral("большой");
            f.history().document().clear(GraphSlot::Graph1);
            f.history().document().insertCopiesByX(GraphSlot::Graph1, many, texts);
        };
        // Counts graphs, library entries and points of the first kind through a separate client,
        // which sees committed data only. One saved graph of three points reads 1|1|3.
        const auto rows = [&] {
            return testserver::psql(m_uri, QStringLiteral("SELECT (SELECT count(*) FROM Tab_Glav_Grafiki), "
                                                          "(SELECT count(*) FROM Tab_Biblioteka), "
                                                          "(SELECT count(*) FROM Tab_DB_Grafiki_1)"));
        };
        QCOMPARE(rows(), QStringLiteral("1|1|3"));

        fill(1000000);
        fx.seams->cancelProgressAt = 300000;
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->progressLabels, QStringList{QStringLiteral("Сохранение графика…")});
        // Progress is reported in steps, so the stop comes at the first report from 300000 on. The
        // upper limit shows that the save ended soon after and did not run through the million.
        QVERIFY(fx.seams->progressReached.first() >= 300000 && fx.seams->progressReached.first() < 400000);
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->messages, QStringList());
        // The points sent before the stop must be rolled back together with the graph's own row.
        QCOMPARE(rows(), QStringLiteral("1|1|3"));
        QCOMPARE(items(nameList(f, 1)), QStringList{QStringLiteral("был")});

        fill(200000);
        // -1 lets the save run to its end, on the same connection that was just interrupted.
        fx.seams->cancelProgressAt = -1;
        ui::click(f, "MenuItem_save_1_v_bd");
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->messages, QStringList{QStringLiteral("Сохранено!")});
        // The 3 points from before and 200000 new ones.
        QCOMPARE(rows(), QStringLiteral("2|2|200003"));

        // The small graph is loaded first, so that there is a known state on screen for the
        // stopped load to leave alone.
        nameList(f, 1)->setCurrentIndex(0);
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        fx.seams->cancelProgressAt = 100000;
        nameList(f, 1)->setCurrentIndex(1);
        QCOMPARE(fx.seams->progressLabels.last(), QStringLiteral("Загрузка графика…"));
        QCOMPARE(fx.seams->errors, QStringList());
        // Half of the large graph had been read, yet the three points are still there, and the
        // list goes back to the graph that is on screen.
        QCOMPARE(f.List_Grafiki_1.count(), 3);
        QCOMPARE(nameList(f, 1)->currentIndex(), 0);

        fx.seams->cancelProgressAt = -1;
        // Since the list went back to 0, choosing 1 is a change again and starts the load; setting
        // the index it already had would do nothing.
        nameList(f, 1)->setCurrentIndex(1);
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(f.List_Grafiki_1.count(), 200000);
        // The last point, at 99999.5, shows that the end arrived as well and not only the right
        // count.
        QCOMPARE(f.List_Grafiki_1.at(199999)->Koordin_X, 199999 * 0.5);
    }

    // No choice is queued, so the dialog opens once and returns without a server; the window then
    // stays as it was before any library was connected.
    void cancelledDialogChangesNothing() {
        WindowFixture fx;
        ui::click(*fx.form, "СоединитьССервером");
        QCOMPARE(fx.seams->serverDialogs, 1);
        QVERIFY(!ui::find<QAction>(*fx.form, "СоединитьССервером")->isChecked());
        QCOMPARE(fx.seams->messages, QStringList());
        QCOMPARE(status(*fx.form), QStringLiteral("База не подключена"));
    }
};

QTEST_MAIN(TestWindowServer)
#include "tst_window_server.moc"

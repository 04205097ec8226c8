// The window on a shared library on a PostgreSQL server: connecting through the dialog, the lists
// and the status bar, other users' changes, conflicts, and going back to the file.
#include "support/DatabaseScenes.h"
#include "support/TestServer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace {
MasterRow header(const QString& name, int kind) {
    MasterRow r;
    r.Name_Grafika = name;
    r.Dat = QStringLiteral("05.06.2025 07:08:09");
    r.НомерГрафика = kind;
    return r;
}

QStringList items(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

QString status(TForm_Glavn& f) {
    return f.ИсточникГрафиков->text();
}
} // namespace

class TestWindowServer : public QObject {
    Q_OBJECT
    QString m_uri;

    // Connects the window to the test's library through the dialog, as a user does.
    void connectServer(WindowFixture& fx, const QString& password = QString()) {
        fx.seams->servers << ServerChoice{m_uri, password};
        fx.form->СоединитьССервером->trigger();
    }

private slots:
    void init() {
        m_uri = testserver::freshLibrary();
        QVERIFY2(!m_uri.isEmpty(), "no test server: run through ctest, which starts one");
    }

    void connectsAndWorksOnTheServersGraphs() {
        {
            PostgresStore other(QStringLiteral("Other"));
            other.open(m_uri);
            other.saveGraph(header(QStringLiteral("с сервера"), 1),
                            std::vector<StoredPoint>{{1, 2, 0}, {3, 4, 0}});
        }
        WindowFixture fx;
        QCOMPARE(status(*fx.form), QStringLiteral("База не подключена"));
        connectServer(fx);
        QCOMPARE(fx.seams->errors, QStringList());
        QCOMPARE(fx.seams->messages.value(0), QStringLiteral("Соединение установлено."));
        QVERIFY(fx.form->СоединитьССервером->isChecked());
        QVERIFY(!fx.form->Соединить->isChecked());
        QVERIFY2(status(*fx.form).startsWith(QStringLiteral("Сервер: /tmp/grafiki-pg.")),
                 qPrintable(status(*fx.form)));
        QVERIFY(
            status(*fx.form).endsWith(m_uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)));
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("с сервера")});

        // Saved through the window, the graph is on the server, with every point.
        save(fx, 2, QStringLiteral("из окна"), ramp(5));
        PostgresStore check(QStringLiteral("Check"));
        check.open(m_uri);
        const QList<NameEntry> saved = check.names(2);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.front().name, QStringLiteral("из окна"));
        QCOMPARE(check.loadPoints(2, saved.front().ID).size(), std::size_t(5));

        // Loaded from the list, it is the server's graph.
        nameList(*fx.form, 1)->setCurrentIndex(0);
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
        QTRY_COMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("чужой")});
        // The chosen graph stays chosen while its name changes under it, and nothing is loaded again.
        nameList(*fx.form, 1)->setCurrentIndex(0);
        other.rename(id, QStringLiteral("переименован"));
        QTRY_COMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("переименован")});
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
        QSignalBlocker quiet(nameList(*fx.form, 1));
        nameList(*fx.form, 1)->setCurrentIndex(0);
        // Changed before this window heard of it (no events run in between).
        other.rename(id, QStringLiteral("изменён другим"));
        fx.seams->questions.clear();
        fx.seams->answers = {true, true};
        fx.form->SpeedButton7->click();
        QCOMPARE(fx.seams->questions.size(), 2);
        QVERIFY2(fx.seams->questions[1].startsWith(graphChangedText()), qPrintable(fx.seams->questions[1]));
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("изменён другим")});
        MasterRow row;
        QVERIFY(other.master(id, &row));
    }

    void aRefusedConnectionKeepsTheFile() {
        WindowFixture fx;
        connectDb(fx);
        save(fx, 1, QStringLiteral("в файле"), ramp(2));
        const QString before = status(*fx.form);
        QVERIFY2(before.startsWith(QStringLiteral("Файл: ")) &&
                     before.endsWith(QStringLiteral("DB_Grafiki.mdb")),
                 qPrintable(before));
        fx.seams->servers << ServerChoice{testserver::file(QStringLiteral("uri-tcp")),
                                          QStringLiteral("секрет-123")};
        fx.form->СоединитьССервером->trigger();
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("неверное имя пользователя или пароль")),
                 qPrintable(fx.seams->errors[0]));
        QVERIFY(!fx.seams->errors[0].contains(QStringLiteral("секрет")));
        QVERIFY(!fx.form->windowTitle().contains(QStringLiteral("секрет")));
        QVERIFY(!fx.form->СоединитьССервером->isChecked());
        QCOMPARE(status(*fx.form), before);
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("в файле")});
        fx.seams->errors.clear();
        save(fx, 1, QStringLiteral("ещё в файле"), ramp(2));
        QCOMPARE(items(nameList(*fx.form, 1)),
                 (QStringList{QStringLiteral("в файле"), QStringLiteral("ещё в файле")}));
    }

    void connectGoesBackToTheFile() {
        WindowFixture fx;
        connectDb(fx);
        save(fx, 1, QStringLiteral("в файле"), ramp(2));
        connectServer(fx);
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList());
        QVERIFY(!fx.form->ОткрытьБиблиотеку->isEnabled());
        fx.form->Соединить->trigger();
        QVERIFY(fx.form->Соединить->isChecked());
        QVERIFY(!fx.form->СоединитьССервером->isChecked());
        QVERIFY(status(*fx.form).startsWith(QStringLiteral("Файл: ")));
        QCOMPARE(items(nameList(*fx.form, 1)), QStringList{QStringLiteral("в файле")});
        QVERIFY(fx.form->ОткрытьБиблиотеку->isEnabled());
    }

    void cancelledDialogChangesNothing() {
        WindowFixture fx;
        fx.form->СоединитьССервером->trigger();
        QCOMPARE(fx.seams->serverDialogs, 1);
        QVERIFY(!fx.form->СоединитьССервером->isChecked());
        QCOMPARE(fx.seams->messages, QStringList());
        QCOMPARE(status(*fx.form), QStringLiteral("База не подключена"));
    }
};

QTEST_MAIN(TestWindowServer)
#include "tst_window_server.moc"

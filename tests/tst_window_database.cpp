// Connecting, saving, loading and deleting graphs through the window's commands.
#include "support/DatabaseScenes.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
const QString kMissingQuestion =
    QStringLiteral("Файл базы данных DB_Grafiki.mdb не найден. Создать новую базу?");
const QString kConnected = QStringLiteral("Соединение установлено.");
const QString kSaved = QStringLiteral("Сохранено!");
const QString kEmpty = QStringLiteral("График пуст: сохранять нечего.");
const QString kNotSelected = QStringLiteral("Вы не выбрали график из списка!");
const QString kDeleteQuestion = QStringLiteral("Удалить график из базы?");
const QString kDeleted = QStringLiteral("График удалён!");

qint64 scalar(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

qint64 allPointRows() {
    return scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Tab_DB_Grafiki_1) + (SELECT COUNT(*) FROM "
                                 "Tab_DB_Grafiki_2) + (SELECT COUNT(*) FROM Tab_DB_Grafiki_Formula)"));
}

const PointList& sourceList(TForm_Glavn& f, int kind) {
    return kind == 2 ? f.List_Grafiki_2 : f.List_Grafiki_1;
}

QList<QPointF> points(const PointList& list) {
    QList<QPointF> out;
    for (int i = 0; i < list.count(); ++i)
        out << QPointF(list.at(i)->Koordin_X, list.at(i)->Koordin_Y);
    return out;
}

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

bool connectedState(const TForm_Glavn& f) {
    return f.Закладки->isVisibleTo(&f) && f.Chart1->isVisibleTo(&f) && f.MenuItem_Save->isEnabled() &&
           f.MenuItem_Save->menuAction()->isEnabled() && f.Соединить->isChecked() &&
           f.Соединить->text() == QStringLiteral("Соединено");
}

bool disconnectedState(const TForm_Glavn& f) {
    return !f.Закладки->isVisibleTo(&f) && !f.Chart1->isVisibleTo(&f) && !f.MenuItem_Save->isEnabled() &&
           !f.MenuItem_Save->menuAction()->isEnabled() && !f.Соединить->isChecked() &&
           f.Соединить->text() == QStringLiteral("Соединить");
}

// Types the text into the box as the user does and leaves the box with Enter.
void typeNumber(NumberBox* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The stored points of the graph last saved into a point table, in stored order.
QList<QPointF> storedPoints(const QString& table) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));
    QList<QPointF> out;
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
    void missingFileQuestion() {
        QFETCH(bool, answer);
        WindowFixture fx(true);
        fx.seams->answers << answer;
        fx.form->Соединить->trigger();
        QCOMPARE(fx.seams->questions, QStringList{kMissingQuestion});
        QCOMPARE(QFile::exists(dbFile(fx)), answer);
        if (answer) {
            QVERIFY(fx.seams->errors.isEmpty());
            QCOMPARE(fx.seams->messages, QStringList{kConnected});
            QVERIFY(connectedState(*fx.form));
            QCOMPARE(fx.form->chartWidth(), 719.0f);
            for (int kind = 1; kind <= 3; ++kind)
                QCOMPARE(nameList(*fx.form, kind)->count(), 0);
        } else {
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
        QTest::newRow("another program's file")
            << QByteArray("\0\x01\0\0Standard Jet DB\0", 20) << QStringLiteral("не является базой данных");
    }
    void unusableFileIsNotTouched() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        WindowFixture fx(true);
        {
            QFile f(dbFile(fx));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QByteArray before = fileHash(dbFile(fx));
        fx.form->Соединить->trigger();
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

    void connectingAgainRefreshesLists() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 1, QStringLiteral("один"), ramp(2));
        save(fx, 1, QStringLiteral("один"), ramp(3));
        save(fx, 3, QStringLiteral("формула"), ramp(2));
        fx.seams->messages.clear();
        fx.form->ComboBoxГр1->setCurrentIndex(0);
        fx.form->Соединить->trigger();
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->messages, QStringList{kConnected});
        QCOMPARE(items(fx.form->ComboBoxГр1), (QStringList{"один", "один"}));
        QCOMPARE(fx.form->ComboBoxГр1->currentIndex(), -1);
        QVERIFY(items(fx.form->ComboBoxГр2).isEmpty());
        QCOMPARE(items(fx.form->ComboBoxГрафФормул), QStringList{"формула"});
        QVERIFY(connectedState(*fx.form));
    }

    void existingDatabaseListsEachKind() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 3, QStringLiteral("b"), ramp(2));
        save(fx, 3, QStringLiteral("a"), ramp(2));
        fx.form.reset();
        // A new start of the program on the same file.
        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        fx.form->Соединить->trigger();
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->questions, QStringList{});
        QVERIFY(items(fx.form->ComboBoxГр1).isEmpty());
        QVERIFY(items(fx.form->ComboBoxГр2).isEmpty());
        QCOMPARE(items(fx.form->ComboBoxГрафФормул), (QStringList{"b", "a"}));
    }

    void saveThenReload_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    void saveThenReload() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        f.ОсьХ->setText(QStringLiteral("Время"));
        f.ОсьY->setText(QStringLiteral("Путь"));
        // Stored order is not X order: the reload must keep it.
        const QList<QPointF> xy = {{5, 1}, {1, 2}, {7, -3}, {2, 0.125}};
        save(fx, kind, QStringLiteral("Кривая"), xy);
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QComboBox* list = nameList(f, kind);
        QCOMPARE(items(list), QStringList{"Кривая"});
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(points(sourceList(f, kind)), xy); // the source list is left as it was

        if (kind == 3) makeGraph(f, 2, QStringLiteral("второй"), ramp(3));
        f.document().clear(slotOfKind(kind));
        f.ОсьХ->setText(QString());
        f.ОсьY->setText(QString());
        f.ПояснениеГраф1->setPlainText(QStringLiteral("было"));
        f.ПояснКГрафФор->setPlainText(QStringLiteral("было"));
        // The name edit already holds the name: the title keeps name and date.
        QLineEdit* nameEdit = kind == 3 ? f.EditНазГрафФор : f.НазвГраф1;
        nameEdit->setText(QStringLiteral("Кривая"));
        list->setCurrentIndex(0);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));

        const PointList& loaded = sourceList(f, kind);
        QCOMPARE(points(loaded), xy);
        for (int i = 0; i < loaded.count(); ++i) {
            QCOMPARE(loaded.at(i)->Cvet, qint32(0xFF102030u + quint32(i)));
            QVERIFY(loaded.at(i)->Name_Grafika.isEmpty() && loaded.at(i)->Dat.isEmpty());
        }
        GraphSeries* series = kind == 2 ? f.Chart1->series2() : f.Chart1->series1();
        QCOMPARE(series->count(), xy.size());
        QCOMPARE(series->xValue(2), 7.0);
        QCOMPARE(f.Chart1->titleLines(), QStringList{QStringLiteral("Кривая от 03.04.2024 05:06:07")});
        QCOMPARE(f.Chart1->footLines(), QStringList{QStringLiteral("описание Кривая")});
        QPlainTextEdit* memo = kind == 3 ? f.ПояснКГрафФор : f.ПояснениеГраф1;
        QCOMPARE(memo->toPlainText(), QStringLiteral("было\nописание Кривая"));
        QCOMPARE(f.ОсьХ->text(), kind == 3 ? QString() : QStringLiteral("Время"));
        QCOMPARE(f.ОсьY->text(), kind == 3 ? QString() : QStringLiteral("Путь"));
        if (kind == 3) {
            QCOMPARE(f.List_Grafiki_2.count(), 0);
            QCOMPARE(f.Chart1->series2()->count(), 0);
        }
        QCOMPARE(list->currentIndex(), 0);

        const TForm_Glavn::LoadedGraph& kept = f.loadedGraph(kind);
        QVERIFY(kept.loaded);
        QCOMPARE(kept.master.Name_Grafika, QStringLiteral("Кривая"));
        QCOMPARE(kept.points.size(), std::size_t(xy.size()));
        QCOMPARE(kept.points[1].Koordin_X, 1.0);
    }

    // Numbers typed into the point boxes are saved and loaded back as typed: 0,1 is 0.1 in the
    // file, not a float's 0.100000001490116, and negative numbers are taken.
    void typedNumbersAreStoredAsTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
    }
    void typedNumbersAreStoredAsTyped() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        NumberBox* x = kind == 1 ? f.NumberBox2 : f.NE_X2;
        NumberBox* y = kind == 1 ? f.NumberBox3 : f.NE_Y2;
        QToolButton* plus = kind == 1 ? f.SpeedButton3 : f.SpeedButton10;
        for (const auto& [tx, ty] :
             {std::pair{"0,1", "-3,5"}, std::pair{"-3,5", "0,0628"}, std::pair{"123456,789", "1e-8"}}) {
            typeNumber(x, QString::fromLatin1(tx));
            typeNumber(y, QString::fromLatin1(ty));
            QVERIFY(!x->isRefused() && !y->isRefused());
            QTest::mouseClick(plus, Qt::LeftButton);
        }
        const QList<QPointF> typed = {{-3.5, 0.0628}, {0.1, -3.5}, {123456.789, 1e-8}};
        const PointList& list = sourceList(f, kind);
        QCOMPARE(exactly(points(list)), exactly(typed));

        saveCommand(f, kind)->trigger();
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QCOMPARE(exactly(storedPoints(QStringLiteral("Tab_DB_Grafiki_%1").arg(kind))), exactly(typed));

        f.document().clear(slotOfKind(kind));
        nameList(f, kind)->setCurrentIndex(0);
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QCOMPARE(exactly(points(list)), exactly(typed));
    }

    void loadLeavesTheOtherArbitraryGraph() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("первый"), ramp(4));
        makeGraph(f, 2, QStringLiteral("второй"), ramp(3, 10));
        f.ComboBoxГр1->setCurrentIndex(0);
        QCOMPARE(points(f.List_Grafiki_2), ramp(3, 10));
        QCOMPARE(f.List_Grafiki_1.count(), 4);
    }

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
        save(fx, 3, names.front(), ramp(9)); // same name, other kind, stored first
        // Each graph has its own number of points, so the loaded count tells which one came back.
        for (int i = 0; i < names.size(); ++i)
            save(fx, 2, names[i], ramp(2 + i));
        f.ComboBoxГр2->setCurrentIndex(chosen);
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(f.List_Grafiki_2.count(), 2 + chosen);
        QCOMPARE(f.loadedGraph(2).master.Name_Grafika, names[chosen]);
    }

    void aLoadedGraphSavedAgainKeepsItsNameDateAndDescription_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("graph 1") << 1;
        QTest::newRow("graph 2") << 2;
        QTest::newRow("formula graph") << 3;
    }
    void aLoadedGraphSavedAgainKeepsItsNameDateAndDescription() {
        QFETCH(int, kind);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, kind, QStringLiteral("Кривая"), ramp(4));
        f.document().clear(slotOfKind(kind));
        nameList(f, kind)->setCurrentIndex(0);
        fx.seams->messages.clear();
        saveCommand(f, kind)->trigger();
        QCOMPARE(fx.seams->messages, QStringList{kSaved});
        QVERIFY(fx.seams->errors.isEmpty());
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
        QCOMPARE(fx.seams->messages, QStringList{kEmpty});
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(0));
    }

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
        for (int k = 1; k <= 3; ++k) {
            save(fx, k, QStringLiteral("a%1").arg(k), ramp(3));
            save(fx, k, QStringLiteral("b%1").arg(k), ramp(4));
        }
        auto* press = f.findChild<QToolButton*>(button);
        QVERIFY(press);
        QComboBox* list = nameList(f, kind);
        fx.seams->messages.clear();

        press->click(); // nothing selected
        QCOMPARE(fx.seams->messages, QStringList{kNotSelected});
        QVERIFY(fx.seams->questions.isEmpty());

        list->setCurrentIndex(1); // loads b<kind>
        fx.seams->answers << false;
        fx.seams->messages.clear();
        press->click();
        QCOMPARE(fx.seams->questions, QStringList{kDeleteQuestion});
        QCOMPARE(items(list).size(), 2);
        QCOMPARE(sourceList(f, kind).count(), 4);

        fx.seams->answers << true;
        press->click();
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->messages, QStringList{kDeleted});
        QCOMPARE(items(list), QStringList{QStringLiteral("a%1").arg(kind)});
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(sourceList(f, kind).count(), 0);
        QVERIFY(f.Chart1->titleLines().isEmpty() && f.Chart1->footLines().isEmpty());
        QVERIFY(!f.loadedGraph(kind).loaded);
        // Only the chosen graph and its points are gone.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(5));
        QCOMPARE(allPointRows(), qint64(3 * 7 - 4));
        for (int other = 1; other <= 3; ++other)
            if (other != kind) QCOMPARE(nameList(f, other)->count(), 2);
    }

    void deleteActsOnItsOwnListNotTheLastLoaded() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 2, QStringLiteral("второй"), ramp(2));
        save(fx, 3, QStringLiteral("формула"), ramp(5));
        f.ComboBoxГр2->setCurrentIndex(0);
        f.ComboBoxГрафФормул->setCurrentIndex(0); // the last load is the formula graph
        fx.seams->answers << true;
        f.SpeedButton13->click();
        QVERIFY(items(f.ComboBoxГр2).isEmpty());
        QCOMPARE(items(f.ComboBoxГрафФормул), QStringList{"формула"});
        QCOMPARE(f.List_Grafiki_1.count(), 5);
        QCOMPARE(allPointRows(), qint64(5));
    }

    void graphDeletedElsewhereLoadsNothing() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("пропал"), ramp(3));
        QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
            .exec(QStringLiteral("DELETE FROM Tab_Glav_Grafiki"));
        fx.seams->messages.clear();
        f.ComboBoxГр1->setCurrentIndex(0);
        QVERIFY(fx.seams->errors.isEmpty());
        QCOMPARE(fx.seams->messages.size(), 1);
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QVERIFY(items(f.ComboBoxГр1).isEmpty());
    }

    void failedSaveWritesNothing() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        connectDb(fx);
        save(fx, 1, QStringLiteral("был"), ramp(3));
        fx.seams->messages.clear();
        // Disk full part-way through the points.
        const qint64 pages = scalar(QStringLiteral("PRAGMA page_count"));
        QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
            .exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        makeGraph(f, 1, QStringLiteral("большой"), ramp(20000));
        f.MenuItem_save_1_v_bd->trigger();
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("нет места")), qPrintable(fx.seams->errors[0]));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(items(f.ComboBoxГр1), QStringList{"был"});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tab_Glav_Grafiki")), qint64(1));
        QCOMPARE(allPointRows(), qint64(3));
        QCOMPARE(f.List_Grafiki_1.count(), 20000);
    }

    void readOnlyFileConnectsAndRefusesSaving() {
        WindowFixture fx(true);
        connectDb(fx);
        save(fx, 2, QStringLiteral("старый"), ramp(2));
        fx.form.reset();
        QVERIFY(QFile::setPermissions(dbFile(fx), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        fx.form = std::make_unique<TForm_Glavn>(fx.seams);
        TForm_Glavn& g = *fx.form;
        g.Соединить->trigger();
        QVERIFY(fx.seams->errors.isEmpty());
        QVERIFY(connectedState(g));
        // File permissions do not stop root; there SQLite's query_only makes the file read-only.
        if (QFileInfo(dbFile(fx)).isWritable())
            QSqlQuery(QSqlDatabase::database(QStringLiteral("ADOConnection1"), false))
                .exec(QStringLiteral("PRAGMA query_only = ON"));
        const QByteArray before = fileHash(dbFile(fx));
        fx.seams->messages.clear();
        makeGraph(g, 2, QStringLiteral("новый"), ramp(5));
        g.MenuItem_save_2_v_bd->trigger();
        QCOMPARE(fx.seams->errors.size(), 1);
        QVERIFY2(fx.seams->errors[0].contains(QStringLiteral("только для чтения")),
                 qPrintable(fx.seams->errors[0]));
        QVERIFY(fx.seams->messages.isEmpty());
        QCOMPARE(items(g.ComboBoxГр2), QStringList{"старый"});
        QCOMPARE(fileHash(dbFile(fx)), before);
        // Loading still works from a read-only file.
        g.ComboBoxГр2->setCurrentIndex(0);
        QCOMPARE(g.List_Grafiki_2.count(), 2);
    }
};

QTEST_MAIN(WindowDatabaseTest)
#include "tst_window_database.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The command line read ahead of Qt's start, and the data folder the menu entry starts the program in.
#include "app/startup/CommandLine.h"
#include "app/startup/DataFolder.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

// Lets the enum stand in a QTest data column and be taken out by QFETCH.
Q_DECLARE_METATYPE(startup::CommandLine::Action)

namespace {

// The marker keeps a missing file apart from an empty one, and shows up in the message of a failed
// comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces what the file held before, which startsInItsFolder uses to put the user's own template
// over the copied one.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What a FILE* received, as text.
QString drain(std::FILE* file) {
    // The stream was written to, so it is flushed and set back to its start before it may be read.
    // A count of 0 from fread ends the loop.
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(n));
    return QString::fromUtf8(bytes);
}

// Puts the working directory and the environment back, whatever a test did with them.
struct StartState {
    // The fields take their values when the object is made, so a test must declare it before it
    // changes anything.
    QString dir = QDir::currentPath();
    QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // qgetenv gives the same empty bytes for a variable that is empty and one that is not set;
    // this keeps the two apart for the destructor.
    bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QByteArray home = qgetenv("HOME");
    // Runs as well when a failed QVERIFY returns from the test early, so the next test does not
    // start in a folder that has been removed.
    ~StartState() {
        QDir::setCurrent(dir);
        hadXdg ? qputenv("XDG_DATA_HOME", xdg) : qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", home);
    }
};

// Compared as bytes by the tests here, so its text matters just in being different from the user's
// own template below.
const QByteArray kInstalledTemplate = "{\\rtf1 installed template}";

} // namespace

// The tests share no fields, but the working directory and the environment belong to the whole
// process. A test that changes either has to hold a StartState.
class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<startup::CommandLine::Action>("action");
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<QString>("refused");
        using A = startup::CommandLine::Action;
        // Each row gives the arguments without the program's name, then the action, whether the
        // data folder was asked for, and the argument refused, empty if none was.
        QTest::newRow("nothing, as started by hand") << QStringList{} << A::Run << false << QString();
        QTest::newRow("the menu entry's") << QStringList{"--data-folder"} << A::Run << true << QString();
        QTest::newRow("help") << QStringList{"--help"} << A::Help << false << QString();
        QTest::newRow("short help") << QStringList{"-h"} << A::Help << false << QString();
        // Asking for help does not undo what was read before it: the folder stays noted.
        QTest::newRow("help after the folder")
            << QStringList{"--data-folder", "--help"} << A::Help << true << QString();
        QTest::newRow("version") << QStringList{"--version"} << A::Version << false << QString();
        // "offscreen" belongs to -platform. Were it not passed over as that option's value, it
        // would be refused as a stray word.
        QTest::newRow("Qt's platform and its value")
            << QStringList{"-platform", "offscreen", "--data-folder"} << A::Run << true << QString();
        QTest::newRow("Qt's style with two dashes and =")
            << QStringList{"--style=Fusion"} << A::Run << false << QString();
        // -reverse takes no value, so the argument after it must still be read as one of the
        // program's own.
        QTest::newRow("Qt's flag, then ours")
            << QStringList{"-reverse", "--data-folder"} << A::Run << true << QString();
        // A value that is missing at the end of the line is no reason to refuse, and must not lead
        // past the last argument.
        QTest::newRow("Qt's option whose value is missing")
            << QStringList{"-style"} << A::Run << false << QString();
        QTest::newRow("unknown, two dashes")
            << QStringList{"--nonsense"} << A::Refuse << false << "--nonsense";
        QTest::newRow("unknown, one dash") << QStringList{"-x"} << A::Refuse << false << "-x";
        // The option takes no value. The argument is refused whole, with the value shown to the
        // user, and the folder is not noted.
        QTest::newRow("a value given to ours")
            << QStringList{"--data-folder=/tmp"} << A::Refuse << false << "--data-folder=/tmp";
        QTest::newRow("a stray word") << QStringList{"graphs.mdb"} << A::Refuse << false << "graphs.mdb";
        // Without a dash a Qt option's name is a word like any other.
        QTest::newRow("a Qt name inside a word")
            << QStringList{"platform"} << A::Refuse << false << "platform";
        // The first bad argument decides; a --help after it does not win.
        QTest::newRow("refused before help")
            << QStringList{"--bogus", "--help"} << A::Refuse << false << "--bogus";
        QTest::newRow("Cyrillic") << QStringList{"--папка"} << A::Refuse << false << "--папка";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(startup::CommandLine::Action, action);
        QFETCH(bool, dataFolder);
        QFETCH(QString, refused);
        // Owns the bytes that argv points into, so it is filled first and left alone until the
        // line has been read.
        std::vector<QByteArray> bytes{"/usr/bin/grafiki"};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        // argv has no closing null pointer here, unlike the one main receives, so the reading must
        // keep to the count.
        const startup::CommandLine command = startup::readCommandLine(int(argv.size()), argv.data());
        QCOMPARE(command.action, action);
        QCOMPARE(command.dataFolder, dataFolder);
        // The refused argument comes back as UTF-8, which the Cyrillic row puts to the test.
        QCOMPARE(QString::fromStdString(command.refused), refused);
        // The folder part of the first argument is dropped: "/usr/bin/grafiki" gives "grafiki".
        QCOMPARE(QString::fromStdString(command.program), QStringLiteral("grafiki"));
    }

    void answers_data() {
        QTest::addColumn<startup::CommandLine::Action>("action");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        using A = startup::CommandLine::Action;
        // The version is matched as a pattern of two or more numbers with dots, so a new release
        // does not break the test. (.|\n)* is used because a dot alone does not match a line
        // break.
        QTest::newRow("version") << A::Version << 0
                                 << R"(^Графики \(Построение графиков\), версия \d+(\.\d+)+\nЛицензия GPL-3\.0-or-later: .*\n(.|\n)*$)"
                                 << "^$";
        QTest::newRow("help") << A::Help << 0
                              << "^Использование: grafiki \\[ПАРАМЕТР\\]\n(.|\n)*--data-folder  работать в "
                                 "своей папке данных(.|\n)*-h, --help(.|\n)*--version"
                              << "^$";
        // A refusal goes to the error stream with exit code 2 and leaves the output empty, while
        // help and version do the reverse with code 0.
        QTest::newRow("refusal") << A::Refuse << 2 << "^$"
                                 << "^grafiki: неизвестный параметр «--папка»\nСписок параметров: grafiki "
                                    "--help\n$";
        // An ordinary run prints nothing on either stream.
        QTest::newRow("run") << A::Run << 0 << "^$"
                             << "^$";
    }
    void answers() {
        QFETCH(startup::CommandLine::Action, action);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Filled in by hand, so the answers are tested apart from the reading. refused is set for
        // all rows, though one action alone is expected to print it.
        startup::CommandLine command;
        command.action = action;
        command.program = "grafiki";
        command.refused = "--папка";
        std::FILE* outFile = std::tmpfile();
        std::FILE* errFile = std::tmpfile();
        QVERIFY(outFile && errFile);
        QCOMPARE(startup::answerCommandLine(command, outFile, errFile), exitCode);
        // Read back after the answer is complete, as drain() moves the file's position to the
        // start.
        const QString outText = drain(outFile);
        const QString errText = drain(errFile);
        std::fclose(outFile);
        std::fclose(errFile);
        QVERIFY2(QRegularExpression(out).match(outText).hasMatch(), qPrintable(outText));
        QVERIFY2(QRegularExpression(err).match(errText).hasMatch(), qPrintable(errText));
    }

    void defaultFolderFollowsXdg() {
        StartState state;
        QTemporaryDir tmp;
        // Both variables are set at first, to show that XDG_DATA_HOME wins over HOME. The folders
        // themselves are not made; just the path is asked for.
        qputenv("HOME", QFile::encodeName(tmp.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath("data/deep")));
        QCOMPARE(startup::defaultDataFolder(), tmp.filePath("data/deep/grafiki"));
        // With the variable gone, the path falls back to .local/share under HOME.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(startup::defaultDataFolder(), tmp.filePath("home/.local/share/grafiki"));
    }

    // The menu entry's start: the folder is made, the template put there, the window keeps its
    // database there; a second start leaves the user's template alone.
    void startsInItsFolder() {
        StartState state;
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("share/Source.doc");
        QVERIFY(QDir().mkpath(tmp.filePath("share")) && writeFile(installed, kInstalledTemplate));
        // Installed files are often read-only, and a plain copy would take over these permissions,
        // leaving the user a template that cannot be saved.
        QVERIFY(QFile::setPermissions(installed, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString folder = tmp.filePath("xdg/grafiki");
        // An empty folder to start from. It must still be empty at the end, which shows that
        // nothing was written relative to the old working directory.
        const QString startedIn = tmp.filePath("started-in");
        QVERIFY(QDir().mkpath(startedIn) && QDir::setCurrent(startedIn));

        ScriptedSeams seams;
        QVERIFY(startup::enterDataFolderOrSay(seams, folder, installed));
        QCOMPARE(seams.errors, QStringList());
        QCOMPARE(seams.messages, QStringList());
        QCOMPARE(QDir::currentPath(), folder);
        QCOMPARE(readAll(folder + "/Data/Source.doc"), kInstalledTemplate);
        // The copy is the user's to edit, though the installed one is read-only.
        QVERIFY(QFile::permissions(folder + "/Data/Source.doc") & QFile::WriteOwner);

        auto windowSeams = std::make_shared<ScriptedSeams>();
        {
            // Made after the folder was entered, since App_Dir is expected to be that folder. The
            // block ends the window before the database file is looked for.
            TForm_Glavn form(windowSeams);
            QCOMPARE(form.App_Dir, folder);
            // Put in place before the click, so the answer is ready if the click asks a question.
            windowSeams->answers << true;
            ui::click(form, "Соединить");
            QCOMPARE(windowSeams->errors, QStringList());
        }
        QVERIFY(QFile::exists(folder + "/DB_Grafiki.mdb"));
        QCOMPARE(QDir(startedIn).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());

        // Bytes other than the installed ones, so that a second copy over them would be seen.
        const QByteArray users = "{\\rtf1 the user's own}";
        QVERIFY(writeFile(folder + "/Data/Source.doc", users));
        // Goes back out first, so the second start begins outside the data folder like the first.
        QVERIFY(QDir::setCurrent(startedIn));
        QVERIFY(startup::enterDataFolderOrSay(seams, folder, installed));
        QCOMPARE(seams.messages, QStringList());
        QCOMPARE(readAll(folder + "/Data/Source.doc"), users);
        QVERIFY(QFile::exists(folder + "/DB_Grafiki.mdb"));
    }

    void faults_data() {
        QTest::addColumn<QString>("blocker");    // a file put where a folder must be, under the temp dir
        QTest::addColumn<QString>("folder");     // the data folder, under the temp dir
        QTest::addColumn<bool>("templateThere"); // whether the installed template exists
        QTest::addColumn<bool>("enters");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // %1 is the folder's path under the temporary one. The pattern ends at the line break
        // after the path, so the reason that follows may be worded in any way.
        const QString noFolder = "^Не удалось создать папку данных программы:\n.*/%1\n";
        QTest::newRow("the folder is a file")
            << "grafiki"
            << "grafiki" << true << false << noFolder.arg("grafiki") << QString();
        QTest::newRow("a parent is a file")
            << "xdg"
            << "xdg/grafiki" << true << false << noFolder.arg("xdg/grafiki") << QString();
        // The folder itself can be used, so the program starts and the user gets a message, not an
        // error.
        QTest::newRow("its Data is a file")
            << "grafiki/Data"
            << "grafiki" << true << true << QString()
            << "^Не удалось положить шаблон отчёта в папку данных:\n.*/grafiki/Data/Source.doc\n";
        // With no template to copy there is no complaint at all, and no Data folder is made, as
        // the end of faults() checks.
        QTest::newRow("no template installed")
            << QString() << "grafiki" << false << true << QString() << QString();
    }
    void faults() {
        QFETCH(QString, blocker);
        QFETCH(QString, folder);
        QFETCH(bool, templateThere);
        QFETCH(bool, enters);
        QFETCH(QString, error);
        QFETCH(QString, message);
        StartState state;
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("Source.doc");
        if (templateThere) QVERIFY(writeFile(installed, kInstalledTemplate));
        const QByteArray blockerBytes = "not a folder";
        if (!blocker.isEmpty()) {
            // Makes the folders above the blocker, so that "grafiki/Data" can be a file inside a
            // real "grafiki".
            QVERIFY(QDir().mkpath(QFileInfo(tmp.filePath(blocker)).path()));
            QVERIFY(writeFile(tmp.filePath(blocker), blockerBytes));
        }
        const QString startedIn = tmp.filePath("started-in");
        QVERIFY(QDir().mkpath(startedIn) && QDir::setCurrent(startedIn));

        ScriptedSeams seams;
        QCOMPARE(startup::enterDataFolderOrSay(seams, tmp.filePath(folder), installed), enters);
        // On a refusal the working directory must stay where it was.
        QCOMPARE(QDir::currentPath(), enters ? tmp.filePath(folder) : startedIn);
        // Exactly one error or none, so the same fault is not told twice. The counts are checked
        // before the first entry is read below.
        QCOMPARE(seams.errors.size(), error.isEmpty() ? 0 : 1);
        QCOMPARE(seams.messages.size(), message.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(QRegularExpression(error).match(seams.errors[0]).hasMatch(),
                     qPrintable(seams.errors[0]));
        if (!message.isEmpty())
            QVERIFY2(QRegularExpression(message).match(seams.messages[0]).hasMatch(),
                     qPrintable(seams.messages[0]));
        // The file in the way is the user's: it must be neither removed nor written over.
        if (!blocker.isEmpty()) QCOMPARE(readAll(tmp.filePath(blocker)), blockerBytes);
        if (!templateThere) QVERIFY(!QFileInfo::exists(tmp.filePath(folder + "/Data")));
        if (templateThere) QCOMPARE(readAll(installed), kInstalledTemplate);
    }

    // A user's template left as a link to a file since gone stays as it is, and nothing is written
    // where it points.
    void danglingTemplateLinkStays() {
        StartState state;
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("Source.doc");
        QVERIFY(writeFile(installed, kInstalledTemplate));
        QVERIFY(QDir().mkpath(tmp.filePath("grafiki/Data")));
        // Named but never created, so the link made below points to nothing.
        const QString gone = tmp.filePath("elsewhere.doc");
        QVERIFY(QFile::link(gone, tmp.filePath("grafiki/Data/Source.doc")));
        ScriptedSeams seams;
        QVERIFY(startup::enterDataFolderOrSay(seams, tmp.filePath("grafiki"), installed));
        QCOMPARE(seams.messages, QStringList());
        // QFileInfo::exists() follows links and says false for a dangling one. A check by it alone
        // would take the template as missing and try to copy.
        QVERIFY(QFileInfo(tmp.filePath("grafiki/Data/Source.doc")).isSymLink());
        // Writing through the link would have made this file.
        QVERIFY(!QFileInfo::exists(gone));
    }
};

// Needs the full application object, because startsInItsFolder opens the main window.
QTEST_MAIN(DataFolderTest)
#include "tst_data_folder.moc"

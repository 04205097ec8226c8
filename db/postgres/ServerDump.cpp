// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/ServerDump.h"

#include "base/GrafikiError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <memory>

namespace {
// The tables of the library: the four graph tables, the library's two and the version.
constexpr int kTables = 7;

QString failedText() {
    return QStringLiteral("Копия библиотеки на сервере не сделана: ");
}
} // namespace

bool dumpServerLibrary(const ClientConnection& connection, const QString& path,
                       const std::function<bool(int done, int total)>& progress, const QString& program) {
    const QString found = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        throw GrafikiError(failedText() +
                           QStringLiteral("не найдена программа %1 (пакет postgresql-client).").arg(program));
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);

    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its messages are read, so they come in English whatever the user's language.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    if (!connection.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), connection.password);
    dump.setProcessEnvironment(env);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.setStandardOutputFile(QProcess::nullDevice());
    // The library has a database of its own: its tables, the trigger and its function. Naming the
    // schema would make the archive create it, which fails on restore into a new database.
    dump.start(found, {QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                       QStringLiteral("--file=") + part, QStringLiteral("--dbname=") + connection.conninfo});
    if (!dump.waitForStarted(10000))
        throw GrafikiError(failedText() + QStringLiteral("программа %1 не запустилась.").arg(found));

    QByteArray messages;
    int done = 0;
    bool cancelled = false;
    while (dump.state() != QProcess::NotRunning) {
        dump.waitForReadyRead(100);
        const QByteArray more = dump.readAllStandardError();
        messages += more;
        done += int(more.count("dumping contents of table"));
        if (progress && !progress(std::min(done, kTables), kTables)) {
            cancelled = true;
            dump.kill();
            dump.waitForFinished(10000);
            break;
        }
    }
    messages += dump.readAllStandardError();
    if (cancelled) {
        QFile::remove(part);
        return false;
    }
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        QFile::remove(part);
        // pg_dump's error lines, without its progress chatter.
        QStringList errors;
        for (const QByteArray& line : messages.split('\n'))
            if (line.contains("error:") || line.contains("FATAL") || line.contains("detail:"))
                errors << QString::fromUtf8(line).trimmed();
        throw GrafikiError(failedText() + QStringLiteral("%1 завершилась с ошибкой (%2).")
                                              .arg(QFileInfo(found).fileName(),
                                                   errors.isEmpty()
                                                       ? QStringLiteral("код %1").arg(dump.exitCode())
                                                       : errors.join(QLatin1Char(' '))));
    }
    if (progress) progress(kTables, kTables);
    if (QFile::exists(path) || !QFile::rename(part, path)) {
        QFile::remove(part);
        throw GrafikiError(failedText() +
                           QStringLiteral("файл %1 не записан.").arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

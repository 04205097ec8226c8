// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/sqlite/GraphDatabase.h"

#include "base/CommitWhole.h"
#include "base/GrafikiError.h"
#include "db/sqlite/DatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Backups of the file: a read lock to copy it whole, the check of a copy, and putting one back.
namespace {
using sqliteFile::nativePath;
using sqliteFile::reasonText;

const QString kOpenFailed = sqliteFile::openFailedText();
const QString kReadLockFailed = QStringLiteral("Копия файла базы не сделана: ");
} // namespace

void GraphDatabase::beginRead() {
    requireOpen();
    QSqlQuery q(db());
    // A deferred transaction takes the shared lock at its first read and keeps it until it ends.
    if (!q.exec(QStringLiteral("BEGIN"))) fail(kReadLockFailed, q.lastError());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        const QSqlError error = q.lastError();
        q.finish();
        endRead();
        fail(kReadLockFailed, error);
    }
    q.finish();
}

void GraphDatabase::endRead() {
    if (isOpen()) QSqlQuery(db()).exec(QStringLiteral("COMMIT"));
}

void GraphDatabase::checkCopy(const QString& path) {
    const QString refused = QStringLiteral("Копия базы %1 не подходит: ").arg(nativePath(path));
    const QFileInfo info(path);
    if (!info.exists()) throw GrafikiError(refused + QStringLiteral("файл не найден."));
    if (!info.isFile()) throw GrafikiError(refused + QStringLiteral("это не файл."));

    static int checks = 0;
    GraphDatabase copy(QStringLiteral("GraphDatabaseCheck%1").arg(++checks));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copy.m_connectionName);
    d.setDatabaseName(path);
    // Read-only, so checking never leaves a journal or changes the copy.
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    copy.m_path = path;
    if (!d.open()) {
        const QString reason = reasonText(d.lastError(), nativePath(path));
        d = QSqlDatabase();
        throw GrafikiError(refused + reason);
    }
    const auto check = [&] {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) copy.fail(refused, q.lastError());
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        if (q.lastError().isValid()) copy.fail(refused, q.lastError());
        if (problems != QStringList{QStringLiteral("ok")})
            throw GrafikiError(
                refused +
                QStringLiteral("файл повреждён (%1).").arg(problems.mid(0, 3).join(QStringLiteral("; "))));
        q.finish();
        copy.checkSchema();
        const int version = copy.readVersion();
        if (version > kSchemaVersion)
            throw GrafikiError(refused + QStringLiteral("она сделана более новой версией программы "
                                                        "(версия базы %1).")
                                             .arg(version));
    };
    try {
        check();
    } catch (const GrafikiError& e) {
        // checkSchema() words its failure as an open's; the reason after it is what matters here.
        QString reason = e.message();
        if (reason.startsWith(kOpenFailed)) reason = refused + reason.mid(kOpenFailed.size());
        d = QSqlDatabase();
        copy.close();
        throw GrafikiError(reason);
    }
    d = QSqlDatabase();
    copy.close();
}

namespace {
// A whole copy of source under destination's name, or nothing: the bytes go to a temporary file
// that replaces destination only when complete.
void copyWhole(const QString& source, const QString& destination, const QString& failure) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw GrafikiError(failure + QStringLiteral("не удалось прочитать файл %1.").arg(nativePath(source)));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw GrafikiError(failure +
                           QStringLiteral("не удалось записать файл %1.").arg(nativePath(destination)));
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out.write(block) != block.size()) break;
    if (in.error() != QFileDevice::NoError || !commitWhole(out))
        throw GrafikiError(
            failure +
            QStringLiteral("не удалось записать файл %1 (диск переполнен?).").arg(nativePath(destination)));
}
} // namespace

void GraphDatabase::restoreFromCopy(const QString& copy, const QString& target, const QString& keptAs) {
    const QString failure =
        QStringLiteral("База не восстановлена, файл %1 не изменён: ").arg(nativePath(target));
    checkCopy(copy);
    // A journal beside the file belongs to the file currently there; under a new file it would be
    // played back into pages it never wrote.
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(target + QLatin1String(suffix)))
            throw GrafikiError(failure +
                               QStringLiteral("рядом с ним есть незавершённая запись (%1). "
                                              "Откройте базу и закройте программу, затем повторите.")
                                   .arg(nativePath(target + QLatin1String(suffix))));
    if (QFileInfo::exists(target)) copyWhole(target, keptAs, failure);
    copyWhole(copy, target, failure);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BackupCopy.h"

#include "base/CommitWhole.h"

#include "base/GrafikiError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace {
// Copies a file through one fixed buffer, reports progress between blocks and commits as the last
// step. Each failed check ends in fail(), which throws, so no later step runs on a bad copy.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The text promises that the previous copy is kept, so this may be called only while the new one
// is uncommitted.
[[noreturn]] void fail(const QString& text) {
    throw GrafikiError(QStringLiteral("Копия файла базы не сделана, прежняя копия сохранена. ") + text);
}
} // namespace

void copyFileWithProgress(const QString& source, const QString& destination, const CopyProgress& progress) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удалось открыть файл \"%1\" для чтения.").arg(native(source)));
    // Taken once: bytes appended to the source during the copy are left out.
    const qint64 total = in.size();

    // A folder cannot be replaced by the copy; that, not the folder around it, is the reason.
    if (QFileInfo(destination).isDir())
        fail(QStringLiteral("На месте файла \"%1\" стоит папка.").arg(native(destination)));

    // Until commit() the bytes go to a temporary file; destroying it unfinished removes that file.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Не удалось создать файл в папке \"%1\".")
                 .arg(native(QFileInfo(destination).absolutePath())));

    std::array<char, kBackupBlockSize> buffer;
    qint64 done = 0;
    // For an empty source this is the only call, with 0 of 0; the loop is skipped and an empty
    // file is committed.
    if (progress) progress(done, total);
    while (done < total) {
        // A source of 20000 bytes is read as 8194, 8194 and 3612.
        const qint64 n = in.read(buffer.data(), std::min<qint64>(kBackupBlockSize, total - done));
        if (n < 0) fail(QStringLiteral("Ошибка чтения файла \"%1\".").arg(native(source)));
        // Without this check a source that shrank would keep the loop running forever.
        if (n == 0)
            fail(QStringLiteral("Файл \"%1\" стал короче во время копирования (прочитано %2 байт из %3).")
                     .arg(native(source))
                     .arg(done)
                     .arg(total));
        if (out.write(buffer.data(), n) != n)
            fail(QStringLiteral("Ошибка записи в папку \"%1\" (диск переполнен?).")
                     .arg(native(QFileInfo(destination).absolutePath())));
        done += n;
        if (progress) progress(done, total);
    }
    in.close();
    if (!commitWhole(out)) fail(QStringLiteral("Не удалось записать файл \"%1\".").arg(native(destination)));
}

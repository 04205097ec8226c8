// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BitmapExport.h"

#include "base/CommitWhole.h"

#include "base/GrafikiError.h"

#include <QDir>
#include <QPixmap>
#include <QSaveFile>

// Names a bitmap file and writes it through QSaveFile, reporting a failure at any step as one
// GrafikiError.
QString bitmapFileName(const QString& chosen) {
    const QString extension = QStringLiteral(".bmp");
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

void saveBitmap(const QPixmap& picture, const QString& fileName) {
    QSaveFile file(fileName);
    // The chain stops at the first failure, so commitWhole() is reached only after the whole
    // picture has been encoded.
    const bool written = file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && commitWhole(file);
    if (!written)
        throw GrafikiError(
            QStringLiteral("Не удалось сохранить файл \"%1\": папка не существует, недоступна для "
                           "записи или диск переполнен.")
                .arg(QDir::toNativeSeparators(fileName)));
}

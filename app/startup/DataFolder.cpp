// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/DataFolder.h"

#include "app/BuildInfo.h"
#include "app/seams/UiSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace startup {

QString defaultDataFolder() {
    // GenericDataLocation is $XDG_DATA_HOME, or ~/.local/share when it is not set.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("grafiki"));
}

QString installedTemplate() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" GRAFIKI_SHARE_FROM_BIN "/Data/Source.doc"));
}

QString enterDataFolder(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral("Не удалось определить папку данных программы: не задана домашняя папка.");
    if (!QDir().mkpath(folder))
        return QStringLiteral("Не удалось создать папку данных программы:\n%1\n"
                              "Проверьте, что путь к ней не занят файлом и что в него можно писать.")
            .arg(QDir::toNativeSeparators(folder));
    if (!QDir::setCurrent(folder))
        return QStringLiteral("Не удалось перейти в папку данных программы:\n%1")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

QString copyTemplateIfMissing(const QString& templatePath) {
    const QString target = QStringLiteral("Data/Source.doc");
    // A dangling link counts as there too: it is the user's, and copying onto it would follow it.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) return {};
    if (!QFileInfo(templatePath).isFile()) return {};
    const auto cannot = [&](const QString& why) {
        return QStringLiteral("Не удалось положить шаблон отчёта в папку данных:\n%1\n%2\n"
                              "Программа работает, но отчёт не будет записан, пока шаблона там нет.")
            .arg(QDir::toNativeSeparators(QDir::current().filePath(target)), why);
    };
    if (!QDir().mkpath(QStringLiteral("Data")))
        return cannot(QStringLiteral("Не удалось создать в ней папку Data (не занято ли её место файлом?)."));
    // QFile::copy writes a temporary file and renames it, so a failed copy leaves no half template.
    QFile source(templatePath);
    if (!source.copy(target)) return cannot(source.errorString());
    // The copy keeps the installed file's mode, which may be read-only; the user's own is theirs to edit.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return {};
}

bool enterDataFolderOrSay(UiSeams& seams, const QString& folder, const QString& templatePath) {
    if (const QString reason = enterDataFolder(folder); !reason.isEmpty()) {
        seams.showError(nullptr, reason);
        return false;
    }
    if (const QString reason = copyTemplateIfMissing(templatePath); !reason.isEmpty())
        seams.showMessage(nullptr, reason);
    return true;
}

} // namespace startup

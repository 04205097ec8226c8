// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/Unit_versii.h"

#include <QPlainTextEdit>
#include <QStringList>

// Builds the version history window on the shared base, which has already made the read-only memo
// when this body runs. The text is a list of lines joined by line breaks. The first date is set in
// by 17 blanks and the later ones by 16, as "1: " is one character longer than "2.".
TForm_Versii::TForm_Versii(QWidget* parent) : InfoWindow(parent, artwork::InfoBackground::Versions) {
    setObjectName(QStringLiteral("Form_Versii"));
    setWindowTitle(QStringLiteral("Окно версий приложения"));
    // The blanks put each date under the text of its release.
    Memo1->setPlainText(QStringList{
        QStringLiteral("Версия:"),
        QStringLiteral("1: Выпуск приложения."),
        QString(17, u' ') + QStringLiteral("08.02.2016г."),
        QStringLiteral("2.Введён 2-й график."),
        QString(16, u' ') + QStringLiteral("10.09.2024г."),
        QStringLiteral("3.Введены гиперболы и параболы."),
        QString(16, u' ') + QStringLiteral("23.09.2024г."),
        QStringLiteral("4.Добавлена эвольвента"),
        QString(16, u' ') + QStringLiteral("26.09.2024г."),
        QStringLiteral("5.Исправлена ошибка создания 2-го графика после 1-го."),
        QString(16, u' ') + QStringLiteral("30.10.2024."),
    }
                            .join(u'\n'));
}

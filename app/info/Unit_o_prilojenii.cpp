// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/Unit_o_prilojenii.h"

#include <QPlainTextEdit>
#include <QStringList>

// Builds the about window: the base class sets the size, the picture and the read-only memo, and
// this constructor then names the window and fills the memo with lines joined by line breaks, each
// empty string giving a blank line.
TForm_o_prilojenii::TForm_o_prilojenii(QWidget* parent) : InfoWindow(parent, artwork::InfoBackground::About) {
    setObjectName(QStringLiteral("Form_o_prilojenii"));
    setWindowTitle(QStringLiteral("Окно о приложении"));
    Memo1->setPlainText(QStringList{
        QStringLiteral("Приложение построения графиков и заноса их в базу данных для сохранения."),
        QString(),
        QStringLiteral("Команда разработчиков программы «Графики», e-mail: grafiki-team@example.org"),
        QString(),
        QStringLiteral("Пожалуйста, обращайтесь по замечаниям, недостаткам, пожеланиям."),
    }
                            .join(u'\n'));
}

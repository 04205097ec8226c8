// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/CommandLine.h"
#include "app/startup/DataFolder.h"
#include "app/startup/QuitAfterFirstPaint.h"
#include "app/startup/Translations.h"
#include "app/window/Unit_Glavn.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Ahead of Qt: the help and the version need no display, and a wrong option opens no window.
    const startup::CommandLine command = startup::readCommandLine(argc, argv);
    if (command.action != startup::CommandLine::Action::Run)
        return startup::answerCommandLine(command, stdout, stderr);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Построение графиков"));
    // Lets the desktop match the window to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.grafiki"));
    installQtTranslation(app);
    if (command.dataFolder) {
        DesktopSeams seams;
        if (!startup::enterDataFolderOrSay(seams, startup::defaultDataFolder(), startup::installedTemplate()))
            return 1;
    }
    TForm_Glavn Form_Glavn;
    startup::quitAfterFirstPaintIfAsked(&Form_Glavn);
    Form_Glavn.show();
    if (!command.server.empty()) Form_Glavn.connectAtStart(QString::fromStdString(command.server));
    return app.exec();
}

/*
 * Starts the Qt application and shows its main window, which is declared after the QApplication
 * and so is destroyed before it.
 */
#include "app/QuitAfterFirstPaint.h"
#include "app/Translations.h"
#include "app/Unit_Glavn.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Построение графиков"));
    installQtTranslation(app);
    TForm_Glavn Form_Glavn;
    startup::quitAfterFirstPaintIfAsked(&Form_Glavn);
    Form_Glavn.show();
    return app.exec();
}

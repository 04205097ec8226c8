// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up baseline: the smallest Qt program that shows what the main window shows at
// start, an empty main window holding one empty chart, set up and shown as app/startup/main.cpp and
// the main window do it.
#include "app/startup/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <qcustomplot.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Построение графиков"));
    QMainWindow window;
    window.setCentralWidget(new QCustomPlot);
    // Sized and placed as TForm_Glavn::buildLayout does it.
    window.resize(1145, 900);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        window.resize(free.size() * 0.9);
        window.move(free.center() - window.rect().center());
    }
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    startup::quitAfterFirstPaintIfAsked(&window);
    window.show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GRAFIKI_QUIT_AFTER_FIRST_PAINT=1 makes a program quit as soon as its main window has painted
// its first frame: the start-up benchmark times whole runs, from launch to that frame and out.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace startup {

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any widget of the window will do: a window covered by opaque children gets no paint
        // event of its own. The filter sees the paint ahead of its drawing; the zero timer fires
        // only once the whole frame has been painted and handed to the screen.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget* m_window;
};

inline void quitAfterFirstPaintIfAsked(QWidget* window) {
    if (qEnvironmentVariableIntValue("GRAFIKI_QUIT_AFTER_FIRST_PAINT") == 1)
        qApp->installEventFilter(new QuitAfterFirstPaint(window));
}

} // namespace startup

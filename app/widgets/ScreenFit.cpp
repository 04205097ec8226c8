// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
QMargins frameOf(const QWidget* w) {
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

class FitOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A dock widget is a window of its own only while it floats.
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && watched == parent() && w->isWindow()) fitIntoScreen(w);
        return false;
    }
};
} // namespace

QRect fitIntoArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

void fitIntoScreen(QWidget* window) {
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = !window->windowHandle() && parent ? parent->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Until the window has been framed once, its parent's frame stands in for its own.
    QMargins frame = frameOf(window);
    if (frame.isNull() && parent) frame = frameOf(parent);
    // pos() is the frame's corner, framed or not.
    const QRect fitted =
        fitIntoArea(QRect(window->pos(), window->size().grownBy(frame)), screen->availableGeometry());
    const QSize inside = fitted.size().shrunkBy(frame);
    window->setMinimumSize(window->minimumSize().boundedTo(inside));
    window->resize(inside);
    // A top-level window's position is its frame's.
    window->move(fitted.topLeft());
}

void keepOnScreen(QWidget* window) {
    window->installEventFilter(new FitOnShow(window));
}

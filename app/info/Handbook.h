// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handbook on F1 and in the "?" menu. F1 opens it at the section of the page or window the
// user is working in: the one holding the focus, else the one under the pointer.

#include "app/window/Room.h"

#include <QPointer>

#include "app/info/HelpWindow.h"

class Handbook : public Room {
public:
    explicit Handbook(House& house);
    // The section for a control: its own page's or window's, else the first page.
    static QString sectionFor(const QWidget* widget);
    void open(const QString& section);
    // What F1 does.
    void openForContext();
    HelpWindow* helpWindow() const { return m_window; }

private:
    QPointer<HelpWindow> m_window;
};

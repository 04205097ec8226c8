// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/widgets/Artwork.h"

#include <QPixmap>
#include <QWidget>

class QPlainTextEdit;

// What the about and versions windows share: a fixed 640 by 595 top-level window (smaller on a
// screen without room for it) with a stretched picture behind one read-only memo. The window is
// shown and moved by the main window.
class InfoWindow : public QWidget {
    Q_OBJECT
public:
    InfoWindow(QWidget* parent, artwork::InfoBackground background);

    static constexpr QSize kSize{640, 595};

    // Shrinks the window to the free area of its screen where that is smaller, and moves it inside.
    void fitToScreen();

    QPlainTextEdit* Memo1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    artwork::InfoBackground m_background;
    QPixmap m_picture;
};

#pragma once

#include "app/Artwork.h"

#include <QPixmap>
#include <QWidget>

class QPlainTextEdit;

// What the about and versions windows share: a fixed 640 by 595 top-level window with a
// stretched picture behind one read-only memo. The window is shown and moved by the main window.
class InfoWindow : public QWidget {
    Q_OBJECT
public:
    InfoWindow(QWidget* parent, artwork::InfoBackground background);

    QPlainTextEdit* Memo1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    artwork::InfoBackground m_background;
    QPixmap m_picture;
};

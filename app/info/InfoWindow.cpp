// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/InfoWindow.h"

#include "app/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

InfoWindow::InfoWindow(QWidget* parent, artwork::InfoBackground background)
    // A dialog of the main window: window managers keep it above its parent, not behind it.
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_background(background) {
    setFixedSize(kSize);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Its own sheet wins over the main window's, which would paint memos white with smaller text.
    Memo1->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { color: blue; background: transparent; font-size: 20px; border: none; }"));
    Memo1->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Memo1);

    // Centred on the screen when first shown; the slide later changes only the left edge.
    if (const QScreen* screen =
            parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    fitToScreen();
}

void InfoWindow::fitToScreen() {
    // Shrunk where the screen is smaller; the text then scrolls.
    setMinimumSize(0, 0);
    fitIntoScreen(this);
    setFixedSize(size());
}

void InfoWindow::paintEvent(QPaintEvent*) {
    if (m_picture.size() != size()) m_picture = artwork::infoBackground(size(), m_background);
    QPainter(this).drawPixmap(0, 0, m_picture);
}

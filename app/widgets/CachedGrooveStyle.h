// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// Draws a scroll bar's groove from a pixmap kept in QPixmapCache, as Fusion keeps its buttons and
// frames. Fusion fills a vertical groove a pixel row at a time (its gradient runs across the bar,
// and each of its edges is a one-pixel span per row), which made the scroll bar cost as much to
// paint as a screenful of the library's rows. The groove does not move with the slider, so one
// pixmap per size and palette serves every paint; slider and arrows are drawn by the base style. Styles
// other than Fusion are passed through untouched.
class CachedGrooveStyle : public QProxyStyle {
public:
    // One style for every scroll bar that wants it, made with the application's style.
    static CachedGrooveStyle* shared();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    explicit CachedGrooveStyle(QStyle* base);
    bool m_fusion;
};

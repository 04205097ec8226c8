// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// Our own pictures, painted at start rather than shipped as files.
namespace artwork {
enum class Icon {
    AddPoint,
    DeletePoint,
    ClearGraph,
    BuildGraph,
    DeleteGraph,
    Forward,
    Back,
    Widen,
    Database,
    Save,
    Info,
    Undo,
    Redo,
    // A page holding a chart and a table.
    Report,
    VectorPicture,
    CopyPicture,
    Print
};
QIcon icon(Icon kind);
QPixmap splash(const QSize& size);
// Backgrounds of the two information windows: pale enough for blue text on top.
enum class InfoBackground { About, Versions };
QPixmap infoBackground(const QSize& size, InfoBackground kind);
} // namespace artwork

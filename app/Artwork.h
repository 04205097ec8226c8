#pragma once

#include <QIcon>
#include <QPixmap>

// Our own pictures, painted at start rather than shipped as files.
namespace artwork {
enum class Icon { AddPoint, DeletePoint, ClearGraph, BuildGraph, DeleteGraph, Forward, Back, Widen, Database, Save, Info };
QIcon icon(Icon kind);
QPixmap splash(const QSize& size);
} // namespace artwork

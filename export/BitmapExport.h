// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPixmap;

// The name a bitmap is written under: ".bmp" is appended unless the name already ends in it,
// in any letter case.
QString bitmapFileName(const QString& chosen);

// Writes the picture as a Windows bitmap. The bytes go to a temporary file that replaces fileName
// only when complete, so a failed write leaves an existing file untouched. Throws GrafikiError.
void saveBitmap(const QPixmap& picture, const QString& fileName);

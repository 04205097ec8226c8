// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPaintDevice;

// Paints a picture into a device so that it fills target, given in the device's coordinates.
using PicturePainter = std::function<void(QPaintDevice& device, const QRectF& target)>;

// The name a picture is written under: the extension (".svg", ".pdf") is appended unless the name
// already ends in it, in any letter case.
QString withPictureExtension(const QString& chosen, const QString& extension);

// The picture as an SVG document of size pixels at the screen's 96 dots per inch.
QByteArray svgPicture(const PicturePainter& paint, const QSize& size, const QString& title);

// Write the picture as SVG or as a one-page PDF of the picture's own size. The bytes go to a
// temporary file that replaces fileName only when complete, so a failed write leaves an existing
// file untouched. Throw GrafikiError.
void saveSvg(const PicturePainter& paint, const QSize& size, const QString& title, const QString& fileName);
void savePdf(const PicturePainter& paint, const QSize& size, const QString& title, const QString& fileName);

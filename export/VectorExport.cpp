// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/VectorExport.h"

#include "base/CommitWhole.h"

#include "base/GrafikiError.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {
// The screen's resolution, so that a chart pixel is a pixel of the picture at its natural size.
constexpr int kScreenDpi = 96;

[[noreturn]] void failedToSave(const QString& fileName) {
    throw GrafikiError(QStringLiteral("Не удалось сохранить файл \"%1\": папка не существует, недоступна для "
                                      "записи или диск переполнен.")
                           .arg(QDir::toNativeSeparators(fileName)));
}
} // namespace

QString withPictureExtension(const QString& chosen, const QString& extension) {
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

QByteArray svgPicture(const PicturePainter& paint, const QSize& size, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(), size));
    svg.setResolution(kScreenDpi);
    svg.setTitle(title);
    paint(svg, QRectF(QPointF(), size));
    return bytes;
}

void saveSvg(const PicturePainter& paint, const QSize& size, const QString& title, const QString& fileName) {
    // Opened ahead of making the picture: a target that cannot be written is told at once.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) failedToSave(fileName);
    const QByteArray bytes = svgPicture(paint, size, title);
    if (file.write(bytes) != bytes.size() || !commitWhole(file)) failedToSave(fileName);
}

void savePdf(const PicturePainter& paint, const QSize& size, const QString& title, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) failedToSave(fileName);
    // Made in memory first: the PDF writer does not report a write that fails part-way.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kScreenDpi);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Построение графиков"));
        // A page size is given upright; a wide picture turns it.
        const QSizeF points = QSizeF(size) * 72.0 / kScreenDpi;
        const bool wide = points.width() > points.height();
        const QPageSize page(wide ? points.transposed() : points, QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        pdf.setPageLayout(
            QPageLayout(page, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        paint(pdf, QRectF(QPointF(), size));
    }
    if (file.write(bytes) != bytes.size() || !commitWhole(file)) failedToSave(fileName);
}

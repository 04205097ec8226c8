// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/output/Pictures.h"
#include "app/widgets/DialogSettings.h"

#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "chart/GrafikChart.h"
#include "export/BitmapExport.h"

#include "app/widgets/Artwork.h"

#include "chart/ChartPicture.h"
#include "export/VectorExport.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>

#include <cmath>

namespace {
QString documentTitle(const GrafikChart& chart) {
    const QString title = chart.titleLines().join(u' ').simplified();
    return title.isEmpty() ? QStringLiteral("График") : title;
}
} // namespace

Pictures::Pictures(House& house) : Room(house) {
    using artwork::Icon;
    auto action = [this](QMenu* menu, const char* name, const QString& text, Icon icon) {
        auto* a = menu->addAction(artwork::icon(icon), text);
        a->setObjectName(QString::fromUtf8(name));
        a->setParent(window());
        return a;
    };
    // Beside the bitmap, in the order of the menu.
    QAction* afterBitmap = w.СохрКопиюБазы;
    w.СохрВSVG = action(w.MenuItem_Save, "СохрВSVG", QStringLiteral("->Сохранить график в файл svg"),
                      Icon::VectorPicture);
    w.СохрВPDF = action(w.MenuItem_Save, "СохрВPDF", QStringLiteral("->Сохранить график в файл pdf"),
                      Icon::VectorPicture);
    w.Печать = action(w.MenuItem_Save, "Печать", QStringLiteral("->Печать графика…"), Icon::Print);
    for (QAction* a : {w.СохрВSVG, w.СохрВPDF, w.Печать})
        w.MenuItem_Save->insertAction(afterBitmap, a);
    w.Печать->setShortcut(QKeySequence::Print);

    w.КопироватьГрафик =
        action(w.MenuItem_Pravka, "КопироватьГрафик", QStringLiteral("Копировать график"), Icon::CopyPicture);
    // Only while the chart has the focus: Ctrl+C in the edits keeps copying their text.
    w.КопироватьГрафик->setShortcut(QKeySequence::Copy);
    w.КопироватьГрафик->setShortcutContext(Qt::WidgetShortcut);
    w.Chart1->addAction(w.КопироватьГрафик);
}

void Pictures::saveBitmap() {
    const QString chosen = seams().saveFileName(window(), w.SaveDialog1->request);
    if (chosen.isEmpty()) return;
    const QString name = bitmapFileName(chosen);
    // Changes queued for the next repaint belong to the chart as shown.
    w.Chart1->replot(QCustomPlot::rpImmediateRefresh);
    ::saveBitmap(w.Chart1->grab(), name);
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}

void Pictures::saveSvg() {
    FileDialogRequest request = w.SaveDialog1->request;
    request.filter = QStringLiteral("Файл svg (*.svg)");
    const QString chosen = seams().saveFileName(window(), request);
    if (chosen.isEmpty()) return;
    const QString name = withPictureExtension(chosen, QStringLiteral(".svg"));
    ::saveSvg([this](QPaintDevice& device, const QRectF& target) { paintChart(*w.Chart1, device, target); },
            w.Chart1->size(), documentTitle(*w.Chart1), name);
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}

void Pictures::savePdf() {
    FileDialogRequest request = w.SaveDialog1->request;
    request.filter = QStringLiteral("Файл pdf (*.pdf)");
    const QString chosen = seams().saveFileName(window(), request);
    if (chosen.isEmpty()) return;
    const QString name = withPictureExtension(chosen, QStringLiteral(".pdf"));
    ::savePdf([this](QPaintDevice& device, const QRectF& target) { paintChart(*w.Chart1, device, target); },
            w.Chart1->size(), documentTitle(*w.Chart1), name);
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}

void Pictures::copyChart() {
    // Changes queued for the next repaint belong to the chart as shown.
    w.Chart1->replot(QCustomPlot::rpImmediateRefresh);
    const QImage image = w.Chart1->grab().toImage();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw GrafikiError(QStringLiteral("Не удалось подготовить рисунок графика для буфера обмена."));
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/svg+xml"),
                  svgPicture([this](QPaintDevice& device,
                                    const QRectF& target) { paintChart(*w.Chart1, device, target); },
                             w.Chart1->size(), documentTitle(*w.Chart1)));
    QApplication::clipboard()->setMimeData(data);
}

void Pictures::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Fonts given in points take as many of the chart's pixels as on the screen; the page holds
    // shapes, so this costs a printer nothing in sharpness.
    printer.setResolution(w.Chart1->logicalDpiY());
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(documentTitle(*w.Chart1));
    printer.setCreator(QStringLiteral("Построение графиков"));
    seams().printWithPreview(window(), printer, [this](QPrinter& target) {
        // The chart is laid out in the page's shape at its height on the screen, so that it fills
        // the page and its text keeps its size against the plot.
        const QRectF page(QPointF(), target.pageRect(QPrinter::DevicePixel).size());
        if (page.isEmpty()) return;
        const int height = std::max(w.Chart1->height(), 100);
        const QSize size(int(std::lround(height * page.width() / page.height())), height);
        paintChartAtSize(*w.Chart1, target, page, size);
    });
}

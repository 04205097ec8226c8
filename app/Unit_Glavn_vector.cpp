// The chart as a picture elsewhere: SVG and PDF files, the clipboard and the printer.
#include "app/Unit_Glavn.h"

#include "app/Artwork.h"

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
QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString documentTitle(const GrafikChart& chart) {
    const QString title = chart.titleLines().join(u' ').simplified();
    return title.isEmpty() ? QStringLiteral("График") : title;
}
} // namespace

void TForm_Glavn::connectVectorHandlers() {
    using artwork::Icon;
    auto action = [this](QMenu* menu, const char* name, const QString& text, Icon icon) {
        auto* a = menu->addAction(artwork::icon(icon), text);
        a->setObjectName(QString::fromUtf8(name));
        a->setParent(this);
        return a;
    };
    // Beside the bitmap, in the order of the menu.
    QAction* afterBitmap = СохрКопиюБазы;
    СохрВSVG = action(MenuItem_Save, "СохрВSVG", QStringLiteral("->Сохранить график в файл svg"),
                      Icon::VectorPicture);
    СохрВPDF = action(MenuItem_Save, "СохрВPDF", QStringLiteral("->Сохранить график в файл pdf"),
                      Icon::VectorPicture);
    Печать = action(MenuItem_Save, "Печать", QStringLiteral("->Печать графика…"), Icon::Print);
    for (QAction* a : {СохрВSVG, СохрВPDF, Печать})
        MenuItem_Save->insertAction(afterBitmap, a);
    Печать->setShortcut(QKeySequence::Print);

    КопироватьГрафик =
        action(MenuItem_Pravka, "КопироватьГрафик", QStringLiteral("Копировать график"), Icon::CopyPicture);
    // Only while the chart has the focus: Ctrl+C in the edits keeps copying their text.
    КопироватьГрафик->setShortcut(QKeySequence::Copy);
    КопироватьГрафик->setShortcutContext(Qt::WidgetShortcut);
    Chart1->addAction(КопироватьГрафик);

    bind(СохрВSVG, &QAction::triggered, &TForm_Glavn::СохрВSVGClick);
    bind(СохрВPDF, &QAction::triggered, &TForm_Glavn::СохрВPDFClick);
    bind(Печать, &QAction::triggered, &TForm_Glavn::ПечатьClick);
    bind(КопироватьГрафик, &QAction::triggered, &TForm_Glavn::КопироватьГрафикClick);
}

void TForm_Glavn::СохрВSVGClick() {
    FileDialogRequest request = SaveDialog1->request;
    request.filter = QStringLiteral("Файл svg (*.svg)");
    const QString chosen = seams().saveFileName(this, request);
    if (chosen.isEmpty()) return;
    const QString name = withPictureExtension(chosen, QStringLiteral(".svg"));
    saveSvg([this](QPaintDevice& device, const QRectF& target) { paintChart(*Chart1, device, target); },
            Chart1->size(), documentTitle(*Chart1), name);
    seams().showMessage(this, QStringLiteral("Файл: \"%1\" сохранён.").arg(nativePath(name)));
}

void TForm_Glavn::СохрВPDFClick() {
    FileDialogRequest request = SaveDialog1->request;
    request.filter = QStringLiteral("Файл pdf (*.pdf)");
    const QString chosen = seams().saveFileName(this, request);
    if (chosen.isEmpty()) return;
    const QString name = withPictureExtension(chosen, QStringLiteral(".pdf"));
    savePdf([this](QPaintDevice& device, const QRectF& target) { paintChart(*Chart1, device, target); },
            Chart1->size(), documentTitle(*Chart1), name);
    seams().showMessage(this, QStringLiteral("Файл: \"%1\" сохранён.").arg(nativePath(name)));
}

void TForm_Glavn::КопироватьГрафикClick() {
    // Changes queued for the next repaint belong to the chart as shown.
    Chart1->replot(QCustomPlot::rpImmediateRefresh);
    const QImage image = Chart1->grab().toImage();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw GrafikiError(QStringLiteral("Не удалось подготовить рисунок графика для буфера обмена."));
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/svg+xml"),
                  svgPicture([this](QPaintDevice& device,
                                    const QRectF& target) { paintChart(*Chart1, device, target); },
                             Chart1->size(), documentTitle(*Chart1)));
    QApplication::clipboard()->setMimeData(data);
}

void TForm_Glavn::ПечатьClick() {
    QPrinter printer(QPrinter::HighResolution);
    // Fonts given in points take as many of the chart's pixels as on the screen; the page holds
    // shapes, so this costs a printer nothing in sharpness.
    printer.setResolution(Chart1->logicalDpiY());
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(documentTitle(*Chart1));
    printer.setCreator(QStringLiteral("Построение графиков"));
    seams().printWithPreview(this, printer, [this](QPrinter& target) {
        // The chart is laid out in the page's shape at its height on the screen, so that it fills
        // the page and its text keeps its size against the plot.
        const QRectF page(QPointF(), target.pageRect(QPrinter::DevicePixel).size());
        if (page.isEmpty()) return;
        const int height = std::max(Chart1->height(), 100);
        const QSize size(int(std::lround(height * page.width() / page.height())), height);
        paintChartAtSize(*Chart1, target, page, size);
    });
}

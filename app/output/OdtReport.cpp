// SPDX-License-Identifier: GPL-3.0-or-later
// The readable report: the graphs on screen, the chart as shown and their points, as an
// OpenDocument text opened in the word processor.
#include "app/output/Reports.h"

#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/SlotControls.h"
#include "chart/GrafikChart.h"

#include "app/widgets/Artwork.h"
#include "app/window/GraphWords.h"

#include "export/ChartReport.h"
#include "base/GrafikiError.h"
#include "model/RussianLocale.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>

#include <new>

namespace {

// What saving the graph would write, with the captions the user typed for what it lacks.
ChartReportGraph reportGraph(const GraphDocument& document, GraphSlot slot) {
    const MasterRow master = document.masterToSave(slot);
    const GraphHeader& header = document.header(slot);
    ChartReportGraph g;
    g.title = graphwords::nominative(slot);
    g.name = master.Name_Grafika.isEmpty() ? header.name : master.Name_Grafika;
    g.date = master.Dat;
    g.description = master.Opisanie.isEmpty() ? header.description : master.Opisanie;
    g.formula = master.Formula;
    if (slotTraits(slot).axisCaptions) {
        g.axisX = header.axisX;
        g.axisY = header.axisY;
    }
    g.points = document.list(slot).coordinates();
    return g;
}

// The chart at its size on screen, drawn anew rather than grabbed: at print resolution, or for
// larger graphs at the resolution of the screen.
QImage chartPicture(GrafikChart* chart, std::size_t points) {
    QSize size = chart->size();
    // A chart never shown has no size of its own worth printing.
    if (size.width() < 200 || size.height() < 150) size = QSize(800, 600);
    chart->replot(QCustomPlot::rpImmediateRefresh);
    const double scale =
        points > kChartReportPrintPoints ? 1.0 : double(kChartReportPicturePixels) / size.width();
    return chart->toPixmap(size.width(), size.height(), scale).toImage();
}

// A name of the temporary folder no earlier report holds, as that one may still be open.
QString freeReportPath(const QDateTime& made) {
    const QDir temp(QDir::tempPath());
    const QString name = chartReportFileName(made);
    QString path = temp.filePath(name);
    for (int n = 2; QFile::exists(path); ++n)
        path = temp.filePath(name.chopped(4) + QStringLiteral(" (%1).odt").arg(n));
    return path;
}

QString withExtension(const QString& chosen, const QString& extension) {
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void Reports::chartReport() {
    ChartReportInput input;
    input.made = QDateTime::currentDateTime();
    // Graph 1 and the formula graph share one list: it is reported once, as the graph of the tab
    // the user works in.
    std::vector<GraphSlot> shown;
    for (int list = 0; list < kGraphLists; ++list) {
        const GraphSlot slot = slotInFront(w, list);
        if (document().list(slot).isEmpty()) continue;
        shown.push_back(slot);
        input.graphs.push_back(reportGraph(document(), slot));
    }
    if (input.graphs.empty())
        return seams().showMessage(window(),
                                   QStringLiteral("На графике нет точек: отчёт составлять не из чего."));

    QByteArray odf;
    QString path;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            std::size_t points = 0;
            for (const ChartReportGraph& g : input.graphs)
                points += g.points.size();
            input.chart = chartPicture(w.Chart1, points);
            odf = chartReportOdf(input);
        } catch (const std::bad_alloc&) {
            throw GrafikiError(QStringLiteral("Не хватает памяти, чтобы составить отчёт с графиком."));
        }
        path = freeReportPath(input.made);
        saveChartReport(odf, path);
    }

    QStringList cut;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t n = input.graphs[i].points.size();
        if (std::size_t(chartReportTableRows(n)) < n)
            cut << QStringLiteral("%1 — первые %2 из %3")
                       .arg(graphwords::genitive(shown[i]), russianLocale().toString(chartReportTableRows(n)),
                            russianLocale().toString(qulonglong(n)));
    }
    if (!cut.isEmpty())
        seams().showMessage(window(), QStringLiteral("В таблицу отчёта вошли не все точки (%1): таблица длиннее "
                                                 "составлялась бы минутами. Все точки можно сохранить в файл "
                                                 "CSV из меню «Сохранения».")
                                      .arg(cut.join(QStringLiteral("; "))));

    QString reason;
    QString question;
    switch (seams().openDocument(path, &reason)) {
    case UiSeams::Opening::Opened:
        return;
    case UiSeams::Opening::NoProgram:
        // Nobody can see it where it is: the temporary folder is no place to keep it.
        QFile::remove(path);
        question = unopenedReportQuestion(reason);
        break;
    case UiSeams::Opening::Failed:
        question = QStringLiteral("Отчёт не удалось открыть (%1). Он сохранён во временной папке в файле "
                                  "%2.\nСохранить его в выбранном месте?")
                       .arg(reason, QDir::toNativeSeparators(path));
        break;
    }
    offerToKeepReport(question, odf,
                      {QStringLiteral("Сохранить отчёт с графиком"), chartReportFileName(input.made),
                       QStringLiteral("Текст OpenDocument (*.odt)"), QString()});
}

QString Reports::unopenedReportQuestion(const QString& reason) {
    return QStringLiteral("Отчёт не открыт: %1\nСохранить отчёт в файл, чтобы открыть его позже?")
        .arg(reason);
}

void Reports::offerToKeepReport(const QString& question, const QByteArray& document,
                                FileDialogRequest request) {
    if (!seams().askYesNo(window(), question)) return;
    request.folder = documentsFolder();
    const QString chosen = seams().saveFileName(window(), request);
    if (chosen.isEmpty()) return;
    // The extension of the name offered, so that the file opens in its program later.
    const QString name = withExtension(chosen, QLatin1Char('.') + QFileInfo(request.fileName).suffix());
    saveChartReport(document, name);
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/output/Reports.h"

#include "app/lists/SavedGraphs.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/Rooms.h"
#include "app/window/SlotControls.h"

#include "export/ReportWriter.h"
#include "base/GrafikiError.h"

#include "app/widgets/Artwork.h"

#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <new>

namespace {
const QString kFailure = QStringLiteral("!Ошибка:\t");
} // namespace

// Last step of both Word reports: the document goes to the temporary folder first and is then
// handed to the word processor. A GrafikiError or lack of memory while writing ends in a message
// here; an exception of the later steps passes to the caller.
void Reports::writeReport(const QStringList& paragraphs) {
    QString path;
    try {
        path = writeReportDocument(QDir(appDir()).filePath(QStringLiteral("Data/Source.doc")), paragraphs,
                                   QDir::tempPath());
    } catch (const GrafikiError& e) {
        return seams().showMessage(window(), kFailure + e.message());
    } catch (const std::bad_alloc&) {
        return seams().showMessage(window(),
                                   kFailure + QStringLiteral("не хватает памяти, чтобы составить отчёт."));
    }
    QString reason;
    switch (seams().openDocument(path, &reason)) {
    case UiSeams::Opening::Opened:
        break;
    case UiSeams::Opening::NoProgram: {
        // Nobody can see it in the temporary folder: it is kept only where the user chooses.
        QFile file(path);
        // The bytes are taken into memory before the file is removed, as offerToKeepReport saves
        // from them and not from the path.
        const QByteArray document = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // An empty result counts as unread, which also covers a failed open. The error is asked
        // for before close(), which can reset it.
        const bool read = file.error() == QFileDevice::NoError && !document.isEmpty();
        file.close();
        // Closed above first, since Windows does not remove a file that is still open.
        QFile::remove(path);
        if (!read)
            return seams().showMessage(window(),
                                       kFailure + QStringLiteral("отчёт не открыт (%1) и не прочитан из "
                                                                 "временной папки.")
                                                      .arg(reason));
        offerToKeepReport(unopenedReportQuestion(reason), document,
                          {QStringLiteral("Сохранить отчёт"), QFileInfo(path).fileName(),
                           QStringLiteral("Документ RTF (*.rtf)"), QString()});
        break;
    }
    case UiSeams::Opening::Failed:
        // The document is whole; the user can still open it by hand.
        seams().showMessage(window(), kFailure + QStringLiteral("отчёт не удалось открыть (%1). Он сохранён в "
                                                            "файле %2, откройте его вручную.")
                                                 .arg(reason, QDir::toNativeSeparators(path)));
        break;
    }
}

void Reports::wordArbitrary() {
    ReportInput input;
    input.kind = ReportKind::Arbitrary;
    input.axisX = w.ОсьХ->text();
    input.axisY = w.ОсьY->text();
    const SavedGraphs::LoadedGraph* graph1 = rooms().saved->chosenLoaded(GraphSlot::Graph1);
    const SavedGraphs::LoadedGraph* graph2 = rooms().saved->chosenLoaded(GraphSlot::Graph2);
    // A slot with no loaded graph chosen gives a null pointer, and its points stay empty in the
    // input.
    if (graph1) input.graph1 = graph1->points;
    if (graph2) input.graph2 = graph2->points;
    // The graph whose date heads the report gives its name and description too; when it has
    // nothing to report, the other one does.
    GraphSlot headed = m_reportDateSlot;
    // The first slot of kListSlots with a loaded graph takes over; from then on the first
    // condition fails, so later slots change nothing. With none loaded, headed stays at
    // m_reportDateSlot and the date stays unset.
    for (GraphSlot other : kListSlots)
        if (!rooms().saved->chosenLoaded(headed) && rooms().saved->chosenLoaded(other)) headed = other;
    // The date comes from the stored row, but name and description come from the controls, so text
    // edited since the load goes into the report as typed.
    if (const SavedGraphs::LoadedGraph* dated = rooms().saved->chosenLoaded(headed)) input.date = dated->master.Dat;
    input.name = slotControls(w, headed).name->text();
    input.description = slotControls(w, headed).description->toPlainText();
    writeReport(reportParagraphs(input));
}

void Reports::wordFormula() {
    // An index of -1 means that no graph is chosen in the list.
    if (w.ComboBoxГрафФормул->currentIndex() < 0)
        return seams().showMessage(window(), QStringLiteral("Вывод только сохранённых в базе."));
    ReportInput input;
    input.kind = ReportKind::Formula;
    input.name = w.EditНазГрафФор->text();
    input.description = w.ПояснКГрафФор->toPlainText();
    // A graph chosen but not loaded still gives a report, with name and description but without
    // points or date.
    if (const SavedGraphs::LoadedGraph* graph = rooms().saved->chosenLoaded(GraphSlot::Formula)) {
        input.graph1 = graph->points;
        input.date = graph->master.Dat;
    }
    writeReport(reportParagraphs(input));
}

Reports::Reports(House& house) : Room(house) {
    w.ОтчётСГрафиком = new QAction(artwork::icon(artwork::Icon::Report),
                                   QStringLiteral("  Отчёт с графиком и таблицей точек (OpenDocument)"), window());
    w.ОтчётСГрафиком->setObjectName(QStringLiteral("ОтчётСГрафиком"));
    // Beside the two other report commands.
    const QList<QAction*> items = w.MenuItem_Save->actions();
    // The position is searched because insertAction places an action before another one. If the
    // formula command is last, say index 4 of 5, value(5) gives null and insertAction appends; if
    // it is not found, -1 + 1 puts the new action first.
    const qsizetype after = items.indexOf(w.СохрВWordФормула);
    w.MenuItem_Save->insertAction(items.value(after + 1), w.ОтчётСГрафиком);
    // The arbitrary graphs, those with axis captions: the last one chosen dates the report.
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).axisCaptions)
            connect(slotControls(w, slot).names, &QComboBox::currentIndexChanged, this, [this, slot](int i) {
                // A list that loses its choice reports -1, which leaves the slot chosen last in
                // place; wordArbitrary then looks for another loaded graph.
                if (i >= 0) m_reportDateSlot = slot;
            });
}

/*
 * Makes a report of the saved graphs loaded on the form and opens it in the user's own program. A
 * menu handler fills a ReportInput from the form's edits and from what selectedLoadedGraph()
 * finds, reportParagraphs() turns it into paragraphs, and writeReport() writes and opens the
 * document. The two handlers on the graph lists keep m_reportDateSlot, from which the arbitrary
 * report later chooses the graph that heads it.
 */
#include "app/Unit_Glavn.h"

#include "export/ReportWriter.h"
#include "base/GrafikiError.h"

#include <QAction>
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

// Null means there is nothing to report for the slot, so callers test it. Otherwise the pointer
// leads to the form's own record, not to a copy: use it at once and don't keep it.
const TForm_Glavn::LoadedGraph* TForm_Glavn::selectedLoadedGraph(GraphSlot slot) const {
    const QComboBox* list = controls(slot).names;
    const LoadedGraph& kept = loadedGraph(databaseKind(slot));
    // A list whose selection is not the graph last loaded (its load failed) has nothing to report.
    if (list->currentIndex() < 0 || !kept.loaded || list->currentData().toLongLong() != kept.master.ID)
        return nullptr;
    return &kept;
}

void TForm_Glavn::writeReport(const QStringList& paragraphs) {
    QString path;
    try {
        // Both handlers below return, so past the try block the path names a written document.
        path = writeReportDocument(QDir(App_Dir).filePath(QStringLiteral("Data/Source.doc")), paragraphs,
                                   QDir::tempPath());
    } catch (const GrafikiError& e) {
        return seams().showMessage(this, kFailure + e.message());
    } catch (const std::bad_alloc&) {
        return seams().showMessage(this,
                                   kFailure + QStringLiteral("не хватает памяти, чтобы составить отчёт."));
    }
    QString reason;
    switch (seams().openDocument(path, &reason)) {
    case UiSeams::Opening::Opened:
        break;
    case UiSeams::Opening::NoProgram: {
        // Nobody can see it in the temporary folder: it is kept only where the user chooses.
        QFile file(path);
        // Read whole into memory, because the temporary file is deleted before the user is asked
        // where to keep the report.
        const QByteArray document = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A failed readAll() shows in error(), not in its result, and close() may reset that
        // error, so the check comes before it.
        const bool read = file.error() == QFileDevice::NoError && !document.isEmpty();
        file.close();
        QFile::remove(path);
        if (!read)
            return seams().showMessage(this,
                                       kFailure + QStringLiteral("отчёт не открыт (%1) и не прочитан из "
                                                                 "временной папки.")
                                                      .arg(reason));
        offerToKeepReport(unopenedReportQuestion(reason), document,
                          {QStringLiteral("Сохранить отчёт"), QFileInfo(path).fileName(),
                           QStringLiteral("Документ RTF (*.rtf)"), QString()});
        break;
    }
    // Unlike the case above, the temporary file stays, since the message sends the user to it.
    case UiSeams::Opening::Failed:
        // The document is whole; the user can still open it by hand.
        seams().showMessage(this, kFailure + QStringLiteral("отчёт не удалось открыть (%1). Он сохранён в "
                                                            "файле %2, откройте его вручную.")
                                                 .arg(reason, QDir::toNativeSeparators(path)));
        break;
    }
}

// Either graph may be missing; its part of the input then stays as ReportInput made it.
void TForm_Glavn::СохрВWordПроизвClick() {
    ReportInput input;
    input.kind = ReportKind::Arbitrary;
    input.axisX = ОсьХ->text();
    input.axisY = ОсьY->text();
    const LoadedGraph* graph1 = selectedLoadedGraph(GraphSlot::Graph1);
    const LoadedGraph* graph2 = selectedLoadedGraph(GraphSlot::Graph2);
    if (graph1) input.graph1 = graph1->points;
    if (graph2) input.graph2 = graph2->points;
    // The graph whose date heads the report gives its name and description too.
    GraphSlot headed = m_reportDateSlot;
    // Switches to the other graph when the remembered one isn't loaded and the other is. With
    // Graph2 chosen last but its load failed and graph 1 loaded, the report is headed by Graph1.
    // With neither loaded the slot stays, and the report gets its name and description but no
    // date.
    if (headed == GraphSlot::Graph2 ? !graph2 && graph1 : !graph1 && graph2)
        headed = headed == GraphSlot::Graph2 ? GraphSlot::Graph1 : GraphSlot::Graph2;
    const LoadedGraph* dated = headed == GraphSlot::Graph2 ? graph2 : graph1;
    if (dated) input.date = dated->master.Dat;
    input.name = controls(headed).name->text();
    input.description = controls(headed).description->toPlainText();
    writeReport(reportParagraphs(input));
}

// The name and description are read from the edits as they stand now; the points and the date come
// from the loaded record.
void TForm_Glavn::СохрВWordФормулаClick() {
    if (ComboBoxГрафФормул->currentIndex() < 0)
        return seams().showMessage(this, QStringLiteral("Вывод только сохранённых в базе."));
    ReportInput input;
    input.kind = ReportKind::Formula;
    input.name = EditНазГрафФор->text();
    input.description = ПояснКГрафФор->toPlainText();
    if (const LoadedGraph* graph = selectedLoadedGraph(GraphSlot::Formula)) {
        input.graph1 = graph->points;
        input.date = graph->master.Dat;
    }
    writeReport(reportParagraphs(input));
}

void TForm_Glavn::connectReportHandlers() {
    bind(СохрВWordПроизв, &QAction::triggered, &TForm_Glavn::СохрВWordПроизвClick);
    bind(СохрВWordФормула, &QAction::triggered, &TForm_Glavn::СохрВWordФормулаClick);
    connect(ComboBoxГр1, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means the list lost its selection; the last real choice then goes on
        // deciding the date.
        if (i >= 0) m_reportDateSlot = GraphSlot::Graph1;
    });
    connect(ComboBoxГр2, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_reportDateSlot = GraphSlot::Graph2;
    });
}

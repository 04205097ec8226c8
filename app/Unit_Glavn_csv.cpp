// Points to and from spreadsheets: CSV files and the clipboard.
#include "app/Unit_Glavn.h"

#include "base/CommitWhole.h"

#include "app/Artwork.h"

#include "export/CsvPoints.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The filter text is both the label in the save dialog and the key exportCsv compares with the
// dialog's answer, so both uses must share one constant.
const QString kRussianFilter = QStringLiteral("CSV: точка с запятой, десятичная запятая (*.csv)");
const QString kInternationalFilter = QStringLiteral("CSV: запятая, десятичная точка (*.csv)");
// A file larger than this is refused before it is read: its points would not fit in memory.
constexpr qint64 kLargestFile = qint64(1) << 30;

// Falls back to the home folder when the documents folder does not exist, so the dialog has a
// folder to start in.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Letter case is ignored and another extension is kept: "a.CSV" stays as it is, "a" becomes
// "a.csv" and "a.txt" becomes "a.txt.csv".
QString withCsvExtension(const QString& chosen) {
    return chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? chosen
                                                                        : chosen + QStringLiteral(".csv");
}

// The wording is in the genitive to fit "Точки %1"; graphPlace gives the form that follows "В %1".
// The two are not interchangeable.
QString graphTitle(GraphSlot slot) {
    switch (slot) {
    case GraphSlot::Graph1:
        return QStringLiteral("1-го графика");
    case GraphSlot::Graph2:
        return QStringLiteral("2-го графика");
    default:
        return QStringLiteral("графика по формуле");
    }
}

QString graphPlace(GraphSlot slot) {
    switch (slot) {
    case GraphSlot::Graph1:
        return QStringLiteral("1-м графике");
    case GraphSlot::Graph2:
        return QStringLiteral("2-м графике");
    default:
        return QStringLiteral("графике по формуле");
    }
}

} // namespace

// Builds the menu actions first and binds them last, since bind needs the finished pointers. The
// menus and Закладки must already exist.
void TForm_Glavn::connectCsvHandlers() {
    using artwork::Icon;
    auto action = [this](QMenu* menu, const char* name, const QString& text, Icon icon) {
        auto* a = menu->addAction(artwork::icon(icon), text);
        a->setObjectName(QString::fromUtf8(name));
        // addAction made the menu the parent; now the form owns the action, and the menu goes on
        // showing it.
        a->setParent(this);
        return a;
    };
    MenuItem_Save->addSeparator();
    ЭкспортCSV1 =
        action(MenuItem_Save, "ЭкспортCSV1", QStringLiteral("Точки 1-го графика в файл CSV…"), Icon::Save);
    ЭкспортCSV2 =
        action(MenuItem_Save, "ЭкспортCSV2", QStringLiteral("Точки 2-го графика в файл CSV…"), Icon::Save);
    ЭкспортCSVФормулы = action(MenuItem_Save, "ЭкспортCSVФормулы",
                               QStringLiteral("Точки графика по формуле в файл CSV…"), Icon::Save);
    MenuItem_Pravka->addSeparator();
    ИмпортCSV1 = action(MenuItem_Pravka, "ИмпортCSV1", QStringLiteral("Точки из файла CSV в 1-й график…"),
                        Icon::AddPoint);
    ИмпортCSV2 = action(MenuItem_Pravka, "ИмпортCSV2", QStringLiteral("Точки из файла CSV во 2-й график…"),
                        Icon::AddPoint);
    КопироватьТочки =
        action(MenuItem_Pravka, "КопироватьТочки", QStringLiteral("Копировать точки графика"), Icon::Save);
    ВставитьТочки =
        action(MenuItem_Pravka, "ВставитьТочки", QStringLiteral("Вставить точки в график"), Icon::AddPoint);
    // On the panel, where the chart's copy does not compete: Ctrl+V takes a block copied from a
    // spreadsheet; the edits and number boxes keep their own Ctrl+C and Ctrl+V for their text.
    ВставитьТочки->setShortcut(QKeySequence::Paste);
    ВставитьТочки->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut works only while the focus is in a widget the action was added to, or in a
    // child of it, so without this line Ctrl+V on the panel would do nothing.
    Закладки->addAction(ВставитьТочки);

    bind(ЭкспортCSV1, &QAction::triggered, &TForm_Glavn::ЭкспортCSV1Click);
    bind(ЭкспортCSV2, &QAction::triggered, &TForm_Glavn::ЭкспортCSV2Click);
    bind(ЭкспортCSVФормулы, &QAction::triggered, &TForm_Glavn::ЭкспортCSVФормулыClick);
    bind(ИмпортCSV1, &QAction::triggered, &TForm_Glavn::ИмпортCSV1Click);
    bind(ИмпортCSV2, &QAction::triggered, &TForm_Glavn::ИмпортCSV2Click);
    bind(КопироватьТочки, &QAction::triggered, &TForm_Glavn::КопироватьТочкиClick);
    bind(ВставитьТочки, &QAction::triggered, &TForm_Glavn::ВставитьТочкиClick);
}

void TForm_Glavn::ЭкспортCSV1Click() {
    exportCsv(GraphSlot::Graph1);
}

void TForm_Glavn::ЭкспортCSV2Click() {
    exportCsv(GraphSlot::Graph2);
}

void TForm_Glavn::ЭкспортCSVФормулыClick() {
    exportCsv(GraphSlot::Formula);
}

// Import is offered for graphs 1 and 2 only, while export also serves the formula graph.
void TForm_Glavn::ИмпортCSV1Click() {
    importCsv(GraphSlot::Graph1);
}

void TForm_Glavn::ИмпортCSV2Click() {
    importCsv(GraphSlot::Graph2);
}

// The target is worked out at the moment of the click, from where the focus is then.
void TForm_Glavn::КопироватьТочкиClick() {
    copyPoints(pointsTarget());
}

void TForm_Glavn::ВставитьТочкиClick() {
    pastePoints(pointsTarget());
}

GraphSlot TForm_Glavn::pointsTarget() const {
    // Graph 2 when the user works in its boxes; graph 1 (the formula graph's list too) otherwise.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in an inner part of a number box, so descendants count too. With no focus
    // at all the answer is graph 1.
    for (const QWidget* w : {static_cast<const QWidget*>(NE_X2), static_cast<const QWidget*>(NE_Y2)})
        if (focus && (focus == w || w->isAncestorOf(focus))) return GraphSlot::Graph2;
    return GraphSlot::Graph1;
}

// Asks for a name, turns the points into text in memory and only then touches the disk. An empty
// list ends with a message before any dialog.
void TForm_Glavn::exportCsv(GraphSlot slot) {
    const PointList& list = m_document.list(slot);
    if (list.isEmpty()) {
        seams().showMessage(this, QStringLiteral("В %1 нет точек: сохранять нечего.").arg(graphPlace(slot)));
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Сохранить точки %1 в файл CSV").arg(graphTitle(slot));
    request.fileName = QStringLiteral("Точки %1.csv").arg(graphTitle(slot));
    request.filter = kRussianFilter + QStringLiteral(";;") + kInternationalFilter;
    request.folder = documentsFolder();
    QString filter;
    const QString chosen = seams().saveFileNameAndFilter(this, request, &filter);
    if (chosen.isEmpty()) return;
    const QString name = withCsvExtension(chosen);
    // Any answer other than the international filter, an empty one included, gives the Russian
    // format.
    const QByteArray text =
        writePointsCsv(list.coordinates(), filter == kInternationalFilter ? kCsvInternational : kCsvRussian);
    // Written whole or not at all: a file that was there stays as it was on a failure.
    QSaveFile file(name);
    // The order matters: a failed open or a short write stops the chain before commitWhole, and
    // QSaveFile then drops its temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !commitWhole(file))
        throw GrafikiError(
            QStringLiteral("Не удалось сохранить файл \"%1\": папка не существует, недоступна для "
                           "записи или диск переполнен.")
                .arg(nativePath(name)));
    seams().showMessage(this, QStringLiteral("Файл: \"%1\" сохранён.").arg(nativePath(name)));
}

// Reads and checks the whole file before the graph is touched: a refusal, a cancel or a read error
// leaves through an earlier exit, and the points are inserted in one call at the end.
void TForm_Glavn::importCsv(GraphSlot slot) {
    FileDialogRequest request;
    request.title =
        QStringLiteral("Загрузить точки в %1 из файла CSV")
            .arg(slot == GraphSlot::Graph2 ? QStringLiteral("2-й график") : QStringLiteral("1-й график"));
    request.filter = QStringLiteral("Таблицы CSV и TSV (*.csv *.tsv *.txt);;Все файлы (*)");
    request.folder = documentsFolder();
    const QString path = seams().openFileName(this, request);
    if (path.isEmpty()) return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GrafikiError(QStringLiteral("Не удалось открыть файл \"%1\": %2.")
                               .arg(nativePath(path), QFileInfo::exists(path)
                                                          ? QStringLiteral("нет доступа на чтение")
                                                          : QStringLiteral("его больше нет")));
    // The limit is 1,073,741,824 bytes; a file of exactly that size is still accepted.
    if (file.size() > kLargestFile)
        throw GrafikiError(QStringLiteral("Файл \"%1\" слишком велик (больше 1 ГБ): точки не загружены.")
                               .arg(nativePath(path)));
    // Mapped, a large file is read in place; a file that cannot be mapped is read whole.
    QByteArray bytes;
    // Only a view: it points into the mapping held by file or into bytes, so both are declared out
    // here to outlive the parsing.
    QByteArrayView text;
    // An empty file is not mapped and goes through readAll, which gives empty text.
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        text = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
    } else {
        bytes = file.readAll();
        text = bytes;
    }
    QProgressDialog progress(QStringLiteral("Чтение точек из файла…"), QStringLiteral("Отмена"), 0, 1000,
                             this);
    // The callback below processes events, so input to the form has to be blocked or the user
    // could change the graph in the middle of the read.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // The colour for points the file gives none: the window is blocked while the file is read.
    CsvRead<StoredPoint> read =
        readGraphPointsCsv(text, ColorComboBox1->color(), [&](qint64 done, qint64 total) {
            // Progress in thousandths: 250 of 1000 bytes gives 250. The product is taken in 64
            // bits, as a large file times 1000 exceeds an int, and the divisor is at least 1 for
            // an empty text.
            progress.setValue(int(done * 1000 / std::max<qint64>(total, 1)));
            // Lets a click on the cancel button arrive; returning false afterwards asks the reader
            // to stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    // Tested before ok(), so the user's own cancel ends in a plain message and not in an error.
    if (read.cancelled) {
        seams().showMessage(this, QStringLiteral("Загрузка отменена: график не изменён."));
        return;
    }
    if (!read.ok())
        throw GrafikiError(QStringLiteral("Точки из файла \"%1\" не загружены, график не изменён.\n%2")
                               .arg(nativePath(path), read.error));
    // Counted before the move, after which the vector's size can no longer be relied on.
    const std::size_t count = read.points.size();
    insertReadPoints(slot, std::move(read.points), DocumentHistory::Build::Import);
    QString done = QStringLiteral("Загружено точек: %1.").arg(count);
    if (!read.note.isEmpty()) done += QLatin1Char('\n') + read.note;
    seams().showMessage(this, done);
}

void TForm_Glavn::insertReadPoints(GraphSlot slot, std::vector<StoredPoint>&& read,
                                   DocumentHistory::Build build) {
    // The points go in through m_history and not straight into m_document; build tells it whether
    // they were imported or pasted.
    m_history.insertShared(slot, std::move(read), arbitraryPointTexts(slot), build);
}

void TForm_Glavn::copyPoints(GraphSlot slot) {
    const PointList& list = m_document.list(slot);
    if (list.isEmpty()) {
        seams().showMessage(this, QStringLiteral("В %1 нет точек: копировать нечего.").arg(graphPlace(slot)));
        return;
    }
    // Numbers take the decimal sign of the default locale, which a spreadsheet on the same system
    // normally expects: 1.5 is copied as "1,5" under a Russian locale.
    QApplication::clipboard()->setText(pointsAsText(list.coordinates(), QLocale().decimalPoint().front()));
}

void TForm_Glavn::pastePoints(GraphSlot slot) {
    // The reader takes UTF-8 bytes, so clipboard text is converted and then parsed by the same
    // rules as a file. No progress callback is given, so a paste cannot be cancelled.
    const QByteArray text = QApplication::clipboard()->text().toUtf8();
    CsvRead<StoredPoint> read = readGraphPointsCsv(text, ColorComboBox1->color());
    if (!read.ok())
        throw GrafikiError(
            QStringLiteral("Точки из буфера обмена не вставлены, график не изменён.\n%1").arg(read.error));
    insertReadPoints(slot, std::move(read.points), DocumentHistory::Build::Paste);
    // A paste that succeeds without a note shows no message, unlike an import, which reports its
    // count.
    if (!read.note.isEmpty()) seams().showMessage(this, read.note);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exchange/PointExchange.h"

#include "app/points/PointStamp.h"
#include "app/seams/UiSeams.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/NumberBox.h"
#include "app/window/FormWidgets.h"
#include "model/DocumentHistory.h"

#include "base/CommitWhole.h"

#include "app/widgets/Artwork.h"
#include "app/window/GraphWords.h"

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

// Carries a graph's points out to CSV files and the clipboard and brings them back. Export and
// copy take the coordinates of a list in the document and turn them into text. Import and paste
// parse text with readGraphPointsCsv and hand the points to the history in one insertShared call.
// The CSV commands are told their slot by the caller, while copy and paste ask pointsTarget.
// Unreadable input throws a GrafikiError ahead of the history call, so the document is still as it
// was; an empty list or a cancelled read ends in a message instead.
const QString kRussianFilter = QStringLiteral("CSV: точка с запятой, десятичная запятая (*.csv)");
// Doubles as a key: exportCsv compares the filter the dialog hands back with this same constant to
// choose the dialect.
const QString kInternationalFilter = QStringLiteral("CSV: запятая, десятичная точка (*.csv)");
// A file larger than this is refused unread: its points would not fit in memory.
constexpr qint64 kLargestFile = qint64(1) << 30;

// The platform can name a documents folder that is not there; the home folder stands in for it.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// The test ignores case: "a.CSV" stays as it is, "a" becomes "a.csv" and "a.txt" becomes
// "a.txt.csv".
QString withCsvExtension(const QString& chosen) {
    return chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? chosen
                                                                        : chosen + QStringLiteral(".csv");
}

} // namespace

PointExchange::PointExchange(House& house) : Room(house) {
    using artwork::Icon;
    auto action = [this](QMenu* menu, const char* name, const QString& text, Icon icon) {
        auto* a = menu->addAction(artwork::icon(icon), text);
        a->setObjectName(QString::fromUtf8(name));
        // The menu made the action and was its parent; from here the window owns it. Its place in
        // the menu does not depend on the parent, so it stays listed there.
        a->setParent(window());
        return a;
    };
    w.MenuItem_Save->addSeparator();
    w.ЭкспортCSV1 =
        action(w.MenuItem_Save, "ЭкспортCSV1", QStringLiteral("Точки 1-го графика в файл CSV…"), Icon::Save);
    w.ЭкспортCSV2 =
        action(w.MenuItem_Save, "ЭкспортCSV2", QStringLiteral("Точки 2-го графика в файл CSV…"), Icon::Save);
    w.ЭкспортCSVФормулы = action(w.MenuItem_Save, "ЭкспортCSVФормулы",
                               QStringLiteral("Точки графика по формуле в файл CSV…"), Icon::Save);
    w.MenuItem_Pravka->addSeparator();
    w.ИмпортCSV1 = action(w.MenuItem_Pravka, "ИмпортCSV1", QStringLiteral("Точки из файла CSV в 1-й график…"),
                        Icon::AddPoint);
    w.ИмпортCSV2 = action(w.MenuItem_Pravka, "ИмпортCSV2", QStringLiteral("Точки из файла CSV во 2-й график…"),
                        Icon::AddPoint);
    w.КопироватьТочки =
        action(w.MenuItem_Pravka, "КопироватьТочки", QStringLiteral("Копировать точки графика"), Icon::Save);
    w.ВставитьТочки =
        action(w.MenuItem_Pravka, "ВставитьТочки", QStringLiteral("Вставить точки в график"), Icon::AddPoint);
    // On the panel, where the chart's copy does not compete: Ctrl+V takes a block copied from a
    // spreadsheet; the edits and number boxes keep their own Ctrl+C and Ctrl+V for their text.
    w.ВставитьТочки->setShortcut(QKeySequence::Paste);
    w.ВставитьТочки->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut answers while the focus is in a widget that holds the action or in a child of
    // it, so without this line Ctrl+V would do nothing on the tabs.
    w.Закладки->addAction(w.ВставитьТочки);
}

GraphSlot PointExchange::pointsTarget() const {
    // Graph 2 when the user works in its boxes; graph 1 (the formula graph's list too) otherwise.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a child of a box and not in the box itself, hence the ancestor test.
    // With no focus at all the loop finds nothing and graph 1 is taken.
    for (const QWidget* box : {static_cast<const QWidget*>(w.NE_X2), static_cast<const QWidget*>(w.NE_Y2)})
        if (focus && (focus == box || box->isAncestorOf(focus))) return GraphSlot::Graph2;
    return GraphSlot::Graph1;
}

void PointExchange::exportCsv(GraphSlot slot) {
    const PointList& list = document().list(slot);
    if (list.isEmpty()) {
        seams().showMessage(
            window(), QStringLiteral("В %1 нет точек: сохранять нечего.").arg(graphwords::prepositional(slot)));
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Сохранить точки %1 в файл CSV").arg(graphwords::genitive(slot));
    request.fileName = QStringLiteral("Точки %1.csv").arg(graphwords::genitive(slot));
    request.filter = kRussianFilter + QStringLiteral(";;") + kInternationalFilter;
    request.folder = documentsFolder();
    QString filter;
    const QString chosen = seams().saveFileNameAndFilter(window(), request, &filter);
    if (chosen.isEmpty()) return;
    const QString name = withCsvExtension(chosen);
    // Any filter other than the international one, an empty string included, gives the Russian
    // dialect.
    const QByteArray text =
        writePointsCsv(list.coordinates(), filter == kInternationalFilter ? kCsvInternational : kCsvRussian);
    // Written whole or not at all: an existing file stays untouched on a failure.
    QSaveFile file(name);
    // The order counts: the commit is reached only once the file is open and the whole text has
    // been accepted. A short write or -1 fails the size comparison, and the throw then drops the
    // QSaveFile with its temporary data uncommitted.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !commitWhole(file))
        throw GrafikiError(
            QStringLiteral("Не удалось сохранить файл \"%1\": папка не существует, недоступна для "
                           "записи или диск переполнен.")
                .arg(QDir::toNativeSeparators(name)));
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}

void PointExchange::importCsv(GraphSlot slot) {
    FileDialogRequest request;
    request.title = QStringLiteral("Загрузить точки в %1 из файла CSV").arg(graphwords::nominative(slot));
    request.filter = QStringLiteral("Таблицы CSV и TSV (*.csv *.tsv *.txt);;Все файлы (*)");
    request.folder = documentsFolder();
    const QString path = seams().openFileName(window(), request);
    // An empty path means the dialog was dismissed, which needs no message.
    if (path.isEmpty()) return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GrafikiError(QStringLiteral("Не удалось открыть файл \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(path), QFileInfo::exists(path)
                                                          ? QStringLiteral("нет доступа на чтение")
                                                          : QStringLiteral("его больше нет")));
    // Checked ahead of mapping and reading. The comparison is strict, so a file of exactly
    // 1073741824 bytes is still taken.
    if (file.size() > kLargestFile)
        throw GrafikiError(QStringLiteral("Файл \"%1\" слишком велик (больше 1 ГБ): точки не загружены.")
                               .arg(QDir::toNativeSeparators(path)));
    // Mapped, a large file is read in place; a file that cannot be mapped is read whole.
    QByteArray bytes;
    // Only a view: its bytes belong either to the mapping, which lasts no longer than the file
    // object, or to the array above. Both must outlive the parsing below.
    QByteArrayView text;
    // An empty file is not mapped; it takes the other branch and yields empty text.
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        text = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
    } else {
        bytes = file.readAll();
        text = bytes;
    }
    QProgressDialog progress(QStringLiteral("Чтение точек из файла…"), QStringLiteral("Отмена"), 0, 1000,
                             window());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // The colour for points the file gives none: the window is blocked while the file is read.
    CsvRead<StoredPoint> read =
        readGraphPointsCsv(text, w.ColorComboBox1->color(), [&](qint64 done, qint64 total) {
            // Progress in thousandths: 512 of 2048 bytes gives 250. The product is formed in 64
            // bits, since a file near the limit times 1000 overflows an int, and the lower bound
            // of 1 avoids dividing by zero.
            progress.setValue(int(done * 1000 / std::max<qint64>(total, 1)));
            // Lets a click on the cancel button arrive before the next line asks about it;
            // returning false tells the reader to stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    // Takes the progress window away before a message or an exception follows.
    progress.reset();
    // Asked before the error check, so that a cancelled read gets its own message and is not
    // reported as a bad file.
    if (read.cancelled) {
        seams().showMessage(window(), QStringLiteral("Загрузка отменена: график не изменён."));
        return;
    }
    if (!read.ok())
        throw GrafikiError(QStringLiteral("Точки из файла \"%1\" не загружены, график не изменён.\n%2")
                               .arg(QDir::toNativeSeparators(path), read.error));
    // Counted before the move below, after which the vector's contents can no longer be relied on.
    const std::size_t count = read.points.size();
    history().insertShared(slot, std::move(read.points), arbitraryPointTexts(w, slot), DocumentHistory::Build::Import);
    QString done = QStringLiteral("Загружено точек: %1.").arg(count);
    if (!read.note.isEmpty()) done += QLatin1Char('\n') + read.note;
    seams().showMessage(window(), done);
}

void PointExchange::copyPoints() {
    const GraphSlot slot = pointsTarget();
    const PointList& list = document().list(slot);
    if (list.isEmpty()) {
        seams().showMessage(
            window(), QStringLiteral("В %1 нет точек: копировать нечего.").arg(graphwords::prepositional(slot)));
        return;
    }
    // The decimal mark comes from the default locale here, not from a chosen filter: a comma under
    // Russian settings, a point under US English ones.
    QApplication::clipboard()->setText(pointsAsText(list.coordinates(), QLocale().decimalPoint().front()));
}

void PointExchange::pastePoints() {
    const GraphSlot slot = pointsTarget();
    const QByteArray text = QApplication::clipboard()->text().toUtf8();
    // No progress callback is passed, so there is nothing to cancel and only the error is checked.
    CsvRead<StoredPoint> read = readGraphPointsCsv(text, w.ColorComboBox1->color());
    if (!read.ok())
        throw GrafikiError(
            QStringLiteral("Точки из буфера обмена не вставлены, график не изменён.\n%1").arg(read.error));
    history().insertShared(slot, std::move(read.points), arbitraryPointTexts(w, slot), DocumentHistory::Build::Paste);
    // A plain success stays silent, unlike an import; only a note from the reader is shown.
    if (!read.note.isEmpty()) seams().showMessage(window(), read.note);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/library/LibraryModel.h"

#include "app/window/GraphWords.h"

#include "base/GrafikiError.h"
#include "model/RussianLocale.h"

#include <QDateTime>
#include <QLocale>
#include <QPixmap>
#include <QTimer>

#include <utility>

#include <limits>

LibraryModel::LibraryModel(GraphStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store) {}

void LibraryModel::setQuery(const LibraryQuery& query, int shown) {
    // Read first: a failed read leaves the list untouched. The first page comes with the count,
    // since the view shows the top of a new list at once.
    LibraryStart start = m_store.libraryStart(query, kPageSize);
    beginResetModel();
    m_query = query;
    m_count = start.count;
    m_shown = std::min(rowsAvailable(), std::max(shown, m_batchRows));
    m_pages.clear();
    m_pageUse.clear();
    if (!start.firstRows.isEmpty()) {
        m_pages.insert(0, std::move(start.firstRows));
        m_pageUse << 0;
        ++m_pagesRead;
    }
    m_failed = false;
    endResetModel();
}

void LibraryModel::refresh() {
    // The rows scrolled to stay there, so the view keeps its place.
    setQuery(m_query, m_shown);
}

const QList<LibraryEntry>* LibraryModel::pageOf(int row) const {
    const int page = row / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        QList<LibraryEntry> rows;
        try {
            rows = m_store.libraryPage(m_query, qint64(page) * kPageSize, kPageSize);
            ++m_pagesRead;
        } catch (const GrafikiError& e) {
            if (!m_failed) emit readFailed(e.message());
            m_failed = true;
            return nullptr;
        }
        // The page used longest ago makes room; removed ahead of inserting, which moves entries.
        if (m_pages.size() >= kCachedPages) m_pages.remove(m_pageUse.takeFirst());
        it = m_pages.insert(page, std::move(rows));
    } else {
        m_pageUse.removeOne(page);
    }
    m_pageUse << page;
    return &*it;
}

LibraryEntry LibraryModel::entryAt(int row) const {
    if (row < 0 || row >= m_shown) return {};
    const QList<LibraryEntry>* page = pageOf(row);
    return page ? page->value(row % kPageSize) : LibraryEntry{};
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int LibraryModel::rowsAvailable() const {
    return int(std::min<qint64>(m_count, std::numeric_limits<int>::max()));
}

bool LibraryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_shown < rowsAvailable();
}

void LibraryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int more = std::min(m_batchRows, rowsAvailable() - m_shown);
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

int LibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole &&
        role != Qt::TextAlignmentRole)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Points ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // Asked of every cell at every paint; only these two cells have them.
    if ((role == Qt::DecorationRole && index.column() != Name) ||
        (role == Qt::ToolTipRole && index.column() != Description))
        return {};
    const LibraryEntry e = entryAt(index.row());
    if (e.ID == 0) return {};
    if (role == Qt::DecorationRole) {
        const auto it = m_thumbnails.constFind(e.ID);
        if (it != m_thumbnails.constEnd()) return *it;
        if (!m_wanted.contains(e.ID)) {
            m_wanted.insert(e.ID);
            // Asked for once the paint is over, so the thread drawing them never competes with it.
            if (m_asked.isEmpty()) QTimer::singleShot(0, this, &LibraryModel::askForThumbnails);
            m_asked.append({e.ID, e.kind});
        }
        return {};
    }
    if (role == Qt::ToolTipRole) return e.firstLine;
    switch (index.column()) {
    case Name:
        return e.name;
    case Kind:
        return graphwords::kindTitle(e.kind);
    case Date:
        return e.date;
    case Description:
        return e.firstLine;
    case Points:
        return russianLocale().toString(e.points);
    case Changed:
        return changedText(e.changed);
    }
    return {};
}

QString LibraryModel::changedText(const QString& key) {
    // The library keeps yyyy-MM-ddTHH:mm:ss so that it sorts; the list shows it as dates are written.
    const QDateTime when = QDateTime::fromString(key, Qt::ISODate);
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : key;
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Name:
        return QStringLiteral("Название");
    case Kind:
        return QStringLiteral("Вид");
    case Date:
        return QStringLiteral("Дата");
    case Description:
        return QStringLiteral("Описание");
    case Points:
        return QStringLiteral("Точек");
    case Changed:
        return QStringLiteral("Изменён");
    }
    return {};
}

void LibraryModel::sort(int column, Qt::SortOrder order) {
    static constexpr LibrarySort kByColumn[] = {LibrarySort::Name, LibrarySort::Kind, LibrarySort::Date,
                                                LibrarySort::Description, LibrarySort::Points,
                                                LibrarySort::Changed};
    if (column < 0 || column >= ColumnCount) return;
    LibraryQuery query = m_query;
    query.sort = kByColumn[column];
    query.descending = order == Qt::DescendingOrder;
    // The view asks once as sorting is turned on, for the order already shown.
    if (query.sort == m_query.sort && query.descending == m_query.descending) return;
    // The view sorts from its header's click, where nothing may be thrown.
    try {
        setQuery(query);
    } catch (const GrafikiError& e) {
        emit readFailed(e.message());
    }
}

void LibraryModel::setThumbnail(qint64 id, const QImage& image) {
    m_wanted.remove(id);
    m_thumbnails.insert(id, QIcon(QPixmap::fromImage(image)));
    // A row that asked for it is in a page still kept; a row read later finds the image itself.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i).ID == id) {
                const QModelIndex cell = index(it.key() * kPageSize + i, Name);
                emit dataChanged(cell, cell, {Qt::DecorationRole});
            }
}

void LibraryModel::askForThumbnails() {
    const QList<std::pair<qint64, int>> asked = std::exchange(m_asked, {});
    for (const auto& [id, kind] : asked)
        if (m_wanted.contains(id)) emit thumbnailWanted(id, kind);
}

void LibraryModel::forgetThumbnails() {
    m_thumbnails.clear();
    m_wanted.clear();
}

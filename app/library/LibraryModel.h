// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>

#include <algorithm>

// The saved graphs as the library lists them. Only the count and the first page are read up front; rows come
// from the library a page at a time as the view asks for them, and a few pages are kept, so a file of a
// hundred thousand graphs opens as fast as a file of a screenful. The views are given the rows in batches
// (fetchMore as they scroll to the end): a view keeps a record for every row it is given, and
// building it for all of a large library would make opening and every search as slow as its size.
class LibraryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Kind, Date, Description, Points, Changed, ColumnCount };
    static constexpr int kPageSize = 50;
    static constexpr int kCachedPages = 8;
    static constexpr int kBatchRows = 10'000;

    explicit LibraryModel(GraphStore& store, QObject* parent = nullptr);

    // Shows the graphs the query finds; throws GrafikiError when they cannot be counted.
    void setQuery(const LibraryQuery& query) { setQuery(query, 0); }
    const LibraryQuery& query() const { return m_query; }
    // Reads the count again and forgets the pages read, after the graphs changed.
    void refresh();
    // How many graphs the query finds; the views may have been given fewer rows so far.
    qint64 totalCount() const { return m_count; }
    // Rows given to the views at a time; tests use a small batch.
    void setBatchRows(int rows) { m_batchRows = std::max(1, rows); }
    // The row's graph; a default entry (ID 0) when it cannot be read.
    LibraryEntry entryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The thumbnail made for a graph; rows showing it are repainted.
    void setThumbnail(qint64 id, const QImage& image);
    // Forgets every thumbnail, as when the file is replaced.
    void forgetThumbnails();
    bool hasThumbnail(qint64 id) const { return m_thumbnails.contains(id); }

    // When a graph is last saved or changed, as the list shows it.
    static QString changedText(const QString& key);
    // How many pages were read from the database since the model's making.
    qint64 pagesRead() const { return m_pagesRead; }

signals:
    // A row with no thumbnail yet has been shown.
    void thumbnailWanted(qint64 id, int kind) const;
    // A read failed inside the view's paint, where it cannot be thrown.
    void readFailed(const QString& message) const;

private:
    // Gives the views at least `shown` rows (a batch when 0).
    void setQuery(const LibraryQuery& query, int shown);
    int rowsAvailable() const;
    const QList<LibraryEntry>* pageOf(int row) const;
    void askForThumbnails();

    GraphStore& m_store;
    LibraryQuery m_query;
    qint64 m_count = 0;
    int m_shown = 0; // rows the views have been given
    int m_batchRows = kBatchRows;
    mutable QHash<int, QList<LibraryEntry>> m_pages;
    mutable QList<int> m_pageUse; // most recent last
    mutable qint64 m_pagesRead = 0;
    mutable bool m_failed = false; // one message per failed read, not one per row painted
    QHash<qint64, QIcon> m_thumbnails;
    mutable QSet<qint64> m_wanted;
    mutable QList<std::pair<qint64, int>> m_asked; // wanted during the paint under way
};

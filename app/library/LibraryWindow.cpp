// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/library/LibraryWindow.h"

#include "app/widgets/CachedGrooveStyle.h"
#include "app/library/LibraryModel.h"
#include "app/library/LibraryRowDelegate.h"
#include "app/widgets/ScreenFit.h"
#include "app/library/ThumbnailMaker.h"
#include "app/widgets/WrapLayout.h"
#include "app/seams/UiSeams.h"
#include "app/window/GraphWords.h"
#include "db/GraphStore.h"
#include "base/GrafikiError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shows the saved graphs as a table or as tiles over one model and one selection, and runs the
// commands on the graphs chosen. The constructor builds the widgets, but the search timer, the
// kind box and the command buttons are connected by the window's owner. A command takes its graphs
// from chosenEntries(), asks through the seams, writes to the store and then emits signals; the
// window does not read its own list again, but waits for the owner to call refresh(). Thumbnails
// come from a maker that lives only between attachFile() and detachFile().
const QString kChooseOne = QStringLiteral("Выберите в библиотеке один график.");
const QString kNoneChosen = QStringLiteral("Вы не выбрали график в библиотеке!");
const QString kGone = QStringLiteral("Этого графика уже нет в базе данных.");

// Long enough to wait out a word being typed, short enough to feel immediate.
constexpr int kSearchDelayMs = 200;

// Every tile has the grid's size, so laying out the grid reads no row: the list view would
// otherwise measure the last one, a page read from the far end of the file.
class TileDelegate : public QStyledItemDelegate {
public:
    // The size is fixed when the delegate is made, so a hint never depends on the row asked about.
    TileDelegate(QSize size, QObject* parent) : QStyledItemDelegate(parent), m_size(size) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_size; }

private:
    QSize m_size;
};

// Returns the widget with its own type, so that it can be made, named and assigned in one
// expression. The names are Cyrillic, hence the reading as UTF-8.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}
} // namespace

LibraryWindow::LibraryWindow(GraphStore& store, UiSeams& seams, QWidget* parent)
    : QDialog(parent), m_store(store), m_seams(seams), m_model(new LibraryModel(store, this)) {
    setObjectName(QStringLiteral("БиблиотекаГрафиков"));
    setWindowTitle(QStringLiteral("Библиотека графиков"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 560);
    keepOnScreen(this);

    ПоискГрафиков = named(new QLineEdit(this), "ПоискГрафиков");
    ПоискГрафиков->setPlaceholderText(QStringLiteral("Поиск по названию и описанию"));
    ПоискГрафиков->setClearButtonEnabled(true);
    ТаймерПоиска = named(new QTimer(this), "ТаймерПоиска");
    ТаймерПоиска->setSingleShot(true);
    ТаймерПоиска->setInterval(kSearchDelayMs);
    // Each edit starts the single-shot timer afresh: with keys at 0, 100 and 150 ms there is one
    // search, at 350 ms.
    connect(ПоискГрафиков, &QLineEdit::textEdited, ТаймерПоиска, qOverload<>(&QTimer::start));

    ВидГрафиков = named(new QComboBox(this), "ВидГрафиков");
    // The item data is what applyFilter() puts into the query: 0 for all kinds, otherwise the
    // kind's number from 1 to kKinds.
    ВидГрафиков->addItem(QStringLiteral("Все виды"), 0);
    for (int kind = 1; kind <= GraphStore::kKinds; ++kind)
        ВидГрафиков->addItem(graphwords::kindTitle(kind), kind);

    ВидБиблиотеки = named(new QToolButton(this), "ВидБиблиотеки");
    ВидБиблиотеки->setText(QStringLiteral("Плитки"));
    ВидБиблиотеки->setCheckable(true);
    ВидБиблиотеки->setToolTip(QStringLiteral("Показать графики плитками с крупными эскизами"));
    connect(ВидБиблиотеки, &QToolButton::toggled, this, &LibraryWindow::showChosenView);

    СписокГрафиков = named(new QTableView(this), "СписокГрафиков");
    СписокГрафиков->setModel(m_model);
    СписокГрафиков->setSelectionBehavior(QAbstractItemView::SelectRows);
    СписокГрафиков->setSelectionMode(QAbstractItemView::ExtendedSelection);
    СписокГрафиков->setEditTriggers(QAbstractItemView::NoEditTriggers);
    СписокГрафиков->setIconSize(QSize(48, 34));
    СписокГрафиков->setWordWrap(false);
    СписокГрафиков->setItemDelegate(new LibraryRowDelegate(СписокГрафиков));
    // Goes together with the delegate above, which draws the grid lines only while the table does
    // not show its own.
    СписокГрафиков->setShowGrid(false);
    СписокГрафиков->verticalHeader()->hide();
    // Fixed heights and widths: the view then asks only for the rows it shows, never for all.
    СписокГрафиков->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    СписокГрафиков->verticalHeader()->setDefaultSectionSize(38);
    QHeaderView* header = СписокГрафиков->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Takes the width the other columns leave. They add up to 710 pixels, so a window 900 wide
    // leaves the description somewhat under 190.
    header->setSectionResizeMode(LibraryModel::Description, QHeaderView::Stretch);
    header->resizeSection(LibraryModel::Name, 260);
    header->resizeSection(LibraryModel::Kind, 90);
    header->resizeSection(LibraryModel::Date, 140);
    header->resizeSection(LibraryModel::Points, 80);
    header->resizeSection(LibraryModel::Changed, 140);
    // The order the model starts in, shown until sorting is on, so turning it on reads nothing.
    header->setSortIndicator(LibraryModel::Date, Qt::AscendingOrder);
    СписокГрафиков->setSortingEnabled(true);

    СеткаГрафиков = named(new QListView(this), "СеткаГрафиков");
    СеткаГрафиков->setViewMode(QListView::IconMode);
    СеткаГрафиков->setModel(m_model);
    // One selection model for both views, so the choice survives switching between them and the
    // commands need to look in one place only. It must follow setModel() on both views, since
    // setModel() gives a view a new selection model.
    СеткаГрафиков->setSelectionModel(СписокГрафиков->selectionModel());
    СеткаГрафиков->setModelColumn(LibraryModel::Name);
    СеткаГрафиков->setSelectionMode(QAbstractItemView::ExtendedSelection);
    СеткаГрафиков->setEditTriggers(QAbstractItemView::NoEditTriggers);
    СеткаГрафиков->setMovement(QListView::Static);
    СеткаГрафиков->setResizeMode(QListView::Adjust);
    СеткаГрафиков->setIconSize(ThumbnailMaker::imageSize());
    const QSize tile = ThumbnailMaker::imageSize() + QSize(24, 40);
    СеткаГрафиков->setGridSize(tile);
    // For an image of w by h the grid step is w + 24 by h + 40 and the tile w + 20 by h + 36,
    // which leaves a gap of 4 pixels between tiles.
    СеткаГрафиков->setItemDelegate(new TileDelegate(tile - QSize(4, 4), СеткаГрафиков));
    // Every tile has one size, so the grid is laid out without reading every row.
    СеткаГрафиков->setUniformItemSizes(true);
    СеткаГрафиков->setWordWrap(true);
    СеткаГрафиков->setTextElideMode(Qt::ElideRight);

    // Their grooves are drawn from a cached pixmap: painted afresh, they cost as much as the rows.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(СписокГрафиков), static_cast<QAbstractItemView*>(СеткаГрафиков)})
        view->verticalScrollBar()->setStyle(CachedGrooveStyle::shared());

    m_views = new QStackedWidget(this);
    m_views->addWidget(СписокГрафиков);
    m_views->addWidget(СеткаГрафиков);

    auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = named(new QPushButton(text, this), name);
        b->setToolTip(tip);
        // Push buttons in a dialog are auto-default, and Enter in the search box would press one
        // of them.
        b->setAutoDefault(false);
        return b;
    };
    ОткрытьВГрафик1 = button("ОткрытьВГрафик1", QStringLiteral("В график 1"),
                             QStringLiteral("Показать выбранный график как 1-й произвольный"));
    ОткрытьВГрафик2 = button("ОткрытьВГрафик2", QStringLiteral("В график 2"),
                             QStringLiteral("Показать выбранный график как 2-й произвольный"));
    ОткрытьВФормулу = button("ОткрытьВФормулу", QStringLiteral("В график по формуле"),
                             QStringLiteral("Показать выбранный график как график по формуле"));
    ПереименоватьГрафик = button("ПереименоватьГрафик", QStringLiteral("Переименовать…"),
                                 QStringLiteral("Дать выбранному графику новое название"));
    ИзменитьОписание = button("ИзменитьОписание", QStringLiteral("Описание…"),
                              QStringLiteral("Изменить описание выбранного графика"));
    ДублироватьГрафик = button("ДублироватьГрафик", QStringLiteral("Дублировать"),
                               QStringLiteral("Сохранить копию выбранного графика под новым ID"));
    УдалитьИзБиблиотеки = button("УдалитьИзБиблиотеки", QStringLiteral("Удалить"),
                                 QStringLiteral("Удалить выбранные графики из базы"));
    ЧислоГрафиков = named(new QLabel(this), "ЧислоГрафиков");

    auto* top = new QHBoxLayout;
    top->addWidget(ПоискГрафиков, 1);
    top->addWidget(ВидГрафиков);
    top->addWidget(ВидБиблиотеки);
    // The commands go on in a second line on a narrow window rather than widening it past the
    // screen (a small screen at a large scale).
    auto* commands = new WrapLayout;
    for (QWidget* w : {static_cast<QWidget*>(ОткрытьВГрафик1), static_cast<QWidget*>(ОткрытьВГрафик2),
                       static_cast<QWidget*>(ОткрытьВФормулу), static_cast<QWidget*>(ПереименоватьГрафик),
                       static_cast<QWidget*>(ИзменитьОписание), static_cast<QWidget*>(ДублироватьГрафик),
                       static_cast<QWidget*>(УдалитьИзБиблиотеки), static_cast<QWidget*>(ЧислоГрафиков)})
        commands->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_views, 1);
    layout->addLayout(commands);

    connect(СписокГрафиков->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibraryWindow::followChoice);
    // The current row matters as well as the selection, because chosenRows() falls back on it when
    // nothing is selected.
    connect(СписокГрафиков->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LibraryWindow::followChoice);
    // A model reset clears the selection without selectionChanged, so the buttons have to be
    // brought up to date here along with the count.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showCount();
        followChoice();
    });
    attachFile();
    followChoice();
}

// The maker is deleted while the window's members still exist; left to the parent, it would go
// only after them.
LibraryWindow::~LibraryWindow() {
    detachFile();
}

// Deleting the maker also cuts its connections to the model, so requests made while detached go
// nowhere. May be called with no maker, and has to be called before the database file is replaced.
void LibraryWindow::detachFile() {
    delete m_maker;
    m_maker = nullptr;
}

// Starts thumbnails over for the file now open. Any earlier maker goes first, so there are never
// two, and the forgotten thumbnails are asked for again as their rows are painted. With the store
// closed the window stays without a maker.
void LibraryWindow::attachFile() {
    detachFile();
    m_model->forgetThumbnails();
    if (!m_store.isOpen()) return;
    m_maker = new ThumbnailMaker(m_store.opener(), this);
    // The two connections close a circle: painting a row without a thumbnail asks the maker, and
    // the finished image goes back to the model, which has the row's name cell repainted.
    connect(m_model, &LibraryModel::thumbnailWanted, m_maker, &ThumbnailMaker::request);
    connect(m_maker, &ThumbnailMaker::made, m_model, &LibraryModel::setThumbnail);
}

// Starts from the model's present query, so the sort order is kept while the text and the kind are
// replaced. A failed read throws and leaves the list shown as it was.
void LibraryWindow::applyFilter() {
    LibraryQuery query = m_model->query();
    query.search = ПоискГрафиков->text();
    query.kind = ВидГрафиков->currentData().toInt();
    m_model->setQuery(query);
}

// Reads the list again and restores the choice by ID, since the reset drops the selection and the
// same graph may now stand in another row.
void LibraryWindow::refresh() {
    QSet<qint64> chosen;
    for (const LibraryEntry& e : chosenEntries())
        chosen.insert(e.ID);
    // rowAt() gives -1 when there is no row at the top, as in an empty list; the search below then
    // starts from row 0.
    const int top = std::max(0, СписокГрафиков->rowAt(0));
    m_model->refresh();
    if (chosen.isEmpty()) return;
    // Another user's change reads the list again; the graphs chosen stay chosen where they are
    // still near the rows shown (a page around them, never the whole library).
    QItemSelection keep;
    int current = -1;
    // With row 120 at the top, rows 70 to 169 are looked through; with row 20, rows 0 to 69.
    const int end = std::min(m_model->rowCount(), top + LibraryModel::kPageSize);
    for (int row = std::max(0, top - LibraryModel::kPageSize); row < end; ++row) {
        if (!chosen.contains(m_model->entryAt(row).ID)) continue;
        keep.select(m_model->index(row, 0), m_model->index(row, LibraryModel::ColumnCount - 1));
        if (current < 0) current = row;
    }
    if (current < 0) return;
    QItemSelectionModel* selection = СписокГрафиков->selectionModel();
    // The current row is set without touching the selection, and the whole selection is then put
    // in place in one step, so setting the one does not undo the other.
    selection->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    selection->select(keep, QItemSelectionModel::ClearAndSelect);
}

void LibraryWindow::showChosenView() {
    m_views->setCurrentWidget(ВидБиблиотеки->isChecked() ? static_cast<QWidget*>(СеткаГрафиков)
                                                         : static_cast<QWidget*>(СписокГрафиков));
}

// Gives the chosen rows in ascending order, each once. With rows 4 and 2 marked, the table reports
// twelve cells, six to a row, and the grid two; both give 2, 4. With nothing marked the current
// row counts as chosen, and the result is empty only when there is none either.
QList<int> LibraryWindow::chosenRows() const {
    const QItemSelectionModel* selection = СписокГрафиков->selectionModel();
    // The table marks whole rows, the grid the name cells alone: a row counts once either way.
    QList<int> rows;
    for (const QModelIndex& i : selection->selectedIndexes())
        rows << i.row();
    if (rows.isEmpty() && selection->currentIndex().isValid()) rows << selection->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<LibraryEntry> LibraryWindow::chosenEntries() const {
    QList<LibraryEntry> out;
    for (int row : chosenRows()) {
        const LibraryEntry e = m_model->entryAt(row);
        // A row that could not be read comes back with ID 0 and is left out, so there may be fewer
        // entries than chosen rows.
        if (e.ID != 0) out << e;
    }
    return out;
}

void LibraryWindow::showCount() {
    // The total found by the query, not the model's row count, which may so far cover only the
    // first batch.
    ЧислоГрафиков->setText(QStringLiteral("Графиков: %1").arg(m_model->totalCount()));
}

// Opening, renaming and describing need exactly one row; duplicating and deleting take one or
// more. Only row numbers are looked at here, so no page is read from the database.
void LibraryWindow::followChoice() {
    const qsizetype chosen = chosenRows().size();
    const bool any = chosen > 0;
    const bool one = chosen == 1;
    for (QPushButton* b :
         {ОткрытьВГрафик1, ОткрытьВГрафик2, ОткрытьВФормулу, ПереименоватьГрафик, ИзменитьОписание})
        b->setEnabled(one);
    ДублироватьГрафик->setEnabled(any);
    УдалитьИзБиблиотеки->setEnabled(any);
}

// Runs a change of the store. On success nothing is emitted here, as the caller sends its own
// signals; on failure the exception goes on, so the caller's remaining steps and signals are
// skipped.
template <class F> void LibraryWindow::changing(F&& change) {
    try {
        change();
    } catch (const GrafikiError&) {
        // Perhaps deleted meanwhile: the lists show what is there, then the message comes.
        emit libraryChanged();
        throw;
    }
}

void LibraryWindow::searchNow() {
    // A change of kind in the middle of typing searches at once with the text typed so far;
    // without stopping the timer the same search would run again.
    ТаймерПоиска->stop();
    applyFilter();
}

void LibraryWindow::openChosen(GraphSlot slot) {
    const QList<LibraryEntry> chosen = chosenEntries();
    // Checked again although the button needs one chosen row, because that row may turn out to be
    // unreadable and leave the list empty.
    if (chosen.size() != 1) return m_seams.showMessage(this, kChooseOne);
    emit openRequested(slot, chosen.front().ID);
}

void LibraryWindow::renameChosen() {
    const QList<LibraryEntry> chosen = chosenEntries();
    if (chosen.size() != 1) return m_seams.showMessage(this, kChooseOne);
    // Refers into the local list, not into the model, so it stays valid when the signals below
    // have the model reset.
    const LibraryEntry& e = chosen.front();
    bool ok = false;
    const QString name = m_seams.askText(this, QStringLiteral("Переименовать график"),
                                         QStringLiteral("Новое название графика:"), e.name, &ok);
    if (!ok) return;
    // An empty or too long name is refused by rename() with its reason.
    changing([&] { m_store.rename(e.ID, name); });
    // The edit is announced first, so whoever shows this graph has followed it before the lists
    // are read again.
    emit graphEdited(e.ID);
    emit libraryChanged();
}

void LibraryWindow::describeChosen() {
    const QList<LibraryEntry> chosen = chosenEntries();
    if (chosen.size() != 1) return m_seams.showMessage(this, kChooseOne);
    MasterRow row;
    // Read from the store because the list holds only the first line of a description. When the
    // graph is gone, the lists are brought up to date before the message appears.
    if (!m_store.master(chosen.front().ID, &row)) {
        emit libraryChanged();
        return m_seams.showMessage(this, kGone);
    }
    bool ok = false;
    const QString text = m_seams.askMultiLineText(
        this, QStringLiteral("Описание графика"),
        QStringLiteral("Описание графика «%1»:").arg(row.Name_Grafika), row.Opisanie, &ok);
    // An unchanged text is not written, and no signal is sent for it.
    if (!ok || text == row.Opisanie) return;
    changing([&] { m_store.setDescription(row.ID, text); });
    emit graphEdited(row.ID);
    emit libraryChanged();
}

void LibraryWindow::duplicateChosen() {
    const QList<LibraryEntry> chosen = chosenEntries();
    if (chosen.isEmpty()) return m_seams.showMessage(this, kNoneChosen);
    // One guard around the whole loop: the first failure ends it, and the graphs after it are not
    // copied. After a full run the lists are read again once, not once for each copy.
    changing([&] {
        for (const LibraryEntry& e : chosen)
            m_store.duplicate(e.ID);
    });
    emit libraryChanged();
}

// Asks first, naming the graph and its date when there is one and giving the number when there are
// several.
void LibraryWindow::removeChosen() {
    const QList<LibraryEntry> chosen = chosenEntries();
    if (chosen.isEmpty()) return m_seams.showMessage(this, kNoneChosen);
    const QString question =
        chosen.size() == 1 ? QStringLiteral("Удалить график «%1» от %2 из базы?")
                                 .arg(chosen.front().name, chosen.front().date)
                           : QStringLiteral("Удалить выбранные графики (%1) из базы?").arg(chosen.size());
    if (!m_seams.askYesNo(this, question)) return;
    // All the IDs go to the store in one call, and the same list then tells the listeners which
    // graphs are gone.
    QList<qint64> ids;
    for (const LibraryEntry& e : chosen)
        ids << e.ID;
    changing([&] { m_store.removeGraphs(ids); });
    // The curves stay on screen; they are no longer graphs of the database.
    emit graphsRemoved(ids);
    emit libraryChanged();
    // Comes last, when the lists behind the message no longer show the graphs. The number is taken
    // from the local copy, which the reading again does not change.
    m_seams.showMessage(this, chosen.size() == 1 ? QStringLiteral("График удалён!")
                                                 : QStringLiteral("Графики удалены!"));
}

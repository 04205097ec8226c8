// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/sqlite/GraphLibrary.h"

#include <QDialog>
#include <QList>

class GraphStore;
class LibraryModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class ThumbnailMaker;
class UiSeams;
enum class GraphSlot;

// Every saved graph of every kind, as a table or as a grid of thumbnails, with a search and a
// filter by kind. It renames, describes, duplicates and deletes the chosen graphs itself and tells
// the main window what it needs to know: a graph to open, graphs gone or edited, a changed library.
class LibraryWindow : public QDialog {
    Q_OBJECT

public:
    LibraryWindow(GraphStore& store, UiSeams& seams, QWidget* parent);
    ~LibraryWindow() override;

    LibraryModel* model() const { return m_model; }
    // The chosen graphs in the order of the list; the current one alone when none is marked.
    QList<LibraryEntry> chosenEntries() const;
    // Shows what the search text and the kind filter find; throws GrafikiError on a failed read.
    void applyFilter();
    // Reads the list again after the graphs changed, keeping the search and the order.
    void refresh();
    // Closes the thumbnail thread's connection; the file is replaced after that.
    void detachFile();
    // Starts again on the file the database has open at this point.
    void attachFile();
    // Shows the table or the grid as the switch says.
    void showChosenView();

    // The commands on the chosen graphs. An error is thrown after the library has been announced
    // as changed, so that the lists show what is there, then the message comes.
    void openChosen(GraphSlot slot);
    void renameChosen();
    void describeChosen();
    void duplicateChosen();
    void removeChosen();
    // Searches for what is typed and chosen at the moment, not waiting for the typing to pause.
    void searchNow();

signals:
    // One graph chosen to be shown in a slot of the main window.
    void openRequested(GraphSlot slot, qint64 id);
    // Graphs renamed or described here: a slot showing one keeps it as its own saved graph.
    void graphEdited(qint64 id);
    void graphsRemoved(const QList<qint64>& ids);
    // Graphs were added, changed or removed: the name lists read the library again.
    void libraryChanged();

public:
    QTableView* СписокГрафиков = nullptr;
    QListView* СеткаГрафиков = nullptr;
    QToolButton* ВидБиблиотеки = nullptr;
    QLineEdit* ПоискГрафиков = nullptr;
    QComboBox* ВидГрафиков = nullptr;
    // Waits for the user to stop typing for a moment, then searches.
    QTimer* ТаймерПоиска = nullptr;
    QLabel* ЧислоГрафиков = nullptr;
    QPushButton* ОткрытьВГрафик1 = nullptr;
    QPushButton* ОткрытьВГрафик2 = nullptr;
    QPushButton* ОткрытьВФормулу = nullptr;
    QPushButton* ПереименоватьГрафик = nullptr;
    QPushButton* ИзменитьОписание = nullptr;
    QPushButton* ДублироватьГрафик = nullptr;
    QPushButton* УдалитьИзБиблиотеки = nullptr;

private:
    // Runs a change of the library; a failure still announces the library as changed.
    template <class F> void changing(F&& change);
    QList<int> chosenRows() const;
    void showCount();
    void followChoice();

    GraphStore& m_store;
    UiSeams& m_seams;
    LibraryModel* m_model = nullptr;
    ThumbnailMaker* m_maker = nullptr;
    QStackedWidget* m_views = nullptr;
};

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

// Every saved graph of every kind, as a table or as a grid of thumbnails, with a search and a
// filter by kind. The commands on the chosen graphs are the main window's handlers: this window
// only shows the graphs and tells which are chosen.
class LibraryWindow : public QDialog {
    Q_OBJECT

public:
    LibraryWindow(GraphStore& store, QWidget* parent);
    ~LibraryWindow() override;

    LibraryModel* model() const { return m_model; }
    // The chosen graphs in the order of the list; the current one alone when none is marked.
    QList<LibraryEntry> chosenEntries() const;
    // Shows what the search text and the kind filter find; throws GrafikiError on a failed read.
    void applyFilter();
    // Reads the list again after the graphs changed, keeping the search and the order.
    void refresh();
    // Closes the thumbnail thread's connection before the file is replaced.
    void detachFile();
    // Starts again on the file the database now has open.
    void attachFile();
    // Shows the table or the grid as the switch says.
    void showChosenView();

    QTableView* СписокГрафиков = nullptr;
    QListView* СеткаГрафиков = nullptr;
    QToolButton* ВидБиблиотеки = nullptr;
    QLineEdit* ПоискГрафиков = nullptr;
    QComboBox* ВидГрафиков = nullptr;
    // Waits for the user to stop typing for a moment before searching.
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
    QList<int> chosenRows() const;
    void showCount();
    void followChoice();

    GraphStore& m_store;
    LibraryModel* m_model = nullptr;
    ThumbnailMaker* m_maker = nullptr;
    QStackedWidget* m_views = nullptr;
};

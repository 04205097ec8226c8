// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/PointTable.h"

#include "app/table/PointTableModel.h"
#include "app/widgets/ScreenFit.h"
#include "app/window/FormWidgets.h"
#include "app/window/GraphWords.h"
#include "app/window/SlotControls.h"
#include "model/DocumentHistory.h"

#include <QMainWindow>

#include <QAction>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

PointTable::PointTable(House& house) : Room(house) {
    w.ТаблицаТочек = new QDockWidget(QStringLiteral("Таблица точек"), window());
    w.ТаблицаТочек->setObjectName(QStringLiteral("ТаблицаТочек"));
    // At the right the chart only narrows, as in a narrower window; the panel's height stays.
    w.ТаблицаТочек->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    w.ЗакладкиТаблицыТочек = new QTabWidget(w.ТаблицаТочек);
    w.ЗакладкиТаблицыТочек->setObjectName(QStringLiteral("ЗакладкиТаблицыТочек"));
    const std::array<const char*, 3> viewNames{"ТаблицаТочекГр1", "ТаблицаТочекГр2", "ТаблицаТочекФормулы"};
    for (std::size_t k = 0; k < kGraphSlots.size(); ++k) {
        const GraphSlot slot = kGraphSlots[k];
        auto* model = new PointTableModel(document(), slot, window());
        // The dock starts closed.
        model->setShown(false);
        auto* view = new QTableView;
        view->setObjectName(QString::fromUtf8(viewNames[k]));
        setUpPointTableView(view, model);
        w.ЗакладкиТаблицыТочек->addTab(view, graphwords::tabTitle(slot));
        w.ЗакладкиТаблицыТочек->setTabToolTip(int(k), graphwords::title(slot));
        w.ТаблицыТочек[k] = view;
        w.МоделиТаблицыТочек[k] = model;

        connect(model, &PointTableModel::editRequested, this,
                [this, slot](int row, int column, double value) {
                    guarded([&] { edit(slot, row, column, value); });
                });
        connect(model, &PointTableModel::refused, view, [view](const QModelIndex& index, const QString& why) {
            // After the editor has closed: the focus going back to the table would hide it at once.
            QTimer::singleShot(0, view, [view, index = QPersistentModelIndex(index), why] {
                const QRect cell = view->visualRect(index);
                QToolTip::showText(view->viewport()->mapToGlobal(cell.bottomLeft()), why, view->viewport(),
                                   cell, 8000);
            });
        });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, slot] { guarded([&] { select(slot); }); });
    }
    w.ТаблицаТочек->setWidget(w.ЗакладкиТаблицыТочек);
    // Shown the first time, the dock takes what its columns need, but at most a third of the
    // window: on a small screen at a large scale the chart keeps the room to be read.
    connect(w.ТаблицаТочек, &QDockWidget::visibilityChanged, this, [this, sized = false](bool shown) mutable {
        if (!shown || sized || w.ТаблицаТочек->isFloating()) return;
        sized = true;
        window()->resizeDocks({w.ТаблицаТочек}, {std::min(370, window()->width() / 3)}, Qt::Horizontal);
    });
    window()->addDockWidget(Qt::RightDockWidgetArea, w.ТаблицаТочек);
    keepOnScreen(w.ТаблицаТочек);
    w.ТаблицаТочек->hide();

    // The dock's own action would hide a table open behind another tab of its area, where the
    // user asking for it wants to see it.
    w.ПоказатьТаблицуТочек = new QAction(QStringLiteral("Таблица точек"), window());
    w.ПоказатьТаблицуТочек->setObjectName(QStringLiteral("ТаблицаТочек"));
    w.ПоказатьТаблицуТочек->setCheckable(true);
    w.ПоказатьТаблицуТочек->setShortcut(QKeySequence(Qt::Key_F4));
    // Checked while the table is open, in front or not, however it is opened or closed.
    connect(w.ТаблицаТочек->toggleViewAction(), &QAction::toggled, w.ПоказатьТаблицуТочек, &QAction::setChecked);
    // The rows come with the open table, with the selected point's row picked.
    connect(w.ТаблицаТочек->toggleViewAction(), &QAction::toggled, this, [this](bool open) {
        for (PointTableModel* model : w.МоделиТаблицыТочек)
            model->setShown(open);
        if (open) guarded([&] { follow(GraphDocument::Points); });
    });
    connect(w.ТаблицаТочек, &QDockWidget::visibilityChanged, this,
            [this](bool inFront) { m_inFront = inFront; });
    w.MenuItem_vid->addSeparator();
    w.MenuItem_vid->addAction(w.ПоказатьТаблицуТочек);

    // After the models, which have then followed the same change.
    connect(&document(), &GraphDocument::changed, this, [this](GraphSlot, GraphDocument::Changes what, int) {
        if (what & (GraphDocument::Points | GraphDocument::Selection))
            guarded([&] { follow(what); });
    });
}

void PointTable::toggle() {
    if (w.ТаблицаТочек->isHidden()) {
        w.ТаблицаТочек->show();
        w.ТаблицаТочек->raise();
    } else if (!m_inFront) {
        // Raised, a dock behind another tab becomes the current tab.
        w.ТаблицаТочек->raise();
    } else {
        w.ТаблицаТочек->close();
    }
    w.ПоказатьТаблицуТочек->setChecked(!w.ТаблицаТочек->isHidden());
}

void PointTable::edit(GraphSlot slot, int row, int column, double value) {
    const PointList& l = document().list(slot);
    if (row < 0 || row >= l.count()) return;
    const double x = column == PointTableModel::X ? value : l.x(row);
    const double y = column == PointTableModel::Y ? value : l.y(row);
    history().setPoint(slot, row, x, y);
    // A point that changed places resets the table, which takes the open editor and its focus away.
    QTableView* view = w.ТаблицыТочек[std::size_t(slot)];
    if (!view->hasFocus()) view->setFocus(Qt::OtherFocusReason);
}

void PointTable::select(GraphSlot slot) {
    if (m_following) return;
    QTableView* view = w.ТаблицыТочек[std::size_t(slot)];
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const int row = rows.front().row();
    history().select(slot, row);
}

void PointTable::follow(GraphDocument::Changes what) {
    m_following = true;
    const auto done = qScopeGuard([this] { m_following = false; });
    const GraphDocument::SelectionState s = document().selectionState();
    for (std::size_t k = 0; k < kGraphSlots.size(); ++k) {
        QTableView* view = w.ТаблицыТочек[k];
        QItemSelectionModel* selection = view->selectionModel();
        if (s.list != listIndex(kGraphSlots[k]) || s.index < 0) {
            selection->clearSelection();
            continue;
        }
        const QModelIndex at = view->model()->index(s.index, PointTableModel::X);
        if (selection->isRowSelected(s.index) && selection->currentIndex().row() == s.index) continue;
        selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (s.index < 0) return;
    // The list's tab comes forward unless one showing that list is in front already; graph 1
    // and the formula graph show one list, and the panel's page tells which the user works on.
    const auto showsList = [&](int tab) {
        return tab >= 0 && listIndex(kGraphSlots[std::size_t(tab)]) == s.list;
    };
    int tab = w.ЗакладкиТаблицыТочек->currentIndex();
    if (!showsList(tab)) tab = int(slotInFront(w, s.list));
    w.ЗакладкиТаблицыТочек->setCurrentIndex(tab);
    if (what & GraphDocument::Selection)
        w.ТаблицыТочек[std::size_t(tab)]->scrollTo(w.ТаблицыТочек[std::size_t(tab)]->model()->index(s.index, 0));
}

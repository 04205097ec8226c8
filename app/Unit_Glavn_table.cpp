#include "app/PointTableModel.h"
#include "app/ScreenFit.h"
#include "app/Unit_Glavn.h"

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

void TForm_Glavn::connectTableHandlers() {
    ТаблицаТочек = new QDockWidget(QStringLiteral("Таблица точек"), this);
    ТаблицаТочек->setObjectName(QStringLiteral("ТаблицаТочек"));
    // At the right the chart only narrows, as in a narrower window; the panel's height stays.
    ТаблицаТочек->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    ЗакладкиТаблицыТочек = new QTabWidget(ТаблицаТочек);
    ЗакладкиТаблицыТочек->setObjectName(QStringLiteral("ЗакладкиТаблицыТочек"));
    const std::array<const char*, 3> viewNames{"ТаблицаТочекГр1", "ТаблицаТочекГр2", "ТаблицаТочекФормулы"};
    // The formula graph's title is shortened so that the three tabs fit the dock's width.
    const std::array<QString, 3> titles{QStringLiteral("График 1"), QStringLiteral("График 2"),
                                        QStringLiteral("По формуле")};
    for (std::size_t k = 0; k < kGraphSlots.size(); ++k) {
        const GraphSlot slot = kGraphSlots[k];
        auto* model = new PointTableModel(m_document, slot, this);
        auto* view = new QTableView;
        view->setObjectName(QString::fromUtf8(viewNames[k]));
        setUpPointTableView(view, model);
        ЗакладкиТаблицыТочек->addTab(view, titles[k]);
        ЗакладкиТаблицыТочек->setTabToolTip(int(k), k == 2 ? QStringLiteral("График по формуле") : titles[k]);
        ТаблицыТочек[k] = view;
        МоделиТаблицыТочек[k] = model;

        connect(model, &PointTableModel::editRequested, this,
                [this, slot](int row, int column, double value) {
                    guarded([&] { ТаблицаТочекEdit(slot, row, column, value); });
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
                [this, slot] { guarded([&] { ТаблицаТочекSelect(slot); }); });
    }
    ТаблицаТочек->setWidget(ЗакладкиТаблицыТочек);
    // Shown the first time, the dock takes what its columns need, but at most a third of the
    // window: on a small screen at a large scale the chart keeps the room to be read.
    connect(ТаблицаТочек, &QDockWidget::visibilityChanged, this, [this, sized = false](bool shown) mutable {
        if (!shown || sized || ТаблицаТочек->isFloating()) return;
        sized = true;
        resizeDocks({ТаблицаТочек}, {std::min(370, width() / 3)}, Qt::Horizontal);
    });
    addDockWidget(Qt::RightDockWidgetArea, ТаблицаТочек);
    keepOnScreen(ТаблицаТочек);
    ТаблицаТочек->hide();

    // The dock's own action would hide a table open behind another tab of its area, where the
    // user asking for it wants to see it.
    ПоказатьТаблицуТочек = new QAction(QStringLiteral("Таблица точек"), this);
    ПоказатьТаблицуТочек->setObjectName(QStringLiteral("ТаблицаТочек"));
    ПоказатьТаблицуТочек->setCheckable(true);
    ПоказатьТаблицуТочек->setShortcut(QKeySequence(Qt::Key_F4));
    // Checked while the table is open, in front or not, however it was opened or closed.
    connect(ТаблицаТочек->toggleViewAction(), &QAction::toggled, ПоказатьТаблицуТочек, &QAction::setChecked);
    connect(ТаблицаТочек, &QDockWidget::visibilityChanged, this,
            [this](bool inFront) { m_tableInFront = inFront; });
    bind(ПоказатьТаблицуТочек, &QAction::triggered, &TForm_Glavn::ПоказатьТаблицуТочекClick);
    MenuItem_vid->addSeparator();
    MenuItem_vid->addAction(ПоказатьТаблицуТочек);

    // After the models, which have then followed the same change.
    connect(&m_document, &GraphDocument::changed, this, [this](GraphSlot, GraphDocument::Changes what, int) {
        if (what & (GraphDocument::Points | GraphDocument::Selection))
            guarded([&] { followTableSelection(what); });
    });
}

void TForm_Glavn::ПоказатьТаблицуТочекClick() {
    if (ТаблицаТочек->isHidden()) {
        ТаблицаТочек->show();
        ТаблицаТочек->raise();
    } else if (!m_tableInFront) {
        // Raised, a dock behind another tab becomes the current tab.
        ТаблицаТочек->raise();
    } else {
        ТаблицаТочек->close();
    }
    ПоказатьТаблицуТочек->setChecked(!ТаблицаТочек->isHidden());
}

int TForm_Glavn::tableDockWidth() const {
    if (!ТаблицаТочек || !ТаблицаТочек->isVisibleTo(this) || ТаблицаТочек->isFloating() ||
        dockWidgetArea(ТаблицаТочек) == Qt::BottomDockWidgetArea || !m_clientArea)
        return 0;
    return std::max(width() - m_clientArea->width(), 0);
}

void TForm_Glavn::ТаблицаТочекEdit(GraphSlot slot, int row, int column, double value) {
    const PointList& l = m_document.list(slot);
    if (row < 0 || row >= l.count()) return;
    const double x = column == PointTableModel::X ? value : l.x(row);
    const double y = column == PointTableModel::Y ? value : l.y(row);
    m_history.setPoint(slot, row, x, y);
    // A point that changed places resets the table, which takes the open editor and its focus away.
    QTableView* view = ТаблицыТочек[std::size_t(slot)];
    if (!view->hasFocus()) view->setFocus(Qt::OtherFocusReason);
}

void TForm_Glavn::ТаблицаТочекSelect(GraphSlot slot) {
    if (m_tableFollowing) return;
    QTableView* view = ТаблицыТочек[std::size_t(slot)];
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    const int row = rows.front().row();
    m_history.select(slot, row);
}

void TForm_Glavn::followTableSelection(GraphDocument::Changes what) {
    m_tableFollowing = true;
    const auto done = qScopeGuard([this] { m_tableFollowing = false; });
    const GraphDocument::SelectionState s = m_document.selectionState();
    for (std::size_t k = 0; k < kGraphSlots.size(); ++k) {
        QTableView* view = ТаблицыТочек[k];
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
    int tab = ЗакладкиТаблицыТочек->currentIndex();
    if (!showsList(tab))
        tab = s.list == 1                                           ? int(GraphSlot::Graph2)
              : Закладки->currentWidget() == TabItem_grafik_formula ? int(GraphSlot::Formula)
                                                                    : int(GraphSlot::Graph1);
    ЗакладкиТаблицыТочек->setCurrentIndex(tab);
    if (what & GraphDocument::Selection)
        ТаблицыТочек[std::size_t(tab)]->scrollTo(ТаблицыТочек[std::size_t(tab)]->model()->index(s.index, 0));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/AnalysisPanel.h"

#include "app/widgets/ScreenFit.h"
#include "app/window/FormWidgets.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

AnalysisPanel::AnalysisPanel(House& house) : Room(house) {
    w.ПанельАнализа = new QDockWidget(QStringLiteral("Анализ"), window());
    w.ПанельАнализа->setObjectName(QStringLiteral("ПанельАнализа"));
    w.ПанельАнализа->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    w.ЗакладкиАнализа = new QTabWidget(w.ПанельАнализа);
    w.ЗакладкиАнализа->setObjectName(QStringLiteral("ЗакладкиАнализа"));
    w.ПанельАнализа->setWidget(w.ЗакладкиАнализа);
    connect(w.ПанельАнализа, &QDockWidget::visibilityChanged, this, [this, sized = false](bool shown) mutable {
        if (!shown || sized || w.ПанельАнализа->isFloating()) return;
        sized = true;
        window()->resizeDocks({w.ПанельАнализа}, {std::min(420, window()->width() / 3)}, Qt::Horizontal);
    });
    window()->addDockWidget(Qt::RightDockWidgetArea, w.ПанельАнализа);
    // The table opened beside the analysis joins it as a tab; once its own place is laid out.
    connect(w.ТаблицаТочек->toggleViewAction(), &QAction::toggled, this, [this](bool shown) {
        if (shown && sideBySide(w.ПанельАнализа, w.ТаблицаТочек))
            QTimer::singleShot(0, this, [this] {
                if (!sideBySide(w.ПанельАнализа, w.ТаблицаТочек)) return;
                window()->tabifyDockWidget(w.ПанельАнализа, w.ТаблицаТочек);
                w.ТаблицаТочек->raise();
            });
    });
    keepOnScreen(w.ПанельАнализа);
    w.ПанельАнализа->hide();

    // The dock's own action would hide a panel open behind another tab, where the user asking for
    // it wants to see it.
    w.ПоказатьАнализ = new QAction(QStringLiteral("Анализ"), window());
    w.ПоказатьАнализ->setObjectName(QStringLiteral("ПоказатьАнализ"));
    w.ПоказатьАнализ->setCheckable(true);
    w.ПоказатьАнализ->setShortcut(QKeySequence(Qt::Key_F6));
    connect(w.ПанельАнализа->toggleViewAction(), &QAction::toggled, w.ПоказатьАнализ, &QAction::setChecked);
    connect(w.ПанельАнализа, &QDockWidget::visibilityChanged, this, [this](bool inFront) { m_inFront = inFront; });
    w.MenuItem_vid->addAction(w.ПоказатьАнализ);
}

bool AnalysisPanel::sideBySide(QDockWidget* open, QDockWidget* other) const {
    return open->isVisible() && other->isVisible() && !open->isFloating() && !other->isFloating() &&
           window()->dockWidgetArea(open) == window()->dockWidgetArea(other) &&
           !window()->tabifiedDockWidgets(open).contains(other);
}

void AnalysisPanel::toggle() {
    if (w.ПанельАнализа->isHidden()) {
        // Opened together, the table and the analysis share the right side as tabs rather than
        // halving its height.
        if (w.ТаблицаТочек->isVisible() && !w.ТаблицаТочек->isFloating() && !w.ПанельАнализа->isFloating() &&
            window()->dockWidgetArea(w.ТаблицаТочек) == window()->dockWidgetArea(w.ПанельАнализа) &&
            !window()->tabifiedDockWidgets(w.ТаблицаТочек).contains(w.ПанельАнализа))
            window()->tabifyDockWidget(w.ТаблицаТочек, w.ПанельАнализа);
        w.ПанельАнализа->show();
        w.ПанельАнализа->raise();
    } else if (!m_inFront) {
        // Raised, a dock behind another tab becomes the current tab.
        w.ПанельАнализа->raise();
    } else {
        w.ПанельАнализа->close();
    }
    w.ПоказатьАнализ->setChecked(!w.ПанельАнализа->isHidden());
}

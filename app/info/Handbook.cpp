// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/Handbook.h"

#include "app/info/HelpWindow.h"
#include "app/window/FormWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QHash>
#include <QMenu>
#include <QTabWidget>

namespace {

// Pages and windows by their object names; a page in a tab widget counts when it is the one shown.
const QHash<QString, QString>& sections() {
    // Built once, on the first call. The keys must equal the widgets' object names exactly; an
    // unknown name gives an empty string, which callers take as "no section here".
    static const QHash<QString, QString> table{
        {QStringLiteral("TabItem_grafik_proizvolnyi"), QStringLiteral("graphs.html")},
        {QStringLiteral("TabItem_grafik_formula"), QStringLiteral("formulas.html")},
        {QStringLiteral("Формулы"), QStringLiteral("formulas.html#functions")},
        {QStringLiteral("Эвольвента"), QStringLiteral("formulas.html#involute")},
        {QStringLiteral("СвояФормула"), QStringLiteral("formulas.html#typed")},
        {QStringLiteral("ЗубчатоеКолесо"), QStringLiteral("gears.html")},
        {QStringLiteral("ТаблицаТочек"), QStringLiteral("editing.html#table")},
        {QStringLiteral("ПанельАнализа"), QStringLiteral("analysis.html")},
        {QStringLiteral("СтраницаАппроксимации"), QStringLiteral("analysis.html#fit")},
        {QStringLiteral("СтраницаИсследования"), QStringLiteral("analysis.html#explore")},
        {QStringLiteral("БиблиотекаГрафиков"), QStringLiteral("library.html")},
        {QStringLiteral("ДиалогСервера"), QStringLiteral("library.html#server")},
    };
    return table;
}

// Accepts a tab widget or a dock whose content is one. The result is empty for other widgets, for
// tabs without pages and for a shown page that has no entry.
QString shownPageSection(const QWidget* widget) {
    const QTabWidget* tabs = qobject_cast<const QTabWidget*>(widget);
    if (!tabs)
        if (const auto* dock = qobject_cast<const QDockWidget*>(widget))
            tabs = qobject_cast<const QTabWidget*>(dock->widget());
    if (!tabs || !tabs->currentWidget()) return {};
    return sections().value(tabs->currentWidget()->objectName());
}

} // namespace

Handbook::Handbook(House& house) : Room(house) {
    w.Справка = new QAction(QStringLiteral("Справка"), window());
    w.Справка->setObjectName(QStringLiteral("Справка"));
    w.Справка->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 answers in the library's and the server's windows too.
    w.Справка->setShortcutContext(Qt::ApplicationShortcut);
    const QList<QAction*> items = w.MenuItem_prilojenie->actions();
    // Puts the command first in the menu; with an empty menu the null position appends it.
    w.MenuItem_prilojenie->insertAction(items.isEmpty() ? nullptr : items.first(), w.Справка);
    connect(w.Справка, &QAction::triggered, this, [this] { guarded([this] { openForContext(); }); });
}

// Climbs from the control through its parents, and the innermost match wins. A field on
// "СтраницаАппроксимации" gives "analysis.html#fit" before the climb can reach "ПанельАнализа". At
// each level the widget's own name goes ahead of the page its tabs show. A null widget or a climb
// without a match gives an empty string, which open turns into the first page.
QString Handbook::sectionFor(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QString own = sections().value(at->objectName());
        if (!own.isEmpty()) return own;
        const QString shown = shownPageSection(at);
        if (!shown.isEmpty()) return shown;
    }
    return {};
}

void Handbook::open(const QString& section) {
    // The pointer turns null by itself if the window is destroyed, so a new one is made then;
    // otherwise the same window serves each request.
    if (!m_window) m_window = new HelpWindow(window());
    m_window->open(section.isEmpty() ? QStringLiteral("index.html") : section);
}

void Handbook::openForContext() {
    QString section = sectionFor(QApplication::focusWidget());
    // Reached when nothing has the focus or the focused control leads to no section. If the
    // pointer is over none of the program's widgets, this is empty too and the first page opens.
    if (section.isEmpty()) section = sectionFor(QApplication::widgetAt(QCursor::pos()));
    open(section);
}

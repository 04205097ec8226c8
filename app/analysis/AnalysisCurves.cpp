// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/AnalysisCurves.h"

#include "app/window/FormWidgets.h"
#include "app/window/GraphWords.h"
#include "chart/GrafikChart.h"
#include "model/DocumentHistory.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

#include <vector>

namespace {
// How long the reason a curve left the chart stays in the status bar.
constexpr int kNoteMs = 15000;
} // namespace

AnalysisCurves::AnalysisCurves(House& house) : Room(house) {
    w.ПоказатьЛегенду = new QAction(QStringLiteral("Легенда"), window());
    w.ПоказатьЛегенду->setObjectName(QStringLiteral("ПоказатьЛегенду"));
    w.ПоказатьЛегенду->setCheckable(true);
    w.MenuItem_vid->addAction(w.ПоказатьЛегенду);

    m_menu = new QMenu(window());
    m_menu->setObjectName(QStringLiteral("МенюКривой"));
    QAction* remove = m_menu->addAction(QStringLiteral("Убрать кривую"));
    remove->setObjectName(QStringLiteral("УбратьКривую"));
    bind(remove, &QAction::triggered, &AnalysisCurves::removeChosen);

    connect(&document(), &GraphDocument::changed, this,
            [this](GraphSlot slot, GraphDocument::Changes what, int) {
                guarded([&] { documentChanged(slot, what); });
            });
    // Every change of the points through the history ends in a move of its stack, once the whole
    // command is done: a curve is not made from a list half built. A drag ends there too, with
    // its step, or else with the button let go: the frame, connected first, has ended it then.
    connect(&history().stack(), &QUndoStack::indexChanged, this, [this] { guarded([this] { settle(); }); });
    connect(w.Chart1, &GrafikChart::mouseReleased, this, [this] { guarded([this] { settle(); }); });
    connect(w.Chart1, &GrafikChart::analysisCurveMenuRequested, this,
            [this](quint64 id, const QPoint& at) { guarded([&] { showMenu(id, at); }); });
    showLegendNames();
}

void AnalysisCurves::legendToggled() {
    showLegendNames();
    w.Chart1->setLegendShown(w.ПоказатьЛегенду->isChecked());
}

void AnalysisCurves::showMenu(quint64 id, const QPoint& globalPos) {
    if (!document().analysisCurve(id)) return;
    m_menuCurve = id;
    m_menu->popup(globalPos);
}

void AnalysisCurves::removeChosen() {
    const quint64 id = std::exchange(m_menuCurve, 0);
    if (id && document().analysisCurve(id)) history().removeAnalysisCurve(id);
}

void AnalysisCurves::documentChanged(GraphSlot slot, GraphDocument::Changes what) {
    if (what & GraphDocument::Header) showLegendNames();
    if (what & (GraphDocument::Points | GraphDocument::PointMoved)) {
        m_pending[std::size_t(listIndex(slot))] = true;
        settleLater();
    } else if (what & GraphDocument::Selection) {
        // A selection alone comes last in a command (a drag ended by choosing a row, too).
        settle();
    }
}

void AnalysisCurves::settleLater() {
    if (m_settleQueued) return;
    m_settleQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settleQueued = false;
            guarded([this] { settle(); });
        },
        Qt::QueuedConnection);
}

void AnalysisCurves::settle() {
    // The list whose point a drag still holds waits for the button to come up.
    const bool holding = document().dragActive() && document().selectedPoint();
    const int held = holding ? listIndex(document().selectionSlot()) : -1;
    for (int list = 0; list < kGraphLists; ++list)
        if (list != held && std::exchange(m_pending[std::size_t(list)], false)) recompute(list);
}

void AnalysisCurves::recompute(int list) {
    const GraphSlot slot = slotOfList(list);
    // The ids first: an update announces a change, and whoever follows it may read the list.
    std::vector<quint64> ids;
    for (const AnalysisCurve& c : document().analysisCurves())
        if (listIndex(c.source) == list && c.recipe) ids.push_back(c.id);
    for (quint64 id : ids) {
        const AnalysisCurve* c = document().analysisCurve(id);
        if (!c) continue;
        const auto recipe = c->recipe;
        const QString label = c->label;
        auto made = recipe->compute(document().list(slot).coordinates());
        if (auto* shape = std::get_if<AnalysisShape>(&made)) {
            history().updateAnalysisCurve(id, std::move(*shape));
        } else {
            const QString why = std::get<QString>(made);
            history().updateAnalysisCurve(id, {}, why);
            w.StatusBar1->showMessage(QStringLiteral("Кривая «%1» убрана с графика: %2").arg(label, why),
                                      kNoteMs);
        }
    }
}

void AnalysisCurves::showLegendNames() {
    std::array<QString, kGraphLists> names;
    for (int list = 0; list < kGraphLists; ++list) {
        // The formula graph shares graph 1's list: the first of their names that is given.
        for (GraphSlot slot : kGraphSlots)
            if (listIndex(slot) == list && names[std::size_t(list)].isEmpty())
                names[std::size_t(list)] = document().header(slot).name.trimmed();
        if (names[std::size_t(list)].isEmpty())
            names[std::size_t(list)] = graphwords::title(slotOfList(list));
    }
    w.Chart1->setLegendNames(names);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/ChartView.h"

#include "app/window/FormWidgets.h"
#include "chart/ChartNavigation.h"
#include "chart/GrafikChart.h"

#include "chart/ChartReadout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The pointer's readout asks the status bar for room by a typical text, not by the one it shows:
// a hint that followed the text would shift the buttons beside it at every move of the pointer.
class Readout : public QLabel {
public:
    using QLabel::QLabel;
    // Only the width is replaced by that of the sample text; the height remains the label's own.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(
                    QStringLiteral("X = -0,000; Y = -0,000   График 2, точка 100: X = -0,00; Y = -0,00")),
                QLabel::sizeHint().height()};
    }
    // Cut with an ellipsis where the bar is narrower than the text.
    void showText(const QString& text) {
        // The text is cut for the width at this call. If the bar is resized, the cut is made anew
        // at the next showText.
        setText(fontMetrics().elidedText(text, Qt::ElideRight, contentsRect().width()));
    }
};

} // namespace

void ChartView::showAll() {
    // Zoom state and its history live in the chart's navigation object; the methods here only pass
    // the commands on.
    w.Chart1->navigation()->showAll();
}

void ChartView::back() {
    w.Chart1->navigation()->back();
}

void ChartView::forward() {
    w.Chart1->navigation()->forward();
}

void ChartView::magnifierToggled() {
    // Reads the button's state rather than flipping a flag, so button and navigation cannot drift
    // apart through this call.
    w.Chart1->navigation()->setMagnifier(w.РежимЛупы->isChecked());
}

void ChartView::pointerMoved(const QPointF& pixel) {
    // The form holds the label under its base type, and showText is not virtual. The cast is valid
    // because the constructor below puts a Readout there; replacing that object with a plain label
    // would break it.
    static_cast<Readout*>(w.КоординатыКурсора)->showText(chartReadout(*w.Chart1, pixel));
}

void ChartView::pointerLeft() {
    w.КоординатыКурсора->clear();
}

ChartView::ChartView(House& house) : Room(house) {
    w.MenuItem_vid = new QMenu(QStringLiteral("Вид"), w.MainMenu1);
    w.MenuItem_vid->setObjectName(QStringLiteral("MenuItem_vid"));
    // The new menu is placed before the action of the application menu, so that menu must exist by
    // now.
    w.MainMenu1->insertMenu(w.MenuItem_prilojenie->menuAction(), w.MenuItem_vid);
    auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
        // The window owns the action and the menu merely lists it. The shortcut belongs to the
        // action, so it works with the menu closed.
        auto* a = new QAction(text, window());
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(keys);
        w.MenuItem_vid->addAction(a);
        return a;
    };
    w.ПоказатьВсё = action("ПоказатьВсё", QStringLiteral("Показать всё"), QKeySequence(Qt::CTRL | Qt::Key_0));
    w.МасштабНазад =
        action("МасштабНазад", QStringLiteral("Масштаб назад"), QKeySequence(Qt::ALT | Qt::Key_Left));
    w.МасштабВперёд =
        action("МасштабВперёд", QStringLiteral("Масштаб вперёд"), QKeySequence(Qt::ALT | Qt::Key_Right));

    auto* strip = new QWidget(w.StatusBar1);
    strip->setObjectName(QStringLiteral("ПолосаВида"));
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(0, 2, 8, 2);
    l->setSpacing(6);
    w.КоординатыКурсора = new Readout(strip);
    w.КоординатыКурсора->setObjectName(QStringLiteral("КоординатыКурсора"));
    w.КоординатыКурсора->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    // Room for the pointer's plain X and Y; a longer text (a point's) takes what the bar has.
    w.КоординатыКурсора->ensurePolished();
    // The 15px font comes from the style sheet, and the metrics reflect it only after
    // ensurePolished has applied it. Measured earlier, the width would be that of the default
    // font.
    w.КоординатыКурсора->setMinimumWidth(
        w.КоординатыКурсора->fontMetrics().horizontalAdvance(QStringLiteral("X = -0,000; Y = -0,000")));
    w.РежимЛупы = new QToolButton(strip);
    w.РежимЛупы->setObjectName(QStringLiteral("РежимЛупы"));
    w.РежимЛупы->setText(QStringLiteral("Лупа"));
    w.РежимЛупы->setToolTip(
        QStringLiteral("Увеличить область: обведите её мышью (или перетаскивайте с Shift)"));
    // Checkable, because magnifierToggled takes the mode from the checked state.
    w.РежимЛупы->setCheckable(true);
    w.РежимЛупы->setFixedHeight(36);
    w.РежимЛупы->setStyleSheet(QStringLiteral("QToolButton { padding: 0 8px; font-size: 14px; }"
                                            "QToolButton:checked { background: #3a7bd5; color: white; }"));
    auto* showAll = new QToolButton(strip);
    showAll->setObjectName(QStringLiteral("КнопкаПоказатьВсё"));
    // The button takes its text, tooltip and enabled state from the action and triggers it when
    // pressed. The tooltip set next must therefore follow this call, or the action's would replace
    // it.
    showAll->setDefaultAction(w.ПоказатьВсё);
    showAll->setToolTip(QStringLiteral("Показать оба графика целиком (Ctrl+0)"));
    showAll->setFixedHeight(36);
    showAll->setStyleSheet(QStringLiteral("QToolButton { padding: 0 8px; font-size: 14px; }"));
    // The stretch of 1 gives the spare width to the readout, while the buttons keep their own
    // size.
    l->addWidget(w.КоординатыКурсора, 1);
    l->addWidget(w.РежимЛупы);
    l->addWidget(showAll);
    // A permanent widget is not covered by the status bar's temporary messages.
    w.StatusBar1->addPermanentWidget(strip);

    auto history = [this] {
        w.МасштабНазад->setEnabled(w.Chart1->navigation()->canGoBack());
        w.МасштабВперёд->setEnabled(w.Chart1->navigation()->canGoForward());
    };
    // The navigation announces each change of its history, and the two menu actions are enabled or
    // greyed to match.
    connect(w.Chart1->navigation(), &ChartNavigation::changed, this, history);
    // The signal tells only of later changes, so the first state is set by a direct call.
    history();
}

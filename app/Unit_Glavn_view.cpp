/*
 * Builds the view commands of the main window: a menu with three actions, and a strip in the
 * status bar with the pointer's readout, the magnifier button and a show-all button.
 * connectViewHandlers makes these widgets first and binds their signals last, to short handlers
 * that pass each request on to the chart's navigation. The chart answers the other way: pointer
 * moves fill the readout, and a change of the navigation enables or disables the back and forward
 * actions. The handlers use members that connectViewHandlers creates, and it in turn needs the
 * chart, the menu bar and the status bar to exist already.
 */
#include "app/Unit_Glavn.h"

#include "chart/ChartReadout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The pointer's readout asks the status bar for room by a typical text, not by the one it shows:
// a hint that followed the text would shift the buttons beside it at every move of the pointer.
class Readout : public QLabel {
public:
    using QLabel::QLabel;
    // The width comes from the sample in the label's current font, while the height is still the
    // label's own.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(
                    QStringLiteral("X = -0,000; Y = -0,000   График 2, точка 100: X = -0,00; Y = -0,00")),
                QLabel::sizeHint().height()};
    }
    // Cut with an ellipsis where the bar is narrower than the text.
    void showText(const QString& text) {
        // The label keeps the text already cut for its width at this moment, so a later resize
        // shows the full text again only with the next call.
        setText(fontMetrics().elidedText(text, Qt::ElideRight, contentsRect().width()));
    }
};

} // namespace

void TForm_Glavn::ПоказатьВсёClick() {
    Chart1->navigation()->showAll();
}

void TForm_Glavn::МасштабНазадClick() {
    Chart1->navigation()->back();
}

void TForm_Glavn::МасштабВперёдClick() {
    Chart1->navigation()->forward();
}

void TForm_Glavn::РежимЛупыClick() {
    Chart1->navigation()->setMagnifier(РежимЛупы->isChecked());
}

void TForm_Glavn::Chart1PointerMove(const QPointF& pixel) {
    // The cast holds only because connectViewHandlers puts a Readout in this member; a plain
    // QLabel there would make it undefined behaviour.
    static_cast<Readout*>(КоординатыКурсора)->showText(chartReadout(*Chart1, pixel));
}

void TForm_Glavn::Chart1MouseLeave() {
    КоординатыКурсора->clear();
}

void TForm_Glavn::connectViewHandlers() {
    MenuItem_vid = new QMenu(QStringLiteral("Вид"), MainMenu1);
    MenuItem_vid->setObjectName(QStringLiteral("MenuItem_vid"));
    MainMenu1->insertMenu(MenuItem_prilojenie->menuAction(), MenuItem_vid);
    // The window owns each action and the menu only lists it. The names go through fromUtf8
    // because they hold Cyrillic letters.
    auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(keys);
        MenuItem_vid->addAction(a);
        return a;
    };
    ПоказатьВсё = action("ПоказатьВсё", QStringLiteral("Показать всё"), QKeySequence(Qt::CTRL | Qt::Key_0));
    МасштабНазад =
        action("МасштабНазад", QStringLiteral("Масштаб назад"), QKeySequence(Qt::ALT | Qt::Key_Left));
    МасштабВперёд =
        action("МасштабВперёд", QStringLiteral("Масштаб вперёд"), QKeySequence(Qt::ALT | Qt::Key_Right));

    auto* strip = new QWidget(StatusBar1);
    strip->setObjectName(QStringLiteral("ПолосаВида"));
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(0, 2, 8, 2);
    l->setSpacing(6);
    КоординатыКурсора = new Readout(strip);
    КоординатыКурсора->setObjectName(QStringLiteral("КоординатыКурсора"));
    КоординатыКурсора->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    // Room for the pointer's plain X and Y; a longer text (a point's) takes what the bar has.
    КоординатыКурсора->ensurePolished();
    // The font size of the style sheet reaches fontMetrics() only once the label is polished;
    // without the call above the width would be measured in another font.
    КоординатыКурсора->setMinimumWidth(
        КоординатыКурсора->fontMetrics().horizontalAdvance(QStringLiteral("X = -0,000; Y = -0,000")));
    РежимЛупы = new QToolButton(strip);
    РежимЛупы->setObjectName(QStringLiteral("РежимЛупы"));
    РежимЛупы->setText(QStringLiteral("Лупа"));
    РежимЛупы->setToolTip(
        QStringLiteral("Увеличить область: обведите её мышью (или перетаскивайте с Shift)"));
    РежимЛупы->setCheckable(true);
    РежимЛупы->setFixedHeight(36);
    РежимЛупы->setStyleSheet(QStringLiteral("QToolButton { padding: 0 8px; font-size: 14px; }"
                                            "QToolButton:checked { background: #3a7bd5; color: white; }"));
    auto* showAll = new QToolButton(strip);
    showAll->setObjectName(QStringLiteral("КнопкаПоказатьВсё"));
    // The button takes its text and tooltip from the action, so its own tooltip must be set after
    // this. A click triggers the action, which is why the button has no binding below.
    showAll->setDefaultAction(ПоказатьВсё);
    showAll->setToolTip(QStringLiteral("Показать оба графика целиком (Ctrl+0)"));
    showAll->setFixedHeight(36);
    showAll->setStyleSheet(QStringLiteral("QToolButton { padding: 0 8px; font-size: 14px; }"));
    l->addWidget(КоординатыКурсора, 1);
    l->addWidget(РежимЛупы);
    l->addWidget(showAll);
    // A permanent widget stays visible while showMessage() displays a temporary text.
    StatusBar1->addPermanentWidget(strip);

    bind(ПоказатьВсё, &QAction::triggered, &TForm_Glavn::ПоказатьВсёClick);
    bind(МасштабНазад, &QAction::triggered, &TForm_Glavn::МасштабНазадClick);
    bind(МасштабВперёд, &QAction::triggered, &TForm_Glavn::МасштабВперёдClick);
    bind(РежимЛупы, &QToolButton::toggled, &TForm_Glavn::РежимЛупыClick);
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1PointerMove(p); }); });
    bind(Chart1, &GrafikChart::pointerLeft, &TForm_Glavn::Chart1MouseLeave);
    auto history = [this] {
        МасштабНазад->setEnabled(Chart1->navigation()->canGoBack());
        МасштабВперёд->setEnabled(Chart1->navigation()->canGoForward());
    };
    connect(Chart1->navigation(), &ChartNavigation::changed, this, history);
    // Called once by hand, because the signal reports only later changes and both actions would
    // start out enabled.
    history();
}

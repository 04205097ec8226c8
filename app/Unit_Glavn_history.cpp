// Undo and redo of the changes of the graphs on screen, the list of steps, and the question
// before unsaved graphs are thrown away.
#include "app/Unit_Glavn.h"

#include "app/Artwork.h"
#include "app/ScreenFit.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QUndoView>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Построение графиков");
const QString kUndo = QStringLiteral("Отменить");
const QString kRedo = QStringLiteral("Повторить");

// Joins the verb and the name of a step, so "Отменить" with the step "X" gives "Отменить: X". An
// empty step gives the bare verb, which keeps a stray colon out of the menu.
QString stepCommand(const QString& verb, const QString& step) {
    return step.isEmpty() ? verb : verb + QStringLiteral(": ") + step;
}
} // namespace

void TForm_Glavn::connectHistoryHandlers() {
    using artwork::Icon;
    // The actions are children of the main window, which deletes them with itself. The names are
    // Cyrillic literals, so they are decoded as UTF-8 for the object name.
    auto action = [this](const char* name, const QString& text, const QList<QKeySequence>& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    Отменить = action("Отменить", kUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    Отменить->setIcon(artwork::icon(Icon::Undo));
    Повторить = action("Повторить", kRedo,
                       {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Повторить->setIcon(artwork::icon(Icon::Redo));
    ПоказатьИсторию =
        action("ПоказатьИсторию", QStringLiteral("История действий…"), {QKeySequence(Qt::CTRL | Qt::Key_H)});
    // First in the menu, as in every editor.
    QAction* first = MenuItem_Pravka->actions().value(0);
    // With an empty menu value(0) is null, and inserting before null appends, so this call and the
    // separator below work in that case too.
    MenuItem_Pravka->insertActions(first, {Отменить, Повторить, ПоказатьИсторию});
    MenuItem_Pravka->insertSeparator(first);
    // Also while the menu bar hides the menu.
    addActions({Отменить, Повторить, ПоказатьИсторию});

    const QUndoStack& stack = m_history.stack();
    // Enabled state and text are taken from m_history together, so the menu names the step that
    // the next undo or redo will touch.
    auto showSteps = [this] {
        Отменить->setEnabled(m_history.canUndo());
        Отменить->setText(stepCommand(kUndo, m_history.undoText()));
        Повторить->setEnabled(m_history.canRedo());
        Повторить->setText(stepCommand(kRedo, m_history.redoText()));
    };
    connect(&stack, &QUndoStack::indexChanged, this, showSteps);
    // The signal reports only later changes of the stack's position; the state at start has to be
    // set by hand.
    showSteps();
    bind(Отменить, &QAction::triggered, &TForm_Glavn::ОтменитьClick);
    bind(Повторить, &QAction::triggered, &TForm_Glavn::ПовторитьClick);
    bind(ПоказатьИсторию, &QAction::triggered, &TForm_Glavn::ПоказатьИсториюClick);
    m_history.onSavedChange([this] { showSavedState(); });
}

void TForm_Glavn::ОтменитьClick() {
    // The handler asks again instead of relying on the action being disabled, so a call with
    // nothing to undo does nothing.
    if (m_history.canUndo()) m_history.undo();
}

void TForm_Glavn::ПовторитьClick() {
    if (m_history.canRedo()) m_history.redo();
}

void TForm_Glavn::ПоказатьИсториюClick() {
    // Built at the first request and then kept, so later calls only show it again where the user
    // left it.
    if (!ИсторияДействий) {
        ИсторияДействий = new QWidget(this, Qt::Tool);
        ИсторияДействий->setObjectName(QStringLiteral("ИсторияДействий"));
        ИсторияДействий->setWindowTitle(QStringLiteral("История действий"));
        // The view works on the stack directly: a click on a row undoes or redoes up to it without
        // passing through the two handlers above. The menu still follows, because it listens to
        // the stack's indexChanged.
        auto* view = new QUndoView(&m_history.stack(), ИсторияДействий);
        view->setObjectName(QStringLiteral("СписокДействий"));
        // Label of the top row, which stands for the state before the first step. The icon below
        // marks the step at which the stack is clean.
        view->setEmptyLabel(QStringLiteral("<начало>"));
        view->setCleanIcon(artwork::icon(artwork::Icon::Save));
        auto* layout = new QVBoxLayout(ИсторияДействий);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(view);
        // Beside the chart's right edge, where it hides the least.
        ИсторияДействий->resize(320, 400);
        const QRect frame = frameGeometry();
        // 340 is the width of 320 plus a gap of 20: with frame.right() at 1279 the window starts
        // at 939 and ends near 1259.
        ИсторияДействий->move(frame.right() - 340, frame.top() + 80);
        keepOnScreen(ИсторияДействий);
    }
    ИсторияДействий->show();
    ИсторияДействий->raise();
    ИсторияДействий->activateWindow();
}

void TForm_Glavn::showSavedState() {
    // In front, so the title still ends in the program's name and the desktop adds nothing.
    setWindowTitle(m_history.isSaved() ? kTitle : QLatin1Char('*') + kTitle);
}

void TForm_Glavn::closeEvent(QCloseEvent* event) {
    // The question is asked only when something is unsaved. Any answer but yes ignores the event,
    // which keeps the window open.
    if (!m_history.isSaved() &&
        !seams().askYesNo(this, QStringLiteral("Графики изменены и не сохранены. Закрыть программу?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

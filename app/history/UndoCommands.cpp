// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the changes of the graphs on screen, the list of steps, and the question
// asked first when unsaved graphs would be thrown away.
#include "app/history/UndoCommands.h"

#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "model/DocumentHistory.h"

#include "app/widgets/Artwork.h"
#include "app/widgets/ScreenFit.h"

#include <QAction>
#include <QMenu>
#include <QUndoView>
#include <QVBoxLayout>

namespace {
// Ties the edit menu, the window title and a floating list of steps to the one undo stack kept by
// the document history. Each move of the stack's index refreshes the two actions' texts and
// enabled states, and a separate callback from the history resets the title when the saved state
// changes. The undo and redo methods go through the history, while the list works on the stack
// itself. The question before closing relies on the same saved state as the title's asterisk.
const QString kTitle = QStringLiteral("Построение графиков");
const QString kUndo = QStringLiteral("Отменить");
const QString kRedo = QStringLiteral("Повторить");

// With the step "Вставка" the undo text reads "Отменить: Вставка"; with no step only the verb is
// left.
QString stepCommand(const QString& verb, const QString& step) {
    return step.isEmpty() ? verb : verb + QStringLiteral(": ") + step;
}
} // namespace

UndoCommands::UndoCommands(House& house) : Room(house) {
    using artwork::Icon;
    auto action = [this](const char* name, const QString& text, const QList<QKeySequence>& keys) {
        auto* a = new QAction(text, window());
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    w.Отменить = action("Отменить", kUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    w.Отменить->setIcon(artwork::icon(Icon::Undo));
    w.Повторить = action("Повторить", kRedo,
                       {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    w.Повторить->setIcon(artwork::icon(Icon::Redo));
    w.ПоказатьИсторию =
        action("ПоказатьИсторию", QStringLiteral("История действий…"), {QKeySequence(Qt::CTRL | Qt::Key_H)});
    // First in the menu, as in every editor.
    QAction* first = w.MenuItem_Pravka->actions().value(0);
    // In an empty menu the first action is null, and inserting before null appends. The separator
    // goes before the same old first action, so it lands beneath these three.
    w.MenuItem_Pravka->insertActions(first, {w.Отменить, w.Повторить, w.ПоказатьИсторию});
    w.MenuItem_Pravka->insertSeparator(first);
    // Also while the menu bar hides the menu.
    window()->addActions({w.Отменить, w.Повторить, w.ПоказатьИсторию});

    const QUndoStack& stack = history().stack();
    // Inside the constructor this name hides the method showSteps, which opens the list; the
    // connection and the call below mean the lambda.
    auto showSteps = [this] {
        w.Отменить->setEnabled(history().canUndo());
        w.Отменить->setText(stepCommand(kUndo, history().undoText()));
        w.Повторить->setEnabled(history().canRedo());
        w.Повторить->setText(stepCommand(kRedo, history().redoText()));
    };
    connect(&stack, &QUndoStack::indexChanged, this, showSteps);
    // The signal reports later changes only, so the starting state is set by hand.
    showSteps();
    history().onSavedChange([this] { showSavedState(); });
}

void UndoCommands::undo() {
    // The guard also covers a call that does not come through the action, which is disabled when
    // there is nothing to undo.
    if (history().canUndo()) history().undo();
}

void UndoCommands::redo() {
    if (history().canRedo()) history().redo();
}

void UndoCommands::showSteps() {
    // Built on the first call and kept: closing merely hides it, so later calls show it again
    // where the user left it, without placing it anew.
    if (!w.ИсторияДействий) {
        w.ИсторияДействий = new QWidget(window(), Qt::Tool);
        w.ИсторияДействий->setObjectName(QStringLiteral("ИсторияДействий"));
        w.ИсторияДействий->setWindowTitle(QStringLiteral("История действий"));
        // The view drives the stack directly: choosing a row undoes or redoes up to that step, and
        // indexChanged then updates the menu.
        auto* view = new QUndoView(&history().stack(), w.ИсторияДействий);
        view->setObjectName(QStringLiteral("СписокДействий"));
        view->setEmptyLabel(QStringLiteral("<начало>"));
        view->setCleanIcon(artwork::icon(artwork::Icon::Save));
        auto* layout = new QVBoxLayout(w.ИсторияДействий);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(view);
        // Beside the chart's right edge, where it hides the least.
        w.ИсторияДействий->resize(320, 400);
        const QRect frame = window()->frameGeometry();
        // With a width of 320, an offset of 340 leaves about 20 pixels to the frame's edge: a
        // right edge at 1400 puts the list from 1060 to 1380.
        w.ИсторияДействий->move(frame.right() - 340, frame.top() + 80);
        keepOnScreen(w.ИсторияДействий);
    }
    w.ИсторияДействий->show();
    w.ИсторияДействий->raise();
    w.ИсторияДействий->activateWindow();
}

void UndoCommands::showSavedState() {
    // In front, so the title still ends in the program's name and the desktop adds nothing.
    window()->setWindowTitle(history().isSaved() ? kTitle : QLatin1Char('*') + kTitle);
}

bool UndoCommands::mayClose() {
    // Saved graphs answer true at once, so the question appears only when something would be lost.
    return history().isSaved() ||
           seams().askYesNo(window(), QStringLiteral("Графики изменены и не сохранены. Закрыть программу?"));
}

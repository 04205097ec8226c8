// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Unit_Glavn.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"
#include "chart/GrafikChart.h"
#include "app/widgets/NumberBox.h"

#include "app/widgets/Artwork.h"
#include "app/widgets/WheelPassing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QDir>
#include <QScrollArea>
#include <QGroupBox>
#include <QStatusBar>
#include <QProgressBar>

namespace {

// The hint of the empty start screen: centred in the client area and shown while the panel is
// hidden, that is until the database is connected.
class StartHint : public QLabel {
public:
    // The client area becomes the parent, so the hint is drawn inside it, positioned in its
    // coordinates and deleted with it. The panel is only watched.
    StartHint(QWidget* clientArea, QWidget* panel) : QLabel(clientArea), m_panel(panel) {
        setObjectName(QStringLiteral("ПодсказкаСоединить"));
        setText(QStringLiteral("Чтобы начать, подключите базу графиков: меню «База Данных» → «Соединить»."));
        // Wrapping has to be on for follow() to get a height of several lines at the fixed width.
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 170); border: 1px solid #6f93c8; "
                                     "border-radius: 8px; padding: 18px 24px;"));
        setFixedWidth(520);
        // Two objects are watched for two reasons: a resize of the client area moves the hint, and
        // showing or hiding the panel switches it.
        clientArea->installEventFilter(this);
        panel->installEventFilter(this);
        // The first placing is done by hand, since no event need arrive before the window appears.
        // It comes after the fixed width is set because follow() computes from width().
        follow();
    }

protected:
    // The ToParent events are used because they come when the panel itself is shown or hidden,
    // even while an ancestor is not on screen. Plain Show and Hide would miss that.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((watched == parent() && t == QEvent::Resize) ||
            (watched == m_panel && (t == QEvent::ShowToParent || t == QEvent::HideToParent)))
            follow();
        // Never swallows an event: the client area must still lay itself out and the panel must
        // still appear.
        return false;
    }

private:
    // Brings visibility, height and position up to date in one go, so any watched event can call
    // it and repeated calls do no harm.
    void follow() {
        // isHidden() asks whether the panel itself was hidden. isVisible() would also be false
        // while the window is not yet shown, which is not the question here.
        setVisible(m_panel->isHidden());
        const QWidget* area = parentWidget();
        // The height follows from the wrapped text at the fixed width, so it has to be set before
        // the vertical centring that uses it.
        setFixedHeight(heightForWidth(width()));
        // Centres with whole pixels: in an area 1145 wide the 520-wide hint starts at (1145 - 520)
        // / 2 = 312.
        move((area->width() - width()) / 2, (area->height() - height()) / 2);
    }
    QWidget* m_panel;
};

// Watches the panel: the edit menu serves the graphs only while they are on screen.
class PanelWatch : public QObject {
public:
    // The panel owns the watcher, so it lives exactly as long as what it watches and the caller
    // need not keep the pointer. The callback must be callable and must not outlive what it
    // captures.
    PanelWatch(QWidget* panel, std::function<void()> changed)
        : QObject(panel), m_changed(std::move(changed)) {
        panel->installEventFilter(this);
    }

protected:
    // Looks at the event type alone, as the filter is installed on one object only. Returning
    // false lets StartHint's filter on the same panel see the event too.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

// Puts a button right of a button standing in a grid, sharing its cell.
void placeBeside(QPushButton* existing, QPushButton* added) {
    // Both the cast and indexOf can fail, when the parent has another layout or the button sits in
    // none of its cells. Either way index is -1 and nothing is moved.
    auto* grid = qobject_cast<QGridLayout*>(existing->parentWidget()->layout());
    const int index = grid ? grid->indexOf(existing) : -1;
    if (index < 0) return;
    int row, column, rows, columns;
    // The cell must be read before the button is removed, since removal makes the index invalid.
    // For Button7 this gives row 5, column 0, one row and two columns, and the pair later takes
    // that same place.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(existing);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    // Stretch 1 against the default 0 gives the spare width to the existing button, while the
    // added one keeps its natural size.
    pair->addWidget(existing, 1);
    pair->addWidget(added);
    grid->addLayout(pair, row, column, rows, columns);
}

} // namespace

// Run this after the menus, the panel and the splash have been built: it inserts before
// MenuItem_prilojenie, hangs actions on the number boxes and stacks the hint under Image1.
void TForm_Glavn::addKeysAndFeedback() {
    using artwork::Icon;
    // An action made by QMenu::addAction belongs to the menu. The form takes it over here, while
    // the menu goes on showing it. fromUtf8 is needed because the names contain Cyrillic.
    auto named = [this](QAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        a->setParent(this);
        return a;
    };
    MenuItem_Pravka = new QMenu(QStringLiteral("Правка"), MainMenu1);
    MenuItem_Pravka->setObjectName(QStringLiteral("MenuItem_Pravka"));
    MainMenu1->insertMenu(MenuItem_prilojenie->menuAction(), MenuItem_Pravka);

    // Ctrl+Enter adds the point whose box has the focus, so each action answers it only there;
    // Enter alone commits the typed number, as it always did.
    const QList<QKeySequence> addKeys{QKeySequence(Qt::CTRL | Qt::Key_Return),
                                      QKeySequence(Qt::CTRL | Qt::Key_Enter)};
    ДобавитьТочку1 = named(MenuItem_Pravka->addAction(artwork::icon(Icon::AddPoint),
                                                      QStringLiteral("Добавить точку в 1-й график")),
                           "ДобавитьТочку1");
    ДобавитьТочку2 = named(MenuItem_Pravka->addAction(artwork::icon(Icon::AddPoint),
                                                      QStringLiteral("Добавить точку во 2-й график")),
                           "ДобавитьТочку2");
    for (auto [action, boxes] : {std::pair{ДобавитьТочку1, std::array{NumberBox2, NumberBox3}},
                                 std::pair{ДобавитьТочку2, std::array{NE_X2, NE_Y2}}}) {
        // Both actions get the same two keys, the main Enter and the keypad's. Only the narrow
        // context keeps them apart: with the focus in NE_X2, ДобавитьТочку2 answers and
        // ДобавитьТочку1 does not.
        action->setShortcuts(addKeys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        for (NumberBox* box : boxes)
            box->addAction(action);
    }
    // An edit or a number box keeps Delete for its text; elsewhere in the window it deletes.
    УдалитьТочку = named(MenuItem_Pravka->addAction(artwork::icon(Icon::DeletePoint),
                                                    QStringLiteral("Удалить выделенную точку")),
                         "УдалитьТочку");
    УдалитьТочку->setShortcut(QKeySequence::Delete);
    MenuItem_Pravka->addSeparator();
    УбратьКартинку = named(MenuItem_Pravka->addAction(QStringLiteral("Убрать картинку")), "УбратьКартинку");

    // Each page gets its own remove button, as a widget can stand in one place only. Both act
    // through the one menu action, so there is a single handler and a single enabled state.
    УбратьКартинкуПроизв = new QPushButton(QStringLiteral("Убрать картинку"), GroupBox3);
    УбратьКартинкуПроизв->setObjectName(QStringLiteral("УбратьКартинкуПроизв"));
    УбратьКартинкуФормул = new QPushButton(QStringLiteral("Убрать картинку"), GroupBox7);
    УбратьКартинкуФормул->setObjectName(QStringLiteral("УбратьКартинкуФормул"));
    for (auto [load, remove] :
         {std::pair{Button7, УбратьКартинкуПроизв}, std::pair{Button1, УбратьКартинкуФормул}}) {
        placeBeside(load, remove);
        connect(remove, &QPushButton::clicked, УбратьКартинку, &QAction::trigger);
        // The buttons copy the action's state only when it changes. All start enabled, so this
        // connection must exist before the first updateActions() below, which may switch the
        // action off.
        connect(УбратьКартинку, &QAction::enabledChanged, remove, &QWidget::setEnabled);
    }

    // Most styles open the menus on Alt alone; F10 does it everywhere.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("F10"));
    connect(f10, &QShortcut::activated, this, [this] {
        // Open as the keyboard opens a menu: with its first item chosen, for Enter to take it.
        MainMenu1->setActiveAction(MenuItem_DB->menuAction());
        // value(0) gives a null pointer for an empty menu, where indexing with [0] would be out of
        // range.
        MenuItem_DB->setActiveAction(MenuItem_DB->actions().value(0));
    });

    ПодсказкаСоединить = new StartHint(centralWidget(), Закладки);
    // Stacking works among siblings: the hint and Image1 are both children of the client area.
    // While the splash is up it covers the hint.
    ПодсказкаСоединить->stackUnder(Image1);

    for (auto [label, box] : {std::pair{Label1, NumberBox2},
                              {Label4, NumberBox3},
                              {Label17, NE_X2},
                              {Label18, NE_Y2},
                              {LabelНачХ, NE_X},
                              {LabelКоличТочХ, NE_Колич},
                              {LabelПриращениеХ, NE_Приращение},
                              {Label19, NE_K},
                              {РадОснОкруж, NE_РадОснОкр},
                              {КоличТочек, NE_количТочЭв},
                              {ШагУгла, NE_ШагУгла}})
        label->setBuddy(box);
    // Has to follow the making of the two remove buttons, because the tab chains name them.
    orderPanelTabs();
    // The panel's scroll area is no control of its own: taking the focus on a click anywhere in the
    // panel, it would commit (or, refused, clamp) a number the user is still typing ahead of the
    // plus button is pressed, and it would be one more stop for Tab.
    ПрокруткаПанели->setFocusPolicy(Qt::NoFocus);
    // Scrolling the panel over a box would change its value on the way.
    WheelPassing::install(this);

    // One place decides what may be used. It reads the current state afresh each time, so it can
    // be called on any event and in any order.
    const auto updateActions = [this] {
        const bool panel = !Закладки->isHidden();
        MenuItem_Pravka->menuAction()->setEnabled(panel);
        ДобавитьТочку1->setEnabled(panel);
        ДобавитьТочку2->setEnabled(panel);
        // Needs both conditions: with the panel hidden, a point that is still selected must not be
        // deleted by the Delete key.
        УдалитьТочку->setEnabled(panel && Selected_Point);
        УбратьКартинку->setEnabled(!m_document.picture().isNull());
    };
    // Looks like a lost pointer but is not: the constructor makes the panel its parent. The
    // watcher covers the panel, the connection below covers selection and picture, and the call
    // after it sets the first state.
    new PanelWatch(Закладки, updateActions);
    connect(&m_document, &GraphDocument::changed, this, updateActions);
    updateActions();

    // The actions share the handlers of the panel's own buttons, so adding by key, by menu or by
    // button takes the same path.
    bind(ДобавитьТочку1, &QAction::triggered, &TForm_Glavn::SpeedButton3Click);
    bind(ДобавитьТочку2, &QAction::triggered, &TForm_Glavn::SpeedButton10Click);
    bind(УдалитьТочку, &QAction::triggered, &TForm_Glavn::УдалитьТочкуClick);
    bind(УбратьКартинку, &QAction::triggered, &TForm_Glavn::УбратьКартинкуClick);
}

// Sets the Tab order page by page, following the reading order of the controls. A control added to
// a page should be entered in its chain at the place where the user meets it.
void TForm_Glavn::orderPanelTabs() {
    // Tab in a memo moves on, as in the other fields, instead of typing a tab character.
    ПояснениеГраф1->setTabChangesFocus(true);
    ПояснениеГраф2->setTabChangesFocus(true);
    ПояснКГрафФор->setTabChangesFocus(true);
    // One chain for each page of the panel. The nested tab widget ЗакладкиФормул stands ahead of
    // the controls on its pages, so the page can be chosen before its fields are reached.
    const std::initializer_list<QWidget*> chains[] = {{НазвГраф1,
                                                       ПояснениеГраф1,
                                                       TrackBar1,
                                                       Switch2D_3D,
                                                       ОсьХ,
                                                       ОсьY,
                                                       Button7,
                                                       УбратьКартинкуПроизв,
                                                       ComboBoxГр1,
                                                       SpeedButton7,
                                                       ComboBoxГр2,
                                                       SpeedButton13,
                                                       ВклВыклТочкиПроизв,
                                                       NumberBox2,
                                                       NumberBox3,
                                                       SpeedButton3,
                                                       SpeedButton6,
                                                       SpeedButton4,
                                                       NE_X2,
                                                       NE_Y2,
                                                       SpeedButton10,
                                                       SpeedButton11,
                                                       SpeedButton12,
                                                       НазвГраф2,
                                                       ПояснениеГраф2,
                                                       ColorComboBox1},
                                                      {EditНазГрафФор,
                                                       ПояснКГрафФор,
                                                       TrackBar2,
                                                       Switch2,
                                                       Button1,
                                                       УбратьКартинкуФормул,
                                                       ComboBoxГрафФормул,
                                                       SpeedButton14,
                                                       ComboBoxFun,
                                                       ColorComboBox2,
                                                       ВклВыклТочкиФормулы,
                                                       ЗакладкиФормул,
                                                       NE_X,
                                                       NE_Колич,
                                                       NE_Приращение,
                                                       NE_K,
                                                       SpeedButton1,
                                                       SpeedButton8,
                                                       SpeedButton9,
                                                       NE_РадОснОкр,
                                                       NE_количТочЭв,
                                                       NE_ШагУгла,
                                                       ПостроитьЭвольвенту,
                                                       SpeedButton16,
                                                       SpeedButton17}};
    // Links neighbours pair by pair, from front to back: a chain of A, B, C gives (A, B) and then
    // (B, C). A chain must not be empty, since it + 1 is formed before the end is tested.
    for (const auto& chain : chains)
        for (auto it = chain.begin(); it + 1 != chain.end(); ++it)
            setTabOrder(*it, *(it + 1));
}

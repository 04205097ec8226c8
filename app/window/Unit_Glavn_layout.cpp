// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Unit_Glavn.h"
#include "chart/GrafikChart.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"
#include "generators/TypedCurve.h"

#include "app/widgets/Artwork.h"
#include "generators/Formulas.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDir>

namespace {

// Lays the children out the way left- and right-aligned controls share a window: the panel
// from the left edge, the chart from the right edge, each at its own width.
class ClientArea : public QWidget {
public:
    // The area knows nothing about its children; it only reports that its size changed. The form
    // does the placing in layoutClientArea, because the widths it needs are kept there.
    ClientArea(QWidget* parent, std::function<void()> relayout)
        : QWidget(parent), m_relayout(std::move(relayout)) {
        setObjectName(QStringLiteral("clientArea"));
        // A QWidget subclass does not paint a style sheet background unless this attribute is set.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // By the time this event arrives, width() and height() already give the new size, so the
    // callback can read them directly.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        m_relayout();
    }

private:
    std::function<void()> m_relayout;
};

// Returns the pointer in its own type, so a widget can be made, named and stored in one expression
// without a cast.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    return named(new QLabel(text, parent), name);
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title) {
    return named(new QGroupBox(title, parent), name);
}

// The button size is fixed so that the rows on both pages line up: a 28-pixel icon in a 40-pixel
// square. The status bar's height also counts on these 40 pixels.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, artwork::Icon icon) {
    auto* b = named(new QToolButton(parent), name);
    b->setToolTip(hint);
    b->setIcon(artwork::icon(icon));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(40, 40);
    b->setAutoRaise(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = named(new QLineEdit(text, parent), name);
    e->setMinimumHeight(30);
    return e;
}

// The fixed height keeps a long text from stretching the panel; the rest of it scrolls inside the
// field.
QPlainTextEdit* memo(QWidget* parent, const char* name, const QString& text) {
    auto* m = named(new QPlainTextEdit(text, parent), name);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setFixedHeight(58);
    return m;
}

// The layout is returned without a parent, so the caller must put it into another layout, which
// then owns it. The closing stretch keeps small controls together at the left; pass false when the
// widgets themselves should fill the row, as the combo boxes do.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true) {
    auto* l = new QHBoxLayout;
    l->setSpacing(8);
    for (QWidget* w : widgets)
        l->addWidget(w);
    if (stretchAtEnd) l->addStretch(1);
    return l;
}

// An empty page added to a tab widget, to be filled afterwards.
QWidget* tabPage(QTabWidget* tabs, const char* name, const QString& title) {
    // Made without a parent because addTab takes the page over.
    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(name));
    tabs->addTab(page, title);
    return page;
}

// The width buttons' strip asks the status bar for no more than its buttons: the texts beside it
// (the library's source, the pointer's readout) are served first, and its spacings take the rest.
class WidthButtonStrip : public QWidget {
public:
    using QWidget::QWidget;
    // The layout's two spacers prefer 561 and 100 pixels and would add that to the ordinary hint.
    // They may shrink to nothing, so the minimum leaves them out, and the strip still grows into
    // whatever room is left.
    QSize sizeHint() const override { return minimumSizeHint(); }
};

QString picturesFolder() {
    // The standard location is a path, not a promise that the folder is there, so it is tested and
    // the home folder serves instead.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

} // namespace

// Builds the whole window, and the order counts: the client area comes first as parent, the
// panel's pages are filled before the first placing, and raising comes last. The keys, hint and
// tab order are added separately and rely on everything made here.
void TForm_Glavn::buildLayout() {
    setWindowTitle(QStringLiteral("Построение графиков"));
    setCursor(Qt::PointingHandCursor);
    // This size stays only when there is no primary screen; otherwise the block below replaces it.
    resize(1145, 900);
    // Restored, the window keeps clear of the screen's edges, frame and all; maximised it fills
    // the screen, which without a window manager is only a wish.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out taskbars and docks, and its origin need not be (0, 0),
        // which is why the centre of the rectangle is used below.
        const QRect free = screen->availableGeometry();
        resize(free.size() * 0.9);
        // Must come after the resize, as rect() gives the window's new size. With 1920 x 1040 free
        // from (0, 0), the window becomes 1728 x 936 and moves to (959 - 863, 519 - 467) = (96,
        // 52).
        move(free.center() - rect().center());
    }
    // The flag is added to the present state instead of replacing it. The size and place set above
    // remain as the geometry to which the window is restored.
    setWindowState(windowState() | Qt::WindowMaximized);
    QFile style(QStringLiteral(":/blue.qss"));
    // The style is optional: if the resource cannot be opened, the window keeps the platform's
    // look. It is set before the controls are made, so they need not be styled a second time.
    if (style.open(QIODevice::ReadOnly)) setStyleSheet(QString::fromUtf8(style.readAll()));

    // The callback may run as soon as the area is resized, long before the panel exists.
    // layoutClientArea guards against that.
    m_clientArea = new ClientArea(this, [this] { layoutClientArea(); });
    setCentralWidget(m_clientArea);

    Image1 = named(new QLabel(m_clientArea), "Image1");
    Image1->setPixmap(artwork::splash(QSize(518, 760)));
    Image1->setFixedSize(518, 760);
    // A child of the picture, not of the client area, so the title moves, hides and stacks
    // together with it.
    Text1 = named(new QLabel(QStringLiteral("Построение графиков"), Image1), "Text1");
    Text1->setProperty("role", "splashTitle");
    Text1->setAlignment(Qt::AlignCenter);
    // As wide as the picture, 518 pixels, so that centring the text centres it on the picture.
    Text1->setGeometry(0, 50, 518, 60);

    // The timers are only prepared here. Starting them is left to whoever shows the splash or the
    // information windows.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(2500);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(1);
    Timer3 = named(new QTimer(this), "Timer3");
    Timer3->setInterval(1);

    ProgressBar1 = named(new QProgressBar(m_clientArea), "ProgressBar1");
    ProgressBar1->setOrientation(Qt::Horizontal);
    // A fixed size, since layoutClientArea only moves the bar to the middle and never resizes it.
    ProgressBar1->setFixedSize(657, 33);
    ProgressBar1->hide();

    buildStatusBar();
    buildMenu();

    Chart1 = new GrafikChart(m_clientArea);
    // Hidden like the panel at the start, when there is nothing to draw. It still gets its
    // geometry from layoutClientArea, so it is in place when shown.
    Chart1->hide();

    const QString folder = picturesFolder();
    SaveDialog1 =
        new DialogSettings(this, QStringLiteral("SaveDialog1"),
                           {QString(), QStringLiteral("График"), QStringLiteral("Файл bmp (*.bmp)"), folder});
    OpenDialog1 = new DialogSettings(this, QStringLiteral("OpenDialog1"),
                                     {QString(), QString(), QStringLiteral("BMP файлы (*.bmp)"), folder});
    // Takes its settings from OpenDialog1, which therefore has to be made first.
    OpenDialog2 = new DialogSettings(this, QStringLiteral("OpenDialog2"), OpenDialog1->request);
    SaveDialog_Word = new DialogSettings(
        this, QStringLiteral("SaveDialog_Word"),
        {QStringLiteral("Сохранение файла отчёта."), QString(), QStringLiteral("*.doc;;*.docx"), folder});

    // The panel stays hidden until a database is connected. Its pages join their tab widgets
    // ahead of the making of their controls: a page moved in afterwards has every control styled again.
    // On a screen too low for it, the panel scrolls rather than squeezing its controls together.
    ПрокруткаПанели = named(new QScrollArea(m_clientArea), "ПрокруткаПанели");
    ПрокруткаПанели->setFrameShape(QFrame::NoFrame);
    // Only a starting value: layoutClientArea sets this policy again at every placing, depending
    // on whether the panel is narrower than its contents.
    ПрокруткаПанели->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ПрокруткаПанели->hide();
    Закладки = named(new QTabWidget(ПрокруткаПанели), "Закладки");
    // Both builders add a page to Закладки, so the tab widget must exist, and their order is the
    // order of the tabs.
    buildArbitraryTab();
    buildFormulaTab();
    Закладки->setCurrentIndex(0);
    // The scroll area takes the tab widget over but is not told to resize it, so layoutClientArea
    // has to give Закладки its size.
    ПрокруткаПанели->setWidget(Закладки);
    // Hidden on its own account, not just through the scroll area: the start hint and the edit
    // menu ask Закладки itself whether it is hidden. It has to be shown explicitly later.
    Закладки->hide();

    // Children made later lie on top, and the chart and panel came after the splash. Raising the
    // splash and then the bar gives the order bar, splash, everything else.
    Image1->raise();
    ProgressBar1->raise();
    // The first placing with all parts in existence; earlier calls returned at the guard.
    layoutClientArea();
}

// Places the panel at the left, the chart at the right and the splash and progress bar in the
// middle, from the current size and the two kept widths. It does not change those widths, so
// narrowing the window and widening it again brings the old arrangement back. Call it after
// changing either width or the panel's visibility.
void TForm_Glavn::layoutClientArea() {
    // Resizes arrive while the window is still being built. Закладки is the last of the widgets
    // used here to be made, so once it is set the others exist too; making one of them later would
    // break this test.
    if (!m_clientArea || !Закладки) return;
    const int w = m_clientArea->width();
    const int h = m_clientArea->height();
    // The widths are kept unrounded and turned into pixels only here, so repeated scaling does not
    // gather rounding errors. Below 200 pixels the panel counts as folded to a strip in the tests
    // that follow.
    const int content = qRound(m_panelWidth);
    int cw = qRound(m_chartWidth);
    // Its width is reckoned for a window as wide as the screen; beside the panel, an un-maximised
    // window takes what it lacks off the chart, which would otherwise slide under the panel.
    if (content >= 200 && ПрокруткаПанели->isVisibleTo(this))
        cw -= std::max(m_seams->screenWidth(this) - w, 0);
    else
        cw -= tableDockWidth();
    // Widened past the window, the chart would lose its left part, axis and all, off the window's
    // edge: it stops at the window's width.
    cw = std::clamp(cw, 0, w);
    // The panel's contents keep their width; on a window too narrow for both (a small screen at a
    // large scale) the panel shows part of them, scrolling sideways, and the chart keeps at least
    // half the window, or 360 pixels.
    int pw = content;
    // The smaller of the two applies: 320 in a window 640 wide, 360 in one 1000 wide.
    const int chartAtLeast = std::min(w / 2, 360);
    if (content >= 200 && ПрокруткаПанели->isVisibleTo(this) && w - pw < chartAtLeast) {
        // With contents of 500 in a window of 800, only 300 would be left for the chart. The panel
        // is cut to 440 and scrolls sideways, so that the chart gets its 360.
        pw = w - chartAtLeast;
        // The chart may have been narrowed further above; this lifts it to the minimum that the
        // panel has just made room for.
        cw = std::max(cw, chartAtLeast);
    }
    // Switched off when the contents fit, so that no bar appears for a difference of a few pixels.
    ПрокруткаПанели->setHorizontalScrollBarPolicy(pw < content ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
    // A scroll bar, when the panel needs one, takes its place inside the panel's width, so that
    // it never covers the chart; a panel folded to a strip has none.
    const int across = pw < content ? ПрокруткаПанели->horizontalScrollBar()->sizeHint().height() : 0;
    // The height the tabs would like. It decides both whether a vertical bar is needed and how
    // tall the contents are made.
    const int need = Закладки->sizeHint().height();
    // The height of a horizontal bar is taken off first, because that bar also shortens the view.
    // If the vertical bar is needed, its width is reserved below.
    const int bar =
        need > h - across && content >= 200 ? ПрокруткаПанели->verticalScrollBar()->sizeHint().width() : 0;
    ПрокруткаПанели->setGeometry(0, 0, pw, h);
    // In a full-width panel the contents make room for the bar: 500 less a bar of 16 gives 484. In
    // a narrowed panel they keep all 500, as sideways scrolling reaches the rest. The height is at
    // least need: with h = 700 and need = 900 the contents are 900 tall and scroll, with h = 1000
    // they fill the panel.
    Закладки->resize(pw < content ? content : content - bar, std::max(h - across, need));
    // Anchored to the right edge: with w = 1000 and cw = 400 the chart starts at 600, so a change
    // of width moves its left side only.
    Chart1->setGeometry(w - cw, 0, cw, h);
    // In an area smaller than the picture the offset goes negative, for instance (500 - 518) / 2 =
    // -9, and the picture overhangs equally on both sides.
    Image1->move((w - Image1->width()) / 2, (h - Image1->height()) / 2);
    ProgressBar1->move((w - ProgressBar1->width()) / 2, (h - ProgressBar1->height()) / 2);
}

// Makes the menus and their actions but connects nothing. addKeysAndFeedback later inserts the
// edit menu, for which it needs MenuItem_prilojenie and MenuItem_DB from here.
void TForm_Glavn::buildMenu() {
    // menuBar() creates the window's bar on its first call, so no separate making is needed.
    MainMenu1 = named(menuBar(), "MainMenu1");
    auto action = [this](QMenu* menu, const char* name, const QString& text, artwork::Icon icon) {
        QAction* a = named(menu->addAction(artwork::icon(icon), text), name);
        // Moves ownership from the menu to the form, as for the edit menu's actions; the item
        // stays in its menu.
        a->setParent(this);
        return a;
    };

    MenuItem_DB = named(MainMenu1->addMenu(QStringLiteral("База Данных")), "MenuItem_DB");
    Соединить = action(MenuItem_DB, "Соединить", QStringLiteral("Соединить"), artwork::Icon::Database);
    // Checkable, and placed below in an exclusive group of its own: once it is checked, another
    // click on it does not clear the mark.
    Соединить->setCheckable(true);
    Соединить->setChecked(false);
    (new QActionGroup(this))->addAction(Соединить);

    MenuItem_Save = named(MainMenu1->addMenu(QStringLiteral("Сохранения")), "MenuItem_Save");
    СохрВBMP = action(MenuItem_Save, "СохрВBMP", QStringLiteral("->Сохранить график в файл bmp"),
                      artwork::Icon::Save);
    СохрКопиюБазы = action(MenuItem_Save, "СохрКопиюБазы", QStringLiteral("-->Сохранить копию файла БД"),
                           artwork::Icon::Database);
    // These three items save a graph to the database, one for each slot. The three that follow
    // them save changes to a graph and lead to another call of the same room.
    MenuItem_save_1_v_bd =
        action(MenuItem_Save, "MenuItem_save_1_v_bd",
               QStringLiteral("Сохранить данные 1-го произвольного графика в БД"), artwork::Icon::Save);
    MenuItem_save_2_v_bd =
        action(MenuItem_Save, "MenuItem_save_2_v_bd",
               QStringLiteral("Сохранить данные 2-го произвольного графика в БД"), artwork::Icon::Save);
    MenuItem_save_formula_v_bd =
        action(MenuItem_Save, "MenuItem_save_formula_v_bd",
               QStringLiteral("Сохранить данные графика по формуле в БД"), artwork::Icon::Save);
    СохранитьИзменения1 = action(MenuItem_Save, "СохранитьИзменения1",
                                 QStringLiteral("Сохранить изменения графика 1 в базе"), artwork::Icon::Save);
    СохранитьИзменения2 = action(MenuItem_Save, "СохранитьИзменения2",
                                 QStringLiteral("Сохранить изменения графика 2 в базе"), artwork::Icon::Save);
    СохранитьИзмененияФормулы =
        action(MenuItem_Save, "СохранитьИзмененияФормулы",
               QStringLiteral("Сохранить изменения графика по формуле в базе"), artwork::Icon::Save);
    СохрВWordПроизв =
        action(MenuItem_Save, "СохрВWordПроизв",
               QStringLiteral("  Сохранить данные произвольных графиков в файл word"), artwork::Icon::Save);
    СохрВWordФормула =
        action(MenuItem_Save, "СохрВWordФормула",
               QStringLiteral("  Сохранить данные графиков формул в файл word"), artwork::Icon::Save);
    MenuItem_Save->setEnabled(false);
    // The title in the menu bar is drawn from menuAction, so it is this action that greys it.
    // Whoever enables the menu later has to think of both.
    MenuItem_Save->menuAction()->setEnabled(false);

    // Made last so that it stands at the right end; its action is also the mark before which the
    // edit menu is inserted.
    MenuItem_prilojenie = named(MainMenu1->addMenu(QStringLiteral("?")), "MenuItem_prilojenie");
    MenuItem_o_prilojenii = action(MenuItem_prilojenie, "MenuItem_o_prilojenii",
                                   QStringLiteral("О приложении"), artwork::Icon::Info);
    MenuItem_versii = action(MenuItem_prilojenie, "MenuItem_versii", QStringLiteral("Версии приложения"),
                             artwork::Icon::Info);
}

// The window-width buttons sit in a strip of their own, so the status bar treats them as one
// widget and other texts can be placed beside them.
void TForm_Glavn::buildStatusBar() {
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    StatusBar1->setSizeGripEnabled(true);
    // Just enough for the strip: 40 pixels of button with margins of 2 above and below make 44.
    StatusBar1->setFixedHeight(45);

    auto* strip = new WidthButtonStrip(StatusBar1);
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(0, 2, 0, 2);
    l->setSpacing(4);
    SpeedButton5 =
        speedButton(strip, "SpeedButton5", QStringLiteral("Расширить поле графика"), artwork::Icon::Back);
    SpeedButton15 = speedButton(strip, "SpeedButton15", QStringLiteral("Шире график"), artwork::Icon::Widen);
    SpeedButton2 =
        speedButton(strip, "SpeedButton2", QStringLiteral("Сузить поле графика"), artwork::Icon::Forward);
    // The spacings give way on a narrow window instead of widening it past the screen.
    l->addSpacerItem(new QSpacerItem(561, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    l->addWidget(SpeedButton5);
    // The stretch parts the single button at the left from the pair at the right.
    l->addStretch(1);
    l->addWidget(SpeedButton15);
    l->addWidget(SpeedButton2);
    l->addSpacerItem(new QSpacerItem(100, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    // Stretch 1 lets the strip take the free width of the bar, although its own hint asks for
    // little.
    StatusBar1->addWidget(strip, 1);
}

// Fills the page of graphs 1 and 2 with three groups from top to bottom: captions and look, saved
// graphs, points. Each control is made with its group as parent and placed in the grid afterwards,
// so making it alone does not decide where it appears.
void TForm_Glavn::buildArbitraryTab() {
    using artwork::Icon;
    TabItem_grafik_proizvolnyi =
        tabPage(Закладки, "TabItem_grafik_proizvolnyi", QStringLiteral("График произвольный"));
    auto* page = new QVBoxLayout(TabItem_grafik_proizvolnyi);
    page->setContentsMargins(6, 6, 6, 6);
    УпрГраф = group(TabItem_grafik_proizvolnyi, "УпрГраф", QStringLiteral("Управление графиком:"));
    УпрГраф->setProperty("role", "panelTitle");
    page->addWidget(УпрГраф);
    auto* outer = new QVBoxLayout(УпрГраф);
    outer->setSpacing(6);

    GroupBox3 = group(УпрГраф, "GroupBox3", QStringLiteral("Добавление надписей и свойств графика"));
    auto* g3 = new QGridLayout(GroupBox3);
    НазвГраф1 = edit(GroupBox3, "НазвГраф1", QStringLiteral("Название графика:"));
    ПояснениеГраф1 = memo(GroupBox3, "ПояснениеГраф1", QStringLiteral("Пояснения под графиком:"));
    Label9 = label(GroupBox3, "Label9", QStringLiteral("Толщина линии графика:"));
    TrackBar1 = named(new TrackBar(GroupBox3), "TrackBar1");
    Label6 = label(GroupBox3, "Label6", QStringLiteral("Отображение 2D/3D:"));
    Switch2D_3D = named(new Switch(GroupBox3), "Switch2D_3D");
    ОсьХ = edit(GroupBox3, "ОсьХ", QStringLiteral("Ось Х"));
    ОсьY = edit(GroupBox3, "ОсьY", QStringLiteral("Ось Y"));
    Button7 = named(new QPushButton(QStringLiteral("Загрузить картинку за графиком"), GroupBox3), "Button7");
    g3->addWidget(НазвГраф1, 0, 0, 1, 2);
    g3->addWidget(ПояснениеГраф1, 1, 0, 1, 2);
    g3->addWidget(Label9, 2, 0);
    g3->addWidget(TrackBar1, 2, 1);
    g3->addWidget(Label6, 3, 0);
    // Wrapped in a row so that the switch keeps its own size at the left of the cell instead of
    // being spread across it.
    g3->addLayout(row({Switch2D_3D}), 3, 1);
    g3->addWidget(ОсьХ, 4, 0);
    g3->addWidget(ОсьY, 4, 1);
    g3->addWidget(Button7, 5, 0, 1, 2);
    outer->addWidget(GroupBox3);

    GroupBox4 = group(УпрГраф, "GroupBox4", QStringLiteral("Работа с сохранёнными графиками"));
    auto* g4 = new QVBoxLayout(GroupBox4);
    // One label heads both combo boxes; the run of blanks pushes the second caption over the
    // second box.
    Label2 = label(GroupBox4, "Label2",
                   QStringLiteral("Выберите сохранённый граф. 1:") + QString(23, u' ') +
                       QStringLiteral("граф. 2:"));
    Label2->setProperty("role", "wideLabel"); // its 23 blanks need a smaller size to fit the panel
    ComboBoxГр1 = named(new QComboBox(GroupBox4), "ComboBoxГр1");
    SpeedButton7 =
        speedButton(GroupBox4, "SpeedButton7", QStringLiteral("Удалить график"), Icon::DeleteGraph);
    ComboBoxГр2 = named(new QComboBox(GroupBox4), "ComboBoxГр2");
    SpeedButton13 =
        speedButton(GroupBox4, "SpeedButton13", QStringLiteral("Удалить график"), Icon::DeleteGraph);
    for (QComboBox* c : {ComboBoxГр1, ComboBoxГр2}) {
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // With a minimum of ten characters set, the least width no longer depends on the longest
        // saved name, so a long name cannot force the panel wider.
        c->setMinimumContentsLength(10);
    }
    ВклВыклТочкиПроизв = named(new QCheckBox(QStringLiteral("Вкл/Выкл цифры точек на графиках"), GroupBox4),
                               "ВклВыклТочкиПроизв");
    g4->addWidget(Label2);
    // No closing stretch here: the two expanding boxes share the spare width and the delete
    // buttons stay at 40 pixels.
    g4->addLayout(row({ComboBoxГр1, SpeedButton7, ComboBoxГр2, SpeedButton13}, false));
    g4->addWidget(ВклВыклТочкиПроизв);
    outer->addWidget(GroupBox4);

    GroupBox2 = group(УпрГраф, "GroupBox2", QStringLiteral("Добавление точек графиков:"));
    auto* g2 = new QGridLayout(GroupBox2);
    Label1 = label(GroupBox2, "Label1", QStringLiteral("Точка по Х1:"));
    // The X and Y boxes of both graphs are given the same symmetrical limits, so a value accepted
    // for one graph is accepted for the other.
    NumberBox2 = named(new NumberBox(GroupBox2, -kPointLimit, kPointLimit, 2), "NumberBox2");
    Label4 = label(GroupBox2, "Label4", QStringLiteral("Точка по Y1:"));
    NumberBox3 = named(new NumberBox(GroupBox2, -kPointLimit, kPointLimit, 2), "NumberBox3");
    SpeedButton3 = speedButton(GroupBox2, "SpeedButton3", QStringLiteral("Добавить точку"), Icon::AddPoint);
    SpeedButton6 =
        speedButton(GroupBox2, "SpeedButton6", QStringLiteral("Удалить выделенную точку"), Icon::DeletePoint);
    SpeedButton4 =
        speedButton(GroupBox2, "SpeedButton4", QStringLiteral("Очистить график"), Icon::ClearGraph);
    Label17 = label(GroupBox2, "Label17", QStringLiteral("Точка по Х2:"));
    NE_X2 = named(new NumberBox(GroupBox2, -kPointLimit, kPointLimit, 2), "NE_X2");
    Label18 = label(GroupBox2, "Label18", QStringLiteral("Точка по Y2:"));
    NE_Y2 = named(new NumberBox(GroupBox2, -kPointLimit, kPointLimit, 2), "NE_Y2");
    SpeedButton10 = speedButton(GroupBox2, "SpeedButton10", QStringLiteral("Добавить точку"), Icon::AddPoint);
    SpeedButton11 = speedButton(GroupBox2, "SpeedButton11", QStringLiteral("Удалить выделенную точку"),
                                Icon::DeletePoint);
    SpeedButton12 =
        speedButton(GroupBox2, "SpeedButton12", QStringLiteral("Очистить график"), Icon::ClearGraph);
    LabelНазвГраф2 = label(GroupBox2, "LabelНазвГраф2", QStringLiteral("Название графика 2:"));
    НазвГраф2 = edit(GroupBox2, "НазвГраф2", QStringLiteral("Название графика:"));
    LabelПояснениеГраф2 = label(GroupBox2, "LabelПояснениеГраф2", QStringLiteral("Пояснения к графику 2:"));
    ПояснениеГраф2 = memo(GroupBox2, "ПояснениеГраф2", QStringLiteral("Пояснения под графиком:"));
    Label8 = label(GroupBox2, "Label8", QStringLiteral("Цвет графика и точек при вводе:"));
    ColorComboBox1 = named(new ColorComboBox(GroupBox2, QStringLiteral("crimson")), "ColorComboBox1");
    // Four columns: label and box for X, label and box for Y. The button rows and the fields below
    // span all four, so their widths do not disturb the pairs.
    g2->addWidget(Label1, 0, 0);
    g2->addWidget(NumberBox2, 0, 1);
    g2->addWidget(Label4, 0, 2);
    g2->addWidget(NumberBox3, 0, 3);
    g2->addLayout(row({SpeedButton3, SpeedButton6, SpeedButton4}), 1, 0, 1, 4);
    g2->addWidget(Label17, 2, 0);
    g2->addWidget(NE_X2, 2, 1);
    g2->addWidget(Label18, 2, 2);
    g2->addWidget(NE_Y2, 2, 3);
    g2->addLayout(row({SpeedButton10, SpeedButton11, SpeedButton12}), 3, 0, 1, 4);
    g2->addWidget(LabelНазвГраф2, 4, 0, 1, 4);
    g2->addWidget(НазвГраф2, 5, 0, 1, 4);
    g2->addWidget(LabelПояснениеГраф2, 6, 0, 1, 4);
    g2->addWidget(ПояснениеГраф2, 7, 0, 1, 4);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Label8);
    colourRow->addWidget(ColorComboBox1, 1);
    g2->addLayout(colourRow, 8, 0, 1, 4);
    outer->addWidget(GroupBox2);
    // Spare height collects under the last group, so the groups are not pulled apart on a tall
    // window.
    outer->addStretch(1);
}

// Fills the formula page in the same manner. The look and the formula choice are common to the
// page, while the nested tabs offer three ways of making points: ready functions, the involute and
// typed formulas.
void TForm_Glavn::buildFormulaTab() {
    using artwork::Icon;
    TabItem_grafik_formula = tabPage(Закладки, "TabItem_grafik_formula", QStringLiteral("График по формуле"));
    auto* page = new QVBoxLayout(TabItem_grafik_formula);
    page->setContentsMargins(6, 6, 6, 6);
    GroupBox5 = group(TabItem_grafik_formula, "GroupBox5", QStringLiteral("Управление графиком:"));
    GroupBox5->setProperty("role", "panelTitle");
    page->addWidget(GroupBox5);
    auto* outer = new QVBoxLayout(GroupBox5);
    outer->setSpacing(6);

    GroupBox7 = group(GroupBox5, "GroupBox7", QStringLiteral("Добавление надписей и свойств графика"));
    auto* g7 = new QGridLayout(GroupBox7);
    EditНазГрафФор = edit(GroupBox7, "EditНазГрафФор", QStringLiteral("Название графика:"));
    ПояснКГрафФор = memo(GroupBox7, "ПояснКГрафФор", QStringLiteral("Пояснения под графиком:"));
    Label11 = label(GroupBox7, "Label11", QStringLiteral("Толщина линии графика:"));
    TrackBar2 = named(new TrackBar(GroupBox7), "TrackBar2");
    Label12 = label(GroupBox7, "Label12", QStringLiteral("Отображение 2D/3D:"));
    Switch2 = named(new Switch(GroupBox7), "Switch2");
    Button1 = named(new QPushButton(QStringLiteral("Загрузить картинку за графиком"), GroupBox7), "Button1");
    Label15 = label(GroupBox7, "Label15", QStringLiteral("Выберите сохранённый график:"));
    ComboBoxГрафФормул = named(new QComboBox(GroupBox7), "ComboBoxГрафФормул");
    ComboBoxГрафФормул->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton14 =
        speedButton(GroupBox7, "SpeedButton14", QStringLiteral("Удалить график"), Icon::DeleteGraph);
    g7->addWidget(EditНазГрафФор, 0, 0, 1, 2);
    g7->addWidget(ПояснКГрафФор, 1, 0, 1, 2);
    g7->addWidget(Label11, 2, 0);
    g7->addWidget(TrackBar2, 2, 1);
    g7->addWidget(Label12, 3, 0);
    g7->addLayout(row({Switch2}), 3, 1);
    g7->addWidget(Button1, 4, 0, 1, 2);
    g7->addWidget(Label15, 5, 0, 1, 2);
    // As on the other page, the list fills the row and the delete button keeps its size.
    g7->addLayout(row({ComboBoxГрафФормул, SpeedButton14}, false), 6, 0, 1, 2);
    outer->addWidget(GroupBox7);

    GroupBox8 = group(GroupBox5, "GroupBox8", QStringLiteral("Работа с формулами"));
    auto* g8 = new QGridLayout(GroupBox8);
    Label13 = label(GroupBox8, "Label13", QStringLiteral("Выберите формулу:"));
    ComboBoxFun = named(new QComboBox(GroupBox8), "ComboBoxFun");
    ComboBoxFun->addItems(formulas::itemTexts());
    // Filling an empty combo box selects its first item by itself. Clearing the index afterwards
    // makes the page start with no function chosen, so code that reads the index must expect -1.
    ComboBoxFun->setCurrentIndex(-1);
    ComboBoxFun->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label10 = label(GroupBox8, "Label10", QStringLiteral("Цвет графика и точек:"));
    ColorComboBox2 = named(new ColorComboBox(GroupBox8, QStringLiteral("aqua")), "ColorComboBox2");
    ВклВыклТочкиФормулы = named(new QCheckBox(QStringLiteral("Вкл/Выкл цифры точек на графиках"), GroupBox8),
                                "ВклВыклТочкиФормулы");
    g8->addWidget(Label13, 0, 0);
    g8->addWidget(ComboBoxFun, 0, 1);
    g8->addWidget(Label10, 1, 0);
    g8->addWidget(ColorComboBox2, 1, 1);
    g8->addWidget(ВклВыклТочкиФормулы, 2, 0, 1, 2);
    outer->addWidget(GroupBox8);

    GroupBox6 = group(GroupBox5, "GroupBox6", QStringLiteral("Добавление точек графика:"));
    auto* g6 = new QVBoxLayout(GroupBox6);
    // A second tab widget inside the first: its pages become children of ЗакладкиФормул through
    // tabPage, not of the outer panel.
    ЗакладкиФормул = named(new QTabWidget(GroupBox6), "ЗакладкиФормул");
    g6->addWidget(ЗакладкиФормул);

    Формулы = tabPage(ЗакладкиФормул, "Формулы", QStringLiteral("Формулы"));
    auto* f = new QGridLayout(Формулы);
    LabelНачХ = label(Формулы, "LabelНачХ", QStringLiteral("Начальное значение Х:"));
    // The boxes on this page all run from 0 to 100, so a negative start, step or factor cannot be
    // entered here; the typed formula page has plain text fields instead.
    NE_X = named(new NumberBox(Формулы, 0.0, 100.0, 2), "NE_X");
    LabelКоличТочХ = label(Формулы, "LabelКоличТочХ", QStringLiteral("Количество точек Х:"));
    NE_Колич = named(new NumberBox(Формулы, 0.0, 100.0, 0), "NE_Колич");
    LabelПриращениеХ = label(Формулы, "LabelПриращениеХ", QStringLiteral("Приращение дельта Х:"));
    NE_Приращение = named(new NumberBox(Формулы, 0.0, 100.0, 2), "NE_Приращение");
    Label19 = label(Формулы, "Label19", QStringLiteral("Коэф. К:"));
    NE_K = named(new NumberBox(Формулы, 0.0, 100.0, 2), "NE_K");
    SpeedButton1 = speedButton(Формулы, "SpeedButton1", QStringLiteral("Построить график"), Icon::BuildGraph);
    SpeedButton8 = speedButton(Формулы, "SpeedButton8", QStringLiteral("Очистить график"), Icon::ClearGraph);
    SpeedButton9 =
        speedButton(Формулы, "SpeedButton9", QStringLiteral("Удалить выделенную точку"), Icon::DeletePoint);
    f->addWidget(LabelНачХ, 0, 0);
    f->addWidget(NE_X, 0, 1);
    f->addWidget(LabelКоличТочХ, 1, 0);
    f->addWidget(NE_Колич, 1, 1);
    f->addWidget(LabelПриращениеХ, 2, 0);
    f->addWidget(NE_Приращение, 2, 1);
    f->addWidget(Label19, 3, 0);
    f->addWidget(NE_K, 3, 1);
    f->addLayout(row({SpeedButton1, SpeedButton8, SpeedButton9}), 4, 0, 1, 2);

    Эвольвента = tabPage(ЗакладкиФормул, "Эвольвента", QStringLiteral("Эвольвента"));
    auto* e = new QGridLayout(Эвольвента);
    РадОснОкруж = label(Эвольвента, "РадОснОкруж", QStringLiteral("Радиус основной окружности:"));
    NE_РадОснОкр = named(new NumberBox(Эвольвента, 0.0, 100.0, 4, 44.401), "NE_РадОснОкр");
    КоличТочек = label(Эвольвента, "КоличТочек", QStringLiteral("Количество точек:"));
    NE_количТочЭв = named(new NumberBox(Эвольвента, 0.0, 100.0, 0, 5.0), "NE_количТочЭв");
    ШагУгла = label(Эвольвента, "ШагУгла", QStringLiteral("Шаг угла:"));
    NE_ШагУгла = named(new NumberBox(Эвольвента, 0.0, 100.0, 2, 1.0), "NE_ШагУгла");
    ПостроитьЭвольвенту = speedButton(Эвольвента, "ПостроитьЭвольвенту",
                                      QStringLiteral("Построить эвольвенту"), Icon::BuildGraph);
    // Same commands as on other pages, but placed with the involute so that its points can be
    // removed without changing tabs. The handlers act on the formula slot.
    SpeedButton16 = speedButton(Эвольвента, "SpeedButton16", QStringLiteral("Удалить выделенную точку"),
                                Icon::DeletePoint);
    SpeedButton17 =
        speedButton(Эвольвента, "SpeedButton17", QStringLiteral("Очистить график"), Icon::ClearGraph);
    e->addWidget(РадОснОкруж, 0, 0);
    e->addWidget(NE_РадОснОкр, 0, 1);
    e->addWidget(КоличТочек, 1, 0);
    e->addWidget(NE_количТочЭв, 1, 1);
    e->addWidget(ШагУгла, 2, 0);
    e->addWidget(NE_ШагУгла, 2, 1);
    e->addLayout(row({ПостроитьЭвольвенту, SpeedButton16, SpeedButton17}), 3, 0, 1, 2);
    // Row 4 holds nothing and takes the spare height, which keeps rows 0 to 3 together at the top.
    e->setRowStretch(4, 1);

    СвояФормула = tabPage(ЗакладкиФормул, "СвояФормула", QStringLiteral("Своя формула"));
    auto* t = new QGridLayout(СвояФормула);
    ВидКривой = named(new QComboBox(СвояФормула), "ВидКривой");
    ВидКривой->addItems({QStringLiteral("y = f(x)"), QStringLiteral("Параметрическая: x(t), y(t)"),
                         QStringLiteral("Полярная: r(φ)")});
    ПримерыФормул = named(new QComboBox(СвояФормула), "ПримерыФормул");
    // A caption in the place of a first item, so the examples are shifted by one: example 0 stands
    // at index 1. Code that turns the index back into an example must subtract one and ignore 0.
    ПримерыФормул->addItem(QStringLiteral("Примеры формул…"));
    for (const expr::CurveExample& example : expr::curveExamples())
        ПримерыФормул->addItem(example.name);
    // Fields for all three kinds of curve are made at once, each in a row of its own in the grid.
    // Switching the kind therefore needs no new controls.
    МеткаВыраженияY = label(СвояФормула, "МеткаВыраженияY", QStringLiteral("y(x) ="));
    ВыражениеY = edit(СвояФормула, "ВыражениеY", QStringLiteral("sin(x)*x"));
    МеткаВыраженияX = label(СвояФормула, "МеткаВыраженияX", QStringLiteral("x(t) ="));
    ВыражениеX = edit(СвояФормула, "ВыражениеX", QStringLiteral("cos(t)"));
    МеткаВыраженияR = label(СвояФормула, "МеткаВыраженияR", QStringLiteral("r(φ) ="));
    ВыражениеR = edit(СвояФормула, "ВыражениеR", QStringLiteral("cos(3*φ)"));
    // The comma may serve as the decimal sign, so it cannot also part the arguments of a function;
    // hence the semicolon that the hint tells the user about.
    for (QLineEdit* formula : {ВыражениеY, ВыражениеX, ВыражениеR})
        formula->setToolTip(QStringLiteral("Например: sin(x)*exp(-x/10) + x^2. Дробная часть — через запятую "
                                           "или точку, аргументы функций — через «;»."));
    МеткаНачалаДиапазона = label(СвояФормула, "МеткаНачалаДиапазона", QStringLiteral("x от:"));
    НачалоДиапазона = edit(СвояФормула, "НачалоДиапазона", QStringLiteral("0"));
    // Kept in a local variable because nothing here needs it after the placing. The page owns it,
    // and it can still be found by its object name.
    auto* toLabel = label(СвояФормула, "МеткаКонцаДиапазона", QStringLiteral("до:"));
    // The ends of the range and the number of points are plain text, with no limits set by the
    // field. They have to be read and checked when the curve is built.
    КонецДиапазона = edit(СвояФормула, "КонецДиапазона", QStringLiteral("100"));
    auto* countLabel = label(СвояФормула, "МеткаЧислаТочек", QStringLiteral("Число точек:"));
    ЧислоТочек = edit(СвояФормула, "ЧислоТочек", QStringLiteral("1000"));
    auto* targetLabel = label(СвояФормула, "МеткаЦелиПостроения", QStringLiteral("Построить в:"));
    ЦельПостроения = named(new QComboBox(СвояФормула), "ЦельПостроения");
    // The list offers graphs 1 and 2 only, so a typed curve goes to the arbitrary graphs although
    // this page belongs to the formula graph.
    ЦельПостроения->addItems({QStringLiteral("График 1"), QStringLiteral("График 2")});
    ЗаменитьТочки =
        named(new QCheckBox(QStringLiteral("Заменить точки графика"), СвояФормула), "ЗаменитьТочки");
    // Starts out replacing the target's points; unchecked, the curve is added to what is already
    // there, as its hint says.
    ЗаменитьТочки->setChecked(true);
    ЗаменитьТочки->setToolTip(QStringLiteral("Снимите, чтобы добавить точки кривой к точкам графика"));
    ПостроитьВыражение = speedButton(СвояФормула, "ПостроитьВыражение",
                                     QStringLiteral("Построить график по своей формуле"), Icon::BuildGraph);
    // Labels take column 0 and the formulas the other three. The range row uses each column once,
    // and the rows below it are split two and two.
    t->addWidget(ВидКривой, 0, 0, 1, 4);
    t->addWidget(ПримерыФормул, 1, 0, 1, 4);
    // x(t) above y(t), as a parametric curve is written.
    t->addWidget(МеткаВыраженияX, 2, 0);
    t->addWidget(ВыражениеX, 2, 1, 1, 3);
    t->addWidget(МеткаВыраженияY, 3, 0);
    t->addWidget(ВыражениеY, 3, 1, 1, 3);
    t->addWidget(МеткаВыраженияR, 4, 0);
    t->addWidget(ВыражениеR, 4, 1, 1, 3);
    t->addWidget(МеткаНачалаДиапазона, 5, 0);
    t->addWidget(НачалоДиапазона, 5, 1);
    t->addWidget(toLabel, 5, 2);
    t->addWidget(КонецДиапазона, 5, 3);
    t->addWidget(countLabel, 6, 0, 1, 2);
    t->addWidget(ЧислоТочек, 6, 2, 1, 2);
    t->addWidget(targetLabel, 7, 0, 1, 2);
    t->addWidget(ЦельПостроения, 7, 2, 1, 2);
    t->addWidget(ЗаменитьТочки, 8, 0, 1, 4);
    t->addLayout(row({ПостроитьВыражение}), 9, 0, 1, 4);
    // Row 10 is empty and takes the spare height, as row 4 does on the involute page.
    t->setRowStretch(10, 1);
    ЗакладкиФормул->setCurrentIndex(0);
    outer->addWidget(GroupBox6);
    outer->addStretch(1);
}

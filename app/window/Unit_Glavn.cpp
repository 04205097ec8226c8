// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Unit_Glavn.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"

#include "app/analysis/AnalysisCurves.h"
#include "app/analysis/AnalysisPanel.h"
#include "app/analysis/ExplorePage.h"
#include "app/analysis/FitPage.h"
#include "app/exchange/PointExchange.h"
#include "app/history/UndoCommands.h"
#include "app/info/InfoSlides.h"
#include "app/library/LibraryRoom.h"
#include "app/lists/NameLists.h"
#include "app/output/BackupCopies.h"
#include "app/output/Pictures.h"
#include "app/output/Reports.h"
#include "app/points/FunctionCurves.h"
#include "app/points/ManualPoints.h"
#include "app/points/TypedCurves.h"
#include "app/points/GearPage.h"
#include "app/server/ServerLink.h"
#include "app/info/Handbook.h"
#include "app/table/PointTable.h"
#include "app/table/PointTableModel.h"
#include "app/view/ChartLook.h"
#include "app/view/ChartView.h"
#include "chart/GrafikChart.h"

#include "base/GrafikiError.h"
#include "model/RussianLocale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QPushButton>
#include <QGroupBox>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

// Runs the main window from construction to close. The constructor builds the controls, lets the
// chart follow the document and connects the handlers; after that, events come in through
// showEvent(), closeEvent() and an application-wide eventFilter(). The width setters store a value
// and leave the placing to layoutClientArea(), which the filter also calls when the panel is shown
// or hidden. Errors caught by guarded() end in reportError(), which words them for the user and
// hands them to the seams.
Rooms::Rooms() = default;
// Defaulted here, where the room classes are complete: unique_ptr cannot delete a type that is
// only declared, as in Rooms.h.
Rooms::~Rooms() = default;

// The house keeps references to the other members, so m_seams must be set before it, as the order
// of declaration in the class ensures. Without seams given, the desktop ones are used.
TForm_Glavn::TForm_Glavn(std::shared_ptr<UiSeams> seams, QWidget* parent)
    : QMainWindow(parent), Selected_Point(m_document.selectedPoint()),
      Selected_Index(m_document.pressIndex()), Drag_Active(m_document.dragActive()),
      List_Grafiki_1(m_document.list(GraphSlot::Graph1)), List_Grafiki_2(m_document.list(GraphSlot::Graph2)),
      m_seams(seams ? std::move(seams) : std::make_shared<DesktopSeams>()),
      m_house{*this,
              *m_seams,
              m_document,
              m_history,
              *this,
              m_rooms,
              m_libraries,
              App_Dir,
              [this](const std::exception& e) { reportError(e); }} {
    setObjectName(QStringLiteral("Form_Glavn"));
    // The house refers to App_Dir itself, so the folder set here is the one the rooms made later
    // see.
    FormCreate();
    buildLayout();
    Chart1->follow(&m_document);
    connectHandlers();
    Timer1->start();
    // Installed last, since the filter uses the controls and the rooms. On the application it sees
    // the events of every object, hence its comparisons of watched.
    qApp->installEventFilter(this);
}

TForm_Glavn::~TForm_Glavn() {
    // Comes first, so that events caused by the teardown below no longer reach the filter.
    qApp->removeEventFilter(this);
    // An edit still focused would report its text when the focus leaves it, which the destruction
    // of the window's widgets does after this part of the window is gone.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // The table's views and models read the document, which is destroyed ahead of the window's children.
    delete ТаблицаТочек;
    // Taken by reference, so that the null is written into the array and not into a copy.
    for (PointTableModel*& model : МоделиТаблицыТочек) {
        delete model;
        model = nullptr;
    }
}

void TForm_Glavn::FormCreate() {
    // The lists are members and exist from here on; the program finds its files under the
    // directory it is started in, not under the executable's folder.
    App_Dir = QDir::currentPath();
}

void TForm_Glavn::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        // Set before the call: a window hidden and shown again, or a start that throws, does not
        // run FormShow() twice.
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TForm_Glavn::FormShow() {
    const QString tune = QDir(App_Dir).filePath(QStringLiteral("Data/Krasivaya_melodia.mp3"));
    if (QFileInfo(tune).isFile()) m_seams->playTune(this, tune);
    Chart1->series1()->clearValues();
    Chart1->series2()->clearValues();
}

void TForm_Glavn::Timer1Timer() {
    Image1->hide();
    // One tick is enough to put the picture away.
    Timer1->stop();
}

bool TForm_Glavn::eventFilter(QObject* watched, QEvent* event) {
    // A QPlainTextEdit has no signal for finished editing, so the loss of focus stands in for it.
    if (event->type() == QEvent::FocusOut && (watched == ПояснениеГраф1 || watched == ПояснениеГраф2 ||
                                                watched == ПояснКГрафФор)) {
        auto* memo = static_cast<QPlainTextEdit*>(watched);
        guarded([&] { m_rooms.look->reportTextIfChanged(memo, memo->toPlainText()); });
    }
    // The ToParent events come when the panel itself is shown or hidden; plain Show and Hide would
    // also come when only the window is, as on minimising.
    if (watched == Закладки &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        ПрокруткаПанели->setVisible(event->type() == QEvent::ShowToParent);
        layoutClientArea();
    }
    // A key travels up from the focused control to its parents; the window sees it once.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == this && (w == QApplication::focusWidget() || w == this))
            guarded([&] { FormKeyDown(static_cast<QKeyEvent*>(event)->key()); });
    }
    // The filter only observes: what it has acted on still goes to its own widget.
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Glavn::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) Chart1->setFocus(Qt::ShortcutFocusReason);
}

void TForm_Glavn::setPanelWidth(float w) {
    m_panelWidth = w;
    layoutClientArea();
}

void TForm_Glavn::setChartWidth(float w) {
    m_chartWidth = w;
    layoutClientArea();
}

void TForm_Glavn::SpeedButton2Click() {
    // The panel comes first because the chart's width is computed from it: on a screen 1920 wide
    // the chart gets 1920 - 561 = 1359.
    setPanelWidth(561.0f);
    setChartWidth(static_cast<float>(static_cast<double>(m_seams->screenWidth(this)) -
                                     static_cast<double>(panelWidth())));
}

void TForm_Glavn::SpeedButton5Click() {
    setPanelWidth(10.0f);
    setChartWidth(static_cast<float>(m_seams->screenWidth(this) - 40));
}

void TForm_Glavn::SpeedButton15Click() {
    setChartWidth(chartWidth() + 5.0f);
}

void TForm_Glavn::reportError(const std::exception& e) {
    // An error of the program's own carries a text meant for the user and is shown as it is;
    // others get a general wording. What guarded() catches without a type arrives here as
    // "unknown".
    const auto* own = dynamic_cast<const GrafikiError*>(&e);
    QString text;
    if (own)
        text = own->message();
    else if (dynamic_cast<const std::bad_alloc*>(&e))
        text = QStringLiteral("Недостаточно памяти для выполнения команды.");
    else
        text = QStringLiteral("Непредвиденная ошибка: %1").arg(QString::fromUtf8(e.what()));
    m_seams->showError(this, text);
}

void TForm_Glavn::closeEvent(QCloseEvent* event) {
    if (!m_rooms.undo->mayClose()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm_Glavn::showConnected() {
    // The group box keeps its designed width whatever width the panel is given.
    constexpr float kУпрГрафWidth = 561.0f;
    m_rooms.server->showWhere();
    Закладки->setVisible(true);
    Chart1->setVisible(true);
    // Taken from the fixed 561, not from panelWidth(): even with the panel narrowed to 10, a
    // screen 1920 wide gives the chart 1359.
    setChartWidth(static_cast<float>(static_cast<double>(seams().screenWidth(this)) -
                                     static_cast<double>(kУпрГрафWidth)));
    seams().showMessage(this, QStringLiteral("Соединение установлено."));
    m_rooms.lists->refillAll(false);
    MenuItem_Save->setEnabled(true);
    MenuItem_Save->menuAction()->setEnabled(true);
}

int TForm_Glavn::tableDockWidth() const {
    if (!m_clientArea) return 0;
    // The first dock that counts settles the answer, because the difference of widths already
    // covers both. With the window 1400 wide and its middle 1000, the result is 400. isVisibleTo()
    // also holds for a dock that will show once the window does.
    for (QDockWidget* dock : {ТаблицаТочек, ПанельАнализа})
        if (dock && dock->isVisibleTo(this) && !dock->isFloating() &&
            dockWidgetArea(dock) != Qt::BottomDockWidgetArea)
            return std::max(width() - m_clientArea->width(), 0);
    return 0;
}

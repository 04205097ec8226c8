// SPDX-License-Identifier: GPL-3.0-or-later
// The switchboard: each room is made after the layout, in the order its menu entries stand, and
// each control's signal reaches the window's handler of that name.
#include "app/window/Unit_Glavn.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/Switch.h"

#include "app/analysis/AnalysisCurves.h"
#include "app/analysis/AnalysisPanel.h"
#include "app/analysis/ExplorePage.h"
#include "app/analysis/FitPage.h"
#include "app/exchange/PointExchange.h"
#include "app/history/UndoCommands.h"
#include "app/info/InfoSlides.h"
#include "app/library/LibraryRoom.h"
#include "app/lists/NameLists.h"
#include "app/lists/SavedGraphs.h"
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
#include "app/view/ChartLook.h"
#include "app/view/ChartView.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/TrackBar.h"
#include "chart/GrafikChart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QScrollArea>
#include <QGroupBox>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QLabel>

// Wires the window's controls to its handlers and creates the rooms that m_rooms owns, in one
// straight pass. Every room is built on the same m_house, so that has to be ready before the call.
// Control signals go to methods of the window, most through bind and a few through lambdas that
// run the handler inside guarded, while a few connections also link room signals to another room
// or to the window. The pass is meant for one run: a second would replace the rooms and add the
// lambda connections again, so one Timer1 timeout would run Timer1Timer twice.
void TForm_Glavn::connectHandlers() {
    // Passing this as the context object ties the connection to the window's lifetime: Qt drops it
    // when the window is destroyed, so the captured pointer is not used afterwards.
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    bind(SpeedButton2, &QToolButton::clicked, &TForm_Glavn::SpeedButton2Click);
    bind(SpeedButton5, &QToolButton::clicked, &TForm_Glavn::SpeedButton5Click);
    bind(SpeedButton15, &QToolButton::clicked, &TForm_Glavn::SpeedButton15Click);
    // From here on rooms and live connections alternate. A handler bound above can already fire
    // while a later room is not yet made, so a room's constructor that changes a bound control may
    // run its handler early. Keep this in mind when moving a line up or down.
    m_rooms.functions = std::make_unique<FunctionCurves>(m_house);
    m_rooms.typed = std::make_unique<TypedCurves>(m_house);
    bind(SpeedButton1, &QToolButton::clicked, &TForm_Glavn::SpeedButton1Click);
    bind(ПостроитьЭвольвенту, &QToolButton::clicked, &TForm_Glavn::ПостроитьЭвольвентуClick);
    // QComboBox emits currentIndexChanged for changes made by code as well as by the user, so a
    // setCurrentIndex call with a new index enters the handler too, unless the box's signals are
    // blocked.
    bind(ComboBoxFun, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxFunChange);
    bind(ПостроитьВыражение, &QToolButton::clicked, &TForm_Glavn::ПостроитьВыражениеClick);
    bind(ВидКривой, &QComboBox::currentIndexChanged, &TForm_Glavn::ВидКривойChange);
    bind(ПримерыФормул, &QComboBox::currentIndexChanged, &TForm_Glavn::ПримерыФормулChange);
    m_rooms.points = std::make_unique<ManualPoints>(m_house);
    bind(SpeedButton3, &QToolButton::clicked, &TForm_Glavn::SpeedButton3Click);
    bind(SpeedButton10, &QToolButton::clicked, &TForm_Glavn::SpeedButton10Click);
    bind(SpeedButton6, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    // Shares its handler with SpeedButton6, so a change in SpeedButton6Click alters both buttons.
    // SpeedButton4 and SpeedButton8 below are paired in the same way through SpeedButton4Click.
    bind(SpeedButton9, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    bind(SpeedButton16, &QToolButton::clicked, &TForm_Glavn::SpeedButton16Click);
    bind(SpeedButton11, &QToolButton::clicked, &TForm_Glavn::SpeedButton11Click);
    bind(SpeedButton4, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton8, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton17, &QToolButton::clicked, &TForm_Glavn::SpeedButton17Click);
    bind(SpeedButton12, &QToolButton::clicked, &TForm_Glavn::SpeedButton12Click);
    // The inner lambda captures s, i and p by reference, and these live only as long as the slot
    // call. It therefore relies on guarded running it before returning; a deferred run would need
    // copies.
    connect(Chart1, &GrafikChart::seriesPressed, this, [this](GraphSeries* s, int i, const QPointF& p) {
        guarded([&] { Chart1ClickSeries(s, i, p); });
    });
    // First of two connections to pointerMoved; the other leads to Chart1PointerMove further down.
    // Qt calls slots in the order they were connected, so for a direct emission Chart1MouseMove
    // runs first for each move, and swapping the two blocks would reverse that.
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1MouseMove(p); }); });
    connect(Chart1, &GrafikChart::mouseReleased, this, [this] { guarded([this] { Chart1MouseUp(); }); });
    m_rooms.look = std::make_unique<ChartLook>(m_house);
    // valueChanged follows the slider's value, whoever sets it: setValue from code enters the
    // handler if the value differs, and setting the same value again emits nothing.
    bind(TrackBar1, &QSlider::valueChanged, &TForm_Glavn::TrackBar1Change);
    bind(TrackBar2, &QSlider::valueChanged, &TForm_Glavn::TrackBar2Change);
    bind(Switch2D_3D, &Switch::toggled, &TForm_Glavn::Switch2D_3DSwitch);
    bind(Switch2, &Switch::toggled, &TForm_Glavn::Switch2Switch);
    // clicked comes from a user's click or a click() call, not from setChecked, so code that sets
    // the tick does not enter this handler and has to apply the effect itself.
    bind(ВклВыклТочкиПроизв, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиПроизвClick);
    bind(ВклВыклТочкиФормулы, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиФормулыClick);
    bind(ColorComboBox1, &QComboBox::currentIndexChanged, &TForm_Glavn::ColorComboBox1Change);
    bind(Button7, &QPushButton::clicked, &TForm_Glavn::Button7Click);
    bind(Button1, &QPushButton::clicked, &TForm_Glavn::Button7Click);
    m_rooms.lists = std::make_unique<NameLists>(m_house);
    m_rooms.saved = std::make_unique<SavedGraphs>(m_house);
    // Links two rooms directly, without passing through the window. Both must exist by now, which
    // is why this stands after points and saved are made. The connection belongs to these two
    // objects, so replacing either room later would lose it.
    connect(m_rooms.points.get(), &ManualPoints::cleared, m_rooms.saved.get(), &SavedGraphs::slotCleared);
    connect(m_rooms.saved.get(), &SavedGraphs::libraryOpened, this, &TForm_Glavn::showConnected);
    bind(Соединить, &QAction::triggered, &TForm_Glavn::СоединитьClick);
    bind(MenuItem_save_1_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_1_v_bdClick);
    bind(MenuItem_save_2_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_2_v_bdClick);
    bind(MenuItem_save_formula_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_formula_v_bdClick);
    bind(СохранитьИзменения1, &QAction::triggered, &TForm_Glavn::СохранитьИзменения1Click);
    bind(СохранитьИзменения2, &QAction::triggered, &TForm_Glavn::СохранитьИзменения2Click);
    bind(СохранитьИзмененияФормулы, &QAction::triggered, &TForm_Glavn::СохранитьИзмененияФормулыClick);
    // Refilling such a list also fires the signal: by default the first item added to an empty box
    // moves the index from -1 to 0, and clear() moves it back to -1, so the handler must cope with
    // -1.
    bind(ComboBoxГр1, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр1Change);
    bind(ComboBoxГр2, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр2Change);
    bind(ComboBoxГрафФормул, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГрафФормулChange);
    // Button and handler numbers do not match here: SpeedButton7 reaches УдалитьГрафик1Click,
    // while SpeedButton14 reaches SpeedButton7Click. Go by the arguments when tracing a click.
    bind(SpeedButton7, &QToolButton::clicked, &TForm_Glavn::УдалитьГрафик1Click);
    bind(SpeedButton13, &QToolButton::clicked, &TForm_Glavn::SpeedButton13Click);
    bind(SpeedButton14, &QToolButton::clicked, &TForm_Glavn::SpeedButton7Click);
    m_rooms.info = std::make_unique<InfoSlides>(m_house);
    bind(MenuItem_o_prilojenii, &QAction::triggered, &TForm_Glavn::MenuItem_o_prilojeniiClick);
    bind(MenuItem_versii, &QAction::triggered, &TForm_Glavn::MenuItem_versiiClick);
    // Connecting does not start a timer; the handler runs only after start() has been called on
    // it.
    bind(Timer2, &QTimer::timeout, &TForm_Glavn::Timer2Timer);
    bind(Timer3, &QTimer::timeout, &TForm_Glavn::Timer3Timer);
    m_rooms.backups = std::make_unique<BackupCopies>(m_house);
    bind(СохрВBMP, &QAction::triggered, &TForm_Glavn::СохрВBMPClick);
    bind(СохрКопиюБазы, &QAction::triggered, &TForm_Glavn::СохрКопиюБазыClick);
    bind(СохрВWordПроизв, &QAction::triggered, &TForm_Glavn::СохрВWordПроизвClick);
    bind(СохрВWordФормула, &QAction::triggered, &TForm_Glavn::СохрВWordФормулаClick);
    m_rooms.view = std::make_unique<ChartView>(m_house);
    bind(ПоказатьВсё, &QAction::triggered, &TForm_Glavn::ПоказатьВсёClick);
    bind(МасштабНазад, &QAction::triggered, &TForm_Glavn::МасштабНазадClick);
    bind(МасштабВперёд, &QAction::triggered, &TForm_Glavn::МасштабВперёдClick);
    bind(РежимЛупы, &QToolButton::toggled, &TForm_Glavn::РежимЛупыClick);
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1PointerMove(p); }); });
    bind(Chart1, &GrafikChart::pointerLeft, &TForm_Glavn::Chart1MouseLeave);
    m_rooms.analysis = std::make_unique<AnalysisCurves>(m_house);
    // toggled also reports a setChecked call that changes the state, whereas triggered would not,
    // so the handler follows the check mark however it was set.
    bind(ПоказатьЛегенду, &QAction::toggled, &TForm_Glavn::ПоказатьЛегендуClick);
    // Runs midway: the rooms from functions to analysis exist, but exchange, undo and those after
    // them do not, so nothing it does at once may use them.
    addKeysAndFeedback();
    m_rooms.exchange = std::make_unique<PointExchange>(m_house);
    bind(ЭкспортCSV1, &QAction::triggered, &TForm_Glavn::ЭкспортCSV1Click);
    bind(ЭкспортCSV2, &QAction::triggered, &TForm_Glavn::ЭкспортCSV2Click);
    bind(ЭкспортCSVФормулы, &QAction::triggered, &TForm_Glavn::ЭкспортCSVФормулыClick);
    bind(ИмпортCSV1, &QAction::triggered, &TForm_Glavn::ИмпортCSV1Click);
    bind(ИмпортCSV2, &QAction::triggered, &TForm_Glavn::ИмпортCSV2Click);
    bind(КопироватьТочки, &QAction::triggered, &TForm_Glavn::КопироватьТочкиClick);
    bind(ВставитьТочки, &QAction::triggered, &TForm_Glavn::ВставитьТочкиClick);
    m_rooms.undo = std::make_unique<UndoCommands>(m_house);
    bind(Отменить, &QAction::triggered, &TForm_Glavn::ОтменитьClick);
    bind(Повторить, &QAction::triggered, &TForm_Glavn::ПовторитьClick);
    bind(ПоказатьИсторию, &QAction::triggered, &TForm_Glavn::ПоказатьИсториюClick);
    m_rooms.table = std::make_unique<PointTable>(m_house);
    bind(ПоказатьТаблицуТочек, &QAction::triggered, &TForm_Glavn::ПоказатьТаблицуТочекClick);
    m_rooms.analysisPanel = std::make_unique<AnalysisPanel>(m_house);
    bind(ПоказатьАнализ, &QAction::triggered, &TForm_Glavn::ПоказатьАнализClick);
    m_rooms.fit = std::make_unique<FitPage>(m_house);
    bind(Аппроксимировать, &QPushButton::clicked, &TForm_Glavn::АппроксимироватьClick);
    bind(КопироватьАппроксимацию, &QPushButton::clicked, &TForm_Glavn::КопироватьАппроксимациюClick);
    bind(ВСвоюФормулу, &QPushButton::clicked, &TForm_Glavn::ВСвоюФормулуClick);
    // No control is bound here for this room, unlike the fit page before it.
    m_rooms.explore = std::make_unique<ExplorePage>(m_house);
    m_rooms.reports = std::make_unique<Reports>(m_house);
    bind(ОтчётСГрафиком, &QAction::triggered, &TForm_Glavn::ОтчётСГрафикомClick);
    m_rooms.pictures = std::make_unique<Pictures>(m_house);
    bind(СохрВSVG, &QAction::triggered, &TForm_Glavn::СохрВSVGClick);
    bind(СохрВPDF, &QAction::triggered, &TForm_Glavn::СохрВPDFClick);
    bind(Печать, &QAction::triggered, &TForm_Glavn::ПечатьClick);
    bind(КопироватьГрафик, &QAction::triggered, &TForm_Glavn::КопироватьГрафикClick);
    m_rooms.library = std::make_unique<LibraryRoom>(m_house);
    bind(ОткрытьБиблиотеку, &QAction::triggered, &TForm_Glavn::ОткрытьБиблиотекуClick);
    bind(ВосстановитьИзКопии, &QAction::triggered, &TForm_Glavn::ВосстановитьИзКопииClick);
    m_rooms.server = std::make_unique<ServerLink>(m_house);
    // The second route to showConnected, beside the libraryOpened signal of the saved room. The
    // server room must be made first, since its pointer is the sender.
    connect(m_rooms.server.get(), &ServerLink::libraryOpened, this, &TForm_Glavn::showConnected);
    bind(СоединитьССервером, &QAction::triggered, &TForm_Glavn::СоединитьССерверомClick);
    bind(ПеренестиБиблиотеку, &QAction::triggered, &TForm_Glavn::ПеренестиБиблиотекуClick);
    // The gear page binds its own controls.
    m_rooms.gear = std::make_unique<GearPage>(m_house);
    m_rooms.handbook = std::make_unique<Handbook>(m_house);
}

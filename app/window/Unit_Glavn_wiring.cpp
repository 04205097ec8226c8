// The switchboard: each room is made after the layout, in the order its menu entries stand, and
// each control's signal reaches the window's handler of that name.
#include "app/window/Unit_Glavn.h"
#include "app/widgets/Switch.h"

#include "app/history/UndoCommands.h"
#include "app/info/InfoSlides.h"
#include "app/output/Pictures.h"
#include "app/points/FunctionCurves.h"
#include "app/points/ManualPoints.h"
#include "app/points/TypedCurves.h"
#include "app/view/ChartLook.h"
#include "app/view/ChartView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

void TForm_Glavn::connectHandlers() {
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    bind(SpeedButton2, &QToolButton::clicked, &TForm_Glavn::SpeedButton2Click);
    bind(SpeedButton5, &QToolButton::clicked, &TForm_Glavn::SpeedButton5Click);
    bind(SpeedButton15, &QToolButton::clicked, &TForm_Glavn::SpeedButton15Click);
    m_rooms.functions = std::make_unique<FunctionCurves>(m_house);
    m_rooms.typed = std::make_unique<TypedCurves>(m_house);
    bind(SpeedButton1, &QToolButton::clicked, &TForm_Glavn::SpeedButton1Click);
    bind(ПостроитьЭвольвенту, &QToolButton::clicked, &TForm_Glavn::ПостроитьЭвольвентуClick);
    bind(ComboBoxFun, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxFunChange);
    bind(ПостроитьВыражение, &QToolButton::clicked, &TForm_Glavn::ПостроитьВыражениеClick);
    bind(ВидКривой, &QComboBox::currentIndexChanged, &TForm_Glavn::ВидКривойChange);
    bind(ПримерыФормул, &QComboBox::currentIndexChanged, &TForm_Glavn::ПримерыФормулChange);
    m_rooms.points = std::make_unique<ManualPoints>(m_house);
    bind(SpeedButton3, &QToolButton::clicked, &TForm_Glavn::SpeedButton3Click);
    bind(SpeedButton10, &QToolButton::clicked, &TForm_Glavn::SpeedButton10Click);
    bind(SpeedButton6, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    bind(SpeedButton9, &QToolButton::clicked, &TForm_Glavn::SpeedButton6Click);
    bind(SpeedButton16, &QToolButton::clicked, &TForm_Glavn::SpeedButton16Click);
    bind(SpeedButton11, &QToolButton::clicked, &TForm_Glavn::SpeedButton11Click);
    bind(SpeedButton4, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton8, &QToolButton::clicked, &TForm_Glavn::SpeedButton4Click);
    bind(SpeedButton17, &QToolButton::clicked, &TForm_Glavn::SpeedButton17Click);
    bind(SpeedButton12, &QToolButton::clicked, &TForm_Glavn::SpeedButton12Click);
    connect(Chart1, &GrafikChart::seriesPressed, this, [this](GraphSeries* s, int i, const QPointF& p) {
        guarded([&] { Chart1ClickSeries(s, i, p); });
    });
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1MouseMove(p); }); });
    connect(Chart1, &GrafikChart::mouseReleased, this, [this] { guarded([this] { Chart1MouseUp(); }); });
    connect(m_rooms.points.get(), &ManualPoints::cleared, this, [this](GraphSlot slot) {
        // An empty graph is no saved graph to change; what is put in next is saved as a new one.
        for (GraphSlot other : kGraphSlots)
            if (listIndex(other) == listIndex(slot)) setSavedOrigin(other, {});
    });
    m_rooms.look = std::make_unique<ChartLook>(m_house);
    bind(TrackBar1, &QSlider::valueChanged, &TForm_Glavn::TrackBar1Change);
    bind(TrackBar2, &QSlider::valueChanged, &TForm_Glavn::TrackBar2Change);
    bind(Switch2D_3D, &Switch::toggled, &TForm_Glavn::Switch2D_3DSwitch);
    bind(Switch2, &Switch::toggled, &TForm_Glavn::Switch2Switch);
    bind(ВклВыклТочкиПроизв, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиПроизвClick);
    bind(ВклВыклТочкиФормулы, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиФормулыClick);
    bind(ColorComboBox1, &QComboBox::currentIndexChanged, &TForm_Glavn::ColorComboBox1Change);
    bind(Button7, &QPushButton::clicked, &TForm_Glavn::Button7Click);
    bind(Button1, &QPushButton::clicked, &TForm_Glavn::Button7Click);
    connectDatabaseHandlers();
    m_rooms.info = std::make_unique<InfoSlides>(m_house);
    bind(MenuItem_o_prilojenii, &QAction::triggered, &TForm_Glavn::MenuItem_o_prilojeniiClick);
    bind(MenuItem_versii, &QAction::triggered, &TForm_Glavn::MenuItem_versiiClick);
    bind(Timer2, &QTimer::timeout, &TForm_Glavn::Timer2Timer);
    bind(Timer3, &QTimer::timeout, &TForm_Glavn::Timer3Timer);
    connectExportHandlers();
    connectReportHandlers();
    m_rooms.view = std::make_unique<ChartView>(m_house);
    bind(ПоказатьВсё, &QAction::triggered, &TForm_Glavn::ПоказатьВсёClick);
    bind(МасштабНазад, &QAction::triggered, &TForm_Glavn::МасштабНазадClick);
    bind(МасштабВперёд, &QAction::triggered, &TForm_Glavn::МасштабВперёдClick);
    bind(РежимЛупы, &QToolButton::toggled, &TForm_Glavn::РежимЛупыClick);
    connect(Chart1, &GrafikChart::pointerMoved, this,
            [this](const QPointF& p) { guarded([&] { Chart1PointerMove(p); }); });
    bind(Chart1, &GrafikChart::pointerLeft, &TForm_Glavn::Chart1MouseLeave);
    addKeysAndFeedback();
    connectCsvHandlers();
    m_rooms.undo = std::make_unique<UndoCommands>(m_house);
    bind(Отменить, &QAction::triggered, &TForm_Glavn::ОтменитьClick);
    bind(Повторить, &QAction::triggered, &TForm_Glavn::ПовторитьClick);
    bind(ПоказатьИсторию, &QAction::triggered, &TForm_Glavn::ПоказатьИсториюClick);
    connectTableHandlers();
    connectOdtHandlers();
    m_rooms.pictures = std::make_unique<Pictures>(m_house);
    bind(СохрВSVG, &QAction::triggered, &TForm_Glavn::СохрВSVGClick);
    bind(СохрВPDF, &QAction::triggered, &TForm_Glavn::СохрВPDFClick);
    bind(Печать, &QAction::triggered, &TForm_Glavn::ПечатьClick);
    bind(КопироватьГрафик, &QAction::triggered, &TForm_Glavn::КопироватьГрафикClick);
    connectLibraryHandlers();
    connectServerHandlers();
}

// Each handler hands its command to the room of its feature.
#include "app/window/Unit_Glavn.h"

#include "app/history/UndoCommands.h"
#include "app/info/InfoSlides.h"
#include "app/output/Pictures.h"
#include "app/points/FunctionCurves.h"
#include "app/points/ManualPoints.h"
#include "chart/GrafikChart.h"
#include "app/points/TypedCurves.h"
#include "app/view/ChartLook.h"
#include "app/view/ChartView.h"

// Information windows.
void TForm_Glavn::MenuItem_o_prilojeniiClick() { m_rooms.info->showAbout(); }
void TForm_Glavn::MenuItem_versiiClick() { m_rooms.info->showVersions(); }
void TForm_Glavn::Timer2Timer() { m_rooms.info->stepAbout(); }
void TForm_Glavn::Timer3Timer() { m_rooms.info->stepVersions(); }

// Undo, redo and the list of steps.
void TForm_Glavn::ОтменитьClick() { m_rooms.undo->undo(); }
void TForm_Glavn::ПовторитьClick() { m_rooms.undo->redo(); }
void TForm_Glavn::ПоказатьИсториюClick() { m_rooms.undo->showSteps(); }

// Zoom, pan and the pointer's readout.
void TForm_Glavn::ПоказатьВсёClick() { m_rooms.view->showAll(); }
void TForm_Glavn::МасштабНазадClick() { m_rooms.view->back(); }
void TForm_Glavn::МасштабВперёдClick() { m_rooms.view->forward(); }
void TForm_Glavn::РежимЛупыClick() { m_rooms.view->magnifierToggled(); }
void TForm_Glavn::Chart1PointerMove(const QPointF& pixel) { m_rooms.view->pointerMoved(pixel); }
void TForm_Glavn::Chart1MouseLeave() { m_rooms.view->pointerLeft(); }

// The chart as a picture.
void TForm_Glavn::СохрВBMPClick() { m_rooms.pictures->saveBitmap(); }
void TForm_Glavn::СохрВSVGClick() { m_rooms.pictures->saveSvg(); }
void TForm_Glavn::СохрВPDFClick() { m_rooms.pictures->savePdf(); }
void TForm_Glavn::КопироватьГрафикClick() { m_rooms.pictures->copyChart(); }
void TForm_Glavn::ПечатьClick() { m_rooms.pictures->print(); }

// Curves from the functions of x, the involute and typed formulas.
void TForm_Glavn::SpeedButton1Click() { m_rooms.functions->buildFunction(); }
void TForm_Glavn::ComboBoxFunChange() { m_rooms.functions->functionChosen(); }
void TForm_Glavn::ПостроитьЭвольвентуClick() { m_rooms.functions->buildInvolute(); }
void TForm_Glavn::ПостроитьВыражениеClick() { m_rooms.typed->build(); }
void TForm_Glavn::ВидКривойChange() { m_rooms.typed->kindChosen(); }
void TForm_Glavn::ПримерыФормулChange() { m_rooms.typed->exampleChosen(); }

// Points by hand, picking and dragging.
int TForm_Glavn::FindInsertIndex1(double x) const { return findInsertIndex(List_Grafiki_1, x); }
int TForm_Glavn::FindInsertIndex2(double x) const { return findInsertIndex(List_Grafiki_2, x); }
// The chart follows every change of the document by itself; these show a list again on demand.
void TForm_Glavn::RedrawGrafik1() { Chart1->redraw(GraphSlot::Graph1); }
void TForm_Glavn::RedrawGrafik2() { Chart1->redraw(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton3Click() { m_rooms.points->addFromBoxes(GraphSlot::Graph1); }
void TForm_Glavn::SpeedButton10Click() { m_rooms.points->addFromBoxes(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton6Click() { m_rooms.points->deleteSelected(GraphSlot::Graph1); }
void TForm_Glavn::SpeedButton16Click() { m_rooms.points->deleteSelected(GraphSlot::Formula); }
void TForm_Glavn::SpeedButton11Click() { m_rooms.points->deleteSelected(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton4Click() { m_rooms.points->clear(GraphSlot::Graph1); }
void TForm_Glavn::SpeedButton17Click() { m_rooms.points->clear(GraphSlot::Formula); }
void TForm_Glavn::SpeedButton12Click() { m_rooms.points->clear(GraphSlot::Graph2); }
void TForm_Glavn::Chart1ClickSeries(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel) {
    m_rooms.points->pick(series, valueIndex, pressPixel);
}
void TForm_Glavn::Chart1MouseMove(const QPointF& pixel) { m_rooms.points->drag(pixel); }
void TForm_Glavn::Chart1MouseUp() { m_rooms.points->release(); }
// Delete removes the selected point of whichever graph it belongs to.
void TForm_Glavn::УдалитьТочкуClick() { m_rooms.points->deleteSelected(m_document.selectionSlot()); }

// What the chart says and how it looks.
void TForm_Glavn::НазвГраф1Change() { m_rooms.look->nameEdited(GraphSlot::Graph1); }
void TForm_Glavn::EditНазГрафФорChange() { m_rooms.look->nameEdited(GraphSlot::Formula); }
void TForm_Glavn::ПояснениеГраф1Change() { m_rooms.look->descriptionEdited(GraphSlot::Graph1); }
void TForm_Glavn::НазвГраф2Change() { m_rooms.look->nameEdited(GraphSlot::Graph2); }
void TForm_Glavn::ПояснениеГраф2Change() { m_rooms.look->descriptionEdited(GraphSlot::Graph2); }
void TForm_Glavn::ПояснКГрафФорChange() { m_rooms.look->descriptionEdited(GraphSlot::Formula); }
void TForm_Glavn::ОсьХChange() { m_rooms.look->axisXEdited(); }
void TForm_Glavn::ОсьYChange() { m_rooms.look->axisYEdited(); }
void TForm_Glavn::setEditText(QLineEdit* edit, const QString& text) { m_rooms.look->setEditText(edit, text); }
void TForm_Glavn::TrackBar1Change() { m_rooms.look->arbitraryWidthChanged(); }
void TForm_Glavn::TrackBar2Change() { m_rooms.look->formulaWidthChanged(); }
void TForm_Glavn::Switch2D_3DSwitch() { m_rooms.look->arbitraryView3DSwitched(); }
void TForm_Glavn::Switch2Switch() { m_rooms.look->formulaView3DSwitched(); }
void TForm_Glavn::ВклВыклТочкиПроизвClick() { m_rooms.look->arbitraryPointsClicked(); }
void TForm_Glavn::ВклВыклТочкиФормулыClick() { m_rooms.look->formulaPointsClicked(); }
void TForm_Glavn::ColorComboBox1Change() { m_rooms.look->colourChosen(); }
void TForm_Glavn::Button7Click() { m_rooms.look->choosePicture(); }
void TForm_Glavn::УбратьКартинкуClick() { m_rooms.look->removePicture(); }

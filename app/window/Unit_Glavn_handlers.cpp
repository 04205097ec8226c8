// SPDX-License-Identifier: GPL-3.0-or-later
// Each handler hands its command to the room of its feature.
#include "app/window/Unit_Glavn.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"

#include "app/analysis/AnalysisCurves.h"
#include "app/analysis/AnalysisPanel.h"
#include "app/analysis/FitPage.h"
#include "app/exchange/PointExchange.h"
#include "app/history/UndoCommands.h"
#include "app/library/LibraryRoom.h"
#include "app/library/LibraryWindow.h"
#include "app/lists/NameLists.h"
#include "app/output/BackupCopies.h"
#include "app/output/Reports.h"
#include "app/server/ServerLink.h"
#include "app/table/PointTable.h"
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
// Timer2 and Timer3 are created with a one-millisecond interval in buildLayout and are not started
// there. A tick does one step and returns, so whatever stepAbout does has to stay short: it runs
// on the interface thread between other events.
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
// No state goes along with the call, so the room has to find out for itself whether the mode is
// now on or off. The same holds for the other toggles in this group.
void TForm_Glavn::РежимЛупыClick() { m_rooms.view->magnifierToggled(); }
// Serves only the readout under the pointer. Dragging a point takes the same kind of pixel through
// Chart1MouseMove and goes to the points room, so a change to one path leaves the other alone.
void TForm_Glavn::Chart1PointerMove(const QPointF& pixel) { m_rooms.view->pointerMoved(pixel); }
// Counterpart of the pointer move: without it the room would not learn that the last reported
// position no longer holds.
void TForm_Glavn::Chart1MouseLeave() { m_rooms.view->pointerLeft(); }
// Grouped with the view commands, yet answered by the analysis room, so look there and not in the
// view room for what the legend shows.
void TForm_Glavn::ПоказатьЛегендуClick() { m_rooms.analysis->legendToggled(); }

// Pictures, reports and the backup copy.
void TForm_Glavn::СохрВBMPClick() { m_rooms.pictures->saveBitmap(); }
void TForm_Glavn::СохрВSVGClick() { m_rooms.pictures->saveSvg(); }
void TForm_Glavn::СохрВPDFClick() { m_rooms.pictures->savePdf(); }
void TForm_Glavn::КопироватьГрафикClick() { m_rooms.pictures->copyChart(); }
void TForm_Glavn::ПечатьClick() { m_rooms.pictures->print(); }
void TForm_Glavn::СохрВWordПроизвClick() { m_rooms.reports->wordArbitrary(); }
void TForm_Glavn::СохрВWordФормулаClick() { m_rooms.reports->wordFormula(); }
void TForm_Glavn::ОтчётСГрафикомClick() { m_rooms.reports->chartReport(); }
void TForm_Glavn::СохрКопиюБазыClick() { m_rooms.backups->makeCopy(); }
// Both paths go to the backup room unchanged, with no check here. The method keeps the copying
// callable on the form itself while the room does the work.
void TForm_Glavn::CopyFileWithProgressBar1(const QString& Source, const QString& Destination) {
    m_rooms.backups->copyWithProgress(Source, Destination);
}

// Curves from the functions of x, the involute and typed formulas.
void TForm_Glavn::SpeedButton1Click() { m_rooms.functions->buildFunction(); }
void TForm_Glavn::ComboBoxFunChange() { m_rooms.functions->functionChosen(); }
void TForm_Glavn::ПостроитьЭвольвентуClick() { m_rooms.functions->buildInvolute(); }
void TForm_Glavn::ПостроитьВыражениеClick() { m_rooms.typed->build(); }
void TForm_Glavn::ВидКривойChange() { m_rooms.typed->kindChosen(); }
void TForm_Glavn::ПримерыФормулChange() { m_rooms.typed->exampleChosen(); }

// Points by hand, picking and dragging.
int TForm_Glavn::FindInsertIndex1(double x) const { return findInsertIndex(List_Grafiki_1, x); }
// Searches the list of graph 2 through the same free function that FindInsertIndex1 uses for graph
// 1, so the two graphs cannot follow different insertion rules. It only answers where x would go;
// nothing is inserted.
int TForm_Glavn::FindInsertIndex2(double x) const { return findInsertIndex(List_Grafiki_2, x); }
// The chart follows every change of the document by itself; these show a list again on demand.
void TForm_Glavn::RedrawGrafik1() { Chart1->redraw(GraphSlot::Graph1); }
void TForm_Glavn::RedrawGrafik2() { Chart1->redraw(GraphSlot::Graph2); }
// Reached from more than the panel's button: the menu action ДобавитьТочку1 is bound to this same
// handler, and through it Ctrl+Enter in the boxes of graph 1. The slot tells the room which pair
// of boxes and which list is meant.
void TForm_Glavn::SpeedButton3Click() { m_rooms.points->addFromBoxes(GraphSlot::Graph1); }
// The graph 2 twin, also bound to ДобавитьТочку2. Swapping the slots of these two would put a
// point typed in one pair of boxes into the other graph.
void TForm_Glavn::SpeedButton10Click() { m_rooms.points->addFromBoxes(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton6Click() { m_rooms.points->deleteSelected(GraphSlot::Graph1); }
// Deletes within the formula graph only. The slot is fixed by the button here, while
// УдалитьТочкуClick asks the document which graph holds the selection.
void TForm_Glavn::SpeedButton16Click() { m_rooms.points->deleteSelected(GraphSlot::Formula); }
void TForm_Glavn::SpeedButton11Click() { m_rooms.points->deleteSelected(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton4Click() { m_rooms.points->clear(GraphSlot::Graph1); }
void TForm_Glavn::SpeedButton17Click() { m_rooms.points->clear(GraphSlot::Formula); }
void TForm_Glavn::SpeedButton12Click() { m_rooms.points->clear(GraphSlot::Graph2); }
// A click on a series begins the work on a point: pick first, then drag for the moves that follow,
// then release. pressPixel is optional and is handed on as it came, so the room has to deal with
// an empty one.
void TForm_Glavn::Chart1ClickSeries(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel) {
    m_rooms.points->pick(series, valueIndex, pressPixel);
}
// Called for pointer moves in general, not just while a point is held, so drag itself has to tell
// whether there is anything to move.
void TForm_Glavn::Chart1MouseMove(const QPointF& pixel) { m_rooms.points->drag(pixel); }
// Ends what pick began. Without this call the points room would never hear that the button went up
// and could go on treating moves as a drag.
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
// Lets code outside the look room put text in a field by way of that room, which also hears the
// user's edits through nameEdited and descriptionEdited. Prefer it to setting the text on the
// field directly.
void TForm_Glavn::setEditText(QLineEdit* edit, const QString& text) { m_rooms.look->setEditText(edit, text); }
// TrackBar1 stands on the page of the arbitrary graphs and TrackBar2 on the formula page, hence
// two calls and no slot: one width serves graphs 1 and 2 together.
void TForm_Glavn::TrackBar1Change() { m_rooms.look->arbitraryWidthChanged(); }
void TForm_Glavn::TrackBar2Change() { m_rooms.look->formulaWidthChanged(); }
void TForm_Glavn::Switch2D_3DSwitch() { m_rooms.look->arbitraryView3DSwitched(); }
void TForm_Glavn::Switch2Switch() { m_rooms.look->formulaView3DSwitched(); }
void TForm_Glavn::ВклВыклТочкиПроизвClick() { m_rooms.look->arbitraryPointsClicked(); }
void TForm_Glavn::ВклВыклТочкиФормулыClick() { m_rooms.look->formulaPointsClicked(); }
// Neither a colour nor a slot is passed, so the room reads the choice from the controls.
void TForm_Glavn::ColorComboBox1Change() { m_rooms.look->colourChosen(); }
void TForm_Glavn::Button7Click() { m_rooms.look->choosePicture(); }
// The single end point for removing the picture: the menu action is bound here, and the remove
// buttons on both pages trigger that action instead of calling the room.
void TForm_Glavn::УбратьКартинкуClick() { m_rooms.look->removePicture(); }

// The name lists and the graphs saved, loaded and deleted through them.
void TForm_Glavn::СоединитьClick() { m_rooms.saved->openFile(); }
// Takes the older numeric kind and turns it into a slot with slotOfKind before the lists room sees
// it. Callers must therefore pass a number slotOfKind knows, not a GraphSlot cast to int.
void TForm_Glavn::FillNameList(int n) { m_rooms.lists->refill(slotOfKind(n), false); }
void TForm_Glavn::MenuItem_save_1_v_bdClick() { m_rooms.saved->save(GraphSlot::Graph1); }
void TForm_Glavn::MenuItem_save_2_v_bdClick() { m_rooms.saved->save(GraphSlot::Graph2); }
void TForm_Glavn::MenuItem_save_formula_v_bdClick() { m_rooms.saved->save(GraphSlot::Formula); }
// Distinct from the save commands above: save and saveChanges are separate calls on the same room,
// and each is given the slot of its own menu item.
void TForm_Glavn::СохранитьИзменения1Click() { m_rooms.saved->saveChanges(GraphSlot::Graph1); }
void TForm_Glavn::СохранитьИзменения2Click() { m_rooms.saved->saveChanges(GraphSlot::Graph2); }
void TForm_Glavn::СохранитьИзмененияФормулыClick() { m_rooms.saved->saveChanges(GraphSlot::Formula); }
// Only the slot is passed, so the room takes the chosen name from the list itself. The handler
// runs on a change of the list, which makes refilling a list in code a moment to watch.
void TForm_Glavn::ComboBoxГр1Change() { m_rooms.saved->loadChosen(GraphSlot::Graph1); }
void TForm_Glavn::ComboBoxГр2Change() { m_rooms.saved->loadChosen(GraphSlot::Graph2); }
void TForm_Glavn::ComboBoxГрафФормулChange() { m_rooms.saved->loadChosen(GraphSlot::Formula); }
void TForm_Glavn::УдалитьГрафик1Click() { m_rooms.saved->deleteChosen(GraphSlot::Graph1); }
void TForm_Glavn::SpeedButton13Click() { m_rooms.saved->deleteChosen(GraphSlot::Graph2); }
void TForm_Glavn::SpeedButton7Click() { m_rooms.saved->deleteChosen(GraphSlot::Formula); }
// Hands out a reference to the room's own record, not a copy made here. Use it at once or copy it
// if it must outlive a later load, save or delete.
const TForm_Glavn::SavedOrigin& TForm_Glavn::savedOrigin(GraphSlot slot) const { return m_rooms.saved->origin(slot); }
// Same kind of access as savedOrigin, but addressed by the numeric kind, which slotOfKind
// translates. The result is read-only for callers.
const TForm_Glavn::LoadedGraph& TForm_Glavn::loadedGraph(int kind) const {
    return m_rooms.saved->loaded(slotOfKind(kind));
}

// The library window and restoring the database from its copy.
void TForm_Glavn::ОткрытьБиблиотекуClick() { m_rooms.library->openWindow(); }
// Goes through the library room to its window and calls it directly, so these handlers need
// libraryWindow() to return a window: they belong to controls that live with it.
void TForm_Glavn::ПоискГрафиковChange() { m_rooms.library->libraryWindow()->searchNow(); }
// The three opening commands differ in the target slot alone. Which saved graph is opened depends
// on what is chosen in the library window at that moment.
void TForm_Glavn::ОткрытьВГрафик1Click() { m_rooms.library->libraryWindow()->openChosen(GraphSlot::Graph1); }
void TForm_Glavn::ОткрытьВГрафик2Click() { m_rooms.library->libraryWindow()->openChosen(GraphSlot::Graph2); }
void TForm_Glavn::ОткрытьВФормулуClick() { m_rooms.library->libraryWindow()->openChosen(GraphSlot::Formula); }
void TForm_Glavn::ПереименоватьГрафикClick() { m_rooms.library->libraryWindow()->renameChosen(); }
void TForm_Glavn::ИзменитьОписаниеClick() { m_rooms.library->libraryWindow()->describeChosen(); }
void TForm_Glavn::ДублироватьГрафикClick() { m_rooms.library->libraryWindow()->duplicateChosen(); }
void TForm_Glavn::УдалитьИзБиблиотекиClick() { m_rooms.library->libraryWindow()->removeChosen(); }
// Addressed to the library room itself and not to its window, so restoring does not need the
// window to be there.
void TForm_Glavn::ВосстановитьИзКопииClick() { m_rooms.library->restoreFromCopy(); }

// The shared library on a server.
void TForm_Glavn::СоединитьССерверомClick() { m_rooms.server->chooseAndConnect(); }
void TForm_Glavn::ПеренестиБиблиотекуClick() { m_rooms.server->transfer(); }
// The password travels as its own argument, apart from the connection text, and is not kept by the
// form.
void TForm_Glavn::connectToServer(const QString& connection, const QString& password) {
    m_rooms.server->connectTo(connection, password);
}
// Takes no password, unlike connectToServer, so the start-up path has to manage without one being
// supplied by its caller.
void TForm_Glavn::connectAtStart(const QString& connection) { m_rooms.server->connectAtStart(connection); }
// The type carries the unit: a caller may pass std::chrono::seconds(5) and it arrives as 5000
// milliseconds, while a bare number does not compile.
void TForm_Glavn::setReconnectInterval(std::chrono::milliseconds interval) {
    m_rooms.server->setReconnectInterval(interval);
}

// Points to and from CSV files and the clipboard.
void TForm_Glavn::ЭкспортCSV1Click() { m_rooms.exchange->exportCsv(GraphSlot::Graph1); }
void TForm_Glavn::ЭкспортCSV2Click() { m_rooms.exchange->exportCsv(GraphSlot::Graph2); }
void TForm_Glavn::ЭкспортCSVФормулыClick() { m_rooms.exchange->exportCsv(GraphSlot::Formula); }
void TForm_Glavn::ИмпортCSV1Click() { m_rooms.exchange->importCsv(GraphSlot::Graph1); }
void TForm_Glavn::ИмпортCSV2Click() { m_rooms.exchange->importCsv(GraphSlot::Graph2); }
// Copying and pasting name no slot, in contrast to the CSV commands, so the exchange room decides
// by itself which graph is meant.
void TForm_Glavn::КопироватьТочкиClick() { m_rooms.exchange->copyPoints(); }
void TForm_Glavn::ВставитьТочкиClick() { m_rooms.exchange->pastePoints(); }

// The table of points.
void TForm_Glavn::ПоказатьТаблицуТочекClick() { m_rooms.table->toggle(); }

// The analysis panel and its fitting page.
void TForm_Glavn::ПоказатьАнализClick() { m_rooms.analysisPanel->toggle(); }
void TForm_Glavn::АппроксимироватьClick() { m_rooms.fit->run(); }
void TForm_Glavn::КопироватьАппроксимациюClick() { m_rooms.fit->copy(); }
// Completes the path of the fitting page: run makes the result, and copy and toTypedFormula are
// separate commands that pass it on.
void TForm_Glavn::ВСвоюФормулуClick() { m_rooms.fit->toTypedFormula(); }

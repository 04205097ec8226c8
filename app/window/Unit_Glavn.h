// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window as a frame: it builds the layout, holds the graph document, its history, the
// open library and the rooms (Rooms.h), and connects each control to the handler of its name,
// which hands the command to the room of its feature. Data flow:
//  1. a room reads its controls;
//  2. it changes the graphs through the history (model/DocumentHistory.h), which announces what
//     changed;
//  3. the chart follows the document and redraws what changed;
//  4. messages, questions and errors reach the user through the seams.
// Every handler runs guarded: an escaping error is shown and the program goes on. The lists and
// the selection keep their names here as read-only views of the document.

#include "app/lists/SavedGraphs.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/OpenLibrary.h"
#include "app/window/Room.h"
#include "app/window/Rooms.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"
#include "model/PointList.h"

#include <QMainWindow>

#include <chrono>
#include <memory>
#include <optional>

class GraphSeries;
class QLineEdit;

class TForm_Glavn : public QMainWindow, private FormWidgets {
    Q_OBJECT
    // First, so that the views below it are made after it.
    GraphDocument m_document;
    // Every change of the graphs on screen goes through it, so each can be undone.
    DocumentHistory m_history{m_document};

public:
    explicit TForm_Glavn(std::shared_ptr<UiSeams> seams = nullptr, QWidget* parent = nullptr);
    ~TForm_Glavn() override;

    UiSeams& seams() const { return *m_seams; }
    const GraphDocument& document() const { return m_document; }
    DocumentHistory& history() { return m_history; }

    // The model and the selection picked on the chart, as the document holds them.
    const PointRef& Selected_Point;
    const qint32& Selected_Index;
    const bool& Drag_Active;
    const PointList& List_Grafiki_1;
    const PointList& List_Grafiki_2;
    QString App_Dir;

    // Start-up, splash, Esc and the width buttons; widths as the panel and the chart share them.
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void FormKeyDown(int key);
    void SpeedButton2Click();
    void SpeedButton5Click();
    void SpeedButton15Click();
    float panelWidth() const { return m_panelWidth; }
    float chartWidth() const { return m_chartWidth; }
    void setPanelWidth(float w);
    void setChartWidth(float w);

    // Points by hand, picking and dragging (points/ManualPoints).
    int FindInsertIndex1(double x) const;
    int FindInsertIndex2(double x) const;
    void RedrawGrafik1();
    void RedrawGrafik2();
    void SpeedButton3Click();
    void SpeedButton10Click();
    void SpeedButton6Click();
    void SpeedButton16Click();
    void SpeedButton11Click();
    void SpeedButton4Click();
    void SpeedButton17Click();
    void SpeedButton12Click();
    void УдалитьТочкуClick();
    // pressPixel is where the button went down; without it, the point's own pixel.
    void Chart1ClickSeries(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel = {});
    void Chart1MouseMove(const QPointF& pixel);
    void Chart1MouseUp();
    // What the four point boxes take, either way of zero.
    static constexpr double kPointLimit = 1e15;

    // Curves of the functions of x, the involute and typed formulas (points/).
    void SpeedButton1Click();
    void ComboBoxFunChange();
    void ПостроитьЭвольвентуClick();
    void ПостроитьВыражениеClick();
    void ВидКривойChange();
    void ПримерыФормулChange();

    // What the chart says and how it looks (view/ChartLook).
    void НазвГраф1Change();
    void EditНазГрафФорChange();
    void ПояснениеГраф1Change();
    void НазвГраф2Change();
    void ПояснениеГраф2Change();
    void ПояснКГрафФорChange();
    void ОсьХChange();
    void ОсьYChange();
    // Sets an edit's text from the program; when the text differs, the edit reports the change
    // as if the user had finished editing it.
    void setEditText(QLineEdit* edit, const QString& text);
    void TrackBar1Change();
    void TrackBar2Change();
    void Switch2D_3DSwitch();
    void Switch2Switch();
    void ВклВыклТочкиПроизвClick();
    void ВклВыклТочкиФормулыClick();
    void ColorComboBox1Change();
    void Button7Click();
    void УбратьКартинкуClick();

    // Zoom, pan and the pointer's readout (view/ChartView).
    void ПоказатьВсёClick();
    void МасштабНазадClick();
    void МасштабВперёдClick();
    void РежимЛупыClick();
    void Chart1PointerMove(const QPointF& pixel);
    // The analysis curves' legend (analysis/AnalysisCurves).
    void ПоказатьЛегендуClick();
    void Chart1MouseLeave();

    // The name lists and the graphs saved, loaded and deleted through them (lists/).
    void СоединитьClick();
    void FillNameList(int n);
    void MenuItem_save_1_v_bdClick();
    void MenuItem_save_2_v_bdClick();
    void MenuItem_save_formula_v_bdClick();
    void СохранитьИзменения1Click();
    void СохранитьИзменения2Click();
    void СохранитьИзмененияФормулыClick();
    void ComboBoxГр1Change();
    void ComboBoxГр2Change();
    void ComboBoxГрафФормулChange();
    // Graph 1's delete, bound to SpeedButton7; SpeedButton7Click is the formula list's, bound to
    // SpeedButton14.
    void УдалитьГрафик1Click();
    void SpeedButton13Click();
    void SpeedButton7Click();
    using SavedOrigin = SavedGraphs::SavedOrigin;
    using LoadedGraph = SavedGraphs::LoadedGraph;
    const SavedOrigin& savedOrigin(GraphSlot slot) const;
    // The graph last loaded through the list of a kind (1, 2, 3), kept for the report.
    const LoadedGraph& loadedGraph(int kind) const;
    GraphDatabase& database() { return m_libraries.file; }
    // The library the lists, saves and loads currently use: the server's when open, else the file's.
    GraphStore& store() { return m_libraries.store(); }

    // The library window and restoring the database from its copy (library/).
    void ОткрытьБиблиотекуClick();
    void ПоискГрафиковChange();
    void ОткрытьВГрафик1Click();
    void ОткрытьВГрафик2Click();
    void ОткрытьВФормулуClick();
    void ПереименоватьГрафикClick();
    void ИзменитьОписаниеClick();
    void ДублироватьГрафикClick();
    void УдалитьИзБиблиотекиClick();
    void ВосстановитьИзКопииClick();

    // The shared library on a PostgreSQL server (server/ServerLink).
    void СоединитьССерверомClick();
    void ПеренестиБиблиотекуClick();
    void connectToServer(const QString& connection, const QString& password);
    void connectAtStart(const QString& connection);
    void setReconnectInterval(std::chrono::milliseconds interval);

    // Pictures, reports and the backup copy (output/).
    void СохрВBMPClick();
    void СохрВSVGClick();
    void СохрВPDFClick();
    void КопироватьГрафикClick();
    void ПечатьClick();
    void СохрВWordПроизвClick();
    void СохрВWordФормулаClick();
    void ОтчётСГрафикомClick();
    void СохрКопиюБазыClick();
    void CopyFileWithProgressBar1(const QString& Source, const QString& Destination);

    // Points to and from CSV files and the clipboard (exchange/PointExchange).
    void ЭкспортCSV1Click();
    void ЭкспортCSV2Click();
    void ЭкспортCSVФормулыClick();
    void ИмпортCSV1Click();
    void ИмпортCSV2Click();
    void КопироватьТочкиClick();
    void ВставитьТочкиClick();

    // Undo, redo and the list of steps (history/UndoCommands).
    void ОтменитьClick();
    void ПовторитьClick();
    void ПоказатьИсториюClick();

    // The table of points (table/PointTable).
    void ПоказатьТаблицуТочекClick();
    // The analysis panel (analysis/AnalysisPanel) and its fitting page (analysis/FitPage).
    void ПоказатьАнализClick();
    void АппроксимироватьClick();
    void КопироватьАппроксимациюClick();
    void ВСвоюФормулуClick();
    // What the docks at the right take off the width of the window's middle: nothing below it or floating.
    int tableDockWidth() const;

    // The about and versions windows (info/InfoSlides).
    void MenuItem_o_prilojeniiClick();
    void MenuItem_versiiClick();
    void Timer2Timer();
    void Timer3Timer();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void buildStatusBar();
    void buildArbitraryTab();
    void buildFormulaTab();
    void addKeysAndFeedback();
    void orderPanelTabs();
    void layoutClientArea();
    // Makes the rooms and connects every control to its handler.
    void connectHandlers();
    // Shows the panel and the chart and fills the lists, once a library is open.
    void showConnected();
    void reportError(const std::exception& e);

    // Runs a handler; an escaping error is shown by the general error report and the program
    // goes on, with each series showing exactly its list.
    template <class F> void guarded(F&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& e) {
            reportError(e);
        } catch (...) {
            reportError(std::runtime_error("unknown"));
        }
    }
    template <class Sender, class Signal>
    void bind(Sender* sender, Signal signal, void (TForm_Glavn::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    }

    std::shared_ptr<UiSeams> m_seams;
    OpenLibrary m_libraries;
    Rooms m_rooms;
    House m_house;
    QWidget* m_clientArea = nullptr;
    float m_panelWidth = 561.0f;
    float m_chartWidth = 592.0f;
    bool m_shown = false;
};

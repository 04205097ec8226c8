#pragma once

// The main window. Data flow:
//  1. a handler reads its controls;
//  2. it calls one operation of the graph document (model/GraphDocument.h), which changes the
//     graphs and announces what changed;
//  3. the chart follows the document and redraws what changed;
//  4. messages, questions and errors reach the user through the seams.
// Handlers are plain members with the names the user-facing design gives them, connected with
// pointer-to-member connects through guarded(), which reports any escaping error. The lists and
// the selection keep their names here as read-only views of the document.

#include "app/Controls.h"
#include "app/UiSeams.h"
#include "chart/GrafikChart.h"
#include "db/sqlite/GraphDatabase.h"
#include "db/postgres/PostgresStore.h"
#include "model/DocumentHistory.h"
#include "model/GraphDocument.h"
#include "model/PointList.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace expr {
enum class CurveKind;
struct CurveError;
struct CurveRecipe;
} // namespace expr
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TForm_Versii;
class TForm_o_prilojenii;

class TForm_Glavn : public QMainWindow {
    Q_OBJECT
    // First, so that the views below it are made after it.
    GraphDocument m_document;
    // Every change of the graphs on screen goes through it, so each can be undone.
    DocumentHistory m_history{m_document};

public:
    explicit TForm_Glavn(std::shared_ptr<UiSeams> seams = nullptr, QWidget* parent = nullptr);
    ~TForm_Glavn() override;

    UiSeams& seams() const { return *m_seams; }

    GraphDocument& document() { return m_document; }
    const GraphDocument& document() const { return m_document; }
    DocumentHistory& history() { return m_history; }

    // The model and the selection picked on the chart, as the document holds them.
    const PointRef& Selected_Point;
    const qint32& Selected_Index;
    const bool& Drag_Active;
    const PointList& List_Grafiki_1;
    const PointList& List_Grafiki_2;
    QString App_Dir;

    // Start-up, splash, Esc and the width buttons.
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void FormKeyDown(int key);
    void SpeedButton2Click();
    void SpeedButton5Click();
    void SpeedButton15Click();

    // Points and series.
    int FindInsertIndex1(double x) const;
    int FindInsertIndex2(double x) const;
    void RedrawGrafik1();
    void RedrawGrafik2();

    // Curve builders.
    void SpeedButton1Click();
    void ComboBoxFunChange();
    void ПостроитьЭвольвентуClick();

    // Manual points, picking and dragging on the chart (Unit_Glavn_points.cpp).
    void SpeedButton3Click();
    void SpeedButton10Click();
    void SpeedButton6Click();
    void SpeedButton16Click();
    void SpeedButton11Click();
    void SpeedButton4Click();
    void SpeedButton17Click();
    void SpeedButton12Click();
    // pressPixel is where the button went down; without it, the point's own pixel.
    void Chart1ClickSeries(GraphSeries* series, int valueIndex, std::optional<QPointF> pressPixel = {});
    void Chart1MouseMove(const QPointF& pixel);
    void Chart1MouseUp();

    // Chart captions and appearance (Unit_Glavn_captions.cpp).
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

    // Database: connection, name lists, save, load, delete, backup (Unit_Glavn_db.cpp).
    void СоединитьClick();
    void FillNameList(int n);
    void MenuItem_save_1_v_bdClick();
    void MenuItem_save_2_v_bdClick();
    void MenuItem_save_formula_v_bdClick();
    void ComboBoxГр1Change();
    void ComboBoxГр2Change();
    void ComboBoxГрафФормулChange();
    // Saves what a slot shows into the saved graph it came from (a load, an opening from the
    // library or a save): same ID, identifier and kind, a new version. Enabled while there is one.
    void СохранитьИзменения1Click();
    void СохранитьИзменения2Click();
    void СохранитьИзмененияФормулыClick();
    QAction* СохранитьИзменения1 = nullptr;
    QAction* СохранитьИзменения2 = nullptr;
    QAction* СохранитьИзмененияФормулы = nullptr;
    // The saved graph a slot's points came from; ID 0: none.
    struct SavedOrigin {
        qint64 ID = 0;
        qint64 Versiya = 0;
        // The history's place after the load; undoing below it takes the loaded graph off the slot.
        int historyIndex = 0;
    };
    const SavedOrigin& savedOrigin(GraphSlot slot) const { return m_savedOrigins[std::size_t(slot)]; }
    // The formula list's delete, bound to SpeedButton14.
    void SpeedButton7Click();
    // Graph 1's own delete, bound to SpeedButton7.
    void SpeedButton7Гр1Click();
    void SpeedButton13Click();
    // The graph last loaded through the list of a kind (1, 2, 3), kept for the report. It shares
    // its points with the list it was loaded into.
    struct LoadedGraph : StoredGraph {
        bool loaded = false;
    };
    const LoadedGraph& loadedGraph(int kind) const { return m_loadedGraphs.at(std::size_t(kind - 1)); }
    GraphDatabase& database() { return m_database; }

    // The shared library on a PostgreSQL server (Unit_Glavn_server.cpp). While it is open the
    // lists, saves, loads and deletes go to it; "Соединить" goes back to the file.
    void СоединитьССерверомClick();
    // Connects as the dialog's OK does; also for --server. A failure leaves the open library open.
    void connectToServer(const QString& connection, const QString& password);
    // The same from the command line; a failure is shown and the program goes on without it.
    // A server asking for a password the command line did not give gets the dialog, filled in.
    void connectAtStart(const QString& connection);
    // The library the lists, saves and loads use now: the server's when open, else the file's.
    GraphStore& store();
    // How often a lost connection to the server is tried again, while it stays lost.
    static constexpr std::chrono::milliseconds kReconnectInterval{3000};
    void setReconnectInterval(std::chrono::milliseconds interval);
    QAction* СоединитьССервером = nullptr;
    // Copies every graph from the file to a server, or from the open server into a file; a graph
    // the target has already is not copied again.
    void ПеренестиБиблиотекуClick();
    // The backup command's work for a server library: pg_dump into folder, with progress.
    void backupServer(const QString& folder);
    QAction* ПеренестиБиблиотеку = nullptr;
    // The status bar's note of the open library: "Файл: …" or "Сервер: host/база".
    QLabel* ИсточникГрафиков = nullptr;

    // Bitmap export and database backup (Unit_Glavn_export.cpp).
    void СохрВBMPClick();
    void СохрКопиюБазыClick();
    // Copies Source to Destination block by block with the progress on ProgressBar1; a failure
    // leaves Destination as it was and throws GrafikiError.
    void CopyFileWithProgressBar1(const QString& Source, const QString& Destination);

    // Report document (Unit_Glavn_report.cpp).
    // Each writes the report of the graphs selected and loaded from the database into a new
    // document made from the template Data/Source.doc and opens it in the word processor.
    void СохрВWordПроизвClick();
    void СохрВWordФормулаClick();

    // Keys, the edit menu, the start hint, removing the picture (Unit_Glavn_keys.cpp).
    // Delete removes the selected point through the delete button of the selection's graph.
    void УдалитьТочкуClick();
    void УбратьКартинкуClick();

    // Information windows (Unit_Glavn_info.cpp).
    // Each command shows its window at the right edge of the screen and starts its timer; each
    // tick moves the window 10 to the left until it stands at or just left of the centre.
    void MenuItem_o_prilojeniiClick();
    void MenuItem_versiiClick();
    void Timer2Timer();
    void Timer3Timer();
    // Created once with the main window, hidden until their command is chosen.
    TForm_o_prilojenii* Form_o_prilojenii = nullptr;
    TForm_Versii* Form_Versii = nullptr;

    // Zoom, pan and the pointer's readout over the chart (Unit_Glavn_view.cpp).
    void ПоказатьВсёClick();
    void МасштабНазадClick();
    void МасштабВперёдClick();
    void РежимЛупыClick();
    void Chart1PointerMove(const QPointF& pixel);
    void Chart1MouseLeave();
    QMenu* MenuItem_vid = nullptr;
    QAction* ПоказатьВсё = nullptr;
    QAction* МасштабНазад = nullptr;
    QAction* МасштабВперёд = nullptr;
    QToolButton* РежимЛупы = nullptr;
    QLabel* КоординатыКурсора = nullptr;

    // Points to and from CSV files and the clipboard (Unit_Glavn_csv.cpp).
    void ЭкспортCSV1Click();
    void ЭкспортCSV2Click();
    void ЭкспортCSVФормулыClick();
    void ИмпортCSV1Click();
    void ИмпортCSV2Click();
    void КопироватьТочкиClick();
    void ВставитьТочкиClick();
    QAction* ЭкспортCSV1 = nullptr;
    QAction* ЭкспортCSV2 = nullptr;
    QAction* ЭкспортCSVФормулы = nullptr;
    QAction* ИмпортCSV1 = nullptr;
    QAction* ИмпортCSV2 = nullptr;
    QAction* КопироватьТочки = nullptr;
    QAction* ВставитьТочки = nullptr;

    // Undo, redo and the history list (Unit_Glavn_history.cpp).
    void ОтменитьClick();
    void ПовторитьClick();
    void ПоказатьИсториюClick();
    QAction* Отменить = nullptr;
    QAction* Повторить = nullptr;
    QAction* ПоказатьИсторию = nullptr;
    // The window with the list of steps; made when first shown.
    QWidget* ИсторияДействий = nullptr;

    // The table of points (Unit_Glavn_table.cpp).
    // A number typed into X (column 1) or Y (column 2) of a row of the slot's tab: one undo step.
    void ТаблицаТочекEdit(GraphSlot slot, int row, int column, double value);
    // A row picked in the slot's tab selects its point, as a press on the chart does, but no drag.
    void ТаблицаТочекSelect(GraphSlot slot);
    // Selects the document's selected point in the tabs; picked on the chart, it is shown.
    void followTableSelection(GraphDocument::Changes what);
    void connectTableHandlers();
    // What the dock takes off the width of the window's middle: nothing below it or floating.
    int tableDockWidth() const;
    class QDockWidget* ТаблицаТочек = nullptr;
    // Shows and hides the dock, named as the dock; a dock open behind another tab comes forward.
    void ПоказатьТаблицуТочекClick();
    QAction* ПоказатьТаблицуТочек = nullptr;
    QTabWidget* ЗакладкиТаблицыТочек = nullptr;
    // Graph 1, graph 2 and the formula graph, in the order of kGraphSlots.
    std::array<class QTableView*, 3> ТаблицыТочек{};
    std::array<class PointTableModel*, 3> МоделиТаблицыТочек{};
    bool m_tableFollowing = false;
    // Shown and not behind another tab of its dock area.
    bool m_tableInFront = false;
    // Where the button went down on the picked point, and the point's coordinates then.
    struct DragPress {
        QPointF pixel;
        double x = 0.0, y = 0.0;
    };
    std::optional<DragPress> m_dragPress;

    // Vector pictures, the clipboard and printing (Unit_Glavn_vector.cpp).
    void КопироватьГрафикClick();
    void СохрВSVGClick();
    void СохрВPDFClick();
    void ПечатьClick();
    void connectVectorHandlers();
    QAction* КопироватьГрафик = nullptr;
    QAction* СохрВSVG = nullptr;
    QAction* СохрВPDF = nullptr;
    QAction* Печать = nullptr;

    // The report with the chart and its points (Unit_Glavn_odt.cpp).
    // Writes the graphs on screen, the chart and their points as an OpenDocument text to the
    // temporary folder and opens it; when it cannot be opened, offers to save it elsewhere.
    void ОтчётСГрафикомClick();
    void connectOdtHandlers();
    QAction* ОтчётСГрафиком = nullptr;

    // A curve from a formula the user types (Unit_Glavn_expression.cpp).
    void ПостроитьВыражениеClick();
    void ВидКривойChange();
    void ПримерыФормулChange();
    // Fills the tab from the text a saved typed formula keeps; false for any other text.
    bool showTypedFormula(const QString& formula);
    void showCurveRecipe(const expr::CurveRecipe& recipe);
    GraphSlot expressionTarget() const;
    // Shows what is wrong and selects it in its field.
    void showCurveError(const expr::CurveError& error);
    expr::CurveKind curveKind() const;
    QWidget* СвояФормула = nullptr;
    QComboBox* ВидКривой = nullptr;
    QComboBox* ПримерыФормул = nullptr;
    QLabel* МеткаВыраженияY = nullptr;
    QLabel* МеткаВыраженияX = nullptr;
    QLabel* МеткаВыраженияR = nullptr;
    QLabel* МеткаНачалаДиапазона = nullptr;
    QLineEdit* ВыражениеY = nullptr;
    QLineEdit* ВыражениеX = nullptr;
    QLineEdit* ВыражениеR = nullptr;
    QLineEdit* НачалоДиапазона = nullptr;
    QLineEdit* КонецДиапазона = nullptr;
    QLineEdit* ЧислоТочек = nullptr;
    // Which graph the curve is built into ("График 1" is the formula graph's list), and whether it
    // takes the place of that graph's points or joins them.
    QComboBox* ЦельПостроения = nullptr;
    QCheckBox* ЗаменитьТочки = nullptr;
    QToolButton* ПостроитьВыражение = nullptr;

    // The graph library window and restoring the database from its copy (Unit_Glavn_library.cpp).
    // Each command works on the graphs chosen in the window and refreshes it and the three lists.
    void ОткрытьБиблиотекуClick();
    void closeLibraryWindow();
    void ПоискГрафиковChange();
    void ОткрытьВГрафик1Click();
    void ОткрытьВГрафик2Click();
    void ОткрытьВФормулуClick();
    void ПереименоватьГрафикClick();
    void ИзменитьОписаниеClick();
    void ДублироватьГрафикClick();
    void УдалитьИзБиблиотекиClick();
    void ВосстановитьИзКопииClick();
    // Shows a graph read from the database in a slot, as choosing it in a list does: one undo step.
    void showStoredGraph(GraphSlot slot, LoadedGraph graph);
    void openFromLibrary(GraphSlot slot);
    void refreshLibrary();
    void connectLibraryHandlers();
    QAction* ОткрытьБиблиотеку = nullptr;
    QAction* ВосстановитьИзКопии = nullptr;
    // Made when first opened.
    class LibraryWindow* БиблиотекаГрафиков = nullptr;

    // Widths as the window shares them between the control panel and the chart.
    float panelWidth() const { return m_panelWidth; }
    float chartWidth() const { return m_chartWidth; }
    void setPanelWidth(float w);
    void setChartWidth(float w);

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

    // The controls, named as the user-facing design names them.
    QLabel* Image1 = nullptr;
    QLabel* Text1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton15 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    GrafikChart* Chart1 = nullptr;
    DialogSettings* SaveDialog1 = nullptr;
    DialogSettings* OpenDialog1 = nullptr;
    DialogSettings* OpenDialog2 = nullptr;
    DialogSettings* SaveDialog_Word = nullptr;
    QTabWidget* Закладки = nullptr;
    // Holds the panel; shown and hidden with it.
    QScrollArea* ПрокруткаПанели = nullptr;

    QMenu* MenuItem_DB = nullptr;
    QAction* Соединить = nullptr;
    QMenu* MenuItem_Save = nullptr;
    QAction* СохрВBMP = nullptr;
    QAction* СохрКопиюБазы = nullptr;
    QAction* MenuItem_save_1_v_bd = nullptr;
    QAction* MenuItem_save_2_v_bd = nullptr;
    QAction* MenuItem_save_formula_v_bd = nullptr;
    QAction* СохрВWordПроизв = nullptr;
    QAction* СохрВWordФормула = nullptr;
    QMenu* MenuItem_prilojenie = nullptr;
    QAction* MenuItem_o_prilojenii = nullptr;
    QAction* MenuItem_versii = nullptr;

    QWidget* TabItem_grafik_proizvolnyi = nullptr;
    QGroupBox* УпрГраф = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* НазвГраф1 = nullptr;
    QPlainTextEdit* ПояснениеГраф1 = nullptr;
    QLabel* Label9 = nullptr;
    TrackBar* TrackBar1 = nullptr;
    QLabel* Label6 = nullptr;
    Switch* Switch2D_3D = nullptr;
    QLineEdit* ОсьХ = nullptr;
    QLineEdit* ОсьY = nullptr;
    QPushButton* Button7 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBoxГр1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QComboBox* ComboBoxГр2 = nullptr;
    QToolButton* SpeedButton13 = nullptr;
    QCheckBox* ВклВыклТочкиПроизв = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    // What the four point boxes take, either way of zero.
    static constexpr double kPointLimit = 1e15;
    NumberBox* NumberBox2 = nullptr;
    QLabel* Label4 = nullptr;
    NumberBox* NumberBox3 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QLabel* Label17 = nullptr;
    NumberBox* NE_X2 = nullptr;
    QLabel* Label18 = nullptr;
    NumberBox* NE_Y2 = nullptr;
    QToolButton* SpeedButton10 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QLabel* Label8 = nullptr;
    ColorComboBox* ColorComboBox1 = nullptr;
    // Graph 2's own name and description, as НазвГраф1 and ПояснениеГраф1 are graph 1's.
    QLabel* LabelНазвГраф2 = nullptr;
    QLineEdit* НазвГраф2 = nullptr;
    QLabel* LabelПояснениеГраф2 = nullptr;
    QPlainTextEdit* ПояснениеГраф2 = nullptr;

    QWidget* TabItem_grafik_formula = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLineEdit* EditНазГрафФор = nullptr;
    QPlainTextEdit* ПояснКГрафФор = nullptr;
    QLabel* Label11 = nullptr;
    TrackBar* TrackBar2 = nullptr;
    QLabel* Label12 = nullptr;
    Switch* Switch2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* ComboBoxГрафФормул = nullptr;
    QToolButton* SpeedButton14 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* ComboBoxFun = nullptr;
    QLabel* Label10 = nullptr;
    ColorComboBox* ColorComboBox2 = nullptr;
    QCheckBox* ВклВыклТочкиФормулы = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QTabWidget* ЗакладкиФормул = nullptr;
    QWidget* Формулы = nullptr;
    QLabel* LabelНачХ = nullptr;
    NumberBox* NE_X = nullptr;
    QLabel* LabelКоличТочХ = nullptr;
    NumberBox* NE_Колич = nullptr;
    QLabel* LabelПриращениеХ = nullptr;
    NumberBox* NE_Приращение = nullptr;
    QLabel* Label19 = nullptr;
    NumberBox* NE_K = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QWidget* Эвольвента = nullptr;
    QLabel* РадОснОкруж = nullptr;
    NumberBox* NE_РадОснОкр = nullptr;
    QLabel* КоличТочек = nullptr;
    NumberBox* NE_количТочЭв = nullptr;
    QLabel* ШагУгла = nullptr;
    NumberBox* NE_ШагУгла = nullptr;
    QToolButton* ПостроитьЭвольвенту = nullptr;
    QToolButton* SpeedButton16 = nullptr;
    QToolButton* SpeedButton17 = nullptr;

    QMenu* MenuItem_Pravka = nullptr;
    QAction* ДобавитьТочку1 = nullptr;
    QAction* ДобавитьТочку2 = nullptr;
    QAction* УдалитьТочку = nullptr;
    QAction* УбратьКартинку = nullptr;
    QPushButton* УбратьКартинкуПроизв = nullptr;
    QPushButton* УбратьКартинкуФормул = nullptr;
    QLabel* ПодсказкаСоединить = nullptr;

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
    void connectHandlers();
    // The texts a point of an arbitrary graph carries, from the graph's own edits and the clock.
    PointTexts arbitraryPointTexts(GraphSlot slot) const;
    void addPoint(GraphSlot slot, double x, double y);
    void deleteSelectedPoint(GraphSlot slot);
    void clearGraph(GraphSlot slot);
    void connectPointHandlers();
    void connectCaptionHandlers();
    void reportTextIfChanged(QObject* control, const QString& text);
    void showPointsAndMarks(bool on);
    void setLineWidth(std::initializer_list<GraphSlot> targets, double width);
    void connectDatabaseHandlers();
    void connectInfoHandlers();
    void connectExportHandlers();
    void connectReportHandlers();
    void connectViewHandlers();
    void connectCsvHandlers();
    void connectHistoryHandlers();
    // The title's mark of unsaved graphs.
    void showSavedState();
    // The graph Ctrl+V and the copy command serve: graph 2 from its boxes, else graph 1.
    GraphSlot pointsTarget() const;
    void exportCsv(GraphSlot slot);
    void importCsv(GraphSlot slot);
    // Points read with the current colour for those without one; the history keeps them as they are.
    void insertReadPoints(GraphSlot slot, std::vector<StoredPoint>&& read, DocumentHistory::Build build);
    void copyPoints(GraphSlot slot);
    void pastePoints(GraphSlot slot);
    void addKeysAndFeedback();
    void orderPanelTabs();
    // Shows what a refused number box takes and returns true when one of them holds a refused text.
    bool numbersRefused(std::initializer_list<NumberBox*> boxes);
    void layoutClientArea();
    void reportError(const std::exception& e);
    // The date and time a new point carries, in the user's locale.
    static QString nowText();

    template <class Sender, class Signal>
    void bind(Sender* sender, Signal signal, void (TForm_Glavn::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    }

    std::shared_ptr<UiSeams> m_seams;
    QWidget* m_clientArea = nullptr;
    float m_panelWidth = 561.0f;
    float m_chartWidth = 592.0f;
    bool m_shown = false;

    // What belongs to each slot among the controls.
    struct SlotControls {
        QComboBox* names;
        QLineEdit* name;
        QPlainTextEdit* description;
        ColorComboBox* colour;
    };
    SlotControls controls(GraphSlot slot) const;

    // Database (Unit_Glavn_db.cpp).
    QComboBox* nameList(int kind) const { return controls(slotOfKind(kind)).names; }
    void saveGraph(GraphSlot slot);
    void saveChanges(GraphSlot slot);
    std::array<SavedOrigin, 3> m_savedOrigins;
    void setSavedOrigin(GraphSlot slot, const SavedOrigin& origin);
    // Forgets the saved graphs with these IDs, as they are gone; or every one, for another library.
    void forgetSavedOrigins(const QList<qint64>& ids);
    void forgetAllSavedOrigins();
    // A library edit of this window raised the graph's version: the slots showing it follow.
    void followOwnEdit(qint64 id);
    // The row a save of the slot writes: the graph's own date and formula, the texts shown.
    MasterRow rowToSave(GraphSlot slot) const;
    void loadGraph(GraphSlot slot);
    void deleteSelectedGraph(GraphSlot slot, GraphSlot cleared, std::initializer_list<int> refreshedKinds);
    // A save or a load of more points than this shows its progress and can be stopped.
    static constexpr qint64 kProgressShownAbove = 100000;
    // Runs f with the progress function of a store's save or load, labelled; the dialog is there
    // only while f runs, and only once the task is known to be long.
    template <class F> auto withStoreProgress(const QString& label, F&& f) {
        std::unique_ptr<TaskProgress> shown;
        const GraphStore::Progress progress = [&](qint64 done, qint64 total) {
            if (total <= kProgressShownAbove) return true;
            if (!shown) shown = seams().startProgress(this, label);
            return shown->advance(done, total);
        };
        return f(progress);
    }
    // Reads the points of a graph whose master row was read; false when the user stopped it,
    // which the status bar then says.
    bool readStoredPoints(LoadedGraph& graph);
    GraphDatabase m_database;
    std::unique_ptr<PostgresStore> m_server;
    std::array<LoadedGraph, GraphDatabase::kKinds> m_loadedGraphs;
    // Shows the panel and the chart and fills the lists, once a library is open.
    void showConnected();
    void showWhere();
    // The three lists read again after another user's change, each keeping its chosen graph.
    void refreshNameLists();
    void connectServerHandlers();
    // The server's connection lost (the status bar says so and it is tried again by itself) or
    // made again (the lists are read again, for what others saved meanwhile).
    void serverConnectionChanged(bool connected);
    void retryServer();
    QTimer* m_reconnectTimer = nullptr;

    // Report document (Unit_Glavn_report.cpp).
    const LoadedGraph* selectedLoadedGraph(GraphSlot slot) const;
    void writeReport(const QStringList& paragraphs);
    // A report that could not be opened, offered to be saved where the user chooses: the question
    // first, then the save dialog of the request (its folder is the user's documents); the file
    // takes the extension of the request's name.
    static QString unopenedReportQuestion(const QString& reason);
    void offerToKeepReport(const QString& question, const QByteArray& document, FileDialogRequest request);
    // The arbitrary graph whose list was chosen last: the report takes its date.
    GraphSlot m_reportDateSlot = GraphSlot::Graph1;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window: its controls, splash, tune, Esc and the width buttons.
#include "support/DatabaseScenes.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Builds a fresh main window for each test or data row and compares its state with literal values,
// first untouched, then after the splash timer, a key press, a resize or button clicks. Controls
// are reached by object name through ui::find or findChild, so those names, many of them Cyrillic,
// are part of what is tested. Functions ending in _data supply the rows that their namesakes fetch
// with QFETCH. WindowFixture owns the window and carries scripted seams, which supply the screen
// width and collect tunes, messages and errors. The default locale and the current directory
// belong to the whole process, so a test that changes them affects what runs afterwards unless it
// puts them back.
class WindowStartTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtStart() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Построение графиков"));
        // windowState() is a set of flags, so the bit is masked out: the state may hold other
        // flags, such as the active one, and an equality check would then fail.
        QVERIFY(f.windowState() & Qt::WindowMaximized);
        QCOMPARE(f.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.App_Dir, QDir::currentPath());
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QCOMPARE(f.List_Grafiki_2.count(), 0);
        QVERIFY(f.Selected_Point == nullptr);
        // Index 0 is not a pick here: both lists are empty, and it is the null Selected_Point
        // above that says nothing is selected.
        QCOMPARE(f.Selected_Index, 0);
        QVERIFY(!f.Drag_Active);
    }

    void visibilityBeforeAndAfterTheSplash() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // isVisible() is true only when the widget and all its ancestors are shown, which is why
        // this test needs the window on screen while windowAtStart does not.
        QVERIFY(ui::find<QLabel>(f, "Image1")->isVisible());
        QCOMPARE(ui::find<QLabel>(f, "Image1")->size(), QSize(518, 760));
        QVERIFY(ui::find<QLabel>(f, "Text1")->isVisible());
        QVERIFY(!ui::find<GrafikChart>(f, "Chart1")->isVisible());
        QVERIFY(!ui::find<QTabWidget>(f, "Закладки")->isVisible());
        QVERIFY(!ui::find<QProgressBar>(f, "ProgressBar1")->isVisible());
        // The menu's own action is its entry in the menu bar. Its enabled state tells whether the
        // user can open the menu, without popping it up.
        QVERIFY(!ui::find<QMenu>(f, "MenuItem_Save")->menuAction()->isEnabled());
        QVERIFY(ui::find<QMenu>(f, "MenuItem_DB")->menuAction()->isEnabled());
        QVERIFY(ui::find<QTimer>(f, "Timer1")->isActive());
        QCOMPARE(ui::find<QTimer>(f, "Timer1")->interval(), 2500);
        // Only the splash timer may run at this stage. The interval of Timer2 is checked while it
        // stands still, so the value comes from the set-up and not from a start.
        QVERIFY(!ui::find<QTimer>(f, "Timer2")->isActive() && !ui::find<QTimer>(f, "Timer3")->isActive());
        QCOMPARE(ui::find<QTimer>(f, "Timer2")->interval(), 1);

        // The macro keeps the event loop turning, without which the timer could not fire. The
        // splash timer needs 2500 ms, so the limit of 4000 ms leaves 1500 ms for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!ui::find<QLabel>(f, "Image1")->isVisible(), 4000);
        // The timer must have stopped as well: a QTimer left repeating would fire again 2500 ms
        // later.
        QVERIFY(!ui::find<QTimer>(f, "Timer1")->isActive());
        QVERIFY(ui::find<QStatusBar>(f, "StatusBar1")->isVisible());
        QVERIFY(ui::find<QMenuBar>(f, "MainMenu1")->isVisible());
    }

    // A row holds an object name, one of its properties and the text expected there. controls()
    // runs once per row with a new window, so a failure names a single control and does not hide
    // the others.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        // Builds the row's tag from the name and the property, for example "SpeedButton2.toolTip",
        // so that two rows about one object stay apart. Object names go through UTF-8 because many
        // are Cyrillic, while property names are plain Latin.
        auto row = [](const char* name, const char* prop, const QString& value) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1.%2").arg(QString::fromUtf8(name), QString::fromLatin1(prop))))
                << QString::fromUtf8(name) << QString::fromLatin1(prop) << value;
        };
        row("SpeedButton2", "toolTip", QStringLiteral("Сузить поле графика"));
        row("SpeedButton5", "toolTip", QStringLiteral("Расширить поле графика"));
        row("SpeedButton15", "toolTip", QStringLiteral("Шире график"));
        row("Соединить", "text", QStringLiteral("Соединить"));
        row("СохрВBMP", "text", QStringLiteral("->Сохранить график в файл bmp"));
        row("СохрКопиюБазы", "text", QStringLiteral("-->Сохранить копию файла БД"));
        row("MenuItem_save_1_v_bd", "text",
            QStringLiteral("Сохранить данные 1-го произвольного графика в БД"));
        row("MenuItem_save_2_v_bd", "text",
            QStringLiteral("Сохранить данные 2-го произвольного графика в БД"));
        row("MenuItem_save_formula_v_bd", "text", QStringLiteral("Сохранить данные графика по формуле в БД"));
        // The two leading spaces are part of the caption. Strings are compared exactly, so
        // trimming them here or in the window fails the row.
        row("СохрВWordПроизв", "text",
            QStringLiteral("  Сохранить данные произвольных графиков в файл word"));
        row("СохрВWordФормула", "text", QStringLiteral("  Сохранить данные графиков формул в файл word"));
        row("MenuItem_o_prilojenii", "text", QStringLiteral("О приложении"));
        row("MenuItem_versii", "text", QStringLiteral("Версии приложения"));
        row("MenuItem_DB", "title", QStringLiteral("База Данных"));
        row("MenuItem_Save", "title", QStringLiteral("Сохранения"));
        row("MenuItem_prilojenie", "title", QStringLiteral("?"));
        row("УпрГраф", "title", QStringLiteral("Управление графиком:"));
        row("GroupBox3", "title", QStringLiteral("Добавление надписей и свойств графика"));
        row("GroupBox4", "title", QStringLiteral("Работа с сохранёнными графиками"));
        row("GroupBox2", "title", QStringLiteral("Добавление точек графиков:"));
        row("GroupBox5", "title", QStringLiteral("Управление графиком:"));
        row("GroupBox7", "title", QStringLiteral("Добавление надписей и свойств графика"));
        row("GroupBox8", "title", QStringLiteral("Работа с формулами"));
        row("GroupBox6", "title", QStringLiteral("Добавление точек графика:"));
        row("НазвГраф1", "text", QStringLiteral("Название графика:"));
        row("ПояснениеГраф1", "plainText", QStringLiteral("Пояснения под графиком:"));
        row("Label9", "text", QStringLiteral("Толщина линии графика:"));
        row("Label6", "text", QStringLiteral("Отображение 2D/3D:"));
        row("ОсьХ", "text", QStringLiteral("Ось Х"));
        row("ОсьY", "text", QStringLiteral("Ось Y"));
        row("Button7", "text", QStringLiteral("Загрузить картинку за графиком"));
        // One label captions two combo boxes, and its 23 spaces push the second caption to the
        // right. The count is part of the expected text, so changing the gap in the window means
        // changing it here.
        row("Label2", "text",
            QStringLiteral("Выберите сохранённый граф. 1:") + QString(23, u' ') + QStringLiteral("граф. 2:"));
        row("SpeedButton7", "toolTip", QStringLiteral("Удалить график"));
        row("SpeedButton13", "toolTip", QStringLiteral("Удалить график"));
        row("ВклВыклТочкиПроизв", "text", QStringLiteral("Вкл/Выкл цифры точек на графиках"));
        row("Label1", "text", QStringLiteral("Точка по Х1:"));
        row("Label4", "text", QStringLiteral("Точка по Y1:"));
        row("SpeedButton3", "toolTip", QStringLiteral("Добавить точку"));
        row("SpeedButton6", "toolTip", QStringLiteral("Удалить выделенную точку"));
        row("SpeedButton4", "toolTip", QStringLiteral("Очистить график"));
        row("Label17", "text", QStringLiteral("Точка по Х2:"));
        row("Label18", "text", QStringLiteral("Точка по Y2:"));
        row("SpeedButton10", "toolTip", QStringLiteral("Добавить точку"));
        row("SpeedButton11", "toolTip", QStringLiteral("Удалить выделенную точку"));
        row("SpeedButton12", "toolTip", QStringLiteral("Очистить график"));
        row("Label8", "text", QStringLiteral("Цвет графика и точек при вводе:"));
        row("EditНазГрафФор", "text", QStringLiteral("Название графика:"));
        row("ПояснКГрафФор", "plainText", QStringLiteral("Пояснения под графиком:"));
        row("Label11", "text", QStringLiteral("Толщина линии графика:"));
        row("Label12", "text", QStringLiteral("Отображение 2D/3D:"));
        row("Button1", "text", QStringLiteral("Загрузить картинку за графиком"));
        row("Label15", "text", QStringLiteral("Выберите сохранённый график:"));
        row("SpeedButton14", "toolTip", QStringLiteral("Удалить график"));
        row("Label13", "text", QStringLiteral("Выберите формулу:"));
        row("Label10", "text", QStringLiteral("Цвет графика и точек:"));
        row("ВклВыклТочкиФормулы", "text", QStringLiteral("Вкл/Выкл цифры точек на графиках"));
        row("LabelНачХ", "text", QStringLiteral("Начальное значение Х:"));
        row("LabelКоличТочХ", "text", QStringLiteral("Количество точек Х:"));
        row("LabelПриращениеХ", "text", QStringLiteral("Приращение дельта Х:"));
        row("Label19", "text", QStringLiteral("Коэф. К:"));
        row("SpeedButton1", "toolTip", QStringLiteral("Построить график"));
        row("SpeedButton8", "toolTip", QStringLiteral("Очистить график"));
        row("SpeedButton9", "toolTip", QStringLiteral("Удалить выделенную точку"));
        row("РадОснОкруж", "text", QStringLiteral("Радиус основной окружности:"));
        row("КоличТочек", "text", QStringLiteral("Количество точек:"));
        row("ШагУгла", "text", QStringLiteral("Шаг угла:"));
        row("ПостроитьЭвольвенту", "toolTip", QStringLiteral("Построить эвольвенту"));
        row("SpeedButton16", "toolTip", QStringLiteral("Удалить выделенную точку"));
        row("SpeedButton17", "toolTip", QStringLiteral("Очистить график"));
        // The decimal comma, though the test runs under the C locale.
        row("NE_X", "text", QStringLiteral("0,00"));
        row("NE_Колич", "text", QStringLiteral("0"));
        // Four decimals are displayed, so 44.401 appears with a trailing zero. seriesAndTabs
        // checks the number behind this text.
        row("NE_РадОснОкр", "text", QStringLiteral("44,4010"));
        row("NE_количТочЭв", "text", QStringLiteral("5"));
        row("NE_ШагУгла", "text", QStringLiteral("1,00"));
        row("Text1", "text", QStringLiteral("Построение графиков"));
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        // Set before the window is built, so that its widgets are created under this locale. The
        // setting is process-wide and is not put back afterwards.
        QLocale::setDefault(QLocale::c());
        WindowFixture fx;
        // Searched as a plain QObject because the rows name widgets, menus and actions alike.
        QObject* o = fx.form->findChild<QObject*>(name);
        QVERIFY2(o, qPrintable(name));
        // A property the object does not have gives an invalid QVariant, which turns into an empty
        // string. As the rows all expect some text, a misspelt property fails instead of passing
        // unnoticed.
        QVariant v = o->property(qPrintable(property));
        // Number boxes are asked for the text they display, so the number of decimals and the
        // comma are checked and not merely the value.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(o); box && property == u"text") v = box->text();
        QCOMPARE(v.toString(), expected);
    }

    void seriesAndTabs() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        // The search by name and the chart's accessors must lead to the same two curve objects.
        // Pointers are compared, so a second curve bearing the right name would not do.
        QVERIFY(f.findChild<QCPCurve*>(QStringLiteral("График1")) == ui::find<GrafikChart>(f, "Chart1")->series1());
        QVERIFY(f.findChild<QCPCurve*>(QStringLiteral("График2")) == ui::find<GrafikChart>(f, "Chart1")->series2());
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->count(), 2);
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->currentIndex(), 0);
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->tabText(0), QStringLiteral("График произвольный"));
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->tabText(1), QStringLiteral("График по формуле"));
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->tabText(0), QStringLiteral("Формулы"));
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->tabText(1), QStringLiteral("Эвольвента"));
        QCOMPARE(ui::find<QTabWidget>(f, "ЗакладкиФормул")->currentIndex(), 0);
        QCOMPARE(ui::find<QComboBox>(f, "ComboBoxFun")->count(), 12);
        // In a QComboBox, -1 means that nothing is chosen: twelve formulas are on offer, but the
        // user has to pick one first.
        QCOMPARE(ui::find<QComboBox>(f, "ComboBoxFun")->currentIndex(), -1);
        // Colours are signed 32-bit numbers with the alpha in the top byte. 0xFFDC143C does not
        // fit a signed int, so the cast turns it into -2354116, the same bits, before the
        // comparison.
        QCOMPARE(ui::find<ColorComboBox>(f, "ColorComboBox1")->color(), static_cast<qint32>(0xFFDC143C));
        QCOMPARE(ui::find<ColorComboBox>(f, "ColorComboBox2")->color(), static_cast<qint32>(0xFF00FFFF));
        // The default as written, to the last bit (QCOMPARE of doubles would forgive a float).
        QVERIFY(ui::number(f, "NE_РадОснОкр") == 44.401);
        for (const NumberBox* point : {ui::find<NumberBox>(f, "NumberBox2"), ui::find<NumberBox>(f, "NumberBox3"), ui::find<NumberBox>(f, "NE_X2"), ui::find<NumberBox>(f, "NE_Y2")})
            QVERIFY(point->minimum() == -1e15 && point->maximum() == 1e15);
        // Unlike the four boxes for typed points, which reach 1e15 either way, this one starts at
        // zero and takes no negative value.
        QVERIFY(ui::find<NumberBox>(f, "NE_X")->minimum() == 0.0 && ui::find<NumberBox>(f, "NE_X")->maximum() == 100.0);
        QVERIFY(ui::find<QComboBox>(f, "ComboBoxГр1")->count() == 0 && ui::find<QComboBox>(f, "ComboBoxГр2")->count() == 0 &&
                ui::find<QComboBox>(f, "ComboBoxГрафФормул")->count() == 0);
        QVERIFY(!ui::find<QCheckBox>(f, "ВклВыклТочкиПроизв")->isChecked() && !ui::find<QCheckBox>(f, "ВклВыклТочкиФормулы")->isChecked());
        QVERIFY(!ui::find<Switch>(f, "Switch2D_3D")->isChecked() && !ui::find<Switch>(f, "Switch2")->isChecked());
        QCOMPARE(ui::find<TrackBar>(f, "TrackBar1")->floatValue(), 0.0f);
        QCOMPARE(ui::find<TrackBar>(f, "TrackBar1")->floatMaximum(), 10.0f);
        QVERIFY(ui::find<QAction>(f, "Соединить")->isCheckable() && !ui::find<QAction>(f, "Соединить")->isChecked());
        QCOMPARE(ui::find<DialogSettings>(f, "SaveDialog1")->request.fileName, QStringLiteral("График"));
        // Only the pattern is looked for, so the wording around it in the filter may change
        // without breaking the test.
        QVERIFY(ui::find<DialogSettings>(f, "SaveDialog1")->request.filter.contains(QStringLiteral("*.bmp")));
        QVERIFY(ui::find<DialogSettings>(f, "OpenDialog1")->request.filter.startsWith(QStringLiteral("BMP файлы")));
    }

    void tunePlaysOnlyWhenPresent_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("tune present") << true;
        QTest::newRow("no tune: silent") << false;
    }
    // Starts a window in a temporary directory that does or does not hold the tune, then reads
    // from the scripted seams what was played. The form is built directly and not through
    // WindowFixture, because the current directory has to be switched just before its
    // construction.
    void tunePlaysOnlyWhenPresent() {
        QFETCH(bool, present);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // Made for both rows, so that the silent case differs by the missing file alone and not by
        // a missing folder.
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        const QString tune = dir.filePath(QStringLiteral("Data/Krasivaya_melodia.mp3"));
        if (present) {
            // An empty file is enough, as the seams record the path they are given. The QFile
            // closes at the end of this block, before the window looks for the tune.
            QFile file(tune);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The check above can leave the test early, but only before this switch, so the old
        // directory never needs restoring on that path.
        QDir::setCurrent(dir.path());
        // Shared ownership keeps the seams alive after the window is destroyed at the end of the
        // inner block. Their records are read only then, so anything reported during destruction
        // counts too.
        auto seams = std::make_shared<ScriptedSeams>();
        {
            TForm_Glavn f(seams);
            QDir::setCurrent(previous); // App_Dir is taken at creation, not later
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QCOMPARE(f.App_Dir, dir.path());
        }
        // The whole list is compared, so playing the tune twice would fail just as playing none
        // would.
        QCOMPARE(seams->tunes, present ? QStringList{tune} : QStringList{});
        QVERIFY(seams->errors.isEmpty() && seams->messages.isEmpty());
    }

    void escapeMovesTheFocusToTheChart() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The panel is hidden at start-up, and a hidden line edit cannot take the focus, so it has
        // to be revealed first.
        fx.revealPanel();
        f.activateWindow();
        ui::find<QLineEdit>(f, "НазвГраф1")->setFocus();
        // hasFocus() is true only in the active window, and activation reaches the program through
        // the event loop, hence the wait.
        QTRY_VERIFY(ui::find<QLineEdit>(f, "НазвГраф1")->hasFocus());
        // setFocus() without a tab or shortcut reason does not select the text, so the letters are
        // added behind the caption instead of replacing it.
        QTest::keyClicks(ui::find<QLineEdit>(f, "НазвГраф1"), QStringLiteral("ab"));
        QCOMPARE(ui::find<QLineEdit>(f, "НазвГраф1")->text(), QStringLiteral("Название графика:ab")); // other keys keep their effect
        QTest::keyClick(ui::find<QLineEdit>(f, "НазвГраф1"), Qt::Key_Escape);
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->hasFocus());
    }

    void aLowWindowScrollsThePanelInsteadOfSqueezingIt_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024×600") << QSize(1024, 600);
        QTest::newRow("1366×768") << QSize(1366, 768);
    }
    void aLowWindowScrollsThePanelInsteadOfSqueezingIt() {
        QFETCH(QSize, size);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The window starts maximised. That state is cleared first, as the size asked for below is
        // meant for a normal window.
        f.setWindowState(Qt::WindowNoState);
        f.resize(size);
        fx.revealPanel();
        QVERIFY(ui::find<QScrollArea>(f, "ПрокруткаПанели")->isVisible());
        // A maximum above zero means that the panel's content is taller than the space showing it.
        // Layout settles in the event loop, so the value is waited for.
        QTRY_VERIFY(ui::find<QScrollArea>(f, "ПрокруткаПанели")->verticalScrollBar()->maximum() > 0);
        // Each control of the first page keeps its own rows: none lies over the next one.
        const QList<QWidget*> column = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<TrackBar>(f, "TrackBar1"),   ui::find<Switch>(f, "Switch2D_3D"),
                                        ui::find<QLineEdit>(f, "ОсьХ"),      ui::find<QPushButton>(f, "Button7"),        ui::find<QComboBox>(f, "ComboBoxГр1"), ui::find<NumberBox>(f, "NumberBox2"),
                                        ui::find<NumberBox>(f, "NE_X2"),     ui::find<ColorComboBox>(f, "ColorComboBox1")};
        // The list runs from top to bottom and each entry is compared with the one before it, so a
        // control inserted here must go in at its place on the page.
        for (int i = 1; i < column.size(); ++i) {
            // The controls may have different parents, so both rectangles are moved into the
            // coordinates of the tab widget before they are compared.
            const QRect above = QRect(column[i - 1]->mapTo(ui::find<QTabWidget>(f, "Закладки"), QPoint()), column[i - 1]->size());
            const QRect below = QRect(column[i]->mapTo(ui::find<QTabWidget>(f, "Закладки"), QPoint()), column[i]->size());
            // QRect::bottom() is the last row inside the rectangle: a control at 10 with height 20
            // ends at 29, and the next may start at 30. Touching is allowed, sharing a row is not.
            QVERIFY2(above.bottom() < below.top(), qPrintable(column[i]->objectName()));
        }
        // The scroll bar stays inside the panel: the chart at its right is not covered.
        QVERIFY(ui::find<QScrollArea>(f, "ПрокруткаПанели")->geometry().right() < qRound(f.panelWidth()));
        // Hidden with the panel.
        ui::find<QTabWidget>(f, "Закладки")->hide();
        // Only the tab widget was hidden above. The scroll area around it has to follow, or an
        // empty frame would remain beside the chart.
        QVERIFY(!ui::find<QScrollArea>(f, "ПрокруткаПанели")->isVisible());
    }

    void aNarrowWindowKeepsTheChartAndTheStatusBarOnIt_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("screen");
        // Small screens at a large scale: 1366×768 and 1920×1080 at 200 %.
        QTest::newRow("683×384") << QSize(683, 384) << 683;
        // At 200 % a logical pixel is two real ones each way: 1920 / 2 = 960 and 1080 / 2 = 540.
        QTest::newRow("960×540") << QSize(960, 540) << 960;
        // Un-maximised on a laptop's screen.
        QTest::newRow("1229×691 on 1366") << QSize(1229, 691) << 1366;
    }
    void aNarrowWindowKeepsTheChartAndTheStatusBarOnIt() {
        QFETCH(QSize, size);
        QFETCH(int, screen);
        WindowFixture fx(true);
        // The window takes the screen width from the seams, so the outcome does not depend on the
        // monitor the tests run on.
        fx.seams->screen = screen;
        TForm_Glavn& f = *fx.form;
        f.setWindowState(Qt::WindowNoState);
        f.resize(size);
        connectDb(fx);
        // A content minimum larger than the request would hold the window wider, so reaching this
        // exact size already shows that the layout can shrink far enough.
        QTRY_COMPARE(f.size(), size);
        // Nothing in the window asks for more width than the screen has.
        QVERIFY(f.minimumSizeHint().width() <= size.width());
        const int client = ui::find<GrafikChart>(f, "Chart1")->parentWidget()->width();
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->geometry().left() >= 0);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->geometry().right(), client - 1);
        // The floor is half the client width up to 720 and 360 beyond that: 341 for a client width
        // of 683, 360 for 960.
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->width() >= std::min(client / 2, 360));
        // The panel gives way (scrolling sideways when narrowed); it does not cover the chart.
        QVERIFY(ui::find<QScrollArea>(f, "ПрокруткаПанели")->geometry().right() < ui::find<GrafikChart>(f, "Chart1")->geometry().left());
        // Sideways scrolling is demanded only when the area is narrower than the full panel. At
        // full width there is nothing to scroll.
        if (ui::find<QScrollArea>(f, "ПрокруткаПанели")->width() < qRound(f.panelWidth()))
            QTRY_VERIFY(ui::find<QScrollArea>(f, "ПрокруткаПанели")->horizontalScrollBar()->maximum() > 0);
        // The status bar's controls all stand inside the window.
        for (QWidget* w : ui::find<QStatusBar>(f, "StatusBar1")->findChildren<QWidget*>()) {
            // Hidden buttons have no meaningful place, and other widgets are left out. The search
            // is recursive, so buttons nested in containers are checked too.
            if (!w->isVisible() || !w->inherits("QAbstractButton")) continue;
            const QRect r(w->mapTo(&f, QPoint()), w->size());
            QVERIFY2(f.rect().contains(r), qPrintable(w->objectName()));
        }
        QVERIFY(fx.seams->errors.isEmpty());
    }

    void widthButtons_data() {
        QTest::addColumn<int>("screen");
        QTest::newRow("1280 wide") << 1280;
        QTest::newRow("1920 wide") << 1920;
    }
    // Distinguishes the width asked for, given by panelWidth() and chartWidth() and reckoned from
    // the screen, from the geometry the widgets end up with in the actual window.
    void widthButtons() {
        QFETCH(int, screen);
        WindowFixture fx(true);
        fx.seams->screen = screen;
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton5"), Qt::LeftButton);
        QCOMPARE(f.panelWidth(), 10.0f);
        // The chart is asked to take the screen less 40, not less the 10 left for the panel: 1240
        // on a screen of 1280, 1880 on one of 1920.
        QCOMPARE(f.chartWidth(), static_cast<float>(screen - 40));
        QCOMPARE(ui::find<QTabWidget>(f, "Закладки")->width(), 10);
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(f.panelWidth(), 561.0f);
        // With the panel back at 561, this gives 719 on a screen of 1280 and 1359 on one of 1920.
        QCOMPARE(f.chartWidth(), static_cast<float>(screen - 561));
        // On a window as wide as the screen the chart is as wide as asked; on a narrower one
        // (un-maximised, as under the tests) it takes what the panel leaves, never sliding under it.
        if (ui::find<GrafikChart>(f, "Chart1")->parentWidget()->width() == screen) QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->width(), screen - 561);
        // QRect::right() is the last column inside, so the chart's first column is one further: no
        // gap and no overlap.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->geometry().left(), ui::find<QScrollArea>(f, "ПрокруткаПанели")->geometry().right() + 1);
        // the chart stands at the right edge of the window
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->geometry().right(), ui::find<GrafikChart>(f, "Chart1")->parentWidget()->width() - 1);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton15"), Qt::LeftButton);
        // Each click adds 5, so three make 15: 719 becomes 734 on the narrower screen.
        QCOMPARE(f.chartWidth(), static_cast<float>(screen - 561 + 15));
        // Widened past the window, the chart stays whole inside it, its axis on screen.
        for (int i = 0; i < 500 && ui::find<GrafikChart>(f, "Chart1")->geometry().left() > 0; ++i)
            QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton15"), Qt::LeftButton);
        // The loop above ends at the left edge or after 500 clicks, so a chart that never got
        // there fails below instead of hanging the test. This extra click shows that the limit
        // holds once reached.
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton15"), Qt::LeftButton);
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->geometry().left(), 0);
        // The right edge has not moved: the chart widens to the left only.
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->geometry().right(), ui::find<GrafikChart>(f, "Chart1")->parentWidget()->width() - 1);
        QVERIFY(fx.seams->errors.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it, or the build lacks its meta-object code.
QTEST_MAIN(WindowStartTest)
#include "tst_window_start.moc"

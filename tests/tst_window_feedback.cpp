// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells the user: Qt's own texts in Russian, Russian colour names, refused numbers,
// the start hint, removing the picture, and a report the desktop failed to open.
#include "app/startup/Translations.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// QT_TESTCASE_SOURCEDIR is a string literal set by the build, so the compiler joins the two
// literals into one path. It starts from the test sources, not from the folder the test is run in.
const QString kShippedTemplate = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../Data/Source.doc");

// Only the plain letters A to Z count as Latin. Digits, punctuation and Cyrillic letters that look
// the same as Latin ones do not match, so a hit means a text was left untranslated.
bool hasLatinLetter(const QString& s) {
    return s.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// The number of pixels of the refused frame's colour along the box's edges.
int redEdgePixels(NumberBox* box) {
    // The widget is rendered into an image and its three top and three bottom rows are scanned
    // over the full width; the left and right edges count only where these rows cross them. The
    // box has to be at least three pixels high, or the row numbers would go below zero.
    const QImage shot = box->grab().toImage();
    int red = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y : {0, 1, 2, shot.height() - 3, shot.height() - 2, shot.height() - 1}) {
            const QColor c = shot.pixelColor(x, y);
            // The comparison gives 0 or 1, so each matching pixel adds one. The thresholds admit
            // shades of red made by smoothing, while a white background fails on green and blue
            // and dark text fails on red.
            red += c.red() > 170 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}
} // namespace

// The tests that need the window build a WindowFixture of their own, find controls by object name
// and drive them with real key and mouse events. What the user would be told is read back from
// fx.seams, which keeps messages, errors and opened documents in separate lists. The tests share
// m_temp and the process environment, so a test that changes the environment has to put it back.
class WindowFeedbackTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp; // the user's temporary folder, where reports are written

private slots:
    // Qt Test runs this slot once before the others, and a failure here keeps them from running.
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        // On Unix Qt takes its temporary folder from TMPDIR, so this has to be set before anything
        // asks for that folder. The folder is deleted together with the test object.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void qtSpeaksRussian() {
        // The translation goes in before the dialogs are built, so their captions are looked up in
        // Russian from the start.
        QVERIFY(installQtTranslation(*qApp));
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // An ampersand in a caption marks the keyboard mnemonic and may stand before any letter.
        // It is stripped so that the comparison does not depend on which letter was picked.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));

        QFileDialog open(nullptr, QStringLiteral("t"));
        // A platform dialog would have no Qt child widgets for findChild to look into, so Qt's own
        // dialog is forced before the search.
        open.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = open.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Открыть"));
        // The label is found by the object name Qt gives it inside its own file dialog.
        QCOMPARE(open.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Перейти к:"));
        // Changing the mode replaces Open with Save in the same button box, so the pointer found
        // above is still good for the second check.
        open.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Сохранить"));

        QLineEdit edit;
        // The caller owns the menu that createStandardContextMenu returns. Declared after the
        // edit, the pointer deletes the menu before the edit goes.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // Qt appends the shortcut to the caption after a tab. From "Копировать\tCtrl+C" only
        // "Копировать" is kept; otherwise the letters of "Ctrl" would be taken for untranslated
        // text.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0); // without the shortcut
        // An empty list would let the loop below pass without checking anything.
        QVERIFY2(!texts.isEmpty(), "no context menu");
        for (const QString& t : texts)
            QVERIFY2(!hasLatinLetter(t), qPrintable(texts.join(u'|')));
    }

    // Each row is the object name of one picker, so both colour lists are held to the same rules.
    void colourNames_data() {
        QTest::addColumn<QString>("picker");
        QTest::newRow("points") << QStringLiteral("ColorComboBox1");
        QTest::newRow("formula") << QStringLiteral("ColorComboBox2");
    }
    void colourNames() {
        QFETCH(QString, picker);
        WindowFixture fx;
        auto* box = fx.form->findChild<ColorComboBox*>(picker);
        QSet<qint32> colours;
        QSet<QString> names;
        for (int i = 0; i < box->count(); ++i) {
            const QString name = box->itemText(i);
            // A name is a capital Cyrillic letter followed by at least one more letter, space or
            // hyphen. Ё and ё are listed apart because they lie outside the А-Я and а-я ranges in
            // Unicode.
            QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^[А-ЯЁ][А-ЯЁа-яё -]+$"))),
                     qPrintable(name));
            // An entry carries its colour as a signed 32-bit ARGB number. An opaque colour has the
            // top bit set and so is negative here, which is why the expected values are cast to
            // qint32 too.
            const qint32 colour = box->itemData(i).value<qint32>();
            QVERIFY2(!colours.contains(colour), qPrintable(name));
            QVERIFY2(!names.contains(name), qPrintable(name));
            colours.insert(colour);
            names.insert(name);
        }
        // Every colour Qt names is there, none other, each once.
        QSet<qint32> named;
        // Qt lists some colours under two names, such as aqua and cyan. The set folds them into
        // one value, so the picker is expected to offer that colour once. The name "transparent"
        // is skipped.
        for (const QString& n : QColor::colorNames())
            if (n != u"transparent") named.insert(static_cast<qint32>(QColor::fromString(n).rgba()));
        QCOMPARE(colours, named);
        // The count is compared with the number of distinct values, not with the number of Qt's
        // names, which is larger because of the double spellings.
        QCOMPARE(box->count(), named.size());
    }

    // A row gives the name passed to setColorName, the colour with alpha first, and the caption
    // the picker must then show. In 0xFFDC143C the colour is opaque with red DC, green 14 and blue
    // 3C.
    void colourChoiceKeepsItsValue_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the points' default")
            << QStringLiteral("crimson") << 0xFFDC143Cu << QStringLiteral("Малиновый");
        QTest::newRow("the formula's default")
            << QStringLiteral("aqua") << 0xFF00FFFFu << QStringLiteral("Циан");
        QTest::newRow("the other spelling of aqua")
            << QStringLiteral("cyan") << 0xFF00FFFFu << QStringLiteral("Циан");
        QTest::newRow("darkgrey") << QStringLiteral("darkgrey") << 0xFFA9A9A9u
                                  << QStringLiteral("Тёмно-серый");
        // The capital M shows that letter case in the name must not matter. The picker shows the
        // shared value under its one Russian caption, that of fuchsia.
        QTest::newRow("magenta") << QStringLiteral("Magenta") << 0xFFFF00FFu << QStringLiteral("Фуксия");
        QTest::newRow("teal") << QStringLiteral("teal") << 0xFF008080u << QStringLiteral("Сине-зелёный");
        QTest::newRow("by its Russian name")
            << QStringLiteral("Золотой") << 0xFFFFD700u << QStringLiteral("Золотой");
    }
    void colourChoiceKeepsItsValue() {
        QFETCH(QString, name);
        QFETCH(quint32, argb);
        QFETCH(QString, shown);
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        // The last entry is chosen first, so the crimson row cannot pass merely because crimson
        // was the default already selected.
        ui::find<ColorComboBox>(f, "ColorComboBox1")->setCurrentIndex(ui::find<ColorComboBox>(f, "ColorComboBox1")->count() - 1);
        QVERIFY(ui::find<ColorComboBox>(f, "ColorComboBox1")->setColorName(name));
        QCOMPARE(ui::find<ColorComboBox>(f, "ColorComboBox1")->currentText(), shown);
        QCOMPARE(ui::find<ColorComboBox>(f, "ColorComboBox1")->color(), static_cast<qint32>(argb));
        ui::setNumber(f, "NumberBox2", 1);
        // The click adds a point to graph 1, and the stored Cvet must be the very number the
        // picker reported.
        ui::click(f, "SpeedButton3");
        QCOMPARE(f.List_Grafiki_1.at(0)->Cvet, static_cast<qint32>(argb));
        // An unknown name must return false and leave the earlier choice in place, not reset the
        // picker.
        QVERIFY(!ui::find<ColorComboBox>(f, "ColorComboBox1")->setColorName(QStringLiteral("нет такого")));
        QCOMPARE(ui::find<ColorComboBox>(f, "ColorComboBox1")->color(), static_cast<qint32>(argb));
    }

    // Each row names a box, the text typed into it, the button that uses it, the range the message
    // must quote, a text that is then accepted, and the label the message must name the field by.
    // The rows cover values beyond either limit, an empty box and a lone minus sign.
    void refusedNumber_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("field");
        QTest::newRow("X of graph 1 beyond -1e15")
            << QStringLiteral("NumberBox2") << QStringLiteral("-2e15") << QStringLiteral("SpeedButton3")
            << QStringLiteral("от -1e+15 до 1e+15") << QStringLiteral("-5")
            << QStringLiteral("«Точка по Х1»");
        QTest::newRow("empty Y of graph 2")
            << QStringLiteral("NE_Y2") << QString() << QStringLiteral("SpeedButton10")
            << QStringLiteral("от -1e+15 до 1e+15") << QStringLiteral("2,5")
            << QStringLiteral("«Точка по Y2»");
        QTest::newRow("too many formula points")
            << QStringLiteral("NE_Колич") << QStringLiteral("150") << QStringLiteral("SpeedButton1")
            << QStringLiteral("целое число от 0 до 100") << QStringLiteral("3")
            << QStringLiteral("«Количество точек Х»");
        QTest::newRow("minus alone as the formula's increment")
            << QStringLiteral("NE_Приращение") << QStringLiteral("-") << QStringLiteral("SpeedButton1")
            << QStringLiteral("от 0 до 100") << QStringLiteral("1")
            << QStringLiteral("«Приращение дельта Х»");
        QTest::newRow("involute radius above 100")
            << QStringLiteral("NE_РадОснОкр") << QStringLiteral("100,5")
            << QStringLiteral("ПостроитьЭвольвенту") << QStringLiteral("число от 0 до 100")
            << QStringLiteral("10") << QStringLiteral("«Радиус основной окружности»");
    }
    // The test goes through one full cycle: the box accepts the keystrokes but marks itself
    // refused, the command answers with a message and builds nothing, and after the correction the
    // same command works without a further message.
    void refusedNumber() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QString, range);
        QFETCH(QString, corrected);
        QFETCH(QString, field);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.activateWindow();
        // Activation is asynchronous and keyboard focus needs an active window, so the test waits
        // before it types.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto* nb = f.findChild<NumberBox*>(box);
        auto* button = f.findChild<QToolButton*>(command);
        // A box on the formula tab has to be brought to the front first, since it is typed into,
        // clicked beside and grabbed as the user would see it.
        const bool formula = ui::find<QWidget>(f, "TabItem_grafik_formula")->isAncestorOf(nb);
        if (formula) {
            ui::find<QTabWidget>(f, "Закладки")->setCurrentWidget(ui::find<QWidget>(f, "TabItem_grafik_formula"));
            // The formula tab has pages of its own. The involute radius lies on "Эвольвента", and
            // any other formula box in the table is looked for on "Формулы".
            ui::find<QTabWidget>(f, "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f, "Эвольвента")->isAncestorOf(nb) ? ui::find<QWidget>(f, "Эвольвента") : ui::find<QWidget>(f, "Формулы"));
            // The last check expects the corrected command to add points, so a function and a
            // graph name are supplied here.
            ui::choose(f, "ComboBoxFun", 0);
            ui::find<QLineEdit>(f, "EditНазГрафФор")->setText(QStringLiteral("Проба"));
        }
        QVERIFY(!nb->isRefused());
        // A count of zero before typing shows that nothing else in the box is drawn in that red,
        // so the later count can come only from the frame.
        QCOMPARE(redEdgePixels(nb), 0);

        nb->setFocus(Qt::TabFocusReason);
        // Ctrl+A makes the typed text replace the old number. For the empty row Delete is needed,
        // because keyClicks with an empty string sends nothing and would leave the old number
        // standing.
        QTest::keyClick(nb, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(nb, Qt::Key_Delete);
        else
            QTest::keyClicks(nb, typed);
        QCOMPARE(nb->text(), typed); // kept as typed, not dropped
        QVERIFY(nb->isRefused());
        QCOMPARE(nb->property("refused").toBool(), true);
        // Six rows are scanned, so a box 80 pixels wide offers 480 pixels. More than 80 of them
        // must be red, which a line along one edge, one pixel thick, cannot give.
        QVERIFY2(redEdgePixels(nb) > nb->width(), "no red frame");
        QVERIFY2(nb->toolTip().contains(range), qPrintable(nb->toolTip()));

        QTest::mouseClick(button, Qt::LeftButton);
        // The counts of both graphs are added, so one check serves commands that build on either
        // of them.
        QCOMPARE(f.List_Grafiki_1.count() + f.List_Grafiki_2.count(), 0);
        QCOMPARE(fx.seams->messages.size(), 1);
        const QString message = fx.seams->messages.first();
        // For the empty row contains(typed) is true of any string, so there the range alone
        // carries the check.
        QVERIFY2(message.contains(range) && message.contains(typed), qPrintable(message));
        QVERIFY2(message.contains(field), qPrintable(message)); // named as its label names it
        QCOMPARE(fx.seams->errors, QStringList{});

        // Corrected, it is taken.
        QTest::keyClick(nb, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nb, corrected);
        QVERIFY(!nb->isRefused());
        QCOMPARE(redEdgePixels(nb), 0);
        QVERIFY(nb->toolTip().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        // Still one message in the list means the second click raised none.
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY(f.List_Grafiki_1.count() + f.List_Grafiki_2.count() > 0);
    }

    void refusedNumberWithCtrlEnter() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // A valid 4 is set first, so a command that fell back on the last good value would add a
        // point and fail the count below.
        ui::setNumber(f, "NE_X2", 4);
        ui::find<NumberBox>(f, "NE_X2")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui::find<NumberBox>(f, "NE_X2"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui::find<NumberBox>(f, "NE_X2"), QStringLiteral("-5e15"));
        // Ctrl+Enter is the keyboard way to add the point. It has to refuse as the button does and
        // must not first pull the text to a limit, as plain Enter does further down.
        QTest::keyClick(ui::find<NumberBox>(f, "NE_X2"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.List_Grafiki_2.count(), 0);
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY(fx.seams->messages.first().contains(QStringLiteral("Точка по Х2")));
        QVERIFY(ui::find<NumberBox>(f, "NE_X2")->isRefused()); // the message leaves the text for the user to correct
        // Enter commits as it always did: to the nearest allowed value.
        QTest::keyClick(ui::find<NumberBox>(f, "NE_X2"), Qt::Key_Return);
        QVERIFY(!ui::find<NumberBox>(f, "NE_X2")->isRefused());
        // The value -5e15 lies below the lower limit, so Enter turns it into -1e15. A plain == is
        // used because QCOMPARE allows doubles a small difference.
        QVERIFY(ui::number(f, "NE_X2") == -1e15);
        QCOMPARE(f.List_Grafiki_2.count(), 0);
    }

    void refusedTextOutlastsMenusAndMessages() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        ui::find<NumberBox>(f, "NumberBox2")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui::find<NumberBox>(f, "NumberBox2"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui::find<NumberBox>(f, "NumberBox2"), QStringLiteral("1e16"));

        // Another window comes to the front (a message box does), then the user comes back.
        QWidget other;
        // A second window takes the activation, and with it the focus, away from the box. That
        // kind of focus loss must not commit the text; moving to another control at the end of
        // this test must.
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(ui::find<NumberBox>(f, "NumberBox2")->text(), QStringLiteral("1e16"));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        // The edit menu opens over the box, and its command adds the point.
        ui::find<QMenu>(f, "MenuItem_Pravka")->popup(f.mapToGlobal(QPoint(10, 10)));
        // popup() returns at once, unlike exec(), so the box can be examined while the menu is
        // still open.
        QTRY_VERIFY(ui::find<QMenu>(f, "MenuItem_Pravka")->isVisible());
        QCOMPARE(ui::find<NumberBox>(f, "NumberBox2")->text(), QStringLiteral("1e16"));
        QVERIFY(ui::find<NumberBox>(f, "NumberBox2")->isRefused());
        ui::find<QMenu>(f, "MenuItem_Pravka")->close();
        ui::click(f, "ДобавитьТочку1");
        QCOMPARE(f.List_Grafiki_1.count(), 0);
        QCOMPARE(fx.seams->messages.size(), 1);

        // Leaving the box for another control commits it too: to the nearest allowed value.
        ui::find<NumberBox>(f, "NumberBox3")->setFocus(Qt::TabFocusReason);
        // The expected text comes from the box's own textFor, so the check holds however the box
        // spells 1e15.
        QCOMPARE(ui::find<NumberBox>(f, "NumberBox2")->text(), ui::find<NumberBox>(f, "NumberBox2")->textFor(1e15));
        QVERIFY(!ui::find<NumberBox>(f, "NumberBox2")->isRefused());
    }

    void startHint() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        QLabel* hint = f.findChild<QLabel*>(QStringLiteral("ПодсказкаСоединить"));
        // Both lookups must give the same label.
        QCOMPARE(hint, ui::find<QLabel>(f, "ПодсказкаСоединить"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui::find<QLabel>(f, "Image1")->isVisible(), 4000); // after the splash
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("«База Данных» → «Соединить»")));
        QVERIFY(f.centralWidget()->rect().contains(hint->geometry()));
        // Centres are whole pixels, so one pixel of difference is allowed. In a parent 101 wide
        // whose centre is 50, a label 50 wide placed at 25 covers 25 to 74 and has its centre at
        // 49.
        QVERIFY(qAbs(hint->geometry().center().x() - f.centralWidget()->rect().center().x()) <= 1);
        // It is seen, not hidden under another control.
        QCOMPARE(f.centralWidget()->childAt(hint->geometry().center()), hint);

        // The answer is queued before the click, because the command may ask for it while the
        // click is still being handled.
        fx.seams->answers << true;
        ui::click(f, "Соединить");
        QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
        QVERIFY(ui::find<QTabWidget>(f, "Закладки")->isVisible());
        QVERIFY(!hint->isVisible());
    }

    // The rows mix two push buttons with one menu action; all three have to leave the same state
    // behind.
    void removingThePicture_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button of the arbitrary tab") << QStringLiteral("УбратьКартинкуПроизв");
        QTest::newRow("button of the formula tab") << QStringLiteral("УбратьКартинкуФормул");
        QTest::newRow("menu command") << QStringLiteral("УбратьКартинку");
    }
    void removingThePicture() {
        QFETCH(QString, how);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.revealPanel();
        QTemporaryDir dir;
        // The sides differ, so the size found on the chart identifies this picture and would also
        // reveal swapped width and height.
        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("фон.bmp"));
        QVERIFY(red.save(file));
        QVERIFY(!ui::find<QAction>(f, "УбратьКартинку")->isEnabled());
        QVERIFY(!ui::find<QPushButton>(f, "УбратьКартинкуПроизв")->isEnabled());

        // The fixture hands this path to the command in place of a file dialog.
        fx.seams->openFiles = {file};
        ui::click(f, "Button7");
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(6, 4));
        QVERIFY(ui::find<QAction>(f, "УбратьКартинку")->isEnabled() && ui::find<QPushButton>(f, "УбратьКартинкуФормул")->isEnabled());

        // The search is limited to push buttons, so the row that names the menu action finds none
        // and goes to the other branch, where the action is triggered.
        if (auto* button = f.findChild<QPushButton*>(how)) {
            // The button's own tab is brought forward first, because a mouse click should land on
            // a control that is on screen.
            ui::find<QTabWidget>(f, "Закладки")->setCurrentWidget(ui::find<QWidget>(f, "TabItem_grafik_formula")->isAncestorOf(button)
                                             ? ui::find<QWidget>(f, "TabItem_grafik_formula")
                                             : ui::find<QWidget>(f, "TabItem_grafik_proizvolnyi"));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            f.findChild<QAction*>(how)->trigger();
        }
        // The picture has to go from the document, together with its path, and from the chart's
        // back wall. The command then turns itself off again.
        QVERIFY(f.document().picture().isNull());
        QVERIFY(f.document().picturePath().isEmpty());
        QVERIFY(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().isNull());
        QVERIFY(!ui::find<QAction>(f, "УбратьКартинку")->isEnabled());
        QVERIFY(fx.seams->errors.isEmpty() && fx.seams->messages.isEmpty());
        // A picture can be loaded again afterwards.
        fx.seams->openFiles = {file};
        // The second load uses the other button and the same file, so neither the button nor a
        // remembered path may stop it.
        ui::click(f, "Button1");
        QCOMPARE(ui::find<GrafikChart>(f, "Chart1")->backWallPicture().size(), QSize(6, 4));
    }

    void reportTheOpenerFailedOn() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        // The folder is made first because QFile::copy does not create missing folders.
        QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("Data")));
        QVERIFY(QFile::copy(kShippedTemplate, fx.dir.filePath(QStringLiteral("Data/Source.doc"))));
        // The switch is set before the command, so the report is written but its opening is
        // reported as failed.
        fx.seams->documentOpenerFails = true;
        ui::click(f, "СохрВWordПроизв");
        QCOMPARE(fx.seams->documents.size(), 1);
        const QString path = fx.seams->documents.first();
        QCOMPARE(fx.seams->messages.size(), 1);
        QVERIFY2(fx.seams->messages.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(fx.seams->messages.first()));
        QVERIFY2(fx.seams->messages.first().contains(QStringLiteral("кодом 4")),
                 qPrintable(fx.seams->messages.first()));
        QVERIFY(QFileInfo(path).isFile()); // kept to be opened by hand
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(fx.seams->errors.isEmpty());
    }

    // The expected outcome is stored as an int, which spares registering the enum with Qt's type
    // system.
    void desktopOpener_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("expected");
        QTest::newRow("handed to the desktop") << 0 << int(UiSeams::Opening::Opened);
        QTest::newRow("no application for the type") << 3 << int(UiSeams::Opening::Failed);
        QTest::newRow("the application failed") << 4 << int(UiSeams::Opening::Failed);
    }
    void desktopOpener() {
        QFETCH(int, exitCode);
        QFETCH(int, expected);
        // A stand-in for xdg-open, first on the path, which notes what it is given.
        QTemporaryDir bin;
        const QString noted = bin.filePath(QStringLiteral("given"));
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The first arg fills %1 with the note file's path and the second fills %2 with the exit
        // code; "$1" is left for the shell, and %s is no place marker to Qt. The complaint goes to
        // standard error, where the checks on the reason need it.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n"
                                    "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit %2\n")
                         .arg(noted)
                         .arg(exitCode)
                         .toUtf8());
        // Closing writes the text out. It also has to come before the run, since Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // QVERIFY and QCOMPARE leave the function on failure, so a plain statement at the end
        // could be skipped. The guard restores the path on each way out.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        // The name has a space and Cyrillic letters, so it arrives unchanged only if it is passed
        // as one argument in the right encoding. The file need not exist, because the script
        // merely notes the name.
        const QString document = m_temp.filePath(QStringLiteral("Отчёт 1.rtf"));
        DesktopSeams seams;
        QString reason;
        QCOMPARE(int(seams.openDocument(document, &reason)), expected);
        QFile given(noted);
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(given.readAll()), document);
        if (expected == int(UiSeams::Opening::Failed)) {
            QVERIFY2(reason.contains(QStringLiteral("кодом %1").arg(exitCode)), qPrintable(reason));
            QVERIFY2(reason.contains(document), qPrintable(reason)); // what the opener said
        }
    }
};

// The macro supplies main() with a QApplication. The class is declared in a .cpp file, so the moc
// output is included below it, where the declaration is already known.
QTEST_MAIN(WindowFeedbackTest)
#include "tst_window_feedback.moc"

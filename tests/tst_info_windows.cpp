// SPDX-License-Identifier: GPL-3.0-or-later
// The about and versions windows: created once, shown from the "?" menu without blocking the
// main window, sliding from the right edge of the screen to its centre.
#include "app/info/Unit_o_prilojenii.h"
#include "app/info/Unit_versii.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// One information window with the command, timer and tick that drive it.
struct Slide {
    // A plain QWidget pointer lets one test body serve both window classes. The tests need only
    // geometry, visibility and child lookup from it.
    QWidget* window;
    QAction* command;
    QTimer* timer;
    // Pointer to the form method that moves this window by one step. Tests call it as
    // (f.*s.tick)(), so they can advance the slide without waiting for the timer to fire.
    void (TForm_Glavn::*tick)();
};

// Maps a data row's name to its set of objects. "about" pairs with Timer2 and Timer2Timer; any
// other string falls through to the versions window with Timer3 and Timer3Timer, so a mistyped
// name would quietly test versions.
Slide slideOf(TForm_Glavn& f, const QString& which) {
    if (which == QLatin1String("about"))
        return {ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii"), ui::find<QAction>(f, "MenuItem_o_prilojenii"), ui::find<QTimer>(f, "Timer2"), &TForm_Glavn::Timer2Timer};
    return {ui::find<TForm_Versii>(f, "Form_Versii"), ui::find<QAction>(f, "MenuItem_versii"), ui::find<QTimer>(f, "Timer3"), &TForm_Glavn::Timer3Timer};
}

// Ticks until the timer stops, checking each step; returns the left edges passed through.
QList<int> runToRest(TForm_Glavn& f, const Slide& s) {
    QList<int> lefts;
    // The slide is purely horizontal, so the top edge at entry is the reference for every step.
    const int y = s.window->y();
    // Nothing in this loop runs the event loop, so the real timer cannot add ticks of its own and
    // the number of entries equals the number of direct calls. The cap of 1000 ends the loop if
    // the tick never stops the timer. If the timer is idle on entry, the list comes back empty.
    while (s.timer->isActive() && lefts.size() < 1000) {
        const int before = s.window->x();
        (f.*s.tick)();
        lefts << s.window->x();
        // A step that is not exactly 10 pixels left, or that changes the height, ends the run
        // early. No assertion is made here: the odd position stays last in the list, and callers
        // notice it through their checks on the timer, the count or the resting place.
        if (lefts.last() != before - 10 || s.window->y() != y) break;
    }
    return lefts;
}
} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name with the
// suffix _data supplies rows. Each test builds its own WindowFixture, so window positions and
// timer states do not carry over from one row to the next.
class InfoWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void createdOnceAndHidden() {
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        // findChildren searches the whole object tree by type, so a second instance would be
        // counted even under another object name.
        QCOMPARE(f.findChildren<TForm_o_prilojenii*>().size(), 1);
        QCOMPARE(f.findChildren<TForm_Versii*>().size(), 1);
        for (QWidget* w :
             {static_cast<QWidget*>(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")), static_cast<QWidget*>(ui::find<TForm_Versii>(f, "Form_Versii"))}) {
            // Both are found as children of the main form, yet must be top-level windows rather
            // than widgets embedded in it.
            QVERIFY(w->isWindow());
            QVERIFY(!w->isVisible());
            QCOMPARE(w->size(), QSize(640, 595));
            // Equal minimum and maximum sizes mean the user cannot resize the window.
            QCOMPARE(w->minimumSize(), w->maximumSize());
        }
        QCOMPARE(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->objectName(), QStringLiteral("Form_o_prilojenii"));
        QCOMPARE(ui::find<TForm_Versii>(f, "Form_Versii")->objectName(), QStringLiteral("Form_Versii"));
        QCOMPARE(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->windowTitle(), QStringLiteral("Окно о приложении"));
        QCOMPARE(ui::find<TForm_Versii>(f, "Form_Versii")->windowTitle(), QStringLiteral("Окно версий приложения"));
        // Neither slide may be running before its command has been triggered.
        QVERIFY(!ui::find<QTimer>(f, "Timer2")->isActive() && !ui::find<QTimer>(f, "Timer3")->isActive());
    }

    void memo_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("versions") << QStringLiteral("versions");
    }

    void memo() {
        QFETCH(QString, which);
        WindowFixture fx;
        const Slide s = slideOf(*fx.form, which);
        // Triggering the command shows the window first, so the sizes compared below are those of
        // a shown window.
        s.command->trigger();
        auto* memo = s.window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->font().pixelSize(), 20);
        QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::blue));
        // The memo fills the window, bar a thin margin.
        QVERIFY(memo->width() >= s.window->width() - 20 && memo->height() >= s.window->height() - 20);
    }

    void versionsText_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        // The comparison is exact, leading blanks included: the first date is indented by 17
        // spaces, the later ones by these 16.
        const QString b16(16, u' ');
        const QStringList lines{
            QStringLiteral("Версия:"),
            QStringLiteral("1: Выпуск приложения."),
            QString(17, u' ') + QStringLiteral("08.02.2016г."),
            QStringLiteral("2.Введён 2-й график."),
            b16 + QStringLiteral("10.09.2024г."),
            QStringLiteral("3.Введены гиперболы и параболы."),
            b16 + QStringLiteral("23.09.2024г."),
            QStringLiteral("4.Добавлена эвольвента"),
            b16 + QStringLiteral("26.09.2024г."),
            QStringLiteral("5.Исправлена ошибка создания 2-го графика после 1-го."),
            b16 + QStringLiteral("30.10.2024."),
        };
        for (int i = 0; i < lines.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("line %1").arg(i + 1))) << i << lines[i];
    }

    void versionsText() {
        QFETCH(int, line);
        QFETCH(QString, text);
        WindowFixture fx;
        const QStringList lines = ui::find<TForm_Versii>(*fx.form, "Form_Versii")->Memo1->toPlainText().split(u'\n');
        // A failed QCOMPARE returns from the test, so the indexing below is reached only with all
        // 11 lines present.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[line], text);
    }

    void aboutText_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("line 1")
            << 0
            << QStringLiteral("Приложение построения графиков и заноса их в базу данных для сохранения.");
        QTest::newRow("line 2") << 1 << QString();
        QTest::newRow("line 4") << 3 << QString();
        QTest::newRow("line 5") << 4
                                << QStringLiteral(
                                       "Пожалуйста, обращайтесь по замечаниям, недостаткам, пожеланиям.");
    }

    void aboutText() {
        QFETCH(int, line);
        QFETCH(QString, text);
        WindowFixture fx;
        const QStringList lines = ui::find<TForm_o_prilojenii>(*fx.form, "Form_o_prilojenii")->Memo1->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[line], text);
    }

    void aboutTextNamesTheTeamAndAContact() {
        WindowFixture fx;
        // value(2) gives an empty string when the text has fewer than three lines, so the checks
        // below fail normally instead of indexing out of range.
        const QString line3 = ui::find<TForm_o_prilojenii>(*fx.form, "Form_o_prilojenii")->Memo1->toPlainText().split(u'\n').value(2);
        QVERIFY2(line3.contains(QStringLiteral("«Графики»")), qPrintable(line3));
        QVERIFY2(line3.contains(u'@'), qPrintable(line3));
    }

    void slideStopsAtOrLeftOfCentre_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rest");
        for (const char* which : {"about", "versions"}) {
            // Columns are screen width, window width and expected left edge at rest. The window
            // starts at screen - 10 and moves by 10, so it may pass the centre: with 1280 and 656
            // the centre is 312, 320 is still to the right of it, and the next step rests at 310.
            auto row = [&](const char* name, int screen, int width, int rest) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(which), QLatin1String(name))))
                    << QString::fromLatin1(which) << screen << width << rest;
            };
            row("1920 wide, window 660", 1920, 660, 630);
            row("1280 wide, window 656", 1280, 656, 310);
            // The centre itself is reached and kept.
            row("1280 wide, window 640", 1280, 640, 320);
            // Centre 319.5: whole-number halves would stop one tick early, at 320.
            row("1280 wide, window 641", 1280, 641, 310);
        }
    }

    void slideStopsAtOrLeftOfCentre() {
        QFETCH(QString, which);
        QFETCH(int, screen);
        QFETCH(int, width);
        QFETCH(int, rest);
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        // The screen width must be set before the command is triggered, since the starting
        // position is derived from it.
        fx.seams->screen = screen;
        const Slide s = slideOf(f, which);
        // Replaces the window's own fixed width of 640, because the resting place depends on the
        // width.
        s.window->setFixedSize(width, 595);
        // Read before the command, so the later comparison covers both the placing of the window
        // and its ticks.
        const int y = s.window->y();

        s.command->trigger();
        QVERIFY(s.window->isVisible());
        QCOMPARE(s.window->x(), screen - 10);
        // An active timer also guarantees at least one tick in runToRest, so last() and first()
        // below have an element to return.
        QVERIFY(s.timer->isActive());

        const QList<int> lefts = runToRest(f, s);
        QVERIFY(!s.timer->isActive());
        QCOMPARE(s.window->y(), y);
        QCOMPARE(lefts.last(), rest);
        // One entry per tick: for 1280 and 656 that is (1270 - 310) / 10 = 96.
        QCOMPARE(lefts.size(), (screen - 10 - rest) / 10);
        // Positions are recorded after each tick, so the list begins one step past the starting
        // edge.
        QCOMPARE(lefts.first(), screen - 20);
    }

    void commandAgainRestartsFromTheRightEdge_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("ticksBefore"); // -1: let it come to rest first
        QTest::newRow("about, while sliding") << QStringLiteral("about") << 5;
        QTest::newRow("versions, while sliding") << QStringLiteral("versions") << 5;
        QTest::newRow("versions, at rest") << QStringLiteral("versions") << -1;
    }

    void commandAgainRestartsFromTheRightEdge() {
        QFETCH(QString, which);
        QFETCH(int, ticksBefore);
        WindowFixture fx;
        TForm_Glavn& f = *fx.form;
        fx.seams->screen = 1920;
        const Slide s = slideOf(f, which);
        s.window->setFixedSize(660, 595);

        s.command->trigger();
        // Five ticks leave the window at 1860 with its timer running; a negative count lets it
        // reach 630 with the timer stopped, so the second command must also start an idle timer.
        if (ticksBefore < 0)
            runToRest(f, s);
        else
            for (int i = 0; i < ticksBefore; ++i)
                (f.*s.tick)();
        // Proves the window has left its starting place; otherwise the check for 1910 after the
        // second command would pass without any restart.
        QVERIFY(s.window->x() < 1910);

        s.command->trigger();
        QCOMPARE(s.window->x(), 1910);
        QVERIFY(s.timer->isActive());
        // The full distance is covered again: (1910 - 630) / 10 = 128 ticks, with nothing left
        // over from the interrupted slide.
        QCOMPARE(runToRest(f, s).size(), 128);
        QCOMPARE(s.window->x(), 630);
    }

    void bothWindowsSlideAtOnce() {
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        fx.seams->screen = 1920;
        // Different widths give the windows different centres, so a tick that measured the wrong
        // window would show in the final positions.
        ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->setFixedSize(660, 595);
        ui::find<TForm_Versii>(f, "Form_Versii")->setFixedSize(700, 595);

        ui::click(f, "MenuItem_o_prilojenii");
        f.Timer2Timer();
        ui::click(f, "MenuItem_versii");
        // A tick of one timer moves only its own window.
        QCOMPARE(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->x(), 1900);
        QCOMPARE(ui::find<TForm_Versii>(f, "Form_Versii")->x(), 1910);
        f.Timer3Timer();
        QCOMPARE(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->x(), 1900);
        QCOMPARE(ui::find<TForm_Versii>(f, "Form_Versii")->x(), 1900);

        // Then the real timers carry both to rest, each at its own centre.
        QTRY_VERIFY_WITH_TIMEOUT(!ui::find<QTimer>(f, "Timer2")->isActive() && !ui::find<QTimer>(f, "Timer3")->isActive(), 20000);
        // (1920 - 660) / 2 = 630 and (1920 - 700) / 2 = 610, both whole multiples of the step from
        // 1910, so each window stops exactly on its centre.
        QCOMPARE(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->x(), 630);
        QCOMPARE(ui::find<TForm_Versii>(f, "Form_Versii")->x(), 610);
        QVERIFY(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")->isVisible() && ui::find<TForm_Versii>(f, "Form_Versii")->isVisible());
    }

    // Qt Test finds row data by slot name, so this forwards to the same two rows, "about" and
    // "versions".
    void mainWindowStaysUsable_data() { memo_data(); }

    void mainWindowStaysUsable() {
        QFETCH(QString, which);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        const Slide s = slideOf(f, which);
        s.command->trigger();
        QVERIFY(s.window->isVisible());
        QVERIFY(!s.window->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // A click on the main window while the other window slides still reaches its handler.
        QVERIFY(s.timer->isActive());
        // The chart width serves as visible proof that the button's handler ran: one click must
        // add 5.
        const float chart = f.chartWidth();
        QTest::mouseClick(ui::find<QToolButton>(f, "SpeedButton15"), Qt::LeftButton);
        QCOMPARE(f.chartWidth(), chart + 5.0f);
    }

    void closingHidesAndKeepsTheInstance_data() { memo_data(); }

    void closingHidesAndKeepsTheInstance() {
        QFETCH(QString, which);
        WindowFixture fx(true);
        TForm_Glavn& f = *fx.form;
        const Slide s = slideOf(f, which);
        s.command->trigger();
        runToRest(f, s);
        // QPointer turns null when its widget is destroyed, so the check after closing can detect
        // deletion without touching a dangling pointer.
        QPointer<QWidget> window = s.window;
        const QString text = window->findChild<QPlainTextEdit*>()->toPlainText();

        QVERIFY(window->close());
        // Carries out any deletion that closing may have queued with deleteLater. Without it, a
        // window about to be destroyed would still look alive below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QVERIFY(f.isVisible());
        QCOMPARE(window->findChild<QPlainTextEdit*>()->toPlainText(), text);

        s.command->trigger();
        // Looking the window up again shows that the command reused the same instance instead of
        // creating another.
        QCOMPARE(slideOf(f, which).window, window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(window->x(), fx.seams->screen - 10);
    }
};

// Supplies main() with an application object and runs the class above. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(InfoWindowsTest)
#include "tst_info_windows.moc"

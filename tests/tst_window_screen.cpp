// SPDX-License-Identifier: GPL-3.0-or-later
// Every window and dialog opens inside the free area of its screen, can be made narrower than its
// contents' one long line, and wraps or scrolls what does not fit. CTest runs this on the
// offscreen platform's own screen and again on virtual screens of 1920×1080 at a scale of 2 and
// 1366×768 at 1,5 (tests/CMakeLists.txt).
#include "app/info/InfoWindow.h"
#include "app/library/LibraryWindow.h"
#include "app/widgets/ScreenFit.h"
#include "app/server/ServerDialog.h"
#include "app/info/Unit_o_prilojenii.h"
#include "app/info/Unit_versii.h"
#include "support/DatabaseScenes.h"
#include "support/WindowFixture.h"
#include "support/WindowDriver.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>
#include <QtTest>

#include <cmath>

namespace {
// The free areas the new users' screens leave, in logical pixels: 1366×768 at a scale of 1,5
// and 1920×1080 at 2.
const QSize kSmallScreens[] = {{910, 512}, {960, 540}};

// The area without panels or taskbars, in logical pixels of the virtual desktop. Its origin need
// not be 0,0, so callers compare whole rectangles or edges, not just sizes.
QRect freeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Measured with title bar and borders, since frameGeometry includes them. A failed QVERIFY2
// returns from this helper only: the failure is recorded, but the calling test goes on to its next
// window.
void verifyOnScreen(const QWidget* w) {
    QVERIFY2(freeArea().contains(w->frameGeometry()),
             qPrintable(QStringLiteral("%1 at %2, screen %3")
                            .arg(w->objectName(), rectText(w->frameGeometry()), rectText(freeArea()))));
}

// fixed: a window of a fixed size, which is set to fit its screen; what it holds must fit any.
void verifyFitsSmallScreens(const QWidget* w, bool fixed = false) {
    // A fixed window's own minimum is the size already cut to the current screen, which says
    // nothing about smaller ones, so its layout is asked what the contents need; such a window
    // must have a layout. For the others the larger of the layout's hint and the minimum set by
    // hand counts, width and height apart.
    const QSize least =
        fixed ? w->layout()->minimumSize() : w->minimumSizeHint().expandedTo(w->minimumSize());
    // Reaching the limit exactly is allowed: a least size of 910×512 passes, 900×520 fails on the
    // first screen by its height.
    for (const QSize& screen : kSmallScreens)
        QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 needs at least %2×%3")
                                .arg(w->objectName())
                                .arg(least.width())
                                .arg(least.height())));
}

// Relative luminance from 0 for black to 1 for white. Each channel is made linear first, because
// sRGB values do not grow in proportion to light; the three weights add up to 1.
double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        // Near black the curve is a straight line: a channel of 10 gives 0.0392 and is divided, 11
        // gives 0.0431 and takes the power.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast of the strongest pixel of a label's text against the bar behind it (WCAG's ratio);
// label is in the bar's logical pixels.
double textContrast(const QImage& bar, const QRect& logical) {
    // A grab on a scaled screen has more pixels than the widget has logical ones: at 2 a label at
    // 10,4 of 100×16 is found at 20,8 with 200×32. Rounding outwards keeps edge pixels at a scale
    // of 1,5, and the intersection keeps pixel() inside the image.
    const double ratio = bar.devicePixelRatio();
    const QRect label = QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio)
                            .toAlignedRect()
                            .intersected(bar.rect());
    // The corner pixel stands for the whole background, so the text must not reach the label's top
    // left corner.
    const QRgb background = bar.pixel(label.topLeft());
    const double lb = luminance(background);
    // Equal colours have a ratio of 1, so a label with nothing drawn in it ends at 1 and fails the
    // caller's limit.
    double best = 1;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const double l = luminance(bar.pixel(x, y));
            // The lighter goes over the darker, so dark text on light and light text on dark are
            // measured alike; black on white gives 1.05 / 0.05 = 21.
            best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
        }
    return best;
}

// A window with its file library already connected. The order of the members matters: f refers to
// the form that fx owns, so fx has to be built first and destroyed last.
struct Connected {
    WindowFixture fx{true};
    TForm_Glavn& f = *fx.form;
    Connected() { connectDb(fx); }
};
} // namespace

class WindowScreenTest : public QObject {
    Q_OBJECT
private slots:
    void fitIntoArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits: stays") << QRect(100, 50, 640, 595) << QRect(0, 0, 1366, 728)
                                     << QRect(100, 50, 640, 595);
        // The height is cut from 595 to 512, which leaves only y = 0; x stays, as 100 + 640 is
        // within 910.
        QTest::newRow("too tall: shrinks, moves up")
            << QRect(100, 300, 640, 595) << QRect(0, 0, 910, 512) << QRect(100, 0, 640, 512);
        QTest::newRow("too wide and past the right edge")
            << QRect(1900, 40, 1131, 560) << QRect(0, 0, 960, 540) << QRect(0, 0, 960, 540);
        // The size fits, so only the place changes: 700 + 320 is 60 past 960, giving x = 640, and
        // 400 + 400 is 260 past 540, giving y = 140.
        QTest::newRow("past the bottom right: moved back")
            << QRect(700, 400, 320, 400) << QRect(0, 0, 960, 540) << QRect(640, 140, 320, 400);
        // The left limit is the area's own edge at 48, not 0.
        QTest::newRow("left of an area beside a side panel")
            << QRect(-300, 10, 400, 300) << QRect(48, 0, 1318, 768) << QRect(48, 10, 400, 300);
    }
    void fitIntoArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        // Without the leading :: the name would mean this slot, which hides the function under
        // test.
        QCOMPARE(::fitIntoArea(frame, area), expected);
    }

    void everyWindowCanBeMadeSmallerThanASmallScreen() {
        Connected c;
        TForm_Glavn& f = c.f;
        ui::click(f, "ОткрытьБиблиотеку");
        auto* library = f.findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(library);
        ui::click(f, "ПоказатьИсторию");
        QVERIFY(ui::find<QWidget>(f, "ИсторияДействий"));
        ServerDialog server(&f);
        server.show();
        ui::find<QDockWidget>(f, "ТаблицаТочек")->show();
        // Floating, the dock is a window of its own and has to fit the screen by itself.
        ui::find<QDockWidget>(f, "ТаблицаТочек")->setFloating(true);
        for (const QWidget* w : {static_cast<QWidget*>(&f), static_cast<QWidget*>(library), ui::find<QWidget>(f, "ИсторияДействий"),
                                 static_cast<QWidget*>(&server), static_cast<QWidget*>(ui::find<QDockWidget>(f, "ТаблицаТочек"))})
            verifyFitsSmallScreens(w);
        for (const QWidget* w :
             {static_cast<QWidget*>(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")), static_cast<QWidget*>(ui::find<TForm_Versii>(f, "Form_Versii"))})
            verifyFitsSmallScreens(w, true);
    }

    void libraryWrapsItsCommands() {
        // The commands go on in a second line: the window is narrower than their one line.
        Connected c;
        ui::click(c.f, "ОткрытьБиблиотеку");
        auto* library = c.f.findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        QVERIFY(QTest::qWaitForWindowExposed(library));
        library->resize(library->minimumSizeHint().width(), 500);
        // The window system may apply a resize later, so the width is waited for before places are
        // measured.
        QTRY_COMPARE(library->width(), library->minimumSizeHint().width());
        for (QWidget* w : QList<QWidget*>{library->УдалитьИзБиблиотеки, library->ЧислоГрафиков,
                                          library->ВидГрафиков, library->ВидБиблиотеки}) {
            // A child's position counts from its own parent, so it is mapped to the window before
            // the two are compared.
            const QRect r(w->mapTo(library, QPoint(0, 0)), w->size());
            QVERIFY2(library->rect().contains(r), qPrintable(w->objectName()));
        }
        // Being inside the window is not enough, as buttons squeezed into one line would be too; a
        // larger y shows the second line.
        QVERIFY(library->УдалитьИзБиблиотеки->y() > library->ОткрытьВГрафик1->y());
    }

    void windowsOpenInsideTheScreen() {
        Connected c;
        TForm_Glavn& f = c.f;
        verifyOnScreen(&f);
        ui::click(f, "ОткрытьБиблиотеку");
        auto* library = f.findChild<LibraryWindow*>(QStringLiteral("БиблиотекаГрафиков"));
        // Frame and final place are settled only once a window is on screen, hence the wait before
        // each newly opened one is measured.
        QVERIFY(QTest::qWaitForWindowExposed(library));
        verifyOnScreen(library);
        ui::click(f, "ПоказатьИсторию");
        QVERIFY(QTest::qWaitForWindowExposed(ui::find<QWidget>(f, "ИсторияДействий")));
        verifyOnScreen(ui::find<QWidget>(f, "ИсторияДействий"));
        ServerDialog server(&f);
        server.show();
        QVERIFY(QTest::qWaitForWindowExposed(&server));
        verifyOnScreen(&server);
        ui::find<QDockWidget>(f, "ТаблицаТочек")->show();
        ui::find<QDockWidget>(f, "ТаблицаТочек")->setFloating(true);
        QVERIFY(QTest::qWaitForWindowExposed(ui::find<QDockWidget>(f, "ТаблицаТочек")));
        verifyOnScreen(ui::find<QDockWidget>(f, "ТаблицаТочек"));
    }

    void infoWindowsKeepTheirSizeWhereItFits_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("versions") << QStringLiteral("versions");
    }
    void infoWindowsKeepTheirSizeWhereItFits() {
        QFETCH(QString, which);
        Connected c;
        TForm_Glavn& f = c.f;
        InfoWindow* w = which == u"about" ? static_cast<InfoWindow*>(ui::find<TForm_o_prilojenii>(f, "Form_o_prilojenii")) : ui::find<TForm_Versii>(f, "Form_Versii");
        (which == u"about" ? ui::find<QAction>(f, "MenuItem_o_prilojenii") : ui::find<QAction>(f, "MenuItem_versii"))->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // What the window manager adds on each side, known only after the window is exposed. With
        // a title bar of 30 and borders of 1 the room below shrinks by 2 in width and 31 in
        // height.
        const QMargins frame(w->geometry().left() - w->frameGeometry().left(),
                             w->geometry().top() - w->frameGeometry().top(),
                             w->frameGeometry().right() - w->geometry().right(),
                             w->frameGeometry().bottom() - w->geometry().bottom());
        const QSize room = freeArea().size().shrunkBy(frame);
        // Width and height are bounded separately, so a screen that is only too low leaves the
        // full width.
        QCOMPARE(w->size(), InfoWindow::kSize.boundedTo(room));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // Its vertical place lets the whole window be seen; the slide moves it only sideways.
        QVERIFY(w->frameGeometry().top() >= freeArea().top());
        QVERIFY(w->frameGeometry().bottom() <= freeArea().bottom());
        // Above the main window: a window manager keeps a window above the one it belongs to.
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), f.windowHandle());
    }

    void statusBarTextsWholeAndReadableAt1366() {
        Connected c;
        TForm_Glavn& f = c.f;
        // A maximised window would not take the size asked for next.
        f.setWindowState(Qt::WindowNoState);
        f.resize(1366, 728);
        QTRY_COMPARE(f.width(), 1366);
        auto* source = f.findChild<QLabel*>(QStringLiteral("ИсточникГрафиков"));
        auto* readout = f.findChild<QLabel*>(QStringLiteral("КоординатыКурсора"));
        QVERIFY(source && readout);
        QVERIFY(source->text().startsWith(QStringLiteral("Файл: ")));
        QTRY_VERIFY(source->isVisible());
        // A label narrower than its hint would cut its text.
        QVERIFY2(source->width() >= source->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(source->width()).arg(source->sizeHint().width())));
        QVERIFY2(
            readout->width() >= readout->sizeHint().width(),
            qPrintable(QStringLiteral("%1 of %2").arg(readout->width()).arg(readout->sizeHint().width())));
        // Set before the grab, so that the readout has drawn text for textContrast to find.
        readout->setText(QStringLiteral("X = 1,000; Y = 2,000"));
        const QImage bar = ui::find<QStatusBar>(f, "StatusBar1")->grab().toImage();
        for (const QLabel* label : {source, readout}) {
            const QRect r(label->mapTo(ui::find<QStatusBar>(f, "StatusBar1"), QPoint(0, 0)), label->size());
            const double contrast = textContrast(bar, r);
            // 4.5 is WCAG's AA minimum for text of normal size.
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1: contrast %2").arg(label->objectName()).arg(contrast)));
        }
    }
};

QTEST_MAIN(WindowScreenTest)
#include "tst_window_screen.moc"

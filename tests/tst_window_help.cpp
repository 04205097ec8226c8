// SPDX-License-Identifier: GPL-3.0-or-later
// The handbook: every command of the menus is told in it, every link and picture in it leads
// somewhere, F1 opens it at the section of the page the user works in, and its window browses
// and searches.
#include "app/info/HelpWindow.h"
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// Holds the handbook's HTML pages against the running window. One half reads the pages as files:
// their plain text is searched for the commands gathered from the menus, and their links and
// pictures are followed on disk. The other half works through the window: it puts the focus on a
// dock, a page or the chart, presses F1 and asks the help window which section it shows, then goes
// back, forward and searches in it. HelpWindow::folder() and HelpWindow::pages() give both halves
// the same set of pages. A page that cannot be read comes out as an empty string, which the checks
// on its content then turn into a failure.
QString pageHtml(const QString& file) {
    QFile f(HelpWindow::folder() + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Lets QTextDocument turn the HTML into plain text, so that tags inside a command's name and
// character entities do not hide it from a search. The line break after each page keeps the end of
// one page from forming a match with the start of the next.
QString handbookText() {
    QString all;
    for (const QString& page : HelpWindow::pages()) {
        QTextDocument document;
        document.setHtml(pageHtml(page));
        all += document.toPlainText() + QLatin1Char('\n');
    }
    return all;
}

// Walks the menu tree depth first and appends the commands to out in menu order. An entry that
// opens a submenu contributes the submenu's commands and not its own title; separators and entries
// without text are dropped.
void collectCommands(const QMenu* menu, QStringList& out) {
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            collectCommands(action->menu(), out);
            continue;
        }
        if (action->isSeparator() || action->text().isEmpty()) continue;
        // The menu's own marks ("->", "-->") and accelerators are not part of the command's name.
        static const QRegularExpression marks(QStringLiteral("^[\\s>-]+"));
        // The ampersand goes first, then the marks at the start, then outer spaces: "--> &Open"
        // becomes "--> Open" and then "Open". The pattern is tied to the start, so a hyphen inside
        // a name stays. text() returns a copy, so the menu itself is not changed.
        out << action->text().remove(QLatin1Char('&')).remove(marks).trimmed();
    }
}

} // namespace

class TestWindowHelp : public QObject {
    Q_OBJECT
private slots:
    void everyMenuCommandIsTold() {
        WindowFixture fixture;
        QStringList commands;
        for (const QAction* top : fixture.form->menuBar()->actions())
            if (top->menu()) collectCommands(top->menu(), commands);
        // Guards the loop below: with no commands collected there would be nothing missing, and
        // the test would pass without having looked at the handbook.
        QVERIFY(commands.size() > 10);
        const QString text = handbookText();
        QStringList missing;
        for (const QString& command : commands)
            if (!text.contains(command)) {
                // Collected rather than failed at once, so a single run names all the commands the
                // handbook lacks.
                missing << command;
                qWarning("not in the handbook: %s", qPrintable(command));
            }
        QVERIFY(missing.isEmpty());
    }

    void everyLinkAndPictureResolves() {
        // Every page is in the contents, and the contents hold nothing else.
        const QStringList onDisk = QDir(HelpWindow::folder()).entryList({QStringLiteral("*.html")}, QDir::Files);
        // Equal counts, and then each listed page found on disk: together these make the two sets
        // the same as long as the contents list no page twice.
        QCOMPARE(QStringList(onDisk).size(), HelpWindow::pages().size());
        for (const QString& page : HelpWindow::pages()) QVERIFY2(onDisk.contains(page), qPrintable(page));

        // Captures the attribute and its target separately, because a picture gets one check more
        // than a link. Just double-quoted values are matched, so a reference written with single
        // quotes would pass unseen.
        static const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]+)\""));
        int pictures = 0;
        for (const QString& page : HelpWindow::pages()) {
            const QString html = pageHtml(page);
            // Also catches a page that could not be read, as its text is then empty.
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const auto m = it.next();
                const QString target = m.captured(2);
                // Outside addresses are skipped, so the test does not depend on a network.
                if (target.startsWith(QStringLiteral("https://"))) continue;
                const QString where = page + QStringLiteral(": ") + target;
                // Splits at the first '#': "analysis.html#fit" gives the file "analysis.html" and
                // the anchor "fit". "#fit" alone gives an empty file, which stands for the page
                // the link is on; "gears.html" gives an empty anchor, and the anchor check is
                // skipped.
                const QString file = target.section(QLatin1Char('#'), 0, 0);
                const QString anchor = target.section(QLatin1Char('#'), 1);
                const QString path = HelpWindow::folder() + (file.isEmpty() ? page : file);
                QVERIFY2(QFile::exists(path), qPrintable(where));
                if (m.captured(1) == QLatin1String("src")) {
                    // Decodes the picture, so a file that exists but is damaged or of an
                    // unsupported format fails as well.
                    QVERIFY2(!QImage(path).isNull(), qPrintable(where));
                    ++pictures;
                }
                if (!anchor.isEmpty())
                    QVERIFY2(pageHtml(file.isEmpty() ? page : file).contains(QStringLiteral("id=\"%1\"").arg(anchor)),
                             qPrintable(where));
            }
        }
        // Shows that the pattern really matched pictures; otherwise the loop could pass without
        // checking one.
        QVERIFY(pictures > 0);
    }

    // An empty dock or page means that step is left out. The last row leaves out both, so the
    // focus stays on the chart and F1 has to fall back to the start page.
    void f1OpensTheSectionOfThePage_data() {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("section");
        QTest::newRow("fitting") << "ПанельАнализа" << "СтраницаАппроксимации" << "analysis.html#fit";
        QTest::newRow("exploring") << "ПанельАнализа" << "СтраницаИсследования" << "analysis.html#explore";
        QTest::newRow("typed formula") << "" << "СвояФормула" << "formulas.html#typed";
        QTest::newRow("involute") << "" << "Эвольвента" << "formulas.html#involute";
        QTest::newRow("gear wheel") << "" << "ЗубчатоеКолесо" << "gears.html";
        QTest::newRow("table") << "ТаблицаТочек" << "" << "editing.html#table";
        QTest::newRow("chart") << "" << "" << "index.html";
    }
    void f1OpensTheSectionOfThePage() {
        QFETCH(QString, dock);
        QFETCH(QString, page);
        QFETCH(QString, section);
        WindowFixture fixture(true);
        fixture.revealPanel();
        TForm_Glavn& f = *fixture.form;
        // The chart is the starting choice; the dock and then the page replace it when the row
        // names them, so the innermost place wins.
        QWidget* focus = ui::find<QWidget>(f, "Chart1");
        if (!dock.isEmpty()) {
            auto* d = ui::find<QDockWidget>(f, dock.toUtf8().constData());
            d->show();
            // A dock may share its place with others as tabs, and showing it does not bring it in
            // front of them.
            d->raise();
            focus = d->widget();
        }
        if (!page.isEmpty()) {
            QWidget* p = ui::find<QWidget>(f, page.toUtf8().constData());
            // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the
            // page's grandparent. The check after the cast stops the test if a page is ever nested
            // differently.
            auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget());
            QVERIFY(tabs);
            tabs->setCurrentWidget(p);
            focus = tabs;
        }
        // Shortcuts and keyboard focus belong to the active window, so it is activated before the
        // focus is set and the events are let through.
        QApplication::setActiveWindow(&f);
        focus->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(ui::find<QAction>(f, "Справка")->shortcut(), QKeySequence(Qt::Key_F1));
        // The key goes to the widget that really has the focus, which may be a child of the one
        // asked for. If the platform gave the focus to nobody, focusWidget() is null and the
        // intended widget receives the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_F1);
        auto* help = ui::find<HelpWindow>(f, "ОкноСправки");
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentSection(), section);
    }

    void browsesAndSearches() {
        WindowFixture fixture(true);
        ui::click(*fixture.form, "Справка");
        auto* help = ui::find<HelpWindow>(*fixture.form, "ОкноСправки");
        auto* browser = ui::find<QTextBrowser>(*help, "ТекстСправки");
        QCOMPARE(help->currentSection(), QStringLiteral("index.html"));
        help->open(QStringLiteral("library.html#server"));
        QCOMPARE(help->currentSection(), QStringLiteral("library.html#server"));
        ui::click(*help, "СправкаНазад");
        // fileName() leaves out the folder and the anchor, so this tells which page is shown but
        // not the place in it; the anchor was checked through currentSection() above.
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        ui::click(*help, "СправкаВперёд");
        QCOMPARE(browser->source().fileName(), QStringLiteral("library.html"));

        // A word of another page: the search goes on there and selects it.
        QVERIFY(help->findNext(QStringLiteral("приращение дельта")));
        QCOMPARE(browser->source().fileName(), QStringLiteral("formulas.html"));
        QCOMPARE(browser->textCursor().selectedText().toLower(), QStringLiteral("приращение дельта"));
        // A search without a hit has to come to an end after going through the pages, return false
        // and say so in the label.
        QVERIFY(!help->findNext(QStringLiteral("такого слова в справке нет")));
        QVERIFY(ui::find<QLabel>(*help, "СправкаНайдено")->text().startsWith(QStringLiteral("Не найдено")));
    }
};

QTEST_MAIN(TestWindowHelp)
#include "tst_window_help.moc"

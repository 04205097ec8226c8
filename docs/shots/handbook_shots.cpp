// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the handbook's pictures from the program's own window on a 1366×768 screen, so that the
// pictures follow the program: scripts/handbook-shots.sh builds and runs it.
// Usage: handbook_shots OUTPUT_FOLDER
#include "support/WindowDriver.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstdio>

namespace {

// Each picture function builds a Shot of its own, sets the window's widgets by object name and
// hands a widget to save(), so the pictures share no window state and can be taken in any order.
// What they do share is the output folder held here: main() must set it before the first picture,
// because save() builds each path from it. Their bool results travel back to main(), which turns
// them into the exit code.
QString g_out;

// Selecting everything first makes insert() replace the old text. insert() does not emit
// editingFinished, so it is emitted by hand for handlers that act when a user leaves the field.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
    emit edit->editingFinished();
}

// Five rounds, at least 150 ms in all: handling one event may post others or start short timers,
// and a single pass could leave a layout or repaint pending.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// grab() renders the widget itself, so a window lying over it on the screen does not show. The
// folder must exist already, as saving does not create it. Paths written go to stdout and failures
// to stderr.
bool save(QWidget* widget, const char* name) {
    settle();
    const QString path = g_out + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png");
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "handbook_shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Both coordinates must stand in their boxes before the click that adds the point. Any graph other
// than 1 goes to the second graph's controls.
void addPoint(TForm_Glavn& f, int graph, double x, double y) {
    ui::setNumber(f, graph == 1 ? "NumberBox2" : "NE_X2", x);
    ui::setNumber(f, graph == 1 ? "NumberBox3" : "NE_Y2", y);
    ui::click(f, graph == 1 ? "SpeedButton3" : "SpeedButton10");
}

// A window as a user has it after connecting the library: maximised on the small screen.
struct Shot : WindowFixture {
    Shot() : WindowFixture(true) {
        // Set ahead of the first click, so that it already holds while the window connects.
        seams->defaultAnswer = true;
        ui::click(*form, "Соединить");
        form->Timer1Timer();
        form->showMaximized();
        settle();
    }
    TForm_Glavn& f() { return *form; }
    // The range and the count are passed as text because they are typed into fields: a caller can
    // give "6*pi" as an end. The outer tab is chosen before the inner one, so the form being
    // filled is the one in the picture.
    void typedCurve(const char* name, const char* formula, const char* from, const char* to, const char* count) {
        ui::find<QTabWidget>(f(), "Закладки")->setCurrentWidget(ui::find<QWidget>(f(), "TabItem_grafik_formula"));
        ui::find<QTabWidget>(f(), "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(f(), "СвояФормула"));
        type(ui::find<QLineEdit>(f(), "EditНазГрафФор"), QString::fromUtf8(name));
        type(ui::find<QLineEdit>(f(), "ВыражениеY"), QString::fromUtf8(formula));
        type(ui::find<QLineEdit>(f(), "НачалоДиапазона"), QString::fromUtf8(from));
        type(ui::find<QLineEdit>(f(), "КонецДиапазона"), QString::fromUtf8(to));
        type(ui::find<QLineEdit>(f(), "ЧислоТочек"), QString::fromUtf8(count));
        ui::click(f(), "ПостроитьВыражение");
        settle();
    }
    void measuredPoints() {
        ui::find<QTabWidget>(f(), "Закладки")->setCurrentWidget(ui::find<QWidget>(f(), "TabItem_grafik_proizvolnyi"));
        type(ui::find<QLineEdit>(f(), "НазвГраф1"), QStringLiteral("Путь тележки, м"));
        type(ui::find<QLineEdit>(f(), "НазвГраф2"), QStringLiteral("Уровень воды, см"));
        const double ys1[] = {1.2, 2.9, 4.1, 6.2, 7.8, 10.1, 11.9};
        const double ys2[] = {9.5, 8.1, 7.2, 5.4, 4.6, 2.8, 1.9};
        // The bound must match the length of both arrays. X counts from 1: i = 3 adds (4, 6.2) to
        // the first graph and (4, 5.4) to the second.
        for (int i = 0; i < 7; ++i) {
            addPoint(f(), 1, i + 1, ys1[i]);
            addPoint(f(), 2, i + 1, ys2[i]);
        }
        settle();
    }
    void openDock(const char* action) {
        ui::click(f(), action);
        settle();
    }
};

bool window() {
    Shot s;
    s.measuredPoints();
    return save(s.form.get(), "window");
}

bool typed() {
    Shot s;
    s.typedCurve("Колебания с ростом", "sin(x)*x", "0", "6*pi", "400");
    return save(s.form.get(), "typed");
}

// Nothing is built here; the picture shows the tab with its fields as the window opened.
bool involute() {
    Shot s;
    ui::find<QTabWidget>(s.f(), "Закладки")->setCurrentWidget(ui::find<QWidget>(s.f(), "TabItem_grafik_formula"));
    ui::find<QTabWidget>(s.f(), "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(s.f(), "Эвольвента"));
    return save(s.form.get(), "involute");
}

bool table() {
    Shot s;
    s.measuredPoints();
    s.openDock("ТаблицаТочек");
    return save(s.form.get(), "table");
}

bool fitting() {
    Shot s;
    s.measuredPoints();
    s.openDock("ПоказатьАнализ");
    auto* button = ui::find<QPushButton>(s.f(), "Аппроксимировать");
    QTest::mouseClick(button, Qt::LeftButton);
    // The button being enabled again is taken as the end of the fit, which relies on the click
    // having disabled it before returning. After 20 seconds the picture is given up and counts as
    // failed.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 20000)) return false;
    return save(s.form.get(), "fit");
}

bool library() {
    Shot s;
    s.measuredPoints();
    ui::click(s.f(), "MenuItem_save_1_v_bd");
    // Each curve is saved before the next typedCurve() call, which overwrites the same fields.
    s.typedCurve("Колебания с ростом", "sin(x)*x", "0", "6*pi", "400");
    ui::click(s.f(), "MenuItem_save_formula_v_bd");
    s.typedCurve("Затухающие колебания", "exp(-x/5)*cos(2*x)", "0", "20", "800");
    ui::click(s.f(), "MenuItem_save_formula_v_bd");
    ui::click(s.f(), "ОткрытьБиблиотеку");
    QWidget* library = ui::find<QWidget>(s.f(), "БиблиотекаГрафиков");
    QTest::qWait(500);
    return save(library, "library");
}

bool exploring() {
    Shot s;
    s.typedCurve("Затухающие колебания", "exp(-x/5)*cos(2*x)", "0", "10", "400");
    s.openDock("ПоказатьАнализ");
    ui::find<QTabWidget>(s.f(), "ЗакладкиАнализа")->setCurrentWidget(ui::find<QWidget>(s.f(), "СтраницаИсследования"));
    ui::click(s.f(), "НайтиЭкстремумы");
    return save(s.form.get(), "explore");
}

bool gearPair() {
    Shot s;
    ui::find<QTabWidget>(s.f(), "Закладки")->setCurrentWidget(ui::find<QWidget>(s.f(), "TabItem_grafik_formula"));
    ui::find<QTabWidget>(s.f(), "ЗакладкиФормул")->setCurrentWidget(ui::find<QWidget>(s.f(), "ЗубчатоеКолесо"));
    // setChecked() gives the same state whatever the box held before, where a click would toggle
    // it.
    ui::find<QAbstractButton>(s.f(), "ПараЗацепления")->setChecked(true);
    ui::click(s.f(), "ПостроитьКолесо");
    ui::find<QAbstractButton>(s.f(), "ОкружностиКолеса")->setChecked(true);
    return save(s.form.get(), "gear");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: handbook_shots OUTPUT_FOLDER\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // shot() stands to the left of && so that it runs even after a failure: if typed() fails,
    // involute() and the rest are still taken and the exit code is 1.
    for (bool (*shot)() : {window, typed, involute, table, fitting, exploring, library, gearPair}) ok = shot() && ok;
    return ok ? 0 : 1;
}

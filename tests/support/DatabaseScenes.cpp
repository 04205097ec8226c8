// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DatabaseScenes.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// Builds graphs with known contents in the program's main window, saves them through its menu
// actions and drives its widgets. The path runs through save: makeGraph fills the document and the
// matching edits, then the action picked by saveCommand is triggered. The fixture's seams are the
// shared state, holding queued answers and collected errors, and both connecting and saving check
// that the error list is empty.
QString dbFile(const WindowFixture& fx) {
    return fx.dir.filePath(QStringLiteral("DB_Grafiki.mdb"));
}

// A file that can't be opened gives an empty array, which differs from the 32-byte digest of even
// an empty file.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QList<QPointF> ramp(int n, double shift) {
    QList<QPointF> out;
    // With n = 4 and no shift, X runs 0, -1, 2, -3 and Y 0, 1.5, 3, 4.5, so the points are out of
    // X order but no X repeats.
    for (int i = 0; i < n; ++i)
        out << QPointF(shift + (i % 2 ? -i : i), i * 1.5);
    return out;
}

void makeGraph(TForm_Glavn& f, int kind, const QString& name, const QList<QPointF>& xy) {
    std::vector<TPointG> points;
    for (int i = 0; i < xy.size(); ++i) {
        TPointG p;
        p.Koordin_X = xy[i].x();
        p.Koordin_Y = xy[i].y();
        // Added as unsigned and then cast, so the colours count up from 0xFF102030 and the opaque
        // ones come out negative, as Cvet keeps them.
        p.Cvet = qint32(0xFF102030u + quint32(i));
        p.Name_Grafika = name;
        p.Dat = QStringLiteral("03.04.2024 05:06:07");
        p.Opisanie = QStringLiteral("описание ") + name;
        p.Формула = QStringLiteral("Синус");
        points.push_back(p);
    }
    f.history().document().replacePoints(slotOfKind(kind), points);
    // A save writes what the graph's own edits show, so they hold the graph's texts too.
    QLineEdit* const names[] = {ui::find<QLineEdit>(f, "НазвГраф1"), ui::find<QLineEdit>(f, "НазвГраф2"), ui::find<QLineEdit>(f, "EditНазГрафФор")};
    QPlainTextEdit* const memos[] = {ui::find<QPlainTextEdit>(f, "ПояснениеГраф1"), ui::find<QPlainTextEdit>(f, "ПояснениеГраф2"), ui::find<QPlainTextEdit>(f, "ПояснКГрафФор")};
    // The kind indexes both arrays, so it must be 1, 2 or 3.
    names[kind - 1]->setText(name);
    memos[kind - 1]->setPlainText(QStringLiteral("описание ") + name);
}

QAction* saveCommand(TForm_Glavn& f, int kind) {
    return kind == 1   ? ui::find<QAction>(f, "MenuItem_save_1_v_bd")
           : kind == 2 ? ui::find<QAction>(f, "MenuItem_save_2_v_bd")
                       : ui::find<QAction>(f, "MenuItem_save_formula_v_bd");
}

void connectDb(WindowFixture& fx) {
    // Queued before the click, because a question raised by the command is answered while the
    // click is still running.
    fx.seams->answers << true;
    ui::click(*fx.form, "Соединить");
    QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
    // An answer no question used up must not be left to answer a later one.
    fx.seams->answers.clear();
    fx.seams->messages.clear();
    fx.seams->questions.clear();
}

void save(WindowFixture& fx, int kind, const QString& name, const QList<QPointF>& xy) {
    makeGraph(*fx.form, kind, name, xy);
    saveCommand(*fx.form, kind)->trigger();
    QVERIFY2(fx.seams->errors.isEmpty(), qPrintable(fx.seams->errors.join('\n')));
}

QComboBox* nameList(TForm_Glavn& f, int kind) {
    return kind == 1 ? ui::find<QComboBox>(f, "ComboBoxГр1") : kind == 2 ? ui::find<QComboBox>(f, "ComboBoxГр2") : ui::find<QComboBox>(f, "ComboBoxГрафФормул");
}

void typeText(QWidget* edit, const QString& text) {
    edit->setFocus();
    // Selects the old text so that the first key replaces it; an empty text leaves the old content
    // in place.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

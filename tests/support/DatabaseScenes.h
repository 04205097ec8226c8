// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/WindowFixture.h"

#include <QList>
#include <QPointF>

class QAction;
class QComboBox;
class QWidget;

// What the database tests of the window share: the file, graphs made and saved through the
// window's commands, and a connection made as the user makes it.

// The database file in the fixture's folder.
QString dbFile(const WindowFixture& fx);
QByteArray fileHash(const QString& path);
// n points zig-zagging in X and rising in Y, shifted along X.
QList<QPointF> ramp(int n, double shift = 0);
// Puts a graph into the list of a kind as the point-entry commands would, in the given order: each
// point with its own colour and the graph's name, date, description and formula; the graph's name
// edit and description memo hold its name and description, as typed.
void makeGraph(TForm_Glavn& f, int kind, const QString& name, const QList<QPointF>& xy);
QAction* saveCommand(TForm_Glavn& f, int kind);
// Chooses the connect command; a missing file is created. Questions and messages are cleared.
void connectDb(WindowFixture& fx);
// Makes the graph and saves it with the kind's save command; no error may be reported.
void save(WindowFixture& fx, int kind, const QString& name, const QList<QPointF>& xy);
// Types text into an edit key by key, as a keyboard sends it (letters beyond ASCII too).
void typeText(QWidget* edit, const QString& text);
// The name list of a kind (1, 2, 3).
QComboBox* nameList(TForm_Glavn& f, int kind);

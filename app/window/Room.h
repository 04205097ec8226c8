// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A room of the main window: the classes of one feature. A room works its feature's controls and
// changes the graphs only through the history; what it needs of the rest of the window it finds in
// the house the frame lends it.

#include <QMainWindow>
#include <QObject>

#include <exception>
#include <functional>
#include <stdexcept>

class DocumentHistory;
class GraphDocument;
class GraphStore;
class UiSeams;
struct FormWidgets;
struct OpenLibrary;
struct Rooms;
class QString;

struct House {
    QMainWindow& window;
    UiSeams& seams;
    const GraphDocument& document;
    DocumentHistory& history;
    FormWidgets& widgets;
    Rooms& rooms;
    // The file and the server the window can open, and the one currently open.
    OpenLibrary& libraries;
    // The folder the program keeps its files in, fixed at start.
    const QString& appDir;
    // The general error report, for an error that escapes a command.
    std::function<void(const std::exception&)> reportError;
};

class Room : public QObject {
public:
    // Owned by the frame's table of rooms, which is destroyed ahead of the window's controls.
    explicit Room(House& house) : m_house(house), w(house.widgets) {}

protected:
    QMainWindow* window() const { return &m_house.window; }
    UiSeams& seams() const { return m_house.seams; }
    const GraphDocument& document() const { return m_house.document; }
    DocumentHistory& history() const { return m_house.history; }
    // The open library: the server's while one is open, else the file's.
    GraphStore& store() const;
    OpenLibrary& libraries() const { return m_house.libraries; }
    const QString& appDir() const { return m_house.appDir; }
    Rooms& rooms() const { return m_house.rooms; }

    // Runs work started by a signal of the room's own; an escaping error is shown as a handler's is.
    template <class F> void guarded(F&& work) noexcept {
        try {
            work();
        } catch (const std::exception& e) {
            m_house.reportError(e);
        } catch (...) {
            m_house.reportError(std::runtime_error("unknown"));
        }
    }

    // Connects a control's signal to a command of the room, run guarded.
    template <class Sender, class Signal, class R> void bind(Sender* sender, Signal signal, void (R::*command)()) {
        connect(sender, signal, this, [this, command] { guarded([&] { (static_cast<R*>(this)->*command)(); }); });
    }

    House& m_house;
    FormWidgets& w;
};

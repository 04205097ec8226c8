// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QPrinter;
class QWidget;

// What a file dialog is asked to show.
struct FileDialogRequest {
    QString title;
    QString fileName;
    QString filter;
    QString folder;
};

// The server library the user chose: libpq's connection text (a URI, key=value pairs or a service
// name) and the password typed, empty to leave it to libpq's password file.
struct ServerChoice {
    QString connection;
    QString password;
};

// The progress of a long task as the user sees it, with a way to stop it; it goes when destroyed.
class TaskProgress {
public:
    virtual ~TaskProgress() = default;
    // How far the task has come; false once the user asked to stop it.
    virtual bool advance(qint64 done, qint64 total) = 0;
};

// Everything the window needs that a test cannot do on a headless machine: message boxes,
// questions, file dialogs, progress dialogs, the screen width, the tune and the word processor.
class UiSeams {
public:
    virtual ~UiSeams() = default;

    // A modal box with one OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // The application's general error report.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A Yes/No question of the information type; true only on Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // The chosen file, or an empty text when the user cancels.
    virtual QString openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // The same, for a filter of several entries (";;" between them); filter receives the one
    // the user left chosen. Without a dialog of its own, the first.
    virtual QString saveFileNameAndFilter(QWidget* parent, const FileDialogRequest& request,
                                          QString* filter) {
        if (filter) *filter = request.filter.section(QStringLiteral(";;"), 0, 0);
        return saveFileName(parent, request);
    }
    // A text the user types, starting from initial; ok is false when the user cancels. The
    // multi-line one is for a text of several lines, such as a graph's description.
    virtual QString askText(QWidget* parent, const QString& title, const QString& label,
                            const QString& initial, bool* ok) = 0;
    virtual QString askMultiLineText(QWidget* parent, const QString& title, const QString& label,
                                     const QString& initial, bool* ok) = 0;
    // The connection dialog of a server library; false when the user cancels.
    virtual bool askServer(QWidget* parent, ServerChoice* choice) = 0;
    virtual int screenWidth(const QWidget* window) const = 0;
    // Starts the tune and returns at once; a failure to play is ignored.
    virtual void playTune(QObject* owner, const QString& path) = 0;
    // Opens a document in the desktop's word processor. NoProgram when nothing could be started
    // for it, Failed when the opener started and then failed (the document is still there to be
    // opened by hand); either with a reason.
    enum class Opening { Opened, NoProgram, Failed };
    virtual Opening openDocument(const QString& path, QString* reason) = 0;
    // Shows the pages as they will print and prints them when the user agrees; paint draws them
    // into the printer it is given. False when the user closes the preview without printing.
    virtual bool printWithPreview(QWidget* parent, QPrinter& printer,
                                  const std::function<void(QPrinter&)>& paint) = 0;
    // A progress dialog with the label and a cancel button, blocking every window while it is there.
    virtual std::unique_ptr<TaskProgress> startProgress(QWidget* parent, const QString& label) = 0;
};

// The real dialogs, screen, media player and desktop.
class DesktopSeams final : public UiSeams {
public:
    void showMessage(QWidget* parent, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFileNameAndFilter(QWidget* parent, const FileDialogRequest& request,
                                  QString* filter) override;
    QString askText(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                    bool* ok) override;
    QString askMultiLineText(QWidget* parent, const QString& title, const QString& label,
                             const QString& initial, bool* ok) override;
    bool askServer(QWidget* parent, ServerChoice* choice) override;
    int screenWidth(const QWidget* window) const override;
    void playTune(QObject* owner, const QString& path) override;
    Opening openDocument(const QString& path, QString* reason) override;
    bool printWithPreview(QWidget* parent, QPrinter& printer,
                          const std::function<void(QPrinter&)>& paint) override;
    std::unique_ptr<TaskProgress> startProgress(QWidget* parent, const QString& label) override;
};

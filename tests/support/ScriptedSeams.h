// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/seams/UiSeams.h"

#include <QList>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <memory>

// Seams that record what the window shows and answer from a script.
class ScriptedSeams : public UiSeams {
public:
    QStringList messages;  // boxes with one OK button
    QStringList errors;    // the general error report
    QStringList questions; // Yes/No questions asked
    QList<bool> answers;   // taken in order; when empty, defaultAnswer
    bool defaultAnswer = true;
    QStringList openFiles; // taken in order; when empty, the dialog is cancelled
    QStringList saveFiles;
    QList<FileDialogRequest> openRequests;
    QList<FileDialogRequest> saveRequests;
    int screen = 1280;
    QStringList tunes;
    QStringList documents;
    bool documentOpens = true;
    bool documentOpenerFails = false; // the opener starts, then fails

    void showMessage(QWidget*, const QString& text) override { messages << text; }
    void showError(QWidget*, const QString& text) override { errors << text; }
    bool askYesNo(QWidget*, const QString& text) override {
        questions << text;
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QString openFileName(QWidget*, const FileDialogRequest& r) override {
        openRequests << r;
        return openFiles.isEmpty() ? QString() : openFiles.takeFirst();
    }
    QString saveFileName(QWidget*, const FileDialogRequest& r) override {
        saveRequests << r;
        return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
    }
    // Which entry of its filter each save dialog is left on, taken in order; when none, the first.
    QList<int> saveFilterChoices;
    QString saveFileNameAndFilter(QWidget* parent, const FileDialogRequest& r, QString* filter) override {
        const int choice = saveFilterChoices.isEmpty() ? 0 : saveFilterChoices.takeFirst();
        if (filter) *filter = r.filter.split(QStringLiteral(";;")).value(choice);
        return saveFileName(parent, r);
    }
    // Where a print goes, as a PDF file; when empty, the preview is closed without printing.
    QString printFile;
    QList<QPageLayout::Orientation> printOrientations; // of each preview shown
    bool printWithPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter&)>& paint) override {
        printOrientations << printer.pageLayout().orientation();
        if (printFile.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        // The preview's own widget, without the dialog round it: pages are recorded as it records
        // them and printed from that recording, as its print button does.
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&](QPrinter* target) { paint(*target); });
        preview.updatePreview();
        preview.print();
        return true;
    }
    QList<ServerChoice> servers; // taken in order; when empty, the dialog is cancelled
    int serverDialogs = 0;
    QStringList serversOffered; // the connection each dialog is opened with
    bool askServer(QWidget*, ServerChoice* choice) override {
        ++serverDialogs;
        serversOffered << choice->connection;
        if (servers.isEmpty()) return false;
        *choice = servers.takeFirst();
        return true;
    }
    // Texts typed into text questions, taken in order; a null text, or none left, cancels.
    QList<QString> typedTexts;
    QStringList textLabels;   // what each text question asked
    QStringList textInitials; // the text each one started from
    QString askText(QWidget*, const QString&, const QString& label, const QString& initial,
                    bool* ok) override {
        textLabels << label;
        textInitials << initial;
        const QString typed = typedTexts.isEmpty() ? QString() : typedTexts.takeFirst();
        if (ok) *ok = !typed.isNull();
        return typed;
    }
    QString askMultiLineText(QWidget* parent, const QString& title, const QString& label,
                             const QString& initial, bool* ok) override {
        return askText(parent, title, label, initial, ok);
    }
    int screenWidth(const QWidget*) const override { return screen; }
    void playTune(QObject*, const QString& path) override { tunes << path; }
    // Each progress dialog shown, by its label; one is cancelled once its task reports
    // cancelProgressAt points done (never while negative), and the most each one reported.
    QStringList progressLabels;
    QList<qint64> progressReached;
    qint64 cancelProgressAt = -1;
    std::unique_ptr<TaskProgress> startProgress(QWidget*, const QString& label) override {
        struct Scripted final : TaskProgress {
            ScriptedSeams& seams;
            qsizetype index;
            Scripted(ScriptedSeams& s, qsizetype i) : seams(s), index(i) {}
            bool advance(qint64 done, qint64) override {
                seams.progressReached[index] = std::max(seams.progressReached[index], done);
                return seams.cancelProgressAt < 0 || done < seams.cancelProgressAt;
            }
        };
        progressLabels << label;
        progressReached << 0;
        return std::make_unique<Scripted>(*this, progressLabels.size() - 1);
    }
    Opening openDocument(const QString& path, QString* reason) override {
        documents << path;
        if (!documentOpens) {
            if (reason) *reason = QStringLiteral("нет программы для документов");
            return Opening::NoProgram;
        }
        if (documentOpenerFails) {
            if (reason) *reason = QStringLiteral("программа открытия завершилась с кодом 4");
            return Opening::Failed;
        }
        return Opening::Opened;
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/seams/UiSeams.h"

#include "app/server/ServerDialog.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <memory>

// Brings the application's messages, questions, file choices, sound, printing and task progress to
// the real desktop through Qt. The dialog calls are modal: each blocks until the user answers, and
// the answer comes back as the return value, through a pointer, or both. playTune returns while
// the tune is still playing, and openDocument waits a limited time for its helper process. The
// class has no members: the player lives on its owner, and a progress dialog lives in the object
// handed to the caller.
void DesktopSeams::showMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void DesktopSeams::showError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, parent);
    box.exec();
}

bool DesktopSeams::askYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Подтверждение"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The buttons keep their standard ids under the Russian texts, so the comparison with Yes
    // below does not depend on the wording.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Escape or closing the box counts as No, so leaving the question unanswered gives false.
    return box.exec() == QMessageBox::Yes;
}

QString DesktopSeams::openFileName(QWidget* parent, const FileDialogRequest& r) {
    // Qt takes the start folder and the suggested name as one path: "/home/u" and "a.mdb" become
    // "/home/u/a.mdb". Without a name the folder stands alone and no file is suggested.
    QString dir = r.folder;
    if (!r.fileName.isEmpty()) dir += u'/' + r.fileName;
    return QFileDialog::getOpenFileName(parent, r.title, dir, r.filter);
}

QString DesktopSeams::saveFileName(QWidget* parent, const FileDialogRequest& r) {
    QString dir = r.folder;
    if (!r.fileName.isEmpty()) dir += u'/' + r.fileName;
    return QFileDialog::getSaveFileName(parent, r.title, dir, r.filter);
}

QString DesktopSeams::saveFileNameAndFilter(QWidget* parent, const FileDialogRequest& r, QString* filter) {
    QString dir = r.folder;
    if (!r.fileName.isEmpty()) dir += u'/' + r.fileName;
    // Qt uses filter both ways: an entry it already holds is preselected, and the entry the user
    // leaves chosen is written back.
    return QFileDialog::getSaveFileName(parent, r.title, dir, r.filter, filter);
}

QString DesktopSeams::askText(QWidget* parent, const QString& title, const QString& label,
                              const QString& initial, bool* ok) {
    // An accepted empty text and a cancelled dialog both return an empty string; ok is what tells
    // them apart.
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
}

QString DesktopSeams::askMultiLineText(QWidget* parent, const QString& title, const QString& label,
                                       const QString& initial, bool* ok) {
    return QInputDialog::getMultiLineText(parent, title, label, initial, ok);
}

bool DesktopSeams::askServer(QWidget* parent, ServerChoice* choice) {
    ServerDialog dialog(parent);
    // A connection already in choice means that the caller has one and lacks its password, so the
    // dialog opens with that connection filled in.
    if (!choice->connection.isEmpty()) dialog.askPasswordFor(choice->connection);
    // On cancel, choice keeps what the caller put there.
    if (dialog.exec() != QDialog::Accepted) return false;
    *choice = dialog.choice();
    return true;
}

int DesktopSeams::screenWidth(const QWidget* window) const {
    // Without a window, or for a window that has no screen, the primary screen is measured; if
    // there is none either, 1280 is returned, so callers get a usable width.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1280;
}

void DesktopSeams::playTune(QObject* owner, const QString& path) {
    // The player is looked up by name among the owner's children, so a second tune reuses it and
    // replaces the first instead of playing over it. As a child it is destroyed with its owner.
    auto* player = owner->findChild<QMediaPlayer*>(QStringLiteral("MediaPlayer1"));
    if (!player) {
        player = new QMediaPlayer(owner);
        player->setObjectName(QStringLiteral("MediaPlayer1"));
        player->setAudioOutput(new QAudioOutput(player));
    }
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

UiSeams::Opening DesktopSeams::openDocument(const QString& path, QString* reason) {
    // xdg-open is preferred where it exists, because its exit code and error output give a reason
    // to show; QDesktopServices reports just success or failure.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return Opening::Opened;
        if (reason) *reason = QStringLiteral("Нет программы, которая открывает документы этого типа.");
        return Opening::NoProgram;
    }
    // xdg-open hands the document to the desktop and ends at once, so its exit code tells whether
    // the desktop took it. Where it runs the word processor itself it is still running after the
    // wait; the document is then open, and the process is left to end with the word processor.
    constexpr int kWaitMs = 3000;
    // On the heap and without a parent, because the process may outlive this call. Each way out
    // settles its deletion: at once if it did not start, on its finished signal if it is still
    // running, through the unique_ptr if it has ended.
    auto* process = new QProcess;
    // Only standard output is discarded; standard error stays readable for the reason built below.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(opener, {path});
    if (!process->waitForStarted(kWaitMs)) {
        if (reason)
            *reason = QStringLiteral("Не удалось запустить xdg-open: %1.").arg(process->errorString());
        delete process;
        return Opening::NoProgram;
    }
    if (!process->waitForFinished(kWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Opening::Opened;
    }
    const std::unique_ptr<QProcess> finished(process);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (finished->exitStatus() == QProcess::NormalExit && finished->exitCode() == 0) return Opening::Opened;
    if (reason) {
        *reason = finished->exitStatus() == QProcess::NormalExit
                      ? QStringLiteral("программа xdg-open завершилась с кодом %1").arg(finished->exitCode())
                      : QStringLiteral("программа xdg-open завершилась аварийно");
        const QString said = QString::fromLocal8Bit(finished->readAllStandardError()).trimmed();
        // The first line of the error output is enough for a message box: "a\nb" adds ": a".
        if (!said.isEmpty()) *reason += QStringLiteral(": ") + said.section(u'\n', 0, 0);
    }
    return Opening::Failed;
}

bool DesktopSeams::printWithPreview(QWidget* parent, QPrinter& printer,
                                    const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр печати"));
    preview.resize(parent ? parent->size() * 0.8 : QSize(1000, 750));
    // The preview paints from inside its own event handling, where nothing may throw: the first
    // failure closes it and is raised once it has returned.
    std::exception_ptr failure;
    // The preview asks for painting again whenever its layout changes and once more for the
    // printing itself, so paint must be able to run repeatedly with the same result.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        if (failure) return;
        try {
            paint(*target);
        } catch (...) {
            failure = std::current_exception();
            // Queued, so that the dialog closes after this handler has returned and not in the
            // middle of its own painting.
            QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    const bool printed = preview.exec() == QDialog::Accepted;
    if (failure) std::rethrow_exception(failure);
    return printed;
}

namespace {
// Holds the dialog by value, so destroying the object also takes the dialog off the screen,
// including when the task ends with an exception.
class DialogProgress final : public TaskProgress {
public:
    DialogProgress(QWidget* parent, const QString& label)
        : m_dialog(label, QStringLiteral("Отмена"), 0, 1000, parent) {
        m_dialog.setObjectName(QStringLiteral("ХодЗадачи"));
        // The library is in use: no other window may read or change it meanwhile.
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(400);
        m_dialog.setValue(0);
    }
    bool advance(qint64 done, qint64 total) override {
        // Progress is shown in thousandths, which keeps large 64-bit totals within the dialog's
        // int range: 3 of 8 gives 375. A total of 0 is divided as 1, so 0 of 0 gives 0.
        m_dialog.setValue(int(done * 1000 / std::max<qint64>(total, 1)));
        // The task occupies the GUI thread between calls, so a click on the cancel button takes
        // effect at the next advance; long steps make it wait.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};
} // namespace

std::unique_ptr<TaskProgress> DesktopSeams::startProgress(QWidget* parent, const QString& label) {
    return std::make_unique<DialogProgress>(parent, label);
}

/*
 * Puts the program's messages, questions, file choices, sound and document opening onto the real
 * desktop through Qt. The dialogs are modal: each call returns once the user has answered, and the
 * answer is its result. No state is kept here; the tune's player lives among its owner's children.
 */
#include "app/UiSeams.h"

#include <QAudioOutput>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWidget>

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
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Esc or closing the box counts as No, the only button with a rejecting role, so just an
    // explicit Да gives true.
    return box.exec() == QMessageBox::Yes;
}

QString DesktopSeams::openFileName(QWidget* parent, const FileDialogRequest& r) {
    QString dir = r.folder;
    // Folder "/a" and name "b.csv" give "/a/b.csv": the dialog opens in the folder with that name
    // preselected. Cancelling returns an empty string.
    if (!r.fileName.isEmpty()) dir += u'/' + r.fileName;
    return QFileDialog::getOpenFileName(parent, r.title, dir, r.filter);
}

QString DesktopSeams::saveFileName(QWidget* parent, const FileDialogRequest& r) {
    QString dir = r.folder;
    if (!r.fileName.isEmpty()) dir += u'/' + r.fileName;
    return QFileDialog::getSaveFileName(parent, r.title, dir, r.filter);
}

int DesktopSeams::screenWidth(const QWidget* window) const {
    // A null window falls back to the primary screen; with no screen at all the width is 1280.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1280;
}

void DesktopSeams::playTune(QObject* owner, const QString& path) {
    // Found by object name, so a repeated call reuses the owner's player and replaces its tune
    // instead of playing two at once.
    auto* player = owner->findChild<QMediaPlayer*>(QStringLiteral("MediaPlayer1"));
    if (!player) {
        player = new QMediaPlayer(owner);
        player->setObjectName(QStringLiteral("MediaPlayer1"));
        // Without an audio output Qt 6 plays silently.
        player->setAudioOutput(new QAudioOutput(player));
    }
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

bool DesktopSeams::openDocument(const QString& path, QString* reason) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
    if (reason) *reason = QStringLiteral("Нет программы, которая открывает документы этого типа.");
    return false;
}

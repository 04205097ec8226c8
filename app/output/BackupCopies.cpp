// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/output/BackupCopies.h"

#include "app/seams/UiSeams.h"
#include "app/server/ServerLink.h"
#include "app/window/FormWidgets.h"
#include "app/window/OpenLibrary.h"
#include "app/window/Rooms.h"

#include "db/postgres/PostgresStore.h"
#include "export/BackupCopy.h"
#include "export/BarSteps.h"
#include "export/BitmapExport.h"
#include "base/GrafikiError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>

namespace {
const QString kBackupFolder = QStringLiteral("Backup copies");
// Often enough for the bar to move smoothly, rare enough not to slow the copy.
constexpr qint64 kRepaintIntervalMs = 30;

// The window must outlive a copy that runs inside its handler, so closing waits for the end.
class CloseBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        return true;
    }
};
} // namespace

void BackupCopies::makeCopy() {
    const QString folder = QDir(appDir()).filePath(kBackupFolder);
    if (!QDir().mkpath(folder))
        throw GrafikiError(
            QStringLiteral("Не удалось создать папку \"%1\": на месте её или одной из папок пути стоит "
                           "файл, или запись туда запрещена.")
                .arg(QDir::toNativeSeparators(folder)));
    // A library on a server is copied by the server's own tool, with its date in the name.
    if (libraries().onServer()) return rooms().server->backup(folder);
    const QString source = QDir(appDir()).filePath(GraphDatabase::fileName());
    if (!QFileInfo::exists(source)) {
        seams().showMessage(window(), QStringLiteral("Не найден файл: DB_Grafiki.mdb"));
        return;
    }

    w.ProgressBar1->show();
    try {
        copyWithProgress(source, QDir(folder).filePath(GraphDatabase::fileName()));
    } catch (...) {
        w.ProgressBar1->hide();
        throw;
    }
    // The bar stays full behind the message.
    seams().showMessage(window(), QStringLiteral("Копия файла базы\nскопирована в папку Backup copies."));
    w.ProgressBar1->hide();
    QCoreApplication::processEvents();
}

void BackupCopies::copyWithProgress(const QString& source, const QString& destination) {
    // No write may commit in the middle of the copy.
    GraphDatabase& file = libraries().file;
    const bool holdsDatabase = file.isOpen();
    if (holdsDatabase) file.beginRead();
    // The window keeps repainting between blocks but starts no other command meanwhile. The
    // controls are put out of use one by one, so that the bar itself is not drawn greyed.
    CloseBlocker closeBlocker;
    window()->installEventFilter(&closeBlocker);
    QList<QPointer<QWidget>> idle;
    QList<QWidget*> controls = window()->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls << window()->menuBar() << window()->statusBar();
    for (QWidget* control : controls) {
        if (control == w.ProgressBar1 || !control->isEnabled()) continue;
        control->setEnabled(false);
        idle << control;
    }
    const auto restore = qScopeGuard([&] {
        for (const QPointer<QWidget>& control : idle)
            if (control) control->setEnabled(true);
        window()->removeEventFilter(&closeBlocker);
        if (holdsDatabase) file.endRead();
    });

    w.ProgressBar1->setRange(0, 0);
    w.ProgressBar1->setValue(0);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    copyFileWithProgress(source, destination, [&](qint64 done, qint64 total) {
        const BarSteps steps = barSteps(done, total);
        w.ProgressBar1->setRange(0, steps.maximum);
        w.ProgressBar1->setValue(steps.value);
        if (sinceRepaint.elapsed() >= kRepaintIntervalMs) {
            QCoreApplication::processEvents();
            sinceRepaint.restart();
        }
    });
}

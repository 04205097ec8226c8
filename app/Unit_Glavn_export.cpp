#include "app/Unit_Glavn.h"

#include "db/PostgresStore.h"
#include "export/BackupCopy.h"
#include "export/BarSteps.h"
#include "export/BitmapExport.h"
#include "model/GrafikiError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>

namespace {
const QString kBackupFolder = QStringLiteral("Backup copies");
// Often enough for the bar to move smoothly, rare enough not to slow the copy.
constexpr qint64 kRepaintIntervalMs = 30;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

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

void TForm_Glavn::connectExportHandlers() {
    bind(СохрВBMP, &QAction::triggered, &TForm_Glavn::СохрВBMPClick);
    bind(СохрКопиюБазы, &QAction::triggered, &TForm_Glavn::СохрКопиюБазыClick);
}

void TForm_Glavn::СохрВBMPClick() {
    const QString chosen = seams().saveFileName(this, SaveDialog1->request);
    if (chosen.isEmpty()) return;
    const QString name = bitmapFileName(chosen);
    // Changes queued for the next repaint belong to the chart as shown.
    Chart1->replot(QCustomPlot::rpImmediateRefresh);
    saveBitmap(Chart1->grab(), name);
    seams().showMessage(this, QStringLiteral("Файл: \"%1\" сохранён.").arg(native(name)));
}

void TForm_Glavn::СохрКопиюБазыClick() {
    const QString folder = QDir(App_Dir).filePath(kBackupFolder);
    if (!QDir().mkpath(folder))
        throw GrafikiError(
            QStringLiteral("Не удалось создать папку \"%1\": на месте её или одной из папок пути стоит "
                           "файл, или запись туда запрещена.")
                .arg(native(folder)));
    // A library on a server is copied by the server's own tool, with its date in the name.
    if (m_server && m_server->isOpen()) return backupServer(folder);
    const QString source = QDir(App_Dir).filePath(GraphDatabase::fileName());
    if (!QFileInfo::exists(source)) {
        seams().showMessage(this, QStringLiteral("Не найден файл: DB_Grafiki.mdb"));
        return;
    }

    ProgressBar1->show();
    try {
        CopyFileWithProgressBar1(source, QDir(folder).filePath(GraphDatabase::fileName()));
    } catch (...) {
        ProgressBar1->hide();
        throw;
    }
    // The bar stays full behind the message.
    seams().showMessage(this, QStringLiteral("Копия файла базы\nскопирована в папку Backup copies."));
    ProgressBar1->hide();
    QCoreApplication::processEvents();
}

void TForm_Glavn::CopyFileWithProgressBar1(const QString& Source, const QString& Destination) {
    // No write may commit in the middle of the copy.
    const bool holdsDatabase = m_database.isOpen();
    if (holdsDatabase) m_database.beginRead();
    // The window keeps repainting between blocks but starts no other command meanwhile. The
    // controls are put out of use one by one, so that the bar itself is not drawn greyed.
    CloseBlocker closeBlocker;
    installEventFilter(&closeBlocker);
    QList<QPointer<QWidget>> idle;
    QList<QWidget*> controls = centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls << menuBar() << statusBar();
    for (QWidget* w : controls) {
        if (w == ProgressBar1 || !w->isEnabled()) continue;
        w->setEnabled(false);
        idle << w;
    }
    const auto restore = qScopeGuard([&] {
        for (const QPointer<QWidget>& w : idle)
            if (w) w->setEnabled(true);
        removeEventFilter(&closeBlocker);
        if (holdsDatabase) m_database.endRead();
    });

    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    copyFileWithProgress(Source, Destination, [&](qint64 done, qint64 total) {
        const BarSteps steps = barSteps(done, total);
        ProgressBar1->setRange(0, steps.maximum);
        ProgressBar1->setValue(steps.value);
        if (sinceRepaint.elapsed() >= kRepaintIntervalMs) {
            QCoreApplication::processEvents();
            sinceRepaint.restart();
        }
    });
}

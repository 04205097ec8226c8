// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/library/ThumbnailMaker.h"

#include "export/Thumbnail.h"
#include "base/GrafikiError.h"

#include <QAtomicInteger>
#include <QBuffer>
#include <QThread>

#include <memory>

// Lives on the maker's thread; the database connection it opens belongs to that thread.
class ThumbnailWorker : public QObject {
public:
    explicit ThumbnailWorker(GraphStore::Opener opener) : m_opener(std::move(opener)) {}

    QImage make(qint64 id, int kind) {
        if (stopping.loadRelaxed()) return {};
        try {
            if (!m_store) {
                static QAtomicInteger<int> serial;
                m_store = m_opener(QStringLiteral("Эскизы-%1").arg(serial.fetchAndAddRelaxed(1)));
            }
            QImage image;
            const QByteArray stored = m_store->thumbnail(id);
            // A damaged picture is drawn again and replaces the stored one.
            if (!stored.isEmpty() && image.loadFromData(stored, "PNG") &&
                image.size() == ThumbnailMaker::imageSize())
                return image;
            image = drawThumbnail(m_store->loadPoints(kind, id), ThumbnailMaker::imageSize());
            QByteArray png;
            QBuffer buffer(&png);
            if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
                // A file that cannot be written to still shows the picture, only not cached.
                try {
                    m_store->storeThumbnail(id, png);
                } catch (const GrafikiError&) {
                }
            }
            return image;
        } catch (const GrafikiError&) {
            return {};
        }
    }

    void close() { m_store.reset(); }

    // Requests still queued when the file is to be closed are dropped unanswered.
    QAtomicInteger<int> stopping{0};

private:
    GraphStore::Opener m_opener;
    std::unique_ptr<GraphStore> m_store;
};

ThumbnailMaker::ThumbnailMaker(GraphStore::Opener opener, QObject* parent)
    : QObject(parent), m_thread(new QThread(this)), m_worker(new ThumbnailWorker(std::move(opener))) {
    m_thread->setObjectName(QStringLiteral("Эскизы"));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
}

ThumbnailMaker::~ThumbnailMaker() {
    stop();
    delete m_worker;
}

void ThumbnailMaker::request(qint64 id, int kind) {
    if (!m_thread->isRunning()) return;
    QMetaObject::invokeMethod(m_worker, [this, id, kind] {
        const QImage image = m_worker->make(id, kind);
        // Queued back to the maker's own thread.
        QMetaObject::invokeMethod(
            this, [this, id, image] { emit made(id, image); }, Qt::QueuedConnection);
    });
}

void ThumbnailMaker::stop() {
    if (!m_thread->isRunning()) return;
    m_worker->stopping.storeRelaxed(1);
    // The connection is closed on the thread that opened it, after what is queued ahead of it.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

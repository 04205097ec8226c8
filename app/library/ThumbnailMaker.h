// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/GraphStore.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QThread;
class ThumbnailWorker;

// Makes the library's thumbnails on a thread of its own, so that drawing a million-point curve
// never holds up the window. A thumbnail cached in the file is used when it decodes; otherwise the
// curve is read, drawn and the picture stored for the next time. Results come back to the thread
// that made the maker through made().
class ThumbnailMaker : public QObject {
    Q_OBJECT

public:
    static QSize imageSize() { return {160, 112}; }

    // opener: the library the window shows; the thread opens it on a connection of its own.
    explicit ThumbnailMaker(GraphStore::Opener opener, QObject* parent = nullptr);
    ~ThumbnailMaker() override;

    void request(qint64 id, int kind);
    // Waits until every request made so far is answered or dropped; for closing the file.
    void stop();

signals:
    // A null image when the graph could not be read.
    void made(qint64 id, const QImage& image);

private:
    QThread* m_thread = nullptr;
    ThumbnailWorker* m_worker = nullptr;
};

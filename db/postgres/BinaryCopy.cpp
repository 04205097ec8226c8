// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/postgres/ServerSession.h"

#include "db/LibraryRules.h"
#include "model/CurveBreak.h"

#include <QtEndian>

#include <cstring>
#include <optional>

// Point rows travel both ways as binary COPY.
namespace {
using postgres::Result;
using postgres::retrying;
using postgres::Transaction;

// Streams a graph's points to and from the server through libpq, packing and unpacking the rows by
// hand. copyPoints starts no transaction and relies on its caller's, while loadPoints opens and
// commits its own. Both pass progress calls through a local reported(), which ends the running
// COPY before GraphCancelled travels on, because the connection takes no other command until then.
// For the same reason results are read until libpq returns null.
const QString kLoadFailed = libraryRules::loadFailedText();

// The binary COPY format: big-endian fields after a fixed header.
constexpr char kCopySignature[] = "PGCOPY\n\377\r\n";
// Ten characters and the literal's closing zero byte, which belongs to the signature; strlen would
// miss it.
constexpr int kCopySignatureSize = 11;

// Callers name T explicitly, since it sets how many bytes go out: put<qint16> of -1 writes two
// bytes, put<qint32> four.
template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// A field is its length, then its data: 1.0 becomes 00 00 00 08 3F F0 00 00 00 00 00 00.
void putDouble(QByteArray& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<qint32>(out, 8);
    put<quint64>(out, bits);
}

// Ends a COPY FROM STDIN with an error, so that the server drops what it has been sent.
void endCopyIn(PGconn* conn) {
    if (PQputCopyEnd(conn, "cancelled") != 1) return;
    while (Result r{PQgetResult(conn)}) {
    }
}

// Ends a COPY TO STDOUT early: the server is asked to stop, and what it sent meanwhile is dropped.
void endCopyOut(PGconn* conn) {
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
    char* buffer = nullptr;
    // Rows already on their way still arrive after the cancel request; each buffer is libpq's and
    // is freed with PQfreemem.
    while (PQgetCopyData(conn, &buffer, 0) > 0)
        PQfreemem(buffer);
    while (Result r{PQgetResult(conn)}) {
    }
}
} // namespace

void PostgresStore::copyPoints(Session& s, const QString& table, qint64 id,
                               std::span<const StoredPoint> points, const QString& action,
                               const Progress& progress) {
    // An empty graph sends no COPY and makes no progress call here.
    if (points.empty()) return;
    s.exec(QStringLiteral("COPY %1 (IDD, Koordin_X, Koordin_Y, Cvet) FROM STDIN (FORMAT binary)").arg(table),
           {}, action, PGRES_COPY_IN);
    // Sent in blocks, so memory stays small for any number of points.
    constexpr int kBlock = 1 << 20;
    QByteArray block;
    // A row takes at most 46 bytes and a block is sent once it reaches kBlock, so 64 spare bytes
    // hold the row that crosses the limit.
    block.reserve(kBlock + 64);
    block.append(kCopySignature, kCopySignatureSize);
    // The flags and the length of the header extension, both zero, complete a header of 19 bytes.
    put<qint32>(block, 0);
    put<qint32>(block, 0);
    const auto send = [&] {
        if (PQputCopyData(s.conn(), block.constData(), int(block.size())) != 1) s.failed(action, nullptr);
        block.clear();
    };
    // A stop ends the copy with an error, so the server drops the rows sent; the transaction
    // is rolled back after.
    const auto reported = [&](auto f) {
        try {
            f();
        } catch (const GraphCancelled&) {
            endCopyIn(s.conn());
            throw;
        }
    };
    // The constructor already reports 0 and may throw GraphCancelled, so the object is built
    // inside reported(); optional lets it outlive that call.
    std::optional<ProgressReport> report;
    reported([&] { report.emplace(progress, qint64(points.size())); });
    for (const StoredPoint& p : points) {
        put<qint16>(block, 4);
        put<qint32>(block, 8);
        put<qint64>(block, id);
        putDouble(block, p.Koordin_X);
        // A break is stored as NULL: length -1 with no data after it. loadPoints turns it back
        // into kBreakY.
        if (isBreak(p))
            put<qint32>(block, -1);
        else
            putDouble(block, p.Koordin_Y);
        put<qint32>(block, 4);
        put<qint32>(block, p.Cvet);
        if (block.size() >= kBlock) send();
        reported([&] { report->step(); });
    }
    // The last report comes before the trailer, while a stop can still make the server drop the
    // rows.
    reported([&] { report->finish(); });
    // A field count of -1 is the trailer that closes the binary data.
    put<qint16>(block, -1);
    send();
    if (PQputCopyEnd(s.conn(), nullptr) != 1) s.failed(action, nullptr);
    // PQputCopyEnd only hands over the end of the data; whether the server took the rows is known
    // from this result.
    Result done(PQgetResult(s.conn()));
    if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) s.failed(action, done.get());
    while (Result more{PQgetResult(s.conn())}) {
    }
}

std::vector<StoredPoint> PostgresStore::loadPoints(int kind, qint64 masterId,
                                                   const Progress& progress) const {
    const QString table = pointTable(kind);
    auto drop = [this] { m_session.reset(); };
    const Busy busy(*this);
    return retrying(drop, [&] {
        Session& s = session();
        Transaction tx(s.conn());
        s.exec(QStringLiteral("BEGIN"), {}, kLoadFailed);
        tx.begun();
        // The total only for a progress to show; counted in the transaction the points are read in.
        qint64 total = 0;
        if (progress) {
            Result r = s.query(QStringLiteral("SELECT count(*) FROM %1 WHERE IDD = $1::bigint").arg(table),
                               {masterId}, kLoadFailed);
            total = QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
        }
        // COPY takes no parameters; the graph's ID reaches it as a setting of this transaction.
        s.query(QStringLiteral("SELECT set_config('grafiki.idd', $1, true)"), {QString::number(masterId)},
                kLoadFailed);
        s.exec(QStringLiteral("COPY (SELECT Koordin_X, Koordin_Y, Cvet FROM %1 WHERE IDD = "
                              "current_setting('grafiki.idd')::bigint ORDER BY ID) TO STDOUT (FORMAT binary)")
                   .arg(table),
               {}, kLoadFailed, PGRES_COPY_OUT);
        // The vector and the report are made inside the lambda, so another run of it starts with
        // no points from an earlier one.
        std::vector<StoredPoint> out;
        out.reserve(std::size_t(total));
        std::optional<ProgressReport> report;
        const auto reported = [&](auto f) {
            try {
                f();
            } catch (const GraphCancelled&) {
                endCopyOut(s.conn());
                throw;
            }
        };
        reported([&] { report.emplace(progress, total); });
        bool header = false;
        const auto malformed = [&] {
            throw GrafikiError(kLoadFailed + QStringLiteral("сервер прислал точки в неожиданном виде."));
        };
        char* buffer = nullptr;
        int size;
        while ((size = PQgetCopyData(s.conn(), &buffer, 0)) > 0) {
            // Frees the buffer on every way out of the loop body, the throws of malformed() and of
            // a cancel included.
            const std::unique_ptr<char, decltype(&PQfreemem)> owned(buffer, &PQfreemem);
            const char* at = buffer;
            const char* end = buffer + size;
            const auto need = [&](int n) {
                if (end - at < n) malformed();
            };
            if (!header) {
                // The signature, flags and extension length must all be there before they are
                // read; the flags are skipped unread.
                need(kCopySignatureSize + 8);
                if (std::memcmp(at, kCopySignature, kCopySignatureSize) != 0) malformed();
                at += kCopySignatureSize + 4;
                const qint32 extension = qFromBigEndian<qint32>(at);
                at += 4;
                if (extension < 0 || end - at < extension) malformed();
                at += extension;
                header = true;
            }
            // Runs zero times for a buffer that holds the header alone, and takes several rows
            // when one buffer brings them.
            while (at < end) {
                need(2);
                const qint16 fields = qFromBigEndian<qint16>(at);
                at += 2;
                if (fields == -1) break;
                if (fields != 3) malformed();
                double xy[2];
                for (double& v : xy) {
                    need(4);
                    const qint32 length = qFromBigEndian<qint32>(at);
                    at += 4;
                    if (length == -1) {
                        v = kBreakY;
                        continue;
                    }
                    if (length != 8) malformed();
                    need(8);
                    const quint64 bits = qFromBigEndian<quint64>(at);
                    std::memcpy(&v, &bits, sizeof v);
                    at += 8;
                }
                // Length and colour are checked together: four bytes each.
                need(8);
                if (qFromBigEndian<qint32>(at) != 4) malformed();
                const qint32 colour = qFromBigEndian<qint32>(at + 4);
                at += 8;
                out.push_back({xy[0], xy[1], colour});
                reported([&] { report->step(); });
            }
        }
        // -1 ends the data normally and -2 reports an error; the result read next can still carry
        // a failure from the server.
        if (size == -2) s.failed(kLoadFailed, nullptr);
        Result done(PQgetResult(s.conn()));
        if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) s.failed(kLoadFailed, done.get());
        while (Result more{PQgetResult(s.conn())}) {
        }
        s.exec(QStringLiteral("COMMIT"), {}, kLoadFailed);
        tx.committed();
        // The COPY is over and committed here, so a stop needs no endCopyOut; it only discards the
        // points read.
        report->finish();
        return out;
    });
}

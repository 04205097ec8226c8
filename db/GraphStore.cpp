// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/GraphStore.h"

#include "model/GraphSlot.h"

#include <QDateTime>
#include <QUuid>

// Holds what the stores share: the texts of refusals, the forms of identifiers and times, the
// point table of a kind, and the progress step that turns a caller's false into GraphCancelled.
QString graphChangedText() {
    return QStringLiteral("График изменён другим пользователем. Загрузите его заново, чтобы увидеть "
                          "эти изменения, и повторите команду.");
}

QString graphCancelledText() {
    return QStringLiteral("Отменено: ничего не записано и не загружено.");
}

QString newGraphUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString changedNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString GraphStore::pointTable(int kind) {
    if (!knownKind(kind)) throw GrafikiError(QStringLiteral("Неизвестный вид графика: %1.").arg(kind));
    return QString::fromLatin1(slotTraits(slotOfKind(kind)).pointTable);
}

void ProgressReport::report(qint64 done) {
    // Without a function m_next stays -1, which the count in step() never reaches.
    if (!m_progress) return;
    // After report(0) the next call comes at 16384.
    m_last = done;
    m_next = done + GraphStore::kProgressStep;
    if (!m_progress(done, m_total)) throw GraphCancelled(graphCancelledText());
}

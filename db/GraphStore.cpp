#include "db/GraphStore.h"

#include <QDateTime>
#include <QUuid>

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
    switch (kind) {
    case 1:
        return QStringLiteral("Tab_DB_Grafiki_1");
    case 2:
        return QStringLiteral("Tab_DB_Grafiki_2");
    case 3:
        return QStringLiteral("Tab_DB_Grafiki_Formula");
    default:
        throw GrafikiError(QStringLiteral("Неизвестный вид графика: %1.").arg(kind));
    }
}

void ProgressReport::report(qint64 done) {
    if (!m_progress) return;
    m_last = done;
    m_next = done + GraphStore::kProgressStep;
    if (!m_progress(done, m_total)) throw GraphCancelled(graphCancelledText());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/LibraryRules.h"

#include "base/GrafikiError.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <cmath>
#include <iterator>
#include <vector>

namespace {
// Longer first lines are cut: the list shows one line of its column's width.
constexpr int kFirstLineLength = 200;
} // namespace

namespace libraryRules {

QString foldText(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toLower().replace(u'ё', u'е');
}

QString firstLine(const QString& description) {
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    // The first line with text: a description may begin with an empty line.
    QString line;
    for (const QString& l : description.split(lineEnd, Qt::SkipEmptyParts))
        if (!(line = l.trimmed()).isEmpty()) break;
    if (line.size() > kFirstLineLength) line = line.left(kFirstLineLength - 1) + u'…';
    return line;
}

QString dateKey(const QString& date) {
    const QString trimmed = date.trimmed();
    if (trimmed.isEmpty()) return {};
    // The window writes the date in the locale's short date and long time formats; files move
    // between machines, so the usual locales are tried, and a date without its time is kept too.
    // Dates and times apart: a QDateTime in local time asks the system's time zone every time,
    // and an upgrade reads every graph's date.
    const auto key = [](QDate day, QTime time) {
        return day.toString(Qt::ISODate) + u'T' + time.toString(QStringLiteral("HH:mm:ss"));
    };
    const QString datePart = trimmed.section(u' ', 0, 0);
    const QString timePart = trimmed.section(u' ', 1);
    // The Russian form first, the usual one.
    const QDate russianDay = QDate::fromString(datePart, QStringLiteral("dd.MM.yyyy"));
    const QTime russianTime = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
    if (russianDay.isValid() && russianTime.isValid()) return key(russianDay, russianTime);
    static const QLocale others[] = {QLocale(QLocale::Russian, QLocale::Russia), QLocale::system(),
                                     QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)};
    std::vector<QLocale> locales = {QLocale()};
    locales.insert(locales.end(), std::begin(others), std::end(others));
    for (const QLocale& locale : locales) {
        QDate day;
        for (const QString& format : {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yyyy"),
                                      QStringLiteral("dd.MM.yy"), QStringLiteral("yyyy-MM-dd")}) {
            day = locale.toDate(datePart, format);
            if (day.isValid()) break;
        }
        if (!day.isValid()) continue;
        // Two-digit years read as 19xx; the program is younger than that.
        if (day.year() < 1970) day = day.addYears(100);
        QTime time(0, 0);
        if (!timePart.isEmpty()) {
            QString longFormat = locale.timeFormat(QLocale::LongFormat);
            longFormat.remove(QLatin1Char('t'));
            for (const QString& format : {longFormat.trimmed(), locale.timeFormat(QLocale::ShortFormat),
                                          QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
                const QTime t = locale.toTime(timePart, format);
                if (t.isValid()) {
                    time = t;
                    break;
                }
            }
        }
        return key(day, time);
    }
    return {};
}

QString orderBy(const LibraryQuery& query, const QString& textCollation) {
    QString key;
    switch (query.sort) {
    case LibrarySort::Name:
        key = QStringLiteral("b.Imya_Klyuch") + textCollation;
        break;
    case LibrarySort::Kind:
        key = QStringLiteral("b.Vid");
        break;
    case LibrarySort::Date:
        key = QStringLiteral("b.Data_Klyuch") + textCollation;
        break;
    case LibrarySort::Description:
        key = QStringLiteral("b.Stroka_Klyuch") + textCollation;
        break;
    case LibrarySort::Points:
        key = QStringLiteral("b.Tochek");
        break;
    case LibrarySort::Changed:
        key = QStringLiteral("b.Izmenen");
        break;
    }
    // The ID keeps rows of equal keys in the order they were saved, so pages never overlap.
    const QString direction = query.descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral(" ORDER BY %1%2, b.ID%2").arg(key, direction);
}

QStringList searchWords(const QString& text) {
    // Every run of letters and digits is a word, as the index's tokenizer splits the texts.
    static const QRegularExpression notWord(QStringLiteral("[^\\p{L}\\p{N}\\p{M}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    if (text.isEmpty()) return words;
    QSet<QString> seen;
    for (const QString& word : foldText(text).split(notWord, Qt::SkipEmptyParts)) {
        if (seen.contains(word)) continue;
        seen.insert(word);
        words << word;
    }
    return words;
}

void checkNewName(const QString& name) {
    if (name.trimmed().isEmpty())
        throw GrafikiError(renameFailedText() + QStringLiteral("название не может быть пустым."));
    if (name.size() > kMaxNameLength)
        throw GrafikiError(
            renameFailedText() +
            QStringLiteral("название длиннее %1 знаков (в нём %2).").arg(kMaxNameLength).arg(name.size()));
}

void refuseNonFinite(std::span<const StoredPoint> points, const QString& action) {
    for (const StoredPoint& p : points)
        if (!std::isfinite(p.Koordin_X) || std::isinf(p.Koordin_Y))
            throw GrafikiError(action + QStringLiteral("у точки графика нет числового значения координаты."));
}

QString namesFailedText() {
    return QStringLiteral("Не удалось прочитать список сохранённых графиков: ");
}

QString libraryFailedText() {
    return QStringLiteral("Не удалось прочитать библиотеку графиков: ");
}

QString loadFailedText() {
    return QStringLiteral("График не загружен: ");
}

QString deleteFailedText() {
    return QStringLiteral("График не удалён: ");
}

QString renameFailedText() {
    return QStringLiteral("График не переименован: ");
}

QString describeFailedText() {
    return QStringLiteral("Описание графика не изменено: ");
}

QString duplicateFailedText() {
    return QStringLiteral("Копия графика не сделана: ");
}

QString thumbnailFailedText() {
    return QStringLiteral("Миниатюра графика не сохранена: ");
}

QString goneText() {
    return QStringLiteral("этого графика уже нет в базе данных: его удалили из другого окна или "
                          "другой программой.");
}

QString unsupportedDriverText() {
    return QStringLiteral("драйвер базы данных не поддерживается.");
}

} // namespace libraryRules

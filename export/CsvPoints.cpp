// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/CsvPoints.h"

#include "model/CurveBreak.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The shortest text that reads back as the same double, with the given decimal mark.
template <class Out> void appendNumber(Out& out, double value, char decimal) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    Q_UNUSED(ec); // 40 characters hold any double
    for (char* p = buf; p != end; ++p)
        if (*p == '.') *p = decimal;
    out.append(buf, qsizetype(end - buf));
}

void appendColor(QByteArray& out, qint32 color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char buf[9] = {'#'};
    const auto c = quint32(color);
    for (int i = 0; i < 8; ++i)
        buf[1 + i] = kHex[(c >> (28 - 4 * i)) & 0xF];
    out.append(buf, 9);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a space that may group thousands at p: an ASCII space, a no-break space or a
// narrow no-break space (as spreadsheets and the Russian locale write them); 0 for none.
int groupingSpaceAt(std::string_view s, std::size_t p) {
    if (s[p] == ' ') return 1;
    if (s.substr(p, 2) == "\xC2\xA0") return 2;
    if (s.substr(p, 3) == "\xE2\x80\xAF") return 3;
    return 0;
}

std::string_view trimmed(std::string_view s) {
    for (;;) {
        if (s.empty()) return s;
        if (s.front() == ' ' || s.front() == '\t' || s.front() == '\r') {
            s.remove_prefix(1);
        } else if (s.back() == ' ' || s.back() == '\t' || s.back() == '\r') {
            s.remove_suffix(1);
        } else if (const int n = groupingSpaceAt(s, 0); n > 1) {
            s.remove_prefix(std::size_t(n));
        } else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") {
            s.remove_suffix(2);
        } else if (s.size() >= 3 && s.substr(s.size() - 3) == "\xE2\x80\xAF") {
            s.remove_suffix(3);
        } else {
            return s;
        }
    }
}

enum class NumberFault { None, Empty, NotANumber, NotFinite, OutOfRange };

// A number as spreadsheets write it: either decimal mark, spaces grouping thousands, a leading
// plus, an exponent.
NumberFault parseNumber(std::string_view field, double& value) {
    const std::string_view s = trimmed(field);
    if (s.empty()) return NumberFault::Empty;
    char buf[128];
    std::size_t n = 0;
    std::size_t p = 0;
    if (s[0] == '+') p = 1;
    bool mark = false, exponent = false;
    while (p < s.size()) {
        if (n + 1 >= sizeof buf) return NumberFault::NotANumber;
        const char c = s[p];
        if ((c == ' ' || c == '\xC2' || c == '\xE2') && groupingSpaceAt(s, p)) {
            const int space = groupingSpaceAt(s, p);
            // Only between a digit and three more ahead of the decimal mark or the end.
            const std::size_t next = p + std::size_t(space);
            const bool group = n > 0 && isDigit(buf[n - 1]) && !mark && !exponent && next + 3 <= s.size() &&
                               isDigit(s[next]) && isDigit(s[next + 1]) && isDigit(s[next + 2]) &&
                               (next + 3 == s.size() || !isDigit(s[next + 3]));
            if (!group) return NumberFault::NotANumber;
            p = next;
            continue;
        }
        if (c == ',' || c == '.') {
            if (mark || exponent) return NumberFault::NotANumber;
            mark = true;
            buf[n++] = '.';
        } else {
            if (c == 'e' || c == 'E') exponent = true;
            buf[n++] = c;
        }
        ++p;
    }
    const auto [end, ec] = std::from_chars(buf, buf + n, value, std::chars_format::general);
    if (end != buf + n) return NumberFault::NotANumber;
    if (ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
    if (ec != std::errc()) return NumberFault::NotANumber;
    if (!std::isfinite(value)) return NumberFault::NotFinite;
    return NumberFault::None;
}

std::optional<qint32> parseColor(std::string_view field) {
    const std::string_view s = trimmed(field);
    if ((s.size() != 9 && s.size() != 7) || s[0] != '#') return std::nullopt;
    quint32 c = 0;
    const auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), c, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (s.size() == 7) c |= 0xFF000000u;
    return qint32(c);
}

QString shown(std::string_view field) {
    QString text = QString::fromUtf8(trimmed(field).data(), qsizetype(trimmed(field).size()));
    if (text.size() > 40) text = text.left(40) + QStringLiteral("…");
    return text;
}

// Which character separates the fields: a tab where one stands outside quotes in the first
// lines, else a semicolon, else a comma; none for a single column.
char findSeparator(std::string_view text) {
    bool tab = false, semicolon = false, comma = false, quoted = false;
    int lines = 0;
    for (std::size_t p = 0; p < text.size() && p < (1u << 16) && lines < 20; ++p) {
        const char c = text[p];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        tab |= c == '\t';
        semicolon |= c == ';';
        comma |= c == ',';
        lines += c == '\n';
    }
    return tab ? '\t' : semicolon ? ';' : comma ? ',' : '\0';
}

// Splits the text into records of fields; a quoted field may hold separators, line breaks and
// doubled quotes.
class Records {
public:
    Records(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    // The next record's fields; false at the end of the text.
    bool next(std::vector<std::string_view>& fields) {
        fields.clear();
        if (m_p >= m_text.size()) return false;
        m_line = m_nextLine;
        for (;;) {
            fields.push_back(field());
            if (m_p >= m_text.size()) break;
            const char c = m_text[m_p++];
            if (c == '\n') {
                ++m_nextLine;
                break;
            }
            // c is the separator: a field follows, even an empty one at the line's end.
            if (m_p >= m_text.size()) {
                fields.emplace_back();
                break;
            }
        }
        return true;
    }
    // The line the last record started on, from 1.
    qint64 line() const { return m_line; }
    std::size_t position() const { return m_p; }

private:
    std::string_view field() {
        std::size_t p = m_p;
        while (p < m_text.size() && (m_text[p] == ' ' || (m_text[p] == '\t' && m_separator != '\t')))
            ++p;
        if (p < m_text.size() && m_text[p] == '"') {
            const std::size_t start = ++p;
            while (p < m_text.size()) {
                if (m_text[p] == '"') {
                    if (p + 1 < m_text.size() && m_text[p + 1] == '"') {
                        p += 2;
                        continue;
                    }
                    break;
                }
                if (m_text[p] == '\n') ++m_nextLine;
                ++p;
            }
            const std::string_view inside = m_text.substr(start, p - start);
            if (p < m_text.size()) ++p; // the closing quote
            // Whatever stands between the closing quote and the separator is dropped.
            while (p < m_text.size() && m_text[p] != m_separator && m_text[p] != '\n')
                ++p;
            m_p = p;
            return inside;
        }
        const std::size_t start = m_p;
        while (p < m_text.size() && m_text[p] != m_separator && m_text[p] != '\n')
            ++p;
        m_p = p;
        return m_text.substr(start, p - start);
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_p = 0;
    qint64 m_line = 1;
    qint64 m_nextLine = 1;
};

bool blank(const std::vector<std::string_view>& fields) {
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return trimmed(f).empty(); });
}

QString numberError(NumberFault fault, qint64 line, int column, std::string_view field) {
    const QString where = QStringLiteral("Строка %1, столбец %2: ").arg(line).arg(column);
    switch (fault) {
    case NumberFault::Empty:
        return where + QStringLiteral("ожидалось число, найдено пустое поле");
    case NumberFault::NotFinite:
        return where + QStringLiteral("ожидалось конечное число, найдено «%1»").arg(shown(field));
    case NumberFault::OutOfRange:
        return where +
               QStringLiteral("число «%1» вне пределов, которые может хранить программа").arg(shown(field));
    default:
        return where + QStringLiteral("ожидалось число, найдено «%1»").arg(shown(field));
    }
}

} // namespace

QByteArray writePointsCsv(std::span<const StoredPoint> points, const CsvDialect& dialect) {
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 48 + 32);
    out.append(kBom.data(), qsizetype(kBom.size()));
    const char sep = dialect.separator;
    out.append("X").append(sep).append("Y").append(sep).append(QStringLiteral("Цвет").toUtf8());
    out.append("\r\n");
    for (const StoredPoint& p : points) {
        appendNumber(out, p.Koordin_X, dialect.decimal);
        out.append(sep);
        // A break's Y is an empty field, as a spreadsheet leaves a cell it cannot work out.
        if (!isBreak(p)) appendNumber(out, p.Koordin_Y, dialect.decimal);
        out.append(sep);
        appendColor(out, p.Cvet);
        out.append("\r\n");
    }
    return out;
}

QString pointsAsText(std::span<const StoredPoint> points, QChar decimal) {
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 40);
    const char mark = decimal == QLatin1Char(',') ? ',' : '.';
    for (const StoredPoint& p : points) {
        appendNumber(out, p.Koordin_X, mark);
        out.append('\t');
        if (!isBreak(p)) appendNumber(out, p.Koordin_Y, mark);
        out.append('\n');
    }
    return QString::fromLatin1(out);
}

namespace {

// make turns X, Y and the colour read (none when there is no readable one) into a Point.
template <class Point, class Make>
CsvRead<Point> readCsv(QByteArrayView bytes, const std::function<bool(qint64, qint64)>& progress, Make make) {
    CsvRead<Point> result;
    std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    if (text.find('\0') != std::string_view::npos) {
        result.error = QStringLiteral("Файл не похож на текст с точками (CSV): в нём есть двоичные данные.");
        return result;
    }
    const char separator = findSeparator(text);
    Records records(text, separator);
    std::vector<std::string_view> fields;
    // Room for one point a line, exactly: a guess far too large would take fresh memory from the
    // system on every import, and filling it in costs more than this count.
    result.points.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    bool first = true, header = false;
    qint64 badColorLine = 0;
    std::string_view badColor;
    bool moreColumns = false;
    qint64 sinceProgress = 0;
    while (records.next(fields)) {
        if (blank(fields)) continue;
        if (progress && ++sinceProgress == 65536) {
            sinceProgress = 0;
            if (!progress(qint64(records.position()), qint64(text.size()))) {
                result.points = {};
                result.cancelled = true;
                return result;
            }
        }
        double x = 0.0, y = 0.0;
        std::optional<qint32> color;
        const NumberFault xFault = parseNumber(fields[0], x);
        if (first) {
            first = false;
            // A first line that does not start with a number names the columns; one that
            // starts empty does when what follows is no number either.
            double second = 0.0;
            if (xFault == NumberFault::NotANumber ||
                (xFault == NumberFault::Empty &&
                 (fields.size() < 2 || parseNumber(fields[1], second) != NumberFault::None))) {
                header = true;
                continue;
            }
        }
        const auto fail = [&](QString error) {
            result.points = {};
            result.error = std::move(error);
            return result;
        };
        if (xFault != NumberFault::None) return fail(numberError(xFault, records.line(), 1, fields[0]));
        if (fields.size() < 2)
            return fail(QStringLiteral("Строка %1, столбец 2: ожидалось число, а в строке один столбец")
                            .arg(records.line()));
        // An empty Y is a break in the curve; an empty X stays an error.
        if (const NumberFault f = parseNumber(fields[1], y); f == NumberFault::Empty)
            y = kBreakY;
        else if (f != NumberFault::None)
            return fail(numberError(f, records.line(), 2, fields[1]));
        if (fields.size() >= 3) {
            color = parseColor(fields[2]);
            if (!color && !badColorLine && !trimmed(fields[2]).empty()) {
                badColorLine = records.line();
                badColor = fields[2];
            }
            moreColumns |= fields.size() > 3;
        }
        result.points.push_back(make(x, y, color));
    }
    if (result.points.empty()) {
        result.error = header ? QStringLiteral("В файле нет точек: в нём только строка заголовка.")
                              : QStringLiteral("Файл пуст: в нём нет ни одной точки.");
        return result;
    }
    QStringList notes;
    if (badColorLine)
        notes << QStringLiteral("Цвет в третьем столбце прочитан не везде (строка %1: «%2»); "
                                "такие точки получат текущий цвет.")
                     .arg(badColorLine)
                     .arg(shown(badColor));
    if (moreColumns) notes << QStringLiteral("Взяты первые три столбца (X, Y и цвет); остальные пропущены.");
    result.note = notes.join(QLatin1Char(' '));
    if (progress) progress(qint64(text.size()), qint64(text.size()));
    return result;
}

} // namespace

CsvReadResult readPointsCsv(QByteArrayView text, const std::function<bool(qint64, qint64)>& progress) {
    return readCsv<CsvPoint>(text, progress, [](double x, double y, std::optional<qint32> color) {
        return CsvPoint{x, y, color};
    });
}

CsvRead<StoredPoint> readGraphPointsCsv(QByteArrayView text, qint32 missingColor,
                                        const std::function<bool(qint64, qint64)>& progress) {
    return readCsv<StoredPoint>(text, progress,
                                [missingColor](double x, double y, std::optional<qint32> color) {
                                    return StoredPoint{x, y, color.value_or(missingColor)};
                                });
}

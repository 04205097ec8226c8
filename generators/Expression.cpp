// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/Expression.h"

#include <QStringList>

#include <muParserBase.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace expr {

namespace {

// Turns a typed formula into a form that evaluates quickly, and mistakes in it into Russian
// messages with a position. The text first goes through prepare(), which checks it and writes an
// ASCII copy of equal length. Engine, built on muParser, compiles that copy, and translate() maps
// its complaints back onto the user's text. compile() keeps the parser in Impl, where readSteps()
// copies its bytecode for evaluateBlock(); evaluateConstant() and checkModel() take the same road
// but keep no Expression. at() and evaluate() are const yet write to buffers in Impl, so calls on
// one Expression must not overlap in time.
constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// The block evaluator runs the parser's compiled steps over this many points at a time: the
// interpretation is paid once per block, the arithmetic runs over arrays, and the stack of
// blocks stays in the first-level cache. One thread: a busy machine gives no core to wait for.
constexpr std::size_t kBlock = 512;
// The most arguments a function of several takes (log takes two).
constexpr int kMaxArgs = 8;

// What prepare() knows of a function: its spelling and its argument limit. The parser gets its
// functions from kUnary and InitFun() instead, so a new function must go into both places. Listed
// only here, it passes prepare() and then fails in the parser; listed only there, prepare()
// rejects it as unknown.
struct Function {
    const char* name;
    int maxArgs;
};

// Every function takes one argument, except log, which takes an optional base.
constexpr Function kFunctions[] = {
    {"sin", 1},    {"cos", 1},   {"tg", 1},   {"tan", 1},  {"ctg", 1},   {"arcsin", 1},
    {"arccos", 1}, {"arctg", 1}, {"atan", 1}, {"ln", 1},   {"lg", 1},    {"log", 2},
    {"exp", 1},    {"sqrt", 1},  {"abs", 1},  {"sign", 1}, {"floor", 1}, {"ceil", 1},
};

// NaN fails both comparisons, so without the first test it would come out as 0 and hide an
// undefined value. Both zeros give 0.
double sign(double v) {
    if (std::isnan(v)) return v;
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

double sine(double v) {
    return std::sin(v);
}
double cosine(double v) {
    return std::cos(v);
}
double tangent(double v) {
    return std::tan(v);
}
// Written as cos/sin rather than 1/tan, so that near a quarter turn it divides a tiny cosine by
// about 1 and needs no huge intermediate value.
double cotangent(double v) {
    return std::cos(v) / std::sin(v);
}
double arcsine(double v) {
    return std::asin(v);
}
double arccosine(double v) {
    return std::acos(v);
}
double arctangent(double v) {
    return std::atan(v);
}
double naturalLog(double v) {
    return std::log(v);
}
double decimalLog(double v) {
    return std::log10(v);
}
double exponent(double v) {
    return std::exp(v);
}
double squareRoot(double v) {
    return std::sqrt(v);
}
double absolute(double v) {
    return std::fabs(v);
}
double floorOf(double v) {
    return std::floor(v);
}
double ceilingOf(double v) {
    return std::ceil(v);
}
double negative(double v) {
    return -v;
}
double positive(double v) {
    return v;
}

// The same function over a block of values, called directly, so the compiler inlines or
// vectorises what it can.
using BlockLoop = void (*)(double*, std::size_t);
// F is a template argument, not a run-time pointer, so each function gets a loop of its own with
// the call known at compile time. The values are overwritten in place.
template <double (*F)(double)> void overBlock(double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        values[i] = F(values[i]);
}

// The functions of one argument and the two signs, each with its loop over a block.
struct Unary {
    const char* name;
    // Registered with the parser and also used as the key by which blockLoopOf() recognises the
    // function in the bytecode, so both must use this same pointer.
    double (*function)(double);
    // Must be overBlock of the function in the same row; otherwise evaluate() and at() would give
    // different results for one formula.
    BlockLoop loop;
};
// The signs are here because the parser compiles a leading minus or plus as a call of a
// one-argument function, and they deserve a direct loop too. log is absent, since it takes its
// arguments as an array.
constexpr Unary kUnary[] = {
    {"sin", sine, overBlock<sine>},
    {"cos", cosine, overBlock<cosine>},
    {"tg", tangent, overBlock<tangent>},
    {"tan", tangent, overBlock<tangent>},
    {"ctg", cotangent, overBlock<cotangent>},
    {"arcsin", arcsine, overBlock<arcsine>},
    {"arccos", arccosine, overBlock<arccosine>},
    {"arctg", arctangent, overBlock<arctangent>},
    {"atan", arctangent, overBlock<arctangent>},
    {"ln", naturalLog, overBlock<naturalLog>},
    {"lg", decimalLog, overBlock<decimalLog>},
    {"exp", exponent, overBlock<exponent>},
    {"sqrt", squareRoot, overBlock<squareRoot>},
    {"abs", absolute, overBlock<absolute>},
    {"sign", sign, overBlock<sign>},
    {"floor", floorOf, overBlock<floorOf>},
    {"ceil", ceilingOf, overBlock<ceilingOf>},
    {"-", negative, overBlock<negative>},
    {"+", positive, overBlock<positive>},
};

// Finds the loop by comparing the address stored in the bytecode with the functions of kUnary. Two
// names for one function, such as tg and tan, match at the first of their rows, which has the same
// loop. The result is null when nothing matches, and evaluateBlock() then calls through the
// parser's callback for each point.
BlockLoop blockLoopOf(const mu::generic_callable_type& f) {
    // A callback with user data has another signature, so its raw address can't be one of ours.
    if (f._pUserData) return nullptr;
    for (const Unary& u : kUnary)
        if (f._pRawFun == reinterpret_cast<mu::erased_fun_type>(u.function)) return u.loop;
    return nullptr;
}

// log(a) is the natural logarithm; log(a; b) is the logarithm of a to base b.
double logarithm(const double* args, int count) {
    // For log(8; 2) this is ln 8 / ln 2 = 3. The count is 1 or 2, because prepare() refuses empty
    // arguments and a third one.
    return count == 1 ? std::log(args[0]) : std::log(args[0]) / std::log(args[1]);
}

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Unicode has two code points for this letter, and which one arrives depends on the keyboard or
// the source of a pasted text. Both are accepted and mean the same.
bool isPhi(char32_t c) {
    return c == U'φ' || c == U'ϕ';
}

bool isNameStart(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isPhi(c);
}

bool isNamePart(char32_t c) {
    return isNameStart(c) || isDigit(c);
}

// The last code is the no-break space, which often comes with pasted text. prepare() turns each of
// these into an ordinary space.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
}

// The end of the number starting at begin: digits, one decimal mark, an exponent only when
// digits follow it. Works on our ASCII copy and on the user's characters alike.
template <typename It> It numberEnd(It begin, It end) {
    // Returns its argument unchanged when no digit stands there, so a number may lack digits
    // before the mark (".5") or after it ("5.").
    auto digits = [&](It i) {
        while (i != end && *i >= '0' && *i <= '9')
            ++i;
        return i;
    };
    It i = digits(begin);
    if (i != end && (*i == '.' || *i == ',')) i = digits(i + 1);
    if (i != end && (*i == 'e' || *i == 'E')) {
        // Looks ahead with a second iterator, so that an "e" without digits stays outside the
        // number. "2e3*x" ends at the "*", while "2e*x" ends at the "e", which is then read as the
        // constant.
        It j = i + 1;
        if (j != end && (*j == '+' || *j == '-')) ++j;
        if (j != end && *j >= '0' && *j <= '9') i = digits(j);
    }
    return i;
}

// The parser's own number reader copies the rest of the text for every token, which makes long
// expressions compile in quadratic time; this one reads only the number.
int readNumber(const char* text, int* position, double* value) {
    const bool start = isDigit(char32_t(text[0])) || (text[0] == '.' && isDigit(char32_t(text[1])));
    // Zero tells the parser that no number starts here, and it goes on to try other kinds of
    // token.
    if (!start) return 0;
    // The text ends in a zero byte, which is no digit: a bound that is never reached is enough.
    const char* end = numberEnd(text, text + kMaxLength + 1);
    // from_chars ignores the locale, so the mark is a dot whatever the system settings are.
    // prepare() has already turned decimal commas into dots.
    const auto [ptr, ec] = std::from_chars(text, end, *value);
    if (ec != std::errc() || ptr != end) return 0;
    *position += int(end - text);
    return 1;
}

// The parser with our functions, constants and number reader and nothing else: no comparison,
// logic or conditional operators (their characters never reach it).
class Engine final : public mu::ParserBase {
public:
    // The character sets come first because the parser checks each name and sign against them when
    // it is defined. The virtual Init methods are called from here, since a base class constructor
    // can't reach the overrides of a derived class.
    Engine() {
        AddValIdent(readNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        // muParser separates arguments with a comma by default; here the comma is a decimal mark,
        // so the semicolon takes over.
        SetArgSep(';');
    }
    void InitCharSets() override {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // Only our operators: with letters among them (the stock set) every operator would scan
        // the rest of "x+x+x…", and long expressions would compile in quadratic time.
        DefineOprtChars("+-*/^");
        DefineInfixOprtChars("+-*/^");
    }
    void InitFun() override {
        // The two signs are skipped because they aren't names; InitOprt() registers them as prefix
        // operators.
        for (const Unary& f : kUnary)
            if (f.name[0] != '-' && f.name[0] != '+') DefineFun(f.name, f.function);
        // Taking an array and a count makes it a function with a variable number of arguments, and
        // the bytecode then stores that number negated. readSteps() and evaluateBlock() rely on
        // this.
        DefineFun("log", logarithm);
    }
    void InitConst() override {
        DefineConst("pi", kPi);
        DefineConst("e", kE);
    }
    void InitOprt() override {
        DefineInfixOprt("-", negative);
        DefineInfixOprt("+", positive);
    }
};

const Function* findFunction(const QString& name) {
    for (const Function& f : kFunctions)
        if (name == QLatin1String(f.name)) return &f;
    return nullptr;
}

bool isConstant(const QString& name) {
    return name == QLatin1String("pi") || name == QLatin1String("e");
}

// The first spelling is the one shown in messages, through variableName(). A single-letter φ of
// either form is handed to the parser as "f", so "f" must stay in that list.
QStringList variableSpellings(Variable v) {
    switch (v) {
    case Variable::X:
        return {QStringLiteral("x")};
    case Variable::T:
        return {QStringLiteral("t")};
    case Variable::Phi:
        return {QStringLiteral("φ"), QStringLiteral("ϕ"), QStringLiteral("f"), QStringLiteral("phi")};
    }
    return {};
}

// None stands for a constant expression, which has no variable.
bool isVariableOf(const QString& name, std::optional<Variable> v) {
    return v && variableSpellings(*v).contains(name);
}

// The text as the user sees it, one element per character, so positions count characters.
struct Text {
    std::vector<char32_t> chars;

    // A surrogate pair becomes one element. With an emoji in front of "+x", the plus has index 1
    // here but index 2 in the QString. A lone surrogate is kept as it is, and prepare() rejects it
    // later as an invalid character.
    explicit Text(const QString& text) {
        chars.reserve(std::size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                chars.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
                ++i;
            } else {
                chars.push_back(c.unicode());
            }
        }
    }
    int size() const { return int(chars.size()); }
    // The clamping also keeps the length from being negative: fromUcs4 takes -1 to mean text
    // ending in a zero, and this array has no such end.
    QString mid(int from, int length) const {
        from = std::clamp(from, 0, size());
        length = std::clamp(length, 0, size() - from);
        return QString::fromUcs4(chars.data() + from, length);
    }
    // Gives 0 for text that is empty or all spaces, so the caller must not take the result for a
    // valid index without checking the size.
    int lastNonSpace() const {
        for (int i = size() - 1; i >= 0; --i)
            if (!isSpace(chars[std::size_t(i)])) return i;
        return 0;
    }
};

// Takes an index counted from 0 and reports a position counted from 1, both in the struct and in
// the message: index 4 is position 5. The reason is inserted last, so that nothing quoted in it
// can be taken for a place marker.
ExpressionError fail(int index, int length, const QString& reason) {
    return {index + 1, length, QStringLiteral("Позиция %1: %2").arg(index + 1).arg(reason)};
}

QString quoted(const QString& s) {
    return QStringLiteral("«%1»").arg(s);
}

// Control and other unprintable characters would be invisible in the message, so their code is
// shown, padded to at least four hex digits: a zero-width space gives U+200B.
QString showChar(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || !QChar::isPrint(c))
        return QStringLiteral("с кодом U+%1")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    return quoted(QString::fromUcs4(&c, 1));
}

// Gives a hint only when the lower-case form means something here: "Sin" suggests "sin", while
// "Foo" gets none. The empty string can be appended to a message as it is.
QString caseHint(const QString& name, std::optional<Variable> v) {
    const QString lower = name.toLower();
    if (lower == name) return {};
    if (findFunction(lower) || isConstant(lower) || isVariableOf(lower, v))
        return QStringLiteral(" (имена пишутся строчными буквами: %1)").arg(quoted(lower));
    return {};
}

// One open bracket in prepare(). The argument count starts at 1 and grows with each semicolon;
// argEmpty goes back to true there, so it describes the current argument and not the whole
// bracket.
struct Frame {
    int open;                 // index of the bracket
    const Function* function; // the function whose arguments these are, or none
    int args = 1;
    bool argEmpty = true;
};

// Checks what the parser would report vaguely or not at all (characters, names, brackets,
// arguments, limits) with the user's own positions, and gives the parser's ASCII copy: one byte
// per user character, so the parser's positions are the user's.
// With parameters, every name that is no function, constant or variable is a parameter of a model
// and goes into that list (once, in order of first appearance) instead of being an error.
std::variant<std::string, ExpressionError> prepare(const Text& text, std::optional<Variable> v,
                                                   std::vector<std::string>* parameters = nullptr) {
    const int n = text.size();
    // Must come before the parser sees the text, because readNumber() uses the same limit as the
    // bound of its scan. The reported range covers just the characters over the limit.
    if (n > kMaxLength)
        return fail(kMaxLength, n - kMaxLength,
                    QStringLiteral("выражение длиннее %1 символов (в нём %2)").arg(kMaxLength).arg(n));
    const auto& c = text.chars;
    // Starts as all spaces, so skipped characters of any width or kind are already right and only
    // meaningful ones are written.
    std::string ascii(std::size_t(n), ' ');
    std::vector<Frame> frames;
    const Function* pendingFunction = nullptr;
    bool anything = false;
    // Marks the innermost bracket's current argument as having content. A lone sign counts too, so
    // "(+)" passes here and is left to the parser to refuse.
    auto filled = [&] {
        if (!frames.empty()) frames.back().argEmpty = false;
    };
    int i = 0;
    while (i < n) {
        const char32_t ch = c[std::size_t(i)];
        if (isSpace(ch)) {
            ++i;
            continue;
        }
        anything = true;
        // A mark starts a number only if a digit follows. Otherwise it falls through to the switch
        // below, where a comma gets its own message and a dot is an invalid character.
        const bool markThenDigit = (ch == '.' || ch == ',') && i + 1 < n && isDigit(c[std::size_t(i) + 1]);
        if (isDigit(ch) || markThenDigit) {
            const int end = int(numberEnd(c.begin() + i, c.end()) - c.begin());
            // numberEnd() stops at a second mark, so "1,2,3" ends at index 3 and fails there. This
            // is the likely result of separating arguments with commas, hence the advice in the
            // message.
            if (end < n && (c[std::size_t(end)] == '.' || c[std::size_t(end)] == ','))
                return fail(end, 1,
                            QStringLiteral("второй десятичный знак %1 в числе; аргументы функции "
                                           "разделяются точкой с запятой «;»")
                                .arg(showChar(c[std::size_t(end)])));
            for (int k = i; k < end; ++k)
                ascii[std::size_t(k)] = c[std::size_t(k)] == ',' ? '.' : char(c[std::size_t(k)]);
            double value = 0;
            const char* first = ascii.data() + i;
            // Converted here only to catch values a double can't hold, such as 1e999; the parser
            // will read the number again from the copy.
            const auto [ptr, ec] = std::from_chars(first, ascii.data() + end, value);
            if (ec != std::errc() || ptr != ascii.data() + end)
                return fail(i, end - i,
                            QStringLiteral("число %1 слишком велико или слишком мало по модулю")
                                .arg(quoted(text.mid(i, end - i))));
            filled();
            i = end;
            continue;
        }
        if (isNameStart(ch)) {
            int end = i;
            while (end < n && isNamePart(c[std::size_t(end)]))
                ++end;
            const QString name = text.mid(i, end - i);
            // Spaces between a name and its bracket are allowed, so "sin (x)" is still a call.
            int next = end;
            while (next < n && isSpace(c[std::size_t(next)]))
                ++next;
            const bool call = next < n && c[std::size_t(next)] == '(';
            // Functions are tested before parameters, so a model can't use "exp" or "ln" as a
            // parameter name.
            if (const Function* f = findFunction(name)) {
                if (!call && parameters)
                    return fail(i, end - i,
                                QStringLiteral("%1 — имя функции, параметр так назвать нельзя; после имени "
                                               "функции нужна открывающая скобка «(»")
                                    .arg(quoted(name)));
                if (!call)
                    return fail(i, end - i,
                                QStringLiteral("после имени функции %1 нужна открывающая скобка «(»")
                                    .arg(quoted(name)));
                // Used up by the very next character that isn't a space, which the check above has
                // shown to be "(". It therefore can't be attached to some later bracket.
                pendingFunction = f;
            } else if (parameters && !call && !isVariableOf(name, v) && !isConstant(name)) {
                if (std::any_of(name.begin(), name.end(), [](QChar q) { return q.unicode() >= 0x80; }))
                    return fail(i, end - i,
                                QStringLiteral("имя параметра %1 не подходит: имена параметров пишутся "
                                               "латинскими буквами, цифрами и «_»")
                                    .arg(quoted(name)));
                // This local string holds the name alone and hides the copy of the whole text,
                // which is written further down.
                const std::string ascii = name.toStdString();
                if (std::find(parameters->begin(), parameters->end(), ascii) == parameters->end()) {
                    if (int(parameters->size()) >= kMaxParameters)
                        return fail(i, end - i,
                                    QStringLiteral("в модели больше %1 параметров").arg(kMaxParameters));
                    parameters->push_back(ascii);
                }
            } else if (!isVariableOf(name, v) && !isConstant(name)) {
                const bool otherVariable = isVariableOf(name, Variable::X) ||
                                           isVariableOf(name, Variable::T) ||
                                           isVariableOf(name, Variable::Phi);
                if (call && !otherVariable)
                    return fail(i, end - i,
                                QStringLiteral("неизвестная функция %1").arg(quoted(name)) +
                                    caseHint(name, v));
                // Must precede the next branch, which reads the variable from the optional; a
                // constant expression has none.
                if (otherVariable && !v)
                    return fail(i, end - i,
                                QStringLiteral("здесь нужно число без переменной, а %1 — переменная")
                                    .arg(quoted(name)));
                if (otherVariable)
                    return fail(i, end - i,
                                QStringLiteral("переменная %1 здесь не подходит: в этой формуле "
                                               "переменная — %2")
                                    .arg(quoted(name), variableName(*v)));
                return fail(i, end - i,
                            QStringLiteral("неизвестная переменная %1").arg(quoted(name)) +
                                caseHint(name, v));
            }
            // Names that get this far are a lone φ or pure ASCII, so each character fits in one
            // byte. The lone φ becomes "f", which keeps the length at one.
            if (end - i == 1 && isPhi(ch)) {
                ascii[std::size_t(i)] = 'f';
            } else {
                for (int k = i; k < end; ++k)
                    ascii[std::size_t(k)] = char(c[std::size_t(k)]);
            }
            filled();
            i = end;
            continue;
        }
        switch (ch) {
        case '(':
            if (int(frames.size()) >= kMaxDepth)
                return fail(i, 1, QStringLiteral("скобки вложены глубже %1 уровней").arg(kMaxDepth));
            // The bracket counts as content of the one around it, so this must run before the
            // push. Afterwards it would mark the new bracket as filled, and "()" would pass.
            filled();
            frames.push_back({i, pendingFunction});
            pendingFunction = nullptr;
            break;
        case ')': {
            if (frames.empty()) return fail(i, 1, QStringLiteral("лишняя закрывающая скобка «)»"));
            const Frame f = frames.back();
            // Also true just after a semicolon, so "log(2;)" is refused as well as "log()". For
            // plain brackets the whole pair is marked; for a function, the place where the
            // argument should be.
            if (f.argEmpty) {
                if (!f.function) return fail(f.open, i - f.open + 1, QStringLiteral("пустые скобки"));
                return fail(i, 1,
                            QStringLiteral("не хватает аргумента функции %1").arg(quoted(f.function->name)));
            }
            frames.pop_back();
            break;
        }
        case ';': {
            // Only the innermost bracket counts: in "log((8; 2))" the semicolon stands in a plain
            // bracket and is refused.
            if (frames.empty() || !frames.back().function)
                return fail(i, 1,
                            QStringLiteral("точка с запятой «;» разделяет аргументы функции, а здесь "
                                           "её быть не может"));
            Frame& f = frames.back();
            const QString name = quoted(f.function->name);
            if (f.argEmpty)
                return fail(i, 1, QStringLiteral("не хватает аргумента функции %1 перед «;»").arg(name));
            // The count is raised before the comparison: in "log(8; 2; 3)" the second semicolon
            // makes it 3, above the limit of 2.
            if (++f.args > f.function->maxArgs)
                return fail(i, 1,
                            f.function->maxArgs == 1
                                ? QStringLiteral("у функции %1 только один аргумент").arg(name)
                                : QStringLiteral("у функции %1 не больше %2 аргументов")
                                      .arg(name)
                                      .arg(f.function->maxArgs));
            f.argEmpty = true;
            break;
        }
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
            filled();
            break;
        case ',':
            return fail(i, 1,
                        frames.empty() || !frames.back().function
                            ? QStringLiteral("запятая «,» без цифры после неё")
                            : QStringLiteral("запятая «,» без цифры после неё; аргументы функции "
                                             "разделяются точкой с запятой «;»"));
        default:
            return fail(i, 1, QStringLiteral("недопустимый символ %1").arg(showChar(ch)));
        }
        ascii[std::size_t(i)] = char(ch);
        ++i;
    }
    if (!anything) return fail(0, n, QStringLiteral("пустое выражение"));
    // Reports the innermost bracket still open: for "((1" that is the second one.
    if (!frames.empty())
        return fail(frames.back().open, 1, QStringLiteral("не хватает закрывающей скобки к этой «(»"));
    return ascii;
}

// The parser's complaint in Russian, placed in the user's text.
ExpressionError translate(const mu::ParserError& e, const Text& text) {
    const int n = text.size();
    const std::string& token = e.GetToken();
    int at = e.GetPos();
    int length = std::max(1, int(token.size()));
    const bool atEnd = at < 0 || at >= n;
    // An error at the end has no character to mark, so the last visible one is used: "x+  " points
    // at the plus and says that a value is missing after it.
    if (atEnd) {
        at = text.lastNonSpace();
        length = n > 0 ? 1 : 0;
    }
    length = std::min(length, n - at);
    const QString shown = quoted(text.mid(at, length));
    switch (e.GetCode()) {
    case mu::ecUNEXPECTED_OPERATOR:
        return fail(at, length, QStringLiteral("неожиданный знак операции %1").arg(shown));
    case mu::ecUNEXPECTED_EOF:
        return fail(at, length, QStringLiteral("после %1 не хватает значения").arg(shown));
    case mu::ecUNEXPECTED_VAL:
        return fail(at, length, QStringLiteral("не хватает знака операции перед числом %1").arg(shown));
    case mu::ecUNEXPECTED_VAR:
        return fail(at, length, QStringLiteral("не хватает знака операции перед %1").arg(shown));
    case mu::ecUNEXPECTED_FUN:
        return fail(at, length, QStringLiteral("не хватает знака операции перед функцией %1").arg(shown));
    case mu::ecUNEXPECTED_PARENS:
        // The same code covers both brackets. An opening one, as in "2(x)", lacks a sign before
        // it; a closing one, as in "(x+)", lacks a value.
        if (token == "(")
            return fail(at, length, QStringLiteral("не хватает знака операции перед скобкой «(»"));
        return fail(at, length, QStringLiteral("перед закрывающей скобкой «)» не хватает значения"));
    case mu::ecMISSING_PARENS:
        return fail(at, length, QStringLiteral("не хватает закрывающей скобки"));
    case mu::ecUNEXPECTED_ARG_SEP:
    case mu::ecUNEXPECTED_ARG:
        return fail(at, length, QStringLiteral("лишний аргумент %1").arg(shown));
    case mu::ecTOO_MANY_PARAMS:
        // The parser's token can be shown here, because function names are the same in the copy
        // and in the user's text.
        return fail(
            at, length,
            QStringLiteral("слишком много аргументов у функции «%1»").arg(QString::fromStdString(token)));
    case mu::ecTOO_FEW_PARAMS:
        return fail(at, length,
                    QStringLiteral("не хватает аргумента функции «%1»").arg(QString::fromStdString(token)));
    case mu::ecEMPTY_EXPRESSION:
        return fail(0, n, QStringLiteral("пустое выражение"));
    case mu::ecEXPRESSION_TOO_LONG:
        return fail(0, n, QStringLiteral("выражение слишком длинное"));
    case mu::ecIDENTIFIER_TOO_LONG:
        return fail(at, length, QStringLiteral("слишком длинное имя %1").arg(shown));
    case mu::ecINVALID_CHARACTERS_FOUND:
        return fail(at, length, QStringLiteral("недопустимый символ %1").arg(shown));
    case mu::ecUNASSIGNABLE_TOKEN:
        return fail(at, length, QStringLiteral("непонятная запись %1").arg(shown));
    default:
        // A lone sign ("+", "x*-") reaches here as an internal error of the parser.
        if (atEnd || token == "+" || token == "-")
            return fail(at, length, QStringLiteral("после %1 не хватает значения").arg(shown));
        return fail(at, length, QStringLiteral("выражение записано неправильно около %1").arg(shown));
    }
}

} // namespace

// The value must be one of the enumerators, since for others the list of spellings is empty and
// has no first element.
QString variableName(Variable v) {
    return variableSpellings(v).constFirst();
}

// Lives on the heap behind a pointer, so moving an Expression leaves the address of the variable
// unchanged. The parser and its compiled steps hold that address.
struct Expression::Impl {
    // The variable's value for at().
    std::vector<double> variable = std::vector<double>(1, 0.0);
    Engine parser;
    Variable kind = Variable::X;
    // The parser's compiled steps up to its end mark, for the block evaluator; empty when they
    // hold anything it does not know, and then the points go one by one through the parser.
    std::vector<mu::SToken> steps;
    // For each step, the direct loop of a function of ours, or none.
    std::vector<BlockLoop> loops;
    // Blocks of values, one per level of the steps' stack (level 0 unused, as in the parser).
    std::vector<double> stack;

    // Needs kind to be set and must run before the formula is compiled. Spellings that aren't
    // ASCII are skipped because prepare() has replaced them; the rest share one storage, so "φ +
    // phi" adds the same value twice.
    void bindVariable() {
        for (const QString& name : variableSpellings(kind))
            if (name.at(0).unicode() < 0x80) parser.DefineVar(name.toStdString(), variable.data());
    }
    void readSteps();
    void evaluateBlock(const double* in, double* out, std::size_t count);
};

// Takes the steps only when every one is an operation the block evaluator does as the parser
// does, on this expression's variable, and they leave exactly one value.
void Expression::Impl::readSteps() {
    const mu::ParserByteCode& code = parser.GetByteCode();
    const mu::SToken* first = code.GetBase();
    int height = 0, highest = 0;
    for (std::size_t i = 0; i < code.GetSize(); ++i) {
        const mu::SToken& step = first[i];
        switch (step.Cmd) {
        case mu::cmVAR:
        case mu::cmVARPOW2:
        case mu::cmVARPOW3:
        case mu::cmVARPOW4:
        case mu::cmVARMUL:
            // evaluateBlock() puts its input wherever a variable is read, which is right only if
            // the step reads this very variable.
            if (step.Val.ptr != variable.data()) return;
            [[fallthrough]];
        case mu::cmVAL:
            highest = std::max(highest, ++height);
            break;
        case mu::cmADD:
        case mu::cmSUB:
        case mu::cmMUL:
        case mu::cmDIV:
        case mu::cmPOW:
            if (height < 2) return;
            --height;
            break;
        case mu::cmFUNC: {
            const int argc = step.Fun.argc;
            // A function of several arguments is marked by their count taken negative.
            const int args = argc < 0 ? -argc : argc;
            // Accepts only what evaluateBlock() can call: one or two fixed arguments, or a
            // variable number up to the size of its array. The height test makes sure that all
            // arguments are on the stack.
            if (args < 1 || args > kMaxArgs || (argc > 2) || height < args) return;
            // A call takes its arguments and leaves one result: two arguments lower the height by
            // 1, one leaves it as it was.
            height -= args - 1;
            break;
        }
        case mu::cmEND:
            if (height != 1) return;
            steps.assign(first, first + i + 1);
            // Keeps loops at the same length as steps, with null where a step has no direct loop,
            // so one index serves both.
            for (const mu::SToken& s : steps)
                loops.push_back(s.Cmd == mu::cmFUNC && s.Fun.argc == 1 ? blockLoopOf(s.Fun.cb) : nullptr);
            // One level more than the highest, because level 0 isn't used: a height of 3 needs 4
            // blocks, or 2048 doubles.
            stack.resize(std::size_t(highest + 1) * kBlock);
            return;
        default:
            return;
        }
    }
}

// Runs each step over the whole block before the next one. The count must not exceed kBlock, or a
// level would spill into the one above it. Nothing is checked here, because readSteps() has
// already proved the stack heights and the kinds of step.
void Expression::Impl::evaluateBlock(const double* in, double* out, std::size_t count) {
    auto level = [this](int k) { return stack.data() + std::size_t(k) * kBlock; };
    int top = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const mu::SToken& step = steps[k];
        switch (step.Cmd) {
        case mu::cmVAL:
            std::fill_n(level(++top), count, step.Val.data2);
            break;
        case mu::cmVAR:
            std::copy_n(in, count, level(++top));
            break;
        case mu::cmVARPOW2: {
            double* r = level(++top);
            for (std::size_t i = 0; i < count; ++i)
                r[i] = in[i] * in[i];
            break;
        }
        case mu::cmVARPOW3: {
            double* r = level(++top);
            for (std::size_t i = 0; i < count; ++i)
                r[i] = in[i] * in[i] * in[i];
            break;
        }
        case mu::cmVARPOW4: {
            double* r = level(++top);
            for (std::size_t i = 0; i < count; ++i)
                r[i] = in[i] * in[i] * in[i] * in[i];
            break;
        }
        case mu::cmVARMUL: {
            double* r = level(++top);
            // For 2*x+3 the factor is 2 and the addend is 3, so x = 5 gives 13.
            const double factor = step.Val.data, addend = step.Val.data2;
            for (std::size_t i = 0; i < count; ++i)
                r[i] = in[i] * factor + addend;
            break;
        }
        case mu::cmADD:
        case mu::cmSUB:
        case mu::cmMUL:
        case mu::cmDIV:
        case mu::cmPOW: {
            // The right operand is on top and the left one just below, where the result goes: for
            // 8-3, a holds 8 and b holds 3. They are different levels and don't overlap, which is
            // what __restrict promises to the compiler.
            --top;
            double* __restrict a = level(top);
            const double* __restrict b = level(top + 1);
            switch (step.Cmd) {
            case mu::cmADD:
                for (std::size_t i = 0; i < count; ++i)
                    a[i] += b[i];
                break;
            case mu::cmSUB:
                for (std::size_t i = 0; i < count; ++i)
                    a[i] -= b[i];
                break;
            case mu::cmMUL:
                for (std::size_t i = 0; i < count; ++i)
                    a[i] *= b[i];
                break;
            case mu::cmDIV:
                for (std::size_t i = 0; i < count; ++i)
                    a[i] /= b[i];
                break;
            // Only the power operator is left at this point, as the outer case lets in just these
            // five.
            default:
                for (std::size_t i = 0; i < count; ++i)
                    a[i] = std::pow(a[i], b[i]);
                break;
            }
            break;
        }
        case mu::cmFUNC: {
            const int argc = step.Fun.argc;
            const mu::generic_callable_type& f = step.Fun.cb;
            if (loops[k]) {
                loops[k](level(top), count);
            } else if (argc == 1) {
                double* a = level(top);
                for (std::size_t i = 0; i < count; ++i)
                    a[i] = f.call_fun<1>(a[i]);
            } else if (argc == 2) {
                --top;
                double* a = level(top);
                const double* b = level(top + 1);
                for (std::size_t i = 0; i < count; ++i)
                    a[i] = f.call_fun<2>(a[i], b[i]);
            } else {
                // The count is stored negated, so -2 stands for two arguments. The first argument
                // lies lowest, and its level receives the result.
                const int args = -argc;
                top -= args - 1;
                double* a = level(top);
                double values[kMaxArgs];
                for (std::size_t i = 0; i < count; ++i) {
                    // Each level holds one argument for many points, while the function wants all
                    // arguments of one point together. For log(8; 2) this gathers 8 and 2.
                    for (int k = 0; k < args; ++k)
                        values[k] = level(top + k)[i];
                    a[i] = f.call_multfun(values, args);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // The output is written only now, after the last read of the input, so both may be the same
    // array.
    std::copy_n(level(1), count, out);
}

Expression::Expression(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// The moved-from object has no Impl any more and can only be destroyed or assigned to. These
// members are defined here because destroying the pointer needs the complete Impl type.
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

// The order matters: the kind selects the names to bind, the names must be known before the parser
// compiles, and readSteps() needs the compiled bytecode. Any error drops the half-built Impl.
std::variant<Expression, ExpressionError> Expression::compile(const QString& source, Variable v) {
    const Text text(source);
    auto prepared = prepare(text, v);
    if (auto* error = std::get_if<ExpressionError>(&prepared)) return *error;
    auto impl = std::make_unique<Impl>();
    impl->kind = v;
    try {
        impl->bindVariable();
        impl->parser.SetExpr(std::get<std::string>(prepared));
        // The parser compiles on its first evaluation; its syntax errors come from here.
        impl->parser.Eval();
    } catch (const mu::ParserError& e) {
        return translate(e, text);
    }
    impl->readSteps();
    return Expression(std::move(impl));
}

// The constants pi and e are still allowed. An undefined result such as ln(-1) comes back as a
// number that is NaN, not as an error, so the caller has to test for it if that matters.
std::variant<double, ExpressionError> evaluateConstant(const QString& source) {
    const Text text(source);
    auto prepared = prepare(text, std::nullopt);
    if (auto* error = std::get_if<ExpressionError>(&prepared)) return *error;
    Engine parser;
    try {
        parser.SetExpr(std::get<std::string>(prepared));
        return parser.Eval();
    } catch (const mu::ParserError& e) {
        return translate(e, text);
    }
}

std::variant<ModelText, ExpressionError> checkModel(const QString& source) {
    const Text text(source);
    ModelText model;
    // The list fills up while the text is being checked; if an error follows, it is dropped with
    // the model.
    auto prepared = prepare(text, Variable::X, &model.parameters);
    if (auto* error = std::get_if<ExpressionError>(&prepared)) return *error;
    model.ascii = std::get<std::string>(prepared);
    // The parser reports the misplaced signs and values in the same words as for a typed formula.
    Engine parser;
    // The first element is x and parameter k is at k + 1: "a*x+b" needs three. The size is fixed
    // before the addresses are given to the parser, since growing would move them. The values only
    // have to exist; the result isn't used.
    std::vector<double> values(model.parameters.size() + 1, 1.0);
    try {
        parser.DefineVar("x", &values[0]);
        for (std::size_t k = 0; k < model.parameters.size(); ++k)
            parser.DefineVar(model.parameters[k], &values[k + 1]);
        parser.SetExpr(model.ascii);
        parser.Eval();
    } catch (const mu::ParserError& e) {
        return translate(e, text);
    }
    return model;
}

// Passes the value through the shared variable that the compiled steps read.
double Expression::at(double v) const {
    d->variable[0] = v;
    return d->parser.Eval();
}

void Expression::evaluate(std::span<const double> in, std::span<double> out) const {
    // With spans of unequal length only the common part is computed, and the rest of the output
    // stays untouched.
    const std::size_t n = std::min(in.size(), out.size());
    if (d->steps.empty()) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = at(in[i]);
        return;
    }
    // The last block may be shorter: 1300 points run as 512, 512 and 276.
    for (std::size_t from = 0; from < n; from += kBlock)
        d->evaluateBlock(in.data() + from, out.data() + from, std::min(kBlock, n - from));
}

} // namespace expr

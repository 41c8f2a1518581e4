// The Jet functions that statements use and SQLite lacks, registered on each SQLite connection.
// A Null argument gives Null; an argument Jet would refuse gives an SQL error.

#include "platform/db/jet.h"
#include "platform/db/jet_format.h"

#include <QCollator>
#include <QDateTime>
#include <QSqlDriver>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>
#include <unicode/uversion.h>

namespace db
{

namespace
{

using namespace jet;

QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return std::fabs(d) < 1e15 && d == std::trunc(d) ? QString::number(qint64(d))
                                                         : QString::number(d, 'g', 15);
    }
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

std::optional<double> numberOf(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    bool ok = false;
    const double d = textOf(v).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Dates are stored as "yyyy-MM-dd hh:mm:ss" text (a bare date or a "T" separator also read).
std::optional<QDateTime> dateOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const QString t = textOf(v).trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (t.size() > 10) {
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
        if (!time.isValid() || (t[10] != u' ' && t[10] != u'T'))
            return std::nullopt;
    }
    return QDateTime(date, time);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context *ctx, const QDateTime &dt)
{
    resultText(ctx, dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void resultNumber(sqlite3_context *ctx, double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

void invalidArgument(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Argomento non valido", -1);
}

void typeMismatch(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Tipo di dati non corrispondente", -1);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// The functions; nullSafe (below) keeps Null arguments from those that do not expect them.

void jetVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QVariant v = jet::jetVal(textOf(argv[0]));
    if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        sqlite3_result_double(ctx, v.toDouble());
}

void jetFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QString mask = argc > 1 ? textOf(argv[1]) : QString();
    NumberMask number;
    if (isDateMask(mask)) {
        if (const auto date = dateOf(argv[0]))
            return resultText(ctx, formatDate(*date, mask));
    } else if (parseNumberMask(mask, number)) {
        if (const auto d = numberOf(argv[0]))
            return resultText(ctx, formatNumber(*d, number));
    }
    resultText(ctx, textOf(argv[0])); // as Jet, a value the mask does not fit stays as it is
}

void jetMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
    if (start < 1 || (argc > 2 && length < 0))
        return invalidArgument(ctx);
    const QString s = textOf(argv[0]);
    resultText(ctx, start > s.size() ? QString()
                                     : s.mid(start - 1, length < 0 ? -1 : qMin<qint64>(length, s.size())));
}

void jetLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return invalidArgument(ctx);
    resultText(ctx, textOf(argv[0]).left(qMin<qint64>(n, INT_MAX)));
}

void jetRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return invalidArgument(ctx);
    resultText(ctx, textOf(argv[0]).right(qMin<qint64>(n, INT_MAX)));
}

void jetLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_int64(ctx, textOf(argv[0]).size());
}

void jetNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC); // Jet's Nz gives "" in a query
}

template <int (QDate::*part)() const> void jetDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto date = dateOf(argv[0]))
        sqlite3_result_int(ctx, (date->date().*part)());
    else
        sqlite3_result_null(ctx);
}

void jetUCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultText(ctx, textOf(argv[0]).toUpper());
}

void jetLCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultText(ctx, textOf(argv[0]).toLower());
}

void jetInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto d = numberOf(argv[0]))
        return resultNumber(ctx, std::floor(*d));
    typeMismatch(ctx);
}

// CInt and CLng round halves to even, as Jet does.
void jetCLng(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto d = numberOf(argv[0]))
        return resultNumber(ctx, std::nearbyint(*d));
    typeMismatch(ctx);
}

void jetCDbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto d = numberOf(argv[0]))
        return sqlite3_result_double(ctx, *d);
    typeMismatch(ctx);
}

void jetCStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultText(ctx, textOf(argv[0]));
}

void jetNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultDate(ctx,
               QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void jetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultDate(ctx, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void jetDateSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 year = sqlite3_value_int64(argv[0]);
    if (year >= 0 && year < 100)
        year += year < 30 ? 2000 : 1900;
    if (year < 100 || year > 9999)
        return invalidArgument(ctx);
    const qint64 months = std::clamp<qint64>(sqlite3_value_int64(argv[1]) - 1, -120000, 120000);
    const qint64 days = std::clamp<qint64>(sqlite3_value_int64(argv[2]) - 1, -4000000, 4000000);
    const QDate date = QDate(int(year), 1, 1).addMonths(int(months)).addDays(days);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return invalidArgument(ctx);
    resultDate(ctx, QDateTime(date, QTime(0, 0)));
}

// InStr([start,] text, sought): 1-based position ignoring case, 0 when absent.
void jetInStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const qint64 start = argc == 3 ? sqlite3_value_int64(argv[0]) : 1;
    if (start < 1)
        return invalidArgument(ctx);
    const QString text = textOf(argv[argc - 2]);
    const QString sought = textOf(argv[argc - 1]);
    if (start > text.size())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, text.indexOf(sought, int(start - 1), Qt::CaseInsensitive) + 1);
}

// Jet rounds the operands of integer division and Mod half to even.
std::optional<qint64> jetInteger(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    const auto d = numberOf(v);
    if (!d || std::fabs(*d) > 9.2e18)
        return std::nullopt;
    return qint64(std::nearbyint(*d));
}

template <bool modulo> void jetIntegerDivision(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto a = jetInteger(argv[0]), b = jetInteger(argv[1]);
    if (!a || !b)
        return typeMismatch(ctx);
    if (*b == 0)
        return sqlite3_result_error(ctx, "Divisione per zero", -1);
    if (*b == -1) // INT64_MIN / -1 overflows
        return sqlite3_result_int64(ctx, modulo ? 0 : -*a);
    sqlite3_result_int64(ctx, modulo ? *a % *b : *a / *b);
}

// Text as the database compares it: ignoring case, not accents; no padding; Italian order.
// Overrides SQLite's NOCASE on our connections, so the columns stay declared COLLATE NOCASE
// and the standard sqlite3 program still reads the archive (with its ASCII-only NOCASE).
struct TextCollation {
    QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    TextCollation() { collator.setCaseSensitivity(Qt::CaseInsensitive); }
};

int compareText(void *arg, int n1, const void *p1, int n2, const void *p2)
{
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    // Equal ASCII ignoring case is equal in any order; the rest goes to the collator.
    if (n1 == n2) {
        int i = 0;
        while (i < n1 && a[i] < 0x80 && b[i] < 0x80 &&
               (a[i] == b[i] || (std::tolower(a[i]) == std::tolower(b[i]) && std::isalpha(a[i]))))
            ++i;
        if (i == n1)
            return 0;
    }
    const QString x = QString::fromUtf8(reinterpret_cast<const char *>(a), n1);
    const QString y = QString::fromUtf8(reinterpret_cast<const char *>(b), n2);
    const int c = static_cast<TextCollation *>(arg)->collator.compare(x, y);
    if (c != 0)
        return c;
    // Different texts the collator holds equal (other than by case) stay apart: every character
    // equals only itself, apart from case.
    const QString fx = x.toCaseFolded(), fy = y.toCaseFolded();
    return fx == fy ? 0 : (fx < fy ? -1 : 1);
}

void destroyCollation(void *arg)
{
    delete static_cast<TextCollation *>(arg);
}

// LIKE with % and _ (and an ESCAPE character): ignoring case, not accents; "_" is one
// character, 4-byte ones included; a backslash is an ordinary character.
bool likeMatch(const std::u32string &p, size_t pi, const std::u32string &t, size_t ti, char32_t escape)
{
    while (pi < p.size()) {
        char32_t c = p[pi];
        if (c == escape && escape != 0 && pi + 1 < p.size()) {
            if (ti >= t.size() || t[ti] != p[pi + 1])
                return false;
            pi += 2;
            ++ti;
            continue;
        }
        if (c == U'%') {
            while (pi < p.size() && p[pi] == U'%')
                ++pi;
            if (pi == p.size())
                return true;
            for (size_t k = ti; k <= t.size(); ++k)
                if (likeMatch(p, pi, t, k, escape))
                    return true;
            return false;
        }
        if (ti >= t.size())
            return false;
        if (c != U'_' && c != t[ti])
            return false;
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

std::u32string foldedCodePoints(sqlite3_value *v)
{
    const QString s = textOf(v);
    std::u32string out;
    out.reserve(s.size());
    for (const char32_t c : QStringView(s).toUcs4())
        out.push_back(QChar::toCaseFolded(c));
    return out;
}

void jetLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string e = foldedCodePoints(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE deve essere un solo carattere", -1);
        escape = e[0];
    }
    // like(pattern, text): "text LIKE pattern"
    sqlite3_result_int(ctx,
                       likeMatch(foldedCodePoints(argv[0]), 0, foldedCodePoints(argv[1]), 0, escape) ? 1 : 0);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

// Null in, Null out, for the functions that never see a Null.
template <Function f> void nullSafe(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    f(ctx, argc, argv);
}

struct Registration {
    const char *name;
    int args;
    Function function;
    bool deterministic;
};

const Registration registrations[] = {
    {"Val", 1, nullSafe<jetVal>, true},
    {"Format", 1, nullSafe<jetFormat>, true},
    {"Format", 2, nullSafe<jetFormat>, true},
    {"Mid", 2, nullSafe<jetMid>, true},
    {"Mid", 3, nullSafe<jetMid>, true},
    {"Left", 2, nullSafe<jetLeft>, true},
    {"Right", 2, nullSafe<jetRight>, true},
    {"Len", 1, nullSafe<jetLen>, true},
    {"Nz", 1, jetNz, true},
    {"Nz", 2, jetNz, true},
    {"Year", 1, nullSafe<jetDatePart<&QDate::year>>, true},
    {"Month", 1, nullSafe<jetDatePart<&QDate::month>>, true},
    {"Day", 1, nullSafe<jetDatePart<&QDate::day>>, true},
    {"UCase", 1, nullSafe<jetUCase>, true},
    {"LCase", 1, nullSafe<jetLCase>, true},
    {"Int", 1, nullSafe<jetInt>, true},
    {"CInt", 1, nullSafe<jetCLng>, true},
    {"CLng", 1, nullSafe<jetCLng>, true},
    {"CDbl", 1, nullSafe<jetCDbl>, true},
    {"CStr", 1, nullSafe<jetCStr>, true},
    {"DateSerial", 3, nullSafe<jetDateSerial>, true},
    {"InStr", 2, nullSafe<jetInStr>, true},
    {"InStr", 3, nullSafe<jetInStr>, true},
    {"JetIntDiv", 2, nullSafe<jetIntegerDivision<false>>, true},
    {"JetMod", 2, nullSafe<jetIntegerDivision<true>>, true},
    {"like", 2, nullSafe<jetLike>, true},
    {"like", 3, nullSafe<jetLike>, true},
    {"Now", 0, jetNow, false},
    {"Date", 0, jetDate, false},
};

} // namespace

QString textOrderVersion()
{
    static const QString version = [] {
        // QCollator's ICU: the same library and locale as TextCollation's.
        UErrorCode status = U_ZERO_ERROR;
        UCollator *collator = ucol_open("it_IT", &status);
        if (U_FAILURE(status) || !collator)
            return QStringLiteral("ICU %1 / ?").arg(QLatin1String(U_ICU_VERSION));
        UVersionInfo info{};
        ucol_getVersion(collator, info);
        ucol_close(collator);
        char text[U_MAX_VERSION_STRING_LENGTH] = {};
        u_versionToString(info, text);
        return QStringLiteral("ICU %1 / %2").arg(QLatin1String(U_ICU_VERSION), QLatin1String(text));
    }();
    return version;
}

bool registerJetFunctions(QSqlDatabase &sqlite)
{
    if (!sqlite.isOpen() || !sqlite.driver())
        return false;
    const QVariant handle = sqlite.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    for (const Registration &r : registrations) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(connection, r.name, r.args, flags, nullptr, r.function, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    auto *collation = new TextCollation;
    if (sqlite3_create_collation_v2(connection, "NOCASE", SQLITE_UTF8, collation, compareText,
                                    destroyCollation) != SQLITE_OK) {
        delete collation;
        return false;
    }
    return true;
}

} // namespace db

// The workbook reader: formulas read as their last computed value, rows kept sparse, and any
// malformed file read or refused with a reason (never a crash or a hang).

#include "platform/spreadsheet/sheet_reader.h"
#include "support/test_main.h"
#include "support/text.h"

#include <QTemporaryDir>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <random>

namespace
{

QString fixture(const char *name)
{
    return QStringLiteral(ZUP_FIXTURES_DIR "/spreadsheet/") + QLatin1String(name);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

bool readFirst(const QString &file, spreadsheet::Sheet &sheet, QString &error)
{
    spreadsheet::SheetReader reader;
    const bool ok = reader.open(file) && reader.read(reader.sheetNames().constFirst(), sheet);
    error = reader.error();
    return ok;
}

// One mutation of a valid file: bytes flipped, words overwritten with edge values, a cut, a
// slice repeated or removed.
QByteArray mutate(QByteArray b, std::mt19937 &rng)
{
    const auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };
    switch (rng() % 5) {
    case 0:
        for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i)
            b[pick(b.size())] = char(rng());
        break;
    case 1: {
        static const quint32 edges[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF, 0x10000};
        for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) {
            const qsizetype at = pick(b.size() - 4);
            const quint32 v = edges[rng() % 8];
            for (int k = 0; k < 4 && at + k < b.size(); ++k)
                b[at + k] = char(v >> (8 * k));
        }
        break;
    }
    case 2:
        b.truncate(pick(b.size()));
        break;
    case 3: {
        const qsizetype at = pick(b.size()), n = pick(256);
        b.insert(at, b.mid(pick(b.size()), n));
        break;
    }
    default:
        b.remove(pick(b.size()), pick(64));
        break;
    }
    return b;
}

// An .xlsx re-packed with one of its parts mutated, so the mutation reaches the XML reading
// rather than stopping at the package's checksum.
QByteArray repackMutated(const QString &source, const QString &target, std::mt19937 &rng)
{
    QuaZip in(source);
    if (!in.open(QuaZip::mdUnzip))
        return {};
    QList<std::pair<QString, QByteArray>> parts;
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
        QuaZipFile f(&in);
        f.open(QIODevice::ReadOnly);
        parts.append({in.getCurrentFileName(), f.readAll()});
    }
    in.close();
    const qsizetype victim = qsizetype(rng() % quint32(parts.size()));
    parts[victim].second = mutate(parts[victim].second, rng);
    QuaZip out(target);
    out.open(QuaZip::mdCreate);
    for (const auto &[name, bytes] : parts) {
        QuaZipFile f(&out);
        f.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        f.write(bytes);
        f.close();
    }
    out.close();
    return readAll(target);
}

} // namespace

TEST(LettoreFogli, FormulasGiveTheirLastComputedValue)
{
    struct Expected {
        int row, column;
        const char *text;
    };
    const Expected xls[] = {
        {0, 1, "12,5"},                                              // formula, number result
        {0, 3, "15/03/2023"},                                        // RK under a built-in date style
        {0, 2, "Storia antica"},                                     // inline label
        {1, 0, "42"},                                                // MULRK, whole
        {1, 1, "18,5"},                                              // MULRK, hundredths
        {1, 2, "Formula di testo"},                                  // formula, text result (STRING record)
        {1, 3, "01/01/2024"},                                        // custom date format
        {2, 0, "Vero"},                                              // formula, boolean result
        {2, 1, "Falso"},                                             // boolean cell
        {2, 2, "#DIV/0!"},                                           // error cell
        {2, 3, "città di xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}, // shared text over CONTINUE
        {0, 0, "9788808123456"},
    };
    spreadsheet::Sheet sheet;
    QString error;
    ASSERT_TRUE(readFirst(fixture("formule.xls"), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.name, s("Prezzi"));
    EXPECT_EQ(sheet.columns, (QStringList{s("CODICE VOLUME"), s("PREZZO"), s("TITOLO"), s("DATA")}));
    ASSERT_EQ(sheet.rows.size(), 3);
    for (const Expected &e : xls)
        EXPECT_EQ(sheet.rows[e.row].value(e.column), s(e.text)) << e.row << "," << e.column;

    const Expected xlsx[] = {
        {0, 0, "9788808123456"}, {0, 1, "12,5"}, {0, 2, "Formula di testo"}, {1, 1, "Vero"}};
    ASSERT_TRUE(readFirst(fixture("formule.xlsx"), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 2);
    for (const Expected &e : xlsx)
        EXPECT_EQ(sheet.rows[e.row].value(e.column), s(e.text)) << e.row << "," << e.column;
}

TEST(LettoreFogli, ACellInTheLastColumnDoesNotPadTheRows)
{
    spreadsheet::Sheet sheet;
    QString error;
    ASSERT_TRUE(readFirst(fixture("colonna_xfd.xlsx"), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.columns.size(), 16384);
    EXPECT_EQ(sheet.columns.constLast(), s("F16384"));
    ASSERT_EQ(sheet.rows.size(), 2000);
    for (const spreadsheet::Row &r : std::as_const(sheet.rows))
        ASSERT_EQ(r.cells().size(), 2);
    EXPECT_EQ(sheet.rows[0].value(16383), s("1"));
    EXPECT_EQ(sheet.rows[0].value(100), QString());
    EXPECT_TRUE(sheet.numeric[16383]);
}

TEST(LettoreFogli, MutatedWorkbooksAreReadOrRefusedWithAReason)
{
    QTemporaryDir dir;
    std::mt19937 rng(20240915);
    int read = 0, refused = 0;
    const auto check = [&](const QString &file, const char *source, int i) {
        spreadsheet::Sheet sheet;
        QString error;
        if (readFirst(file, sheet, error)) {
            ++read;
            for (const spreadsheet::Row &r : std::as_const(sheet.rows))
                for (const auto &c : r.cells())
                    ASSERT_LT(c.first, sheet.columns.size()) << source << " #" << i;
        } else {
            ++refused;
            ASSERT_FALSE(error.isEmpty()) << source << " #" << i;
        }
    };
    for (const char *source :
         {"formule.xls", "../schools/adozioni.xls", "formule.xlsx", "../schools/adozioni.xlsx"}) {
        const QByteArray original = readAll(fixture(source));
        ASSERT_FALSE(original.isEmpty()) << source;
        const bool zip = original.startsWith("PK");
        const QString file = dir.filePath(zip ? s("m.xlsx") : s("m.xls"));
        for (int i = 0; i < 800; ++i) {
            if (zip && i % 2)
                repackMutated(fixture(source), file, rng);
            else
                writeAll(file, mutate(original, rng));
            check(file, source, i);
            if (HasFatalFailure())
                return;
        }
    }
    std::printf("mutated workbooks: %d read, %d refused\n", read, refused);
}

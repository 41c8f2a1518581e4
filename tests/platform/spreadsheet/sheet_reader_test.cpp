// The workbook reader: formulas read as their last computed value, rows kept sparse, and any
// malformed file read or refused with a reason in Italian (never a crash, a hang, the XML
// library's English text or a zip bomb unpacked).

#include "platform/spreadsheet/sheet_reader.h"
#include "support/capped_process.h"
#include "support/english_text.h"
#include "support/test_main.h"
#include "support/text.h"
#include "support/zip_package.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <random>

namespace
{

// Tests the spreadsheet reader through a few helpers. readFirst opens a workbook and reads its
// first sheet, and mutate and repackMutated make damaged copies of fixtures. Two tests read known
// fixtures and check the values and that rows hold only their cells. The mutation test sends
// thousands of random corruptions of four fixtures through readFirst. Each must be read with every
// cell inside the columns, or refused with a non-empty message that has no English words. The
// hostile test builds small packages from known-good parts with one part replaced or padded, and
// runs only inside the memory-capped process.
QString fixture(const char *name)
{
    return QStringLiteral(ZUP_FIXTURES_DIR "/spreadsheet/") + QLatin1String(name);
}

// Gives an empty array when the file cannot be opened, so a caller that asserts non-empty catches
// a missing fixture.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here only leaves this helper. The mutation loop catches it afterwards through
// HasFatalFailure.
void writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One reader serves both steps, so error() reports whichever step failed. The && skips the read
// when open fails, and the error is copied out on both paths.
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
    // Gives a value in [0, n). A size of zero or less is clamped to 1, so pick(0) and pick(-3)
    // both give 0 instead of dividing by zero.
    const auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };
    switch (rng() % 5) {
    case 0:
        // Overwrites 1 to 8 random positions with random bytes.
        for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i)
            b[pick(b.size())] = char(rng());
        break;
    case 1: {
        // Each chosen value is written as a little-endian 32-bit word. For example, 0x7FFF at
        // offset at becomes the bytes FF 7F 00 00.
        static const quint32 edges[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF, 0x10000};
        for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) {
            const qsizetype at = pick(b.size() - 4);
            const quint32 v = edges[rng() % 8];
            // When the part is 4 bytes or shorter, pick(b.size() - 4) gives 0, and this bound
            // keeps the word from running past the end.
            for (int k = 0; k < 4 && at + k < b.size(); ++k)
                b[at + k] = char(v >> (8 * k));
        }
        break;
    }
    case 2:
        // The cut can shorten the data to nothing.
        b.truncate(pick(b.size()));
        break;
    case 3: {
        // Copies up to 255 bytes from one random place and inserts them at another. mid() stops at
        // the end of the data, so a slice near the end is shorter.
        const qsizetype at = pick(b.size()), n = pick(256);
        b.insert(at, b.mid(pick(b.size()), n));
        break;
    }
    default:
        // Removes up to 63 bytes from a random place.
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
    // Every entry is read back uncompressed, keeping its name and its order in the package.
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
        QuaZipFile f(&in);
        f.open(QIODevice::ReadOnly);
        parts.append({in.getCurrentFileName(), f.readAll()});
    }
    in.close();
    // Exactly one entry is chosen to be mutated, so the other parts stay intact.
    const qsizetype victim = qsizetype(rng() % quint32(parts.size()));
    parts[victim].second = mutate(parts[victim].second, rng);
    // A fresh package is written, so its checksums are computed over the mutated bytes. The zip
    // layer accepts it, and the damage is met only while the XML is read.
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
    // The header texts become sheet.columns and are not counted in rows, so the three data rows
    // are indices 0 to 2. Numbers use a decimal comma, dates read as dd/MM/yyyy, and booleans read
    // as Vero/Falso. The last entry must keep all 13 digits.
    ASSERT_TRUE(readFirst(fixture("formule.xls"), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.name, s("Prezzi"));
    EXPECT_EQ(sheet.columns, (QStringList{s("CODICE VOLUME"), s("PREZZO"), s("TITOLO"), s("DATA")}));
    ASSERT_EQ(sheet.rows.size(), 3);
    for (const Expected &e : xls)
        EXPECT_EQ(sheet.rows[e.row].value(e.column), s(e.text)) << e.row << "," << e.column;

    const Expected xlsx[] = {
        {0, 0, "9788808123456"}, {0, 1, "12,5"}, {0, 2, "Formula di testo"}, {1, 1, "Vero"}};
    // The same Sheet filled by the .xls read is reused. The row count of 2 therefore also checks
    // that a read replaces the earlier rows instead of appending to them.
    ASSERT_TRUE(readFirst(fixture("formule.xlsx"), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 2);
    for (const Expected &e : xlsx)
        EXPECT_EQ(sheet.rows[e.row].value(e.column), s(e.text)) << e.row << "," << e.column;
}

TEST(LettoreFogli, ACellInTheLastColumnDoesNotPadTheRows)
{
    spreadsheet::Sheet sheet;
    QString error;
    // The fixture has a cell in the last worksheet column, number 16384.
    ASSERT_TRUE(readFirst(fixture("colonna_xfd.xlsx"), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.columns.size(), 16384);
    EXPECT_EQ(sheet.columns.constLast(), s("F16384"));
    ASSERT_EQ(sheet.rows.size(), 2000);
    // Every row holds exactly its 2 cells, however far apart the columns are, so rows are not
    // padded out to the full width.
    for (const spreadsheet::Row &r : std::as_const(sheet.rows))
        ASSERT_EQ(r.cells().size(), 2);
    EXPECT_EQ(sheet.rows[0].value(16383), s("1"));
    // An absent cell reads as a null QString.
    EXPECT_EQ(sheet.rows[0].value(100), QString());
    EXPECT_TRUE(sheet.numeric[16383]);
}

TEST(LettoreFogli, MutatedWorkbooksAreReadOrRefusedWithAReason)
{
    QTemporaryDir dir;
    // A fixed seed makes every run produce the same sequence of mutations.
    std::mt19937 rng(20240915);
    int read = 0, refused = 0;
    // In a read file every cell's column index must be below columns.size(). In a refused file the
    // message must be non-empty and free of English words.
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
            ASSERT_EQ(testenglish::englishWords(error), QString())
                << source << " #" << i << ": " << error.toStdString();
        }
    };
    for (const char *source :
         {"formule.xls", "../schools/adozioni.xls", "formule.xlsx", "../schools/adozioni.xlsx"}) {
        const QByteArray original = readAll(fixture(source));
        ASSERT_FALSE(original.isEmpty()) << source;
        // Packages are recognised by the "PK" at their start, and the temporary file's extension
        // follows that.
        const bool zip = original.startsWith("PK");
        const QString file = dir.filePath(zip ? s("m.xlsx") : s("m.xls"));
        for (int i = 0; i < 800; ++i) {
            // On odd iterations a zip fixture is repacked with one part mutated. On even
            // iterations, and always for .xls, the raw bytes are mutated. That gives 800 readings
            // per source, 3200 in all.
            if (zip && i % 2)
                repackMutated(fixture(source), file, rng);
            else
                writeAll(file, mutate(original, rng));
            check(file, source, i);
            // An ASSERT inside check only leaves the lambda, so the loop stops here at the first
            // fatal failure.
            if (HasFatalFailure())
                return;
        }
    }
    // The split between read and refused files is only printed, not asserted.
    std::printf("mutated workbooks: %d read, %d refused\n", read, refused);
}

namespace
{

QByteArray xml(const char *body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
}

// A single sheet, "Ordine", linked through rId1 to the relationship in kRels. That relationship
// targets worksheets/sheet1.xml under xl/.
const QByteArray kWorkbook =
    xml("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
        "<sheets><sheet name=\"Ordine\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
const QByteArray kRels =
    xml("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
const QByteArray kSheet =
    xml("<worksheet><sheetData>\n<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>EAN13</t></is></c></row>\n"
        "<row r=\"2\"><c r=\"A2\"><v>9788808123456</v></c></row>\n</sheetData></worksheet>");

// A workbook whose parts are the good ones above, with `changed` put in (an empty data and no
// bomb leaves that part out).
QList<zippackage::Part> workbook(const QList<zippackage::Part> &changed)
{
    // Replaced parts are taken out by name and put back at the end. Parts not among the defaults,
    // such as sharedStrings.xml or styles.xml, are simply added.
    QList<zippackage::Part> parts = {{s("xl/workbook.xml"), kWorkbook},
                                     {s("xl/_rels/workbook.xml.rels"), kRels},
                                     {s("xl/worksheets/sheet1.xml"), kSheet}};
    for (const zippackage::Part &c : changed) {
        const auto same = [&](const zippackage::Part &p) { return p.name == c.name; };
        parts.removeIf(same);
        if (!c.data.isEmpty() || c.bombBytes > 0)
            parts << c;
    }
    return parts;
}

} // namespace

// Hostile workbooks, read in a process capped at 1 GB: each refused with what is wrong in
// Italian (the part and line where known), none of the XML or zip library's English text, and no
// bomb unpacked: the XML parts together are held to the reader's bound.
TEST(LettoreFogli, HostileWorkbooksRefusedInItalianWithinBoundedMemory)
{
    // Outside the capped process the test returns at once and checks nothing. The cases run only
    // inside it.
    if (!testmain::inProcessoLimitato())
        return;
    constexpr qint64 MB = 1024LL * 1024;
    constexpr qint64 GB = 1024 * MB;
    const char *kTroppo =
        "la cartella di lavoro supera i 10 MB una volta estratta: non è un elenco che si possa "
        "leggere";
    const QString sheet1 = s("xl/worksheets/sheet1.xml");
    struct Caso {
        const char *nome;
        QList<zippackage::Part> parti;
        const char *messaggio; // the start of the error
    };
    const Caso casi[] = {
        {"tag non chiuso",
         workbook({{sheet1, xml("<worksheet><sheetData>\n<row r=\"1\"><c "
                                "r=\"A1\"><v>1</v></row>\n</sheetData></worksheet>")}}),
         "\"Ordine\": riga 3 della parte xl/worksheets/sheet1.xml: tag di chiusura non corrispondente; il "
         "file è "
         "danneggiato: aprirlo con Excel e salvarlo di nuovo"},
        {"foglio troncato", workbook({{sheet1, kSheet.left(kSheet.size() - 40)}}),
         "\"Ordine\": riga 4 della parte xl/worksheets/sheet1.xml: il testo finisce prima della chiusura dei "
         "suoi tag"},
        {"entità sconosciuta",
         workbook({{sheet1, xml("<worksheet><sheetData><row><c "
                                "t=\"str\"><v>&bogus;</v></c></row></sheetData></worksheet>")}}),
         "\"Ordine\": riga 2 della parte xl/worksheets/sheet1.xml: entità \"bogus\" non dichiarata"},
        {"carattere di controllo",
         workbook({{sheet1, xml("<worksheet><sheetData><row><c "
                                "t=\"str\"><v>a\x01</v></c></row></sheetData></worksheet>")}}),
         "\"Ordine\": riga 2 della parte xl/worksheets/sheet1.xml: carattere non ammesso in XML"},
        {"codifica errata",
         workbook({{sheet1, xml("<worksheet><sheetData><row><c "
                                "t=\"str\"><v>citt\xe0</v></c></row></sheetData></worksheet>")}}),
         "\"Ordine\": parte xl/worksheets/sheet1.xml: caratteri non validi per la codifica del testo"},
        {"testo dopo la fine", workbook({{sheet1, kSheet + "<altro/>"}}),
         "\"Ordine\": riga 5 della parte xl/worksheets/sheet1.xml: testo dopo la fine del documento"},
        {"attributo ripetuto",
         workbook({{sheet1, xml("<worksheet><sheetData><row r=\"1\" r=\"2\"/></sheetData></worksheet>")}}),
         "\"Ordine\": riga 2 della parte xl/worksheets/sheet1.xml: attributo \"r\" ripetuto"},
        {"cella fuori dal foglio",
         workbook(
             {{sheet1,
               xml("<worksheet><sheetData><row><c r=\"ZZZZ1\"><v>1</v></c></row></sheetData></worksheet>")}}),
         "\"Ordine\": riga 2 della parte xl/worksheets/sheet1.xml: riferimento di cella \"ZZZZ1\" non "
         "valido"},
        {"manca il foglio", workbook({{sheet1, {}}}), "\"Ordine\": parte xl/worksheets/sheet1.xml mancante"},
        {"manca workbook.xml", workbook({{s("xl/workbook.xml"), {}}}),
         "il file non è una cartella di lavoro leggibile (parte xl/workbook.xml mancante)"},
        {"workbook.xml rotto",
         workbook({{s("xl/workbook.xml"), xml("<workbook><sheets><sheet name=\"a\"></workbook>")}}),
         "riga 2 della parte xl/workbook.xml: tag di chiusura non corrispondente"},
        {"relazioni rotte",
         workbook({{s("xl/_rels/workbook.xml.rels"), xml("<Relationships><Relationship")}}),
         "riga 2 della parte xl/_rels/workbook.xml.rels: il testo finisce prima della chiusura dei suoi tag"},
        {"testi condivisi rotti", workbook({{s("xl/sharedStrings.xml"), xml("<sst><si><t>a</si></sst>")}}),
         "riga 2 della parte xl/sharedStrings.xml: tag di chiusura non corrispondente"},
        {"stili rotti", workbook({{s("xl/styles.xml"), xml("<styleSheet><numFmts></styleSheet>")}}),
         "riga 2 della parte xl/styles.xml: tag di chiusura non corrispondente"},
        // Bombs: 1 GB of spaces in a package of about 1 MB, refused before anything is unpacked;
        // parts each under the bound, together over it.
        {"bomba nel foglio", workbook({{sheet1, xml("<worksheet>"), GB}}), kTroppo},
        {"bomba nei testi condivisi", workbook({{s("xl/sharedStrings.xml"), xml("<sst>"), GB}}), kTroppo},
        {"bomba negli stili", workbook({{s("xl/styles.xml"), xml("<styleSheet>"), GB}}), kTroppo},
        {"bomba in workbook.xml", workbook({{s("xl/workbook.xml"), xml("<workbook>"), GB}}), kTroppo},
        {"parti insieme oltre il limite",
         workbook({{sheet1, xml("<worksheet>"), 6 * MB}, {s("xl/sharedStrings.xml"), xml("<sst>"), 6 * MB}}),
         kTroppo},
        // A bomb that declares a small size: unpacked no further than it declares.
        {"bomba che mente", workbook({{sheet1, xml("<worksheet>"), GB, 4096}}),
         "\"Ordine\": riga 2 della parte xl/worksheets/sheet1.xml: il testo finisce prima della chiusura dei "
         "suoi tag"},
    };
    QTemporaryDir dir;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = dir.filePath(s("ostile.xlsx"));
        ASSERT_TRUE(zippackage::write(file, c.parti));
        spreadsheet::Sheet sheet;
        QString error;
        EXPECT_FALSE(readFirst(file, sheet, error));
        // Only the start is compared, so a message may carry more after it, such as the advice to
        // resave in Excel.
        EXPECT_TRUE(error.startsWith(s(c.messaggio))) << error.toStdString();
        EXPECT_EQ(testenglish::englishWords(error), QString()) << error.toStdString();
    }
    // A damaged package: a part's checksum wrong, and a file that only starts like a zip.
    const QString file = dir.filePath(s("ostile.xlsx"));
    ASSERT_TRUE(zippackage::write(file, workbook({})));
    QByteArray bytes = readAll(file);
    // A stored part shows "EAN13" in the raw bytes, and changing a letter there breaks that part's
    // checksum.
    const qsizetype at = bytes.indexOf("EAN13");
    if (at < 0) { // stored deflated: flip a byte of the sheet's data instead
        const qsizetype header = bytes.indexOf("xl/worksheets/sheet1.xml");
        ASSERT_GT(header, 0);
        // The 24-character name is in a local header, so 40 bytes past its start falls 16 bytes
        // beyond the name. XOR with 0x55 always changes the byte.
        bytes[header + 40] = char(bytes[header + 40] ^ 0x55);
    } else {
        bytes[at] = 'X';
    }
    writeAll(file, bytes);
    spreadsheet::Sheet sheet;
    QString error;
    EXPECT_FALSE(readFirst(file, sheet, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testenglish::englishWords(error), QString()) << error.toStdString();
    // Only a zip signature followed by text: the exact message is required.
    writeAll(file, "PK\x03\x04 non un pacchetto");
    EXPECT_FALSE(readFirst(file, sheet, error));
    EXPECT_EQ(error,
              s("il file non è una cartella di lavoro leggibile: salvarlo da Excel come .xlsx o .xls"));

    // A sheet of rows of one tiny cell each, within a larger reader's bound, would take six times
    // its XML: refused on the count of its cells, before any is held.
    const QByteArray righe = QByteArray("<row><c><v>1</v></c></row>").repeated(60 * MB / 26);
    ASSERT_TRUE(zippackage::write(
        file, workbook({{sheet1, xml("<worksheet><sheetData>") + righe + "</sheetData></worksheet>"}})));
    ASSERT_LT(QFileInfo(file).size(), 1024 * 1024);
    // A 64 MB bound lets the 60 MB of XML through, so the refusal must come from the cell count.
    spreadsheet::SheetReader grande(64 * MB);
    ASSERT_TRUE(grande.open(file)) << grande.error().toStdString();
    EXPECT_FALSE(grande.read(s("Ordine"), sheet));
    EXPECT_EQ(grande.error(), s("\"Ordine\": la cartella di lavoro contiene più dati di quanti se ne possano "
                                "leggere (oltre 128 MB in memoria): non è un elenco che si possa leggere"));
    // No rows are kept, which shows the refusal comes before any cell is held.
    EXPECT_TRUE(sheet.rows.isEmpty());
}

// Word letters: the text model of a .docx (runs, paragraphs, entities), hostile templates refused
// in Italian without unpacking a bomb, the placeholder search and the merge of a template with the
// rows of a query into new documents.

#include "core/base/notifier.h"
#include "core/services/letters.h"
#include "platform/letters/docx.h"

#include "support/capped_process.h"
#include "support/english_text.h"
#include "support/service_override.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/zip_package.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

namespace
{

// Styles part put in every test package; the tests compare it byte for byte after a save or a
// merge, to show that parts other than the body come through unchanged.
const QByteArray kStili = "<?xml version=\"1.0\"?><w:styles xmlns:w=\"x\"/>";

// A minimal Word package around a body; paragraphs and runs are given as XML.
void scriviDocx(const QString &file, const QString &corpo)
{
    // Four zip entries: the content types, the package relationship that points at
    // word/document.xml, the document with the given body placed before an empty
    // section-properties element, and the styles part.
    const QList<QPair<QString, QByteArray>> voci = {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"),
         (QStringLiteral(
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") +
          corpo + QStringLiteral("<w:sectPr/></w:body></w:document>"))
             .toUtf8()},
        {QStringLiteral("word/styles.xml"), kStili},
    };
    // A fatal assertion here ends only this helper, not the calling test, which then fails later
    // on the missing or partial package.
    QuaZip zip(file);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &p : voci) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.first)));
        f.write(p.second);
        f.close();
    }
    zip.close();
}

// Returns an empty array when the archive cannot be opened, the entry is missing or it cannot be
// read, so a comparison with expected bytes fails rather than throwing.
QByteArray leggiVoce(const QString &file, const QString &voce)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(voce))
        return QByteArray();
    QuaZipFile f(&zip);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The visible text of a document as a reader of the format sees it: paragraphs on lines.
QString testoDocumento(const QString &file)
{
    // Text of each w:t is appended, each w:br adds '|' and each paragraph end adds a newline; tabs
    // add nothing, so "a", tab, "b" reads back as "ab".
    QXmlStreamReader xml(leggiVoce(file, QStringLiteral("word/document.xml")));
    QString testo;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            testo += xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("br"))
            testo += QLatin1Char('|');
        else if (xml.isEndElement() && xml.name() == QLatin1String("p"))
            testo += QLatin1Char('\n');
    }
    // A parse error fails the calling test, while the text read up to that point is still
    // returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return testo;
}

// The paragraph properties hold a tab stop, so the model under test has to skip them when it
// builds the text.
QString paragrafo(const QString &runs)
{
    return QStringLiteral("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>") +
           runs + QStringLiteral("</w:p>");
}

// Each run is bold and has xml:space="preserve", so the blanks at either end of a piece such as
// "Caro %%NO" belong to the text.
QString run(const QString &testo)
{
    return QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">") + testo +
           QStringLiteral("</w:t></w:r>");
}

} // namespace

TEST(DocumentoWord, TextAcrossRunsParagraphsTabsAndEntities)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.docx"));
    scriviDocx(file,
               paragrafo(run(QStringLiteral("Caro %%NO")) + run(QStringLiteral("ME%% &amp; C."))) +
                   paragrafo(QStringLiteral("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t/></w:r>")) +
                   QStringLiteral("<w:p/>"));
    // The model's text joins runs, decodes entities and marks a paragraph end with \r, a tab with
    // \t and a break with \v; the empty w:t adds nothing and the empty last paragraph still gives
    // its \r, 25 characters in all.
    letters::WordDocument doc;
    ASSERT_TRUE(doc.open(file));
    EXPECT_EQ(doc.text(), s("Caro %%NOME%% & C.\ra\tb\v\r\r"));

    // A range over two runs is replaced; one over a paragraph end, tab or break is refused.
    EXPECT_FALSE(doc.replace(17, 3, QStringLiteral("x")));
    // Index 17 is the final '.', 18 the first paragraph's \r and 19 'a', so the range from 17
    // crosses a paragraph end; the range from 19 covers 'a', \t and 'b'; 100 lies past the
    // 25-character text.
    EXPECT_FALSE(doc.replace(19, 3, QStringLiteral("x")));
    EXPECT_FALSE(doc.replace(100, 1, QStringLiteral("x")));
    // Positions 5 to 12 hold "%%NOME%%", split between the first run ("Caro %%NO", 9 characters)
    // and the second; the newline in the new text comes back as a \v break, and '<' and '&' must
    // be escaped on save.
    EXPECT_TRUE(doc.replace(5, 8, s("Rossi <& figli>\ned eredi")));
    EXPECT_EQ(doc.text(), s("Caro Rossi <& figli>\ved eredi & C.\ra\tb\v\r\r"));

    const QString copia = dir.filePath(QStringLiteral("b.docx"));
    ASSERT_TRUE(doc.saveAs(copia));
    // The inserted break shows as '|' and the tab as nothing; reopening the copy must give the
    // same model text as before the save.
    EXPECT_EQ(testoDocumento(copia), s("Caro Rossi <& figli>|ed eredi & C.\nab|\n\n"));
    EXPECT_EQ(leggiVoce(copia, QStringLiteral("word/styles.xml")), kStili);
    letters::WordDocument riletto;
    ASSERT_TRUE(riletto.open(copia));
    EXPECT_EQ(riletto.text(), doc.text());
}

TEST(DocumentoWord, FileThatIsNotADocxIsRefused)
{
    QTemporaryDir dir;
    letters::WordDocument doc;
    EXPECT_FALSE(doc.open(dir.filePath(QStringLiteral("manca.docx"))));
    EXPECT_EQ(doc.error(), s("file non trovato"));
    QFile f(dir.filePath(QStringLiteral("testo.docx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non un archivio");
    f.close();
    // The same object is reused: the second failed open replaces the first error message.
    EXPECT_FALSE(doc.open(f.fileName()));
    EXPECT_EQ(doc.error(), s("non è un documento Word .docx leggibile"));
}

// Hostile templates, read in a process capped at 1 GB: each refused with what is wrong in Italian
// and no bomb unpacked, a part at a time or all together, before anything is unpacked.
TEST(DocumentoWord, HostileTemplatesRefusedInItalianWithinBoundedMemory)
{
    // Outside the capped process the test passes without checking anything.
    if (!testmain::inProcessoLimitato())
        return;
    constexpr qint64 MB = 1024 * 1024;
    const QString documento = s("word/document.xml");
    const QByteArray corpo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:document xmlns:w=\"w\"><w:body>"
                             "<w:p><w:r><w:t>%%RAGSOC%%</w:t></w:r></w:p></w:body></w:document>";
    // Every case carries a content types part, so each failure comes from the document part or
    // from the size of the parts.
    const zippackage::Part tipi{s("[Content_Types].xml"), "<Types/>"};
    // Suffix that the parse-error messages end with, telling the user how to repair the file.
    const QString danneggiato = s("; il file è danneggiato: aprirlo con Word e salvarlo di nuovo come .docx");
    const QString troppo =
        s("il modello supera i 10 MB (il testo contato una volta estratto): non è una lettera che si possa "
          "comporre");
    // Re-encodes the body with its declaration changed to UTF-16 and a byte-order mark, in little-
    // or big-endian order.
    const auto utf16 = [&](QStringConverter::Encoding codifica) {
        QStringEncoder e(codifica, QStringConverter::Flag::WriteBom);
        return QByteArray(e(QString::fromUtf8(QByteArray(corpo).replace("UTF-8", "UTF-16"))));
    };
    // A picture that does not compress, stored: counted as it is stored.
    QByteArray foto(11 * MB, Qt::Uninitialized);
    // Each byte is the top 8 bits of a linear congruential generator, so compression cannot shrink
    // the 11 MB and the stored part alone is over the 10 MB limit.
    quint32 lcg = 7;
    for (char &c : foto)
        c = char((lcg = lcg * 1664525u + 1013904223u) >> 24);
    // Name shown by SCOPED_TRACE, the parts of the package and the message the open must give.
    struct Caso {
        const char *nome;
        QList<zippackage::Part> parti;
        QString messaggio;
    };
    // A third value gives how large a part unpacks to; two 6 MB parts fail together although each
    // is under 10 MB, so the limit is on the total; the last case differs from the first bomb only
    // by a fourth value and must be reported as a damaged part, not as too large.
    const Caso casi[] = {
        {"manca il documento",
         {tipi},
         s("manca la parte word/document.xml: non è un documento Word .docx leggibile")},
        {"tag non chiuso",
         {tipi, {documento, QByteArray(corpo).replace("</w:t>", "</w:x>")}},
         s("riga 2 della parte word/document.xml: tag di chiusura non corrispondente") + danneggiato},
        {"documento troncato",
         {tipi, {documento, corpo.left(corpo.size() - 20)}},
         s("riga 2 della parte word/document.xml: il testo finisce prima della chiusura dei suoi tag") +
             danneggiato},
        {"entità sconosciuta",
         {tipi, {documento, QByteArray(corpo).replace("%%RAGSOC%%", "&nbsp;")}},
         s("riga 2 della parte word/document.xml: entità \"nbsp\" non dichiarata") + danneggiato},
        {"UTF-16 LE",
         {tipi, {documento, utf16(QStringConverter::Utf16LE)}},
         s("il modello è in UTF-16: salvarlo di nuovo come documento .docx")},
        {"UTF-16 BE",
         {tipi, {documento, utf16(QStringConverter::Utf16BE)}},
         s("il modello è in UTF-16: salvarlo di nuovo come documento .docx")},
        {"Latin-1 dichiarato",
         {tipi, {documento, QByteArray(corpo).replace("UTF-8", "ISO-8859-1")}},
         s("il modello è in ISO-8859-1: salvarlo di nuovo come documento .docx")},
        {"bomba nel documento", {tipi, {documento, corpo.left(60), 1024 * MB}}, troppo},
        {"testo insieme oltre il limite",
         {tipi, {documento, corpo.left(60), 6 * MB}, {s("word/styles.xml"), "<w:styles>", 6 * MB}},
         troppo},
        {"immagine oltre il limite", {tipi, {documento, corpo}, {s("word/media/foto.jpg"), foto}}, troppo},
        {"bomba che mente",
         {tipi, {documento, corpo.left(60), 1024 * MB, 4096}},
         s("parte word/document.xml danneggiata") + danneggiato},
    };
    QTemporaryDir dir;
    // Every case writes the same file name anew, and a fresh WordDocument per case keeps no state
    // from the case before.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = dir.filePath(s("ostile.docx"));
        ASSERT_TRUE(zippackage::write(file, c.parti));
        letters::WordDocument doc;
        EXPECT_FALSE(doc.open(file));
        // A refused template leaves the object closed.
        EXPECT_FALSE(doc.isOpen());
        EXPECT_EQ(doc.error(), c.messaggio);
        // englishWords must find nothing in the message.
        EXPECT_EQ(testenglish::englishWords(doc.error()), QString()) << doc.error().toStdString();
    }

    // A picture that unpacks to 1 GB is never unpacked: the letter holds it as the template stored it.
    const QString file = dir.filePath(s("immagine.docx"));
    ASSERT_TRUE(
        zippackage::write(file, {tipi, {documento, corpo}, {s("word/media/image1.png"), "x", 1024 * MB}}));
    letters::WordDocument doc;
    ASSERT_TRUE(doc.open(file)) << doc.error().toStdString();
    // "%%RAGSOC%%" fills positions 0 to 9, so length 10 covers it exactly.
    ASSERT_TRUE(doc.replace(0, 10, s("Rossi")));
    const QString lettera = dir.filePath(s("lettera.docx"));
    ASSERT_TRUE(doc.saveAs(lettera));
    // Opens the picture entry raw (last argument true), reading its compressed bytes without
    // inflating them, and returns them with the stored CRC; any failure gives an empty pair.
    const auto comeSalvata = [](const QString &pacchetto) {
        QuaZip zip(pacchetto);
        QuaZipFile f(&zip);
        int metodo = 0, livello = 0;
        if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(s("word/media/image1.png")) ||
            !f.open(QIODevice::ReadOnly, &metodo, &livello, true))
            return std::pair{QByteArray(), quint32(0)};
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        return std::pair{f.readAll(), info.crc};
    };
    // Checked non-empty first, so the equality below cannot pass on two failures.
    EXPECT_FALSE(comeSalvata(lettera).first.isEmpty());
    // The same compressed bytes and CRC in the letter and in the template: the entry was copied as
    // stored, not recompressed.
    EXPECT_EQ(comeSalvata(lettera), comeSalvata(file));
    EXPECT_EQ(testoDocumento(lettera), s("Rossi\n"));
}

TEST(Segnaposto, FoundFromAPosition)
{
    // "%%RAGSOC%%" is 2 + 6 + 2 = 10 characters starting at 5; searching from 15 skips ", " and
    // finds "%%CITTA%%" at 17, 9 long; "%%%%X" gives an empty name over its first 4 characters.
    const struct {
        const char *testo;
        int da;
        const char *nome;
        int inizio, lunghezza;
    } casi[] = {
        {"Egr. %%RAGSOC%%, %%CITTA%%", 0, "RAGSOC", 5, 10},
        {"Egr. %%RAGSOC%%, %%CITTA%%", 15, "CITTA", 17, 9},
        {"%%%%X", 0, "", 0, 4},         // empty name
        {"solo %%APERTO", 0, "", 0, 0}, // no closing marker: no placeholder
        {"nessuno", 0, "", 0, 0},
        {"%%Nome Con Spazi%%", 0, "Nome Con Spazi", 0, 18}, // taken exactly
    };
    for (const auto &c : casi) {
        const TStringa t = TROVA_SEGNAPOSTO(s(c.testo), c.da);
        EXPECT_EQ(t.NOME, s(c.nome)) << c.testo;
        EXPECT_EQ(t.LUNGHEZZA, c.lunghezza) << c.testo;
        // The start is checked only for a found placeholder; with length 0 nothing is required of
        // it.
        if (c.lunghezza > 0) {
            EXPECT_EQ(t.INIZIO, c.inizio) << c.testo;
        }
    }
}

class Lettere : public ::testing::Test
{
  protected:
    // Declared first, so it is built before and destroyed after every other member of the fixture.
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        // The notifier is handed to IMPOSTA_NOTIFICA; messaggi keeps a plain pointer to it, used
        // by the tests until TearDown installs nullptr.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // Records each letter the merge asks to open instead of opening it.
        SERVIZI().apriLettera = [this](const QString &f) { aperte << f; };
        // Row 1 has a NULL NOTE and row 2 an empty CITTA; dates are stored as yyyyMMdd text, so
        // any date formatting by the merge shows in the letters.
        archivio.db().exec(QStringLiteral("CREATE TABLE CONTATTI (N INTEGER, RAGSOC TEXT, CITTA TEXT, "
                                          "DATA_NASCITA TEXT, DATA_ISCRIZIONE TEXT, NOTE TEXT)"));
        archivio.db().exec(
            QStringLiteral("INSERT INTO CONTATTI VALUES (1, 'Rossi & Figli', 'Treviso', '20100315', "
                           "'20230901', NULL)"));
        archivio.db().exec(QStringLiteral("INSERT INTO CONTATTI VALUES (2, 'Bianchi', '', '20111102', "
                                          "'20240110', 'nota')"));
        // Ordered by N, so the letters come back in row order.
        query.SQL << QStringLiteral("SELECT * FROM CONTATTI ORDER BY N");
        // Path in the temporary folder; no file exists there until a test calls scriviDocx, which
        // the missing-template test relies on.
        modello = dir.filePath(QStringLiteral("lettera.docx"));
    }
    void TearDown() override
    {
        // The letters reported as opened are files the merge generated; deleting them here leaves
        // none behind.
        for (const QString &f : std::as_const(aperte))
            QFile::remove(f);
        IMPOSTA_NOTIFICA(nullptr);
    }

    testdb::TestDatabase archivio;
    db::Query query;
    QTemporaryDir dir;
    QString modello;
    QStringList aperte;
    RecordingNotifier *messaggi = nullptr;
};

TEST_F(Lettere, OneLetterPerRowWithTheRowsValues)
{
    // A placeholder split over runs, a date column, an empty column, an unknown column, one
    // spanning two paragraphs, and a closing marker without its name.
    scriviDocx(modello,
               paragrafo(run(QStringLiteral("Spett. %%RAG")) + run(QStringLiteral("SOC%% di %%CITTA%%"))) +
                   paragrafo(run(QStringLiteral("nato il %%DATA_NASCITA%%, iscritto %%DATA_ISCRIZIONE%%"))) +
                   paragrafo(run(QStringLiteral("Note: [%%NOTE%%] %%IGNOTO%% %%A"))) +
                   paragrafo(run(QStringLiteral("B%% fine %%"))));
    query.Open();
    const QStringList lettere =
        STAMPA_LETTERA_WORD(modello, query, QStringLiteral("DATA_NASCITA;DATA_ISCRIZIONE"));

    // One letter per row of the query, each passed to apriLettera in order, and no message for the
    // user.
    ASSERT_EQ(lettere.size(), 2);
    EXPECT_EQ(aperte, lettere);
    EXPECT_TRUE(messaggi->messages.isEmpty());
    // Row 1: the split RAGSOC is merged across runs, the columns named in the third argument
    // become dd/MM/yyyy ("20100315" gives "15/03/2010"), the NULL NOTE becomes one blank, and the
    // unknown name, the placeholder split between paragraphs and the lone "%%" stay as written.
    EXPECT_EQ(testoDocumento(lettere.at(0)), s("Spett. Rossi & Figli di Treviso\n"
                                               "nato il 15/03/2010, iscritto 01/09/2023\n"
                                               "Note: [ ] %%IGNOTO%% %%A\n"
                                               "B%% fine %%\n"));
    // Row 2's empty CITTA also becomes a single blank, hence two blanks before the line end.
    EXPECT_EQ(testoDocumento(lettere.at(1)), s("Spett. Bianchi di  \n"
                                               "nato il 02/11/2011, iscritto 10/01/2024\n"
                                               "Note: [nota] %%IGNOTO%% %%A\n"
                                               "B%% fine %%\n"));
    // The template stays as it was; the other zip entries of the package are copied.
    EXPECT_EQ(testoDocumento(modello), s("Spett. %%RAGSOC%% di %%CITTA%%\n"
                                         "nato il %%DATA_NASCITA%%, iscritto %%DATA_ISCRIZIONE%%\n"
                                         "Note: [%%NOTE%%] %%IGNOTO%% %%A\nB%% fine %%\n"));
    EXPECT_EQ(leggiVoce(lettere.at(1), QStringLiteral("word/styles.xml")), kStili);
    EXPECT_FALSE(leggiVoce(lettere.at(1), QStringLiteral("[Content_Types].xml")).isEmpty());
}

TEST_F(Lettere, DateFieldsOnlyForTheColumnsNamedAndAValueThatLooksLikeAMarker)
{
    // Row 1's RAGSOC becomes a value that is itself a placeholder.
    archivio.db().exec(QStringLiteral("UPDATE CONTATTI SET RAGSOC = '%%CITTA%%' WHERE N = 1"));
    scriviDocx(modello, paragrafo(run(QStringLiteral("%%RAGSOC%%/%%DATA_NASCITA%%/%%DATA_ISCRIZIONE%%"))));
    query.SQL = QStringList{QStringLiteral("SELECT * FROM CONTATTI WHERE N = 1")};
    query.Open();
    // Only DATA_NASCITA is named, so DATA_ISCRIZIONE keeps its raw yyyyMMdd text.
    const QStringList lettere = STAMPA_LETTERA_WORD(modello, query, QStringLiteral("DATA_NASCITA"));
    ASSERT_EQ(lettere.size(), 1);
    // The value put in is not searched again.
    EXPECT_EQ(testoDocumento(lettere.at(0)), s("%%CITTA%%/15/03/2010/20230901\n"));
}

TEST_F(Lettere, NoRowsNoLetters)
{
    scriviDocx(modello, paragrafo(run(QStringLiteral("%%RAGSOC%%"))));
    query.SQL = QStringList{QStringLiteral("SELECT * FROM CONTATTI WHERE N = 99")};
    query.Open();
    // Zero rows give an empty list, open nothing and show no message.
    EXPECT_TRUE(STAMPA_LETTERA_WORD(modello, query, QString()).isEmpty());
    EXPECT_TRUE(aperte.isEmpty());
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

TEST_F(Lettere, WithoutTheDesktopTheLettersAreWrittenButNotOpened)
{
    // With no open hook the letters are still written and returned.
    SERVIZI().apriLettera = nullptr;
    scriviDocx(modello, paragrafo(run(QStringLiteral("%%RAGSOC%%"))));
    query.Open();
    const QStringList lettere = STAMPA_LETTERA_WORD(modello, query, QString());
    ASSERT_EQ(lettere.size(), 2);
    EXPECT_EQ(testoDocumento(lettere.at(1)), s("Bianchi\n"));
    EXPECT_TRUE(aperte.isEmpty());
    EXPECT_TRUE(messaggi->messages.isEmpty());
    // No letter was reported as opened, so TearDown would leave these files; the test deletes them
    // itself.
    for (const QString &f : lettere)
        QFile::remove(f);
}

TEST_F(Lettere, TemplateThatCannotBeOpenedStopsWithAMessage)
{
    query.Open();
    // modello was never written, so the merge stops before any row with one message naming the
    // path and the model's reason.
    EXPECT_TRUE(STAMPA_LETTERA_WORD(modello, query, QString()).isEmpty());
    EXPECT_EQ(messaggi->messages,
              QStringList{QStringLiteral("Impossibile aprire il file ") + modello + s(": file non trovato")});
    EXPECT_TRUE(aperte.isEmpty());
}

TEST_F(Lettere, TemplateThatIsNotADocxIsRefusedWithAClearMessage)
{
    query.Open();
    // Templates in other formats, each under its own name and extension; each must give the
    // message for a template that is not a .docx, with its path filled in.
    const struct {
        const char *nome;
        QByteArray dati;
    } casi[] = {
        {"lettera.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')},
        {"lettera.odt", QByteArray("PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.text")},
        {"LETTERA.RTF", QByteArray("{\\rtf1 %%RAGSOC%%}")},
    };
    for (const auto &c : casi) {
        // Cleared per case, so each check sees only that case's message.
        messaggi->messages.clear();
        const QString vecchio = dir.filePath(QString::fromLatin1(c.nome));
        QFile f(vecchio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.dati);
        f.close();
        EXPECT_TRUE(STAMPA_LETTERA_WORD(vecchio, query, QString()).isEmpty()) << c.nome;
        EXPECT_EQ(messaggi->messages, QStringList{MESSAGGIO_MODELLO_NON_DOCX.arg(vecchio)}) << c.nome;
    }
    // Checks the text of that message, beyond its format, on the last case.
    EXPECT_TRUE(messaggi->messages.value(0).contains(QStringLiteral("solo da modelli Word .docx")));
    // A .docx name that is not a package keeps the plain message.
    messaggi->messages.clear();
    QFile rotto(modello);
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    rotto.write("non un pacchetto");
    rotto.close();
    // Plain text under the template's .docx name gets the ordinary open message with the reason
    // from the model, not the one for other formats.
    STAMPA_LETTERA_WORD(modello, query, QString());
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Impossibile aprire il file ") + modello +
                                              s(": non è un documento Word .docx leggibile")});
    EXPECT_TRUE(aperte.isEmpty());
}

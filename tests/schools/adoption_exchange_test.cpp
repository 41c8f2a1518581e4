// Adoption lists in and out on every backend: the class XML files (golden bytes, round trip,
// refusals), the spreadsheet import (.xls and .xlsx fixtures), the book catalogue's search
// and merge, and the data of the school print-outs.

#include "platform/spreadsheet/sheet_reader.h"
#include "reservations/archive_fixture.h"
#include "schools/adoption_spreadsheet.h"
#include "schools/adoption_xml.h"
#include "schools/book_catalogue.h"
#include "schools/school_prints.h"

#include "support/capped_process.h"
#include "support/planted_link.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace
{

using fixture::s;

// Builds a path in the schools subfolder of the compile-time ZUP_FIXTURES_DIR, where the golden
// XML file and the spreadsheet fixtures are kept.
QString fixtureFile(const char *nome)
{
    return QStringLiteral(ZUP_FIXTURES_DIR "/schools/") + QLatin1String(nome);
}

// The archive gets one school with three classes, two titles and three list rows. The tests below
// export, import, search and print these rows.
class Adozioni : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // These tables are emptied first so that the fixed codes inserted below are the only rows
        // and no key collides with leftovers.
        for (const char *t : {"TB_SUBCATEG", "TB_CATEGORIA", "SCUO_SCUOLA", "SCUO_SPECIALIZZA",
                              "SCUO_ASSOCIA", "SCUO_UCATART", "SCUO_CATEGORIA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        // Specialisation 0 with an empty name survives svuota. Class 12345, whose MATERIA is 0,
        // still joins in fotografia because of it.
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (0, '')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')"));
        // The doubled quote stores one apostrophe in the publisher name. The import tests later
        // expect that name to be found again rather than duplicated.
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES (5, 'L''Ippocampo', 'IPP')"));
        esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Scolastica')"));
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT, RIF_VESPRA) VALUES (6, 'Storia', 'ST')"));
        // The school name holds a non-ASCII letter. The golden export and the round trip therefore
        // also cover how that character is written and read back.
        esegui(s(
            "INSERT INTO SCUO_SCUOLA (CODICE, COD_MINISTERIALE, TIPO, NOMINATIVO, INDIRIZZO, COMUNE, "
            "PROVINCIA, N_CIV, CAP, TEL) VALUES (1, 'PIPS01000A', 'Liceo', 'Galilei è', 'Via Roma', 'Pisa', "
            "'PI', '3', '56100', '050123')"));
        // Title 7 has a price above a thousand and volume 2. Title 8 has subcategory 0, a
        // one-decimal price and volume 0. The export, catalogue and print tests each rely on these
        // differences.
        titolo(7, "Storia antica", "9788842012345", 5, 6, 1234.5, 2);
        titolo(8, "Città e lettere", "9788806000001", 5, 0, 9.9, 0);
        // Only class 57 has an update date and an NCAR mark. The round trip expects that date back
        // and class 58's AGG_DATA to stay Null.
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, AGG_DATA, "
                 "NCAR) "
                 "VALUES (57, 1, 2, 'B', 3, 25, ?, 'X')"),
               {QDateTime(QDate(2024, 9, 2), QTime(0, 0))});
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (58, "
                 "1, 1, "
                 "'A', 3, 20)"));
        // Code 12345 already has five digits, so its export name shows what happens past the
        // four-digit padding.
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES "
                 "(12345, 1, "
                 "1, 'C', 0, 18)"));
        // Three kinds of note: plain text, twenty blanks that the round trip expects to come back
        // as Null, and Null itself.
        lista(1, 57, 7, 0, "Nuova 2024");
        lista(2, 57, 8, 2, "                    ");
        lista(3, 58, 7, 1, nullptr);
        // Every export in these tests is written into this subfolder and read back from it.
        QDir(m_dir).mkpath(s("xml"));
    }
    // L_ISBN is the nine characters after the first three of the barcode, so "9788842012345" gives
    // "884201234". The purchase price is 70% of the sale price, and every title starts with QTA 3.
    void titolo(int codice, const char *descr, const char *barre, int marca, int subcat, double prezzo,
                int volume)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, L_ISBN, MARCA, CATEGORIA, "
                 "SUBCATEGORIA, PREZZO, PREZZO_ACQ, LINEA, COD_INTERNO, L_VOLUME, QTA) VALUES (?, ?, ?, ?, "
                 "?, 1, ?, "
                 "?, ?, 'Rossi', ?, ?, 3)"),
               {codice, s(descr), s(barre), s(barre).mid(3, 9), marca, subcat, prezzo, prezzo * 0.7,
                s("CI%1").arg(codice), volume});
    }
    // B is always 1. A null nota is stored as SQL Null, not as an empty string.
    void lista(int codice, int classe, int libro, int a, const char *nota)
    {
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 1, ?)"),
               {codice, classe, libro, a, nota ? QVariant(s(nota)) : QVariant()});
    }
    QString cartella() const { return m_dir + s("/xml"); }
    int conta(const char *tabella)
    {
        return valore(s("SELECT COUNT(*) FROM ") + QLatin1String(tabella)).toInt();
    }
    // Schools, classes and lists as text, independent of the codes.
    QString fotografia()
    {
        bound::Rows r(
            d(), s("SELECT SCUO_SCUOLA.COD_MINISTERIALE, SCUO_SCUOLA.NOMINATIVO, SCUO_CLASSE.CLASSE, "
                   "SCUO_CLASSE.SEZIONE, SCUO_SPECIALIZZA.SPECIALIZZA, COALESCE(SCUO_CLASSE.NUM_ALUNNI, 0), "
                   "TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.PREZZO, "
                   "TB_MARCA.DESCRIZIONE, SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.B, SCUO_LISTALIBRI.NOTA "
                   "FROM ((((SCUO_LISTALIBRI INNER JOIN SCUO_CLASSE ON SCUO_CLASSE.CODICE = "
                   "SCUO_LISTALIBRI.CLASSE) INNER JOIN SCUO_SCUOLA ON SCUO_SCUOLA.CODICE = "
                   "SCUO_CLASSE.SCUOLA) INNER JOIN SCUO_SPECIALIZZA ON SCUO_SPECIALIZZA.CODICE = "
                   "SCUO_CLASSE.MATERIA) INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                   "SCUO_LISTALIBRI.LIBRO) LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
                   "ORDER BY SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, TB_ARTICOLO.CODBAR_UNITARIO"));
        QStringList out;
        while (r.next()) {
            QStringList campi;
            // Column 8 is the price, printed with two decimals so 1234.5 reads "1234.50". The
            // other twelve columns are trimmed text, which also turns a twenty-blank note into an
            // empty field.
            for (int c = 0; c < 13; ++c)
                campi << (c == 8 ? QString::number(r.number(c), 'f', 2) : r.text(c).trimmed());
            out << campi.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
    // Empties every table the import writes, keeping only specialisation 0. An import then starts
    // with no school, class, list row, title, publisher or category.
    void svuota()
    {
        for (const char *t : {"SCUO_LISTALIBRI", "SCUO_CLASSE", "SCUO_SCUOLA", "TB_ARTICOLO", "TB_MARCA",
                              "TB_SUBCATEG", "TB_CATEGORIA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        esegui(s("DELETE FROM SCUO_SPECIALIZZA WHERE CODICE <> 0"));
    }
};

// Returns empty bytes when the file cannot be opened. A missing export then shows as a content
// mismatch instead of an error.
QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper only returns from the helper. The calling test goes on and
// fails later, at the import of the unwritten file.
void scrivi(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Export names are the year followed by the class code padded to four digits: 57 gives
// 20240057.XML, while 12345 gives 202412345.XML. An unknown class gives an empty path.
TEST_P(Adozioni, EsportaUnFilePerClasseConIByteAttesi)
{
    QStringList nomi;
    for (int classe : {57, 58, 12345})
        nomi << QFileInfo(ESPORTA_CLASSE_XML(d(), classe, cartella(), 2024)).fileName();
    EXPECT_EQ(nomi, (QStringList{s("20240057.XML"), s("20240058.XML"), s("202412345.XML")}));
    EXPECT_TRUE(ESPORTA_CLASSE_XML(d(), 999, cartella(), 2024).isEmpty());
    // Both sides are widened as Latin-1, so every byte maps to one character and a mismatch prints
    // readably.
    EXPECT_EQ(QString::fromLatin1(leggi(cartella() + s("/20240057.XML"))),
              QString::fromLatin1(leggi(fixtureFile("classe_20240057.XML"))));
    // The school's data is for the archive's users only (the folder is no group's).
    EXPECT_EQ((QFile::permissions(cartella() + s("/20240057.XML")) &
               (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                QFileDevice::WriteOther)),
              QFileDevice::Permissions());
}

// The folder is first shared with a group. For a link to an existing target and for one to a
// missing target, the export must return the same path and leave the target untouched. Its output
// must pass scrittoAlPosto: a file written in the link's place, mode 0660, owned by the shared
// group.
TEST_P(Adozioni, UnLinkAlNomeDelFileNonVieneSeguito)
{
    // In a folder a group shares, a link left under the file's name is replaced.
    const gid_t gruppo = linkpiantato::condividi(cartella());
    const linkpiantato::Bersagli bersagli(m_dir + s("/privata"));
    const QString file = cartella() + s("/20240057.XML");
    for (const QString &bersaglio : {bersagli.segreto, bersagli.mancante}) {
        linkpiantato::collega(file, bersaglio);
        EXPECT_EQ(ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024), file);
        bersagli.intatti(bersaglio.toStdString());
        linkpiantato::scrittoAlPosto(file, 0660, gruppo, bersaglio.toStdString());
    }
}

TEST_P(Adozioni, EsportaEImportaInUnArchivioVuoto)
{
    // The snapshot is taken before exporting, so the comparison after the re-import covers every
    // field fotografia prints.
    const QString prima = fotografia();
    QStringList files;
    for (int classe : {57, 58, 12345})
        files << ESPORTA_CLASSE_XML(d(), classe, cartella(), 2024);
    svuota();
    // Each successful import deletes its file, and the next check relies on that.
    for (const QString &f : std::as_const(files)) {
        // The message is streamed into the failure output so a refused import shows its reason.
        const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), f);
        EXPECT_TRUE(e.importata) << e.messaggio.toStdString();
        EXPECT_FALSE(QFile::exists(f));
    }
    EXPECT_EQ(fotografia(), prima);
    EXPECT_EQ(conta("SCUO_CLASSE"), 3);
    EXPECT_EQ(conta("TB_ARTICOLO"), 2);
    // Every class written by an import carries FLAG_IMPORTA 1.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_CLASSE WHERE FLAG_IMPORTA = 1")).toInt(), 3);
    // The 20-blank note is not written; the imported row has none. The grouped price reads back.
    EXPECT_TRUE(valore(s("SELECT NOTA FROM SCUO_LISTALIBRI WHERE A = 2")).isNull());
    EXPECT_DOUBLE_EQ(
        valore(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = '9788842012345'")).toDouble(),
        1234.5);
    // Class 57 is the one with section B. Its AGG_DATA comes back as a date-time and is compared
    // by date only, while class 58's stays Null.
    EXPECT_EQ(valore(s("SELECT AGG_DATA FROM SCUO_CLASSE WHERE SEZIONE = 'B'")).toDateTime().date(),
              QDate(2024, 9, 2));
    EXPECT_TRUE(valore(s("SELECT AGG_DATA FROM SCUO_CLASSE WHERE SEZIONE = 'A'")).isNull());
    EXPECT_EQ(valore(s("SELECT RIF_VESPRA FROM TB_MARCA")).toString(), s("IPP"));
}

TEST_P(Adozioni, UnFileCheNonSiApreLoDiceInItaliano)
{
    const QString manca = cartella() + s("/manca.xml");
    const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), manca);
    EXPECT_FALSE(e.importata);
    // The message repeats the path exactly as it was passed in.
    EXPECT_EQ(e.messaggio, s("Impossibile leggere il file %1 : file non trovato").arg(manca));
}

// The file is exported once and its bytes are rewritten before each of two imports, because a
// successful import deletes the file.
TEST_P(Adozioni, ReimportareNonDuplicaENuoviTitoliPortanoLeLoroTabelle)
{
    const QString file = ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024);
    const QByteArray bytes = leggi(file);
    // A title new to this archive: created with its publisher, category and subject.
    esegui(s("DELETE FROM SCUO_LISTALIBRI WHERE LIBRO = 8"));
    esegui(s("DELETE FROM TB_ARTICOLO WHERE CODICE = 8"));
    // An edited description on an existing title is checked further down to survive both imports
    // unchanged.
    esegui(s("UPDATE TB_ARTICOLO SET DESCRIZIONE = 'Nostra descrizione' WHERE CODICE = 7"));
    esegui(s("DELETE FROM TB_MARCA"));
    // Reset to 0 so the value 1 read back later can only come from these imports.
    esegui(s("UPDATE SCUO_CLASSE SET FLAG_IMPORTA = 0"));
    for (int volta = 0; volta < 2; ++volta) {
        scrivi(file, bytes);
        const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), file);
        ASSERT_TRUE(e.importata) << e.messaggio.toStdString();
        EXPECT_EQ(e.classe, 57);
        // Only the first run creates title 8. The second finds it and creates nothing.
        EXPECT_EQ(e.titoliCreati, volta == 0 ? 1 : 0);
    }
    EXPECT_EQ(conta("SCUO_CLASSE"), 3);
    EXPECT_EQ(conta("TB_ARTICOLO"), 2);
    // The publisher table was emptied before the loop. The first run therefore recreates the
    // publisher, and the second must reuse it.
    EXPECT_EQ(conta("TB_MARCA"), 1); // "L'Ippocampo" found again on the second run
    // Class 57 still has exactly two list rows after two runs, so the second run replaces rather
    // than adds.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 57")).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT FLAG_IMPORTA FROM SCUO_CLASSE WHERE CODICE = 57")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 7")).toString(),
              s("Nostra descrizione"));
    bound::Rows nuovo(
        d(), s("SELECT TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, TB_CATEGORIA.DESCRIZIONE, "
               "TB_ARTICOLO.PREZZO FROM (TB_ARTICOLO INNER JOIN TB_MARCA ON TB_MARCA.CODICE = "
               "TB_ARTICOLO.MARCA) INNER JOIN TB_CATEGORIA ON TB_CATEGORIA.CODICE = TB_ARTICOLO.CATEGORIA "
               "WHERE CODBAR_UNITARIO = '9788806000001'"));
    ASSERT_TRUE(nuovo.next());
    EXPECT_EQ(nuovo.text(0), s("Città e lettere"));
    EXPECT_EQ(nuovo.text(1), s("L'Ippocampo"));
    EXPECT_EQ(nuovo.text(2), s("Scolastica"));
    EXPECT_DOUBLE_EQ(nuovo.number(3), 9.9);
}

// Hostile class files, read in a capped process: refused with their reason, nothing changed.
TEST_P(Adozioni, FileRifiutatiNonCambianoNulla)
{
    // The body runs only inside the capped process. In the ordinary run the test returns at once
    // and passes.
    if (!testmain::inProcessoLimitato())
        return;
    const QByteArray buono = leggi(ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024));
    QByteArray interoNonValido = buono;
    // Breaks one integer inside the list, so the failure comes part-way through, after earlier
    // rows could already have been written.
    interoNonValido.replace("<A>0</A>", "<A>zero</A>");
    QByteArray enorme = buono;
    // 11 MiB of blanks before the closing tag of S_CLASSE push the file past the 10 MB limit the
    // message names, without touching the markup.
    enorme.insert(buono.indexOf("</S_CLASSE>"), QByteArray(11 * 1024 * 1024, ' '));
    const struct {
        const char *nome;
        QByteArray bytes;
        const char *messaggio; // a part of the message; null: none
    } casi[] = {
        {"troncato", buono.left(buono.size() / 2), ""},
        {"malformato", QByteArray(buono).replace("</SCUOLA>", "</SCUOLE>"),
         "il tag di chiusura \"SCUOLE\" non corrisponde al tag di apertura \"SCUOLA\""},
        {"oltre 10 MB", enorme, "supera i 10 MB"},
        {"intero non valido a metà lista", interoNonValido,
         "elemento \"A\": 'zero' non è un numero intero valido"},
        {"senza classe", QByteArray(buono).replace("<CLASSE>", "<CLASSI>").replace("</CLASSE>", "</CLASSI>"),
         "elemento \"S_CLASSE\": manca l'elemento \"CLASSE\""},
        {"senza codice ministeriale", QByteArray(buono).replace("PIPS01000A", ""), nullptr},
        {"riferimento a un surrogato", QByteArray(buono).replace("</COMUNE>", "&#xD800;</COMUNE>"),
         "il riferimento &#xD800; non indica un carattere valido"},
        {"riferimento oltre U+10FFFF", QByteArray(buono).replace("</COMUNE>", "&#1114112;</COMUNE>"),
         "il riferimento &#1114112; non indica un carattere valido"},
        {"codice ministeriale di 14 caratteri", QByteArray(buono).replace("PIPS01000A", "PIPS01000A1234"),
         "Il valore del campo"},
    };
    // The archive is emptied first, so the per-case check that five tables stay at zero catches
    // any partial write.
    svuota();
    for (const auto &c : casi) {
        const QString file = cartella() + s("/rifiuto.XML");
        scrivi(file, c.bytes);
        const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), file);
        EXPECT_FALSE(e.importata) << c.nome;
        // A null expected message means the import must fail with an empty message. Any non-null
        // one, even "", means a message is required.
        EXPECT_EQ(!e.messaggio.isEmpty(), c.messaggio != nullptr)
            << c.nome << " " << e.messaggio.toStdString();
        if (c.messaggio)
            EXPECT_TRUE(e.messaggio.contains(QString::fromUtf8(c.messaggio)))
                << c.nome << " " << e.messaggio.toStdString();
        // A refused file is left on disk, unlike an imported one.
        EXPECT_TRUE(QFile::exists(file)) << c.nome;
        // The expected line is one plus the newlines before the first "<S_CLASSE" in the good
        // file. The edit changes nothing before that point, so the count holds for the altered
        // file too.
        if (QByteArray(c.nome) == "senza classe") // the line of the block without it
            EXPECT_TRUE(e.messaggio.startsWith(
                QStringLiteral("Riga %1, ").arg(buono.left(buono.indexOf("<S_CLASSE")).count('\n') + 1)))
                << e.messaggio.toStdString();
        // The count runs up to "</SCUOLA>" in the good file. The message must open with the line
        // of the renamed closing tag, followed by a colon.
        if (QByteArray(c.nome) == "malformato") // the line of the tag named
            EXPECT_TRUE(e.messaggio.startsWith(
                QStringLiteral("Riga %1: ").arg(buono.left(buono.indexOf("</SCUOLA>")).count('\n') + 1)))
                << e.messaggio.toStdString();
        // A 14-character code is refused with this exact text, which gives 12 characters as the
        // limit.
        if (QByteArray(c.nome).startsWith("codice ministeriale"))
            EXPECT_EQ(e.messaggio,
                      s("Il valore del campo COD_MINISTERIALE non è valido: al massimo 12 caratteri."));
        for (const char *t : {"SCUO_SCUOLA", "SCUO_CLASSE", "SCUO_LISTALIBRI", "TB_ARTICOLO", "TB_MARCA"})
            EXPECT_EQ(conta(t), 0) << c.nome << " " << t;
    }
}

// Each value replaces only the price found after barcode 9788806000001. The message must name that
// adoption as "Adozione 2" with its barcode, and no title may be written.
TEST_P(Adozioni, XmlConPrezzoNonNumericoSiFermaNominandoLAdozione)
{
    const QByteArray buono = leggi(ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024));
    svuota();
    for (const char *prezzo : {"nan", "inf", "-inf", "dodici"}) {
        QByteArray bytes = buono;
        // The search for "<PREZZO>" starts at the barcode, so the price changed is the first one
        // following it.
        const qsizetype da = bytes.indexOf("<PREZZO>", bytes.indexOf("9788806000001"));
        // Replaces from "<PREZZO>" up to, but not including, "</PREZZO>". The closing tag stays
        // and only the value changes.
        bytes.replace(da, bytes.indexOf("</PREZZO>", da) - da, QByteArray("<PREZZO>") + prezzo);
        const QString file = cartella() + s("/prezzo.XML");
        scrivi(file, bytes);
        const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), file);
        EXPECT_FALSE(e.importata) << prezzo;
        EXPECT_TRUE(e.messaggio.contains(s("Adozione 2 (9788806000001)"))) << e.messaggio.toStdString();
        EXPECT_EQ(conta("TB_ARTICOLO"), 0) << prezzo;
    }
}

TEST_P(Adozioni, XmlSenzaSezioneReimportatoNonAggiungeClassi)
{
    const QByteArray buono = leggi(ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024));
    // Three forms of a missing section: an empty element, a self-closing element, and no element
    // at all.
    for (const QByteArray &sezione :
         {QByteArray("<SEZIONE></SEZIONE>"), QByteArray("<SEZIONE/>"), QByteArray()}) {
        const int classi = conta("SCUO_CLASSE");
        // Each form is imported twice to show that a second run finds the class made by the first.
        for (int volta = 0; volta < 2; ++volta) {
            const QString file = cartella() + s("/sezione.XML");
            scrivi(file, QByteArray(buono).replace("<SEZIONE>B</SEZIONE>", sezione));
            const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), file);
            ASSERT_TRUE(e.importata) << e.messaggio.toStdString();
        }
        // Only the first form adds a class (3 becomes 4). Later forms and second runs reuse that
        // sectionless class, and the final count finds exactly one.
        EXPECT_EQ(conta("SCUO_CLASSE"), classi == 3 ? 4 : classi) << sezione.constData();
    }
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_CLASSE WHERE COALESCE(SEZIONE, '') = ''")).toInt(), 1);
}

// The school name is replaced by bytes in UTF-8 or Windows-1252, with or without a leading
// byte-order mark. Each case must read back as the expected text.
TEST_P(Adozioni, XmlInUtf8LettoComeUtf8ECp1252ComePrima)
{
    const QByteArray buono = leggi(ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024));
    const struct {
        const char *nome;
        QByteArray nominativo;
        const char *atteso;
    } casi[] = {
        {"utf-8", "Istituto Niccol\xC3\xB2 \xE2\x82\xAC", "Istituto Niccolò €"},
        {"utf-8 con BOM", "Istituto Niccol\xC3\xB2 \xE2\x82\xAC", "Istituto Niccolò €"},
        {"windows-1252", "Istituto Niccol\xF2 \x80", "Istituto Niccolò €"},
        {"ascii con BOM", "Istituto Niccolo", "Istituto Niccolo"},
    };
    for (const auto &c : casi) {
        // Emptied before each case so the single SCUO_SCUOLA row read afterwards belongs to this
        // case.
        svuota();
        QByteArray bytes = QByteArray(buono).replace("Galilei &#232;", c.nominativo);
        if (QByteArray(c.nome).contains("BOM"))
            bytes.prepend("\xEF\xBB\xBF");
        const QString file = cartella() + s("/utf8.XML");
        scrivi(file, bytes);
        const ESITO_IMPORTA_XML e = IMPORTA_CLASSE_XML_FILE(d(), file);
        ASSERT_TRUE(e.importata) << c.nome << " " << e.messaggio.toStdString();
        EXPECT_EQ(valore(s("SELECT NOMINATIVO FROM SCUO_SCUOLA")).toString(), s(c.atteso)) << c.nome;
    }
}

TEST_P(Adozioni, ListaVuotaSvuotaLaClasse)
{
    const QString file = ESPORTA_CLASSE_XML(d(), 57, cartella(), 2024);
    QByteArray bytes = leggi(file);
    // Cuts from the list's opening tag to the end of its closing tag and puts an empty element in
    // their place. The class then arrives with no titles, and its stored rows must go.
    const qsizetype da = bytes.indexOf("<SCUO_LISTALIBRI>");
    const qsizetype a = bytes.indexOf("</SCUO_LISTALIBRI>") + qsizetype(strlen("</SCUO_LISTALIBRI>"));
    bytes.replace(da, a - da, "<SCUO_LISTALIBRI/>");
    scrivi(file, bytes);
    ASSERT_TRUE(IMPORTA_CLASSE_XML_FILE(d(), file).importata);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 57")).toInt(), 0);
}

// --- Spreadsheets ---------------------------------------------------------------------------

TEST(FoglioAdozioni, LettoreRendeLeCelleComeTesto)
{
    // The same assertions run on the binary .xls fixture and on the zipped .xlsx fixture.
    for (const char *nome : {"adozioni.xls", "adozioni.xlsx"}) {
        spreadsheet::SheetReader lettore;
        ASSERT_TRUE(lettore.open(fixtureFile(nome))) << nome << lettore.error().toStdString();
        EXPECT_EQ(lettore.sheetNames(), (QStringList{s("Adozioni 2024"), s("note")})) << nome;
        spreadsheet::Sheet foglio;
        ASSERT_TRUE(lettore.read(lettore.sheetNames().constFirst(), foglio)) << nome;
        EXPECT_GE(foglio.column(s("VOL#")), 0) << nome;
        // Five data rows remain once the empty row is dropped. sourceRows keeps each one's sheet
        // row, so the third kept row came from sheet row 5.
        ASSERT_EQ(foglio.rows.size(), 5) << nome << ": the empty row is left out";
        EXPECT_EQ(foglio.sourceRows.value(2), 5) << nome;
        const int barre = foglio.column(s("CODICE VOLUME"));
        const int prezzo = foglio.column(s("PREZZO"));
        EXPECT_EQ(foglio.rows[0][barre], s("9788808123456")) << nome;
        // Prices come back as text with a decimal comma: 12,50, 18,9 and a bare 9.
        EXPECT_EQ(foglio.rows[0][prezzo], s("12,50")) << nome;
        EXPECT_EQ(foglio.rows[1][prezzo], s("18,9")) << nome;
        EXPECT_EQ(foglio.rows[3][prezzo], s("9")) << nome;
        // The barcode column is flagged numeric, yet its text holds all 13 digits.
        EXPECT_TRUE(foglio.numeric[barre]) << nome;
    }
    // numberText writes 1e15 + 2 as all 16 digits with no exponent, and 0.25 with a decimal comma.
    EXPECT_EQ(spreadsheet::numberText(1e15 + 2), s("1000000000000002"));
    EXPECT_EQ(spreadsheet::numberText(0.25), s("0,25"));
}

// A .xlsx holding only the zip signature and a .xls holding plain text must each fail to open with
// an error text. A missing file must fail too.
TEST(FoglioAdozioni, UnFileCheNonEUnFoglioERifiutato)
{
    QTemporaryDir dir;
    for (const char *nome : {"finto.xls", "finto.xlsx"}) {
        const QString file = dir.filePath(QLatin1String(nome));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(nome).endsWith('x') ? QByteArray("PK\x03\x04 non uno zip")
                                               : QByteArray("testo qualunque"));
        f.close();
        spreadsheet::SheetReader lettore;
        EXPECT_FALSE(lettore.open(file)) << nome;
        EXPECT_FALSE(lettore.error().isEmpty()) << nome;
    }
    spreadsheet::SheetReader lettore;
    EXPECT_FALSE(lettore.open(dir.filePath(s("mancante.xls"))));
}

TEST(FoglioAdozioni, StatoENotaDellaRiga)
{
    const struct {
        const char *daAcquistare, *consigliato;
        int stato;
    } stati[] = {{"", "", 0}, {" No ", "", 1}, {"No", "Si", 2}, {"", "Si ", 2}, {"no", "si", 0}};
    // Both empty gives 0. A trimmed "No" alone gives 1. A "Si" in the second gives 2 whatever the
    // first holds. The lower-case pair gives 0, so blanks are ignored but case is not.
    for (const auto &c : stati)
        EXPECT_EQ(STATO_RIGA_FOGLIO(s(c.daAcquistare), s(c.consigliato)), c.stato)
            << c.daAcquistare << "/" << c.consigliato;
    // A "Si" first gives the new-adoption note. Otherwise the second argument follows "[X] ".
    EXPECT_EQ(NOTA_RIGA_FOGLIO(s("Si"), s(" 2023 ")), s("[X] Nuova Adozione :"));
    EXPECT_EQ(NOTA_RIGA_FOGLIO(s(""), s("2023")), s("[X] 2023"));
}

// A code taken by another workstation between its making and the insert (a list row and a
// title written just before each of the import's own): the import meets the duplicate key and
// writes the row under a fresh code, on every backend.
TEST_P(Adozioni, IlFoglioRiprovaConUnNuovoCodiceSeIlSuoEGiaPreso)
{
    svuota();
    // School 1 exists with only a name. Volume '1' is deleted so the import has to create it.
    esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Galilei')"));
    esegui(s("DELETE FROM TB_VOLUMI WHERE VOLUME = '1'"));
    // Class 900 belongs to school 2, apart from the import's school 1. It receives the list rows
    // the hook writes, so they can be left out of the counts.
    esegui(
        s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (900, 2, 1, 'Z', 0)"));
    spreadsheet::SheetReader lettore;
    ASSERT_TRUE(lettore.open(fixtureFile("adozioni.xlsx")));
    spreadsheet::Sheet foglio;
    ASSERT_TRUE(lettore.read(lettore.sheetNames().constFirst(), foglio));
    int prese = 0;
    // Holds the tables where the hook has just taken a code. The next insert into such a table is
    // the import's retry and is let through.
    QSet<QString> riprova; // the next insert of the table is the import's retry
    // Before the import's insert into either table, the hook writes a row under MAX(CODICE)+1 (at
    // least 1). That takes the next free code, so the import's own insert meets a duplicate key.
    db::Database::setStatementHook([&](db::Database &db, const QString &sql) {
        for (const char *t : {"SCUO_LISTALIBRI", "TB_ARTICOLO"}) {
            const QString tabella = QLatin1String(t);
            if (!sql.startsWith(s("INSERT INTO %1 ").arg(tabella)))
                continue;
            // A retry passes untouched and clears its mark, so the following insert is intercepted
            // again. Each row of the import is hit exactly once.
            if (riprova.remove(tabella))
                continue;
            riprova.insert(tabella);
            const int codice =
                bound::scalar(db, s("SELECT Max(CODICE)+1 FROM %1").arg(QLatin1String(t))).toInt();
            bound::exec(
                db,
                QLatin1String(t) == QLatin1String("TB_ARTICOLO")
                    ? s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (?, 'altra')")
                    : s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A) VALUES (?, 900, 0, 0)"),
                {std::max(codice, 1)});
            ++prese;
        }
    });
    const ESITO_IMPORTA_FOGLIO e = IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio, QDate(2024, 5, 7));
    // The hook is removed before any assertion, so a failing ASSERT cannot leave it active for
    // later tests.
    db::Database::setStatementHook(nullptr);
    ASSERT_TRUE(e.eseguita) << e.messaggio.toStdString();
    // Four list rows and three titles are written, each intercepted once, which accounts for at
    // least seven taken codes.
    EXPECT_GE(prese, 7);
    // Class 900 and the "altra" titles written by the hook are excluded, leaving the import's four
    // list rows and three titles.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE <> 900")).toInt(), 4);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE DESCRIZIONE <> 'altra'")).toInt(), 3);
}

// Each fixture is imported twice into an emptied archive. The second run, a day later, must create
// nothing new.
TEST_P(Adozioni, ImportaIlFoglioERipetereNonCreaNulla)
{
    for (const char *nome : {"adozioni.xls", "adozioni.xlsx"}) {
        svuota();
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Galilei')"));
        esegui(s("DELETE FROM TB_VOLUMI WHERE VOLUME = '1'"));
        spreadsheet::SheetReader lettore;
        ASSERT_TRUE(lettore.open(fixtureFile(nome)));
        spreadsheet::Sheet foglio;
        ASSERT_TRUE(lettore.read(lettore.sheetNames().constFirst(), foglio));
        const ESITO_IMPORTA_FOGLIO primo = IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio, QDate(2024, 5, 7));
        ASSERT_TRUE(primo.eseguita) << primo.messaggio.toStdString();
        EXPECT_EQ(primo.nuoviLibri, 3) << nome;
        const QString dopo = fotografia();
        // Four list rows in two classes. The empty first field is the school's unset ministerial
        // code, and a sheet price of 18,9 prints as 18.90.
        EXPECT_EQ(dopo,
                  s("|Galilei|1|A|Scientifico|0|9788806000001|Antologia|9.00|Einaudi|0|0|[X] 2021\n"
                    "|Galilei|1|A|Scientifico|0|9788808123456|Matematica blu|12.50|Zanichelli|2|0|[X] 2023\n"
                    "|Galilei|1|A|Scientifico|0|9788842012345|Storia antica|18.90|L'Ippocampo|1|0|[X] 2020\n"
                    "|Galilei|2|B|Scientifico|0|9788808123456|Matematica blu|12.50|Zanichelli|2|0|[X] 2023"))
            << nome;
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_VOLUMI WHERE VOLUME = '1'")).toInt(), 1) << nome;
        bound::Rows t(d(), s("SELECT PROVENIENZA, L_VOLUME, TIPOLOGIA_2, COD_IVA FROM TB_ARTICOLO WHERE "
                             "CODBAR_UNITARIO = '9788842012345'"));
        ASSERT_TRUE(t.next());
        // PROVENIENZA ends with the import date, 7 May 2024, written day/month/year without
        // leading zeros.
        EXPECT_EQ(t.text(0), s("XLS:I:7/5/2024"));
        // Volume 99 is the value TITOLO_CON_VOLUME prints as "Vol. UNICO".
        EXPECT_EQ(t.integer(1), 99);
        EXPECT_EQ(t.integer(3), 4);

        // After the second import the price is back to the sheet's 9 while the edited description
        // stays, as the last check shows.
        esegui(s("UPDATE TB_ARTICOLO SET PREZZO = 1, DESCRIZIONE = 'Mia' WHERE CODBAR_UNITARIO = "
                 "'9788806000001'"));
        const ESITO_IMPORTA_FOGLIO secondo = IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio, QDate(2024, 5, 8));
        ASSERT_TRUE(secondo.eseguita);
        EXPECT_EQ(secondo.nuoviLibri, 0) << nome;
        EXPECT_EQ(conta("TB_ARTICOLO"), 3);
        EXPECT_EQ(conta("SCUO_CLASSE"), 2);
        EXPECT_EQ(conta("SCUO_LISTALIBRI"), 4);
        EXPECT_EQ(valore(s("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE PREZZO = 9")).toString(), s("Mia"));
    }
}

// A hand-made sheet pairs one good row with one bad row at a time. The bad row has either a
// non-numeric class year or an invalid price. Each pair must be refused, naming sheet row 3, and
// no title may be written, not even the good row's.
TEST_P(Adozioni, FoglioConValoriErratiNonScriveNulla)
{
    spreadsheet::Sheet foglio;
    foglio.name = s("F");
    foglio.columns = COLONNE_FOGLIO_ADOZIONI();
    QStringList buona(foglio.columns.size());
    buona[0] = s("9788800000001");
    buona[1] = s("10");
    buona[5] = s("Titolo");
    buona[8] = s("Corso");
    buona[9] = s("1");
    QStringList classeErrata = buona;
    classeErrata[0] = s("9788800000002");
    classeErrata[9] = s("prima");
    QList<QStringList> errate{classeErrata};
    // The refused prices are a word, non-finite values in two spellings of case, a negative number
    // and an exponent form.
    for (const char *prezzo : {"dieci", "nan", "inf", "-inf", "-3", "1e3", "NaN"}) {
        QStringList prezzoErrato = buona;
        prezzoErrato[1] = s(prezzo);
        errate << prezzoErrato;
    }
    const int prima = conta("TB_ARTICOLO");
    for (const QStringList &errata : std::as_const(errate)) {
        foglio.rows = {buona, errata};
        // sourceRows maps the two rows to sheet rows 2 and 3; "Riga 3" in the message comes from
        // this mapping.
        foglio.sourceRows = {2, 3};
        const ESITO_IMPORTA_FOGLIO e = IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio);
        EXPECT_FALSE(e.eseguita);
        EXPECT_TRUE(e.messaggio.contains(s("Riga 3"))) << e.messaggio.toStdString();
        EXPECT_EQ(conta("TB_ARTICOLO"), prima);
    }
    // School code 0 gives this message.
    EXPECT_EQ(IMPORTA_FOGLIO_ADOZIONI(d(), 0, foglio).messaggio, s("Nessuna scuola selezionata."));
    // Renaming column 4 removes the required VOL# header, and the message names it.
    foglio.columns[4] = s("VOLUME");
    EXPECT_TRUE(IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio).messaggio.contains(s("VOL#")));
}

TEST_P(Adozioni, FoglioPrezzoVuotoTieneIlPrezzoESezioneVuotaEUnaSola)
{
    spreadsheet::Sheet foglio;
    foglio.name = s("F");
    foglio.columns = COLONNE_FOGLIO_ADOZIONI();
    // Builds a row with the given barcode, price, title and section, course "Scientifico" and
    // class year 4. Every other cell stays empty.
    const auto riga = [&](const char *barre, const char *prezzo, const char *titolo, const char *sezione) {
        QStringList r(foglio.columns.size());
        r[0] = s(barre);
        r[1] = s(prezzo);
        r[5] = s(titolo);
        r[8] = s("Scientifico");
        r[9] = s("4");
        r[10] = s(sezione);
        return spreadsheet::Row(r);
    };
    // the stored title 7 with no price; a new title with none; a section missing, blank, empty
    foglio.rows = {riga("9788842012345", "", "Storia antica", ""), riga("9788800000009", "", "Nuovo", "  "),
                   riga("9788806000001", "7,5", "Città e lettere", "")};
    foglio.sourceRows = {2, 3, 4};
    const int classi = conta("SCUO_CLASSE");
    // Two runs on the same sheet. Only the first creates the new title, and both put all three
    // rows into a single new class. An empty section and a blank one are therefore the same class.
    for (int volta = 0; volta < 2; ++volta) {
        const ESITO_IMPORTA_FOGLIO e = IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio);
        ASSERT_TRUE(e.eseguita) << e.messaggio.toStdString();
        EXPECT_EQ(e.nuoviLibri, volta == 0 ? 1 : 0);
        EXPECT_EQ(conta("SCUO_CLASSE"), classi + 1) << "volta " << volta;
    }
    // An empty price keeps title 7's stored 1234.5. The given 7,5 updates title 8. The new title
    // without a price is stored with a Null price.
    EXPECT_DOUBLE_EQ(valore(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(valore(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 8")).toDouble(), 7.5);
    EXPECT_TRUE(valore(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = '9788800000009'")).isNull());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = (SELECT MAX(CODICE) FROM "
                       "SCUO_CLASSE)"))
                  .toInt(),
              3);

    // A class stored with a Null section is the one of an empty section; a section matches
    // ignoring case.
    const int corso =
        valore(s("SELECT CODICE FROM SCUO_SPECIALIZZA WHERE SPECIALIZZA = 'Scientifico'")).toInt();
    // Classes 901 (Null section) and 902 (section C) of year 5 are inserted by hand. Rows with an
    // empty section and with "c" must find them instead of making new classes.
    esegui(
        s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (901, 1, 5, NULL, ?)"),
        {corso});
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (902, 1, 5, 'C', ?)"),
           {corso});
    foglio.rows = {riga("9788842012345", "", "Storia antica", ""),
                   riga("9788842012345", "", "Storia antica", "c")};
    // Moves both rows to class year 5, where the two hand-made classes are.
    for (spreadsheet::Row &r : foglio.rows)
        r.set(9, s("5"));
    const int primaDi = conta("SCUO_CLASSE");
    ASSERT_TRUE(IMPORTA_FOGLIO_ADOZIONI(d(), 1, foglio).eseguita);
    EXPECT_EQ(conta("SCUO_CLASSE"), primaDi);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE IN (901, 902) AND LIBRO = 7")).toInt(),
        2);
}

// --- Catalogue ------------------------------------------------------------------------------

TEST_P(Adozioni, CatalogoCercaPerParolePrezzoEditore)
{
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (9, 'Einaudi')"));
    // Title 9's description holds a literal percent sign, which the "50%" search must match as an
    // ordinary character.
    titolo(9, "Storia moderna 50%", "9788806111115", 9, 6, 12.5, 0);
    // Words match in any order. A price may use a comma or a point. A publisher combined with a
    // word must satisfy both. A barcode differing only in its last digit still finds title 7.
    const struct {
        const char *nome, *descr, *prezzo, *cb;
        int marca;
        const char *attesi;
    } casi[] = {
        {"parole in ogni ordine", "storia antica", "", "", 0, "7"},
        {"parola comune", "storia", "", "", 0, "7 9"},
        {"percentuale letterale", "50%", "", "", 0, "9"},
        {"prezzo con virgola", "", "12,50", "", 0, "9"},
        {"prezzo con punto", "", "1234.5", "", 0, "7"},
        {"editore", "", "", "", 9, "9"},
        {"editore e parola", "antica", "", "", 9, ""},
        {"codice a barre con altra cifra di controllo", "", "", "9788842012340", 0, "7"},
    };
    for (const auto &c : casi) {
        CRITERI_CATALOGO criteri;
        criteri.DESCR = s(c.descr);
        criteri.PREZZO = s(c.prezzo);
        criteri.CB = s(c.cb);
        criteri.MARCA = c.marca;
        QList<RIGA_CATALOGO> righe;
        QString messaggio;
        ASSERT_TRUE(CERCA_LIBRI_CATALOGO(d(), criteri, righe, messaggio)) << c.nome;
        QStringList codici;
        for (const RIGA_CATALOGO &r : righe)
            codici << QString::number(r.CODICE);
        EXPECT_EQ(codici.join(QLatin1Char(' ')), s(c.attesi)) << c.nome;
    }
    // A price that is not a number makes the search fail with "Prezzo non valido" in its message.
    CRITERI_CATALOGO errato;
    errato.PREZZO = s("dodici");
    QList<RIGA_CATALOGO> righe;
    QString messaggio;
    EXPECT_FALSE(CERCA_LIBRI_CATALOGO(d(), errato, righe, messaggio));
    EXPECT_EQ(messaggio, s("Prezzo non valido"));
    // Page starts for 23 rows in pages of 10 are 0, 10 and 20.
    EXPECT_EQ(INIZI_PAGINE(23, 10), (QList<int>{0, 10, 20}));
    // Title 7 is on a list and gives "A". Title 9 is on none and gives an empty string.
    EXPECT_EQ(STATO_LIBRO_CATALOGO(d(), 7), s("A"));
    EXPECT_EQ(STATO_LIBRO_CATALOGO(d(), 9), QString());
}

// Title 20, a copy of 7, is referenced by list rows, reservations, a movement and a retail row.
// Merging it into 7 must move every reference and drop the one list row that would repeat class
// 57's.
TEST_P(Adozioni, DeduplicaSpostaOgniRiferimento)
{
    titolo(20, "Storia antica copia", "9788842099999", 5, 6, 10, 0);
    lista(10, 57, 20, 0, nullptr); // 57 already lists 7: a double once merged
    lista(11, 12345, 20, 0, nullptr);
    alunno(100, QString());
    fixture::Riga r;
    r.cliente = 100;
    r.libro = 20;
    r.rifLista = 57;
    r.stato = 3;
    // Pupil 100 holds a collected reservation (state 3) on title 20 and an ordered one (state 1)
    // on title 7. After the merge a single row for title 7 remains, in state 3.
    prenota(r);
    r.libro = 7;
    r.stato = 1;
    prenota(r);
    esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, TIPO, QTA) VALUES (1, 20, 'V', 1)"));
    esegui(s("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, PREZZO) VALUES (1, 20, 10)"));

    QString messaggio;
    // Merging a title into itself or into an unknown code is refused, and all three titles stay.
    EXPECT_FALSE(DEDUPLICA_LIBRO(d(), 20, 20, messaggio));
    EXPECT_FALSE(DEDUPLICA_LIBRO(d(), 20, 4444, messaggio));
    EXPECT_EQ(conta("TB_ARTICOLO"), 3);
    ASSERT_TRUE(DEDUPLICA_LIBRO(d(), 20, 7, messaggio));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = 20")).toInt(), 0);
    for (const char *q : {"SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = 20",
                          "SELECT COUNT(*) FROM TB_VENDETTAGLIO WHERE COD_ARTICOLO = 20",
                          "SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = 20",
                          "SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 20"})
        EXPECT_EQ(valore(s(q)).toInt(), 0) << q;
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = 7 AND CLASSE = 57")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = 7 AND CLASSE = 12345")).toInt(),
              1);
    EXPECT_EQ(stati(7), s("100=3"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = 7")).toInt(), 1);
}

TEST_P(Adozioni, TipiScuolaAssociati)
{
    esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Medie'), (2, 'Licei'), (3, "
             "'Elementari')"));
    // Associating type 2 with title 7 moves it from the unassociated list to the associated one.
    // Dissociating empties the associated list again.
    ASSOCIA_TIPO_SCUOLA(d(), 2, 7);
    EXPECT_EQ(TIPI_SCUOLA_ASSOCIATI(d(), 7), (VOCI_TIPI{{2, s("Licei")}}));
    // The unassociated types come ordered by name, not by code.
    EXPECT_EQ(TIPI_SCUOLA_NON_ASSOCIATI(d(), 7), (VOCI_TIPI{{3, s("Elementari")}, {1, s("Medie")}}));
    DISSOCIA_TIPO_SCUOLA(d(), 2, 7);
    EXPECT_TRUE(TIPI_SCUOLA_ASSOCIATI(d(), 7).isEmpty());
}

// --- Print-out data -------------------------------------------------------------------------

TEST(StampeScuola, TestiComposti)
{
    // Classes are sorted by year, and the sections of each year follow its number once: 2B, 1A, 1C
    // gives "1AC2B".
    EXPECT_EQ(CLASSI_COMPATTE({{2, s("B")}, {1, s("A")}, {1, s("C")}}), s("1AC2B"));
    EXPECT_EQ(CLASSI_COMPATTE({{1, s("A")}, {1, s("B")}, {2, s("A")}}), s("1AB2A"));
    // The second year is written with two digits, so 2099 gives "2099/00".
    EXPECT_EQ(RIGA_ANNO_SCOLASTICO(QDate(2024, 3, 1)), s(" anno scolastioco 2024/25"));
    EXPECT_EQ(RIGA_ANNO_SCOLASTICO(QDate(2099, 3, 1)), s(" anno scolastioco 2099/00"));
    // 1 becomes two digits "01", 1012 becomes five "01012" and 345 becomes five "00345". 123456
    // does not fit five digits, so the result is empty.
    EXPECT_EQ(CORPO_BARCODE_ALUNNO(1, 1012, 345), s("010101200345"));
    EXPECT_EQ(CORPO_BARCODE_ALUNNO(1, 1012, 123456), QString());
    // Volume 99 prints as UNICO, 0 adds nothing, and any other volume prints its number.
    EXPECT_EQ(TITOLO_CON_VOLUME(s("T"), 99), s("T Vol. UNICO"));
    EXPECT_EQ(TITOLO_CON_VOLUME(s("T"), 2), s("T Vol. 2"));
    EXPECT_EQ(TITOLO_CON_VOLUME(s("T"), 0), s("T"));
}

// The valued adoptions print the first code a title has: ISBN, distributor's code, internal
// code; or the internal code first.
TEST(StampeScuola, CodiceDelleAdozioniValorizzate)
{
    struct Caso {
        const char *interno, *isbn, *vesp;
        const char *atteso, *internoPrima;
    };
    // A nine-digit ISBN is printed with 978 in front. With all three codes empty, the result is
    // empty either way.
    for (const Caso &c :
         {Caso{"CI7", "884201234", "V7", "978884201234", "CI7"}, Caso{"CI7", "", "V7", "V7", "CI7"},
          Caso{"", "", "V7", "V7", "V7"}, Caso{"", "884201234", "", "978884201234", "978884201234"},
          Caso{"CI7", "", "", "CI7", "CI7"}, Caso{"", "", "", "", ""}}) {
        ADOZIONE_GRUPPO g;
        g.COD_INTERNO = s(c.interno);
        g.L_ISBN = s(c.isbn);
        g.L_CODVESP = s(c.vesp);
        SCOPED_TRACE(std::string(c.interno) + "/" + c.isbn + "/" + c.vesp);
        EXPECT_EQ(CODICE_ADOZIONE_VALORIZZATA(g, false), s(c.atteso));
        EXPECT_EQ(CODICE_ADOZIONE_VALORIZZATA(g, true), s(c.internoPrima));
    }
}

TEST_P(Adozioni, AdozioniPerFornitoreContanoLeCopie)
{
    // Supplier 300 is associated with publisher 5, so titles 7 and 8 fall under its account. Title
    // 30 has publisher 77, which no supplier covers.
    anagrafica(300, "F");
    esegui(
        s("UPDATE TB_ANAGRAFICA SET RAGSOC2 = 'srl', FISC_LOCALITA = 'Milano', FISC_PROV = 'MI', TEL = '02' "
          "WHERE CODICE = 300"));
    esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (5, 300, 1)"));
    titolo(30, "Senza distributore", "9788800000030", 77, 0, 5, 0);
    lista(20, 58, 30, 0, nullptr);
    const QList<ADOZIONE_GRUPPO> righe = ADOZIONI_SCUOLA(d(), 1, 0, 1);
    // Title 30 is on class 58's list but produces no row, because its publisher has no supplier.
    ASSERT_EQ(righe.size(), 2); // title 7 in course 3 (classes 57, 58) and title 8 (class 57)
    EXPECT_EQ(righe[0].GRUPPO, s("Conto 300 srl - Milano (MI) Tel. 02"));
    const ADOZIONE_GRUPPO &sette = righe[0].LIBRO == 7 ? righe[0] : righe[1];
    // Title 7 is on the lists of class 57 (25 pupils) and class 58 (20 pupils), giving 45 pupils
    // and the classes "1A2B".
    EXPECT_EQ(sette.T_ALUNNI, 45);
    EXPECT_EQ(sette.CLASSI, s("1A2B"));
    // The title carries its volume 2 as "Vol. 2".
    EXPECT_EQ(sette.TITOLO, s("Storia antica Vol. 2"));
    EXPECT_EQ(ADOZIONI_SCUOLA(d(), 1, 0, 2).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, Adozioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

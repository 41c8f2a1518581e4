// Documents exchanged between installations: the file bytes, the import into another archive
// (parties, header, lines, links, card), a file imported twice, bad files left in the folder,
// and archives of different backends exchanging documents both ways.

#include "accounts/maintenance_services.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "documents/exchange.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include "support/capped_process.h"
#include "support/planted_link.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

#include <sys/stat.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

using scambio::EsportazioneDocumenti;
using testtext::s;

// Returns the whole file, or an empty array when it cannot be opened, so a missing export shows up
// as a failed comparison instead of stopping the test.
QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A value as every backend gives it: whole numbers without decimals, others with five, dates as
// yyyy-mm-dd.
QString testoCampo(const QVariant &x)
{
    // Numeric and boolean values all go through a double, so every backend gives the same text
    // whatever numeric type its driver returns: 3.0 becomes "3", 12.5 becomes "12.50000", true
    // becomes "1".
    switch (x.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: {
        const double v = x.toDouble();
        // The whole-number check keeps integer columns free of decimals; a value such as 0.5 fails
        // it and is printed with five places, "0.50000".
        return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 5);
    }
    // Date values are printed as ISO text, so a date column read back as a date compares equal to
    // one read back as text.
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return x.toDate().toString(Qt::ISODate);
    default: {
        // Text that starts with four digits, a dash, two digits, a dash and two digits is cut to
        // its first ten characters, which drops any time part that a backend may add to a date
        // column.
        static const QRegularExpression data(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d"));
        const QString t = x.toString();
        return data.match(t).hasMatch() ? t.left(10) : t;
    }
    }
}

// Opening with WriteOnly replaces any earlier contents, which lets tests put back a file that an
// import removed. A failed ASSERT here returns only from this helper, not from the calling test.
void scrivi(const QString &file, const QByteArray &dati)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// One installation's archive with the rows documents need: VAT codes, types, the euro, the company.
class Installazione
{
  public:
    // Sets the global settings before copying the archive, and points the registry at the given
    // file. It then empties the tables that documents touch and inserts the baseline rows.
    // TIPO_DATABASE is 0 for SQLite and 1 for any other backend.
    explicit Installazione(db::Backend backend, const QString &registro)
    {
        // Starting from a default-constructed setting clears any field an earlier test changed.
        // Scambio saves the whole struct before this and restores it afterwards.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        archivio = testdb::UpgradedArchive::copyFor(backend);
        // The log path uses the copied archive's temporary folder, so it can only be set after
        // copyFor.
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        Registry::setCurrentUserFile(registro);
        // Deletes remove whatever the upgraded archive copy already holds. Only currency 1 is
        // known, so a line that uses code 9 names a currency this archive lacks.
        for (const char *sql : {
                 "DELETE FROM TB_IVA",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4%', 4, 1)",
                 "DELETE FROM TB_ANAGRAFICA",
                 "DELETE FROM TB_DOCUMENTI",
                 "DELETE FROM TB_MOVIMENTO",
                 "DELETE FROM TB_SCHEDARIO",
                 "DELETE FROM TB_SCADENZIARIO",
                 "DELETE FROM TB_DIFFERITI",
                 "DELETE FROM TB_ARTICOLO",
                 "DELETE FROM TB_PAGAMENTI",
                 "DELETE FROM TB_MONETE",
                 "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, COD_MONETA, SIMBOLO) VALUES (1, 'Euro', 'EUR', "
                 "'E')",
                 "DELETE FROM TB_TIPIDOC",
                 "DELETE FROM TB_DITTA",
                 "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'Libreria')",
             })
            esegui(s(sql));
        // Four document types are inserted. Type 3 is the only one with FLAG_CONTABILIZZATO 0; the
        // others get 1.
        const std::pair<int, const char *> tipi[] = {
            {1, "Fattura"}, {3, "D.d.t."}, {4, "Nota di credito"}, {5, "Fattura differita"}};
        for (const auto &t : tipi)
            esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES "
                     "(?, ?, ?, 0)"),
                   {t.first, s(t.second), t.first == 3 ? 0 : 1});
    }

    // Every query goes through archivio, so archivio must be set before the first call. The
    // constructor runs copyFor before its first esegui.
    db::Database &d() { return archivio->db(); }
    // Values are bound to the "?" placeholders in order.
    void esegui(const QString &sql, const QVariantList &v = {}) { bound::exec(d(), sql, v); }
    QVariant valore(const QString &sql, const QVariantList &v = {}) { return bound::scalar(d(), sql, v); }
    // Rows of a query as one text, a line a row.
    QString righe(const QString &sql, const QVariantList &v = {})
    {
        // Gives one line per row with fields joined by "|". For example, two rows of two columns
        // give "3|1\n3|2", and results are compared as plain text.
        QStringList testo;
        bound::Rows r(d(), sql, v);
        // The column count is the number of commas before the first " FROM ", plus one: "SELECT
        // COD_TIPO, MOVIM_NUM FROM ..." has one comma, so two columns. A select list must
        // therefore have no commas inside its expressions.
        const int colonne = int(sql.section(s(" FROM "), 0, 0).count(QLatin1Char(','))) + 1;
        while (r.next()) {
            QStringList campi;
            for (int i = 0; i < colonne; ++i)
                campi.append(testoCampo(r.value(i)));
            testo.append(campi.join(QLatin1Char('|')));
        }
        return testo.join(QLatin1Char('\n'));
    }

    // An empty VAT number is stored as NULL, not as empty text. The matching tests rely on this to
    // model a party that has no VAT number at all.
    void conto(int codice, const QString &ragsoc, const QString &piva, const char *tipo = "C")
    {
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, FISC_VIA, FLAG_ARROTONDAMENTO) "
                 "VALUES (?, ?, ?, ?, ?, 0)"),
               {codice, s(tipo), ragsoc, piva.isEmpty() ? QVariant() : QVariant(piva), s("Via Roma")});
    }
    // Every document gets the same transport cost of 7.5 with VAT included, two packages and the
    // same reason. The explicit code fixes the file name: code 12 is exported as
    // 0010000000012.XML.
    void documento(int codice, int tipo, int anag, const QString &numero, const QDate &data)
    {
        provadoc::scriviDocumento(d(),
                                  {.tipo = tipo,
                                   .anagrafica = anag,
                                   .data = data,
                                   .numero = numero,
                                   .trasporto = 7.5,
                                   .trasportoIvato = true,
                                   .colli = 2,
                                   .causale = s("Vendita")},
                                  {}, codice);
    }
    // Every line uses VAT code 4, a first discount of 10, kind 'S' and unit 'Pz.'. Only the
    // article, description, price, quantity and currency vary.
    void riga(int documento, int ordine, int articolo, const QString &descrizione, double prezzo, double qta,
              int moneta = 1)
    {
        esegui(
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, "
              "CODICE_IVA, IVA, IVAINCLUSA, IVAINCLUSAA, TIPO, SC1, SC2, SC3, OMAGGIO, PEZZO, N_COLLI, "
              "COD_MONETA, STATO) VALUES (?, ?, ?, ?, ?, ?, 4, 4, 0, 0, 'S', 10, 0, 0, 0, 'Pz.', 0, ?, 0)"),
            {documento, ordine, articolo, descrizione, prezzo, qta, moneta});
    }
    // Uses the exporter's own posting, so the card that schede() reads is filled the way the
    // exchange code fills it.
    void posta(int documento, int tipo)
    {
        EsportazioneDocumenti e;
        e.contabilizza(documento, tipo);
    }

    // What an import must reproduce, with local codes left out.
    QString contenuto()
    {
        // Joins documents to parties by code but prints the party's name and VAT number, never its
        // code. It orders rows by type and number, so an import that assigns new local codes still
        // compares equal. The three sections are headers, lines and cards.
        return righe(s(
                   "SELECT D.COD_TIPO, D.MOVIM_NUM, D.MOVIM_DATA, A.RAGSOC, A.PIVA, D.SP_TRASPORTO, "
                   "D.SP_TRASPORTO_IVA, D.N_COLLI, D.CAUS_TRASP FROM TB_DOCUMENTI D JOIN TB_ANAGRAFICA A ON "
                   "A.CODICE = D.COD_ANAG ORDER BY D.COD_TIPO, D.MOVIM_NUM")) +
               QLatin1Char('\n') +
               righe(s(
                   "SELECT D.COD_TIPO, D.MOVIM_NUM, M.ORDINE_2, M.COD_ARTICOLO, M.DESCRIZIONE, M.PREZZO, "
                   "M.QTA, M.SC1, M.CODICE_IVA, M.TIPO FROM TB_MOVIMENTO M JOIN TB_DOCUMENTI D ON D.CODICE = "
                   "M.COD_DOCUMENTO ORDER BY D.COD_TIPO, D.MOVIM_NUM, M.ORDINE_2")) +
               QLatin1Char('\n') + schede();
    }
    QString schede()
    {
        return righe(
            s("SELECT S.COD_TIPO, S.NUM_MOVIMENTO, S.CLI_FOR, S.TOTALE_IMPONIBILE, S.TOTALE_IVA FROM "
              "TB_SCHEDARIO S ORDER BY S.COD_TIPO, S.NUM_MOVIMENTO"));
    }
    // Each link is printed as a pair of document numbers, invoice then delivery note, so the pair
    // does not depend on local document codes.
    QString collegamenti()
    {
        return righe(
            s("SELECT F.MOVIM_NUM, T.MOVIM_NUM FROM TB_DIFFERITI L JOIN TB_DOCUMENTI F ON F.CODICE = "
              "L.COD_DOCFATTURA JOIN TB_DOCUMENTI T ON T.CODICE = L.COD_DOCDDT ORDER BY 1, 2"));
    }
    // Empties what an import writes.
    void svuota()
    {
        // Articles, VAT codes, types, currencies and the company are kept. The import needs these
        // rows to already exist, and the tests compare against them.
        for (const char *t : {"TB_ANAGRAFICA", "TB_DOCUMENTI", "TB_MOVIMENTO", "TB_SCHEDARIO",
                              "TB_SCADENZIARIO", "TB_DIFFERITI"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
    }

    // Owns the copied test database; d() and every helper reach the database through it.
    std::unique_ptr<testdb::TestDatabase> archivio;
};

class Scambio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // The settings are saved before apri, because building an Installazione overwrites them. The
    // recording notifier is installed before any archive exists.
    void SetUp() override
    {
        salvate = IMPOSTAZIONI;
        auto n = std::make_unique<RecordingNotifier>();
        IMPOSTA_NOTIFICA(std::move(n));
        INSTALLA_QUADRATURA_MANUTENZIONE();
        ASSERT_TRUE(cartella.isValid());
        apri(GetParam());
    }
    void TearDown() override
    {
        // The archive is released first, while the test's notifier and settings are still in
        // place; only then are both put back.
        a.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = salvate;
    }
    // Releases the old archive before building the new one, since both set the global settings and
    // the registry file. The transfer folder is written after construction, into the registry the
    // new archive just selected; the registry path is the same on every call.
    void apri(db::Backend backend)
    {
        a.reset();
        a = std::make_unique<Installazione>(backend, cartella.filePath(s("registry.ini")));
        scambio::SCRIVI_DIR_TRASFERIMENTO(cartella.path());
    }
    QString percorso(const QString &nome) const { return cartella.filePath(nome); }
    // Both document files (.XML) and link files (.DIF) are listed, sorted by name, so comparisons
    // against literal lists are stable.
    QStringList fileXml() const
    {
        return QDir(cartella.path()).entryList({s("*.XML"), s("*.DIF")}, QDir::Files, QDir::Name);
    }
    // A customer's invoice with accented, euro, ampersand and apostrophe texts.
    int fatturaDiProva()
    {
        // The party's name has an apostrophe, an ampersand and an accented letter, so the file
        // must escape all three.
        a->conto(50, s("L'Arte & Città"), s("01234567890"));
        a->esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, COD_IVA, PREZZO, PREZZO_ACQ, "
              "MARCA, CATEGORIA, SUBCATEGORIA) VALUES (7, '007', 'Libro <nuovo>', 4, 12.5, 8, 0, 1, 0)"));
        a->documento(12, 1, 50, s("12"), QDate(2025, 1, 15));
        a->riga(12, 1, 99999, s("Caffè a 3 € & l'\"altro\""), 123456.78, 0.5);
        a->riga(12, 2, 7, QString(), 12.5, 3, 9); // a currency the archive does not know
        a->posta(12, 1);
        return 12;
    }

    QTemporaryDir cartella;
    std::unique_ptr<Installazione> a;
    ZUP_Setting salvate;
};

// With NUMERAZIONE set to 'B', the exported number becomes "12 B". The file uses CRLF line ends,
// two-space indents, comma decimals with five places, S/N flags and numeric character references
// for every non-ASCII character.
TEST_P(Scambio, FileDelDocumentoBytePerByte)
{
    fatturaDiProva();
    a->esegui(s("UPDATE TB_DITTA SET NUMERAZIONE = 'B' WHERE CODICE = 1"));
    EsportazioneDocumenti e;
    const QString file = e.ESPORTA_DOCUMENTO(12);
    // The name starts with three digits for the company (1 here), followed by the document code
    // padded to ten digits.
    ASSERT_EQ(file, percorso(s("0010000000012.XML")));
    const QByteArray b = leggi(file);

    const QByteArray testata = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                               "<DOCUMENTO>\r\n"
                               "  <DATI_DOCUMENTO>\r\n"
                               "    <CODICE>12</CODICE>\r\n"
                               "    <MOVIM_DATA>15/01/2025</MOVIM_DATA>\r\n"
                               "    <MOVIM_NUM>12 B</MOVIM_NUM>\r\n"
                               "    <COD_TIPO>1</COD_TIPO>\r\n"
                               "    <COD_PAGAMENTO>0</COD_PAGAMENTO>\r\n"
                               "    <COD_DITTA>1</COD_DITTA>\r\n"
                               "    <COD_DESTMERCE>0</COD_DESTMERCE>\r\n"
                               "    <COD_DOCUMENTO_PROV>0</COD_DOCUMENTO_PROV>\r\n"
                               "    <COD_AGENTE>0</COD_AGENTE>\r\n"
                               "    <COD_VETTORE>0</COD_VETTORE>\r\n"
                               "    <COD_ANAG>50</COD_ANAG>\r\n"
                               "    <COD_DOCUMENTO_ESPORTA>12</COD_DOCUMENTO_ESPORTA>\r\n"
                               "    <DESCRIZIONE_DOC>Fattura</DESCRIZIONE_DOC>\r\n"
                               "    <RAGSOC>L&apos;Arte &amp; Citt&#224;</RAGSOC>\r\n"
                               "    <PESO>0</PESO>\r\n"
                               "    <CAUS_TRASP>Vendita</CAUS_TRASP>\r\n"
                               "    <N_COLLI>2</N_COLLI>\r\n"
                               "    <ORA>0</ORA>\r\n"
                               "    <MINUTI>0</MINUTI>\r\n"
                               "    <SP_TRASPORTO>7,50000</SP_TRASPORTO>\r\n"
                               "    <SP_INCASSO>0,00000</SP_INCASSO>\r\n"
                               "    <SP_TRASPORTO_IVA>S</SP_TRASPORTO_IVA>\r\n"
                               "    <TIPO_ANAGRAFICA>C</TIPO_ANAGRAFICA>\r\n"
                               "    <IVA_ICLESC>N</IVA_ICLESC>\r\n"
                               "    <PAGATO>N</PAGATO>\r\n"
                               "  </DATI_DOCUMENTO>\r\n"
                               "  <ANAGRAFICA>\r\n"
                               "    <CODICE>50</CODICE>\r\n"
                               "    <COD_TIPO>C</COD_TIPO>\r\n";
    // The second line has no DESCRIZIONE and no DMONETA, since its currency 9 is unknown to this
    // archive, but it does carry the article group. The first line's article is not in the
    // archive, so that line has no article group.
    const QByteArray righe =
        "\r\n  </ANAGRAFICA>\r\n"
        "  <DETTAGLI_DOCUMENTO>\r\n"
        "    <MOVIMENTO>\r\n"
        "      <COD_ARTICOLO>99999</COD_ARTICOLO>\r\n"
        "      <DESCRIZIONE>Caff&#232; a 3 &#128; &amp; l&apos;&quot;altro&quot;</DESCRIZIONE>\r\n"
        "      <PREZZO>123456,78000</PREZZO>\r\n"
        "      <COD_MONETA>1</COD_MONETA>\r\n"
        "      <IVA>4,00000</IVA>\r\n"
        "      <CODICE_IVA>4</CODICE_IVA>\r\n"
        "      <IVAINCLUSA>N</IVAINCLUSA>\r\n"
        "      <OMAGGIO>N</OMAGGIO>\r\n"
        "      <QTA>0,50000</QTA>\r\n"
        "      <N_COLLI>0,00000</N_COLLI>\r\n"
        "      <TIPO>S</TIPO>\r\n"
        "      <COD_DOCUMENTO>12</COD_DOCUMENTO>\r\n"
        "      <SC1>10,00000</SC1>\r\n"
        "      <SC2>0,00000</SC2>\r\n"
        "      <SC3>0,00000</SC3>\r\n"
        "      <PEZZO>Pz.</PEZZO>\r\n"
        "      <DMONETA>Euro</DMONETA>\r\n"
        "      <ORDINE_2>1</ORDINE_2>\r\n"
        "    </MOVIMENTO>\r\n"
        "    <MOVIMENTO>\r\n"
        "      <COD_ARTICOLO>7</COD_ARTICOLO>\r\n"
        "      <PREZZO>12,50000</PREZZO>\r\n"
        "      <COD_MONETA>9</COD_MONETA>\r\n"
        "      <IVA>4,00000</IVA>\r\n"
        "      <CODICE_IVA>4</CODICE_IVA>\r\n"
        "      <IVAINCLUSA>N</IVAINCLUSA>\r\n"
        "      <OMAGGIO>N</OMAGGIO>\r\n"
        "      <QTA>3,00000</QTA>\r\n"
        "      <N_COLLI>0,00000</N_COLLI>\r\n"
        "      <TIPO>S</TIPO>\r\n"
        "      <COD_DOCUMENTO>12</COD_DOCUMENTO>\r\n"
        "      <SC1>10,00000</SC1>\r\n"
        "      <SC2>0,00000</SC2>\r\n"
        "      <SC3>0,00000</SC3>\r\n"
        "      <PEZZO>Pz.</PEZZO>\r\n"
        "      <ORDINE_2>2</ORDINE_2>\r\n"
        "      <ARTICOLO>\r\n"
        "        <CODICE>7</CODICE>\r\n"
        "        <MARCA>0</MARCA>\r\n"
        "        <SUBCATEGORIA>0</SUBCATEGORIA>\r\n"
        "        <CATEGORIA>1</CATEGORIA>\r\n"
        "        <DESCRIZIONE>Libro &lt;nuovo&gt;</DESCRIZIONE>\r\n"
        "        <COD_IVA>4</COD_IVA>\r\n"
        "        <PREZZO>12,50000</PREZZO>\r\n"
        "        <PREZZO_ACQ>8,00000</PREZZO_ACQ>\r\n"
        "        <COD_INTERNO>007</COD_INTERNO>\r\n"
        "        <IVAINCLUSA>N</IVAINCLUSA>\r\n"
        "        <COD_VALUTA>0</COD_VALUTA>\r\n"
        "      </ARTICOLO>\r\n"
        "    </MOVIMENTO>\r\n"
        "  </DETTAGLI_DOCUMENTO>\r\n"
        "</DOCUMENTO>";
    // Only the prefix and suffix are compared byte for byte. On failure, 200 extra bytes of
    // context are printed. The party group between them is checked piece by piece below.
    EXPECT_TRUE(b.startsWith(testata)) << b.left(testata.size() + 200).toStdString();
    EXPECT_TRUE(b.endsWith(righe)) << b.right(righe.size() + 200).toStdString();
    // The party group: every column, each on its own line, texts escaped, flags and numbers in their forms.
    for (const char *riga :
         {"\r\n    <RAGSOC>L&apos;Arte &amp; Citt&#224;</RAGSOC>\r\n", "\r\n    <PIVA>01234567890</PIVA>\r\n",
          "\r\n    <FISC_VIA>Via Roma</FISC_VIA>\r\n", "\r\n    <FLAG_ARROTONDAMENTO>"})
        EXPECT_TRUE(b.contains(riga)) << riga;
    EXPECT_FALSE(b.contains("<COGNOME>")); // empty texts are left out
    // Each byte is below 128, so the file is pure ASCII whatever characters the texts hold.
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
    // A doubled newline would mean a blank line or an LF without CR somewhere in the file.
    EXPECT_FALSE(b.contains("\n\n"));
    // No links file for a single document, nor for an invoice without links.
    EXPECT_EQ(fileXml(), QStringList{s("0010000000012.XML")});
    // The customer's data is for the archive's users only.
    struct stat st {
    };
    // Only the permission bits are compared: the file must be readable and writable by its owner
    // alone, with no group or other access.
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_P(Scambio, UnLinkAlNomeDelFileNonVieneSeguito)
{
    // In a folder a group shares, a link left under the file's name is replaced.
    fatturaDiProva();
    // The folder is made shared with a group, whose id is returned. The link targets live in a
    // separate private folder, one existing and one missing.
    const gid_t gruppo = linkpiantato::condividi(cartella.path());
    QTemporaryDir privata;
    const linkpiantato::Bersagli bersagli(privata.path());
    EsportazioneDocumenti e;
    const QString file = e.ESPORTA_DOCUMENTO(12);
    // For each target, a link is planted under the export's name and the document is exported
    // again. The test expects the same name back, the target untouched, and in its place a file
    // that is checked against mode 0660 and the shared group.
    for (const QString &bersaglio : {bersagli.segreto, bersagli.mancante}) {
        linkpiantato::collega(file, bersaglio);
        EXPECT_EQ(e.ESPORTA_DOCUMENTO(12), file);
        bersagli.intatti(bersaglio.toStdString());
        linkpiantato::scrittoAlPosto(file, 0660, gruppo, bersaglio.toStdString());
    }
}

TEST_P(Scambio, ImportInArchivioVuotoRifaDocumentoEScheda)
{
    fatturaDiProva();
    // The expected content and the original bytes are taken before svuota, because the import
    // deletes the file.
    const QString atteso = a->contenuto();
    ASSERT_FALSE(a->schede().isEmpty());
    EsportazioneDocumenti e;
    const QString file = e.ESPORTA_DOCUMENTO(12);
    const QByteArray originale = leggi(file);
    a->svuota();
    // A local account with the same code but another VAT number is someone else.
    a->conto(50, s("Altro cliente"), s("99999999999"));

    // The folder is set on the exporter directly rather than read from the registry.
    e.DIR_TRASFERIMENTO = cartella.path();
    const auto esito = e.IMPORTA_TUTTO();
    EXPECT_EQ(esito.importati, 1);
    EXPECT_TRUE(esito.errori.isEmpty()) << esito.errori.join(s("\n")).toStdString();
    EXPECT_TRUE(fileXml().isEmpty());
    // Removing the unrelated local account 50 leaves only the imported party. This lets contenuto
    // compare cleanly and lets the later count of 1 show that the second import made no duplicate.
    a->esegui(s("DELETE FROM TB_ANAGRAFICA WHERE CODICE = 50"));
    // The line without description took the article's; the party got a new code.
    EXPECT_EQ(a->contenuto(), QString(atteso).replace(s("|7||"), s("|7|Libro <nuovo>|")));
    EXPECT_NE(a->valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI")).toInt(), 50);
    // The imported document keeps the sender's code, 12, in COD_DOCUMENTO_ESPORTA.
    EXPECT_EQ(a->valore(s("SELECT COD_DOCUMENTO_ESPORTA FROM TB_DOCUMENTI")).toInt(), 12);

    // The same file again: one document, one card; the party is found by its VAT number.
    const QString dopo = a->contenuto();
    // With the stored sender code zeroed, the second import must still yield one document and one
    // card and write 12 back. So the repeat is recognised without relying on that column alone.
    a->esegui(s("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_ESPORTA = 0"));
    scrivi(file, originale);
    const auto secondo = e.IMPORTA_TUTTO();
    EXPECT_EQ(secondo.importati, 1);
    EXPECT_EQ(a->contenuto(), dopo);
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 1);
    EXPECT_EQ(a->valore(s("SELECT COD_DOCUMENTO_ESPORTA FROM TB_DOCUMENTI")).toInt(), 12);
}

TEST_P(Scambio, DifferitaConCollegamentiENotaDiCreditoSenza)
{
    a->conto(50, s("Rossi"), s("01234567890"));
    // Two delivery notes (type 3) are linked to the deferred invoice 30 (type 5) through
    // TB_DIFFERITI, in ORDINE 1 and 2. The credit note 40 (type 4) has no links.
    a->documento(20, 3, 50, s("1"), QDate(2025, 1, 10));
    a->riga(20, 1, 99999, s("Primo"), 10, 2);
    a->documento(21, 3, 50, s("2"), QDate(2025, 1, 11));
    a->riga(21, 1, 99999, s("Secondo"), 5.25, 1);
    a->documento(30, 5, 50, s("3"), QDate(2025, 1, 31));
    a->esegui(s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE, STATO) VALUES (30, 20, 1, 0), "
                "(30, 21, 2, 0)"));
    a->posta(30, 5);
    a->documento(40, 4, 50, s("4"), QDate(2025, 2, 1));
    a->riga(40, 1, 99999, s("Reso"), 5.25, 1);
    a->posta(40, 4);
    const QString atteso = a->contenuto();

    EsportazioneDocumenti e;
    e.DIR_TRASFERIMENTO = cartella.path();
    QStringList errori;
    // Each ESPORTA_TUTTO exports only the type currently set. Errors are collected into one list
    // across all three calls.
    for (int tipo : {3, 5, 4}) {
        e.TIPO_DOCUMENTO_ESPORTAZIONE = tipo;
        e.ESPORTA_TUTTO(&errori);
    }
    EXPECT_TRUE(errori.isEmpty());
    // Only the deferred invoice with links gets a .DIF file next to its .XML; the credit note gets
    // none.
    EXPECT_EQ(fileXml(), (QStringList{s("0010000000020.XML"), s("0010000000021.XML"), s("0010000000030.DIF"),
                                      s("0010000000030.XML"), s("0010000000040.XML")}));
    // Each exported document is marked ESPORTA = 1, which is why a second export of type 3 below
    // finds nothing and returns 0.
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE ESPORTA = 1")).toInt(), 4);
    EXPECT_EQ(
        leggi(percorso(s("0010000000030.DIF"))),
        QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DIFFERITO>\r\n  <COLLEGAMENTO>\r\n"
                   "    <COD_DOCFATTURA>30</COD_DOCFATTURA>\r\n    <COD_DOCDDT>20</COD_DOCDDT>\r\n"
                   "  </COLLEGAMENTO>\r\n  <COLLEGAMENTO>\r\n    <COD_DOCFATTURA>30</COD_DOCFATTURA>\r\n"
                   "    <COD_DOCDDT>21</COD_DOCDDT>\r\n  </COLLEGAMENTO>\r\n</DIFFERITO>"));
    // Exported documents are not exported again.
    e.TIPO_DOCUMENTO_ESPORTAZIONE = 3;
    EXPECT_EQ(e.ESPORTA_TUTTO(), 0);

    a->svuota();
    const auto esito = e.IMPORTA_TUTTO();
    // Four documents are counted; the .DIF file adds links but is not counted as an import. Links
    // come back as number pairs "3|1" and "3|2".
    EXPECT_EQ(esito.importati, 4);
    EXPECT_TRUE(esito.errori.isEmpty()) << esito.errori.join(s("\n")).toStdString();
    EXPECT_TRUE(fileXml().isEmpty());
    EXPECT_EQ(a->contenuto(), atteso);
    EXPECT_EQ(a->collegamenti(), s("3|1\n3|2"));
}

// A delivery note and an invoice share the number and date. The test expects both to import, so
// type takes part in telling documents apart.
TEST_P(Scambio, StessoNumeroEDataDiBollaEFatturaEntrambiImportati)
{
    a->conto(50, s("Rossi"), s("01234567890"));
    a->documento(20, 3, 50, s("7"), QDate(2025, 3, 3));
    a->riga(20, 1, 99999, s("Bolla"), 10, 1);
    a->documento(21, 1, 50, s("7"), QDate(2025, 3, 3));
    a->riga(21, 1, 99999, s("Fattura"), 10, 1);
    EsportazioneDocumenti e;
    e.ESPORTA_DOCUMENTO(20);
    e.ESPORTA_DOCUMENTO(21);
    a->svuota();
    e.DIR_TRASFERIMENTO = cartella.path();
    EXPECT_EQ(e.IMPORTA_TUTTO().importati, 2);
    EXPECT_EQ(a->righe(s("SELECT COD_TIPO, MOVIM_NUM FROM TB_DOCUMENTI ORDER BY COD_TIPO")), s("1|7\n3|7"));
}

TEST_P(Scambio, FileGuastiRestanoNellaCartellaEGliAltriProseguono)
{
    fatturaDiProva();
    EsportazioneDocumenti e;
    const QByteArray buono = leggi(e.ESPORTA_DOCUMENTO(12));
    a->svuota();
    QByteArray numeroNonValido = buono;
    // The value is no longer a number, so reading fails.
    numeroNonValido.replace("<N_COLLI>2</N_COLLI>", "<N_COLLI>due</N_COLLI>");
    QByteArray troppoLungo = buono;
    // A 30-digit number is longer than the number column can hold; the test expects the error
    // message to name MOVIM_NUM.
    troppoLungo.replace("<MOVIM_NUM>12</MOVIM_NUM>", "<MOVIM_NUM>" + QByteArray(30, '9') + "</MOVIM_NUM>");
    const struct {
        const char *nome;
        QByteArray dati;
    } guasti[] = {
        {"0010000000001.XML", buono.left(buono.indexOf("<DETTAGLI_DOCUMENTO>") + 40)}, // truncated
        {"0010000000002.XML", numeroNonValido},
        {"0010000000003.XML", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><DOCUMENTO/>"},
        {"0010000000004.XML", "<ALTRO><DATI_DOCUMENTO/></ALTRO>"},
        {"0010000000005.XML", troppoLungo},
    };
    for (const auto &g : guasti)
        scrivi(percorso(s(g.nome)), g.dati);
    // Same contents as the good file, but the name starts with 002, another company's code.
    scrivi(percorso(s("0020000000009.XML")), buono); // another company's

    e.DIR_TRASFERIMENTO = cartella.path();
    const auto esito = e.IMPORTA_TUTTO();
    EXPECT_EQ(esito.importati, 1);
    // Five errors are expected, each naming one of the 001 files. None names the 002 file, and all
    // six files stay in the folder.
    ASSERT_EQ(esito.errori.size(), 5);
    for (const QString &m : esito.errori)
        EXPECT_TRUE(m.startsWith(s("Il file 00100000000"))) << m.toStdString();
    // Errors come in file-name order, so the fifth one belongs to file 5, the over-long number.
    EXPECT_TRUE(esito.errori[4].contains(s("MOVIM_NUM"))) << esito.errori[4].toStdString();
    EXPECT_EQ(fileXml(),
              (QStringList{s("0010000000001.XML"), s("0010000000002.XML"), s("0010000000003.XML"),
                           s("0010000000004.XML"), s("0010000000005.XML"), s("0020000000009.XML")}));
    // Only the good file's document, party and card are stored.
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 1);
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 1);
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO")).toInt(), 2);
    EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO")).toInt(), 1);
}

TEST_P(Scambio, AbbinamentoDelleAnagrafiche)
{
    a->conto(50, s("Rossi"), s("01234567890"));
    a->documento(20, 3, 50, s("1"), QDate(2025, 1, 10));
    EsportazioneDocumenti e;
    e.ESPORTA_DOCUMENTO(20);
    e.DIR_TRASFERIMENTO = cartella.path();
    const struct {
        const char *caso;
        // Each entry is code:kind:VAT, for example "60:F:01234567890" is supplier 60 with that VAT
        // number.
        const char *locali; // accounts before the import: code:kind:VAT, comma-separated
        // A zero means no local account must be used; the document's party must then be a new
        // account carrying the file's name.
        int atteso;         // the document's party after the import (0: a new account)
    } casi[] = {
        {"same code and VAT", "50:C:01234567890", 50},
        {"same code, other VAT", "50:C:99999999999", 0},
        {"other code, same VAT and kind", "60:C:01234567890", 60},
        {"other code, same VAT, other kind", "60:F:01234567890", 0},
    };
    // The file is read once and written back before each case, because each import removes it.
    const QByteArray file = leggi(percorso(s("0010000000020.XML")));
    for (const auto &c : casi) {
        a->svuota();
        for (const QString &conto : s(c.locali).split(QLatin1Char(','))) {
            const QStringList p = conto.split(QLatin1Char(':'));
            // Any kind other than "C" is created as "F".
            a->conto(p[0].toInt(), s("Locale"), p[2], p[1] == s("C") ? "C" : "F");
        }
        scrivi(percorso(s("0010000000020.XML")), file);
        ASSERT_EQ(e.IMPORTA_TUTTO().importati, 1) << c.caso;
        const int anag = a->valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI")).toInt();
        if (c.atteso)
            EXPECT_EQ(anag, c.atteso) << c.caso;
        else
            EXPECT_EQ(a->valore(s("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = ?"), {anag}).toString(),
                      s("Rossi"))
                << c.caso;
    }
}

// A party is the same local account only by a non-empty VAT number, else fiscal code: two
// private customers without either are two people.
TEST_P(Scambio, PrivatoSenzaPartitaIvaNonEUnAltroCliente)
{
    // The sending party has no VAT number, stored as NULL. Its fiscal code is set per case through
    // conCf.
    a->conto(50, s("Rossi"), QString());
    a->documento(20, 1, 50, s("1"), QDate(2025, 1, 10));
    a->riga(20, 1, 99999, s("Libro"), 10, 1);
    // An empty text stores NULL, so "" means no fiscal code at all.
    const auto conCf = [&](int codice, const char *cf) {
        a->esegui(s("UPDATE TB_ANAGRAFICA SET CF = ? WHERE CODICE = ?"),
                  {*cf ? QVariant(s(cf)) : QVariant(), codice});
    };
    const struct {
        const char *caso;
        // An empty text means the party in the file has no fiscal code either.
        const char *cfFile; // the file party's fiscal code (no VAT number)
        const char *locali; // code:VAT:fiscal code, comma-separated
        int atteso;         // the document's party after the import (0: a new account)
    } casi[] = {
        {"same code, both without VAT and fiscal code", "", "50::", 0},
        {"other code, both without VAT and fiscal code", "", "60::", 0},
        {"same code, same fiscal code", "RSSMRA80A01H501U", "50::RSSMRA80A01H501U", 50},
        {"same code, other fiscal code", "RSSMRA80A01H501U", "50::BNCLRA85B02F205X", 0},
        {"other code, same fiscal code", "RSSMRA80A01H501U", "50::,60::RSSMRA80A01H501U", 60},
    };
    EsportazioneDocumenti e;
    e.DIR_TRASFERIMENTO = cartella.path();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        conCf(50, c.cfFile);
        // The document is exported again each round, because the previous round's svuota removed
        // it and 718-720 rebuilt it.
        ASSERT_FALSE(e.ESPORTA_DOCUMENTO(20).isEmpty());
        const QByteArray file = leggi(percorso(s("0010000000020.XML")));
        a->svuota();
        for (const QString &conto : s(c.locali).split(QLatin1Char(','))) {
            const QStringList p = conto.split(QLatin1Char(':'));
            // Every case has an empty VAT field here, so every local account has NULL VAT and is
            // matched only by fiscal code, if at all.
            a->conto(p[0].toInt(), s("Locale"), p[1]);
            conCf(p[0].toInt(), p[2].toUtf8().constData());
        }
        scrivi(percorso(s("0010000000020.XML")), file);
        const auto esito = e.IMPORTA_TUTTO();
        ASSERT_EQ(esito.importati, 1) << esito.errori.join(s("\n")).toStdString();
        const int anag = a->valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI")).toInt();
        if (c.atteso)
            EXPECT_EQ(anag, c.atteso);
        else
            EXPECT_EQ(a->valore(s("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = ?"), {anag}).toString(),
                      s("Rossi"));
        // The invoice is on no local customer's card but its own.
        EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA <> ?"), {anag}).toInt(), 0);
        // Back to the sending archive's state for the next case.
        a->svuota();
        // Rebuilds party 50 and document 20 so the next round's export finds them; svuota removed
        // both.
        a->conto(50, s("Rossi"), QString());
        a->documento(20, 1, 50, s("1"), QDate(2025, 1, 10));
        a->riga(20, 1, 99999, s("Libro"), 10, 1);
    }
}

// Hostile document files, read in a capped process: each refused with its Italian reason, left
// in the folder, and nothing stored.
TEST_P(Scambio, ValoriCheNessunDocumentoPuoTenereRifiutati)
{
    // Outside the capped process the test returns at once and checks nothing.
    if (!testmain::inProcessoLimitato())
        return;
    fatturaDiProva();
    EsportazioneDocumenti e;
    const QByteArray buono = leggi(e.ESPORTA_DOCUMENTO(12));
    a->svuota();
    const auto cambia = [&](const char *da, const char *a, bool ultimo = false) {
        QByteArray b = buono;
        const qsizetype i = ultimo ? b.lastIndexOf(da) : b.indexOf(da);
        EXPECT_GE(i, 0) << da;
        return b.replace(i, qsizetype(strlen(da)), a);
    };
    // "Riga N, elemento ...": the line of the first tag given.
    const auto dove = [&](const char *tag, const char *elemento) {
        return s("Riga %1, elemento \"%2\": ")
            .arg(buono.left(buono.indexOf(tag)).count('\n') + 1)
            .arg(QLatin1String(elemento));
    };
    // "non è stato importato" is expected for values that were read but are out of range. "non è
    // un documento valido" is expected when reading itself fails, with a line and element
    // position.
    const QString importato = s("Il file 0010000000012.XML non è stato importato: ");
    const QString nonValido = s("Il file 0010000000012.XML non è un documento valido: ");
    const struct {
        QByteArray dati;
        QString messaggio;
    } casi[] = {
        {cambia("<QTA>0,50000</QTA>", "<QTA>1e308</QTA>"),
         importato + s("riga 1, il valore del campo QTA non è valido: al massimo 12 cifre intere.")},
        {cambia("<QTA>0,50000</QTA>", "<QTA>1e400</QTA>"),
         nonValido + dove("<QTA>0,50000</QTA>", "QTA") + s("'1e400' non è un numero valido")},
        {cambia("<PREZZO>123456,78000</PREZZO>", "<PREZZO>-1e300</PREZZO>"),
         importato + s("riga 1, il valore del campo PREZZO non è valido: al massimo 11 cifre intere.")},
        {cambia("<PREZZO>12,50000</PREZZO>", "<PREZZO>99999999999</PREZZO>"),
         importato + s("riga 2, il valore del campo QTA non è valido: l'importo della riga supera le 11 "
                       "cifre intere.")},
        {cambia("<SC1>10,00000</SC1>", "<SC1>150</SC1>"),
         importato + s("riga 1, il valore del campo SC1 non è valido: al massimo 100 %.")},
        {cambia("<SC3>0,00000</SC3>", "<SC3>-250</SC3>", true),
         importato + s("riga 2, il valore del campo SC3 non è valido: almeno -100 %.")},
        {cambia("<N_COLLI>0,00000</N_COLLI>", "<N_COLLI>1e300</N_COLLI>"),
         importato + s("riga 1, il valore del campo N_COLLI non è valido: al massimo 12 cifre intere.")},
        {cambia("<SP_TRASPORTO>7,50000</SP_TRASPORTO>", "<SP_TRASPORTO>1e200</SP_TRASPORTO>"),
         importato + s("il valore del campo SP_TRASPORTO non è valido: al massimo 11 cifre intere.")},
        {cambia("<COD_ANAG>50</COD_ANAG>", "<COD_ANAG>abc</COD_ANAG>"),
         nonValido + dove("<COD_ANAG>50</COD_ANAG>", "COD_ANAG") + s("'abc' non è un numero intero valido")},
        {cambia("<MOVIM_DATA>15/01/2025</MOVIM_DATA>", "<MOVIM_DATA>30/02/2025</MOVIM_DATA>"),
         nonValido + dove("<MOVIM_DATA>15/01/2025</MOVIM_DATA>", "MOVIM_DATA") +
             s("'30/02/2025' non è una data e ora valida")},
        {buono.left(buono.indexOf("<SC2>") + 3), nonValido + s("Riga 84: fine dei dati inattesa")},
        {cambia("Citt&#224;", "Citt&#xD800;"),
         nonValido + s("Riga 17: il riferimento &#xD800; non indica un carattere valido")},
        {cambia("<CODICE>12</CODICE>", "<CODICE>12</CODICE><!DOCTYPE x>"),
         nonValido + s("Riga 4: manca il tag di chiusura di DATI_DOCUMENTO")},
    };
    e.DIR_TRASFERIMENTO = cartella.path();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.messaggio.toStdString());
        scrivi(percorso(s("0010000000012.XML")), c.dati);
        const auto esito = e.IMPORTA_TUTTO();
        EXPECT_EQ(esito.importati, 0);
        // Each case must give exactly one error and leave the file in the folder. All four tables
        // must stay empty, so nothing is stored from a refused file.
        EXPECT_EQ(esito.errori, QStringList{c.messaggio});
        EXPECT_EQ(fileXml(), QStringList{s("0010000000012.XML")});
        for (const char *tabella : {"TB_DOCUMENTI", "TB_MOVIMENTO", "TB_ANAGRAFICA", "TB_SCHEDARIO"})
            EXPECT_EQ(a->valore(s("SELECT COUNT(*) FROM ") + QLatin1String(tabella)).toInt(), 0) << tabella;
    }
}

TEST_P(Scambio, VariantiDelleInstallazioni)
{
    fatturaDiProva();
    a->esegui(s("UPDATE TB_DITTA SET NUMERAZIONE = 'B' WHERE CODICE = 1"));
    // Every document is moved to company 3, so the exported COD_DITTA shows which company the
    // installation code writes.
    a->esegui(s("UPDATE TB_DOCUMENTI SET COD_DITTA = 3"));
    const struct {
        int installazione;
        const char *numero;
        const char *ditta;
    } esportazioni[] = {{1000, "12 B", "3"}, {1058, "12", "3"}, {1012, "12 B", "1"}, {1046, "12 B", "2"}};
    for (const auto &c : esportazioni) {
        // The transfer folder is written again and a fresh exporter is built after each change of
        // installation code.
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        scambio::SCRIVI_DIR_TRASFERIMENTO(cartella.path());
        EsportazioneDocumenti e;
        const QByteArray b = leggi(e.ESPORTA_DOCUMENTO(12));
        EXPECT_TRUE(b.contains(QByteArray("<MOVIM_NUM>") + c.numero + "</MOVIM_NUM>")) << c.installazione;
        EXPECT_TRUE(b.contains(QByteArray("<COD_DITTA>") + c.ditta + "</COD_DITTA>")) << c.installazione;
    }

    // Dates as yyyy-mm-dd text, prices with a point, an empty line kind as an order line; articles
    // matched by internal code, imported documents marked 2.
    const QByteArray file =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DOCUMENTO><DATI_DOCUMENTO>"
        "<MOVIM_DATA>2025-01-20</MOVIM_DATA><MOVIM_NUM>9</MOVIM_NUM><COD_TIPO>3</COD_TIPO>"
        "<COD_ANAG>50</COD_ANAG><COD_DOCUMENTO_ESPORTA>77</COD_DOCUMENTO_ESPORTA>"
        "</DATI_DOCUMENTO><ANAGRAFICA><CODICE>50</CODICE><COD_TIPO>C</COD_TIPO>"
        "<PIVA>01234567890</PIVA></ANAGRAFICA><DETTAGLI_DOCUMENTO><MOVIMENTO>"
        "<COD_ARTICOLO>555</COD_ARTICOLO><DESCRIZIONE>Riga</DESCRIZIONE><PREZZO>12.5</PREZZO>"
        "<QTA>2</QTA><ARTICOLO><COD_INTERNO>007</COD_INTERNO></ARTICOLO></MOVIMENTO>"
        "</DETTAGLI_DOCUMENTO></DOCUMENTO>";
    // The hand-built file has a date in year-month-day form, a price with a point, no line kind,
    // and an article group holding only an internal code.
    scrivi(percorso(s("0010000000077.XML")), file);
    IMPOSTAZIONI.ZUPCOD = 1129;
    EsportazioneDocumenti e;
    // IMPORTA_DOCUMENTO imports one file by path instead of scanning the folder.
    e.IMPORTA_DOCUMENTO(percorso(s("0010000000077.XML")));
    // Under installation code 1129, the line becomes kind 'O', keeps article 555 and ESPORTA stays
    // 0.
    EXPECT_EQ(
        a->righe(s("SELECT D.MOVIM_DATA, M.PREZZO, M.TIPO, M.COD_ARTICOLO, D.ESPORTA FROM TB_DOCUMENTI D "
                   "JOIN TB_MOVIMENTO M ON M.COD_DOCUMENTO = D.CODICE WHERE D.MOVIM_NUM = '9'")),
        s("2025-01-20|12.50000|O|555|0"));

    // Lines are deleted first, because their subquery finds them through the document that the
    // next statement removes.
    a->esegui(
        s("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO IN (SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_NUM "
          "= '9')"));
    a->esegui(s("DELETE FROM TB_DOCUMENTI WHERE MOVIM_NUM = '9'"));
    // The same file with the other date form and a comma decimal must give the same document.
    QByteArray conPunto = file;
    conPunto.replace("<MOVIM_DATA>2025-01-20</MOVIM_DATA>", "<MOVIM_DATA>20/01/2025</MOVIM_DATA>")
        .replace("12.5", "12,5");
    scrivi(percorso(s("0010000000077.XML")), conPunto);
    IMPOSTAZIONI.ZUPCOD = 1111;
    e.IMPORTA_DOCUMENTO(percorso(s("0010000000077.XML")));
    // Under installation code 1111, the internal code 007 matches local article 7. The count of
    // articles found is 1 and the document is marked ESPORTA 2.
    EXPECT_EQ(e.ARTICOLI_TROVATI, 1);
    EXPECT_EQ(a->righe(s("SELECT M.COD_ARTICOLO, D.ESPORTA FROM TB_DOCUMENTI D JOIN TB_MOVIMENTO M ON "
                         "M.COD_DOCUMENTO = D.CODICE WHERE D.MOVIM_NUM = '9' AND M.DESCRIZIONE = 'Riga'")),
              s("7|2"));
}

// Each backend instance is named after its backend.
INSTANTIATE_TEST_SUITE_P(Backend, Scambio, ::testing::ValuesIn(testdb::availableBackends()),
                         [](const auto &info) { return testdb::backendName(info.param).toStdString(); });

// Archive A (SQLite) sends to archive B (a server), which sends them back to a new SQLite archive.
class DueInstallazioni : public Scambio
{
};

// The fixture's SetUp has already opened the parameter's archive; apri replaces it with SQLite to
// act as the sender.
TEST_P(DueInstallazioni, AndataERitorno)
{
    apri(db::Backend::SQLite);
    a->conto(50, s("L'Arte & Città"), s("01234567890"));
    a->documento(20, 3, 50, s("1"), QDate(2025, 1, 10));
    a->riga(20, 1, 99999, s("Caffè €"), 10.125, 2.5);
    a->documento(30, 5, 50, s("2"), QDate(2025, 1, 31));
    a->esegui(
        s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE, STATO) VALUES (30, 20, 1, 0)"));
    a->posta(30, 5);
    a->documento(40, 1, 50, s("3"), QDate(2025, 2, 1));
    a->riga(40, 1, 99999, s("Fattura"), 123456.78, 0.5);
    a->posta(40, 1);
    const QString contenuto = a->contenuto();
    const QString collegamenti = a->collegamenti();
    ASSERT_EQ(collegamenti, s("2|1"));

    // Delivery notes are exported before the deferred invoice that links them; a fresh exporter is
    // used on each call.
    const auto esportaTutto = [&] {
        EsportazioneDocumenti e;
        e.DIR_TRASFERIMENTO = cartella.path();
        for (int tipo : {3, 5, 1}) {
            e.TIPO_DOCUMENTO_ESPORTAZIONE = tipo;
            e.ESPORTA_TUTTO();
        }
    };
    const auto importaTutto = [&] {
        EsportazioneDocumenti e;
        e.DIR_TRASFERIMENTO = cartella.path();
        const auto esito = e.IMPORTA_TUTTO();
        EXPECT_EQ(esito.importati, 3);
        EXPECT_TRUE(esito.errori.isEmpty()) << esito.errori.join(s("\n")).toStdString();
    };
    esportaTutto();
    // The server archive is built fresh and emptied by the Installazione constructor. The files
    // wait in the shared folder, which survives apri.
    apri(GetParam());
    importaTutto();
    EXPECT_EQ(a->contenuto(), contenuto);
    EXPECT_EQ(a->collegamenti(), collegamenti);

    // The server archive now exports the three documents it imported, and a new SQLite archive
    // must rebuild the same content and links.
    esportaTutto();
    apri(db::Backend::SQLite);
    importaTutto();
    EXPECT_EQ(a->contenuto(), contenuto);
    EXPECT_EQ(a->collegamenti(), collegamenti);
}

// Lists every available backend except SQLite; the result is empty when SQLite is the only one.
std::vector<db::Backend> server()
{
    std::vector<db::Backend> b;
    for (db::Backend x : testdb::availableBackends())
        if (x != db::Backend::SQLite)
            b.push_back(x);
    return b;
}

// Lets the run pass when server() is empty and DueInstallazioni therefore has no instances.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DueInstallazioni);
INSTANTIATE_TEST_SUITE_P(Server, DueInstallazioni, ::testing::ValuesIn(server()),
                         [](const auto &info) { return testdb::backendName(info.param).toStdString(); });

} // namespace

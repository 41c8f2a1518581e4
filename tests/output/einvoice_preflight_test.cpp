// The electronic invoice's pre-flight on a real archive: faulty master data and files the exchange
// system would refuse, each refused with its Italian message (the document, the datum, where to
// correct it) before anything is written or a progressive taken; a built file altered in memory
// and refused by the program's own copy of the schema; a re-export refused the same way; what is
// written, and said, where a datum is one the file cannot hold as it stands.

#include "accounts/due_dates.h"
#include "output/einvoice_fixture.h"
#include "output/einvoice_schema.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace
{

using namespace fe;
using soldi::Testata;

// Any attempt of libxml2 to reach the network (a schema import, a DTD) goes to a closed port and
// fails, before the first schema is loaded: the program's own copy must be enough.
const bool kSenzaRete = [] {
    // These run while the translation unit's globals are initialized, so the proxy variables are
    // already in the environment before any test body loads a schema; the returned bool only gives
    // the immediately invoked lambda something to initialize `kSenzaRete` with.
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("ftp_proxy", "http://127.0.0.1:9");
    // Removing no_proxy means no host, local names included, is exempted from the proxy set above,
    // so every network fetch goes to the closed port.
    qunsetenv("no_proxy");
    return true;
}();

// An XML catalog of the machine that sends the schema's files elsewhere, to a file that is no
// schema: the program's own copy must be read all the same.
const QTemporaryDir kCartellaCatalogo;
// Globals in one translation unit are initialized in the order they are defined, so
// `kCartellaCatalogo` already exists and has its directory when this lambda builds paths inside
// it.
const bool kCatalogoOstile = [] {
    // This is a file with an .xsd name whose content is one empty element. Any load that follows
    // the catalog to it gets a document that is not a schema.
    const QString rotto = kCartellaCatalogo.filePath(s("rotto.xsd"));
    const QString catalogo = kCartellaCatalogo.filePath(s("catalog.xml"));
    QFile f(rotto);
    // A failed open is not reported: nothing is written and the initializer still returns true.
    // Only the schema tests below show, indirectly, whether the program ignored the catalog.
    if (f.open(QIODevice::WriteOnly))
        f.write("<non-uno-schema/>");
    // The same QFile object is reused for the catalog. It is closed before setFileName because Qt
    // does not allow renaming a file object that is still open.
    f.close();
    f.setFileName(catalogo);
    // The catalog sends the signature schema's qrc: name to the broken file. Its two rewrite rules
    // send every other qrc: URI or system id to a directory that does not exist, so any lookup
    // that consults it gets no usable schema. %1 is filled with the broken file's absolute path.
    if (f.open(QIODevice::WriteOnly))
        f.write(
            QStringLiteral(
                "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                "<uri name=\"qrc:/output/fatturapa/xmldsig-core-schema.xsd\" uri=\"file://%1\"/>"
                "<rewriteURI uriStartString=\"qrc:/\" rewritePrefix=\"file:///nessuna-cartella/\"/>"
                "<rewriteSystem systemIdStartString=\"qrc:/\" rewritePrefix=\"file:///nessuna-cartella/\"/>"
                "</catalog>")
                .arg(rotto)
                .toUtf8());
    // libxml2 reads XML_CATALOG_FILES when it sets up its catalogs, and that happens here, before
    // any test. QFile::encodeName turns the path into the local 8-bit form the environment
    // expects.
    qputenv("XML_CATALOG_FILES", QFile::encodeName(catalogo));
    return true;
}();

// The using-declarations make the base fixture's protected helpers public. Otherwise the case
// tables' lambdas and `fatturaConCodici`, which receive a `PreflightFE &` from outside the class,
// could not call `esegui`, `documentoFE`, `documento`, `collega` or `valore`.
class PreflightFE : public ArchivioFE
{
  public:
    using ArchivioFE::collega;
    using ArchivioFE::documento;
    using ArchivioFE::documentoFE;
    using ArchivioFE::esegui;
    using ArchivioFE::valore;

    // A customer like a private Italian firm, with the columns given changed.
    int cliente(const QVariantMap &cambi = {})
    {
        // The defaults describe an Italian firm with a VAT number, a seven-character recipient
        // code, no PEC and SDI_PA 0. A case changes only the column under test, so each expected
        // refusal concerns that one datum. Every key becomes an inserted column, so every key must
        // name a column of TB_ANAGRAFICA.
        QVariantMap c{{s("COD_TIPO"), s("C")},
                      {s("RAGSOC"), s("Cartoleria Bianchi S.n.c.")},
                      {s("PIVA"), s("07654320154")},
                      {s("PIVA_NAZIONE"), QString()},
                      {s("CF"), QString()},
                      {s("FISC_VIA"), s("Via Verdi")},
                      {s("FISC_NCIV"), s("3")},
                      {s("CAP"), s("20121")},
                      {s("FISC_LOCALITA"), s("Milano")},
                      {s("FISC_PROV"), s("MI")},
                      {s("SDI_PA"), 0},
                      {s("SDI_CODICEDESTINATARIO"), s("ABC1234")},
                      {s("E_MAIL_PEC"), QString()},
                      {s("NOTE"), QString()},
                      {s("FLAG_ARROTONDAMENTO"), 0},
                      {s("COD_NAZIONE"), 0}};
        // A change overwrites a default with the same key, or adds a column the defaults lack. A
        // QVariantMap built from an initializer list keeps the last value of a repeated key, so a
        // case that names FISC_PROV twice stores its second value, "..".
        for (auto i = cambi.cbegin(); i != cambi.cend(); ++i)
            c[i.key()] = i.value();
        // A code no account of the archive has.
        do
            ++ultimoCliente;
        while (numero(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE = ?"), {ultimoCliente}) > 0);
        // `ultimoCliente` starts at 20 and only grows, and the loop above skips any code already
        // present. The first customer is therefore 21 unless 21 is taken, and every call within
        // one test gets a code no earlier call used.
        c[s("CODICE")] = ultimoCliente;
        // Because the columns come from the map's keys, a misspelt key in a case's changes
        // surfaces as a failing INSERT rather than a silently ignored datum.
        inserisci(s("TB_ANAGRAFICA"), c);
        return ultimoCliente;
    }

    // A company like the archive's, with the columns given changed.
    int ditta(const QVariantMap &cambi)
    {
        // Unlike `cliente`, there is no lookup for a free code. Companies get 2, 3, … in call
        // order, leaving code 1 to the company that `fattura` uses by default.
        QVariantMap c{{s("RAGSOC"), s("Libreria Scolastica S.r.l.")},
                      {s("FISC_VIA"), s("Via Roma")},
                      {s("FISC_NCIV"), s("10")},
                      {s("FISC_CAP"), s("20100")},
                      {s("FISC_LOCALITA"), s("Milano")},
                      {s("FISC_PROV"), s("MI")},
                      {s("PIVA"), s("01234560157")},
                      {s("CF"), s("01234560157")},
                      {s("SDI_REGIMEFISCALE"), s("RF01")}};
        // Same merge as in `cliente`: a change replaces the default for its column or adds a new
        // column.
        for (auto i = cambi.cbegin(); i != cambi.cend(); ++i)
            c[i.key()] = i.value();
        // The increment comes before the insert, so the first company made here is 2, and the
        // returned code is the one just stored.
        c[s("CODICE")] = ++ultimaDitta;
        inserisci(s("TB_DITTA"), c);
        return ultimaDitta;
    }

    // A VAT code at rate 0 with its SDI nature.
    int codiceIva(int codice, const QString &natura)
    {
        // The code comes back unchanged, so a case can create a code and pass it to `fattura` in
        // one expression. The rate handed to `fattura` alongside it is 0, matching the VALORE
        // written here.
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (?, ?, 0, 0, "
                 "?)"),
               {codice, s("Codice ") + natura, natura});
        return codice;
    }

    // Invoice n. 12 of a customer (posted), with one line of the VAT code given.
    int fattura(int anagrafica, int codiceIva = 1, double aliquota = 22, int pagamento = 0, int ditta = 1)
    {
        Testata t;
        t.anagrafica = anagrafica;
        t.numero = s("12");
        t.pagamento = pagamento;
        t.ditta = ditta;
        // The braced values fill Linea in member order: description, price 100, quantity 1, the
        // VAT code and its rate. With the defaults, the one line is 100 at 22%.
        return documentoFE(t, {{s("Zaino"), 100, 1, codiceIva, aliquota}});
    }

    int progressivoMassimo()
    {
        // COALESCE makes an archive with no progressive yet read as 0 instead of NULL. The tests
        // compare it with 0 or 1 to show that a refused export took no progressive.
        return int(numero(s("SELECT COALESCE(MAX(PROGRESSIVO_INVIO), 0) FROM TB_DOCUMENTI_ORDINI")));
    }
    // Counts every row of the table. The tests read it before and after an export, so any link a
    // refused export wrote would show as a difference.
    int collegamenti() { return int(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI"))); }
    // Every file passes the exchange system's controls, the schema first.
    static void accettati(const QStringList &file)
    {
        // Without python3 the exchange system's controls cannot run, and the files are taken as
        // written without this second check.
        if (!sdi::disponibile())
            return;
        // All files go to the controls in one call. The result is keyed by absolute path, hence
        // the absoluteFilePath lookup. `value()` gives an empty list both for a file with no
        // errors and for a path the map lacks.
        const QHash<QString, QStringList> errori = sdi::errori(file);
        for (const QString &f : file)
            EXPECT_EQ(errori.value(QFileInfo(f).absoluteFilePath()), QStringList()) << f.toStdString();
    }
    // Returns names only, of regular files, in QDir's default name order. Two calls compare equal
    // exactly when no file was added or removed; a file rewritten with new content would not show
    // here.
    QStringList file() { return QDir(cartella).entryList(QDir::Files); }

  private:
    void inserisci(const QString &tabella, const QVariantMap &colonne)
    {
        QStringList posti;
        QVariantList valori;
        // Iterating a QVariantMap yields values in key order, the same order `keys()` returns
        // below. The n-th placeholder is therefore bound to the n-th column.
        for (const QVariant &v : colonne) {
            posti << s("?");
            valori << v;
        }
        // Table and column names are placed into the SQL text, while values are bound to the
        // placeholders, so text with quotes or unusual characters needs no escaping.
        esegui(s("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tabella, colonne.keys().join(s(", ")), posti.join(s(", "))),
               valori);
    }

    // These counters live in the fixture object, and gtest makes a new one for every test and
    // backend, so code numbering starts again each time.
    int ultimoCliente = 20;
    int ultimaDitta = 1;
};

// Where the messages send the user.
const QString kGenerali = s("nella pagina \"1 Dati generali\" della scheda del cliente");
// The expected refusals are built by concatenating these fragments verbatim, so a change in the
// program's wording means one edit here rather than one per case.
const QString kIndirizzo = s("nella pagina \"2 Indirizzo FISCALE\" della scheda del cliente");
const QString kDitta = s("sulla scheda della ditta (\"File\" > \"Dati anagrafici DITTA\")");
const QString kTabellaIva =
    s("nella tabella dei codici IVA (\"Tabelle\" > \"Tabelle Amministrative\", pagina \"Codici "
      "IVA\")");

// The end of the refusal of a name: what the file does not take, and where to correct it.
const QString kNonAmmessi =
    s(", che la fattura elettronica non ammette (lettere greche, cirilliche, segni "
      "invisibili o accenti senza lettera accentata ...): scriverla in lettere latine ");

// Each case builds its own faulty data in its lambda and returns the document to export. All cases
// run one after another on the archive of a single test, so each creates what it needs instead of
// altering shared records.
struct CasoFE {
    // Passed to SCOPED_TRACE, so a failing expectation names its case.
    const char *nome;
    std::function<int(PreflightFE &)> documento; // makes the faulty datum and the document
    QString messaggio;                           // the refusal, whole
    // Only the long-number case sets one (1012). The test switches IMPOSTAZIONI.ZUPCOD to it for
    // that export alone.
    int installazione = 0;                       // 0: the archive's
};

// Invoice n. 12 of a private customer (a new one: 0) with the CIG and CUP of its card.
int fatturaConCodici(PreflightFE &f, const QString &cig, const QString &cup, int cliente = 0)
{
    // A `cliente` of 0 creates a fresh customer. The identifier test passes its single shared
    // customer instead.
    const int d = f.fattura(cliente != 0 ? cliente : f.cliente());
    // The e-invoice preparation runs before the UPDATE, so the TB_DOCUMENTI_ORDINI row of `d` is
    // prepared before CIG and CUP are written into it. An UPDATE on a row that is not there
    // changes nothing.
    fatturapa::PREPARA_DOCUMENTO_PA(d);
    // Callers pair the value under test with a valid partner. The CUP "J12B34000010005" has 15
    // characters, the limit the messages state, and the CIG "Z1234ABCDE" has 10, so only the other
    // code can cause a refusal.
    f.esegui(s("UPDATE TB_DOCUMENTI_ORDINI SET CIG = ?, CUP = ? WHERE COD_DOCUMENTO = ?"), {cig, cup, d});
    return d;
}

std::vector<CasoFE> casiFE()
{
    // `fattura` always numbers the invoice 12, so every expected message whose document comes from
    // it starts with this prefix.
    const QString doc = s("Fattura n. 12: ");
    // The order matters only through the shared archive. Most cases create their own customer,
    // code or company, so a fault built by one case does not reach the documents of the next.
    return {
        // Values the schema refuses.
        {"natura che il tracciato non ha",
         [](PreflightFE &f) { return f.fattura(f.cliente(), f.codiceIva(31, s("N8")), 0); },
         doc +
             s("il valore 'N8' di Natura non è ammesso dal tracciato: correggere la natura SDI del codice "
               "IVA 31 ") +
             kTabellaIva + s(".")},
        {"regime fiscale RF99",
         [](PreflightFE &f) {
             // The new company's regime is RF99. `fattura` issues the invoice under that company
             // through its last parameter, so the archive's own company stays valid.
             return f.fattura(f.cliente(), 1, 22, 0, f.ditta({{s("SDI_REGIMEFISCALE"), s("RF99")}}));
         },
         doc +
             s("il valore 'RF99' di RegimeFiscale non è ammesso dal tracciato: correggere il \"Regime "
               "Fiscale\" ") +
             kDitta + s(".")},
        {"modalità di pagamento MP99",
         [](PreflightFE &f) {
             // Every column the term needs is given explicitly. The message names the term by its
             // description, "Bonifico estero", so the refusal tells the user which term to
             // correct.
             f.esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
                        "SP_INCASSO, PRIMA_RATA_IVA, FLAG_FCI, SDI_MODALITAPAGAMENTO) VALUES (9, 'Bonifico "
                        "estero', 'DF', 0, 0, 0, 0, 0, 0, 'MP99')"));
             // One 30-day row gives term 9 a single due date.
             f.esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (9, 30)"));
             return f.fattura(f.cliente(), 1, 22, 9);
         },
         doc + s("il valore 'MP99' di ModalitaPagamento non è ammesso dal tracciato: correggere il \"Codice "
                 "Modalità "
                 "Pagamento SDI\" del termine di pagamento \"Bonifico estero\" (\"Tabelle\" > \"Tabelle "
                 "Amministrative\", pagina \"Pagamenti\").")},
        {"IBAN fuori forma",
         [](PreflightFE &f) {
             // The expected message shows the IBAN as 'CONTO123BANCA': the test expects the spaces
             // to be gone before the form is judged, and the form to be refused all the same.
             f.esegui(s(
                 "INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, IBAN) VALUES (1, 8, 'CONTO 123 BANCA')"));
             // Term 1 gives the invoice due dates, which the next statement points at bank 8.
             const int d = f.fattura(f.cliente(), 1, 22, 1);
             // Due dates are keyed by the accounting card, not by the document. The subquery maps
             // the document to its TB_SCHEDARIO code, the same key the split-payment case passes
             // to GENERAZIONE_SCADENZE.
             f.esegui(s("UPDATE TB_SCADENZIARIO SET COD_BANCA_PRESENTAZIONE = 8, COD_DITTA = 1 WHERE "
                        "COD_DOCUMENTO IN (SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)"),
                      {d});
             return d;
         },
         doc + s("il valore 'CONTO123BANCA' di IBAN non ha la forma richiesta dal tracciato: correggere "
                 "l'IBAN della "
                 "banca di presentazione delle scadenze nella pagina \"Scheda Banche\" della scheda della "
                 "ditta "
                 "(\"File\" > \"Dati anagrafici DITTA\").")},
        // Controls the exchange system makes on the file.
        {"inversione contabile con scissione dei pagamenti (00420)",
         [](PreflightFE &f) { return f.fattura(3, f.codiceIva(32, s("N6.1")), 0); },
         doc +
             s("riepilogo IVA 0% N6.1: la natura N6.1 (inversione contabile) non è ammessa con la scissione "
               "dei "
               "pagamenti (errore 00420): correggere la natura SDI del codice IVA 32 ") +
             kTabellaIva + s(" o usare per le sue righe un altro codice IVA.")},
        {"scadenze con l'IVA sotto scissione dei pagamenti",
         [](PreflightFE &f) {
             // Customer 3 comes from the base archive. The expected message shows its invoices
             // fall under split payment, where due dates must exclude the VAT.
             const int d = f.fattura(3, 1, 22, 1);
             // The accounting card's code is what GENERAZIONE_SCADENZE and TB_SCADENZIARIO work
             // with.
             const int scheda =
                 f.valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {d}).toInt();
             // Due dates made with the VAT, one of them paid: the preparation cannot make them again.
             f.esegui(s("UPDATE TB_DOCUMENTI_ORDINI SET ESIGIBILITAIVA = 'I' WHERE COD_DOCUMENTO = ?"), {d});
             // With ESIGIBILITAIVA set to 'I', the regenerated due dates include the VAT: 22% of
             // 100, the 22.00 the expected message quotes.
             contabilita::GENERAZIONE_SCADENZE(s("C"), scheda);
             f.esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                      {scheda});
             return d;
         },
         doc + s("con la scissione dei pagamenti le scadenze non devono comprendere l'IVA (22.00): "
                 "rigenerare le "
                 "scadenze della scheda contabile.")},
        // A foreign customer whose VAT number has no country.
        {"cliente estero senza nazione",
         [](PreflightFE &f) {
             // The VAT number carries a DE prefix, but the PIVA_NAZIONE column stays empty from
             // the defaults, so the country prefix inside the number is not taken as the nation.
             // FISC_PROV ends up as "..", the second of its two entries.
             return f.fattura(f.cliente({{s("RAGSOC"), s("Buchhandlung Müller GmbH")},
                                         {s("PIVA"), s("DE123456789")},
                                         {s("FISC_VIA"), s("Hauptstraße")},
                                         {s("CAP"), s("D8033")},
                                         {s("FISC_LOCALITA"), s("München")},
                                         {s("FISC_PROV"), QString()},
                                         {s("FISC_PROV"), s("..")},
                                         {s("SDI_CODICEDESTINATARIO"), s("XXXXXXX")}}));
         },
         doc +
             s("il cliente estero non ha la nazione della partita IVA: indicarla (es. DE) nel primo riquadro "
               "di "
               "\"P.IVA\", ") +
             kGenerali + s(".")},
        {"cliente estero per la nazione della scheda",
         [](PreflightFE &f) {
             // This test inserts nation 77 with code DE itself, and the customer points at it
             // through COD_NAZIONE. The refusal is the same as in the case above, so the card's
             // nation does not stand in for the VAT number's country.
             f.esegui(
                 s("INSERT INTO TB_NAZIONI (CODICE, NAZIONE, SIGLA, TIPO_NAZIONE) VALUES (77, 'Germania', "
                   "'DE', 1)"));
             // The five-digit postal code leaves the missing nation as the only fault.
             return f.fattura(
                 f.cliente({{s("PIVA"), s("123456789")}, {s("CAP"), s("80331")}, {s("COD_NAZIONE"), 77}}));
         },
         doc +
             s("il cliente estero non ha la nazione della partita IVA: indicarla (es. DE) nel primo riquadro "
               "di "
               "\"P.IVA\", ") +
             kGenerali + s(".")},
        // Master data the file cannot do without.
        {"senza identificativi",
         [](PreflightFE &f) {
             // CF is already empty in the defaults, so emptying PIVA leaves the customer with
             // neither identifier.
             return f.fattura(f.cliente({{s("PIVA"), QString()}}));
         },
         doc + s("il cliente non ha né partita IVA né codice fiscale: indicarli ") + kGenerali + s(".")},
        {"partita IVA errata e codice destinatario corto",
         [](PreflightFE &f) {
             // Two faults on one customer give two messages joined by a newline, each with the
             // document prefix. The VAT number comes first, then "ABC12", which has 5 characters
             // instead of 7.
             return f.fattura(
                 f.cliente({{s("PIVA"), s("01234567890")}, {s("SDI_CODICEDESTINATARIO"), s("ABC12")}}));
         },
         doc +
             s("la partita IVA del cliente \"01234567890\" non è valida (cifra di controllo): correggerla ") +
             kGenerali + s(".\n") + doc +
             s("il codice destinatario del cliente \"ABC12\" deve essere di 7 caratteri (lettere e cifre): "
               "correggerlo ") +
             kGenerali + s(".")},
        {"codice fiscale errato",
         [](PreflightFE &f) {
             // A 16-character code whose check fails is refused as not valid, not as malformed.
             return f.fattura(f.cliente({{s("CF"), s("RSSMRA85T10A562X")}}));
         },
         doc + s("il codice fiscale del cliente \"RSSMRA85T10A562X\" non è valido: correggerlo ") +
             kGenerali + s(".")},
        {"senza nome",
         [](PreflightFE &f) {
             // Two blanks count as no name at all, so the name is trimmed before it is tested.
             return f.fattura(f.cliente({{s("RAGSOC"), s("  ")}}));
         },
         doc + s("il cliente non ha la ragione sociale o il nome: indicarli ") + kGenerali + s(".")},
        {"senza indirizzo",
         [](PreflightFE &f) {
             return f.fattura(f.cliente({{s("FISC_VIA"), QString()}}));
         },
         doc + s("il cliente non ha l'indirizzo completo (via e località): completarlo ") + kIndirizzo +
             s(".")},
        {"CAP di quattro cifre",
         [](PreflightFE &f) {
             // "2012" has four digits; the file needs five.
             return f.fattura(f.cliente({{s("CAP"), s("2012")}}));
         },
         doc + s("il CAP del cliente \"2012\" non è di 5 cifre: correggerlo ") + kIndirizzo + s(".")},
        {"privato estero senza partita IVA",
         [](PreflightFE &f) {
             // A foreign private customer with only a country and no VAT number is refused. The
             // default empty CF does not satisfy the check.
             return f.fattura(f.cliente({{s("PIVA_NAZIONE"), s("FR")}, {s("PIVA"), QString()}}));
         },
         doc +
             s("il cliente estero non ha la partita IVA (identificativo fiscale del suo paese): indicarla ") +
             kGenerali + s(".")},
        {"nazione di tre lettere",
         [](PreflightFE &f) {
             return f.fattura(f.cliente({{s("PIVA_NAZIONE"), s("GER")}}));
         },
         doc +
             s("la nazione del cliente \"GER\" non è un codice di 2 lettere (es. DE): correggerla nel primo "
               "riquadro di \"P.IVA\", ") +
             kGenerali + s(".")},
        {"codice destinatario di sei caratteri",
         [](PreflightFE &f) {
             return f.fattura(f.cliente({{s("SDI_CODICEDESTINATARIO"), s("ABC123")}}));
         },
         doc +
             s("il codice destinatario del cliente \"ABC123\" deve essere di 7 caratteri (lettere e cifre): "
               "correggerlo ") +
             kGenerali + s(".")},
        {"ente pubblico senza codice ufficio",
         [](PreflightFE &f) {
             // A public entity identified by its fiscal code only, with no office code. The
             // expected message is the program's own constant, so this case follows any change to
             // its wording.
             return f.fattura(
                 f.cliente({{s("PIVA"), QString()}, {s("CF"), s("80012340156")}, {s("SDI_PA"), 1}}));
         },
         doc + fatturapa::MSG_CUU_ASSENTE},
        {"senza righe",
         [](PreflightFE &f) {
             // A document with no lines at all: the refusal speaks of lines with an amount.
             Testata t;
             t.anagrafica = f.cliente();
             t.numero = s("12");
             return f.documentoFE(t, {});
         },
         doc + s("il documento non ha righe con un importo.")},
        {"riga senza codice IVA",
         [](PreflightFE &f) {
             // VAT code 0 with rate 0 on a line worth 10. The message quotes the line by position
             // and description.
             Testata t;
             t.anagrafica = f.cliente();
             t.numero = s("12");
             return f.documentoFE(t, {{s("Riga senza IVA"), 10, 1, 0, 0}});
         },
         doc + s("la riga 1 (\"Riga senza IVA\") non ha un codice IVA valido: indicarne uno della tabella "
                 "dei codici "
                 "IVA nella riga del documento.")},
        {"codice IVA inesistente", [](PreflightFE &f) { return f.fattura(f.cliente(), 77, 22); },
         doc + s("la riga 1 (\"Zaino\") non ha un codice IVA valido: indicarne uno della tabella dei codici "
                 "IVA nella "
                 "riga del documento.")},
        {"partita IVA della ditta",
         [](PreflightFE &f) {
             // The company's VAT number is the same failing value as in the customer case. Its
             // message points to the company card instead.
             return f.fattura(f.cliente(), 1, 22, 0, f.ditta({{s("PIVA"), s("01234567890")}}));
         },
         doc +
             s("la partita IVA della ditta \"01234567890\" non è valida (cifra di controllo): correggerla ") +
             kDitta + s(".")},
        {"natura generica N3",
         [](PreflightFE &f) { return f.fattura(f.cliente(), f.codiceIva(33, s("N3")), 0); },
         doc +
             s("La natura IVA N3 del codice IVA 33 non è più accettata dal Sistema di Interscambio: indicare "
               "la "
               "natura di dettaglio (N3.1, N3.2 ...) ") +
             kTabellaIva + s(".")},
        // Identifiers are never cut; a name the file cannot hold even in base letters.
        {"CIG di 16 caratteri",
         [](PreflightFE &f) { return fatturaConCodici(f, s("1234567890ABCDEF"), s("J12B34000010005")); },
         doc +
             s("il CIG \"1234567890ABCDEF\" ha 16 caratteri (al massimo 15): correggerlo nella pagina \"Dati "
               "Fatturazione Elettronica e P.A.\" della scheda contabile.")},
        {"CUP di 16 caratteri",
         [](PreflightFE &f) { return fatturaConCodici(f, s("Z1234ABCDE"), s("J12B340000100050")); },
         doc +
             s("il CUP \"J12B340000100050\" ha 16 caratteri (al massimo 15): correggerlo nella pagina \"Dati "
               "Fatturazione Elettronica e P.A.\" della scheda contabile.")},
        {"numero che non tiene l'anno",
         [](PreflightFE &f) {
             // Installation 1012 appends the year to the number, giving the 16 digits, a slash and
             // a four-digit year. That is 16 + 1 + 4 = 21 characters against the limit of 20.
             Testata t;
             t.anagrafica = f.cliente();
             t.numero = s("1234567890123456");
             return f.documentoFE(t, {{s("Zaino"), 100, 1, 1, 22}});
         },
         s("Fattura n. 1234567890123456: il numero del documento \"1234567890123456/2025\" ha 21 caratteri "
           "(al "
           "massimo 20): correggere il numero del documento."),
         1012},
        {"ragione sociale in greco",
         [](PreflightFE &f) {
             // The expected list names each character outside what the file takes once, in order
             // of first appearance, with its code point. The repeated "ι" and "ο" appear once
             // each, while spaces and dots are not listed.
             return f.fattura(f.cliente({{s("RAGSOC"), s("Βιβλιοπωλείο Παπαδόπουλος Ο.Ε.")}}));
         },
         doc +
             s("la ragione sociale del cliente \"Βιβλιοπωλείο Παπαδόπουλος Ο.Ε.\" contiene \"Β\" (U+0392), "
               "\"ι\" (U+03B9), \"β\" (U+03B2), \"λ\" (U+03BB), \"ο\" (U+03BF), \"π\" (U+03C0), \"ω\" "
               "(U+03C9), \"ε\" (U+03B5), \"ί\" (U+03AF), \"Π\" (U+03A0), \"α\" (U+03B1), \"δ\" (U+03B4), "
               "\"ό\" (U+03CC), \"υ\" (U+03C5), \"ς\" (U+03C2), \"Ο\" (U+039F), \"Ε\" (U+0395)") +
             kNonAmmessi + kGenerali + s(".")},
        {"ragione sociale con un carattere invisibile",
         [](PreflightFE &f) {
             // A zero-width space has no visible form, so the message lists it by code point
             // alone, without quotes.
             return f.fattura(f.cliente({{s("RAGSOC"), s("Libreria\u200BRossi")}}));
         },
         doc + s("la ragione sociale del cliente \"Libreria\u200BRossi\" contiene U+200B") + kNonAmmessi +
             kGenerali + s(".")},
        {"lettera con un accento che non la compone",
         [](PreflightFE &f) {
             // X followed by a combining dot below. Composition finds no single letter for the
             // pair, so the mark stays alone and is listed by code point.
             return f.fattura(f.cliente({{s("RAGSOC"), s("Libreria X\u0323")}}));
         },
         doc + s("la ragione sociale del cliente \"Libreria X\u0323\" contiene U+0323") + kNonAmmessi +
             kGenerali + s(".")},
        {"ragione sociale della ditta in cirillico",
         [](PreflightFE &f) {
             // The same message shape as for the customer's name, ending with the way to the
             // company card.
             return f.fattura(f.cliente(), 1, 22, 0, f.ditta({{s("RAGSOC"), s("Книжный магазин")}}));
         },
         doc +
             s("la ragione sociale della ditta \"Книжный магазин\" contiene \"К\" (U+041A), \"н\" (U+043D), "
               "\"и\" (U+0438), \"ж\" (U+0436), \"ы\" (U+044B), \"й\" (U+0439), \"м\" (U+043C), \"а\" "
               "(U+0430), \"г\" (U+0433), \"з\" (U+0437)") +
             kNonAmmessi + kDitta + s(".")},
        // A related document stored without a number: the file would say "1".
        {"ordine collegato senza numero",
         [](PreflightFE &f) {
             const int cliente = f.cliente();
             const int d = f.fattura(cliente);
             // Type 70's DETRAZIONE_CAUSALE is the file's DatiOrdineAcquisto element, so the
             // linked document becomes a purchase order. Its date is what the message shows in
             // place of the number.
             f.esegui(
                 s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, DETRAZIONE_CAUSALE, FLAG_CONTABILIZZATO) "
                   "VALUES (70, 'Ordine PA', 'DatiOrdineAcquisto', 0)"));
             Testata ordine;
             ordine.tipo = 70;
             ordine.anagrafica = cliente;
             // The number is explicitly empty. This is the datum the export must refuse rather
             // than write as "1".
             ordine.numero = QString();
             ordine.data = QDate(2025, 3, 4);
             const int o = f.documento(ordine);
             // The order's COD_DOCUMENTO_PROV is set to the invoice, which is how the export finds
             // it as a related document.
             f.esegui(s("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_PROV = ? WHERE CODICE = ?"), {d, o});
             return d;
         },
         doc + s("il documento collegato (ordine d'acquisto del 04/03/2025) non ha un numero, che la fattura "
                 "elettronica richiede: indicarlo nel documento collegato.")},
        // A code title of the category, which the file writes as the line's code type.
        {"titolo di codice della categoria accentato",
         [](PreflightFE &f) {
             // TIT_LINEA_2 of category 41 holds the accented title that becomes the line's
             // CodiceTipo. The accent falls outside the form the schema allows.
             f.esegui(
                 s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_LINEA_2) VALUES (41, 'Cancelleria', "
                   "'Cod. attività')"));
             // The article belongs to category 41, so its line inherits the accented code title.
             f.esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CATEGORIA) VALUES (500, "
                        "'Penna', 'P-1', 41)"));
             Testata t;
             t.anagrafica = f.cliente();
             t.numero = s("12");
             // The ninth value in the braces is the article code, 500, which brings the category's
             // title into the line.
             return f.documentoFE(t, {{s("Penna"), 2, 1, 1, 22, false, 0, 0, 500}});
         },
         doc + s("il valore 'Cod. attività' di CodiceTipo non ha la forma richiesta dal tracciato: "
                 "correggere la "
                 "\"Descr. sintetica art.\" della categoria 41 \"Cancelleria\" nella tabella delle categorie "
                 "(TB_CATEGORIA).")},
        // A document in lire: its currency first, whatever else it holds (here a Greek name too).
        {"documento in lire",
         [](PreflightFE &f) {
             // The customer's name is Greek too. The expected message speaks only of the currency,
             // so the currency is checked before the names.
             const int d = f.fattura(f.cliente({{s("RAGSOC"), s("Βιβλιοπωλείο")}}));
             // The test counts COD_MONETA 2 as lire: the expected message says so.
             f.esegui(s("UPDATE TB_MOVIMENTO SET COD_MONETA = 2 WHERE COD_DOCUMENTO = ?"), {d});
             return d;
         },
         doc + s("il documento è in lire; la fattura elettronica si emette solo in euro.")},
        {"documento inesistente", [](PreflightFE &) { return 9999; }, fatturapa::MSG_DOCUMENTO_NON_TROVATO},
        {"nessun documento", [](PreflightFE &) { return 0; }, fatturapa::MSG_DOCUMENTO_NON_TROVATO},
    };
}

// One good file first, so that a refusal that took a progressive or wrote a file would show.
TEST_P(PreflightFE, FaultyInputsAreRefusedByNameAndWriteNothing)
{
    // One good export comes first. Its progressive 1 and its file are the baseline every refused
    // case is held to.
    fatturapa::RisultatoFatturaPA buono;
    genera(fattura(cliente()), &buono);
    // Progressive 1 only if no earlier export in this test took one, which the fresh fixture
    // ensures.
    ASSERT_EQ(buono.progressivo, 1);
    if (sdi::disponibile())
        EXPECT_EQ(sdi::errori(buono.percorso), QStringList());
    // File names taken after the good export. Every later comparison expects exactly this list.
    const QStringList scritti = file();
    const int installazione = IMPOSTAZIONI.ZUPCOD;
    for (const CasoFE &c : casiFE()) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione != 0 ? c.installazione : installazione;
        // The case's data is built after the snapshot, so building it must write no files either.
        const int documento = c.documento(*this);
        // Read after the case is built, so that only what the export itself adds would show.
        const int collegati = collegamenti();
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
        // ZUPCOD is restored right after the export, so the next case starts from the archive's
        // installation whatever this one used.
        IMPOSTAZIONI.ZUPCOD = installazione;
        EXPECT_FALSE(e.generata);
        EXPECT_EQ(e.errore, c.messaggio);
        EXPECT_TRUE(percorso.isEmpty());
        EXPECT_EQ(e.progressivo, 0);
        // Still 1: a refusal took no progressive, neither for this document nor as a new maximum.
        EXPECT_EQ(progressivoMassimo(), 1);
        // The refused document itself holds no progressive.
        EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ? AND "
                           "PROGRESSIVO_INVIO > 0"),
                         {documento}),
                  0);
        EXPECT_EQ(collegamenti(), collegati);
        // The list is unchanged, so no file was written or removed.
        EXPECT_EQ(file(), scritti);
    }
}

// Each identifier field given values the file cannot hold as they stand (dashes, curly quotes,
// stroked, Greek and composed letters, characters with no Latin form) and values it can: the first
// refused before any file, progressive or link exists, naming the document, the field and the
// value; the others written exactly, once composed and without surrounding blanks.
TEST_P(PreflightFE, IdentifiersWrittenExactlyOrRefusedBeforeAnything)
{
    // Type 70 is a purchase order, needed by the IdDocumento field's documents.
    esegui(
        s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, DETRAZIONE_CAUSALE, FLAG_CONTABILIZZATO) VALUES (70, "
          "'Ordine PA', 'DatiOrdineAcquisto', 0)"));
    // Every document goes to this one customer, so only the field under test varies between
    // exports.
    const int c = cliente(); // one customer for every document
    const QString pagina = s("correggerlo nella pagina \"Dati Fatturazione Elettronica e P.A.\" della scheda "
                             "contabile");
    // A field, the document that stores the value in it, and the refusal's document and field.
    const struct {
        // The element path is matched against the written file and shown in the trace.
        const char *elemento; // the path of the element in the file
        std::function<int(PreflightFE &, int, const QString &)> documento;
        // Only the Numero field names the document after the stored value. It uses the value
        // trimmed but not composed, so "2025–12" gives "Fattura n. 2025–12".
        std::function<QString(const QString &)> documentoNelMessaggio; // from the stored value
        QString quale, correzione;
    } campi[] = {
        {"DatiGeneraliDocumento/Numero",
         [](PreflightFE &f, int c, const QString &v) {
             Testata t;
             t.anagrafica = c;
             t.numero = v;
             // The value becomes the invoice's own number.
             return f.documentoFE(t, {{s("Zaino"), 100, 1, 1, 22}});
         },
         [](const QString &v) { return s("Fattura n. ") + v.trimmed(); }, s("il numero del documento"),
         s("correggere il numero del documento")},
        {"DatiOrdineAcquisto/CodiceCIG",
         [](PreflightFE &f, int c, const QString &v) {
             // The fixed valid CUP leaves the CIG as the only value that can be refused.
             return fatturaConCodici(f, v, s("J12B34000010005"), c);
         },
         [](const QString &) { return s("Fattura n. 12"); }, s("il CIG"), pagina},
        {"DatiOrdineAcquisto/CodiceCUP",
         [](PreflightFE &f, int c, const QString &v) { return fatturaConCodici(f, s("Z1234ABCDE"), v, c); },
         [](const QString &) { return s("Fattura n. 12"); }, s("il CUP"), pagina},
        {"DatiOrdineAcquisto/IdDocumento",
         [](PreflightFE &f, int c, const QString &v) {
             const int d = f.fattura(c);
             Testata ordine;
             ordine.tipo = 70;
             ordine.numero = v;
             // The order has no customer and no date. Only its number reaches the file, through
             // the link set on the next line.
             const int rif = f.documento(ordine);
             f.esegui(s("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_PROV = ? WHERE CODICE = ?"), {d, rif});
             return d;
         },
         [](const QString &) { return s("Fattura n. 12"); }, s("il numero del documento collegato"),
         s("correggerlo nel documento collegato")},
        {"DatiDDT/NumeroDDT",
         [](PreflightFE &f, int c, const QString &v) {
             Testata ddt;
             ddt.tipo = 3;
             ddt.numero = v;
             ddt.anagrafica = c;
             // The delivery note is made as in the generator test, with the third argument false,
             // and carries the value as its number.
             const int bolla = f.documentoFE(ddt, {{s("Zaino"), 100, 1, 1, 22}}, false);
             Testata t;
             t.tipo = 5;
             t.anagrafica = ddt.anagrafica;
             t.numero = s("40");
             // The deferred invoice, numbered 40, is linked to the note, and QUADRA_DOCUMENTO then
             // runs for type 5 before export.
             const int d = f.documento(t);
             f.collega(d, {bolla});
             contabilita::Quadrature q;
             q.CODICE_DOCUMENTO = d;
             // The refusal names the deferred invoice, "Fattura differita n. 40", not the note
             // that holds the value.
             q.QUADRA_DOCUMENTO(5);
             return d;
         },
         [](const QString &) { return s("Fattura differita n. 40"); }, s("il numero del DDT"),
         s("correggerlo nel DDT")},
    };
    // The value, and what the file holds (null: refused, the characters it names).
    const struct {
        // Each value is tried in every field, so 16 values across 5 fields give 80 exports in one
        // test.
        QString valore;
        // When set, this is the exact text the element must hold. It differs from `valore` only by
        // the surrounding blanks of "  2025-12 ".
        const char *scritto;
        QString nonAmmessi;
    } valori[] = {
        {s("2025–12"), nullptr, s("\"–\" (U+2013)")},
        {s("2025—12"), nullptr, s("\"—\" (U+2014)")},
        {s("J12’05"), nullptr, s("\"’\" (U+2019)")},
        {s("Z1“5”"), nullptr, s("\"“\" (U+201C), \"”\" (U+201D)")},
        {s("FŁ-12"), nullptr, s("\"Ł\" (U+0141)")},
        {s("DDT-ł1"), nullptr, s("\"ł\" (U+0142)")},
        {s("ΑΒ-12"), nullptr, s("\"Α\" (U+0391), \"Β\" (U+0392)")},
        {s("Jose\u0301-1"), nullptr, s("\"é\" (U+00E9)")}, // e and a combining accent: é
        {s("q\u0303-1"), nullptr, s("U+0303")},            // a mark no letter takes
        {s("漢字-1"), nullptr, s("\"漢\" (U+6F22), \"字\" (U+5B57)")},
        {s("€12"), nullptr, s("\"€\" (U+20AC)")},
        {s("N°12"), nullptr, s("\"°\" (U+00B0)")},
        {s("12\U0001F4DA"), nullptr, s("\"\U0001F4DA\" (U+1F4DA)")},
        {s("A/12-B'3"), "A/12-B'3", {}},
        {s("  2025-12 "), "2025-12", {}},
        {s("Z12?4&<5>"), "Z12?4&<5>", {}},
    };
    // Paths of the written files, checked by the exchange system's controls at the end.
    QStringList scritti;
    for (const auto &campo : campi) {
        for (const auto &v : valori) {
            SCOPED_TRACE(std::string(campo.elemento) + " " + v.valore.toStdString());
            // Each combination makes a new document. The archive grows through the loop, and
            // progressive and file counts are compared per export.
            const int documento = campo.documento(*this, c, v.valore);
            // The baselines are taken after the document is built and before the export, so the
            // comparisons below see only the export's effects.
            const int progressivo = progressivoMassimo();
            const int collegati = collegamenti();
            const QStringList prima = file();
            QString percorso;
            const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
            // Three values are written: apostrophe and slash, surrounding blanks, and XML-special
            // characters. All others must be refused.
            if (v.scritto) {
                ASSERT_TRUE(e.generata) << e.errore.toStdString();
                QFile f(percorso);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // Exactly one value is expected for the element path. For "Z12?4&<5>" it is the
                // text as typed, however the file escapes it.
                EXPECT_EQ(fe::valori(f.readAll(), s(campo.elemento)), QStringList{s(v.scritto)});
                EXPECT_EQ(e.messaggiErrore, QStringList());
                scritti << percorso;
                // A written value has no refusal to check, so the loop moves to the next one.
                continue;
            }
            // The message quotes the value composed and trimmed. "Jose" plus a combining acute
            // becomes "José-1", and its é is the character named (U+00E9), not the separate mark.
            const QString composto = v.valore.normalized(QString::NormalizationForm_C).trimmed();
            EXPECT_FALSE(e.generata);
            // The whole message is compared: document, field, quoted value, characters named in
            // order of appearance, and the correction for that field.
            EXPECT_EQ(e.errore, campo.documentoNelMessaggio(v.valore) + s(": ") + campo.quale + s(" \"") +
                                    composto + s("\" contiene ") + v.nonAmmessi +
                                    s(", che la fattura elettronica non ammette in questo campo (solo "
                                      "lettere senza accenti, cifre e segni della tastiera): ") +
                                    campo.correzione + s("."));
            EXPECT_TRUE(percorso.isEmpty());
            EXPECT_EQ(progressivoMassimo(), progressivo);
            EXPECT_EQ(collegamenti(), collegati);
            EXPECT_EQ(file(), prima);
        }
    }
    // Three written values in each of five fields make 15 files.
    EXPECT_EQ(scritti.size(), 15);
    accettati(scritti);
}

// A file changed after it was built, before the check: the schema step refuses it in Italian, with
// the program's own copy of the schema, and nothing is written.
TEST_P(PreflightFE, AlteredFileRefusedByTheSchemaInItalian)
{
    // One document serves every alteration. Since each is refused, it still has no progressive
    // when the test finally exports it unaltered.
    const int documento = fattura(cliente());
    // The returned closure holds copies of both byte strings. QByteArray::replace changes every
    // occurrence in the built file.
    const auto sostituisci = [](const QByteArray &da, const QByteArray &a) {
        return [da, a](QByteArray &x) { x.replace(da, a); };
    };
    const struct {
        const char *nome;
        std::function<void(QByteArray &)> altera;
        QString messaggio; // the first line of the refusal
    } casi[] = {
        {"valore fuori elenco", sostituisci("<TipoDocumento>TD01<", "<TipoDocumento>TD99<"),
         s("Fattura n. 12: il valore 'TD99' di TipoDocumento non è ammesso dal tracciato: correggere il "
           "\"Codice per "
           "FATTURA P.A.\" del tipo di documento (\"Tabelle\" > \"Tabelle Amministrative\", pagina \"Tipo "
           "documento\").")},
        {"elemento mancante", sostituisci("<Nazione>IT</Nazione>", ""),
         s("Fattura n. 12: in Sede manca Nazione, richiesto dal tracciato: correggere i dati della ditta "
           "sulla scheda "
           "della ditta (\"File\" > \"Dati anagrafici DITTA\").")},
        {"elemento fuori posto",
         sostituisci("<Divisa>EUR</Divisa>", "<Divisa>EUR</Divisa><Colore>blu</Colore>"),
         s("Fattura n. 12: l'elemento Colore non è ammesso dal tracciato in quella posizione (atteso: Data): "
           "correggere i dati del documento.")},
        {"numero illeggibile", sostituisci("<PrezzoTotale>100.00<", "<PrezzoTotale>cento<"),
         s("Fattura n. 12: il valore 'cento' di PrezzoTotale non è del tipo richiesto dal tracciato: "
           "correggere la "
           "riga 1 del documento.")},
        {"testo troppo corto", sostituisci("info@libreria.it", "a@b.it"),
         s("Fattura n. 12: il valore 'a@b.it' di Email è più corto di quanto chiede il tracciato: correggere "
           "i dati "
           "della ditta sulla scheda della ditta (\"File\" > \"Dati anagrafici DITTA\").")},
        {"XML spezzato", [](QByteArray &x) { x.chop(30); },
         s("Fattura n. 12: il file costruito non è un XML leggibile")},
    };
    // These are English words of the validator's raw messages. Word boundaries keep Italian words
    // such as "elemento" or "valore" from matching.
    static const QRegularExpression inglese(
        s("\\b(Element|element|expected|Expected|value|valid|schema|Schema|facet|Missing|atomic)\\b"));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The alteration is applied to the built bytes before the schema check, so the refusal
        // shows the check working on a file that differs from what the data would produce.
        fatturapa::impostaAlterazioneFilePA(c.altera);
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
        // Cleared with an empty function right after the export, so the next case applies only its
        // own alteration and the final export is unaltered.
        fatturapa::impostaAlterazioneFilePA({});
        EXPECT_FALSE(e.generata);
        // Only the first line is compared, and only as a prefix: a refusal may carry further lines
        // after it.
        EXPECT_TRUE(e.errore.split(QLatin1Char('\n')).first().startsWith(c.messaggio))
            << e.errore.toStdString();
        EXPECT_FALSE(e.errore.contains(inglese)) << e.errore.toStdString();
        // Zero: no export in this test has succeeded yet, so any progressive, link or file would
        // come from a refused one.
        EXPECT_EQ(progressivoMassimo(), 0);
        EXPECT_EQ(collegamenti(), 0);
        EXPECT_TRUE(file().isEmpty());
    }
    // Left as built, the same document's file is written and passes the exchange system's controls.
    fatturapa::RisultatoFatturaPA esito;
    // The same document, unaltered, is now written and takes progressive 1. No refused attempt
    // used a number.
    genera(documento, &esito);
    EXPECT_EQ(esito.progressivo, 1);
    if (sdi::disponibile())
        EXPECT_EQ(sdi::errori(esito.percorso), QStringList());
}

// A file written, then its master data spoilt and the file exported again: refused the same way,
// the file, its progressive and its link left as they were.
TEST_P(PreflightFE, ReExportChecksAgainAndKeepsTheFileWritten)
{
    // Term 1 is the one whose payment mode is changed later.
    const int documento = fattura(cliente(), 1, 22, 1);
    fatturapa::RisultatoFatturaPA primo;
    // The bytes of the first export, compared later with the file on disk.
    const QByteArray scritto = genera(documento, &primo);
    ASSERT_FALSE(scritto.isEmpty());
    if (sdi::disponibile())
        EXPECT_EQ(sdi::errori(primo.percorso), QStringList());
    // MP77 is outside the schema's list of payment modes, so the second export of the same
    // document must be refused.
    esegui(s("UPDATE TB_PAGAMENTI SET SDI_MODALITAPAGAMENTO = 'MP77' WHERE CODICE = 1"));
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
    EXPECT_FALSE(e.generata);
    // The term is named by its description, here "DF".
    EXPECT_TRUE(
        e.errore.startsWith(s("Fattura n. 12: il valore 'MP77' di ModalitaPagamento non è ammesso dal "
                              "tracciato: correggere il \"Codice Modalità Pagamento SDI\" del termine di "
                              "pagamento \"DF\"")))
        << e.errore.toStdString();
    QFile file(primo.percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file already written is left byte for byte as it was.
    EXPECT_EQ(file.readAll(), scritto);
    EXPECT_EQ(progressivoMassimo(), 1);
    // One link after one successful export. The refused re-export neither removed it nor added
    // another.
    EXPECT_EQ(collegamenti(), 1);
    // Corrected, the same progressive is written again.
    esegui(s("UPDATE TB_PAGAMENTI SET SDI_MODALITAPAGAMENTO = 'MP05' WHERE CODICE = 1"));
    // With the mode restored to MP05, the re-export succeeds.
    fatturapa::RisultatoFatturaPA secondo;
    genera(documento, &secondo);
    EXPECT_EQ(secondo.progressivo, 1);
    // The re-export reuses the first progressive, and therefore the same file path, so it
    // overwrites the earlier file instead of adding one.
    EXPECT_EQ(secondo.percorso, primo.percorso);
}

// Where the master data hold what the file cannot, the file holds what the exchange system asks
// and the outcome says what was changed or left out: a foreign customer's recipient code, letters
// outside Latin-1, company contacts the schema refuses. Every file passes the exchange system's
// controls.
TEST_P(PreflightFE, WrittenAsTheFileHoldsItAndTheOutcomeSaysSo)
{
    const QString doc = s("Fattura n. 12: ");
    // A German customer with an empty recipient code. The cases either take it as it is or merge
    // changes into it with `con`.
    const QVariantMap tedesco{{s("PIVA_NAZIONE"), s("DE")}, {s("PIVA"), s("DE123456789")},
                              {s("CAP"), s("80331")},       {s("FISC_LOCALITA"), s("München")},
                              {s("FISC_PROV"), QString()},  {s("SDI_CODICEDESTINATARIO"), QString()}};
    // `con` takes the base map by value, so `tedesco` itself is not changed. QMap::insert of a map
    // replaces the values of keys both maps hold.
    const auto con = [](QVariantMap m, const QVariantMap &altro) {
        m.insert(altro);
        return m;
    };
    // The label text ends with a blank. The expected value must match it exactly.
    const QString senzaPec = s("- Mail PEC del destinatario non presente ");
    const QString scheda = s("sulla scheda della ditta (\"File\" > \"Dati anagrafici DITTA\")");
    const struct {
        const char *nome;
        // Only the last case changes the company, and only there are the company's contact
        // elements checked.
        QVariantMap cliente, ditta; // changes (ditta empty: the archive's company)
        QString descrizione;        // of the line
        QString destinatario, pec, etichettaPec, descrizioneScritta;
        QStringList esito;
    } casi[] = {
        {"estero senza codice", tedesco, {}, s("Zaino"), s("XXXXXXX"), {}, {}, s("Zaino"), {}},
        {"estero con 0000000 e PEC",
         con(tedesco, {{s("SDI_CODICEDESTINATARIO"), s("0000000")}, {s("E_MAIL_PEC"), s("buch@pec.de")}}),
         {},
         s("Zaino"),
         s("XXXXXXX"),
         {},
         {},
         s("Zaino"),
         {}},
        {"San Marino senza codice",
         {{s("PIVA_NAZIONE"), s("SM")},
          {s("PIVA"), s("SM12345")},
          {s("CAP"), s("47890")},
          {s("FISC_LOCALITA"), s("San Marino")},
          {s("FISC_PROV"), QString()},
          {s("SDI_CODICEDESTINATARIO"), QString()}},
         {},
         s("Zaino"),
         s("2R4GTO8"),
         {},
         {},
         s("Zaino"),
         {}},
        {"estero con il suo codice",
         con(tedesco, {{s("PIVA_NAZIONE"), s("FR")},
                       {s("PIVA"), s("FR12345678901")},
                       {s("SDI_CODICEDESTINATARIO"), s("ABC1234")}}),
         {},
         s("Zaino"),
         s("ABC1234"),
         {},
         {},
         s("Zaino"),
         {}},
        {"italiano senza codice con PEC",
         {{s("SDI_CODICEDESTINATARIO"), QString()}, {s("E_MAIL_PEC"), s("bianchi@pec.it")}},
         {},
         s("Zaino"),
         s("0000000"),
         s("bianchi@pec.it"),
         s("- Mail PEC Destinatario : bianchi@pec.it"),
         s("Zaino"),
         {}},
        {"italiano IT senza codice né PEC",
         {{s("PIVA_NAZIONE"), s("IT")}, {s("SDI_CODICEDESTINATARIO"), QString()}},
         {},
         s("Zaino"),
         s("0000000"),
         {},
         senzaPec,
         s("Zaino"),
         {}},
        {"lettere con segni",
         {},
         {},
         s("Książki z Łodzi – Győr"),
         s("ABC1234"),
         {},
         {},
         s("Ksiazki z Lodzi - Gyor"),
         {}},
        {"lettere greche in una riga",
         {},
         {},
         s("Ωmega Λάμδα"),
         s("ABC1234"),
         {},
         {},
         s("?mega ?????"),
         {doc + s("caratteri che la fattura elettronica non ammette scritti come \"?\" in Descrizione della "
                  "riga 1.")}},
        {"telefono ed e-mail della ditta fuori tracciato",
         {},
         {{s("TEL"), s("+39 02 1234 5678")}, {s("FAX"), s("027654321")}, {s("E_MAIL"), s("info@libreria")}},
         s("Zaino"),
         s("ABC1234"),
         {},
         {},
         s("Zaino"),
         {doc +
              s("il telefono della ditta \"+39 02 1234 5678\" non è nel file, perché il tracciato ammette da "
                "5 "
                "a 12 caratteri, senza lettere accentate: correggere il dato ") +
              scheda + s("."),
          doc +
              s("l'e-mail della ditta \"info@libreria\" non è nel file, perché il tracciato ammette da 7 a "
                "256 "
                "caratteri nella forma nome@dominio.it: correggere il dato ") +
              scheda + s(".")}},
    };
    // This collects the text of every element with the given name anywhere in the file, whatever
    // its path. Because [^<]* stops at the first tag, elements with children never match.
    const auto valori = [](const QByteArray &xml, const char *elemento) {
        QStringList v;
        const QRegularExpression re(s("<%1>([^<]*)</%1>").arg(QLatin1String(elemento)));
        for (auto m = re.globalMatch(QString::fromUtf8(xml)); m.hasNext();)
            v << m.next().captured(1);
        return v;
    };
    QStringList file;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Testata t;
        // An empty map of changes gives the default customer.
        t.anagrafica = cliente(c.cliente);
        t.numero = s("12");
        if (!c.ditta.isEmpty())
            t.ditta = ditta(c.ditta);
        fatturapa::RisultatoFatturaPA esito;
        const QByteArray xml = genera(documentoFE(t, {{c.descrizione, 100, 1, 1, 22}}), &esito);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(valori(xml, "CodiceDestinatario"), QStringList{c.destinatario});
        EXPECT_EQ(valori(xml, "PECDestinatario"), c.pec.isEmpty() ? QStringList() : QStringList{c.pec});
        // The fourth label carries the PEC line. Where there is no PEC to show, the case expects
        // it empty.
        EXPECT_EQ(esito.etichette[3].testo, c.etichettaPec);
        EXPECT_EQ(valori(xml, "Descrizione"), QStringList{c.descrizioneScritta});
        EXPECT_EQ(esito.messaggiErrore, c.esito);
        // TEL "+39 02 1234 5678" has 16 characters against the 12 allowed and is left out. FAX
        // "027654321" has 9 and is kept. E_MAIL "info@libreria" lacks the domain form and is left
        // out.
        if (!c.ditta.isEmpty()) {
            EXPECT_EQ(valori(xml, "Telefono"), QStringList());
            EXPECT_EQ(valori(xml, "Fax"), QStringList{s("027654321")});
            EXPECT_EQ(valori(xml, "Email"), QStringList());
        }
        file << esito.percorso;
    }
    // The rewritten or omitted data must still give files that pass the controls.
    accettati(file);
}

// Unit prices and quantities as stored, in decimal: the shortest decimal that reads back as the
// stored number, rounded half away from zero to the element's decimals, never binary digits.
TEST_P(PreflightFE, PricesAndQuantitiesWrittenAsStored)
{
    // The numbers' text does not depend on the backend, so one backend is enough.
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "numbers of the file, one backend";
    // Each row gives the stored price and quantity and their expected text. 1.005 reads back as
    // "1.005", not as the nearest binary value. 2.5 is padded to "2.50". Quantity 1.234567895 is
    // cut to seven decimals, "1.2345679". Quantities always show at least two decimals, as in
    // "90000000.00".
    const struct {
        double prezzo, qta;
        const char *unitario, *quantita;
    } casi[] = {
        {9999999999.99, 1, "9999999999.99", "1.00"}, {123456789.125, 1, "123456789.125", "1.00"},
        {0.125, 90000000, "0.125", "90000000.00"},   {1.005, 3, "1.005", "3.00"},
        {2.5, 1.234567895, "2.50", "1.2345679"},
    };
    const auto valori = [](const QByteArray &xml, const char *elemento) {
        QStringList v;
        const QRegularExpression re(s("<%1>([^<]*)</%1>").arg(QLatin1String(elemento)));
        for (auto m = re.globalMatch(QString::fromUtf8(xml)); m.hasNext();)
            v << m.next().captured(1);
        return v;
    };
    QStringList file;
    // Numbers 1 to 5 keep the documents distinct.
    int n = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.unitario);
        Testata t;
        t.anagrafica = cliente();
        t.numero = QString::number(++n);
        fatturapa::RisultatoFatturaPA esito;
        // One line per invoice, so each element is expected exactly once.
        const QByteArray xml = genera(documentoFE(t, {{s("Zaino"), c.prezzo, c.qta, 1, 22}}), &esito);
        EXPECT_EQ(valori(xml, "PrezzoUnitario"), QStringList{s(c.unitario)});
        EXPECT_EQ(valori(xml, "Quantita"), QStringList{s(c.quantita)});
        file << esito.percorso;
    }
    accettati(file);
}

// Texts written as typed where their field takes them: the company's e-mail in any script, with no
// conversion; a name and an e-mail typed with combining accents, composed. A recipient's PEC that its
// ASCII-only field cannot hold is left out and said; codes longer than their field are cut, each
// said. Every file passes the exchange system's controls.
TEST_P(PreflightFE, TextsAsTypedPecLeftOutAndCodesCutSaid)
{
    // The 40-character title comes out as "Codice articolo del fornitore princ", its first 35
    // characters. In the same case, "CONFEZIONE DA 12" comes out as "CONFEZIONE", 10 characters.
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_LINEA_2) VALUES (7, 'Cancelleria', "
             "'Codice articolo del fornitore principale')"));
    // The internal code with non-Latin letters is bound as a parameter. The case expects it in
    // CodiceValore unchanged.
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CATEGORIA) VALUES (70, 'Quaderno', "
             "?, 7)"),
           {s("ŁÓDŹ-Ω12")});
    const QString doc = s("Fattura n. 12: ");
    // This builds the expected refusal of a PEC. The PEC is left out of the file and the outcome
    // says so, while the file is still written.
    const auto pecFuori = [&](const QString &pec) {
        return doc + s("la PEC del cliente \"") + pec +
               s("\" non è nel file, perché il tracciato ammette solo indirizzi nella forma nome@dominio.it, "
                 "senza spazi né lettere accentate: correggere il dato ") +
               kIndirizzo + s(".");
    };
    // The composed form is expected both for a typed Polish address and for one typed with a
    // separate combining ogonek.
    const QStringList ksiegarnia{s("biuro@księgarnia.pl")};
    const struct {
        const char *nome;
        QVariantMap cliente, ditta; // changes (ditta empty: the archive's company)
        Linea linea;
        // An empty list means the element must not appear in the file at all.
        std::vector<std::pair<const char *, QStringList>> elementi; // the values of each
        QString etichettaPec;
        QStringList esito;
    } casi[] = {
        {"e-mail della ditta con lettere polacche",
         {},
         {{s("E_MAIL"), s("biuro@księgarnia.pl")}},
         {},
         {{"Contatti/Email", ksiegarnia}, {"ContattiTrasmittente/Email", ksiegarnia}},
         {},
         {}},
        {"e-mail della ditta scritta con accenti a parte",
         {},
         {{s("E_MAIL"), s("biuro@ksie\u0328garnia.pl")}},
         {},
         {{"Contatti/Email", ksiegarnia}},
         {},
         {}},
        {"e-mail della ditta in greco",
         {},
         {{s("E_MAIL"), s("info@βιβλία.gr")}},
         {},
         {{"Contatti/Email", {s("info@βιβλία.gr")}}},
         {},
         {}},
        {"nome con accenti a parte",
         {{s("RAGSOC"), s("Jose\u0301 Gonc\u0327alves")}},
         {},
         {},
         {{"CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione", {s("José Gonçalves")}}},
         {},
         {}},
        {"PEC con lettere accentate",
         {{s("SDI_CODICEDESTINATARIO"), QString()}, {s("E_MAIL_PEC"), s("anna@księgarnia.pl")}},
         {},
         {},
         {{"PECDestinatario", {}}, {"CodiceDestinatario", {s("0000000")}}},
         s("- Mail PEC Destinatario non ammessa : anna@księgarnia.pl"),
         {pecFuori(s("anna@księgarnia.pl"))}},
        {"PEC senza chiocciola",
         {{s("SDI_CODICEDESTINATARIO"), QString()}, {s("E_MAIL_PEC"), s("pec.cliente.it")}},
         {},
         {},
         {{"PECDestinatario", {}}},
         s("- Mail PEC Destinatario non ammessa : pec.cliente.it"),
         {pecFuori(s("pec.cliente.it"))}},
        {"codici oltre il tracciato",
         {},
         {},
         {.descrizione = s("Quaderno"), .articolo = 70, .pezzo = s("CONFEZIONE DA 12")},
         {{"CodiceArticolo/CodiceTipo", {s("Codice articolo del fornitore princ")}},
          {"CodiceArticolo/CodiceValore", {s("ŁÓDŹ-Ω12")}},
          {"DettaglioLinee/UnitaMisura", {s("CONFEZIONE")}}},
         {},
         {doc + s("codici accorciati alla lunghezza del tracciato: CodiceTipo della riga 1 \"Codice articolo "
                  "del fornitore principale\" scritto \"Codice articolo del fornitore princ\", UnitaMisura "
                  "della riga 1 \"CONFEZIONE DA 12\" scritto \"CONFEZIONE\".")}},
    };
    QStringList scritti;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Testata t;
        t.anagrafica = cliente(c.cliente);
        t.numero = s("12");
        if (!c.ditta.isEmpty())
            t.ditta = ditta(c.ditta);
        fatturapa::RisultatoFatturaPA esito;
        const QByteArray xml = genera(documentoFE(t, {c.linea}), &esito);
        ASSERT_FALSE(xml.isEmpty());
        // The whole list of values of each element path is compared, so an extra occurrence would
        // fail too.
        for (const auto &[elemento, attesi] : c.elementi)
            EXPECT_EQ(fe::valori(xml, s(elemento)), attesi) << elemento;
        // The PEC label is checked only where a case expects one.
        if (!c.etichettaPec.isEmpty())
            EXPECT_EQ(esito.etichette[3].testo, c.etichettaPec);
        EXPECT_EQ(esito.messaggiErrore, c.esito);
        scritti << esito.percorso;
    }
    accettati(scritti);
}

// Every TEST_P above runs once per available backend, each on its own fixture and archive, named
// by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, PreflightFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// The schema check itself, on the official samples (with the machine's catalog above ignored):
// each validates; a value the schema does not list comes back as data (the element, its path,
// its value).
TEST(TracciatoFE, OfficialSamplesValidateAndAFaultComesBackAsData)
{
    QStringList esempi;
    // The official samples are looked up under the control tools' directory.
    QDirIterator it(sdi::cartella() + s("/samples/invoices"), {s("*.xml")}, QDir::Files);
    while (it.hasNext())
        esempi << it.next();
    // Without the samples there is nothing to validate against, and the test is skipped rather
    // than failed.
    if (esempi.isEmpty())
        GTEST_SKIP() << "esempi ufficiali non disponibili";
    QByteArray primo;
    for (const QString &nome : esempi) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        // An empty list of faults means the sample validates against the program's own copy of the
        // schema, with the catalog set up above in the environment.
        EXPECT_TRUE(fatturapa::VALIDA_TRACCIATO_PA(xml).isEmpty()) << nome.toStdString();
        if (primo.isEmpty())
            primo = xml;
    }
    // The copy keeps `primo` intact, since replace works in place. The sample must contain TD01
    // for the fault to appear.
    const QByteArray guasto = QByteArray(primo).replace("<TipoDocumento>TD01<", "<TipoDocumento>TD99<");
    const QList<fatturapa::GuastoTracciato> g = fatturapa::VALIDA_TRACCIATO_PA(guasto);
    // Exactly one fault: the only change made to a sample that validates.
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g.first().genere, fatturapa::GuastoTracciato::Valore);
    // The path runs from the root element down to the element whose value is refused.
    EXPECT_EQ(g.first().percorso,
              (QStringList{s("FatturaElettronica"), s("FatturaElettronicaBody"), s("DatiGenerali"),
                           s("DatiGeneraliDocumento"), s("TipoDocumento")}));
    EXPECT_EQ(g.first().valore, s("TD99"));
}

} // namespace

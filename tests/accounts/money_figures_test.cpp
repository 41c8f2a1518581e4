// One set of figures per document: the VAT summary is the figure of record, the account card
// holds its sums and the due dates add up to the amount due. A table of the cases that used to
// part (a VAT-included book, installation 1028, the remaining quantity, a foreign customer's fee
// note, a re-saved invoice, a public body's invoice, a document in lire); the term's collection
// charges through every path that saves and posts a document; and a few hundred generated
// documents saved as the program saves them, whose screen totals, card, due dates, invoice
// print-out (read back from its PDF) and e-invoice file show the same figures.

#include "accounts/accounting_card.h"
#include "accounts/due_dates.h"
#include "accounts/editor_services.h"
#include "accounts/maintenance_services.h"
#include "accounts/posting.h"
#include "core/admin/archive_maintenance.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/editor/deferred_invoice.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/save_cascade.h"
#include "documents/figures.h"
#include "documents/forms/header_card_form.h"
#include "documents/pending_postings.h"
#include "output/einvoice_writer.h"
#include "output/forms/invoice_print.h"
#include "output/sdi_check.h"
#include "platform/report/report_pdf.h"
#include "support/money_archive.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <random>

namespace
{

using namespace soldi;

struct Scheda {
    int codice = 0;
    double imponibile = 0;
    double iva = 0;
    int pagamento = 0;
    QDate data;
    QString numero;
    QString descrizione;
    int agente = 0;
};

class Figure : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (6, 'Iva 5%', 5, 1)"));
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO, SDI_PA) VALUES "
                 "(3, 'C', 'COMUNE', 0, 1)"));
        SERVIZI().preparaFatturaPA = fatturapa::PREPARA_DOCUMENTO_PA;
        // What follows a save as in the program, without its windows.
        INSTALLA_SERVIZI_CASCATA();
        SERVIZI().confermaPrimaNota = nullptr;
        SERVIZI().stampaDocumento = nullptr;
    }
    void TearDown() override
    {
        db::Database::setStatementHook(nullptr);
        servizi.ripristina();
        Archivio::TearDown();
    }
    ServiziSalvati servizi;

    // A new document in the editor, of the party and type, numbered.
    std::unique_ptr<documenti::EditorDocumento> editor(int anagrafica, int tipo, const QString &numero)
    {
        auto e = std::make_unique<documenti::EditorDocumento>(d(), anagrafica);
        e->impostaTipo(tipo);
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        e->modificaTestata([&](auto &t) {
            t.MOVIM_NUM = numero;
            t.COD_IVA_SP_INCASSO = 1;
            t.COD_IVA_SP_TRASPORTO = 1;
        });
        return e;
    }
    // A stored document in the editor, its lines loaded.
    std::unique_ptr<documenti::EditorDocumento> riapri(int anagrafica, int codice)
    {
        auto e = std::make_unique<documenti::EditorDocumento>(d(), anagrafica);
        e->impostaEsistente(true);
        EXPECT_TRUE(e->APRI_DOCUMENTO(codice));
        e->CARICA_RIGHE_DOCUMENTO(codice);
        return e;
    }
    // A free line of the grid as a test states it.
    static documenti::RigaGriglia rigaGriglia(const Riga &r, int moneta = 1)
    {
        documenti::RigaGriglia g;
        g.articolo = 99999;
        g.descrizione = r.descrizione;
        g.pezzo = r.pezzo;
        g.quantita = r.qta;
        g.prezzo = r.prezzo;
        g.sc1 = r.sc1;
        g.sc2 = r.sc2;
        g.sc3 = r.sc3;
        g.aliquota = r.aliquota;
        g.codiceIva = r.codiceIva;
        g.ivaInclusa = r.ivaInclusa;
        g.omaggio = r.omaggio ? QStringLiteral("O") : QString();
        g.codMoneta = moneta;
        return g;
    }
    // The editor's save with the steps after it, as the window runs them; the writes of the card's
    // totals it made are counted.
    documenti::EsitoCascata salvaNellEditor(documenti::EditorDocumento &e, int *posting = nullptr)
    {
        scrittureScheda = 0;
        contaScrittureScheda();
        const documenti::EsitoSalvataggio esito = e.salva(false);
        EXPECT_TRUE(esito.salvato) << esito.messaggio.toStdString();
        const documenti::EsitoCascata c = documenti::CASCATA_DOPO_SALVATAGGIO(e, esito.nuovo);
        db::Database::setStatementHook(nullptr);
        EXPECT_TRUE(c.avvisi.isEmpty()) << c.avvisi.join(s("; ")).toStdString();
        if (posting)
            *posting = scrittureScheda;
        return c;
    }
    // Counts, from now on, the statements that write a card's totals.
    void contaScrittureScheda()
    {
        db::Database::setStatementHook([this](db::Database &, const QString &sql) {
            const QString t = sql.simplified().toUpper();
            if (t.startsWith(QLatin1String("INSERT INTO TB_SCHEDARIO")) ||
                (t.startsWith(QLatin1String("UPDATE TB_SCHEDARIO")) &&
                 t.contains(QLatin1String("TOTALE_IMPONIBILE"))))
                ++scrittureScheda;
        });
    }
    int scrittureScheda = 0;

    // Posted as the editor posts a new document: created, then re-posted.
    int posta(int documento, int tipo)
    {
        contabilita::Quadrature q;
        q.DOCUMENTO_ESISTENTE = false;
        q.CODICE_DOCUMENTO = documento;
        q.QUADRA_DOCUMENTO(tipo);
        contabilita::Quadrature r;
        r.DOCUMENTO_ESISTENTE = true;
        r.CODICE_DOCUMENTO = documento;
        return r.QUADRA_DOCUMENTO(tipo);
    }
    Scheda scheda(int documento)
    {
        bound::Rows r(d(),
                      s("SELECT CODICE, TOTALE_IMPONIBILE, TOTALE_IVA, COD_PAGAMENTO, DATA_MOVIMENTO, "
                        "NUM_MOVIMENTO, DESCRIZIONE, AGENTE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                      {documento});
        Scheda c;
        if (r.next())
            c = {r.integer(0), r.number(1), r.number(2), r.integer(3),
                 r.date(4),    r.text(5),   r.text(6),   r.integer(7)};
        return c;
    }
    QList<std::pair<QDate, double>> scadenze(int scheda)
    {
        bound::Rows r(d(),
                      s("SELECT DM_SCADENZA, IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND "
                        "TB_COLLEGATO = 'TB_SCHEDARIO' ORDER BY ORDINE"),
                      {scheda});
        QList<std::pair<QDate, double>> v;
        while (r.next())
            v.append({r.date(0), r.number(1)});
        return v;
    }
    // The company and the parties' fiscal data that an e-invoice needs, and the archive's "no VAT"
    // code that costs without VAT stand under.
    void datiFatturaElettronica()
    {
        IMPOSTAZIONI.PA_DOCUMENTI = archivio->tempDir() + s("/fatture");
        for (const char *sql : {
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (0, '(Nessuno)', 0, 0)",
                 "DELETE FROM TB_DITTA",
                 "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                 "FISC_PROV, "
                 "PIVA, CF, TEL, E_MAIL) VALUES (1, 'Libreria Scolastica S.r.l.', 'Via Roma', '10', '20100', "
                 "'Milano', 'MI', '01234560157', '01234560157', '021234567', 'info@libreria.it')",
                 "UPDATE TB_TIPIDOC SET CODICE_PA = 'TD04' WHERE CODICE = 4",
                 "UPDATE TB_TIPIDOC SET CODICE_PA = 'TD06' WHERE CODICE = 91",
                 "DELETE FROM TB_DOCUMENTI_COLLEGATI",
                 "DELETE FROM TB_ANAGRAFICA_PARAMETRI",
                 "UPDATE TB_ANAGRAFICA SET CF = 'RSSMRA85T10A562S', FISC_VIA = 'Via Verdi', FISC_NCIV = '3', "
                 "CAP = '20121', FISC_LOCALITA = 'Milano', FISC_PROV = 'MI' WHERE CODICE IN (1, 2)",
                 "UPDATE TB_ANAGRAFICA SET CF = '80012340156', FISC_VIA = 'Piazza Scuole', FISC_NCIV = '1', "
                 "CAP = '20100', FISC_LOCALITA = 'Milano', FISC_PROV = 'MI', E_MAIL_PEC = "
                 "'ic@pec.istruzione.it', NOTE = '<%CUU UF1234%>' WHERE CODICE = 3",
             })
            esegui(s(sql));
    }
    double sommaScadenze(int scheda)
    {
        double t = 0;
        for (const auto &[data, importo] : scadenze(scheda))
            t += importo;
        return t;
    }
};

struct RigaAttesa {
    int codice;
    double imponibile;
    double iva;
};

void confronta(const INSIEME_IVA &righe, const QList<RigaAttesa> &attese, const char *caso)
{
    ASSERT_EQ(righe.size(), attese.size()) << caso;
    for (int i = 0; i < righe.size(); ++i) {
        EXPECT_EQ(righe.at(i).IVA.CODICE, attese.at(i).codice) << caso << " row " << i;
        EXPECT_NEAR(righe.at(i).IMPONIBILE, attese.at(i).imponibile, 1e-9) << caso << " row " << i;
        EXPECT_NEAR(righe.at(i).IMPOSTA, attese.at(i).iva, 1e-9) << caso << " row " << i;
    }
}

// The totals of an invoice print-out as its last page shows them.
struct TotaliStampati {
    double imponibile = NAN, iva = NAN, complessivo = NAN, totale = NAN;
};

// The amount printed on the line of a caption, right of its words first and second (0 when the
// caption prints without an amount, NAN when the caption is not there).
double cifraStampata(const QVector<reportpdf::Word> &parole, const QStringList &primo, const QString &secondo)
{
    static const QRegularExpression cifra(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}$"));
    const auto stessaRiga = [](const reportpdf::Word &a, const reportpdf::Word &b) {
        return std::fabs(a.yMin - b.yMin) < 2;
    };
    for (const reportpdf::Word &w : parole) {
        if (!primo.contains(w.text))
            continue;
        const reportpdf::Word *dopo = nullptr;
        for (const reportpdf::Word &x : parole)
            if (stessaRiga(w, x) && x.xMin > w.xMax && (!dopo || x.xMin < dopo->xMin))
                dopo = &x;
        if (!dopo || !dopo->text.startsWith(secondo))
            continue;
        const reportpdf::Word *valore = nullptr;
        for (const reportpdf::Word &x : parole)
            if (stessaRiga(w, x) && x.xMin > dopo->xMax && cifra.match(x.text).hasMatch() &&
                (!valore || x.xMin > valore->xMin))
                valore = &x;
        return valore ? reportpdf::italianNumber(valore->text) : 0;
    }
    return NAN;
}

// Prints the document with the print-out of its type and reads its totals back from the PDF.
TotaliStampati stampaTotali(int documento, int tipo, const QString &pdf)
{
    std::unique_ptr<TFRM_STAMPA001> modulo;
    if (tipo == 91)
        modulo = std::make_unique<TFRM_STAMPA009>();
    else if (tipo == 5)
        modulo = std::make_unique<TFRM_STAMPA004>();
    else
        modulo = std::make_unique<TFRM_STAMPA001>();
    modulo->COD_DOCUMENTO_STAMPA = documento;
    TotaliStampati t;
    if (!modulo->ExportPdf(pdf))
        return t;
    const QVector<reportpdf::Word> tutte = reportpdf::pdfWords(pdf);
    const QVector<reportpdf::Word> parole =
        reportpdf::pageWords(tutte, tutte.isEmpty() ? 0 : tutte.last().page);
    const QStringList totale{QStringLiteral("TOTALE")},
        complessivo{QStringLiteral("Complessivo"), QStringLiteral("TOTALE")};
    if (tipo == 91) {
        t.imponibile = cifraStampata(parole, totale, QStringLiteral("IMOPONIBILE"));
        t.iva = cifraStampata(parole, totale, QStringLiteral("IVA"));
        t.complessivo = cifraStampata(parole, totale, QStringLiteral("COMPLESSIVO"));
        t.totale = cifraStampata(parole, totale, QStringLiteral("DOCUMENTO"));
    } else {
        t.imponibile = cifraStampata(parole, complessivo, QStringLiteral("IMPONIBILE"));
        t.iva = cifraStampata(parole, complessivo, QStringLiteral("IVA"));
        t.totale = cifraStampata(parole, totale,
                                 tipo == 5 ? QStringLiteral("DOCUMENTO") : QStringLiteral("FATTURA"));
    }
    return t;
}

// The figures of an e-invoice file: its summary rows' sums by rate, and its total.
struct FiguraFile {
    std::map<qint64, std::pair<double, double>> righe; // rate in hundredths of a per cent: taxable, VAT
    double totale = NAN;
    double arrotondamento = 0; // the line that carries the rounding to the next document
    double pagamenti = 0;      // the sum of ImportoPagamento
};

FiguraFile leggiFile(const QByteArray &xml)
{
    FiguraFile f;
    QXmlStreamReader r(xml);
    QString elemento;
    double aliquota = 0, imponibile = 0, imposta = 0, prezzoTotale = 0;
    bool inRiepilogo = false, rigaArrotondamento = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            elemento = r.name().toString();
            if (elemento == QLatin1String("DatiRiepilogo")) {
                inRiepilogo = true;
                aliquota = imponibile = imposta = 0;
            } else if (elemento == QLatin1String("DettaglioLinee")) {
                rigaArrotondamento = false;
                prezzoTotale = 0;
            }
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("DatiRiepilogo")) {
                inRiepilogo = false;
                auto &riga = f.righe[std::llround(aliquota * 100)];
                riga.first += imponibile;
                riga.second += imposta;
            } else if (r.name() == QLatin1String("DettaglioLinee") && rigaArrotondamento) {
                f.arrotondamento += prezzoTotale;
            }
            elemento.clear();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            const QString testo = r.text().toString();
            if (elemento == QLatin1String("ImportoTotaleDocumento"))
                f.totale = testo.toDouble();
            else if (elemento == QLatin1String("ImportoPagamento"))
                f.pagamenti += testo.toDouble();
            else if (inRiepilogo && elemento == QLatin1String("AliquotaIVA"))
                aliquota = testo.toDouble();
            else if (inRiepilogo && elemento == QLatin1String("ImponibileImporto"))
                imponibile = testo.toDouble();
            else if (inRiepilogo && elemento == QLatin1String("Imposta"))
                imposta = testo.toDouble();
            else if (elemento == QLatin1String("Descrizione") &&
                     testo.startsWith(QLatin1String("Arrotondamento")))
                rigaArrotondamento = true;
            else if (elemento == QLatin1String("PrezzoTotale"))
                prezzoTotale = testo.toDouble();
        }
    }
    return f;
}

// Every file passes the exchange system's controls (skipped where python3 is missing).
void controllaSdi(const QStringList &file)
{
    if (!sdi::disponibile())
        GTEST_SKIP() << "python3 non disponibile: controlli del sistema di interscambio non eseguiti";
    const QHash<QString, QStringList> errori = sdi::errori(file);
    for (const QString &f : file)
        EXPECT_TRUE(errori.value(f).isEmpty()) << f.toStdString() << "\n"
                                               << errori.value(f).join(s("\n")).toStdString();
}

// The e-invoice of a document, written, read back and kept in the list of files to check.
FiguraFile fileDelDocumento(int documento, QStringList &file)
{
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
    EXPECT_TRUE(e.generata) << e.errore.toStdString();
    QFile xml(percorso);
    if (!e.generata || !xml.open(QIODevice::ReadOnly))
        return {};
    file << QFileInfo(percorso).absoluteFilePath();
    return leggiFile(xml.readAll());
}

// The mended cases: summary rows, card and due dates.
TEST_P(Figure, CasiRiparati)
{
    const struct {
        const char *caso;
        int installazione;
        int tipo;
        Testata testata;
        QList<Riga> righe;
        QList<RigaAttesa> riepilogo;
        double imponibile, iva, dovuto;
    } casi[] = {
        // A book sold VAT-included at 10,00: no VAT on code 4 (it was charged 10,40).
        {"libro iva inclusa",
         1000,
         1,
         {},
         {{.prezzo = 10, .codiceIva = 4, .aliquota = 4, .ivaInclusa = true}},
         {{4, 10, 0}, {1, 0, 0}},
         10,
         0,
         10},
        // 1028: the line's computed taxable (its gross 36,86 before), and a gift charged only its VAT.
        {"1028 e omaggio",
         1028,
         1,
         {},
         {{.prezzo = 36.86, .codiceIva = 6, .aliquota = 5, .ivaInclusa = true, .sc1Lordo = true},
          {.prezzo = 10, .omaggio = true}},
         {{6, 35.10, 1.75}, {1, 10, 2.2}, {15, -10, 0}},
         35.10,
         3.95,
         39.05},
        // 1005: the quantity less the remaining quantity (posting billed all 10).
        {"1005 quantita rimasta",
         1005,
         1,
         {},
         {{.prezzo = 10, .qta = 10, .qtaRimasta = 4}},
         {{1, 60, 13.2}},
         60,
         13.2,
         73.2},
        // A foreign customer's fee note under a code without VAT: its general expenses and
        // contribution carry none either (posting added their VAT).
        {"parcella estero",
         1000,
         91,
         {.tipo = 91, .flag01 = 1, .flag01Valore = 15, .flag02 = 1, .flag02Valore = 4, .codiceIva = 5},
         {{.prezzo = 1000}},
         {{5, 1196, 0}},
         1196,
         0,
         1196},
        // A row rounded once after the costs joined it: 3 × 0,33 at 22 % with transport 0,10 (the
        // lines' 0,2178 was rounded to 0,22 first, and 0,242 shown).
        {"riga arrotondata una volta",
         1000,
         1,
         {.trasporto = 0.10},
         {{.prezzo = 0.33, .qta = 3}},
         {{1, 1.09, 0.24}},
         1.09,
         0.24,
         1.33},
    };
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        const int doc = documento(c.testata, c.righe);
        posta(doc, c.tipo);
        const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(doc);
        confronta(f.riepilogo, c.riepilogo, c.caso);
        const Scheda sc = scheda(doc);
        EXPECT_NEAR(sc.imponibile, c.imponibile, 1e-9) << c.caso;
        EXPECT_NEAR(sc.iva, c.iva, 1e-9) << c.caso;
        EXPECT_NEAR(sommaScadenze(sc.codice), c.dovuto, 1e-9) << c.caso;
    }
}

// Re-saving an invoice with a new number, date, term and agent: the card takes them and its due
// dates follow the new term.
TEST_P(Figure, RipostaAggiornaLaScheda)
{
    pagamento(1, s("DF"), {30});
    pagamento(2, s("DF"), {30, 60});
    Testata t;
    t.pagamento = 1;
    const int doc = documento(t, {{.prezzo = 100}});
    posta(doc, 1);
    ASSERT_EQ(scadenze(scheda(doc).codice).size(), 1);

    esegui(s("UPDATE TB_DOCUMENTI SET COD_PAGAMENTO = 2, MOVIM_NUM = '7', MOVIM_DATA = ?, COD_AGENTE = 9 "
             "WHERE CODICE = ?"),
           {bound::day(QDate(2025, 2, 1)), doc});
    esegui(s("UPDATE TB_MOVIMENTO SET PREZZO = 200 WHERE COD_DOCUMENTO = ?"), {doc});
    contabilita::Quadrature q;
    q.DOCUMENTO_ESISTENTE = true;
    q.CODICE_DOCUMENTO = doc;
    q.QUADRA_DOCUMENTO(1);

    const Scheda sc = scheda(doc);
    EXPECT_EQ(sc.pagamento, 2);
    EXPECT_EQ(sc.data, QDate(2025, 2, 1));
    EXPECT_EQ(sc.numero, s("7"));
    EXPECT_EQ(sc.descrizione, s("Fattura n° 7"));
    EXPECT_EQ(sc.agente, 9);
    EXPECT_NEAR(sc.imponibile + sc.iva, 244, 1e-9);
    const auto rate = scadenze(sc.codice);
    ASSERT_EQ(rate.size(), 2);
    EXPECT_EQ(rate.at(0).first, QDate(2025, 3, 2));
    EXPECT_EQ(rate.at(1).first, QDate(2025, 4, 1));
    EXPECT_NEAR(rate.at(0).second + rate.at(1).second, 244, 1e-9);

    // A card with its amounts locked keeps its totals and due dates.
    esegui(s("UPDATE TB_SCHEDARIO SET BLOCCO_IMPORTI = 1 WHERE CODICE = ?"), {sc.codice});
    esegui(s("UPDATE TB_MOVIMENTO SET PREZZO = 300 WHERE COD_DOCUMENTO = ?"), {doc});
    esegui(s("UPDATE TB_DOCUMENTI SET COD_PAGAMENTO = 1 WHERE CODICE = ?"), {doc});
    q.QUADRA_DOCUMENTO(1);
    EXPECT_NEAR(scheda(doc).imponibile, 200, 1e-9);
    EXPECT_EQ(scadenze(sc.codice).size(), 2);
}

// A public body's invoice: its e-invoice row says split payment before the due dates are made,
// so they never ask the body for the VAT.
TEST_P(Figure, EntePubblicoScissioneDalPrimoMomento)
{
    pagamento(1, s("DF"), {30, 60}, 0, false, true); // VAT as the first instalment
    Testata t;
    t.anagrafica = 3;
    t.pagamento = 1;
    const int doc = documento(t, {{.prezzo = 100}});
    posta(doc, 1);
    bound::Rows r(
        d(), s("SELECT ESIGIBILITAIVA, FORMATOTRASMISSIONE FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
        {doc});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0).trimmed(), s("S"));
    EXPECT_EQ(r.text(1).trimmed(), s("FPA12"));
    const Scheda sc = scheda(doc);
    EXPECT_NEAR(sc.iva, 22, 1e-9);
    const auto rate = scadenze(sc.codice);
    ASSERT_EQ(rate.size(), 2);
    EXPECT_NEAR(rate.at(0).second + rate.at(1).second, 100, 1e-9);
    EXPECT_TRUE(documenti::CALCOLA_FIGURE_DOCUMENTO(doc).scissione);
}

// A deferred invoice over several notes: the card is its summary (lines rounded once per row, not
// once per line).
TEST_P(Figure, DifferitaSuPiuDdt)
{
    IMPOSTAZIONI.ZUPCOD = 1000;
    QList<int> ddt;
    for (int i = 0; i < 3; ++i) {
        Testata n;
        n.tipo = 3;
        ddt << documento(
            n, {{.prezzo = 0.33, .qta = 1}, {.prezzo = 1.17, .qta = 1, .codiceIva = 2, .aliquota = 10}});
    }
    Testata f;
    f.tipo = 5;
    const int fattura = documento(f);
    collega(fattura, ddt);
    contabilita::Quadrature q;
    q.CODICE_DOCUMENTO = fattura;
    q.QUADRA_DOCUMENTO(5);
    // 0,99 at 22 %: 0,2178 of VAT is 0,22 (each line rounded on its own made it 3 × 0,07 = 0,21).
    confronta(documenti::CALCOLA_FIGURE_DOCUMENTO(fattura).riepilogo, {{1, 0.99, 0.22}, {2, 3.51, 0.35}},
              "differita");
    const Scheda sc = scheda(fattura);
    EXPECT_NEAR(sc.imponibile, 4.50, 1e-9);
    EXPECT_NEAR(sc.iva, 0.57, 1e-9);
    EXPECT_NEAR(sommaScadenze(sc.codice), 5.07, 1e-9);
}

// The term's collection charges as one function of the document and its term, and what a save
// stores: the term's charges, also 0, where the header holds what its term as read charged; a
// value typed by hand stays.
TEST_P(Figure, SpeseDIncassoDelTermine)
{
    pagamento(1, s("DF"), {30, 60}, 2.5);
    pagamento(2, s("FM"), {30, 60, 90}, 2);
    pagamento(3, s("DF"), {30, 60}, 2, true); // FLAG_SP: no charges
    pagamento(4, s("AA"), {30}, 2);           // no due dates, no charges
    pagamento(5, s("DF"), {}, 2);             // no instalment days
    const struct {
        const char *caso;
        int tipo;
        int pagamento;
        int anagrafica;
        int vettore;
        double spese;
    } casi[] = {
        {"due rate", 1, 1, 1, 0, 5},
        {"tre rate", 1, 2, 1, 0, 6},
        {"senza spese", 1, 3, 1, 0, 0},
        {"senza scadenze", 1, 4, 1, 0, 0},
        {"senza giorni", 1, 5, 1, 0, 0},
        {"senza termine", 1, 0, 1, 0, 0},
        {"nota di credito", 4, 1, 1, 0, 0},
        {"differita", 5, 1, 1, 0, 5},
        {"senza anagrafica", 1, 1, 0, 0, 0},
        {"fattura provvigioni", 1, 1, 1, 1000, 0},
        {"ddt", 3, 1, 1, 0, 0},
        {"parcella", 91, 2, 1, 0, 6},
    };
    for (const auto &c : casi) {
        documenti::TestataDocumento t;
        t.COD_TIPO = c.tipo;
        t.COD_ANAG = c.anagrafica;
        t.COD_VETTORE = t.N_COLLI = c.vettore;
        EXPECT_NEAR(documenti::SPESE_INCASSO_TERMINE(t, documenti::leggiTermineIncasso(d(), c.pagamento)),
                    c.spese, 1e-9)
            << c.caso;
    }
    // A change of term: what the previous term charged follows the new one, also to 0; a value
    // typed by hand stays.
    const struct {
        const char *caso;
        double inTestata, termineLetto, termine, attese;
    } salvate[] = {{"dal termine", 5, 5, 6, 6},
                   {"a zero", 5, 5, 0, 0},
                   {"scritte a mano", 3, 5, 6, 3},
                   {"nuovo documento", 0, 0, 5, 5},
                   {"a mano su un documento nuovo", 7, 0, 5, 7}};
    for (const auto &c : salvate)
        EXPECT_NEAR(documenti::SPESE_INCASSO_DA_SALVARE(c.inTestata, c.termineLetto, c.termine), c.attese,
                    1e-9)
            << c.caso;
}

// An invoice of 100,00 + 22 % on a term of two instalments charging 2,50 each: 128,10 on the card,
// in the due dates (64,00 and 64,10), on the editor's screen, in the print-out and in the file,
// posted once, through every path that saves and posts it; a term charging 6,00 and one charging
// nothing follow on a re-save.
TEST_P(Figure, SpeseDelTermineInOgniPercorso)
{
    datiFatturaElettronica();
    IMPOSTAZIONI.COD_IVA_INCASSO = 1;
    IMPOSTAZIONI.COD_IVA_SPEDIZIONE = 1;
    pagamento(1, s("DF"), {30, 60}, 2.5);
    pagamento(2, s("DF"), {30, 60, 90}, 2);
    pagamento(5, s("DF"), {30, 60});
    esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 1 WHERE CODICE = 1"));
    QTemporaryDir cartella;
    QStringList file;
    const auto verifica = [&](int doc, int tipo, double totale, const QList<double> &rate, double spese,
                              const char *caso) {
        SCOPED_TRACE(caso);
        const Scheda sc = scheda(doc);
        ASSERT_GT(sc.codice, 0);
        EXPECT_NEAR(sc.imponibile + sc.iva, totale, 1e-9);
        EXPECT_NEAR(numero(s("SELECT SP_INCASSO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}), spese, 1e-9);
        QList<double> importi;
        for (const auto &r : scadenze(sc.codice))
            importi << r.second;
        ASSERT_EQ(importi.size(), rate.size());
        for (int i = 0; i < rate.size(); ++i)
            EXPECT_NEAR(importi.at(i), rate.at(i), 1e-9) << "rata " << i + 1;
        EXPECT_NEAR(
            stampaTotali(doc, tipo, cartella.filePath(s("%1_%2.pdf").arg(doc).arg(file.size()))).totale,
            totale, 0.001);
        const FiguraFile ff = fileDelDocumento(doc, file);
        EXPECT_NEAR(ff.totale, totale, 0.001);
        EXPECT_NEAR(ff.pagamenti, totale, 0.001);
    };
    const Riga cento{.prezzo = 100};

    // The editor: the screen's totals before the save, one posting.
    auto e = editor(1, 1, s("1"));
    e->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 1; });
    e->impostaRighe({rigaGriglia(cento)});
    const documenti::TotaliVideo video = e->CALCOLA_TOTALI_VIDEO(0, 0);
    EXPECT_NEAR(video.imponibile, 105, 1e-9);
    EXPECT_NEAR(video.iva, 23.1, 1e-9);
    EXPECT_NEAR(video.totale, 128.1, 1e-9);
    int posting = 0;
    salvaNellEditor(*e, &posting);
    EXPECT_EQ(posting, 1);
    const int fattura = e->codice();
    verifica(fattura, 1, 128.1, {64, 64.1}, 5, "primo salvataggio");

    // "Rigenera scadenze" and the re-posting of the accounting card give the same card.
    contabilita::SchedaContabile c;
    ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda(fattura).codice, false));
    EXPECT_EQ(c.RIGENERA_SCADENZE(), 2);
    verifica(fattura, 1, 128.1, {64, 64.1}, 5, "rigenera scadenze");
    c.RIGENERA_TOTALI();
    verifica(fattura, 1, 128.1, {64, 64.1}, 5, "rigenerazione totali");

    // Re-saved with a term charging 3 × 2,00, then with one charging nothing.
    auto r = riapri(1, fattura);
    r->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 2; });
    EXPECT_NEAR(r->CALCOLA_TOTALI_VIDEO(0, 0).totale, 129.32, 1e-9);
    salvaNellEditor(*r, &posting);
    EXPECT_EQ(posting, 1);
    verifica(fattura, 1, 129.32, {43, 43, 43.32}, 6, "altro termine con spese");
    auto z = riapri(1, fattura);
    z->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 5; });
    EXPECT_NEAR(z->CALCOLA_TOTALI_VIDEO(0, 0).totale, 122, 1e-9);
    salvaNellEditor(*z, &posting);
    EXPECT_EQ(posting, 1);
    verifica(fattura, 1, 122, {61, 61}, 0, "termine senza spese");

    // A start that completes a posting the program did not reach after the save.
    auto interrotta = editor(1, 1, s("2"));
    interrotta->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 1; });
    interrotta->impostaRighe({rigaGriglia(cento)});
    ASSERT_TRUE(interrotta->salva(false).salvato);
    ASSERT_TRUE(documenti::daContabilizzare(d(), interrotta->codice()));
    contaScrittureScheda();
    scrittureScheda = 0;
    contabilita::COMPLETA_CONTABILIZZAZIONI();
    db::Database::setStatementHook(nullptr);
    EXPECT_EQ(scrittureScheda, 1);
    verifica(interrotta->codice(), 1, 128.1, {64, 64.1}, 5, "completata all'avvio");

    // The maintenance tool posts again a document whose card was deleted.
    INSTALLA_QUADRATURA_MANUTENZIONE();
    const int persa = scheda(interrotta->codice()).codice;
    esegui(s("DELETE FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {persa});
    esegui(s("DELETE FROM TB_SCHEDARIO WHERE CODICE = ?"), {persa});
    EXPECT_EQ(SistemazioneArchivi().RICONTABILIZZA_DOCUMENTI(), 1);
    verifica(interrotta->codice(), 1, 128.1, {64, 64.1}, 5, "manutenzione");

    // A deferred invoice's save over a delivery note of 100,00.
    Testata n;
    n.tipo = 3;
    n.pagamento = 1;
    const int ddt = documento(n, {cento});
    documenti::FatturaDifferita differita(d(), 1);
    differita.tipo = 5;
    ASSERT_TRUE(differita.APRI_FATTURA_DIFFERITA());
    EXPECT_NEAR(differita.testata().SP_INCASSO, 5, 1e-9); // the term's charges proposed
    differita.CARICA_DDT_SELEZIONATI({ddt});
    contaScrittureScheda();
    scrittureScheda = 0;
    const documenti::EsitoFatturaDifferita salvata = differita.salva();
    db::Database::setStatementHook(nullptr);
    ASSERT_TRUE(salvata.salvato) << salvata.messaggio.toStdString();
    EXPECT_TRUE(salvata.cascata.avvisi.isEmpty()) << salvata.cascata.avvisi.join(s("; ")).toStdString();
    EXPECT_EQ(scrittureScheda, 1);
    verifica(differita.codice(), 5, 128.1, {64, 64.1}, 5, "fattura differita");

    // The header card's change of type: a delivery note (no charges of its own) becomes an invoice.
    auto bolla = editor(1, 3, s("3"));
    bolla->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 1; });
    bolla->impostaRighe({rigaGriglia(cento)});
    salvaNellEditor(*bolla);
    EXPECT_NEAR(numero(s("SELECT SP_INCASSO FROM TB_DOCUMENTI WHERE CODICE = ?"), {bolla->codice()}), 0,
                1e-9);
    {
        TFRM_SCHEDA_005 f;
        f.CODICE_DOCUMENTO = bolla->codice();
        f.show();
        auto *tipo = f.findChild<QComboBox *>(s("COD_TIPO"));
        ASSERT_TRUE(tipo);
        tipo->setCurrentIndex(tipo->findData(1));
        contaScrittureScheda();
        scrittureScheda = 0;
        f.reject();
        db::Database::setStatementHook(nullptr);
    }
    EXPECT_EQ(scrittureScheda, 1);
    verifica(bolla->codice(), 1, 128.1, {64, 64.1}, 5, "cambio tipo nella scheda testata");

    // Every file written passes the exchange system's controls.
    controllaSdi(file);
}

// A document whose lines are in lire has its VAT rows in whole units: a line of 103 at 22 %
// carries 23 (22,66 up), one of 101 at 22 % 22 (22,22 down), a negative row by its absolute value.
TEST_P(Figure, LireConIvaAUnitaIntere)
{
    datiFatturaElettronica();
    const struct {
        double prezzo, qta, iva;
    } casi[] = {{103, 1, 23}, {101, 1, 22}, {103, -1, -23}};
    int numero = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.prezzo * c.qta);
        auto e = editor(1, 1, QString::number(++numero));
        e->impostaRighe({rigaGriglia(Riga{.prezzo = c.prezzo, .qta = c.qta}, 2)});
        EXPECT_NEAR(e->CALCOLA_TOTALI_VIDEO(0, 0).iva, c.iva, 1e-9);
        salvaNellEditor(*e);
        const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(e->codice());
        EXPECT_TRUE(f.lire);
        EXPECT_NEAR(f.riepilogo.value(0).IMPOSTA, c.iva, 1e-9);
        EXPECT_NEAR(scheda(e->codice()).iva, c.iva, 1e-9);
    }
}

// The carried rounding reaches the card, the due dates and the file as carried − own, with the
// carried value's sign, also when the total it makes is whole (the document's own rounding 0): the
// file's rounding line, its total and its payments agree with the due dates.
TEST_P(Figure, ArrotondamentoRiportatoConIlSegno)
{
    datiFatturaElettronica();
    IMPOSTAZIONI.FLAG_ARROTONDAMENTO = s("S");
    pagamento(1, s("DF"), {30});
    const struct {
        const char *caso;
        double prezzo;    // at 22 %
        double riportato; // the party's previous card
        double proprio;   // this card's own rounding
        double dovuto;
    } casi[] = {
        {"riportato negativo", 10.31, -0.42, 0.16, 12}, // 12,58 − 0,42 = 12,16
        {"totale intero", 9.30, 0.65, 0, 12},           // 11,35 + 0,65 = 12,00
        {"riportato positivo", 10.31, 0.30, 0.88, 12},  // 12,58 + 0,30 = 12,88
    };
    QStringList file;
    int anagrafica = 10;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // A party of its own, whose previous card carried the amount.
        ++anagrafica;
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO, CF, FISC_VIA, "
                 "FISC_NCIV, CAP, FISC_LOCALITA, FISC_PROV) VALUES (?, 'C', 'VERDI', 1, 'RSSMRA85T10A562S', "
                 "'Via Verdi', '3', '20121', 'Milano', 'MI')"),
               {anagrafica});
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, "
                 "DATA_MOVIMENTO, "
                 "IMPORTO_ARROTONDAMENTO) VALUES (?, 0, 1, ?, 'C', ?, ?)"),
               {GENERA_CODICE(s("TB_SCHEDARIO")), anagrafica, bound::day(QDate(2024, 12, 31)), c.riportato});
        auto e = editor(anagrafica, 1, QString::number(anagrafica));
        e->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 1; });
        e->impostaRighe({rigaGriglia(Riga{.prezzo = c.prezzo})});
        salvaNellEditor(*e);
        const int doc = e->codice();
        const Scheda sc = scheda(doc);
        const double proprio =
            numero(s("SELECT IMPORTO_ARROTONDAMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {sc.codice});
        EXPECT_NEAR(proprio, c.proprio, 1e-9);
        EXPECT_NEAR(documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(doc, 1, proprio), c.riportato - c.proprio,
                    1e-9);
        EXPECT_NEAR(sommaScadenze(sc.codice), c.dovuto, 1e-9);
        const FiguraFile ff = fileDelDocumento(doc, file);
        EXPECT_NEAR(ff.arrotondamento, c.riportato - c.proprio, 0.001);
        EXPECT_NEAR(ff.totale, sc.imponibile + sc.iva + c.riportato - c.proprio, 0.001);
        EXPECT_NEAR(ff.pagamenti, c.dovuto, 0.001);
    }
    controllaSdi(file);
}

// Generated documents of every kind the money routines meet, saved as the program saves them:
// invoices, credit notes and fee notes in the editor (new, or stored and saved again there), deferred
// invoices in their own window, each followed by the accounts' steps after the save (the posting,
// once, from the document as stored, with its due dates). Terms that charge collection costs,
// carried roundings of both signs and totals they make whole, lire documents. The screen's
// taxable and VAT before the save are the card's, the card holds the summary's sums and the due
// dates the amount due; the e-invoice file's summary is the figures', its total the card's with the
// carried adjustment, its payments the due dates; the print-out's totals the card's.
TEST_P(Figure, DocumentiGenerati)
{
    pagamento(1, s("DF"), {30});
    pagamento(2, s("FM"), {30, 60, 90}, 1.5);
    pagamento(3, s("DF"), {30, 60}, 0, false, true);
    pagamento(4, s("DF"), {0});
    esegui(s("UPDATE TB_PAGAMENTI SET FLAG_FCI = 1 WHERE CODICE = 4"));
    pagamento(5, s("DF"), {30, 60}, 2.5);
    pagamento(6, s("FM"), {60}, 3, true); // FLAG_SP: no charges
    esegui(s(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO, CF, FISC_VIA, FISC_NCIV, "
        "CAP, FISC_LOCALITA, FISC_PROV) VALUES (4, 'C', 'NERI', 1, 'RSSMRA85T10A562S', 'Via Verdi', '3', "
        "'20121', 'Milano', 'MI')"));
    const int installazioni[] = {1000, 1005, 1009, 1016, 1028, 1029, 1031, 1035,
                                 1048, 1058, 1065, 1101, 1118, 1012, 1076, 1102};
    // Installations whose lines bill quantities the editor's grid does not hold (remaining,
    // sale quantity, tare): stored first, then saved again in the editor.
    const QList<int> quantitaDiRiga{1005, 1035, 1048, 1102};
    const int codici[] = {1, 1, 1, 2, 4, 4, 6, 0};
    const double aliquote[] = {22, 22, 22, 10, 4, 4, 5, 22};
    std::mt19937 g(5501);
    const auto caso = [&](int n) { return int(g() % unsigned(n)); };
    const auto importo = [&](double massimo) {
        return std::round(double(g() % 100000) / 100000 * massimo * 100) / 100;
    };
    datiFatturaElettronica();
    IMPOSTAZIONI.COD_IVA_INCASSO = 1;
    IMPOSTAZIONI.COD_IVA_SPEDIZIONE = 1;
    QTemporaryDir cartellaPdf;
    QStringList file;
    const int quanti = GetParam() == db::Backend::SQLite ? 300 : 120;
    for (int i = 0; i < quanti; ++i) {
        IMPOSTAZIONI.ZUPCOD = installazioni[caso(int(std::size(installazioni)))];
        const int scelta = caso(10);
        const int tipo = scelta < 6 ? 1 : scelta < 7 ? 4 : scelta < 8 ? 91 : 5;
        Testata t;
        t.tipo = tipo;
        t.anagrafica = caso(4) == 0 ? 3 : caso(3) == 0 ? 2 : caso(2) == 0 ? 4 : 1;
        t.numero = QString::number(i + 1);
        t.data = QDate::currentDate();
        t.pagamento = caso(7);
        t.ivaInclusa = caso(2) == 0;
        if (caso(4) == 0)
            t.sconto = caso(3) == 0 ? 3 : 10;
        if (caso(3) == 0) {
            t.trasporto = importo(30);
            t.trasportoIvato = caso(2) == 0;
            t.ivaTrasporto = caso(2) == 0 ? 1 : 2;
        }
        // Collection costs typed by hand now and then; else the term's.
        const bool incassoAMano = caso(6) == 0;
        if (incassoAMano)
            t.incasso = importo(5);
        if (caso(5) == 0) {
            t.varie = importo(20);
            t.varieDescrizione = caso(3) == 0 ? s("RIVALSA") : s("Imballo");
        }
        if (tipo == 91 || caso(8) == 0) {
            t.flag01 = caso(2);
            t.flag01Valore = 15;
            t.flag02 = caso(2);
            t.flag02Valore = 4;
        }
        if (caso(10) == 0)
            t.codiceIva = 5;
        const bool lire = caso(12) == 0;
        const bool righeSpeciali = quantitaDiRiga.contains(IMPOSTAZIONI.ZUPCOD);
        const auto righe = [&](bool speciali) {
            QList<Riga> v;
            const int n = 1 + caso(6);
            for (int k = 0; k < n; ++k) {
                const int c = caso(int(std::size(codici)));
                Riga r;
                r.prezzo = caso(6) == 0 ? std::round(double(g() % 1000000) / 7) / 1000 : importo(300);
                if (lire)
                    r.prezzo = std::round(r.prezzo * 100);
                r.qta = caso(5) == 0 ? 0.5 * (1 + caso(7)) : 1 + caso(4);
                if (caso(15) == 0)
                    r.qta = -r.qta;
                r.codiceIva = codici[c];
                r.aliquota = aliquote[c];
                r.ivaInclusa = caso(2) == 0;
                if (caso(3) == 0)
                    r.sc1 = 5 * (1 + caso(6));
                if (caso(6) == 0)
                    r.sc2 = 10;
                if (caso(10) == 0)
                    r.sc3 = 2.5;
                r.omaggio = caso(10) == 0;
                if (speciali) {
                    r.qtaRimasta = caso(4) == 0 ? 1 : 0;
                    r.qtaVendita = r.qta + caso(2);
                    if (caso(6) == 0) {
                        r.qtaTara = 0.1;
                        r.cauzione = 1;
                    }
                }
                v << r;
            }
            return v;
        };
        const QString quale = QStringLiteral("documento %1 (installazione %2, tipo %3)")
                                  .arg(i)
                                  .arg(IMPOSTAZIONI.ZUPCOD)
                                  .arg(tipo);
        // A party that carries roundings: its previous card carried some cents, of either sign.
        const int flagArrotondamento =
            valore(s("SELECT FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA WHERE CODICE = ?"), {t.anagrafica})
                .toInt();
        const auto riporta = [&](double riportato) {
            esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, "
                     "DATA_MOVIMENTO, IMPORTO_ARROTONDAMENTO) VALUES (?, 0, 1, ?, 'C', ?, ?)"),
                   {GENERA_CODICE(s("TB_SCHEDARIO")), t.anagrafica, bound::day(QDate(2099, 1, 1).addDays(i)),
                    riportato});
        };

        // The term, the costs and the header's VAT code a window lets the user set.
        const auto costi = [&](documenti::TestataDocumento &h) {
            h.COD_PAGAMENTO = t.pagamento;
            h.SP_INCASSO = t.incasso;
            h.SCONTO_INCONDIZIONATO = t.sconto;
            h.SP_VARIE = t.varie;
            h.SP_VARIE_DESCR = t.varieDescrizione;
            h.FLAG_01 = t.flag01;
            h.FLAG_01_VALORE = t.flag01Valore;
            h.FLAG_02 = t.flag02;
            h.FLAG_02_VALORE = t.flag02Valore;
            h.CODICE_IVA = t.codiceIva;
        };
        int doc = 0;
        std::optional<documenti::TotaliVideo> video;
        if (tipo == 5) {
            if (flagArrotondamento == 1)
                riporta(double(caso(181) - 90) / 100);
            QList<int> note;
            for (int k = 0; k < 1 + caso(3); ++k) {
                Testata n;
                n.tipo = 3;
                n.anagrafica = t.anagrafica;
                if (caso(3) == 0)
                    n.trasporto = importo(10);
                note << documento(n, righe(true));
            }
            // The deferred invoice's window: the term chosen there, its charges (or typed ones).
            documenti::FatturaDifferita f(d(), t.anagrafica);
            f.tipo = 5;
            EXPECT_TRUE(f.APRI_FATTURA_DIFFERITA()) << quale.toStdString();
            const double proposte = f.testata().SP_INCASSO;
            costi(f.testata());
            if (!incassoAMano)
                f.testata().SP_INCASSO = proposte; // left as the window proposed it
            f.testata().COD_IVA_SP_INCASSO = 1;
            f.CARICA_DDT_SELEZIONATI(note);
            const documenti::EsitoFatturaDifferita e = f.salva();
            ASSERT_TRUE(e.salvato) << quale.toStdString() << ": " << e.messaggio.toStdString();
            EXPECT_TRUE(e.cascata.avvisi.isEmpty()) << e.cascata.avvisi.join(s("; ")).toStdString();
            doc = f.codice();
        } else {
            std::unique_ptr<documenti::EditorDocumento> e;
            if (righeSpeciali || caso(4) == 0) {
                // Stored as a save of the program stores it (the term's charges in its header, or
                // the typed ones), then saved again in the editor.
                Testata scritta = t;
                if (!incassoAMano)
                    scritta.incasso = documenti::SPESE_INCASSO_TERMINE(
                        provadoc::testataDocumento(t), documenti::leggiTermineIncasso(d(), t.pagamento));
                const int codice = documento(scritta, righe(true));
                if (lire)
                    esegui(s("UPDATE TB_MOVIMENTO SET COD_MONETA = 2 WHERE COD_DOCUMENTO = ?"), {codice});
                e = riapri(t.anagrafica, codice);
            } else {
                e = editor(t.anagrafica, tipo, t.numero);
                e->modificaTestata([&](documenti::TestataDocumento &h) {
                    costi(h);
                    h.IVA_ICLESC = t.ivaInclusa;
                    h.SP_TRASPORTO = t.trasporto;
                    h.SP_TRASPORTO_IVA = t.trasportoIvato;
                    h.COD_IVA_SP_TRASPORTO = t.ivaTrasporto;
                });
                e->impostaScontiSulPrezzoFinito(caso(8) == 0);
                QList<documenti::RigaGriglia> griglia;
                for (const Riga &r : righe(false))
                    griglia << rigaGriglia(r, lire ? 2 : 1);
                e->impostaRighe(griglia);
            }
            video = e->CALCOLA_TOTALI_VIDEO(0, 0);
            if (flagArrotondamento == 1) {
                // Now and then the carried amount that makes the total whole.
                const double totale = video->imponibile + video->iva;
                const double intero = std::ceil(totale - 1e-9) - totale;
                riporta(caso(3) == 0 && intero > 0.004 ? ARROTONDA_DECIMALI(2, intero)
                                                       : double(caso(181) - 90) / 100);
            }
            salvaNellEditor(*e);
            doc = e->codice();
            // A fee note is posted from the document browser ("&Contabilizza"), not by its save.
            if (tipo == 91) {
                contabilita::Quadrature q;
                q.DOCUMENTO_ESISTENTE = true;
                q.CODICE_DOCUMENTO = doc;
                q.QUADRA_DOCUMENTO(tipo);
            }
        }
        const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(doc);
        double imponibile = 0, iva = 0;
        for (const RIEPILOGO_IVA &r : f.riepilogo) {
            EXPECT_NEAR(r.IMPONIBILE * 100, std::round(r.IMPONIBILE * 100), 1e-6) << quale.toStdString();
            EXPECT_NEAR(r.IMPOSTA * 100, std::round(r.IMPOSTA * 100), 1e-6) << quale.toStdString();
            if (f.lire)
                EXPECT_NEAR(r.IMPOSTA, std::round(r.IMPOSTA), 1e-9) << quale.toStdString() << ": IVA in lire";
            imponibile += r.IMPONIBILE;
            iva += r.IMPOSTA;
        }
        const Scheda sc = scheda(doc);
        ASSERT_GT(sc.codice, 0) << quale.toStdString();
        EXPECT_NEAR(sc.imponibile, imponibile, 1e-6) << quale.toStdString();
        EXPECT_NEAR(sc.iva, iva, 1e-6) << quale.toStdString();
        if (video) {
            EXPECT_NEAR(video->imponibile, sc.imponibile, 1e-6)
                << quale.toStdString() << ": imponibile a video";
            EXPECT_NEAR(video->iva, sc.iva, 1e-6) << quale.toStdString() << ": IVA a video";
        }
        if (tipo != 4)
            EXPECT_NEAR(sommaScadenze(sc.codice), contabilita::importoDovuto(sc.codice), 1e-6)
                << quale.toStdString();

        // The e-invoice file: its summary rows by rate equal the summary's and its total the card's
        // with the carried adjustment, which its rounding line carries; its payments are the due
        // dates. A line without a VAT code stops the file with its message.
        const bool senzaCodice =
            valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE CODICE_IVA = 0 AND (COD_DOCUMENTO = ? OR "
                     "COD_DOCUMENTO IN (SELECT COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?))"),
                   {doc, doc})
                .toInt() > 0;
        QString percorso;
        const fatturapa::RisultatoFatturaPA esito = fatturapa::GENERA_FATTURA_PA(doc, percorso);
        if (f.lire)
            // A document in lire gets no file, refused by its currency before anything else.
            EXPECT_TRUE(!esito.generata &&
                        esito.errore.endsWith(
                            s(": il documento è in lire; la fattura elettronica si emette solo in euro.")))
                << quale.toStdString() << ": " << esito.errore.toStdString();
        else if (senzaCodice && !esito.generata)
            EXPECT_TRUE(esito.errore.contains(s("non ha un codice IVA valido")))
                << quale.toStdString() << ": " << esito.errore.toStdString();
        else
            EXPECT_TRUE(esito.generata) << quale.toStdString() << ": " << esito.errore.toStdString();
        if (esito.generata) {
            file << QFileInfo(percorso).absoluteFilePath();
            QFile xml(percorso);
            EXPECT_TRUE(xml.open(QIODevice::ReadOnly)) << quale.toStdString();
            const QByteArray contenuto = xml.readAll();
            FiguraFile ff = leggiFile(contenuto);
            std::map<qint64, std::pair<double, double>> attese;
            attese[0].first += ff.arrotondamento;
            for (const RIEPILOGO_IVA &r : f.riepilogo) {
                auto &a = attese[std::llround(r.IVA.VALORE * 100)];
                a.first += r.IMPONIBILE;
                a.second += r.IMPOSTA;
            }
            // A rate whose rows add up to nothing stands for no row.
            for (auto *m : {&attese, &ff.righe})
                std::erase_if(*m, [](const auto &r) {
                    return std::fabs(r.second.first) < 0.0001 && std::fabs(r.second.second) < 0.0001;
                });
            EXPECT_EQ(ff.righe.size(), attese.size()) << quale.toStdString() << "\n"
                                                      << percorso.toStdString();
            for (const auto &[aliquota, somme] : attese) {
                const auto nelFile = ff.righe.find(aliquota);
                if (nelFile == ff.righe.end()) {
                    ADD_FAILURE() << quale.toStdString() << ": aliquota " << aliquota / 100.0
                                  << " assente dal file " << percorso.toStdString();
                    continue;
                }
                EXPECT_NEAR(nelFile->second.first, somme.first, 0.001)
                    << quale.toStdString() << ": imponibile al " << aliquota / 100.0 << " "
                    << percorso.toStdString();
                EXPECT_NEAR(nelFile->second.second, somme.second, 0.001)
                    << quale.toStdString() << ": imposta al " << aliquota / 100.0 << " "
                    << percorso.toStdString();
            }
            if (flagArrotondamento == 1) {
                const double proprio = numero(
                    s("SELECT IMPORTO_ARROTONDAMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {sc.codice});
                EXPECT_NEAR(
                    ff.arrotondamento,
                    ARROTONDA_DECIMALI(2, documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(doc, 1, proprio)),
                    0.001)
                    << quale.toStdString() << " " << percorso.toStdString();
            }
            EXPECT_NEAR(ff.totale, sc.imponibile + sc.iva + ff.arrotondamento, 0.001)
                << quale.toStdString() << " " << percorso.toStdString();
            EXPECT_NEAR(ff.pagamenti, sommaScadenze(sc.codice), 0.001)
                << quale.toStdString() << ": pagamenti del file " << percorso.toStdString();
        }

        // The print-out of one document in five, read back from its PDF: the card's totals.
        if (i % 5 == 0) {
            const double ritenuta =
                numero(s("SELECT RA_IMPORTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {sc.codice});
            const TotaliStampati p = stampaTotali(doc, tipo, cartellaPdf.filePath(s("%1.pdf").arg(doc)));
            EXPECT_NEAR(p.imponibile, sc.imponibile + f.detrazione, 0.001)
                << quale.toStdString() << ": imponibile stampato";
            EXPECT_NEAR(p.iva, sc.iva, 0.001) << quale.toStdString() << ": IVA stampata";
            if (tipo == 91)
                EXPECT_NEAR(p.complessivo, imponibile + iva, 0.001)
                    << quale.toStdString() << ": complessivo stampato";
            EXPECT_NEAR(p.totale, imponibile + iva - ritenuta, 0.001)
                << quale.toStdString() << ": totale stampato";
        }

        // The withholding typed on the card, then the due dates made again.
        if (tipo != 4 && caso(5) == 0) {
            esegui(s("UPDATE TB_SCHEDARIO SET RA_IMPORTO = ? WHERE CODICE = ?"),
                   {ARROTONDA_DECIMALI(2, imponibile * 0.2), sc.codice});
            contabilita::GENERAZIONE_SCADENZE(s("C"), sc.codice);
            EXPECT_NEAR(sommaScadenze(sc.codice), contabilita::importoDovuto(sc.codice), 1e-6)
                << quale.toStdString();
        }
    }

    // Every file written passes the exchange system's controls.
    controllaSdi(file);
}

INSTANTIATE_TEST_SUITE_P(Backend, Figure, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// One set of figures per document: the VAT summary is the figure of record, the account card
// holds its sums and the due dates add up to the amount due. A table of the cases that used to
// part (a VAT-included book, installation 1028, the remaining quantity, a foreign customer's fee
// note, a re-saved invoice, a public body's invoice) and a few hundred generated documents.

#include "accounts/due_dates.h"
#include "accounts/money_fixture.h"
#include "accounts/posting.h"
#include "documents/computations.h"
#include "documents/figures.h"
#include "output/einvoice_writer.h"
#include "support/test_main.h"

#include <cmath>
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
        contabilita::impostaPreparazionePA(fatturapa::PREPARA_DOCUMENTO_PA);
    }
    void TearDown() override
    {
        contabilita::impostaPreparazionePA({});
        Archivio::TearDown();
    }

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

// Generated documents of every kind the money routines meet: the card holds the summary's sums
// and the due dates add up to the amount due.
TEST_P(Figure, DocumentiGenerati)
{
    pagamento(1, s("DF"), {30});
    pagamento(2, s("FM"), {30, 60, 90}, 1.5);
    pagamento(3, s("DF"), {30, 60}, 0, false, true);
    pagamento(4, s("DF"), {0});
    esegui(s("UPDATE TB_PAGAMENTI SET FLAG_FCI = 1 WHERE CODICE = 4"));
    const int installazioni[] = {1000, 1005, 1009, 1016, 1028, 1029, 1031, 1035,
                                 1048, 1058, 1065, 1101, 1118, 1012, 1076, 1102};
    const int codici[] = {1, 1, 1, 2, 4, 4, 6, 0};
    const double aliquote[] = {22, 22, 22, 10, 4, 4, 5, 22};
    std::mt19937 g(5501);
    const auto caso = [&](int n) { return int(g() % unsigned(n)); };
    const auto importo = [&](double massimo) {
        return std::round(double(g() % 100000) / 100000 * massimo * 100) / 100;
    };
    const int quanti = GetParam() == db::Backend::SQLite ? 300 : 120;
    for (int i = 0; i < quanti; ++i) {
        IMPOSTAZIONI.ZUPCOD = installazioni[caso(int(std::size(installazioni)))];
        const int scelta = caso(10);
        const int tipo = scelta < 6 ? 1 : scelta < 7 ? 4 : scelta < 8 ? 91 : 5;
        Testata t;
        t.tipo = tipo;
        t.anagrafica = caso(4) == 0 ? 3 : caso(3) == 0 ? 2 : 1;
        t.numero = QString::number(i + 1);
        t.pagamento = caso(5);
        t.ivaInclusa = caso(2) == 0;
        if (caso(4) == 0)
            t.sconto = caso(3) == 0 ? 3 : 10;
        if (caso(3) == 0) {
            t.trasporto = importo(30);
            t.trasportoIvato = caso(2) == 0;
            t.ivaTrasporto = caso(2) == 0 ? 1 : 2;
        }
        if (caso(4) == 0)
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
        const auto righe = [&] {
            QList<Riga> v;
            const int n = 1 + caso(6);
            for (int k = 0; k < n; ++k) {
                const int c = caso(int(std::size(codici)));
                Riga r;
                r.prezzo = caso(6) == 0 ? std::round(double(g() % 1000000) / 7) / 1000 : importo(300);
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
                r.sc1Lordo = caso(8) == 0;
                r.omaggio = caso(10) == 0;
                r.qtaRimasta = caso(4) == 0 ? 1 : 0;
                r.qtaVendita = r.qta + caso(2);
                if (caso(6) == 0) {
                    r.qtaTara = 0.1;
                    r.cauzione = 1;
                }
                v << r;
            }
            return v;
        };
        int doc = 0;
        if (tipo == 5) {
            QList<int> note;
            for (int k = 0; k < 1 + caso(3); ++k) {
                Testata n;
                n.tipo = 3;
                n.anagrafica = t.anagrafica;
                if (caso(3) == 0)
                    n.trasporto = importo(10);
                note << documento(n, righe());
            }
            doc = documento(t);
            collega(doc, note);
        } else {
            doc = documento(t, righe());
        }
        posta(doc, tipo);
        const QString quale = QStringLiteral("documento %1 (installazione %2, tipo %3)")
                                  .arg(i)
                                  .arg(IMPOSTAZIONI.ZUPCOD)
                                  .arg(tipo);
        const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(doc);
        double imponibile = 0, iva = 0;
        for (const RIEPILOGO_IVA &r : f.riepilogo) {
            EXPECT_NEAR(r.IMPONIBILE * 100, std::round(r.IMPONIBILE * 100), 1e-6) << quale.toStdString();
            EXPECT_NEAR(r.IMPOSTA * 100, std::round(r.IMPOSTA * 100), 1e-6) << quale.toStdString();
            imponibile += r.IMPONIBILE;
            iva += r.IMPOSTA;
        }
        const Scheda sc = scheda(doc);
        ASSERT_GT(sc.codice, 0) << quale.toStdString();
        EXPECT_NEAR(sc.imponibile, imponibile, 1e-6) << quale.toStdString();
        EXPECT_NEAR(sc.iva, iva, 1e-6) << quale.toStdString();

        // The withholding typed on the card, then the due dates made again.
        if (tipo != 4 && caso(5) == 0) {
            esegui(s("UPDATE TB_SCHEDARIO SET RA_IMPORTO = ? WHERE CODICE = ?"),
                   {ARROTONDA_DECIMALI(2, imponibile * 0.2), sc.codice});
            contabilita::GENERAZIONE_SCADENZE(s("C"), sc.codice);
        }
        if (tipo != 4)
            EXPECT_NEAR(sommaScadenze(sc.codice), contabilita::importoDovuto(sc.codice), 1e-6)
                << quale.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, Figure, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

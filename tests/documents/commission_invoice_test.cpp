// The agent commission invoice: its figures (withholding on a share of the taxable amount,
// ENASARCO on its base), the VAT code of a rate, and the save: header marked and numbered, one
// free line per row with only the first priced, posted from its lines alone; a failure stores
// nothing, a failed posting leaves the invoice saved and says so.

#include "accounts/editor_services.h"
#include "core/base/conversions.h"
#include "documents/accounts_after_save.h"
#include "documents/editor/commission_invoice.h"
#include "documents/editor/save_cascade.h"
#include "documents/model.h"
#include "support/money_archive.h"

#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Provvigioni : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        // A second 22 % code with MOLTIMPO 0, which the rate lookup in FiguresOfTheFirstRow passes
        // over.
        esegui(
            s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (3, 'Iva 22% indetraibile', "
              "22, 0)"));
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                 "VALUES (60, 'A', 'VERDI AGENTE', 'Bologna', 'BO')"));
        INSTALLA_SERVIZI_CASCATA();
    }
    void TearDown() override
    {
        // Cleared here as well, so a hook left set by a failing test cannot throw into later ones.
        db::Database::setStatementHook(nullptr);
        testservizi::TOGLI_SERVIZI_CASCATA();
        Archivio::TearDown();
    }
    // Builds one row per description for agent 60. Only the first row carries the taxable amount
    // and rate 22, and every later row is zero.
    FatturaProvvigioni fattura(double imponibile, QStringList descrizioni = {s("Provvigioni marzo")})
    {
        FatturaProvvigioni f;
        f.COD_ANAG = 60;
        f.MOVIM_DATA = QDate::currentDate();
        for (int i = 0; i < descrizioni.size(); ++i)
            f.righe << RigaProvvigioni{descrizioni.at(i), i == 0 ? imponibile : 0, i == 0 ? 22.0 : 0.0, 0};
        return f;
    }
    int conta(const QString &sql) { return valore(sql).toInt(); }
};

TEST_P(Provvigioni, FiguresOfTheFirstRow)
{
    ParametriProvvigioni base;
    base.SP_BOLLI = 1000;
    ParametriProvvigioni tutta;
    tutta.SP_TRASPORTO = 20;
    tutta.SP_INCASSO = 100;
    const struct {
        const char *caso;
        double imponibile, aliquota;
        ParametriProvvigioni parametri;
        int codice;
        double iva, ritenuta, enasarco, netto;
    } casi[] = {
        {"predefiniti", 1000, 22, {}, 1, 220, 90, 0, 1130},
        {"base ENASARCO = imponibile", 1000, 22, base, 1, 220, 90, 57.5, 1072.5},
        {"ritenuta sull'intero imponibile", 500, 22, tutta, 1, 110, 100, 0, 510},
        {"aliquota 0: nessun codice", 800, 0, {}, 0, 0, 72, 0, 728},
        {"aliquota senza codice", 100, 7, {}, 0, 7, 9, 0, 98},
    };
    for (const auto &c : casi) {
        const FigureProvvigioni f = CALCOLA_FATTURA_PROVVIGIONI(d(), c.imponibile, c.aliquota, c.parametri);
        EXPECT_EQ(f.codiceIva, c.codice) << c.caso;
        EXPECT_NEAR(f.imponibile, c.imponibile, 1e-9) << c.caso;
        EXPECT_NEAR(f.iva, c.iva, 1e-9) << c.caso;
        EXPECT_NEAR(f.ritenuta, c.ritenuta, 1e-9) << c.caso;
        EXPECT_NEAR(f.enasarco, c.enasarco, 1e-9) << c.caso;
        EXPECT_NEAR(f.netto, c.netto, 1e-9) << c.caso;
    }
    // The code of a rate: the one with MOLTIMPO 1 first, whatever its number.
    esegui(s("UPDATE TB_IVA SET MOLTIMPO = 0 WHERE CODICE = 1"));
    // With code 1 no longer flagged, rate 22 resolves to code 10 for a free article.
    EXPECT_EQ(Identifica_CodiceIva(d(), ARTICOLO_LIBERO, 22), 10);
    EXPECT_EQ(Identifica_CodiceIva(d(), 7, 22), 0); // a catalogue article
    // Grid amounts use the Italian separators, empty text gives 0, and non-numeric text throws.
    EXPECT_EQ(CONVERTI_IMPORTO_GRIGLIA(s("1.250,50"), s("Imponibile")), 1250.5);
    EXPECT_EQ(CONVERTI_IMPORTO_GRIGLIA(s(""), s("Imponibile")), 0);
    EXPECT_THROW(CONVERTI_IMPORTO_GRIGLIA(s("12a"), s("Imponibile")), ErroreConversione);
}

TEST_P(Provvigioni, SavedMarkedNumberedAndPostedFromItsLines)
{
    // The next number of the series the commission invoices take (customers' invoices here).
    documento({.tipo = 1, .anagrafica = 1, .data = QDate::currentDate(), .numero = s("41")},
              {{.prezzo = 10}});
    // The next number follows the highest one in that series: 41 gives 42.
    EXPECT_EQ(PROSSIMO_NUMERO_PROVVIGIONI(), s("42"));

    FatturaProvvigioni f =
        fattura(1250.5, {s("Provvigioni I trimestre"), s("Contratto n. 12"), s("Zona Bologna")});
    // The ENASARCO base equals the taxable amount.
    f.parametri.SP_BOLLI = 1250.5;
    f.parametri.SP_TRASPORTO_IVA = false;
    const EsitoProvvigioni e = SALVA_FATTURA_PROVVIGIONI(d(), f, s("42"));
    ASSERT_TRUE(e.salvato) << e.messaggio.toStdString();
    EXPECT_TRUE(e.avvisi.isEmpty()) << e.avvisi.join(s("|")).toStdString();
    EXPECT_EQ(e.numero, s("42"));

    bound::Rows t(d(),
                  s("SELECT COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, COD_VETTORE, N_COLLI, SP_TRASPORTO, "
                    "SP_INCASSO, SP_VARIE, SP_BOLLI, SP_TRASPORTO_IVA, COD_PAGAMENTO, STATO_STAMPA "
                    "FROM TB_DOCUMENTI WHERE CODICE = ?"),
                  {e.codice});
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.integer(0), 1);
    EXPECT_EQ(t.integer(1), 60);
    EXPECT_EQ(t.integer(2), 1);
    EXPECT_EQ(t.text(3), s("42"));
    // COD_VETTORE and N_COLLI both 1000 mark the header as a commission invoice. SP_TRASPORTO
    // holds the withholding rate 18, SP_INCASSO the share 50, SP_VARIE the ENASARCO rate 5.75 and
    // SP_BOLLI its base.
    EXPECT_EQ(t.integer(4), 1000);
    EXPECT_EQ(t.integer(5), 1000);
    EXPECT_DOUBLE_EQ(t.number(6), 18);
    EXPECT_DOUBLE_EQ(t.number(7), 50);
    EXPECT_DOUBLE_EQ(t.number(8), 5.75);
    EXPECT_DOUBLE_EQ(t.number(9), 1250.5);
    EXPECT_EQ(t.integer(10), 0);
    EXPECT_EQ(t.integer(11), 0);
    EXPECT_EQ(t.integer(12), 0);

    bound::Rows r(
        d(),
        s("SELECT ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, IVA, CODICE_IVA, QTA, TIPO, PEZZO, "
          "IVAINCLUSA, OMAGGIO, COD_MONETA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
        {e.codice});
    const struct {
        const char *descrizione;
        double prezzo, iva;
        int codice;
    } righe[] = {
        {"Provvigioni I trimestre", 1250.5, 22, 1}, {"Contratto n. 12", 0, 0, 0}, {"Zona Bologna", 0, 0, 0}};
    int n = 0;
    // Lines keep the order of the rows, numbered from 1 in ORDINE_2. Each is article 99999,
    // quantity 1, type S, no unit and currency 1; only the first has a price, VAT and code.
    for (const auto &attesa : righe) {
        ASSERT_TRUE(r.next());
        ++n;
        EXPECT_EQ(r.integer(0), n);
        EXPECT_EQ(r.integer(1), 99999);
        EXPECT_EQ(r.text(2), s(attesa.descrizione));
        EXPECT_DOUBLE_EQ(r.number(3), attesa.prezzo);
        EXPECT_DOUBLE_EQ(r.number(4), attesa.iva);
        EXPECT_EQ(r.integer(5), attesa.codice);
        EXPECT_DOUBLE_EQ(r.number(6), 1);
        EXPECT_EQ(r.text(7), s("S"));
        EXPECT_TRUE(r.text(8).isEmpty());
        EXPECT_EQ(r.integer(9), 0);
        EXPECT_EQ(r.integer(10), 0);
        EXPECT_EQ(r.integer(11), 1);
    }
    EXPECT_FALSE(r.next());

    // Posted from its lines: the withholding and ENASARCO columns are never costs.
    ASSERT_GT(e.scheda, 0);
    bound::Rows c(
        d(), s("SELECT TOTALE_IMPONIBILE, TOTALE_IVA, CLI_FOR FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
        {e.codice});
    ASSERT_TRUE(c.next());
    EXPECT_DOUBLE_EQ(c.number(0), 1250.5);
    // 22 % of 1250.5 = 275.11. The ENASARCO and withholding figures add nothing to the posting.
    EXPECT_DOUBLE_EQ(c.number(1), 275.11);
    EXPECT_FALSE(c.next());
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {e.codice}).toInt(), 1);
}

TEST_P(Provvigioni, RefusedOrFailedSavesStoreNothingAndAFailedPostingKeepsTheInvoice)
{
    const int prima = conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI"));
    // A description longer than its column.
    EsitoProvvigioni e = SALVA_FATTURA_PROVVIGIONI(d(), fattura(100, {QString(300, QLatin1Char('x'))}), {});
    EXPECT_FALSE(e.salvato);
    EXPECT_TRUE(e.messaggio.contains(s("Descrizione (riga 1)"))) << e.messaggio.toStdString();
    // A line that cannot be written: the header goes with it.
    db::Database::setStatementHook([](db::Database &, const QString &sql) {
        if (sql.contains(s("INSERT INTO TB_MOVIMENTO")))
            throw db::DbError(s("errore voluto"), sql);
    });
    e = SALVA_FATTURA_PROVVIGIONI(d(), fattura(100, {s("a"), s("b")}), {});
    db::Database::setStatementHook(nullptr);
    EXPECT_FALSE(e.salvato);
    EXPECT_TRUE(e.messaggio.contains(s("errore voluto")));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), prima);
    // No line survives from this save or the refused one before it.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO")), 0);

    // Posting fails after the commit: the invoice stays, and the step is named.
    SERVIZI().dopoSalvataggio =
        DopoSalvataggio([](const Documento &, const RichiestaContabile &) -> EsitoContabile {
            throw db::DbError(s("scheda bloccata"), {});
        });
    e = SALVA_FATTURA_PROVVIGIONI(d(), fattura(100), {});
    ASSERT_TRUE(e.salvato);
    ASSERT_EQ(e.avvisi.size(), 1);
    EXPECT_TRUE(e.avvisi.at(0).startsWith(s("Contabilizzazione non riuscita")))
        << e.avvisi.at(0).toStdString();
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), prima + 1);
    // The invoice and its single line stay, but no card is written.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO")), 0);
}

// Runs against every backend available to the build.
INSTANTIATE_TEST_SUITE_P(Archivi, Provvigioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

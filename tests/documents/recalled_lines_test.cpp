// Lines recalled into the editor on a real archive: what the recall opens per account and type,
// a whole order carried into a supplier delivery note (its marks written only by the save), a
// pupil's arrived books carried into a delivery note when they still have stock.

#include "core/data/bound_sql.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/recalled_lines.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

// Each test gets articles 7 and 8, both with no stock, plus helpers that write order headers and
// lines straight into the archive.
class Richiamati : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        // For code 7 this writes "Libro 7", internal code "L7" and sale price 17; for code 8 it
        // writes "Libro 8", "L8" and 18. The purchase price is 9 for both.
        for (int codice : {7, 8})
            esegui(
                s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                  "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                  "VALUES (?, ?, ?, 4, ?, 9, 0, 0, 0, 'Pz.', 1, 0)"),
                {codice, s("Libro %1").arg(codice), s("L%1").arg(codice), 10.0 + codice});
    }
    // Writes a header with no lines under document code codice, using the code as text for its
    // number. The printed state defaults to 0.
    void testata(int codice, int tipo, int anagrafica, int statoStampa = 0)
    {
        provadoc::scriviDocumento(d(),
                                  {.tipo = tipo,
                                   .anagrafica = anagrafica,
                                   .data = QDate(2024, 8, 1),
                                   .numero = QString::number(codice),
                                   .statoStampa = statoStampa},
                                  {}, codice);
    }
    // Adds a line to an existing document. ordine2 becomes its ORDINE_2, the position that
    // statiOrdine sorts by.
    void riga(int documento, int ordine2, int articolo, const char *tipo, double qta, double prezzo,
              double sc1 = 0)
    {
        provadoc::aggiungiRiga(d(), documento,
                               {.prezzo = prezzo,
                                .qta = qta,
                                .codiceIva = 4,
                                .aliquota = 0,
                                .tipo = s(tipo),
                                .sc1 = sc1,
                                .pezzo = QString(),
                                .articolo = articolo,
                                .descrizione = s("Riga ordine %1").arg(articolo),
                                .posizione = ordine2});
    }
    // An editor without a window, opened empty and numbered B1 so that a save has a number to
    // store.
    std::unique_ptr<EditorDocumento> nuovo(int anagrafica, int tipo)
    {
        auto e = std::make_unique<EditorDocumento>(d(), anagrafica);
        e->impostaTipo(tipo);
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        e->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B1"); });
        return e;
    }
    // Returns STATO_STAMPA, then QUADRATURA, then each line's STATO in ORDINE_2 order, joined by
    // spaces. A closed two-line order reads "11 11 11 11".
    QString statiOrdine(int ordine)
    {
        QStringList r{
            valore(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}).toString(),
            valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}).toString()};
        bound::Rows righe(d(), s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                          {ordine});
        while (righe.next())
            r << righe.text(0);
        return r.join(QLatin1Char(' '));
    }
};

// The recall choice depends on the kind of account (COD_TIPO, and the pupil code), the document
// type and the installation code ZUPCOD. tipoPrecedenti gives the type of earlier documents
// offered, and is 0 otherwise.
TEST_P(Richiamati, SceltaDelRichiamoPerAnagraficaETipo)
{
    AnagraficaEditor fornitore;
    fornitore.COD_TIPO = s("F");
    AnagraficaEditor alunno;
    alunno.COD_TIPO = s("C");
    alunno.COD_INTERNO = s("501");
    AnagraficaEditor cliente;
    cliente.COD_TIPO = s("C");
    struct Caso {
        // A reference works here because every case points at one of the three accounts above, and
        // those outlive the loop.
        const AnagraficaEditor &a;
        int tipo;
        int installazione;
        SceltaRichiamo::Tipo atteso;
        int precedenti;
    };
    // Example: a pupil on type 31 gets earlier documents of type 10 under installation 1000, but
    // arrived reservations under 1031 and 1053.
    const QList<Caso> casi{
        {fornitore, 3, 1000, SceltaRichiamo::OrdiniFornitore, 0},
        {fornitore, 10, 1000, SceltaRichiamo::Nessuno, 0},
        {alunno, 1, 1000, SceltaRichiamo::PrenotazioniArrivate, 0},
        {alunno, 3, 1000, SceltaRichiamo::PrenotazioniArrivate, 0},
        {cliente, 3, 1000, SceltaRichiamo::Nessuno, 0},
        {cliente, 10, 1000, SceltaRichiamo::DocumentiPrecedenti, 30},
        {alunno, 31, 1000, SceltaRichiamo::DocumentiPrecedenti, 10},
        {alunno, 31, 1031, SceltaRichiamo::PrenotazioniArrivate, 0},
        {alunno, 31, 1053, SceltaRichiamo::PrenotazioniArrivate, 0},
        {cliente, 4, 1000, SceltaRichiamo::Nessuno, 0},
    };
    for (const Caso &c : casi) {
        // Set before each call, since sceltaRichiamo reads it.
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        const SceltaRichiamo r = sceltaRichiamo(c.a, c.tipo);
        EXPECT_EQ(r.tipo, c.atteso) << c.a.COD_TIPO.toStdString() << " " << c.tipo << " " << c.installazione;
        EXPECT_EQ(r.tipoPrecedenti, c.precedenti);
    }
}

TEST_P(Richiamati, OrdineInteroDopoUnRichiamoParzialePortaSoloIlRimanente)
{
    // Line 1 carried whole, line 2 carried 1 of 3 by an earlier delivery note.
    testata(900, 10, 50);
    riga(900, 1, 7, "O", 4, 9.5);
    riga(900, 2, 8, "O", 3, 12);
    esegui(
        s("UPDATE TB_MOVIMENTO SET STATO = 11, QTA_RIMASTA = 0 WHERE COD_DOCUMENTO = 900 AND ORDINE_2 = 1"));
    esegui(s("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = 2 WHERE COD_DOCUMENTO = 900 AND ORDINE_2 = 2"));

    auto e = nuovo(50, 3);
    ASSERT_TRUE(TRASFERISCI_ORDINE(*e, 900));
    ASSERT_EQ(e->righe().size(), 1);
    EXPECT_EQ(e->righe().at(0).articolo, 8);
    EXPECT_EQ(e->righe().at(0).quantita, 2);
    const EsitoSalvataggio esito = e->salva(false);
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    // After the save the header reads 11 11 and both lines read 11.
    EXPECT_EQ(statiOrdine(900), s("11 11 11 11"));
}

TEST_P(Richiamati, OrdineInteroSegnatoSoloAlSalvataggio)
{
    testata(900, 10, 50);
    riga(900, 1, 7, "O", 3, 9.5, 5);
    riga(900, 2, 8, "O", 2, 12);
    riga(900, 3, 4242, "O", 1, 1); // no such article: skipped
    testata(901, 10, 50);

    // Cancelled: the order stays open.
    auto annullato = nuovo(50, 3);
    ASSERT_TRUE(TRASFERISCI_ORDINE(*annullato, 900));
    // Order 901 was written with no lines.
    EXPECT_FALSE(TRASFERISCI_ORDINE(*annullato, 901)) << "an order without lines";
    // Only two lines arrive, because the 4242 line is dropped.
    ASSERT_EQ(annullato->righe().size(), 2);
    EXPECT_EQ(annullato->righe().at(0).quantita, 3);
    EXPECT_DOUBLE_EQ(annullato->righe().at(0).prezzo, 9.5);
    EXPECT_EQ(annullato->righe().at(0).sc1, 5);
    EXPECT_EQ(annullato->righe().at(0).descrizione, s("Riga ordine 7"));
    EXPECT_EQ(annullato->righe().at(1).provenienza, 900);
    annullato->annulla();
    // The cancelled editor is destroyed before the archive is read.
    annullato.reset();
    // Five values: the two header marks and all three lines, the skipped line included, are still
    // 0.
    EXPECT_EQ(statiOrdine(900), s("0 0 0 0 0"));

    // Saved: header and every line marked in the save's transaction, the order closed.
    auto e = nuovo(50, 3);
    ASSERT_TRUE(TRASFERISCI_ORDINE(*e, 900));
    // Carrying the order into the note writes nothing to the archive.
    EXPECT_EQ(statiOrdine(900), s("0 0 0 0 0"));
    const EsitoSalvataggio esito = e->salva(false);
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    // All five marks become 11, including the line that was never carried.
    EXPECT_EQ(statiOrdine(900), s("11 11 11 11 11"));
    // Only the two carried lines of the note point back to order 900.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_DOCUMENTO_PROV = 900"),
               {e->codice()})
            .toInt(),
        2);
}

TEST_P(Richiamati, LibriArrivatiDellAlunnoConGiacenza)
{
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_INTERNO = '501' WHERE CODICE = 1"));
    // Book 7 loaded into stock; book 8 never arrived in the shop.
    testata(800, 3, 50);
    riga(800, 1, 7, "C", 5, 9);
    // Only the first row qualifies. The book 8 row has STATO 1, the next book 7 row has STATO 0,
    // and the last row belongs to another pupil.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, STATO, QTA_ARRIVATA) VALUES "
             "(501, 7, 2, 2, 0), (501, 8, 1, 1, 1), (501, 7, 1, 0, 0), (502, 7, 1, 2, 0)"));
    auto e = nuovo(1, 3);
    // The return value is the number of lines added.
    EXPECT_EQ(CONSEGNA_PRENOTAZIONI_ARRIVATE(*e, 501), 1);
    ASSERT_EQ(e->righe().size(), 1);
    EXPECT_EQ(e->righe().at(0).articolo, 7);
    EXPECT_EQ(e->righe().at(0).quantita, 2);
    // 17 is article 7's sale price (10 + 7), not the load's 9.
    EXPECT_DOUBLE_EQ(e->righe().at(0).prezzo, 17);
    EXPECT_EQ(e->righe().at(0).descrizione, s("Libro 7"));
    // The line points back to no source document.
    EXPECT_EQ(e->righe().at(0).provenienza, 0);
}

// Runs every test once for each backend that testdb::availableBackends returns.
INSTANTIATE_TEST_SUITE_P(Backend, Richiamati, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

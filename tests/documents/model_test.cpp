// The document model: line kinds by account, type and return flag; the tables and columns the
// schema upgrade gives every backend; headers and lines written with their positions.

#include "documents/document_store.h"
#include "documents/model.h"
#include "reservations/archive_fixture.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

// The line kind comes from the account letter, the document type and the return flag together.
// Type 3 flips with the flag ("C" gives "S", then "C" with a return; "F" the other way round). A
// lowercase "c" behaves like "C". Combinations with no kind, such as "C" with type 11, "F" with
// types 30 and 7, or account "A", give an empty string.
TEST(ModelloDocumenti, TipoRigaPerContoTipoEResa)
{
    // One row of the table: the account letter, the document type, the return flag and the line
    // kind expected back.
    struct Caso {
        const char *conto;
        int tipo;
        bool resa;
        const char *riga;
    } casi[] = {
        {"C", 1, false, "S"},  {"C", 7, false, "S"},  {"C", 21, false, "S"}, {"C", 31, false, "S"},
        {"C", 3, false, "S"},  {"C", 3, true, "C"},   {"C", 22, true, "C"},  {"C", 26, false, "S"},
        {"C", 4, false, "C"},  {"C", 33, false, "C"}, {"C", 41, false, "C"}, {"C", 6, false, "V"},
        {"C", 10, false, "O"}, {"C", 30, false, "P"}, {"F", 1, false, "C"},  {"F", 6, false, "C"},
        {"F", 3, false, "C"},  {"F", 3, true, "S"},   {"F", 2, true, "S"},   {"F", 4, false, "S"},
        {"F", 41, false, "S"}, {"F", 10, false, "O"}, {"c", 1, false, "S"},  {"C", 11, false, ""},
        {"F", 30, false, ""},  {"A", 1, false, ""},   {"F", 7, false, ""},
    };
    // Each failure prints its account, type and flag, so the failing row of the table can be
    // found.
    for (const Caso &c : casi)
        EXPECT_EQ(documenti::TIPO_RIGA(s(c.conto), c.tipo, c.resa), s(c.riga))
            << c.conto << ' ' << c.tipo << ' ' << c.resa;
}

// Status codes 0 to 3 have labels and 4 has none. For the print status only 1 has a label.
TEST(ModelloDocumenti, DescrizioniDegliStati)
{
    EXPECT_EQ(documenti::DESCRIZIONE_FLAG_STATO(0), s("NUOVO"));
    EXPECT_EQ(documenti::DESCRIZIONE_FLAG_STATO(1), s("DA LAVORARE"));
    EXPECT_EQ(documenti::DESCRIZIONE_FLAG_STATO(2), s("IN LAVORAZIONE"));
    EXPECT_EQ(documenti::DESCRIZIONE_FLAG_STATO(3), s("EVASO"));
    EXPECT_EQ(documenti::DESCRIZIONE_FLAG_STATO(4), QString());
    EXPECT_EQ(documenti::DESCRIZIONE_STATO_STAMPA(1), s("STAMPATA"));
    EXPECT_EQ(documenti::DESCRIZIONE_STATO_STAMPA(2), QString());
}

// Adds nothing to the archive fixture. It exists so the tests below can be parameterised by
// backend at the instantiation at the end.
class Schema : public fixture::ArchivioTest
{
};

// Checks every table and column the model reads or writes after the schema upgrade, on each
// backend.
TEST_P(Schema, TabelleEColonneDelModello)
{
    // Pairs of a table name and its columns, separated by single spaces and split apart in the
    // loop below.
    const std::pair<const char *, const char *> tabelle[] = {
        {"TB_DOCUMENTI",
         "CODICE COD_TIPO COD_ANAG COD_DITTA MOVIM_NUM MOVIM_DATA RESA COD_PAGAMENTO PAGAMENTO PAGATO "
         "CODICE_LISTINO "
         "IVA_ICLESC COD_AGENTE COD_TESTOSTANDARD FLAG_STATO_02 SP_TRASPORTO SP_TRASPORTO_IVA COD_VETTORE "
         "MEZZO_VETTORE "
         "MEZZO_CEDENTE MEZZO_CESSIONARIO PORTO ASPETTO CAUS_TRASP N_COLLI PESO COD_DESTMERCE "
         "COD_DOCUMENTO_PROV "
         "QUADRATURA STATO_STAMPA ESPORTA FLAG_STATO COD_VALUTA FLAG_LOTTO_ELABORATO FLAG_DA_SCARICA "
         "N_PALLETS "
         "MOVIM_NUM_SUFFISSO COD_DOCUMENTO_ESPORTA ORA MINUTI DATA_CONSEGNA COD_MAGAZZINO "
         "IMPORTO_ARROTONDAMENTO "
         "IMPORTO_ARROTONDAMENTO_PREC FLAG_VUOTI FLAG_ARROTONDAMENTO FLAG_01 FLAG_01_VALORE FLAG_02 "
         "FLAG_02_VALORE "
         "FLAG_PA FLAG_CAMBIO_TG COD_IVA_SP_TRASPORTO COD_IVA_SP_INCASSO SCONTO_INCONDIZIONATO AGGIUNTA_IVA "
         "CODICE_IVA "
         "SP_VARIE_DESCR NOTE_RNOMINATIVO NOTE_RTELEFONO NOTE_C01 NOTE_C02 OPZ_VALORIZZATO FLAG_SPEDITO"},
        {"TB_MOVIMENTO", "COD_ARTICOLO DESCRIZIONE PREZZO COD_MONETA IVA QTA TIPO COD_DOCUMENTO SC1 SC2 SC3 "
                         "PEZZO CODICE_IVA IVAINCLUSA "
                         "ORDINE_1 ORDINE_2 OMAGGIO SC1_LORDO COD_DOCUMENTO_PROV QTA_RIMASTA STATO LOTTO "
                         "DATA_CONSEGNA IVAINCLUSAA "
                         "COD_ALLEGATO QTA_TARA QTA_VENDITA N_COLLI CAUZIONE COD_UNITAMISURA AGGIUNTA_IVA "
                         "TABELLA_PROG COD_INTERNO "
                         "TIPO_COD_INTERNO TOT_ACCISA COD_AGENTE STATO_STAMPA COD_GUSTO FLAG_01"},
        {"TB_TIPIDOC", "CODICE DESCRIZONE COD_SINT NOME_STAMPA NUM_STAMPE CODICE_PA FLAG_CONTABILIZZATO "
                       "FLAG_PA AUTO_NUMERAZIONE "
                       "INFORMAZIONE DETRAZIONE DETRAZIONE_CAUSALE ANNULLATO"},
        {"TB_MOVIMENTO_NOTA", "COD_DOCUMENTO ORDINE_2 TESTO"},
        {"TB_DIFFERITI", "COD_DOCFATTURA COD_DOCDDT ORDINE STATO"},
        {"TB_LOTTI", "COD_ARTICOLO COD_LOTTO QTA COD_DOCUMENTO QTA_VENDITA COD_DISTINTA ORDINE"},
        {"TB_PRENOTAZIONI", "CLIENTE LIBRO RIF_LISTA EXTRA_LISTA COD_DITTA DATA_PRENOT QTA QTA_RIT STATO "
                            "STATO_PRENOTAZIONE DATA_CONSEGNA "
                            "COD_ORDINE DATA_ORIDINATO QTA_INORDINE QTA_ARRIVATA FLAG_PAUSA_ORDINI "
                            "FLAG_COLIBRI FLAG_01 STATO_STAMPA"},
    };
    // Called before the checks, so hasTable and hasColumn read the structure afresh rather than
    // one known before.
    d().invalidateStructure();
    for (const auto &[tabella, colonne] : tabelle) {
        // A missing table stops the test here, since checking its columns would only repeat the
        // same failure.
        ASSERT_TRUE(d().hasTable(s(tabella))) << tabella;
        for (const QString &c : s(colonne).split(QLatin1Char(' ')))
            EXPECT_TRUE(d().hasColumn(s(tabella), c)) << tabella << '.' << c.toStdString();
    }
    // The upgrade also fills rows of TB_TIPIDOC, not only its columns.
    EXPECT_EQ(valore(s("SELECT COD_SINT FROM TB_TIPIDOC WHERE CODICE = 90")).toString(), s("NDD"));
    EXPECT_EQ(valore(s("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 91")).toString(), s("TD06"));
}

TEST_P(Schema, TestataERigheConLeLoroPosizioni)
{
    // Account 50 is of kind "F", matching the "F" given to TIPO_RIGA further down.
    anagrafica(50, "F");
    documenti::TestataDocumento t;
    t.COD_TIPO = documenti::tipo::DDT;
    t.COD_ANAG = 50;
    t.COD_DITTA = 1;
    t.MOVIM_DATA = QDate(2024, 9, 20);
    // The callback gets the code just given to the header and returns the text stored as its
    // number. So the second header's number reads "N" followed by its own code.
    const int primo = documenti::inserisciTestata(d(), t, [](int c) { return s("N%1").arg(c); });
    const int secondo = documenti::inserisciTestata(d(), t, [](int c) { return s("N%1").arg(c); });
    EXPECT_GT(primo, 0);
    // Codes are handed out in sequence, one after the other.
    EXPECT_EQ(secondo, primo + 1);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {secondo}).toString(),
              s("N%1").arg(secondo));
    // The date is bound through bound::day, so both headers are found by their day on every
    // backend.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE MOVIM_DATA = ?"), {bound::day(QDate(2024, 9, 20))})
            .toInt(),
        2);

    // A document with no lines starts at position 1.
    EXPECT_EQ(documenti::prossimaPosizione(d(), primo), 1);
    documenti::RigaDocumento r;
    r.PEZZO = QStringLiteral("Pz.");
    r.COD_DOCUMENTO = primo;
    // A free line with an apostrophe in its description, so the text must reach the database
    // unaltered.
    r.COD_ARTICOLO = documenti::ARTICOLO_LIBERO;
    r.DESCRIZIONE = s("Riga libera con l'apostrofo");
    // "F" with this type and no return gives "C", the kind the count below looks for.
    r.TIPO = documenti::TIPO_RIGA(s("F"), t.COD_TIPO, false);
    r.QTA = 2;
    // The same record written twice gets positions 1 and then 2, so the position follows the lines
    // already stored.
    EXPECT_EQ(documenti::inserisciRiga(d(), r), 1);
    EXPECT_EQ(documenti::inserisciRiga(d(), r), 2);
    // Both lines are stored with ORDINE_1 at 0 and the description kept whole.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'C' AND ORDINE_1 = 0 "
                 "AND DESCRIZIONE = ?"),
               {primo, r.DESCRIZIONE})
            .toInt(),
        2);
}

// Lines written together end as the same lines written one by one: positions after the stored
// ones, a given position taken as is and the next ones after it, notes, more lines than one
// statement holds.
TEST_P(Schema, RigheInsiemeComeUnaAllaVolta)
{
    anagrafica(50, "F");
    documenti::TestataDocumento t;
    t.COD_TIPO = documenti::tipo::ORDINE;
    t.COD_ANAG = 50;
    t.COD_DITTA = 1;
    t.MOVIM_DATA = QDate(2024, 9, 20);
    // Two equal headers: one receives its lines one call at a time, the other all in one call, and
    // the results must match.
    const int unaAllaVolta = documenti::inserisciTestata(d(), t);
    const int insieme = documenti::inserisciTestata(d(), t);
    QVector<documenti::RigaDocumento> righe;
    for (int i = 0; i < 60; ++i) {
        documenti::RigaDocumento r;
        r.PEZZO = QStringLiteral("Pz.");
        r.COD_ARTICOLO = 100 + i;
        r.DESCRIZIONE = s("Libro %1 dell'editore").arg(i);
        r.PREZZO = 10.25 + i;
        r.QTA = 1 + i % 4;
        r.IVA = 4;
        r.COD_MONETA = 1;
        r.TIPO = QStringLiteral("O");
        // Zero leaves the position for the store to choose.
        r.ORDINE_2 = i == 7 ? 30 : 0;
        if (i % 9 == 0)
            r.NOTA = s("Nota %1").arg(i);
        righe << r;
    }
    // A copy of the first line, at position 0, is stored in both documents first. The batch must
    // therefore continue after a stored line, which takes position 1.
    documenti::RigaDocumento presente = righe.first();
    presente.ORDINE_2 = 0;
    for (int codice : {unaAllaVolta, insieme}) {
        presente.COD_DOCUMENTO = codice;
        documenti::inserisciRiga(d(), presente);
    }
    // Each line is taken by value, so righe keeps its unset document and positions for the batch
    // call.
    for (documenti::RigaDocumento r : std::as_const(righe)) {
        r.COD_DOCUMENTO = unaAllaVolta;
        documenti::inserisciRiga(d(), r);
    }
    // A copy is passed, because inserisciRighe writes the chosen positions and the document code
    // back into the caller's lines.
    QVector<documenti::RigaDocumento> scritte = righe;
    documenti::inserisciRighe(d(), insieme, scritte);

    const QVector<documenti::RigaDocumento> attese = documenti::leggiRighe(d(), unaAllaVolta);
    const QVector<documenti::RigaDocumento> lette = documenti::leggiRighe(d(), insieme);
    // That is 1 stored line plus the 60 written.
    ASSERT_EQ(attese.size(), 61);
    ASSERT_EQ(lette.size(), attese.size());
    for (int i = 0; i < attese.size(); ++i) {
        SCOPED_TRACE(i);
        // Every column is compared except COD_DOCUMENTO, which differs between the two documents
        // by design.
        for (const auto &c : documenti::colonneRiga())
            if (QLatin1String(c.nome) != QLatin1String("COD_DOCUMENTO"))
                EXPECT_EQ(c.valore(lette[i]), c.valore(attese[i])) << c.nome;
        EXPECT_EQ(lette[i].NOTA, attese[i].NOTA);
    }
    // The caller's lines know their positions: 2..8, the given 30, then 31 on.
    EXPECT_EQ(scritte[0].ORDINE_2, 2);
    // The asked position 30 is kept as given.
    EXPECT_EQ(scritte[7].ORDINE_2, 30);
    // The line after an asked position continues from it, at 31, not from 9.
    EXPECT_EQ(scritte[8].ORDINE_2, 31);
    EXPECT_EQ(scritte.last().ORDINE_2, 82);
    EXPECT_EQ(scritte.last().COD_DOCUMENTO, insieme);
    EXPECT_EQ(lette[10].NOTA, s("Nota 9"));
}

TEST_P(Schema, TitoloDalTipoNumeroEData)
{
    // Three types: one with a description, one with a NULL description and one with an empty
    // description.
    esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES (901, "
             "'Fattura', 0, 0), "
             "(902, NULL, 0, 0), (903, '', 0, 0)"));
    struct Caso {
        int tipo;
        const char *titolo;
    } casi[] = {{901, "Fattura, n° 12/A del 01/02/2024"},
                {902, "n° 12/A del 01/02/2024"},
                {903, "n° 12/A del 01/02/2024"},
                {904, "n° 12/A del 01/02/2024"}}; // a type no longer in the table
    for (const Caso &c : casi) {
        documenti::TestataDocumento t;
        t.COD_TIPO = c.tipo;
        t.MOVIM_NUM = s("12/A");
        t.MOVIM_DATA = QDate(2024, 2, 1);
        const int codice = documenti::inserisciTestata(d(), t);
        EXPECT_EQ(documenti::titoloDocumento(d(), codice), s(c.titolo)) << c.tipo;
    }
    // A document code that is not stored gives an empty title.
    EXPECT_EQ(documenti::titoloDocumento(d(), 999999), QString());
}

TEST_P(Schema, CodiceGiaPresoRiprovatoConIlSuccessivo)
{
    // The counter of TB_PROTOCOLLI lags behind a header another workstation wrote.
    OPZIONI_GENERALI.FIND_CODICE = 1;
    // The counter is set to 4, so the next code it offers is 5.
    esegui(s("DELETE FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_DOCUMENTI'"));
    esegui(s("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES ('TB_DOCUMENTI', 4)"));
    // Code 5 is already taken by a header written directly, so the counter's offer collides.
    documento(5, 3, 50, QDate(2024, 9, 1));
    documenti::TestataDocumento t;
    t.COD_TIPO = documenti::tipo::DDT;
    t.COD_ANAG = 50;
    t.MOVIM_DATA = QDate(2024, 9, 20);
    {
        db::Transaction arrivo(d());
        // Inside a transaction the taken code is skipped and the next one, 6, is used.
        EXPECT_EQ(documenti::inserisciTestata(d(), t), 6);
        arrivo.commit();
    }
    // Only the header written directly and the new one exist, so no duplicate or extra header was
    // left behind.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 2);
    // The global options are put back, so later tests do not see FIND_CODICE set.
    OPZIONI_GENERALI = Parametri_Generali();
}

// Each Schema test runs once for every available backend, named after that backend.
INSTANTIATE_TEST_SUITE_P(Backend, Schema, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

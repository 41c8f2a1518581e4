// Record loaders on every backend: cleared records for missing codes, full records with their
// related rows, the installation variants of the article, the letterhead query, the traces.

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_documents.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/loaders_lookups.h"

#include "support/service_override.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The time the clock is stopped at in SetUp, and the time log() passes to NOME_FILE_LOG, so the
// trace file every test writes has a name known in advance.
const QDateTime kOra(QDate(2024, 3, 7), QTime(10, 0));

// The rows these tests read, in the archive the upgrade leaves. The archive's initial rows are
// used as they are: the customer subcategory 200 "MULTIPLA", the volumes 0 to 34, the row 0
// "(Nessuno)" of the lookup tables.
const QStringList righe{
    s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')"),
    s("INSERT INTO TB_NAZIONI (CODICE, NAZIONE, SIGLA) VALUES (1, 'Italia', 'IT')"),
    s("DELETE FROM TB_PAGAMENTI"),
    s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, SP_INCASSO, RIBA, GG_SUCC) VALUES (4, "
      "'Rimessa diretta 30/60 giorni fine mese con spese d', 'FINE MESE', 2.5, "
      "1, 10)"),
    s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, SP_INCASSO, RIBA, GG_SUCC) VALUES (5, "
      "'Contanti', '', 0, 0, 0)"),
    s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (4, 30)"),
    s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (4, 60)"),
    s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, CONDIZ_PAGA, RAGSOC, RAGSOC2, FISC_VIA, "
      "FISC_NCIV, FISC_LOCALITA, CAP, FISC_PROV, MERCE_VIA, MERCE_LOCALITA, MERCE_PROV, COD_NAZIONE, SESSO, "
      "NATO_DATA, NATO_LUOGO, NOTE, COD_CENTROCOSTO, PERC_AGENTI, CODICE_WEB, SP_TRASPORTO, FATTURA_004R, "
      "RIF_LISTA, DATA_PRENOTAZIONE) VALUES (1, 'C', 200, 4, ' Libreria Rossi ', 'snc ', ' Via Roma ', "
      "' 12 ', 'MILANO', '20100', 'MI', 'Via Po', 'Torino - Italia ', 'TO', 1, 'F', '01/02/1990', 'Bra', "
      "'cliente storico', 'CENTRO-COS', 7.5, 55, 12.5, -1, 33, '2024-09-05 00:00:00')"),
    s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, SESSO, NATO_DATA, NATO_LUOGO, NOTE) "
      "VALUES (2, 'C', 'ROSSI', '', 'X', '01/02/1990', 'Bra', '')"),
    s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, SESSO, NATO_DATA) VALUES (3, 'C', "
      "'VERDI', 'ANNA', 'M', '31/02/1990')"),
    s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (3, 'Zanichelli', "
      "'2023-12-31')"),
    s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, DESCRIZIONE_FR) VALUES (1, 'Libri', 'Livres')"),
    s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (9, 'Matematica')"),
    s("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, SIMBOLO) VALUES (1, 'Euro', 'EUR')"),
    s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, SDI_NATURA) VALUES (5, ' IVA 22% ', 22, 'N')"),
    s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, SDI_NATURA) VALUES (3, 'Esente art. 22', 22, 'N4')"),
    s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, SDI_NATURA) VALUES (1, 'Editoria', 4, 'N2.1')"),
    s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, SDI_NATURA) VALUES (8, 'Ridotta', 5.5, '')"),
    s("INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA, UNITARIO, NUM_DECIMALI, DESCRIZIONE) VALUES (1, "
      "'PZ', 1, 0, 'Pezzi')"),
    s("INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA, UNITARIO, NUM_DECIMALI, DESCRIZIONE) VALUES (2, "
      "'CF', 0, 2, 'Confezioni')"),
    s("INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (4, 'Classici')"),
    s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, CATEGORIA, SUBCATEGORIA, "
      "COD_VALUTA, LINEA, COD_IVA, COD_UNITAMISURA, COD_VENDUNITAMISURA, COD_ACQIUNITAMISURA, PREZZO, PESO, "
      "L_ISBN, L_VOLUME, L_CODCOLLANA, PRESENZA_INTERNET, PRESENZA_ANTEPRIMA_WEB, UBICAZIONE_SCAFFALE, "
      "IVAINCLUSA, CODICE_ESTERNO, FL_SOCIAL, PREZZO_UK, COD_TAGLIA, COD_COLORE, DESCR_COMMERCIALE_01, "
      "QTA_CARTONE, PALLET_CARTONI_STRATO, PALLET_CARTONI_STRATI, PALLET_CODICE, PESO_COMPLESSIVO_IMBALLO, "
      "VITA_PRODOTTO, CODICE_CARTONE, CODICE_CARTONE_ACQ, ACQUISTO_QTA_IMBALLO) VALUES (10, 'AB1', "
      "'  Algebra 1  ', 3, 1, 9, 1, ' Bianchi ', 5, 1, 2, 2, 18.5, 800, '884412345', 2, 4, 2, 1, "
      "' SC12', -1, 77, 1, 16.9, 3, 4, ' Testo ', 12, 5, 4, 11, 2.5, '24 mesi', 13, 14, 6)"),
    s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, PESO) VALUES (11, 'Bancale', 20000)"),
    s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, FLAG_CONTABILIZZATO) VALUES (1, 'Fattura', "
      "'FT', 1)"),
    s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, FLAG_CONTABILIZZATO) VALUES (2, '', 'XX', 0)"),
    // Flags as an older program stored them (-1 for true), which the document store never writes.
    s("INSERT INTO TB_DOCUMENTI (CODICE, COD_DITTA, COD_TIPO, COD_VALUTA, COD_PAGAMENTO, COD_ANAG, "
      "MOVIM_NUM, "
      "MOVIM_DATA, MEZZO_VETTORE, MEZZO_CEDENTE, MEZZO_CESSIONARIO, SP_TRASPORTO_IVA, ORA) VALUES "
      "(100, 1, 1, 1, 4, 1, '12', '2024-02-01 00:00:00', -1, -1, -1, -1, 9)"),
    s("INSERT INTO TB_DOCUMENTI (CODICE, COD_DITTA, COD_TIPO, COD_VALUTA, COD_PAGAMENTO, COD_ANAG, "
      "MOVIM_NUM, "
      "MOVIM_DATA, MEZZO_VETTORE, MEZZO_CEDENTE, MEZZO_CESSIONARIO, SP_TRASPORTO_IVA, ORA) VALUES "
      "(101, 1, 2, 1, 5, 1, '12', '2024-02-01 00:00:00', 1, 0, 0, 0, 0)"),
    s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG, PROGRESSIVO_INVIO, "
      "ESIGIBILITAIVA, FORMATOTRASMISSIONE) VALUES (100, 1, 'CUP1', 'CIG1', 7, ' S ', 'FPA12')"),
    s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO) VALUES "
      "(1, 'CIG', 'CIG-A')"),
    s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO) VALUES "
      "(1, 'COD_PA_ACQUISTO', ' 42 ')"),
    s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO) VALUES "
      "(1, 'CIG', 'CIG-B')"),
    s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO) VALUES "
      "(1, 'ALTRO', 'x')"),
    s("INSERT INTO TB_SCHEDARIO (CODICE, COD_TIPO, COD_PAGAMENTO, COD_DOCUMENTO, ANAGRAFICA, NUM_MOVIMENTO, "
      "DATA_MOVIMENTO, TOTALE_IVA, DAREAVERE, ESPORTA_SDI) VALUES (50, 1, 4, 100, 1, '12', "
      "'2024-02-01 00:00:00', 4.4, 1, 2)"),
    s("INSERT INTO TB_SCHEDARIO (CODICE, COD_TIPO, COD_PAGAMENTO, COD_DOCUMENTO, ANAGRAFICA, NUM_MOVIMENTO, "
      "DATA_MOVIMENTO, TOTALE_IVA, DAREAVERE, ESPORTA_SDI) VALUES (51, 7, 0, 101, 1, '13', "
      "'2024-02-03 00:00:00', 0, 3, 0)"),
    s("INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, RAGSOC2, NUMERAZIONE, TEL, FAX, E_MAIL, FISC_VIA, "
      "FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, CF, LOGO, NTRIBUNALE, PIVA, SITO) VALUES (1, 1050, "
      "'Libreria Scolastica', 'di Bianchi', 'B', '011 1234', '', 'info@libreria.it', 'Via Garibaldi', '5', "
      "'10121', 'TORINO', 'TO', 'BNCLRA70A01L219X', '/loghi/logo.jpg', 'Trib. Torino 1234', '01234567890', "
      "'www.libreria.it')"),
    s("INSERT INTO TB_DITTA (CODICE, RAGSOC, TEL, FAX) VALUES (2, 'Seconda', '', '011 999')"),
    s("INSERT INTO TB_OPZIONI_SISTEMA (CODICE, WEB_ARCHIVIO, ATTIVAZIONE_CONTABILITA, FIND_CODICE, "
      "COD_LISTINO_DETTAGLIO, COD_VETTORE_DEFAULT) VALUES (0, 'Libri_Varia', 1, 1, 3, 8)"),
};

// Text longer than its column, which an archive of the older program may hold in SQLite (a
// server refuses it): the loaders cut it to the record's size.
const QStringList oltreLaColonna{
    s("UPDATE TB_PAGAMENTI SET PAGA_DESCR = 'Rimessa diretta 30/60 giorni fine mese con spese di "
      "incasso a carico del cliente' WHERE CODICE = 4"),
    s("UPDATE TB_ANAGRAFICA SET COD_CENTROCOSTO = 'CENTRO-COSTO-LUNGO' WHERE CODICE = 1"),
    s("UPDATE TB_MARCA SET DATA_UINVENTARIO = '2023-12-31 esteso' WHERE CODICE = 3"),
    s("UPDATE TB_ARTICOLO SET UBICAZIONE_SCAFFALE = ' SC1234567 ' WHERE CODICE = 10"),
};

// Columns of TB_ARTICOLO that only some installations' upgrade adds (sizes and colours, food
// articles), added as those upgrades add them.
const struct {
    // Column name, appended after "ALTER TABLE TB_ARTICOLO ADD COLUMN ".
    const char *colonna;
    // SQL type written after the column name in the same statement.
    const char *tipo;
} colonneInstallazioni[] = {
    {"COD_TAGLIA", "INTEGER"}, {"COD_COLORE", "INTEGER"}, {"DESCR_COMMERCIALE_01", "VARCHAR(80)"}};

// Each test gets its own copy of the upgraded archive for the backend it runs on, filled with the
// rows of righe, and the global settings it changes are put back afterwards.
class Loaders : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // The copy is taken before any setting is touched, so TearDown restores the values the
        // test started from.
        m_salvate = IMPOSTAZIONI;
        // Installation 0 leaves out the fields that only some installations read; the tests that
        // want them set ZUPCOD themselves.
        IMPOSTAZIONI.ZUPCOD = 0;
        IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 0;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
        // Traces go into the temporary directory, which is read back by log().
        IMPOSTAZIONI.SENTIERO_LOG = m_log.path();
        // SQLite maps to 0, ODBC to 1 and any other backend to 2.
        IMPOSTAZIONI.TIPO_DATABASE =
            GetParam() == db::Backend::SQLite ? 0 : (GetParam() == db::Backend::ODBC ? 1 : 2);
        // With the clock stopped, the trace file name built from the time is the one log() opens.
        testservizi::FERMA_OROLOGIO(kOra);
        // A fresh copy per test, so the drops and updates a test makes never reach the next one.
        t = testdb::UpgradedArchive::copyFor(GetParam());
        // Only a column the copy lacks is added, so a backend whose archive already has it does
        // not get it twice.
        for (const auto &c : colonneInstallazioni)
            if (!t->db().hasColumn(s("TB_ARTICOLO"), s(c.colonna)))
                t->db().exec(s("ALTER TABLE TB_ARTICOLO ADD COLUMN ") + s(c.colonna) + QLatin1Char(' ') +
                             s(c.tipo));
        // Called after the ALTERs and before the rows of righe, whose article row names the added
        // columns.
        t->db().invalidateStructure();
        for (const QString &istruzione : righe)
            t->db().exec(istruzione);
        // The other backends keep the values of righe, which is why some expectations differ by
        // backend, such as COD_CENTROCOSTO, DATA_UINVENTARIO and UBICAZIONE_SCAFFALE.
        if (GetParam() == db::Backend::SQLite)
            for (const QString &istruzione : oltreLaColonna)
                t->db().exec(istruzione);
    }
    // The value of a column of an archive's row, as stored.
    QString valore(const char *sql) { return t->db().scalar(s(sql)).toString(); }
    // The archive is released first, then the clock and the settings are restored in the reverse
    // order of SetUp.
    void TearDown() override
    {
        t.reset();
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTAZIONI = m_salvate;
    }
    // Returns the trace text, or an empty string when the file cannot be opened, so a trace that
    // was never written and an empty one look the same.
    static QString log(const QString &estensione)
    {
        QFile f(NOME_FILE_LOG(estensione, kOra));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Archive copy for the backend of the current parameter, released in TearDown.
    std::unique_ptr<testdb::TestDatabase> t;

  private:
    // Settings as they were when SetUp began.
    ZUP_Setting m_salvate;
    // Holds the trace files; QTemporaryDir removes the directory when the fixture is destroyed.
    QTemporaryDir m_log;
};

} // namespace

TEST_P(Loaders, MissingCodesGiveClearedRecords)
{
    // Old content is placed in the record first to show that the loader clears it rather than
    // leaving it.
    SCH_ANAGRAFICA a;
    a.RAGSOC = s("vecchio");
    a.PAGAMENTI.GIORNI.append({1, 1});
    // None of the rows of righe has code 999.
    CARICA_ANAGRAFICA_DA_DATABASE(999, true, a);
    EXPECT_EQ(a.CODICE, 0);
    EXPECT_TRUE(a.RAGSOC.isEmpty());
    EXPECT_TRUE(a.PAGAMENTI.GIORNI.isEmpty());

    SCH_ARTICOLO art;
    art.DESCRIZIONE = s("vecchio");
    CARICA_ARTICOLO_DA_DATABASE(999, true, art);
    EXPECT_EQ(art.CODICE, 0);
    EXPECT_TRUE(art.DESCRIZIONE.isEmpty());

    SCH_SCHEDARIO sc;
    CARICA_SCHEDARIO_DA_DATABASE(999, true, sc);
    EXPECT_EQ(sc.CODICE, 0);

    // Category and subcategory keep the code that was asked for (77, 78), while unit of measure
    // and document type come back with code 0.
    RECORD_CATEGORIA cat;
    cat.DESCRIZIONE = s("vecchio");
    CARICA_RECORD_CATEGORIA_DA_DATABASE(77, cat);
    EXPECT_EQ(cat.CODICE, 77);
    EXPECT_TRUE(cat.DESCRIZIONE.isEmpty());
    RECORD_SUBCATEGORIA sub;
    CARICA_RECORD_SUBCATEGORIA_DA_DATABASE(78, sub);
    EXPECT_EQ(sub.CODICE, 78);
    RECORD_UNITAMISURA um;
    CARICA_RECORD_UNITAMISURA_DA_DATABASE(79, um);
    EXPECT_EQ(um.CODICE, 0);
    RECORD_TIPO_DOCUMENTO tipo;
    CARICA_RECORD_TIPIDOC_DA_DATABASE(80, tipo);
    EXPECT_EQ(tipo.CODICE, 0);
    // The cleared document type holds -1 here, not 0.
    EXPECT_EQ(tipo.FLAG_CONTABILIZZATO, -1);
    RECORD_MARCA marca;
    CARICA_RECORD_MARCA_DA_DATABASE(81, marca);
    EXPECT_FALSE(marca.TROVATA);
    RECORD_PAGAMENTI pag;
    // Code 5 exists; only payment 4 has rows in TB_PAGAGIORNI.
    CARICA_RECORD_PAGAMENTI_DA_DATABASE(5, pag);
    EXPECT_EQ(pag.PAGA_DESCR, s("Contanti"));
    EXPECT_TRUE(pag.GIORNI.isEmpty()); // a term without instalments
    RECORD_PA pa;
    CARICA_RECORD_PA_DA_DATABASE(999, true, pa);
    EXPECT_EQ(pa.COD_ANAGRAFICA, 0);

    // Company 9 is not in TB_DITTA, yet the record keeps code 9 and country "IT"; the single blank
    // of NOMINATIVO matches the blank that joins the two name parts, as in account 2's "ROSSI ".
    SCH_ANAGRAFICA ditta;
    CARICA_DITTA_DA_DATABASE(9, ditta);
    EXPECT_EQ(ditta.CODICE, 9);
    EXPECT_EQ(ditta.PIVA_NAZIONE, s("IT"));
    EXPECT_EQ(ditta.NOMINATIVO, s(" "));
    EXPECT_TRUE(ditta.FISC_LOCALITA_RIGA.isEmpty());

    // A table that does not exist is a failed query: the same cleared record.
    t->db().exec(s("DROP TABLE TB_MONETE"));
    // A symbol is set first so the test shows the failed query clears it.
    RECORD_VALUTA valuta;
    valuta.SIMBOLO = s("X");
    CARICA_RECORD_VALUTA_DA_DATABASE(1, valuta);
    EXPECT_EQ(valuta.CODICE, 0);
    EXPECT_TRUE(valuta.SIMBOLO.isEmpty());
}

TEST_P(Loaders, AccountWithItsRelatedRows)
{
    SCH_ANAGRAFICA a;
    CARICA_ANAGRAFICA_DA_DATABASE(1, true, a);
    EXPECT_EQ(a.CODICE, 1);
    // ' Libreria Rossi ' and 'snc ' are trimmed and joined with a blank.
    EXPECT_EQ(a.NOMINATIVO, s("Libreria Rossi snc"));
    // ' Via Roma ' and ' 12 ' are trimmed and joined by " n° ".
    EXPECT_EQ(a.FISC_INDIRIZZO_RIGA, s("Via Roma n° 12"));
    EXPECT_EQ(a.FISC_LOCALITA_RIGA, s("20100 - MILANO (MI)"));
    // From 'Torino - Italia ' only the text before " - " is kept.
    EXPECT_EQ(a.MERCE_LOCALITA, s("Torino"));
    EXPECT_EQ(a.MERCE_LOCALITA_RIGA, s("Torino (TO)"));
    EXPECT_EQ(a.SESSO, s("F"));
    EXPECT_EQ(a.NATO_DATA, s("01/02/1990"));
    EXPECT_EQ(a.NATO_LUOGO, s("Bra"));
    EXPECT_TRUE(a.HA_NOTE);
    // Stored as -1 and read as true.
    EXPECT_TRUE(a.FATTURA_004R);
    // On SQLite the stored 'CENTRO-COSTO-LUNGO' is cut to its first 10 characters; the servers
    // hold 'CENTRO-COS' itself.
    EXPECT_EQ(a.COD_CENTROCOSTO, s("CENTRO-COS"));
    EXPECT_DOUBLE_EQ(a.PERC_AGENTI, 7.5);
    // The row holds 55 and 12.5, but ZUPCOD is 0 here.
    EXPECT_EQ(a.CODICE_WEB, 0);   // installation 1068 only
    EXPECT_EQ(a.SP_TRASPORTO, 0); // installation 1118 only
    EXPECT_EQ(a.RIF_LISTA, 33);
    EXPECT_EQ(a.DATA_PRENOTAZIONE, QDateTime(QDate(2024, 9, 5), QTime(0, 0)));
    EXPECT_EQ(a.DESCR_TIPO, s("Clienti"));
    // Subcategory 200 comes from the archive's initial rows, not from righe.
    EXPECT_EQ(a.SUBCATEGCLI.DESCR_SUBCATCLI, s("MULTIPLA"));
    EXPECT_EQ(a.NAZIONE, s("Italia"));
    EXPECT_EQ(a.SIGLA, s("IT"));
    // The text in righe is exactly 50 characters; on SQLite the longer text of oltreLaColonna is
    // cut back to the same 50.
    EXPECT_EQ(a.PAGAMENTI.PAGA_DESCR.size(), 50);
    EXPECT_EQ(a.PAGAMENTI.TIPOSCADENZA, s("FINE MESE"));
    EXPECT_TRUE(a.PAGAMENTI.RIBA);
    // ASSERT stops the test before GIORNI[1] is read from a shorter list; the two rows hold 30 and
    // 60.
    ASSERT_EQ(a.PAGAMENTI.GIORNI.size(), 2);
    EXPECT_EQ(a.PAGAMENTI.GIORNI[1].GIORNI, 60);

    // Without the flag only the codes of the related rows.
    CARICA_ANAGRAFICA_DA_DATABASE(1, false, a);
    EXPECT_TRUE(a.DESCR_TIPO.isEmpty());
    EXPECT_EQ(a.PAGAMENTI.CODICE, 4);
    EXPECT_TRUE(a.PAGAMENTI.GIORNI.isEmpty());
    EXPECT_EQ(a.SUBCATEGCLI.CODICE, 200);
    EXPECT_TRUE(a.NAZIONE.isEmpty());

    // Under the matching installation the same row now yields the values that stayed 0 above.
    IMPOSTAZIONI.ZUPCOD = 1068;
    CARICA_ANAGRAFICA_DA_DATABASE(1, false, a);
    EXPECT_EQ(a.CODICE_WEB, 55);
    IMPOSTAZIONI.ZUPCOD = 1118;
    CARICA_ANAGRAFICA_DA_DATABASE(1, false, a);
    EXPECT_DOUBLE_EQ(a.SP_TRASPORTO, 12.5);

    // A display name keeps its blank; birth data only with a known sex and a readable date.
    CARICA_ANAGRAFICA_DA_DATABASE(2, false, a);
    EXPECT_EQ(a.NOMINATIVO, s("ROSSI "));
    EXPECT_TRUE(a.SESSO.isEmpty());
    EXPECT_TRUE(a.NATO_DATA.isEmpty());
    EXPECT_FALSE(a.HA_NOTE);
    // Account 3 has sex 'M', but 31/02/1990 is not a real date, so only the date stays empty.
    CARICA_ANAGRAFICA_DA_DATABASE(3, false, a);
    EXPECT_EQ(a.SESSO, s("M"));
    EXPECT_TRUE(a.NATO_DATA.isEmpty());
}

TEST_P(Loaders, ArticleWithItsRelatedRows)
{
    SCH_ARTICOLO a;
    CARICA_ARTICOLO_DA_DATABASE(10, true, a);
    // '  Algebra 1  ' trimmed; LINEA and the VAT description are trimmed the same way.
    EXPECT_EQ(a.DESCRIZIONE, s("Algebra 1"));
    EXPECT_EQ(a.LINEA, s("Bianchi"));
    EXPECT_EQ(a.MARCA.DESCRIZIONE, s("Zanichelli"));
    EXPECT_TRUE(a.MARCA.TROVATA);
    // On SQLite '2023-12-31 esteso' is cut back to its first 10 characters.
    EXPECT_EQ(a.MARCA.DATA_UINVENTARIO, s("2023-12-31"));
    EXPECT_EQ(a.CATEGORIA.DESCRIZIONE, s("Libri"));
    EXPECT_TRUE(a.CATEGORIA.DESCRIZIONE_FR.isEmpty()); // installation 1061 only
    EXPECT_EQ(a.SUBCATEGORIA.DESCRSUBCAT, s("Matematica"));
    EXPECT_EQ(a.VALUTA.SIMBOLO, s("EUR"));
    EXPECT_DOUBLE_EQ(a.IVA_VALORE, 22);
    EXPECT_EQ(a.IVA_DESCRIZIONE, s("IVA 22%"));
    // Three units are read: COD_UNITAMISURA 1 gives PZ and unitario, COD_VENDUNITAMISURA 2 gives
    // Confezioni with 2 decimals, and COD_ACQIUNITAMISURA 2 gives the purchase sign CF.
    EXPECT_EQ(a.UM_SIGLA, s("PZ"));
    EXPECT_TRUE(a.UM_UNITARIO);
    EXPECT_EQ(a.UM_VENDITA_DESCRIZIONE, s("Confezioni"));
    EXPECT_EQ(a.UM_VENDITA_DECIMALI, 2);
    EXPECT_EQ(a.UM_ACQUISTO_SIGLA, s("CF"));
    EXPECT_EQ(a.COLLANA, s("Classici"));
    // The value is checked to be non-empty first, so the next check cannot pass by comparing two
    // empty strings.
    const QString volume = valore("SELECT VOLUME FROM TB_VOLUMI WHERE CODICE = 2"); // an initial row
    EXPECT_FALSE(volume.isEmpty());
    EXPECT_EQ(a.VOLUME, volume);
    EXPECT_EQ(a.L_ISBN, s("884412345"));
    EXPECT_FALSE(a.PRESENZA_INTERNET); // stored as 2
    // Stored as 1 and read as true; 2 gives false above and -1 gives true below.
    EXPECT_TRUE(a.PRESENZA_ANTEPRIMA_WEB);
    EXPECT_TRUE(a.IVAINCLUSA); // a Jet True (-1)
    // Six characters at most of the longer text SQLite holds; the server's five as they are.
    EXPECT_EQ(a.UBICAZIONE_SCAFFALE, GetParam() == db::Backend::SQLite ? s("SC1234") : s("SC12"));
    // CODICE_ESTERNO is read under ZUPCOD 0 as well.
    EXPECT_EQ(a.CODICE_ESTERNO, 77);

    CARICA_ARTICOLO_DA_DATABASE(10, false, a);
    EXPECT_EQ(a.MARCA.CODICE, 3);
    EXPECT_TRUE(a.MARCA.DESCRIZIONE.isEmpty());
    EXPECT_EQ(a.CATEGORIA.CODICE, 1);
    EXPECT_TRUE(a.COLLANA.isEmpty());
    // The rate comes from the related VAT row, so without the flag it stays 0.
    EXPECT_EQ(a.IVA_VALORE, 0);
}

TEST_P(Loaders, ArticleFieldsOfTheInstallations)
{
    // One installation per row, with the values the article row 10 should give under it; a zero or
    // an empty string means the field is not read.
    const struct Caso {
        int installazione;
        int flSocial, taglia, cartone, cartoniPallet, codiceCartoneAcq;
        double pesoPallet;
        const char *descrizione01, *vita;
    } casi[] = {
        {0, 0, 0, 0, 0, 0, 0, "", ""},
        {1012, 0, 0, 12, 20, 0, 20 * 2.5 + 20, "Testo", "24 mesi"},
        {1058, 0, 0, 12, 20, 0, 20 * 2.5 + 20, "Testo", "24 mesi"},
        {1061, 1, 3, 0, 0, 0, 0, "", ""},
        {1084, 0, 3, 0, 0, 0, 0, "", ""},
        {1111, 0, 0, 0, 0, 0, 0, "", "24 mesi"},
        {1118, 0, 0, 12, 0, 14, 0, "Testo", "24 mesi"},
        {1131, 0, 0, 12, 0, 0, 0, "", ""},
    };
    // A new record for each installation, so no value is carried over from the previous case.
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(10, true, a);
        EXPECT_EQ(a.FL_SOCIAL, c.flSocial) << c.installazione;
        EXPECT_EQ(a.COD_TAGLIA, c.taglia) << c.installazione;
        EXPECT_EQ(a.QTA_CARTONE, c.cartone) << c.installazione;
        EXPECT_EQ(a.CARTONI_PALLET, c.cartoniPallet) << c.installazione;
        EXPECT_EQ(a.CODICE_CARTONE_ACQ, c.codiceCartoneAcq) << c.installazione;
        EXPECT_DOUBLE_EQ(a.PESO_PALLET, c.pesoPallet) << c.installazione;
        EXPECT_EQ(a.DESCR_COMMERCIALE_01, s(c.descrizione01)) << c.installazione;
        EXPECT_EQ(a.VITA_PRODOTTO, s(c.vita)) << c.installazione;
        // The same under every installation.
        EXPECT_EQ(a.CODICE_ESTERNO, 77) << c.installazione;
    }
    // 1061 also reads PREZZO_UK and the French category description.
    IMPOSTAZIONI.ZUPCOD = 1061;
    SCH_ARTICOLO a;
    CARICA_ARTICOLO_DA_DATABASE(10, true, a);
    EXPECT_DOUBLE_EQ(a.PREZZO_UK, 16.9);
    EXPECT_EQ(a.CATEGORIA.DESCRIZIONE_FR, s("Livres"));
    IMPOSTAZIONI.ZUPCOD = 1012;
    CARICA_ARTICOLO_DA_DATABASE(10, false, a);
    EXPECT_EQ(a.PESO_PALLET, 0); // only with the related rows
}

TEST_P(Loaders, TracesForAdminOnly)
{
    SCH_ARTICOLO a;
    // With the user "mario" the loader writes no .adm trace.
    CARICA_ARTICOLO_DA_DATABASE(0, true, a);
    EXPECT_TRUE(log(s(".adm")).isEmpty());

    // Only this user name turns the traces on.
    IMPOSTAZIONI.UTENTE_CORRENTE = s("Admin");
    CARICA_ARTICOLO_DA_DATABASE(0, true, a);
    EXPECT_EQ(a.CODICE, 0);
    RECORD_TIPO_DOCUMENTO tipo;
    CARICA_RECORD_TIPIDOC_DA_DATABASE(1, tipo);
    RECORD_IVA iva;
    CARICA_RECORD_IVA_DA_DATABASE(42, 0, iva);
    // Read after all three calls; each call appends a line with the loader's name, the code of the
    // record it ended with and a description, ended by CR LF.
    const QString traccia = log(s(".adm"));
    EXPECT_TRUE(traccia.contains(s(" [U_COMUNE_02].CARICA_ARTICOLO_DA_DATABASE 0 :\r\n")))
        << traccia.toStdString();
    EXPECT_TRUE(traccia.contains(s(" [U_COMUNE_02].CARICA_RECORD_TIPIDOC_DA_DATABASE 1 :Fattura\r\n")));
    // Code 42 does not exist, so the line shows the cleared record's code 0 and no description.
    EXPECT_TRUE(traccia.contains(s(" [U_COMUNE_02].CARICA_RECORD_IVA_DA_DATABASE 0 :\r\n")));
}

TEST_P(Loaders, VatRowByCodeRateOrFirst)
{
    // Neither a code nor a rate: the first row in code order, the archive's initial row 0.
    const int primo = valore("SELECT MIN(CODICE) FROM TB_IVA").toInt();
    const int nessuna = -1; // a cleared record
    const struct {
        int codice;
        double aliquota;
        int atteso;
    } casi[] = {{5, 0, 5},
                {0, 22, 3},
                {0, 5.5, 8},
                {0, 0, primo},
                {0, 10, nessuna},
                {99, 22, nessuna},
                // computed rates find the row stored with four decimals, and only that one
                {0, 0.1 * 3 * 220 / 3, 3},
                {0, 22.000000000000004, 3},
                {0, 5.499999999999999, 8},
                {0, 22.0001, nessuna},
                {0, 21.9999, nessuna}};
    for (const auto &c : casi) {
        RECORD_IVA iva;
        CARICA_RECORD_IVA_DA_DATABASE(c.codice, c.aliquota, iva);
        // std::max turns the marker -1 into the cleared record's code 0.
        EXPECT_EQ(iva.CODICE, std::max(c.atteso, 0)) << c.codice << " " << c.aliquota;
        // Every row these cases can find has a description, so an empty one marks the cleared
        // record.
        EXPECT_EQ(iva.DESCRIZIONE.isEmpty(), c.atteso == nessuna) << c.codice << " " << c.aliquota;
    }
    RECORD_IVA iva;
    CARICA_RECORD_IVA_DA_DATABASE(1, 0, iva);
    // The whole nature: "N2" alone is a generic nature the exchange system refuses.
    EXPECT_EQ(iva.SDI_NATURA, s("N2.1"));
}

TEST_P(Loaders, AccountCards)
{
    SCH_SCHEDARIO sc;
    CARICA_SCHEDARIO_DA_DATABASE(50, true, sc);
    // Card 50 has type code 1, whose description is 'Fattura', followed by number 12 and the date
    // in day/month/year order.
    EXPECT_EQ(sc.TITOLO, s("Fattura, n° 12 del 01/02/2024"));
    // ' S ' from the TB_DOCUMENTI_ORDINI row of document 100, trimmed.
    EXPECT_EQ(sc.ESIGIBILITAIVA, s("S"));
    // The two instalments of payment 4, the card's COD_PAGAMENTO.
    EXPECT_EQ(sc.PAGAMENTI.GIORNI.size(), 2);
    EXPECT_DOUBLE_EQ(sc.TOTALE_IVA, 4.4);
    EXPECT_EQ(sc.ESPORTA_SDI, 2);
    CARICA_SCHEDARIO_DA_DATABASE(51, true, sc);
    // Card 51 has type 7, which has no description, so the title starts at the number and has no
    // comma.
    EXPECT_EQ(sc.TITOLO, s("n° 13 del 03/02/2024"));
    // Document 101 has no row in TB_DOCUMENTI_ORDINI.
    EXPECT_TRUE(sc.ESIGIBILITAIVA.isEmpty());
    EXPECT_EQ(sc.DAREAVERE, 3);
}

TEST_P(Loaders, PublicAdministrationDataOfAnAccount)
{
    RECORD_PA pa;
    CARICA_RECORD_PA_DA_DATABASE(1, true, pa);
    EXPECT_EQ(pa.COD_ANAGRAFICA, 1);
    EXPECT_EQ(pa.CIG, s("CIG-B")); // later rows overwrite earlier ones
    // From the ' 42 ' stored in COD_PA_ACQUISTO.
    EXPECT_EQ(pa.COD_DOCUMENTO, 42);
    // The 'CUP1' of document 100's row in TB_DOCUMENTI_ORDINI does not reach this record.
    EXPECT_TRUE(pa.CUP.isEmpty());
}

TEST_P(Loaders, CompanyAndSystemOptions)
{
    SCH_ANAGRAFICA ditta;
    CARICA_DITTA_DA_DATABASE(1, ditta);
    EXPECT_EQ(ditta.CODICE, 1);
    // The ZUPCOD column 1050, read as text.
    EXPECT_EQ(ditta.COD_INTERNO, s("1050"));
    EXPECT_EQ(ditta.NOMINATIVO, s("Libreria Scolastica di Bianchi"));
    EXPECT_EQ(ditta.FISC_INDIRIZZO_RIGA, s("Via Garibaldi n° 5"));
    EXPECT_EQ(ditta.FISC_LOCALITA_RIGA, s("10121 - TORINO (TO)"));
    EXPECT_EQ(ditta.PIVA, s("01234567890"));
    EXPECT_EQ(ditta.PIVA_NAZIONE, s("IT"));

    Parametri_Generali opzioni;
    CARICA_OPZIONI_GENERALI(0, opzioni);
    EXPECT_EQ(opzioni.WEB_ARCHIVIO, s("Libri_Varia"));
    EXPECT_EQ(opzioni.ATTIVAZIONE_CONTABILITA, 1);
    EXPECT_EQ(opzioni.FIND_CODICE, 1);
    EXPECT_EQ(opzioni.COD_LISTINO_DETTAGLIO, 3);
    EXPECT_EQ(opzioni.COD_VETTORE_DEFAULT, 8);
    // No options row has code 5, so the record is cleared.
    CARICA_OPZIONI_GENERALI(5, opzioni);
    EXPECT_EQ(opzioni.FIND_CODICE, 0);
    EXPECT_TRUE(opzioni.WEB_ARCHIVIO.isEmpty());
}

TEST_P(Loaders, LetterheadIsTheSameOnEveryBackend)
{
    db::Query q;
    ASSERT_TRUE(APRI_QUERY_DITTA(q, 1));
    const QList<QPair<const char *, const char *>> attesi{
        {"RAGSOC", "Libreria Scolastica"},
        {"NUMERAZIONE", "B"},
        {"LOGO", "/loghi/logo.jpg"},
        {"FINDIRIZZO", "Via Garibaldi 5"},
        {"FISC_02", "10121 TORINO (TO)"},
        {"S_TEL", "Tel : 011 1234"},
        {"S_FAX", ""},
        {"S_TFX", "Tel. e Fax. : 011 1234"},
        {"EMAIL", " @e-mail : info@libreria.it"},
        {"P_PIVA", "P.IVA : 01234567890"},
        {"P_CF", ""},
        {"NTRIBUNALE", "Trib. Torino 1234"},
        {"FINDIRIZZO_RIGA", "Via Garibaldi 5 - 10121 TORINO (TO)"},
        {"RAGSOC_COMPLETA", "Libreria Scolastica di Bianchi"},
        {"HTTP_SITO", "www.libreria.it"},
    };
    for (const auto &[campo, valore] : attesi)
        EXPECT_EQ(q.FieldByName(s(campo)).AsString(), s(valore)) << campo;
    // Field lookup ignores case.
    EXPECT_EQ(q.FieldByName(s("Logo")).AsString(), s("/loghi/logo.jpg"));

    // A company switch reopens the same query.
    IMPOSTAZIONI.ZUPCOD = 1076;
    ASSERT_TRUE(APRI_QUERY_DITTA(q, 2));
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(s("S_TFX")).AsString(), s("Tel. - Fax 011 999"));
    EXPECT_EQ(q.FieldByName(s("S_TEL")).AsString(), s(""));
    // Company 2 has no PIVA, so only the label is left.
    EXPECT_EQ(q.FieldByName(s("P_PIVA")).AsString(), s("Partita IVA "));
    // Unlike NOMINATIVO, no trailing blank is left when the second part is empty.
    EXPECT_EQ(q.FieldByName(s("RAGSOC_COMPLETA")).AsString(), s("Seconda"));
    // Reopening does not add a second S_TFX field.
    EXPECT_EQ(q.FieldNames().count(s("S_TFX")), 1);
    ASSERT_TRUE(APRI_QUERY_DITTA(q, 1));
    // Under 1076 the tax code is shown with its label, whereas under installation 0 it is empty.
    EXPECT_EQ(q.FieldByName(s("P_CF")).AsString(), s("Cod. Fisc. BNCLRA70A01L219X"));

    ASSERT_TRUE(APRI_QUERY_DITTA(q, 5));
    // A missing company opens an empty query and still returns true.
    EXPECT_TRUE(q.IsEmpty());
    t->db().exec(s("DROP TABLE TB_DITTA"));
    // A failed query throws DbError rather than returning false.
    EXPECT_THROW(APRI_QUERY_DITTA(q, 1), db::DbError);
}

// One run of every test for each backend testdb reports available, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, Loaders, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

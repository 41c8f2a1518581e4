// The ledger of an account: its totals against a hand computation, the delivery notes of
// "Solo Fatture", an advance's reference, the captions of a supplier; the print's rows, due
// dates and summary; labels, export program and arrival text.

#include "accounts/ledger.h"
#include "accounts/ledger_fixture.h"

#include "core/base/date_record.h"
#include "core/records/loaders_accounts.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

namespace
{

using namespace soldi;
using schedario::Schedario;

TEST_P(Schedario, TotaliDiUnAnnoDelClienteComeACalcolarli)
{
    annoCliente();
    const QDate dal(2025, 1, 1), al(2025, 12, 31);
    // Each case gives the row count and the totals; I3 is checked as I1 + I2.
    const struct {
        bool soloFatture;
        int righe;
        double i1, i2, i4, i5;
    } casi[] = {
        // 100 + 200 − 50 − 40; VAT 22 + 44 − 11; to collect 224 (withholding off) − 61; paid 122 − 40
        {true, 6, 210, 55, 163, 82},
        // the delivery note adds 10 + 2.2, unpaid
        {false, 7, 220, 57.2, 175.2, 82},
    };
    for (const auto &c : casi) {
        const SCHEDARIO_ANAGRAFICA s = CALCOLA_SCHEDARIO(cliente(), dal, al, c.soloFatture);
        EXPECT_EQ(s.righe.size(), c.righe) << c.soloFatture;
        EXPECT_NEAR(s.I1, c.i1, 1e-9) << c.soloFatture;
        EXPECT_NEAR(s.I2, c.i2, 1e-9) << c.soloFatture;
        EXPECT_NEAR(s.I3, c.i1 + c.i2, 1e-9) << c.soloFatture;
        EXPECT_NEAR(s.I4, c.i4, 1e-9) << c.soloFatture;
        EXPECT_NEAR(s.I5, c.i5, 1e-9) << c.soloFatture;
        // A customer gets labels but no total caption.
        ASSERT_TRUE(s.etichette);
        EXPECT_EQ(s.etichette->daIncassare, testtext::s("da incassare :"));
        EXPECT_FALSE(s.etichette->totale);
    }
    // The print always takes every card of the range, whatever "Solo Fatture" said.
    EXPECT_EQ(FILTRO_SCHEDARIO.anagrafica, 1);
    EXPECT_EQ(FILTRO_SCHEDARIO.ditta, 1);
    EXPECT_EQ(FILTRO_SCHEDARIO.dal, dal);
    EXPECT_EQ(FILTRO_SCHEDARIO.al, al);

    const SCHEDARIO_ANAGRAFICA s = CALCOLA_SCHEDARIO(cliente(), dal, al, true);
    // Row 1 is invoice 2: 244 − 20 = 224.
    EXPECT_EQ(s.righe.at(1).TOT_FATTURA, testtext::s("224,00")); // withholding less
    EXPECT_EQ(s.righe.at(1).TIPO_DOC, testtext::s("Fattura n°"));
    // An advance names the invoice its entry paid.
    EXPECT_TRUE(s.righe.at(3).acconto());
    // Advance 4 was paid by entry 30, which also paid invoice 2's first instalment, so invoice 2's
    // description is appended.
    EXPECT_EQ(s.righe.at(3).St_Descrizione, testtext::s("Acconto n° 4, rif. Fattura n° 2 del 01/04/2025"));
    EXPECT_EQ(s.righe.at(0).St_Descrizione, testtext::s("Fattura n° 1"));

    // A range without cards.
    EXPECT_TRUE(CALCOLA_SCHEDARIO(cliente(), QDate(2030, 1, 1), QDate(2030, 12, 31), true).righe.isEmpty());
}

TEST_P(Schedario, OgniAccontoNominaLaPrimaSchedaPagataDallaSuaRegistrazione)
{
    // Each invoice is 100 on side 1. Each advance is 10 on side 3, dated 1 June, linked to a
    // cash-book entry.
    const auto fattura = [&](int codice, int anagrafica) {
        scheda({.codice = codice,
                .anagrafica = anagrafica,
                .imponibile = 100,
                .descrizione = s("Fattura n° %1").arg(codice)});
    };
    const auto acconto = [&](int codice, int primaNota) {
        scheda({.codice = codice,
                .dareAvere = 3,
                .imponibile = 10,
                .descrizione = s("Acconto n° %1").arg(codice),
                .data = QDate(2025, 6, 1),
                .acconto = 1,
                .primaNota = primaNota});
    };
    fattura(11, 1);
    fattura(12, 1);
    // Card 13 belongs to account 2, so it has no row here, yet the lookup by entry still finds it.
    fattura(13, 2); // another account's card is named too
    acconto(20, 40);
    acconto(21, 41);
    acconto(22, 42);
    acconto(23, 40); // the same entry as 20
    // entry 40 paid card 12 and, later in the list, card 11: the lower card is named
    scadenza(12, 1, QDate(2025, 4, 1), 50, true, 40);
    scadenza(11, 2, QDate(2025, 5, 1), 50, true, 40);
    // entry 41 is on the advance's own due date and on card 13
    scadenza(21, 1, QDate(2025, 6, 1), 10, true, 41);
    scadenza(13, 1, QDate(2025, 6, 1), 10, true, 41);
    // entry 42 paid nothing
    const SCHEDARIO_ANAGRAFICA l = CALCOLA_SCHEDARIO(cliente(), QDate(2025, 1, 1), QDate(2025, 12, 31), true);
    QHash<int, QString> descrizioni;
    for (const RIGA_SCHEDARIO &r : l.righe)
        descrizioni.insert(r.CODICE, r.St_Descrizione);
    EXPECT_EQ(descrizioni.value(11), s("Fattura n° 11"));
    EXPECT_EQ(descrizioni.value(20), s("Acconto n° 20, rif. Fattura n° 11"));
    EXPECT_EQ(descrizioni.value(21), s("Acconto n° 21, rif. Fattura n° 13"));
    EXPECT_EQ(descrizioni.value(22), s("Acconto n° 22"));
    // Advance 23 shares entry 40 with advance 20, so it gets the same reference.
    EXPECT_EQ(descrizioni.value(23), s("Acconto n° 23, rif. Fattura n° 11"));
}

TEST_P(Schedario, LeDidascalieDelFornitoreSeguonoIlSegno)
{
    // A side-3 card for supplier account 50 turns the captions into "da pagare" and "pagato", with
    // the total captioned "Totale".
    scheda({.codice = 1,
            .anagrafica = 50,
            .dareAvere = 3,
            .imponibile = 100,
            .iva = 4,
            .descrizione = s("Fattura")});
    SCHEDARIO_ANAGRAFICA f = CALCOLA_SCHEDARIO(cliente(50), QDate(2025, 1, 1), QDate(2025, 12, 31), true);
    ASSERT_TRUE(f.etichette);
    EXPECT_EQ(f.etichette->daIncassare, s("da pagare :"));
    EXPECT_EQ(f.etichette->incassato, s("pagato :"));
    EXPECT_EQ(f.etichette->totale.value_or(QString()), s("Totale"));
    // 104 = 100 + 4 on side 1 balances the side-3 card above.
    scheda({.codice = 2,
            .anagrafica = 50,
            .dareAvere = 1,
            .imponibile = 104,
            .descrizione = s("Nota di credito")});
    f = CALCOLA_SCHEDARIO(cliente(50), QDate(2025, 1, 1), QDate(2025, 12, 31), true);
    EXPECT_EQ(f.etichette->totale.value_or(QString()), s("Tot. dare")); // zero
}

TEST_P(Schedario, LaStampaHaOgniSchedaConLeSueScadenzeEIlRiepilogo)
{
    annoCliente();
    // Called only to set FILTRO_SCHEDARIO, which the print then reads.
    CALCOLA_SCHEDARIO(cliente(), QDate(2025, 1, 1), QDate(2025, 12, 31), true);
    const STAMPA_SCHEDARIO st = RIGHE_STAMPA_SCHEDARIO(FILTRO_SCHEDARIO);
    // cards 1 to 7 (the delivery note too), invoice 2 once per due date
    QList<int> schede;
    for (const auto &r : st.righe)
        schede << r.CODICE;
    // Cards 8 and 9 are outside the filter, and invoice 2 gives one row per instalment.
    EXPECT_EQ(schede, (QList<int>{1, 2, 2, 2, 3, 4, 5, 6, 7}));
    const RIGA_STAMPA_SCHEDARIO &senza = st.righe.at(0);
    EXPECT_FALSE(senza.conScadenza);
    // Row 0 is card 1, which has no instalments: 100 + 22 on the avere side.
    EXPECT_EQ(senza.STAVERE, testtext::s("122,00"));
    EXPECT_EQ(senza.DPAgato, testtext::s("Pagato"));
    EXPECT_EQ(senza.St_RAGSOC, testtext::s("ROSSI"));
    EXPECT_EQ(senza.TOTALE_DETTAGLIO, testtext::s("Imponibile : 100,00 IVA : 22,00"));
    // Rows 1 to 3 are invoice 2's instalments. Paid ones read RISCOSSO; the unpaid second is bold
    // and has no status. The labels keep their double spaces.
    EXPECT_EQ(st.righe.at(1).StScadenza, testtext::s("Acconto n° 1 del 01/05/2025  : "));
    EXPECT_EQ(st.righe.at(1).StPagatoScad, testtext::s("RISCOSSO"));
    EXPECT_FALSE(st.righe.at(1).scadenzaInGrassetto);
    EXPECT_EQ(st.righe.at(2).StScadenza, testtext::s("Acconto n° 2 del 31/05/2025  : "));
    EXPECT_TRUE(st.righe.at(2).scadenzaInGrassetto);
    EXPECT_TRUE(st.righe.at(2).StPagatoScad.isEmpty());
    EXPECT_EQ(st.righe.at(3).StScadenza, testtext::s("Saldo  del 30/06/2025  : "));
    EXPECT_EQ(st.righe.at(3).StScadImporto, testtext::s("64,00"));
    EXPECT_EQ(st.righe.at(1).TipoPagamento, testtext::s("Tipo pagamento : DF"));
    // Row 4 is the credit note, 50 + 11 on the dare side.
    EXPECT_EQ(st.righe.at(4).STDARE, testtext::s("61,00"));
    EXPECT_TRUE(st.righe.at(4).STAVERE.isEmpty());
    // Row 7 is card 6, on side 2; row 8 is card 7, which has no side and so fills neither column.
    EXPECT_TRUE(st.righe.at(7).asterisco); // side 2
    EXPECT_FALSE(st.righe.at(8).asterisco);
    EXPECT_TRUE(st.righe.at(8).STAVERE.isEmpty() && st.righe.at(8).STDARE.isEmpty());

    const TOTALI_STAMPA_SCHEDARIO &t = st.totali;
    // Avere 122 + 224 + 12,2 = 358,2 and dare 61 + 40 = 101. Taxable amounts are 310 and 50 + 40 =
    // 90; VAT is 22 + 44 + 2,2 and 11.
    EXPECT_NEAR(t.avere, 122 + 224 + 12.2, 1e-9);
    EXPECT_NEAR(t.dare, 61 + 40, 1e-9);
    EXPECT_NEAR(t.avereImponibile, 310, 1e-9);
    EXPECT_NEAR(t.avereIva, 68.2, 1e-9);
    EXPECT_NEAR(t.dareImponibile, 90, 1e-9);
    EXPECT_NEAR(t.dareIva, 11, 1e-9);
    EXPECT_NEAR(t.daRiscuotere, 224 + 12.2 - 61, 1e-9); // the window's "da incassare" with the notes
    EXPECT_TRUE(st.dettaglio);
}

TEST_P(Schedario, VariantiDellaStampa)
{
    annoCliente();
    // A second name, so that one variant shows it after the first.
    esegui(s("UPDATE TB_ANAGRAFICA SET MRAGSOC2 = 'sede' WHERE CODICE = 1"));
    const struct {
        int installazione;
        bool dettaglio, daRiscuotere, classifica;
        const char *ragioneSociale;
    } casi[] = {
        {1000, true, true, true, "ROSSI"},       {1002, true, true, false, "ROSSI"},
        {1009, false, true, true, "ROSSI"},      {1113, true, false, true, "ROSSI"},
        {1012, true, true, true, "ROSSI; sede"},
    };
    for (const auto &c : casi) {
        // The global setting stays at the last case's value for the rest of the test.
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        // The filter is given directly (account 1, company 1, the year 2025) with no ledger
        // computed first.
        const STAMPA_SCHEDARIO st = RIGHE_STAMPA_SCHEDARIO({1, 1, QDate(2025, 1, 1), QDate(2025, 12, 31)});
        EXPECT_EQ(st.dettaglio, c.dettaglio) << c.installazione;
        EXPECT_EQ(st.daRiscuotere, c.daRiscuotere) << c.installazione;
        EXPECT_EQ(st.classifica, c.classifica) << c.installazione;
        EXPECT_EQ(st.righe.at(0).St_RAGSOC, s(c.ragioneSociale)) << c.installazione;
    }
}

TEST_P(Schedario, TestoDiArrivoDallaDataDelFile)
{
    IMPOSTAZIONI.ZUPCOD = 1016;
    scheda({.codice = 1, .anagrafica = 50, .dareAvere = 3, .imponibile = 100, .descrizione = s("Fattura")});
    // scheda always writes 'C', so the card becomes a supplier's afterwards.
    esegui(s("UPDATE TB_SCHEDARIO SET CLI_FOR = 'F' WHERE CODICE = 1"));
    // Agenda row of document 1001, which is card 1 + 1000, dated 4 March.
    esegui(s("INSERT INTO TB_AGENDA (CODICE, COD_DOCUMENTO, DATA_START, OGGETTO) VALUES (5, 1001, ?, "
             "'Acquisizione Fattura 12')"),
           {bound::day(QDate(2025, 3, 4))});
    RECORD_DATA_GMA giorno{5, 3, 2025};
    // Only document 1001 finds a file. giorno is captured by reference, so later changes to it
    // reach the stub.
    SERVIZI().cercaFileArrivo = [&](int documento, QString &nome, RECORD_DATA_GMA &data) {
        if (documento != 1001)
            return false;
        nome = s("IT01_abc.xml");
        data = giorno;
        return true;
    };
    // one day later than the agenda: the entry takes the file's date
    EXPECT_EQ(TESTO_ARRIVO_DOCUMENTO(1001), s("ARRIVATA IL 05/03/2025 (*IT01_abc.xml)"));
    EXPECT_EQ(valore(s("SELECT DATA_START FROM TB_AGENDA WHERE CODICE = 5")).toDateTime().date(),
              QDate(2025, 3, 5));
    // now the same day
    EXPECT_EQ(TESTO_ARRIVO_DOCUMENTO(1001), s("ARRIVATA IL 05/03/2025 (IT01_abc.xml)"));
    // With an empty file date, the text still uses the agenda's date.
    giorno = {};
    EXPECT_EQ(TESTO_ARRIVO_DOCUMENTO(1001), s("ARRIVATA IL 05/03/2025 (IT01_abc.xml)"));
    const STAMPA_SCHEDARIO st = RIGHE_STAMPA_SCHEDARIO({50, 1, QDate(2025, 1, 1), QDate(2025, 12, 31)});
    EXPECT_EQ(st.righe.at(0).arrivo, s("ARRIVATA IL 05/03/2025 (IT01_abc.xml)"));
    // Document 999 has neither an agenda row nor a file.
    EXPECT_TRUE(TESTO_ARRIVO_DOCUMENTO(999).isEmpty());
    // Cleared so that later tests do not call this stub.
    SERVIZI().cercaFileArrivo = nullptr;
}

TEST_P(Schedario, EtichetteEdEsportazione)
{
    // The programs are written to the folder of DB_Secondario, where the checks below find them.
    QDir(archivio->tempDir()).mkpath(s("prog"));
    const QString cartella = archivio->tempDir() + s("/prog/");
    IMPOSTAZIONI.DB_Principale = archivio->tempDir() + s("/dati.db");
    IMPOSTAZIONI.DB_Secondario = cartella + s("secondario.db");
    // A sibling program that writes its arguments.
    const auto programma = [&](const QString &nome) {
        QFile f(cartella + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its own path and arguments to argomenti.txt in its own folder.
        f.write("#!/bin/sh\necho \"$0 $@\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
        f.close();
        // Execute permission for the owner, so the script can be run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto argomenti = [&] {
        QFile f(cartella + s("argomenti.txt"));
        // The file is read and then removed, so each check sees only the latest run; the result is
        // empty if nothing ran.
        const QString t = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        f.remove();
        return t;
    };
    // No program exists in the folder yet.
    EXPECT_FALSE(ESPORTAZIONE_DISPONIBILE());
    EXPECT_FALSE(BOLLETTINO_DISPONIBILE());
    programma(s("ZUP_EURITMO"));
    EXPECT_TRUE(ESPORTAZIONE_DISPONIBILE());
    EXPECT_FALSE(ESEGUI_ESPORTAZIONE(1, 77)); // the account names no program
    esegui(s("UPDATE TB_ANAGRAFICA SET NOME_PROGRAMMA_ESPORTA = 'zup_euritmo.exe' WHERE CODICE = 1"));
    // The account names the lower-case .exe file, yet the program run is ZUP_EURITMO, given the
    // main database and 77.
    EXPECT_TRUE(ESEGUI_ESPORTAZIONE(1, 77));
    EXPECT_EQ(argomenti(), cartella + s("ZUP_EURITMO ") + IMPOSTAZIONI.DB_Principale + s(" 77"));

    // Labels file: one label per started unit of each line.
    IMPOSTAZIONI.ZUPCOD = 1015;
    EXPECT_TRUE(ETICHETTE_DISPONIBILI());
    // Document 500 has no lines yet, so nothing is written and a message is shown.
    EXPECT_FALSE(STAMPA_ETICHETTE_DOCUMENTO(500));
    EXPECT_EQ(messaggi->messages.value(0), s("Non sono presenti articoli caricati"));
    EXPECT_FALSE(QFile::exists(FILE_ETICHETTE()));
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, CODBAR_UNITARIO, MARCA, PREZZO, QTA) "
          "VALUES (10, 'A10', 'Quaderno', '8001234567895', 0, 2, 0)"));
    // 2.5 started units give 3 labels and 0 gives none: 3 labels of 6 CRLF lines each.
    for (double qta : {2.5, 0.0})
        provadoc::aggiungiRiga(d(), 500,
                               {.prezzo = 2, .qta = qta, .articolo = 10, .descrizione = s("Quaderno")});
    EXPECT_TRUE(STAMPA_ETICHETTE_DOCUMENTO(500));
    QFile nux(FILE_ETICHETTE());
    ASSERT_TRUE(nux.open(QIODevice::ReadOnly));
    EXPECT_EQ(nux.readAll().count("\r\n"), 3 * 6); // three labels of six lines
    nux.close();

    // Here the labels go through an external program, which is given the main database and the
    // document number.
    IMPOSTAZIONI.ZUPCOD = 1067;
    programma(s("ZUP_STAMPA_006STD.exe"));
    EXPECT_TRUE(STAMPA_ETICHETTE_DOCUMENTO(500));
    EXPECT_EQ(argomenti(), cartella + s("ZUP_STAMPA_006STD.exe ") + IMPOSTAZIONI.DB_Principale + s(" 500"));
    IMPOSTAZIONI.ZUPCOD = 1000;
    EXPECT_FALSE(ETICHETTE_DISPONIBILI());
}

INSTANTIATE_TEST_SUITE_P(Backend, Schedario, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

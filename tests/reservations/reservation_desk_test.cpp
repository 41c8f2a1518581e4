// The desk's reads and writes of a pupil without its window: the pupil's fields saved and read
// back, the lists and look-ups of the desk, the covering marks, on every backend.

#include "archive_fixture.h"
#include "reservations/reservation_desk.h"
#include "support/test_main.h"

namespace
{

using namespace fixture;

// Every test starts from exactly two pupil types, 1 'Socio' with a 7.5 discount and 2 'Esterno'
// with none, and from pupil 5 with internal code "A5".
class Banco : public ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Deleting first leaves only these two types, so the list size and order checked later
        // rest on these rows alone.
        esegui(s("DELETE FROM TB_TIPOALUNNO"));
        esegui(s("INSERT INTO TB_TIPOALUNNO (CODICE, TIPOALUNNO, PERC_SCONTO) VALUES (1, 'Socio', 7.5)"));
        esegui(s("INSERT INTO TB_TIPOALUNNO (CODICE, TIPOALUNNO, PERC_SCONTO) VALUES (2, 'Esterno', 0)"));
        alunno(5, s("A5"));
    }

    // Returns a record in which every text field is filled and every other field differs from its
    // default, so a read-back shows that each column was written and read.
    DATI_PRENOTANTE compilati()
    {
        DATI_PRENOTANTE d;
        // One text per name in CAMPI_TESTO_PRENOTANTE, in that order: the index followed by an
        // accented letter, e.g. "0à" and "1à", so each field holds a different value.
        for (int i = 0; i < CAMPI_TESTO_PRENOTANTE().size(); ++i)
            d.TESTI << s("%1à").arg(i); // short enough for every column (the province holds 2)
        d.DATA_PRENOTAZIONE = QDate(2024, 9, 3);
        d.SCU_ACCONTO_L = 12.5;
        d.FLAG_COLIBRI = true;
        d.FLAG_PAUSA_ORDINI = true;
        // Type 1 is chosen so the stored discount can be checked against that type's 7.5.
        d.SCUO_TIPOALUNNO = 1;
        d.SCUO_SOCIORIFERIM = s("Rossi");
        d.SCUO_SOCIOTESSERA = s("T-9");
        return d;
    }
};

TEST_P(Banco, CampiDellAlunnoSalvatiERiletti)
{
    // The pupil is marked cancelled first, so the check below shows that saving sets ANNULLATO
    // back to 0.
    esegui(s("UPDATE TB_ANAGRAFICA SET ANNULLATO = 1 WHERE CODICE = 5"));
    const DATI_PRENOTANTE scritti = compilati();
    // The last argument true means pupil types are in use; the second save below passes false to
    // show the difference.
    SALVA_DATI_PRENOTANTE(d(), 5, scritti, true);

    DATI_PRENOTANTE letti;
    ASSERT_TRUE(LEGGI_DATI_PRENOTANTE(d(), 5, letti));
    EXPECT_EQ(letti.TESTI, scritti.TESTI);
    EXPECT_EQ(letti.DATA_PRENOTAZIONE, QDate(2024, 9, 3));
    EXPECT_DOUBLE_EQ(letti.SCU_ACCONTO_L, 12.5);
    EXPECT_TRUE(letti.FLAG_COLIBRI);
    EXPECT_TRUE(letti.FLAG_PAUSA_ORDINI);
    EXPECT_EQ(letti.SCUO_TIPOALUNNO, 1);
    EXPECT_EQ(letti.SCUO_SOCIORIFERIM, s("Rossi"));
    EXPECT_EQ(letti.SCUO_SOCIOTESSERA, s("T-9"));
    // The discount is the type's, whatever the desk showed.
    EXPECT_DOUBLE_EQ(valore(s("SELECT SCUO_SCONTO FROM TB_ANAGRAFICA WHERE CODICE = 5")).toDouble(), 7.5);
    EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 5")).toInt(), 0);
    // The pause flag just saved is what PRENOTANTE_IN_PAUSA reports.
    EXPECT_TRUE(PRENOTANTE_IN_PAUSA(d(), 5));
    // The internal code look-up returns the text saved at the position of "COD_INTERNO" in the
    // field list.
    EXPECT_EQ(CODICE_INTERNO_PRENOTANTE(d(), 5),
              scritti.TESTI.at(CAMPI_TESTO_PRENOTANTE().indexOf(s("COD_INTERNO"))));

    // Without pupil types the type columns stay as they are; an empty date is stored as none.
    DATI_PRENOTANTE senza = compilati();
    senza.DATA_PRENOTAZIONE = QDate();
    senza.SCUO_TIPOALUNNO = 2;
    senza.SCUO_SOCIORIFERIM = s("Altro");
    senza.FLAG_PAUSA_ORDINI = false;
    // With false the record's type 2 and reference "Altro" are not written, so the row keeps 1 and
    // "Rossi", while the date and the pause flag are still saved.
    SALVA_DATI_PRENOTANTE(d(), 5, senza, false);
    ASSERT_TRUE(LEGGI_DATI_PRENOTANTE(d(), 5, letti));
    EXPECT_FALSE(letti.DATA_PRENOTAZIONE.isValid());
    EXPECT_EQ(letti.SCUO_TIPOALUNNO, 1);
    EXPECT_EQ(letti.SCUO_SOCIORIFERIM, s("Rossi"));
    EXPECT_FALSE(PRENOTANTE_IN_PAUSA(d(), 5));

    // For an unknown pupil the read fails and empties the output's texts, so nothing from the
    // earlier read is left in it.
    EXPECT_FALSE(LEGGI_DATI_PRENOTANTE(d(), 999, letti));
    EXPECT_TRUE(letti.TESTI.isEmpty());
}

TEST_P(Banco, ElenchiENomiDelBanco)
{
    esegui(s("DELETE FROM TB_DITTA"));
    esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (2, 'Zeta libri')"));
    esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (3, 'alfa libri')"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 4, 1, 'A', 1)"));

    // Types are sorted by description: "Esterno" (code 2) comes before "Socio" (code 1).
    const QVector<VOCE_PRENOTANTE> tipi = TIPI_ALUNNO(d());
    ASSERT_EQ(tipi.size(), 2);
    EXPECT_EQ(tipi[0].CODICE, 2); // "Esterno" before "Socio"
    EXPECT_EQ(tipi[1].DESCRIZIONE, s("Socio"));
    const QVector<VOCE_PRENOTANTE> ditte = DITTE_PRENOTANTI(d());
    ASSERT_EQ(ditte.size(), 2);
    // 'alfa libri' (3) before 'Zeta libri' (2) holds only when case is ignored, since in plain
    // character order 'Z' sorts before 'a'.
    EXPECT_EQ(ditte[0].CODICE, 3); // alphabetical, ignoring case

    // Class 10 was inserted with school 4; class 11 does not exist and gives 0.
    EXPECT_EQ(SCUOLA_DELLA_CLASSE(d(), 10), 4);
    EXPECT_EQ(SCUOLA_DELLA_CLASSE(d(), 11), 0);
    QString cognome;
    QString nome;
    // The expected surname and name are the ones the fixture gives pupil 5; pupil 6 was never
    // created, so the look-up returns false.
    ASSERT_TRUE(NOME_PRENOTANTE(d(), 5, cognome, nome));
    EXPECT_EQ(cognome, s("Cognome5"));
    EXPECT_EQ(nome, s("Nome"));
    EXPECT_FALSE(NOME_PRENOTANTE(d(), 6, cognome, nome));
}

TEST_P(Banco, LibriDaCopertinareSegnatiESmarcati)
{
    alunno(6, s("A6"));
    libro(100);
    // Only pupil 5 is flagged for covering.
    esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_COLIBRI = 1 WHERE CODICE = 5"));
    Riga r;
    r.cliente = 5;
    r.libro = 100;
    r.stato = 2; // delivered
    // The same Riga is changed and inserted three times, giving the rows (5, state 2), (5, state
    // 0) and (6, state 0); each client and state pair names one row.
    prenota(r);
    r.stato = 0;
    prenota(r);
    r.cliente = 6; // a pupil not flagged for covering
    prenota(r);
    const QString flag = s("SELECT FLAG_COLIBRI FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND STATO = ?");

    // Marking sets flag 1 on every row of a flagged pupil, whatever its state, and leaves the
    // unflagged pupil's row off 1.
    SEGNA_LIBRI_DA_COPERTINARE(d());
    EXPECT_EQ(valore(flag, {5, 2}).toInt(), 1);
    EXPECT_EQ(valore(flag, {5, 0}).toInt(), 1);
    EXPECT_NE(valore(flag, {6, 0}).toInt(), 1);

    // Unmarking turns only the marked delivered row (state 2) into 2 and leaves the waiting row at
    // 1; a later mark leaves 2 as it is.
    SMARCA_LIBRI_COPERTINATI(d());
    EXPECT_EQ(valore(flag, {5, 2}).toInt(), 2); // covered: never marked again
    EXPECT_EQ(valore(flag, {5, 0}).toInt(), 1);
    SEGNA_LIBRI_DA_COPERTINARE(d());
    EXPECT_EQ(valore(flag, {5, 2}).toInt(), 2);
}

// The pupils a search finds, in their order, with their reservations counted by state: only the
// desk's pupils (customers of the pupils' subcategory, never the code 0), by a part of the
// surname or name ignoring case, by the serving code or the card's code.
TEST_P(Banco, RicercaDeiPrenotanti)
{
    alunno(12, s("012"));
    // The third argument sets the pupil's pause flag, so 120 is the only paused pupil.
    alunno(120, s("120"), 1);
    alunno(31, s("031"));
    // Every pupil created so far (5, 12, 120, 31) joins subcategory 1; 0, 13 and 14 are created
    // afterwards and each fails a rule: code 0, type 'F', subcategory 2.
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_SUBCATCLI = 1"));
    esegui(s("UPDATE TB_ANAGRAFICA SET COGNOME = 'Bianchi', NOME = 'Anna' WHERE CODICE = 31"));
    alunno(0, s("000"));
    alunno(13, s("013"));
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_SUBCATCLI = 1, COD_TIPO = 'F' WHERE CODICE = 13"));
    alunno(14, s("014"));
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_SUBCATCLI = 2 WHERE CODICE = 14"));
    // Each state uses its own book (700 + state): pupil 12 has one state-1 and two state-2 rows,
    // 120 one state-3 row and 31 one state-1 row.
    for (const auto &[cliente, stato] : {std::pair{12, 1}, {12, 2}, {12, 2}, {120, 3}, {31, 1}})
        prenota({.cliente = cliente, .libro = 700 + stato, .stato = stato});

    const auto cerca = [&](CRITERI_PRENOTANTI c) {
        QStringList righe;
        for (const RIGA_PRENOTANTE &r : CERCA_PRENOTANTI(d(), c))
            righe << s("%1 %2 %3 %4 %5 %6")
                         .arg(r.CODICE)
                         .arg(r.QtaOrdine)
                         .arg(r.QtaNews)
                         .arg(r.News)
                         .arg(r.Situazione)
                         .arg(r.FLAG_PAUSA_ORDINI);
        return righe;
    };
    // Pupil 12 gives QtaOrdine 1, QtaNews 2 and News 1 from its one state-1 and two state-2 rows;
    // 120's state-3 row gives Situazione 1 and its pause gives the last 1. "COGNOME1" matches
    // Cognome12 and Cognome120 regardless of case.
    EXPECT_EQ(cerca({.COGNOME = s("COGNOME1")}), (QStringList{s("12 1 2 1 0 0"), s("120 0 0 0 1 1")}));
    // The expected order is that of the surnames compared as text: Cognome12, Cognome120,
    // Cognome5.
    EXPECT_EQ(cerca({.COGNOME = s("gnome")}),
              (QStringList{s("12 1 2 1 0 0"), s("120 0 0 0 1 1"), s("5 0 0 0 0 0")}));
    EXPECT_EQ(cerca({.NOME = s("ANN")}), QStringList{s("31 1 0 0 0 0")});
    EXPECT_EQ(cerca({.COGNOME = s("gnome"), .SOLO_PAUSA = true}), QStringList{s("120 0 0 0 1 1")});
    // The serving code must match the whole code: "031" finds 31, while "013" (a type 'F' record)
    // and "000" (code 0) find nothing.
    EXPECT_EQ(cerca({.CODICE_SERVIZIO = s("031")}), QStringList{s("31 1 0 0 0 0")});
    EXPECT_EQ(cerca({.CODICE_SERVIZIO = s("013")}), QStringList());
    EXPECT_EQ(cerca({.CODICE_SERVIZIO = s("000")}), QStringList());
    // Sorting by internal code compares text: "012", "031", "120", "A5".
    EXPECT_EQ(cerca({.ORDINAMENTO = s("COD_INTERNO")}),
              (QStringList{s("12 1 2 1 0 0"), s("31 1 0 0 0 0"), s("120 0 0 0 1 1"), s("5 0 0 0 0 0")}));
    IMPOSTAZIONI.SCUO_BARCODE = s("S");
    // The barcode search works only after SCUO_BARCODE is set to "S".
    EXPECT_EQ(cerca({.BARCODE = s("120")}), QStringList{s("120 0 0 0 1 1")});
}

// Each test runs once against every backend that testdb reports available.
INSTANTIATE_TEST_SUITE_P(Backend, Banco, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

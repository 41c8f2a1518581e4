// The class card's logic on every backend: the search for titles (with the on-line card when
// nothing is found), the placeholder pupils, the class members and the class descriptions.

#include "platform/db/dataset.h"
#include "reservations/archive_fixture.h"
#include "schools/class_card.h"
#include "schools/class_description.h"
#include "schools/class_members.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>

namespace
{

using fixture::s;

// The fixture empties subcategories, schools, specializations and used books, then seeds brands,
// four titles, two schools and three classes for the search and class tests.
class SchedaClasse : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"TB_SUBCATEG", "SCUO_SCUOLA", "SCUO_SPECIALIZZA", "TB_USATO"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        // Subcategory 0 has an empty description and is used by title 8. Title 9 points at
        // subcategory 77, which has no row.
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (0, '')"));
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (6, 'Storia')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Laterza')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (4, 'Einaudi')"));
        // The parameters are code, title, brand, subcategory, ISBN, barcode, author, internal code
        // and volume.
        titolo(7, "Storia antica", 5, 6, "123456789X", "9788842012345", "Rossi", "A1", 3);
        titolo(8, "L'arte 50% e_basta", 4, 0, "8806123456", "9788806123456", "", "B2", QVariant());
        titolo(9, "Senza materia", 5, 77, "", "", "", "", QVariant()); // subcategory row missing
        titolo(11, "Storia moderna", 4, 6, "1234567890", "", "Bianchi", "", 1);
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (0, '')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA) VALUES (1, 'Liceo "
                 "Galilei', 'Pisa', 'PI')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA) VALUES (2, 'Media Dante', "
                 "'', NULL)"));
        // Class 30 is at school 1: class 2, section B, specialization 3, 25 pupils. Class 31 is at
        // school 2 with specialization 0. Class 32 points at specialization 99, which has no row.
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (30, "
                 "1, 2, 'B', 3, 25)"));
        esegui(
            s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (31, 2, 1, '', 0)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (32, 1, 3, 'A', 99)"));
    }
    void titolo(int codice, const char *descrizione, int marca, int subcat, const char *isbn,
                const char *barre, const char *autore, const char *codInterno, const QVariant &volume)
    {
        // The values are bound as parameters, so an apostrophe in a title needs no quoting. Every
        // title costs 12.5, and an invalid QVariant volume is stored as NULL.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA, L_ISBN, "
                 "CODBAR_UNITARIO, LINEA, "
                 "COD_INTERNO, L_VOLUME, PREZZO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 12.5)"),
               {codice, s(descrizione), marca, subcat, s(isbn), s(barre), s(autore), s(codInterno), volume});
    }
    // The booking defaults to 1 September 2024 with quantity 1. The booking row is then filled in
    // and written through the fixture's prenota.
    void prenotaLista(int cliente, int libro, int rifLista, const QDate &data = QDate(2024, 9, 1),
                      double qta = 1)
    {
        fixture::Riga r;
        r.cliente = cliente;
        r.libro = libro;
        r.rifLista = rifLista;
        r.data = data;
        r.qta = qta;
        prenota(r);
    }
    // The result codes are joined with spaces, so both the set and the order are compared in one
    // string.
    static QString codici(const QList<RIGA_RICERCA_CLASSE> &righe)
    {
        QStringList out;
        for (const RIGA_RICERCA_CLASSE &r : righe)
            out << QString::number(r.CODICE);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(SchedaClasse, RicercaPerCasella)
{
    // Boxes: barcode, ISBN, author, internal code, title; then the title just created.
    const struct {
        const char *nome, *cb, *isbn, *autore, *codInterno, *titolo;
        int nuovo;
        const char *attesi;
    } casi[] = {
        {"nessuna casella: tutti i titoli con editore e materia, per editore e titolo", "", "", "", "", "", 0,
         "8 11 7"},
        {"ISBN di 9 caratteri: inizio di L_ISBN", "", "123456789", "", "", "", 0, "11 7"},
        {"ISBN di 13 caratteri: codice a barre esatto", "", "9788842012345", "", "", "", 0, "7"},
        {"ISBN di altra lunghezza: L_ISBN esatto", "", "1234567890", "", "", "", 0, "11"},
        {"titolo ovunque", "", "", "", "", "storia", 0, "11 7"},
        {"apostrofo", "", "", "", "", "l'arte", 0, "8"},
        {"percentuale letterale", "", "", "", "", "50%", 0, "8"},
        {"sottolineatura letterale", "", "", "", "", "e_b", 0, "8"},
        {"asterisco letterale", "", "", "", "", "*", 0, ""},
        {"autore", "", "", "bian", "", "", 0, "11"},
        {"codice interno", "", "", "", "b2", "", 0, "8"},
        {"codice a barre nascosto", "8806", "", "", "", "", 0, "8"},
        {"caselle in AND", "", "", "Rossi", "", "moderna", 0, ""},
        {"titolo appena creato, solo senza caselle", "", "", "", "", "", 11, "11"},
        {"titolo appena creato con caselle piene", "", "", "", "", "antica", 11, "7"},
    };
    // Each case fills the search boxes from the table. NUOVO_TITOLO is set too, and the returned
    // codes must match in order.
    for (const auto &c : casi) {
        CAMPI_RICERCA_CLASSE campi;
        campi.CB = s(c.cb);
        campi.ISBN = s(c.isbn);
        campi.AUTORE = s(c.autore);
        campi.CODINTERNO = s(c.codInterno);
        campi.TITOLO = s(c.titolo);
        campi.NUOVO_TITOLO = c.nuovo;
        EXPECT_EQ(codici(CERCA_ARTICOLI_CLASSE(campi)), s(c.attesi)) << c.nome;
    }

    CAMPI_RICERCA_CLASSE storia;
    storia.TITOLO = s("storia");
    const QList<RIGA_RICERCA_CLASSE> righe = CERCA_ARTICOLI_CLASSE(storia);
    ASSERT_EQ(righe.size(), 2);
    // Index 1 is title 7 because title 11 (Einaudi) sorts first. Its description joins title,
    // author and volume as "Storia antica, Rossi vol. 3".
    EXPECT_EQ(righe[1].DESCR_ARTICOLO, s("Storia antica, Rossi vol. 3"));
    EXPECT_EQ(righe[1].ST_MATERIA, s("Storia"));
    EXPECT_EQ(righe[1].ST_EDITORE, s("Laterza"));
    EXPECT_DOUBLE_EQ(righe[1].PREZZO, 12.5);
    storia.TITOLO = s("arte");
    // Title 8 has no author and a NULL volume, so its description is the title alone.
    EXPECT_EQ(CERCA_ARTICOLI_CLASSE(storia).value(0).DESCR_ARTICOLO, s("L'arte 50% e_basta"));
}

TEST_P(SchedaClasse, RicercaSenzaRisultatiChiedeLaSchedaInLinea)
{
    // The on-line card is prepared as a file named after WEB_ARCHIVIO in the log folder. It is
    // written as "KEY : value<br>" lines.
    OPZIONI_GENERALI.WEB_ARCHIVIO = s("Libri");
    QFile html(QDir(IMPOSTAZIONI.SENTIERO_LOG).filePath(s("Libri.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("TITOLO : Geografia oggi<br>\r\nCASA EDITRICE : Laterza<br>\r\nMATERIA : Storia<br>\r\n");
    html.close();

    CAMPI_RICERCA_CLASSE campi;
    campi.ISBN = s("9788808123459");
    const QList<RIGA_RICERCA_CLASSE> righe = ESEGUI_RICERCA_CLASSE(campi);
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].TITOLO, s("Geografia oggi"));
    EXPECT_EQ(righe[0].ST_EDITORE, s("Laterza"));
    // Using the card must not change the ISBN typed in the search boxes.
    EXPECT_EQ(campi.ISBN, s("9788808123459"));

    // Without a typed ISBN nothing more is asked: nothing found.
    CAMPI_RICERCA_CLASSE vuota;
    vuota.TITOLO = s("introvabile");
    EXPECT_TRUE(ESEGUI_RICERCA_CLASSE(vuota).isEmpty());
}

TEST_P(SchedaClasse, UsatoDisponibile)
{
    // Only rows with STATO 0 count: 2 + 1 = 3 for book 7. The row with STATO 1 and its 5 copies is
    // left out. Book 8 has no rows, so it gives 0.
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (1, 7, 2, 0)"));
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (2, 7, 1, 0)"));
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (3, 7, 5, 1)"));
    EXPECT_DOUBLE_EQ(USATO_DISPONIBILE(d(), 7), 3);
    EXPECT_DOUBLE_EQ(USATO_DISPONIBILE(d(), 8), 0);
}

TEST_P(SchedaClasse, DistribuzioneCreaGliAlunniMancantiUnaVolta)
{
    // Three pupils already booked (one of them on two dates counts twice).
    alunno(101, QString());
    alunno(102, QString());
    prenotaLista(101, 7, 30);
    prenotaLista(101, 7, 30, QDate(2024, 9, 2));
    prenotaLista(102, 8, 30);
    // Pupil 101 booked on two dates counts twice, so the class already has 3 of its 25 pupils.
    ASSERT_EQ(CONTA_ALUNNI_LISTA(d(), 30), 3);

    ESITO_DISTRIBUZIONE esito = DISTRIBUISCI_ALUNNI(d(), 30, s("Liceo Galilei"), {7, 8});
    // 25 - 3 = 22 placeholder pupils are created, and each one gets both books: 22 × 2 = 44
    // bookings.
    EXPECT_TRUE(esito.eseguita);
    EXPECT_EQ(esito.alunni, 22);
    EXPECT_EQ(esito.creati, 22);
    EXPECT_EQ(esito.nonInserite, 0);
    bound::Rows nomi(d(),
                     s("SELECT COGNOME, NOME, COD_TIPO, COD_SUBCATCLI FROM TB_ANAGRAFICA WHERE CODICE > 102 "
                       "ORDER BY COGNOME"));
    QStringList cognomi;
    while (nomi.next()) {
        cognomi << nomi.text(0);
        // Placeholders take "class.section" (2.B) as first name, type "C" and customer subcategory
        // 1.
        EXPECT_EQ(nomi.text(1), s("2.B"));
        EXPECT_EQ(nomi.text(2), s("C"));
        EXPECT_EQ(nomi.integer(3), 1);
    }
    ASSERT_EQ(cognomi.size(), 22);
    // Surnames are numbered from 03 to 24 with two digits, so ordering by surname follows the
    // numbers.
    EXPECT_EQ(cognomi.first(), s("03.Liceo Galilei"));
    EXPECT_EQ(cognomi.last(), s("24.Liceo Galilei"));
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE > 102 AND RIF_LISTA = 30 AND STATO = 0 "
                 "AND QTA = 1 AND COD_DITTA = 1"))
            .toInt(),
        44);
    EXPECT_EQ(
        valore(s("SELECT COUNT(DISTINCT CLIENTE) FROM TB_PRENOTAZIONI WHERE LIBRO = 8 AND CLIENTE > 102"))
            .toInt(),
        22);

    // A second run finds the class full and writes nothing.
    esito = DISTRIBUISCI_ALUNNI(d(), 30, s("Liceo Galilei"), {7, 8});
    // The class now counts 25 pupils, so the run is not carried out and the 3 + 44 bookings stay
    // as they are.
    EXPECT_FALSE(esito.eseguita);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt(), 3 + 44);

    // With the reservations gone, the accounts of the first run are found by name again.
    esegui(s("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE > 102"));
    // The 22 accounts already exist under the same surnames. So creati is 0 and only book 7 is
    // booked: 22 rows.
    esito = DISTRIBUISCI_ALUNNI(d(), 30, s("Liceo Galilei"), {7});
    EXPECT_EQ(esito.alunni, 22);
    EXPECT_EQ(esito.creati, 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 2 + 22);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE > 102")).toInt(), 22);
}

TEST_P(SchedaClasse, DistribuzioneSaltaLaPrenotazioneCheFallisce)
{
    esegui(s("UPDATE SCUO_CLASSE SET NUM_ALUNNI = 2 WHERE CODICE = 30"));
    // The trigger makes every booking of book 8 fail, in the SQLite syntax or the other backend's.
    // Book 7 bookings are not affected.
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_PRENOTAZIONI WHEN NEW.LIBRO = 8 "
                 "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_PRENOTAZIONI FOR EACH ROW "
                 "IF NEW.LIBRO = 8 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF"));
    const ESITO_DISTRIBUZIONE esito = DISTRIBUISCI_ALUNNI(d(), 30, s("Liceo"), {7, 8});
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_TRUE(esito.eseguita);
    // Two pupils times the failing book 8 gives 2 bookings not inserted, while the run still
    // counts as carried out. The database error text reaches the log.
    EXPECT_EQ(esito.nonInserite, 2);
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    EXPECT_EQ(stati(8), QString());
    EXPECT_TRUE(log().contains(s("guasto"))) << log().toStdString();
}

TEST_P(SchedaClasse, ComponentiDellaClasse)
{
    alunno(101, s("007"));
    alunno(102, QString());
    prenotaLista(101, 7, 30);
    prenotaLista(101, 8, 30);
    prenotaLista(101, 11, 30, QDate(2024, 9, 5), 2);
    prenotaLista(102, 7, 30, QDate(2024, 8, 30));
    prenotaLista(102, 7, 31);
    // The booking of pupil 102 on list 31 belongs to another class and is left out. Rows are
    // grouped per pupil and date, with quantities summed: 101 on 1 September has 1 + 1 = 2, and on
    // 5 September has 2.
    const QList<COMPAGNO_CLASSE> righe = COMPAGNI_CLASSE(d(), 30);
    QStringList testo;
    for (const COMPAGNO_CLASSE &c : righe)
        testo << s("%1=%2").arg(c.Nominativo).arg(c.TOT_QTA);
    // Without internal code first (empty sorts first), then by internal code and date.
    EXPECT_EQ(testo, QStringList({s("[30/08/2024] Cognome102 Nome=1"), s("[007] Cognome101 Nome=2"),
                                  s("[007] Cognome101 Nome=2")}));
    EXPECT_EQ(righe[1].DATA_PRENOT, QDate(2024, 9, 1));
    EXPECT_EQ(righe[2].DATA_PRENOT, QDate(2024, 9, 5));
    // Class 32 has no bookings, so it has no members.
    EXPECT_TRUE(COMPAGNI_CLASSE(d(), 32).isEmpty());
}

TEST_P(SchedaClasse, DescrizioneDellaClasse)
{
    db::Query q;
    QString testo = s("vecchio");
    const struct {
        int classe;
        bool trovata;
        const char *testo;
    } casi[] = {{30, true, "Liceo Galilei, Pisa (PI) Classe : 2 sez. B, Scientifico"},
                {31, true, "Media Dante Classe : 1"},
                {32, false, ""}, // no course row 99
                {40, false, ""}};
    for (const auto &c : casi) {
        EXPECT_EQ(DESCRIVI_CLASSE(q, c.classe, testo), c.trovata) << c.classe;
        EXPECT_EQ(testo, s(c.testo)) << c.classe;
    }
    // After a successful call the query stays on the class row, so school code and town can be
    // read from it.
    ASSERT_TRUE(DESCRIVI_CLASSE(q, 30, testo));
    EXPECT_EQ(q.FieldByName(s("COD_SCUOLA")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(s("COMUNE")).AsString(), s("Pisa"));
}

TEST_P(SchedaClasse, DescrizioneDellaClasseDellAlunno)
{
    for (int c : {101, 102, 103, 104})
        alunno(c, QString());
    prenotaLista(101, 7, 31);
    prenotaLista(101, 8, 30);
    // 102: only outside a list, taken for class 31.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, STATO) "
             "VALUES (102, 7, 0, 31, 1, 1, 0)"));
    // 103: on a class whose course is missing.
    prenotaLista(103, 7, 32);
    db::Query q;
    QString testo;
    // Pupil 101 is booked on lists 31 and 30. The higher reference, 31, picks Media Dante.
    EXPECT_TRUE(DESCRIVI_CLASSE_ALUNNO(q, 101, testo));
    EXPECT_EQ(testo, s("Media Dante Classe : 1")); // the highest list reference
    // Pupil 102 has no list reference (RIF_LISTA 0), so its class comes from EXTRA_LISTA 31.
    EXPECT_TRUE(DESCRIVI_CLASSE_ALUNNO(q, 102, testo));
    EXPECT_EQ(testo, s("Media Dante Classe : 1"));
    // Pupil 103's class 32 cannot be described, so the call fails and the text is left empty.
    // Pupil 104 has no bookings at all.
    EXPECT_FALSE(DESCRIVI_CLASSE_ALUNNO(q, 103, testo));
    EXPECT_EQ(testo, QString());
    EXPECT_FALSE(DESCRIVI_CLASSE_ALUNNO(q, 104, testo));

    // With a class row 0 (the archive's "no class"), a pupil outside a list is described by the
    // class of the second pass too.
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (0, 1, 0, '', 0)"));
    EXPECT_TRUE(DESCRIVI_CLASSE_ALUNNO(q, 102, testo));
    EXPECT_EQ(testo, s("Media Dante Classe : 1"));
}

// The class card tests likewise run once per available backend.
INSTANTIATE_TEST_SUITE_P(Backend, SchedaClasse, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

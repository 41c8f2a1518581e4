// The class card's save on every backend: the list replaced in one transaction, saved rows
// keeping their codes, titles without publisher or catalogue row surviving open-and-save, and the
// class row written field by field beside another workstation (a process of its own).

#include "core/base/notifier.h"
#include "reservations/archive_fixture.h"
#include "schools/class_card.h"
#include "schools/class_list.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

namespace
{

using fixture::s;

// The other workstation: opens the class card, sets a field and saves.
// Arguments: --classe, backend, location, class, field (SEZIONE or NUM_ALUNNI), value.
int altraPostazione(const QStringList &args)
{
    try {
        db::Database &d = db::Database::open(
            QStringLiteral("ARCHIVIO_DATI"),
            testdb::connectionParams(db::Backend(args.value(2).toInt()), args.value(3), 30));
        DATI_CLASSE letta;
        if (!CARICA_CLASSE(d, args.value(4).toInt(), letta))
            return 2;
        DATI_CLASSE classe = letta;
        if (args.value(5) == QLatin1String("SEZIONE"))
            classe.SEZIONE = args.value(6);
        else
            classe.NUM_ALUNNI = args.value(6).toInt();
        const QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d, classe.CODICE);
        SALVA_CLASSE(d, classe, righe, righe, &letta);
        return 0;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
const testmain::HelperProcess kAltraPostazione("--classe", altraPostazione);

class ListaClasse : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        esegui(s("DELETE FROM TB_SUBCATEG"));
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (6, 'Storia')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Laterza')"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA, L_ISBN, PREZZO) "
                 "VALUES (7, 'Storia antica', 5, 6, '123456789X', 20.5)"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (8, 'Senza "
                 "editore', 55, 0)"));
        esegui(s(
            "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (10, 'Nuovo', 5, 0)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (30, 1, 2, 'B', 0)"));
        // Codes: 50 on another class, 41 to 43 on this one (43's title gone from the catalogue).
        esegui(s(
            "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (50, 31, 7, 0, 0, 'x')"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (41, 30, 7, 2, 0, "
                 "'Nota')"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (42, 30, 8, 0, 0, "
                 "NULL)"));
        esegui(s(
            "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (43, 30, 9, 1, 0, 'n')"));
    }
    QString lista(int classe)
    {
        bound::Rows r(
            d(), s("SELECT CODICE, LIBRO, A, B, NOTA FROM SCUO_LISTALIBRI WHERE CLASSE = ? ORDER BY CODICE"),
            {classe});
        QStringList out;
        while (r.next())
            out << s("%1:%2:%3:%4:[%5]")
                       .arg(r.integer(0))
                       .arg(r.integer(1))
                       .arg(r.integer(2))
                       .arg(r.integer(3))
                       .arg(r.text(4));
        return out.join(QLatin1Char(' '));
    }
    static DATI_CLASSE classe30()
    {
        DATI_CLASSE c;
        c.CODICE = 30;
        c.SCUOLA = 1;
        c.CLASSE = 2;
        c.SEZIONE = s("B");
        return c;
    }
};

TEST_P(ListaClasse, CaricaConRigheSenzaEditoreOTitolo)
{
    const QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d(), 30);
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].CODICE, 42); // adopted first
    EXPECT_EQ(righe[0].DESCR_ARTICOLO, s("Senza editore"));
    EXPECT_EQ(righe[0].ST_EDITORE, QString());
    EXPECT_EQ(righe[1].CODICE, 43);
    EXPECT_EQ(righe[1].DESCR_ARTICOLO, QString());
    EXPECT_EQ(righe[2].CODICE, 41);
    EXPECT_EQ(righe[2].ST_EDITORE, s("Laterza"));
    EXPECT_EQ(righe[2].ST_MATERIA, s("Storia"));
    EXPECT_EQ(righe[2].L_ISBN, s("123456789X"));
    EXPECT_DOUBLE_EQ(righe[2].PREZZO, 20.5);
    EXPECT_EQ(righe[2].NOTA, s("Nota"));
}

TEST_P(ListaClasse, AperturaESalvataggioNonPerdonoRighe)
{
    QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d(), 30);
    RIGA_LISTA aggiunta;
    aggiunta.LIBRO = 10;
    righe.prepend(aggiunta); // an added row before the saved ones takes no saved code
    DATI_CLASSE c = classe30();
    c.NUM_ALUNNI = 22;
    SALVA_CLASSE(d(), c, righe);
    const QString blanks(20, QLatin1Char(' '));
    EXPECT_EQ(lista(30), s("41:7:2:0:[Nota] 42:8:0:0:[%1] 43:9:1:0:[n] 51:10:0:0:[%1]").arg(blanks));
    EXPECT_EQ(lista(31), s("50:7:0:0:[x]"));
    EXPECT_EQ(valore(s("SELECT NUM_ALUNNI FROM SCUO_CLASSE WHERE CODICE = 30")).toInt(), 22);
    // Open and save again: identical.
    righe = CARICA_LISTA_LIBRI(d(), 30);
    SALVA_CLASSE(d(), c, righe);
    EXPECT_EQ(lista(30), s("41:7:2:0:[Nota] 42:8:0:0:[%1] 43:9:1:0:[n] 51:10:0:0:[%1]").arg(blanks));
}

// Another workstation adds a title and changes a row while the card is open: the card's save
// keeps the added title, and a row it edits that was changed meanwhile is refused whole.
TEST_P(ListaClasse, UnTitoloAggiuntoDaUnAltraPostazioneResta)
{
    const QList<RIGA_LISTA> lette = CARICA_LISTA_LIBRI(d(), 30);
    QList<RIGA_LISTA> righe = lette;
    righe.removeIf([](const RIGA_LISTA &r) { return r.CODICE == 43; }); // taken out here
    RIGA_LISTA aggiunta;
    aggiunta.LIBRO = 10;
    righe.append(aggiunta);
    esegui(s(
        "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (60, 30, 8, 2, 0, 'altra')"));
    DATI_CLASSE c = classe30();
    SALVA_CLASSE(d(), c, righe, lette);
    const QString blanks(20, QLatin1Char(' '));
    EXPECT_EQ(lista(30), s("41:7:2:0:[Nota] 42:8:0:0:[%1] 60:8:2:0:[altra] 61:10:0:0:[%1]").arg(blanks));

    // Row 41 changed meanwhile, and edited here: nothing of this save is stored.
    const QList<RIGA_LISTA> seconde = CARICA_LISTA_LIBRI(d(), 30);
    righe = seconde;
    for (RIGA_LISTA &r : righe)
        if (r.CODICE == 41)
            r.A = 0;
    righe.removeIf([](const RIGA_LISTA &r) { return r.CODICE == 60; });
    esegui(s("UPDATE SCUO_LISTALIBRI SET A = 1 WHERE CODICE = 41"));
    try {
        SALVA_CLASSE(d(), c, righe, seconde);
        ADD_FAILURE() << "salvata";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_EQ(e.message(), db::conflictMessage());
    }
    EXPECT_EQ(lista(30), s("41:7:1:0:[Nota] 42:8:0:0:[%1] 60:8:2:0:[altra] 61:10:0:0:[%1]").arg(blanks));

    // The card then holds the class as stored with its own changes on it: row 60 out, row 41 (both
    // changed it) as answered, its section beside the other's pupils; stored only when saved again.
    for (const Notifier::Versione v : {Notifier::Versione::Altrui, Notifier::Versione::Propria}) {
        DATI_CLASSE letta;
        ASSERT_TRUE(CARICA_CLASSE(d(), 30, letta));
        DATI_CLASSE mia = letta;
        mia.SEZIONE = s("Z");
        esegui(s("UPDATE SCUO_CLASSE SET NUM_ALUNNI = 23 WHERE CODICE = 30"));
        auto notifica = std::make_unique<RecordingNotifier>();
        RecordingNotifier *n = notifica.get();
        n->versionAnswers = {v};
        IMPOSTA_NOTIFICA(std::move(notifica));
        const CLASSE_RIAPPLICATA r = RIAPPLICA_CLASSE(d(), letta, mia, seconde, righe);
        IMPOSTA_NOTIFICA(nullptr);
        ASSERT_TRUE(r.trovata);
        EXPECT_EQ(r.classe.SEZIONE, s("Z"));
        EXPECT_EQ(r.classe.NUM_ALUNNI.toInt(), 23);
        QStringList mostrate;
        for (const RIGA_LISTA &x : r.righe)
            mostrate << s("%1:%2:%3").arg(x.CODICE).arg(x.LIBRO).arg(x.A);
        const bool propria = v == Notifier::Versione::Propria;
        EXPECT_EQ(r.tenutaAltrui, !propria);
        EXPECT_EQ(mostrate.join(QLatin1Char(' ')),
                  propria ? s("42:8:0 61:10:0 41:7:0") : s("42:8:0 61:10:0 41:7:1"));
        EXPECT_EQ(lista(30), s("41:7:1:0:[Nota] 42:8:0:0:[%1] 60:8:2:0:[altra] 61:10:0:0:[%1]").arg(blanks));
        if (!propria)
            continue;
        DATI_CLASSE salvata = r.classe;
        SALVA_CLASSE(d(), salvata, r.righe, r.lette, &r.letta);
        EXPECT_EQ(lista(30), s("41:7:0:0:[Nota] 42:8:0:0:[%1] 61:10:0:0:[%1]").arg(blanks));
        EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 30")).toString(), s("Z"));
        EXPECT_EQ(valore(s("SELECT NUM_ALUNNI FROM SCUO_CLASSE WHERE CODICE = 30")).toInt(), 23);
    }
}

TEST_P(ListaClasse, NuovaClasseConNuoviCodici)
{
    // A new class goes only under a school that is stored.
    esegui(s("DELETE FROM SCUO_SCUOLA WHERE CODICE = 1"));
    esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Volta')"));
    DATI_CLASSE c;
    c.SCUOLA = 1;
    c.CLASSE = 1;
    c.SEZIONE = s("C");
    c.AGG_DATA = QDateTime(QDate(2025, 5, 10), QTime(0, 0));
    QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d(), 30); // copied rows keep no code in a new class
    SALVA_CLASSE(d(), c, righe);
    EXPECT_EQ(c.CODICE, 31);
    EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 31")).toString(), s("C"));
    EXPECT_EQ(lista(31).count(QLatin1Char(':')), (1 + 3) * 4);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 31 AND CODICE > 50")).toInt(), 3);
}

TEST_P(ListaClasse, UnGuastoLasciaClasseEListaComEranno)
{
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON SCUO_LISTALIBRI WHEN NEW.LIBRO = 10 "
                 "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON SCUO_LISTALIBRI FOR EACH ROW "
                 "IF NEW.LIBRO = 10 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF"));
    const QString prima = lista(30);
    QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d(), 30);
    RIGA_LISTA aggiunta;
    aggiunta.LIBRO = 10;
    righe.append(aggiunta);
    DATI_CLASSE c = classe30();
    c.SEZIONE = s("Z");
    EXPECT_THROW(SALVA_CLASSE(d(), c, righe), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(lista(30), prima);
    EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 30")).toString(), s("B"));
}

// Another workstation saves the class while this card is open: a field only it changed stays,
// the field this card changed is written; when both changed the same field, this save is refused
// with the message and writes nothing (neither the row nor the list).
TEST_P(ListaClasse, LaClasseSalvaSoloICampiCambiatiSeNessunAltroLiHaToccati)
{
    const auto altra = [&](const char *campo, const QString &valore) {
        const auto p = testmain::startHelper({s("--classe"), QString::number(int(GetParam())),
                                              m_archivio->location(), s("30"), QLatin1String(campo), valore});
        return p->waitForFinished(60000) ? p->exitCode() : -1;
    };
    const auto riga = [&] {
        bound::Rows r(d(), s("SELECT SEZIONE, NUM_ALUNNI FROM SCUO_CLASSE WHERE CODICE = 30"));
        r.next();
        return r.text(0) + u'/' + (r.isNull(1) ? s("null") : QString::number(r.integer(1)));
    };
    DATI_CLASSE letta;
    ASSERT_TRUE(CARICA_CLASSE(d(), 30, letta));
    QList<RIGA_LISTA> righe = CARICA_LISTA_LIBRI(d(), 30);
    DATI_CLASSE c = letta;
    c.SEZIONE = s("C");
    ASSERT_EQ(altra("NUM_ALUNNI", s("24")), 0); // pupils there, section here
    SALVA_CLASSE(d(), c, righe, righe, &letta);
    EXPECT_EQ(riga(), s("C/24"));

    // Both change the section: the later save is refused whole.
    ASSERT_TRUE(CARICA_CLASSE(d(), 30, letta));
    righe = CARICA_LISTA_LIBRI(d(), 30);
    const QString prima = lista(30);
    c = letta;
    c.SEZIONE = s("D");
    c.NUM_ALUNNI = 19;
    QList<RIGA_LISTA> cambiate = righe;
    cambiate.removeLast();
    ASSERT_EQ(altra("SEZIONE", s("E")), 0);
    try {
        SALVA_CLASSE(d(), c, cambiate, righe, &letta);
        ADD_FAILURE() << "salvata sopra la modifica dell'altra postazione";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_EQ(e.message(), db::conflictMessage());
    }
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(riga(), s("E/24"));
    EXPECT_EQ(lista(30), prima);

    // Read again, the card saves; a cleared pupil count is stored as cleared.
    ASSERT_TRUE(CARICA_CLASSE(d(), 30, letta));
    c = letta;
    c.NUM_ALUNNI = QVariant();
    SALVA_CLASSE(d(), c, righe, righe, &letta);
    EXPECT_EQ(riga(), s("E/null"));
}

INSTANTIATE_TEST_SUITE_P(Backend, ListaClasse, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

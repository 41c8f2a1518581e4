// The schema upgrade's mechanism and steps on SQLite: markers and flags, the gate, the
// installation variants, the fills of new tables and the initial rows it writes or repairs.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_tables.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"

#include "support/test_main.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace schema;

namespace
{

// Registry path of the per-installation flags; flag() appends the installation code with no
// separator, so code 1000 reads under the key ending in ERRORI1000.
const QString kErrori = QStringLiteral("\\Software\\ZUP\\CONTABILITA\\ERRORI");

// Each test gets a new archive, registry file and recording notifier; a test may call apri again
// to switch installation code or user, which replaces all three.
class Passi : public ::testing::Test
{
  protected:
    // The default start is installation code 1000 as admin on a new empty archive.
    void SetUp() override { apri(1000); }
    // Unsets the global notifier so the next test does not inherit this one's.
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // A new archive; with `aggiornato` one of the neutral installation as its first start on this
    // workstation left it (the test programs' upgraded copy, with its flags).
    void apri(int zupcod, const QString &utente = QStringLiteral("admin"), bool aggiornato = false)
    {
        // Releasing the old archive before building the new one means the two never exist
        // together, as they would during the assignment alone.
        archivio.reset();
        archivio = aggiornato ? testdb::UpgradedArchive::copyFor() : std::make_unique<testdb::TestDatabase>();
        // Flags go to a file in this archive's temporary folder, so flags written under one apri
        // never reach the next.
        Registry::setCurrentUserFile(archivio->tempDir() + QStringLiteral("/registry.ini"));
        // Every setting returns to its default first; what a test or a variant's prepara changes
        // lasts only until the next apri.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = zupcod;
        IMPOSTAZIONI.UTENTE_CORRENTE = utente;
        IMPOSTAZIONI.CODICEDITTA = 1;
        if (aggiornato)
            testdb::UpgradedArchive::copyFlagsFor(db::Backend::SQLite);
        auto registratore = std::make_unique<RecordingNotifier>();
        // messaggi does not own the notifier; it is valid until the next apri or TearDown replaces
        // it.
        messaggi = registratore.get();
        IMPOSTA_NOTIFICA(std::move(registratore));
    }

    db::Database &db() { return archivio->db(); }
    QVariant valore(const QString &sql) { return db().scalar(sql); }
    // Reads the scalar as an integer, so a NULL result counts as 0.
    qlonglong conta(const QString &sql) { return valore(sql).toLongLong(); }
    void esegui(const QString &sql) { db().exec(sql); }
    bool flag(int zupcod, const QString &nome)
    {
        // A flag that was never written reads as false.
        return Registry::currentUser().readBool(kErrori + QString::number(zupcod), nome).value_or(false);
    }

    // tabella.colonna of every column the database holds
    QSet<QString> colonne()
    {
        // The cached structure is dropped first, so tables and columns made by an upgrade since
        // the last read are seen.
        db().invalidateStructure();
        QSet<QString> c;
        for (const QString &t : db().tables())
            for (const QString &col : db().columns(t))
                c.insert(t.toUpper() + QLatin1Char('.') + col.toUpper());
        return c;
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
};

// CREA_TABELLA writes a row in TB_PROTOCOLLI with NPROTOCOLLO 0 for each table it makes; that
// marker, not the table's existence, decides whether a later call tries again.
TEST_F(Passi, ATableIsMadeOnceAndMarked)
{
    R_ERRORE errore;
    // the first table marks itself
    CREA_TABELLA(QStringLiteral("ARCHIVIO_DATI"), QStringLiteral("TB_PROTOCOLLI"),
                 QLatin1String(tabellaUpgrade(QStringLiteral("TB_PROTOCOLLI"))->colonne), errore);
    EXPECT_TRUE(errore.ESEGUITO);
    // TB_PROTOCOLLI holds the markers itself, so its own row appears as soon as it is made.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_PROTOCOLLI' AND "
                                   "NPROTOCOLLO = 0")),
              1);

    // a table that exists without a marker: the creation fails, the marker is written
    esegui(QStringLiteral("CREATE TABLE TB_ZONE (CODICE INTEGER, DESCRIZIONE VARCHAR(60))"));
    // TB_ZONE was made by hand, so the creation fails and reports a message, yet a marker is still
    // written.
    CREA_TABELLA(QStringLiteral("ARCHIVIO_DATI"), QStringLiteral("TB_ZONE"),
                 QStringLiteral("( CODICE INTEGER )"), errore);
    EXPECT_FALSE(errore.ESEGUITO);
    EXPECT_FALSE(errore.MESSAGGIO_ERRORE.isEmpty());
    // a marked table: nothing, and a cleared record
    CREA_TABELLA(QStringLiteral("ARCHIVIO_DATI"), QStringLiteral("TB_ZONE"),
                 QStringLiteral("( CODICE INTEGER )"), errore);
    // The second call finds the marker and does nothing; the empty message shows that the failure
    // recorded by the previous call was cleared.
    EXPECT_FALSE(errore.ESEGUITO);
    EXPECT_TRUE(errore.MESSAGGIO_ERRORE.isEmpty());
    // Still one marker: a marked table gets no second one.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_ZONE'")), 1);

    // a list that cannot be made: no marker, so the next start tries again
    EXPECT_THROW(CREA_TABELLA(QStringLiteral("ARCHIVIO_DATI"), QStringLiteral("TB_X"),
                              QStringLiteral("( A PIPPO )"), errore),
                 std::invalid_argument);
    // The bad list throws while being parsed, before any marker is written.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_X'")), 0);
}

// AGGIUNGI_COLONNA returns true only when it added the column itself. It then sets the flag named
// table_column under the current installation code, and that flag stops later calls.
TEST_F(Passi, AColumnIsAddedOncePerInstallationCode)
{
    esegui(QStringLiteral("CREATE TABLE TB_T (CODICE INTEGER)"));
    const QString archivioDati = QStringLiteral("ARCHIVIO_DATI");
    EXPECT_TRUE(AGGIUNGI_COLONNA(archivioDati, QStringLiteral("TB_T"), QStringLiteral("NOTA MEMO"),
                                 QStringLiteral("NOTA")));
    EXPECT_TRUE(flag(1000, QStringLiteral("TB_T_NOTA")));
    EXPECT_FALSE(AGGIUNGI_COLONNA(archivioDati, QStringLiteral("TB_T"), QStringLiteral("NOTA MEMO"),
                                  QStringLiteral("NOTA")));

    // another installation code tries again: the column is there, so no fill, and its own flag
    IMPOSTAZIONI.ZUPCOD = 2000;
    EXPECT_FALSE(flag(2000, QStringLiteral("TB_T_NOTA")));
    // The column already exists, so the call returns false. It still sets the 2000 flag, so code
    // 2000 does not try again.
    EXPECT_FALSE(AGGIUNGI_COLONNA(archivioDati, QStringLiteral("TB_T"), QStringLiteral("NOTA MEMO"),
                                  QStringLiteral("NOTA")));
    EXPECT_TRUE(flag(2000, QStringLiteral("TB_T_NOTA")));

    // a table that is not there yet: not flagged, added once the table exists
    EXPECT_FALSE(AGGIUNGI_COLONNA(archivioDati, QStringLiteral("TB_MANCA"), QStringLiteral("VOCE INTEGER"),
                                  QStringLiteral("VOCE")));
    // A missing table leaves no flag, so the step is retried on a later run and succeeds once the
    // table is made.
    EXPECT_FALSE(flag(2000, QStringLiteral("TB_MANCA_VOCE")));
    esegui(QStringLiteral("CREATE TABLE TB_MANCA (CODICE INTEGER)"));
    EXPECT_TRUE(AGGIUNGI_COLONNA(archivioDati, QStringLiteral("TB_MANCA"), QStringLiteral("VOCE INTEGER"),
                                 QStringLiteral("VOCE")));
}

// The user name is compared without regard to case. In this table admin may upgrade on 1000, 1012
// and 1068 but not on 1999, 1061 or 1065, and any other user only on 1999 and 1065. Database type
// 1 is accepted for 1000 but not for 1068, and type 2 is never accepted.
TEST(Cancello, InstallationsAndUsersKeptOutOfTheUpgrade)
{
    const struct {
        const char *utente;
        int zupcod;
        int tipoDatabase;
        bool consentito;
    } casi[] = {
        {"admin", 1000, 0, true},  {"Admin", 1000, 1, true},  {"ADMIN", 1999, 0, false},
        {"admin", 1061, 0, false}, {"admin", 1012, 0, true},  {"admin", 1068, 0, true},
        {"admin", 1068, 1, false}, {"mario", 1068, 0, false}, {"mario", 1999, 0, true},
        {"mario", 1012, 0, false}, {"mario", 1065, 0, true},  {"admin", 1065, 0, false},
        {"mario", 1000, 2, false}, {"admin", 1000, 2, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.utente) + " " + std::to_string(c.zupcod) + " " +
                     std::to_string(c.tipoDatabase));
        EXPECT_EQ(AGGIORNAMENTO_CONSENTITO(QString::fromLatin1(c.utente), c.zupcod, c.tipoDatabase),
                  c.consentito);
    }
}

TEST_F(Passi, AGatedUpgradeMakesOnlyTheBaseOrTheCostCentres)
{
    apri(1012, QStringLiteral("mario"));
    // mario is refused on 1012, so only the base schema is made: no markers table and no SDI_PA
    // column.
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_TRUE(db().hasTable(QStringLiteral("TB_ANAGRAFICA")));
    EXPECT_FALSE(db().hasTable(QStringLiteral("TB_PROTOCOLLI")));
    EXPECT_FALSE(db().hasColumn(QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("SDI_PA")));

    apri(1068, QStringLiteral("mario"));
    // On 1068 a refused user still gets the cost-centre table besides the base, but nothing else
    // such as TB_ZONE.
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_TRUE(db().hasTable(QStringLiteral("TB_CENTRICOSTO")));
    EXPECT_FALSE(db().hasTable(QStringLiteral("TB_ZONE")));

    apri(1000);
    IMPOSTAZIONI.TIPO_DATABASE = 2;
    AGGIORNA_STRUTTURA_DATABASE();
    // With database type 2 not even the base schema is made.
    EXPECT_TRUE(db().tables().isEmpty());
}

// Installation codes and settings that add steps: what each adds to a new archive.
struct Variante {
    // Installation code handed to apri for this variant.
    int zupcod;
    std::function<void()> prepara; // settings before the upgrade
    QList<const char *> gruppi;    // steps of the data that run
    QList<const char *> tabelle;   // tables made only here
};

// The expected set is the neutral one plus the columns of the variant's own tables, read from each
// table's Jet column list, plus the upgrade columns whose gruppo is among the variant's groups.
// Equality shows a variant adds exactly these and nothing more.
TEST_F(Passi, VariantsAddTheirStepsAndNothingElse)
{
    // what the neutral installation gets
    apri(1000, QStringLiteral("admin"), true);
    // The neutral set comes from the upgraded copy at code 1000.
    const QSet<QString> neutro = colonne();

    const Variante varianti[] = {
        {1068,
         {},
         {"CORSI_1068", "CORRIERE", "TAGLIE"},
         {"TB_ISTRUTTORI_CORSI", "TB_LISTINO_CORSI", "TB_CARICO_WEB", "TB_TAGLIE_GRUPPO"}},
        {1012,
         {},
         {"ALIMENTARI", "ALIMENTARI_1012"},
         {"TB_LISTINI_FORNITORI", "TB_DISTINTA_DERIVATI", "TB_ALLERGENI", "TBU_ALLERGENI",
          "TB_DISTINTABASE_PARAMETRI"}},
        {1058,
         {},
         {"ALIMENTARI", "PROVVIGIONI_1058"},
         {"TB_LISTINI_FORNITORI", "TB_DISTINTA_DERIVATI", "TB_ALLERGENI", "TBU_ALLERGENI",
          "TB_DISTINTABASE_PARAMETRI"}},
        {1066, {}, {"CORRIERE", "CORRIERE_1066", "TAGLIE"}, {"TB_TAGLIE_GRUPPO"}},
        {1027, {}, {"WEB_CATEGORIA", "CORRIERE"}, {}},
        {1031, {}, {"SCELTA", "MISURE"}, {"TB_SCELTA", "TB_MISURE"}},
        {1101, {}, {"SENTIERO"}, {}},
        {1118, {}, {"VUOTI"}, {"TB_MOVIMENTO_VUOTI"}},
        {1000,
         [] { IMPOSTAZIONI.NOTE_ARTICOLO = QStringLiteral("S"); },
         {"NOTE_ARTICOLO"},
         {"TB_ARTICOLO_NOTA"}},
        {1000,
         [this] {
             // the used-books program beside the print modules
             const QString cartella = archivio->tempDir() + QStringLiteral("/moduli/");
             QDir().mkpath(cartella);
             QFile(cartella + QStringLiteral("RIDUZ_OZUZA.exe")).open(QIODevice::WriteOnly);
             // prepara runs after apri, because apri would reset this setting.
             IMPOSTAZIONI.DB_Secondario = cartella + QStringLiteral("secondario.db");
         },
         {"USATO"},
         {}},
    };
    for (const Variante &v : varianti) {
        SCOPED_TRACE(v.zupcod);
        // Two variants share code 1000, so the first group name tells the traces apart.
        SCOPED_TRACE(v.gruppi.first());
        // Each variant starts from a new archive, so its set holds only what its own upgrade made.
        apri(v.zupcod);
        // Most variants have no prepara; calling an empty std::function would throw.
        if (v.prepara)
            v.prepara();
        AGGIORNA_STRUTTURA_DATABASE();

        QSet<QString> atteso = neutro;
        for (const char *t : v.tabelle)
            for (const ColonnaJet &c :
                 leggiElencoColonne(QLatin1String(tabellaUpgrade(QLatin1String(t))->colonne)))
                atteso.insert(QLatin1String(t) + QLatin1Char('.') + c.nome.toUpper());
        for (const ColonnaUpgrade &c : colonneUpgrade())
            for (const char *g : v.gruppi)
                if (qstrcmp(c.gruppo, g) == 0)
                    atteso.insert(QLatin1String(c.tabella) + QLatin1Char('.') + nomeColonna(c.definizione));
        EXPECT_EQ(colonne(), atteso);
    }
}

// The upgraded copy lacks the general accounting tables until TB_OPZIONI_SISTEMA has
// ATTIVAZIONE_CONTABILITA = 1. The next upgrade then makes the three tables and sets BILANCIO of
// the existing detail row to 1.
TEST_F(Passi, GeneralAccountingTablesComeOnceTheOptionIsOn)
{
    apri(1000, QStringLiteral("admin"), true);
    EXPECT_FALSE(db().hasTable(QStringLiteral("TB_CONTABILITA_VALORI")));
    esegui(QStringLiteral("INSERT INTO TB_CONTABILITA_DETTAGLIO (CODICE) VALUES (1)"));
    esegui(QStringLiteral("INSERT INTO TB_OPZIONI_SISTEMA (CODICE, ATTIVAZIONE_CONTABILITA) VALUES (0, 1)"));
    AGGIORNA_STRUTTURA_DATABASE();
    for (const char *t :
         {"TB_CONTABILITA_RELAZIONI_CATEGORIA", "TB_CONTABILITA_REGISTRO_IVA", "TB_CONTABILITA_VALORI"})
        EXPECT_TRUE(db().hasTable(QLatin1String(t))) << t;
    EXPECT_EQ(conta(QStringLiteral("SELECT BILANCIO FROM TB_CONTABILITA_DETTAGLIO WHERE CODICE = 1")), 1);
}

// Code 1006 starts IVAINCLUSA at 1, the others at 0, and article 2, inserted after the upgrade,
// shows this is also the default of new rows. FLAG_ARROTONDAMENTO of the customer is 1 only for
// 1009. The supplier's is NULL for 1009 and 0 for the others.
TEST_F(Passi, NewColumnsStartWithTheInstallationsValues)
{
    const struct {
        int zupcod;
        int ivaInclusa;     // articles and the default of new ones
        QVariant fornitore; // FLAG_ARROTONDAMENTO of a supplier
    } casi[] = {{1006, 1, 0}, {1000, 0, 0}, {1009, 0, QVariant()}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        apri(c.zupcod);
        CREA_SCHEMA_BASE(db());
        esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (1, 'A')"));
        esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (1, 'C')"));
        esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (2, 'F')"));
        AGGIORNA_STRUTTURA_DATABASE();
        esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (2, 'B')"));
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE IVAINCLUSA = %1").arg(c.ivaInclusa)),
            2);
        EXPECT_EQ(conta(QStringLiteral("SELECT FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA WHERE CODICE = 1")),
                  c.zupcod == 1009 ? 1 : 0);
        const QVariant fornitore =
            valore(QStringLiteral("SELECT FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA WHERE CODICE = 2"));
        // Null-ness and value are both checked, since toInt turns NULL into 0 and would hide a
        // NULL.
        EXPECT_EQ(fornitore.isNull(), c.fornitore.isNull());
        EXPECT_EQ(fornitore.toInt(), c.fornitore.toInt());
    }
}

// On 1012 two agent rows are expected. Document 1 has no agent of its own and takes customer 1's
// agent 5. Document 2 keeps its own agent 7 and takes the customer's 2.5 percent. Documents 3 and
// 4 get no row. Article 8's purchase price goes into TB_LISTINI_FORNITORI, valid from 2004-01-01.
TEST_F(Passi, NewTablesAreFilledFromTheArchiveOnlyWhenThisRunMadeThem)
{
    apri(1012, QStringLiteral("admin"));
    CREA_SCHEMA_BASE(db());
    esegui(QStringLiteral(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_AGENTE, PERC_AGENTI) VALUES (1, 'C', 5, 2.5)"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_AGENTE) VALUES (2, 'F', 0)"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_AGENTE) VALUES (3, 'C', 0)"));
    // the customer's agent, the document's own agent, nobody's, and a document before 2011
    esegui(
        QStringLiteral("INSERT INTO TB_DOCUMENTI (CODICE, COD_ANAG, COD_AGENTE, MOVIM_DATA) VALUES (1, 1, 0, "
                       "'2012-05-01 00:00:00')"));
    esegui(
        QStringLiteral("INSERT INTO TB_DOCUMENTI (CODICE, COD_ANAG, COD_AGENTE, MOVIM_DATA) VALUES (2, 1, 7, "
                       "'2010-05-01 00:00:00')"));
    esegui(
        QStringLiteral("INSERT INTO TB_DOCUMENTI (CODICE, COD_ANAG, COD_AGENTE, MOVIM_DATA) VALUES (3, 2, 0, "
                       "'2012-05-01 00:00:00')"));
    esegui(
        QStringLiteral("INSERT INTO TB_DOCUMENTI (CODICE, COD_ANAG, COD_AGENTE, MOVIM_DATA) VALUES (4, 3, 9, "
                       "'2010-05-01 00:00:00')"));
    esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, PREZZO_ACQ) VALUES (8, 3.5)"));
    AGGIORNA_STRUTTURA_DATABASE();

    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_AGENTE")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_AGENTE FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = 1")), 5);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_AGENTE FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = 2")), 7);
    EXPECT_DOUBLE_EQ(
        valore(QStringLiteral("SELECT PERCENTUALE FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = 2"))
            .toDouble(),
        2.5);
    EXPECT_EQ(
        valore(QStringLiteral("SELECT VALIDO_DAL FROM TB_LISTINI_FORNITORI WHERE COD_ARTICOLO = 8")).toDate(),
        QDate(2004, 1, 1));
    EXPECT_DOUBLE_EQ(
        valore(QStringLiteral("SELECT PREZZO_ACQ FROM TB_LISTINI_FORNITORI WHERE COD_ARTICOLO = 8"))
            .toDouble(),
        3.5);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_LISTINI_FORNITORI")), 1); // no row for article 0

    // a table that existed before its first creation gets no first data
    apri(1000);
    CREA_SCHEMA_BASE(db());
    esegui(QStringLiteral("CREATE TABLE TB_DOCUMENTI_AGENTE (COD_DOCUMENTO INTEGER, COD_AGENTE INTEGER)"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_AGENTE) VALUES (1, 'C', 5)"));
    esegui(QStringLiteral("INSERT INTO TB_DOCUMENTI (CODICE, COD_ANAG) VALUES (1, 1)"));
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_AGENTE")), 0);
}

// The fill makes one category per distinct TIPO plus "(Nessuno)": two Liceo and one L'Istituto
// give 2 + 1 = 3. The apostrophe checks the quoting. Each school then takes its category's code as
// COD_TIPO.
TEST_F(Passi, SchoolCategoriesComeFromTheSchoolTypes)
{
    CREA_SCHEMA_BASE(db());
    esegui(QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (1, 'Liceo', 'A')"));
    esegui(
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (2, 'L''Istituto', 'B')"));
    esegui(QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (3, 'Liceo', 'C')"));
    AGGIORNA_STRUTTURA_DATABASE();

    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM SCUO_CATEGORIA")), 3); // with "(Nessuno)"
    const qlonglong istituto =
        conta(QStringLiteral("SELECT CODICE FROM SCUO_CATEGORIA WHERE S_CATEGORIA = 'L''Istituto'"));
    EXPECT_GT(istituto, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_TIPO FROM SCUO_SCUOLA WHERE CODICE = 2")), istituto);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_TIPO FROM SCUO_SCUOLA WHERE CODICE = 1")),
              conta(QStringLiteral("SELECT COD_TIPO FROM SCUO_SCUOLA WHERE CODICE = 3")));

    // a type that appears later gets no category: the table exists
    esegui(QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (4, 'Nuovo', 'D')"));
    // The second run finds SCUO_CATEGORIA marked, so the fill does not run again and 'Nuovo' gets
    // no category.
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM SCUO_CATEGORIA")), 3);
}

// The generic natures of an older archive give way to the current ones, unless changed by hand.
TEST_F(Passi, GenericNaturesGiveWayToCurrentOnes)
{
    CREA_SCHEMA_BASE(db());
    esegui(QStringLiteral(
        "CREATE TABLE TB_PA_NATURA (CODICE VARCHAR(10), NATURA VARCHAR(250), COD_IVA INTEGER)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_PA_NATURA (CODICE, NATURA, COD_IVA) VALUES ('N2', 'non soggette', 0)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_PA_NATURA (CODICE, NATURA, COD_IVA) VALUES ('N3', 'non imponibili', 7)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_PA_NATURA (CODICE, NATURA, COD_IVA) VALUES ('N6', 'mia inversione', 0)"));
    AGGIORNA_STRUTTURA_DATABASE();

    // N2 with COD_IVA 0 and the generic text goes. N3, bound to VAT code 7, stays, and so does N6,
    // whose text was changed. The detailed codes N2.1 to N7 are then added.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA WHERE CODICE = 'N2'")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA WHERE CODICE = 'N3' AND COD_IVA = 7")),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA WHERE CODICE = 'N6'")), 1);
    for (const char *codice : {"N2.1", "N2.2", "N3.1", "N3.6", "N6.1", "N6.9", "N7"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA WHERE CODICE = '%1'")
                            .arg(QLatin1String(codice))),
                  1)
            << codice;
}

TEST_F(Passi, InitialRowsLeaveExistingRowsAlone)
{
    CREA_SCHEMA_BASE(db());
    esegui(QStringLiteral(
        "CREATE TABLE TB_PA_NATURA (CODICE VARCHAR(10), NATURA VARCHAR(250), COD_IVA INTEGER)"));
    esegui(
        QStringLiteral("INSERT INTO TB_PA_NATURA (CODICE, NATURA, COD_IVA) VALUES ('N1', 'mia natura', 3)"));
    esegui(QStringLiteral("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (90, 'Mia nota')"));
    esegui(QStringLiteral("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (200, 'MIA')"));
    AGGIORNA_STRUTTURA_DATABASE();

    EXPECT_EQ(valore(QStringLiteral("SELECT NATURA FROM TB_PA_NATURA WHERE CODICE = 'N1'")).toString(),
              QStringLiteral("mia natura"));
    // The hand-written N1 keeps its text and the table ends with 21 rows, so initial rows are
    // added beside existing ones and never overwrite them.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA")), 21);
    EXPECT_EQ(valore(QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = 90")).toString(),
              QStringLiteral("Mia nota"));
    // Subcategory 200 was made by hand and gets no link row.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_SUBCATEGCLI = 200")), 0);
}

// These repairs run on an already upgraded copy. Document type 5 with an empty CODICE_PA is
// expected to read TD24. An order of customer 1 (SDI_PA 0) turns from 'S' to 'I' with format
// FPR12, while that of customer 2 (SDI_PA 1) keeps 'S'. Category 3 gets a link with subcategory 0.
// The movement's NULL STATO and FLAG_01 become 0 and its COD_MONETA 0 becomes 1.
TEST_F(Passi, EveryRunRepairsData)
{
    apri(1000, QStringLiteral("admin"), true);
    esegui(QStringLiteral(
        "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, CODICE_PA) VALUES (1, 'Fattura', 'TD24')"));
    esegui(QStringLiteral(
        "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, CODICE_PA) VALUES (5, 'Fattura differita', '')"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, SDI_PA) VALUES (1, 'C', 0)"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, SDI_PA) VALUES (2, 'C', 1)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES "
        "(10, 1, 'S')"));
    esegui(QStringLiteral(
        "INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES "
        "(11, 2, 'S')"));
    esegui(QStringLiteral("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (3, 'CARTOLERIA')"));
    esegui(QStringLiteral(
        "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, STATO, COD_MONETA, FLAG_01) VALUES (1, NULL, 0, NULL)"));
    AGGIORNA_STRUTTURA_DATABASE();

    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 1")).toString(),
              QStringLiteral("TD24"));
    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 5")).toString(),
              QStringLiteral("TD24"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = 10 AND "
                                   "ESIGIBILITAIVA = 'I' AND FORMATOTRASMISSIONE = 'FPR12'")),
              1);
    EXPECT_EQ(
        valore(QStringLiteral("SELECT ESIGIBILITAIVA FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = 11"))
            .toString(),
        QStringLiteral("S"));
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = 3 AND COD_SOTTOCATEGORIA = 0")),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE STATO = 0 AND COD_MONETA = 1 AND "
                                   "FLAG_01 = 0")),
              1);
}

TEST_F(Passi, LinesTakeTheVatCodeOfTheirComputedRate)
{
    apri(1005);
    // The first run makes the tables; the rows inserted after it get their VAT code on the second
    // run.
    AGGIORNA_STRUTTURA_DATABASE();
    esegui(QStringLiteral("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (7, 'IVA 22', 22)"));
    esegui(QStringLiteral("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (8, 'IVA 10', 10)"));
    const struct {
        int documento;
        double iva;
        int atteso;
    } righe[] = {{1, 0.1 * 3 * 220 / 3, 7}, {2, 9.999999999999998, 8}, {3, 22.0001, 0}};
    for (const auto &r : righe)
        db().exec(QStringLiteral("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, IVA) VALUES (:D, :I)"),
                  {{QStringLiteral("D"), r.documento}, {QStringLiteral("I"), r.iva}});
    AGGIORNA_STRUTTURA_DATABASE();
    for (const auto &r : righe)
        EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_IVA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = %1")
                             .arg(r.documento))
                      .toInt(),
                  r.atteso)
            << r.iva;
}

} // namespace

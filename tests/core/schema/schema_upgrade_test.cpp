// The schema upgrade on new and older archives, on SQLite and on MariaDB (directly and through
// the ODBC source): tables, columns, markers, fills, initial rows and the installation gate.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_tables.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"

#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace schema;

namespace
{

// The installation code of the neutral installation. `apri` writes it as a number into
// `IMPOSTAZIONI.ZUPCOD`. The index test appends it to `RegKeys::Errori` to name the registry
// section that holds the per-column flags.
const QString kNeutra = QStringLiteral("1000"); // an installation code without variants

// Steps and tables of the upgrade that only some installations or settings get.
const QSet<QString> kGruppiCondizionati = {
    QStringLiteral("USATO"),         QStringLiteral("CORSI_1068"),       QStringLiteral("WEB_CATEGORIA"),
    QStringLiteral("CONTABILITA"),   QStringLiteral("PROVVIGIONI_1058"), QStringLiteral("SENTIERO"),
    QStringLiteral("ALIMENTARI"),    QStringLiteral("ALIMENTARI_1012"),  QStringLiteral("CORRIERE"),
    QStringLiteral("CORRIERE_1066"), QStringLiteral("TAGLIE"),           QStringLiteral("NOTE_ARTICOLO"),
    QStringLiteral("SCELTA"),        QStringLiteral("MISURE"),           QStringLiteral("VUOTI")};
// `attesa` skips every upgrade table named here, and every added column whose group is in
// `kGruppiCondizionati`. The expected structure is therefore the neutral installation's alone, and
// a new conditional step needs its table or group added to these sets or the structure comparisons
// fail.
const QSet<QString> kTabelleCondizionate = {QStringLiteral("TB_ISTRUTTORI_CORSI"),
                                            QStringLiteral("TB_LISTINO_CORSI"),
                                            QStringLiteral("TB_CARICO_WEB"),
                                            QStringLiteral("TB_CONTABILITA_RELAZIONI_CATEGORIA"),
                                            QStringLiteral("TB_CONTABILITA_REGISTRO_IVA"),
                                            QStringLiteral("TB_CONTABILITA_VALORI"),
                                            QStringLiteral("TB_LISTINI_FORNITORI"),
                                            QStringLiteral("TB_DISTINTA_DERIVATI"),
                                            QStringLiteral("TB_ALLERGENI"),
                                            QStringLiteral("TBU_ALLERGENI"),
                                            QStringLiteral("TB_DISTINTABASE_PARAMETRI"),
                                            QStringLiteral("TB_TAGLIE_GRUPPO"),
                                            QStringLiteral("TB_ARTICOLO_NOTA"),
                                            QStringLiteral("TB_SCELTA"),
                                            QStringLiteral("TB_MISURE"),
                                            QStringLiteral("TB_MOVIMENTO_VUOTI")};

// Tables and their columns, upper case.
using Struttura = QMap<QString, QSet<QString>>;

// The state an upgrade run must leave untouched: the columns of each table, and the row count of
// each table keyed by its upper-cased name.
struct Istantanea {
    Struttura struttura;
    QMap<QString, qlonglong> righe;
    // The defaulted comparison compares both maps, so one assertion catches a changed column or a
    // changed row count.
    bool operator==(const Istantanea &) const = default;
};

// Each test runs once per backend given to the instantiation below: SQLite, MariaDB directly and
// MariaDB through ODBC.
class Aggiornamento : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // Server backends need a reachable test server; without one the test is skipped before any
        // archive is opened.
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        apri();
    }
    // Puts a null notifier in place of the recorder handed over by `apri`, so `messaggi` must not
    // be read after this point.
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // A new archive; with `aggiornato` one as its first start on this workstation left it (the
    // test programs' upgraded copy, with its flags).
    void apri(bool aggiornato = false)
    {
        // The previous archive is destroyed before the next is made, so a test that calls `apri`
        // again never holds two archives at once.
        archivio.reset();
        // The upgraded copy is an archive as its first start left it. The plain `TestDatabase` is
        // empty, and the upgrade under test builds it from scratch.
        archivio = aggiornato ? testdb::UpgradedArchive::copyFor(GetParam())
                              : std::make_unique<testdb::TestDatabase>(GetParam());
        // Each archive gets its own registry file in its temporary directory, so per-workstation
        // flags written by one archive's upgrade are not read by the next.
        Registry::setCurrentUserFile(archivio->tempDir() + QStringLiteral("/registry.ini"));
        // The settings start from their defaults on every opening. A test that needs another
        // installation, such as the due-date test with 1009, must set it after `apri`.
        // `TIPO_DATABASE` is 0 for SQLite and 1 for both server backends. Company code 7 is what
        // the older-archive test expects in the reservations' company column.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = kNeutra.toInt();
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.CODICEDITTA = 7;
        // Runs after the registry file and the settings are in place, so the copied flags belong
        // to this archive.
        if (aggiornato)
            testdb::UpgradedArchive::copyFlagsFor(GetParam());
        // The raw pointer is taken before ownership moves to the notifier, so tests can read the
        // messages the upgrade sends.
        auto registratore = std::make_unique<RecordingNotifier>();
        messaggi = registratore.get();
        IMPOSTA_NOTIFICA(std::move(registratore));
    }

    db::Database &db() { return archivio->db(); }
    bool sqlite() const { return GetParam() == db::Backend::SQLite; }
    // The name an index of the upgrade has in the archive.
    QString nomeIndice(const IndiceUpgrade &i) const
    {
        // On SQLite, index names share one namespace across the whole database, so the upgrade's
        // name is prefixed with its table: table `TB_X` and index `IDX_Y` give `TB_X_IDX_Y`. On
        // the servers the bare name is used.
        return sqlite() ? QLatin1String(i.tabella) + QLatin1Char('_') + QLatin1String(i.nome)
                        : QString::fromLatin1(i.nome);
    }
    bool indiceEsiste(const IndiceUpgrade &i)
    {
        // SQLite is asked through `sqlite_master`. The servers are asked through
        // `information_schema.STATISTICS` in the current database, with both names upper-cased on
        // the server side, so `tabella` must already be upper case to match. Any count above zero
        // means the index exists.
        return conta(sqlite() ? QStringLiteral(
                                    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") +
                                    nomeIndice(i) + QLatin1Char('\'')
                              : QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                               "TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = '") +
                                    QLatin1String(i.tabella) + QStringLiteral("' AND UPPER(INDEX_NAME) = '") +
                                    nomeIndice(i) + QLatin1Char('\'')) > 0;
    }
    void ogniIndiceEsiste()
    {
        // Indexes marked `soloSQLite` are expected only on SQLite and are skipped on the servers.
        for (const IndiceUpgrade &i : indiciUpgrade())
            if (!i.soloSQLite || sqlite())
                EXPECT_TRUE(indiceEsiste(i)) << i.tabella << ' ' << i.nome;
    }
    // Returns the first column of the first row. `conta` turns a null result into 0, so a missing
    // row and a zero value read the same.
    QVariant valore(const QString &sql) { return db().scalar(sql); }
    qlonglong conta(const QString &sql) { return valore(sql).toLongLong(); }
    void esegui(const QString &sql) { db().exec(sql); }

    Struttura struttura()
    {
        // Drops the structure the connection may hold from before the upgrade ran, so the tables
        // and columns are read as they are now.
        db().invalidateStructure();
        Struttura s;
        for (const QString &t : db().tables()) {
            QSet<QString> colonne;
            for (const QString &c : db().columns(t))
                colonne.insert(c.toUpper());
            // Both names are upper-cased, so the comparison does not depend on the case in which a
            // backend reports them.
            s.insert(t.toUpper(), colonne);
        }
        return s;
    }

    Istantanea istantanea()
    {
        Istantanea i;
        i.struttura = struttura();
        // Counted by the name as stored: a server may compare table names with their case.
        for (const QString &t : db().tables())
            i.righe.insert(t.toUpper(), conta(QStringLiteral("SELECT COUNT(*) FROM ") + t));
        return i;
    }

    // What a new archive of the neutral installation must hold.
    Struttura attesa()
    {
        Struttura s;
        for (const TabellaBase &t : tabelleBase())
            for (const ColonnaJet &c : colonneBase(t))
                s[QString::fromLatin1(t.nome).toUpper()].insert(c.nome.toUpper());
        for (const TabellaUpgrade &t : tabelleUpgrade()) {
            // Tables only some installations get are left out of the neutral expectation.
            if (kTabelleCondizionate.contains(QLatin1String(t.nome)))
                continue;
            for (const ColonnaJet &c : leggiElencoColonne(QLatin1String(t.colonne)))
                s[QLatin1String(t.nome)].insert(c.nome.toUpper());
        }
        for (const ColonnaUpgrade &c : colonneUpgrade())
            if (!kGruppiCondizionati.contains(QLatin1String(c.gruppo)))
                s[QLatin1String(c.tabella)].insert(nomeColonna(c.definizione).toUpper());
        return s;
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
};

TEST_P(Aggiornamento, NewArchiveGetsEveryTableAndColumnWithItsInitialRows)
{
    // Runs the upgrade on an empty archive, so every table, column and initial row below comes
    // from this one run.
    AGGIORNA_STRUTTURA_DATABASE();

    const Struttura trovata = struttura();
    const Struttura voluta = attesa();
    // Each expected table must exist with exactly its expected columns. The key-set comparison
    // that follows then rules out extra tables.
    for (auto it = voluta.constBegin(); it != voluta.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(trovata.contains(it.key()));
        EXPECT_EQ(trovata.value(it.key()), it.value());
    }
    EXPECT_EQ(QSet<QString>(trovata.keyBegin(), trovata.keyEnd()),
              QSet<QString>(voluta.keyBegin(), voluta.keyEnd()));

    // e-invoice code tables, with their texts as given
    const struct {
        const char *tabella;
        int righe;
    } codici[] = {{"TB_PA_MODALITAPAGAMENTO", 10},
                  {"TB_PA_REGIMEFISCALE", 8},
                  {"TB_PA_TIPOCASSA", 3},
                  {"TB_PA_NATURA", 21},
                  {"TB_PA_TIPODOCUMENTO", 19}};
    // Each e-invoice code table must hold exactly its listed number of rows, so a seed that ran
    // twice would fail as well.
    for (const auto &c : codici)
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ") + s(c.tabella)), c.righe) << c.tabella;
    // The texts are compared in full. The trailing space in the second expected value is part of
    // the stored text.
    EXPECT_EQ(valore(QStringLiteral("SELECT REGIMEFISCALE FROM TB_PA_REGIMEFISCALE WHERE CODICE = 'RF04'"))
                  .toString(),
              s("Agricoltura e attività connesse e pesca (artt.34 e 34-bis, DPR 633/72)"));
    EXPECT_EQ(valore(QStringLiteral("SELECT REGIMEFISCALE FROM TB_PA_REGIMEFISCALE WHERE CODICE = 'RF02'"))
                  .toString(),
              s("Contribuenti minimi (art.1, c.96-117, L. 244/07) "));

    // Document type 90 must carry every listed field at once: short code, print name, e-invoice
    // kind and posting flag.
    EXPECT_EQ(
        valore(QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = 90 AND COD_SINT = 'NDD' AND "
                              "NOME_STAMPA = 'STAMPA001' AND CODICE_PA = 'TD05' AND FLAG_CONTABILIZZATO = 1"))
            .toString(),
        QStringLiteral("Nota di Debito"));
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_TIPIDOC WHERE CODICE = 91 AND CODICE_PA = 'TD06'")), 1);

    // volumes: 0, 1..10, A..W, Unico
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_VOLUMI")), 35);
    EXPECT_EQ(valore(QStringLiteral("SELECT VOLUME FROM TB_VOLUMI WHERE CODICE = 87")).toString(),
              QStringLiteral("W"));
    // The single-volume row has its own code and sorts with order 0.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_VOLUMI WHERE CODICE = 99 AND VOLUME = 'Unico' AND "
                             "ORDINE = 0")),
        1);

    // the code-0 rows every archive holds
    for (const char *sql :
         {"SELECT COUNT(*) FROM TB_SUBCATEG WHERE CODICE = 0 AND DESCRSUBCAT = '(Nessuno)'",
          "SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = 0 AND COD_SOTTOCATEGORIA = 0",
          "SELECT COUNT(*) FROM TB_TIPOLISTINO WHERE CODICE = 0 AND TIPO_LISTINO = '(Nessuno)'",
          "SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE = 0 AND S_CATEGORIA = '(Nessuno)'",
          "SELECT COUNT(*) FROM SCUO_CLASSE WHERE CODICE = 0 AND SCUOLA = 0 AND MATERIA = 0",
          "SELECT COUNT(*) FROM SCUO_SCUOLA WHERE CODICE = 0",
          "SELECT COUNT(*) FROM SCUO_SPECIALIZZA WHERE CODICE = 0",
          "SELECT COUNT(*) FROM TB_MARCA WHERE CODICE = 0 AND DESCRIZIONE = '(Nessuno)'",
          "SELECT COUNT(*) FROM TB_IVA WHERE CODICE = 0 AND DESCRIZIONE = '(Nessuno)'",
          "SELECT COUNT(*) FROM TB_SUBCATEGCLI WHERE CODICE = 200 AND DESCR_SUBCATCLI = 'MULTIPLA'",
          "SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = 'C' AND COD_SUBCATEGCLI = 200",
          "SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_PROTOCOLLI' AND NPROTOCOLLO = 0"})
        EXPECT_EQ(conta(s(sql)), 1) << sql;

    // a made table is marked; the base tables and those made by a failing creation are not
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_ZONE'")), 1);
    // None of these tables may carry such a row.
    for (const char *t : {"TB_ANAGRAFICA", "TB_VOLUMI", "SCUO_CATEGORIA", "SCUO_UCATART", "TB_COLLANA"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = '%1'").arg(s(t))),
                  0)
            << t;

    // one term for every e-invoice payment method, from the first start on
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PAGAMENTI")), 10);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'bonifico' AND "
                                   "SDI_MODALITAPAGAMENTO = 'MP05'")),
              1);

    // the messages of the first run on an empty archive: no account to give a recipient code
    EXPECT_EQ(messaggi->messages, QStringList({QStringLiteral("Termine Elaborazione")}));
}

TEST_P(Aggiornamento, StartsAfterTheFirstChangeNothing)
{
    // Starts from the upgraded copy and clears the messages of its opening, so only this run's
    // messages are seen.
    apri(true);
    const Istantanea prima = istantanea();
    messaggi->messages.clear();

    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(istantanea(), prima);
    EXPECT_TRUE(messaggi->messages.isEmpty());

    // A second run checks that repeated starts also leave the archive as the first one did.
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(istantanea(), prima);
}

TEST_P(Aggiornamento, OlderArchiveGainsOnlyTheMissingColumnsWithTheirFirstValues)
{
    // Only the base schema: every upgrade column is still to be added, apart from the one added by
    // hand next.
    CREA_SCHEMA_BASE(db());
    // an older archive: some added columns already there, with data
    esegui(QStringLiteral("ALTER TABLE TB_ANAGRAFICA ADD COLUMN FLAG_VUOTI INTEGER"));
    esegui(QStringLiteral(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, FLAG_VUOTI) VALUES (1, 'C', 'ROSSI', 5)"));
    esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_VUOTI) VALUES (2, 'F', "
                          "'LIBRI SRL', NULL)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CATEGORIA, COD_IVA) VALUES (10, 'STORIA', 1, 0)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, STATO, QTA_INORDINE) VALUES (1, 10, 1, 2, 3)"));
    esegui(QStringLiteral("INSERT INTO TB_SCHEDARIO (CODICE, ANAGRAFICA, CLI_FOR) VALUES (1, 2, '')"));
    esegui(QStringLiteral("INSERT INTO TB_SCHEDARIO (CODICE, ANAGRAFICA, CLI_FOR) VALUES (2, 2, NULL)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_VENDETTAGLIO (COD_ARTICOLO, DATA, QTA) VALUES (10, '2024-03-02 00:00:00', 1)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_VENDETTAGLIO (COD_ARTICOLO, DATA, QTA) VALUES (11, '2023-01-05 00:00:00', 1)"));
    // Document types 1, 3, 4 and 5 give the posting flag and the e-invoice kind something to be
    // filled on.
    for (int tipo : {1, 3, 4, 5})
        esegui(QStringLiteral("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (%1, 'T%1')").arg(tipo));
    esegui(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE) VALUES ('mario')"));

    AGGIORNA_STRUTTURA_DATABASE();

    // Structural equality with the new-archive expectation: the column already present is not
    // duplicated, and nothing outside the expected set is added.
    EXPECT_EQ(struttura(), attesa()); // exactly the missing columns, no others
    // the highest code of each table, filled from the rows stored
    for (const auto &[chiave, ultimo] :
         {std::pair{"TB_ANAGRAFICA", 2}, {"TB_SCHEDARIO", 2}, {"TB_ARTICOLO", 10}})
        EXPECT_EQ(
            valore(QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = '%1'").arg(s(chiave)))
                .toInt(),
            ultimo)
            << chiave;
    // an existing column keeps its data and gets no fill
    EXPECT_EQ(conta(QStringLiteral("SELECT FLAG_VUOTI FROM TB_ANAGRAFICA WHERE CODICE = 1")), 5);
    EXPECT_TRUE(valore(QStringLiteral("SELECT FLAG_VUOTI FROM TB_ANAGRAFICA WHERE CODICE = 2")).isNull());
    // fills of the run that adds a column
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_NAZIONE FROM TB_ANAGRAFICA WHERE CODICE = 2")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA WHERE CODICE = 2")), 0);
    EXPECT_DOUBLE_EQ(
        valore(QStringLiteral("SELECT QTA_CONFEZIONE FROM TB_ARTICOLO WHERE CODICE = 10")).toDouble(), 1.0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_VALUTA FROM TB_ARTICOLO WHERE CODICE = 10")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT IVAINCLUSA FROM TB_ARTICOLO WHERE CODICE = 10")), 0);
    // The title was inserted with VAT code 0 and comes out with 4.
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_IVA FROM TB_ARTICOLO WHERE CODICE = 10")),
              4);                                                                 // books without VAT
    // The reservations' company comes from the current settings (7). The card's company below is
    // 1, so the two fills have different sources.
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_DITTA FROM TB_PRENOTAZIONI")), 7); // the current company
    EXPECT_EQ(conta(QStringLiteral("SELECT FLAG_PAUSA_ORDINI FROM TB_PRENOTAZIONI")), 0);
    // The reservation has quantity 1, state 2 and 3 on order. It matches the repair's condition
    // (more than 1 on order, quantity 1, state 2), so it is set to 0.
    EXPECT_EQ(conta(QStringLiteral("SELECT QTA_INORDINE FROM TB_PRENOTAZIONI")), 0); // the every-run repair
    // The card with an empty `CLI_FOR` comes out as `F`, the type of registry row 2 it points to.
    // The card with NULL keeps its NULL.
    EXPECT_EQ(valore(QStringLiteral("SELECT CLI_FOR FROM TB_SCHEDARIO WHERE CODICE = 1")).toString(),
              QStringLiteral("F"));
    EXPECT_TRUE(valore(QStringLiteral("SELECT CLI_FOR FROM TB_SCHEDARIO WHERE CODICE = 2")).isNull());
    EXPECT_EQ(conta(QStringLiteral("SELECT ESPORTA_SDI FROM TB_SCHEDARIO WHERE CODICE = 1")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COD_DITTA FROM TB_SCHEDARIO WHERE CODICE = 1")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'mario'")), 1);
    // the retail rows numbered oldest first, and CODICE a key
    EXPECT_EQ(conta(QStringLiteral("SELECT CODICE FROM TB_VENDETTAGLIO WHERE COD_ARTICOLO = 11")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT CODICE FROM TB_VENDETTAGLIO WHERE COD_ARTICOLO = 10")), 2);
    // Reusing code 1 must be refused, which shows `CODICE` became a key and not a plain column.
    EXPECT_THROW(esegui(QStringLiteral("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO) VALUES (1, 12)")),
                 db::DbError);
    // The messages are compared in order: the record count, then the end of processing, then the
    // recipient-code message.
    EXPECT_EQ(messaggi->messages,
              QStringList({QStringLiteral("Record complessivi : 2"), QStringLiteral("Termine Elaborazione"),
                           MESSAGGIO_CODICE_DESTINATARIO_AGGIUNTO()}));
    // document types: posting flag and e-invoice kind
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM TB_TIPIDOC WHERE FLAG_CONTABILIZZATO = 1 AND CODICE < 90")),
              3);
    EXPECT_EQ(conta(QStringLiteral("SELECT FLAG_CONTABILIZZATO FROM TB_TIPIDOC WHERE CODICE = 3")), 0);
    // Type 5 gets `TD24` and type 4 `TD04`. Type 3 gets no e-invoice kind at all.
    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 5")).toString(),
              QStringLiteral("TD24"));
    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 4")).toString(),
              QStringLiteral("TD04"));
    EXPECT_TRUE(valore(QStringLiteral("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 3")).isNull());

    // rows inserted later read the filled value as default, where the fill is a constant
    esegui(QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO) VALUES (2, 10)"));
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND FLAG_01 = 0 AND "
                             "FLAG_PAUSA_ORDINI = 0 AND FLAG_COLIBRI = 0")),
        1);
    // Existing cards got 1 in `ESPORTA_SDI`, but that value is not a default: a new card reads
    // NULL.
    esegui(QStringLiteral("INSERT INTO TB_SCHEDARIO (CODICE) VALUES (3)"));
    // a new card is still to be sent
    EXPECT_TRUE(valore(QStringLiteral("SELECT ESPORTA_SDI FROM TB_SCHEDARIO WHERE CODICE = 3")).isNull());
    // Likewise, `TIPO_PERMESSO` was filled with 1 for the existing user only. A user added later
    // reads NULL.
    esegui(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE) VALUES ('anna')"));
    EXPECT_TRUE(valore(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'anna'")).isNull());
}

TEST_P(Aggiornamento, PasswordColumnsHoldAHash)
{
    // The users table is made beforehand with 20-character password columns. The upgrade finds it
    // and must widen them.
    esegui(QStringLiteral(
        "CREATE TABLE TB_UTENTI (UTENTE VARCHAR(15), PASSWORD VARCHAR(20), PPASSWORD VARCHAR(20))"));
    AGGIORNA_STRUTTURA_DATABASE();
    // A hash-shaped value far longer than 20 characters. SQLite keeps any length in a VARCHAR
    // column, so the read-back proves the widening only on the server backends.
    const QString hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$") + QString(64, QLatin1Char('x'));
    // The same bound name is used for both columns.
    db().exec(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD) VALUES ('admin', :H, :H)"),
              {{QStringLiteral("H"), hash}});
    EXPECT_EQ(valore(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = 'admin'")).toString(),
              hash);
    EXPECT_EQ(valore(QStringLiteral("SELECT PPASSWORD FROM TB_UTENTI WHERE UTENTE = 'admin'")).toString(),
              hash);
}

// An earlier users window wrote a changed password into PASSWORD alone: the upgrade makes it the
// password of every kind of access, and the older hash in PPASSWORD opens none.
TEST_P(Aggiornamento, PasswordChangedBeforeHoldsOnEveryAccess)
{
    esegui(QStringLiteral(
        "CREATE TABLE TB_UTENTI (UTENTE VARCHAR(15), PASSWORD VARCHAR(20), PPASSWORD VARCHAR(20))"));
    // The first run widens the columns, so the rows below can be stored whole.
    AGGIORNA_STRUTTURA_DATABASE();
    const QString prefisso = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$");
    const QString nuova = prefisso + QString(64, QLatin1Char('n'));
    const QString vecchia = prefisso + QString(64, QLatin1Char('v'));
    // Three users cover the cases: a differing older value, the same value in both columns, and
    // NULL in `PPASSWORD`.
    db().exec(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD) VALUES "
                             "('admin', :N, :V), ('cassa', :N, :N), ('solo', :N, NULL)"),
              {{QStringLiteral("N"), nuova}, {QStringLiteral("V"), vecchia}});
    // The second run finds these rows and writes `PASSWORD` into `PPASSWORD`. All three users must
    // then hold the new value in both columns.
    AGGIORNA_STRUTTURA_DATABASE();
    for (const char *utente : {"admin", "cassa", "solo"}) {
        SCOPED_TRACE(utente);
        const QVariantMap u{{QStringLiteral("U"), QString::fromLatin1(utente)}};
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = :U"), u).toString(),
            nuova);
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT PPASSWORD FROM TB_UTENTI WHERE UTENTE = :U"), u).toString(),
            nuova);
    }
}

TEST_P(Aggiornamento, LinkOfAnAttachedFileHolds255Characters)
{
    // The table is made with a 100-character link, so the upgrade must widen it.
    esegui(QStringLiteral(
        "CREATE TABLE TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO INTEGER, COD_SCHEDARIO INTEGER, "
        "COD_ANAGRAFICA INTEGER, COD_PRIMANOTA INTEGER, COD_ARTICOLO INTEGER, DATE_UPDATE DATE, "
        "LINK_DOCUMENTO VARCHAR(100))"));
    AGGIORNA_STRUTTURA_DATABASE();
    // 10 characters of directory, 241 of name and 4 of extension give 255. The assertion that
    // follows keeps the count true if the text changes.
    const QString link =
        QStringLiteral("/archivio/") + QString(241, QLatin1Char('d')) + QStringLiteral(".pdf");
    ASSERT_EQ(link.size(), 255);
    db().exec(
        QStringLiteral("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, LINK_DOCUMENTO) VALUES (1, :L)"),
        {{QStringLiteral("L"), link}});
    EXPECT_EQ(
        valore(QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = 1"))
            .toString(),
        link);
}

// An index missing from an archive (made before it was added, by an older program) comes at the
// next start.
TEST_P(Aggiornamento, IndexesMissingFromAnOlderArchiveComeAtItsNextStart)
{
    // Starts from an archive that already holds every upgrade index.
    apri(true);
    ogniIndiceEsiste();
    // An older archive: the indexes of the grown archive's reads dropped.
    for (const IndiceUpgrade &i : indiciUpgrade()) {
        const QString nome = QLatin1String(i.nome);
        // Only these six indexes are dropped. Every other one stays.
        if (!QStringList{QStringLiteral("IDX_COD_DOCUMENTO_PROV"), QStringLiteral("IDX_CODICE_COLLEGATO"),
                         QStringLiteral("IDX_LIBRO_A_CLASSE"), QStringLiteral("IDX_SCUOLA_CLASSE_MATERIA"),
                         QStringLiteral("IDX_COD_INTERNO"), QStringLiteral("IDX_PROGRESSIVO_INVIO")}
                 .contains(nome))
            continue;
        // SQLite drops by the prefixed name. MariaDB needs the table named in `DROP INDEX ... ON`.
        esegui(sqlite() ? QStringLiteral("DROP INDEX ") + nomeIndice(i)
                        : QStringLiteral("DROP INDEX ") + nome + QStringLiteral(" ON ") +
                              QLatin1String(i.tabella));
        EXPECT_FALSE(indiceEsiste(i)) << i.nome;
    }
    // The marker an older program's upgrade left.
    esegui(
        QStringLiteral("UPDATE TB_PROTOCOLLI SET TABELLA = '$0000000000000000000' WHERE TABELLA LIKE '$%'"));
    EXPECT_FALSE(ARCHIVIO_AGGIORNATO(db()));
    // After the run, every index exists again and the archive is reported upgraded. Exactly one
    // marker row remains, so the old marker is replaced rather than joined by a second.
    AGGIORNA_STRUTTURA_DATABASE();
    ogniIndiceEsiste();
    EXPECT_TRUE(ARCHIVIO_AGGIORNATO(db()));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA LIKE '$%'")), 1);
}

// Every index of the upgrade on a new archive. A start that finds the schema as this program left
// it sends no index statement (each a round trip, refused where the server user may not make
// indexes); one that adds a column makes them.
TEST_P(Aggiornamento, IndexesAreMadeOnANewArchiveAndAgainOnlyWhenTheSchemaChanged)
{
    int indici = 0;
    // The hook counts statements containing either phrase, without regard to case. It needs both
    // phrases, because `CREATE UNIQUE INDEX` does not contain `CREATE INDEX`. It captures `indici`
    // by reference.
    db::Database::setStatementHook([&indici](db::Database &, const QString &sql) {
        if (sql.contains(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive) ||
            sql.contains(QStringLiteral("CREATE UNIQUE INDEX"), Qt::CaseInsensitive))
            ++indici;
    });
    AGGIORNA_STRUTTURA_DATABASE();
    // A new archive must send more than twenty index statements.
    EXPECT_GT(indici, 20);
    ogniIndiceEsiste();
    EXPECT_TRUE(ARCHIVIO_AGGIORNATO(db()));

    // The counter is reset, so the second run's statements are counted alone and must be none.
    indici = 0;
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(indici, 0);

    // A column that the next start adds again (its flag cleared, the column dropped).
    esegui(QStringLiteral("ALTER TABLE TB_ANAGRAFICA DROP COLUMN TEL_UFFICIO"));
    Registry::currentUser().writeBool(RegKeys::Errori + kNeutra, QStringLiteral("TB_ANAGRAFICA_TEL_UFFICIO"),
                                      false);
    // Without this, a structure read earlier could still show the dropped column.
    db().invalidateStructure();
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_GT(indici, 0);
    EXPECT_TRUE(db().hasColumn(QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("TEL_UFFICIO")));
    // The hook is cleared before the test returns, since it refers to a local counter that goes
    // out of scope.
    db::Database::setStatementHook({});
}

// Every start repairs the lines without a state, currency or flag, and leaves the others; on
// SQLite it finds them through the partial indexes, never by reading every line.
TEST_P(Aggiornamento, EveryStartRepairsLinesFoundThroughAnIndex)
{
    // Three lines: the first lacks state, currency and flag; the second lacks nothing; the third
    // lacks only its state. The expectations that follow show each repaired field by field, with
    // the third keeping currency 5 and flag 2.
    apri(true);
    esegui(QStringLiteral("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, STATO, COD_MONETA, FLAG_01) VALUES "
                          "(1, NULL, 0, NULL)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, STATO, COD_MONETA, FLAG_01) VALUES (2, 3, 2, 1.5)"));
    esegui(QStringLiteral(
        "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, STATO, COD_MONETA, FLAG_01) VALUES (3, NULL, 5, 2)"));
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 1 AND STATO = 0 AND "
                             "COD_MONETA = 1 AND FLAG_01 = 0")),
        1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 2 AND STATO = 3 AND "
                             "COD_MONETA = 2 AND FLAG_01 = 1.5")),
        1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 3 AND STATO = 0 AND "
                             "COD_MONETA = 5 AND FLAG_01 = 2")),
        1);

    // The reservations' and titles' repairs alike.
    esegui(QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_INORDINE, STATO, FLAG_01) "
                          "VALUES (1, 1, 1, 3, 2, NULL)"));
    esegui(QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_INORDINE, STATO, FLAG_01) "
                          "VALUES (2, 1, 2, 3, 2, 1)"));
    esegui(QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_INORDINE, STATO, FLAG_01) "
                          "VALUES (3, 1, 1, 3, 1, 1)"));
    // Titles: 90001 is category 1 with no VAT code, so it gets 4, and its currency 0 becomes 1.
    // 90002 is category 2, so its VAT code 0 is kept, while its missing currency becomes 1. 90003
    // is left alone.
    esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, CATEGORIA, COD_IVA, COD_VALUTA) VALUES "
                          "(90001, 1, NULL, 0)"));
    esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, CATEGORIA, COD_IVA, COD_VALUTA) VALUES "
                          "(90002, 2, 0, NULL)"));
    esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, CATEGORIA, COD_IVA, COD_VALUTA) VALUES "
                          "(90003, 1, 22, 3)"));
    AGGIORNA_STRUTTURA_DATABASE();
    const struct {
        const char *conta;
        int atteso;
    } casi[] = {
        {"SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 1 AND QTA_INORDINE = 0 AND FLAG_01 = 0", 1},
        {"SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND QTA_INORDINE = 3 AND FLAG_01 = 1", 1},
        {"SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 3 AND QTA_INORDINE = 3 AND FLAG_01 = 1", 1},
        {"SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = 90001 AND COD_IVA = 4 AND COD_VALUTA = 1", 1},
        {"SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = 90002 AND COD_IVA = 0 AND COD_VALUTA = 1", 1},
        {"SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = 90003 AND COD_IVA = 22 AND COD_VALUTA = 3", 1},
    };
    for (const auto &c : casi)
        EXPECT_EQ(conta(QLatin1String(c.conta)), c.atteso) << c.conta;

    // Query plans are read only on SQLite.
    if (GetParam() != db::Backend::SQLite)
        return;
    // Each condition is written as the repair writes it. SQLite uses a partial index only when the
    // statement's `WHERE` implies the index's own condition.
    const struct {
        const char *tabella, *colonna, *dove;
    } ricerche[] = {
        {"TB_MOVIMENTO", "COD_DOCUMENTO", "STATO IS Null"},
        {"TB_MOVIMENTO", "COD_DOCUMENTO", "COD_MONETA = 0"},
        {"TB_MOVIMENTO", "COD_DOCUMENTO", "FLAG_01 Is Null"},
        {"TB_PRENOTAZIONI", "CLIENTE", "QTA_INORDINE>1 and QTA = 1 and STATO = 2"},
        {"TB_PRENOTAZIONI", "CLIENTE", "FLAG_01 Is Null"},
        {"TB_ARTICOLO", "CODICE", "(( COD_IVA IS Null ) OR ( COD_IVA = 0 )) and ( CATEGORIA=1 )"},
        {"TB_ARTICOLO", "CODICE", "(( COD_VALUTA IS Null ) OR ( COD_VALUTA = 0 ))"},
    };
    for (const auto &r : ricerche) {
        // A raw query on the underlying connection, because the plan's rows are read one by one.
        QSqlQuery piano(db().sql());
        ASSERT_TRUE(
            piano.exec(QStringLiteral("EXPLAIN QUERY PLAN UPDATE %1 SET %2 = %2 WHERE %3")
                           .arg(QLatin1String(r.tabella), QLatin1String(r.colonna), QLatin1String(r.dove))));
        QString passi;
        // Column 3 of each `EXPLAIN QUERY PLAN` row is its detail text. The steps are joined so
        // one search covers the whole plan.
        while (piano.next())
            passi += piano.value(3).toString() + QLatin1Char('\n');
        // Either index form counts. A plan that only scans the table fails and prints its steps.
        EXPECT_TRUE(passi.contains(QStringLiteral("USING INDEX")) ||
                    passi.contains(QStringLiteral("USING COVERING INDEX")))
            << r.tabella << ' ' << r.dove << ": " << qPrintable(passi);
    }
}

// Cards that an older document editor paid as a whole, their due dates left unpaid: the upgrade
// writes the ticks that entry carries, once, and leaves every other card as it was.
TEST_P(Aggiornamento, CardsPaidAsAWholeCarryTheirDueDatesOnce)
{
    // A due date as planted: its state, its presented flag, the entry it names, and its amount.
    struct Scadenza {
        int stato, presentato, voce;
        double importo;
    };
    struct Caso {
        const char *nome;
        int installazione;
        int pagato;
        int voce;            // the card's pointer
        int voceScheda;      // the entry's card (0: this card)
        const char *origine; // the entry's source
        QList<Scadenza> scadenze;
        QList<int> attese; // STATO of the due dates afterwards (empty: the card left as it was)
        int puntatore = 0; // the one due date's pointer afterwards
    };
    const QString intera = QStringLiteral("TB_SCHEDARIO");
    // The entry is 1000 plus 220, so due dates must add up to 1220 to be covered: 406.67 + 406.67
    // + 406.66 in the first case, 610 + 610 in the second. In the case with 1220 and 100 (1320 in
    // all), the card is left as it was.
    const Caso casi[] = {
        {"pagata per intero, tre rate non pagate",
         1000,
         1,
         1,
         0,
         "TB_SCHEDARIO",
         {{0, 0, 0, 406.67}, {0, 0, 0, 406.67}, {0, 0, 0, 406.66}},
         {1, 1, 1}},
        {"una rata già pagata senza registrazione",
         1000,
         1,
         1,
         0,
         "TB_SCHEDARIO",
         {{1, 0, 0, 610}, {0, 0, 0, 610}},
         {1, 1}},
        {"una rata presentata", 1000, 1, 1, 0, "TB_SCHEDARIO", {{0, 1, 0, 610}, {0, 0, 0, 610}}, {}},
        {"una rata con una registrazione propria",
         1000,
         1,
         1,
         0,
         "TB_SCHEDARIO",
         {{1, 0, 2, 610}, {0, 0, 0, 610}},
         {}},
        {"rate oltre la registrazione (una aggiunta a mano)",
         1000,
         1,
         1,
         0,
         "TB_SCHEDARIO",
         {{0, 0, 0, 1220}, {0, 0, 0, 100}},
         {}},
        {"registrazione senza provenienza", 1000, 1, 1, 0, "", {{0, 0, 0, 1220}}, {}},
        // the source read as the payment store reads it: trimmed, without regard to case
        {"provenienza in minuscolo", 1000, 1, 1, 0, "tb_schedario", {{0, 0, 0, 610}, {0, 0, 0, 610}}, {1, 1}},
        {"provenienza con spazi in coda", 1000, 1, 1, 0, "TB_SCHEDARIO   ", {{0, 0, 0, 1220}}, {1}},
        {"altra provenienza", 1000, 1, 1, 0, "TB_SCADENZIARIO", {{0, 0, 0, 1220}}, {}},
        {"registrazione di un'altra scheda", 1000, 1, 1, 99, "TB_SCHEDARIO", {{0, 0, 0, 1220}}, {}},
        {"non segnata pagata", 1000, 0, 1, 0, "TB_SCHEDARIO", {{0, 0, 0, 1220}}, {}},
        {"scadenza unica: pagata e nomina la registrazione",
         1009,
         1,
         1,
         0,
         "TB_SCHEDARIO",
         {{0, 0, 0, 1220}},
         {1},
         1},
    };
    // What the repair could write: the card, its due dates and the cash book.
    const auto stato = [&](int scheda) {
        QStringList v;
        const std::pair<QString, int> letture[] = {
            {QStringLiteral(
                 "SELECT CODICE, PAGATO, COD_PRIMANOTA, COD_DOCUMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
             4},
            {QStringLiteral(
                 "SELECT ORDINE, STATO, FLAG_PRESENTATO, COD_PRIMANOTA, IMPORTO, DM_SCADENZA, NOTA FROM "
                 "TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
             7},
            {QStringLiteral(
                 "SELECT CODICE, COD_SCHEDARIO, IMPORTO_IMPONIBILE, IMPORTO_IVA, TB_PROVENIENZA FROM "
                 "TB_MOVIMENTI WHERE CODICE > ? - 10 ORDER BY CODICE"),
             5},
        };
        for (const auto &[sql, colonne] : letture)
            for (bound::Rows r(db(), sql, {scheda}); r.next();)
                for (int i = 0; i < colonne; ++i)
                    v << r.text(i);
        return v.join(QLatin1Char('|'));
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case opens a fresh upgraded copy. The installation is set afterwards because `apri`
        // resets the settings. The log goes to the temporary directory so it can be read at the
        // end.
        apri(true);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        // an archive the repair never ran on
        esegui(QStringLiteral("DELETE FROM TB_PROTOCOLLI WHERE TABELLA = '!SCADENZE_SCHEDE_PAGATE'"));
        const int scheda = 10;
        // Card 10 points at entry 1 in every case, since each case sets the card's pointer to 1.
        esegui(QStringLiteral("INSERT INTO TB_SCHEDARIO (CODICE, PAGATO, COD_PRIMANOTA) VALUES (%1, %2, %3)")
                   .arg(scheda)
                   .arg(c.pagato)
                   .arg(c.voce));
        // Entry 1 is the payment entry. Its card and its source vary by case.
        esegui(QStringLiteral(
                   "INSERT INTO TB_MOVIMENTI (CODICE, COD_SCHEDARIO, IMPORTO_IMPONIBILE, IMPORTO_IVA, "
                   "TB_PROVENIENZA) VALUES (1, %1, 1000, 220, '%2')")
                   .arg(c.voceScheda ? c.voceScheda : scheda)
                   .arg(QLatin1String(c.origine)));
        // A second entry of the card, with no source. It is not the one the card points at.
        esegui(QStringLiteral(
                   "INSERT INTO TB_MOVIMENTI (CODICE, COD_SCHEDARIO, IMPORTO_IMPONIBILE, IMPORTO_IVA) "
                   "VALUES (2, %1, 500, 110)")
                   .arg(scheda));
        int ordine = 0;
        // Due dates are numbered from 1 in insertion order and are linked to the card through
        // `TB_COLLEGATO`.
        for (const Scadenza &s : c.scadenze)
            esegui(
                QStringLiteral("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, STATO, FLAG_PRESENTATO, "
                               "COD_PRIMANOTA, IMPORTO, TB_COLLEGATO) VALUES (%1, %2, %3, %4, %5, %6, "
                               "'TB_SCHEDARIO')")
                    .arg(scheda)
                    .arg(++ordine)
                    .arg(s.stato)
                    .arg(s.presentato)
                    .arg(s.voce)
                    .arg(s.importo));
        const QString prima = stato(scheda);
        AGGIORNA_STRUTTURA_DATABASE();
        // For an untouched case, card, due dates and entries must read exactly as before.
        if (c.attese.isEmpty()) {
            EXPECT_EQ(stato(scheda), prima);
        } else {
            QList<int> stati;
            bound::Rows q(db(),
                          QStringLiteral("SELECT STATO, COD_PRIMANOTA, IMPORTO FROM TB_SCADENZIARIO WHERE "
                                         "COD_DOCUMENTO = 10 ORDER BY ORDINE"));
            int n = 0;
            while (q.next()) {
                stati << q.integer(0);
                // Only the single due date has its entry pointer changed (to 1 in the case that
                // expects it). With several due dates, each keeps the pointer it was planted with.
                EXPECT_EQ(q.integer(1), c.scadenze.size() == 1 ? c.puntatore : c.scadenze[n].voce);
                EXPECT_DOUBLE_EQ(q.number(2), c.scadenze[n].importo);
                ++n;
            }
            EXPECT_EQ(stati, c.attese);
            // No entry is written, and the card stays paid.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTI")), 2);
            EXPECT_EQ(conta(QStringLiteral("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = 10")), 1);
        }
        // logged once; a second opening writes nothing, whatever it finds
        esegui(QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = 0 WHERE COD_DOCUMENTO = 10"));
        const QString dopo = stato(scheda);
        AGGIORNA_STRUTTURA_DATABASE();
        EXPECT_EQ(stato(scheda), dopo);
        QString log;
        // Every log file in the directory is read, so a line written to any of them is counted.
        for (const QFileInfo &f : QDir(archivio->tempDir()).entryInfoList({QStringLiteral("Log*.log")})) {
            QFile file(f.absoluteFilePath());
            file.open(QIODevice::ReadOnly);
            log += QString::fromUtf8(file.readAll());
        }
        // The summary line appears exactly once, reporting 1 card or 0. It is written even when
        // nothing was changed, and never by the second run.
        EXPECT_EQ(
            log.count(QStringLiteral("Scadenze segnate pagate dalla registrazione della scheda: %1 schede")
                          .arg(c.attese.isEmpty() ? 0 : 1)),
            1)
            << log.toStdString();
    }
}

// Each column that names a document or a card elsewhere raises that table's mark at the next
// start, never lowers it: a new code never reaches a row's dangling pointer.
TEST_P(Aggiornamento, MarksRiseToTheCodesNamedElsewhere)
{
    apri(true);
    // Each row plants a code in `colonna` of `tabella` and expects `chiave`'s mark to reach it.
    // `altre` and `valoriAltre` add further columns, and `#` in the values is replaced by the same
    // code.
    const struct {
        const char *tabella, *colonna, *chiave, *altre, *valoriAltre; // "#": the code planted
    } puntatori[] = {
        {"TB_SCHEDARIO", "COD_DOCUMENTO", "TB_DOCUMENTI", ", CODICE", ", 7"},
        {"TB_MOVIMENTO", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_MOVIMENTO", "COD_DOCUMENTO_PROV", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI", "COD_DOCUMENTO_PROV", "TB_DOCUMENTI", ", CODICE", ", 7"},
        {"TB_DIFFERITI", "COD_DOCFATTURA", "TB_DOCUMENTI", "", ""},
        {"TB_DIFFERITI", "COD_DOCDDT", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_IVA", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_CORRIERE", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_NOTADATA", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_NOTA", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_AGENTE", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_SPEDIZIONI", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_COLLEGATI", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_ORDINI", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_DOCUMENTI_DA_CONTABILIZZARE", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_MOVIMENTO_NOTA", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_PROVVIGIONI", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_LOTTI", "COD_DOCUMENTO", "TB_DOCUMENTI", "", ""},
        {"TB_VENDETTAGLIO", "COD_DOCUMENTO", "TB_DOCUMENTI", ", CODICE", ", #"},
        {"TB_AGENDA", "COD_DOCUMENTO", "TB_DOCUMENTI", ", CODICE", ", #"},
        {"TB_SCADENZIARIO", "COD_DOCUMENTO", "TB_SCHEDARIO", "", ""},
        {"TB_MOVIMENTI", "COD_SCHEDARIO", "TB_SCHEDARIO", ", CODICE", ", #"},
        {"TB_CONTABILITA_DETTAGLIO", "COD_SCHEDARIO", "TB_SCHEDARIO", ", CODICE", ", #"},
        {"TB_DOCUMENTI_COLLEGATI", "COD_SCHEDARIO", "TB_SCHEDARIO", "", ""},
        {"TB_PRIMANOTA_IN_ATTESA", "COD_SCHEDARIO", "TB_SCHEDARIO", "", ""},
        {"TB_AGENDA", "COD_SCHEDARIO", "TB_SCHEDARIO", ", CODICE", ", #"},
        {"TB_SCHEDARIO_PAGAMENTO", "CODICE_COLLEGATO", "TB_SCHEDARIO", ", TB_COLLEGATO", ", 'TB_SCHEDARIO'"},
    };
    const auto ultimo = [&](const char *chiave) {
        return conta(QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = '%1'")
                         .arg(QLatin1String(chiave)));
    };
    // Codes start at 500010 and rise by 10 per row. Each plant exceeds the last, so the mark must
    // equal the code just planted: for example 500010 through the first row, and 500020 through
    // the second.
    int codice = 500000;
    for (const auto &p : puntatori) {
        SCOPED_TRACE(std::string(p.tabella) + "." + p.colonna);
        codice += 10;
        // For a row whose extra value is `#`, its own `CODICE` gets the same number as the planted
        // pointer.
        const QString valori = QString::number(codice) +
                               QString::fromLatin1(p.valoriAltre).replace(u'#', QString::number(codice));
        esegui(QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4)")
                   .arg(QLatin1String(p.tabella), QLatin1String(p.colonna), QLatin1String(p.altre), valori));
        // One run per pointer, so each column is shown to raise the mark on its own.
        AGGIORNA_STRUTTURA_DATABASE();
        EXPECT_EQ(ultimo(p.chiave), codice);
    }
    // Never lowered.
    esegui(QStringLiteral("UPDATE TB_ULTIMI_CODICI SET ULTIMO = 900000 WHERE CHIAVE = 'TB_DOCUMENTI'"));
    AGGIORNA_STRUTTURA_DATABASE();
    EXPECT_EQ(ultimo("TB_DOCUMENTI"), 900000);
}

// `BackendName` gives each instantiation a readable name after its backend.
INSTANTIATE_TEST_SUITE_P(Backend, Aggiornamento,
                         ::testing::Values(db::Backend::SQLite, db::Backend::MariaDB, db::Backend::ODBC),
                         testdb::BackendName());

} // namespace

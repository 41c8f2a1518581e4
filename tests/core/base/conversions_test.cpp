// Value and lookup helpers: conversions and the amount mask, the numeric key filter, the file
// test, notes tags, currency conversion, combos from tables, user rights and options, open
// customer orders, closing a form's data sets and the merge of a duplicate account.

#include "core/services/currency.h"
#include "core/records/field_copy.h"
#include "core/records/user_rights.h"
#include "core/records/ordered_quantity.h"
#include "core/records/account_merge.h"
#include "core/base/conversions.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/numeric_key_filter.h"
#include "core/ui/button_glyphs.h"
#include "core/data/dataset_closing.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/sql.h"

#include "support/test_main_forms.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kOra(QDate(2024, 3, 7), QTime(10, 0));

QString s(const char *t) { return QString::fromUtf8(t); }

// Settings, log folder, clock and notifier of one test; restored afterwards.
class Ambiente
{
public:
    Ambiente() : m_salvate(IMPOSTAZIONI)
    {
        IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 0;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
        IMPOSTAZIONI.SENTIERO_LOG = m_log.path();
        IMPOSTA_OROLOGIO_LOG([] { return kOra; });
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
    }
    ~Ambiente()
    {
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTA_OROLOGIO_LOG(nullptr);
        IMPOSTAZIONI = m_salvate;
    }
    static QString log(const QString &estensione)
    {
        QFile f(NOME_FILE_LOG(estensione, kOra));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    RecordingNotifier *messaggi = nullptr;

private:
    ZUP_Setting m_salvate;
    QTemporaryDir m_log;
};

void esegui(db::Database &d, const QStringList &istruzioni)
{
    for (const QString &i : istruzioni)
        d.exec(i);
    d.invalidateStructure();
}

int conta(db::Database &d, const QString &sql) { return d.scalar(sql).toInt(); }

} // namespace

// ---------------------------------------------------------------- conversions

TEST(Conversioni, DecimalTextWithItalianSeparators)
{
    const struct {
        const char *testo;
        double atteso;
    } casi[] = {{"1.234,50", 1234.5}, {"-", 0}, {"", 0}, {" 3,5 ", 3.5}, {"-2,25", -2.25}, {"1.000.000", 1e6}};
    for (const auto &c : casi)
        EXPECT_DOUBLE_EQ(CONVERTI_IN_DECIMALE(s(c.testo)), c.atteso) << c.testo;
    EXPECT_THROW(CONVERTI_IN_DECIMALE(s("12a")), ErroreConversione);
    EXPECT_THROW(CONVERTI_IN_DECIMALE(s("1,2,3")), ErroreConversione);

    EXPECT_EQ(CONVERTI_IN_INTERO(QString()), 0);
    EXPECT_EQ(CONVERTI_IN_INTERO(s("42")), 42);
    EXPECT_EQ(CONVERTI_IN_INTERO(s("-7")), -7);
    try {
        CONVERTI_IN_INTERO(s("4x"));
        FAIL();
    } catch (const ErroreConversione &e) {
        EXPECT_EQ(e.messaggio(), s("'4x' non è un valore numerico valido"));
    }
}

TEST(Conversioni, TruncationCutsTowardsZero)
{
    EXPECT_EQ(TRONCA_DECIMALI(12.99), 12);
    EXPECT_EQ(TRONCA_DECIMALI(-12.99), -12);
    EXPECT_EQ(TRONCA_DECIMALI(5), 5);
    EXPECT_EQ(TRONCA_DECIMALI(0.00001), 0);
    // A sum that should be 13 is 13, not 12.
    EXPECT_EQ(TRONCA_DECIMALI(12.999999999999998), 13);
}

TEST(Conversioni, AmountMaskWithItalianSeparators)
{
    const struct {
        int decimali;
        double valore;
        const char *atteso;
    } casi[] = {
        {2, 1234.5, "1.234,50"},  {0, 1234.4, "1.234"},       {0, 1234.5, "1.235"},    {2, 0, ""},
        {0, 0, ""},               {3, 0, ""},                 {2, -1234567.891, "-1.234.567,89"},
        {2, 2.675, "2,68"},       {2, 0.125, "0,13"},         {2, 0.5, "0,50"},        {5, 2.55646, "2,55646"},
        {2, 999.995, "1.000,00"}, {2, -0.001, "0,00"},        {2, 100, "100,00"},
    };
    for (const auto &c : casi) {
        QString r = s("x");
        FORMATTA_IMPORTO(c.decimali, c.valore, r);
        EXPECT_EQ(r, s(c.atteso)) << c.valore << " " << c.decimali;
    }
    EXPECT_EQ(formattaConMaschera(s("#.##"), 2.5), s("2,5"));
    EXPECT_EQ(formattaConMaschera(s("#.##"), 2), s("2"));
    EXPECT_EQ(formattaConMaschera(s("0.000"), 1.5), s("1,500"));
    EXPECT_EQ(formattaConMaschera(s("#,##0.00 €"), 1500), s("1.500,00 €"));
}

TEST(Conversioni, TextHelpers)
{
    QString r;
    TAGLIA_E_RIEMPI_A_DESTRA(s("ABC"), 5, r);
    EXPECT_EQ(r, s("ABC  "));
    TAGLIA_E_RIEMPI_A_DESTRA(s("ABCDEFG"), 5, r);
    EXPECT_EQ(r, s("ABCDE"));
    CONVERTI_MAIUSCOLO(s("àbc, xyz è"), r);
    EXPECT_EQ(r, s("àBC, XYZ è"));
}

TEST(Conversioni, TagValuesInNotes)
{
    const QString note = s("<%CODICE_CLIENTE 4711%>\r\n<%CUU   ABC1234  %>\r\n<%NOTA consegna al mattino%>\r\n");
    QString r = s("x");
    LEGGI_VALORE_TAG(s("CUU"), note, r);
    EXPECT_EQ(r, s("ABC1234"));
    LEGGI_VALORE_TAG(s("NOTA"), note, r);
    EXPECT_EQ(r, s("consegna al mattino"));
    LEGGI_VALORE_TAG(s("CIG"), note, r);
    EXPECT_TRUE(r.isEmpty());
    // Line breaks written as a single character.
    LEGGI_VALORE_TAG(s("CUU"), s("<%CODICE_CLIENTE 1%>\n<%CUU X9%>\n"), r);
    EXPECT_EQ(r, s("X9"));
    LEGGI_VALORE_TAG(s("CUU"), s("<%CUU senza chiusura"), r);
    EXPECT_TRUE(r.isEmpty());
}

TEST(Conversioni, NumericKeyFilter)
{
    EXPECT_EQ(FILTRA_TASTO_NUMERICO(QLatin1Char('.')), QLatin1Char(','));
    for (const char c : {'/', 'a', 'Z', ':', '~'})
        EXPECT_TRUE(FILTRA_TASTO_NUMERICO(QLatin1Char(c)).isNull()) << c;
    for (const char c : {'0', '9', ',', '-', '+', ' ', '\b'})
        EXPECT_EQ(FILTRA_TASTO_NUMERICO(QLatin1Char(c)), QLatin1Char(c)) << c;
    EXPECT_TRUE(FILTRA_TASTO_NUMERICO(QChar(0x00E8)).isNull());

    QLineEdit edit;
    installaFiltroNumerico(&edit);
    QTest::keyClicks(&edit, s("12.5a/0"));
    EXPECT_EQ(edit.text(), s("12,50"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), s("12,5"));
}

TEST(Conversioni, FileTestGivesTheFileDate)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(s("Logo.JPG")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QFile programma(dir.filePath(s("ZUP_STAMPA_001")));
    ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
    programma.close();

    RECORD_DATA_GMA data;
    ASSERT_TRUE(ESISTE_FILE(dir.filePath(s("Logo.JPG")), data));
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(data.GIORNO, oggi.day());
    EXPECT_EQ(data.MESE, oggi.month());
    EXPECT_EQ(data.ANNO, oggi.year());

    QString windows = dir.filePath(s("logo.jpg"));
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_TRUE(ESISTE_FILE(windows, DATA_FILE));
    EXPECT_TRUE(ESISTE_FILE(dir.filePath(s("ZUP_STAMPA_001.exe")), DATA_FILE));
    EXPECT_TRUE(ESISTE_FILE(dir.path(), DATA_FILE));

    EXPECT_FALSE(ESISTE_FILE(dir.filePath(s("manca.txt")), data));
    EXPECT_EQ(data.GIORNO, 0);
    EXPECT_EQ(data.MESE, 0);
    EXPECT_EQ(data.ANNO, 0);
    EXPECT_FALSE(ESISTE_FILE(QString(), data));
}

TEST(Widget, ButtonGlyphAndFormDataSets)
{
    Ambiente amb;
    QPushButton bottone;
    QPixmap rosso(8, 8);
    rosso.fill(Qt::red);
    IMPOSTA_GLIFO_BOTTONE({QIcon(), QIcon(rosso)}, &bottone, 1);
    EXPECT_FALSE(bottone.icon().isNull());
    IMPOSTA_GLIFO_BOTTONE({QIcon(rosso)}, &bottone, 5);
    EXPECT_TRUE(bottone.icon().isNull());

    testdb::TestDatabase t;
    t.db().exec(s("CREATE TABLE TB_X (CODICE INTEGER)"));
    QWidget form;
    form.setObjectName(s("TFRM_PROVA"));
    auto *aperta = new db::Query(s("ARCHIVIO_DATI"), &form);
    aperta->setObjectName(s("Q_APERTA"));
    aperta->SQL << s("SELECT * FROM TB_X");
    aperta->Open();
    auto *chiusa = new db::Query(s("ARCHIVIO_DATI"), &form);
    chiusa->SQL << s("SELECT * FROM TB_X");
    EXPECT_EQ(CHIUDO_TABELLE_FORM(&form), 1);
    EXPECT_FALSE(aperta->Active());
    EXPECT_TRUE(Ambiente::log(s(".log")).contains(s("CHIUDO_TABELLE_FORM:TFRM_PROVA")));

    QObject modulo;
    for (const char *nome : {"Q_DITTA", "QTMP_01", "TB_TIPOANAGR"}) {
        auto *q = new db::Query(s("ARCHIVIO_DATI"), &modulo);
        q->setObjectName(s(nome));
        q->SQL << s("SELECT * FROM TB_X");
        q->Open();
    }
    EXPECT_EQ(CHIUDI_TABELLE_ACCESSO_DATI(&modulo), 1);
    EXPECT_TRUE(modulo.findChild<db::Query *>(s("Q_DITTA"))->Active());
    EXPECT_FALSE(modulo.findChild<db::Query *>(s("QTMP_01"))->Active());
}

// ---------------------------------------------------------------- database helpers

class HelpersDb : public ::testing::TestWithParam<db::Backend>
{
protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0 : (GetParam() == db::Backend::ODBC ? 1 : 2);
    }
    db::Database &d() { return t->db(); }

    Ambiente amb;
    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(HelpersDb, CurrencyConversionCutsOrRoundsByTargetCurrency)
{
    esegui(d(), {s("CREATE TABLE TB_MONETE (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(30), SIMBOLO VARCHAR(5))"),
                 s("CREATE TABLE TB_CAMBIO (CODICE INTEGER NOT NULL PRIMARY KEY, VALUTA_1 INTEGER, VALUTA_2 INTEGER, VALORE_2 DOUBLE)"),
                 s("INSERT INTO TB_MONETE VALUES (1, 'Euro', '€')"), s("INSERT INTO TB_MONETE VALUES (2, 'Dollaro', '$')"),
                 s("INSERT INTO TB_MONETE VALUES (3, 'Lira', 'L.')"),
                 s("INSERT INTO TB_CAMBIO VALUES (1, 1, 3, 1.95583)"), s("INSERT INTO TB_CAMBIO VALUES (2, 2, 3, 1.95583)"),
                 s("INSERT INTO TB_CAMBIO VALUES (3, 1, 2, 0)")});
    const struct {
        int verso;
        double importo;
        double atteso;
        const char *simbolo;
    } casi[] = {
        {1, 150, 76.69, "€"}, {1, 5, 2.55646, "€"},   {2, 150, 76.69, "$"},    {2, 5, 2.55645, "$"},
        {1, 50, 25.5646, "€"}, {1, -150, -76.69378, "€"}, {1, -5, -2.55646, "€"}, {1, 0, 0, "€"},
    };
    // A negative amount is cut to 5 decimals, whatever its size.
    for (const auto &c : casi) {
        QString simbolo = s("?");
        EXPECT_NEAR(CONVERTI_VALUTA(3, c.verso, simbolo, c.importo), c.atteso, 1e-9) << c.importo << " " << c.verso;
        EXPECT_EQ(simbolo, s(c.simbolo));
    }
    QString simbolo = s("?");
    EXPECT_EQ(CONVERTI_VALUTA(3, 3, simbolo, 150), 150);
    EXPECT_EQ(CONVERTI_VALUTA(0, 1, simbolo, 150), 150);
    EXPECT_EQ(simbolo, s("?"));
    EXPECT_EQ(CONVERTI_VALUTA(1, 3, simbolo, 150), 0); // no rate for the pair
    EXPECT_TRUE(simbolo.isEmpty());
    simbolo = s("?");
    EXPECT_EQ(CONVERTI_VALUTA(2, 1, simbolo, 150), 0); // a rate of 0
    EXPECT_TRUE(simbolo.isEmpty());
}

TEST_P(HelpersDb, CombosFilledFromTablesAndSelected)
{
    esegui(d(), {s("CREATE TABLE TB_MARCA (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(40), RIF_VESPRA VARCHAR(10))"),
                 s("INSERT INTO TB_MARCA VALUES (2, 'Zanichelli  ', 'Z')"), s("INSERT INTO TB_MARCA VALUES (1, 'Loescher', 'L')"),
                 s("INSERT INTO TB_MARCA VALUES (3, 'l''arte', 'A')")});
    QComboBox combo;
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(), s("CODICE, DESCRIZIONE, RIF_VESPRA"),
                            s("WHERE CODICE < 3"), s("DESCRIZIONE"), &combo, true, false);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_TRUE(combo.itemText(0).isEmpty());
    EXPECT_TRUE(datiVoceCombo(&combo, 0).CODICE.isEmpty());
    EXPECT_EQ(combo.itemText(1), s("Loescher"));
    EXPECT_EQ(combo.itemText(2), s("Zanichelli"));
    EXPECT_EQ(combo.itemData(2, RUOLO_CODICE).toString(), s("2"));
    EXPECT_EQ(datiVoceCombo(&combo, 2).TESTO_2, s("Z"));
    EXPECT_EQ(datiVoceCombo(&combo, 2).LUNGHEZZA, 1);

    // Kept items; a single column is both text and code.
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(), s("DESCRIZIONE"), QString(),
                            s("CODICE"), &combo, false, true);
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.itemText(5), s("l'arte"));
    EXPECT_EQ(datiVoceCombo(&combo, 5).CODICE, s("l'arte"));

    QString r;
    EXPECT_EQ(SELEZIONA_COMBO_DA_TABELLA(&combo, s("TB_MARCA"), s("DESCRIZIONE"), s("CODICE=2"), r), s("Zanichelli"));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_TABELLA(&combo, s("TB_MARCA"), s("DESCRIZIONE"), QString(), r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), 2);

    db::Query browse;
    browse.SQL << s("SELECT * FROM TB_MARCA");
    browse.Open();
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(), s("CODICE, DESCRIZIONE"),
                            QString(), s("CODICE"), &combo, true, false);
    EXPECT_EQ(SELEZIONA_COMBO_DA_CODICE(&browse, 2, &combo, r), s("Zanichelli"));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_CODICE(&browse, 9, &combo, r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), combo.count() - 1); // the last item stays selected
    db::Query chiusa;
    combo.setCurrentIndex(0);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_CODICE(&chiusa, 2, &combo, r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), 0);

    // An open error is shown; the combo keeps what it holds.
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MANCA"), QString(), QString(), s("CODICE"), QString(), s("CODICE"),
                            &combo, false, true);
    EXPECT_EQ(combo.count(), 4);
    ASSERT_EQ(amb.messaggi->messages.size(), 1);
    EXPECT_TRUE(amb.messaggi->messages.first().startsWith(s("Errore su lettura tabella TB_MANCA ")));
}

TEST_P(HelpersDb, UserRightsAndOptions)
{
    esegui(d(), {s("CREATE TABLE TB_UTENTI (UTENTE VARCHAR(50), TIPO_PERMESSO INTEGER)"),
                 s("CREATE TABLE TB_UTENTI_PERMESSI (UTENTE VARCHAR(50), CODICE_PARAMETRO VARCHAR(10), PARAMETRO_1 VARCHAR(50), "
                   "PARAMETRO_2 VARCHAR(50), PARAMETRO_3 VARCHAR(50), PARAMETRO_4 VARCHAR(50))"),
                 s("CREATE TABLE TB_TIPIDOC (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZONE VARCHAR(40))"),
                 s("INSERT INTO TB_TIPIDOC VALUES (2, 'DDT')"),
                 s("INSERT INTO TB_UTENTI VALUES ('mario', 1)"), s("INSERT INTO TB_UTENTI VALUES ('l''arte', 1)"),
                 s("INSERT INTO TB_UTENTI VALUES ('luca', 0)"),
                 s("INSERT INTO TB_UTENTI_PERMESSI VALUES ('mario', '1', 'TB_TIPIDOC', 'CODICE', '2', '1')"),
                 s("INSERT INTO TB_UTENTI_PERMESSI VALUES ('mario', '2', 'stampante01', '', '', '')"),
                 s("INSERT INTO TB_UTENTI_PERMESSI VALUES ('luca', '1', 'TB_TIPIDOC', 'CODICE', '5', '2')"),
                 s("INSERT INTO TB_UTENTI_PERMESSI VALUES ('anna', '1', 'TB_TIPIDOC; DROP TABLE TB_UTENTI', 'CODICE', '2', '1')"),
                 s("INSERT INTO TB_UTENTI_PERMESSI VALUES ('sara', '1', 'TB_TIPIDOC', 'CODICE OR 1=1', '2', '1')")});
    const struct {
        const char *utente;
        bool pieni;
        const char *opzione1;
        const char *opzione2;
    } casi[] = {
        {"mario", true, "STAMPA002", "stampante01"},
        {"l'arte", true, "", ""},
        {"luca", false, "", ""}, // the row of PARAMETRO_3 does not exist
        {"nessuno", false, "", ""},
        {"anna", false, "", ""}, // a table name that is not in the schema
        {"sara", false, "", ""}, // a column name that is not in the schema
    };
    for (const auto &c : casi) {
        IMPOSTAZIONI.UTENTE_CORRENTE = s(c.utente);
        EXPECT_EQ(VERIFICA_PERMESSO_UTENTE(), c.pieni) << c.utente;
        QString r = s("x");
        EXPECT_EQ(LEGGI_PARAMETRO_UTENTE(1, r), s(c.opzione1)) << c.utente;
        EXPECT_EQ(LEGGI_PARAMETRO_UTENTE(2, r), s(c.opzione2)) << c.utente;
        EXPECT_TRUE(LEGGI_PARAMETRO_UTENTE(3, r).isEmpty());
    }
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_UTENTI")), 3);
    IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
    t.reset();
    EXPECT_FALSE(VERIFICA_PERMESSO_UTENTE());
}

TEST_P(HelpersDb, QuantityOnOpenCustomerOrders)
{
    esegui(d(), {s("CREATE TABLE TB_ANAGRAFICA (CODICE INTEGER NOT NULL PRIMARY KEY, COD_TIPO VARCHAR(1))"),
                 s("CREATE TABLE TB_DOCUMENTI (CODICE INTEGER NOT NULL PRIMARY KEY, COD_TIPO INTEGER, COD_ANAG INTEGER, "
                   "COD_DITTA INTEGER, FLAG_STATO INTEGER, QUADRATURA INTEGER, MOVIM_DATA DATETIME)"),
                 s("CREATE TABLE TB_MOVIMENTO (CODICE INTEGER NOT NULL PRIMARY KEY, COD_DOCUMENTO INTEGER, COD_ARTICOLO INTEGER, "
                   "QTA DOUBLE, TIPO VARCHAR(1), STATO INTEGER)"),
                 s("INSERT INTO TB_ANAGRAFICA VALUES (1, 'C')"), s("INSERT INTO TB_ANAGRAFICA VALUES (2, 'F')")});
    const struct {
        int codice, tipo, anag, ditta, stato, quadratura;
        const char *data;
    } documenti[] = {
        {1, 10, 1, 1, 0, 0, "2013-06-01 00:00:00"}, // counted (not after October 2013 for 1061)
        {2, 10, 1, 2, 2, 0, "2014-01-10 00:00:00"}, // counted, other company
        {3, 10, 1, 1, 3, 0, "2014-01-10 00:00:00"}, // state 3: closed
        {4, 10, 2, 1, 0, 0, "2014-01-10 00:00:00"}, // supplier
        {5, 10, 1, 1, 0, 11, "2014-01-10 00:00:00"}, // squared
        {6, 1, 1, 1, 0, 0, "2014-01-10 00:00:00"},  // not an order
    };
    for (const auto &doc : documenti)
        d().exec(s("INSERT INTO TB_DOCUMENTI VALUES (%1, %2, %3, %4, %5, %6, '%7')")
                     .arg(doc.codice).arg(doc.tipo).arg(doc.anag).arg(doc.ditta).arg(doc.stato).arg(doc.quadratura)
                     .arg(s(doc.data)));
    int riga = 0;
    for (int doc = 1; doc <= 6; ++doc) {
        d().exec(s("INSERT INTO TB_MOVIMENTO VALUES (%1, %2, 7, %3, 'O', 0)").arg(++riga).arg(doc).arg(doc * 1.5));
        d().exec(s("INSERT INTO TB_MOVIMENTO VALUES (%1, %2, 7, 100, 'O', 1)").arg(++riga).arg(doc)); // carried
        d().exec(s("INSERT INTO TB_MOVIMENTO VALUES (%1, %2, 7, 100, 'C', 0)").arg(++riga).arg(doc)); // not an order line
        d().exec(s("INSERT INTO TB_MOVIMENTO VALUES (%1, %2, 8, 100, 'O', 0)").arg(++riga).arg(doc)); // another article
    }
    IMPOSTAZIONI.CODICEDITTA = 1;
    const struct {
        int installazione;
        double atteso;
    } casi[] = {{0, 1.5 + 3.0}, {1076, 1.5}, {1100, 1.5}, {1061, 3.0}};
    db::Query q;
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        EXPECT_DOUBLE_EQ(CALCOLA_QTA_ORDINATA_CLIENTI(q, 7), c.atteso) << c.installazione;
        EXPECT_TRUE(q.Active());
    }
    IMPOSTAZIONI.ZUPCOD = 0;
    EXPECT_EQ(CALCOLA_QTA_ORDINATA_CLIENTI(q, 99), 0);
}

TEST_P(HelpersDb, MergingADuplicateAccount)
{
    esegui(d(), {s("CREATE TABLE TB_ANAGRAFICA (CODICE INTEGER NOT NULL PRIMARY KEY, RAGSOC VARCHAR(40))"),
                 s("CREATE TABLE TB_SCHEDARIO (CODICE INTEGER NOT NULL PRIMARY KEY, ANAGRAFICA INTEGER)"),
                 s("CREATE TABLE TB_DOCUMENTI (CODICE INTEGER NOT NULL PRIMARY KEY, COD_ANAG INTEGER)"),
                 s("INSERT INTO TB_ANAGRAFICA VALUES (1, 'Rossi')"), s("INSERT INTO TB_ANAGRAFICA VALUES (2, 'Rossi bis')"),
                 s("INSERT INTO TB_SCHEDARIO VALUES (1, 2)"), s("INSERT INTO TB_SCHEDARIO VALUES (2, 3)"),
                 s("INSERT INTO TB_DOCUMENTI VALUES (1, 2)"), s("INSERT INTO TB_DOCUMENTI VALUES (2, 2)")});
    auto invariato = [&] {
        return conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA")) == 2
               && conta(d(), s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_ANAG = 2")) == 2
               && conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 2")) == 1;
    };
    for (const char *risposta : {"2", "0", "-4", "5"}) {
        amb.messaggi->inputs = QStringList{s(risposta)};
        EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2)) << risposta;
        EXPECT_TRUE(invariato()) << risposta;
    }
    EXPECT_TRUE(amb.messaggi->messages.last().contains(s("5"))); // no account 5
    amb.messaggi->inputs.clear(); // Annulla
    EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2));
    amb.messaggi->inputs = QStringList{s("uno")};
    EXPECT_THROW(DEDUPLICA_ANAGRAFICA(2), ErroreConversione);
    EXPECT_TRUE(invariato());

    amb.messaggi->inputs = QStringList{s("1")};
    EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2));
    EXPECT_EQ(amb.messaggi->messages.last(), s("Digitare il CODICE di accorpamento : "));
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_ANAG = 1")), 2);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 1")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 3")), 1);
}

TEST_P(HelpersDb, MergeIsAllOrNothing)
{
    // No TB_DOCUMENTI: the second statement fails and the first is undone.
    esegui(d(), {s("CREATE TABLE TB_ANAGRAFICA (CODICE INTEGER NOT NULL PRIMARY KEY)"),
                 s("CREATE TABLE TB_SCHEDARIO (CODICE INTEGER NOT NULL PRIMARY KEY, ANAGRAFICA INTEGER)"),
                 s("INSERT INTO TB_ANAGRAFICA VALUES (1)"), s("INSERT INTO TB_ANAGRAFICA VALUES (2)"),
                 s("INSERT INTO TB_SCHEDARIO VALUES (1, 2)")});
    amb.messaggi->inputs = QStringList{s("1")};
    EXPECT_THROW(DEDUPLICA_ANAGRAFICA(2), db::DbError);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 2")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA")), 2);
}

TEST_P(HelpersDb, CopyingAFieldByItsType)
{
    esegui(d(), {s("CREATE TABLE TB_A (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), NUMERO INTEGER, "
                   "PREZZO DOUBLE, DATA_X DATETIME)"),
                 s("CREATE TABLE TB_B (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), NUMERO INTEGER, "
                   "PREZZO DOUBLE, DATA_X DATETIME)"),
                 s("INSERT INTO TB_A VALUES (1, 'l''arte', 42, 12.5, '2024-02-01 10:30:00')"),
                 s("INSERT INTO TB_A (CODICE) VALUES (2)"), s("INSERT INTO TB_B (CODICE, TESTO) VALUES (1, 'resta')")});
    db::Query sorgente;
    sorgente.SQL << s("SELECT * FROM TB_A ORDER BY CODICE");
    sorgente.Open();
    db::Query destinazione;
    destinazione.RequestLive = true;
    destinazione.SQL << s("SELECT * FROM TB_B");
    destinazione.Open();
    destinazione.Edit();
    for (const QString &campo : {s("TESTO"), s("NUMERO"), s("PREZZO"), s("DATA_X")})
        COPIA_CAMPO_PER_TIPO(destinazione, sorgente.FieldByName(campo));
    destinazione.Post();
    sorgente.Next(); // a row of nulls changes nothing
    destinazione.Edit();
    COPIA_CAMPO_PER_TIPO(destinazione, sorgente.FieldByName(s("TESTO")));
    destinazione.Post();

    db::Query letta;
    letta.SQL << s("SELECT * FROM TB_B");
    letta.Open();
    EXPECT_EQ(letta.FieldByName(s("TESTO")).AsString(), s("l'arte"));
    EXPECT_EQ(letta.FieldByName(s("NUMERO")).AsInteger(), 42);
    EXPECT_DOUBLE_EQ(letta.FieldByName(s("PREZZO")).AsFloat(), 12.5);
    EXPECT_EQ(letta.FieldByName(s("DATA_X")).AsDateTime(), QDateTime(QDate(2024, 2, 1), QTime(10, 30)));
    EXPECT_TRUE(amb.messaggi->messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backend, HelpersDb, ::testing::ValuesIn(testdb::availableBackends()), testdb::BackendName());

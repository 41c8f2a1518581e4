// Routines on the archive: currency conversion, the current user's rights and options, the
// quantity on open customer orders, the merge of a duplicate account and copying a field by
// its type; in the program's upgraded archive.

#include "core/base/conversions.h"
#include "core/records/account_merge.h"
#include "core/records/field_copy.h"
#include "core/records/ordered_quantity.h"
#include "core/records/user_rights.h"
#include "core/services/currency.h"

#include "support/document_builder.h"
#include "support/test_environment.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <gtest/gtest.h>

using testenv::Ambiente;

namespace
{

// Runs the statements in order and then calls invalidateStructure once, after all of them, so
// tables created or dropped by the list are the ones seen later.
void esegui(db::Database &d, const QStringList &istruzioni)
{
    for (const QString &i : istruzioni)
        d.exec(i);
    d.invalidateStructure();
}

// Value of the first column of the query's result, as an integer.
int conta(db::Database &d, const QString &sql)
{
    return d.scalar(sql).toInt();
}

} // namespace

// Each test gets a fresh copy of the upgraded archive for its backend, with the same TIPO_DATABASE
// mapping as the loader tests.
class HelpersDb : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        t = testdb::UpgradedArchive::copyFor(GetParam());
        IMPOSTAZIONI.TIPO_DATABASE =
            GetParam() == db::Backend::SQLite ? 0 : (GetParam() == db::Backend::ODBC ? 1 : 2);
    }
    db::Database &d() { return t->db(); }

    // Supplies the scripted answers (messaggi->inputs) and records the messages shown; it is
    // declared before t, so it is destroyed after the archive.
    Ambiente amb;
    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(HelpersDb, CurrencyConversionCutsOrRoundsByTargetCurrency)
{
    esegui(d(), {s("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, SIMBOLO) VALUES (1, 'Euro', '€'), (2, "
                   "'Dollaro', '$'), "
                   "(3, 'Lira', 'L.')"),
                 s("INSERT INTO TB_CAMBIO (VALUTA_1, VALUTA_2, VALORE_2) VALUES (1, 3, 1.95583), (2, 3, "
                   "1.95583), (1, 2, 0)")});
    // verso is the target currency, importo an amount in currency 3 (Lira), atteso the converted
    // amount and simbolo the target's symbol.
    const struct {
        int verso;
        double importo;
        double atteso;
        const char *simbolo;
    } casi[] = {
        {1, 150, 76.69, "€"},  {1, 5, 2.55646, "€"},      {2, 150, 76.69, "$"},   {2, 5, 2.55645, "$"},
        {1, 50, 25.5646, "€"}, {1, -150, -76.69378, "€"}, {1, -5, -2.55646, "€"}, {1, 0, 0, "€"},
    };
    // A negative amount is cut to 5 decimals, whatever its size.
    for (const auto &c : casi) {
        QString simbolo = s("?");
        // 150 / 1.95583 ≈ 76.6938 gives 76.69 in both currencies; 5 / 1.95583 ≈ 2.5564594 gives
        // 2.55646 in euro but 2.55645 in dollars, with the same rate.
        EXPECT_NEAR(CONVERTI_VALUTA(3, c.verso, simbolo, c.importo), c.atteso, 1e-9)
            << c.importo << " " << c.verso;
        EXPECT_EQ(simbolo, s(c.simbolo));
    }
    QString simbolo = s("?");
    // The same currency, or a source of 0, returns the amount unchanged and leaves the symbol as
    // it was.
    EXPECT_EQ(CONVERTI_VALUTA(3, 3, simbolo, 150), 150);
    EXPECT_EQ(CONVERTI_VALUTA(0, 1, simbolo, 150), 150);
    EXPECT_EQ(simbolo, s("?"));
    // The row is looked up with the second argument as VALUTA_1 and the first as VALUTA_2, so the
    // stored (1, 3) serves the call (3, 1) but not this one.
    EXPECT_EQ(CONVERTI_VALUTA(1, 3, simbolo, 150), 0); // no rate for the pair
    EXPECT_TRUE(simbolo.isEmpty());
    simbolo = s("?");
    // The call (2, 1) finds the row (1, 2), whose rate 0 gives 0 and an empty symbol.
    EXPECT_EQ(CONVERTI_VALUTA(2, 1, simbolo, 150), 0); // a rate of 0
    EXPECT_TRUE(simbolo.isEmpty());
}

TEST_P(HelpersDb, UserRightsAndOptions)
{
    const QString permesso =
        s("INSERT INTO TB_UTENTI_PERMESSI (UTENTE, CODICE_PARAMETRO, PARAMETRO_1, PARAMETRO_2, "
          "PARAMETRO_3, PARAMETRO_4) VALUES ");
    esegui(
        d(),
        {s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (2, 'DDT')"),
         s("INSERT INTO TB_UTENTI (UTENTE, TIPO_PERMESSO) VALUES ('mario', 1), ('l''arte', 1), ('luca', 0)"),
         permesso + s("('mario', '1', 'TB_TIPIDOC', 'CODICE', '2', '1')"),
         permesso + s("('mario', '2', 'stampante01', '', '', '')"),
         permesso + s("('luca', '1', 'TB_TIPIDOC', 'CODICE', '5', '2')"),
         permesso + s("('anna', '1', 'TB_TIPIDOC,TB_UTENTI', 'CODICE', '2', '1')"),
         permesso + s("('sara', '1', 'TB_TIPIDOC', 'CODICE OR 1=1', '2', '1')")});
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
        {"anna", false, "", ""}, // a list of tables, not a table of the schema
        {"sara", false, "", ""}, // a column name that is not in the schema
    };
    for (const auto &c : casi) {
        IMPOSTAZIONI.UTENTE_CORRENTE = s(c.utente);
        EXPECT_EQ(VERIFICA_PERMESSO_UTENTE(), c.pieni) << c.utente;
        // Prefilled so the test would see a result taken from r instead of from the rights.
        QString r = s("x");
        EXPECT_EQ(LEGGI_PARAMETRO_UTENTE(1, r), s(c.opzione1)) << c.utente;
        EXPECT_EQ(LEGGI_PARAMETRO_UTENTE(2, r), s(c.opzione2)) << c.utente;
        // No user has an option 3.
        EXPECT_TRUE(LEGGI_PARAMETRO_UTENTE(3, r).isEmpty());
    }
    // Reading rights and options leaves the users' table as it was.
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_UTENTI")), 3);
    IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
    t.reset();
    // With the archive closed the check returns false rather than throwing.
    EXPECT_FALSE(VERIFICA_PERMESSO_UTENTE());
}

TEST_P(HelpersDb, QuantityOnOpenCustomerOrders)
{
    esegui(d(), {s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (1, 'C'), (2, 'F')")});
    const struct {
        int codice, tipo, anag, ditta, stato, quadratura;
        QDate data;
    } documenti[] = {
        {1, 10, 1, 1, 0, 0, QDate(2013, 6, 1)},   // counted (not after October 2013 for 1061)
        {2, 10, 1, 2, 2, 0, QDate(2014, 1, 10)},  // counted, other company
        {3, 10, 1, 1, 3, 0, QDate(2014, 1, 10)},  // state 3: closed
        {4, 10, 2, 1, 0, 0, QDate(2014, 1, 10)},  // supplier
        {5, 10, 1, 1, 0, 11, QDate(2014, 1, 10)}, // squared
        {6, 1, 1, 1, 0, 0, QDate(2014, 1, 10)},   // not an order
    };
    for (const auto &doc : documenti)
        provadoc::scriviDocumento(d(),
                                  {.tipo = doc.tipo,
                                   .anagrafica = doc.anag,
                                   .data = doc.data,
                                   .ditta = doc.ditta,
                                   .quadratura = doc.quadratura,
                                   .stato = doc.stato},
                                  {{.qta = doc.codice * 1.5, .tipo = s("O"), .articolo = 7},
                                   {.qta = 100, .tipo = s("O"), .articolo = 7, .stato = 1}, // carried
                                   {.qta = 100, .tipo = s("C"), .articolo = 7},  // not an order line
                                   {.qta = 100, .tipo = s("O"), .articolo = 8}}, // another article
                                  doc.codice);
    // The company that installations 1076 and 1100 restrict the sum to, leaving document 1's 1.5.
    IMPOSTAZIONI.CODICEDITTA = 1;
    const struct {
        int installazione;
        double atteso;
    } casi[] = {{0, 1.5 + 3.0}, {1076, 1.5}, {1100, 1.5}, {1061, 3.0}};
    db::Query q;
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        EXPECT_DOUBLE_EQ(CALCOLA_QTA_ORDINATA_CLIENTI(q, 7), c.atteso) << c.installazione;
        // The query passed in is left open after each call.
        EXPECT_TRUE(q.Active());
    }
    IMPOSTAZIONI.ZUPCOD = 0;
    EXPECT_EQ(CALCOLA_QTA_ORDINATA_CLIENTI(q, 99), 0);
}

TEST_P(HelpersDb, MergingADuplicateAccount)
{
    esegui(d(), {s("INSERT INTO TB_ANAGRAFICA (CODICE, RAGSOC) VALUES (1, 'Rossi'), (2, 'Rossi bis')"),
                 s("INSERT INTO TB_SCHEDARIO (CODICE, ANAGRAFICA) VALUES (1, 2), (2, 3)")});
    for (int codice : {1, 2})
        provadoc::scriviDocumento(d(), {.anagrafica = 2}, {}, codice);
    // The new archive's account 0 stays as it is.
    auto invariato = [&] {
        return conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE > 0")) == 2 &&
               conta(d(), s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_ANAG = 2")) == 2 &&
               conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 2")) == 1;
    };
    // The account itself, 0, a negative code and a code that does not exist are each refused
    // without change, and the call still returns true.
    for (const char *risposta : {"2", "0", "-4", "5"}) {
        amb.messaggi->inputs = QStringList{s(risposta)};
        EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2)) << risposta;
        EXPECT_TRUE(invariato()) << risposta;
    }
    EXPECT_TRUE(amb.messaggi->messages.last().contains(s("5"))); // no account 5
    // No answer left behaves as a cancel and returns true.
    amb.messaggi->inputs.clear();                                // Annulla
    EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2));
    amb.messaggi->inputs = QStringList{s("uno")};
    // A non-numeric answer throws ErroreConversione before any row changes.
    EXPECT_THROW(DEDUPLICA_ANAGRAFICA(2), ErroreConversione);
    EXPECT_TRUE(invariato());

    // A valid answer moves documents and cards from account 2 to account 1 and removes account 2;
    // the card of account 3 is not touched.
    amb.messaggi->inputs = QStringList{s("1")};
    EXPECT_TRUE(DEDUPLICA_ANAGRAFICA(2));
    EXPECT_EQ(amb.messaggi->messages.last(), s("Digitare il CODICE di accorpamento : "));
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE > 0")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_ANAG = 1")), 2);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 1")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 3")), 1);
}

TEST_P(HelpersDb, MergeIsAllOrNothing)
{
    // No TB_DOCUMENTI: the second statement fails and the first is undone.
    esegui(d(), {s("DROP TABLE TB_DOCUMENTI"), s("INSERT INTO TB_ANAGRAFICA (CODICE) VALUES (1), (2)"),
                 s("INSERT INTO TB_SCHEDARIO (CODICE, ANAGRAFICA) VALUES (1, 2)")});
    // The merge would otherwise go ahead, so the rollback is what keeps the card on account 2 and
    // both accounts in place.
    amb.messaggi->inputs = QStringList{s("1")};
    EXPECT_THROW(DEDUPLICA_ANAGRAFICA(2), db::DbError);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 2")), 1);
    EXPECT_EQ(conta(d(), s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE > 0")), 2);
}

TEST_P(HelpersDb, CopyingAFieldByItsType)
{
    esegui(d(),
           {s("CREATE TABLE TB_A (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), NUMERO INTEGER, "
              "PREZZO DOUBLE, DATA_X DATETIME)"),
            s("CREATE TABLE TB_B (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), NUMERO INTEGER, "
              "PREZZO DOUBLE, DATA_X DATETIME)"),
            s("INSERT INTO TB_A VALUES (1, 'l''arte', 42, 12.5, '2024-02-01 10:30:00')"),
            s("INSERT INTO TB_A (CODICE) VALUES (2)"),
            s("INSERT INTO TB_B (CODICE, TESTO) VALUES (1, 'resta')")});
    db::Query sorgente;
    sorgente.SQL << s("SELECT * FROM TB_A ORDER BY CODICE");
    sorgente.Open();
    db::Query destinazione;
    // Set before Open so the destination query can be edited and posted.
    destinazione.RequestLive = true;
    destinazione.SQL << s("SELECT * FROM TB_B");
    destinazione.Open();
    destinazione.Edit();
    // One field of each type: text, integer, floating point and date-time.
    for (const QString &campo : {s("TESTO"), s("NUMERO"), s("PREZZO"), s("DATA_X")})
        COPIA_CAMPO_PER_TIPO(destinazione, sorgente.FieldByName(campo));
    destinazione.Post();
    sorgente.Next(); // a row of nulls changes nothing
    destinazione.Edit();
    COPIA_CAMPO_PER_TIPO(destinazione, sorgente.FieldByName(s("TESTO")));
    destinazione.Post();

    // A separate query reads back what Post wrote.
    db::Query letta;
    letta.SQL << s("SELECT * FROM TB_B");
    letta.Open();
    // Row 2's null TESTO did not overwrite the value copied from row 1, and the quote is kept.
    EXPECT_EQ(letta.FieldByName(s("TESTO")).AsString(), s("l'arte"));
    EXPECT_EQ(letta.FieldByName(s("NUMERO")).AsInteger(), 42);
    EXPECT_DOUBLE_EQ(letta.FieldByName(s("PREZZO")).AsFloat(), 12.5);
    EXPECT_EQ(letta.FieldByName(s("DATA_X")).AsDateTime(), QDateTime(QDate(2024, 2, 1), QTime(10, 30)));
    // No copy showed a message.
    EXPECT_TRUE(amb.messaggi->messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backend, HelpersDb, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

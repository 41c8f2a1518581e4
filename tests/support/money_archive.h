/*
 * Gives each test, once per backend, its own copy of an upgraded archive, with the global
 * settings, notifier and clock replaced and the money tables rewritten to known rows. SetUp saves
 * the global IMPOSTAZIONI whole and TearDown puts them back after dropping the notifier, the clock
 * and the archive, so nothing a test holds from the archive outlives TearDown. The helpers write
 * payment terms, documents, lines and invoice links through the copy's database and read single
 * values back. Within one test, documents take consecutive codes from 101.
 */
#pragma once
// An upgraded archive with the money tables filled, on each backend: VAT codes, document types,
// payment terms and parties, emptied documents and cards, and helpers that write documents
// (through the shared test document builder), lines and links and read back the figures.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// Lets gtest print a QString in a failed comparison as its text in quotes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace soldi
{

using testtext::s;

// The shared test document's header and line.
using provadoc::Riga;
using provadoc::Testata;

// GetParam() chooses both which archive copy is made and the TIPO_DATABASE setting.
class Archivio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // Saved before the reset, so TearDown restores whatever the previous test or the program
        // had set.
        salvate = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        // messaggi stays a raw pointer to the installed notifier, valid until TearDown installs
        // null.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor(GetParam());
        // Messages raised while the archive was copied are dropped, so a test sees only its own.
        messaggi->messages.clear();
        // The registry file lives in the copy's temporary directory, so settings written by one
        // test never reach the next.
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        // 0 for SQLite, 1 for any other backend.
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        FORMATO_IMPORTI = s("#,##0.00");
        // The clock stops at the same instant log() uses to name the log file, so that name is
        // known in advance.
        testservizi::FERMA_OROLOGIO(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        // Six VAT codes, including an exempt one with rate 0, and three parties, the last a
        // supplier ('F'), replace the archive's rows. Every document, card, due-date, link and
        // article table is emptied, so each test starts with none of them.
        for (const char *sql : {
                 "DELETE FROM TB_IVA",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (2, 'Iva 10%', 10, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4% editoria', "
                 "4, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (5, 'Esente art.10', 0, "
                 "0)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (10, 'Iva 22% spese', "
                 "22, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (11, 'Iva 22% varie', "
                 "22, 1)",
                 "DELETE FROM TB_ANAGRAFICA",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO, CC_BANCA, "
                 "COD_BANCA) "
                 "VALUES (1, 'C', 'ROSSI', 0, 'IT60X', 7)",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO) VALUES (2, 'C', "
                 "'BIANCHI', 1)",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO) VALUES (50, 'F', "
                 "'EDITORE', 0)",
                 "DELETE FROM TB_PAGAMENTI",
                 "DELETE FROM TB_PAGAGIORNI",
                 "DELETE FROM TB_DOCUMENTI",
                 "DELETE FROM TB_MOVIMENTO",
                 "DELETE FROM TB_SCHEDARIO",
                 "DELETE FROM TB_SCADENZIARIO",
                 "DELETE FROM TB_DIFFERITI",
                 "DELETE FROM TB_ARTICOLO",
             })
            esegui(s(sql));
        esegui(s("DELETE FROM TB_TIPIDOC"));
        const std::pair<int, const char *> tipi[] = {
            {1, "Fattura"},           {3, "D.d.t."},
            {4, "Nota di credito"},   {5, "Fattura differita"},
            {6, "Movimento"},         {15, "Fattura diff. 15"},
            {16, "Fattura diff. 16"}, {21, "Fattura accompagnatoria"},
            {31, "Spedizione"},       {90, "Nota di debito"},
            {91, "Parcella"}};
        // FLAG_CONTABILIZZATO is 1 only for types 1, 4 and 5; every type gets DETRAZIONE 0.
        for (const auto &t : tipi)
            esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES "
                     "(?, ?, ?, 0)"),
                   {t.first, s(t.second), t.first == 1 || t.first == 4 || t.first == 5 ? 1 : 0});
    }
    void TearDown() override
    {
        // The notifier and the clock are released before the archive goes, and the settings are
        // restored last.
        IMPOSTA_NOTIFICA(nullptr);
        testservizi::FERMA_OROLOGIO(QDateTime());
        archivio.reset();
        IMPOSTAZIONI = salvate;
    }

    db::Database &d() { return archivio->db(); }
    void esegui(const QString &sql, const QVariantList &v = {}) { bound::exec(d(), sql, v); }
    QVariant valore(const QString &sql, const QVariantList &v = {}) { return bound::scalar(d(), sql, v); }
    double numero(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toDouble(); }
    QString log() const
    {
        // Empty when the log file cannot be opened, for instance when nothing was logged.
        QFile f(NOME_FILE_LOG(s(".log"), QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A payment term with its days.
    void pagamento(int codice, const QString &tipo, QList<int> giorni, double spese = 0,
                   bool senzaSpese = false, bool primaRataIva = false, int successivi = 0, bool riba = false)
    {
        // The term's description and TIPOSCADENZA both take tipo, and FLAG_FCI is always 0.
        esegui(
            s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
              "SP_INCASSO, "
              "PRIMA_RATA_IVA, FLAG_FCI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {codice, tipo, tipo, successivi, riba ? 1 : 0, senzaSpese ? 1 : 0, spese, primaRataIva ? 1 : 0});
        // One TB_PAGAGIORNI row per day, in the order given; an empty list leaves the term with no
        // days.
        for (int g : giorni)
            esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (?, ?)"), {codice, g});
    }

    // A document stored under the next code of the test, and a line after its last.
    int documento(const Testata &t, const QList<Riga> &righe = {})
    {
        // The code returned is remembered, so the next document takes the one after it: 101, then
        // 102, and so on.
        return ultimoDocumento = provadoc::scriviDocumento(d(), t, righe, ultimoDocumento + 1);
    }
    void riga(int documento, const Riga &r) { provadoc::aggiungiRiga(d(), documento, r); }

    // Links delivery notes to a deferred invoice.
    void collega(int fattura, const QList<int> &ddt)
    {
        // ORDINE numbers the notes 1, 2, … in the order given; an empty list writes no link.
        int ordine = 0;
        for (int n : ddt)
            esegui(
                s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE, STATO) VALUES (?, ?, ?, 0)"),
                {fattura, n, ++ordine});
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
    ZUP_Setting salvate;
    // 100, so the first document of each test gets code 101.
    int ultimoDocumento = 100;
};

} // namespace soldi

/*
 * A gtest fixture, run once per database backend, that prepares a known archive for the money
 * routines and gives tests small helpers to write rows and read results. SetUp replaces the global
 * settings with fixed values, installs a recording notifier and a fixed log clock, and copies an
 * upgraded archive for the backend. It then empties the money tables and seeds VAT codes, parties
 * and document types. Tests write payment terms, documents, lines and invoice links with plain
 * SQL, and read figures back through valore or numero. TearDown undoes the global changes and
 * restores the saved settings last.
 */
#pragma once
// An upgraded archive for the money routines, on each backend: VAT codes, payment terms,
// parties, and helpers that write documents, lines and cards and read back the figures.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "platform/registry/registry.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// gtest finds this overload so that failed assertions print QString values as quoted UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace soldi
{

using testtext::s;

// A header as a test writes it.
struct Testata {
    // By default the header is type 1 (Fattura) for party 1, ROSSI, which SetUp seeds, and is
    // dated in ANNO_CORRENTE, 2025.
    int tipo = 1;
    int anagrafica = 1;
    QDate data = QDate(2025, 1, 15);
    QString numero = QStringLiteral("1");
    int pagamento = 0;
    double sconto = 0;
    bool ivaInclusa = false; // IVA_ICLESC
    double trasporto = 0;
    bool trasportoIvato = false;
    // Codes 1 here and in ivaIncasso refer to the 22% VAT row that SetUp seeds.
    int ivaTrasporto = 1;
    double incasso = 0;
    int ivaIncasso = 1;
    double varie = 0;
    QString varieDescrizione;
    int flag01 = 0;
    double flag01Valore = 0;
    int flag02 = 0;
    double flag02Valore = 0;
    int codiceIva = 0;
    int flagPa = 0;
    int vettore = 0;
    int colli = 0;
    int agente = 0;
};

// A line as a test writes it.
struct Riga {
    double prezzo = 0;
    double qta = 1;
    int codiceIva = 1;
    // The rate goes into the IVA column apart from codiceIva, so a test can give a line a rate
    // that differs from its code's TB_IVA value.
    double aliquota = 22;
    bool ivaInclusa = false;
    QString tipo = QStringLiteral("S");
    double sc1 = 0, sc2 = 0, sc3 = 0;
    bool omaggio = false;
    QString pezzo = QStringLiteral("PZ");
    // SetUp empties TB_ARTICOLO and adds no rows, so this default matches no article.
    int articolo = 99999;
    bool ivaInclusaA = false;
    bool sc1Lordo = false;
    double qtaRimasta = 0; // installations 1005, 1083, 1102
    double qtaVendita = 0; // installation 1048
    double qtaTara = 0;    // installations 1035, 1037, 1096: tare per deposit
    double cauzione = 0;
};

// Each test runs once for each db::Backend value that GetParam supplies.
class Archivio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // The saved copy lets TearDown put back whatever settings were in place before the test.
        salvate = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        // The notifier's ownership passes to IMPOSTA_NOTIFICA, and messaggi keeps a raw pointer to
        // it, which is valid until TearDown installs nullptr.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor(GetParam());
        // Messages raised while the archive is copied are cleared, so a test sees only the ones
        // its own calls produce.
        messaggi->messages.clear();
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        // SQLite maps to 0 and every other backend maps to 1.
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        FORMATO_IMPORTI = s("#,##0.00");
        // With a fixed clock the log file name is predictable, and log() rebuilds the same name
        // from the same timestamp.
        IMPOSTA_OROLOGIO_LOG([] { return QDateTime(QDate(2025, 3, 1), QTime(10, 0)); });
        // Each table is emptied before it is filled. VAT code 5 has a zero rate and MOLTIMPO 0.
        // Parties 1 and 2 are customers that differ only in FLAG_ARROTONDAMENTO, and party 50 is a
        // supplier.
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
        // FLAG_CONTABILIZZATO is 1 only for types 1, 4 and 5, and 0 for the other eight.
        for (const auto &t : tipi)
            esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES "
                     "(?, ?, ?, 0)"),
                   {t.first, s(t.second), t.first == 1 || t.first == 4 || t.first == 5 ? 1 : 0});
    }
    void TearDown() override
    {
        // The notifier and clock are cleared before the archive is released, and the settings are
        // restored last.
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTA_OROLOGIO_LOG(nullptr);
        archivio.reset();
        IMPOSTAZIONI = salvate;
    }

    db::Database &d() { return archivio->db(); }
    void esegui(const QString &sql, const QVariantList &v = {}) { bound::exec(d(), sql, v); }
    QVariant valore(const QString &sql, const QVariantList &v = {}) { return bound::scalar(d(), sql, v); }
    double numero(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toDouble(); }
    QString log() const
    {
        // If no log was written, opening fails and the result is an empty string.
        QFile f(NOME_FILE_LOG(s(".log"), QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A payment term with its days.
    void pagamento(int codice, const QString &tipo, QList<int> giorni, double spese = 0,
                   bool senzaSpese = false, bool primaRataIva = false, int successivi = 0, bool riba = false)
    {
        // tipo fills both PAGA_DESCR and TIPOSCADENZA, and FLAG_FCI is always 0.
        esegui(
            s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
              "SP_INCASSO, "
              "PRIMA_RATA_IVA, FLAG_FCI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {codice, tipo, tipo, successivi, riba ? 1 : 0, senzaSpese ? 1 : 0, spese, primaRataIva ? 1 : 0});
        // Each day becomes its own TB_PAGAGIORNI row, so an empty list leaves the term with no
        // days.
        for (int g : giorni)
            esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (?, ?)"), {codice, g});
    }

    int documento(const Testata &t, const QList<Riga> &righe = {})
    {
        // The counter is incremented before use, so the first document is 101, the next is 102,
        // and so on.
        const int codice = ++ultimoDocumento;
        // COD_DITTA is 1, matching CODICEDITTA. QUADRATURA, PAGATO, SP_BOLLI and
        // IMPORTO_ARROTONDAMENTO start at 0, and IMPORTO_ARROTONDAMENTO_PREC starts as NULL.
        esegui(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
                 "COD_PAGAMENTO, SCONTO_INCONDIZIONATO, IVA_ICLESC, SP_TRASPORTO, SP_TRASPORTO_IVA, "
                 "COD_IVA_SP_TRASPORTO, SP_INCASSO, COD_IVA_SP_INCASSO, SP_VARIE, SP_VARIE_DESCR, FLAG_01, "
                 "FLAG_01_VALORE, FLAG_02, FLAG_02_VALORE, CODICE_IVA, FLAG_PA, COD_VETTORE, N_COLLI, "
                 "QUADRATURA, PAGATO, SP_BOLLI, IMPORTO_ARROTONDAMENTO, IMPORTO_ARROTONDAMENTO_PREC, "
                 "COD_AGENTE) "
                 "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, "
                 "0, NULL, ?)"),
               {codice,
                t.tipo,
                t.anagrafica,
                t.numero,
                bound::day(t.data),
                t.pagamento,
                t.sconto,
                t.ivaInclusa ? 1 : 0,
                t.trasporto,
                t.trasportoIvato ? 1 : 0,
                t.ivaTrasporto,
                t.incasso,
                t.ivaIncasso,
                t.varie,
                t.varieDescrizione,
                t.flag01,
                t.flag01Valore,
                t.flag02,
                t.flag02Valore,
                t.codiceIva,
                t.flagPa,
                t.vettore,
                t.colli,
                t.agente});
        // Lines are written after the header, in list order.
        for (const Riga &r : righe)
            riga(codice, r);
        return codice;
    }

    void riga(int documento, const Riga &r)
    {
        // ORDINE_2 is the current line count plus one. Three lines get 1, 2 and 3, and a later
        // riga call on the same document continues at 4.
        const int ordine =
            valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {documento}).toInt() + 1;
        // Every line gets the description 'riga', COD_MONETA 1 and STATO 0.
        esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, "
                 "CODICE_IVA, IVA, IVAINCLUSA, IVAINCLUSAA, TIPO, SC1, SC2, SC3, OMAGGIO, PEZZO, SC1_LORDO, "
                 "QTA_RIMASTA, QTA_VENDITA, QTA_TARA, CAUZIONE, COD_MONETA, STATO) "
                 "VALUES (?, ?, ?, 'riga', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"),
               {documento,
                ordine,
                r.articolo,
                r.prezzo,
                r.qta,
                r.codiceIva,
                r.aliquota,
                r.ivaInclusa ? 1 : 0,
                r.ivaInclusaA ? 1 : 0,
                r.tipo,
                r.sc1,
                r.sc2,
                r.sc3,
                r.omaggio ? 1 : 0,
                r.pezzo,
                r.sc1Lordo ? 1 : 0,
                r.qtaRimasta,
                r.qtaVendita,
                r.qtaTara,
                r.cauzione});
    }

    // Links delivery notes to a deferred invoice.
    void collega(int fattura, const QList<int> &ddt)
    {
        // ORDINE follows list order starting at 1. For example, collega(110, {101, 102}) writes
        // 101 with order 1 and 102 with order 2.
        int ordine = 0;
        for (int n : ddt)
            esegui(
                s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE, STATO) VALUES (?, ?, ?, 0)"),
                {fattura, n, ++ordine});
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
    ZUP_Setting salvate;
    // Starting at 100 means the codes this fixture generates begin at 101.
    int ultimoDocumento = 100;
};

} // namespace soldi

// The account browser: the customers of a school bookshop, and the suppliers with the books of
// a distributor and of every distributor, on a small sample archive.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "masterdata/forms/account_browser_form.h"
#include "reservations/distributor_books.h"
#include "reservations/engine.h"

#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// Runs one statement on the archive's database, with optional named parameters; the return value
// of exec is not checked here.
void esegui(testdb::TestDatabase &a, const QString &sql, const QVariantMap &v = {})
{
    a.db().exec(sql, v);
}

// Builds the sample in the archive. It sets up the account types, one company and two publishers
// linked to distributors 5001 and 5002 for company 1. It then adds a VAT rate, seven customers,
// three suppliers, five books, nine reservations and one document from a distributor.
void campione(testdb::TestDatabase &a)
{
    // Statements without parameters. The two DELETEs run before the INSERTs, so 'C' and 'F' are
    // the only account types and TBU_SUBCATGCLI is left empty. TB_DESTINAZIONI makes customer 101
    // the principal of customer 104.
    for (const char *sql : {
             "DELETE FROM TB_TIPOANAGRAFICA",
             "DELETE FROM TBU_SUBCATGCLI",
             "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
             "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')",
             "INSERT INTO TB_DITTA (CODICE, RAGSOC, COLORE) VALUES (1, 'Libreria Alfa', 8454143)",
             "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (7, 'ZANICHELLI', '')",
             "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (8, 'MONDADORI SCUOLA', "
             "'')",
             "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (4, 'Iva 4%', 4)",
             "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (7, 5001, 1)",
             "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (8, 5002, 1)",
             "INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE, COD_SECONDARIA) VALUES (101, 104)",
         })
        esegui(a, QString::fromUtf8(sql));
    // Each row holds code, company name, surname, first name, street and town. Private customers
    // leave the company name empty, and businesses leave surname and first name empty. Streets
    // keep their trailing space as written.
    const char *clienti[][6] = {
        {"101", "LIBRERIA DEL CORSO SNC", "", "", "CORSO ITALIA ", "Milano"},
        {"102", "", "ROSSI", "MARIO", "VIA ROMA ", "Milano"},
        {"103", "", "BIANCHI", "ANNA", "VIA GARIBALDI ", "Monza"},
        {"104", "CARTOLERIA \"IL PUNTO\"", "", "", "PIAZZA DUOMO ", "Milano"},
        {"105", "", "VERDI", "GIULIA", "VIA DANTE ", "Sesto San Giovanni"},
        {"106", "ISTITUTO COMPRENSIVO MANZONI", "", "", "VIA MANZONI ", "Milano"},
        {"107", "", "ESPOSITO", "LUCA", "VIA ROMA ", "Monza"},
    };
    // The code is converted to int before binding. Every customer gets the same house number,
    // province, postcode and phone, ANNULLATO 0, and empty VAT and tax codes.
    for (const auto &c : clienti)
        esegui(a,
               QStringLiteral(
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, FISC_VIA, "
                   "FISC_NCIV, FISC_LOCALITA, FISC_PROV, CAP, TEL, ANNULLATO, MRAGSOC2, MERCE_LOCALITA, "
                   "PIVA, CF) "
                   "VALUES (:C, 'C', :R, '', :CO, :N, :V, '12', :L, 'MI', '20100', '02 4567890', 0, '', '', "
                   "'', '')"),
               {{QStringLiteral("C"), QString::fromUtf8(c[0]).toInt()},
                {QStringLiteral("R"), QString::fromUtf8(c[1])},
                {QStringLiteral("CO"), QString::fromUtf8(c[2])},
                {QStringLiteral("N"), QString::fromUtf8(c[3])},
                {QStringLiteral("V"), QString::fromUtf8(c[4])},
                {QStringLiteral("L"), QString::fromUtf8(c[5])}});
    // Each supplier row holds code, company name and town. 5001 and 5002 are the codes linked to
    // publishers 7 and 8 in SCUO_ASSOCIA; 5003 has no such row.
    const char *fornitori[][3] = {{"5001", "DISTRIBUTORE LIBRI NORD SRL", "Milano"},
                                  {"5002", "SCUOLA SERVIZI SPA", "Bologna"},
                                  {"5003", "TIPOGRAFIA LOMBARDA", "Bergamo"}};
    // All three suppliers share province, postcode, phone and VAT number.
    for (const auto &f : fornitori)
        esegui(
            a,
            QStringLiteral(
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV, CAP, TEL, "
                "ANNULLATO, PIVA) VALUES (:C, 'F', :R, :L, 'MI', '20100', '02 1112223', 0, '01234567890')"),
            {{QStringLiteral("C"), QString::fromUtf8(f[0]).toInt()},
             {QStringLiteral("R"), QString::fromUtf8(f[1])},
             {QStringLiteral("L"), QString::fromUtf8(f[2])}});
    // Each book row holds code, barcode, title, author (stored in LINEA) and publisher code
    // (converted to int for MARCA). Books 1001 to 1003 belong to publisher 7, which is linked to
    // 5001, and 1004 to 1005 to publisher 8, which is linked to 5002. Each gets stock 0, the same
    // prices, VAT code 4 and category 1.
    const char *libri[][5] = {{"1001", "9788808123456", "MATEMATICA.BLU 1", "BERGAMINI", "7"},
                              {"1002", "9788808234567", "FISICA: MODELLI TEORICI", "AMALDI", "7"},
                              {"1003", "9788808345678", "IL NUOVO ZANICHELLI", "ZINGARELLI", "7"},
                              {"1004", "9788824701234", "ANTOLOGIA ITALIANA", "ROSSI", "8"},
                              {"1005", "9788824705678", "STORIA E GEOGRAFIA 2", "BIANCHI", "8"}};
    for (const auto &l : libri)
        esegui(
            a,
            QStringLiteral(
                "INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, DESCRIZIONE, LINEA, MARCA, QTA, PREZZO, "
                "PREZZO_ACQ, COD_IVA, CATEGORIA) VALUES (:C, :B, :D, :L, :M, 0, 24.9, 18, 4, 1)"),
            {{QStringLiteral("C"), QString::fromUtf8(l[0]).toInt()},
             {QStringLiteral("B"), QString::fromUtf8(l[1])},
             {QStringLiteral("D"), QString::fromUtf8(l[2])},
             {QStringLiteral("L"), QString::fromUtf8(l[3])},
             {QStringLiteral("M"), QString::fromUtf8(l[4]).toInt()}});
    // Each row holds customer, book and a flag; a nonzero flag sets STATO to 1 after the insert.
    // Book 1001 is reserved by three customers, and 1002 by two who both have the flag set.
    const int prenotazioni[][3] = {{102, 1001, 0}, {103, 1001, 0}, {105, 1001, 0},
                                   {102, 1002, 1}, {103, 1002, 1}, {107, 1003, 0},
                                   {102, 1004, 0}, {105, 1005, 0}, {107, 1005, 0}};
    for (const auto &p : prenotazioni) {
        // Each reservation is built for company 1 with a fixed date and goes through
        // INSERISCI_PRENOTAZIONE rather than raw SQL.
        NUOVA_PRENOTAZIONE n;
        n.CLIENTE = p[0];
        n.LIBRO = p[1];
        n.COD_DITTA = 1;
        n.DATA_PRENOT = QDate(2025, 6, 20);
        INSERISCI_PRENOTAZIONE(a.db(), n);
        // The UPDATE matches on customer and book only; each pair occurs once in the table above,
        // so it touches just the row just inserted.
        if (p[2])
            esegui(a,
                   QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 1 WHERE CLIENTE = :C AND LIBRO = :L"),
                   {{QStringLiteral("C"), p[0]}, {QStringLiteral("L"), p[1]}});
    }
    // One document of type 10 for distributor 5001, number "910" and document code 910, with an
    // 'O' line of two copies of book 1002.
    provadoc::scriviDocumento(
        a.db(), {.tipo = 10, .anagrafica = 5001, .data = QDate(2025, 7, 1), .numero = QStringLiteral("910")},
        {{.qta = 2, .tipo = QStringLiteral("O"), .articolo = 1002, .descrizione = QStringLiteral("FISICA")}},
        910);
}

// Builds a fresh archive holding the sample and grabs the account browser for account type `tipo`
// on tab `pagina`, under installation code `installazione`.
QImage browser(int installazione, const QString &tipo, int pagina)
{
    // Settings are reset first so nothing set by an earlier shot remains.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = installazione;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    auto notifica = std::make_unique<RecordingNotifier>();
    // Two false answers are preset on the recording notifier before it is installed globally.
    notifica->answers << false << false;
    IMPOSTA_NOTIFICA(std::move(notifica));
    // The log path and main database path are taken from the copy's temporary directory, so they
    // can only be set once the copy exists.
    const auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    IMPOSTAZIONI.DB_Principale = archivio->tempDir() + QStringLiteral("/archivio.db");
    // The sample is written before the form is constructed, and the global ELENCO_LIBRI is emptied
    // so every shot starts with it empty.
    campione(*archivio);
    ELENCO_LIBRI.clear();
    QImage image;
    {
        // The form lives in an inner block, so it is destroyed before the notifier is removed.
        TFRM_ANAGRAFICA form(tipo, 0);
        form.resize(1280, 640);
        form.show();
        // Index 0 is the tab shown by default, so only 1 and 2 switch tabs; the tab widget is
        // found by its object name.
        if (pagina > 0)
            form.findChild<QTabWidget *>(QStringLiteral("PC_ANAGRAFICA"))->setCurrentIndex(pagina);
        if (pagina == 1) {
            // A copy scanned at the goods-in: the pupil it goes to.
            form.BT_CARICO_ARRIVIClick();
            // The barcode typed is that of book 1001, which three customers have reserved, entered
            // with quantity 2.
            form.findChild<QLineEdit *>(QStringLiteral("E_EAN"))->setText(QStringLiteral("9788808123456"));
            form.findChild<QLineEdit *>(QStringLiteral("E_QTA"))->setText(QStringLiteral("2"));
            form.CARICA_ARRIVO();
        }
        // A short wait lets pending events and repaints run before the grab.
        QTest::qWait(50);
        image = form.grab().toImage();
    }
    IMPOSTA_NOTIFICA(nullptr);
    return image;
}

} // namespace

// Registers three shots: customers under installation 1001 on the first tab, and suppliers under
// installation 1010 on tabs 1 and 2. Each lambda builds its own archive, so the shots do not share
// data.
void registerAccountBrowser(Shots &shots)
{
    shots.push_back({QStringLiteral("account-browser-customers.png"),
                     [] { return browser(1001, QStringLiteral("C"), 0); }});
    shots.push_back({QStringLiteral("account-browser-distributor-books.png"),
                     [] { return browser(1010, QStringLiteral("F"), 1); }});
    shots.push_back({QStringLiteral("account-browser-all-distributors.png"),
                     [] { return browser(1010, QStringLiteral("F"), 2); }});
}

} // namespace screenshots

namespace
{
// A static object that hands registerAccountBrowser to the screenshot runner along with the value
// 50.
const screenshots::Registration registration(50, screenshots::registerAccountBrowser);
} // namespace

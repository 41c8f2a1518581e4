/*
 * Negozio builds the shared state each stock test runs on. It resets the global settings, installs
 * a recording notifier and takes an upgraded archive for the chosen backend. It points the
 * registry, log, transfer folder and main database paths into that archive's temporary directory,
 * then freezes the clock at kOggi and, unless told not to, fills the shop. Tests read and write
 * through d(), esegui and valore, which all go to the database registered as ARCHIVIO_DATI, and
 * they read or feed dialogs through messaggi. The destructor releases the clock, removes the
 * notifier and resets the settings, so none of these globals carry over into the next test.
 */
#pragma once
// A small bookshop for the stock tests, on the upgraded archive of each backend: three
// publishers (one distributed by a supplier), five titles with an old count, loads, sales and a
// supplier return, and today fixed at 15/06/2024.
//
//   title  publisher   cat.  price  purch.  count 01/01  documents              stock
//   11     ZANICHELLI  20    20.00  15.00   5            +10 (10/02) -3 (01/03)  12
//   12     ZANICHELLI  20    18.50  12.00   2            -4 (15/02)              0 (-2)
//   13     ZANICHELLI  10    15.00   9.90   -            +3 (05/03)              3
//   21     MONDADORI   10    12.00   7.20   -            +4 (05/03)              4
//   22     MONDADORI   20    22.00  16.50   -            +1, return -1           0

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "reservations/engine.h"
#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

// Lets GoogleTest print a QString in failure messages as quoted text instead of raw bytes. It sits
// outside the namespace so that lookup on QString finds it.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace stock_test
{

using testtext::s;

// The frozen today of every Negozio; the count window shows it as "Oggi 15/06/2024".
inline const QDate kOggi(2024, 6, 15);

inline int tipoDatabase(db::Backend b)
{
    // SQLite gives 0, ODBC gives 1 and any other backend gives 2; the result goes into
    // IMPOSTAZIONI.TIPO_DATABASE.
    return b == db::Backend::SQLite ? 0 : (b == db::Backend::ODBC ? 1 : 2);
}

class Negozio
{
  public:
    // With riempi false the archive gets none of the shop's rows, for tests that load their own
    // data.
    explicit Negozio(db::Backend backend, bool riempi = true)
    {
        // Starts from default settings so no value from an earlier test is kept. Installation 1000
        // and firm 1 are the base that single tests change, to 1041 or 1033, where a feature
        // depends on the installation.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        // Ownership of the notifier passes to IMPOSTA_NOTIFICA while the raw pointer is kept in
        // messaggi. Tests use it to read the messages shown and to preload inputs and answers; the
        // destructor uninstalls it by passing nullptr.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor(backend);
        // Registry, log, transfer and main-database paths all point inside this archive's
        // temporary directory, so each test writes these files beside its own archive.
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        IMPOSTAZIONI.DIR_TRASFERIMENTO = archivio->tempDir();
        IMPOSTAZIONI.DB_Principale = archivio->tempDir() + s("/ARCHIVIO.db");
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(backend);
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        OPZIONI_GENERALI = Parametri_Generali();
        // Freezes the clock at kOggi before riempi runs; the destructor releases it by passing an
        // invalid QDate.
        testservizi::FERMA_OROLOGIO(kOggi);
        if (riempi)
            this->riempi();
    }
    ~Negozio()
    {
        testservizi::FERMA_OROLOGIO(QDate());
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }

    // Looks the connection up by name at each call rather than holding it. esegui and valore bind
    // named parameters from the map, such as :C below.
    db::Database &d() const { return db::Database::byName(s("ARCHIVIO_DATI")); }
    void esegui(const char *sql, const QVariantMap &v = {}) const { d().exec(s(sql), v); }
    QVariant valore(const QString &sql, const QVariantMap &v = {}) const { return d().scalar(sql, v); }

    // Each title starts with QTA and QTA_TMP at 0, subcategory 0, VAT code 4 and not cancelled.
    // linea defaults to empty, and callers may pass an empty internal code and description and set
    // them later with UPDATE.
    void articolo(int codice, int marca, int categoria, double prezzo, double acquisto, const char *interno,
                  const char *descrizione, const char *linea = "")
    {
        esegui("INSERT INTO TB_ARTICOLO (CODICE, MARCA, CATEGORIA, SUBCATEGORIA, PREZZO, PREZZO_ACQ, "
               "COD_INTERNO, "
               "DESCRIZIONE, LINEA, QTA, QTA_TMP, COD_IVA, ANNULLATO) VALUES (:C, :M, :K, 0, :P, :A, :I, :D, "
               ":L, 0, 0, 4, 0)",
               {{s("C"), codice},
                {s("M"), marca},
                {s("K"), categoria},
                {s("P"), prezzo},
                {s("A"), acquisto},
                {s("I"), s(interno)},
                {s("D"), s(descrizione)},
                {s("L"), s(linea)}});
    }
    // One document of one line: tipo 'C' load, 'S' unload, 'O' order.
    void documento(int codice, int anagrafica, const QDate &data, int articolo, double qta, const char *tipo,
                   bool resa = false, int codTipo = 2)
    {
        // The header has no number and zero transport and collection VAT. codTipo 2 is the default
        // document type; another test passes 3, and resa marks the supplier return of document 7.
        provadoc::scriviDocumento(d(),
                                  {.tipo = codTipo,
                                   .anagrafica = anagrafica,
                                   .data = data,
                                   .numero = QString(),
                                   .ivaTrasporto = 0,
                                   .ivaIncasso = 0,
                                   .resa = resa},
                                  {{.qta = qta,
                                    .codiceIva = 0,
                                    .aliquota = 0,
                                    .tipo = s(tipo),
                                    .pezzo = QString(),
                                    .articolo = articolo,
                                    .descrizione = QString()}},
                                  codice);
    }
    // data is the stored text in yyyyMMdd form, as "20240614"; prices default to 0 when a test
    // counts only quantities.
    void conteggio(int articolo, const char *data, double qta, double acquisto = 0, double vendita = 0)
    {
        esegui(
            "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, PREZZO_ACQUISTO, "
            "PREZZO_VENDITA) "
            "VALUES (:A, :D, :Q, :PA, :PV)",
            {{s("A"), articolo}, {s("D"), s(data)}, {s("Q"), qta}, {s("PA"), acquisto}, {s("PV"), vendita}});
    }

    void riempi()
    {
        // Firm 1 matches IMPOSTAZIONI.CODICEDITTA, the firm whose query the forms test opens.
        esegui("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'LIBRERIA CENTRALE')");
        // Only ZANICHELLI carries a last-count date of 01/01/2024, the date of the two counts
        // below for its titles 11 and 12.
        esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (1, 'ZANICHELLI', "
               "'20240101')");
        esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'MONDADORI')");
        esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'LATERZA')");
        // Two suppliers (F) and one counter customer (C): loads come from 100 and 101, and sales
        // go to 200.
        esegui(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (100, 'F', 'ALFA DISTRIBUZIONE')");
        esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (101, 'F', 'BETA LIBRI')");
        esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (200, 'C', 'CLIENTE BANCO')");
        // Links publisher 1 to supplier 100 for firm 1. This is the publisher distributed by a
        // supplier, which a count by supplier 100 reaches.
        esegui("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 100, 1)");
        esegui("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (10, 'NARRATIVA')");
        esegui("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (20, 'SCOLASTICA')");
        articolo(11, 1, 20, 20.0, 15.0, "Z001", "Matematica 1", "Rossi");
        articolo(12, 1, 20, 18.5, 12.0, "Z002", "Storia 2", "Bianchi");
        articolo(13, 1, 10, 15.0, 9.9, "Z003", "Romanzo", "Verdi");
        articolo(21, 2, 10, 12.0, 7.2, "M001", "Poesie", "Neri");
        articolo(22, 2, 20, 22.0, 16.5, "M002", "Geografia", "Gialli");
        conteggio(11, "20240101", 5, 14.0, 19.0);
        conteggio(12, "20240101", 2, 11.0, 18.0);
        // Document codes 1 to 7 are distinct. Document 3 is dated before document 2, so dates and
        // codes do not follow the same order.
        documento(1, 100, QDate(2024, 2, 10), 11, 10, "C");
        documento(2, 200, QDate(2024, 3, 1), 11, 3, "S");
        documento(3, 200, QDate(2024, 2, 15), 12, 4, "S");
        documento(4, 100, QDate(2024, 3, 5), 13, 3, "C");
        documento(5, 101, QDate(2024, 3, 5), 21, 4, "C");
        documento(6, 101, QDate(2024, 3, 5), 22, 1, "C");
        documento(7, 101, QDate(2024, 4, 2), 22, 1, "S", true);
        // Clears whatever the filling produced, so each test starts from an empty message list.
        messaggi->messages.clear();
    }

    // Owns the archive; its tempDir() is where tests write PDFs, pictures and the registry file.
    std::unique_ptr<testdb::TestDatabase> archivio;
    // Not owned: it points to the notifier installed in the constructor.
    RecordingNotifier *messaggi = nullptr;
};

} // namespace stock_test

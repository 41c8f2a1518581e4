/*
 * Parameterised fixture that runs reservation tests on each db::Backend. SetUp takes a fresh copy
 * of the upgraded archive and resets the global settings and options. It then installs a recording
 * notifier, freezes the clock, empties the listed tables and adds VAT code 4. TearDown clears the
 * notifier, clock and settings, then releases the copy. The helpers insert customers, titles,
 * reservations and documents through bound SQL, and stati, campo and log read back what the engine
 * left.
 */
#pragma once
// A reservation archive on each backend: each test gets its own copy of the upgraded archive
// (support/upgraded_archive.h) with the reservation tables emptied, and helpers that write the
// rows a test needs and read back what the engine did.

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
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace fixture
{

using testtext::s;

inline int tipoDatabase(db::Backend b)
{
    // SQLite maps to 0, ODBC to 1 and any other backend to 2.
    return b == db::Backend::SQLite ? 0 : (b == db::Backend::ODBC ? 1 : 2);
}

// A pupil's reservation as a test writes it.
struct Riga {
    int cliente = 0;
    int libro = 0;
    // dataOrdine and consegna stay invalid unless set, and prenota writes them as NULL. ditta 1
    // matches CODICEDITTA set in SetUp.
    QDate data = QDate(2024, 9, 1);
    double qta = 1;
    int stato = 0;
    int pausa = 0;
    int ditta = 1;
    int rifLista = 0;
    double inOrdine = 0;
    int codOrdine = 0;
    QDate dataOrdine;
    QDate consegna;
};

class ArchivioTest : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // A test that calls SetUp again for a new case gives its copy back first: both are
        // open under the same name.
        m_archivio.reset();
        m_archivio = testdb::UpgradedArchive::copyFor(GetParam());
        m_dir = m_archivio->tempDir();
        // Registry, log and archive all live in the copy's temporary directory, so nothing leaks
        // between tests.
        Registry::setCurrentUserFile(m_dir + s("/registry.ini"));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = m_dir + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(GetParam());
        OPZIONI_GENERALI = Parametri_Generali();
        // Ownership passes to IMPOSTA_NOTIFICA. messaggi is a non-owning pointer, valid until
        // TearDown installs nullptr.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // fileLog builds its name from this same moment, so it matches the log file the engine
        // writes while the clock is frozen.
        testservizi::FERMA_OROLOGIO(QDateTime(QDate(2024, 9, 20), QTime(10, 0)));
        // Removes a log left by an earlier test, so log() returns only this test's lines.
        QFile::remove(fileLog());
        for (const char *tabella :
             {"TB_PRENOTAZIONI", "TB_ANAGRAFICA", "TB_ARTICOLO", "TB_MARCA", "TB_DOCUMENTI", "TB_MOVIMENTO",
              "TB_INVENTARI", "TB_VENDETTAGLIO", "SCUO_LISTALIBRI", "SCUO_CLASSE", "TB_IVA"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        // Drops a trigger a test may have created on the shared copy. IF EXISTS lets this pass
        // when there is none.
        esegui(s("DROP TRIGGER IF EXISTS GUASTO_PROVA"));
        // VAT code 4 is the one libro and articolo refer to, so it must exist after TB_IVA is
        // emptied.
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (4, 'Iva 4%', 4)"));
    }
    void TearDown() override
    {
        // The notifier is removed before the archive is released, so nothing notifies into the
        // recorder afterwards.
        IMPOSTA_NOTIFICA(nullptr);
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTAZIONI = ZUP_Setting();
        m_archivio.reset();
    }

    // The copy is reached by its connection name ARCHIVIO_DATI.
    db::Database &d() { return db::Database::byName(QStringLiteral("ARCHIVIO_DATI")); }
    void esegui(const QString &sql, const QVariantList &v = {}) { bound::exec(d(), sql, v); }
    QVariant valore(const QString &sql, const QVariantList &v = {}) { return bound::scalar(d(), sql, v); }
    QString fileLog() const { return NOME_FILE_LOG(s(".log"), QDateTime(QDate(2024, 9, 20), QTime(10, 0))); }
    QString log() const
    {
        QFile f(fileLog());
        // Read as Latin-1. An absent log gives an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    void alunno(int codice, const QString &codInterno, int pausa = 0)
    {
        // A null codInterno is bound as SQL NULL, not as an empty text.
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
                 "FLAG_PAUSA_ORDINI) "
                 "VALUES (?, 'C', ?, ?, ?, ?, ?)"),
               {codice, codInterno.isNull() ? QVariant() : QVariant(codInterno), s("Alunno %1").arg(codice),
                s("Cognome%1").arg(codice), s("Nome"), pausa});
    }
    void anagrafica(int codice, const char *tipo)
    {
        // Only code, type and name are set, for accounts other than pupils.
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (?, ?, ?)"),
               {codice, s(tipo), s("Conto %1").arg(codice)});
    }
    void libro(int codice, double qta = 0)
    {
        // Every title gets purchase price 12.5, VAT code 4 and MARCA 0, the same values articolo
        // puts into an in-memory record without writing it.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO_ACQ, COD_IVA, MARCA) "
                 "VALUES (?, ?, ?, 12.5, 4, 0)"),
               {codice, s("Libro %1").arg(codice), qta});
    }
    SCH_ARTICOLO articolo(int codice, double qta = 0)
    {
        SCH_ARTICOLO a;
        a.CODICE = codice;
        a.DESCRIZIONE = s("Libro %1").arg(codice);
        a.PREZZO_ACQ = 12.5;
        a.COD_IVA = 4;
        a.QTA = qta;
        return a;
    }
    void prenota(const Riga &r)
    {
        // Columns the Riga does not carry are written as fixed zeros.
        esegui(
            s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
              "QTA, "
              "QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, DATA_ORIDINATO, QTA_INORDINE, QTA_ARRIVATA, "
              "FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA, DATA_CONSEGNA) "
              "VALUES (?, ?, ?, 0, ?, ?, ?, 0, ?, 0, ?, ?, ?, 0, ?, 0, 0, 0, ?)"),
            {r.cliente, r.libro, r.rifLista, r.ditta, bound::day(r.data), r.qta, r.stato, r.codOrdine,
             r.dataOrdine.isValid() ? bound::day(r.dataOrdine) : QVariant(), r.inOrdine, r.pausa,
             r.consegna.isValid() ? bound::day(r.consegna) : QVariant()});
    }
    // A document header and its lines.
    void documento(int codice, int tipo, int anag, const QDate &data, int quadratura = 0, int ditta = 1)
    {
        // The document number is its code as text, and it is written with no lines. rigaDoc adds
        // those.
        provadoc::scriviDocumento(d(),
                                  {.tipo = tipo,
                                   .anagrafica = anag,
                                   .data = data,
                                   .numero = QString::number(codice),
                                   .ivaTrasporto = 0,
                                   .ivaIncasso = 0,
                                   .ditta = ditta,
                                   .quadratura = quadratura},
                                  {}, codice);
    }
    void rigaDoc(int doc, int art, const char *tipo, double qta, int stato = 0, int posizione = 1,
                 int flag01 = 0)
    {
        // flag01 is stored as a double.
        provadoc::aggiungiRiga(d(), doc,
                               {.qta = qta,
                                .codiceIva = 0,
                                .aliquota = 0,
                                .tipo = s(tipo),
                                .pezzo = QString(),
                                .articolo = art,
                                .descrizione = s("Libro %1").arg(art),
                                .stato = stato,
                                .posizione = posizione,
                                .flag01 = double(flag01)});
    }
    // Copies loaded into stock by a supplier's delivery note of an earlier day.
    void carico(int codiceDoc, int fornitore, int art, double qta)
    {
        // Dated earlier than the frozen clock's day.
        documento(codiceDoc, 3, fornitore, QDate(2024, 8, 1));
        rigaDoc(codiceDoc, art, "C", qta);
    }

    // "pupil=state" of a title's rows, by pupil.
    QString stati(int libro)
    {
        // Gives e.g. "5=0 7=2", ordered by pupil, or an empty string when the title has no
        // reservations.
        bound::Rows r(d(), s("SELECT CLIENTE, STATO FROM TB_PRENOTAZIONI WHERE LIBRO = ? ORDER BY CLIENTE"),
                      {libro});
        QStringList out;
        while (r.next())
            out << s("%1=%2").arg(r.integer(0)).arg(r.integer(1));
        return out.join(QLatin1Char(' '));
    }
    QVariant campo(int cliente, int libro, const char *colonna)
    {
        // The column name is placed into the SQL text, while pupil and title are bound.
        return valore(
            s("SELECT %1 FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ?").arg(QLatin1String(colonna)),
            {cliente, libro});
    }

    RecordingNotifier *messaggi = nullptr;
    std::unique_ptr<testdb::TestDatabase> m_archivio;
    QString m_dir;
};

} // namespace fixture

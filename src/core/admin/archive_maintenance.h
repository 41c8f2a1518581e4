#pragma once
// The repair and year-start tools of the archive: barcodes and short ISBNs, articles merged by
// barcode, unused publishers, categories folded into their subcategory, documents posted again,
// documents recovered from an old archive, the customers' yearly recomputation, orphan
// reservations, supplier orders, and the yearly resets. Repair tools commit one item at a time
// (an article's merge, a publisher, a category, a pupil, a document); each reset is one
// transaction. A database error stops a tool where it is, keeping what was committed.

#include "platform/db/database.h"

#include <QString>
#include <functional>

// The posting and the reservations' recomputations the tools call are services of the
// subsystems above core (SERVIZI(): contabilizzaComeNuovo, ricalcolaAnnullatoClienti,
// riallineaOrdiniFornitore). A tool whose service is missing says so and does nothing.

// The barcode and short ISBN of an article, as the barcode repair corrects them.
struct CodiciArticolo {
    QString CODBAR_UNITARIO;
    QString L_ISBN;
};
// Applies the repair rules to one article (categoria978: its category's CODICE_EAN is "978");
// true when a rule changed a value.
bool CORREGGI_CODICI_ARTICOLO(CodiciArticolo &codici, bool categoria978);

// The old archive the recovery reads, from the settings of the installation: ARCHIVIO_2000_TIPO
// 0 an SQLite file (ARCHIVIO_2000_FILE), 1 an ODBC source (ARCHIVIO_2000_ODBC, default
// "CONTABILITA_ODBC", with the source's user), 2 the MariaDB server reached directly; the
// database name of 1 and 2 in ARCHIVIO_2000_DATABASE (default "Archivio_2000"). Default 1.
db::ConnectionParams PARAMETRI_ARCHIVIO_2000();

class SistemazioneArchivi
{
  public:
    // Where a tool writes its progress: the label (1 or 2 of the tool) and its text.
    using Avanzamento = std::function<void(int etichetta, const QString &testo)>;

    static inline const QString NOME_DB_2000 = QStringLiteral("DB_2000");

    explicit SistemazioneArchivi(Avanzamento avanzamento = {});

    // Barcode and short ISBN repair; returns the articles written.
    int SISTEMA_CODICI_ARTICOLI();
    // Articles with the same barcode merged into the one whose description sorts last; returns
    // the articles removed.
    int UNISCI_ARTICOLI_DOPPI();
    // Publishers without articles removed with their supplier associations, then the
    // associations of suppliers that no longer exist; returns the publishers removed.
    int ELIMINA_MARCHE_NON_USATE();
    // Categories that repeat a subcategory linked to another category folded into that one;
    // returns the categories removed.
    int UNISCI_CATEGORIE();
    // Invoices, delivery notes and credit notes (types 1, 4, 5) without a card posted again;
    // returns the documents posted.
    int RICONTABILIZZA_DOCUMENTI();
    // Documents of the old archive (from the next free code on) missing here copied with their
    // account and lines; returns the documents copied.
    int RECUPERA_ARCHIVIO_2000();
    // Yearly recomputation of the customers; azzera clears their reservation data even while
    // reservations are left.
    void ELABORA_ANAGRAFICHE_ANNUE(bool azzera);
    // Reservations of pupils that no longer exist deleted; returns the pupils.
    int PULISCI_PRENOTAZIONI();
    // Supplier orders reconciled with the documents that followed them.
    void VERIFICA_ORDINI_FORNITORE();
    // Every adoption list deleted, after a question; false when answered No.
    bool AZZERA_ADOZIONI();
    // The yearly reset of documents, cards, reservations and stock, after a question.
    bool INIZIALIZZAZIONE_ANNUA();
    // The yearly deletion of the adoption lists, after a question.
    bool INIZIALIZZAZIONE_ADOZIONI();

  private:
    void mostra(int etichetta, const QString &testo) const;
    Avanzamento m_avanzamento;
};

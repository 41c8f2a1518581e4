#pragma once
// Book and article barcodes: EAN-13 check digit, ISBN check and conversions, internal
// barcodes, publisher EAN prefixes, article labels and the padding helpers of code builders.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db
{
class Query;
}

// EAN-13 check digit of the first 12 characters. Throws std::invalid_argument when the code
// is shorter than 12 characters or one of the first 12 is not a digit.
int CALCOLA_CIFRA_CONTROLLO_EAN(const QString &codice);

// Checks a book barcode typed or scanned by the user; the message says why it was refused.
bool VERIFICA_ISBN(const QString &codice, QString &messaggio);

// The short ISBN (nine body digits and the EAN-13 check digit) of a 978 ISBN-13; empty otherwise.
QString CONVERTI_ISBN13_IN_ISBN10(const QString &codice);
// The EAN-13 of an ISBN-10 or of its nine body digits; any other text unchanged.
QString CONVERTI_ISBN10_IN_EAN13(const QString &codice);

// Brand code in 7 digits, article code in 5, then the EAN-13 check digit (none in 1015).
QString GENERA_CODBAR_INTERNO(int marca, int articolo);

// Gives an internal barcode to every article that has none.
void ASSEGNA_CODBAR_MANCANTI();

// The publisher EAN prefix of a book's code: five digits after "978"/"977" for ISBN and ISSN,
// the whole code for any other kind.
QString PREFISSO_EAN_MARCA(const QString &codice, const QString &tipoCodice);
// The prefix of a book's code; mode 1 also stores it as the brand's CODICE_EAN, mode 0 only
// computes. A failed store is shown and the prefix still returned.
QString GENERA_EAN_MARCA(int modo, int marca, const QString &codice, const QString &tipoCodice);

QString RIEMPI_STRINGA_A_SINISTRA(const QString &testo, int larghezza, const QString &riempimento);
QString RIEMPI_NUMERO_A_SINISTRA(qint64 valore, int larghezza, const QString &riempimento);
// Everything after the first ".", trimmed; the whole text trimmed when there is no ".".
QString ESTRAI_TESTO_DOPO_PUNTO(const QString &testo);

// What one article label shows, as read from the database.
struct DatiEtichetta {
    QString RagSoc; // the current company
    QString DESCR_MARCA;
    QString DESRC_ARTICOLO;
    QString DESCR_SCATEG; // " " + subcategory, empty without one
    QString DESCR_COLORE; // " " + colour, empty without one
    QString DSESSO;
    QString TAGLIA; // " " + size, empty without one
    double PREZZO = 0.0;
    QString CODBAR_UNITARIO;
};

// The text of one article label: six lines.
struct Etichetta {
    QString Ditta;
    QString Descrizione;
    QString Dettagli;
    QString Taglia;
    QString Prezzo;
    QString CodiceBarre;

    QStringList righe() const { return {Ditta, Descrizione, Dettagli, Taglia, Prezzo, CodiceBarre}; }
};

Etichetta COMPONI_ETICHETTA(const DatiEtichetta &dati);

// An open target of article labels, one label per call: the labels file or the label printer.
class UscitaEtichette
{
  public:
    virtual ~UscitaEtichette() = default;
    virtual bool Scrivi(const Etichetta &etichetta) = 0;
    // Ends the output (the printer prints what it was given); false on failure.
    virtual bool Chiudi() = 0;
    QString Errore() const { return m_errore; }

  protected:
    QString m_errore;
};

inline const QString NOME_FILE_ETICHETTE = QStringLiteral("ETICHETTE.NUX");

// The labels file "ETICHETTE.NUX" in the folder of DB_Principale, emptied: six lines a label,
// code page 1252 with CRLF. Null after telling the user when it cannot be created.
std::unique_ptr<UscitaEtichette> APRI_FILE_ETICHETTE();
// The label printer, opened by SERVIZI().stampanteEtichette (the queue at the index held in
// STAMPANTE_ETICHETTE, else the default one). Null after telling the user when there is no
// printer.
std::unique_ptr<UscitaEtichette> APRI_STAMPANTE_ETICHETTE();

// Reads one article on the query and writes its label: false, writing nothing, when the
// article (or one of its lookup rows) is missing or the output fails.
bool STAMPA_ETICHETTA_ARTICOLO(db::Query &query, UscitaEtichette &uscita, int codiceArticolo);

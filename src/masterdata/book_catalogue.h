#pragma once
// The external book catalogue and the on-line book cards: the catalogue program asked through
// its registry mailbox, "Libri.html" parsed into TB_ARTICOLO and its lookup tables, and the
// publishers' ISBN prefixes.

#include "core/records/records.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The catalogue program's mailbox (no installation suffix): STATO_RICERCA, COD_ARTICOLO,
// COD_VESPRA, all strings.
inline const QString CHIAVE_COMUNICA_VESPRA = QStringLiteral("\\Software\\ZUP\\VESPRA\\COMUNICA");

// Settings of the catalogue look-ups (value names under GENERALE, shared by every installation):
// the wait for the row the catalogue program writes, and the archive that installation 1041
// passes to it.
inline const QString REG_ATTESA_VESPRA_MS = QStringLiteral("*ATTESA_VESPRA_MS");
inline const QString REG_ARCHIVIO_VESPRA_1041 = QStringLiteral("*ARCHIVIO_VESPRA_1041");
constexpr int ATTESA_VESPRA_PREDEFINITA_MS = 30000;
constexpr int INTERVALLO_ATTESA_VESPRA_MS = 300;
int ATTESA_VESPRA_MS();
QString ARCHIVIO_VESPRA();

// The file of PRG_VESPRA (as named, without ".exe", ignoring case); empty when missing.
QString PROGRAMMA_VESPRA();

// Asks the catalogue program for the record's barcode and ISBN. True when it found the title;
// the record's CODICE, L_CODVESP and L_ISBN are then filled from its answer.
bool CERCA_LIBRO_CATALOGO_ESTERNO(SCH_ARTICOLO &articolo);

// Asks for the on-line card of the record's barcode (beginning "978") and inserts or updates
// the title from "Libri.html". colonne restricts the update of an existing title (empty: all).
bool IMPORTA_LIBRO_DA_WEB(SCH_ARTICOLO &articolo, const QString &colonne = QString());

// True when a card of this barcode came without a title since the program started: the
// unattended completion of book cards does not ask for it again until the next start.
bool SCHEDA_SENZA_TITOLO(const QString &codiceBarre);

// The values of a book card, as read from "Libri.html": by label without " :" ("ISBN", "TITOLO",
// ...), only the labels present; page count and price already read as numbers.
struct SCHEDA_LIBRO_WEB {
    QMap<QString, QString> valori;
    bool haPagine = false;
    int PAGINE = 0;
    double PREZZO = 0;  // with the label "PREZZO DI COPERTINA"; 0 when empty or not a number
    QStringList avvisi; // values that were not numbers
    bool ha(const QString &etichetta) const { return valori.contains(etichetta); }
    QString valore(const QString &etichetta) const { return valori.value(etichetta); }
};
// Reads the card's labelled lines (UTF-8, or Windows-1252 when not valid UTF-8).
SCHEDA_LIBRO_WEB LEGGI_SCHEDA_LIBRO(const QByteArray &contenuto);
// The largest card page read; a larger one is refused unread.
constexpr qint64 MAX_BYTE_SCHEDA_LIBRO = 10LL * 1024 * 1024;

// The publisher whose ISBN prefix matches the barcode ("978" books only); 0 when none.
int CERCA_MARCA_DA_ISBN(const QString &codiceBarre);

// Derives the publisher's prefix from its books' barcodes and stores it; risultato is
// "<first two>-<prefix>", empty when none could be derived.
void CALCOLA_CODICE_EAN_MARCA(int marca, QString &risultato);

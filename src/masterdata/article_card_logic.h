#pragma once
// The article card's logic: the row of TB_ARTICOLO it edits, the book rules (barcode, ISBN,
// publisher from the ISBN, author and subject proposals), the installation variants, the save
// with its duplicate-key retry and the publisher's prefix learnt, the stock recomputed on
// opening.

#include "core/records/records.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// Code of the article whose insertion was last saved in the card; the caller clears it.
extern int COD_ARTICOLO_INSERITO;
// Set by the document editor before it opens a new card; cleared when "Salva" acts.
extern bool CHIUDI_DOPO_SALVA;

// The installation variants of the card, one row a code (ZUPCOD).
struct VARIANTI_SCHEDA_ARTICOLO {
    bool QTA_MODIFICABILE = false; // the QTA edit is shown, the computed stock hidden
    bool AGGIORNA_WEB = false;     // "Aggiorna WEB" shown and the page "Sistema WEB" kept
    bool NASCONDI_TOOLBAR = false; // 1003
    bool CODBAR_SEI_CIFRE = false; // 1094: a generated barcode is CODICE in 6 digits
    bool COPIA_PREZZO_ACQ = true;  // the sale price fills an empty purchase price (not 1001)
};
VARIANTI_SCHEDA_ARTICOLO VARIANTI_SCHEDA(int zupcod);

// Columns of TB_ARTICOLO that the card edits and writes.
const QStringList &COLONNE_SCHEDA_ARTICOLO();

// The row of an article (every column of TB_ARTICOLO, by upper-case name); empty when missing.
QVariantMap CARICA_RIGA_ARTICOLO(int codice);
// The defaults of a new article, on a copy of base (empty for a blank card): a fresh CODICE,
// the VAT flags, VAT code and currency of the settings, no publisher or subcategory.
QVariantMap NUOVA_RIGA_ARTICOLO(const QVariantMap &base = {});

// The look-ups of the card: code and shown text, in the card's order.
struct VOCE_ELENCO {
    int codice = 0;
    QString testo;
};
enum class ElencoArticolo { Categoria, Sottocategoria, Marca, Collana, Volume, Valuta, Iva };
// filtro: the category of the subcategory list.
QList<VOCE_ELENCO> VOCI_ELENCO(ElencoArticolo elenco, int filtro = 0);
// The captions and codes of a category: TIT_SOTTOCATEG, TIT_LINEA, CODICE_EAN, RIFERI_EAN.
QVariantMap RIGA_CATEGORIA(int categoria);
// The publisher's logo file in the folder LINK_FOTO; empty when it does not exist.
QString FILE_LOGO_MARCA(int marca);
QString SIMBOLO_VALUTA(int valuta);

// The stock of the article a card opens, recomputed by the reservation engine's services
// (without a count date); while none is installed the stored stock stands.
double AGGIORNA_GIACENZA_APERTURA(SCH_ARTICOLO &articolo);

// The barcode as stored: without "-", with the EAN-13 check digit after 12 digits.
QString NORMALIZZA_CODICE_BARRE(const QString &testo);
// Duplicate check: kind 1 internal code, kind 2 barcode; true when another row has it.
bool CONTROLLA_CODICE_ESISTENTE(int tipo, const QString &testo);
// Why a barcode shaped as a book's or an EAN-13 (13 digits, or beginning with "978") is not a
// valid one (its check digit, its length): such a code is no ISBN, and the class card refuses it.
// Empty for a valid code and for any other code (an internal code of its own shape).
QString AVVISO_CODICE_BARRE(const QString &codice);
// A valid "978" barcode gives the short ISBN and the publisher (0 when no prefix matches); false
// for any other barcode, and for a "978" code AVVISO_CODICE_BARRE refuses.
bool LIBRO_DA_CODICE_BARRE(const QString &codiceBarre, QString &isbn, int &marca);
// A 9 or 10 character ISBN with no barcode: the short ISBN completed, and the barcode.
bool CODICE_BARRE_DA_ISBN(QString &isbn, QString &codiceBarre);
// The author most often recorded for the title; empty when none.
QString AUTORE_PIU_FREQUENTE(const QString &descrizione);
// The subcategory (and its category) most used in the series; false when none.
bool SOTTOCATEGORIA_DA_COLLANA(int collana, int &sottocategoria, int &categoria);
// The publisher's distributor for the current company: two lines, empty when none.
QStringList RIGHE_DISTRIBUTORE(int marca);
// The supplier of the publisher in any company (RAGSOC), empty when none.
QString FORNITORE_DELLA_MARCA(int marca);
// The barcode that "Genera Codice a Barre" gives.
QString GENERA_CODICE_BARRE_ARTICOLO(int marca, int codice);

// The outcome of a save.
enum class EsitoSalvataggio { Salvato, Scartato, Rifiutato, Ricaricare };
// Writes the card's row in one transaction: inserted (a duplicate key takes a fresh CODICE and
// retries) or updated by CODICE. An update writes only the fields that differ from `letta` (the
// row as the card read it), where the row still holds them; the stock by the difference, as
// other workstations change it too. Without internal code and description nothing is written
// (Scartato). On a database error or a value that does not fit its column nothing is written
// and errore holds the reason (Rifiutato); a row changed or deleted by another workstation since
// it was read: nothing written, errore holds the message, the card reads the row again
// (Ricaricare).
EsitoSalvataggio SALVA_RIGA_ARTICOLO(QVariantMap &riga, bool inserimento, QString &errore,
                                     const QVariantMap &letta = {});
// Deletes the article's row; false with the reason when the database refuses or the row is no
// longer there (deleted by another workstation: the conflict message).
bool ELIMINA_RIGA_ARTICOLO(int codice, QString &errore);
// Stores the photo link of an article.
void SALVA_LINK_FOTO(int codice, const QString &link);

// "Ultimo prezzo di acquisto ..." of the page "&Altre informazioni": empty date when never loaded.
struct ULTIMO_ACQUISTO {
    QString data; // stored form
    double prezzo = 0;
};
ULTIMO_ACQUISTO ULTIMO_PREZZO_ACQUISTO(int codice);

// A row of the inventory grid of the page "&Altre informazioni".
struct RIGA_INVENTARIO {
    QString DATA_INVENTARIO;
    double QTA_PRESENTE = 0;
    int COD_DITTA = 0;
};
QList<RIGA_INVENTARIO> INVENTARI_ARTICOLO(int codice);
// Adds a stock count typed in the grid: the date as typed (dd/mm/yyyy, stored yyyymmdd).
bool AGGIUNGI_INVENTARIO(int codice, const QString &data, double qta, double prezzoVendita,
                         double prezzoAcquisto, QString &errore);
// A stock count has no key: a grid row stands for one row of the article with its date, quantity
// and company as read, and only one of identical rows is changed or deleted. False with the
// reason when the row is gone or the database refuses.
bool MODIFICA_INVENTARIO(int codice, const RIGA_INVENTARIO &letta, const QString &data, double qta,
                         QString &errore);
bool ELIMINA_INVENTARIO(int codice, const RIGA_INVENTARIO &letta, QString &errore);

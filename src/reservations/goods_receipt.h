#pragma once
// Goods receipt by barcode: a supplier's parcel received copy by copy. Each scanned EAN is
// matched to the newest open order line of its title and handed to the ordered reservations of
// that title in order of precedence; the scans only mark (FLAG_01) and list. The save writes one
// supplier receipt (type 3) per order touched, raises the stock, gives the arrived copies again
// and closes the orders' lines.

#include "core/records/records.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace db
{
class Database;
}

// One reservation served in the run.
struct RIGA_EVASIONE {
    int LIBRO = 0;
    QDate DATA_PRENOT;
    QString CLIENTE_TESTO; // "(<serving number>) " when there is one, surname and name
    QString LIBRO_TESTO;   // "[<ISBN>]<title>"
    double QCO = 0;        // copies still to deliver to the pupil
    double QAR = 0;        // the copies of the scan
    int ORDINE = 0;
    QString ORDINE_TESTO; // "Ordine n°<number> del <date>"
    int CLIENTE = 0;
    int FORNITORE = 0;
    QString DISTRIBUTORE;
    double QOR = 0; // copies of the title on open supplier orders
    bool operator==(const RIGA_EVASIONE &) const = default;
};

// One title of the run, kept on the order it was first matched with.
struct RIEPILOGO_TITOLO_EVASIONE {
    int LIBRO = 0;
    QString LIBRO_TESTO;
    double QAR = 0;
    double QOR = 0;
    int ORDINE = 0;
    QString DISTRIBUTORE;
    bool operator==(const RIEPILOGO_TITOLO_EVASIONE &) const = default;
};

// One order of the run.
struct RIEPILOGO_ORDINE_EVASIONE {
    int ORDINE = 0;
    QString ORDINE_TESTO;
    QString DISTRIBUTORE;
    double QAR = 0;
    double QOR = 0; // the order's remaining quantity
    int FORNITORE = 0;
    bool operator==(const RIEPILOGO_ORDINE_EVASIONE &) const = default;
};

// A new supplier receipt (type 3) of today with number "F001" + its code in 8 digits; returns
// its code.
int INSERISCI_RICEVUTA_FORNITORE(db::Database &db, int fornitore, const QDate &data, int ordine,
                                 const QString &causale = QString());

// The description of a receipt line: title, volume (" Vol. Unico" for 99) and " ," + author.
QString DESCRIZIONE_RIGA_CARICO(const SCH_ARTICOLO &articolo);

class EvasioneOrdini
{
  public:
    explicit EvasioneOrdini(db::Database &db) : m_db(db) {}

    enum class Esito { NienteDaCercare, NonInOrdine, Elaborata };
    // One scan: copies of the EAN. The served reservations get their mark at once (one
    // transaction). "Articolo non presente in ordine." is the caller's to show for NonInOrdine.
    Esito scansione(const QString &ean, double copie);

    const QVector<RIGA_EVASIONE> &elenco() const { return m_elenco; }
    const QVector<RIEPILOGO_TITOLO_EVASIONE> &titoli() const { return m_titoli; }
    const QVector<RIEPILOGO_ORDINE_EVASIONE> &ordini() const { return m_ordini; }

    // "Salva carico": one receipt per order (header, lines, stock and, with chiudiOrdini, every
    // line of the order closed) in one transaction; then each title's arrived copies given again
    // in a transaction of its own. Returns the receipts written. An order stored leaves titoli()
    // and ordini() at once: after a failure half-way (thrown) they hold only the orders not
    // stored, so that saving again never loads an order twice.
    int salvaCarico(bool chiudiOrdini);

    // "Annulla": clears the receipt marks of every reservation and order line.
    static void annulla(db::Database &db);

  private:
    double aggiornaRiepilogoTitoli(const RIEPILOGO_TITOLO_EVASIONE &nuovo, double copie);
    void aggiornaRiepilogoOrdini(const RIEPILOGO_ORDINE_EVASIONE &nuovo, double copie);

    db::Database &m_db;
    QVector<RIGA_EVASIONE> m_elenco;
    QVector<RIEPILOGO_TITOLO_EVASIONE> m_titoli;
    QVector<RIEPILOGO_ORDINE_EVASIONE> m_ordini;
};

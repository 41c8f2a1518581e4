/*
 * Computes a return of free copies to a supplier and writes it as a numbered DDT marked RESA.
 * CALCOLA_RESA recomputes the stock of each title whose publisher is associated with the supplier.
 * It lists the titles that have copies beyond those awaiting collection. SALVA_RESA writes those
 * rows as one document, rechecking each title under a LavoroTitolo before its line and recomputing
 * its stock after it.
 */
#include "reservations/auto_return.h"

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_articles.h"
#include "documents/model.h"
#include "reservations/engine.h"
#include "reservations/title_work.h"

namespace
{

// The title's stock recomputed from the movements and stored, free copies given to waiting pupils.
double ricalcola(db::Database &db, int libro)
{
    SCH_ARTICOLO a;
    CARICA_ARTICOLO_DA_DATABASE(libro, false, a);
    a.CODICE = libro;
    // The stored stock is read from TB_ARTICOLO now, so a value from an earlier list is never
    // used.
    const double memorizzata =
        bound::scalar(db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble();
    return AGGIORNA_GIACENZA_ARTICOLO(db, a, QString(), memorizzata);
}

} // namespace

QVector<RIGA_RESA> CALCOLA_RESA(db::Database &db, int fornitore)
{
    struct Titolo {
        RIGA_RESA riga;
        double qta;
    };
    // All titles are read into memory first, so the query is finished before any stock is
    // recomputed and stored.
    QVector<Titolo> titoli;
    {
        // No COD_DITTA filter is applied, so an association from any company counts.
        bound::Rows r(db,
                      QStringLiteral("SELECT CODICE, DESCRIZIONE, LINEA, QTA, PREZZO FROM TB_ARTICOLO WHERE "
                                     "EXISTS (SELECT 1 FROM SCUO_ASSOCIA WHERE SCUO_ASSOCIA.COD_MARCA = "
                                     "TB_ARTICOLO.MARCA AND SCUO_ASSOCIA.COD_FORNITORE = ?) "
                                     "ORDER BY MARCA, DESCRIZIONE, CODICE"),
                      {fornitore});
        while (r.next()) {
            Titolo t;
            t.riga.LIBRO = r.integer(0);
            t.riga.DESCRIZIONE = r.text(1);
            t.riga.LINEA = r.text(2);
            t.qta = r.number(3);
            t.riga.PREZZO = r.number(4);
            titoli << t;
        }
    }
    QVector<RIGA_RESA> righe;
    for (Titolo &t : titoli) {
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(t.riga.LIBRO, false, a);
        a.CODICE = t.riga.LIBRO;
        const double giacenza = AGGIORNA_GIACENZA_ARTICOLO(db, a, QString(), t.qta);
        // Example: stock 8 with 5 to collect lists 3. Stock 5 with 5 or 6 to collect lists
        // nothing.
        const double libere = giacenza - CALCOLA_QTA_DA_RITIRARE(db, t.riga.LIBRO);
        if (libere > 0) {
            t.riga.QTA = libere;
            righe << t.riga;
        }
    }
    return righe;
}

int SALVA_RESA(db::Database &db, int fornitore, const QVector<RIGA_RESA> &righe)
{
    // With no rows, no document is written and 0 is returned.
    if (righe.isEmpty())
        return 0;
    const QDate oggi = OGGI_PRENOTAZIONI();
    // Code of the written header. A deadlock retry writes a new header and overwrites this value.
    int codice = 0;
    db::retryOnDeadlock(db, [&] {
        SCRIVI_DOCUMENTO_NUMERATO(
            {documenti::tipo::DDT, QStringLiteral("F"), QString(), true, false}, [&](int numero) {
                documenti::TestataDocumento t;
                t.COD_TIPO = documenti::tipo::DDT;
                t.COD_ANAG = fornitore;
                t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
                t.MOVIM_DATA = oggi;
                t.MOVIM_NUM = QString::number(numero);
                t.RESA = true;
                codice = documenti::inserisciTestata(db, t);
                for (const RIGA_RESA &r : righe) {
                    // The list was computed earlier: a copy given to a pupil since (by another
                    // workstation) is no longer free, and the return is refused whole.
                    LavoroTitolo titolo(db, r.LIBRO);
                    // The check uses the stock recomputed now, not the list's value: a row of 3
                    // fails when the fresh stock is 7 with 5 to collect (only 2 free).
                    if (r.QTA > ricalcola(db, r.LIBRO) - CALCOLA_QTA_DA_RITIRARE(db, r.LIBRO))
                        throw db::DbError::conflict();
                    documenti::RigaDocumento riga;
                    riga.PEZZO = QStringLiteral("Pz.");
                    riga.COD_DOCUMENTO = codice;
                    riga.COD_ARTICOLO = r.LIBRO;
                    riga.DESCRIZIONE = r.DESCRIZIONE + QStringLiteral(", ") + r.LINEA + QLatin1Char(' ');
                    riga.PREZZO = r.PREZZO;
                    riga.COD_MONETA = 1;
                    riga.IVA = 4;
                    riga.QTA = r.QTA;
                    riga.TIPO = QStringLiteral("S");
                    documenti::inserisciRiga(db, riga);
                    // The stored stock follows the copies gone out at once: a booking saved
                    // before the next recompute would otherwise hold a copy returned.
                    ricalcola(db, r.LIBRO);
                    // Each title's work object is committed after its line is written and its
                    // stock recomputed.
                    titolo.commit();
                }
            });
    });
    // The header's code, or 0 when the list was empty.
    return codice;
}

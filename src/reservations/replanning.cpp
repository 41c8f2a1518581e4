/*
 * Keeps the reservation rows of TB_PRENOTAZIONI in step with the stock and with supplier order
 * lines (TB_MOVIMENTO rows of type 'O' in documents of type 10 from suppliers). The copies on open
 * order lines are spread over a title's waiting rows in serving order, marking each row with the
 * order, the copies given and what it still lacks. When the stock or the orders fall short, the
 * newest arrived or ordered rows are put back to waiting. Per-title changes mostly run inside
 * suTitolo and are committed through LavoroTitolo, while SMISTA_ORDINI_PRENOTAZIONI handles titles
 * in row-locked blocks of 50 with their reads batched. Warnings for rows given more than they
 * booked are counted during the work and shown only after it.
 */
#include "reservations/replanning.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_lookups.h"
#include "core/records/stock_totals.h"
#include "platform/db/blocks.h"
#include "reservations/title_work.h"

#include <QSet>

using bound::Rows;

namespace
{

// Text of the warning that avvisa shows once for each row given more copies than its QTA.
const QString kAttenzione = QStringLiteral("ATTENZIONE");

// A waiting row given copies of an order: the copies, and what else it gets.
struct Assegnata {
    int cliente;
    // Copies given to the row, written to QTA_ARRIVATA.
    double data;
    bool conInOrdine; // QTA_INORDINE set
    // Value written to QTA_INORDINE when conInOrdine is set.
    double inOrdine;
    bool ordinata; // STATO 1
};

// The rows of one title given copies, in the walk's order: one statement for the title, or one a
// row when a pupil's row comes twice (each write then sees what the one before left).
void scriviAssegnate(db::Database &db, int libro, const RIGHE_ORDINE_LIBRO &ordini,
                     const QList<Assegnata> &assegnate)
{
    // An empty list sends no statement.
    if (assegnate.isEmpty())
        return;
    // Every row gets the same order date and COD_DOCUMENTO, those of the last order line read by
    // the LEGGI_RIGHE_ORDINE_LIBRO routines.
    const QVariant giorno = bound::day(ordini.MOVIM_DATA);
    QSet<int> clienti;
    for (const Assegnata &a : assegnate)
        clienti.insert(a.cliente);
    // A repeated CLIENTE would break the single statement: CASE CLIENTE takes the first matching
    // WHEN, so both rows of that pupil would get the first entry's values.
    if (clienti.size() < assegnate.size()) {
        for (const Assegnata &a : assegnate) {
            QString stato;
            // Placeholders are bound in statement order: date, order, copies, then QTA_INORDINE
            // when present, then the pupil and the title.
            QVariantList valori{giorno, ordini.COD_DOCUMENTO, a.data};
            if (a.conInOrdine) {
                stato = a.ordinata ? QStringLiteral(", QTA_INORDINE = ?, STATO = 1")
                                   : QStringLiteral(", QTA_INORDINE = ?");
                valori << a.inOrdine;
            }
            valori << a.cliente << libro;
            bound::exec(
                db,
                QStringLiteral(
                    "UPDATE TB_PRENOTAZIONI SET DATA_ORIDINATO = ?, COD_ORDINE = ?, QTA_ARRIVATA = ?") +
                    stato + QStringLiteral(" WHERE CLIENTE = ? AND LIBRO = ? AND STATO = 0"),
                valori);
        }
        return;
    }
    // Builds one CASE branch per row for the copies, and branches for QTA_INORDINE and STATO only
    // for the rows that set them; the ELSE keeps the other rows' current values.
    QStringList arrivate, inOrdine, stati, segni;
    QVariantList vArrivate, vInOrdine, vStati, vClienti;
    for (const Assegnata &a : assegnate) {
        arrivate << QStringLiteral("WHEN ? THEN ?");
        vArrivate << a.cliente << a.data;
        if (a.conInOrdine) {
            inOrdine << QStringLiteral("WHEN ? THEN ?");
            vInOrdine << a.cliente << a.inOrdine;
        }
        if (a.ordinata) {
            stati << QStringLiteral("WHEN ? THEN 1");
            vStati << a.cliente;
        }
        segni << QStringLiteral("?");
        vClienti << a.cliente;
    }
    QString sql =
        QStringLiteral("UPDATE TB_PRENOTAZIONI SET DATA_ORIDINATO = ?, COD_ORDINE = ?, QTA_ARRIVATA = "
                       "CASE CLIENTE ") +
        arrivate.join(QLatin1Char(' ')) + QStringLiteral(" END");
    // Values are appended in the same order as the placeholders in sql: date and order, the copy
    // pairs, the QTA_INORDINE pairs, the STATO pupils, then the title and the IN list.
    QVariantList valori{giorno, ordini.COD_DOCUMENTO};
    valori << vArrivate;
    // Each value is chosen by CLIENTE, which the statement does not assign (the server assigns
    // the columns in order, each seeing the ones before).
    if (!inOrdine.isEmpty()) {
        sql += QStringLiteral(", QTA_INORDINE = CASE CLIENTE ") + inOrdine.join(QLatin1Char(' ')) +
               QStringLiteral(" ELSE QTA_INORDINE END");
        valori << vInOrdine;
    }
    if (!stati.isEmpty()) {
        sql += QStringLiteral(", STATO = CASE CLIENTE ") + stati.join(QLatin1Char(' ')) +
               QStringLiteral(" ELSE STATO END");
        valori << vStati;
    }
    // The IN list limits the update to the pupils given copies, each of which has a WHEN in the
    // QTA_ARRIVATA CASE, so that CASE needs no ELSE.
    sql += QStringLiteral(" WHERE LIBRO = ? AND STATO = 0 AND CLIENTE IN (") +
           segni.join(QStringLiteral(", ")) + QLatin1Char(')');
    valori << libro << vClienti;
    bound::exec(db, sql, valori);
}

// Spreads the order over the waiting rows; counts the rows that needed the warning.
double assegnaOrdine(db::Database &db, int libro, const RIGHE_ORDINE_LIBRO &ordini, double residuo,
                     int &avvisi)
{
    // Reads the waiting rows not yet tied to an order, not paused and with a positive quantity,
    // served by COD_INTERNO, then booking date, then pupil.
    QVariantList v{libro};
    const QString ditta = filtroDitta(v);
    Rows r(
        db,
        QStringLiteral(
            "SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.QTA, TB_PRENOTAZIONI.QTA_INORDINE "
            "FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
            "WHERE TB_PRENOTAZIONI.LIBRO = ? AND TB_PRENOTAZIONI.DATA_ORIDINATO IS NULL AND "
            "TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI = 0 AND TB_PRENOTAZIONI.STATO = 0 AND TB_PRENOTAZIONI.QTA > 0 "
            "AND TB_PRENOTAZIONI.COD_ORDINE = 0") +
            ditta +
            QStringLiteral(
                " ORDER BY TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE"),
        v);
    QList<Assegnata> assegnate;
    bool avanti = true;
    // Example: 5 copies and rows each needing 2: the first two take 2 each and the walk goes on,
    // the third takes the last 1 and the walk stops with nothing left.
    while (avanti && r.next()) {
        const int cliente = r.integer(0);
        const double qta = r.number(1);
        // What the row still lacks: its quantity less QTA_INORDINE.
        const double bisogno = qta - r.number(2);
        double data = 0;
        if (residuo <= 0) {
            break;
        } else if (residuo == bisogno) {
            data = bisogno;
            residuo = 0;
            avanti = false;
        } else if (residuo > bisogno) {
            data = bisogno;
            residuo -= bisogno;
        } else {
            // Fewer copies left than the row needs: it takes them all and the walk stops.
            data = residuo;
            residuo = 0;
            avanti = false;
        }
        // A row whose need is zero or negative gets no entry.
        if (data <= 0)
            continue;
        // A row given its whole quantity is marked ordered (STATO 1).
        if (qta == data) {
            assegnate.push_back({cliente, data, true, residuo, true});
        } else if (qta > data) {
            assegnate.push_back({cliente, data, true, bisogno - data, false});
        } else {
            assegnate.push_back({cliente, data, false, 0, false});
            ++avvisi;
        }
    }
    // Writes happen once the walk ends; the returned residuo is what no row took.
    scriviAssegnate(db, libro, ordini, assegnate);
    return residuo;
}

void avvisa(int avvisi)
{
    // One warning dialog per counted row, with the same text each time.
    for (int i = 0; i < avvisi; ++i)
        NOTIFICA().warning(kAttenzione);
}

} // namespace

// Works out the title's free copies as stock less delivered less still to collect. Example: stock
// 3, delivered 0 and 5 to collect gives -2, so the two newest arrived rows go back to waiting and
// 2 is returned. The result is never negative, so the value alone does not tell free copies from a
// shortage.
double CORREGGI_PRENOTAZIONI_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo)
{
    return suTitolo(db, articolo.CODICE, [&](LavoroTitolo &lavoro) -> double {
        bool trovato = false;
        QString nessunaData;
        QString dataPrenotazione;
        double saldo = CALCOLA_GIACENZA(articolo, QStringLiteral("%"), QString(), trovato);
        saldo -= CALCOLA_QTA_CONSEGNATA(db, articolo.CODICE, dataPrenotazione, nessunaData);
        saldo -= CALCOLA_QTA_DA_RITIRARE(db, articolo.CODICE);
        if (saldo >= 0) {
            lavoro.commit();
            return saldo;
        }
        RIMETTI_IN_ATTESA_ARRIVATE(db, articolo.CODICE, std::abs(saldo));
        lavoro.commit();
        return std::abs(saldo);
    });
}

void RIMETTI_IN_ATTESA_ARRIVATE(db::Database &db, int libro, double mancanti)
{
    // Single-title form of the routine below.
    RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(db, {{libro, mancanti}});
}

void RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(db::Database &db, const QHash<int, double> &mancanti)
{
    // An empty map sends no query, which would otherwise have an empty IN list.
    if (mancanti.isEmpty())
        return;
    QVariantList v;
    QStringList segni;
    // One placeholder per title; the hash's order does not matter inside IN.
    for (auto it = mancanti.cbegin(); it != mancanti.cend(); ++it) {
        segni << QStringLiteral("?");
        v << it.key();
    }
    const QString ditta = filtroDitta(v);
    Rows r(db,
           QStringLiteral(
               "SELECT TB_PRENOTAZIONI.LIBRO, TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI INNER JOIN "
               "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE "
               "TB_PRENOTAZIONI.LIBRO IN (") +
               segni.join(QStringLiteral(", ")) + QStringLiteral(") AND TB_PRENOTAZIONI.STATO = 2") + ditta +
               QStringLiteral(" ORDER BY TB_PRENOTAZIONI.LIBRO, TB_PRENOTAZIONI.DATA_PRENOT DESC, "
                              "TB_ANAGRAFICA.COD_INTERNO DESC, TB_PRENOTAZIONI.CLIENTE DESC"),
           v);
    // Each title's newest rows, one a missing copy.
    QVariantList indietro;
    // Rows come grouped by title, newest booking first, so each title's counter restarts when
    // LIBRO changes.
    int libro = 0;
    int cambiate = 0;
    while (r.next()) {
        if (r.integer(0) != libro) {
            libro = r.integer(0);
            cambiate = 0;
        }
        // Each row counts as one missing copy whatever its quantity; a shortage of 1.5 takes two
        // rows.
        if (cambiate < mancanti.value(libro)) {
            indietro << libro << r.integer(1);
            ++cambiate;
        }
    }
    // indietro holds LIBRO, CLIENTE pairs in the order of the key list given to PER_RIGHE; each
    // reset row also loses its order and order date.
    PER_RIGHE(db,
              QStringLiteral(
                  "UPDATE TB_PRENOTAZIONI SET STATO = 0, COD_ORDINE = 0, DATA_ORIDINATO = NULL WHERE %1"),
              {QStringLiteral("LIBRO"), QStringLiteral("CLIENTE")}, indietro);
}

// Compares the copies on open supplier order lines (STATO 0) with the quantity attributed to
// ordered reservations; when the lines cover it, nothing changes and 0 is returned.
double RIALLINEA_PRENOTAZIONI_ORDINATE(db::Database &db, int libro)
{
    return suTitolo(db, libro, [&](LavoroTitolo &lavoro) -> double {
        QVariantList v{libro};
        const QString dittaDocumenti = filtroDitta(v, QStringLiteral("TB_DOCUMENTI"));
        const double righe =
            bound::scalar(
                db,
                QStringLiteral(
                    "SELECT SUM(TB_MOVIMENTO.QTA) FROM TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON "
                    "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO INNER JOIN TB_ANAGRAFICA ON "
                    "TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG WHERE TB_MOVIMENTO.COD_ARTICOLO = ? "
                    "AND TB_MOVIMENTO.TIPO = 'O' AND TB_MOVIMENTO.STATO = 0 AND TB_DOCUMENTI.COD_TIPO = 10 "
                    "AND TB_ANAGRAFICA.COD_TIPO = 'F'") +
                    dittaDocumenti,
                v)
                .toDouble();
        ELENCO_ALUNNI elenco;
        const double prenotate = CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, libro, elenco);
        if (righe >= prenotate) {
            lavoro.commit();
            return 0;
        }
        // Example: open lines for 10 copies and 12 attributed gives an excess of 2, so the two
        // newest ordered rows go back to waiting and 2 is returned.
        const double eccesso = prenotate - righe;
        QVariantList w{libro};
        const QString ditta = filtroDitta(w);
        Rows r(
            db,
            QStringLiteral(
                "SELECT TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON "
                "TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.LIBRO = ? AND "
                "TB_PRENOTAZIONI.STATO = 1") +
                ditta +
                QStringLiteral(" ORDER BY TB_PRENOTAZIONI.DATA_PRENOT DESC, TB_ANAGRAFICA.COD_INTERNO DESC, "
                               "TB_PRENOTAZIONI.CLIENTE DESC"),
            w);
        int fatte = 0;
        // Each row counts as one copy whatever its quantity; the walk also ends when no ordered
        // rows are left, and the full excess is still returned.
        while (fatte < eccesso && r.next()) {
            const QString sql =
                QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0, COD_ORDINE = 0, DATA_ORIDINATO = NULL "
                               "WHERE LIBRO = ? AND CLIENTE = ?");
            // A failing update is logged with its keys and still counted, so the walk goes on to
            // the next row.
            try {
                bound::exec(db, sql, {libro, r.integer(0)});
            } catch (const db::DbError &e) {
                SCRIVI_LOG_RIGHE({sql,
                                  QStringLiteral("LIBRO = %1, CLIENTE = %2").arg(libro).arg(r.integer(0)),
                                  e.message()});
            }
            ++fatte;
        }
        lavoro.commit();
        return eccesso;
    });
}

// Moves an arrived copy: the giver's arrived row (STATO 2) goes back to waiting, and the
// receiver's waiting or ordered row becomes arrived with the giver's order code and order date.
// Both rows are read before either update, so the order data come from the giver's row as it was.
int RIASSEGNA_COPIA_ARRIVATA(db::Database &db, int ricevente, int cedente, int libro)
{
    return suTitolo(db, libro, [&](LavoroTitolo &lavoro) -> int {
        Rows da(db,
                QStringLiteral(
                    "SELECT COD_ORDINE, DATA_ORIDINATO FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ? "
                    "AND STATO = 2"),
                {cedente, libro});
        Rows a(db,
               QStringLiteral(
                   "SELECT CLIENTE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ? AND STATO < 2"),
               {ricevente, libro});
        // When either row is missing nothing changes, yet the work is still committed and 1
        // returned.
        if (da.next() && a.next()) {
            const int ordine = da.integer(0);
            // A null order date stays null on the receiver.
            const QVariant dataOrdine = da.isNull(1) ? QVariant() : bound::day(da.date(1));
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0, COD_ORDINE = 0, DATA_ORIDINATO = NULL "
                               "WHERE CLIENTE = ? AND LIBRO = ? AND STATO = 2"),
                {cedente, libro});
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 2, COD_ORDINE = ?, DATA_ORIDINATO = ? "
                               "WHERE CLIENTE = ? AND LIBRO = ? AND STATO < 2"),
                {ordine, dataOrdine, ricevente, libro});
        }
        lavoro.commit();
        return 1;
    });
}

// Sums the title's supplier order lines except those in STATO 11, the state
// QUADRA_ORDINI_FORNITORE sets on lines it closes.
RIGHE_ORDINE_LIBRO LEGGI_RIGHE_ORDINE_LIBRO(db::Database &db, int libro)
{
    RIGHE_ORDINE_LIBRO o;
    Rows r(
        db,
        QStringLiteral(
            "SELECT TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.QTA FROM TB_MOVIMENTO "
            "INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO INNER JOIN "
            "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG WHERE TB_MOVIMENTO.COD_ARTICOLO = "
            "? "
            "AND TB_MOVIMENTO.STATO <> 11 AND TB_MOVIMENTO.TIPO = 'O' AND TB_DOCUMENTI.COD_TIPO = 10 AND "
            "TB_ANAGRAFICA.COD_TIPO = 'F' ORDER BY TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2"),
        {libro});
    // MOVIM_DATA and COD_DOCUMENTO end as those of the last line read, the highest document code,
    // so rows given copies are stamped with that order; with no lines righe stays 0, and
    // SMISTA_ORDINI_PRENOTAZIONI then skips the title.
    while (r.next()) {
        o.residuo += r.number(2);
        ++o.righe;
        o.MOVIM_DATA = r.date(0);
        o.COD_DOCUMENTO = r.integer(1);
    }
    return o;
}

// Same figures for many titles in one query; a title with no lines is absent, so value() hands
// back a default record.
QHash<int, RIGHE_ORDINE_LIBRO> LEGGI_RIGHE_ORDINE_LIBRI(db::Database &db, const QList<int> &libri)
{
    QHash<int, RIGHE_ORDINE_LIBRO> esito;
    // An empty list returns at once, since IN () would not be valid SQL.
    if (libri.isEmpty())
        return esito;
    QStringList segni;
    QVariantList v;
    for (int libro : libri) {
        segni << QStringLiteral("?");
        v << libro;
    }
    Rows r(db,
           QStringLiteral(
               "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_DOCUMENTO, "
               "TB_MOVIMENTO.QTA FROM TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
               "TB_MOVIMENTO.COD_DOCUMENTO INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
               "TB_DOCUMENTI.COD_ANAG WHERE TB_MOVIMENTO.COD_ARTICOLO IN (") +
               segni.join(QStringLiteral(", ")) +
               QStringLiteral(") AND TB_MOVIMENTO.STATO <> 11 AND TB_MOVIMENTO.TIPO = 'O' AND "
                              "TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = 'F' ORDER BY "
                              "TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2"),
           v);
    while (r.next()) {
        RIGHE_ORDINE_LIBRO &o = esito[r.integer(0)];
        o.residuo += r.number(3);
        ++o.righe;
        o.MOVIM_DATA = r.date(1);
        o.COD_DOCUMENTO = r.integer(2);
    }
    return esito;
}

// Spreads the given order figures over the title's waiting rows and returns the copies no row
// took.
double ASSEGNA_ORDINE_LIBRO(db::Database &db, int libro, const RIGHE_ORDINE_LIBRO &ordini)
{
    int avvisi = 0;
    double residuo = 0;
    bool propria = false;
    suTitolo(db, libro, [&](LavoroTitolo &lavoro) {
        // Reset inside the body, so only its last run is counted.
        avvisi = 0;
        propria = lavoro.propria();
        residuo = assegnaOrdine(db, libro, ordini, ordini.residuo, avvisi);
        lavoro.commit();
    });
    // Warnings are shown after suTitolo returns, and only when lavoro.propria() was true;
    // otherwise they are dropped.
    if (propria)
        avvisa(avvisi);
    return residuo;
}

// Titles with waiting rows not yet ordered, by code; each is handled in the blocks below, and the
// number of titles worked on is returned.
int SMISTA_ORDINI_PRENOTAZIONI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    QVariantList v;
    const QString ditta = filtroDitta(v);
    Rows titoli(db,
                QStringLiteral(
                    "SELECT TB_PRENOTAZIONI.LIBRO, SUM(TB_PRENOTAZIONI.QTA) FROM TB_PRENOTAZIONI INNER JOIN "
                    "TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO WHERE "
                    "TB_PRENOTAZIONI.DATA_ORIDINATO IS NULL AND TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI = 0 AND "
                    "TB_PRENOTAZIONI.STATO = 0 AND TB_PRENOTAZIONI.QTA > 0") +
                    ditta + QStringLiteral(" GROUP BY TB_PRENOTAZIONI.LIBRO ORDER BY TB_PRENOTAZIONI.LIBRO"),
                v);
    QList<int> libri;
    while (titoli.next())
        libri << titoli.integer(0);
    const int totale = int(libri.size());
    int fatti = 0;
    int avvisi = 0;
    // Blocks of titles, one transaction each, their reads made once for the whole block.
    constexpr int kTitoliPerBlocco = 50;
    db::inBlockRanges(
        db, totale, kTitoliPerBlocco, db::TransactionMode::RowLocked,
        [&](int inizio, int fine) {
            const QList<int> blocco = libri.mid(inizio, fine - inizio);
            BLOCCA_TITOLI(db, blocco);
            const QHash<int, double> attribuite = CALCOLA_QTA_ORDINATE_PRENOTAZIONI_TITOLI(db, blocco);
            const QHash<int, RIGHE_ORDINE_LIBRO> ordini = LEGGI_RIGHE_ORDINE_LIBRI(db, blocco);
            int fattiBlocco = 0;
            int avvisiBlocco = 0;
            for (int libro : blocco) {
                const RIGHE_ORDINE_LIBRO o = ordini.value(libro);
                const double a = attribuite.value(libro);
                // A title is worked on when it has order lines and its open copies differ from
                // those attributed, or none are attributed. Example: lines for 10 and 6 attributed
                // gives 4 to spread; with more attributed than the lines, the remainder is
                // negative, the walk gives nothing and the title still counts.
                if (o.righe > 0 && (o.residuo != a || a == 0)) {
                    // Only the copies not yet attributed to ordered reservations are given again.
                    assegnaOrdine(db, libro, o, o.residuo - a, avvisiBlocco);
                    ++fattiBlocco;
                }
            }
            // Counted once the block is stored (a block run again counts afresh).
            fatti += fattiBlocco;
            avvisi += avvisiBlocco;
        },
        [&](int inizio, int fine) {
            // Progress reports each title of the range by its 1-based position over the total,
            // labelled with its code.
            if (avanzamento)
                for (int i = inizio; i < fine; ++i)
                    avanzamento(i + 1, totale, QString::number(libri[i]));
        });
    // All warnings come together after the last block.
    avvisa(avvisi);
    return fatti;
}

// For each of the pupil's rows booking more than one copy, recomputes the title's stock and sets
// QTA_ARRIVATA to the lesser of QTA and the stock less the copies still to collect. Example: QTA
// 3, stock 5 and 4 to collect gives 1. With no free copies the row is left as it is; the routine
// always returns 1.
int AGGIORNA_QTA_ARRIVATA_CLIENTE(db::Database &db, int cliente)
{
    Rows r(db, QStringLiteral("SELECT LIBRO, QTA FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND QTA > 1"),
           {cliente});
    while (r.next()) {
        const int libro = r.integer(0);
        suTitolo(db, libro, [&](LavoroTitolo &lavoro) {
            SCH_ARTICOLO articolo;
            CARICA_ARTICOLO_DA_DATABASE(libro, false, articolo);
            articolo.CODICE = libro;
            const double giacenza = AGGIORNA_GIACENZA_ARTICOLO(db, articolo, QString(), articolo.QTA);
            const double libere = giacenza - CALCOLA_QTA_DA_RITIRARE(db, libro);
            if (libere > 0)
                bound::exec(
                    db,
                    QStringLiteral(
                        "UPDATE TB_PRENOTAZIONI SET QTA_ARRIVATA = ? WHERE LIBRO = ? AND CLIENTE = ?"),
                    {std::min(r.number(1), libere), libro, cliente});
            lavoro.commit();
        });
    }
    return 1;
}

// Sets each customer's ANNULLATO to 1 when the customer has any reservation row and to 0
// otherwise, for one customer or, with cliente 0, for all of them. Only differing rows are
// written, and their number is returned.
int AGGIORNA_ANNULLATO_CLIENTI(db::Database &db, int cliente, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    QVariantList v;
    QString uno;
    if (cliente != 0) {
        uno = QStringLiteral(" AND TB_ANAGRAFICA.CODICE = ?");
        v << cliente;
    }
    Rows r(
        db,
        QStringLiteral(
            "SELECT TB_ANAGRAFICA.CODICE, TB_ANAGRAFICA.ANNULLATO, CASE WHEN EXISTS (SELECT "
            "TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI WHERE TB_PRENOTAZIONI.CLIENTE = "
            "TB_ANAGRAFICA.CODICE) THEN 1 ELSE 0 END FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.COD_TIPO = 'C'") +
            uno + QStringLiteral(" ORDER BY TB_ANAGRAFICA.CODICE"),
        v);
    int cambiati = 0;
    int indice = 0;
    while (r.next()) {
        const int codice = r.integer(0);
        const bool annullato = r.integer(1) != 0; // a Jet True (-1) counts as true
        const bool prenota = r.integer(2) != 0;
        // A stored -1 already counts as true, so it is left rather than rewritten as 1.
        if (annullato != prenota) {
            bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET ANNULLATO = ? WHERE CODICE = ?"),
                        {prenota ? 1 : 0, codice});
            ++cambiati;
        }
        ++indice;
        // Progress label: the code and the count changed so far, five digits each, as in 00042 :
        // 00003.
        if (avanzamento)
            avanzamento(indice, r.size(),
                        QString::number(codice).rightJustified(5, QLatin1Char('0')) + QStringLiteral(" : ") +
                            QString::number(cambiati).rightJustified(5, QLatin1Char('0')));
    }
    return cambiati;
}

// For each line of the document, collects the other pupils' waiting single-copy reservations of
// that article, one message each as booking date and line description, and shows them once all are
// gathered. Returns 0 for a document with no lines, otherwise 1 even when nothing is shown.
int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db::Database &db, int documento, int cliente)
{
    Rows righe(db,
               QStringLiteral("SELECT COD_ARTICOLO, DESCRIZIONE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? "
                              "ORDER BY ORDINE_1, ORDINE_2"),
               {documento});
    if (righe.size() == 0)
        return 0;
    QStringList messaggi;
    while (righe.next()) {
        Rows p(db,
               QStringLiteral(
                   "SELECT DATA_PRENOT FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 0 AND QTA = 1 AND "
                   "CLIENTE <> ? ORDER BY DATA_PRENOT, CLIENTE"),
               {righe.integer(0), cliente});
        while (p.next())
            messaggi << p.date(0).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + righe.text(1);
    }
    for (const QString &m : std::as_const(messaggi))
        NOTIFICA().information(m);
    return 1;
}

// Lists the sections of the school's classes of year anno whose MATERIA is corso and whose book
// list has the title with A = 0: year 2 with sections A and C gives 2.AC. anno binds to CLASSE and
// corso to MATERIA in the statement's order. With no match, testo stays empty and 0 is returned;
// otherwise the section count.
int ELENCA_SEZIONI_ADOZIONE(db::Database &db, int libro, int scuola, QString &testo, int corso, int anno)
{
    testo.clear();
    Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_CLASSE.SEZIONE FROM SCUO_LISTALIBRI INNER JOIN SCUO_CLASSE ON SCUO_CLASSE.CODICE = "
            "SCUO_LISTALIBRI.CLASSE WHERE SCUO_LISTALIBRI.LIBRO = ? AND SCUO_CLASSE.SCUOLA = ? AND "
            "SCUO_CLASSE.CLASSE = ? AND SCUO_CLASSE.MATERIA = ? AND SCUO_LISTALIBRI.A = 0 "
            "ORDER BY SCUO_CLASSE.SEZIONE"),
        {libro, scuola, anno, corso});
    if (r.size() == 0)
        return 0;
    testo = QString::number(anno) + QLatin1Char('.');
    while (r.next())
        testo += r.text(0);
    return r.size();
}

// Closes the supplier order lines (type 10) of articles whose delivered quantity (documents of
// type 1 or 3) covers what was ordered; one article when articolo is positive, otherwise every
// delivered article. Each article runs in its own suTitolo work, and orders left with only closed
// lines are closed at the end.
void QUADRA_ORDINI_FORNITORE(db::Database &db, int articolo, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    QVariantList v;
    QString uno;
    if (articolo > 0) {
        uno = QStringLiteral(" AND TB_MOVIMENTO.COD_ARTICOLO = ?");
        v << articolo;
    }
    Rows articoli(
        db,
        QStringLiteral(
            "SELECT DISTINCT TB_MOVIMENTO.COD_ARTICOLO FROM TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON "
            "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE TB_DOCUMENTI.COD_TIPO IN (1, 3)") +
            uno + QStringLiteral(" ORDER BY TB_MOVIMENTO.COD_ARTICOLO"),
        v);
    int indice = 0;
    while (articoli.next()) {
        const int codice = articoli.integer(0);
        suTitolo(db, codice, [&](LavoroTitolo &lavoro) {
            Rows somme(
                db,
                QStringLiteral(
                    "SELECT SUM(CASE WHEN TB_DOCUMENTI.COD_TIPO IN (1, 3) THEN TB_MOVIMENTO.QTA ELSE 0 END), "
                    "SUM(CASE WHEN TB_DOCUMENTI.COD_TIPO = 10 THEN TB_MOVIMENTO.QTA ELSE 0 END) FROM "
                    "TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
                    "TB_MOVIMENTO.COD_DOCUMENTO "
                    "WHERE TB_MOVIMENTO.COD_ARTICOLO = ?"),
                {codice});
            somme.next();
            const double consegnate = somme.number(0);
            const double ordinate = somme.number(1);
            // Example: 5 delivered and 3 and 2 ordered on two orders: both lines are set to STATO
            // 11, oldest order first, and the walk stops at 5.
            if (consegnate > 0 && ordinate > 0 && consegnate >= ordinate) {
                Rows righe(
                    db,
                    QStringLiteral(
                        "SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.QTA FROM TB_MOVIMENTO INNER JOIN "
                        "TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE "
                        "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_DOCUMENTI.COD_TIPO = 10 ORDER BY "
                        "TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.CODICE"),
                    {codice});
                double totale = 0;
                while (righe.next()) {
                    // Closes every line of the article in that document, though only this row's
                    // quantity is added.
                    bound::exec(db,
                                QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ? "
                                               "AND COD_ARTICOLO = ?"),
                                {righe.integer(0), codice});
                    totale += righe.number(1);
                    if (totale == consegnate)
                        break;
                }
            }
            lavoro.commit();
        });
        ++indice;
        if (avanzamento)
            avanzamento(indice, articoli.size(), QString::number(codice));
    }
    // Orders whose lines are all closed are closed.
    db::retryOnDeadlock(db, [&] {
        db::Transaction chiusura(db);
        // Orders without lines stay open, a line with NULL STATO counts as open, and orders
        // already at 11 are not rewritten.
        bound::exec(
            db, QStringLiteral(
                    "UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE COD_TIPO = 10 AND (QUADRATURA IS NULL OR "
                    "QUADRATURA <> 11) AND EXISTS (SELECT TB_MOVIMENTO.COD_DOCUMENTO FROM TB_MOVIMENTO WHERE "
                    "TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) AND NOT EXISTS (SELECT "
                    "TB_MOVIMENTO.COD_DOCUMENTO FROM TB_MOVIMENTO WHERE TB_MOVIMENTO.COD_DOCUMENTO = "
                    "TB_DOCUMENTI.CODICE AND (TB_MOVIMENTO.STATO <> 11 OR TB_MOVIMENTO.STATO IS NULL))"));
        chiusura.commit();
    });
}

/*
 * Checks and figures for the booking situation. filtroFornitoreSituazione builds the supplier
 * condition and its bound values, and QUANTITA_PER_STATO and CALCOLA_FIGURE_SITUAZIONE both use it
 * together with the company filter. CONTROLLI_APERTURA_SITUAZIONE deletes, in one row-locked
 * transaction, the reservations whose class list no longer holds their title, and then has the
 * engine remove duplicates. CALCOLA_FIGURE_SITUAZIONE reads copies, pupils, values and deposits
 * with separate statements and reports each step through the optional callback. TESTO_PRENOTANTI
 * only formats the pupil counts the figures already hold.
 */
#include "reservations/booking_situation.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/bound_sql.h"
#include "reservations/engine.h"
#include "reservations/title_work.h"

#include <algorithm>
#include <limits>

using bound::Rows;

// A supplier of 0 or less returns an empty string, so the caller's query stays unfiltered. Values
// are appended to valori in the order their placeholders appear, so a caller must append the
// values of any later condition after this call.
QString filtroFornitoreSituazione(db::Database &db, int fornitore, QVariantList &valori)
{
    if (fornitore <= 0)
        return QString();
    // The supplier's titles listed: each found by the index on the title, where a condition on
    // the supplier would be tried on every reservation. A list past what one statement binds
    // well falls back to that condition.
    constexpr int kTitoliElencati = 10000;
    // The list comes back sorted and without repeats, whichever company the association belongs
    // to.
    const QList<int> libri = TITOLI_FORNITORE(db, fornitore);
    if (libri.size() > kTitoliElencati) {
        valori << fornitore;
        return QStringLiteral(
            " AND EXISTS (SELECT SCUO_ASSOCIA.COD_MARCA FROM TB_ARTICOLO INNER JOIN SCUO_ASSOCIA "
            "ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA WHERE TB_ARTICOLO.CODICE = "
            "TB_PRENOTAZIONI.LIBRO AND SCUO_ASSOCIA.COD_FORNITORE = ?)");
    }
    // A supplier with no titles gets a condition that no row meets, so its figures come out empty
    // instead of covering every supplier.
    if (libri.isEmpty())
        return QStringLiteral(" AND 1 = 0");
    // Example: titles 4, 7 and 9 give " AND TB_PRENOTAZIONI.LIBRO IN (?, ?, ?)", and 4, 7 and 9
    // are appended to valori.
    QStringList segni;
    segni.reserve(libri.size());
    for (int libro : libri) {
        segni << QStringLiteral("?");
        valori << libro;
    }
    return QStringLiteral(" AND TB_PRENOTAZIONI.LIBRO IN (") + segni.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Only reservations tied to a list (RIF_LISTA not 0) are checked. The left join keeps those whose
// class has no list row for their title.
int CONTROLLI_APERTURA_SITUAZIONE(db::Database &db)
{
    int cancellate = 0;
    QStringList ritirate;
    db::retryOnDeadlock(db, [&] {
        // Both results are reset at the top of the body, so a repeated run of it does not add to
        // what an earlier run gathered.
        cancellate = 0;
        ritirate.clear();
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        QVariantList chiavi;
        Rows r(db,
               QStringLiteral(
                   "SELECT TB_PRENOTAZIONI.RIF_LISTA, TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.LIBRO, "
                   "TB_PRENOTAZIONI.STATO FROM TB_PRENOTAZIONI LEFT JOIN SCUO_LISTALIBRI ON "
                   "TB_PRENOTAZIONI.RIF_LISTA = SCUO_LISTALIBRI.CLASSE AND TB_PRENOTAZIONI.LIBRO = "
                   "SCUO_LISTALIBRI.LIBRO WHERE TB_PRENOTAZIONI.RIF_LISTA <> 0 AND "
                   "SCUO_LISTALIBRI.CODICE IS NULL ORDER BY TB_PRENOTAZIONI.CLIENTE, "
                   "TB_PRENOTAZIONI.LIBRO"),
               {});
        while (r.next()) {
            // Example: pupil 12, list 3, title 40 logs "CLIENTE=12 AND RIF_LISTA= 3 AND LIBRO=
            // 40".
            const QString chiave = QStringLiteral("CLIENTE=%1 AND RIF_LISTA= %2 AND LIBRO= %3")
                                       .arg(r.integer(1))
                                       .arg(r.integer(0))
                                       .arg(r.integer(2));
            // A collected copy was handed over: its row stays, so the stock stays right.
            if (r.integer(3) == 3) {
                ritirate << QStringLiteral("RITIRATA SENZA LISTA, NON CANCELLATA : ") + chiave;
                continue;
            }
            // Keys are appended as pupil, list, title, the same order as the column names passed
            // to PER_RIGHE. The DELETE repeats STATO <> 3 so that collected rows stay even if
            // their state changed after the read.
            chiavi << r.integer(1) << r.integer(0) << r.integer(2);
        }
        cancellate = PER_RIGHE(
            db, QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE STATO <> 3 AND (%1)"),
            {QStringLiteral("CLIENTE"), QStringLiteral("RIF_LISTA"), QStringLiteral("LIBRO")}, chiavi);
        tx.commit();
    });
    // The log lines and messages come after the transaction, once, whatever number of runs the
    // body took.
    SCRIVI_LOG_RIGHE(ritirate);
    if (cancellate > 0)
        NOTIFICA().warning(QStringLiteral("ERRORI su riga prenotata per mancanza di lista cancellata : ") +
                           QString::number(cancellate));
    // Duplicates are removed afterwards in their own transactions. "Verifica eseguita." appears
    // only when some duplicate pair was found, and the returned count leaves those rows out.
    if (ELIMINA_PRENOTAZIONI_DOPPIE(db) > 0)
        NOTIFICA().information(QStringLiteral("Verifica eseguita."));
    return cancellate;
}

QVector<QPair<int, double>> QUANTITA_PER_STATO(db::Database &db, int fornitore)
{
    QVariantList v;
    // The company filter's values follow the supplier's, matching the order of the two conditions
    // in the statement.
    QString condizioni = filtroFornitoreSituazione(db, fornitore, v);
    condizioni += filtroDitta(v);
    Rows r(db,
           QStringLiteral(
               "SELECT TB_PRENOTAZIONI.STATO, SUM(TB_PRENOTAZIONI.QTA) FROM TB_PRENOTAZIONI WHERE 1 = 1") +
               condizioni + QStringLiteral(" GROUP BY TB_PRENOTAZIONI.STATO ORDER BY TB_PRENOTAZIONI.STATO"),
           v);
    QVector<QPair<int, double>> out;
    while (r.next())
        out.append({r.integer(0), r.number(1)});
    return out;
}

FIGURE_SITUAZIONE CALCOLA_FIGURE_SITUAZIONE(db::Database &db, int fornitore,
                                            const std::function<void(const QString &)> &passo)
{
    const auto inizia = [&passo](const char *nome) {
        if (passo)
            passo(QString::fromUtf8(nome));
    };
    FIGURE_SITUAZIONE f;
    inizia("copie per stato");
    f.QUANTITA = QUANTITA_PER_STATO(db, fornitore);

    QVariantList v;
    QString condizioni = filtroFornitoreSituazione(db, fornitore, v);
    condizioni += filtroDitta(v);
    inizia("prenotanti");
    Rows alunni(db,
                QStringLiteral("SELECT TB_PRENOTAZIONI.CLIENTE, SUM(TB_PRENOTAZIONI.QTA), SUM(CASE WHEN "
                               "TB_PRENOTAZIONI.STATO = 3 THEN TB_PRENOTAZIONI.QTA ELSE 0 END) FROM "
                               "TB_PRENOTAZIONI WHERE 1 = 1") +
                    condizioni + QStringLiteral(" GROUP BY TB_PRENOTAZIONI.CLIENTE"),
                v);
    // Example: a pupil with 3 copies booked, all 3 in state 3, counts as served. With 2 of 3
    // collected the pupil counts only as booking.
    while (alunni.next()) {
        ++f.PRENOTANTI;
        if (alunni.number(2) == alunni.number(1))
            ++f.EVASI;
    }

    // Paused pupils are counted over every account, with neither the supplier nor the company
    // filter applied.
    f.IN_PAUSA =
        bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE FLAG_PAUSA_ORDINI = 1"))
            .toInt();

    // A range of titles a statement (over a season's every title one took a second and more),
    // each told as it starts.
    const QList<int> libri = TITOLI_PRENOTATI(db);
    constexpr int kTitoliPerLettura = 1000;
    // The title list is sorted ascending. Example: 2500 titles give 3 reads, from the lowest int
    // to the 1000th title, from the 1001st to the 2000th, and from the 2001st to the highest int.
    const int letture = std::max(1, int((libri.size() + kTitoliPerLettura - 1) / kTitoliPerLettura));
    for (int n = 0; n < letture; ++n) {
        // Each read starts from the filter's values, so the range bounds are appended after them,
        // in the order of their placeholders.
        QVariantList w = v;
        QString intervallo;
        if (letture > 1) {
            intervallo = QStringLiteral(" AND TB_PRENOTAZIONI.LIBRO >= ? AND TB_PRENOTAZIONI.LIBRO <= ?");
            // The open first and last bounds also cover titles booked after the list was read.
            w << (n == 0 ? std::numeric_limits<int>::min() : libri[n * kTitoliPerLettura])
              << (n == letture - 1 ? std::numeric_limits<int>::max()
                                   : libri[(n + 1) * kTitoliPerLettura - 1]);
        }
        if (passo)
            passo(QStringLiteral("importi per stato %1/%2").arg(n + 1).arg(letture));
        // The inner joins leave out reservations whose pupil or title row is missing, and values
        // use the title's current cover price.
        Rows valori(
            db,
            QStringLiteral("SELECT TB_PRENOTAZIONI.STATO, SUM(TB_PRENOTAZIONI.QTA * TB_ARTICOLO.PREZZO) "
                           "FROM (TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                           "TB_PRENOTAZIONI.CLIENTE) INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                           "TB_PRENOTAZIONI.LIBRO WHERE 1 = 1") +
                condizioni + intervallo + QStringLiteral(" GROUP BY TB_PRENOTAZIONI.STATO"),
            w);
        while (valori.next()) {
            const int stato = valori.integer(0);
            const double importo = valori.number(1);
            f.TOTALE += importo;
            // A state outside 0 to 3 adds only to TOTALE.
            if (stato >= 0 && stato <= 3)
                f.IMPORTI[stato] += importo;
        }
    }

    // Deposits: every company and supplier.
    const double versati =
        bound::scalar(db, QStringLiteral("SELECT SUM(SCU_ACCONTO_L) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C'"))
            .toDouble();
    // A negative or empty sum of deposits shows as 0.
    f.ACCONTI = versati > 0 ? versati : 0;
    f.ACCONTI_RESI = bound::scalar(db, QStringLiteral("SELECT SUM(IMPORTO) FROM SCUO_ACCONTI")).toDouble();
    // The returned deposits are subtracted from the clamped total, so TOTALE_ACCONTI can go below
    // 0.
    f.TOTALE_ACCONTI = f.ACCONTI - f.ACCONTI_RESI;
    return f;
}

// Example: 12 pupils with 5 served give "N° totale prenotanti : 12; n° evase 5; da evadere 7".
// With none served, only the total appears.
QString TESTO_PRENOTANTI(const FIGURE_SITUAZIONE &f)
{
    QString testo = QStringLiteral("N° totale prenotanti : ") + QString::number(f.PRENOTANTI);
    if (f.EVASI > 0)
        testo += QStringLiteral("; n° evase ") + QString::number(f.EVASI) + QStringLiteral("; da evadere ") +
                 QString::number(f.PRENOTANTI - f.EVASI);
    return testo;
}

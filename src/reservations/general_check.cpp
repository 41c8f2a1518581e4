/*
 * Runs the general check of the reservations in phases and reports progress through the optional
 * callbacks of OSSERVATORE_VERIFICA. BACCHETTA_MAGICA calls UNA_LISTA_PER_ALUNNO and then resets
 * single-copy reservations in state 2 to 0. It then calls CORREGGI_GIACENZE_PRENOTAZIONI and
 * SMISTA_ORDINI_SITUAZIONE in that order, so the stock is recomputed before the orders are given
 * out again. Writes go through passo and passoPerTitoli: each statement, or each range of titles,
 * commits its own short transaction, retried on deadlock. The stock phase walks the titles in
 * blocks of 50 inside row-locked transactions and reports each block after its commit.
 */
#include "reservations/general_check.h"

#include "core/base/log.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_lookups.h"
#include "core/records/stock_totals.h"
#include "platform/db/blocks.h"
#include "reservations/booking_situation.h"
#include "reservations/engine.h"
#include "reservations/replanning.h"
#include "reservations/title_work.h"
#include "reservations/variants.h"

#include <QElapsedTimer>
#include <limits>

using bound::Rows;

namespace
{

const QString kLog = QStringLiteral(".log");

// Each of these helpers calls its callback only when one is set, so an empty observer runs the
// check with no output.
void stato(const OSSERVATORE_VERIFICA &o, const QString &testo)
{
    if (o.stato)
        o.stato(testo);
}
void etichetta(const OSSERVATORE_VERIFICA &o, int n, const QString &testo)
{
    if (o.etichetta)
        o.etichetta(n, testo);
}
void grafico(const OSSERVATORE_VERIFICA &o)
{
    if (o.grafico)
        o.grafico();
}

// One statement in a transaction of its own.
void passo(db::Database &db, const QString &sql, const QVariantList &valori = {})
{
    // A deadlock runs the whole transaction again, so the statement must give the same result when
    // repeated.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, sql, valori);
        tx.commit();
    });
}

// A statement on the reservations run a range of titles at a time (500 titles, a transaction each),
// the bar moved after each: the same rows change as in one statement, and the window shows the
// progress of a long run.
void passoPerTitoli(db::Database &db, const QString &sql, const QVariantList &valori,
                    const OSSERVATORE_VERIFICA &o)
{
    const QList<int> libri = TITOLI_PRENOTATI(db);
    constexpr int kTitoliPerPasso = 500;
    // This is a ceiling division. For example, 1001 titles give 3 steps over the ranges [min,
    // libri[499]], [libri[500], libri[999]] and [libri[1000], max]. The open ends at the first and
    // last range catch titles below or above the list. With no reserved titles there are 0 steps,
    // and the statement does not run at all.
    const int passi = int((libri.size() + kTitoliPerPasso - 1) / kTitoliPerPasso);
    if (o.barra)
        o.barra(0, passi);
    for (int n = 0; n < passi; ++n) {
        const int primo = n == 0 ? std::numeric_limits<int>::min() : libri[n * kTitoliPerPasso];
        const int ultimo =
            n == passi - 1 ? std::numeric_limits<int>::max() : libri[(n + 1) * kTitoliPerPasso - 1];
        QVariantList v = valori;
        v << primo << ultimo;
        // The range is added with AND, so sql must already have a WHERE clause. Its placeholders
        // bind to valori first and then to the two bounds.
        passo(db, sql + QStringLiteral(" AND TB_PRENOTAZIONI.LIBRO >= ? AND TB_PRENOTAZIONI.LIBRO <= ?"), v);
        if (o.barra)
            o.barra(n + 1, passi);
    }
}

// Returns an empty string for 0; otherwise the whole part is padded to four digits, e.g. 7.9 gives
// "0007" and 12345 gives "12345".
QString quattroCifre(double n)
{
    return n == 0 ? QString() : QString::number(qint64(n)).rightJustified(4, QLatin1Char('0'));
}

} // namespace

void BACCHETTA_MAGICA(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &o)
{
    SCRIVI_LOG(QStringLiteral("INIZIO ELABORAZIONE "), kLog);
    stato(o, QStringLiteral("Elaborazione : fase 01"));
    UNA_LISTA_PER_ALUNNO(db, fornitore, o);

    QVariantList v;
    // The supplier and company filters append their values to v in the order their placeholders
    // appear in condizioni. Phase 01 builds the same filter again for its own query.
    QString condizioni = filtroFornitoreSituazione(db, fornitore, v);
    condizioni += filtroDitta(v);
    // Only reservations with STATO 2 and QTA 1 go back to 0. The statement runs per range of
    // titles so that the bar moves.
    passoPerTitoli(db,
                   QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE TB_PRENOTAZIONI.STATO = 2 AND "
                                  "TB_PRENOTAZIONI.QTA = 1") +
                       condizioni,
                   v, o);

    stato(o, QStringLiteral("Elaborazione : fase 02"));
    CORREGGI_GIACENZE_PRENOTAZIONI(db, fornitore, o);
    stato(o, QStringLiteral("Elaborazione : fase 03"));
    SMISTA_ORDINI_SITUAZIONE(db, o);
    stato(o, QStringLiteral("Termine Elaborazione"));
}

// Rows come per pupil, with the list holding the most reservations first and ties going to the
// lower RIF_LISTA. Every later row of the same pupil is therefore a list to take off. For example,
// a pupil with list 3 (5 rows), list 9 (5 rows) and list 4 (2 rows) keeps 3, and lists 9 and 4 are
// moved.
int UNA_LISTA_PER_ALUNNO(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &o)
{
    QVariantList v;
    QString condizioni = filtroFornitoreSituazione(db, fornitore, v);
    condizioni += filtroDitta(v);
    Rows r(db,
           QStringLiteral("SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.RIF_LISTA, COUNT(*) FROM "
                          "TB_PRENOTAZIONI WHERE TB_PRENOTAZIONI.RIF_LISTA <> 0") +
               condizioni +
               QStringLiteral(" GROUP BY TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.RIF_LISTA ORDER BY "
                              "TB_PRENOTAZIONI.CLIENTE, COUNT(*) DESC, TB_PRENOTAZIONI.RIF_LISTA"),
           v);
    QVector<QPair<int, int>> daSpostare;
    int clientePrima = 0;
    int listaPrima = 0;
    bool primo = true;
    while (r.next()) {
        const int cliente = r.integer(0);
        const int lista = r.integer(1);
        // GROUP BY makes each (pupil, list) pair appear once, so within one pupil every row after
        // the first has a different list.
        if (!primo && cliente == clientePrima && lista != listaPrima) {
            etichetta(o, 1, QString::number(cliente));
            etichetta(o, 3, QString::number(listaPrima));
            etichetta(o, 4, QString::number(lista));
            // The asterisk is hidden while a move is shown and shown again on every row.
            if (o.asterisco)
                o.asterisco(false);
            daSpostare.push_back({cliente, lista});
        }
        if (o.asterisco)
            o.asterisco(true);
        primo = false;
        clientePrima = cliente;
        listaPrima = lista;
    }
    // A pupil's other lists taken off, blocks of them one transaction and one statement each.
    constexpr int kListePerBlocco = 50;
    const int totale = int(daSpostare.size());
    // A block of 50 pairs binds at most 100 values per statement; 120 pairs, for example, run as
    // 50, 50 and 20.
    for (int inizio = 0; inizio < totale; inizio += kListePerBlocco) {
        const int fine = std::min(totale, inizio + kListePerBlocco);
        QStringList termini;
        QVariantList valori;
        for (int n = inizio; n < fine; ++n) {
            termini << QStringLiteral("(CLIENTE = ? AND RIF_LISTA = ?)");
            valori << daSpostare[n].first << daSpostare[n].second;
        }
        passo(db,
              QStringLiteral("UPDATE TB_PRENOTAZIONI SET RIF_LISTA = 0 WHERE ") +
                  termini.join(QStringLiteral(" OR ")),
              valori);
    }
    return totale;
}

// Zeroes negative stored quantities, reads the titles to walk, processes them in blocks of 50 in
// row-locked transactions, then logs and refreshes the chart. A fornitore above 0 keeps only
// titles from that supplier's documents. With a company filter, only titles with a reservation
// under that filter are kept.
int CORREGGI_GIACENZE_PRENOTAZIONI(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &o)
{
    SCRIVI_LOG(QStringLiteral("INIZIO pulizia archivio magazzino "), kLog);
    passo(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = 0 WHERE QTA < 0"));

    // The loaded titles.
    QVariantList v;
    QString condizioni;
    if (fornitore > 0) {
        condizioni += QStringLiteral(" AND TB_DOCUMENTI.COD_ANAG = ?");
        v << fornitore;
    }
    QVariantList d;
    // The first filtroDitta call uses a scratch list only to find out whether a filter applies.
    // The second call appends its value to v after the supplier's, matching the order of the
    // placeholders.
    if (!filtroDitta(d).isEmpty()) {
        condizioni += QStringLiteral(" AND EXISTS (SELECT TB_PRENOTAZIONI.LIBRO FROM TB_PRENOTAZIONI WHERE "
                                     "TB_PRENOTAZIONI.LIBRO = TB_MOVIMENTO.COD_ARTICOLO") +
                      filtroDitta(v) + QLatin1Char(')');
    }
    Rows titoli(
        db,
        QStringLiteral("SELECT DISTINCT TB_MOVIMENTO.COD_ARTICOLO FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
                       "ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE TB_MOVIMENTO.TIPO = 'C' "
                       "AND TB_MOVIMENTO.COD_ARTICOLO IS NOT NULL") +
            condizioni + QStringLiteral(" ORDER BY TB_MOVIMENTO.COD_ARTICOLO"),
        v);
    QList<int> libri;
    while (titoli.next())
        libri << titoli.integer(0);
    const int totale = int(libri.size());
    if (o.barra)
        o.barra(0, totale);
    const bool perCodiceInterno = variantePrenotazioni().correzioneOrdinatePerCodiceInterno;
    // The reservations of the titles set back from ordered to waiting where the open orders do
    // not cover them, in the order of precedence from the last: one read and a few writes for
    // all the titles.
    auto correggiOrdinate = [&](const QHash<int, double> &coperte) {
        // When no title needs a correction, no query is run.
        if (coperte.isEmpty())
            return;
        QVariantList w;
        QStringList segni;
        for (auto it = coperte.cbegin(); it != coperte.cend(); ++it) {
            segni << QStringLiteral("?");
            w << it.key();
        }
        const QString ditta = filtroDitta(w);
        const QString ordine = perCodiceInterno
                                   ? QStringLiteral("TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT")
                                   : QStringLiteral("TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO");
        Rows r(
            db,
            QStringLiteral("SELECT TB_PRENOTAZIONI.LIBRO, TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.QTA FROM "
                           "TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                           "TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.LIBRO IN (") +
                segni.join(QStringLiteral(", ")) + QStringLiteral(") AND TB_PRENOTAZIONI.STATO = 1") + ditta +
                QStringLiteral(" ORDER BY TB_PRENOTAZIONI.LIBRO, ") + ordine +
                QStringLiteral(", TB_PRENOTAZIONI.CLIENTE") + bound::forUpdate(db),
            w);
        QVariantList indietro;
        int libro = 0;
        double somma = 0;
        bool oltre = false;
        while (r.next()) {
            // Rows arrive grouped by title, and the running sum restarts at each new title. Once
            // the sum passes the covered quantity, that row and every later row of the title go
            // back to waiting. For example, with 3 covered and quantities 1, 1, 2, 1, the sums are
            // 1, 2, 4 and 5, so the third and fourth rows go back.
            if (r.integer(0) != libro) {
                libro = r.integer(0);
                somma = 0;
                oltre = false;
            }
            somma += r.number(2);
            oltre = oltre || somma > coperte.value(libro);
            if (oltre)
                indietro << libro << r.integer(1);
        }
        // indietro holds the values in LIBRO, CLIENTE pairs, matching the columns given to
        // PER_RIGHE. The STATO = 1 condition leaves alone any rows already set back.
        PER_RIGHE(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE STATO = 1 AND (%1)"),
                  {QStringLiteral("LIBRO"), QStringLiteral("CLIENTE")}, indietro);
    };
    // The publishers of the titles, read once each.
    QHash<int, RECORD_MARCA> marche;
    // Blocks of titles, one transaction each, every step read and written for the whole block;
    // the progress shown after each block's commit.
    constexpr int kTitoliPerBlocco = 50;
    // These figures are kept by index so that the progress callback, which runs after the block's
    // commit, can show them.
    QVector<double> ordinate(totale), inOrdine(totale);
    QElapsedTimer ultimoGrafico;
    db::inBlockRanges(
        db, totale, kTitoliPerBlocco, db::TransactionMode::RowLocked,
        [&](int inizio, int fine) {
            const QList<int> blocco = libri.mid(inizio, fine - inizio);
            BLOCCA_TITOLI(db, blocco);
            QVariantList v;
            QStringList segni;
            for (int libro : blocco) {
                segni << QStringLiteral("?");
                v << libro;
            }
            const QString lista = segni.join(QStringLiteral(", "));
            const QHash<int, SCH_ARTICOLO> articoli = LEGGI_GIACENZE_MEMORIZZATE(db, blocco);
            QList<GIACENZA_DA_AGGIORNARE> stock;
            for (int libro : blocco) {
                SCH_ARTICOLO a = articoli.value(libro);
                const double memorizzata = a.QTA;
                a.CODICE = libro;
                // A publisher code seen for the first time is loaded into its slot in marche.
                // Later titles of the same publisher copy it from there and do not read it again.
                if (!marche.contains(a.MARCA.CODICE))
                    CARICA_RECORD_MARCA_DA_DATABASE(a.MARCA.CODICE, marche[a.MARCA.CODICE]);
                a.MARCA = marche.value(a.MARCA.CODICE);
                stock.push_back({a, QString(), memorizzata, 0});
            }
            // The stock of each title, computed once for the block.
            CALCOLA_GIACENZE_ARTICOLI(db, stock);

            // Held copies the stock does not cover go back to waiting, for the titles whose
            // balance at the newest count is below 0 (as CORREGGI_PRENOTAZIONI_ARRIVATE does a
            // title at a time). The stock just computed is that balance's, but for a title whose
            // publisher gives its own count date.
            QHash<int, double> allUltimaConta;
            QList<GIACENZA_ARTICOLO> altre;
            QList<int> libriAltre;
            // A DATA_INVENTARIO of "%" means the computed stock is already the balance at the
            // newest count. The other titles are computed again with "%", and the copies already
            // delivered are subtracted from that result.
            for (const GIACENZA_DA_AGGIORNARE &g : std::as_const(stock)) {
                if (g.DATA_INVENTARIO == QLatin1String("%")) {
                    allUltimaConta.insert(g.ARTICOLO.CODICE, g.GIACENZA);
                } else {
                    altre.push_back({g.ARTICOLO.CODICE, QStringLiteral("%"), 0});
                    libriAltre << g.ARTICOLO.CODICE;
                }
            }
            if (!altre.isEmpty()) {
                CALCOLA_GIACENZE(altre);
                const QHash<int, double> consegnate = CALCOLA_QTA_CONSEGNATE_TITOLI(db, libriAltre, {});
                for (const GIACENZA_ARTICOLO &g : std::as_const(altre))
                    allUltimaConta.insert(g.ARTICOLO, g.GIACENZA - consegnate.value(g.ARTICOLO));
            }
            const QHash<int, double> trattenute = CALCOLA_QTA_DA_RITIRARE_TITOLI(db, blocco);
            QHash<int, double> mancanti;
            for (int libro : blocco) {
                // saldo is the balance minus the copies held to be collected. For example, a
                // balance of 4 with 6 copies held gives −2, so 2 copies go back to waiting.
                const double saldo = allUltimaConta.value(libro) - trattenute.value(libro);
                if (saldo < 0)
                    mancanti.insert(libro, -saldo);
            }
            RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(db, mancanti);

            // The computed stock is written after the held copies are reset and before the ordered
            // quantities are read, all in the same block transaction.
            MEMORIZZA_GIACENZE_ARTICOLI(db, stock);

            const QHash<int, double> prenotate = CALCOLA_QTA_ORDINATE_PRENOTAZIONI_TITOLI(db, blocco);
            QHash<int, double> ordinato;
            {
                // Titles with no open order lines are missing from ordinato. value() then gives 0
                // for them, so all their ordered reservations are set back.
                Rows r(
                    db,
                    QStringLiteral(
                        "SELECT TB_MOVIMENTO.COD_ARTICOLO, SUM(TB_MOVIMENTO.QTA) FROM (TB_MOVIMENTO "
                        "INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO) "
                        "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG "
                        "WHERE TB_MOVIMENTO.COD_ARTICOLO IN (") +
                        lista +
                        QStringLiteral(") AND TB_MOVIMENTO.TIPO = 'O' AND TB_MOVIMENTO.STATO = 0 AND "
                                       "TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = 'F' GROUP BY "
                                       "TB_MOVIMENTO.COD_ARTICOLO"),
                    v);
                while (r.next())
                    ordinato.insert(r.integer(0), r.number(1));
            }
            QHash<int, double> daCorreggere;
            // Only titles whose ordered reservations exceed their open orders are passed to
            // correggiOrdinate, with the quantity on order as the limit. For example, 5 ordered
            // with 3 on order sets back the reservations beyond the first 3.
            for (int i = inizio; i < fine; ++i) {
                const int libro = libri[i];
                ordinate[i] = prenotate.value(libro);
                inOrdine[i] = ordinato.value(libro);
                if (ordinate[i] > inOrdine[i])
                    daCorreggere.insert(libro, inOrdine[i]);
            }
            correggiOrdinate(daCorreggere);
        },
        [&](int inizio, int fine) {
            // The chart at most once a block (its figures change only at the block's commit) and
            // once a second: each refresh reads every reservation.
            bool conGrafico = !ultimoGrafico.isValid() || ultimoGrafico.hasExpired(1000);
            bool perGrafico = false;
            for (int indice = inizio; indice < fine; ++indice) {
                // Every full block of 50 consecutive indices contains a multiple of 15, so in
                // practice the one-second timer decides when the chart refreshes. A short last
                // block may contain none.
                perGrafico = perGrafico || indice % 15 == 0;
                etichetta(o, 1, QString::number(libri[indice]).rightJustified(4, QLatin1Char('0')));
                etichetta(o, 3, quattroCifre(ordinate[indice]));
                etichetta(o, 4, quattroCifre(inOrdine[indice]));
                // Label 5 shows the quantity set back, e.g. 5 ordered with 3 on order gives
                // "CORRETTO (2)".
                etichetta(o, 5,
                          ordinate[indice] > inOrdine[indice]
                              ? QStringLiteral("CORRETTO (") +
                                    QString::number(ordinate[indice] - inOrdine[indice]) + QLatin1Char(')')
                              : QString());
            }
            if (conGrafico && perGrafico) {
                grafico(o);
                ultimoGrafico.start();
            }
            if (o.barra)
                o.barra(fine, totale);
        });
    SCRIVI_LOG(QStringLiteral("FINE pulizia archivio magazzino. "), kLog);
    // This last refresh ignores the timer, so the chart shows the final figures.
    grafico(o);
    return totale;
}

// Runs four write steps in order: ordered reservations (STATO 1) back to 0, negative stock zeroed,
// order data cleared on waiting rows, and then SMISTA_ORDINI_PRENOTAZIONI giving out the orders
// again. Because step .03 runs after .01, the rows just set to 0 lose their order data too.
void SMISTA_ORDINI_SITUAZIONE(db::Database &db, const OSSERVATORE_VERIFICA &o)
{
    const QString testo = QStringLiteral("Elaborazione : fase 03");
    QVariantList v;
    const QString ditta = filtroDitta(v);

    stato(o, testo + QStringLiteral(".01"));
    passoPerTitoli(
        db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE TB_PRENOTAZIONI.STATO = 1") + ditta, v,
        o);
    grafico(o);
    stato(o, testo + QStringLiteral(".02"));
    passo(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = 0 WHERE QTA < 0"));
    grafico(o);
    stato(o, testo + QStringLiteral(".03"));
    // Only the rows that still hold an order are written.
    passoPerTitoli(
        db,
        QStringLiteral(
            "UPDATE TB_PRENOTAZIONI SET DATA_ORIDINATO = NULL, COD_ORDINE = 0, QTA_INORDINE = 0 "
            "WHERE TB_PRENOTAZIONI.STATO = 0 AND (DATA_ORIDINATO IS NOT NULL OR COD_ORDINE IS NULL "
            "OR COD_ORDINE <> 0 OR QTA_INORDINE IS NULL OR QTA_INORDINE <> 0)") +
            ditta,
        v, o);
    grafico(o);
    stato(o, testo + QStringLiteral(".04"));
    // Only the counts move the bar; the text passed with them is ignored.
    SMISTA_ORDINI_PRENOTAZIONI(db, [&](int fatti, int totale, const QString &) {
        if (o.barra)
            o.barra(fatti, totale);
    });
    grafico(o);
    stato(o, testo + QStringLiteral(".05"));
}

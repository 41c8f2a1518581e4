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

using bound::Rows;

namespace
{

const QString kLog = QStringLiteral(".log");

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
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, sql, valori);
        tx.commit();
    });
}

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
    QString condizioni = filtroFornitoreSituazione(fornitore, v);
    condizioni += filtroDitta(v);
    passo(db,
          QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE TB_PRENOTAZIONI.STATO = 2 AND "
                         "TB_PRENOTAZIONI.QTA = 1") +
              condizioni,
          v);

    stato(o, QStringLiteral("Elaborazione : fase 02"));
    CORREGGI_GIACENZE_PRENOTAZIONI(db, fornitore, o);
    stato(o, QStringLiteral("Elaborazione : fase 03"));
    SMISTA_ORDINI_SITUAZIONE(db, o);
    stato(o, QStringLiteral("Termine Elaborazione"));
}

int UNA_LISTA_PER_ALUNNO(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &o)
{
    QVariantList v;
    QString condizioni = filtroFornitoreSituazione(fornitore, v);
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
        if (!primo && cliente == clientePrima && lista != listaPrima) {
            etichetta(o, 1, QString::number(cliente));
            etichetta(o, 3, QString::number(listaPrima));
            etichetta(o, 4, QString::number(lista));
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
    // A title's reservations set back from ordered to waiting where the open orders do not
    // cover them, in the order of precedence from the last.
    auto correggiOrdinate = [&](int libro, double inOrdine) {
        QVariantList w{libro};
        const QString ditta = filtroDitta(w);
        const QString ordine = perCodiceInterno
                                   ? QStringLiteral("TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT")
                                   : QStringLiteral("TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO");
        Rows r(db,
               QStringLiteral("SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.QTA FROM TB_PRENOTAZIONI "
                              "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
                              "WHERE TB_PRENOTAZIONI.LIBRO = ? AND TB_PRENOTAZIONI.STATO = 1") +
                   ditta + QStringLiteral(" ORDER BY ") + ordine +
                   QStringLiteral(", TB_PRENOTAZIONI.CLIENTE") + bound::forUpdate(db),
               w);
        double somma = 0;
        bool oltre = false;
        while (r.next()) {
            somma += r.number(1);
            oltre = oltre || somma > inOrdine;
            if (oltre)
                bound::exec(db,
                            QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE LIBRO = ? AND CLIENTE "
                                           "= ? AND STATO = 1"),
                            {libro, r.integer(0)});
        }
    };
    // The publishers of the titles, read once each.
    QHash<int, RECORD_MARCA> marche;
    // Blocks of titles, one transaction each, every step read and written for the whole block.
    constexpr int kTitoliPerBlocco = 50;
    QVector<double> ordinate(totale), inOrdine(totale);
    db::inBlockRanges(
        db, totale, kTitoliPerBlocco, db::TransactionMode::RowLocked, [&](int inizio, int fine) {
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
            QList<GIACENZA_ARTICOLO> tutte;
            for (int libro : blocco) {
                SCH_ARTICOLO a = articoli.value(libro);
                const double memorizzata = a.QTA;
                a.CODICE = libro;
                if (!marche.contains(a.MARCA.CODICE))
                    CARICA_RECORD_MARCA_DA_DATABASE(a.MARCA.CODICE, marche[a.MARCA.CODICE]);
                a.MARCA = marche.value(a.MARCA.CODICE);
                stock.push_back({a, QString(), memorizzata, 0});
                tutte.push_back({libro, QStringLiteral("%"), 0});
            }

            // Held copies the stock does not cover go back to waiting, for the titles whose
            // balance is below 0 (as CORREGGI_PRENOTAZIONI_ARRIVATE does a title at a time).
            CALCOLA_GIACENZE(tutte);
            const QHash<int, double> consegnate = CALCOLA_QTA_CONSEGNATE_TITOLI(db, blocco, {});
            const QHash<int, double> trattenute = CALCOLA_QTA_DA_RITIRARE_TITOLI(db, blocco);
            for (int i = 0; i < blocco.size(); ++i) {
                const int libro = blocco[i];
                const double saldo = tutte[i].GIACENZA - consegnate.value(libro) - trattenute.value(libro);
                if (saldo < 0)
                    RIMETTI_IN_ATTESA_ARRIVATE(db, libro, -saldo);
            }

            AGGIORNA_GIACENZE_ARTICOLI(db, stock);

            const QHash<int, double> prenotate = CALCOLA_QTA_ORDINATE_PRENOTAZIONI_TITOLI(db, blocco);
            QHash<int, double> ordinato;
            {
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
            for (int i = inizio; i < fine; ++i) {
                const int libro = libri[i];
                ordinate[i] = prenotate.value(libro);
                inOrdine[i] = ordinato.value(libro);
                if (ordinate[i] > inOrdine[i])
                    correggiOrdinate(libro, inOrdine[i]);
            }
        });
    for (int indice = 0; indice < totale; ++indice) {
        if (indice % 15 == 0)
            grafico(o);
        etichetta(o, 1, QString::number(libri[indice]).rightJustified(4, QLatin1Char('0')));
        etichetta(o, 3, quattroCifre(ordinate[indice]));
        etichetta(o, 4, quattroCifre(inOrdine[indice]));
        etichetta(o, 5,
                  ordinate[indice] > inOrdine[indice]
                      ? QStringLiteral("CORRETTO (") + QString::number(ordinate[indice] - inOrdine[indice]) +
                            QLatin1Char(')')
                      : QString());
        if (o.barra)
            o.barra(indice + 1, totale);
    }
    SCRIVI_LOG(QStringLiteral("FINE pulizia archivio magazzino. "), kLog);
    grafico(o);
    return totale;
}

void SMISTA_ORDINI_SITUAZIONE(db::Database &db, const OSSERVATORE_VERIFICA &o)
{
    const QString testo = QStringLiteral("Elaborazione : fase 03");
    QVariantList v;
    const QString ditta = filtroDitta(v);

    stato(o, testo + QStringLiteral(".01"));
    passo(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE TB_PRENOTAZIONI.STATO = 1") + ditta,
          v);
    grafico(o);
    stato(o, testo + QStringLiteral(".02"));
    passo(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = 0 WHERE QTA < 0"));
    grafico(o);
    stato(o, testo + QStringLiteral(".03"));
    passo(db,
          QStringLiteral("UPDATE TB_PRENOTAZIONI SET DATA_ORIDINATO = NULL, COD_ORDINE = 0, QTA_INORDINE = 0 "
                         "WHERE TB_PRENOTAZIONI.STATO = 0") +
              ditta,
          v);
    grafico(o);
    stato(o, testo + QStringLiteral(".04"));
    SMISTA_ORDINI_PRENOTAZIONI(db, [&](int fatti, int totale, const QString &) {
        if (o.barra)
            o.barra(fatti, totale);
    });
    grafico(o);
    stato(o, testo + QStringLiteral(".05"));
}

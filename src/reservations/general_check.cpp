#include "reservations/general_check.h"

#include "core/base/log.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_lookups.h"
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
    int spostate = 0;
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
            passo(db,
                  QStringLiteral(
                      "UPDATE TB_PRENOTAZIONI SET RIF_LISTA = 0 WHERE CLIENTE = ? AND RIF_LISTA = ?"),
                  {cliente, lista});
            ++spostate;
        }
        if (o.asterisco)
            o.asterisco(true);
        primo = false;
        clientePrima = cliente;
        listaPrima = lista;
    }
    return spostate;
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
    if (o.barra)
        o.barra(0, titoli.size());
    const bool perCodiceInterno = variantePrenotazioni().correzioneOrdinatePerCodiceInterno;
    int indice = 0;
    while (titoli.next()) {
        const int libro = titoli.integer(0);
        double ordinate = 0;
        double inOrdine = 0;
        suTitolo(db, libro, [&](LavoroTitolo &lavoro) {
            SCH_ARTICOLO a;
            CARICA_ARTICOLO_DA_DATABASE(libro, false, a);
            a.CODICE = libro;
            CARICA_RECORD_MARCA_DA_DATABASE(a.MARCA.CODICE, a.MARCA);
            CORREGGI_PRENOTAZIONI_ARRIVATE(db, a);
            const double memorizzata =
                bound::scalar(db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro})
                    .toDouble();
            AGGIORNA_GIACENZA_ARTICOLO(db, a, QString(), memorizzata);

            ELENCO_ALUNNI elenco;
            ordinate = CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, libro, elenco);
            inOrdine = bound::scalar(
                           db,
                           QStringLiteral("SELECT SUM(TB_MOVIMENTO.QTA) FROM (TB_MOVIMENTO INNER JOIN "
                                          "TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO) "
                                          "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                                          "TB_DOCUMENTI.COD_ANAG WHERE TB_MOVIMENTO.COD_ARTICOLO = ? AND "
                                          "TB_MOVIMENTO.TIPO = 'O' AND TB_MOVIMENTO.STATO = 0 AND "
                                          "TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = 'F'"),
                           {libro})
                           .toDouble();
            if (ordinate > inOrdine) {
                QVariantList w{libro};
                const QString ditta = filtroDitta(w);
                const QString ordine = perCodiceInterno ? QStringLiteral("TB_ANAGRAFICA.COD_INTERNO, "
                                                                         "TB_PRENOTAZIONI.DATA_PRENOT")
                                                        : QStringLiteral("TB_PRENOTAZIONI.DATA_PRENOT, "
                                                                         "TB_ANAGRAFICA.COD_INTERNO");
                Rows r(db,
                       QStringLiteral(
                           "SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.QTA FROM TB_PRENOTAZIONI "
                           "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
                           "WHERE TB_PRENOTAZIONI.LIBRO = ? AND TB_PRENOTAZIONI.STATO = 1") +
                           ditta + QStringLiteral(" ORDER BY ") + ordine +
                           QStringLiteral(", TB_PRENOTAZIONI.CLIENTE") + bound::forUpdate(db),
                       w);
                double totale = 0;
                bool oltre = false;
                while (r.next()) {
                    totale += r.number(1);
                    oltre = oltre || totale > inOrdine;
                    if (oltre)
                        bound::exec(
                            db,
                            QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE LIBRO = ? AND CLIENTE "
                                           "= ? AND STATO = 1"),
                            {libro, r.integer(0)});
                }
            }
            lavoro.commit();
        });
        if (indice % 15 == 0)
            grafico(o);
        etichetta(o, 1, QString::number(libro).rightJustified(4, QLatin1Char('0')));
        etichetta(o, 3, quattroCifre(ordinate));
        etichetta(o, 4, quattroCifre(inOrdine));
        etichetta(o, 5,
                  ordinate > inOrdine
                      ? QStringLiteral("CORRETTO (") + QString::number(ordinate - inOrdine) + QLatin1Char(')')
                      : QString());
        ++indice;
        if (o.barra)
            o.barra(indice, titoli.size());
    }
    SCRIVI_LOG(QStringLiteral("FINE pulizia archivio magazzino. "), kLog);
    grafico(o);
    return indice;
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

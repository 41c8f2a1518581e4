/*
 * Serves reservation arrivals: it recounts stock for reserved titles, lists the arrivals for a
 * delivery print in a chosen order, and marks those reservations as printed. The list and the
 * marking select the same reservations: state 2, a customer without a pause on orders, and
 * filtroDitta's condition. The "new only" list and the marking both take STATO_STAMPA 0 or NULL as
 * not yet printed, and the marking sets it to 1.
 */
#include "reservations/arrivals.h"

#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "reservations/title_work.h"

namespace
{

// The conditions every arrivals print and its marking share.
QString condizioni(QVariantList &v)
{
    // filtroDitta is given v, so v must be bound to the same query that uses this text.
    return QStringLiteral(" WHERE TB_PRENOTAZIONI.STATO = 2 AND (TB_ANAGRAFICA.FLAG_PAUSA_ORDINI = 0 OR "
                          "TB_ANAGRAFICA.FLAG_PAUSA_ORDINI IS NULL)") +
           filtroDitta(v);
}

} // namespace

int RICALCOLA_GIACENZE_ARRIVI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    QVector<int> titoli;
    {
        // The block closes the query before the stock updates below run on the same database.
        bound::Rows r(
            db, QStringLiteral("SELECT DISTINCT TB_MOVIMENTO.COD_ARTICOLO FROM TB_PRENOTAZIONI INNER JOIN "
                               "TB_MOVIMENTO ON TB_PRENOTAZIONI.LIBRO = TB_MOVIMENTO.COD_ARTICOLO WHERE "
                               "TB_MOVIMENTO.TIPO = 'C' AND TB_PRENOTAZIONI.STATO <= 2 ORDER BY "
                               "TB_MOVIMENTO.COD_ARTICOLO"));
        while (r.next())
            titoli << r.integer(0);
    }
    for (int i = 0; i < titoli.size(); ++i) {
        // The progress text is the counter and the total, each padded to four digits: the 3rd of
        // 120 titles reads "0003.0120".
        if (avanzamento)
            avanzamento(i + 1, int(titoli.size()),
                        QString::number(i + 1).rightJustified(4, QLatin1Char('0')) + QLatin1Char('.') +
                            QString::number(titoli.size()).rightJustified(4, QLatin1Char('0')));
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(titoli[i], false, a);
        // CODICE is set from the list after the load, so the update targets that title whatever
        // the load left in it.
        a.CODICE = titoli[i];
        AGGIORNA_GIACENZA_ARTICOLO(db, a, QString(), 0);
    }
    // The count of titles recounted.
    return int(titoli.size());
}

QVector<RIGA_STCONSEGNE> RIGHE_STCONSEGNE(db::Database &db, bool soloNuovi, ORDINE_STCONSEGNE ordine)
{
    QVariantList v;
    QString sql = QStringLiteral(
        "SELECT TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COD_INTERNO, TB_ANAGRAFICA.TEL, "
        "TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.LIBRO, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.LINEA, "
        "TB_ARTICOLO.L_VOLUME, TB_ARTICOLO.QTA, TB_MARCA.DESCRIZIONE, TB_ARTICOLO.L_ISBN, "
        "TB_ARTICOLO.L_CODVESP, "
        "TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.L_EDIZIONE, TB_PRENOTAZIONI.FLAG_COLIBRI, TB_PRENOTAZIONI.QTA, "
        "SCUO_SCUOLA.NOMINATIVO, TB_CATEGORIA.CODICE_EAN "
        "FROM ((((TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
        "TB_PRENOTAZIONI.CLIENTE) "
        "INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO) "
        "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
        "LEFT JOIN SCUO_CLASSE ON SCUO_CLASSE.CODICE = TB_PRENOTAZIONI.RIF_LISTA) "
        "LEFT JOIN SCUO_SCUOLA ON SCUO_SCUOLA.CODICE = SCUO_CLASSE.SCUOLA "
        "LEFT JOIN TB_CATEGORIA ON TB_CATEGORIA.CODICE = TB_ARTICOLO.CATEGORIA");
    sql += condizioni(v);
    if (soloNuovi)
        sql +=
            QStringLiteral(" AND (TB_PRENOTAZIONI.STATO_STAMPA = 0 OR TB_PRENOTAZIONI.STATO_STAMPA IS NULL)");
    // Each order ends with CLIENTE, and LIBRO is appended after it, so a customer's rows stay
    // together and are sorted by title code.
    switch (ordine) {
    case ORDINE_STCONSEGNE::CognomeNome:
        sql += QStringLiteral(" ORDER BY TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_PRENOTAZIONI.CLIENTE");
        break;
    case ORDINE_STCONSEGNE::CodicePrenotazione:
        sql += QStringLiteral(
            " ORDER BY TB_ANAGRAFICA.COD_INTERNO, SCUO_SCUOLA.NOMINATIVO, TB_PRENOTAZIONI.CLIENTE");
        break;
    case ORDINE_STCONSEGNE::ScuolaCognomeNome:
        sql += QStringLiteral(" ORDER BY SCUO_SCUOLA.NOMINATIVO, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, "
                              "TB_PRENOTAZIONI.CLIENTE");
        break;
    }
    sql += QStringLiteral(", TB_PRENOTAZIONI.LIBRO");
    QVector<RIGA_STCONSEGNE> righe;
    bound::Rows r(db, sql, v);
    while (r.next()) {
        RIGA_STCONSEGNE x;
        x.COGNOME = r.text(0);
        x.NOME = r.text(1);
        x.COD_PRENOTAZIONE = r.text(2);
        x.TEL = r.text(3);
        x.CLIENTE = r.integer(4);
        x.LIBRO = r.integer(5);
        x.Titolo = r.text(6);
        // volume 0 is "(Nessuno)": no volume to show
        if (!r.isNull(8) && r.integer(8) != 0) {
            const int volume = r.integer(8);
            x.Titolo += QStringLiteral(" vol. ") +
                        (volume == 99 ? QStringLiteral("Unico") : QString::number(volume)) + QLatin1Char(' ');
        }
        if (!r.text(14).isEmpty())
            x.Titolo += QStringLiteral(", Ediz. ") + r.text(14);
        x.LINEA = r.text(7);
        x.QTA_PRESENTE = r.number(9);
        x.DEDITORE = r.text(10);
        // The code shown is the category's EAN prefix joined to the ISBN ("97" and "123" give
        // "97123"). Without an ISBN it is L_CODVESP, and failing that the article's internal code.
        if (!r.text(11).isEmpty())
            x.StCodice = r.text(18) + r.text(11);
        else if (!r.text(12).isEmpty())
            x.StCodice = r.text(12);
        else
            x.StCodice = r.text(13);
        x.FLAG_COLIBRI = r.integer(15);
        x.QTA = r.number(16);
        x.SCUOLA = r.text(17);
        righe << x;
    }
    return righe;
}

int SEGNA_STCONSEGNE_STAMPATE(db::Database &db)
{
    // Each retry runs the whole lambda with its own transaction and a fresh v, so filtroDitta's
    // values are not bound twice.
    return db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        QVariantList v;
        // The rows of a new-arrivals print, by their keys (a join in an UPDATE differs by backend).
        const int segnate = bound::exec(
            db,
            QStringLiteral(
                "UPDATE TB_PRENOTAZIONI SET STATO_STAMPA = 1 WHERE (STATO_STAMPA = 0 OR STATO_STAMPA IS "
                "NULL) AND EXISTS (SELECT 1 FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.CODICE = "
                "TB_PRENOTAZIONI.CLIENTE AND (TB_ANAGRAFICA.FLAG_PAUSA_ORDINI = 0 OR "
                "TB_ANAGRAFICA.FLAG_PAUSA_ORDINI IS NULL)) AND TB_PRENOTAZIONI.STATO = 2") +
                filtroDitta(v),
            v);
        tx.commit();
        return segnate;
    });
}

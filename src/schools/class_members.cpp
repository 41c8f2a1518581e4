/*
 * Lists, for one class list, each pupil's reservations grouped by reservation date, with the
 * booked quantities summed per group and a display name built for each row.
 */
#include "schools/class_members.h"

#include "core/data/bound_sql.h"

QList<COMPAGNO_CLASSE> COMPAGNI_CLASSE(db::Database &db, int classe)
{
    // RIF_LISTA on the reservation picks the class list. A row comes back per date and pupil, so a
    // pupil who booked on two days appears twice, each time with that day's SUM of QTA.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
            "TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COD_INTERNO, Sum(TB_PRENOTAZIONI.QTA) AS TOT_QTA "
            "FROM TB_ANAGRAFICA INNER JOIN TB_PRENOTAZIONI ON TB_ANAGRAFICA.CODICE = "
            "TB_PRENOTAZIONI.CLIENTE WHERE (TB_PRENOTAZIONI.RIF_LISTA = ?) "
            "GROUP BY TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
            "TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COD_INTERNO "
            "ORDER BY TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE"),
        {classe});
    QList<COMPAGNO_CLASSE> righe;
    while (r.next()) {
        COMPAGNO_CLASSE c;
        c.DATA_PRENOT = r.date(0);
        c.CLIENTE = r.integer(1);
        c.COGNOME = r.text(2);
        c.NOME = r.text(3);
        c.COD_INTERNO = r.text(4);
        c.TOT_QTA = r.number(5);
        const QString tra =
            c.COD_INTERNO.isEmpty() ? c.DATA_PRENOT.toString(QStringLiteral("dd/MM/yyyy")) : c.COD_INTERNO;
        c.Nominativo = QLatin1Char('[') + tra + QStringLiteral("] ") + c.COGNOME + QLatin1Char(' ') + c.NOME;
        righe << c;
    }
    return righe;
}

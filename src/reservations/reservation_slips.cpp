/*
 * Gathers what a pupil's reservation slip prints from the database. It gives the book rows with
 * their display texts, the class and school heading, the totals with the deposit, delivery and
 * membership lines, and the header line. Each function runs its own queries and keeps no state
 * between calls, so they can be called in any order. Amounts go through the shared FORMATO_IMPORTI
 * mask, and dates are always printed as dd/MM/yyyy.
 */
#include "reservations/reservation_slips.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"

using bound::Rows;

namespace
{

QString importo(double v)
{
    // An empty FORMATO_IMPORTI falls back to "#,##0.00", so amounts always get a mask.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

QString data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString numero(double v)
{
    // Up to 12 significant digits with no trailing zeros, so 3 prints "3" and 2.5 prints "2.5".
    return QString::number(v, 'g', 12);
}

// A deposit as the slip writes it: the plain number with the decimal comma ("50", "12,5").
QString accontoSemplice(double v)
{
    return numero(v).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// With consegna the delivered reservations (STATO 3) are left out and QD shows the order state;
// without it QD only marks state 2 with "**". Rows of no copies are always skipped.
QVector<RIGA_STPRENOTAZIONE> RIGHE_STPRENOTAZIONE(db::Database &db, int alunno, bool consegna)
{
    const QString sql =
        QStringLiteral(
            "SELECT A.COD_INTERNO, A.CODBAR_UNITARIO, A.SUBCATEGORIA, A.L_EDIZIONE, A.L_CODVESP, "
            "A.L_ISBN, A.L_VOLUME, M.DESCRIZIONE, A.LINEA, A.DESCRIZIONE, A.PREZZO, P.DATA_CONSEGNA, "
            "P.STATO_PRENOTAZIONE, P.QTA, P.STATO, P.QTA_RIT, P.FLAG_COLIBRI, A.QTA, S.DESCRSUBCAT "
            "FROM TB_PRENOTAZIONI P INNER JOIN TB_ARTICOLO A ON A.CODICE = P.LIBRO "
            "LEFT JOIN TB_MARCA M ON M.CODICE = A.MARCA "
            "LEFT JOIN TB_SUBCATEG S ON S.CODICE = A.SUBCATEGORIA AND A.SUBCATEGORIA > 0 "
            "WHERE P.CLIENTE = ? AND P.QTA > 0") +
        (consegna ? QStringLiteral(" AND P.STATO <> 3") : QString()) +
        QStringLiteral(" ORDER BY P.STATO_PRENOTAZIONE, M.DESCRIZIONE, A.LINEA, A.DESCRIZIONE, P.LIBRO");
    // The query text is written to the log before it runs.
    SCRIVI_LOG(sql, QStringLiteral(".log"));
    Rows r(db, sql, {alunno});
    QVector<RIGA_STPRENOTAZIONE> out;
    while (r.next()) {
        RIGA_STPRENOTAZIONE x;
        x.COD_INTERNO = r.text(0);
        x.CODBAR_UNITARIO = r.text(1).trimmed();
        x.SUBCATEGORIA = r.integer(2);
        x.L_EDIZIONE = r.text(3);
        x.L_CODVESP = r.text(4);
        x.L_ISBN = r.text(5);
        x.L_VOLUME = r.integer(6);
        x.EDITORE = r.text(7);
        x.LINEA = r.text(8);
        x.TTITOLO = r.text(9);
        x.PREZZO = r.number(10);
        x.DATA_CONSEGNA = r.isNull(11) ? QDate() : r.date(11);
        x.STATO_PRENOTAZIONE = r.integer(12);
        x.QTA = r.number(13);
        x.STATO = r.integer(14);
        x.QTA_RIT = r.number(15);
        x.FLAG_COLIBRI = r.integer(16);
        x.QTA_PRESENTE = r.number(17);

        // The printed title is built on the bare one, for example "Storia vol. 2, Ediz. blu";
        // blank editions and volume 0 add nothing.
        x.TITOLO = x.TTITOLO;
        if (x.L_VOLUME > 0)
            x.TITOLO += QStringLiteral(" vol. ") + QString::number(x.L_VOLUME);
        if (!x.L_EDIZIONE.trimmed().isEmpty())
            x.TITOLO += QStringLiteral(", Ediz. ") + x.L_EDIZIONE;
        // The code shown prefers the ISBN with "978" in front, then L_CODVESP, then the internal
        // code; blanks count as missing.
        x.StCodice = !x.L_ISBN.trimmed().isEmpty()      ? QStringLiteral("978") + x.L_ISBN
                     : !x.L_CODVESP.trimmed().isEmpty() ? x.L_CODVESP
                                                        : x.COD_INTERNO;
        x.StPrezzo = importo(x.PREZZO);
        x.QR = x.QTA_RIT > 0 ? numero(x.QTA_RIT) : QString();
        if (!consegna) {
            x.QD = x.STATO == 2 ? QStringLiteral("**") : QString();
        } else {
            x.QD = x.STATO == 1 ? QStringLiteral("IN ORDINE")
                                : (x.STATO == 2 ? QStringLiteral("CONSEGNARE") : QString());
            // A row that is neither ordered nor to deliver shows the copies of the title on hand,
            // for example "P : 4", when there are any.
            if (x.QD.isEmpty() && x.QTA_PRESENTE > 0)
                x.QD = QStringLiteral("P : ") + numero(x.QTA_PRESENTE);
        }
        // A STATO_PRENOTAZIONE other than 0, 1 or 2 leaves the group heading empty.
        switch (x.STATO_PRENOTAZIONE) {
        case 0:
            x.StStatoPrenot = QStringLiteral("ELENCO LIBRI PRENOTATI ");
            break;
        case 1:
            x.StStatoPrenot = QStringLiteral("ELENCO LIBRI RITIRATI IL ") + data(x.DATA_CONSEGNA);
            break;
        case 2:
            x.StStatoPrenot = QStringLiteral("ELENCO LIBRI GIA' RITIRATI ");
            break;
        default:
            break;
        }
        // The join already drops the description for subcategory 0; this keeps DMATERIA empty in
        // that case as well.
        x.DMATERIA = x.SUBCATEGORIA > 0 ? r.text(18) : QString();
        out.append(x);
    }
    return out;
}

SCUOLA_STPRENOTAZIONE LEGGI_SCUOLA_STPRENOTAZIONE(db::Database &db, int classe)
{
    Rows r(db,
           QStringLiteral(
               "SELECT C.CLASSE, C.MATERIA, C.SEZIONE, P.SPECIALIZZA, S.TIPO, S.NOMINATIVO, S.COMUNE, "
               "S.PROVINCIA FROM SCUO_CLASSE C INNER JOIN SCUO_SCUOLA S ON S.CODICE = C.SCUOLA LEFT JOIN "
               "SCUO_SPECIALIZZA P ON P.CODICE = C.MATERIA WHERE C.CODICE = ?"),
           {classe});
    SCUOLA_STPRENOTAZIONE s;
    // An unknown class gives an empty struct.
    if (!r.next())
        return s;
    // The specialization is added only when the class has a MATERIA above 0. For example "3 sez.
    // B" followed by " " and its name.
    const QString materia = r.integer(1) > 0 ? QStringLiteral(" ") + r.text(3) : QString();
    s.StClasse = r.text(0) + QStringLiteral(" sez. ") + r.text(2) + materia;
    s.TIPO = r.text(4);
    s.NOMINATIVO = r.text(5);
    s.Luogo = r.text(6);
    if (!r.text(7).trimmed().isEmpty())
        s.Luogo += QStringLiteral(" (") + r.text(7) + QLatin1Char(')');
    return s;
}

TOTALI_STPRENOTAZIONE CALCOLA_TOTALI_PRENOTAZIONE(db::Database &db, int alunno)
{
    TOTALI_STPRENOTAZIONE t;
    Rows r(db,
           QStringLiteral(
               "SELECT P.QTA, A.PREZZO, P.STATO_PRENOTAZIONE, P.DATA_PRENOT FROM TB_PRENOTAZIONI P LEFT "
               "JOIN TB_ARTICOLO A ON A.CODICE = P.LIBRO WHERE P.CLIENTE = ? ORDER BY P.RIF_LISTA DESC, "
               "P.LIBRO"),
           {alunno});
    // The booking date of the first row in RIF_LISTA DESC, LIBRO order is the one the deposit line
    // shows.
    QDate primaData;
    bool prima = true;
    while (r.next()) {
        if (prima) {
            primaData = r.isNull(3) ? QDate() : r.date(3);
            prima = false;
        }
        t.copie += r.number(0);
        t.valore += r.number(0) * r.number(1);
        // Copies and value with STATO_PRENOTAZIONE 1 are also counted as collected; the membership
        // discount is based on that value.
        if (r.integer(2) == 1) {
            t.copieRitirate += r.number(0);
            t.valoreRitirato += r.number(0) * r.number(1);
        }
    }
    Rows a(
        db,
        QStringLiteral("SELECT A.SCU_ACCONTO_L, A.SCUO_TIPOALUNNO, A.SCUO_SOCIOTESSERA, A.SCUO_SCONTO, "
                       "A.SCUO_SOCIORIFERIM, T.TIPOALUNNO FROM TB_ANAGRAFICA A LEFT JOIN TB_TIPOALUNNO T ON "
                       "T.CODICE = A.SCUO_TIPOALUNNO WHERE A.CODICE = ?"),
        {alunno});
    const bool trovato = a.next();
    // A missing pupil counts as a deposit of 0.
    const double deposito = trovato ? a.number(0) : 0;
    t.ACCONTO = deposito;

    Rows m(
        db,
        QStringLiteral("SELECT DATA_VERSAMENTO, IMPORTO FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = ? ORDER BY "
                       "DATA_VERSAMENTO DESC, CODICE DESC"),
        {alunno});
    // When deposit rows exist, the deposit becomes the amount still to offset. Example: deposit 50
    // and rows of 20 and 12.5 give ACCONTO 17.5.
    if (m.size() > 0) {
        t.acconti << QStringLiteral("Acconto del ") + data(primaData) + QStringLiteral(" : ") +
                         accontoSemplice(deposito) + QStringLiteral("€");
        double scalati = 0;
        while (m.next()) {
            scalati += m.number(1);
            // Every row is subtracted, but only the first four (newest first) are listed, so at
            // most five lines are printed together with the deposit line.
            if (t.acconti.size() < 5)
                t.acconti << QStringLiteral("Scalato il ") + data(m.isNull(0) ? QDate() : m.date(0)) +
                                 QStringLiteral(" : ") + accontoSemplice(m.number(1)) + QStringLiteral("€");
        }
        t.accontoASaldo = true;
        t.ACCONTO = deposito - scalati;
    }

    Rows c(db,
           QStringLiteral(
               "SELECT P.DATA_CONSEGNA, SUM(A.PREZZO * P.QTA) FROM TB_PRENOTAZIONI P LEFT JOIN TB_ARTICOLO A "
               "ON A.CODICE = P.LIBRO WHERE P.CLIENTE = ? AND P.STATO = 3 GROUP BY P.DATA_CONSEGNA ORDER BY "
               "P.DATA_CONSEGNA"),
           {alunno});
    // At most five delivery dates are printed, oldest first, each with the value of that day's
    // copies; a date that is not set prints as "Consegnato    -> ".
    while (c.next() && t.consegnati.size() < 5) {
        const QString quando = c.isNull(0) ? QStringLiteral("Consegnato    -> ")
                                           : QStringLiteral("Consegnato il ") + data(c.date(0));
        t.consegnati << quando + QStringLiteral(" : ") + importo(c.number(1)) + QStringLiteral(" €");
    }

    // A pupil type of 1 or more makes the pupil a member. For example, a 10% discount on a
    // collected value of 200 gives sconto 20 and pagato 180.
    if (trovato && a.integer(1) >= 1) {
        t.socio = true;
        t.rigaSocio = QStringLiteral("Socio ") + a.text(5) + QStringLiteral(", ") + numero(a.number(3)) +
                      QStringLiteral("%, Rif.");
        if (!a.text(2).trimmed().isEmpty())
            t.rigaSocio += QStringLiteral(" n° ") + a.text(2);
        t.rigaSocio += QLatin1Char(' ') + a.text(4) + QStringLiteral(" :");
        t.sconto = a.number(3) * t.valoreRitirato / 100;
        t.pagato = t.valoreRitirato - t.sconto;
    }
    return t;
}

// Builds the slip header, for example "ROSSI ANNA, Acconto : 50,00 [ Tel. 0123 ] data prenotazione
// : 01/09/2023". The deposit part appears only above 0 and the phone part only when it is not
// blank.
QString INTESTAZIONE_STPRENOTAZIONE(const QString &cognome, const QString &nome, double acconto,
                                    const QString &tel, const QDate &d)
{
    QString t = cognome + QLatin1Char(' ') + nome;
    if (acconto > 0)
        t += QStringLiteral(", Acconto : ") + importo(acconto);
    if (!tel.trimmed().isEmpty())
        t += QStringLiteral(" [ Tel. ") + tel + QStringLiteral(" ]");
    t += QStringLiteral(" data prenotazione : ") + data(d);
    return t;
}

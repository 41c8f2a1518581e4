/*
 * Queries and actions for moving a reserved copy between pupils. PRENOTAZIONI_RIASSEGNABILI lists
 * a title's reservations in states 0 and 2 with the pupil's name, a state label and a class text.
 * RIASSEGNA_AUTOMATICO takes the first arrived row of such a list and reassigns its copy. The
 * other functions describe a title or a class and compute a title's stock situation or one pupil's
 * reservation state.
 */
#include "reservations/reassignment.h"

#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "reservations/engine.h"
#include "reservations/records.h"
#include "reservations/replanning.h"
#include <QHash>

using bound::Rows;

QString DESCRIVI_TITOLO_RIASSEGNAMENTO(db::Database &db, int libro)
{
    Rows r(db, QStringLiteral("SELECT DESCRIZIONE, LINEA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro});
    // An empty string when the title does not exist.
    return r.next() ? r.text(0) + QLatin1Char(' ') + r.text(1) : QString();
}

QString CLASSE_RIASSEGNAMENTO(db::Database &db, int rifLista)
{
    // List reference 0 is shown as "Extra Lista" without a query.
    if (rifLista == 0)
        return QStringLiteral("Extra Lista");
    Rows r(db,
           QStringLiteral(
               "SELECT S.TIPO, S.NOMINATIVO, S.COMUNE, C.CLASSE, C.SEZIONE, C.MATERIA, P.SPECIALIZZA FROM "
               "SCUO_CLASSE C INNER JOIN SCUO_SCUOLA S ON S.CODICE = C.SCUOLA LEFT JOIN SCUO_SPECIALIZZA P "
               "ON P.CODICE = C.MATERIA WHERE C.CODICE = ?"),
           {rifLista});
    if (!r.next())
        return QString();
    // Example: type T, school S, town C, class 3, section A and a positive subject give "T - S
    // (C), Cl.3 A, <SPECIALIZZA>"; a blank town or section, or a subject of 0, drops its part.
    QString t = r.text(0) + QStringLiteral(" - ") + r.text(1);
    if (!r.text(2).trimmed().isEmpty())
        t += QStringLiteral(" (") + r.text(2) + QLatin1Char(')');
    t += QStringLiteral(", Cl.") + r.text(3);
    if (!r.text(4).trimmed().isEmpty())
        t += QLatin1Char(' ') + r.text(4);
    if (r.integer(5) > 0)
        t += QStringLiteral(", ") + r.text(6);
    return t;
}

QVector<RIGA_RIASSEGNAMENTO> PRENOTAZIONI_RIASSEGNABILI(db::Database &db, int libro, int cedente,
                                                        int ricevente, bool automatico)
{
    QString sql = QStringLiteral(
        "SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO, "
        "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_PRENOTAZIONI.STATO, TB_PRENOTAZIONI.LIBRO, "
        "TB_PRENOTAZIONI.RIF_LISTA, TB_ANAGRAFICA.FLAG_PAUSA_ORDINI FROM TB_PRENOTAZIONI INNER JOIN "
        "TB_ANAGRAFICA ON "
        "TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE (TB_PRENOTAZIONI.STATO = 2 OR "
        "TB_PRENOTAZIONI.STATO = 0) AND TB_PRENOTAZIONI.LIBRO = ?");
    QVariantList v{libro};
    // The giver is left out of the list only when no receiver is named.
    if (ricevente == 0 && cedente != 0) {
        sql += QStringLiteral(" AND TB_PRENOTAZIONI.CLIENTE <> ?");
        v << cedente;
    }
    // Automatic mode lists the newest reservations first, so RIASSEGNA_AUTOMATICO takes the copy
    // of the latest arrived one; manual mode shows the oldest first.
    sql += automatico
               ? QStringLiteral(" ORDER BY TB_PRENOTAZIONI.DATA_PRENOT DESC, TB_ANAGRAFICA.COD_INTERNO DESC, "
                                "TB_PRENOTAZIONI.CLIENTE DESC")
               : QStringLiteral(" ORDER BY TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO, "
                                "TB_PRENOTAZIONI.CLIENTE");
    Rows r(db, sql, v);
    QVector<RIGA_RIASSEGNAMENTO> out;
    // Class texts are cached per list reference, so each class is queried once per call.
    QHash<int, QString> classi;
    while (r.next()) {
        RIGA_RIASSEGNAMENTO x;
        x.CLIENTE = r.integer(0);
        x.DATA_PRENOT = r.isNull(1) ? QDate() : r.date(1);
        x.COD_INTERNO = r.text(2);
        x.COGNOME = r.text(3);
        x.NOME = r.text(4);
        x.STATO = r.integer(5);
        x.LIBRO = r.integer(6);
        x.RIF_LISTA = r.integer(7);
        x.St_Stato = ETICHETTA_STATO_PRENOTAZIONE(x.STATO);
        x.ST_NOMINATIVO = x.COGNOME + QLatin1Char(' ') + x.NOME;
        if (!classi.contains(x.RIF_LISTA))
            classi.insert(x.RIF_LISTA, CLASSE_RIASSEGNAMENTO(db, x.RIF_LISTA));
        x.St_Classe = classi.value(x.RIF_LISTA);
        out.append(x);
    }
    return out;
}

bool RIASSEGNA_AUTOMATICO(db::Database &db, int libro, int &cedente, int ricevente,
                          const QVector<RIGA_RIASSEGNAMENTO> &righe)
{
    for (const RIGA_RIASSEGNAMENTO &r : righe) {
        if (r.STATO != statoPrenotazione::ARRIVATO)
            continue;
        // With a receiver and no giver, the pupil of this arrived row becomes the giver and is
        // passed back through the reference.
        if (ricevente != 0 && cedente == 0)
            cedente = r.CLIENTE;
        RIASSEGNA_COPIA_ARRIVATA(db, ricevente, cedente, libro);
        // Only the first arrived row is used; false when no row has arrived.
        return true;
    }
    return false;
}

STATO_TITOLO CALCOLA_STATO_TITOLO(db::Database &db, int libro)
{
    SCH_ARTICOLO a;
    CARICA_ARTICOLO_DA_DATABASE(libro, false, a);
    a.CODICE = libro;
    STATO_TITOLO s;
    s.giacenza = AGGIORNA_GIACENZA_ARTICOLO(db, a, QString(), a.QTA);
    s.prenotato = CALCOLA_QTA_DA_RITIRARE(db, libro);
    // Available copies are stock minus copies to collect, and this can be negative.
    s.disponibile = s.giacenza - s.prenotato;
    ELENCO_ALUNNI elenco;
    s.inOrdine = CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, libro, elenco);
    return s;
}

int STATO_PRENOTAZIONE_ALUNNO(db::Database &db, int alunno, int libro)
{
    const QVariant v =
        bound::scalar(db, QStringLiteral("SELECT STATO FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ?"),
                      {alunno, libro});
    // -1 when the pupil has no reservation for the title or its STATO is NULL.
    return v.isNull() ? -1 : v.toInt();
}

/*
 * Serves one title's adoption and reservation views. CARICA_ADOZIONI_LIBRO lists the
 * SCUO_LISTALIBRI rows that hold the title, and CAMBIA_STATO_ADOZIONE and ELIMINA_ADOZIONE write
 * one of those rows by its CODICE. CARICA_PRENOTAZIONI_LIBRO reads TB_PRENOTAZIONI joined with
 * TB_ANAGRAFICA and sums the quantities per state in the same pass. Deleting a booked reservation
 * and recomputing the stock both go through the installed reservation services; the deletion runs
 * inside SU_TITOLO for the title. The rows' display texts are composed while loading, so views
 * need no further queries.
 */
#include "schools/title_adoptions.h"

#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/reservation_services.h"
#include "schools/school_data_module.h"

QString RIGA_ADOZIONE::SScuola() const
{
    return TIPO + QLatin1Char(' ') + NOMINATIVO + QStringLiteral(" - ") + COMUNE + QStringLiteral(" (") +
           PROVINCIA + QLatin1Char(')');
}

// Example: CLASSE 3, SEZIONE "B", MATERIA 2, SPECIALIZZA "Linguistico" gives "3 sez. B -
// Linguistico". With MATERIA 0 it gives "3 sez. B".
QString RIGA_ADOZIONE::Sclasse() const
{
    QString testo = QString::number(CLASSE) + QStringLiteral(" sez. ") + SEZIONE;
    if (MATERIA > 0)
        testo += QStringLiteral(" - ") + SPECIALIZZA;
    return testo;
}

QString RIGA_ADOZIONE::Sstato() const
{
    return TESTO_ADOZIONE(A);
}

QList<RIGA_ADOZIONE> CARICA_ADOZIONI_LIBRO(db::Database &db, int libro)
{
    // The inner joins drop any list row whose class, school or SCUO_SPECIALIZZA row is missing. A
    // class with MATERIA 0 therefore appears only if SCUO_SPECIALIZZA has a row with CODICE 0.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_LISTALIBRI.CODICE, SCUO_LISTALIBRI.CLASSE, SCUO_LISTALIBRI.A, SCUO_CLASSE.CLASSE, "
            "SCUO_CLASSE.SEZIONE, SCUO_CLASSE.MATERIA, SCUO_SPECIALIZZA.SPECIALIZZA, SCUO_SCUOLA.TIPO, "
            "SCUO_SCUOLA.NOMINATIVO, SCUO_SCUOLA.COMUNE, SCUO_SCUOLA.PROVINCIA "
            "FROM SCUO_SPECIALIZZA INNER JOIN (SCUO_SCUOLA INNER JOIN (SCUO_CLASSE INNER JOIN "
            "SCUO_LISTALIBRI "
            "ON SCUO_CLASSE.CODICE = SCUO_LISTALIBRI.CLASSE) ON SCUO_SCUOLA.CODICE = SCUO_CLASSE.SCUOLA) "
            "ON SCUO_SPECIALIZZA.CODICE = SCUO_CLASSE.MATERIA "
            "WHERE SCUO_LISTALIBRI.LIBRO = ? ORDER BY SCUO_LISTALIBRI.CODICE"),
        {libro});
    QList<RIGA_ADOZIONE> righe;
    while (r.next()) {
        RIGA_ADOZIONE a;
        // CODSCUO receives the list row's CODICE, the key that CAMBIA_STATO_ADOZIONE and
        // ELIMINA_ADOZIONE take as codiceRiga.
        a.CODSCUO = r.integer(0);
        a.CODCLASSE = r.integer(1);
        a.A = r.integer(2);
        a.CLASSE = r.integer(3);
        a.SEZIONE = r.text(4);
        a.MATERIA = r.integer(5);
        a.SPECIALIZZA = r.text(6);
        a.TIPO = r.text(7);
        a.NOMINATIVO = r.text(8);
        a.COMUNE = r.text(9);
        a.PROVINCIA = r.text(10);
        righe.append(a);
    }
    return righe;
}

int STATO_ADOZIONE_SUCCESSIVO(int stato)
{
    switch (stato) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    default:
        return stato;
    }
}

int CAMBIA_STATO_ADOZIONE(db::Database &db, int codiceRiga, int statoAttuale)
{
    // The new state is derived from the caller's statoAttuale rather than a fresh read, and it is
    // written unconditionally. An unknown state is written back unchanged.
    const int stato = STATO_ADOZIONE_SUCCESSIVO(statoAttuale);
    bound::exec(db, QStringLiteral("UPDATE SCUO_LISTALIBRI SET A = ? WHERE CODICE = ?"), {stato, codiceRiga});
    return stato;
}

void ELIMINA_ADOZIONE(db::Database &db, int codiceRiga)
{
    bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CODICE = ?"), {codiceRiga});
}

PRENOTAZIONI_LIBRO CARICA_PRENOTAZIONI_LIBRO(db::Database &db, int libro)
{
    // valori already holds the title code when filtroDitta gets it. Any value filtroDitta adds
    // therefore follows the LIBRO placeholder, just as its text follows it in the WHERE clause.
    QVariantList valori{libro};
    const QString ditta = filtroDitta(valori);
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.DATA_CONSEGNA, TB_PRENOTAZIONI.DATA_PRENOT, "
            "TB_PRENOTAZIONI.STATO, TB_PRENOTAZIONI.QTA, TB_PRENOTAZIONI.FLAG_COLIBRI, "
            "TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, "
            "TB_ANAGRAFICA.FISC_LOCALITA, TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.COD_INTERNO, "
            "TB_ANAGRAFICA.FLAG_PAUSA_ORDINI, TB_ANAGRAFICA.TEL "
            "FROM TB_ANAGRAFICA INNER JOIN TB_PRENOTAZIONI ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
            "WHERE TB_PRENOTAZIONI.LIBRO = ?") +
            ditta +
            QStringLiteral(" ORDER BY TB_PRENOTAZIONI.STATO, TB_PRENOTAZIONI.DATA_CONSEGNA DESC, "
                           "TB_PRENOTAZIONI.DATA_PRENOT DESC, TB_ANAGRAFICA.COD_INTERNO DESC"),
        valori);
    PRENOTAZIONI_LIBRO p;
    while (r.next()) {
        RIGA_PRENOTAZIONE_LIBRO x;
        x.CLIENTE = r.integer(0);
        x.DATA_CONSEGNA = r.date(1);
        x.DATA_PRENOT = r.date(2);
        x.STATO = r.integer(3);
        x.QTA = r.number(4);
        x.FLAG_COLIBRI = r.integer(5);
        const QString ragsoc = r.text(6);
        const QString codInterno = r.text(12);
        // Example: COD_INTERNO "12", an empty RAGSOC and COGNOME, NOME give "(12) COGNOME NOME".
        // When RAGSOC is set, it is followed by RAGSOC2 instead of the name.
        if (!codInterno.isEmpty())
            x.Nominativo = QLatin1Char('(') + codInterno + QStringLiteral(") ");
        x.Nominativo += ragsoc.isEmpty() ? r.text(8) + QLatin1Char(' ') + r.text(9)
                                         : ragsoc + QLatin1Char(' ') + r.text(7);
        x.Localita = r.text(10) + QStringLiteral(" (") + r.text(11) + QLatin1Char(')');
        x.PAUSA = r.integer(13) == 1;
        x.TEL = r.text(14);
        x.Sstato = ETICHETTA_STATO_PRENOTAZIONE(x.STATO, x.PAUSA);

        // Each row adds to at most one state total, but every row adds to complessiva. The pause
        // and cover totals cut across states, so the state totals need not add up to complessiva.
        switch (x.STATO) {
        case statoPrenotazione::PRENOTATO:
            p.prenotata += x.QTA;
            break;
        case statoPrenotazione::ORDINATO:
            p.ordinata += x.QTA;
            break;
        case statoPrenotazione::ARRIVATO:
            p.daRitirare += x.QTA;
            break;
        case statoPrenotazione::RITIRATO:
            p.ritirata += x.QTA;
            break;
        default:
            break;
        }
        p.complessiva += x.QTA;
        if (x.PAUSA)
            p.inPausa += x.QTA;
        if (x.FLAG_COLIBRI == 1 || x.FLAG_COLIBRI == 2)
            p.daCopertinare += x.QTA;
        p.righe.append(x);
    }
    return p;
}

QString TESTO_SALDO(double giacenza, double daRitirare)
{
    // Example: giacenza 5 and daRitirare 3 give "2"; 3 and 3 give "OK"; 0 and 2 give "-2".
    if (giacenza == 0 && daRitirare == 0)
        return QString();
    const double saldo = giacenza - daRitirare;
    return saldo == 0 ? QStringLiteral("OK") : QString::number(saldo);
}

bool ELIMINA_PRENOTAZIONE_PRENOTATA(db::Database &db, const RIGA_PRENOTAZIONE_LIBRO &riga, int libro)
{
    if (riga.STATO != statoPrenotazione::PRENOTATO)
        return false;
    // STATO = 0 in the statement rechecks the state when the delete runs, so a reservation that
    // has moved on since it was read matches nothing.
    QString condizione = QStringLiteral("CLIENTE = ? AND LIBRO = ? AND STATO = 0 AND QTA = ?");
    QVariantList valori{riga.CLIENTE, libro, riga.QTA};
    for (const auto &[colonna, data] : {std::pair{QStringLiteral("DATA_PRENOT"), riga.DATA_PRENOT},
                                        std::pair{QStringLiteral("DATA_CONSEGNA"), riga.DATA_CONSEGNA}}) {
        // An invalid QDate stands for a Null column. It is matched with IS NULL because "= ?"
        // never matches Null.
        if (data.isValid()) {
            condizione += QStringLiteral(" AND %1 = ?").arg(colonna);
            valori << data;
        } else {
            condizione += QStringLiteral(" AND %1 IS NULL").arg(colonna);
        }
    }
    int eliminate = 0;
    // Rows alike in every shown value are one and the same to the user; the first is deleted,
    // under the title's lock.
    SERVIZI_PRENOTAZIONI_INSTALLATI().SU_TITOLO(db, libro, [&] {
        // SQLite accepts DELETE with LIMIT only in builds compiled for it, so there the single row
        // is picked by rowid in a subquery. Other backends use DELETE ... LIMIT 1.
        if (db.backend() == db::Backend::SQLite)
            eliminate =
                bound::exec(db,
                            QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE rowid = (SELECT rowid FROM "
                                           "TB_PRENOTAZIONI WHERE %1 LIMIT 1)")
                                .arg(condizione),
                            valori);
        else
            eliminate = bound::exec(
                db, QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE %1 LIMIT 1").arg(condizione), valori);
    });
    // eliminate stays 0 when no row matched.
    return eliminate > 0;
}

double QTA_USATO_DISPONIBILE(db::Database &db, int libro)
{
    return bound::scalar(
               db, QStringLiteral("SELECT SUM(QTA) FROM TB_USATO WHERE COD_LIBRO = ? AND STATO = 0"), {libro})
        .toDouble();
}

double RICALCOLA_SITUAZIONE_LIBRO(db::Database &db, SCH_ARTICOLO &articolo, double qtaMemorizzata)
{
    ServiziPrenotazioni &motore = SERVIZI_PRENOTAZIONI_INSTALLATI();
    // The arrived reservations are corrected first, using articolo. The article is then reread
    // into letto, and the stock is recomputed from that fresh row rather than from articolo.
    motore.CORREGGI_PRENOTAZIONI_ARRIVATE(db, articolo);
    SCH_ARTICOLO letto;
    CARICA_ARTICOLO_DA_DATABASE(articolo.CODICE, false, letto);
    return motore.AGGIORNA_GIACENZA_ARTICOLO(db, letto, QString(), qtaMemorizzata);
}

#pragma once
// The booking situation: the checks run at every opening (reservations whose title left their
// class list, duplicates) and the figures (copies per state, booking and served pupils, the
// cover-price value per state, paused pupils, deposits). A supplier above 0 restricts the
// reservations to the titles whose publisher is associated with it.

#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

namespace db
{
class Database;
}

// " AND ..." that keeps the reservations of the supplier's titles (nothing for 0), with its
// values appended. An association in several companies counts once.
QString filtroFornitoreSituazione(db::Database &db, int fornitore, QVariantList &valori);

// The opening checks: deletes each reservation of a class whose list no longer has its title
// (one transaction; collected ones are only logged), then the duplicates. Messages:
// "ERRORI su riga prenotata per mancanza di lista cancellata : <n>" and "Verifica eseguita.".
// Returns the rows deleted.
int CONTROLLI_APERTURA_SITUAZIONE(db::Database &db);

// Copies per state (STATO, Sum(QTA)), states in order.
QVector<QPair<int, double>> QUANTITA_PER_STATO(db::Database &db, int fornitore);

struct FIGURE_SITUAZIONE {
    QVector<QPair<int, double>> QUANTITA; // per state
    int PRENOTANTI = 0;
    int EVASI = 0; // pupils whose copies are all collected
    double IMPORTI[4] = {0, 0, 0, 0};
    double TOTALE = 0;
    int IN_PAUSA = 0;
    double ACCONTI = 0;
    double ACCONTI_RESI = 0;
    double TOTALE_ACCONTI = 0;
};

// The figures; passo (optional) is told the name of each read as it starts.
FIGURE_SITUAZIONE CALCOLA_FIGURE_SITUAZIONE(db::Database &db, int fornitore,
                                            const std::function<void(const QString &)> &passo = {});

// "N° totale prenotanti : <n>" with "; n° evase <e>; da evadere <rest>" when some are served.
QString TESTO_PRENOTANTI(const FIGURE_SITUAZIONE &figure);

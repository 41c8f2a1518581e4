#pragma once
// The pupils who hold reservations on one class list, one row per pupil and reservation date,
// with the books booked on that date.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

struct COMPAGNO_CLASSE {
    QDate DATA_PRENOT;
    int CLIENTE = 0;
    QString COGNOME;
    QString NOME;
    QString COD_INTERNO;
    double TOT_QTA = 0;
    // "[<internal code>] <surname> <name>", or the reservation date in the brackets when the
    // pupil has no internal code.
    QString Nominativo;
    bool operator==(const COMPAGNO_CLASSE &) const = default;
};

// By internal code, then reservation date.
QList<COMPAGNO_CLASSE> COMPAGNI_CLASSE(db::Database &db, int classe);

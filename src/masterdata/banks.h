#pragma once
// Banks: the branch search of the banks dialog, the towns listed in it, a new branch's code,
// and a company's own bank accounts for the presenting bank.

#include "platform/db/dataset.h"

#include <QString>

// The branches matching the given fields (each only when given; the town "(Nessuno)" or empty
// means any), ordered by bank and locality; all values bound.
void CERCA_BANCHE(db::Query &query, const QString &banca, const QString &comune, const QString &abi,
                  const QString &cab, const QString &provincia);
// The towns of TB_BANCHE with their counts, after a first "(Nessuno)".
void APRI_COMUNI_BANCHE(db::Query &query);
// Prepares a live data set of branches for new rows: code = highest + 1, retried on a duplicate.
void PREPARA_BANCHE(db::Query &query);

// One bank account of a company as the presenting-bank list shows it.
struct BancaPresentazione {
    int COD_BANCA = 0;
    QString TESTO;
};
QList<BancaPresentazione> BANCHE_PRESENTAZIONE(int ditta);

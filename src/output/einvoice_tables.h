#pragma once
// The electronic-invoice code tables (TB_PA_TIPOCASSA, TB_PA_NATURA, TB_PA_REGIMEFISCALE,
// TB_PA_MODALITAPAGAMENTO) opened as live queries for the table window, each ordered by CODICE.

#include "platform/db/dataset.h"

#include <QString>

// Opens the query of one of the four tables, live; another name opens nothing.
void APRI_TABELLA_PA(db::Query &query, const QString &tabella);

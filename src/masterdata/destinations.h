#pragma once
// Goods destinations: links between a principal account and the accounts that are its delivery
// places (TB_DESTINAZIONI), made from past documents or by hand.

#include "platform/db/dataset.h"

// The destinations of a principal (every link when it is 0 or less), with ST_NOMINATIVO and
// ST_LOCALITA.
void APRI_DESTINAZIONI(db::Query &query, int principale);
// Links every document's account to its goods destination once, in one transaction; returns
// the links added.
int ELABORA_NUOVE_DESTINAZIONI();
// Accounts of any kind that are nobody's destination, in the province.
void APRI_CANDIDATI(db::Query &query, const QString &provincia);
// Links a destination; false (nothing written) for the principal itself or a link that exists.
bool COLLEGA_DESTINAZIONE(int principale, int secondaria);
void ELIMINA_DESTINAZIONE(int principale, int secondaria);

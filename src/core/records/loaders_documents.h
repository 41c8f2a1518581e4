#pragma once
// Loaders of account cards: by code or from the current row of a data set; with correlati the
// related lookup rows are loaded too.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

void CARICA_SCHEDARIO_DA_DATABASE(int codice, bool correlati, SCH_SCHEDARIO &record);
void CARICA_SCHEDARIO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_SCHEDARIO &record);

#pragma once
// Loaders of articles: by code or from the current row of a data set; with correlati the
// related lookup rows are loaded too.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

void CARICA_ARTICOLO_DA_DATABASE(int codice, bool correlati, SCH_ARTICOLO &record);
void CARICA_ARTICOLO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ARTICOLO &record);

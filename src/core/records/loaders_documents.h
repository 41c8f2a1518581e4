#pragma once
// Loaders of documents and cards: by code or from the current row of a data set; with correlati
// the related lookup rows are loaded too; the title of a document.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

void CARICA_DOCUMENTO_DA_DATABASE(int codice, bool correlati, SCH_DOCUMENTO &record);
void CARICA_DOCUMENTO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_DOCUMENTO &record);
void CARICA_SCHEDARIO_DA_DATABASE(int codice, bool correlati, SCH_SCHEDARIO &record);
void CARICA_SCHEDARIO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_SCHEDARIO &record);

// "<type>, n° <number> del <dd/mm/yyyy>", without "<type>, " when the type has no description.
QString COMPONI_TITOLO_DOCUMENTO(const SCH_DOCUMENTO &documento);

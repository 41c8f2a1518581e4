#pragma once
// Loaders of accounts: an account by code or from the current row of a data set (with correlati
// its related lookup rows too), the company as an account, the e-invoice record, the display name.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

void CARICA_ANAGRAFICA_DA_DATABASE(int codice, bool correlati, SCH_ANAGRAFICA &record);
void CARICA_ANAGRAFICA_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ANAGRAFICA &record);

// The company (TB_DITTA) as an account: names, display name, registered address and its lines,
// PIVA and PIVA_NAZIONE "IT"; CODICE is the asked code even when the row is missing.
void CARICA_DITTA_DA_DATABASE(int codice, SCH_ANAGRAFICA &record);

// daAnagrafica: the code is an account and the record takes its TB_ANAGRAFICA_PARAMETRI rows;

// otherwise the code is a document and the record takes its TB_DOCUMENTI_ORDINI row.
void CARICA_RECORD_PA_DA_DATABASE(int codice, bool daAnagrafica, RECORD_PA &record);

// RAGSOC + " " + RAGSOC2 when RAGSOC is not blank, else COGNOME + " " + NOME (each trimmed).
void COMPONI_NOMINATIVO(const SCH_ANAGRAFICA &record, QString &risultato);

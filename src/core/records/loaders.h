#pragma once
// Record loaders: one per shared record reads the row of a code into it (a cleared record when
// the row is missing or the query fails); the four large records can also be copied from the
// current row of an open data set. With correlati the related lookup rows are loaded too.
// Also the company letterhead query and the system options loader.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

void CARICA_ANAGRAFICA_DA_DATABASE(int codice, bool correlati, SCH_ANAGRAFICA &record);
void CARICA_ANAGRAFICA_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ANAGRAFICA &record);
void CARICA_ARTICOLO_DA_DATABASE(int codice, bool correlati, SCH_ARTICOLO &record);
void CARICA_ARTICOLO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ARTICOLO &record);
void CARICA_DOCUMENTO_DA_DATABASE(int codice, bool correlati, SCH_DOCUMENTO &record);
void CARICA_DOCUMENTO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_DOCUMENTO &record);
void CARICA_SCHEDARIO_DA_DATABASE(int codice, bool correlati, SCH_SCHEDARIO &record);
void CARICA_SCHEDARIO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_SCHEDARIO &record);

// The company (TB_DITTA) as an account: names, display name, registered address and its lines,
// PIVA and PIVA_NAZIONE "IT"; CODICE is the asked code even when the row is missing.
void CARICA_DITTA_DA_DATABASE(int codice, SCH_ANAGRAFICA &record);

// daAnagrafica: the code is an account and the record takes its TB_ANAGRAFICA_PARAMETRI rows;
// otherwise the code is a document and the record takes its TB_DOCUMENTI_ORDINI row.
void CARICA_RECORD_PA_DA_DATABASE(int codice, bool daAnagrafica, RECORD_PA &record);
// FLAG_CONTABILIZZATO is -1 when the type does not exist.
void CARICA_RECORD_TIPIDOC_DA_DATABASE(int codice, RECORD_TIPO_DOCUMENTO &record);
// The term with its instalment days in table order.
void CARICA_RECORD_PAGAMENTI_DA_DATABASE(int codice, RECORD_PAGAMENTI &record);
// The row of the code when above 0, else the first row of the rate when above 0, else the
// first row of TB_IVA.
void CARICA_RECORD_IVA_DA_DATABASE(int codice, double aliquota, RECORD_IVA &record);
void CARICA_RECORD_VALUTA_DA_DATABASE(int codice, RECORD_VALUTA &record);
// TROVATA tells whether the row exists.
void CARICA_RECORD_MARCA_DA_DATABASE(int codice, RECORD_MARCA &record);
// CODICE is the asked code even when the row is missing.
void CARICA_RECORD_CATEGORIA_DA_DATABASE(int codice, RECORD_CATEGORIA &record);
// CODICE is the asked code even when the row is missing.
void CARICA_RECORD_SUBCATEGORIA_DA_DATABASE(int codice, RECORD_SUBCATEGORIA &record);
void CARICA_RECORD_SUBCATEGCLI_DA_DATABASE(int codice, RECORD_SUBCATEGCLI &record);
void CARICA_RECORD_UNITAMISURA_DA_DATABASE(int codice, RECORD_UNITAMISURA &record);
// Start-up passes 0 and OPZIONI_GENERALI.
void CARICA_OPZIONI_GENERALI(int codice, Parametri_Generali &record);

// Opens on the query the letterhead row of a company: its plain columns and the composed
// columns FINDIRIZZO, FISC_02, S_TEL, S_FAX, S_TFX, EMAIL, P_PIVA, P_CF, FINDIRIZZO_RIGA,
// RAGSOC_COMPLETA and HTTP_SITO, composed the same way on every backend. An open error passes
// to the caller; otherwise True.
bool APRI_QUERY_DITTA(db::Query &query, int ditta);

// RAGSOC + " " + RAGSOC2 when RAGSOC is not blank, else COGNOME + " " + NOME (each trimmed).
void COMPONI_NOMINATIVO(const SCH_ANAGRAFICA &record, QString &risultato);
// "<type>, n° <number> del <dd/mm/yyyy>", without "<type>, " when the type has no description.
QString COMPONI_TITOLO_DOCUMENTO(const SCH_DOCUMENTO &documento);

#pragma once
// Loaders of the lookup records (document types, payment terms, VAT, currencies, brands,
// categories, units) and of the system options. A missing row or a failed query gives a
// cleared record.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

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

#pragma once
// Per-account parameters of electronic invoicing (TB_ANAGRAFICA_PARAMETRI) and the insert of a
// document line that may come from an electronic invoice, with its EAN look-up and its extra
// description texts as free lines.

#include "documents/document.h"

#include <QString>
#include <QStringList>

// The first row of the account with that parameter name: its value and kind; without one the
// value is empty and the kind 0.
void LEGGI_PARAMETRO_ANAGRAFICA(const QString &nome, int anagrafica, int &tipo, QString &valore);

// Writes the line (article 0 becomes the free-line article 99999, except in installation 1133;
// an "EAN" internal code not yet on the document finds the article whose CODBAR_UNITARIO it is,
// or logs "CODICE EAN NON CARICATO DA F.E. : " in the ".ean" log) and its extra texts as free
// lines numbered 1, 2 ... in ORDINE_1. Returns the article code of the main line. Database errors
// pass to the caller; lines already written stay (the caller's transaction decides).
int INSERISCI_MOVIMENTO_DA_FE(documenti::RigaDocumento riga, const QStringList &testi = {});

// The line written through the document store (ORDINE_2 0: the document's next position), its
// TIPO cut to one character, a DATA_CONSEGNA before 1901 left empty. Returns its ORDINE_2, which
// its extra texts share.
int INSERISCI_RIGA_MOVIMENTO(documenti::RigaDocumento riga);

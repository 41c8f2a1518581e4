#pragma once
// Closing the data sets of a form or of the main data module.

class QObject;

// Closes every active data set of a form; logs failures and the form's name; returns how many
// active data sets it met.
int CHIUDO_TABELLE_FORM(QObject *form);

// Closes the active data sets of the main data module except TB_TIPOANAGR, Q_DITTA, RIC_ARTICOLI
// and TB_TIPOPAGAMENTO; returns how many it closed.
int CHIUDI_TABELLE_ACCESSO_DATI(QObject *moduloDati);

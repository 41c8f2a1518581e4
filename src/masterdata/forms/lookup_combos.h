#pragma once
// Small widget helpers of the account forms: look-up combos filled from a list, the code
// of a combo's item, and the red marking of a field that failed its check.

#include "masterdata/lookup_lists.h"

class QComboBox;
class QWidget;

// Fills the combo with the list (text shown, code kept under Qt::UserRole), optionally after an
// empty item.
void riempiComboCodici(QComboBox *combo, const VOCI_COMBO &voci, bool voceVuota);
// The code of the selected item; nothing when the combo shows no text.
bool codiceCombo(const QComboBox *combo, int &codice);
// Selects the item of the code; the first item (or none) when missing.
void selezionaCodiceCombo(QComboBox *combo, int codice);
// A field that failed its check is red, with the check's hint; otherwise normal.
void segnaCampo(QWidget *campo, bool errato, const QString &suggerimento = QString());

// What a clerk reads where a list is empty because its table has no rows yet: which table to
// fill and where.
QString MESSAGGIO_MANCANO_TIPI_ANAGRAFICA();
QString MESSAGGIO_MANCANO_CATEGORIE_ANAGRAFICA(const QString &tipo);

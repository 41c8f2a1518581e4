#pragma once
// Combo boxes filled from tables and selected by text or code.

#include "core/records/records.h" // TData

#include <QMetaType>

class QComboBox;
namespace db
{
class DataSet;
}

Q_DECLARE_METATYPE(TData)

// Combo items filled by CARICA_COMBO_DA_TABELLA carry their code text under this role and the
// whole TData under RUOLO_TDATA.
constexpr int RUOLO_CODICE = Qt::UserRole;
constexpr int RUOLO_TDATA = Qt::UserRole + 1;

// Fills a combo with one item per row of "SELECT campi FROM tabella [INNER JOIN ...] [clausola]
// ORDER BY ordine": text from the second column (the first when there is one), code from the
// first, TData's second text from the third. An open error is shown and the combo keeps what
// it holds.
void CARICA_COMBO_DA_TABELLA(const QString &database, const QString &tabella, const QString &tabellaJoin,
                             const QString &condizioneJoin, const QString &campi, const QString &clausola,
                             const QString &ordine, QComboBox *combo, bool voceVuota, bool mantieniVoci);

// Reads campo of the row of tabella matching condizione and selects the item with that text;
// returns the value (empty for an empty condition or no row).
QString SELEZIONA_COMBO_DA_TABELLA(QComboBox *combo, const QString &tabella, const QString &campo,
                                   const QString &condizione, QString &risultato);

// With the data set browsing, selects the item whose code equals codice; returns its text,
// empty when none matches. A code that is not a number raises ErroreConversione.
QString SELEZIONA_COMBO_DA_CODICE(db::DataSet *dataSet, int codice, QComboBox *combo, QString &risultato);

// The TData of a combo item (empty for an item without one).
TData datiVoceCombo(const QComboBox *combo, int indice);

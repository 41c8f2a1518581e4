#pragma once
// Widget helpers shared by the forms: the numeric key filter, combo boxes filled from tables
// and selected by text or code, button pictures, and closing the data sets of a form.

#include "core/records.h" // TData

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>

class QAbstractButton;
class QComboBox;
class QWidget;
namespace db {
class DataSet;
}

Q_DECLARE_METATYPE(TData)

// Combo items filled by CARICA_COMBO_DA_TABELLA carry their code text under this role and the
// whole TData under RUOLO_TDATA.
constexpr int RUOLO_CODICE = Qt::UserRole;
constexpr int RUOLO_TDATA = Qt::UserRole + 1;

// The hourglass while alive, where there is a screen; nothing when the hourglass is already
// showing (the one who set it takes it away).
class CursoreAttesa
{
public:
    CursoreAttesa();
    ~CursoreAttesa();
    CursoreAttesa(const CursoreAttesa &) = delete;
    CursoreAttesa &operator=(const CursoreAttesa &) = delete;

private:
    bool m_impostato = false;
};

// Applies FILTRA_TASTO_NUMERICO to the keys typed into a widget: "." is typed as ",",
// dropped keys never reach it.
class FiltroTastoNumerico : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
};

// Installs a FiltroTastoNumerico (owned by the widget) on a quantity or price edit.
void installaFiltroNumerico(QWidget *edit);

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

// The button's picture becomes image indice of the list (none when out of range).
void IMPOSTA_GLIFO_BOTTONE(const QList<QIcon> &lista, QAbstractButton *bottone, int indice);

// Closes every active data set of a form; logs failures and the form's name; returns how many
// active data sets it met.
int CHIUDO_TABELLE_FORM(QObject *form);

// Closes the active data sets of the main data module except TB_TIPOANAGR, Q_DITTA, RIC_ARTICOLI
// and TB_TIPOPAGAMENTO; returns how many it closed.
int CHIUDI_TABELLE_ACCESSO_DATI(QObject *moduloDati);

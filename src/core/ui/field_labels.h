#pragma once
// The captions a form shows beside its edits, handed to the data set that saves them, so that a
// value refused before it is written is named as the user sees it ("Il valore del campo Rag.
// sociale non è valido: ..."), not by its column. A form calls it once after setupUi:
//
//     // the edits named prefix + column ("RAGSOC" for the data set's RAGSOC)
//     ETICHETTE_CAMPI(scheda->Q_ANAGRAFICA, this);
//
// The caption of an edit is the label whose buddy it is, else the label just before it in its
// row (a box layout, the column before in a grid layout, the label of its row in a form layout);
// "&" and a final ":" are left out.
// Edits without a caption keep the column name.

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

class QWidget;
namespace db
{
class DataSet;
}

// Gives the data set the caption of each of the form's widgets named prefisso + one of its
// fields; returns how many were given.
int ETICHETTE_CAMPI(db::DataSet &dati, QWidget *form, const QString &prefisso = QString());

// The caption the form shows for a widget, empty when none (a check box: its own text).
QString ETICHETTA_DI(QWidget *campo);

// The captions of the form's widgets named prefisso + column, by column (upper case): the names
// the question of a save that met another workstation's change gives the fields.
QHash<QString, QString> ETICHETTE_FORM(QWidget *form, const QString &prefisso);
// The same for widgets paired with their column by the form.
QHash<QString, QString> ETICHETTE_COLONNE(const QList<std::pair<QWidget *, QString>> &campi);

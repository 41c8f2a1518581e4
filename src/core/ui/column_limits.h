#pragma once
// Edits bound to a table column take no more characters than the column holds, as the schema
// creates it (schema::DIMENSIONE_COLONNA): a longer text would be refused by a strict server or
// cut by another. Every form with edits bound to columns calls one of these once after setupUi:
//
//     // the edits named prefix + column ("E_RAGSOC" for TB_DITTA.RAGSOC)
//     LIMITA_CAMPI_A_COLONNE(this, QStringLiteral("TB_DITTA"), QStringLiteral("E_"));
//     // an edit whose name is not its column's
//     LIMITA_A_COLONNA(ui->E_UTENTE, QStringLiteral("TB_UTENTI"), QStringLiteral("UTENTE"));
//     // the cells of an editable grid, by the columns it shows, in order
//     LIMITA_GRIGLIA_A_COLONNE(ui->DBGrid1, QStringLiteral("TB_UTENTI"), {QStringLiteral("UTENTE"), ...});
//
// Edits of columns without a size (numbers, MEMO) and of names the schema lacks stay as they are.

#include <QString>

#include <QStringList>

class QAbstractItemView;
class QLineEdit;
class QWidget;

// Limits one edit to the column; false when the column has no size in the schema.
bool LIMITA_A_COLONNA(QLineEdit *edit, const QString &tabella, const QString &colonna);
// Limits every QLineEdit of the form whose objectName is prefisso + a column of the table;
// returns how many were limited.
int LIMITA_CAMPI_A_COLONNE(QWidget *form, const QString &tabella, const QString &prefisso);
// Gives the cells of each grid column bound to a sized text column an editor limited to it
// (columns that already have a delegate of their own keep it); returns how many were limited.
int LIMITA_GRIGLIA_A_COLONNE(QAbstractItemView *griglia, const QString &tabella, const QStringList &colonne);

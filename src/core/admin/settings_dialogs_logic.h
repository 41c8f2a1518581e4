#pragma once
// The data behind the settings dialogs: the system-options row, the last stock count, the
// update of the documents' VAT codes, the system's printers, the registry values of the
// other-settings window (FTP, mail, courier codes, label printer) and the courier record.

#include "platform/db/dataset.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The courier's shipping codes, as the other-settings window last loaded or saved them.
struct RECORD_BARTOLINI {
    QString CODICE_PO_PERTENZA;
    QString NSERIE_VABNRA;
    QString CODICE_MITTENTE;
    QString CODICE_TARIFFA;
    QString VABCTM;
};
extern RECORD_BARTOLINI S_BARTOLINI;

// The system's printers, in the order the printer settings count them
// (SERVIZI().stampantiDisponibili); none without that service.
QStringList ELENCO_STAMPANTI();

// Opens the row CODICE 0 of TB_OPZIONI_SISTEMA on the live query, inserting it (both
// activation switches 0) when it is missing.
void APRI_OPZIONI_SISTEMA(db::Query &query);

// The newest stock-count date as stored ("yyyymmdd"); empty without stock counts.
QString ULTIMA_DATA_INVENTARIO();

// The collection and shipping VAT codes of the documents: 1 and 1 before 17/09/2011, the
// given codes after it; documents of that very day keep theirs.
void AGGIORNA_IVA_DOCUMENTI(int ivaIncasso, int ivaSpedizione);

// A text column of the row of a code (empty when there is none); table and column are the
// program's own names.
QString LEGGI_COLONNA_CODICE(const QString &tabella, const QString &colonna, int codice);

// The per-company key "\Software\ZUP\CONTABILITA\" + company (2 digits) + "_CLIENTE_", to which
// the registry routines append the installation code.
QString CHIAVE_DITTA();

// The values of the other-settings window, in the window's order.
const QStringList &NOMI_ALTRE_IMPOSTAZIONI();
// Reads them (FFTP_PORT "21" and MAIL_PORT "25" when the registry cannot be read) and loads
// S_BARTOLINI.
QMap<QString, QString> LEGGI_ALTRE_IMPOSTAZIONI();
// Writes them back and into S_BARTOLINI; the settings record is not changed.
void SCRIVI_ALTRE_IMPOSTAZIONI(const QMap<QString, QString> &valori);

// The label device's printer: its index is written at once as STAMPANTE_PLUVEN.
void IMPOSTA_STAMPANTE_PLUVEN(int indice);
// The name of the printer STAMPANTE_PLUVEN names, "..................." when it is empty.
QString NOME_STAMPANTE_PLUVEN();

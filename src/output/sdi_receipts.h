#pragma once
// The exchange system's receipts and notices of a sent electronic invoice: found by the invoice
// file's name in the sub-folder "BACKUP" of PA_DOCUMENTI_IN (ignoring the case of names), read
// one at a time, and the delivery check built on them; with the path and ISO date helpers the
// attachments form and the ledger print share.

#include "core/base/date_record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What one receipt holds, as the reader fills it.
struct MESSAGGIO_SDI {
    QString IdentificativoSdI;
    QString NomeFile; // the invoice file it refers to, without ".p7m"
    QDateTime DataOraRicezione;
    QDateTime DataOraConsegna;
};

// Reads one receipt file: lines describing it are appended to righe; tempoLettura becomes the
// parsing time ("1,234 ms"), tipo the kind text ("[01]RicevutaConsegna : 1,234 ms"), esito the
// customer's outcome of an outcome notice ("EC01"). A file whose name holds none of "_RC_",
// "_NS_", "_MT_", "_MC_", "_NE_" is left alone (only esito is cleared). A receipt may be UTF-8,
// code page 1252 or UTF-16. A file that cannot be read, is over 10 MB, is not well formed, has
// anything but blanks, comments and instructions after its root element, whose root element is
// not in the exchange system's namespace, or holds a date that does not convert throws
// std::runtime_error (XMLError, ErroreConversione) with the reason.
void LEGGI_RICEVUTA_SDI(const QString &fileRicevuta, QStringList &righe, QString &tempoLettura, QString &tipo,
                        QString &esito);

// True when the invoice file counts as delivered: mode 1 (a public body) needs a delivery
// receipt and an outcome notice "EC01", or a lapse-of-terms notice; any other mode a delivery
// receipt or a failed-delivery notice. A receipt counts only when it can be read, is of the kind
// its name says and names this invoice file.
bool VERIFICA_CONSEGNA_SDI(const QString &fileFattura, int modo);

// The first receipt of a kind ("RC", "MC", ...) numbered 000 to 005 for an invoice base name
// (without extension); its path in trovato. False when there is none.
bool CERCA_RICEVUTA_SDI(const QString &nomeBase, const QString &tipo, QString &trovato);

// The local folder of the receipts: PA_DOCUMENTI_IN + "BACKUP", found ignoring case (it may not
// exist). Empty, with the reason in errore, when the setting is empty or maps to no local folder.
QString CARTELLA_RICEVUTE_SDI(QString *errore = nullptr);

// The receipt files of the backup folder for the linked files: for each link, the files whose
// names begin with its file name up to ".xml" and end in ".xml", ignoring case; sorted by name.
QStringList ELENCO_RICEVUTE_SDI(const QStringList &link);

// The electronic-invoice file linked to a document: of its links ending in ".xml", the one with
// the highest send progressive (the part after the last "_"); empty when there is none.
void LEGGI_XML_COLLEGATO_DOCUMENTO(int codiceDocumento, QString &link);

// The file name of a path, and the date of that file in the backup folder (of the path itself
// when it already lies in one); day 0 when it does not exist.
void CERCA_FILE_IN_BACKUP(const QString &percorso, QString &nomeFile, RECORD_DATA_GMA &data);

// The same file in the sub-folder "BACKUP" of its folder; empty when the path already names a
// backup folder.
QString PERCORSO_IN_BACKUP(const QString &percorso);

// "yyyy-mm-dd", optionally followed by "T" and a time, as a date; "...Thh:mm..." as a date-time
// with its seconds at 0. A component that is not an integer, is above 65535, or makes no date
// throws ErroreConversione.
QDate DATA_DA_ISO(const QString &testo);
QDateTime DATAORA_DA_ISO(const QString &testo);

// A file in a folder whose name equals nome ignoring case (the exact name first); empty when
// there is none.
QString TROVA_FILE_IGNORANDO_MAIUSCOLE(const QString &cartella, const QString &nome);

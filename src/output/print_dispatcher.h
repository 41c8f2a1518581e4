#pragma once
// The choice of a stored document's print-out: the print-out name from the document type and the
// account kind, the copies, and what to do with the name (a print-out of the program, a sibling
// print program with its arguments, a message, or nothing). Reads the archive; shows nothing.

#include <QString>
#include <QStringList>

// What printing a document does.
enum class AzioneStampa {
    Nessuna,   // nothing is printed
    Messaggio, // the account kind has no print-outs: Messaggio tells the user
    Modulo,    // one of the program's print-outs, named by Modulo
    Programma, // a sibling print program, started with Argomenti
};

struct SceltaStampa {
    bool trovato = false; // the document, its account and its type exist
    int tipo = 0;
    bool resa = false;
    QString tipoAnagrafica;
    bool fattura004R = false;
    int copie = 1;
    QString nomeStampa; // the print-out name chosen
    AzioneStampa azione = AzioneStampa::Nessuna;
    QString modulo;            // "STAMPA001", "STAMPA002", ... , "STAMPA_DOCELENCO", "STAMPA_PACKING_LIST"
    bool domandaLotti = false; // the delivery note is printed only after the user says No to grouped lots
    QString messaggio;
    QString programma;     // the sibling's file name, "ZUP_" + name + ".exe"
    QStringList argomenti; // DB_Principale, document code, mode, copies
};

// The print-out name of a document type for an account: FATTURA_004R with type 5 adds "R";
// a supplier's deferred invoice and a supplier's invoice, credit note, debit note and fee note
// go to the sibling programs' names; otherwise the type's NOME_STAMPA.
QString NOME_STAMPA_DOCUMENTO(const QString &nomeStampa, int tipo, const QString &tipoAnagrafica,
                              bool fattura004R);

// The choice for a stored document in a mode ("S" prints at once, anything else previews).
// The user's option 1 is read for installation 1012's lots question.
SceltaStampa SCEGLI_STAMPA_DOCUMENTO(int documento, const QString &modo);

#pragma once
// The agent commission invoice: a type-1 document of an agent or supplier, numbered in the "FC"
// series, with free-text lines (only the first carries the taxable amount and its VAT), a
// withholding tax and an ENASARCO deduction. The four deduction parameters live in header cost
// columns the type does not otherwise use: SP_TRASPORTO the withholding rate, SP_INCASSO the
// share of the taxable amount it applies to, SP_VARIE the ENASARCO rate, SP_BOLLI the ENASARCO
// base. COD_VETTORE and N_COLLI 1000 mark the document (fatturaProvvigioni), so posting reads its
// lines only.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace documenti
{

struct ParametriProvvigioni {
    double SP_TRASPORTO = 18;     // withholding rate, per cent
    double SP_INCASSO = 50;       // share of the taxable amount subject to withholding, per cent
    double SP_VARIE = 5.75;       // ENASARCO rate, per cent
    double SP_BOLLI = 0;          // ENASARCO base
    bool SP_TRASPORTO_IVA = true; // print the bank details for a transfer
};

// The figures of the first row.
struct FigureProvvigioni {
    int codiceIva = 0;
    double imponibile = 0; // A
    double iva = 0;        // V
    double ritenuta = 0;   // W
    double enasarco = 0;   // E
    double netto = 0;      // A - W - E + V
};

// One row of the grid: a description; the first row also the taxable amount and the VAT rate.
struct RigaProvvigioni {
    QString descrizione;
    double imponibile = 0;
    double aliquota = 0;
    double iva = 0; // shown only, computed for the first row
    bool operator==(const RigaProvvigioni &) const = default;
};

constexpr double kAliquotaProvvigioni = 22;

// The VAT code of a rate on a free line: the code of that rate with MOLTIMPO 1, else the first
// code of that rate; 0 for a rate of 0, another article or no code (failures logged, 0).
int Identifica_CodiceIva(db::Database &db, int articolo, double aliquota);

// Grid text to number through the decimal parser: empty is 0; a text that is not a number
// throws ErroreConversione naming the column.
double CONVERTI_IMPORTO_GRIGLIA(const QString &testo, const QString &colonna);

// The figures of taxable amount T at rate r with the parameters.
FigureProvvigioni CALCOLA_FATTURA_PROVVIGIONI(db::Database &db, double imponibile, double aliquota,
                                              const ParametriProvvigioni &parametri);

// The number a new commission invoice would get now.
QString PROSSIMO_NUMERO_PROVVIGIONI();

struct FatturaProvvigioni {
    int COD_ANAG = 0;
    QDate MOVIM_DATA;
    ParametriProvvigioni parametri;
    QList<RigaProvvigioni> righe; // from the first
};

struct EsitoProvvigioni {
    bool salvato = false;
    int codice = 0;
    QString numero;
    int scheda = 0;     // the account card posting created, 0 none
    QString messaggio;  // why nothing was saved
    QStringList avvisi; // after the save: a number changed, posting not done
};

// Writes header and lines in one transaction, numbered under the numbering lock, then the accounts
// post it as stored (SERVIZI().dopoSalvataggio) in a write of its own. numeroMostrato is the number the
// window showed: another one is reported in avvisi. Nothing is stored when the save fails.
EsitoProvvigioni SALVA_FATTURA_PROVVIGIONI(db::Database &db, const FatturaProvvigioni &fattura,
                                           const QString &numeroMostrato);

} // namespace documenti

#pragma once
// Everything that happened on one account over a period: its cards and cash-book entries read
// together from the view MOVIMENTI_COMPLESSIVI, each amount placed under "Avere", "Entrata" or
// "Uscita", with the totals and the balance; the deletion of a cash-book entry.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One row of MOVIMENTI_COMPLESSIVI with its calculated fields.
struct RIGA_MOVIMENTO_COMPLESSIVO {
    int CODICE = 0; // the card's code ("S") or the cash-book entry's ("P")
    int ANAGRAFICA = 0;
    double TOTALE_IMPONIBILE = 0;
    double TOTALE_IVA = 0;
    int DAREAVERE = -1; // -1: Null
    QString CLI_FOR;
    int COD_TIPO = 0;
    QString NUM_MOVIMENTO;
    QDate DATA_MOVIMENTO;
    QString DESCRIZIONE;
    int COD_VALUTA = 0;
    QString PROVENIENZA; // "S" card, "P" cash book
    int SCHEDA = 0;      // a cash-book entry's card (0: none)
    // A card row's total (CALCOLA_TOTALE_SCHEDARIO); none: taxable + VAT.
    std::optional<double> TOTALE_SCHEDA;

    // Calculated
    QString DAnagrafica;
    double avere = 0;
    double entrata = 0;
    double uscita = 0;
    QString simbolo;
    QString TOTALE_AVERE;
    QString TOTALE_E;
    QString TOTALE_U;
    QString PAGATO;

    bool daSchedario() const { return PROVENIENZA == QLatin1String("S"); }
    bool daPrimaNota() const { return PROVENIENZA == QLatin1String("P"); }
};

// The three amounts of a row by DAREAVERE, CLI_FOR and PROVENIENZA (at most one rule matches;
// otherwise all three are 0), converted into VALUTA_ARTICOLO when the row's currency differs;
// simbolo then takes the target currency's symbol, else it is left as it is.
void CALCOLA_IMPORTI_MOVIMENTO(const RIGA_MOVIMENTO_COMPLESSIVO &riga, double &avere, double &entrata,
                               QString &simbolo, double &uscita);

// The rows of one account between two days (both included), with the three totals.
struct MOVIMENTI_COMPLESSIVI {
    QList<RIGA_MOVIMENTO_COMPLESSIVO> righe;
    double entrata = 0;
    double uscita = 0;
    double avere = 0;
    // The window's balance: the difference of Entrata and Uscita, without sign.
    double saldo() const;
    // The statement's "saldo :": Avere − (Entrata + Uscita).
    double saldoEstratto() const;
};
MOVIMENTI_COMPLESSIVI CERCA_MOVIMENTI_COMPLESSIVI(int anagrafica, const QDate &dal, const QDate &al);

// RAGSOC and RAGSOC2 of an account (empty when there is none).
struct NOME_ANAGRAFICA {
    QString RAGSOC;
    QString RAGSOC2;
};
NOME_ANAGRAFICA LEGGI_NOME_ANAGRAFICA(int codice);

// Deletes the cash-book entry of a row through the payment store, which sets COD_PRIMANOTA to 0 on
// the cards and due dates that named it in the same transaction. Only the entry the row shows (its
// code, card, amounts and day): false when it is no longer there or no longer that one (deleted or
// changed elsewhere), nothing deleted.
bool ELIMINA_MOVIMENTO_PRIMA_NOTA(const RIGA_MOVIMENTO_COMPLESSIVO &riga);

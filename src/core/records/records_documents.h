#pragma once
// Shared value records of documents, account cards and document lines, and the lists that
// forms and computations pass to each other.

#include "core/records/records.h"

#include <QStringList>

// Public-administration data of a document (TB_DOCUMENTI_ORDINI) or of an account
// (TB_ANAGRAFICA_PARAMETRI).
struct RECORD_PA {
    QString CUP;
    QString CIG;
    int PROGRESSIVO_INVIO = 0; // progressive send number of the electronic invoice
    QString ESIGIBILITAIVA;
    QString FORMATO_TRASMISSIONE;
    int COD_DOCUMENTO = 0; // the document; for an account its COD_PA_ACQUISTO
    int COD_ANAGRAFICA = 0;
};

// One account card of TB_SCHEDARIO.
struct SCH_SCHEDARIO {
    int CODICE = 0;
    RECORD_TIPO_DOCUMENTO TIPO_DOC; // code from COD_TIPO; related: the whole type
    RECORD_PAGAMENTI PAGAMENTI;     // code from COD_PAGAMENTO; related: the whole term
    int COD_DOCUMENTO = 0;
    int ANAGRAFICA = 0;
    QString NUM_MOVIMENTO;
    QDateTime DATA_MOVIMENTO;
    double RA_PERC = 0;
    double RA_IMPORTO = 0;
    double IMPORTO_ARROTONDAMENTO = 0;
    double TOTALE_IVA = 0;
    double TOTALE_IMPONIBILE = 0;
    double V_CAUZIONE = 0;
    double V_RESO = 0;
    QString TITOLO;
    QString COD_CENTROCOSTO;
    QString CLI_FOR;
    QString ESIGIBILITAIVA; // one character
    int ESPORTA_SDI = 0;
    int DAREAVERE = 0;
};

// A delivery note linked to an invoice: its code and a flag.
struct DOCUMENTO_COLLEGATO {
    int CODICE = 0;
    int FLAG = 0;
};

// Quantity total of a document for one unit of measure.
struct DISTINTA_UNITAMISURA {
    QString UNITA_MISURA; // trimmed PEZZO of the lines
    int COD_UNITAMISURA = 0;
    double QTA = 0;
};

// One VAT code of a print-out's VAT breakdown.
struct DettaglioIva {
    double IMPOSTA = 0;
    double IMPONIBILE = 0;
    RECORD_IVA IVA;
};

// One line of a document's VAT summary.
struct RIEPILOGO_IVA {
    RECORD_IVA IVA;
    double IMPOSTA = 0;
    double IMPONIBILE = 0;
};

// A movement listed by the document forms: its index, document code, number and date text.
struct Movimento {
    int INDICE = 0;
    int CODICE = 0;
    QString MOVIM_NUM;
    QString DATA;
};

// A font choice for labels.
struct ETICHETTA_FONT {
    int CODICE = 0;
    QString NOME;
    int DIMENSIONE = 0;
};

using ElencoDocumenti = QVector<DOCUMENTO_COLLEGATO>;
using ELENCO_UNITAMISURA = QVector<DISTINTA_UNITAMISURA>;
using ElencoDettIva = QVector<DettaglioIva>;
using INSIEME_IVA = QVector<RIEPILOGO_IVA>;
using InsiemeMovimenti = QVector<Movimento>;

// The document a print-out form prints.
extern int COD_DOCUMENTO_STAMPA;

void INIZIALIZZA_SCH_SCHEDARIO(SCH_SCHEDARIO &r);
void INIZIALIZZA_RECORD_PA(RECORD_PA &r);

// A cash-book entry's source (TB_MOVIMENTI.TB_PROVENIENZA) that makes it its card's whole payment:
// "TB_SCHEDARIO", trimmed and without regard to case, as the server's collation reads it. The one
// comparison of the payment store and of the schema upgrade's repair.
bool PROVENIENZA_SCHEDA_INTERA(const QString &provenienza);

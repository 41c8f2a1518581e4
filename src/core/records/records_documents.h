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

// One document header of TB_DOCUMENTI.
struct SCH_DOCUMENTO {
    int CODICE = 0;
    int COD_DITTA = 0;
    RECORD_TIPO_DOCUMENTO TIPO_DOC; // code from COD_TIPO; related: the whole type
    int COD_VETTORE = 0;
    QString MOVIM_NUM;
    QDateTime MOVIM_DATA;
    QDateTime DATA_CONSEGNA;
    int COD_ANAG = 0;
    int COD_AGENTE = 0;
    QString MEZZO_TRASPORTO; // "VETTORE", "CEDENTE", "CESSIONARIO" or empty
    int COD_PAGAMENTO = 0;
    RECORD_PAGAMENTI PAGAMENTI; // related
    QString PAGAMENTO;          // free payment text
    RECORD_VALUTA VALUTA;       // code from COD_VALUTA; related: the whole row
    double SCONTO_INCONDIZIONATO = 0;
    double IMPORTO_ARROTONDAMENTO = 0;
    QString CAUS_TRASP;
    int FLAG_01 = 0;
    double FLAG_01_VALORE = 0;
    int FLAG_02 = 0;
    double FLAG_02_VALORE = 0;
    double SP_TRASPORTO = 0;
    double SP_BOLLI = 0;
    bool SP_TRASPORTO_IVA = false;
    int COD_IVA_SP_TRASPORTO = 0;
    QString TITOLO; // COMPONI_TITOLO_DOCUMENTO
    double SP_INCASSO = 0;
    int COD_IVA_SP_INCASSO = 0;
    double SP_VARIE = 0;
    QString SP_VARIE_DESCR;
    int QUADRATURA = 0;
    int COD_DOCUMENTO_PROV = 0;
    int COD_DESTMERCE = 0;
    QString ASPETTO;
    qint16 ORA = 0;
    qint16 MINUTI = 0;
    int N_COLLI = 0;
    int FLAG_PA = 0;
    RECORD_PA PA;
    int COD_MAGAZZINO = 0;
    int CODICE_LISTINO = 0;
    int CODICE_IVA = 0;
    int FLAG_VUOTI = 0;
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

// One document line of TB_MOVIMENTO. QTA_RIMASTA, IVAINCLUSAA, COD_DOCUMENTO_PROV and STATO
// are working fields of the document editor.
struct SCH_MOVIMENTO {
    double QTA = 0;
    double QTA_RIMASTA = 0;
    double QTA_VENDITA = 0;
    int N_COLLI = 0;
    double PREZZO = 0;
    double IVA = 0; // VAT rate
    bool IVAINCLUSA = false;
    bool IVAINCLUSAA = false;
    int CODICE_IVA = 0;
    double SC1 = 0;
    double SC2 = 0;
    double SC3 = 0;
    int ORDINE_1 = 0;
    int ORDINE_2 = 0;
    int COD_MONETA = 0;
    int COD_DOCUMENTO_PROV = 0;
    double TOT_ACCISA = 0;
    QString TIPO_COD_INTERNO;
    QString COD_INTERNO;
    QString DESCRIZIONE;
    QString PEZZO;
    bool OMAGGIO = false;
    int COD_DOCUMENTO = 0;
    int STATO = 0;
    QString LOTTO;
    int COD_ARTICOLO = 0;
    SCH_ARTICOLO ARTICOLO;
    QString TIPO; // "O" order line, "C" load line, "S" return line
    QStringList TESTI;
    QDateTime DATA_CONSEGNA;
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

using ELENCO_DOCUMENTI = QVector<SCH_DOCUMENTO>;
using ElencoDocumenti = QVector<DOCUMENTO_COLLEGATO>;
using ElencoArticoli = QVector<SCH_MOVIMENTO>;
using Elenco_Carico = QVector<SCH_MOVIMENTO>;
using ELENCO_UNITAMISURA = QVector<DISTINTA_UNITAMISURA>;
using ElencoDettIva = QVector<DettaglioIva>;
using INSIEME_IVA = QVector<RIEPILOGO_IVA>;
using InsiemeMovimenti = QVector<Movimento>;

// The document a print-out form prints.
extern int COD_DOCUMENTO_STAMPA;

// SP_TRASPORTO_IVA starts True exactly when IVA_SPEDIZIONE is "S".
void INIZIALIZZA_SCH_DOCUMENTO(SCH_DOCUMENTO &r);
void INIZIALIZZA_SCH_SCHEDARIO(SCH_SCHEDARIO &r);
void INIZIALIZZA_SCH_MOVIMENTO(SCH_MOVIMENTO &r);
void INIZIALIZZA_RECORD_PA(RECORD_PA &r);

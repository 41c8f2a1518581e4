#pragma once
// The ledger of one account: its cards over a range of days with the window's totals, the
// commands beside it (labels, export, payment slip, the origin of a deferred invoice) and the
// rows of its print with their due dates and summary.

#include "core/base/date_record.h"
#include "core/records/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The condition of the last ledger computed (account, company and days); the print reads it.
// Empty (account 0): every card.
struct CONDIZIONE_SCHEDARIO {
    int anagrafica = 0;
    int ditta = 0;
    QDate dal;
    QDate al;
    bool vuota() const { return anagrafica == 0; }
};
extern CONDIZIONE_SCHEDARIO FILTRO_SCHEDARIO;

// One card of the ledger (Q_SCHEDARIO) with its calculated fields.
struct RIGA_SCHEDARIO {
    int CODICE = 0;
    QString TIPO_DOC;
    QDate DATA_MOVIMENTO;
    QString RAGSOC;
    QString COD_TIPO; // the account's kind letter
    QString DESCR;
    QString FISC_LOCALITA;
    QString TEL;
    double TOTALE_IMPONIBILE = 0;
    double TOTALE_IVA = 0;
    int ANAGRAFICA = 0;
    int DAREAVERE = -1; // -1: Null
    bool PAGATO = false;
    QString NUM_DOC;
    QString DESCRIZIONE;
    QString NOTA;
    int FLAG_ACCONTO = 0;
    int COD_PRIMANOTA = 0;
    double IMPORTO_ARROTONDAMENTO = 0;
    int COD_DOCUMENTO = 0;
    double totale = 0; // CALCOLA_TOTALE_SCHEDARIO
    QString TOT_FATTURA;
    QString St_Descrizione;

    bool acconto() const { return FLAG_ACCONTO == 1; }
};

// "da incassare"/"incassato" and the total's caption, by the account kind; unset for kinds
// that keep the captions as they are.
struct ETICHETTE_TOTALI_SCHEDARIO {
    QString daIncassare;
    QString incassato;
    std::optional<QString> totale;
};

struct SCHEDARIO_ANAGRAFICA {
    QList<RIGA_SCHEDARIO> righe;
    double I1 = 0; // taxable
    double I2 = 0; // VAT
    double I3 = 0; // I1 + I2
    double I4 = 0; // still to collect (or pay)
    double I5 = 0; // collected (or paid)
    std::optional<ETICHETTE_TOTALI_SCHEDARIO> etichette;
};

// The account's cards of the company from dal to al (whole days), delivery notes left out when
// soloFatture; their totals signed by DAREAVERE (1 adds, 3 subtracts, others count nothing).
// Sets FILTRO_SCHEDARIO (which ignores soloFatture). The account is the ledger's copy.
SCHEDARIO_ANAGRAFICA CALCOLA_SCHEDARIO(const SCH_ANAGRAFICA &anagrafica, const QDate &dal, const QDate &al,
                                       bool soloFatture);

// The card's description up to and including the first " n°", trimmed.
QString TIPO_DOCUMENTO_SCHEDA(const QString &descrizione);

// --- Commands ------------------------------------------------------------------------------

// "Etichette" is offered in these installations.
bool ETICHETTE_DISPONIBILI();
// Labels of the document: the labels file (1015), or the label programs (1033, 1067). False with
// the message shown when there is nothing to print; the file is written only when there are lines.
bool STAMPA_ETICHETTE_DOCUMENTO(int documento);
// The labels file of the folder of DB_Principale.
QString FILE_ETICHETTE();

// "ESPORTAZIONE" is offered when one of the export programs is in the sibling programs' folder.
bool ESPORTAZIONE_DISPONIBILE();
// Runs the account's export program (NOME_PROGRAMMA_ESPORTA) for the document; false when the
// account names no known program or the run failed.
bool ESEGUI_ESPORTAZIONE(int anagrafica, int documento);

// The payment slip program of F6, offered only when it is there.
bool BOLLETTINO_DISPONIBILE();
bool STAMPA_BOLLETTINO(int documento);

// Installations 1010 and 1041, supplier ledgers: order matching for the document's lines.
bool ASSEGNA_ARRIVI_SU_CAMBIO_RIGA(const QString &tipoAnagrafica);

// One delivery note of a deferred invoice, as the origin window shows it.
struct RIGA_PROVENIENZA {
    int COD_DOCFATTURA = 0;
    int COD_DOCDDT = 0;
    QString LIV_01; // the delivery note and its destination
    QString LIV_02; // the document its lines came from ("ARCH_" + type when archived)
};
QList<RIGA_PROVENIENZA> PROVENIENZA_DOCUMENTO(int documento);

// --- Print ---------------------------------------------------------------------------------

// One due date of a card (or the card alone, without due dates) as the print reads it.
struct RIGA_STAMPA_SCHEDARIO {
    int CODICE = 0; // card
    int COD_ANAGRAFICA = 0;
    QString COD_TIPO_ANAGRAFICA;
    QDate DATA_MOVIMENTO;
    QString NUM_MOVIMENTO;
    QString DESCRIZIONE;
    int DAREAVERE = -1;
    bool PAGATO = false;
    int COD_DOCUMENTO = 0;
    int COD_TIPO = 0;
    double TOTALE_IMPONIBILE = 0;
    double TOTALE_IVA = 0;
    double TOT_AVERE = 0;
    double TOT_DARE = 0;
    double VALORE_AVERE = 0;
    double VALORE_DARE = 0;
    QString STAVERE;
    QString STDARE;
    QString DPAgato;
    QString TipoPagamento;
    QString TOTALE_DETTAGLIO;
    QString StClassifica;
    QString St_RAGSOC;
    QString SCHDATICLIENTE;
    QString pagamentoScheda; // DESCRIVI_PAGAMENTO_REGISTRAZIONE of the card's entry
    QString memoIva;         // installation 1009
    QString arrivo;          // arrival text
    bool asterisco = false;  // DAREAVERE 2
    // The due date
    bool conScadenza = false;
    QDate DM_SCADENZA;
    QString StScadenza;
    QString StScadImporto;
    QString StPagatoScad;
    bool scadenzaInGrassetto = false;
    QString pagamentoScadenza; // DESCRIVI_PAGAMENTO_REGISTRAZIONE of the due date's entry
};

struct TOTALI_STAMPA_SCHEDARIO {
    double avere = 0;
    double dare = 0;
    double avereImponibile = 0;
    double avereIva = 0;
    double dareImponibile = 0;
    double dareIva = 0;
    double daRiscuotere = 0;
};

struct STAMPA_SCHEDARIO {
    QList<RIGA_STAMPA_SCHEDARIO> righe;
    TOTALI_STAMPA_SCHEDARIO totali;
    bool dettaglio = true;    // the summary's breakdown
    bool daRiscuotere = true; // "TOTALE da riscuotere :"
    bool classifica = true;   // StClassifica shown
    QString banca01, banca02; // printed under the summary when set
};

// The print's rows over the condition, ordered by day, number, card and due date, with the
// totals of its summary.
STAMPA_SCHEDARIO RIGHE_STAMPA_SCHEDARIO(const CONDIZIONE_SCHEDARIO &condizione);

// "ARRIVATA IL dd/mm/yyyy (file)" of a supplier's document, from its agenda entry; when the file
// is dated on another day the entry takes the file's date and the name a leading "*". Empty when
// nothing is found, or when no service looks up the file (Servizi::cercaFileArrivo).
QString TESTO_ARRIVO_DOCUMENTO(int documento);

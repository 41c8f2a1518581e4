#pragma once
// Shared value records of accounts, articles, their lookup rows and the system options.
// Filled by the loaders (core/records/loaders_*.h), copied whole, never written back by themselves.

#include <QDateTime>
#include <QString>
#include <QVector>

// Currency (TB_MONETE).
struct RECORD_VALUTA {
    int CODICE = 0;
    QString DESCRIZIONE;
    QString COD_MONETA;
    QString SIMBOLO;
};

// VAT code (TB_IVA).
struct RECORD_IVA {
    int CODICE = 0;
    QString DESCRIZIONE;
    double VALORE = 0; // rate
    double MOLTIMPO = 0;
    QString SDI_NATURA; // a code of TB_PA_NATURA, whole ("N2.1")
};

// One instalment of a payment term (TB_PAGAGIORNI).
struct GIORNO_PAGAMENTO {
    int COD_PAGAMENTO = 0;
    int GIORNI = 0;
};
using ELENCO_GIORNI = QVector<GIORNO_PAGAMENTO>;

// Payment term (TB_PAGAMENTI) with its instalment days in table order.
struct RECORD_PAGAMENTI {
    int CODICE = 0;
    QString PAGA_DESCR;   // at most 50
    QString TIPOSCADENZA; // at most 10
    double SP_INCASSO = 0;
    bool PAGATO = false;
    bool RIBA = false;
    bool FLAG_FCI = false;
    bool FLAG_SP = false;
    int COD_TIPOSCADENZA = 0;
    int GG_SUCC = 0;
    QString SDI_MODALITAPAGAMENTO; // at most 10
    ELENCO_GIORNI GIORNI;
};

// Brand or publisher (TB_MARCA).
struct RECORD_MARCA {
    int CODICE = 0;
    QString DESCRIZIONE;
    QString DATA_UINVENTARIO; // last stock-count date as stored, at most 10
    QString LINK_LOGO;
    QString RIF_VESPRA;
    bool TROVATA = false; // the row exists
};

// Category (TB_CATEGORIA).
struct RECORD_CATEGORIA {
    int CODICE = 0;
    QString DESCRIZIONE;
    QString DESCRIZIONE_FR;
    QString DESCRIZIONE_ES;
    QString DESCRIZIONE_UK;
    QString TIT_LINEA;
    QString TIT_LINEA_2;
    QString LINK_IMMAGINE;
};

// Subcategory (TB_SUBCATEG).
struct RECORD_SUBCATEGORIA {
    int CODICE = 0;
    QString DESCRSUBCAT;
    int COD_GUSTO = 0;
    QString RIF_VESPRA;
};

// Customer subcategory (TB_SUBCATEGCLI).
struct RECORD_SUBCATEGCLI {
    int CODICE = 0;
    QString DESCR_SUBCATCLI;
    int COLORE = 0;
    QString NOTA;
};

// Document type (TB_TIPIDOC).
struct RECORD_TIPO_DOCUMENTO {
    int CODICE = 0;
    QString DESCRIZONE; // the column is spelled so
    QString COD_SINT;   // at most 4
    QString NOME_STAMPA;
    int AUTO_NUMERAZIONE = 0;
    int INFORMAZIONE = 0;
    int NUM_STAMPE = 0;
    double DETRAZIONE = 0;
    QString DETRAZIONE_CAUSALE; // at most 50
    QString CODICE_PA;          // at most 5
    int FLAG_CONTABILIZZATO = 0;
};

// Unit of measure (TB_UNITAMISURA).
struct RECORD_UNITAMISURA {
    int CODICE = 0;
    QString UNITA_MISURA; // at most 20
    bool UNITARIO = false;
    int NUM_DECIMALI = 0;
    QString DESCRIZIONE; // at most 30
    int FLAG_COLLI = 0;
};

// One account of TB_ANAGRAFICA (customers, pupils and schools included; suppliers, agents,
// carriers). Fields marked "related" are filled only when the loader is asked for them.
struct SCH_ANAGRAFICA {
    int CODICE = 0;
    QString COD_TIPO;
    QString DESCR_TIPO; // related
    RECORD_SUBCATEGCLI SUBCATEGCLI;
    RECORD_PAGAMENTI PAGAMENTI;
    QString COD_INTERNO;
    QString NOMINATIVO; // COMPONI_NOMINATIVO
    QString RAGSOC;
    QString RAGSOC2;
    QString COGNOME;
    QString NOME;
    QString FISC_VIA;
    QString FISC_NCIV;
    QString FISC_LOCALITA;
    QString FISC_INDIRIZZO_RIGA;
    QString FISC_LOCALITA_RIGA;
    QString CAP;
    QString FISC_PROV;
    QString MRAGSOC;
    QString MRAGSOC2;
    QString MERCE_INDIRIZZO_RIGA;
    QString MERCE_LOCALITA_RIGA;
    QString NOME_PROGRAMMA_ESPORTA;
    QString MERCE_VIA;
    QString MERCE_LOCALITA;
    QString MERCE_CAP;
    QString MERCE_NCIV;
    QString MERCE_PROV;
    int COD_NAZIONE = 0;
    int COD_ZONA = 0;
    QString NAZIONE; // related
    QString SIGLA;   // related
    QString PIVA;
    QString PIVA_NAZIONE;
    QString CF;
    QString TEL;
    QString TEL_UFFICIO;
    QString CELLULARE;
    QString FAX; // not filled by the loaders; for callers that build a company record
    QString E_MAIL;
    QString E_MAIL_CC;
    QString E_MAIL_PEC;
    QString INDIRIZZO_WEB;
    QString CC_BANCA; // not filled by the loaders
    int LISTINO_DEFAULT = 0;
    int COD_BANCA = 0; // not filled by the loaders
    QString IBAN;
    int COD_AGENTE = 0;
    double PERC_AGENTI = 0;
    int OPZ_VALORIZZATO = 0;
    QString SESSO;
    QString NATO_LUOGO;
    QString NATO_PROVI;
    QString NATO_DATA; // short date text
    QString LINK_FOTO;
    int CODICE_WEB = 0;
    double PERC_RIVALSA = 0;
    bool HA_NOTE = false;
    bool FATTURA_004R = false;
    QString REA_UFFICIO;
    QString REA_NUMERO;
    double REA_CAPITALE = 0;
    QString REA_LIQUIDAZIONE;
    double SP_TRASPORTO = 0;
    int FLAG_CODTIPODOC = 0;
    int FLAG_ARROTONDAMENTO = 0;
    int FLAG_VUOTI = 0;
    int FLAG_MAGAZZINO = 0;
    QString COD_CENTROCOSTO; // at most 10
    double SCONTO_INCONDIZIONATO = 0;
    int COD_PA_ACQUISTO = 0;
    QString SDI_CODICEDESTINATARIO;
    int SDI_PA = 0;
    QString SDI_REGIMEFISCALE; // not filled by the loaders; for callers that build a company record
    int RIF_LISTA = 0;         // pupil: class (adoption list)
    double SCU_ACCONTO_L = 0;  // pupil: deposit paid
    QDateTime DATA_PRENOTAZIONE;
};

// One article or book of TB_ARTICOLO.
struct SCH_ARTICOLO {
    int CODICE = 0; // 99999 = article outside the catalogue
    QString COD_INTERNO;
    QString DESCRIZIONE;
    RECORD_MARCA MARCA;
    RECORD_CATEGORIA CATEGORIA;
    RECORD_SUBCATEGORIA SUBCATEGORIA;
    RECORD_VALUTA VALUTA;
    QString LINEA;
    QString LINEA_2;
    QString PROVENIENZA;
    int COD_IVA = 0;
    double IVA_VALORE = 0;   // related
    QString IVA_DESCRIZIONE; // related
    QString FORMATO;
    int COD_UNITAMISURA = 0;
    QString UM_SIGLA; // related
    bool UM_UNITARIO = false;
    int UM_DECIMALI = 0;
    int COD_VENDUNITAMISURA = 0;
    QString UM_VENDITA_SIGLA; // related
    int COD_ACQIUNITAMISURA = 0;
    QString UM_ACQUISTO_SIGLA; // related
    double ACQUISTO_QTA_IMBALLO = 0;
    int ACQUISTO_UNITA_MISURA = 0;
    double QTA_SOTTOSCORATA = 0;
    double QTA_MIN = 0;
    QString UM_VENDITA_DESCRIZIONE; // related
    bool UM_VENDITA_UNITARIO = false;
    int UM_VENDITA_DECIMALI = 0;
    int QTA_CARTONE = 0;
    int PALLET_CARTONI_STRATO = 0;
    int PALLET_CARTONI_STRATI = 0;
    int CARTONI_PALLET = 0;
    int PALLET_CODICE = 0;
    double PESO_PALLET = 0;
    double PESO_COMPLESSIVO_IMBALLO = 0;
    int CODICE_CARTONE = 0;
    int CODICE_CARTONE_ACQ = 0;
    double PREZZO = 0;
    double PREZZO_UK = 0;
    double PESO = 0;
    double PREZZO_ACQ = 0;
    double QTA_MQ = 0;
    int L_PAGINE = 0;
    int L_VOLUME = 0;
    QString VOLUME; // related
    QString L_ISBN;
    QString L_CODVESP;
    QString L_EDIZIONE;
    QString COLLANA; // related
    int L_CODCOLLANA = 0;
    QString CODBAR_UNITARIO;
    QString CODBAR_CONFEZIO;
    QString LINK_FOTO;
    double QTA = 0;
    double QTA_CONFEZIONE = 0;
    double PESO_CONFEZIONE = 0;
    bool IVAINCLUSA = false;
    bool IVAINCLUSAA = false;
    int COD_LISTINO = 0;
    int COD_PRINCIPALE = 0;
    int COD_TAGLIA = 0;
    int COD_COLORE = 0;
    bool PRESENZA_ANTEPRIMA_WEB = false;
    bool PRESENZA_INTERNET = false;
    QString DESCR_COMMERCIALE_01;
    QString DESCR_COMMERCIALE_02;
    QString DESCR_COMMERCIALE_03;
    QString UBICAZIONE;
    QString VITA_PRODOTTO;
    QString UBICAZIONE_SCAFFALE; // at most 6
    QString UBICAZIONE_RIPIANO;  // at most 6
    int FL_SOCIAL = 0;
    int CODICE_ESTERNO = 0;
};

// The system options row of TB_OPZIONI_SISTEMA.
struct Parametri_Generali {
    QString WEB_ARCHIVIO; // "Libri" or "Libri_Varia"
    int ATTIVAZIONE_CONTABILITA = 0;
    int FIND_CODICE = 0; // 1: new codes from the counters of TB_PROTOCOLLI
    int COD_LISTINO_DETTAGLIO = 0;
    int COD_VETTORE_DEFAULT = 0;
};

// The item data of a combo box filled by CARICA_COMBO_DA_TABELLA.
struct TData {
    QString CODICE; // first column, trimmed, at most 240 characters
    QString TESTO_1;
    QString TESTO_2; // third column when the query has more than two
    QString TESTO_3;
    QString TESTO_4;
    int VALORE_1 = 0;
    int VALORE_2 = 0;
    int VALORE_3 = 0;
    int LUNGHEZZA = 0; // length of CODICE
};

extern Parametri_Generali OPZIONI_GENERALI;
// The account chosen last, handed from the account browser and card to the forms they open.
extern SCH_ANAGRAFICA ANAGRAFICA_CORRENTE;
// The display mask of amounts.
extern QString FORMATO_IMPORTI;

void INIZIALIZZA_SCH_ANAGRAFICA(SCH_ANAGRAFICA &r);
void INIZIALIZZA_SCH_ARTICOLO(SCH_ARTICOLO &r);
void INIZIALIZZA_RECORD_VALUTA(RECORD_VALUTA &r);
void INIZIALIZZA_RECORD_IVA(RECORD_IVA &r);
void INIZIALIZZA_RECORD_PAGAMENTI(RECORD_PAGAMENTI &r);
void INIZIALIZZA_RECORD_MARCA(RECORD_MARCA &r);
void INIZIALIZZA_RECORD_CATEGORIA(RECORD_CATEGORIA &r);
void INIZIALIZZA_RECORD_SUBCATEGORIA(RECORD_SUBCATEGORIA &r);
void INIZIALIZZA_RECORD_SUBCATEGCLI(RECORD_SUBCATEGCLI &r);
void INIZIALIZZA_RECORD_TIPO_DOCUMENTO(RECORD_TIPO_DOCUMENTO &r);
void INIZIALIZZA_RECORD_UNITAMISURA(RECORD_UNITAMISURA &r);

// The composed address lines of an account.
// Street, then " n° " and the house number when there is one.
QString componiRigaIndirizzo(const QString &via, const QString &numeroCivico);
// "CAP - ", town, " (PROV)", each part only when not empty.
QString componiRigaLocalita(const QString &cap, const QString &localita, const QString &provincia);
// The goods town as stored: its first "- Italia" (any case) becomes a blank, then trimmed.
QString pulisciLocalitaMerce(const QString &localita);
// Fills FISC_INDIRIZZO_RIGA, FISC_LOCALITA_RIGA, MERCE_INDIRIZZO_RIGA and MERCE_LOCALITA_RIGA.
void componiRigheIndirizzo(SCH_ANAGRAFICA &r);

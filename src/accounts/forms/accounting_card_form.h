#pragma once
// TFRM_SCHEDA_003 "Scheda contabile : ...": the accounting card of a document or of a party,
// with its tabs "Scheda", "Avanzate", "Trasporto", "Dettaglio IVA" and "Dati Fatturazione
// Elettronica e P.A." and its commands. Opened by APRI_SCHEDA_CONTABILE (an existing card,
// shown modally when it returns true) or PREPARA_NUOVA_SCHEDA (a card entered by hand).

#include "accounts/accounting_card.h"
#include "core/records/records.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class CampoData;
class QFormLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

class TFRM_SCHEDA_003 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCHEDA_003(QWidget *parent = nullptr);

    int ANAGRAFICA_NUOVA_SCHEDA = 0;
    QString NOMINATIVO_NUOVA_SCHEDA;
    QString TIPO_NUOVA_SCHEDA;
    double IMPORTO_NUOVA_SCHEDA = 0;
    QDate DATA_NUOVA_SCHEDA;
    int CODICE_PRIMANOTA = 0;

    bool APRI_SCHEDA_CONTABILE(int codice, bool nuova);
    void PREPARA_NUOVA_SCHEDA();
    void AGGIORNA_DOCUMENTO();
    void MOSTRA_CENTRO_COSTO(const QString &codice);

    contabilita::SchedaContabile &scheda() { return m_scheda; }

    // How the account search answers (tests answer without the search window); none: the quick
    // search. True when an account was chosen.
    static std::function<bool(QWidget *padre, const QString &testo, const QString &tipo, int &codice,
                              QString &tipoScelto)>
        ricercaAnagrafica;

  public slots:
    void NuovoClick();
    void AnnullaClick();
    void SalvaClick();
    void PSB_STAMPAClick();
    void RieditaClick();
    void abcPicSpeedBtn2Click(); // "&Scadenziario"
    void RIGEN_SCADENZEClick();
    void abcPicSpeedBtn6Click(); // "Rigenerazione totali fattura"
    void PSB_RIEPDIFFClick();
    void SB_SUDDIVISIONEClick();
    void BottoneCercaClick();
    void SpeedButton1Click(); // "&Elimina"
    void SB_PDFClick();
    void SB_STATO_INVIATAClick();
    void SB_SOLLECITOClick();
    void SB_REGISTRAClick();
    void SB_ESPORTA_PAClick();
    void S_ELENCO_DOCClick();
    void SB_NOTADOCUMENTOClick();
    void abcPicSpeedBtn1Click(); // "&Annalisi"
    void abcPicSpeedBtn4Click(); // "A&pplica"
    void DdtCollegaClick();
    void SB_FATTURE_COLLEGATEClick();
    void SB_QUADRAMAGAZZINOClick(); // "&MAGAZZINO"
    void abcPicSpeedBtn5Click();    // "Cancella Segnacolli"
    void SB_FLAG_STATO_02Click();   // containers flag of the document
    void TabAvanzateShow();
    void TabPAShow();
    void DS_MOVIMENTODataChange();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed with the card typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;
    // With the card typed and not saved: the same question; true when the card may be left.
    bool lascia();

  private:
    // Closing with a save left in doubt: settled first. Chiedi: the close goes on as usual.
    enum class Chiusura { Chiudi, Resta, Chiedi };
    Chiusura chiudendoInDubbio();
    bool m_esitoNonNoto = false; // the last settling could not tell what became of the save
    // The window in named parts, built in this order (the order is the tab order).
    void costruisci();
    void costruisciTestata(QVBoxLayout *v);
    void costruisciPaginaScheda();
    void costruisciImporti(QWidget *scheda, QGridLayout *g, int &r);
    void costruisciVuoti(QWidget *scheda, QGridLayout *g, int &r);
    void costruisciPagamento(QWidget *scheda, QGridLayout *g, int &r);
    void costruisciStatoSdi(QWidget *scheda, QGridLayout *g, int &r);
    QWidget *costruisciPaginaAvanzate();
    void costruisciPaginaTrasporto();
    void costruisciPaginaIva();
    QWidget *costruisciPaginaPA();
    void collegaComandiPA(QWidget *pa2, QFormLayout *fp);
    void collegaModifiche(QWidget *avanzate, QWidget *pa2);
    void costruisciPannelloEventi(QWidget *avanzate);
    void collegaCalcoli();
    QGridLayout *costruisciComandi();
    void adattaAllInstallazione();
    void caricaElenchi();
    // The captions the conflict question names the fields by.
    void nominaCampi();
    void mostraScheda();
    void mostraStatoSdi();
    void mostraPA();
    void mostraSegnacolli();
    void mostraVuoti();
    // The card's and the document's fields as typed, into the values the logic saves.
    void leggiScheda();
    void leggiDocumento();
    // Both, with the P.A. and agent fields; a refused number leaves the card and document as they were.
    void leggiCampi();
    void entraInModifica();
    void aggiornaComandi();

    contabilita::SchedaContabile m_scheda;
    bool m_caricamento = false;
    bool m_mostrato = false;
    bool m_agentePreparato = false;

    QLabel *m_intestazione = nullptr;
    QLabel *m_tipoAnagrafica = nullptr;
    QLineEdit *m_nominativo = nullptr;
    QTabWidget *m_schede = nullptr;
    QWidget *m_campi = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    // "Scheda"
    QLineEdit *m_descrizione = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_numero = nullptr;
    CampoData *m_data = nullptr;
    QLineEdit *m_imponibile = nullptr;
    QLineEdit *m_iva = nullptr;
    QFrame *m_pannelloArrotondamento = nullptr;
    QLineEdit *m_arrotondamento = nullptr;
    QLabel *m_arrotondamentoPrecedente = nullptr;
    QPlainTextEdit *m_nota = nullptr;
    QLineEdit *m_ritenuta = nullptr;
    QLineEdit *m_ritenutaPerc = nullptr;
    QComboBox *m_pagamento = nullptr;
    QLabel *m_modalitaSdi = nullptr;
    QComboBox *m_banca = nullptr;
    QComboBox *m_centroCosto = nullptr;
    QLabel *m_etichettaCentroCosto = nullptr;
    QCheckBox *m_blocco = nullptr;
    QCheckBox *m_pagato = nullptr;
    QRadioButton *m_avere = nullptr;
    QRadioButton *m_dare = nullptr;
    QLabel *m_totaleComplessivo = nullptr;
    QLabel *m_totaleDocumento = nullptr;
    QFrame *m_pannelloProtocollo = nullptr;
    QLineEdit *m_protocollo = nullptr;
    CampoData *m_protocolloData = nullptr;
    QFrame *m_pannelloSdi = nullptr;
    QPushButton *m_inviato = nullptr;
    QPushButton *m_consegnato = nullptr;
    QPushButton *m_scartato = nullptr;
    QPushButton *m_archiviato = nullptr;
    QFrame *m_pannelloRicevuta = nullptr;
    QLabel *m_sdi = nullptr;
    QLabel *m_consegnatoIl = nullptr;
    QFrame *m_pannelloVuoti = nullptr; // containers, installation 1118
    QLineEdit *m_cauzione = nullptr;
    QLineEdit *m_reso = nullptr;
    QLabel *m_differenzaVuoti = nullptr;
    QPushButton *m_flagVuoti = nullptr;
    QPushButton *m_vuoti = nullptr;
    // "Avanzate"
    QLineEdit *m_speseIncasso = nullptr;
    QLineEdit *m_speseBolli = nullptr;
    QLineEdit *m_speseVarie = nullptr;
    QLineEdit *m_speseVarieDescr = nullptr;
    QLineEdit *m_sconto = nullptr;
    QComboBox *m_agente = nullptr;
    CampoData *m_ricevimento = nullptr;
    QLineEdit *m_percAgente = nullptr;
    QCheckBox *m_agentePagato = nullptr;
    QFrame *m_pannelloEventi = nullptr; // shown only: nothing reads or stores it
    // "Trasporto"
    QLineEdit *m_trasporto = nullptr;
    QCheckBox *m_trasportoIva = nullptr;
    QLineEdit *m_causale = nullptr;
    QLineEdit *m_colli = nullptr;
    QPlainTextEdit *m_segnacolli = nullptr; // courier parcels, installation 1061
    QPushButton *m_cancellaSegnacolli = nullptr;
    // "Dettaglio IVA"
    QWidget *m_pannelloIva = nullptr;
    // "Dati Fatturazione Elettronica e P.A."
    QLineEdit *m_cup = nullptr;
    QLineEdit *m_cig = nullptr;
    QLineEdit *m_progressivo = nullptr;
    QComboBox *m_esigibilita = nullptr;
    QComboBox *m_formato = nullptr;
    griglia::ModelloGriglia<contabilita::RiferimentoPA> *m_modelloRiferimenti = nullptr;
    QTableView *m_riferimenti = nullptr;
    QComboBox *m_tipoRiferimento = nullptr;
    QLineEdit *m_numeroRiferimento = nullptr;
    CampoData *m_dataRiferimento = nullptr;
    void mostraRiferimento();

    QPushButton *m_nuovo = nullptr;
    QPushButton *m_annulla = nullptr;
    QPushButton *m_salva = nullptr;
    QPushButton *m_ristampa = nullptr;
    QPushButton *m_riedita = nullptr;
    QPushButton *m_scadenziario = nullptr;
    QPushButton *m_rigeneraScadenze = nullptr;
    QPushButton *m_rigeneraTotali = nullptr;
    QPushButton *m_riepilogo = nullptr;
    QPushButton *m_suddivisione = nullptr;
    QPushButton *m_elimina = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_sollecito = nullptr;
    QPushButton *m_registra = nullptr;
    QPushButton *m_esportaPa = nullptr;
    QPushButton *m_allegati = nullptr;
    QPushButton *m_notaDocumento = nullptr;
    QPushButton *m_analisi = nullptr;
    QPushButton *m_applica = nullptr;
    QPushButton *m_ddtCollega = nullptr;
    QPushButton *m_fattureCollegate = nullptr;
    QPushButton *m_magazzino = nullptr;
};

// Opens the card of a document (looked up by its code) modally; false when it has none.
bool APRI_SCHEDA_CONTABILE_DOCUMENTO(int documento, QWidget *padre = nullptr);

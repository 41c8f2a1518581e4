#pragma once
// TFRM_ANAGRAFICA: the list window of one account kind, a single-instance child of the main
// window. It searches the accounts, follows the highlighted one in ANAGRAFICA_CORRENTE and opens
// the forms of the account; some installations also get the books of the distributors with the
// goods-in by barcode.

#include "core/shell/child_window.h"
#include "masterdata/account_browser.h"
#include "platform/db/dataset.h"
#include "reservations/records.h"

#include <memory>

class QComboBox;
class QMenu;
class QPushButton;
namespace Ui
{
class TFRM_ANAGRAFICA;
}

class TFRM_ANAGRAFICA : public TFRM_QuivexChild
{
    Q_OBJECT

  public:
    // tipo: the kind letter; subcategoria: the main window's subcategory (0 = none).
    TFRM_ANAGRAFICA(const QString &tipo, int subcategoria, QWidget *parent = nullptr);
    ~TFRM_ANAGRAFICA() override;

    QString TIPO_ANAGRAFICA;
    int COD_SUBCATEGORIA = 0;
    db::Query Q_ANAGRAFICHE;
    db::Query Q_LIBRI;
    ELENCO_ALUNNI ELENCO_ARRIVI;
    int INDICE_ARRIVO = 0;

    // The installations that get the two book tabs.
    static bool CON_LIBRI_DISTRIBUTORE();

  public slots:
    void SB_TROVAClick();
    void CB_SOLO_ATTIVEClick();
    void SB_AVANZATAClick();
    void SB_NUOVAClick();
    void SB_DETTAGLIOClick();
    void SB_FATTUREClick();
    void SB_DOCUMENTI_VARIClick();
    void SB_NUOVO_DOCUMENTOClick();
    void SB_SCHEDARIOClick();
    void SB_ASSOCIAClick();
    void SB_GENERA_ORDINEClick();
    void SB_SITUAZIONE_INCASSIClick();
    void SB_STAMPEClick();
    void STATO_MAGAZZINOClick();
    void GENERAZIONE_RESEClick();
    void DOCUMENTI_ALLEGATIClick();
    void DETTAGLIO_MOVIMENTIClick();
    void RELAZIONI_ANAGRAFICHEClick();
    void SITUAZIONE_PRENOTAZIONIClick();
    void DEDUPLICA();
    void LETTERA_WORD();
    void Esporta_xls() override;
    void BT_STAMPAClick();

    // Distributor books and goods-in.
    void CALCOLA_LIBRI_DISTRIBUTORE(int fornitore);
    void BT_CARICO_ARRIVIClick();
    void CARICA_ARRIVO();
    void BT_PRECEDENTEClick();
    void BT_SUCCESSIVOClick();
    void SCHEDA_LIBROClick();
    void MOVIMENTI_LIBROClick();
    void SITUAZIONE_CLASSIClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void collegaGriglie();
    void collegaComandi();
    void costruisciMenu();
    void costruisciFinestraStampe();
    void adattaAlTipo();
    void caricaCombo();
    void impostaLayoutRicerca(bool avanzata);
    // Shows what the search found; letto: false when the search failed (nothing is offered).
    void mostraRisultato(bool letto);
    void rigaCambiata();
    // The code of the highlighted account (0 when none).
    int codiceCorrente();
    // Runs a registered command of another part of the program, when it has an opener.
    void eseguiComandoAnagrafica(const QString &id);
    void aggiornaComandi();
    void mostraAlunno(bool colore);
    int libroCorrente();
    void paginaCambiata(int indice);
    void aggiornaStampe();

    std::unique_ptr<Ui::TFRM_ANAGRAFICA> ui;
    class ModelloAnagrafiche *m_modello;
    class ModelloLibri *m_libri;
    CAMPI_CALCOLATI_ANAGRAFICHE m_campi;
    QString m_descrizioneTipo;
    bool m_avanzata = false;
    bool m_mostrato = false;
    bool m_righe = false;
    QMenu *m_popup = nullptr;
    QMenu *m_popupLibri = nullptr;
    QAction *m_nuovoDocumento = nullptr;
    QAction *m_documentiAllegati = nullptr;
    QAction *m_statoMagazzino = nullptr;
    QWidget *m_stampe = nullptr;
    QComboBox *m_tipoStampa = nullptr;
};

// The open browser (nullptr when none): the main window creates it only while empty.
extern TFRM_ANAGRAFICA *FRM_ANAGRAFICA;

// Registers the browser's openers ("Distributori": suppliers; "Gestione prenotazioni multiple":
// customers).
void registerAccountBrowserCommands();

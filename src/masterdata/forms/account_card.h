#pragma once
// TFRM_SCHEDA_002: the account card, with the birth-data tool window TW_NATOANAGRAFICA.

#include "masterdata/account_card.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QStandardItemModel;
class InvioDocumentiCollegati;
namespace Ui
{
class TFRM_SCHEDA_002;
class TW_NATOANAGRAFICA;
} // namespace Ui

class TFRM_SCHEDA_002 : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_SCHEDA_002(QWidget *parent = nullptr);
    ~TFRM_SCHEDA_002() override;

    bool APRI_ANAGRAFICA(int codice, int subcategoria, const QString &tipo, bool nuova);
    SchedaAnagrafica &SCHEDA() const { return *m_scheda; }
    QString TIPO_ANAGRAFICA() const { return m_scheda->TIPO_ANAGRAFICA; }
    QWidget *TW_NATOANAGRAFICA() const { return m_nato; }
    QComboBox *CB_TIPO_ANAGRAFICA() const { return m_tipo; }
    // Pause between two uploaded files (1000 ms).
    int PAUSA_FTP_MS = 1000;

  public slots:
    void SB_NUOVAClick();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_BADGEClick();
    void SB_FOTOClick();
    void SB_WEBClick();
    void SB_NOTAClick();
    void SB_ALTRI_DATIClick();
    void SB_CAMBIO_TIPOLOGIAClick();
    void SB_LOCALITA_CAPClick();
    void SB_CAMBIO_NAZIONEClick();
    void SB_BANCAClick();
    void SB_CANCELLA_BANCAClick();
    void SB_BANCA_PRESENTAZIONEClick();
    void SB_ASSEGNA_LISTINOClick();
    void SB_PROGRAMMA_ESPORTAClick();
    void PIVAExit();
    void FISC_NCIVExit();
    void CAPExit();
    void FISC_VIAExit();
    void FISC_PROVChange();
    void DBLC_LOCALITAExit();
    void DBLC_VIEExit();
    void FISC_VIAKeyF8();
    void TW_CFDblClick();
    void CB_NAZIONIChange();
    void TS_2Show();
    void TS_4Show();
    // The upload of the linked files (after the check program of "&Web").
    void COLLEGA_FTP_DOCUMENTI();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void done(int risultato) override;
    // Closing with a save left in doubt: settled first. Chiedi: the close goes on as usual.
    enum class Chiusura { Chiudi, Resta, Chiedi };
    Chiusura chiudendoInDubbio();
    bool m_esitoNonNoto = false; // the last settling could not tell what became of the save

  private:
    void preparaVarianti();
    void riempiCombo();
    void mostra();
    void aggiornaBottoni();
    // Typed and not saved: the row in edit (a new one once something was typed), or a decimal
    // field whose text is not a number.
    bool modificata() const;
    // Before the card leaves its record: with something typed, asks "Salvare le modifiche?";
    // true when it may go on (saved, or dropped on purpose).
    bool lascia();
    // The category a card without one is proposed (-1: none).
    int propostaSottocategoria() const;
    void aggiornaArchiviata();
    void collegaCampi();
    bool scrivi(const QString &colonna, const QVariant &valore);
    void campoModificato(QWidget *campo);
    void impostaLocalitaLibera(bool libera);
    void riempiLocalita();
    void mostraVie(bool mostra);
    bool ricostruisciVie();
    CodiciScheda codici() const;
    void eseguiProtetto(const std::function<void()> &azione);
    QString via() const;

    std::unique_ptr<Ui::TFRM_SCHEDA_002> ui;
    std::unique_ptr<Ui::TW_NATOANAGRAFICA> m_uiNato;
    QWidget *m_nato = nullptr;
    QComboBox *m_tipo = nullptr;
    SchedaAnagrafica *m_scheda;
    VarianteScheda m_variante;
    QStandardItemModel *m_localita;
    QStandardItemModel *m_vie;
    QList<QLineEdit *> m_campi;
    bool m_caricamento = false;
    bool m_digitata = false; // something written to the row since it was read or made
    InvioDocumentiCollegati *m_invio = nullptr;
};

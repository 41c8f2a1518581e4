#pragma once
// TFRM_002_DOCUMENTO "Emissione FATTURE DIFFERITE": a deferred invoice for the current account
// out of its stored delivery notes, chosen through the linking window; the header is stored only
// by the save, which then posts the invoice and closes the window.

#include "core/ui/grid_model.h"
#include "documents/editor/deferred_invoice.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui
{
class TFRM_002_DOCUMENTO;
}

class TFRM_002_DOCUMENTO : public QWidget
{
    Q_OBJECT
  public:
    explicit TFRM_002_DOCUMENTO(int anagrafica, QWidget *parent = nullptr);
    ~TFRM_002_DOCUMENTO() override;

    int TIPO_DOCUMENTO = 5; // set by the opener

    bool APRI_FATTURA_DIFFERITA();
    void CARICA_DDT_SELEZIONATI(const QList<int> &documenti);

    const documenti::FatturaDifferita &fattura() const { return *m_fattura; }
    const griglia::ModelloGriglia<documenti::DdtScelto> &modello() const { return m_modello; }

  public slots:
    void abcPicSpeedBtn2Click(); // "Seleziona i documenti (ddt)"
    void SG_InseriscoDblClick();
    void SB_ANAGRAFICAClick();
    void CB_FATTURAZIONEPAClick();
    void CheckBox1Click();
    bool salvaClick();
    void chiudi();

  protected:
    // Closed with the invoice typed or its notes chosen and not saved: "Salvare le modifiche?".
    void closeEvent(QCloseEvent *evento) override;

  private:
    QStringList campiMostrati() const;
    std::unique_ptr<Ui::TFRM_002_DOCUMENTO> ui;
    QStringList m_campiLetti; // the fields and notes as the window opened
    bool m_chiusura = false;
    std::unique_ptr<documenti::FatturaDifferita> m_fattura;
    int m_termineMostrato = 0; // the term whose charges the field shows
    griglia::ModelloGriglia<documenti::DdtScelto> m_modello;

    void mostraTestata();
    // The user's input into the header; false (with the message shown) when a field is refused.
    bool leggiTestata();
};

// Opens the window for the current account of the account browser.
void APRI_FATTURA_DIFFERITA_FINESTRA(int tipo);

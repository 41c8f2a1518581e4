#pragma once
// TFRM_002_DOCUMENTO "Emissione FATTURE DIFFERITE": a deferred invoice for the current account
// out of its stored delivery notes, chosen through the linking window; the header is stored only
// by the save, which then posts the invoice and closes the window.

#include "core/ui/grid_model.h"
#include "documents/editor/deferred_invoice.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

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

  private:
    std::unique_ptr<documenti::FatturaDifferita> m_fattura;
    griglia::ModelloGriglia<documenti::DdtScelto> m_modello;
    QLabel *m_tipo = nullptr;
    QWidget *m_pannello = nullptr;
    QLineEdit *m_numero = nullptr;
    QCheckBox *m_auto = nullptr;
    QDateEdit *m_data = nullptr;
    QDateEdit *m_ricevimento = nullptr;
    QComboBox *m_pagamenti = nullptr;
    QLineEdit *m_pagamento = nullptr;
    QCheckBox *m_pagato = nullptr;
    QComboBox *m_agenti = nullptr;
    QLineEdit *m_trasporto = nullptr;
    QCheckBox *m_trasportoIva = nullptr;
    QLineEdit *m_incasso = nullptr;
    QLabel *m_ivaIncasso = nullptr;
    QLineEdit *m_varie = nullptr;
    QLabel *m_etichettaVarie = nullptr;
    QCheckBox *m_rivalsa = nullptr;
    QLineEdit *m_bolli = nullptr;
    QComboBox *m_testi = nullptr;
    QLineEdit *m_porto = nullptr;
    QCheckBox *m_pa = nullptr;
    QWidget *m_pannelloPa = nullptr;
    QLabel *m_cig = nullptr;
    QLabel *m_totale = nullptr;
    QLabel *m_stato = nullptr;
    QTableView *m_griglia = nullptr;

    void mostraTestata();
    // The user's input into the header; false (with the message shown) when a field is refused.
    bool leggiTestata();
};

// Opens the window for the current account of the account browser.
void APRI_FATTURA_DIFFERITA_FINESTRA(int tipo);

#pragma once
// TFRM_FATTMOVIMENTI, "FATTURE MOVIMENTI": the cards of one account over a range of days with
// their totals; from it a card opens, a new card is entered, the ledger is printed, labels and
// exports run, and the origin window shows the delivery notes of a deferred invoice.

#include "accounts/ledger.h"
#include "core/ui/grid_model.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_FATTMOVIMENTI;
}
class QCheckBox;
class QLabel;
class QTableView;

class TFRM_FATTMOVIMENTI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_FATTMOVIMENTI(QWidget *parent = nullptr);
    ~TFRM_FATTMOVIMENTI() override;

    const SCHEDARIO_ANAGRAFICA &schedario() const { return m_schedario; }
    const SCH_ANAGRAFICA &anagrafica() const { return m_anagrafica; }
    // The current row of the grid (nullptr when none).
    const RIGA_SCHEDARIO *rigaCorrente() const;

  public slots:
    void RICALCOLA();
    void BT_NUOVOClick();
    void BT_STAMPAClick();
    void BT_ETICHETTEClick();
    void BT_ESPORTAZIONEClick();
    void BT_DISTINTAClick();
    void CB_SOLOFATTUREClick();
    void DBG_SCHEDARIODblClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    void apri();
    void cambioRiga();
    void mostraProvenienza();
    void aggiornaProvenienza();

    std::unique_ptr<Ui::TFRM_FATTMOVIMENTI> ui;
    griglia::ModelloGriglia<RIGA_SCHEDARIO> *m_modello = nullptr;
    SCH_ANAGRAFICA m_anagrafica; // the ledger's copy
    SCHEDARIO_ANAGRAFICA m_schedario;
    bool m_aperto = false;
    // Origin window
    QWidget *m_provenienza = nullptr;
    QCheckBox *m_sempreVisibile = nullptr;
    griglia::ModelloGriglia<RIGA_PROVENIENZA> *m_modelloProvenienza = nullptr;
};

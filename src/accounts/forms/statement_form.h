#pragma once
// TFRM_MovComplessivi, "Elenco movimenti complessivi": an account's cards and cash-book entries
// over a period, each amount under "Avere", "Entrata" or "Uscita", with the totals and the
// balance; a card opens, a cash-book entry is deleted, the account statement is printed.

#include "accounts/statement.h"
#include "core/ui/grid_model.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_MovComplessivi;
}

class TFRM_MovComplessivi : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_MovComplessivi(QWidget *parent = nullptr);
    ~TFRM_MovComplessivi() override;

    int CODICE_ANAGRAFICA = 0;
    // 0: the name is chosen with the search button; 1: the account of CODICE_ANAGRAFICA, searched
    // at once. Other modes do nothing.
    void IMPOSTA_ANAGRAFICA(int modo);

    const MOVIMENTI_COMPLESSIVI &movimenti() const { return m_movimenti; }
    int rigaCorrente() const;

  public slots:
    void CERCA();
    void SB_ANAGRAFICAClick();
    void BT_ELIMINAClick();
    void BT_STAMPAClick();
    void DBG_MOVIMENTIDblClick();

  private:
    std::unique_ptr<Ui::TFRM_MovComplessivi> ui;
    griglia::ModelloGriglia<RIGA_MOVIMENTO_COMPLESSIVO> *m_modello = nullptr;
    MOVIMENTI_COMPLESSIVI m_movimenti;
};

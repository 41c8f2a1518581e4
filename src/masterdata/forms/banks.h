#pragma once
// TFRM_SCHBANCHE: search and keep the bank branches; hands one back in CODICE_BANCA.

#include "platform/db/dataset.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_SCHBANCHE;
}

class TFRM_SCHBANCHE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_SCHBANCHE(QWidget *parent = nullptr);
    ~TFRM_SCHBANCHE() override;

    int CODICE_BANCA = 0;
    db::Query Q_BANCHE;

  public slots:
    void SB_TROVAClick();
    void SB_NUOVAClick();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLA_RIGAClick();
    void SB_ACCETTAClick();
    void SB_ANNULLAClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    // Closed with a bank typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    void mostraRiga();
    // Before the bank shown is left: true when what was typed was saved or dropped.
    bool lascia();
    void mostraRisultato();
    // The bank shown no longer stored: shown empty, none other in its place.
    void svuotaRiga();

    std::unique_ptr<Ui::TFRM_SCHBANCHE> ui;
    db::DataSetModel *m_banche;
    bool m_mostrato = false;
    bool m_spostamento = false;
    bool m_rigaVuota = false; // the bank shown is no longer stored: no fields shown
    QStringList m_campiLetti; // the fields as the bank was shown
};

#pragma once
// TFRM_ELENCO_PAUSA, "Elenco nominativi in pausa": the pupils whose orders are paused, ticked
// and taken out of pause.

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_ELENCO_PAUSA;
}

class TFRM_ELENCO_PAUSA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ELENCO_PAUSA(QWidget *parent = nullptr);
    ~TFRM_ELENCO_PAUSA() override;

  public slots:
    void RIEMPI_ELENCO();
    void CB_TUTTIClick();
    void BT_SALVAClick();

  private:
    std::unique_ptr<Ui::TFRM_ELENCO_PAUSA> ui;
};

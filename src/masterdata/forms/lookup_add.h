#pragma once
// TFRM_ADDTABELLA: adds one row to the lookup table of TIPO_TABELLA_AGGIUNTA, straight from the
// article card.

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_ADDTABELLA;
}

class TFRM_ADDTABELLA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ADDTABELLA(QWidget *parent = nullptr);
    ~TFRM_ADDTABELLA() override;
    // The code of the row, 0 when the kind binds no table.
    int CODICE() const { return m_codice; }

  public slots:
    void BT_SALVAClick();
    void BT_ANNULLAClick();

  private:
    std::unique_ptr<Ui::TFRM_ADDTABELLA> ui;
    int m_codice = 0;
};

#pragma once
// TFRM_NOTA, "NOTA": the free note of an article, line by line.

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_NOTA;
}

class TFRM_NOTA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_NOTA(QWidget *parent = nullptr);
    ~TFRM_NOTA() override;
    int CODICE_ARTICOLO = 0;

  public slots:
    void FormShow();
    void BT_SALVAClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_NOTA> ui;
};

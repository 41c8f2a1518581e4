#pragma once
// TFRM_BANCA_PRESENTAZIONE: one of the current company's bank accounts, for the account's bills.

#include <QDialog>
#include <memory>

class QStandardItemModel;
namespace Ui
{
class TFRM_BANCA_PRESENTAZIONE;
}

class TFRM_BANCA_PRESENTAZIONE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_BANCA_PRESENTAZIONE(QWidget *parent = nullptr);
    ~TFRM_BANCA_PRESENTAZIONE() override;

    int CODICE_BANCA = 0;

  public slots:
    void SB_SELEZIONAClick();

  private:
    std::unique_ptr<Ui::TFRM_BANCA_PRESENTAZIONE> ui;
    QStandardItemModel *m_righe;
};

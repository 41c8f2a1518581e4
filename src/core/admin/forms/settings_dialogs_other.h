#pragma once
// TFRM_CONFALTRE: registry values the settings record does not hold: the FTP and outgoing
// mail accounts, the courier's shipping codes and the label device's printer.

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_CONFALTRE;
}

class TFRM_CONFALTRE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_CONFALTRE(QWidget *parent = nullptr);
    ~TFRM_CONFALTRE() override;

  public slots:
    void FormShow();
    // The printer double-clicked becomes the label device's printer at once.
    void LB_STAMPANTIDblClick();
    // Writes every edit back and closes.
    void SB_CONFERMAClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    std::unique_ptr<Ui::TFRM_CONFALTRE> ui;
};

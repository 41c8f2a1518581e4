#pragma once
// TFRM_INFORMAZIONI: the about box, with the installed modules, the start of the updater and
// the watch that ends the program when the updater's signal file appears.

#include <QDialog>
#include <functional>
#include <memory>

class QTimer;

namespace Ui
{
class TFRM_INFORMAZIONI;
}

class TFRM_INFORMAZIONI : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_INFORMAZIONI(QWidget *parent = nullptr);
    ~TFRM_INFORMAZIONI() override;

  public slots:
    void FormShow();
    // Every 500 ms: the updater's signal file "AGGIORNAMENTO.xml" ends the program
    // (SERVIZI().terminaProgramma).
    void CONTROLLATimer();
    void SB_OKClick();
    void SB_AGGIORNAMENTOClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    std::unique_ptr<Ui::TFRM_INFORMAZIONI> ui;
    QTimer *CONTROLLA = nullptr;
};

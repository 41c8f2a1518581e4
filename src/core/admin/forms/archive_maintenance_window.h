#pragma once
// TFRM_SISTARCHIVI: the repair and year-start tool box of the archive, for the user "admin"
// only: ten numbered tools with their progress labels and the "Inizializzazione" menu.

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
namespace Ui
{
class TFRM_SISTARCHIVI;
}

// True when the current user may use the archive maintenance.
bool SISTEMAZIONE_ARCHIVI_CONSENTITA();

class TFRM_SISTARCHIVI : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_SISTARCHIVI(QWidget *parent = nullptr);
    ~TFRM_SISTARCHIVI() override;

    // A user other than "admin" is refused with a message and the window stays closed.
    int exec() override;
    void setVisible(bool visible) override;

    QAction *MI_ANNUA = nullptr;    // "1. ANNUA SENZA AZZERAMENTO ADOZIONI"
    QAction *MI_ADOZIONI = nullptr; // "2. AZZERAMENTO ADOZIONI"

  public slots:
    void BT_01Click();
    void BT_02Click();
    void BT_03Click();
    void BT_04Click();
    void BT_05Click();
    void BT_06Click();
    void BT_07Click();
    void BT_08Click();
    void BT_09Click();
    void BT_10Click();
    void MI_ANNUAClick();
    void MI_ADOZIONIClick();

  private:
    // Runs a tool with its labels (first, second, third) as progress.
    void esegui(std::initializer_list<QLabel *> etichette,
                const std::function<void(class SistemazioneArchivi &)> &strumento);
    bool rifiuta();

    std::unique_ptr<Ui::TFRM_SISTARCHIVI> ui;
};

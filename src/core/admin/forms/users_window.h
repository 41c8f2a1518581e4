#pragma once
// TFRM_UTENTI: the users who may log in, their rights and passwords, and the user the next
// login proposes.

#include <QDialog>
#include <memory>

class ElencoUtenti;
class ModelloGrigliaProtetto;
namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_UTENTI;
}

class TFRM_UTENTI : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_UTENTI(QWidget *parent = nullptr);
    ~TFRM_UTENTI() override;

    ElencoUtenti &UTENTI() const { return *m_utenti; }

  public slots:
    // The selected user becomes the one the next login proposes.
    void DBGrid1DblClick();
    void SB_CAMBIOUTENTEClick();
    void SB_NUOVOClick();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_PASSWORDClick();
    void done(int risultato) override;

  private:
    void aggiornaComandi();

    std::unique_ptr<Ui::TFRM_UTENTI> ui;
    ElencoUtenti *m_utenti;
    db::DataSetModel *m_modello;
    ModelloGrigliaProtetto *m_griglia;
    bool m_rigaVuota = false; // the user shown is no longer stored: no row of the grid current
};

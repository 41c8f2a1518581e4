/*
 * Declares the dialog that keeps the destinations of one principal account. The caller sets
 * COD_PRINCIPALE before APRI_DESTINAZIONI; the two queries are public members, each shown through
 * its own DataSetModel, and TW_ALTREDESTINAZIONI returns the tool window the constructor builds.
 */
#pragma once
// TFRM_DestClienti: the goods destinations of a principal account, with the candidates tool
// window "Altre destnazioni".

#include "platform/db/dataset.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_DestClienti;
class TW_ALTREDESTINAZIONI;
} // namespace Ui

class TFRM_DestClienti : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_DestClienti(QWidget *parent = nullptr);
    ~TFRM_DestClienti() override;

    int COD_PRINCIPALE = 0;
    db::Query Q_ELENCO_PRINCIPALE;
    db::Query Q_COLLEGA;
    QWidget *TW_ALTREDESTINAZIONI() const { return m_altre; }

    bool APRI_DESTINAZIONI();

  public slots:
    void SB_ELABORAClick();
    void SB_ALTREClick();
    void SB_COLLEGAClick();
    void SB_LUOGOClick();
    void SB_ELIMINAClick();

  private:
    void apriCandidati();

    std::unique_ptr<Ui::TFRM_DestClienti> ui;
    std::unique_ptr<Ui::TW_ALTREDESTINAZIONI> m_uiAltre;
    QWidget *m_altre;
    db::DataSetModel *m_elenco;
    db::DataSetModel *m_candidati;
};

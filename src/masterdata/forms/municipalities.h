#pragma once
// TFRM_CAP: the municipalities, postal codes and provinces dialog; hands one place back.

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
class TFRM_CAP;
}

class TFRM_CAP : public QDialog
{
    Q_OBJECT

  public:
    // The place accepted (CODICE 0: none).
    struct RECORD_LOCALITA {
        int CODICE = 0;
        QString CAP;
        QString DESCR_LOCALITA;
        QString COD_PROV;
        QString COMUNE;
    };

    explicit TFRM_CAP(QWidget *parent = nullptr);
    ~TFRM_CAP() override;

    RECORD_LOCALITA LOCALITA_SCELTA;
    db::Query Q_LOCALITA;
    db::Query Q_PROVINCE;

  public slots:
    void SB_TROVAClick();
    void SB_NUOVAClick();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_ACCETTAClick();
    void SB_CHIUDIClick();
    void GESTIONE_PROVINCIEClick();
    void SB_PROV_NUOVAClick();
    void SB_PROV_SALVAClick();
    void SB_PROV_ELIMINAClick();
    void SB_PROV_ANNULLAClick();

  protected:
    // Closed with a town or province typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    void caricaProvince();
    void mostraLocalita();
    void mostraProvincia();
    QStringList campiLocalita() const;
    QStringList campiProvincia() const;
    // Before the town (province) shown is left: true when what was typed was saved or dropped.
    bool lasciaLocalita();
    bool lasciaProvincia();
    // The town (province) shown no longer stored: shown empty, none other in its place.
    void svuotaLocalita();
    void svuotaProvincia();

    std::unique_ptr<Ui::TFRM_CAP> ui;
    db::DataSetModel *m_localita;
    db::DataSetModel *m_province;
    QStringList m_localitaLetta, m_provinciaLetta; // the fields as shown
    bool m_spostamento = false;
    // the town (province) shown is no longer stored: no fields shown
    bool m_localitaVuota = false, m_provinciaVuota = false;
};

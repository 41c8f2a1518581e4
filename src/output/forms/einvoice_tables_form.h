#pragma once
// TFRM_TABELLE_PA "Gestione Tabelle Sistema P.A.": the electronic-invoice code tables, one page
// each (pension-fund types, VAT natures, tax regimes, payment methods), edited in their grids.

#include "platform/db/dataset.h"

#include <QDialog>
#include <memory>

namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_TABELLE_PA;
}

class TFRM_TABELLE_PA : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_TABELLE_PA(QWidget *parent = nullptr);
    ~TFRM_TABELLE_PA() override;

    db::Query Q_TIPOCASSA;
    db::Query Q_NATURA;
    db::Query Q_REGIMEF;
    db::Query Q_MODALITAPAGAMENTO;

  public slots:
    void TS_TIPOCASSAShow();
    void TS_NATURAShow();
    void TS_REGIMEShow();
    void TS_MODALITAPAGAMENTOShow();
    void SB_SALVAClick();
    void DBGrid3DblClick();

  private:
    void mostraPagina(db::Query &query, const QString &tabella, bool salva);
    std::unique_ptr<Ui::TFRM_TABELLE_PA> ui;
    db::DataSetModel *m_cassa;
    db::DataSetModel *m_natura;
    db::DataSetModel *m_regime;
    db::DataSetModel *m_modalita;
};

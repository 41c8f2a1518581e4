#pragma once
// TFRM_AnalisiFattura: the margin analysis of one document, line by line, with its totals. The
// caller sets DOCUMENTO_ANALISI, clears CONDIZIONE_ANALISI and shows it modally.

#include "accounts/margins.h"
#include "core/ui/grid_model.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_AnalisiFattura;
}

class TFRM_AnalisiFattura : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_AnalisiFattura(QWidget *parent = nullptr);
    ~TFRM_AnalisiFattura() override;

    int DOCUMENTO_ANALISI = 0;
    QString CONDIZIONE_ANALISI;

    const contabilita::AnalisiFattura &analisi() const { return m_analisi; }

  public slots:
    void FormShow();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_AnalisiFattura> ui;
    contabilita::AnalisiFattura m_analisi;
    griglia::ModelloGriglia<contabilita::RigaAnalisi> m_righe;
    bool m_mostrato = false;
};

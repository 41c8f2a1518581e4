#pragma once
// TFRM_STCONSEGNE: the copies arrived and waiting to be collected, printed pupil by pupil so the
// shop can call them. "Stampa" recomputes the loaded titles' stock and prints only what was not
// yet printed; "Stampa complessiva consegne" prints every arrived copy. After the print the user
// may mark the printed reservations.

#include "platform/report/report.h"
#include "reservations/arrivals.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_STCONSEGNE;
}

class TFRM_STCONSEGNE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_STCONSEGNE(QWidget *parent = nullptr);
    ~TFRM_STCONSEGNE() override;

    // Builds the report of the current mode and order (QR_CONSEGNEBeforePrint).
    report::Report &QR_CONSEGNE();
    bool nuoviArrivi() const { return m_nuovi; }

  public slots:
    void Button1Click();                    // "Stampa"
    void Stampacomplessivaconsegne1Click(); // "Utilità" -> "Stampa complessiva consegne"

  private:
    void stampa();
    ORDINE_STCONSEGNE ordine() const;

    std::unique_ptr<Ui::TFRM_STCONSEGNE> ui;
    std::unique_ptr<report::Report> m_report;
    bool m_nuovi = true;
};

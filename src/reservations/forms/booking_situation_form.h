#pragma once
// TFRM_SITUAZIONEGENERALE: where the reservations stand (copies per state as a pie chart, the
// booking and served pupils, the cover-price value per state, paused pupils and deposits) and
// the general distribution check. MODO 0: every reservation; 1: computes its figures once shown,
// runs the check by itself one second after showing and closes; 2: the titles of FORNITORE only.

#include "reservations/booking_situation.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QChart;
class QPieSeries;
class QAbstractButton;

namespace Ui
{
class TFRM_SITUAZIONEGENERALE;
}

class TFRM_SITUAZIONEGENERALE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SITUAZIONEGENERALE(QWidget *parent = nullptr);
    ~TFRM_SITUAZIONEGENERALE() override;

    int MODO = 0;
    int FORNITORE = 0;

    const FIGURE_SITUAZIONE &figure() const { return m_figure; }
    QPieSeries *Series1() const { return m_serie; }
    QTimer Timer1;

  public slots:
    void BACCHETTA_MAGICAClick();
    void abcPicSpeedBtn1Click(); // "Corregge le giacenze"
    void abcPicSpeedBtn2Click(); // "Smistamento ordini"
    void Timer1Timer();
    void MOSTRA_STATO_ELABORAZIONE(const QString &testo);

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    int fornitore() const { return MODO == 0 ? 0 : FORNITORE; }
    void aggiornaGrafico();
    void aggiornaGrafico(const QVector<QPair<int, double>> &quantita);
    // passo (optional) is told each read of the figures as it starts.
    void mostraFigure(const std::function<void(const QString &)> &passo = {});
    void stampa(const QString &programma, int stato);
    std::unique_ptr<Ui::TFRM_SITUAZIONEGENERALE> ui;
    QChart *m_grafico = nullptr;
    QPieSeries *m_serie = nullptr;
    FIGURE_SITUAZIONE m_figure;
    bool m_mostrata = false;
};

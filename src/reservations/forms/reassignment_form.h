#pragma once
// TFRM_RIASSEGNAMENTO, "Riassegnamnto libri in consegna": moves a copy arrived for one pupil to
// another pupil of the same title. The caller sets the title, the giver or the receiver (0: chosen
// in the grid) and the automatic flag, shows it modally and reads FATTO afterwards.

#include "reservations/reassignment.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_RIASSEGNAMENTO;
}

class TFRM_RIASSEGNAMENTO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_RIASSEGNAMENTO(QWidget *parent = nullptr);
    ~TFRM_RIASSEGNAMENTO() override;

    int LIBRO = 0;
    int CEDENTE = 0;
    int RICEVENTE = 0;
    bool AUTOMATICO = false;
    // True once a copy was reassigned (at once in automatic mode, or by "&Riassegnamento").
    bool FATTO = false;

    const QVector<RIGA_RIASSEGNAMENTO> &righe() const { return m_righe; }

  public slots:
    void BT_RIASSEGNAClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_RIASSEGNAMENTO> ui;
    QVector<RIGA_RIASSEGNAMENTO> m_righe;
    griglia::ModelloGriglia<RIGA_RIASSEGNAMENTO> *m_griglia = nullptr;
};

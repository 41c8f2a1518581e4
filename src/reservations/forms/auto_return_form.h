#pragma once
// TFRM_AUTORESE: the copies of one supplier's titles that nobody waits for, listed on "Genera
// RESA" and written as one return on "Salva resa" (once per computation).

#include "reservations/auto_return.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_AUTORESE;
}

class TFRM_AUTORESE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_AUTORESE(QWidget *parent = nullptr);
    ~TFRM_AUTORESE() override;

    int FORNITORE = 0;

    const QVector<RIGA_RESA> &righe() const { return m_righe; }

  public slots:
    void abcPicSpeedBtn1Click(); // "Genera RESA"
    void abcPicSpeedBtn4Click(); // "Salva resa"

  private:
    std::unique_ptr<Ui::TFRM_AUTORESE> ui;
    QVector<RIGA_RESA> m_righe;
    griglia::ModelloGriglia<RIGA_RESA> *m_griglia = nullptr;
};

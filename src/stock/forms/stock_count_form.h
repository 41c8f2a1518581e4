#pragma once
// TFRM_INVENTARI ("Inventario"): the count of a publisher's, a supplier's or every book, its
// list, print-out, export and save; the starting stock-taking.

#include "stock/stock_count.h"

#include <QWidget>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_INVENTARI;
}

class TFRM_INVENTARI : public QWidget
{
    Q_OBJECT

  public:
    explicit TFRM_INVENTARI(QWidget *parent = nullptr);
    ~TFRM_INVENTARI() override;

    const QList<RIGA_CONTEGGIO> &RIGHE() const { return m_righe; }

  public slots:
    void SB_CERCAClick();
    void SB_STAMPAClick();
    void SB_ESPORTAClick();
    void SB_SALVAClick();
    void SB_SITUAZIONEClick();
    void SB_VAIClick();

  protected:
    void closeEvent(QCloseEvent *evento) override;

  private:
    void mostraRighe();
    RICERCA_INVENTARIO scelta() const;

    std::unique_ptr<Ui::TFRM_INVENTARI> ui;
    QList<RIGA_CONTEGGIO> m_righe;
    griglia::ModelloGriglia<RIGA_CONTEGGIO> *m_griglia = nullptr;
    QList<int> m_contati; // the articles whose count this window holds
    RICERCA_INVENTARIO m_ricerca;
    bool m_cercato = false;
};

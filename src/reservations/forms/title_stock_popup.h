#pragma once
// TFRM_STATARTICOLO: the small pop-up beside the reservation card with a title's stock, copies
// held for pupils, copies free and copies on order. One at a time (FRM_STATARTICOLO); it frees
// itself when closed.

#include <QWidget>
#include <memory>

namespace Ui
{
class TFRM_STATARTICOLO;
}

class TFRM_STATARTICOLO : public QWidget
{
    Q_OBJECT
  public:
    explicit TFRM_STATARTICOLO(QWidget *parent = nullptr);
    ~TFRM_STATARTICOLO() override;

    // Fills the pop-up for the title (the stock recomputed and stored by the engine).
    void MOSTRA_STATO_TITOLO(int libro, const QString &didascalia);

  private:
    std::unique_ptr<Ui::TFRM_STATARTICOLO> ui;
};

extern TFRM_STATARTICOLO *FRM_STATARTICOLO;

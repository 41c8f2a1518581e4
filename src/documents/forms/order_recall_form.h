#pragma once
// TFRM_RICHIAMO_ORDINI "Gestione ORDINI": a supplier's open orders, the open lines of the chosen
// one and the quantity to carry of each; the chosen lines and their order-line marks go back to
// the editor, which writes the marks with its save. TFRM_CALENDARIO: the date picker of the
// delivery-date column.

#include "core/ui/grid_model.h"
#include "documents/editor/order_recall.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class TFRM_CALENDARIO;
class TFRM_RICHIAMO_ORDINI;
} // namespace Ui

class TFRM_RICHIAMO_ORDINI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_RICHIAMO_ORDINI(db::Database &db, QWidget *parent = nullptr);
    ~TFRM_RICHIAMO_ORDINI() override;

    // False (after "Non sono presenti Ordini ATTIVI") when the supplier has no open order.
    bool CARICA_ORDINI_APERTI(int anagrafica);
    void CARICA_RIGHE_ORDINE();

    // Results: 0 nothing, 1 chosen lines, 2 whole order.
    int esito = 0;
    documenti::EsitoRichiamo risultato;
    documenti::OrdineAperto ordineScelto;

    griglia::ModelloGriglia<documenti::RigaRichiamo> &righe() { return m_righe; }

  public slots:
    void LB_CommissioneDblClick();
    void abcPicSpeedBtn3Click();
    void PSB_CBClick();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_RICHIAMO_ORDINI> ui;
    db::Database &m_db;
    QList<documenti::OrdineAperto> m_ordini;
    griglia::ModelloGriglia<documenti::RigaRichiamo> m_righe;
    bool m_aggiorna = false;
};

class TFRM_CALENDARIO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CALENDARIO(QWidget *parent = nullptr);
    ~TFRM_CALENDARIO() override;
    bool confermata = false;
    QDate data;

  private:
    std::unique_ptr<Ui::TFRM_CALENDARIO> ui;
};

#pragma once
// TFRM_ELENCO_PREZZI "Elenco prezzi": the price lists of one article worked out from its purchase
// price; a double click or Enter picks a row's two prices.

#include "core/ui/grid_model.h"
#include "documents/editor/price_lists.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class TFRM_ELENCO_PREZZI;
}

class TFRM_ELENCO_PREZZI : public QDialog
{
    Q_OBJECT
  public:
    TFRM_ELENCO_PREZZI(int articolo, QWidget *parent = nullptr);
    ~TFRM_ELENCO_PREZZI() override;

    // The chosen prices (0 when none was chosen).
    double PREZZO_IVATO = 0;
    double PREZZO_NETTO = 0;

    const QList<documenti::VoceListino> &voci() const { return m_modello.righe(); }

  public slots:
    void DBGrid1DblClick();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_ELENCO_PREZZI> ui;
    griglia::ModelloGriglia<documenti::VoceListino> m_modello;
};

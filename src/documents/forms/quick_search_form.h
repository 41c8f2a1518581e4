#pragma once
// TFRM_RIC_AVANZATA2 "Ricerca veloce prodotti": finds a catalogue article by description,
// internal code, barcode, brand, category and subcategory, with the price a customer pays, and
// returns the chosen one in ARTICOLO (code 0 when none was chosen).

#include "core/records/records.h"
#include "core/ui/grid_model.h"
#include "documents/quick_search.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class TFRM_RIC_AVANZATA2;
}

class TFRM_RIC_AVANZATA2 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_RIC_AVANZATA2(QWidget *parent = nullptr);
    ~TFRM_RIC_AVANZATA2() override;

    // Presets (barcode, description, brand) before showing; the chosen article afterwards.
    SCH_ARTICOLO ARTICOLO;

    const QList<documenti::ArticoloRicerca> &risultati() const { return m_modello.righe(); }

  public slots:
    void TROVA_ARTICOLIClick();
    void DBG_RICERCADblClick();
    void SB_NUOVOClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_RIC_AVANZATA2> ui;
    griglia::ModelloGriglia<documenti::ArticoloRicerca> m_modello;
    bool m_preimpostato = false;
};

#pragma once
// TFRM_RIC_AVANZATA2 "Ricerca veloce prodotti": finds a catalogue article by description,
// internal code, barcode, brand, category and subcategory, with the price a customer pays, and
// returns the chosen one in ARTICOLO (code 0 when none was chosen).

#include "core/records/records.h"
#include "core/ui/grid_model.h"
#include "documents/quick_search.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTableView;

class TFRM_RIC_AVANZATA2 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_RIC_AVANZATA2(QWidget *parent = nullptr);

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
    griglia::ModelloGriglia<documenti::ArticoloRicerca> m_modello;
    QLineEdit *m_descrizione = nullptr;
    QLineEdit *m_codice = nullptr;
    QLineEdit *m_codBarre = nullptr;
    QComboBox *m_marca = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_subcategoria = nullptr;
    QTableView *m_griglia = nullptr;
    bool m_preimpostato = false;
};

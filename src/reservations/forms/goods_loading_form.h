#pragma once
// TFRM_CARICAMENTO_MERCE: a delivery loaded title by title; each scan shows the title with its
// reservations by state and stock, the copies are totalled per title in an editable grid, and
// "&Salva CARICO" writes the load lines into the suppliers' receipts.

#include "reservations/goods_loading.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_CARICAMENTO_MERCE;
}

class TFRM_CARICAMENTO_MERCE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CARICAMENTO_MERCE(QWidget *parent = nullptr);
    ~TFRM_CARICAMENTO_MERCE() override;

    // The title shown in the panel (code 0 when none).
    const SCH_ARTICOLO &titolo() const { return m_articolo; }

  public slots:
    void E_CBKeyPress();          // Enter in the barcode
    void CercaClick();            // "&Cerca", Enter in the copies
    void cxDBTextEdit1KeyPress(); // Enter in the price
    void abcPicSpeedBtn2Click();  // "&Salva CARICO"
    void abcPicSpeedBtn3Click();  // "&Esci"

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed with titles loaded and not saved: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    bool MOSTRA_TITOLO_CARICO(const QString &codice);
    std::unique_ptr<Ui::TFRM_CARICAMENTO_MERCE> ui;
    SCH_ARTICOLO m_articolo;
    griglia::ModelloGriglia<RIGA_CARICO_MERCE> *m_libri = nullptr;
};

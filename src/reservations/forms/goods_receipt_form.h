#pragma once
// TFRM_CB_EVASIORINI: a supplier's parcel received copy by copy with the barcode reader; the
// served pupils in a grid, the summaries per title and per order in two tool windows, "Salva
// carico" writing the receipts and giving the copies, "Annulla" clearing the receipt marks.

#include "reservations/goods_receipt.h"

#include <QDialog>
#include <functional>
#include <memory>

class QTableView;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_CB_EVASIORINI;
}

// The per-title situation of the school register (nothing while the schools have not
// registered it).
void APRI_SITUAZIONE_TITOLO(int codiceArticolo);

class TFRM_CB_EVASIORINI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CB_EVASIORINI(QWidget *parent = nullptr);
    ~TFRM_CB_EVASIORINI() override;

    QTableView *riepilogoTitoli() const { return m_riepilogo; }
    QTableView *riepilogoOrdini() const { return m_ordini; }

  public slots:
    void CercaClick();
    void abcPicSpeedBtn1Click(); // "Annulla"
    void abcPicSpeedBtn2Click(); // "Salva carico"
    void SG_ELENCODblClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;
    // Closed with scans not saved as a load: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    bool m_lettureDaSalvare = false; // scans taken and not yet saved as a load
    void mostraGriglie();
    std::unique_ptr<Ui::TFRM_CB_EVASIORINI> ui;
    EvasioneOrdini m_evasione;
    QWidget *m_finestraRiepilogo = nullptr;
    QWidget *m_finestraOrdini = nullptr;
    QTableView *m_riepilogo = nullptr;
    QTableView *m_ordini = nullptr;
    griglia::ModelloGriglia<RIGA_EVASIONE> *m_righeElenco = nullptr;
    griglia::ModelloGriglia<RIEPILOGO_TITOLO_EVASIONE> *m_righeTitoli = nullptr;
    griglia::ModelloGriglia<RIEPILOGO_ORDINE_EVASIONE> *m_righeOrdini = nullptr;
};

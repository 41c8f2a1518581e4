#pragma once
// TFRM_ELENCOPRENOTAZIONI, "Elenco prenotazioni": the pupils with copies waiting at the
// counter, one row panel per pupil, class and booking date, oldest first, scrolled by moving the
// list panel; from a row the pupil's reservation card or account card opens.

#include "core/shell/child_window.h"
#include "reservations/reservation_desk.h"

#include <memory>

namespace Ui
{
class TFRM_ELENCOPRENOTAZIONI;
}
class QFrame;
class QMenu;

class TFRM_ELENCOPRENOTAZIONI : public TFRM_QuivexChild
{
    Q_OBJECT
  public:
    static constexpr int ALTEZZA_RIGA = 34;

    explicit TFRM_ELENCOPRENOTAZIONI(QWidget *parent = nullptr);
    ~TFRM_ELENCOPRENOTAZIONI() override;

    // Loads the reservations of a state; returns the rows.
    int CARICA_ELENCO_PRENOTAZIONI(int stato);
    void SVUOTA_ELENCO_PRENOTAZIONI();
    const QVector<RIGA_DA_RITIRARE> &righe() const { return m_righe; }
    // The moment the day counts are taken at (replaceable for tests).
    QDateTime ADESSO;

  public slots:
    void SB_UPClick();
    void SB_DOWNClick();
    void PRENOTAZIONEClick();    // "Prenotazione" of the row menu
    void DETT_ANAGRAFICAClick(); // "Dett. Anagrafica" (F3)

  protected:
    void showEvent(QShowEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void CREA_RIGHE_PRENOTAZIONI(int righe);

    std::unique_ptr<Ui::TFRM_ELENCOPRENOTAZIONI> ui;
    QVector<RIGA_DA_RITIRARE> m_righe;
    QMenu *m_menuRiga = nullptr;
    bool m_caricato = false;
};

// The pupil of the last row under the mouse (kept for the whole program).
int ALUNNO_ELENCO_PRENOTAZIONI();

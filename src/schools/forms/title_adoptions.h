#pragma once
// TFRM_SITUAZIONESCUOLA: one title's adoptions (the classes that list it, their state cycled,
// further classes added, an adoption removed) and its reservations with the totals per state,
// the stock and the balance of copies waiting to be collected.

#include "schools/title_adoptions.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_SITUAZIONESCUOLA;
}
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

class TFRM_SITUAZIONESCUOLA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SITUAZIONESCUOLA(QWidget *parent = nullptr);
    ~TFRM_SITUAZIONESCUOLA() override;

    int CODICE_ARTICOLO = 0;
    double QTA_ARTICOLO = 0;
    // The title's article record, as the panel loaded it.
    SCH_ARTICOLO ARTICOLO;

    const QList<RIGA_ADOZIONE> &adozioni() const { return m_adozioni; }
    const PRENOTAZIONI_LIBRO &prenotazioni() const { return m_prenotazioni; }
    double giacenza() const { return m_giacenza; }

  public slots:
    void TabSheet1Show();
    void TabSheet2Show();
    void DBGrid2DblClick();       // the next adoption state
    void abcPicSpeedBtn1Click();  // "&Nuova classe/adozione"
    void abcPicSpeedBtn2Click();  // "&Cancella adozione"
    void abcPicSpeedBtn3Click();  // adoptions print program
    void PSB_PRENOTAZIONIClick(); // reservations print program
    void ELIMINA_PRENOTAZIONE();  // [Canc] on the reservations
    void Label17DblClick();       // quantity to order
    void Label20Click();          // arrived copies assigned

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void mostraPrenotazioni();
    std::unique_ptr<Ui::TFRM_SITUAZIONESCUOLA> ui;
    QList<RIGA_ADOZIONE> m_adozioni;
    PRENOTAZIONI_LIBRO m_prenotazioni;
    griglia::ModelloGriglia<RIGA_ADOZIONE> *m_grigliaAdozioni = nullptr;
    griglia::ModelloGriglia<RIGA_PRENOTAZIONE_LIBRO> *m_grigliaPrenotazioni = nullptr;
    double m_giacenza = 0;
    QString m_stampaAdozioni;
    QString m_stampaPrenotazioni;
};

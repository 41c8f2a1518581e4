#pragma once
// TFRM_PRENOTAZIONI, "Scheda Prenotazioni": the counter's reservation desk. Finds pupils by
// name, card barcode or serving number, shows the current pupil's data, deposits and
// reservation summary, makes new pupils, pauses a pupil's orders and opens the pupil's
// reservation card (or the school list for a pupil without a class).

#include "core/shell/child_window.h"
#include "reservations/reservation_desk.h"

#include <functional>
#include <memory>

namespace Ui
{
class TFRM_PRENOTAZIONI;
}
class QPushButton;

class TFRM_PRENOTAZIONI : public TFRM_QuivexChild
{
    Q_OBJECT
  public:
    explicit TFRM_PRENOTAZIONI(QWidget *parent = nullptr);
    ~TFRM_PRENOTAZIONI() override;

    const QVector<RIGA_PRENOTANTE> &prenotanti() const { return m_righe; }
    int alunnoCorrente() const;
    const QVector<ANNO_PRENOTANTE> &anniPrecedenti() const { return m_anni; }
    // The school and class of the latest earlier year (for "&Cambio scuola" and the school choice).
    int SCUOLA_PRECEDENTE = 0;
    int CLASSE_PRECEDENTE = 0;

  public slots:
    void AVVIO();            // the start (run when shown; tests may call it at once)
    void CERCA();            // "&Trova", Enter in the search edits, the barcode
    void APRI_PRENOTANTE();  // "&Prenot.", double click or Enter on the list
    void SALVA_PRENOTANTE(); // F10
    void CB_PAUSAClick();    // "Pausa per ordini"
    void BT_CAMBIOSCUOLAClick();
    void BT_COMPAGNIClick();
    void BT_SALVADITTAClick();
    void ELENCO_PAUSAClick();
    void MOSTRA_ANNO(int anno); // a year button
    void ORDINA(int colonna);   // a click on the list's title row

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void mostraElenco(int scegli);
    void mostraCorrente();
    void nuovoPrenotante();
    void stampaSorella(const QString &programma, const QStringList &argomenti);
    void elencoCopertinare();

    std::unique_ptr<Ui::TFRM_PRENOTAZIONI> ui;
    QVector<RIGA_PRENOTANTE> m_righe;
    QVector<ANNO_PRENOTANTE> m_anni;
    QString m_ordinamento;
    bool m_avviato = false;
    bool m_occupato = false;
    bool m_riempimento = false;
};

// The school list in a mode (1 a pupil books, 3 a pupil changes class), with the pupil, the
// school and the class; true when a reservation was saved there. Installed by the schools
// subsystem.
void IMPOSTA_APRI_SCUOLE_PRENOTANTE(
    std::function<bool(QWidget *, int alunno, int modo, int scuola, int classe)> apri);

// "Prenotazioni" of the main window: the desk, one instance.
TFRM_PRENOTAZIONI *APRI_SCHEDA_PRENOTAZIONI();

#pragma once
// TFRM_PRENOTAZIONE, "Prenotazione": the reservation card of one pupil at the counter. The
// caller sets the pupil, the class, the flag and the new-card flag, shows it modally and reads
// SALVATA afterwards. The grid is the working copy: nothing is written before the save, except
// the section change, a used copy sold, a reassignment and the deposit rows.

#include "reservations/reservation_card.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_PRENOTAZIONE;
}
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

class TFRM_PRENOTAZIONE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_PRENOTAZIONE(QWidget *parent = nullptr);
    ~TFRM_PRENOTAZIONE() override;

    int CODICE_ALUNNO = 0;
    int CLASSE = 0;
    int FLAG = 0;
    bool NUOVA = false;
    bool SALVATA = false;

    // The opening (run 500 ms after the card is shown; tests may call it at once).
    void APRI_PRENOTAZIONE();
    const SchedaPrenotazione &scheda() const { return m_scheda; }

  public slots:
    void PRENOTA_COMUNI();       // F2
    void PRENOTA_ADOTTATI();     // F4
    void SG_LIBRIKey(int tasto); // F3, F5, F6, F7, F11 on the grid
    void CB_COPERTINAREClick();
    void BT_SCHEDALIBROClick();
    void BT_SITUAZIONEClick();
    void BT_COMPAGNIClick();
    void BT_EXTRALISTAClick();
    void BT_CAMBIOSEZIONEClick();
    void BT_ESEGUI_CAMBIOClick();
    void BT_RIASSEGNAClick();
    void BT_TOTALIClick();         // Ctrl+T
    void BT_CONSEGNATUTTIClick();  // Ctrl+C
    void BT_SCALAACCONTOClick();   // Ctrl+S
    void BT_STAMPACONSEGNAClick(); // F8
    void BT_SMSClick();
    void BT_SALVAClick();        // F10
    void BT_ANNULLAClick();      // Esc
    void BT_CODICEBARREClick();  // the barcode window's button, Enter in its edit
    void SCRIVI_SCONTRINO_ORA(); // double click on the deliverable copies
    void MOSTRA_ACCONTI();       // the "Acconti" window
    void BT_SCALAClick();        // the "Acconti" window's deduction

  protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

  private:
    void costruisciGrigliaLibri();
    void coloraLegenda();
    void costruisciMenu();
    void collegaComandi();
    void costruisciAcconti();
    void mostraGriglia();
    void adattaColonne();
    void mostraTotali();
    void mostraAcconti();
    bool controllaAcconto(double acconto);
    QString intestazione() const;
    int rigaCorrente() const;
    void salvaAcconto();
    // The deposit row as the grid last read it (only the code when it was not read).
    RIGA_ACCONTO accontoLetto(int codice) const;
    // Runs a write of the deposits; refused (another workstation deleted the pupil or changed the
    // row): the message, the deposits as stored or, without the pupil, the card closed. False then.
    bool scriviAcconto(const std::function<void()> &scrivi);

    std::unique_ptr<Ui::TFRM_PRENOTAZIONE> ui;
    SchedaPrenotazione m_scheda;
    // The titles grid: the card's rows, repainted row by row as they change.
    griglia::ModelloGriglia<RIGA_SCHEDA_PRENOTAZIONE> *m_libri = nullptr;
    bool m_aperta = false;
    bool m_riempimento = false;
    bool m_chiusuraConfermata = false;
    griglia::ModelloGriglia<RIGA_ACCONTO> *m_acconti = nullptr;
    QVector<RIGA_ACCONTO> m_accontiLetti; // the deposits as the grid read them
};

// Opens the card of a pupil on a class (modal); the card is new when the pupil has no
// reservation. True when it was saved.
bool APRI_PRENOTAZIONE(QWidget *parent, int alunno, int classe);

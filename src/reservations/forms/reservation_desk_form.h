#pragma once
// TFRM_PRENOTAZIONI, "Scheda Prenotazioni": the counter's reservation desk. Finds pupils by
// name, card barcode or serving number, shows the current pupil's data, deposits and
// reservation summary, makes new pupils, pauses a pupil's orders and opens the pupil's
// reservation card (or the school list for a pupil without a class).

#include "core/shell/child_window.h"
#include "reservations/reservation_desk.h"
#include "schools/forms/school_windows.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Ui
{
class TFRM_PRENOTAZIONI;
}
class QPushButton;
class QTimer;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
class ModelloPrenotanti;

class TFRM_PRENOTAZIONI : public TFRM_QuivexChild
{
    Q_OBJECT
  public:
    explicit TFRM_PRENOTAZIONI(QWidget *parent = nullptr);
    ~TFRM_PRENOTAZIONI() override;

    const QList<RIGA_PRENOTANTE> &prenotanti() const;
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
    void BT_STAMPAClick();      // "Stampa Prenotazione"
    void STAMPA_COMPLESSIVAClick();
    void Timer1Timer(); // follows the pupil chosen in the class members window
    // The deposits' navigator.
    void NUOVO_ACCONTOClick();
    void SALVA_ACCONTOClick();
    void ELIMINA_ACCONTOClick();
    void ANNULLA_ACCONTOClick();
    // "Pagina 2": the pupil's subjects.
    void AGGIUNGI_MATERIAClick();
    void ELIMINA_MATERIAClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed with the pupil's card typed and not saved: "Salvare le modifiche?".
    void closeEvent(QCloseEvent *evento) override;

  private:
    // The list shows its rows from the search; scegliRiga makes one current and shows it.
    void caricaElenco(const QList<RIGA_PRENOTANTE> &righe);
    void scegliRiga(int scegli);
    void mostraCorrente();
    // Before the pupil shown is left (another row, a search, the closing): true when what was
    // typed on the card was saved or dropped; Annulla stays on that pupil.
    bool lasciaPrenotante();
    void nuovoPrenotante();
    void stampaSorella(const QString &programma, const QStringList &argomenti);
    void elencoCopertinare();
    void mostraAcconti(int alunno);
    void mostraMaterie(int alunno);
    bool stampaScheda(int alunno, bool diretta);
    void chiudiBanco();

    // The current row of the list, -1 when none.
    int rigaCorrente() const;
    // The list's row changed in place (the other rows are not redrawn).
    void cambiaRiga(int riga, const std::function<void(RIGA_PRENOTANTE &)> &cambio);

    std::unique_ptr<Ui::TFRM_PRENOTAZIONI> ui;
    ModelloPrenotanti *m_elenco = nullptr;
    griglia::ModelloGriglia<MATERIA_PRENOTANTE> *m_materie = nullptr;
    // A deposit row of the grid: its code (0 while not stored) and whether it was changed.
    struct RIGA_ACCONTO {
        int codice = 0;
        QDate data;
        std::optional<double> importo;
        bool modificata = false;
        bool operator==(const RIGA_ACCONTO &) const = default;
    };
    griglia::ModelloGriglia<RIGA_ACCONTO> *m_acconti = nullptr;
    QVector<ACCONTO_PRENOTANTE> m_accontiLetti; // the deposits as the grid read them
    QVector<ANNO_PRENOTANTE> m_anni;
    QString m_ordinamento;
    bool m_avviato = false;
    bool m_occupato = false;
    bool m_riempimento = false;
    double m_accontoVersato = 0;
    QTimer *Timer1 = nullptr;
    FINESTRA_COMPAGNI m_compagni;
    int m_ultimoScelto = 0;   // the choice of the class members window already followed
    int m_alunnoMostrato = 0; // the pupil whose card the fields show
    QStringList m_campiLetti; // the card's fields as shown
};

// "Prenotazioni" of the main window: the desk, one instance.
TFRM_PRENOTAZIONI *APRI_SCHEDA_PRENOTAZIONI();

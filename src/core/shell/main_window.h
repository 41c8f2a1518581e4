#pragma once
// TFRM_MAIN: the multiple-document frame of the program (menus, side bar, orders tool window,
// toolbar, company switch, status bar, book-card job). Its commands open the forms that other
// modules register in commands.h; PRIMA_ATTIVAZIONE is declared in data_module.h.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QTimer;
struct SCH_ARTICOLO;

namespace Ui
{
class TFRM_MAIN;
class TW_SISTEMAORDINI;
} // namespace Ui

// Text of the status bar's panel P1: "Utente : <user> - Anno : <year>".
extern QString TESTO_UTENTE;
// Text of the status bar's panel P2: the help of the active form.
extern QString TESTO_AIUTO;
// The used-books program is installed.
extern bool GESTIONE_USATO;

class TFRM_MAIN : public QMainWindow
{
    Q_OBJECT

  public:
    // Completes one book card from its barcode (IMPORTA_LIBRO_DA_WEB); true when a title was
    // inserted or updated.
    using ImportaLibro = std::function<bool(SCH_ARTICOLO &articolo)>;

    // Ticks of VERIFICA_ISBN between two runs of the book-card job, and books a run completes.
    static constexpr int TICK_TRA_VERIFICHE = 1800;
    static constexpr int LIBRI_PER_VERIFICA = 5;

    // FormCreate: the window starts hidden.
    explicit TFRM_MAIN(QWidget *parent = nullptr);
    ~TFRM_MAIN() override;

    QMdiArea *AREA_FIGLI() const;
    // The tool window "Sistema gestione ordini e arrivi".
    QWidget *TW_SISTEMAORDINI() const { return m_sistemaOrdini; }

    // The importer of the book-card job (none: no book is completed).
    void IMPOSTA_IMPORTATORE(ImportaLibro importa) { m_importa = std::move(importa); }
    int TICK_CONTATORE() const { return m_tickContatore; }
    int TICK_OBIETTIVO() const { return m_tickObiettivo; }
    bool JOB_ATTIVO() const;

  public slots:
    void FormShow();
    void FormActivate();
    void Timer1Timer();
    void VERIFICA_ISBNTimer();
    void SB_SALVA_DITTAClick();
    // "Acquisizione Schede librarie": a run of the book-card job on the next tick.
    void ACQUISIZIONE_SCHEDE();
    // Pauses the book-card job (the tick counter is kept) and lets it go on.
    void SOSPENDI_JOB();
    void RIPRENDI_JOB();
    // "&Uscita" and ToolButton4: asks, then closes the window and ends the program.
    void USCITA();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void collegaComandi();
    void collegaComando(QObject *elemento, const QString &id, bool sospendi);
    void collegaAzione(QObject *elemento, const std::function<void()> &azione);
    void aggiornaComandi();
    void eseguiComando(const QString &id, bool sospendi);
    void datiDitta();
    void gestioneUsato();
    void verificaGestioneUsato();
    void caricaDitte();
    template <class Metodo> void chiamaFigliaAttiva(Metodo metodo);

    std::unique_ptr<Ui::TFRM_MAIN> ui;
    std::unique_ptr<Ui::TW_SISTEMAORDINI> m_uiOrdini;
    QWidget *m_sistemaOrdini = nullptr;
    QLabel *m_p1 = nullptr;
    QLabel *m_p2 = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_verificaIsbn = nullptr;
    // Commands whose enabled state follows their registration.
    QList<QPair<QObject *, QString>> m_comandi;
    ImportaLibro m_importa;
    bool m_jobInCorso = false;
    int m_tickContatore = 0;
    int m_tickObiettivo = TICK_TRA_VERIFICHE;
};

extern TFRM_MAIN *FRM_MAIN;

// Enables or disables a component of the main window by object name (the toolbar's tbtStampa
// and tbtEsporta are enabled by the child windows that print or export); an unknown name is
// ignored.
void ABILITA_COMPONENTE_MAIN(const QString &nome, bool abilitato);

#pragma once
// TFRM_CLASSE, "Scheda Classe": one class and its adoption list. The list is edited in the
// grid and written back whole when the class is saved; from the card titles are searched and
// added, the pupils booked are listed and placeholder pupils fill the class ("&Distribuisci").
// The caller sets MODO, NOME_SCUOLA, CODICE_SCUOLA and CODICE_CLASSE and shows it modally.

#include "schools/class_card.h"
#include "schools/class_list.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_CLASSE;
}
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
class QAction;

// One title of the list grid, as the grid holds it.
struct RIGA_GRIGLIA_CLASSE {
    int LIBRO = 0;
    QString ISBN; // the barcode of a title read from the list, the ISBN of one added from a search
    QString TITOLO;
    QString MATERIA;
    QString EDITORE;
    QString STATO;  // "A", "S" or "F"
    int CODICE = 0; // the list row's code; 0 for a title added here
    double PREZZO = 0;
    QString NOTA;
    double USATO = 0; // used copies available (shown only above 0)
    bool operator==(const RIGA_GRIGLIA_CLASSE &) const = default;
};

class TFRM_CLASSE : public QDialog
{
    Q_OBJECT
  public:
    // Grid columns.
    enum Colonna {
        ColLibro = 0,
        ColIsbn = 1,
        ColTitolo = 2,
        ColMateria = 3,
        ColEditore = 4,
        ColStato = 5,
        ColCodiceRiga = 6,
        ColPrezzo = 7,
        ColNota = 8,
        ColUsato = 9,
        NumeroColonne = 10
    };

    explicit TFRM_CLASSE(QWidget *parent = nullptr);
    ~TFRM_CLASSE() override;

    int MODO = 0; // 0 new class, 1 existing class
    QString NOME_SCUOLA;
    int CODICE_SCUOLA = 0;
    int CODICE_CLASSE = 0; // set to the saved class's code by the save

    void CARICA_LISTA_LIBRI();
    bool VERIFICA_LIBRO_ASSENTE(int codice) const;
    // The list as the grid holds it (rows with a title code).
    QList<RIGA_LISTA> righeLista() const;

  public slots:
    void FormShow();
    void FormActivate();
    void Q_CLASSEAfterOpen();
    // The navigator's Post: the class and its list saved in one transaction; closes the card.
    bool Q_CLASSEAfterPost();
    void CERCA_ARTICOLOClick();
    void GRIGLIA_ELENCODblClick();
    void InserimentoArticoloClick();
    void SG_LIBRIDblClick();
    void SchedaLibro1Click();
    void SchedaLibro2Click();
    void SituazionePrenotClassi1Click();
    void InserimentoNOTAinlista1Click();
    void abcPicSpeedBtn6Click();
    void abcPicSpeedBtn2Click();
    void EtichettaDblClick();
    void PSB_ALUNNIClick();
    void psb_DistribuisciClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed unsaved with a changed class or list: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    void E_ISBNKeyUp();
    void SG_LIBRIKeyUp(int tasto);
    int rigaCorrente() const; // the list grid's current row, -1 with none
    void mostraClasse();
    bool raccogliClasse();
    // SALVA_CLASSE of the card; a class or list changed by another workstation meanwhile is
    // told and read again. True when saved.
    bool salvaClasse(DATI_CLASSE &dati, const QList<RIGA_LISTA> &righe);
    void apriArticolo(int codice);
    // What the card shows of the class, to tell whether it was changed since it was shown.
    QStringList campiMostrati() const;
    bool modificata() const;

    std::unique_ptr<Ui::TFRM_CLASSE> ui;
    DATI_CLASSE m_classe;
    DATI_CLASSE m_classeLetta; // the class row as read, for the save
    griglia::ModelloGriglia<RIGA_GRIGLIA_CLASSE> *m_libri = nullptr;
    griglia::ModelloGriglia<RIGA_RICERCA_CLASSE> *m_elenco = nullptr;
    QList<RIGA_LISTA> m_lette; // the list as read, for the save
    // the class and its list as shown at the opening
    QStringList m_campiIniziali;
    QList<RIGA_GRIGLIA_CLASSE> m_righeIniziali;
    bool m_attivata = false;
    int m_nuovoTitolo = 0;
    QAction *m_situazione = nullptr;
};

// Opens the card of a class modally (modo 1), or a new class of the school (modo 0); without
// a school the class's own is used. Returns the class's code afterwards (0 when a new class
// was not saved).
int APRI_CLASSE(int codiceClasse, int modo, int codiceScuola = 0, const QString &nomeScuola = QString(),
                QWidget *parent = nullptr);

#pragma once
// TFRM_CLASSI: the classes of one school, the hub between a school and its adoption lists, in
// one of four modes (browse, a pupil books on a class, a title assigned to classes, a pupil
// changes class).

#include "schools/classes.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_CLASSI;
}
class QWidget;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

// In place of the class card (tests): modo 0 a new class of the school, 1 the class given;
// none: the class card itself.
using ApriSchedaClasse = std::function<void(QWidget *parent, int modo, const QString &nomeScuola,
                                            int codiceScuola, int codiceClasse)>;
void IMPOSTA_APRI_CLASSE(ApriSchedaClasse apri);

class TFRM_CLASSI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CLASSI(QWidget *parent = nullptr);
    ~TFRM_CLASSI() override;

    int MODO = 0;
    QString NOME_SCUOLA;
    int CODICE_LIBRO = 0;
    int CODICE_ALUNNO = 0;
    int CODICE_CLASSE = 0;
    int CODICE_CLASSE_PRECEDENTE = 0;
    bool CON_ALUNNO = false;
    int CODICE_SCUOLA = 0;
    bool PRENOTAZIONE_SALVATA = false;

    // Lists the school's classes; false, with nothing changed, when it has none.
    bool CARICA_CLASSI(int scuola);
    const QList<RIGA_CLASSE> &classi() const { return m_classi; }

  public slots:
    void PSB_CLASSEClick();
    void DBG_CLASSIDblClick();
    void abcPicSpeedBtn1Click(); // "&Elimina Classe"
    void abcPicSpeedBtn5Click(); // "&Allievi"
    void abcPicSpeedBtn6Click(); // "&Totali"
    void abcPicSpeedBtn4Click(); // assign the title
    void abcPicSpeedBtn8Click(); // class change
    void COPIA_LISTA();          // F2
    void Importazione1Click();   // "Esportazione": one XML file per class
    void abcPicSpeedBtn3Click(); // "&Stampa": the class's adoption list
    void abcPicSpeedBtn7Click(); // "&Stampa elenco Allievi/Libri"

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void TW_TOTALIVisibleChanged();
    void mostraClassi();
    int classeCorrente() const;
    // A row of the totals window, as shown.
    struct TOTALE_CLASSE {
        QString classe, previsti, reali, percentuale;
        bool operator==(const TOTALE_CLASSE &) const = default;
    };

    std::unique_ptr<Ui::TFRM_CLASSI> ui;
    QList<RIGA_CLASSE> m_classi;
    griglia::ModelloGriglia<RIGA_CLASSE> *m_elenco = nullptr;
    griglia::ModelloGriglia<TOTALE_CLASSE> *m_totali = nullptr;
    QString m_programmaAllievi;
};

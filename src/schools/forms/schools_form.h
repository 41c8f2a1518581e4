#pragma once
// TFRM_SCUOLE: the school list: finds schools, opens a school's card and its classes (in the
// mode handed on by the caller), and starts the pupil-list programs of the family.

#include "platform/spreadsheet/sheet_reader.h"
#include "schools/schools.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_SCUOLE;
}

class TFRM_SCUOLE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCUOLE(QWidget *parent = nullptr);
    ~TFRM_SCUOLE() override;

    int MODO = 0; // 0 browse, 1 a pupil books, 2 a title assigned to classes, 3 a pupil changes class
    int CODICE_ALUNNO = 0;
    bool CON_ALUNNO = false;
    int CODICE_LIBRO = 0;
    int CODICE_SCUOLA = 0;
    int CODICE_CLASSE = 0;
    int CODICE_CLASSE_PRECEDENTE = 0;
    bool PRENOTAZIONE_SALVATA = false;

    const QList<RIGA_SCUOLA> &scuole() const { return m_scuole; }
    // The entries of "&Elenchi ALUNNI" last listed.
    const QList<STAMPA_ALUNNI> &stampeAlunni() const { return m_stampeAlunni; }

  public slots:
    void CERCA_SCUOLEClick();
    void DBG_SCUOLEDblClick();
    void PSB_SCUOLAClick();       // new school
    void abcPicSpeedBtn1Click();  // the school's card
    void abcPicSpeedBtn2Click();  // "&Classi"
    void abcPicSpeedBtn3Click();  // print tool window
    void abcPicSpeedBtn4Click();  // "&Elenchi ALUNNI"
    void abcPicSpeedBtn14Click(); // "STAMPA"
    void abcPicSpeedBtn12Click(); // import panel
    void abcPicSpeedBtn11Click(); // file choice
    void abcPicSpeedBtn9Click();  // "&Importa classe (XML)"
    void abcPicSpeedBtn15Click(); // "&Importa classe (Ms Excel)"
    // The workbook's sheets into CmbFogli (the first chosen); false, with the message shown, when
    // it cannot be opened.
    bool APRI_FILE_EXCEL(const QString &file);
    // The chosen sheet into the preview; false, with the message shown, when it cannot be read.
    bool MOSTRA_FOGLIO_EXCEL();
    void STAMPA_ADOZIONI(int modo, bool valori); // supplier / publisher print-outs
    void abcPicSpeedBtn8Click();                 // adoptions per class

  protected:
    void showEvent(QShowEvent *evento) override;
    bool event(QEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    int scuolaCorrente() const;
    QString nomeScuolaCorrente() const;
    void apriScheda(int codice, bool nuova);
    std::unique_ptr<Ui::TFRM_SCUOLE> ui;
    QList<RIGA_SCUOLA> m_scuole;
    griglia::ModelloGriglia<RIGA_SCUOLA> *m_griglia = nullptr;
    QList<STAMPA_ALUNNI> m_stampeAlunni;
    bool m_attivata = false;
    spreadsheet::SheetReader m_cartella;
    spreadsheet::Sheet m_foglio;
};

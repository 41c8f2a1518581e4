#pragma once
// TFRM_DITTA: the company card (letterhead data, logo, electronic-invoice data, colour and
// bank accounts of one company of TB_DITTA).

#include <QColor>
#include <QDialog>
#include <QSet>
#include <memory>

class QComboBox;
class QLineEdit;
class SchedaDitta;
struct SceltaCombo;
namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_DITTA;
}

class TFRM_DITTA : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_DITTA(QWidget *parent = nullptr);
    ~TFRM_DITTA() override;

    // Shows the company; true when its row exists (otherwise the card opens empty).
    bool APRI_DITTA(int codice);
    SchedaDitta &SCHEDA() const { return *m_scheda; }

  public slots:
    void SB_SALVAClick();
    void SB_ANNULLAClick();
    void SB_NUOVA_DITTAClick();
    void SB_LOGOClick();
    void SB_COLOREClick();
    void SB_COLORE_NESSUNOClick();
    void TS_BANCHEShow();
    void SB_BANCA_NUOVAClick();
    void SB_BANCA_SALVAClick();
    void SB_BANCA_ELIMINAClick();
    void SB_BANCA_ANNULLAClick();
    // "Seleziona come predefinita" and the double-click on the bank grid.
    void SB_PREDEFINITAClick();
    void done(int risultato) override;

  private:
    void mostraRiga();
    void mostraLogo(const QString &file);
    void mostraColore();
    QColor coloreRiga() const;
    // Puts the row into edit mode (a new row on an empty card); false when it cannot.
    bool entraInModifica();
    // With a row typed and not saved: "Salvare le modifiche?"; true when the row may be left.
    bool lascia();
    static SceltaCombo scelta(const QComboBox *combo);

    std::unique_ptr<Ui::TFRM_DITTA> ui;
    SchedaDitta *m_scheda;
    db::DataSetModel *m_banche;
    QList<QLineEdit *> m_campi;     // edits named "E_" + column
    QSet<QLineEdit *> m_modificati; // edits typed into since the row was shown
    bool m_bancaVuota = false;      // the bank shown is no longer stored: no row of the grid current
};

#pragma once
// TFRM_01_SCHEDA, "Scheda articolo": the card through which a book or article is created,
// looked at and changed. The caller creates it, calls APRI_ARTICOLO, shows it modally and reads
// ARTICOLO and COD_ARTICOLO_INSERITO afterwards.

#include "core/records/records.h"
#include "masterdata/article_card_logic.h"

#include <QDialog>
#include <QVariantMap>
#include <memory>

namespace Ui
{
class TFRM_01_SCHEDA;
}
class QLineEdit;
class QComboBox;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
struct RIGA_GRIGLIA_INVENTARIO;

class TFRM_01_SCHEDA : public QDialog
{
    Q_OBJECT

  public:
    enum class Stato { Consultazione, Modifica, Inserimento };

    explicit TFRM_01_SCHEDA(QWidget *parent = nullptr);
    ~TFRM_01_SCHEDA() override;

    // Mode 0: an empty card inserting a new article; mode 1: the article with that code.
    bool APRI_ARTICOLO(int codice, int modo);

    // The article as loaded when the card was opened; after a save its CODICE, COD_INTERNO,
    // CODBAR_UNITARIO and MARCA come from the saved row.
    SCH_ARTICOLO ARTICOLO;

    Stato stato() const { return m_stato; }
    // The card's row as it now stands (column name -> value).
    QVariantMap riga() const { return m_riga; }

    // Discards the pending change and closes.
    void ANNULLA_E_CHIUDI();
    // True when another row already has the code (1 internal code, 2 barcode); paints the edit.
    bool CONTROLLA_CODICE_ESISTENTE(int tipo);

  public slots:
    void SB_SALVAClick();
    void SB_NUOVOClick();
    void SB_ANNULLAClick();
    void SB_ELIMINAClick();
    void SB_DUPLICAClick();
    void SB_DETTAGLIOClick();
    void SB_FOTOClick();
    void SB_MOVIMENTIClick();
    void SB_NOTAClick();
    void SB_ETICHETTEClick();
    void SB_WEBClick();
    void BT_ADD_MARCAClick();
    void BT_ADD_CATEGORIAClick();
    void BT_ADD_COLLANAClick();
    void BT_ELENCO_COLLANEClick();
    void BT_GENERA_CODBARClick();
    void BT_CONFIG_STAMPAClick();
    void BT_MAGAZZINOClick();
    void E_CODBAR_UNITARIOExit();
    void E_L_ISBNExit();
    void E_DESCRIZIONEExit();
    void CB_L_CODCOLLANAExit();
    void E_PREZZOEnter();
    void E_PREZZOExit();
    void E_PREZZO_ACQEnter();
    void E_PREZZO_ACQExit();
    void CB_CATEGORIAChange();
    void CB_MARCAChange();
    void TS_ALTREShow();
    void BT_INV_SALVAClick();
    void BT_INV_ELIMINAClick();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed with something typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    void caricaElenchi();
    void caricaSottocategorie(int categoria);
    void mostraRiga();
    void raccogliRiga();
    void entraInModifica();
    // Typed and not saved: an article in edit, or a new one once something was typed.
    bool modificata() const;
    // Before the card moves off its article: true when what was typed was saved or dropped.
    bool lascia();
    // "&Salva": true when stored (the card then closes) or when there was nothing to store.
    bool salva();
    void iniziaInserimento(const QVariantMap &base);
    void mostraDistributore();
    void aggiornaCaptionIva();
    void prezzoUscita(QLineEdit *edit, const QString &colonna, bool vendita);
    bool leggiPrezzo(QLineEdit *edit, double &valore);
    bool codiceBarreAccettato();
    void salvaEChiudi();
    void eseguiEtichette(const QString &modo);
    void ricaricaElenco(QComboBox *combo, int tipo);

    std::unique_ptr<Ui::TFRM_01_SCHEDA> ui;
    Stato m_stato = Stato::Consultazione;
    bool m_digitata = false; // something typed since the article was shown or made
    QVariantMap m_riga;
    QVariantMap m_letta; // the row as read, for the save to see other workstations' changes
    bool m_caricamento = false;
    QString m_programmaEtichette;
    // The stock counts as the grid read them, row by row; grid rows past them are new.
    QList<RIGA_INVENTARIO> m_inventari;
    griglia::ModelloGriglia<RIGA_GRIGLIA_INVENTARIO> *m_grigliaInventari = nullptr;
};

extern TFRM_01_SCHEDA *FRM_01_SCHEDA;

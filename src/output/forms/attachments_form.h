#pragma once
// TFRM_ELENCO_DOCUMENTI_ESTERNI: the files linked to a cash-book entry, an accounting card, a
// document, an account or an article. Tab "ALLEGATI" lists, adds, edits and opens them and shows
// the steps of a linked electronic invoice; tab "STATO F.E." lists and reads the exchange
// system's receipts of the linked invoice files. The caller sets the keys and shows it modally.

#include "core/records/records.h"
#include "output/attachments.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_ELENCO_DOCUMENTI_ESTERNI;
}

class TFRM_ELENCO_DOCUMENTI_ESTERNI : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_ELENCO_DOCUMENTI_ESTERNI(QWidget *parent = nullptr);
    ~TFRM_ELENCO_DOCUMENTI_ESTERNI() override;

    // Keys written by the caller (0 = none) and the account (its code is the account key).
    int COD_PRIMANOTA = 0;
    int COD_SCHEDARIO = 0;
    int COD_DOCUMENTO = 0;
    int COD_ARTICOLO = 0;
    SCH_ANAGRAFICA ANAGRAFICA;
    SCH_ARTICOLO ARTICOLO; // filled by the form

    ElencoDocumentiEsterni &ELENCO() { return m_elenco; }

    // How "&Allega" chooses a file (tests answer without a dialog); none: the file dialog.
    using SceltaFile = std::function<QString(QWidget *padre, const QString &cartella)>;
    static void IMPOSTA_SCELTA_FILE(SceltaFile scelta);
    // How the account is searched (tests answer without the search window); none: the quick
    // search. True when an account was chosen.
    using RicercaAnagrafica =
        std::function<bool(QWidget *padre, const QString &testo, SCH_ANAGRAFICA &scelta)>;
    static void IMPOSTA_RICERCA_ANAGRAFICA(RicercaAnagrafica ricerca);

  public slots:
    void FormShow();
    void NuovoClick();
    void SalvaClick();
    void EliminaClick();
    void AnnullaClick();
    void CHIUDIClick();
    void SB_ALLEGAClick();
    void TIPO_FILE_APRIClick();
    void SB_CERCA_ANAGRClick();
    void SB_ETICHETTAClick();
    void Label6DblClick();
    void Label9Click();
    void Label10DblClick();
    void Label11DblClick();
    void TabSheet2Show();
    void ELENCO_RISPOSTEClick();
    // The current row shown: edits, open button, invoice steps, linked document.
    void DS_DOCUMENTIDataChange();

  protected:
    void showEvent(QShowEvent *evento) override;
    // Closed with a row typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    QString link() const;
    bool salva();
    // The row shown no longer stored: shown empty, none other in its place.
    void svuotaRiga();
    void entraInModifica();
    void selezionaRigaCorrente();
    void mostraPannelli();

    std::unique_ptr<Ui::TFRM_ELENCO_DOCUMENTI_ESTERNI> ui;
    ElencoDocumentiEsterni m_elenco;
    db::DataSetModel *m_modello;
    QString m_cartellaRicevute;
    bool m_mostrato = false;
    bool m_rigaVuota = false; // the row shown is no longer stored: no fields shown
    bool m_caricamento = false;
    bool m_selezionando = false;
};

#pragma once
// TFRM_ALTRIDOC "Documenti vari : <account>": the documents of one account over a date range,
// the lines and totals of the selected one, and the commands that reprint, re-open, merge,
// split, cancel, duplicate, export and label them. Opened modally by the account browser's
// "&Documenti vari" with CODICE_ANAGRAFICA and TIPO_ANAGRAFICA.

#include "core/records/records.h"
#include "core/ui/grid_model.h"
#include "documents/account_documents.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_ALTRIDOC;
}
class QAction;
class QLabel;
class QListWidget;
class QPushButton;

class TFRM_ALTRIDOC : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ALTRIDOC(QWidget *parent = nullptr);
    ~TFRM_ALTRIDOC() override;

    int CODICE_ANAGRAFICA = 0;
    QString TIPO_ANAGRAFICA;
    int DOCUMENTO_SELEZIONATO = 0;
    SCH_ANAGRAFICA ANAGRAFICA_DOCUMENTI_VARI;
    double TOTALE_ACCORPAMENTO = 0;

    void ELENCA_DOCUMENTI();
    const QList<documenti::altri::RigaDocumento> &documenti() const { return m_documenti.righe(); }
    int documentoCorrente() const;
    void selezionaDocumento(int riga);
    // The merge tool window (null until "Accorpamento").
    QWidget *finestraAccorpamento() const { return m_accorpa; }

  public slots:
    void DBG_DOCUMENTIDblClick(); // also "Ristampa doc."
    void RiesecuzioneClick();
    void AccorpamentoClick();
    void EseguiClick();
    void EsportazioneOrdineClick();
    void DettaglioClick();
    void SelezionaClick();
    void LBL_TOTALEDblClick();
    void OrdinamentoDblClick();
    void StampaEtichetteClick();
    void NoteClick(); // PSB_LETTERA
    void MettiSuDesktopClick();
    void EtichettaCartoneClick();
    void EtichettaProdottoClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void DS_DOCUMENTIDataChange();
    void DBG_DOCUMENTIKeyUp(int tasto);
    void stampa(const documenti::altri::RigaDocumento &d);
    void aggiungiAccorpamento(const documenti::altri::RigaDocumento &d);
    const documenti::altri::RigaArticolo *rigaCorrente() const;
    void etichettaRiga(documenti::altri::EtichettaRiga tipo);

    std::unique_ptr<Ui::TFRM_ALTRIDOC> ui;
    griglia::ModelloGriglia<documenti::altri::RigaDocumento> m_documenti;
    griglia::ModelloGriglia<documenti::altri::RigaArticolo> m_righe;
    QWidget *m_accorpa = nullptr;
    QListWidget *m_ordini = nullptr;
    QListWidget *m_totali = nullptr;
    QLabel *m_totaleAccorpamento = nullptr;
    QList<int> m_scelti; // LBL_SUPPORTO: the codes picked for the merge
    QAction *m_desktop = nullptr;
    QAction *m_etichettaCartone = nullptr;
    QAction *m_etichettaProdotto = nullptr;
    bool m_notaAllAvvio = false; // "Note" shown for every document
    bool m_mostrato = false;
};

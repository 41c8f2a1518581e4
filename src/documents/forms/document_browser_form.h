#pragma once
// TFRM_DOCUMENTI "Elenco documenti": the documents of one type and party kind over a date
// range, with the lines of the selected one (or the deferred invoices with their delivery
// notes), and the commands on the selected document or on the whole list: print, delete,
// cancel, post, company change, header card, margin analysis, export. A child window of the
// main window.

#include "core/shell/child_window.h"
#include "core/ui/grid_model.h"
#include "documents/document_browser.h"

#include <functional>
#include <memory>

namespace Ui
{
class TFRM_DOCUMENTI;
}

class TFRM_DOCUMENTI : public TFRM_QuivexChild
{
    Q_OBJECT
  public:
    explicit TFRM_DOCUMENTI(QWidget *parent = nullptr);
    ~TFRM_DOCUMENTI() override;

    int COD_ANAG_FILTRO = 0;

    void SELEZIONA_TIPO_DOCUMENTO(int tipo, const QString &tipoAnagrafica);
    bool CARICA_TIPI_DOCUMENTO(const QString &tipoAnagrafica);

    const QList<documenti::elenco::RigaDocumento> &documenti() const { return m_documenti.righe(); }
    int documentoCorrente() const;

  public slots:
    void PSB_TROVAClick();
    void abcPicSpeedBtn9Click();  // party pick
    void abcPicSpeedBtn3Click();  // "Elimina documento"
    void PBAnnullamentoClick();   // "Annullamento"
    void abcPicSpeedBtn5Click();  // "Stampa del documento"
    void abcPicSpeedBtn6Click();  // bulk deletion
    void abcPicSpeedBtn8Click();  // "Cambio ditta"
    void BTN_CONTABILIZZAClick(); // "&Contabilizza"
    void PSB_STAMPA_02Click();
    void SB_VETTOREClick();
    void DBGrid1DblClick();
    void VERIFICA_ELENCO(); // double-click on the heading or the key help
    // The main toolbar's print: the selected deferred invoice, or the list's selected document.
    void Stampa() override;

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

  private:
    void impostaColonneDocumenti();
    void impostaColonneRighe();
    void impostaColonneFatture();
    void impostaGriglie();
    void collegaComandi();
    void DS3DataChange();
    void DS_FATUREDataChange();
    void DBGrid1KeyUp(int tasto);
    // The deferred-invoice view: the invoice selected in its grid, or the delivery note selected in
    // the grid of its notes; 0 with none.
    int documentoDifferite(const QObject *griglia) const;
    // Double click in that view: asks, then shows the document's print preview.
    void stampaDifferita(const QObject *griglia);
    void tipoAnagraficaCambiato();
    void mostraRighe(int documento);
    documenti::elenco::Filtro filtro() const;
    QString tipoAnagrafica() const;
    int tipoSelezionato() const;

    std::unique_ptr<Ui::TFRM_DOCUMENTI> ui;
    griglia::ModelloGriglia<documenti::elenco::RigaDocumento> m_documenti;
    griglia::ModelloGriglia<documenti::elenco::RigaMovimento> m_righe;
    griglia::ModelloGriglia<documenti::elenco::RigaFattura> m_fatture;
    griglia::ModelloGriglia<documenti::elenco::Collegato> m_collegati;
    QList<documenti::elenco::VoceTipo> m_tipi;
    mutable QHash<int, QString> m_stati; // EE12 by document, as the rows are shown
    documenti::elenco::Filtro m_cercato; // the filter of the last search
    bool m_contabilizzaSuElenco = false;
};

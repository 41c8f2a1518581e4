#pragma once
// TFRM_ELENCOPRODOTTIDOCUMENTO "Elenco prodotti": the product lines of one document (of each
// delivery note a deferred invoice bills), where a double click attaches a free line to a
// catalogue article; in installation 1012 closing it rebuilds the document's lot records.

#include "core/records/records.h"
#include "core/ui/grid_model.h"
#include "documents/document.h"
#include "documents/lot_documents.h"

#include <QDialog>

#include <memory>

class QWidget;
namespace Ui
{
class TFRM_ELENCOPRODOTTIDOCUMENTO;
}

class TFRM_ELENCOPRODOTTIDOCUMENTO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ELENCOPRODOTTIDOCUMENTO(QWidget *parent = nullptr);
    ~TFRM_ELENCOPRODOTTIDOCUMENTO() override;

    // Public field: the document shown.
    int COD_DOCUMENTO = 0;

    // FormShow: the document, its party, its lines (or its notes' lines for a deferred invoice).
    void carica();
    // CARICA_RIGHE_DOCUMENTO: the lines of the document with a quantity.
    void CARICA_RIGHE_DOCUMENTO(int documento);

    const QList<documenti::RigaProdotto> &righe() const { return m_righe.righe(); }
    const QList<documenti::NotaFatturata> &note() const { return m_note.righe(); }

    // Chooses the article for the current line through the quick product search; set for
    // tests, which answer without the modal window.
    std::function<int()> scegliArticolo;

  public slots:
    void DBGrid1DblClick();
    void DS_DDTDataChange();

  protected:
    void showEvent(QShowEvent *evento) override;
    void done(int esito) override;

  private:
    std::unique_ptr<Ui::TFRM_ELENCOPRODOTTIDOCUMENTO> ui;
    griglia::ModelloGriglia<documenti::RigaProdotto> m_righe;
    griglia::ModelloGriglia<documenti::NotaFatturata> m_note;
    documenti::TestataDocumento m_documento;
    SCH_ANAGRAFICA m_anagrafica;
    bool m_caricato = false;
};

// The plain entry of the header card and the accounting card ("&MAGAZZINO"): the products list
// of the document, modally.
void APRI_ELENCO_PRODOTTI_DOCUMENTO(int documento, QWidget *parent = nullptr);

#pragma once
// TW_PRECEDENTI "Elenco dei documenti": the editor's tool window that shows the lines of an
// earlier document of its account, how much of each is still available, and carries the chosen
// quantities into the editor ("Inserisci selezione").

#include "core/ui/grid_model.h"
#include "documents/editor/earlier_documents.h"

#include <QWidget>
#include <memory>

namespace Ui
{
class TW_PRECEDENTI;
}
class TFRM_001_DOCUMENTO;

class TW_PRECEDENTI : public QWidget
{
    Q_OBJECT
  public:
    explicit TW_PRECEDENTI(TFRM_001_DOCUMENTO *editor);
    ~TW_PRECEDENTI() override;

    // The account's documents of the type (1001: invoices and delivery notes of every
    // supplier); one opens straight on its lines, several are offered in the list. False when
    // there is none.
    bool APRI_DOCUMENTI_PRECEDENTI(int tipo);

    const documenti::ElencoPrecedenti &elenco() const { return *m_elenco; }
    const QList<documenti::DocumentoPrecedente> &documenti() const { return m_documenti; }

  public slots:
    void abcPicSpeedBtn10Click(); // "Seleziona il documento"
    void SG_ELEMENTIDOCDblClick();
    void abcPicSpeedBtn4Click();  // "Trasferisci Tutto"
    void abcPicSpeedBtn11Click(); // "Inserisci selezione"

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void moveEvent(QMoveEvent *evento) override;

  private:
    std::unique_ptr<Ui::TW_PRECEDENTI> ui;
    TFRM_001_DOCUMENTO *m_editor;
    std::unique_ptr<documenti::ElencoPrecedenti> m_elenco;
    QList<documenti::DocumentoPrecedente> m_documenti;
    griglia::ModelloGriglia<documenti::RigaPrecedente> m_modello;
    bool m_aggiornando = false;

    void mostraRighe();
};

// F6 on the line grid and the recall of customer orders: the editor's earlier-documents window,
// created on first use, opened on the documents of the type. False when there is none.
bool APRI_DOCUMENTI_PRECEDENTI(TFRM_001_DOCUMENTO *editor, int tipo);
// F6: asks the type ("Tipo di Documento da importare", 41 proposed), then opens the window.
void CHIEDI_DOCUMENTI_PRECEDENTI(TFRM_001_DOCUMENTO *editor);

#pragma once
// TW_SELEZIONALOTTO "Seleziona LOTTO": the editor's tool window with the lots
// of one article, what each has left and what this document requests;
// "Inserisci selezione" takes the requested quantities into the editor's lots
// and their sum into the line's quantity.

#include "core/ui/grid_model.h"
#include "documents/editor/lots.h"

#include <QWidget>

#include <memory>

namespace Ui
{
class TW_SELEZIONALOTTO;
}
class TFRM_001_DOCUMENTO;

class TW_SELEZIONALOTTO : public QWidget
{
    Q_OBJECT
  public:
    explicit TW_SELEZIONALOTTO(TFRM_001_DOCUMENTO *editor);
    ~TW_SELEZIONALOTTO() override;

    // Fills the window for the article of the editor's row (the line "Inserisci
    // selezione" writes); shown when `mostra`, or when the box is ticked. False
    // when the article has no lot.
    bool MOSTRA_LOTTI_ARTICOLO(int articolo, const QString &intestazione, int riga, bool mostra);
    // The requested total, written into "Qt.à scaricata :".
    double TOTALE_LOTTI_RICHIESTI();

    const documenti::ElencoLotti &elenco() const { return m_elenco; }

  public slots:
    void abcPicSpeedBtn9Click(); // "Inserisci selezione"
    void CB_VEDOLOTTOClick();

  protected:
    void moveEvent(QMoveEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TW_SELEZIONALOTTO> ui;
    TFRM_001_DOCUMENTO *m_editor;
    documenti::ElencoLotti m_elenco;
    griglia::ModelloGriglia<documenti::RigaLotto> m_modello;

    bool sempreVisibile() const;
};

// F4 on the line grid and a click on a row while the window is open: the lots
// of the row's article (shown when it has any); installation 1012 pricing a
// customer line: filled for the row being added, shown when the box is ticked.
void MOSTRA_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga);
void SEGUI_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga);
void RIEMPI_LOTTI_PREZZO(TFRM_001_DOCUMENTO *editor, int articolo);

#pragma once
// TFRM_SCHEDA_004 "Scadenze": the due dates of one accounting card, added, changed, deleted and
// ticked paid or presented. The caller sets the public fields, calls CARICA_SCADENZE and shows
// it modally.

#include "accounts/due_date_editor.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui
{
class TFRM_SCHEDA_004;
}
namespace db
{
class DataSetModel;
}

class TFRM_SCHEDA_004 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCHEDA_004(QWidget *parent = nullptr);
    ~TFRM_SCHEDA_004() override;

    int CODICE_SCHEDA_SCADENZE = 0;
    int ANAGRAFICA_SCADENZE = 0;
    int DAREAVERE_SCADENZE = 0;
    int DITTA_SCADENZE = 0;
    QString TABELLA_SCADENZE = QStringLiteral("TB_SCHEDARIO");
    QDate DATA_SCADENZE;

    void CARICA_SCADENZE();
    contabilita::ScadenzeScheda &scadenze() { return m_scadenze; }

  public slots:
    void NuovoClick();
    void SalvaClick();
    void EliminaClick();
    void AnnullaClick();
    void mostraRiga();

  protected:
    void done(int risultato) override;

  private:
    void selezionaCorrente();
    // The fields as the save takes them.
    contabilita::ValoriScadenza valoriMostrati() const;
    // The grid and the current row shown again; daSalvare: its values are not yet saved.
    void mostraRiga(bool daSalvare);
    // Closing with a save left in doubt: settled first. Chiedi: the close goes on as usual.
    enum class Chiusura { Chiudi, Resta, Chiedi };
    Chiusura chiudendoInDubbio();
    bool m_esitoNonNoto = false; // the last settling could not tell what became of the save
    void mostraGriglia();
    // Before the due date shown is left: true when what was typed was saved or dropped.
    bool lascia();
    // Whether the fields shown were read from the current due date.
    bool rigaMostrata();
    // The due date shown no longer stored: shown empty, none other in its place.
    void svuotaRiga();
    std::unique_ptr<Ui::TFRM_SCHEDA_004> ui;
    contabilita::ScadenzeScheda m_scadenze;
    db::DataSetModel *m_modello;
    QStringList m_campiLetti;   // the fields as the due date was shown
    int m_ordineLetto = 0;      // the due date they were read from (its ORDINE)
    bool m_spostamento = false; // moving to another due date
    bool m_rigaVuota = false;   // the due date shown is no longer stored: no fields shown
};

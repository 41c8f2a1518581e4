#pragma once
// TFRM_RICVELOCEANAGR: the modal account picker. The caller sets the public fields, shows the
// form and reads the chosen account back.

#include "core/records/records.h"
#include "platform/db/dataset.h"

#include <QDialog>
#include <memory>

class QTimer;
namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_RICVELOCEANAGR;
}

class TFRM_RICVELOCEANAGR : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_RICVELOCEANAGR(QWidget *parent = nullptr);
    ~TFRM_RICVELOCEANAGR() override;

    int CODICE_SCELTO = 0;
    QString TESTO_RICERCA;
    QString TIPO_ANAGRAFICA;
    bool SCELTA_AUTOMATICA = false;
    SCH_ANAGRAFICA ANAGRAFICA_SCELTA;

    db::Query Q_ANAGRAFICHE;

  public slots:
    void FormShow();
    void SB_TROVAClick();
    void SB_VEDIClick();
    void SB_NUOVAClick();
    void SB_STAMPEClick();
    void APRI_FILTRI();
    // Chooses the highlighted row (Space, double click).
    void SCEGLI_RIGA();

  protected:
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void done(int risultato) override;

  private:
    QString tipoSelezionato() const;
    void mostraRisultato(bool conteggio);

    std::unique_ptr<Ui::TFRM_RICVELOCEANAGR> ui;
    db::DataSetModel *m_modello;
    QTimer *m_chiusura;
    bool m_mostrato = false;
};

#pragma once
// TFRM_SCUOLA: the card of one school, with a navigator to save, undo, delete and add.

#include "schools/schools.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui
{
class TFRM_SCUOLA;
}

class TFRM_SCUOLA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCUOLA(QWidget *parent = nullptr);
    ~TFRM_SCUOLA() override;

    // The school shown: an existing one by code, or a new one.
    void APRI_SCUOLA(int codice, bool nuova);
    // The code of the school on the card when it closed (0 for a new one not saved).
    int CODICE_SCUOLA = 0;

  public slots:
    void NAV_POSTClick();
    void NAV_CANCELClick();
    void NAV_DELETEClick();
    void NAV_APPENDClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    void done(int risultato) override;

  private:
    void mostra();
    void leggi();
    // The item the type combo shows for a code.
    int indiceTipo(int codice) const;
    // Stores what the card shows; false (said why) when refused.
    bool salva();
    // Before the card moves off its school: true when what was typed was saved or dropped.
    bool lascia();
    std::unique_ptr<Ui::TFRM_SCUOLA> ui;
    DATI_SCUOLA m_scuola;
    DATI_SCUOLA m_letta;     // the school as read
    QVariantMap m_letti;     // its row as read (empty: a new school)
    bool m_aggiunta = false; // a school added with the navigator
    bool m_chiusa = false;
    QStringList m_campiLetti; // the fields as the school was shown
};

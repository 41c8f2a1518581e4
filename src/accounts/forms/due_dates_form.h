#pragma once
// TFRM_SCHEDA_004 "Scadenze": the due dates of one accounting card, added, changed, deleted and
// ticked paid or presented. The caller sets the public fields, calls CARICA_SCADENZE and shows
// it modally.

#include "accounts/due_date_editor.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;
namespace db
{
class DataSetModel;
}

class TFRM_SCHEDA_004 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCHEDA_004(QWidget *parent = nullptr);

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
    void mostraGriglia();
    contabilita::ScadenzeScheda m_scadenze;
    db::DataSetModel *m_modello;
    QWidget *m_pannello = nullptr;
    QLabel *m_intestazione = nullptr;
    QLabel *m_vuoto = nullptr;
    QTableView *m_griglia = nullptr;
    QWidget *m_riga = nullptr;
    QDateEdit *m_data = nullptr;
    QLineEdit *m_importo = nullptr;
    QCheckBox *m_pagata = nullptr;
    QCheckBox *m_presentata = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_nota = nullptr;
};

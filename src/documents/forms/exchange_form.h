#pragma once
// TFRM_ESPORTA_001 "Esportazione documenti": both sides of the document exchange between
// installations. The menu "&Servizio" exports every document of the chosen type ("Esporta
// Tutto") or imports every file of the company from the transfer folder ("Importa Tutto"); the
// button "Importa" (installation 1014) imports one chosen file. The tool window "Controllo" lists
// the documents exported.

#include "documents/exchange.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QAction;
namespace Ui
{
class TFRM_CONTROLLO;
class TFRM_ESPORTA_001;
} // namespace Ui

// The tool window "Controllo": the list of the exported documents; "Stampa" closes it.
class TFRM_CONTROLLO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CONTROLLO(QWidget *parent = nullptr);
    ~TFRM_CONTROLLO() override;
    QListWidget *lista() const;

  private:
    std::unique_ptr<Ui::TFRM_CONTROLLO> ui;
};

class TFRM_ESPORTA_001 : public QWidget
{
    Q_OBJECT
  public:
    explicit TFRM_ESPORTA_001(QWidget *parent = nullptr);
    ~TFRM_ESPORTA_001() override;

    int TIPO_DOCUMENTO_ESPORTAZIONE = 0;
    int DOCUMENTO_DA_ESPORTARE = 0;

    // Export of one document (the document browser's F7); false, after a message, when its
    // file could not be written.
    bool ESPORTA_DOCUMENTO(int codice);
    // Import of one file; false, after a message, when it was not imported.
    bool IMPORTA_DOCUMENTO(const QString &file);

    QLineEdit *DIR_TRASFERIMENTO = nullptr;
    QComboBox *TIPO = nullptr;
    QLabel *LB_TEMPO = nullptr;
    QLabel *LB_ARTICOLI = nullptr;
    QPushButton *abcPicSpeedBtn2 = nullptr; // "Importa"
    QAction *EsportaTutto1 = nullptr;
    QAction *ImportaTutto1 = nullptr;
    TFRM_CONTROLLO *Controllo = nullptr;

  public slots:
    void EsportaTutto1Click();
    void ImportaTutto1Click();
    void abcPicSpeedBtn2Click();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    std::unique_ptr<Ui::TFRM_ESPORTA_001> ui;
    void mostraEsito(const scambio::EsportazioneDocumenti &e);
};

// Opens the window as a child of the main window.
void APRI_ESPORTAZIONE_DOCUMENTI();

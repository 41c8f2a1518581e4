#pragma once
// TFRM_ESPORTA_FILE_XLS: writes a supplier order as a spreadsheet in the supplier's layout
// (ORMESTINA or TARVO, by its name) and opens it in the spreadsheet program.

#include "core/records/records.h"
#include "documents/order_spreadsheets.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace Ui
{
class TFRM_ESPORTA_FILE_XLS;
}

class TFRM_ESPORTA_FILE_XLS : public QWidget
{
    Q_OBJECT
  public:
    explicit TFRM_ESPORTA_FILE_XLS(QWidget *parent = nullptr);
    ~TFRM_ESPORTA_FILE_XLS() override;

    int DOCUMENTO_ORDINE = 0;
    int CODICE_FORNITORE_ORDINE = 0;
    SCH_ANAGRAFICA FORNITORE_ORDINE;

    // Write the file and say so ("Termine esportazione  [<path>]"); the path, empty on failure.
    QString ESPORTA_ORDINE_ORMESTINA(int ordine);
    QString ESPORTA_ORDINE_TARVO(int ordine);

    QLabel *LB_ORDINE = nullptr;
    QWidget *PANNELLO_FORNITORE = nullptr;
    QLineEdit *NOME_FILE = nullptr;
    QToolButton *SCEGLI_FILE = nullptr;
    QPushButton *SpeedButton1 = nullptr; // ">"

    // Opens a written file in the spreadsheet program (tests replace it).
    static std::function<void(const QString &file)> apriFoglio;

  public slots:
    void SpeedButton1Click();
    void SCEGLI_FILEClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    std::unique_ptr<Ui::TFRM_ESPORTA_FILE_XLS> ui;
    QString esporta(fogli::Tracciato tracciato, int ordine);
};

// Shows the window for an order and its supplier as a child of the main window.
void APRI_ESPORTA_FILE_XLS(int ordine, int fornitore);

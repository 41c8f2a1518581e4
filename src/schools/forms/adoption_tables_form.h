#pragma once
// "Tabelle Adozioni": courses, pupil types, series and school types, one table page each.

#include <QDialog>
#include <memory>

class QTabWidget;
class QWidget;
class TablePage;
namespace Ui
{
class TFRM_SCUTABELLE;
}

class TFRM_SCUTABELLE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCUTABELLE(QWidget *parent = nullptr);
    ~TFRM_SCUTABELLE() override;

    TablePage *PAGINA_SPECIALIZZAZIONI = nullptr;
    TablePage *PAGINA_TIPI_ALUNNI = nullptr;
    TablePage *PAGINA_COLLANE = nullptr;
    TablePage *PAGINA_TIPI_SCUOLA = nullptr;
    QTabWidget *PageControl1() const;

  protected:
    // A row in edit on the tab shown asks "Salvare le modifiche?" before the window closes.
    void done(int risultato) override;

  private:
    TablePage &paginaDi(QWidget *scheda) const;
    std::unique_ptr<Ui::TFRM_SCUTABELLE> ui;
    int m_schedaCorrente = 0;
};

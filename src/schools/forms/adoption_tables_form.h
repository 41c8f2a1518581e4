#pragma once
// "Tabelle Adozioni": courses, pupil types, series and school types, one page each.

#include "schools/adoption_tables.h"
#include "schools/forms/table_page.h"

#include <QDialog>
#include <memory>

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

    TabelleAdozioni *tabelle() const { return m_tabelle; }
    PaginaTabellaAdozioni *PAGINA_SPECIALIZZAZIONI = nullptr;
    PaginaTabellaAdozioni *PAGINA_TIPI_ALUNNI = nullptr;
    PaginaTabellaAdozioni *PAGINA_COLLANE = nullptr;
    PaginaTabellaAdozioni *PAGINA_TIPI_SCUOLA = nullptr;
    class QTabWidget *PageControl1() const;

  private:
    PaginaTabellaAdozioni *pagina(db::Query &q, class QWidget *foglio, const QString &etichetta);
    std::unique_ptr<Ui::TFRM_SCUTABELLE> ui;
    TabelleAdozioni *m_tabelle;
};

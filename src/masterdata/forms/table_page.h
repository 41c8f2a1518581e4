#pragma once
// A page of a table form: a read-only grid of the rows, an editor per column and the navigator
// "&Salva", "&Elimina", "&Annulla", "&Nuovo".

#include "masterdata/table_pages.h"

#include <QHash>
#include <QWidget>

namespace db
{
class DataSetModel;
}
class QTableView;
class QVBoxLayout;

class TablePage : public QWidget
{
    Q_OBJECT
  public:
    TablePage(const DefinizionePagina &definizione, QWidget *parent = nullptr);

    PaginaTabella &PAGINA() const { return *m_pagina; }
    QWidget *EDITORE(const QString &colonna) const { return m_editori.value(colonna); }
    // The page of the detail rows (nullptr when the page has none).
    TablePage *DETTAGLIO() const { return m_dettaglio; }
    // Where a form adds its own widgets under the page's fields.
    QVBoxLayout *AREA() const { return m_area; }

  public slots:
    // Showing the page (re)opens its query and refills its lists.
    void MOSTRA_PAGINA();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_NUOVOClick();

  signals:
    // The current row changed (or was read again).
    void rigaCambiata();

  private:
    void mostraRiga();
    void applicaRegole();
    QVariantMap valori() const;

    PaginaTabella *m_pagina;
    db::DataSetModel *m_modello;
    QTableView *m_griglia;
    QHash<QString, QWidget *> m_editori;
    TablePage *m_dettaglio = nullptr;
    QVBoxLayout *m_area = nullptr;
    bool m_caricamento = false;
};

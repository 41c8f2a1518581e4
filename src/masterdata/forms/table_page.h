#pragma once
// A page of a table form: a read-only grid of the rows, an editor per column and the navigator
// "&Salva", "&Elimina", "&Annulla", "&Nuovo".

#include "masterdata/table_pages.h"

#include <QHash>
#include <QWidget>

namespace db {
class DataSetModel;
}
class QTableView;

class TablePage : public QWidget
{
    Q_OBJECT
public:
    TablePage(const DefinizionePagina &definizione, QWidget *parent = nullptr);

    PaginaTabella &PAGINA() const { return *m_pagina; }
    QWidget *EDITORE(const QString &colonna) const { return m_editori.value(colonna); }

public slots:
    // Showing the page (re)opens its query and refills its lists.
    void MOSTRA_PAGINA();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_NUOVOClick();

private:
    void mostraRiga();
    QVariantMap valori() const;

    PaginaTabella *m_pagina;
    db::DataSetModel *m_modello;
    QTableView *m_griglia;
    QHash<QString, QWidget *> m_editori;
    bool m_caricamento = false;
};

#pragma once
// The adoption lookup tables: courses of classes, pupil types with their discount, book series
// and school types, each a live query edited in a grid, with the rules of their pages.

#include "platform/db/dataset.h"

#include <QObject>
#include <QString>
#include <QStringList>

// One page: its table, the column shown in the grid, and the rows that refer to its rows.
struct PAGINA_TABELLA {
    QString titolo; // the page's caption
    QString tabella;
    QString colonna; // the edited description
    QString titoloGriglia;
    QString tabellaUso; // a table whose rows refer to this one (empty: none)
    QString colonnaUso;
    QString messaggioUso; // the refusal when a row is still referred to
};

class TabelleAdozioni : public QObject
{
    Q_OBJECT
  public:
    explicit TabelleAdozioni(QObject *parent = nullptr);

    db::Query QSpecializza;
    db::Query QTIPOALUNNI;
    db::Query QCollane;
    db::Query Q_TIPOSCUOLA;

    // Opens courses, series and school types.
    void FormCreate();
    // The pupil types' page is shown only with SCUO_CLIENTI "S".
    static bool TIPI_ALUNNI_VISIBILI();
    // (Re)opens the pupil types.
    void TabSheet2Show();

    const PAGINA_TABELLA &PAGINA(const db::Query &q) const;

    // Posts the row in edit of a page; false (with the message shown) when it fails.
    bool SALVA(db::Query &q);
    // Deletes the current row; refuses, with a message, row 0 and a row still referred to.
    bool ELIMINA(db::Query &q);
    // The school type's code typed by hand: kept as typed, a duplicate is reported.
    void IMPOSTA_CODICE_TIPOSCUOLA(int codice);

  private:
    void prepara(db::Query &q, const QString &nome, const QStringList &sql, const PAGINA_TABELLA &pagina);
    QList<QPair<const db::Query *, PAGINA_TABELLA>> m_pagine;
    bool m_codiceManuale = false;
};

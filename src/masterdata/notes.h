#pragma once
// The free-text note of an account (document 0) or of one of its documents, kept in
// TB_DOCUMENTI_NOTA, and the note window's position.

#include "platform/db/dataset.h"

#include <QObject>
#include <QPoint>

class NotaAnagrafica : public QObject
{
    Q_OBJECT
  public:
    explicit NotaAnagrafica(QObject *parent = nullptr);

    int COD_ANAGRAFICA = 0;
    int COD_DOCUMENTO = 0;
    db::Query Q_NOTA; // live

    // Selects the note; with account 0 nothing is opened and the note cannot be written.
    void APRI_NOTA();
    QString TESTO();
    // Edits the row, or inserts it with the account and document, and sets its text.
    void SCRIVI(const QString &testo);
    // Posts a pending edit or insert.
    void CHIUDI();
};

// The note window's position from the registry (missing: 0, 0) and its store.
QPoint POSIZIONE_NOTA();
void SALVA_POSIZIONE_NOTA(const QPoint &posizione);

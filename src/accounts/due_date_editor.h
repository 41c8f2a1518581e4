#pragma once
// The due dates of one accounting card as the due-date editor shows and edits them
// (TB_SCADENZIARIO, whose COD_DOCUMENTO is the card's TB_SCHEDARIO.CODICE). A due date saved
// paid after being unpaid registers its payment in the cash book and keeps the entry in its own
// COD_PRIMANOTA (the card's takes it too); saved unpaid after being paid it deletes that entry.

#include "platform/db/dataset.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace contabilita
{

// A due date as the editor's window edits it.
struct ValoriScadenza {
    QDate DM_SCADENZA;
    double IMPORTO = 0;
    bool STATO = false; // paid
    bool FLAG_PRESENTATO = false;
    int COD_TIPOSCADENZA = 0;
    QString NOTA;
};

inline const QString MSG_NESSUNA_SCADENZA = QStringLiteral("Non sono presenti scadenze");

class ScadenzeScheda : public QObject
{
    Q_OBJECT
  public:
    explicit ScadenzeScheda(QObject *parent = nullptr);

    int CODICE_SCHEDA_SCADENZE = 0;
    int ANAGRAFICA_SCADENZE = 0;
    int DAREAVERE_SCADENZE = 0;
    int DITTA_SCADENZE = 0;
    QString TABELLA_SCADENZE = QStringLiteral("TB_SCHEDARIO");
    QDate DATA_SCADENZE;

    // The due dates, with the calculated D_IMPORTO.
    db::Query Q_SCADENZE;
    // Read by CARICA_SCADENZE: the card's party, kind letter, description and document.
    int ANAGRAFICA_SCHEDA = 0;
    QString TIPO_CLIENTE;
    QString DESCRIZIONE;
    int DOCUMENTO_SCHEDA = 0;

    // Reads the due dates (installation 1110: the party's, on DATA_SCADENZE) and the card; true
    // when there is at least one.
    bool CARICA_SCADENZE();
    void NUOVA();
    bool IN_MODIFICA() const;
    // The current due date's values (a new one's as proposed).
    ValoriScadenza valori();
    // Writes the values into the current due date and posts it, then registers or deletes its
    // cash-book entry (through the cash book's store) as this save changed its paid state from the
    // state stored. Returns the entry registered (0: none).
    int SALVA(const ValoriScadenza &valori);
    void ELIMINA();
    void ANNULLA();

  private:
    // Read again after the cash book's store changed the row's pointer, on the same due date.
    void rileggi(int ordine);
};

} // namespace contabilita

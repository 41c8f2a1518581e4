#pragma once
// The product lines of a stored document, the free lines attached to articles afterwards, and
// the document's lot records rebuilt from the lot texts of its lines: each lot a document of
// type 26 numbered by the lot text, made on first use.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

// One line of the products list (TB_MOVIMENTO with QTA <> 0, by ORDINE_2).
struct RigaProdotto {
    int documento = 0;
    int ordine2 = 0;
    int articolo = 0;
    QString codInterno;
    QString descrizione;
    double qta = 0;
    QString pezzo;
    double prezzo = 0;
    QString lotto;
    QDate consegna;

    bool operator==(const RigaProdotto &) const = default;
};
QList<RigaProdotto> righeProdottiDocumento(db::Database &db, int documento);

// A delivery note a deferred invoice bills, with its title.
struct NotaFatturata {
    int codice = 0;
    QString ST_DESCRIZIONE;

    bool operator==(const NotaFatturata &) const = default;
};
QList<NotaFatturata> noteDellaFattura(db::Database &db, int fattura);

// The line takes the article, where it still holds the article it was read with; false (nothing
// written) when another workstation changed or deleted it meanwhile.
bool associaArticoloRiga(db::Database &db, const RigaProdotto &riga, int articolo);

// CERCA_DOCUMENTO_LOTTO: the first lot document (type 26) numbered by the lot text, of the account
// when it is not 0; 0 when there is none.
int CERCA_DOCUMENTO_LOTTO(db::Database &db, const QString &lotto, int anagrafica);

// The account of the shop's own lots (the setting ANAGRAFICA_LOTTI_INTERNI, default 60).
int anagraficaLottiInterni();

// RICOSTRUISCI_LOTTI for the document as the products list closes: its TB_LOTTI rows are
// written again from the lot texts of its lines (of its linked notes for a deferred invoice,
// type 5), making the lot documents and their lines that are missing. One transaction.
void RICOSTRUISCI_LOTTI(db::Database &db, int documento);

} // namespace documenti

#pragma once
// What the editor's header shows beside its own columns: the payment terms, agents, carriers and
// price-list kinds of its combos, the document type's texts, the "Pagato" flag of a term.

#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace documenti
{

struct Voce {
    int codice = 0;
    QString testo;
};

// Payment terms by description.
QList<Voce> elencoPagamenti(db::Database &db);
// Accounts of a kind ("A" agents, "V" carriers) by surname and name.
QList<Voce> elencoAnagraficheDiTipo(db::Database &db, const QString &tipo);
// Price-list kinds.
QList<Voce> elencoTipiListino(db::Database &db);
// VAT codes: code, "description" and rate.
struct VoceIva {
    int codice = 0;
    QString descrizione;
    double aliquota = 0;
};
QList<VoceIva> elencoIva(db::Database &db);
// PAGATO of the payment term.
bool pagatoDelPagamento(db::Database &db, int pagamento);

struct TipoDocumento {
    QString DESCRIZONE;
    QString COD_SINT;
    int INFORMAZIONE = 0;
};
TipoDocumento leggiTipoDocumento(db::Database &db, int codice);
// "[<short code>] <description>" ("Fattura Immediata/Accompagnatoria" for type 1 with INFORMAZIONE 1).
QString etichettaTipo(int codice, const TipoDocumento &t);

// The label of a goods destination: "Dest. merce " + name (RAGSOC RAGSOC2, or COGNOME NOME);
// empty when the account does not exist.
QString etichettaDestinazione(db::Database &db, int anagrafica);

// The account of the school where the account teaches (0 when it is no teacher or the school has no
// account).
int scuolaDellInsegnante(db::Database &db, int anagrafica);
// "Dest. merce - " + RAGSOC of the account; empty when it does not exist.
QString etichettaScuola(db::Database &db, int anagrafica);

} // namespace documenti

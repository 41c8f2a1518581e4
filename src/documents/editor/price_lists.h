#pragma once
// The price lists of one article worked out from its purchase price, from which the editor takes a
// price (installations 1028 and 1033).

#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace documenti
{

struct VoceListino {
    QString descrizione;
    QString tipo;
    QString St_Percentuale; // "+ 30%", "- 10%", or empty
    double St_PREZZOI = 0;  // with VAT
    double ST_PREZZOE = 0;  // without VAT

    bool operator==(const VoceListino &) const = default;
};

struct ListiniArticolo {
    QString Label1; // the article's description
    QString Label2; // its purchase price, VAT treatment and VAT code
    QList<VoceListino> voci;
};

ListiniArticolo listiniArticolo(db::Database &db, int articolo);

} // namespace documenti

/*
 * Reads and writes an account card (TB_SCHEDARIO) as one Scheda value, using a single column list
 * built from the ZUP_COLONNE_SCHEDA macro. Reading appends COD_PRIMANOTA after the listed columns.
 * Updates write only the changed fields and treat a row that has moved on, or vanished, as a
 * conflict.
 */
#include "accounts/card_store.h"

#include "core/data/bound_sql.h"
#include "documents/typed_rows.h"

namespace contabilita
{

namespace
{

#define ZUP_COLONNA_SCHEDA(k, c) ZUP_COLONNA_TIPIZZATA(Scheda, k, c)

db::DbError conflittoScheda(int codice)
{
    return db::DbError::conflict(QStringLiteral("TB_SCHEDARIO %1").arg(codice),
                                 QStringLiteral("schede contabili"));
}

} // namespace

const QVector<documenti::ColonnaDocumento<Scheda>> &colonneScheda()
{
    // Built once, on first use, and shared by reads, inserts and updates, so every statement uses
    // the same column order.
    static const QVector<documenti::ColonnaDocumento<Scheda>> colonne{ZUP_COLONNE_SCHEDA(ZUP_COLONNA_SCHEDA)};
    return colonne;
}

#undef ZUP_COLONNA_SCHEDA

std::optional<Scheda> leggiScheda(db::Database &db, int codice)
{
    // A code of zero or less returns nothing, without a query.
    if (codice <= 0)
        return std::nullopt;
    bound::Rows r(db,
                  QStringLiteral("SELECT %1, COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?")
                      .arg(documenti::elencoColonne(colonneScheda())),
                  {codice});
    if (!r.next())
        return std::nullopt;
    Scheda s;
    documenti::caricaColonne(s, colonneScheda(), r);
    // COD_PRIMANOTA follows the listed columns, so its index equals their count: with the 33
    // columns it is read at index 33.
    s.COD_PRIMANOTA = r.integer(int(colonneScheda().size()));
    return s;
}

int inserisciScheda(db::Database &db, const Scheda &s, bool codiceProprio)
{
    return documenti::inserisciConCodice(db, QStringLiteral("TB_SCHEDARIO"), colonneScheda(), s,
                                         &Scheda::CODICE, codiceProprio);
}

void aggiornaScheda(db::Database &db, const Scheda &letta, const Scheda &nuova, const QStringList &colonne)
{
    // CODICE is passed as excluded from the written columns and serves only as the row's key.
    const int scritte = documenti::aggiornaCambiati(db, QStringLiteral("TB_SCHEDARIO"), colonneScheda(),
                                                    QStringLiteral("CODICE = ?"), {letta.CODICE}, letta,
                                                    nuova, colonne, {QStringLiteral("CODICE")});
    // Zero rows written means the row no longer holds letta's values.
    if (scritte == 0)
        throw conflittoScheda(letta.CODICE);
    // A negative count triggers a check that the card still exists; a card that is gone raises the
    // same conflict.
    if (scritte < 0 && bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE CODICE = ?"),
                                     {letta.CODICE})
                               .toInt() == 0)
        throw conflittoScheda(letta.CODICE);
}

} // namespace contabilita

/*
 * Reads and writes cash-book entries (TB_MOVIMENTI) and the card and due-date pointers that name
 * them. Each entry is read or written through one column table built from ZUP_COLONNE_PRIMANOTA.
 * Inserting, updating and deleting each run inside a transaction of their own, so the row and its
 * pointers commit together. An update first checks, under a row lock, that the entry is still the
 * one read, and otherwise throws the cash-book conflict.
 */
#include "accounts/cash_book_store.h"

#include "core/data/bound_sql.h"
#include "documents/typed_rows.h"

#include <algorithm>

namespace contabilita
{

namespace
{

// Binds each column kind of ZUP_COLONNE_PRIMANOTA to the VocePrimaNota member of the same name; it
// is undefined once the table is built.
#define ZUP_COLONNA_PRIMANOTA(k, c) ZUP_COLONNA_TIPIZZATA(VocePrimaNota, k, c)

// The conflict names the entry, e.g. "TB_MOVIMENTI 42", so the caller's message can say which
// entry changed elsewhere.
db::DbError conflittoVoce(int codice)
{
    return db::DbError::conflict(QStringLiteral("TB_MOVIMENTI %1").arg(codice), QStringLiteral("prima nota"));
}

} // namespace

const QVector<documenti::ColonnaDocumento<VocePrimaNota>> &colonnePrimaNota()
{
    // Built once on first use and shared by every read, insert and update here.
    static const QVector<documenti::ColonnaDocumento<VocePrimaNota>> colonne{
        ZUP_COLONNE_PRIMANOTA(ZUP_COLONNA_PRIMANOTA)};
    return colonne;
}

#undef ZUP_COLONNA_PRIMANOTA

std::optional<VocePrimaNota> leggiVoce(db::Database &db, int codice)
{
    // A code of 0 or below (none, or the -1 of a new entry) names no entry, so no query is run.
    if (codice <= 0)
        return std::nullopt;
    bound::Rows r(db,
                  QStringLiteral("SELECT %1 FROM TB_MOVIMENTI WHERE CODICE = ?")
                      .arg(documenti::elencoColonne(colonnePrimaNota())),
                  {codice});
    if (!r.next())
        return std::nullopt;
    VocePrimaNota v;
    documenti::caricaColonne(v, colonnePrimaNota(), r);
    return v;
}

bool voceDellaScheda(db::Database &db, int voce, int scheda)
{
    if (voce <= 0)
        return false;
    // A stale pointer may name an entry of another card, so with a card given the entry must also
    // carry that card.
    if (scheda > 0)
        return bound::scalar(db,
                             QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = ? AND "
                                            "COD_SCHEDARIO = ?"),
                             {voce, scheda})
                   .toInt() > 0;
    return bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = ?"), {voce})
               .toInt() > 0;
}

int inserisciVoce(db::Database &db, const VocePrimaNota &v, int scheda)
{
    db::Transaction tr(db);
    const int codice = documenti::inserisciConCodice(db, QStringLiteral("TB_MOVIMENTI"), colonnePrimaNota(),
                                                     v, &VocePrimaNota::CODICE);
    // With scheda 0 or below the entry is inserted but no card points to it.
    if (scheda > 0)
        collegaScheda(db, scheda, codice);
    tr.commit();
    return codice;
}

VoceMostrata voceMostrata(const VocePrimaNota &v)
{
    return {v.CODICE, v.COD_SCHEDARIO, v.IMPORTO_IMPONIBILE, v.IMPORTO_IVA, v.MOV_DATA};
}

bool voceComeMostrata(db::Database &db, const VoceMostrata &voce)
{
    // Amounts are compared in whole cents so that float noise does not count as a change, e.g.
    // 10.004 and 10.0 both round to 1000.
    const auto centesimi = [](double importo) { return qRound64(importo * 100); };
    bound::Rows r(db,
                  QStringLiteral("SELECT COD_SCHEDARIO, IMPORTO_IMPONIBILE, IMPORTO_IVA, MOV_DATA FROM "
                                 "TB_MOVIMENTI WHERE CODICE = ?") +
                      bound::forUpdate(db),
                  {voce.CODICE});
    return r.next() && r.integer(0) == voce.COD_SCHEDARIO &&
           centesimi(r.number(1)) == centesimi(voce.IMPORTO_IMPONIBILE) &&
           centesimi(r.number(2)) == centesimi(voce.IMPORTO_IVA) && r.date(3) == voce.MOV_DATA;
}

void aggiornaVoce(db::Database &db, const VocePrimaNota &letta, const VocePrimaNota &nuova)
{
    db::Transaction tr(db);
    // Checked under the row lock before writing, so a change made elsewhere since the read throws
    // before anything is written.
    if (!voceComeMostrata(db, voceMostrata(letta)))
        throw conflittoVoce(letta.CODICE);
    const int scritte = documenti::aggiornaCambiati(db, QStringLiteral("TB_MOVIMENTI"), colonnePrimaNota(),
                                                    QStringLiteral("CODICE = ?"), {letta.CODICE}, letta,
                                                    nuova, {}, {QStringLiteral("CODICE")});
    // No row written is a conflict; a negative count passes only while the entry still exists.
    if (scritte == 0 || (scritte < 0 && !voceDellaScheda(db, letta.CODICE, 0)))
        throw conflittoVoce(letta.CODICE);
    tr.commit();
}

bool eliminaVoce(db::Database &db, int voce, int scheda)
{
    // Returns false without opening a transaction, since no entry has a code of 0 or below.
    if (voce <= 0)
        return false;
    db::Transaction tr(db);
    const int n =
        scheda > 0
            ? bound::exec(db,
                          QStringLiteral("DELETE FROM TB_MOVIMENTI WHERE CODICE = ? AND COD_SCHEDARIO = ?"),
                          {voce, scheda})
            : bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTI WHERE CODICE = ?"), {voce});
    // Pointers are cleared only when a row really went, so a refused card-scoped delete leaves
    // them as they were.
    if (n > 0) {
        bound::exec(db, QStringLiteral("UPDATE TB_SCHEDARIO SET COD_PRIMANOTA = 0 WHERE COD_PRIMANOTA = ?"),
                    {voce});
        bound::exec(db,
                    QStringLiteral("UPDATE TB_SCADENZIARIO SET COD_PRIMANOTA = 0 WHERE COD_PRIMANOTA = ?"),
                    {voce});
    }
    tr.commit();
    return n > 0;
}

void collegaScheda(db::Database &db, int scheda, int voce)
{
    // A negative entry code is stored as 0, which means the card names no entry.
    bound::exec(db, QStringLiteral("UPDATE TB_SCHEDARIO SET COD_PRIMANOTA = ? WHERE CODICE = ?"),
                {std::max(voce, 0), scheda});
}

void collegaScadenza(db::Database &db, int scheda, int ordine, int voce)
{
    bound::exec(db,
                QStringLiteral("UPDATE TB_SCADENZIARIO SET COD_PRIMANOTA = ? WHERE COD_DOCUMENTO = ? AND "
                               "ORDINE = ?"),
                {std::max(voce, 0), scheda, ordine});
}

void staccaVoci(db::Database &db, int scheda, int documento)
{
    bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTI SET COD_SCHEDARIO = 0 WHERE COD_SCHEDARIO = ?"),
                {scheda});
    // A document of 0 or below names no entries, so no entry's document pointer is touched.
    if (documento > 0)
        bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTI SET COD_MOVIMENTO = 0 WHERE COD_MOVIMENTO = ?"),
                    {documento});
}

} // namespace contabilita

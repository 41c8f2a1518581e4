/*
 * Loads TB_IVA once into a hash for repeated lookups by code. It remembers the first row in code
 * order for a code of 0 or below, and it answers an unknown code with an empty record.
 */
#include "documents/vat_codes.h"

#include "core/data/bound_sql.h"

namespace documenti
{

namespace
{

const QString kSelezione =
    QStringLiteral("SELECT CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA FROM TB_IVA ");

RECORD_IVA daRiga(const bound::Rows &r)
{
    RECORD_IVA iva;
    iva.CODICE = r.integer(0);
    iva.DESCRIZIONE = r.text(1).trimmed();
    iva.VALORE = r.number(2);
    iva.MOLTIMPO = r.number(3);
    iva.SDI_NATURA = r.text(4);
    return iva;
}

} // namespace

CodiciIva::CodiciIva(db::Database &db)
{
    bound::Rows r(db, kSelezione + QStringLiteral("ORDER BY CODICE"));
    bool primo = true;
    while (r.next()) {
        const RECORD_IVA iva = daRiga(r);
        if (primo)
            m_primo = iva;
        primo = false;
        m_codici.insert(iva.CODICE, iva);
    }
}

const RECORD_IVA &CodiciIva::codice(int codice) const
{
    if (codice <= 0)
        return m_primo;
    const auto it = m_codici.constFind(codice);
    // Both fallbacks return references to members, which stay valid while the object lives.
    return it == m_codici.constEnd() ? m_vuoto : *it;
}

RECORD_IVA CodiciIva::leggi(db::Database &db, int codice)
{
    // A code of 0 or below reads the first row in code order, and no row gives an empty record.
    bound::Rows r = codice > 0 ? bound::Rows(db, kSelezione + QStringLiteral("WHERE CODICE = ?"), {codice})
                               : bound::Rows(db, kSelezione + QStringLiteral("ORDER BY CODICE"));
    return r.next() ? daRiga(r) : RECORD_IVA{};
}

} // namespace documenti

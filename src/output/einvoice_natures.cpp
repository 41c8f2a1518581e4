#include "output/einvoice_natures.h"

#include "core/data/bound_sql.h"

namespace fatturapa
{

NaturePA::NaturePA(db::Database &db)
{
    // A row whose COD_IVA is 0 names no VAT code: the initial rows all carry 0 until mapped.
    bound::Rows righe(db, QStringLiteral("SELECT COD_IVA, CODICE, NATURA FROM TB_PA_NATURA WHERE COD_IVA > 0 "
                                         "ORDER BY COD_IVA, CODICE"));
    while (righe.next()) {
        const int codice = righe.integer(0);
        if (!m_tabella.contains(codice))
            m_tabella.insert(codice, {righe.text(1).trimmed(), righe.text(2).trimmed()});
    }
    bound::Rows iva(db, QStringLiteral("SELECT CODICE, SDI_NATURA FROM TB_IVA"));
    while (iva.next())
        m_sdi.insert(iva.integer(0), iva.text(1).trimmed());
}

QString NaturePA::natura(int codiceIva) const
{
    QString n = m_tabella.value(codiceIva).first;
    if (n.isEmpty())
        n = m_sdi.value(codiceIva);
    n = n.toUpper();
    if (n.isEmpty() || n == QLatin1String("N2"))
        return QStringLiteral("N2.2");
    if (n == QLatin1String("N3") || n == QLatin1String("N6"))
        throw NaturaNonValida(
            QStringLiteral(
                "La natura IVA %1 del codice IVA %2 non è più accettata dal Sistema di Interscambio: "
                "indicare la natura di dettaglio (%1.1, %1.2 ...) nella tabella delle nature.")
                .arg(n)
                .arg(codiceIva));
    return n;
}

QString NaturePA::descrizione(int codiceIva) const
{
    return m_tabella.value(codiceIva).second;
}

} // namespace fatturapa

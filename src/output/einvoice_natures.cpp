/*
 * Finds, once per file, the VAT nature to write for each VAT code and turns it into a code the
 * exchange system accepts. Both constructors load the TB_PA_NATURA mapping. The fallback SDI
 * nature comes either from a caller's CodiciIva, held by pointer, or from TB_IVA read into m_sdi.
 * natura() then normalises and checks the code found, and descrizione() returns the mapped row's
 * other column.
 */
#include "output/einvoice_natures.h"

#include "core/data/bound_sql.h"

namespace fatturapa
{

namespace
{

// A row whose COD_IVA is 0 names no VAT code: the initial rows all carry 0 until mapped.
QHash<int, QPair<QString, QString>> tabellaNature(db::Database &db)
{
    QHash<int, QPair<QString, QString>> tabella;
    // Rows come ordered by CODICE and are inserted only when absent, so the lowest CODICE wins for
    // a code. COD_IVA > 0 keeps unmapped rows out, so natura(0) never finds a table row.
    bound::Rows righe(db, QStringLiteral("SELECT COD_IVA, CODICE, NATURA FROM TB_PA_NATURA WHERE COD_IVA > 0 "
                                         "ORDER BY COD_IVA, CODICE"));
    while (righe.next()) {
        const int codice = righe.integer(0);
        // first holds the CODICE column, which natura() returns as the nature; second holds the
        // NATURA column, which descrizione() returns.
        if (!tabella.contains(codice))
            tabella.insert(codice, {righe.text(1).trimmed(), righe.text(2).trimmed()});
    }
    return tabella;
}

} // namespace

// The CodiciIva object must outlive this one; m_sdi stays empty with this constructor.
NaturePA::NaturePA(db::Database &db, const documenti::CodiciIva &codici)
    : m_tabella(tabellaNature(db)), m_codici(&codici)
{
}

NaturePA::NaturePA(db::Database &db) : m_tabella(tabellaNature(db))
{
    bound::Rows iva(db, QStringLiteral("SELECT CODICE, SDI_NATURA FROM TB_IVA"));
    while (iva.next())
        m_sdi.insert(iva.integer(0), iva.text(1).trimmed());
}

QString NaturePA::natura(int codiceIva) const
{
    QString n = m_tabella.value(codiceIva).first;
    const bool daTabella = !n.isEmpty();
    if (n.isEmpty() && m_codici) {
        const RECORD_IVA &iva = m_codici->codice(codiceIva);
        // The nature is taken only when the returned record carries the code that was asked for.
        if (iva.CODICE == codiceIva)
            n = iva.SDI_NATURA.trimmed();
    } else if (n.isEmpty()) {
        n = m_sdi.value(codiceIva);
    }
    n = n.toUpper();
    // After upper-casing, an empty result or "n2" becomes "N2.2". Detailed codes such as "N3.1"
    // pass through unchanged.
    if (n.isEmpty() || n == QLatin1String("N2"))
        return QStringLiteral("N2.2");
    // Only the bare generic codes are refused. daTabella picks which table the message sends the
    // user to.
    if (n == QLatin1String("N3") || n == QLatin1String("N6"))
        throw NaturaNonValida(
            QStringLiteral(
                "La natura IVA %1 del codice IVA %2 non è più accettata dal Sistema di Interscambio: "
                "indicare la natura di dettaglio (%1.1, %1.2 ...) %3.")
                .arg(n)
                .arg(codiceIva)
                .arg(daTabella ? QStringLiteral(
                                     "nella tabella delle nature (\"Servizi\" > \"Tabelle\" del modulo di "
                                     "esportazione, pagina \"Natura Iva\")")
                               : QStringLiteral("nella tabella dei codici IVA (\"Tabelle\" > \"Tabelle "
                                                "Amministrative\", pagina \"Codici IVA\")")));
    return n;
}

QString NaturePA::descrizione(int codiceIva) const
{
    return m_tabella.value(codiceIva).second;
}

} // namespace fatturapa

/*
 * Builds the editor header's combo lists and labels from the lookup tables, each function running
 * its own bound::Rows query with no shared state. voci is the common path for plain code and text
 * lists, while the other functions compose their texts from several columns.
 */
#include "documents/editor/header_lists.h"

#include "core/data/bound_sql.h"

namespace documenti
{

namespace
{

// Runs the query and turns each row into a Voce from columns 0 and 1, trimming the text so that
// padded descriptions show without trailing blanks.
QList<Voce> voci(db::Database &db, const QString &sql, const QVariantList &valori = {})
{
    QList<Voce> v;
    bound::Rows r(db, sql, valori);
    while (r.next())
        v << Voce{r.integer(0), r.text(1).trimmed()};
    return v;
}

} // namespace

QList<Voce> elencoPagamenti(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, PAGA_DESCR FROM TB_PAGAMENTI ORDER BY PAGA_DESCR"));
}

QList<Voce> elencoAnagraficheDiTipo(db::Database &db, const QString &tipo)
{
    QList<Voce> v;
    bound::Rows r(db,
                  QStringLiteral("SELECT CODICE, RAGSOC, COGNOME, NOME FROM TB_ANAGRAFICA WHERE COD_TIPO = ? "
                                 "ORDER BY COGNOME, NOME"),
                  {tipo});
    while (r.next())
        v << Voce{r.integer(0), r.text(1).isEmpty() ? r.text(2) + QLatin1Char(' ') + r.text(3) : r.text(1)};
    return v;
}

QList<Voce> elencoTipiListino(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, TIPO_LISTINO FROM TB_TIPOLISTINO ORDER BY CODICE"));
}

QList<VoceIva> elencoIva(db::Database &db)
{
    QList<VoceIva> v;
    bound::Rows r(db, QStringLiteral("SELECT CODICE, DESCRIZIONE, VALORE FROM TB_IVA ORDER BY CODICE"));
    while (r.next())
        v << VoceIva{r.integer(0), r.text(1), r.number(2)};
    return v;
}

bool pagatoDelPagamento(db::Database &db, int pagamento)
{
    // Any nonzero PAGATO counts as paid.
    return bound::scalar(db, QStringLiteral("SELECT PAGATO FROM TB_PAGAMENTI WHERE CODICE = ?"), {pagamento})
               .toInt() != 0;
}

TipoDocumento leggiTipoDocumento(db::Database &db, int codice)
{
    TipoDocumento t;
    bound::Rows r(
        db, QStringLiteral("SELECT DESCRIZONE, COD_SINT, INFORMAZIONE FROM TB_TIPIDOC WHERE CODICE = ?"),
        {codice});
    // An unknown code leaves the defaults: empty texts and INFORMAZIONE 0.
    if (r.next()) {
        t.DESCRIZONE = r.text(0);
        t.COD_SINT = r.text(1);
        t.INFORMAZIONE = r.integer(2);
    }
    return t;
}

QString etichettaTipo(int codice, const TipoDocumento &t)
{
    // For example, code 1 with INFORMAZIONE 1 and COD_SINT "X" gives "[X] Fattura
    // Immediata/Accompagnatoria"; any other pair uses DESCRIZONE.
    return QStringLiteral("[") + t.COD_SINT + QStringLiteral("] ") +
           (codice == 1 && t.INFORMAZIONE == 1 ? QStringLiteral("Fattura Immediata/Accompagnatoria")
                                               : t.DESCRIZONE);
}

QString etichettaDestinazione(db::Database &db, int anagrafica)
{
    bound::Rows r(db,
                  QStringLiteral("SELECT RAGSOC, RAGSOC2, COGNOME, NOME FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {anagrafica});
    if (!r.next())
        return QString();
    // An empty RAGSOC falls back to the personal name, so a company shows RAGSOC RAGSOC2 and a
    // person COGNOME NOME.
    if (r.text(0).isEmpty())
        return QStringLiteral("Dest. merce ") + r.text(2) + QLatin1Char(' ') + r.text(3);
    return QStringLiteral("Dest. merce ") + r.text(0) + QLatin1Char(' ') + r.text(1);
}

int scuolaDellInsegnante(db::Database &db, int anagrafica)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT SCUO_SCUOLA.COD_ANAGRAFICA FROM SCUO_SCUOLA INNER JOIN SCUO_INSEGNANTI "
                       "ON SCUO_SCUOLA.CODICE = SCUO_INSEGNANTI.COD_SCUOLA "
                       "WHERE SCUO_INSEGNANTI.COD_ANAGRAFICA = ?"),
        {anagrafica});
    // Only the first row of the join is used; no row gives 0.
    return r.next() ? r.integer(0) : 0;
}

QString etichettaScuola(db::Database &db, int anagrafica)
{
    bound::Rows r(db, QStringLiteral("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = ?"), {anagrafica});
    return r.next() ? QStringLiteral("Dest. merce - ") + r.text(0) : QString();
}

} // namespace documenti

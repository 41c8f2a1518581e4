/*
 * Reads the code-and-text pairs the masterdata combo boxes show, plus a few single values, from
 * the main archive. Most lists go through LEGGI_VOCI, which binds named :NAME values into a
 * temporary query and logs every database error except a lost connection; voci is its shorthand
 * for a statement with nothing to bind. The single-value readers use bound::Rows and bound::scalar
 * on archivio() with positional ? values. VOCI_LOCALITA_ANAGRAFICHE opens its own query outside
 * LEGGI_VOCI's catch. Each list keeps the row order of its ORDER BY.
 */
#include "masterdata/lookup_lists.h"

#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/temporary_query.h"

namespace
{

VOCI_COMBO voci(const QString &sql)
{
    return LEGGI_VOCI({sql});
}

} // namespace

VOCI_COMBO LEGGI_VOCI(const QStringList &sql, const QVariantMap &valori)
{
    VOCI_COMBO elenco;
    try {
        QueryTempo q;
        q->SQL = sql;
        // Each map key names a parameter of the statement, e.g. {"TIPO", "C"} fills :TIPO.
        for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
            q->SetParam(it.key(), it.value());
        OPEN_SQL(*q);
        // The code keeps the column's own type, a number or a text such as a province code, while
        // the text is always read as a string.
        for (q->First(); !q->Eof(); q->Next())
            elenco.append({q->Fields(0).Value(), q->Fields(1).AsString()});
    } catch (const db::DbError &e) {
        // A server out of reach is not an empty list: the command stops with its message, logged
        // once where it is shown.
        if (e.isConnectionLost())
            throw;
        // Any other error leaves elenco with the rows appended before it, possibly none, so the
        // combo shows fewer entries.
        SCRIVI_LOG(e.message(), QStringLiteral(".log"));
    }
    return elenco;
}

VOCI_COMBO VOCI_PAGAMENTI()
{
    return voci(QStringLiteral("SELECT CODICE, PAGA_DESCR FROM TB_PAGAMENTI ORDER BY PAGA_DESCR"));
}

VOCI_COMBO VOCI_SIGLE_PROVINCE()
{
    // The province code serves as both code and text, so the combo shows the codes themselves.
    return voci(QStringLiteral("select CODPRO, CODPRO FROM Province ORDER BY codpro"));
}

VOCI_COMBO VOCI_PROVINCE()
{
    return voci(QStringLiteral("SELECT CODPRO, DESPRO FROM Province ORDER BY DESPRO"));
}

VOCI_COMBO VOCI_LISTINI_DOCUMENTI()
{
    return voci(QStringLiteral("Select CODICE, NOME_LISTINO from LISTINO_DOCUMENTI ORDER BY  NOME_LISTINO"));
}

VOCI_COMBO VOCI_LISTINI()
{
    // The second SELECT gives code 0 as "(Nessuno)" once per TB_DITTA row and UNION folds those
    // into one; with TB_DITTA empty there is no "(Nessuno)" entry. ORDER BY 2 sorts everything by
    // description.
    return LEGGI_VOCI(
        {QStringLiteral("SELECT DISTINCT COD_LISTINO, DESCRIZIONE FROM TB_LISTINI"),
         QStringLiteral("UNION SELECT 0 AS COD_LISTINO, '(Nessuno)' AS DESCRIZIONE FROM TB_DITTA"),
         QStringLiteral("ORDER BY 2")});
}

VOCI_COMBO VOCI_TIPI_LISTINO()
{
    return LEGGI_VOCI({QStringLiteral("SELECT CODICE, TIPO_LISTINO"), QStringLiteral("FROM TB_TIPOLISTINO"),
                       QStringLiteral("ORDER BY TIPO_LISTINO")});
}

VOCI_COMBO VOCI_SOTTOCATEGORIE(const QString &tipo)
{
    // Only subcategories linked to the bound kind through TBU_SUBCATGCLI are returned.
    return LEGGI_VOCI({QStringLiteral("SELECT TB_SUBCATEGCLI.CODICE, TB_SUBCATEGCLI.DESCR_SUBCATCLI FROM "
                                      "TB_SUBCATEGCLI INNER JOIN TBU_SUBCATGCLI ON TB_SUBCATEGCLI.CODICE = "
                                      "TBU_SUBCATGCLI.COD_SUBCATEGCLI"),
                       QStringLiteral("WHERE TBU_SUBCATGCLI.COD_CATEGCLI=:TIPO "),
                       QStringLiteral("ORDER BY TB_SUBCATEGCLI.DESCR_SUBCATCLI")},
                      {{QStringLiteral("TIPO"), tipo}});
}

VOCI_COMBO VOCI_CATEGORIA_ELENCO(const QString &tipo, int sottocategoria)
{
    QStringList sql = {
        QStringLiteral(
            "SELECT TB_SUBCATEGCLI.CODICE, TB_SUBCATEGCLI.DESCR_SUBCATCLI, TBU_SUBCATGCLI.COD_CATEGCLI "
            "FROM TB_SUBCATEGCLI INNER JOIN TBU_SUBCATGCLI ON TB_SUBCATEGCLI.CODICE = "
            "TBU_SUBCATGCLI.COD_SUBCATEGCLI "),
        QStringLiteral("WHERE TBU_SUBCATGCLI.COD_CATEGCLI = :TIPO AND TB_SUBCATEGCLI.CODICE = 200 ")};
    QVariantMap valori{{QStringLiteral("TIPO"), tipo}};
    // A sottocategoria of 0 or less adds no clause and no :SUBCAT value.
    if (sottocategoria > 0) {
        sql << QStringLiteral(" AND TB_SUBCATEGCLI.CODICE = :SUBCAT ");
        valori.insert(QStringLiteral("SUBCAT"), sottocategoria);
    }
    sql << QStringLiteral("ORDER BY TB_SUBCATEGCLI.DESCR_SUBCATCLI");
    return LEGGI_VOCI(sql, valori);
}

VOCI_COMBO VOCI_ZONE()
{
    return voci(QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_ZONE ORDER BY DESCRIZIONE"));
}

VOCI_COMBO VOCI_AGENTI()
{
    return voci(QStringLiteral(
        "SELECT CODICE, RAGSOC FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.COD_TIPO='A' ORDER BY RAGSOC"));
}

VOCI_COMBO VOCI_NAZIONI()
{
    return voci(QStringLiteral("SELECT CODICE, NAZIONE FROM TB_NAZIONI ORDER BY NAZIONE"));
}

VOCI_COMBO VOCI_TIPI_DOCUMENTO()
{
    return voci(QStringLiteral("SELECT CODICE, DESCRIZONE FROM TB_TIPIDOC ORDER BY DESCRIZONE"));
}

VOCI_COMBO VOCI_ALIQUOTE_IVA()
{
    return voci(QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_IVA ORDER BY DESCRIZIONE"));
}

VOCI_COMBO VOCI_TIPI_ANAGRAFICA(const QString &tipo)
{
    // With tipo empty no WHERE is added and every kind is listed.
    QStringList sql = {QStringLiteral("SELECT CODICE, DESCR FROM TB_TIPOANAGRAFICA")};
    QVariantMap valori;
    if (!tipo.isEmpty()) {
        sql << QStringLiteral("WHERE CODICE=:TIPO");
        valori.insert(QStringLiteral("TIPO"), tipo);
    }
    sql << QStringLiteral("ORDER BY CODICE, DESCR");
    return LEGGI_VOCI(sql, valori);
}

VOCI_COMBO VOCI_LOCALITA_ANAGRAFICHE()
{
    VOCI_COMBO elenco;
    db::Query q;
    // GROUP BY gives one row per distinct locality; the NULL group is dropped below, and the
    // locality text serves as both code and text.
    q.SQL = {QStringLiteral("SELECT FISC_LOCALITA as CODICE, FISC_LOCALITA FROM TB_ANAGRAFICA "
                            "GROUP BY TB_ANAGRAFICA.FISC_LOCALITA ORDER BY FISC_LOCALITA")};
    OPEN_SQL(q);
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull())
            elenco.append({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return elenco;
}

QStringList VALORI_ANAGRAFICHE(const QString &tipo, const QString &colonna)
{
    // Only these two column names can reach the statement text: any other colonna, even
    // "fisc_prov" in another case, selects FISC_LOCALITA.
    const QString campo =
        colonna == QLatin1String("FISC_PROV") ? QStringLiteral("FISC_PROV") : QStringLiteral("FISC_LOCALITA");
    QStringList valori;
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT COUNT(*), ") + campo +
                      QStringLiteral(" FROM TB_ANAGRAFICA WHERE COD_TIPO = ? GROUP BY ") + campo +
                      QStringLiteral(" ORDER BY ") + campo,
                  {tipo});
    // Column 0 holds the group count and is not read. Trimming comes after grouping, so "Roma" and
    // "Roma " form two groups and give the same entry twice.
    while (r.next())
        if (!r.text(1).trimmed().isEmpty())
            valori << r.text(1).trimmed();
    return valori;
}

QString DESCRIZIONE_TIPO_ANAGRAFICA(const QString &tipo)
{
    return bound::scalar(archivio(), QStringLiteral("SELECT DESCR FROM TB_TIPOANAGRAFICA WHERE CODICE = ?"),
                         {tipo})
        .toString();
}

bool TIPO_ANAGRAFICA_ESISTENTE(const QString &tipo, QString &codice)
{
    // Both sides are upper-cased, so "c" finds a stored "C"; codice gets the stored spelling,
    // trimmed, and is left untouched when nothing matches.
    const QVariant v = bound::scalar(
        archivio(), QStringLiteral("SELECT CODICE FROM TB_TIPOANAGRAFICA WHERE UPPER(CODICE) = ?"),
        {tipo.toUpper()});
    if (v.isNull())
        return false;
    codice = v.toString().trimmed();
    return true;
}

bool DITTA_E_COLORE(int ditta, QString &ragioneSociale, QVariant &colore)
{
    bound::Rows r(archivio(), QStringLiteral("SELECT RAGSOC, COLORE FROM TB_DITTA WHERE CODICE = ?"),
                  {ditta});
    if (!r.next())
        return false;
    ragioneSociale = r.text(0);
    colore = r.value(1);
    return true;
}

int PRIMO_CLIENTE()
{
    // MIN over no rows is NULL, which toInt turns into 0.
    return bound::scalar(
               archivio(),
               QStringLiteral("SELECT MIN(CODICE) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND CODICE > 0"))
        .toInt();
}

int PRIMO_ARTICOLO()
{
    // Code 99999 is left out as well as codes 0 and below.
    return bound::scalar(
               archivio(),
               QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODICE > 0 AND CODICE <> 99999"))
        .toInt();
}

bool TELEFONO_E_FAX_ANAGRAFICA(int codice, QString &tel, QString &fax)
{
    bound::Rows r(archivio(), QStringLiteral("SELECT TEL, FAX FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {codice});
    // Both outputs are always written, cleared when the account is missing.
    const bool trovata = r.next();
    tel = trovata ? r.text(0) : QString();
    fax = trovata ? r.text(1) : QString();
    return trovata;
}

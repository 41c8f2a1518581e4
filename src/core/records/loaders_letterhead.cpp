// The company letterhead query. The composed columns are calculated fields, so every backend
// gives the same texts.

#include "core/records/loaders_letterhead.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/loaders_fields.h"

namespace
{

// The installation variants of the letterhead, one row each.
enum class VarianteIntestazione {
    PartitaIvaECodiceFiscale,    // VAT number and fiscal code spelled out
    PartitaIvaComeCodiceFiscale, // VAT number also as fiscal code
};

// Built once; attiva is asked by componiIntestazione every time a row's calculated fields are
// computed.
const installazione::Varianti<VarianteIntestazione> &variantiIntestazione()
{
    static const installazione::Varianti<VarianteIntestazione> tabella{
        {VarianteIntestazione::PartitaIvaECodiceFiscale, {1076}},
        {VarianteIntestazione::PartitaIvaComeCodiceFiscale, {1077}},
    };
    return tabella;
}

} // namespace

namespace
{

// The order matters: componiIntestazione pairs these names with its value list by position, so a
// new column must be added at the same index in both lists.
const QStringList colonneComposte{
    QStringLiteral("FINDIRIZZO"),      QStringLiteral("FISC_02"),   QStringLiteral("S_TEL"),
    QStringLiteral("S_FAX"),           QStringLiteral("S_TFX"),     QStringLiteral("EMAIL"),
    QStringLiteral("P_PIVA"),          QStringLiteral("P_CF"),      QStringLiteral("FINDIRIZZO_RIGA"),
    QStringLiteral("RAGSOC_COMPLETA"), QStringLiteral("HTTP_SITO"),
};

// Adds the prefix only to a non-empty value, so an empty value leaves no dangling label.
QString prefissoSePieno(const QString &prefisso, const QString &valore)
{
    return valore.isEmpty() ? QString() : prefisso + valore;
}

// The calculated-fields handler: it reads the plain columns of the current row and writes the
// composed texts into the calculated columns.
void componiIntestazione(db::DataSet &ds)
{
    const RigaLetta riga(ds);
    const QString tel = riga.testo(QStringLiteral("TEL"));
    const QString fax = riga.testo(QStringLiteral("FAX"));
    const QString piva = riga.testo(QStringLiteral("PIVA"));
    const QString cf = riga.testo(QStringLiteral("CF"));
    const QString ragsoc2 = riga.testo(QStringLiteral("RAGSOC2"));

    const QString indirizzo =
        riga.testo(QStringLiteral("FISC_VIA")) + QLatin1Char(' ') + riga.testo(QStringLiteral("FISC_NCIV"));
    // Example: CAP "00100", locality "Roma", province "RM" give "00100 Roma (RM)".
    const QString localita = riga.testo(QStringLiteral("FISC_CAP")) + QLatin1Char(' ') +
                             riga.testo(QStringLiteral("FISC_LOCALITA")) + QStringLiteral(" (") +
                             riga.testo(QStringLiteral("FISC_PROV")) + QLatin1Char(')');
    // The default P.IVA text; installation 1076 always writes "Partita IVA " even when the number
    // is empty, and 1077 uses the combined label. Only 1076 fills P_CF.
    QString partitaIva = prefissoSePieno(QStringLiteral("P.IVA : "), piva);
    QString codiceFiscale;
    if (variantiIntestazione().attiva(VarianteIntestazione::PartitaIvaECodiceFiscale)) {
        partitaIva = QStringLiteral("Partita IVA ") + piva;
        codiceFiscale = prefissoSePieno(QStringLiteral("Cod. Fisc. "), cf);
    } else if (variantiIntestazione().attiva(VarianteIntestazione::PartitaIvaComeCodiceFiscale)) {
        partitaIva = QStringLiteral("P.IVA & C.F. : ") + piva;
    }

    const QStringList valori{
        indirizzo,
        localita,
        prefissoSePieno(QStringLiteral("Tel : "), tel),
        prefissoSePieno(QStringLiteral("Fax : "), fax),
        fax.isEmpty() && !tel.isEmpty() ? QStringLiteral("Tel. e Fax. : ") + tel
                                        : QStringLiteral("Tel.") + tel + QStringLiteral(" - Fax ") + fax,
        prefissoSePieno(QStringLiteral(" @e-mail : "), riga.testo(QStringLiteral("E_MAIL"))),
        partitaIva,
        codiceFiscale,
        indirizzo + QStringLiteral(" - ") + localita,
        riga.testo(QStringLiteral("RAGSOC")) + prefissoSePieno(QStringLiteral(" "), ragsoc2),
        riga.testo(QStringLiteral("SITO")),
    };
    // Index i pairs each composed column with the value at the same position in valori.
    for (int i = 0; i < colonneComposte.size(); ++i)
        ds.FieldByName(colonneComposte.at(i)).SetValue(valori.at(i));
}

} // namespace

bool APRI_QUERY_DITTA(db::Query &query, int ditta)
{
    // Closing the query and clearing its SQL lets the same query be reopened for another company.
    query.Close();
    query.SQL.clear();
    query.SQL
        << QStringLiteral(
               "SELECT CODICE, RAGSOC, COGNOME, NOME, NUMERAZIONE, MERCE_VIA, MERCE_NCIV, MERCE_LOCALITA, "
               "MERCE_PROV, TEL, FAX, E_MAIL, CELLULARE, FISC_PROV, E_MAIL_PEC, CF, ZUPCOD, RAGSOC2, "
               "NCCIAA, LOGO, BANCA01, BANCA02, PIVA, NTRIBUNALE, ")
        << QStringLiteral("FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, SITO")
        << QStringLiteral("FROM TB_DITTA") << QStringLiteral("WHERE CODICE=:DITTA");
    query.SetParam(QStringLiteral("DITTA"), ditta);
    // Declared once per query: the query is reopened at every company switch.
    if (!query.property("zup_intestazione").toBool()) {
        for (const QString &colonna : colonneComposte)
            query.AddCalcField(colonna);
        // The marker property is what stops the calculated fields from being added twice when the
        // query is reused.
        query.setProperty("zup_intestazione", true);
    }
    // The handler is set on every open, and OPEN_SQL computes the composed columns from it.
    query.OnCalcFields = componiIntestazione;
    OPEN_SQL(query);
    return true;
}

QHash<QString, QString> LEGGI_DATI_DITTA(int ditta)
{
    QHash<QString, QString> dati;
    // A local query, so the letterhead query a caller keeps open is not disturbed.
    db::Query q;
    try {
        // When the company has no row the result is an empty hash.
        if (!APRI_QUERY_DITTA(q, ditta) || q.IsEmpty())
            return dati;
        // Keys are upper-cased column names, and every value, plain or composed, is taken as text.
        for (const QString &nome : q.FieldNames())
            dati.insert(nome.toUpper(), q.FieldByName(nome).AsString());
    } catch (const std::exception &) {
        // Any std::exception while opening or reading gives an empty hash rather than a partial
        // one.
        return {};
    }
    // Turns backslashes in the LOGO path into "/"; if there is no LOGO column, operator[] inserts
    // an empty LOGO entry.
    dati[QStringLiteral("LOGO")].replace(QLatin1Char('\\'), QLatin1Char('/'));
    return dati;
}

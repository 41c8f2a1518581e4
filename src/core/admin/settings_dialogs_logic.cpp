/*
 * Supplies the data the settings dialogs read and write: the system-options row, stock-count
 * dates, the documents' VAT-code update, the printer list and the registry values of the
 * other-settings window. kAltri is the one list of those registry values. It fixes their order,
 * the key each one uses and the fallback when the registry cannot be read, and both reading and
 * writing walk it. Each read or write of the list also refreshes the global S_BARTOLINI.
 */
#include "core/admin/settings_dialogs_logic.h"

#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"

// Refreshed here by caricaBartolini on every read or write of the other-settings values.
RECORD_BARTOLINI S_BARTOLINI;

namespace
{

struct ValoreAltro {
    const char *nome;
    bool perDitta = false;                // under the per-company key
    const char *seNonLeggibile = nullptr; // value when the registry cannot be read
};

// This order is the window's order and the order of NOMI_ALTRE_IMPOSTAZIONI; only CODICE_MITTENTE
// uses the per-company key, and only the two ports have a fallback.
const ValoreAltro kAltri[] = {
    {"MAPPA_PERCORSI"},
    {"FFTP_HOSTNAME"},
    {"FFTP_PORT", false, "21"},
    {"FFTP_USER"},
    {"FFTP_PASSWORD"},
    {"MAIL_SMTP"},
    {"MAIL_PORT", false, "25"},
    {"MAIL_USER"},
    {"MAIL_PWD"},
    {"MAIL_SISTEMA"},
    {"MAIL_SISTEMA_NAME"},
    {"CODICE_PO_PERTENZA"},
    {"NSERIE_VABNRA"},
    {"CODICE_MITTENTE", true},
    {"CODICE_TARIFFA"},
    {"VABCTM"},
    {"MAIL_VASBARTOLINI"},
};

const QString kStampantePluven = QStringLiteral("STAMPANTE_PLUVEN");

void caricaBartolini(const QMap<QString, QString> &v)
{
    S_BARTOLINI.CODICE_PO_PERTENZA = v.value(QStringLiteral("CODICE_PO_PERTENZA"));
    S_BARTOLINI.NSERIE_VABNRA = v.value(QStringLiteral("NSERIE_VABNRA"));
    S_BARTOLINI.CODICE_MITTENTE = v.value(QStringLiteral("CODICE_MITTENTE"));
    S_BARTOLINI.CODICE_TARIFFA = v.value(QStringLiteral("CODICE_TARIFFA"));
    S_BARTOLINI.VABCTM = v.value(QStringLiteral("VABCTM"));
}

} // namespace

QStringList ELENCO_STAMPANTI()
{
    // Without the printer service the list is empty, and any stored printer index then names no
    // printer.
    const auto stampanti = SERVIZI().stampantiDisponibili;
    return stampanti ? stampanti() : QStringList();
}

void APRI_OPZIONI_SISTEMA(db::Query &query)
{
    // Live must be set before the selection so that the row can be edited and posted.
    query.RequestLive = true;
    if (Q_SELEZIONE(query, QStringLiteral("TB_OPZIONI_SISTEMA"), QStringLiteral("CODICE=0")))
        return;
    // A missing row is created with both activation switches off, and the query is left on that
    // new row.
    query.Insert();
    query.FieldByName(QStringLiteral("CODICE")).SetValue(0);
    query.FieldByName(QStringLiteral("ATTIVAZIONE_PRIMANOTA")).SetValue(0);
    query.FieldByName(QStringLiteral("ATTIVAZIONE_CONTABILITA")).SetValue(0);
    query.Post();
}

QString ULTIMA_DATA_INVENTARIO()
{
    QueryTempo q;
    // GROUP BY leaves one row per date and DESC puts the newest first, so the answer is read from
    // the first row.
    q->SQL << QStringLiteral("SELECT TB_INVENTARI.DATA_INVENTARIO ") << QStringLiteral("FROM TB_INVENTARI")
           << QStringLiteral("GROUP BY TB_INVENTARI.DATA_INVENTARIO")
           << QStringLiteral("ORDER BY TB_INVENTARI.DATA_INVENTARIO DESC");
    OPEN_SQL(*q);
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString();
}

void AGGIORNA_IVA_DOCUMENTI(int ivaIncasso, int ivaSpedizione)
{
    QString data;
    // The cut-off is given month first and turned into the dialect's date literal.
    FORMATTA_DATA_SQL(QStringLiteral("09/17/2011"), data);
    QueryTempo q;
    // Older documents get code 1 for both charges, whatever the arguments.
    q->SQL << QStringLiteral("UPDATE TB_DOCUMENTI SET TB_DOCUMENTI.COD_IVA_SP_INCASSO = 1, "
                             "TB_DOCUMENTI.COD_IVA_SP_TRASPORTO = 1")
           << QStringLiteral("WHERE ( TB_DOCUMENTI.MOVIM_DATA < ") + data + QLatin1Char(')');
    EXEC_SQL(*q);
    q->SQL.clear();
    // Both comparisons are strict, so a document dated exactly on the cut-off is changed by
    // neither statement.
    q->SQL << QStringLiteral("UPDATE TB_DOCUMENTI SET TB_DOCUMENTI.COD_IVA_SP_INCASSO = :INCASSO, "
                             "TB_DOCUMENTI.COD_IVA_SP_TRASPORTO = :SPEDIZIONE")
           << QStringLiteral("WHERE ( TB_DOCUMENTI.MOVIM_DATA > ") + data + QLatin1Char(')');
    q->SetParam(QStringLiteral("INCASSO"), ivaIncasso);
    q->SetParam(QStringLiteral("SPEDIZIONE"), ivaSpedizione);
    EXEC_SQL(*q);
}

QString LEGGI_COLONNA_CODICE(const QString &tabella, const QString &colonna, int codice)
{
    QueryTempo q;
    // The code is bound as a parameter; when no row matches, the result is empty.
    if (!Q_SELEZIONE_CON_VALORI(*q, tabella, QStringLiteral("CODICE=:CODICE"),
                                {{QStringLiteral("CODICE"), codice}}))
        return QString();
    return q->FieldByName(colonna).AsString().trimmed();
}

QString CHIAVE_DITTA()
{
    // The company code is padded to two digits: company 7 gives 07_CLIENTE_, while 123 stays
    // 123_CLIENTE_.
    return RegKeys::Base +
           QStringLiteral("%1_CLIENTE_").arg(IMPOSTAZIONI.CODICEDITTA, 2, 10, QLatin1Char('0'));
}

const QStringList &NOMI_ALTRE_IMPOSTAZIONI()
{
    // Built once from kAltri, on the first call.
    static const QStringList nomi = [] {
        QStringList n;
        for (const ValoreAltro &v : kAltri)
            n << QLatin1String(v.nome);
        return n;
    }();
    return nomi;
}

QMap<QString, QString> LEGGI_ALTRE_IMPOSTAZIONI()
{
    QMap<QString, QString> valori;
    for (const ValoreAltro &v : kAltri) {
        QVariant letto;
        // Example: an unreadable FFTP_PORT reads as 21, and an unreadable MAIL_USER reads as an
        // empty string.
        const bool ok = LEGGI_REGISTRO(v.perDitta ? CHIAVE_DITTA() : RegKeys::Cliente, QLatin1String(v.nome),
                                       REG_TESTO, letto);
        valori.insert(QLatin1String(v.nome), ok ? letto.toString() : QLatin1String(v.seNonLeggibile));
    }
    // The courier record is refreshed from what was read, even before anything is saved.
    caricaBartolini(valori);
    return valori;
}

void SCRIVI_ALTRE_IMPOSTAZIONI(const QMap<QString, QString> &valori)
{
    // A name missing from the map is written as an empty string.
    for (const ValoreAltro &v : kAltri)
        SCRIVI_REGISTRO(v.perDitta ? CHIAVE_DITTA() : RegKeys::Cliente, QLatin1String(v.nome), REG_TESTO,
                        valori.value(QLatin1String(v.nome)));
    caricaBartolini(valori);
}

void IMPOSTA_STAMPANTE_PLUVEN(int indice)
{
    // The index is kept in the settings record and written to the registry together.
    IMPOSTAZIONI.STAMPANTE_PLUVEN = QString::number(indice);
    SCRIVI_REGISTRO(RegKeys::Cliente, kStampantePluven, REG_TESTO, IMPOSTAZIONI.STAMPANTE_PLUVEN);
}

QString NOME_STAMPANTE_PLUVEN()
{
    QVariant valore;
    LEGGI_REGISTRO(RegKeys::Cliente, kStampantePluven, REG_TESTO, valore);
    const QString indice = valore.toString().trimmed();
    // When nothing is set, the dotted placeholder is shown; a stored value that is not a number
    // gives an empty name.
    if (indice.isEmpty())
        return QStringLiteral("...................");
    bool ok = false;
    const int i = indice.toInt(&ok);
    // QStringList::value gives an empty name past the end: with three printers, index 2 names the
    // third and index 5 gives empty.
    return ok ? ELENCO_STAMPANTI().value(i) : QString();
}

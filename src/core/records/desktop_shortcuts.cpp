/*
 * Toggles a desktop shortcut in TB_DESKTOP, where a shortcut is a list of rows that the table
 * stores under one shared BOTTONE_CODICE. cerca looks up the table rows of each shortcut row by
 * form and parameter, and filters them through corrisponde. It reports how many matched and the
 * code of the first match. CONTA_BOTTONE_DESKTOP returns that count. ALTERNA_BOTTONE_DESKTOP
 * deletes the whole stored shortcut by that code, or inserts every row under a free code when
 * nothing matched.
 */
#include "core/records/desktop_shortcuts.h"

#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"

namespace
{

// Whether a TB_DESKTOP row stands for the shortcut row; forms other than these match nothing.
bool corrisponde(const SCH_DESKTOP &riga, const QString &parametro, const QString &valore)
{
    if (riga.NOME_FORM == QLatin1String("FRM_ALTRIDOC"))
        return parametro == QLatin1String("COD_ANAGRAFICA") && valore == riga.VALORE;
    if (riga.NOME_FORM == QLatin1String("FRM_ANAGRAFICA"))
        return parametro == QLatin1String("COD_TIPO") && valore == riga.VALORE;
    return false;
}

struct Corrispondenza {
    int righe = 0;  // table rows matching the first shortcut row that matched
    int codice = 0; // BOTTONE_CODICE of the first of them
};

// The search stops at the first shortcut row with any match, so the count never mixes matches of
// two shortcut rows; e.g. rows A and B, A finds nothing and B finds two table rows, giving righe 2
// and the code of B's first match.
Corrispondenza cerca(const ELENCO_DESKTOP &scorciatoia)
{
    Corrispondenza trovata;
    for (const SCH_DESKTOP &riga : scorciatoia) {
        QueryTempo q;
        Q_SELEZIONE_CON_VALORI(
            *q, QStringLiteral("TB_DESKTOP"),
            QStringLiteral("BOTTONE_NOME_FORM=:NOME_FORM AND BOTTONE_PARAMETRO=:PARAMETRO"),
            {{QStringLiteral("NOME_FORM"), riga.NOME_FORM}, {QStringLiteral("PARAMETRO"), riga.PARAMETRO}});
        // A query that did not open counts as no match for this row, and the search goes on with
        // the next row.
        if (!q->Active())
            continue;
        for (q->First(); !q->Eof(); q->Next()) {
            if (corrisponde(riga, q->FieldByName(QStringLiteral("BOTTONE_PARAMETRO")).AsString(),
                            q->FieldByName(QStringLiteral("BOTTONE_VALORE")).AsString())) {
                // Only the first match sets the code; later matches only raise the count.
                if (trovata.righe == 0)
                    trovata.codice = q->FieldByName(QStringLiteral("BOTTONE_CODICE")).AsInteger();
                ++trovata.righe;
            }
        }
        if (trovata.righe > 0)
            break;
    }
    return trovata;
}

} // namespace

int CONTA_BOTTONE_DESKTOP(const ELENCO_DESKTOP &scorciatoia)
{
    return cerca(scorciatoia).righe;
}

int ALTERNA_BOTTONE_DESKTOP(const ELENCO_DESKTOP &scorciatoia)
{
    const Corrispondenza trovata = cerca(scorciatoia);
    QueryTempo q;
    // The delete goes by the matched code, so every row stored under it is removed, not just the
    // one that matched.
    if (trovata.righe > 0) {
        q->SQL << QStringLiteral("DELETE * ") << QStringLiteral("FROM TB_DESKTOP")
               << QStringLiteral("WHERE BOTTONE_CODICE=:CODICE");
        q->SetParam(QStringLiteral("CODICE"), trovata.codice);
        EXEC_SQL(*q);
        return 0;
    }
    // One code is asked for and shared by all inserted rows; an empty list still asks for a code
    // and inserts nothing.
    const int codice = TROVA_CAMPO_DISPONIBILE(QStringLiteral("BOTTONE_CODICE"), QStringLiteral("TB_DESKTOP"),
                                               ARCHIVIO_DATI);
    q->SQL << QStringLiteral("INSERT INTO TB_DESKTOP")
           << QStringLiteral(
                  "( BOTTONE_CODICE, BOTTONE_NOME_FORM, BOTTONE_PARAMETRO, BOTTONE_VALORE, BOTTONE_ICONA )")
           << QStringLiteral("VALUES ")
           << QStringLiteral("(:CODICE, :NOME_FORM, :PARAMETRO, :VALORE, :ICONA )");
    for (const SCH_DESKTOP &riga : scorciatoia) {
        // The same statement runs once per row, so every parameter is set again before each
        // execution.
        q->SetParam(QStringLiteral("CODICE"), codice);
        q->SetParam(QStringLiteral("NOME_FORM"), riga.NOME_FORM);
        q->SetParam(QStringLiteral("PARAMETRO"), riga.PARAMETRO);
        q->SetParam(QStringLiteral("VALORE"), riga.VALORE);
        q->SetParam(QStringLiteral("ICONA"), riga.ICONA);
        EXEC_SQL(*q);
    }
    return 0;
}

/*
 * Keeps one note row of TB_DOCUMENTI_NOTA per account and document in a live query: APRI_NOTA
 * selects it, TESTO reads it, SCRIVI puts it into insert or edit and sets the text, and CHIUDI
 * posts what is pending, so writes reach the database only after CHIUDI. The note window's
 * position is kept in the registry.
 */
#include "masterdata/notes.h"

#include "core/base/settings.h"
#include "core/data/temporary_query.h"

NotaAnagrafica::NotaAnagrafica(QObject *parent) : QObject(parent)
{
    Q_NOTA.setParent(this);
    Q_NOTA.SetName(QStringLiteral("Q_NOTA"));
    Q_NOTA.RequestLive = true;
    Q_NOTA.SQL = {QStringLiteral("select * from TB_DOCUMENTI_NOTA ;")};
}

void NotaAnagrafica::APRI_NOTA()
{
    Q_NOTA.Close();
    if (COD_ANAGRAFICA == 0)
        return;
    Q_SELEZIONE_CON_VALORI(
        Q_NOTA, QStringLiteral("TB_DOCUMENTI_NOTA"),
        QStringLiteral(" COD_ANAGRAFICA=:ANAGRAFICA AND COD_DOCUMENTO=:DOCUMENTO "),
        {{QStringLiteral("ANAGRAFICA"), COD_ANAGRAFICA}, {QStringLiteral("DOCUMENTO"), COD_DOCUMENTO}});
}

QString NotaAnagrafica::TESTO()
{
    // An empty selection has no text unless a new row is already being inserted.
    if (!Q_NOTA.Active() || (Q_NOTA.IsEmpty() && Q_NOTA.State() != db::DataSetState::Insert))
        return {};
    return Q_NOTA.FieldByName(QStringLiteral("NOTA")).AsString();
}

void NotaAnagrafica::SCRIVI(const QString &testo)
{
    if (!Q_NOTA.Active())
        return;
    // Only a browsing query changes state; while already editing or inserting, later calls just
    // replace the text.
    if (Q_NOTA.State() == db::DataSetState::Browse) {
        if (Q_NOTA.IsEmpty()) {
            Q_NOTA.Insert();
            Q_NOTA.FieldByName(QStringLiteral("COD_ANAGRAFICA")).SetValue(COD_ANAGRAFICA);
            Q_NOTA.FieldByName(QStringLiteral("COD_DOCUMENTO")).SetValue(COD_DOCUMENTO);
        } else {
            Q_NOTA.Edit();
        }
    }
    Q_NOTA.FieldByName(QStringLiteral("NOTA")).SetValue(testo);
}

void NotaAnagrafica::CHIUDI()
{
    if (Q_NOTA.State() == db::DataSetState::Edit || Q_NOTA.State() == db::DataSetState::Insert)
        Q_NOTA.Post();
}

QPoint POSIZIONE_NOTA()
{
    QVariant alto, sinistra;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("FRM_NOTADOCUMENTOANAGR_TOP"), REG_INTERO, alto);
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("FRM_NOTADOCUMENTOANAGR_LEFT"), REG_INTERO, sinistra);
    // QPoint takes x first, so the LEFT value comes before TOP.
    return {sinistra.toInt(), alto.toInt()};
}

void SALVA_POSIZIONE_NOTA(const QPoint &posizione)
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FRM_NOTADOCUMENTOANAGR_TOP"), REG_INTERO,
                    posizione.y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FRM_NOTADOCUMENTOANAGR_LEFT"), REG_INTERO,
                    posizione.x());
}

/*
 * Keeps one live query, Q_PAGAMENTI, over the payment rows linked to card SCHEDA_PAGAMENTI and
 * drives it for the register's window. APRI reloads the rows by date, and NUOVA appends a row that
 * AfterInsert links to the card and dates now. valori reads the current row, and SALVA writes the
 * changed fields and posts. ANNULLA drops a pending edit, and ELIMINA drops a new row or deletes
 * the stored one. Every method works through the query's state, so SCHEDA_PAGAMENTI must be set
 * before APRI or NUOVA: both the filter and the new row's link read it at call time.
 */
#include "accounts/payments_register.h"

#include <QDateTime>

namespace contabilita
{

RegistroPagamenti::RegistroPagamenti(QObject *parent) : QObject(parent)
{
    Q_PAGAMENTI.SetName(QStringLiteral("Q_PAGAMENTI"));
    Q_PAGAMENTI.RequestLive = true;
    Q_PAGAMENTI.SetFieldLabel(QStringLiteral("IMPORTO"), QStringLiteral("Importo"));
    Q_PAGAMENTI.SetFieldLabel(QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("Data registrazione"));
    Q_PAGAMENTI.SetFieldLabel(QStringLiteral("IBAN"), QStringLiteral("IBAN"));
    Q_PAGAMENTI.SetFieldLabel(QStringLiteral("N_ASSEGNO"), QStringLiteral("N. Assegno"));
    // Runs for each appended row and links it through the card and table fields as they stand
    // then. It dates the row now with the milliseconds dropped, so 10:15:42.731 is stored as
    // 10:15:42.
    Q_PAGAMENTI.AfterInsert = [this](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CODICE_COLLEGATO")).SetAsInteger(SCHEDA_PAGAMENTI);
        ds.FieldByName(QStringLiteral("TB_COLLEGATO")).SetAsString(TABELLA_PAGAMENTI);
        const QDateTime adesso = QDateTime::currentDateTime();
        ds.FieldByName(QStringLiteral("DATA_PAGAMENTO"))
            .SetAsDateTime(QDateTime(
                adesso.date(), QTime(adesso.time().hour(), adesso.time().minute(), adesso.time().second())));
    };
}

void RegistroPagamenti::APRI()
{
    // Closed first so the new SQL and parameter take effect on reopening; a change of
    // SCHEDA_PAGAMENTI shows only after the next APRI.
    Q_PAGAMENTI.Close();
    Q_PAGAMENTI.SQL = {QStringLiteral("SELECT * FROM TB_SCHEDARIO_PAGAMENTO"),
                       QStringLiteral("WHERE CODICE_COLLEGATO = :C ORDER BY DATA_PAGAMENTO")};
    Q_PAGAMENTI.SetParam(QStringLiteral("C"), SCHEDA_PAGAMENTI);
    Q_PAGAMENTI.Open();
}

void RegistroPagamenti::NUOVA()
{
    if (!Q_PAGAMENTI.Active())
        APRI();
    // An unsaved edit or new row is discarded before appending, so at most one row is pending.
    if (IN_MODIFICA())
        Q_PAGAMENTI.Cancel();
    Q_PAGAMENTI.Append();
}

bool RegistroPagamenti::IN_MODIFICA() const
{
    return Q_PAGAMENTI.State() == db::DataSetState::Edit || Q_PAGAMENTI.State() == db::DataSetState::Insert;
}

ValoriPagamento RegistroPagamenti::valori()
{
    ValoriPagamento v;
    // With no row to read, the defaults come back: amount 0, a null date, empty strings and term
    // 0. A row being inserted or edited is read even when the stored set is empty.
    if (!IN_MODIFICA() && (!Q_PAGAMENTI.Active() || Q_PAGAMENTI.IsEmpty()))
        return v;
    v.IMPORTO = Q_PAGAMENTI.FieldByName(QStringLiteral("IMPORTO")).AsFloat();
    v.DATA_PAGAMENTO = Q_PAGAMENTI.FieldByName(QStringLiteral("DATA_PAGAMENTO")).AsDateTime();
    v.IBAN = Q_PAGAMENTI.FieldByName(QStringLiteral("IBAN")).AsString();
    v.COD_PAGAMENTO = Q_PAGAMENTI.FieldByName(QStringLiteral("COD_PAGAMENTO")).AsInteger();
    v.N_ASSEGNO = Q_PAGAMENTI.FieldByName(QStringLiteral("N_ASSEGNO")).AsString();
    return v;
}

void RegistroPagamenti::SALVA(const ValoriPagamento &v)
{
    // A stored row is switched to edit; with no rows, nothing is written or posted.
    if (!IN_MODIFICA()) {
        if (Q_PAGAMENTI.IsEmpty())
            return;
        Q_PAGAMENTI.Edit();
    }
    // A new payment takes every value; a stored one those that differ from what it holds.
    const bool nuova = Q_PAGAMENTI.State() == db::DataSetState::Insert;
    // Read after Edit, so ora holds the row's current values. Changing only the IBAN of a stored
    // payment writes IBAN alone.
    const ValoriPagamento ora = valori();
    const auto scrivi = [&](const char *nome, bool diverso, const QVariant &valore) {
        if (nuova || diverso)
            Q_PAGAMENTI.FieldByName(QLatin1String(nome)).SetValue(valore);
    };
    scrivi("IMPORTO", v.IMPORTO != ora.IMPORTO, v.IMPORTO);
    scrivi("DATA_PAGAMENTO", v.DATA_PAGAMENTO != ora.DATA_PAGAMENTO, v.DATA_PAGAMENTO);
    scrivi("IBAN", v.IBAN != ora.IBAN, v.IBAN);
    // Term 0 is written as a null.
    scrivi("COD_PAGAMENTO", v.COD_PAGAMENTO != ora.COD_PAGAMENTO,
           v.COD_PAGAMENTO != 0 ? QVariant(v.COD_PAGAMENTO) : QVariant());
    scrivi("N_ASSEGNO", v.N_ASSEGNO != ora.N_ASSEGNO, v.N_ASSEGNO);
    Q_PAGAMENTI.Post();
}

void RegistroPagamenti::ELIMINA()
{
    // An unposted new row is only dropped; nothing stored is deleted.
    if (Q_PAGAMENTI.State() == db::DataSetState::Insert) {
        Q_PAGAMENTI.Cancel();
        return;
    }
    // A pending edit of a stored row is cancelled first, so the row is deleted as stored.
    ANNULLA();
    if (!Q_PAGAMENTI.IsEmpty())
        Q_PAGAMENTI.Delete();
}

void RegistroPagamenti::ANNULLA()
{
    if (IN_MODIFICA())
        Q_PAGAMENTI.Cancel();
}

} // namespace contabilita

#pragma once
// Reading the current row of a data set for the loaders: a missing column or a null value reads
// as 0, empty or False, so a loader never fails on a row it can read.

#include "core/data/temporary_query.h"
#include "platform/db/dataset.h"

#include <QDateTime>

class RigaLetta
{
  public:
    explicit RigaLetta(db::DataSet &dataSet) : m_ds(dataSet) {}

    QString testo(const QString &campo) const { return leggi(campo, &db::Field::AsString, QString()); }
    QString testoPulito(const QString &campo) const { return testo(campo).trimmed(); }
    int intero(const QString &campo) const { return leggi(campo, &db::Field::AsInteger, 0); }
    double decimale(const QString &campo) const { return leggi(campo, &db::Field::AsFloat, 0.0); }
    bool booleano(const QString &campo) const { return leggi(campo, &db::Field::AsBoolean, false); }
    QDateTime data(const QString &campo) const { return leggi(campo, &db::Field::AsDateTime, QDateTime()); }

  private:
    template <class T> T leggi(const QString &campo, T (db::Field::*lettura)() const, T vuoto) const
    {
        const int i = m_ds.FieldIndex(campo);
        if (i < 0)
            return vuoto;
        return (m_ds.Fields(i).*lettura)();
    }

    db::DataSet &m_ds;
};

// " [U_COMUNE_02].<routine> <code> :<description>" in the ".adm" log, for the user admin only.
void tracciaCaricamento(const QString &routine, int codice, const QString &descrizione);

// Q_SELEZIONE of the row of tabella whose CODICE is codice.
inline bool selezionaPerCodice(db::Query &query, const QString &tabella, int codice)
{
    return Q_SELEZIONE_CON_VALORI(query, tabella, QStringLiteral("CODICE=:CODICE"),
                                  {{QStringLiteral("CODICE"), codice}});
}

// Reads the row of tabella whose CODICE is codice on a temporary query and hands it to copia;
// false when there is no row or the query fails (Q_SELEZIONE logs it).
template <class Copia> bool leggiRigaPerCodice(const QString &tabella, int codice, Copia copia)
{
    QueryTempo q;
    if (!selezionaPerCodice(*q, tabella, codice))
        return false;
    const RigaLetta riga(*q);
    copia(riga);
    return true;
}

#pragma once
// A temporary query (CREA_QUERY_TEMPO) freed with LIBERA_QUERY_TEMPO when it goes out of scope.

#include "core/data/archive.h"
#include "core/data/sql_query.h"

class QueryTempo
{
  public:
    explicit QueryTempo(const QString &database = ARCHIVIO_DATI, bool live = false)
        : m_query(CREA_QUERY_TEMPO(database, live))
    {
    }
    ~QueryTempo() { LIBERA_QUERY_TEMPO(m_query); }
    QueryTempo(const QueryTempo &) = delete;
    QueryTempo &operator=(const QueryTempo &) = delete;

    db::Query *operator->() const { return m_query; }
    db::Query &operator*() const { return *m_query; }

  private:
    db::Query *m_query;
};

// Q_SELEZIONE with values bound to the :NAME placeholders of the condition.
inline bool Q_SELEZIONE_CON_VALORI(db::Query &query, const QString &tabella, const QString &condizione,
                                   const QVariantMap &valori)
{
    query.ClearParams();
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        query.SetParam(it.key(), it.value());
    return Q_SELEZIONE(query, tabella, condizione);
}

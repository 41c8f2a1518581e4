#pragma once
// The VAT codes of TB_IVA read once for a computation: a code found by its number, code 0 (or
// none) as the first row in code order, a code that does not exist as an empty record.

#include "core/records/records.h"
#include "platform/db/database.h"

#include <QHash>

namespace documenti
{

class CodiciIva
{
  public:
    explicit CodiciIva(db::Database &db);
    const RECORD_IVA &codice(int codice) const;
    // One code read on its own.
    static RECORD_IVA leggi(db::Database &db, int codice);

  private:
    QHash<int, RECORD_IVA> m_codici;
    RECORD_IVA m_primo;
    RECORD_IVA m_vuoto;
};

} // namespace documenti

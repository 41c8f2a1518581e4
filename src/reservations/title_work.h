#pragma once
// The unit of work of the engine on one title: a transaction (joining the caller's when one is
// open) that holds the lock of the title before it reads the title's reservations, so that two
// workstations never serve the same copy. SQLite: the write lock of the archive, which every
// transaction takes when it begins; MariaDB: a locking read of the title's TB_ARTICOLO row, in a
// transaction whose locking reads take no gap locks (db::TransactionMode::RowLocked).

#include "core/records/reservation_rows.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class LavoroTitolo
{
  public:
    // libro 0: a transaction without a title lock.
    LavoroTitolo(db::Database &db, int libro);
    // Takes the lock of a further row (a supplier's account for today's delivery note).
    void bloccaAnagrafica(int codice);
    void commit() { m_tx.commit(); }
    // True when this unit opened the transaction (false when it joined the caller's).
    bool propria() const { return m_propria; }

  private:
    db::Database &m_db;
    bool m_propria;
    db::Transaction m_tx;
};

// Runs unit(LavoroTitolo &) in a unit of work on the title, and again from scratch when the
// server rolled it back to break a deadlock with another workstation.
template <typename Unit> auto suTitolo(db::Database &db, int libro, Unit &&unit)
{
    return db::retryOnDeadlock(db, [&] {
        LavoroTitolo lavoro(db, libro);
        return unit(lavoro);
    });
}

// Runs a statement on many rows, each named by its values of `colonne` (chiavi holds them row after
// row): "%1" in sql becomes "(<column> = ? AND ...) OR ..." for a hundred rows a statement, bound
// after `prima`. Returns the rows changed.
int PER_RIGHE(db::Database &db, const QString &sql, const QStringList &colonne, const QVariantList &chiavi,
              const QVariantList &prima = {});

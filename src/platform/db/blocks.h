#pragma once
// Long runs over many items split into short transactions.

#include "platform/db/database.h"

#include <algorithm>
#include <utility>

namespace db
{

// Runs work(i) for i from 0 to count - 1 in blocks of perBlock items, each block one transaction
// (which the engine's own units join) run again whole when the server rolls it back in a
// deadlock: one commit a block instead of one or more an item, and no other workstation locked
// out for the whole run. work(i) must give the same result when its block runs again.
template <typename Work>
void inBlocks(Database &db, int count, int perBlock, TransactionMode mode, Work &&work)
{
    for (int start = 0; start < count; start += perBlock) {
        const int end = std::min(count, start + perBlock);
        retryOnDeadlock(db, [&] {
            Transaction tr(db, mode);
            for (int i = start; i < end; ++i)
                work(i);
            tr.commit();
        });
    }
}

// The same with work(start, end) run once for each block of items [start, end), and
// committed(start, end) after each block's commit, outside the transaction (the progress shown).
template <typename Work, typename Committed>
void inBlockRanges(Database &db, int count, int perBlock, TransactionMode mode, Work &&work,
                   Committed &&committed)
{
    for (int start = 0; start < count; start += perBlock) {
        const int end = std::min(count, start + perBlock);
        retryOnDeadlock(db, [&] {
            Transaction tr(db, mode);
            work(start, end);
            tr.commit();
        });
        committed(start, end);
    }
}

template <typename Work>
void inBlockRanges(Database &db, int count, int perBlock, TransactionMode mode, Work &&work)
{
    inBlockRanges(db, count, perBlock, mode, std::forward<Work>(work), [](int, int) {});
}

} // namespace db

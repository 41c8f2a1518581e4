#pragma once
// The payment invariants of account cards, checked on the archive as stored: the card, its due
// dates and the cash book tell one story. Each violation is one line naming the card and what is
// wrong; an empty list means the archive holds them all. Run it after every step of a
// payment road (any number of processes may have written the archive).
//
//   EXPECT_EQ(invariantiPagamenti(db), QStringList());            // every card
//   EXPECT_EQ(invariantiPagamenti(db, {scheda}), QStringList());  // one card
//
// What is checked, for each card (its due dates are the rows with COD_DOCUMENTO the card and
// TB_COLLEGATO "TB_SCHEDARIO" or Null; its live entries those with COD_SCHEDARIO the card):
//  - a live entry is named by at most one due date (and may be named by the card too: the single
//    due date's whole payment, or the card's pointer to its last instalment's entry);
//  - an unpaid due date names no live entry; an unpaid card names a live entry only when one of
//    its due dates names it too;
//  - never a whole-card entry (the card's own, source "TB_SCHEDARIO") beside an entry named by a
//    due date of the same card;
//  - in the single-due-date installations (code given, or the archive's), a card with exactly one
//    due date, not presented: the two ticks are equal and, where an entry is named, both name the
//    same one (but for due dates deleted by hand down to one, paid by the entry the card names:
//    the card's tick may still be off);
//  - a pointer to an entry of another card, or to none, is not a live payment (not counted);
//  - no paid due date without money: a paid due date names a live entry of its card, or its card
//    names a live whole entry (source "TB_SCHEDARIO"; in the single-due-date installations, with
//    at most one due date, any entry the card names), which carries every due date of the card
//    (all paid while it lives); in the single-due-date installations a card paid as one payment
//    with its due date names a live entry where its tick registers one. Left aside: a road that
//    registers nothing in the installation, a due date a customer's bank-receipt term writes paid
//    (installations 1016 and 1101), and the
//    cards of `detti`, whose state without money was said to the user when it arose (a cancelled
//    cash-book window or its "&Elimina", the statement's delete, an archive written before).

#include "platform/db/database.h"

#include <QList>
#include <QStringList>

namespace test
{

// schede empty: every card of the archive. installazione 0: the running installation's code.
QStringList invariantiPagamenti(db::Database &db, const QList<int> &schede = {}, int installazione = 0,
                                const QList<int> &detti = {});

// The card's state in one line (ticks, pointers, entries), for a failing test's message.
QString descriviPagamenti(db::Database &db, int scheda);

} // namespace test

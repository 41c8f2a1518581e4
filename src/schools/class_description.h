#pragma once
// One line naming a school and a class: "<school>, <town> (<province>) Classe : <n> sez. <s>,
// <course>", each optional part only when present. Both routines run on the caller's query,
// which they close and reuse, and leave it open on the row described.

#include <QString>

namespace db
{
class Query;
}

// The class of that code; false, with an empty text, when the class (with its school and
// course rows) is not found.
bool DESCRIVI_CLASSE(db::Query &query, int classe, QString &testo);

// The class a pupil books on: the list of the highest list reference, or, when all the pupil's
// reservations are outside a list, the class they were taken for. False, with an empty text,
// when none is found.
bool DESCRIVI_CLASSE_ALUNNO(db::Query &query, int alunno, QString &testo);

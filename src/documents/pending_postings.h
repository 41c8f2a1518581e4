#pragma once
// Documents stored whose posting has not run yet. The save of a document that is posted after
// its commit marks it in the save's own transaction; the posting clears the mark in its
// transaction. A mark left by a program that ended in between is found at the next start, or
// when the document is opened, and its posting completed: the completion leaves, in its own
// transaction, a mark "completed, not yet told", cleared only once the user has been told, so a
// start that ends before its message leaves the telling to the next one.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

// This program among those telling their users: this computer and process.
QString questoProgramma();
// A program of this computer that has ended (one of another computer cannot be known: that
// computer's next start takes its work).
bool programmaFinito(const QString &programma);

// True for the types the document editor's save posts after its commit.
bool postatoDopoIlSalvataggio(int tipo);

// Marks the document as awaiting its posting (inside the caller's transaction).
void segnaDaContabilizzare(db::Database &db, int documento);
// Clears the document's mark; true when it had one.
bool togliSegnoDaContabilizzare(db::Database &db, int documento);
// True when the document awaits its posting.
bool daContabilizzare(db::Database &db, int documento);

struct DocumentoDaContabilizzare {
    int codice = 0;
    int tipo = 0;
    int anagrafica = 0;
    QString descrizioneTipo;
    QString numero;
    QDate data;
};
// Marks the document's posting as completed at a start, the user not yet told (inside the
// posting's transaction).
void segnaCompletato(db::Database &db, int documento);
// Takes, in one transaction, the documents completed and not yet told (and those a program on
// this computer was telling when it ended) for this program to tell, each taken by one program
// only; in code order, each once.
QList<DocumentoDaContabilizzare> prendiCompletatiDaAvvisare(db::Database &db);
// Clears the marks of the documents this program has told (one transaction).
void togliCompletatiAvvisati(db::Database &db);

// The documents awaiting their posting, in code order; with anagrafica, only that party's, and
// with tranne, all but that one.
QList<DocumentoDaContabilizzare> documentiDaContabilizzare(db::Database &db, int anagrafica = 0,
                                                           int tranne = 0);
// Clears the marks of documents no longer stored (one transaction).
void togliSegniSenzaDocumento(db::Database &db);

} // namespace documenti

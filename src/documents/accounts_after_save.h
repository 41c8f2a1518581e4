#pragma once
// What a document's save asks of the accounts once it has committed, and what they answer: the
// accounts subsystem posts the document as stored (its card with the term's costs in the figures,
// the due dates), registers a new paid document's payment in the cash book and opens a supplier
// invoice's accounting card. The saving code reaches them through DOPO_SALVATAGGIO_CONTABILE, the
// service SERVIZI().dopoSalvataggio the accounts install; the documents layer writes no accounts
// table itself.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace documenti
{

struct Documento;

struct RichiestaContabile {
    bool nuovo = false;       // the document was new when the save began: its card is created
    bool contabilizza = true; // the save's type is posted (a card is created or recomputed)
    QString tipoAnagrafica;   // the party's kind, "C" or "F"
    // A new paid document registers its payment: the cash-book window, where the program has one.
    bool primaNota = false;
    // A supplier's invoice or credit note opens its accounting card, modal.
    bool schedaFornitore = false;
    // The date the invoice was received, written on the card it creates (a customer's deferred
    // invoice); invalid: none.
    QDate ricevimento;
    // The save marked the posting (and a billed delivery note's invoice) as awaiting it.
    bool segnata = false;
};

struct EsitoContabile {
    int scheda = 0;     // the card posted, 0 when the type is not posted
    QStringList avvisi; // a step that failed or was refused, in Italian; the document stays saved
    // The posting found the document deleted by another workstation after its save: nothing was
    // posted (the caller tells the user).
    bool cancellato = false;
};

// What the accounts install as SERVIZI().dopoSalvataggio.
using DopoSalvataggio =
    std::function<EsitoContabile(const Documento &salvato, const RichiestaContabile &richiesta)>;

// The accounts' part of a save, on the document as stored; std::bad_function_call when they have
// installed none.
EsitoContabile DOPO_SALVATAGGIO_CONTABILE(const Documento &salvato, const RichiestaContabile &richiesta);

// A step after a document's save, a write of its own: run, and when it fails told in avvisi
// ("Il documento n. <numero> è stato salvato, ma <passo> non è riuscita: <causa>. Non ripetere il
// salvataggio: <consiglio>", consiglio: what completes the step) and written to the log, while
// the document stays saved. True when it ran.
bool ESEGUI_PASSO(QStringList &avvisi, const QString &numero, const QString &passo, const QString &consiglio,
                  const std::function<void()> &lavoro);
// What completes a posting that failed after the save: the mark the save left (the next start
// or the document's opening), else the user's new save of the stored document.
QString CONSIGLIO_CONTABILIZZAZIONE(bool segnata);

} // namespace documenti

#pragma once
// The services a lower layer asks of a higher one: printing, posting, the e-invoice, the preview
// of a print-out, the windows and devices of the desktop, the clock. Each subsystem's register.cpp
// installs its part at start, and installaInterfacciaGrafica the desktop's; the program then
// checks that none is missing (SERVIZI_MANCANTI). A caller reaches them through SERVIZI(); tests
// put their own in place for a while. A form that opens a window of its own subsystem calls it
// directly, not through here.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

class QIcon;
class QWidget;
class ServiziPrenotazioni;
class UscitaEtichette;
struct RECORD_DATA_GMA;
struct SCH_ANAGRAFICA;
namespace report
{
class Report;
}

// A service whose call takes types of the layer that asks for it (a document, a cash-book
// request), which core does not know. That layer declares the function type beside its types
// and installs and calls the service only as that type; core keeps the function and knows
// whether one is installed.
class ServizioDiStrato
{
  public:
    ServizioDiStrato() = default;
    ServizioDiStrato(std::nullptr_t) {}
    template <class Firma>
    ServizioDiStrato(std::function<Firma> funzione)
        : m_funzione(funzione ? std::make_shared<const std::function<Firma>>(std::move(funzione)) : nullptr),
          m_tipo(&typeid(std::function<Firma>))
    {
    }

    explicit operator bool() const { return m_funzione != nullptr; }

    // The function installed (a std::function), empty when none is; installed as another type
    // it is a fault of the program (std::logic_error), never a service silently missing.
    template <class Funzione> Funzione come() const
    {
        if (!m_funzione)
            return {};
        if (*m_tipo != typeid(Funzione))
            throw std::logic_error("servizio installato con un'altra firma");
        return *static_cast<const Funzione *>(m_funzione.get());
    }

  private:
    std::shared_ptr<const void> m_funzione;
    const std::type_info *m_tipo = nullptr;
};

// The cost of a password hash (argon2id): passes over its memory, and the memory in bytes.
struct CostoHashPassword {
    unsigned long long passaggi;
    std::size_t memoria;
};

struct Servizi {
    // --- printing (output) ---
    // A stored document through the print dispatcher: document code, copies (the document type
    // decides), printer index (-1 the report's default), mode ("S" prints at once, anything else
    // previews). True when the dispatcher ran.
    std::function<bool(int codice, int copie, int stampante, const QString &modo)> stampaDocumento;
    // A supplier order as its list of titles, on screen or to the printer.
    std::function<void(int codice, bool anteprima)> stampaOrdineFornitore;
    // Where a print-out goes: its preview window, modal (stampa false), or its printer (true).
    // False when it was not printed.
    std::function<bool(report::Report &report, bool stampa)> stampaReport;

    // --- posting and due dates (accounts) ---
    // What follows a document's save on the accounts side: the posting of the document as
    // stored, once, with its due dates; the payment of a new paid document in the cash book; a
    // supplier invoice's accounting card. Its type: DopoSalvataggio, beside the document
    // (documents/accounts_after_save.h).
    ServizioDiStrato dopoSalvataggio;
    // Posts a document into its account card as a new document (the card created once).
    std::function<void(int documento, int tipo)> contabilizzaComeNuovo;
    // Completes the posting of a document whose save's posting did not run, telling the user.
    std::function<void(int documento)> completaContabilizzazione;
    // Gives a public body's document its e-invoice row; the row's code, 0 none.
    std::function<int(int documento)> preparaFatturaPA;

    // --- windows of the accounts and output subsystems ---
    // The cash-book window on a registration the accounts ask for, where the user checks and
    // saves it, modal; the entry afterwards (0 when deleted or not saved). Its type:
    // ConfermaPrimaNota, beside the request (accounts/cash_book.h).
    ServizioDiStrato confermaPrimaNota;
    // The margin analysis of a document.
    std::function<void(QWidget *padre, int documento)> mostraAnalisiMargini;
    // The e-invoice window of a document.
    std::function<void(QWidget *padre, int documento)> esportaFatturaElettronica;
    // The files linked to a document (card 0: the document's own) of an account.
    std::function<void(QWidget *padre, int documento, int scheda, const SCH_ANAGRAFICA &anagrafica)>
        mostraAllegati;
    // The e-invoice a document arrived with, in the receipts' backup: its file and day.
    std::function<bool(int documento, QString &nomeFile, RECORD_DATA_GMA &data)> cercaFileArrivo;

    // --- masterdata and reservations, for the company and maintenance tools of core ---
    // A bank chosen by the user; 0 none.
    std::function<int()> scegliBanca;
    // Recomputes ANNULLATO of every customer; the text is the progress to show.
    std::function<void(const std::function<void(const QString &)> &avanzamento)> ricalcolaAnnullatoClienti;
    // Reconciles the supplier orders of every article.
    std::function<void(const std::function<void(const QString &)> &avanzamento)> riallineaOrdiniFornitore;

    // The reservation engine, for the logic below it (core/records/reservation_services.h).
    std::shared_ptr<ServiziPrenotazioni> prenotazioni;

    // --- the desktop, for the logic of core (installed by installaInterfacciaGrafica) ---
    // Shows a statement before it runs (the query-test switch of the settings), modal.
    std::function<void(const QString &nomeComponente, const QStringList &righe, QWidget *owner)> mostraQuery;
    // The label printer made ready (the queue chosen in the settings, else the default one); null
    // after telling the user when it cannot be.
    std::function<std::unique_ptr<UscitaEtichette>()> stampanteEtichette;
    // The names of the system's printers, in the order the printer settings count them.
    std::function<QStringList()> stampantiDisponibili;
    // The pictures of the data modules' image lists.
    std::function<QList<QIcon>()> figureModuloDati;
    // Opens a letter just written with the desktop's word processor.
    std::function<void(const QString &file)> apriLettera;
    // Ends the program (the updater is about to replace it).
    std::function<void()> terminaProgramma;

    // --- the clock of the whole program: today's reservations, the log lines ---
    std::function<QDateTime()> adesso = [] { return QDateTime::currentDateTime(); };

    // --- the cost of each new password hash: libsodium's interactive one (2 passes over 64 MiB),
    // which the program never changes; tests make the hashes of their users cheap. A check reads
    // the cost from the stored hash. ---
    CostoHashPassword costoHashPassword{2, std::size_t(64) << 20};
};

// The installed services.
Servizi &SERVIZI();

// The names of the services not installed, in declaration order; empty when all are.
QStringList SERVIZI_MANCANTI(const Servizi &servizi = SERVIZI());

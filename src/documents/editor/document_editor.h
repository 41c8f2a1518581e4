#pragma once
// The document being written in the editor: its header (one TB_DOCUMENTI row), its lines in
// memory (the 23 columns of the line grid), the current line that carries an article into the
// grid, pricing, totals, numbering, the work file and the save of header and lines in one
// transaction. The editor's window shows this object and passes the user's input to it.

#include "core/data/commit_in_doubt.h"
#include "documents/editor/earlier_documents.h"
#include "documents/editor/line_notes.h"
#include "documents/editor/lots.h"
#include "documents/editor/pricing.h"
#include "documents/editor/work_file.h"

#include "documents/document_store.h"
#include "documents/figures.h"
#include "documents/vat_codes.h"
#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace documenti
{

// One line of the grid; the comments give the grid's column numbers.
struct RigaGriglia {
    int articolo = 0;                        // 0: article code (99999 free line)
    QString pezzo;                           // 1: unit of sale
    double quantita = 0;                     // 2
    QString descrizione;                     // 3
    double prezzo = 0;                       // 4: unit price, full precision
    double sc1 = 0;                          // 5
    double sc2 = 0;                          // 6
    double sc3 = 0;                          // 7
    double aliquota = 0;                     // 8: VAT rate %
    double importo = 0;                      // 9: row amount
    QString colonna10 = QStringLiteral("0"); // 10
    int codiceIva = 0;                       // 11
    bool ivaInclusa = false;                 // 12: "S" / "N"
    QDate dataConsegna;                      // 13
    QString codBarre;                        // 14
    QString omaggio;                         // 15: "O" gift; "0" left out of the surcharge
    QString colonna16;                       // 16
    int provenienza = 0;                     // 17: COD_DOCUMENTO_PROV
    int stato = 0;                           // 21: STATO
    QString lotto;                           // 22
    int codMoneta = 0;                       // carried with the line
    bool ivaInclusaA = false;
    int ordine2 = 0; // ORDINE_2 of the stored line it shows; 0 for a new line

    bool operator==(const RigaGriglia &) const = default;
};

// The line being carried into the grid (RIGA_CORRENTE).
struct RigaCorrente {
    double QTA = 1;
    double PREZZO = 0;
    double IVA = 0;
    bool IVAINCLUSA = false;
    bool IVAINCLUSAA = false;
    int CODICE_IVA = 0;
    double SC1 = 0, SC2 = 0, SC3 = 0;
    int COD_MONETA = 0;
    QDate DATA_CONSEGNA;
    QString DESCRIZIONE;
    QString PEZZO;
    bool OMAGGIO = false;
    QString CODBAR;
    QString LOTTO;
    int COD_DOCUMENTO_PROV = 0;
    int STATO = 0;
};

// The editor's own copy of the account, taken when it is created.
struct AnagraficaEditor {
    int CODICE = 0;
    QString COD_TIPO;
    QString COD_INTERNO;
    QString RAGSOC;
    QString RAGSOC2;
    QString COGNOME;
    QString NOME;
    QString FISC_PROV;
    int LISTINO_DEFAULT = 0;
    int CONDIZ_PAGA = 0;
    int COD_AGENTE = 0;
    int COD_SUBCATCLI = 0;
    double PERC_RIVALSA = 0;
    bool trovata = false;

    bool cliente() const { return COD_TIPO == QLatin1String("C"); }
    bool fornitore() const { return COD_TIPO == QLatin1String("F"); }
    // RAGSOC, or COGNOME + " " + NOME when it is empty.
    QString nome() const;
};
AnagraficaEditor leggiAnagraficaEditor(db::Database &db, int codice);

// What the totals show: the quantities and the gross as the grid sums them, the taxable, VAT and
// total as the document's figures hold them (the card's before a carried rounding).
struct TotaliVideo {
    double quantita = 0;
    double lordo = 0;
    double imponibile = 0;
    double iva = 0;
    double rivalsa = 0;
    double totale = 0;
    bool mancaIva = false; // "Manca il codice IVA !"
    QString avvisoReso;    // the return check's warning
};

// An order line the recall window marked for the save: its new state and remaining quantity.
struct SegnoOrdine {
    int documento = 0;
    int ordine2 = 0; // 0: every line of the document
    int stato = -1;  // -1: left as it is
    double rimasta = 0;
    bool aggiornaRimasta = false;
    int statoStampa = -1; // the header's STATO_STAMPA; -1: left as it is
    // Installation 1014: the customers' order lines of this article that the carried quantity
    // covers go back to waiting (RILASCIA_ORDINI_CLIENTI) at the save.
    bool rilasciaClienti = false;
    int articolo = 0;
    double caricata = 0;
    QDate dataOrdine;
};

// Installation 1014, a supplier order carried and closed: the customers' order lines (type 10,
// customers) of the article in state 11 dated on or before the order, oldest first, while their
// running quantity stays within the carried one, go back to state 0 unless that customer has a
// document of type 1, 3, 6 or 7 with the article dated after the order. A failing statement is
// logged and skipped. Returns the lines released.
int RILASCIA_ORDINI_CLIENTI(db::Database &db, int articolo, double caricata, const QDate &dataOrdine);

// The outcome of a save.
struct EsitoSalvataggio {
    bool salvato = false;
    bool nuovo = false;                // the document was new when the save began
    QString messaggio;                 // shown in a message box (refusal, fallback number)
    QString stato;                     // shown in the status line (number changed at the save)
    std::optional<db::DbError> errore; // the archive's failure behind messaggio
    // A save left in doubt settled: what it found (none: nothing to settle, or not known yet).
    std::optional<Accertato> accertato;
};

class EditorDocumento
{
  public:
    // Creation: reads and copies the account; the work file gets its own code.
    EditorDocumento(db::Database &db, int anagrafica);
    ~EditorDocumento();

    // Set by the caller before APRI_DOCUMENTO: an existing document, its type, the ledger's code
    // ("R": a return).
    void impostaEsistente(bool esistente) { m_esistente = esistente; }
    void impostaTipo(int tipo) { m_tipo = tipo; }
    void impostaCodSint(const QString &codSint) { m_codSint = codSint; }
    bool esistente() const { return m_esistente; }
    int tipo() const { return m_tipo; }
    const QString &codSint() const { return m_codSint; }

    // Opens the document (0: a new one, numbered by the proposal); false when an existing one
    // is not found.
    bool APRI_DOCUMENTO(int codice);
    // Loads the stored lines, each on its own row as stored; false when there are none.
    bool CARICA_RIGHE_DOCUMENTO(int codice);
    // The work file of a new document: present (the form asks), reload, discard.
    bool fileLavoroPresente() const;
    void scartaFileLavoro();
    void RICARICA_DA_FILE_LAVORO();

    // Adds a row for the article (99999: a free line) in mode 0 to 3; false when no row was added
    // (missing VAT code: messaggio tells). The article is read unless given.
    bool AGGIUNGI_RIGA(int articolo, int modo, const ArticoloEditor *letto = nullptr);
    // Picking an article from the search list (gift: flagOmaggio set first): merged, or a
    // work-file record appended and the row added in mode 0, then each component of its kit in
    // mode 1 at price 0 (not in installations 1005 and 1060). False when no row was added.
    bool scegliArticolo(int articolo);
    // Adds the quantity to the first row of the article when the installation merges repeated
    // articles; true when it did.
    bool SOMMA_RIGA_ESISTENTE(int articolo, double quantita);
    // Drops the last row (the one just added).
    void scartaUltimaRiga();
    // Deletes a row; never the only one.
    bool eliminaRiga(int r);
    // A new free line at the end.
    void nuovaRigaLibera();
    // A cell typed in the grid: the row's VAT code for a free line, its amount and the totals.
    void cellaModificata(int r, int colonna);
    // Confirms the detail panel's values on a row.
    void CONFERMA_RIGA(int r, double quantita, double sc1, double sc2, double sc3, double prezzo,
                       const QString &descrizione);
    // Writes the chosen VAT code and rate on a row.
    void impostaIvaRiga(int r, int codiceIva, double aliquota);
    // Ticks or unticks "Rivalsa .".
    void impostaRivalsa(bool attiva);
    // Ticks or unticks "Sconti sul prezzo finito .": every row's amount and the totals again.
    void impostaScontiSulPrezzoFinito(bool attivo);
    // The rows as given, each with its amount, and the totals.
    void impostaRighe(const QList<RigaGriglia> &righe);
    // A row changed in one of its cells (the grid's column number), then handled as a typed cell.
    void modificaRiga(int r, const RigaGriglia &riga, int colonna);
    // The delivery date of a row (no amount depends on it).
    void impostaDataConsegna(int r, const QDate &data);
    // The source document of a row (no amount depends on it).
    void impostaProvenienzaRiga(int r, int provenienza);
    // The line the next AGGIUNGI_RIGA or SOMMA_RIGA_ESISTENTE carries, and the source document the
    // work file records for the rows.
    void impostaRigaCorrente(const RigaCorrente &riga) { m_rigaCorrente = riga; }
    void impostaProvenienza(int provenienza) { m_provenienza = provenienza; }
    // The first discount new rows take at least ("0,00" form).
    void impostaScontoMinimo(const QString &sconto) { m_scontoMinimo = sconto; }
    // The window's captions of the header fields by column: the question of a save that met
    // another workstation's change names the fields by them.
    void impostaEtichette(const QHash<QString, QString> &etichette) { m_etichette = etichette; }
    // The next article picked is a gift ("O").
    void impostaFlagOmaggio(bool omaggio) { m_flagOmaggio = omaggio; }

    double CALCOLA_IMPORTO_RIGA_GRIGLIA(const RigaGriglia &riga, double &netto, double &iva) const;
    // The totals; rewrites the work file (on every refresh); runs the return check for the row
    // just changed.
    TotaliVideo CALCOLA_TOTALI_VIDEO(int articolo, double quantita);
    // The document as the grid and the header stand now, with the collection charges its save
    // would store: the value the totals are the figures of.
    Documento documentoInModifica();

    // The proposal of the number (new documents).
    void proponiNumero();
    // Leaving "RESA" with "&Auto" ticked (some installations): the number recomputed.
    void resaCambiata();
    // Saves header and lines in one transaction. autoNumero: "&Auto" ticked. Refused by another
    // workstation's change, it writes nothing and leaves the editor on the document as stored with
    // its user's changes re-applied (riapplicaSuArchivio).
    EsitoSalvataggio salva(bool autoNumero);
    // After a save whose posting found the document deleted by another workstation: the editor
    // keeps what was typed, to be stored again, as after a save refused for a deletion; returns the
    // message for the user.
    QString cancellatoAltrove() { return riapplicaSuArchivio(m_testata); }
    // Cancel: a supplier order releases every held order line; the work file stays.
    void annulla();

    // Lines chosen in the order recall: each at its quantity and price, from its order, VAT of
    // its article; false when none was added.
    bool caricaRigheRichiamate(const QList<std::tuple<int, double, double, int>> &righe);
    // The order lines the recall window marked; written by the save.
    void aggiungiSegni(const QList<SegnoOrdine> &segni) { m_segni += segni; }
    const QList<SegnoOrdine> &segni() const { return m_segni; }

    // The header being written. A change goes through modificaTestata: when the header changed,
    // the rows' amounts (prices with or without VAT) and the totals are computed again.
    const TestataDocumento &testata() const { return m_testata; }
    void modificaTestata(const std::function<void(TestataDocumento &)> &modifica);
    int codice() const { return m_codice; }
    // The document as the last save stored it: header, lines in ORDINE_2 order and their notes
    // (no document before a save).
    const Documento &salvato() const { return m_salvato; }
    const AnagraficaEditor &anagrafica() const { return m_anagrafica; }
    const QString &codiceFileLavoro() const { return m_fileLavoro.testo(); }
    // The note files of this editor's rows.
    const NoteRighe &note() const { return m_note; }

    // The grid's rows.
    const QList<RigaGriglia> &righe() const { return m_righe; }
    const RigaCorrente &rigaCorrente() const { return m_rigaCorrente; }
    const QString &scontoMinimo() const { return m_scontoMinimo; }
    bool flagOmaggio() const { return m_flagOmaggio; }
    bool scontiSulPrezzoFinito() const { return m_scontiSulPrezzoFinito; }
    bool rivalsa() const { return m_rivalsa; }
    // Source document of the line being added.
    int provenienza() const { return m_provenienza; }
    // The label under the grid ("Manca il codice IVA !").
    const QString &messaggio() const { return m_messaggio; }
    const QString &numeroProposto() const { return m_numeroProposto; }
    // Lots of installation 1012 filled when a customer line is priced (the lots window).
    void impostaRiempiLotti(std::function<void(int articolo)> riempi) { m_riempiLotti = std::move(riempi); }
    // What this document takes from each lot (read from TB_LOTTI at the opening; the save writes
    // it). Entries stay while the editor is open, a lot set back to 0 at 0.
    const QList<VoceLotto> &InsiemeLotti() const { return m_insiemeLotti; }
    void impostaInsiemeLotti(const QList<VoceLotto> &lotti) { m_insiemeLotti = lotti; }
    // The line the lots window was filled for; follows deletions, -1 once that line is gone.
    int rigaLotti() const { return m_rigaLotti; }
    void impostaRigaLotti(int r) { m_rigaLotti = r; }
    // The lots window's requested total into the line it was filled for, its amount and the
    // totals refreshed; false when that line was deleted meanwhile.
    bool quantitaDaLotti(double totale);
    // The rows of earlier documents "Inserisci selezione" took, one per source line (the last
    // taking); the save writes their source states.
    const QList<RigaPrecedente> &righePrecedentiPrese() const { return m_righePrecedentiPrese; }
    void prendiRigaPrecedente(const RigaPrecedente &presa);

    // The totals of the last refresh.
    const TotaliVideo &totali() const { return m_totali; }
    // The return check's warning of the last refresh, given once.
    QString prendiAvvisoReso() { return std::exchange(m_totali.avvisoReso, QString()); }
    // Picking from the search list: a work-file record with the article, quantity, the default
    // first discount and the description is appended before the line is added.
    void appendiRecordLista(int articolo, double quantita, const QString &descrizione);

    db::Database &db() const { return m_db; }
    // A save whose commit was left in doubt waits to be settled by the next one.
    bool salvataggioInDubbio() const { return m_inDubbio.has_value(); }
    // Settles a save left in doubt without saving (the window's close), as the next save would:
    // stored, the document as stored (e.salvato, its steps after the save still to run) with what
    // was typed since the message re-applied (e.accertato SalvatoConModifiche); not stored, the
    // document as typed, for the save to store; not known yet, e.messaggio and still in doubt.
    EsitoSalvataggio accertaSalvataggioInDubbio();
    // Gives up a save whose outcome is not known (the window closed again): nothing settled.
    void dimenticaInDubbio() { m_inDubbio.reset(); }
    // The number the save left in doubt sent (empty: none).
    QString numeroInDubbio() const { return m_inDubbio ? m_inDubbio->numero : QString(); }

  private:
    db::Database &m_db;
    bool m_esistente = false;
    int m_tipo = 0;
    QString m_codSint;
    QList<RigaGriglia> m_righe;
    RigaCorrente m_rigaCorrente;
    QString m_scontoMinimo = QStringLiteral("0");
    bool m_flagOmaggio = false;
    bool m_scontiSulPrezzoFinito = false; // "Sconti sul prezzo finito ."
    bool m_rivalsa = false;               // "Rivalsa ."
    bool m_caricamento = false;           // stored lines being loaded
    int m_provenienza = 0;
    QString m_messaggio;
    QString m_numeroProposto;
    QHash<QString, QString> m_etichette;
    std::function<void(int articolo)> m_riempiLotti;
    QList<VoceLotto> m_insiemeLotti;
    int m_rigaLotti = -1;
    QList<RigaPrecedente> m_righePrecedentiPrese;
    TotaliVideo m_totali;
    AnagraficaEditor m_anagrafica;
    CodiceFileLavoro m_fileLavoro;
    NoteRighe m_note{m_fileLavoro.testo()};
    int m_codice = 0;
    TestataDocumento m_testata;
    // The stored header and lines as read (existing documents): the save writes what changed
    // since, only where the archive still holds them.
    std::optional<TestataDocumento> m_letta;
    QVector<RigaDocumento> m_righeLette;
    QVector<Documento> m_bollette; // a deferred invoice's delivery notes, which its figures bill
    // A deferred invoice's links as read (note, detail flag), in their order: a document deleted
    // elsewhere and saved again links again the notes still stored and not billed meanwhile.
    QVector<std::pair<int, int>> m_collegamenti;
    Documento m_salvato;
    QVector<RigaDocumento> m_righeSalvate; // the lines as the running save stored them
    QList<SegnoOrdine> m_segni;
    RIGA_FILE_LAVORO m_record; // the work-file writer's record
    QHash<int, int> m_posizioni;
    // What the totals read around the document, kept while it stays the same.
    std::optional<CodiciIva> m_codici;
    QHash<int, TermineIncasso> m_termini;
    std::optional<ContornoFigure> m_contorno;
    std::tuple<int, int, int> m_chiaveContorno;

    // A new document's save whose commit the server never confirmed: the code it used and what it
    // wrote. The next save (or the close's) settles it before anything is written.
    struct SalvataggioInDubbio {
        int codice = 0;
        QString numero;
        int tipo = 0;
        int anagrafica = 0;
        QDate data;
        // An update of a stored document: its header and lines as the save wrote them.
        std::optional<TestataDocumento> testataScritta;
        QVector<RigaDocumento> righeScritte;
        // The window as the save sent it: what was typed since is what differs from it now. The
        // lines as sent (positions as the save gave them, notes included), new rows of the grid
        // keyed by those positions until the save is settled (chiaviProvvisorie).
        TestataDocumento testataMostrata;
        QVector<RigaDocumento> righeInviate;
        QSet<int> chiaviProvvisorie;
        qsizetype segni = 0, precedenti = 0;
        bool inviato = false; // the above were kept
    };
    // The grid's rows as the save writes them, with their notes.
    QVector<RigaDocumento> righeComeInviate() const;
    // What was typed since the save left in doubt was sent.
    bool modificatoDopo(const SalvataggioInDubbio &d) const;
    // Stored: the document as stored with what was typed since re-applied on it.
    void riapplicaDopoDubbio(const SalvataggioInDubbio &d);
    // Not stored: the new rows' provisional positions dropped.
    void togliChiaviProvvisorie(const SalvataggioInDubbio &d);
    std::optional<SalvataggioInDubbio> m_inDubbio;
    bool m_codiceProprio = false; // the save runs again under the code of a commit left in doubt
    // Settles m_inDubbio; true when the save stops there with e (shown as stored, or not known yet).
    bool accertaInDubbio(EsitoSalvataggio &e);
    // The same for an update of a stored document.
    bool accertaAggiornamento(const SalvataggioInDubbio &d, EsitoSalvataggio &e);
    // The window after a save found stored: the document as the archive holds it.
    void mostraSalvato(int codice);
    // Found stored by the save left in doubt: what was typed since re-applied on the stored row
    // (still to be saved), or the stored row shown.
    void trovatoSalvato(const SalvataggioInDubbio &d, EsitoSalvataggio &e, bool nuovo);

    const TermineIncasso &termine(int pagamento);
    // The charges the save stores in the header (the terms as read for the screen).
    double speseIncasso();
    RigaDocumento rigaDaGriglia(const RigaGriglia &g, const RigaDocumento *letta,
                                const QString &tipoRiga) const;
    // A stored line as a grid row, with its amount.
    RigaGriglia rigaGriglia(const RigaDocumento &r) const;
    // A row as the work file's record (the writer's record, its other fields as last written).
    const RIGA_FILE_LAVORO &recordFileLavoro(const RigaGriglia &g, int provenienza);
    void riscriviFileLavoro();
    // Every row's amount again.
    void ricalcolaImporti();
    // After a save refused by another workstation's change: the document as stored now, with this
    // editor's own changes to its header and lines re-applied (one question where both changed the
    // same field or line). Returns the message for the user; nothing is written.
    QString riapplicaSuArchivio(const TestataDocumento &mia);
    void nuovaTestata();
    void scriviTestata();
    QVector<RigaDocumento> scriviRighe(int codice);
    QSet<int> scriviSegni();
    void scriviPrelievi(int codice);
    void scriviConseguenze(int codice, bool nuovo, const QHash<int, double> &uscitePrima);
    // Inside the save's transaction of a document stored again as new: the links of m_collegamenti
    // whose notes are still stored and free, each under the note's lock. Returns the notes left out.
    QVector<int> ricollegaBollette(int codice);
    // Inside the save's transaction: the documents its steps after the commit post.
    void segnaPostingDopoIlSalvataggio(bool nuovo);
    QHash<int, double> quantitaUscite(int codice) const;
    double leggiScontoMinimo() const;
    void controllaValori() const;
};

// The header columns the editor writes, and how it saves the lines.
const QStringList &colonneTestataEditor();
const SalvataggioRighe &regoleRigheEditor();

} // namespace documenti

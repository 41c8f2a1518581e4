#pragma once
// The figures of a document, computed once: its VAT summary (the figure of record), the sums of
// its rows, the account card's totals and the amount the card's due dates spread. Posting, the due
// dates, the VAT detail panel and every caller of the VAT summary take theirs from here, so the
// card, the print-outs and the electronic invoice hold the same cents.
//
//   const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(codice);
//   // f.riepilogo: one row per VAT code; f.imponibile + f.iva: the card's total
//
// The figures are computed from a document value (documents/document.h) and the few values around
// it (ContornoFigure); the entries that take a code read both through the store first. Nothing is
// written.

#include "core/records/records_documents.h"
#include "core/services/amounts.h"
#include "documents/document.h"
#include "platform/db/database.h"

#include <QSet>
#include <vector>

namespace documenti
{

// General expenses (FLAG_01) on the fees less the category-9 lines, and the contribution
// (FLAG_02) on the fees plus general expenses, each rounded down at 2 decimals.
struct SpeseGenerali {
    int codiceIva = 10; // the code they stand under
    double base = 0;    // the lines' taxable they are computed on, rounded down at 2 decimals
    double generali = 0;
    double contributo = 0;
    double iva = 0;
    double imponibile() const { return generali + contributo; }
};

// The gifts' row: the value of gift lines taken off again (code 15 where the archive has it).
inline constexpr int CODICE_IVA_OMAGGI = 15;

struct FigureDocumento {
    bool esiste = false;
    int documento = 0;
    int tipo = 0;
    // One row per VAT code in order of first appearance, each rounded to the cent once.
    INSIEME_IVA riepilogo;
    RECORD_CALCOLO_RIGA ultimaRiga; // the last line computed
    SpeseGenerali spese;
    double trasporto = 0;  // taxable of the transport (VAT-included: split at the rate it stands under)
    int codiceIncasso = 0; // the code the collection costs stand under (0: outside VAT)
    double omaggi = 0;     // value of the gift lines that carry VAT
    double imponibile = 0; // sum of the rows' taxable
    double iva = 0;        // sum of the rows' VAT
    // Part of the taxable the type's DETRAZIONE takes off the card (a document without VAT).
    double detrazione = 0;
    // Split payment: a public body's document whose e-invoice row says "S".
    bool scissione = false;
    // Lines in lire (currency 2): the VAT rows are in whole units.
    bool lire = false;

    double totale() const { return imponibile + iva; }
    double schedaImponibile() const { return imponibile - detrazione; }
    double schedaIva() const { return iva; }
};

// What to read: the lines the VAT summary takes for the type, or (posting) the document's own
// lines for any type that is not a deferred invoice.
enum class RigheFigure { DelRiepilogo, DelDocumento };

class CodiciIva;

// A deferred invoice's type: the lines it bills are its delivery notes'.
bool tipoDifferito(int tipo);
// A deferred invoice's delivery notes in code order, the order its lines are billed in.
std::vector<const Documento *> bolletteInOrdine(const Documento &d);
// The lines a document bills: with differita those of its delivery notes (in code order), else its
// own.
std::vector<const RigaDocumento *> righeFatturate(const Documento &d, bool differita);
// The tare a line's deposits weigh, which the line's billed quantity leaves out where the
// installation bills the net weight (posting, the summary and the e-invoice alike); 0 elsewhere.
double taraFatturata(const RigaDocumento &m);

// What the figures take from outside the document itself.
struct ContornoFigure {
    double detrazione = 0;        // the type's DETRAZIONE
    bool incassoFuoriIva = false; // the payment term's FLAG_FCI
    bool partePubblica = false;   // the party's SDI_PA
    bool esigibilitaS = false;    // the e-invoice row's ESIGIBILITAIVA is "S"
    QSet<int> articoliReparto9;   // articles of category 9 among the lines, where general expenses need them
};
// Read for the document's type, term, party and code: one statement, two when the header charges
// general expenses.
ContornoFigure leggiContornoFigure(db::Database &db, const Documento &d);

// The figures of a document value: its own lines, or a deferred invoice's those of the delivery
// notes it carries (in code order), with the type and unconditional discount of its header.
FigureDocumento CALCOLA_FIGURE_DOCUMENTO(const Documento &d, const ContornoFigure &contorno,
                                         const CodiciIva &codici,
                                         RigheFigure righe = RigheFigure::DelRiepilogo);

// The figures of a stored document, read through the store; esiste false (and nothing else) when it
// does not exist.
FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, RigheFigure righe = RigheFigure::DelRiepilogo);

// The same with the type and unconditional discount given by the caller in place of the stored
// ones (the summary routine's arguments).
FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, int tipo, double scontoIncondizionato);

// A payment term as a document's save takes it (TB_PAGAMENTI with its days): its collection
// charges and its paid flag.
struct TermineIncasso {
    QString tipoScadenza;    // TIPOSCADENZA: "DF", "FM" and "RF" make due dates
    bool senzaSpese = false; // FLAG_SP
    double speseIncasso = 0; // SP_INCASSO, per instalment
    int rate = 0;            // instalment days (TB_PAGAGIORNI rows)
    bool pagato = false;     // PAGATO: a document on this term is paid when saved
};
// The term of that code; an empty one when there is none.
TermineIncasso leggiTermineIncasso(db::Database &db, int pagamento);

// The collection charges the term puts on the document (the header's SP_INCASSO): the term's
// SP_INCASSO for each of its instalment days, none with FLAG_SP, without instalment days or with a
// kind that makes no due dates, and none on a document without a party, a credit note (no due
// dates), a commission invoice (whose SP_INCASSO is its withholding's share) or a type without a
// card of its own.
double SPESE_INCASSO_TERMINE(const TestataDocumento &t, const TermineIncasso &termine);
// The charges a save stores in the header: the term's now where the header holds what the header
// as read charged under its own term (a new header: 0), else the value typed by hand.
double SPESE_INCASSO_DA_SALVARE(double inTestata, double termineLetto, double termine);
// The same read for a header about to be saved: letta is the header as read (none: a new one).
double SPESE_INCASSO_DA_SALVARE(db::Database &db, const TestataDocumento *letta,
                                const TestataDocumento &nuova);

// A card's figures as its due dates spread them.
struct ImportiScheda {
    int documento = 0;
    double imponibile = 0;
    double iva = 0;
    double ritenuta = 0;
    double arrotondamento = 0; // the card's own
    double cauzione = 0;       // 1118
    double reso = 0;
    int flagArrotondamento = 0; // the party's
    bool scissione = false;
};
// The amount due: taxable less withholding with the carried rounding (1118: its adjustment and the
// containers), plus the VAT unless split payment. Reads (and fixes once) the carried rounding.
double IMPORTO_DOVUTO(const ImportiScheda &s);

} // namespace documenti

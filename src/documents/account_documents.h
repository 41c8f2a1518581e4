#pragma once
// The documents of one account: the list over a date range with the type shown and the document
// that billed or fed each one, the lines of the selected document with their state texts, and the
// commands that merge, split, cancel, duplicate and renumber. Typed text is bound and literal.

#include "core/records/desktop_shortcuts.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti::altri
{

struct Filtro {
    int anagrafica = 0;
    QString tipoAnagrafica; // the account's kind letter
    QDate dal, al;          // dal <= date < the day after al
    QString numero;         // part of MOVIM_NUM, literal
    int tipo = 0;           // 0: every type
    bool vistaCompleta = false;
};

struct RigaDocumento {
    int CODICE = 0;
    int COD_TIPO = 0;
    QString DESCRIZONE;
    bool RESA = false;
    QString COD_SINT;
    QString MOVIM_NUM;
    QDate MOVIM_DATA;
    int COD_ANAG = 0;
    int COD_DESTMERCE = 0;
    int COD_DOCUMENTO_PROV = 0;
    int COD_MAGAZZINO = 0;
    bool PAGATO = false;
    int QUADRATURA = 0;
    int FLAG_STATO = 0;
    // Calculated.
    QString D_DESCRIZIONE;
    QString D_FATTURATO;
    bool operator==(const RigaDocumento &) const = default;
};

// The account's documents, in type, date and number order, with their calculated texts.
QList<RigaDocumento> ELENCA_DOCUMENTI(db::Database &db, const Filtro &filtro);

// The deferred invoice that billed a delivery note: its code (0 when none) and title.
struct FatturaDifferita {
    int CODICE = 0;
    QString TITOLO;
};
FatturaDifferita TROVA_FATTURA_DIFFERITA_DDT(db::Database &db, int ddt);

// The lines heading of a document ("Elenco articoli in documento (<code>) ...").
QString titoloRighe(const RigaDocumento &d);

struct RigaArticolo {
    int ORDINE_2 = 0;
    int COD_ARTICOLO = 0;
    QString DCOD_INTERNO;
    QString DDARTICOLO;
    QString DMARCA;
    QString CODBAR_UNITARIO;
    double PREZZO = 0;
    QString SIMBOLO;
    double QTA = 0;
    double N_COLLI = 0;
    QString PEZZO;
    int STATO = 0;
    QString TIPO;
    QString LOTTO;
    QDate DATA_CONSEGNA;
    bool OMAGGIO = false;
    int STATO_STAMPA = 0;
    int TIPO_STAMPE_ETICHETTE = 0;
    QString SStato;
    bool operator==(const RigaArticolo &) const = default;
};
QList<RigaArticolo> RIGHE_DOCUMENTO(db::Database &db, int documento, int tipoDocumento,
                                    const QString &tipoAnagrafica);

// Merges the documents into the first one, in one transaction: lines of an article already in
// the target add their quantities; the others are appended whole at the target's next positions;
// each merged document is deleted with its rows. Refused (nothing merged) when one of them has an
// account card or is billed; the reason is returned.
QString ACCORPA_DOCUMENTI(db::Database &db, const QList<int> &documenti);

// A packing list cancelled: lines closed and loaded, the header closed and marked cancelled.
void ANNULLA_PACKING_LIST(db::Database &db, int documento);
// An order split by what arrived: a new order of the same number with the open lines' remainders;
// the order closed. Returns the new order's code.
int DIVIDI_ORDINE(db::Database &db, int documento);
// The lines of an order take the catalogue price, VAT code and VAT-included flag of their article.
void AGGIORNA_PREZZI_ORDINE(db::Database &db, int documento);
// The lines take positions 1, 2, ... in the order given, their notes following them.
void RINUMERA_RIGHE(db::Database &db, int documento, const QList<int> &posizioni);

// "Stampa Etichette", by installation: 1015 writes an article label for every started unit of
// each line on the label printer; 1067 runs the standard label program for the document; 1075 the
// label program of the current line's label kind (1, 2 or 3) with its article and whole quantity.
// False when nothing was printed or run.
bool STAMPA_ETICHETTE(int documento, const RigaArticolo *corrente);
// The label programs of one line, with its article, one copy, the document's number and the
// line's date.
enum class EtichettaRiga { Cartone, Prodotto };
QString PROGRAMMA_ETICHETTA_RIGA(EtichettaRiga tipo);
bool STAMPA_ETICHETTA_RIGA(EtichettaRiga tipo, const RigaArticolo &riga, const QString &numero);

// The shortcut of the account's documents on the desktop strip.
ELENCO_DESKTOP SCORCIATOIA_DESKTOP(int anagrafica, const QString &tipoAnagrafica, bool conIcona);

} // namespace documenti::altri

/*
 * Holds a whole document as plain values and names each column once, in an X list, so that struct
 * members and column descriptors come from the same entries. ZUP_MEMBRO_COLONNA expands each entry
 * into a typed, initialized member. ZUP_COLONNA_TIPIZZATA expands it into a descriptor whose two
 * lambdas convert that member to and from a QVariant through the valoreColonna and assegnaColonna
 * overloads. colonneTestata and colonneRiga hand out descriptor lists, and colonnaTestata and
 * colonnaRiga find one by name. Documento nests itself through bollette, so a deferred invoice
 * carries its delivery notes, each with its own lines.
 */
#pragma once
// A document as one value: its header (one TB_DOCUMENTI row), its lines (TB_MOVIMENTO) with their
// notes (TB_MOVIMENTO_NOTA) and, for a deferred invoice, the delivery notes it bills (TB_DIFFERITI)
// with their own lines. Every column is a typed member of the same name; the column lists below are
// the only place that names them, and the store reads and writes through them.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace documenti
{

// X(kind, column): kind is I (integer), D (double), B (logical), T (text) or G (day); U is an integer
// whose archive default is 1, which a new value holds too.
#define ZUP_COLONNE_TESTATA(X)                                                                               \
    X(I, CODICE)                                                                                             \
    X(I, COD_TIPO)                                                                                           \
    X(I, COD_ANAG)                                                                                           \
    X(U, COD_DITTA)                                                                                          \
    X(T, MOVIM_NUM)                                                                                          \
    X(T, MOVIM_NUM_SUFFISSO)                                                                                 \
    X(G, MOVIM_DATA)                                                                                         \
    X(B, RESA)                                                                                               \
    X(I, COD_PAGAMENTO)                                                                                      \
    X(T, PAGAMENTO)                                                                                          \
    X(B, PAGATO)                                                                                             \
    X(I, COD_AGENTE)                                                                                         \
    X(U, COD_VALUTA)                                                                                         \
    X(D, SP_TRASPORTO)                                                                                       \
    X(B, SP_TRASPORTO_IVA)                                                                                   \
    X(I, COD_IVA_SP_TRASPORTO)                                                                               \
    X(D, SP_BOLLI)                                                                                           \
    X(D, SP_INCASSO)                                                                                         \
    X(I, COD_IVA_SP_INCASSO)                                                                                 \
    X(D, SP_VARIE)                                                                                           \
    X(T, SP_VARIE_DESCR)                                                                                     \
    X(D, SCONTO_INCONDIZIONATO)                                                                              \
    X(B, IVA_ICLESC)                                                                                         \
    X(B, AGGIUNTA_IVA)                                                                                       \
    X(I, CODICE_LISTINO)                                                                                     \
    X(I, CODICE_IVA)                                                                                         \
    X(I, COD_VETTORE)                                                                                        \
    X(B, MEZZO_VETTORE)                                                                                      \
    X(B, MEZZO_CEDENTE)                                                                                      \
    X(B, MEZZO_CESSIONARIO)                                                                                  \
    X(T, PORTO)                                                                                              \
    X(T, ASPETTO)                                                                                            \
    X(T, CAUS_TRASP)                                                                                         \
    X(I, N_COLLI)                                                                                            \
    X(I, N_PALLETS)                                                                                          \
    X(D, PESO)                                                                                               \
    X(I, ORA)                                                                                                \
    X(I, MINUTI)                                                                                             \
    X(G, DATA_CONSEGNA)                                                                                      \
    X(I, COD_DESTMERCE)                                                                                      \
    X(I, COD_MAGAZZINO)                                                                                      \
    X(I, COD_TESTOSTANDARD)                                                                                  \
    X(I, COD_DOCUMENTO_PROV)                                                                                 \
    X(I, COD_DOCUMENTO_ESPORTA)                                                                              \
    X(I, FLAG_01)                                                                                            \
    X(D, FLAG_01_VALORE)                                                                                     \
    X(I, FLAG_02)                                                                                            \
    X(D, FLAG_02_VALORE)                                                                                     \
    X(I, FLAG_PA)                                                                                            \
    X(I, FLAG_VUOTI)                                                                                         \
    X(I, FLAG_ARROTONDAMENTO)                                                                                \
    X(I, FLAG_CAMBIO_TG)                                                                                     \
    X(U, FLAG_STATO_02)                                                                                      \
    X(I, OPZ_VALORIZZATO)                                                                                    \
    X(T, NOTE_RNOMINATIVO)                                                                                   \
    X(T, NOTE_RTELEFONO)                                                                                     \
    X(T, NOTE_C01)                                                                                           \
    X(T, NOTE_C02)                                                                                           \
    X(I, QUADRATURA)                                                                                         \
    X(I, STATO_STAMPA)                                                                                       \
    X(I, ESPORTA)                                                                                            \
    X(I, FLAG_STATO)                                                                                         \
    X(I, FLAG_SPEDITO)                                                                                       \
    X(I, FLAG_LOTTO_ELABORATO)                                                                               \
    X(I, FLAG_DA_SCARICA)                                                                                    \
    X(D, IMPORTO_ARROTONDAMENTO)                                                                             \
    X(D, IMPORTO_ARROTONDAMENTO_PREC)

// Line columns in the same X form. The name is stringized into the descriptor, so it must be
// spelled exactly as the table column. FLAG_01 is a double here while the header's FLAG_01 is an
// integer, because each list types its own columns.
#define ZUP_COLONNE_RIGA(X)                                                                                  \
    X(I, COD_DOCUMENTO)                                                                                      \
    X(I, ORDINE_1)                                                                                           \
    X(I, ORDINE_2)                                                                                           \
    X(I, COD_ARTICOLO)                                                                                       \
    X(T, DESCRIZIONE)                                                                                        \
    X(T, TIPO)                                                                                               \
    X(T, PEZZO)                                                                                              \
    X(D, QTA)                                                                                                \
    X(D, PREZZO)                                                                                             \
    X(I, COD_MONETA)                                                                                         \
    X(D, IVA)                                                                                                \
    X(I, CODICE_IVA)                                                                                         \
    X(B, IVAINCLUSA)                                                                                         \
    X(B, IVAINCLUSAA)                                                                                        \
    X(B, AGGIUNTA_IVA)                                                                                       \
    X(D, SC1)                                                                                                \
    X(D, SC2)                                                                                                \
    X(D, SC3)                                                                                                \
    X(B, SC1_LORDO)                                                                                          \
    X(B, OMAGGIO)                                                                                            \
    X(G, DATA_CONSEGNA)                                                                                      \
    X(T, LOTTO)                                                                                              \
    X(I, COD_DOCUMENTO_PROV)                                                                                 \
    X(I, COD_AGENTE)                                                                                         \
    X(I, COD_UNITAMISURA)                                                                                    \
    X(I, COD_ALLEGATO)                                                                                       \
    X(I, COD_GUSTO)                                                                                          \
    X(T, COD_INTERNO)                                                                                        \
    X(T, TIPO_COD_INTERNO)                                                                                   \
    X(T, TABELLA_PROG)                                                                                       \
    X(I, N_COLLI)                                                                                            \
    X(D, CAUZIONE)                                                                                           \
    X(D, TOT_ACCISA)                                                                                         \
    X(D, FLAG_01)                                                                                            \
    X(D, QTA_TARA)                                                                                           \
    X(D, QTA_VENDITA)                                                                                        \
    X(D, QTA_RIMASTA)                                                                                        \
    X(I, STATO)                                                                                              \
    X(I, STATO_STAMPA)

#define ZUP_TIPO_COLONNA_I int
#define ZUP_TIPO_COLONNA_U int
#define ZUP_TIPO_COLONNA_D double
#define ZUP_TIPO_COLONNA_B bool
#define ZUP_TIPO_COLONNA_T QString
#define ZUP_TIPO_COLONNA_G QDate
#define ZUP_INIZIO_COLONNA_I
// Only U has a non-empty initializer. The other kinds expand to empty braces, which
// value-initialize: 0, 0.0, false, an empty QString or a null QDate whose isValid is false.
#define ZUP_INIZIO_COLONNA_U 1
#define ZUP_INIZIO_COLONNA_D
#define ZUP_INIZIO_COLONNA_B
#define ZUP_INIZIO_COLONNA_T
#define ZUP_INIZIO_COLONNA_G
// Expands one X entry into a brace-initialized member declaration. For example, X(U, COD_DITTA)
// becomes int COD_DITTA{1}; and X(T, PORTO) becomes QString PORTO{};.
#define ZUP_MEMBRO_COLONNA(k, c) ZUP_TIPO_COLONNA_##k c{ZUP_INIZIO_COLONNA_##k};

// One header row of TB_DOCUMENTI.
struct TestataDocumento {
    // Every header column becomes a public member in list order. A default TestataDocumento
    // therefore holds 1 in COD_DITTA, COD_VALUTA and FLAG_STATO_02, and zero, false, empty text or
    // a null date in all others.
    ZUP_COLONNE_TESTATA(ZUP_MEMBRO_COLONNA)
    bool operator==(const TestataDocumento &) const = default;
};

// One line of TB_MOVIMENTO with its note.
struct RigaDocumento {
    // Line members expand the same way. No line column is of kind U, so each one starts at zero,
    // false, empty text or a null date.
    ZUP_COLONNE_RIGA(ZUP_MEMBRO_COLONNA)
    QString NOTA; // TB_MOVIMENTO_NOTA.TESTO; empty: no note
    // The defaulted comparison checks every generated member and then NOTA, one by one. A line
    // that differs only in its note therefore compares unequal.
    bool operator==(const RigaDocumento &) const = default;
};

// Copying a Documento copies its header, lines and nested delivery notes as values. QVector's
// implicit sharing defers copying the element storage until one side is modified.
struct Documento {
    TestataDocumento testata;
    QVector<RigaDocumento> righe; // in ORDINE_2 order
    // A deferred invoice: the delivery notes it bills, in link order, each with its lines.
    QVector<Documento> bollette;

    int codice() const { return testata.CODICE; }
    // Only a positive key counts as stored, so zero and negative keys both read as not existing.
    // For example, a default Documento gives esiste() false.
    bool esiste() const { return testata.CODICE > 0; }
    // The line at that position, or nullptr.
    const RigaDocumento *riga(int ordine2) const;
};

// A column of a table: its name and how its member is read and set as a value of the archive.
template <typename Riga> struct ColonnaDocumento {
    // The column name as stringized from the member, e.g. "COD_DITTA". It points to a string
    // literal, so the descriptor owns no memory.
    const char *nome;
    // ZUP_COLONNA_TIPIZZATA reports U columns as 'I', so 'U' never reaches a descriptor. The
    // archive default of 1 exists only in the member initializer.
    char tipo; // 'I', 'D', 'B', 'T' or 'G'
    // Capture-less lambdas convert to plain function pointers, which lets one descriptor per
    // column sit in an ordinary list.
    QVariant (*valore)(const Riga &);
    // The conversion is chosen by the member's C++ type through the assegnaColonna overloads, not
    // by the tipo letter.
    void (*imposta)(Riga &, const QVariant &);
};

// Returned by const reference, so callers can iterate the descriptors without copying the list.
const QVector<ColonnaDocumento<TestataDocumento>> &colonneTestata();
const QVector<ColonnaDocumento<RigaDocumento>> &colonneRiga();

// The column of that name, or nullptr.
const ColonnaDocumento<TestataDocumento> *colonnaTestata(const QString &nome);
const ColonnaDocumento<RigaDocumento> *colonnaRiga(const QString &nome);

// A stored value as the member's type holds it (Null: the type's empty value).
QVariant valoreTipizzato(char tipo, const QVariant &v);

// A member as the archive takes it (an empty text or an invalid day: Null), and a stored value
// into a member: the conversions of every typed row (documents, cash-book entries).
QVariant valoreColonna(int v);
QVariant valoreColonna(double v);
QVariant valoreColonna(bool v);
QVariant valoreColonna(const QString &v);
QVariant valoreColonna(const QDate &v);
// The setters mirror the getters: overload resolution on the member reference picks the
// conversion. A member type with no overload here makes its descriptor fail to compile.
void assegnaColonna(int &m, const QVariant &v);
void assegnaColonna(double &m, const QVariant &v);
void assegnaColonna(bool &m, const QVariant &v);
void assegnaColonna(QString &m, const QVariant &v);
void assegnaColonna(QDate &m, const QVariant &v);

// The column descriptor of member c (kind k) of the row type Riga, for a list built with an X list.
#define ZUP_COLONNA_TIPIZZATA(Riga, k, c)                                                                    \
    documenti::ColonnaDocumento<Riga>{                                                                       \
        #c, #k[0] == 'U' ? 'I' : #k[0], [](const Riga &r) { return documenti::valoreColonna(r.c); },         \
        [](Riga &r, const QVariant &v) { documenti::assegnaColonna(r.c, v); }},

} // namespace documenti

#pragma once
// The document browser's logic: the type list of a party kind, the documents of one type and
// party kind over a date range (or the deferred invoices with their delivery notes), their
// state texts and lines, and the commands on the listed documents. Typed text reaches the
// statements only as bound values and matches literally.

#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace documenti::elenco
{

// A row of the type list.
struct VoceTipo {
    int CODICE = 0;
    QString DESCRIZONE;
    QString COD_SINT;
};

// The types offered for a party kind ("C" or "F"), with "(Nessuno)" first; false (tipi
// unchanged) for any other kind.
bool CARICA_TIPI_DOCUMENTO(db::Database &db, const QString &tipoAnagrafica, QList<VoceTipo> &tipi);

// The party kinds (code letter, text) and the brands (code, text) of the filter combos.
QList<QPair<QString, QString>> TIPI_ANAGRAFICA(db::Database &db);
QList<QPair<int, QString>> MARCHE(db::Database &db);

// What a search shows for a type.
enum class Vista { Nessuna, Documenti, Differite };
Vista vistaDelTipo(int tipo);

struct Filtro {
    int tipo = 0;
    QString COD_SINT; // of the chosen type ("R": the returns)
    QString tipoAnagrafica;
    QDate dal, al;
    QString numero;     // part of MOVIM_NUM, literal
    int anagrafica = 0; // COD_ANAG_FILTRO; 0 none
};

// A row of the document list.
struct RigaDocumento {
    int CODICE = 0;
    QDate MOVIM_DATA;
    QString MOVIM_NUM;
    int STATO_STAMPA = 0;
    int QUADRATURA = 0;
    QString COD_SINT;
    QString RAGSOC, RAGSOC2, NOME, COGNOME;
    bool IVA_ICLESC = false;
    int ESPORTA = 0;
    int TIPO_DOC = 0;
    int COD_DESTMERCE = 0;
    QString DESCR;
    QString TIPO_ANAGR;
    QString RRESA;
    int COD_ANAG = 0;

    // Calculated.
    QString Anagrafica() const;
    QString ST_SINTETICO() const;
    bool operator==(const RigaDocumento &) const = default;
};

// The documents of the filter (types listed by vistaDelTipo as Documenti), oldest first.
QList<RigaDocumento> ELENCA_DOCUMENTI(db::Database &db, const Filtro &filtro);
// The state text EE12 of a row for the filter's type and party kind (reads the lines of orders
// and lots).
QString TESTO_STATO(db::Database &db, const RigaDocumento &riga, int tipoFiltro,
                    const QString &tipoAnagrafica);

// The same for several rows at once (an order's line counts read in one statement for all).
QHash<int, QString> TESTI_STATO(db::Database &db, const QList<RigaDocumento> &righe, int tipoFiltro,
                                const QString &tipoAnagrafica);

// A deferred invoice of the list.
struct RigaFattura {
    int CODICE = 0;
    int COD_TIPO = 0;
    QDate MOVIM_DATA;
    QString MOVIM_NUM;
    int COD_ANAG = 0;
    QString SITUAZIONE;
    QString TIPO_ANAGR;
    QString RAGSOC;
    bool operator==(const RigaFattura &) const = default;
};
QList<RigaFattura> ELENCA_FATTURE_DIFFERITE(db::Database &db, const Filtro &filtro);

// A delivery note billed by a deferred invoice.
struct Collegato {
    int COD_DOCDDT = 0;
    QString N_DOC;
    QDate DEL;
    bool operator==(const Collegato &) const = default;
};
QList<Collegato> DOCUMENTI_COLLEGATI(db::Database &db, int fattura);

// A line of the selected document.
struct RigaMovimento {
    int COD_ARTICOLO = 0;
    QString PEZZO;
    double QTA = 0;
    QString DESCRIZIONE;
    double PREZZO = 0;
    double SC1 = 0, SC2 = 0, SC3 = 0;
    double IVA = 0;
    int STATO = 0;
    // The net unit price (discounts in cascade) times the quantity.
    double IMP_TOTALE() const;
    bool operator==(const RigaMovimento &) const = default;
};
QList<RigaMovimento> RIGHE_DOCUMENTO(db::Database &db, int documento);
// ST_STATO of a line for the filter's party kind.
QString statoRiga(int stato, const QString &tipoAnagrafica);

// Commands on the listed documents.

// Marks every line of a document cancelled (state 11).
void ANNULLA_DOCUMENTO(db::Database &db, int codice);
// Writes the company into the headers, in one transaction; lines and cards keep theirs.
void CAMBIA_DITTA(db::Database &db, const QList<int> &codici, int ditta);
// The bulk deletion's password (a setting; its default is the one the program always had).
QString passwordEliminazione();

struct EsitoEliminazione {
    int eliminati = 0;
    QStringList rifiutati; // one reason per refused document
};
// Deletes each document with its rows, each in its own transaction; refused ones stay.
EsitoEliminazione ELIMINA_DOCUMENTI(db::Database &db, const QList<int> &codici);

// Before posting: a document without an account card gets QUADRATURA 0.
void PREPARA_CONTABILIZZAZIONE(db::Database &db, int codice);

// The arguments of the summary print programs after the program path: archive, from, to (as
// DateCharToAnsi gives them), type, kind and, unless perVettore, the party filter.
QStringList argomentiStampaRiepilogativa(const Filtro &filtro, bool perVettore);

} // namespace documenti::elenco

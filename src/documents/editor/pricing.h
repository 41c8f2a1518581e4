#pragma once
// Pricing of a document line: the price rules by account kind and installation, the price-list
// rule, the last price sold to an account, the VAT code of a rate and the return check.

#include "platform/db/database.h"

#include <QString>

namespace bound
{
class Rows;
}

namespace documenti
{

// The article columns the editor reads.
struct ArticoloEditor {
    int CODICE = 0;
    QString COD_INTERNO;
    QString DESCRIZIONE;
    QString FORMATO;
    QString LINEA;
    QString PEZZO;
    QString CODBAR_UNITARIO;
    QString L_ISBN;
    int COD_IVA = 0;
    int MARCA = 0;
    int CATEGORIA = 0;
    int SUBCATEGORIA = 0;
    int COD_LISTINO = 0;
    int COD_VALUTA = 0;
    double PREZZO = 0;
    double PREZZO_ACQ = 0;
    double SC_VENDITA = 0;
    bool IVAINCLUSA = false;
    bool IVAINCLUSAA = false;
};

// The article by CODICE (one indexed read); false when there is none.
bool leggiArticoloEditor(db::Database &db, int codice, ArticoloEditor &articolo);
// The column list the editor reads, for statements that select articles.
QString colonneArticoloEditor();
// The article of a row selected with colonneArticoloEditor(), in its order.
ArticoloEditor articoloEditorDaRiga(const bound::Rows &r);

// Outcome of the price-list rule.
enum class EsitoListino { Nessuno = -1, Sconto = 0, Prezzo = 1 };

// The price-list rule: mode 0 looks the list up by category (key) and list code, mode 1 by list
// kind (list) and article list (key). PERCENTUALE_RC 1 gives the percentage as a discount, 0 the
// purchase price marked up by it as a price; anything else (or no row, or list <= 0) gives 0.
double CALCOLA_REGOLA_LISTINO(db::Database &db, int listino, int chiave, double prezzoVendita,
                              double prezzoAcquisto, int modo, EsitoListino &esito);

// The unit price and first discount of the account's latest line of the article (any document
// type); both 0 when it never had one.
void CERCA_ULTIMO_PREZZO(db::Database &db, int articolo, int anagrafica, double &prezzo, double &sconto);

// The first VAT code of the rate; 0 when none (a database error is logged and gives 0).
int CERCA_CODICE_IVA(db::Database &db, int articolo, double aliquota);

// What the price rules need to know about the line being added.
struct ContestoPrezzo {
    QString tipoAnagrafica;    // "C", "F", ...
    int listinoAnagrafica = 0; // the account's LISTINO_DEFAULT
    int anagrafica = 0;
    int listinoTestata = 0;         // header CODICE_LISTINO
    bool ivaInclusaTestata = false; // header IVA_ICLESC
    double aliquota = 0;            // VAT rate of the line
    double prezzoRiga = 0;          // RIGA_CORRENTE price
    double prezzoCella = 0;         // what column 4 of the row already holds (1033)
    double quantita = 1;            // row quantity (1033)
};

// Unit price p and proposed first discount d of an article by the price rules of the account kind
// and installation.
void prezzoDaRegole(db::Database &db, const ArticoloEditor &articolo, const ContestoPrezzo &c, double &p,
                    double &d);

// The return check of credit notes and customer returns (types 4 and 33): a warning when the
// quantity exceeds what the account bought and has not yet returned, or when it never bought the
// article; empty otherwise.
QString CONTROLLA_RESO(db::Database &db, int tipoDocumento, int anagrafica, int articolo, double quantita);

} // namespace documenti

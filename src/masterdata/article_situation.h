#pragma once
// The article situation: the document lines that moved an article (or, for an account, its
// sale and load lines) in a period, one page a kind of movement, with their amounts computed as
// the document lines are, and the rows of the page print-out.

#include <QDate>
#include <QList>
#include <QString>

// One line of a page, with its texts as shown and its numbers for the totals.
struct RIGA_SITUAZIONE {
    QString Documento;
    QString Acquirente; // also "Fornitore", or the article in account mode
    double QTA = 0;
    QString PrezzoUnitario;
    QString SC1, SC2, SC3;
    QString PrezzoNetto;
    QString TotImponibile;
    double IMPORTO = 0; // the line amount of the totals
    double N_COLLI = 0;
    bool PAGATO = false;
    QString DataConsegna; // orders; counter sales: the day
    int COD_ARTICOLO = 0;
    int CODANA = 0;
};

struct PAGINA_SITUAZIONE {
    QList<RIGA_SITUAZIONE> righe;
    double totaleQta = 0;
    double totaleImporto = 0;
    double totaleColli = 0;
    // The condition the page used (after "WHERE TB_MOVIMENTO.COD_ARTICOLO = <article> AND "
    // in the print-out), with the period and the company filter.
    QString condizione;
    bool vuota() const { return righe.isEmpty(); }
};

// The pages ("Scarico (Venduto)", "Caricato ...", "Scarico (Rese fornitore)", "Vendite ad
// Dettaglio", "Altri documenti di scarico", "Ordinati").
PAGINA_SITUAZIONE PAGINA_VENDUTO(int articolo, int anagrafica, const QDate &dal, const QDate &al);
PAGINA_SITUAZIONE PAGINA_CARICATO(int articolo, int anagrafica, const QDate &dal, const QDate &al);
PAGINA_SITUAZIONE PAGINA_RESE_FORNITORE(int articolo, const QDate &dal, const QDate &al);
PAGINA_SITUAZIONE PAGINA_DETTAGLIO(int articolo, const QDate &dal, const QDate &al);
PAGINA_SITUAZIONE PAGINA_ALTRI_SCARICHI(int articolo, const QDate &dal, const QDate &al);
PAGINA_SITUAZIONE PAGINA_ORDINATI(int articolo);
// The installations that fill "Altri documenti di scarico".
bool INSTALLAZIONE_ALTRI_SCARICHI(int zupcod);

// The print-out's title for the period and the page caption.
QString TITOLO_STAMPA_SITUAZIONE(const QDate &dal, const QDate &al, const QString &pagina);

// One movement of the print-out, grouped by article and account.
struct RIGA_STAMPA_ALTRIDOC {
    int CODICE = 0; // the account
    QString nome;
    QString COD_INTERNO; // the account's
    QString TEL;
    QString contatti;
    int COD_ARTICOLO = 0;
    QString articolo;
    QString codiceArticolo;
    double N_COLLI = 0;
    QString documento;
    double QTA = 0;
    QString stato;
    double PREZZO = 0;
};
QList<RIGA_STAMPA_ALTRIDOC> RIGHE_STAMPA_ALTRIDOC(int articolo, const QString &condizione);

#pragma once
// The catalogue tables: article categories with their subcategories, publishers with their
// distributors, EAN prefix, discounts and last stock-taking date, customer subcategories with
// the account kinds they belong to. The pages are table pages; the rest is plain routines.

#include "masterdata/table_pages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// The four pages: "Categoria ARTICOLI", "Tabelle MARCHE", "Sotto Categoria ARTICOLI",
// "Sotto categorie ANAGRAFICHE".
DefinizionePagina PAGINA_CATEGORIE();
DefinizionePagina PAGINA_MARCHE();
DefinizionePagina PAGINA_SOTTOCATEGORIE();
DefinizionePagina PAGINA_SOTTOCATEGORIE_CLIENTI();

// Articles without a subcategory get 0 "(Nessuno)"; a failure is only logged.
void SOTTOCATEGORIE_NULLE_A_NESSUNO();

// "Totale schede prodotto :" and the stock of a category's articles.
struct TOTALI_CATEGORIA {
    double QTA_PRESENTE = 0;
    int TOT_UNITA = 0;
};
TOTALI_CATEGORIA CALCOLA_TOTALI_CATEGORIA(int categoria);

// A subcategory linked to a category (TBU_CATEG) with its description (empty when missing).
struct SOTTOCATEGORIA_COLLEGATA {
    int CODICE = 0;
    QString DESCRIZIONE;
    bool VISIBILE = false;
};
QList<SOTTOCATEGORIA_COLLEGATA> SOTTOCATEGORIE_COLLEGATE(int categoria);
// "Collega la Sottocategoria alla categoria"; false when the link is already there.
bool COLLEGA_SOTTOCATEGORIA(int categoria, int sottocategoria);
// "Togli dalla sottocategoria".
void SCOLLEGA_SOTTOCATEGORIA(int categoria, int sottocategoria);

// The EAN code of a reference of TB_EAN (empty when none).
QString CODICE_EAN_DA_RIFERIMENTO(const QString &riferimento);

// F6: the category becomes a new subcategory of the destination, its articles with it, and
// is deleted; one transaction. Returns the articles moved, or -1 with the message "Attenzione
// non hai selezionato la categoria" when the destination is below 1 or the category itself.
int TRASFORMA_CATEGORIA(int categoria, int destinazione);

// "Calcola": the purchase price of every title of the publisher from its price less the three
// cascaded discounts, rounded to CIFRE_DECIMALI; nothing when the publisher's code is below 1
// and no discount is above 0. Returns the titles written.
int CALCOLA_PREZZI_ACQUISTO_MARCA(int marca, double sc1, double sc2, double sc3);

// "Elenco distributori": the suppliers of a publisher per company.
struct DISTRIBUTORE_MARCA {
    int COD_FORNITORE = 0;
    int COD_DITTA = 0;
    QString DISTRIBUTORE; // RAGSOC + " (" + FISC_PROV + ")", empty when the account is missing
    QString DITTA;
    bool operator==(const DISTRIBUTORE_MARCA &) const = default;
};
QList<DISTRIBUTORE_MARCA> DISTRIBUTORI_MARCA(int marca);

// The label under the publisher's EAN field: when the publisher has no CODICE_EAN the prefix
// is derived from its books and stored (CALCOLA_CODICE_EAN_MARCA), and its text returned.
QString EAN_MARCA(int marca);

// A customer subcategory linked to an account kind (TBU_SUBCATGCLI) with its description.
struct SOTTOCATEGORIA_CLIENTE {
    int CODICE = 0;
    QString DESCRIZIONE;
};
QList<SOTTOCATEGORIA_CLIENTE> SOTTOCATEGORIE_DEL_TIPO(const QString &tipo);
bool COLLEGA_SOTTOCATEGORIA_CLIENTE(const QString &tipo, int sottocategoria);
void SCOLLEGA_SOTTOCATEGORIA_CLIENTE(const QString &tipo, int sottocategoria);

// Installation 1061: the translated descriptions of a category.
void SALVA_TRADUZIONI_CATEGORIA(int categoria, const QString &fr, const QString &es, const QString &uk);

// The account kinds (code letter, description).
QList<QPair<QString, QString>> TIPI_ANAGRAFICA();
// The categories (code, description) for the F6 destination.
QList<QPair<int, QString>> ELENCO_CATEGORIE();

// Installation 1041, a double click on the publisher's EAN label: only when the first publisher
// by description has code 0, every article with MARCA 0 whose barcode's five characters after
// the third are the CODICE_EAN of a publisher gets that publisher (articles with no such
// characters are left alone). One transaction; avanzamento gets those characters of each
// article in turn. Returns the articles assigned, -1 when the first publisher is not code 0.
int ASSEGNA_MARCHE_DA_CODICE_A_BARRE(const std::function<void(const QString &)> &avanzamento = {});

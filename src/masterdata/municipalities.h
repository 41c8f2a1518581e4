#pragma once
// Municipalities, provinces and postal codes: the municipalities file the program ships
// (ISTAT list), the fill of Province and Localita of a new archive, the locality searches of
// the municipalities dialog and of the account card, and the street list of a multi-postcode
// city.

#include "platform/db/dataset.h"

#include <QList>
#include <QString>

// One municipality of the shipped list.
struct ComuneIstat {
    QString NOME;
    QString SIGLA_PROVINCIA;
    QString PROVINCIA;
    QString CODICE_CATASTALE;
};

// The shipped municipalities, in the order of the list.
const QList<ComuneIstat> &COMUNI_ISTAT();
// The folder holding the program's own "COMUNI.txt".
QString CARTELLA_COMUNI_PROGRAMMA();
// The folder of "COMUNI.txt" for the fiscal code: the main database's folder when it holds one,
// else the program's own.
QString CARTELLA_COMUNI(const QString &dbPrincipale);

// Fills Province and Localita from the shipped list when Province is empty (a new archive), in
// one transaction; postal codes stay empty. Returns the localities added.
int RIEMPI_PROVINCE_E_COMUNI();

// The locality search of the municipalities dialog: localities matching any word of localita,
// postal codes holding every word of cap, and the province code; all bound.
void CERCA_LOCALITA(db::Query &query, const QString &localita, const QString &cap, const QString &provincia);
// The localities of a province (all when it is empty), for the card's locality list.
void APRI_LOCALITA_PROVINCIA(db::Query &query, const QString &provincia);
// The provinces by name (live).
void APRI_PROVINCE(db::Query &query);
// Opens the localities empty, ready for an insert.
void APRI_LOCALITA_VUOTA(db::Query &query);
// The province name of a code; empty when missing.
QString DESCRIZIONE_PROVINCIA(const QString &codice);

// The streets of a multi-postcode city's province: VINDIRIZZO, CAP, N_CIV; true when any.
bool APRI_VIE(db::Query &query, const QString &provincia);

#pragma once
// The lists of code and text the masterdata windows offer in their combo boxes, read from the
// main archive.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

struct VOCE_COMBO {
    QVariant CODICE;
    QString TESTO;
};
using VOCI_COMBO = QVector<VOCE_COMBO>;

// The rows of a statement given as lines with :NAME values: code from the first column, text
// from the second. A database error is logged and gives the rows read so far; a server that
// cannot be reached raises it (db::DbError::isConnectionLost()).
VOCI_COMBO LEGGI_VOCI(const QStringList &sql, const QVariantMap &valori = {});

VOCI_COMBO VOCI_PAGAMENTI();
// Provinces: by code with the code as text, or by name with the name.
VOCI_COMBO VOCI_SIGLE_PROVINCE();
VOCI_COMBO VOCI_PROVINCE();
VOCI_COMBO VOCI_LISTINI_DOCUMENTI();
// The price lists of TB_LISTINI, with "(Nessuno)" as code 0.
VOCI_COMBO VOCI_LISTINI();
VOCI_COMBO VOCI_TIPI_LISTINO();
// The subcategories of an account kind.
VOCI_COMBO VOCI_SOTTOCATEGORIE(const QString &tipo);
// The account browser's category: subcategory 200 of the kind, or (sottocategoria above 0)
// that one only.
VOCI_COMBO VOCI_CATEGORIA_ELENCO(const QString &tipo, int sottocategoria);
VOCI_COMBO VOCI_ZONE();
VOCI_COMBO VOCI_AGENTI();
VOCI_COMBO VOCI_NAZIONI();
VOCI_COMBO VOCI_TIPI_DOCUMENTO();
VOCI_COMBO VOCI_ALIQUOTE_IVA();
// The account kinds (tipo not empty: that one only).
VOCI_COMBO VOCI_TIPI_ANAGRAFICA(const QString &tipo);
// The localities of the accounts, as code and text; empty ones left out.
VOCI_COMBO VOCI_LOCALITA_ANAGRAFICHE();
// The distinct values of an account column (FISC_LOCALITA or FISC_PROV) among the accounts of
// a kind, trimmed, empty ones left out, in order.
QStringList VALORI_ANAGRAFICHE(const QString &tipo, const QString &colonna);
// The description of an account kind (empty when none).
QString DESCRIZIONE_TIPO_ANAGRAFICA(const QString &tipo);
// The account kind stored for a code typed in any case; false when none.
bool TIPO_ANAGRAFICA_ESISTENTE(const QString &tipo, QString &codice);
// The lowest customer code above 0 (0 when none).
int PRIMO_CLIENTE();
// The lowest article code of the catalogue (0 when none).
int PRIMO_ARTICOLO();
// An account's phone and fax numbers; false (both empty) when there is no such account.
bool TELEFONO_E_FAX_ANAGRAFICA(int codice, QString &tel, QString &fax);
// A company's name and colour (null when none); false when there is no such company.
bool DITTA_E_COLORE(int ditta, QString &ragioneSociale, QVariant &colore);

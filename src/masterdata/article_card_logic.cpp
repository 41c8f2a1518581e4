/*
 * Logic behind the article card: loading and creating rows of TB_ARTICOLO as maps keyed by
 * upper-case column name, the card's look-up lists, barcode and ISBN checks and conversions,
 * proposals drawn from other articles, and the writes. A save writes only the listed card columns
 * that the row holds and the table has, all in one transaction. After a successful insert the new
 * code goes into COD_ARTICOLO_INSERITO. Stock counts in TB_INVENTARI have no key, so a change or
 * delete matches a row by the values the grid read and acts on one such row. Functions with an
 * errore output catch the database error and return its message.
 */
#include "masterdata/article_card_logic.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_lookups.h"
#include "core/records/reservation_services.h"
#include "core/records/stock_totals.h"
#include "core/services/barcodes.h"
#include "masterdata/book_catalogue.h"
#include "platform/dates/dates.h"
#include "platform/db/dataset.h"

#include <QRegularExpression>
#include <QSet>

// Written only after an insert has been committed; an update leaves it unchanged.
int COD_ARTICOLO_INSERITO = 0;
bool CHIUDI_DOPO_SALVA = false;

namespace
{

// Null, or a string that is empty once trimmed. An integer 0 reads as "0", so it does not count as
// empty.
bool vuoto(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Installation variants: the codes of each row.
struct RigaVariante {
    QSet<int> codici;
    void (*applica)(VARIANTI_SCHEDA_ARTICOLO &);
};
// A code may appear in several rows, and every matching row applies in table order. For example,
// 1001 turns on QTA_MODIFICABILE and turns off COPIA_PREZZO_ACQ.
const RigaVariante tabellaVarianti[] = {
    {{1001, 1010, 1013, 1019, 1020, 2021, 2022},
     [](VARIANTI_SCHEDA_ARTICOLO &v) { v.QTA_MODIFICABILE = true; }},
    {{1999}, [](VARIANTI_SCHEDA_ARTICOLO &v) { v.AGGIORNA_WEB = true; }},
    {{1003}, [](VARIANTI_SCHEDA_ARTICOLO &v) { v.NASCONDI_TOOLBAR = true; }},
    {{1094}, [](VARIANTI_SCHEDA_ARTICOLO &v) { v.CODBAR_SEI_CIFRE = true; }},
    {{1001}, [](VARIANTI_SCHEDA_ARTICOLO &v) { v.COPIA_PREZZO_ACQ = false; }},
};

} // namespace

// Starts from the struct's defaults and applies each matching row. A code found in no row gets the
// defaults unchanged.
VARIANTI_SCHEDA_ARTICOLO VARIANTI_SCHEDA(int zupcod)
{
    VARIANTI_SCHEDA_ARTICOLO v;
    for (const RigaVariante &r : tabellaVarianti)
        if (r.codici.contains(zupcod))
            r.applica(v);
    return v;
}

const QStringList &COLONNE_SCHEDA_ARTICOLO()
{
    // Built once and shared. This order is the column order of the INSERT in SALVA_RIGA_ARTICOLO.
    static const QStringList colonne = {QStringLiteral("CODICE"),
                                        QStringLiteral("CODBAR_UNITARIO"),
                                        QStringLiteral("L_ISBN"),
                                        QStringLiteral("COD_INTERNO"),
                                        QStringLiteral("CATEGORIA"),
                                        QStringLiteral("SUBCATEGORIA"),
                                        QStringLiteral("MARCA"),
                                        QStringLiteral("DESCRIZIONE"),
                                        QStringLiteral("LINEA"),
                                        QStringLiteral("L_PAGINE"),
                                        QStringLiteral("L_CODCOLLANA"),
                                        QStringLiteral("L_EDIZIONE"),
                                        QStringLiteral("PREZZO"),
                                        QStringLiteral("PREZZO_ACQ"),
                                        QStringLiteral("L_NUMCOLLANA"),
                                        QStringLiteral("L_VOLUME"),
                                        QStringLiteral("COD_VALUTA"),
                                        QStringLiteral("COD_IVA"),
                                        QStringLiteral("QTA_SOTTOSCORATA"),
                                        QStringLiteral("QTA_MIN"),
                                        QStringLiteral("QTA"),
                                        QStringLiteral("SC_VENDITA"),
                                        QStringLiteral("IVAINCLUSA"),
                                        QStringLiteral("IVAINCLUSAA"),
                                        QStringLiteral("L_OUTASSORTIMENTO"),
                                        QStringLiteral("L_ESAURITO"),
                                        QStringLiteral("FORMATO"),
                                        QStringLiteral("UBICAZIONE"),
                                        QStringLiteral("PEZZO"),
                                        QStringLiteral("PESO"),
                                        QStringLiteral("L_CODVESP"),
                                        QStringLiteral("LINEA_2"),
                                        QStringLiteral("TIPOLOGIA_2"),
                                        QStringLiteral("PRESENZA_INTERNET"),
                                        QStringLiteral("LINK_FOTO"),
                                        QStringLiteral("ANNULLATO")};
    return colonne;
}

// Only the row the query is on after Open is read. Names are upper-cased so they match
// COLONNE_SCHEDA_ARTICOLO whatever case the driver reports. The map is empty when no row has the
// code.
QVariantMap CARICA_RIGA_ARTICOLO(int codice)
{
    QVariantMap riga;
    db::Query q;
    q.SQL << QStringLiteral("SELECT TB_ARTICOLO.* FROM TB_ARTICOLO ")
          << QStringLiteral("WHERE TB_ARTICOLO.CODICE=:C");
    q.SetParam(QStringLiteral("C"), codice);
    q.Open();
    if (!q.IsEmpty())
        for (const QString &n : q.FieldNames())
            riga.insert(n.toUpper(), q.FieldByName(n).Value());
    return riga;
}

// The defaults are inserted after the copy, so they replace base's values for these keys. A base
// from an existing article therefore gets a new CODICE. A VALUTA_ARTICOLO that is not a number
// gives currency 0.
QVariantMap NUOVA_RIGA_ARTICOLO(const QVariantMap &base)
{
    QVariantMap riga = base;
    riga.insert(QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("TB_ARTICOLO")));
    riga.insert(QStringLiteral("IVAINCLUSA"), IMPOSTAZIONI.PREZZO_IVA == QLatin1String("S"));
    riga.insert(QStringLiteral("IVAINCLUSAA"), IMPOSTAZIONI.PREZZOA_IVA == QLatin1String("S"));
    riga.insert(QStringLiteral("FORMATO"), QStringLiteral(" "));
    riga.insert(QStringLiteral("PEZZO"), QStringLiteral(" "));
    riga.insert(QStringLiteral("COD_IVA"), IMPOSTAZIONI.COD_IVA_DEFAULT);
    riga.insert(QStringLiteral("COD_VALUTA"), IMPOSTAZIONI.VALUTA_ARTICOLO.trimmed().toInt());
    riga.insert(QStringLiteral("MARCA"), 0);
    riga.insert(QStringLiteral("SUBCATEGORIA"), 0);
    riga.insert(QStringLiteral("ANNULLATO"), false);
    return riga;
}

// Every list except Sottocategoria selects CODICE and TESTO. filtro is used only for
// subcategories, and COD_CATEGORIA>0 means filtro 0 returns no rows.
QList<VOCE_ELENCO> VOCI_ELENCO(ElencoArticolo elenco, int filtro)
{
    db::Query q;
    switch (elenco) {
    case ElencoArticolo::Categoria:
        q.SQL << QStringLiteral("SELECT CODICE, DESCRIZIONE AS TESTO FROM TB_CATEGORIA ORDER BY DESCRIZIONE");
        break;
    case ElencoArticolo::Sottocategoria:
        q.SQL << QStringLiteral("SELECT TBU_CATEG.COD_SOTTOCATEGORIA AS CODICE, TB_SUBCATEG.DESCRSUBCAT, "
                                "TB_SUBCATEG.NOTA, "
                                "TB_CATEGORIA.DESCRIZIONE")
              << QStringLiteral("FROM (TBU_CATEG INNER JOIN TB_CATEGORIA ON TBU_CATEG.COD_CATEGORIA = "
                                "TB_CATEGORIA.CODICE) "
                                "INNER JOIN TB_SUBCATEG ON TBU_CATEG.COD_SOTTOCATEGORIA = TB_SUBCATEG.CODICE")
              << QStringLiteral("WHERE TBU_CATEG.COD_CATEGORIA = :PCategoria AND TBU_CATEG.COD_CATEGORIA>0")
              << QStringLiteral(
                     "ORDER BY TB_CATEGORIA.DESCRIZIONE, TB_SUBCATEG.DESCRSUBCAT, TB_SUBCATEG.NOTA");
        q.SetParam(QStringLiteral("PCategoria"), filtro);
        break;
    case ElencoArticolo::Marca:
        q.SQL << QStringLiteral("SELECT CODICE, DESCRIZIONE AS TESTO FROM TB_MARCA ORDER BY DESCRIZIONE");
        break;
    case ElencoArticolo::Collana:
        q.SQL << QStringLiteral("SELECT CODICE, COLLANA AS TESTO FROM TB_COLLANA ORDER BY COLLANA");
        break;
    case ElencoArticolo::Volume:
        q.SQL << QStringLiteral("SELECT CODICE, VOLUME AS TESTO FROM TB_VOLUMI ORDER BY ORDINE");
        break;
    case ElencoArticolo::Valuta:
        q.SQL << QStringLiteral("SELECT CODICE, COD_MONETA AS TESTO FROM TB_MONETE ORDER BY CODICE");
        break;
    case ElencoArticolo::Iva:
        q.SQL << QStringLiteral("SELECT CODICE, DESCRIZIONE AS TESTO FROM TB_IVA ORDER BY CODICE");
        break;
    }
    QList<VOCE_ELENCO> voci;
    try {
        // A failed read is logged and gives an empty list instead of an exception, so the card
        // opens with that list empty.
        q.Open();
    } catch (const db::DbError &e) {
        SCRIVI_LOG(QStringLiteral("Scheda articolo : elenco non letto : ") + e.message(),
                   QStringLiteral(".log"));
        return voci;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        VOCE_ELENCO v;
        v.codice = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        if (elenco == ElencoArticolo::Sottocategoria) {
            v.testo = q.FieldByName(QStringLiteral("DESCRSUBCAT")).AsString();
            // A subcategory with a note shows both, e.g. "Narrativa" and "ragazzi" give "Narrativa
            // : ragazzi".
            const QString nota = q.FieldByName(QStringLiteral("NOTA")).AsString();
            if (!nota.isEmpty())
                v.testo += QStringLiteral(" : ") + nota;
        } else {
            v.testo = q.FieldByName(QStringLiteral("TESTO")).AsString();
        }
        voci << v;
    }
    return voci;
}

// Read the same way as CARICA_RIGA_ARTICOLO: upper-case keys, empty when the category is missing.
QVariantMap RIGA_CATEGORIA(int categoria)
{
    QVariantMap r;
    db::Query q;
    q.SQL << QStringLiteral("SELECT * FROM TB_CATEGORIA WHERE CODICE = :C");
    q.SetParam(QStringLiteral("C"), categoria);
    q.Open();
    if (!q.IsEmpty())
        for (const QString &n : q.FieldNames())
            r.insert(n.toUpper(), q.FieldByName(n).Value());
    return r;
}

// The path is built with backslashes for ESISTE_FILE, then returned with forward slashes. For
// example, LINK_FOTO "C:\foto" and logo "a.png" check "C:\foto\a.png" and return "C:/foto/a.png".
QString FILE_LOGO_MARCA(int marca)
{
    const QString logo = archivio()
                             .scalar(QStringLiteral("SELECT LINK_LOGO FROM TB_MARCA WHERE CODICE = :M"),
                                     {{QStringLiteral("M"), marca}})
                             .toString();
    if (logo.trimmed().isEmpty())
        return QString();
    const QString file = IMPOSTAZIONI.LINK_FOTO + QLatin1Char('\\') + logo;
    RECORD_DATA_GMA data;
    return ESISTE_FILE(file, data) ? QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')) : QString();
}

// Empty when no currency has the code, because an invalid QVariant converts to an empty string.
QString SIMBOLO_VALUTA(int valuta)
{
    return archivio()
        .scalar(QStringLiteral("SELECT SIMBOLO FROM TB_MONETE WHERE CODICE = :V"),
                {{QStringLiteral("V"), valuta}})
        .toString();
}

// The services may be missing; in that case the stored QTA is returned and the article is not
// touched.
double AGGIORNA_GIACENZA_APERTURA(SCH_ARTICOLO &articolo)
{
    ServiziPrenotazioni *servizi = SERVIZI_PRENOTAZIONI();
    if (!servizi)
        return articolo.QTA;
    return servizi->AGGIORNA_GIACENZA_ARTICOLO(archivio(), articolo, QString(), articolo.QTA);
}

// Dashes are removed first. Only a 12-character result gets a check digit; 13-character codes and
// other lengths are kept as typed.
QString NORMALIZZA_CODICE_BARRE(const QString &testo)
{
    QString codice = testo;
    codice.remove(QLatin1Char('-'));
    if (codice.size() == 12) {
        try {
            codice += QString::number(CALCOLA_CIFRA_CONTROLLO_EAN(codice));
        } catch (const std::invalid_argument &) {
            // not twelve digits: stored as typed
        }
    }
    return codice;
}

// Kind 1 searches COD_INTERNO and any other kind searches CODBAR_UNITARIO. Only these two literal
// names go into the SQL; the text is bound as a parameter. Empty text returns false without a
// query.
bool CONTROLLA_CODICE_ESISTENTE(int tipo, const QString &testo)
{
    if (testo.isEmpty())
        return false;
    const QString colonna = tipo == 1 ? QStringLiteral("COD_INTERNO") : QStringLiteral("CODBAR_UNITARIO");
    return archivio()
        .scalar(QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE %1 = :T").arg(colonna),
                {{QStringLiteral("T"), testo}})
        .isValid();
}

QString AVVISO_CODICE_BARRE(const QString &codice)
{
    static const QRegularExpression trediciCifre(QStringLiteral("^[0-9]{13}$"));
    // For exactly 13 digits, only the check digit decides, whatever the prefix.
    if (trediciCifre.match(codice).hasMatch()) {
        const int attesa = CALCOLA_CIFRA_CONTROLLO_EAN(codice);
        if (codice.at(12).unicode() - '0' == attesa)
            return {};
        // The message quotes the digit found and the one computed from the first twelve.
        return QStringLiteral("Il codice a barre %1 non è un EAN-13 valido: la cifra di controllo è %2, "
                              "dovrebbe essere %3.")
            .arg(codice, codice.at(12))
            .arg(attesa);
    }
    QString messaggio;
    // A "978" code that is not 13 digits is passed to VERIFICA_ISBN. Any other code passes with no
    // warning.
    if (codice.startsWith(QLatin1String("978")) && !VERIFICA_ISBN(codice, messaggio))
        return QStringLiteral("Il codice a barre %1 non è un ISBN valido: un ISBN ha 13 cifre, "
                              "l'ultima di controllo.")
            .arg(codice);
    return {};
}

bool LIBRO_DA_CODICE_BARRE(const QString &codiceBarre, QString &isbn, int &marca)
{
    // Requires the "978" prefix and no warning from AVVISO_CODICE_BARRE, so an EAN-13 with a bad
    // check digit returns false.
    if (!codiceBarre.startsWith(QLatin1String("978")) || !AVVISO_CODICE_BARRE(codiceBarre).isEmpty())
        return false;
    isbn = CONVERTI_ISBN13_IN_ISBN10(codiceBarre);
    marca = CERCA_MARCA_DA_ISBN(codiceBarre);
    return true;
}

bool CODICE_BARRE_DA_ISBN(QString &isbn, QString &codiceBarre)
{
    // Acts only when the barcode is still empty and the ISBN has 9 or 10 characters. Otherwise
    // both outputs stay untouched.
    if ((isbn.size() != 9 && isbn.size() != 10) || !codiceBarre.isEmpty())
        return false;
    if (isbn.size() == 9)
        isbn = CONVERTI_ISBN10_IN_EAN13(isbn).mid(3);
    codiceBarre = CONVERTI_ISBN10_IN_EAN13(isbn);
    return true;
}

// The title must match exactly once '?' characters are removed. Authors are counted by LINEA, and
// the first row after sorting by count wins. The query does not fix which author wins a tie.
QString AUTORE_PIU_FREQUENTE(const QString &descrizione)
{
    QString titolo = descrizione;
    titolo.remove(QLatin1Char('?'));
    db::Query q;
    q.SQL << QStringLiteral("SELECT TB_ARTICOLO.LINEA, Count(*) AS TOT ")
          << QStringLiteral("FROM TB_ARTICOLO")
          << QStringLiteral("WHERE (( TB_ARTICOLO.DESCRIZIONE=:TITOLO))")
          << QStringLiteral("GROUP BY TB_ARTICOLO.LINEA") << QStringLiteral("ORDER BY Count(*) DESC");
    q.SetParam(QStringLiteral("TITOLO"), titolo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("LINEA")).AsString();
}

bool SOTTOCATEGORIA_DA_COLLANA(int collana, int &sottocategoria, int &categoria)
{
    db::Query q;
    // Articles with subcategory 0 are left out. The most frequent subcategory and category pair in
    // the series is returned through the outputs.
    q.SQL << QStringLiteral("SELECT TB_ARTICOLO.SUBCATEGORIA, TB_ARTICOLO.CATEGORIA, Count( * ) AS TOT")
          << QStringLiteral("FROM TB_ARTICOLO")
          << QStringLiteral("WHERE ( TB_ARTICOLO.L_CODCOLLANA=:COLLANA ) ")
          << QStringLiteral(" AND ( TB_ARTICOLO.SUBCATEGORIA <> 0 ) ")
          << QStringLiteral("GROUP BY TB_ARTICOLO.SUBCATEGORIA, TB_ARTICOLO.CATEGORIA")
          << QStringLiteral("ORDER BY Count( * ) DESC");
    q.SetParam(QStringLiteral("COLLANA"), collana);
    q.Open();
    if (q.IsEmpty())
        return false;
    sottocategoria = q.FieldByName(QStringLiteral("SUBCATEGORIA")).AsInteger();
    categoria = q.FieldByName(QStringLiteral("CATEGORIA")).AsInteger();
    return true;
}

// Limited to the current company through COD_DITTA. Only the first matching distributor is used,
// as two lines: "RAGSOC RAGSOC2" and "LOCALITA (PROV), Tel TEL".
QStringList RIGHE_DISTRIBUTORE(int marca)
{
    db::Query q;
    q.SQL << QStringLiteral(
                 "SELECT TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.FISC_LOCALITA, "
                 "TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.TEL, TB_ANAGRAFICA.FAX ")
          << QStringLiteral("FROM TB_ANAGRAFICA INNER JOIN SCUO_ASSOCIA ON TB_ANAGRAFICA.CODICE = "
                            "SCUO_ASSOCIA.COD_FORNITORE ")
          << QStringLiteral("WHERE SCUO_ASSOCIA.COD_MARCA=:MARCA AND SCUO_ASSOCIA.COD_DITTA=:DITTA");
    q.SetParam(QStringLiteral("MARCA"), marca);
    q.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    q.Open();
    if (q.IsEmpty())
        return {};
    auto f = [&q](const char *n) { return q.FieldByName(QLatin1String(n)).AsString(); };
    return {f("RAGSOC") + QLatin1Char(' ') + f("RAGSOC2"), f("FISC_LOCALITA") + QStringLiteral(" (") +
                                                               f("FISC_PROV") + QStringLiteral("), Tel ") +
                                                               f("TEL")};
}

// Unlike RIGHE_DISTRIBUTORE there is no company filter, so a supplier from any company can be
// returned. Publisher 0 returns empty without a query.
QString FORNITORE_DELLA_MARCA(int marca)
{
    if (marca == 0)
        return QString();
    db::Query q;
    q.SQL << QStringLiteral("SELECT TB_ANAGRAFICA.RAGSOC, SCUO_ASSOCIA.COD_MARCA")
          << QStringLiteral("FROM TB_ANAGRAFICA INNER JOIN SCUO_ASSOCIA ON TB_ANAGRAFICA.CODICE = "
                            "SCUO_ASSOCIA.COD_FORNITORE")
          << QStringLiteral("WHERE SCUO_ASSOCIA.COD_MARCA= :MARCA");
    q.SetParam(QStringLiteral("MARCA"), marca);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RAGSOC")).AsString();
}

QString GENERA_CODICE_BARRE_ARTICOLO(int marca, int codice)
{
    // With the six-digit variant the article code is padded, e.g. 42 gives "000042".
    if (VARIANTI_SCHEDA(IMPOSTAZIONI.ZUPCOD).CODBAR_SEI_CIFRE)
        return RIEMPI_NUMERO_A_SINISTRA(codice, 6, QStringLiteral("0"));
    // Otherwise "8" and the publisher padded to six digits make a number: publisher 123 gives
    // "8000123", so 8000123 is passed with the article code.
    return GENERA_CODBAR_INTERNO(
        (QStringLiteral("8") + RIEMPI_NUMERO_A_SINISTRA(marca, 6, QStringLiteral("0"))).toInt(), codice);
}

EsitoSalvataggio SALVA_RIGA_ARTICOLO(QVariantMap &riga, bool inserimento, QString &errore,
                                     const QVariantMap &letta)
{
    errore.clear();
    // A row with neither an internal code nor a description is dropped before any database work.
    if (vuoto(riga.value(QStringLiteral("COD_INTERNO"))) && vuoto(riga.value(QStringLiteral("DESCRIZIONE"))))
        return EsitoSalvataggio::Scartato;

    const QString codiceBarre = riga.value(QStringLiteral("CODBAR_UNITARIO")).toString();
    // On an update, with APREZZO_ACQ "S" and a "978" barcode, a non-zero last purchase price
    // replaces both the purchase and the sale price.
    if (!inserimento && IMPOSTAZIONI.APREZZO_ACQ == QLatin1String("S") &&
        codiceBarre.startsWith(QLatin1String("978"))) {
        double netto = 0, iva = 0;
        QString data;
        const double prezzo =
            CALCOLA_ULTIMO_PREZZO_ACQUISTO(riga.value(QStringLiteral("CODICE")).toInt(), netto, iva, data);
        if (prezzo != 0) {
            riga.insert(QStringLiteral("PREZZO_ACQ"), prezzo);
            riga.insert(QStringLiteral("PREZZO"), prezzo);
        }
    }

    db::Database &d = archivio();
    QStringList colonne;
    // A column is written only when the row holds it and the table has it, so a database lacking
    // one of the listed columns still saves.
    for (const QString &c : COLONNE_SCHEDA_ARTICOLO())
        if (riga.contains(c) && d.hasColumn(QStringLiteral("TB_ARTICOLO"), c))
            colonne << c;
    QVariantMap valori;
    for (const QString &c : colonne)
        valori.insert(c, riga.value(c));

    try {
        db::Transaction tr(d);
        if (inserimento) {
            QStringList segni;
            for (const QString &c : colonne)
                segni << QLatin1Char(':') + c;
            const QString istruzione = QStringLiteral("INSERT INTO TB_ARTICOLO (") +
                                       colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                       segni.join(QStringLiteral(", ")) + QLatin1Char(')');
            // Up to six runs of the same statement. The error is rethrown at attempt 5, or when
            // CONTROLLA_CHIAVE_DUPLICATA returns true. Otherwise a fresh CODICE replaces the
            // failed one and the statement runs again.
            for (int tentativo = 0;; ++tentativo) {
                try {
                    d.exec(istruzione, valori);
                    break;
                } catch (const db::DbError &e) {
                    if (tentativo >= 5 || CONTROLLA_CHIAVE_DUPLICATA(e))
                        throw;
                    valori.insert(QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("TB_ARTICOLO")));
                }
            }
        } else {
            // Without the row as read, the stored one (no other workstation's change is seen).
            const QVariantMap prima =
                letta.isEmpty() ? CARICA_RIGA_ARTICOLO(riga.value(QStringLiteral("CODICE")).toInt()) : letta;
            // Only fields that differ from prima are written, keyed by CODICE. QTA is passed in
            // the last list so the stock is written as a difference and counts changed on other
            // workstations are kept.
            db::updateChanged(d, QStringLiteral("TB_ARTICOLO"), {QStringLiteral("CODICE")}, prima, valori,
                              {QStringLiteral("QTA")});
        }
        tr.commit();
    } catch (const db::DbError &e) {
        errore = e.message();
        // A conflict means the row changed or vanished since it was read, so the card reloads. Any
        // other error is a refusal.
        return e.isConflict() ? EsitoSalvataggio::Ricaricare : EsitoSalvataggio::Rifiutato;
    }
    // A retried insert may have stored a different code from the one the card proposed, so the map
    // takes the code actually written.
    riga.insert(QStringLiteral("CODICE"), valori.value(QStringLiteral("CODICE")));
    if (inserimento)
        COD_ARTICOLO_INSERITO = riga.value(QStringLiteral("CODICE")).toInt();

    // The publisher's prefix, learnt from the first saved book of a kind the category codes.
    const int marca = riga.value(QStringLiteral("MARCA")).toInt();
    // Runs after the commit, so the article is already saved. A prefix is learnt only when the
    // publisher has none yet and the category's reference is ISBN or ISSN.
    if (marca != 0 && !codiceBarre.isEmpty()) {
        const QVariant prefisso =
            d.scalar(QStringLiteral("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = :M"),
                     {{QStringLiteral("M"), marca}});
        const QString riferimento =
            d.scalar(QStringLiteral("SELECT RIFERI_EAN FROM TB_CATEGORIA WHERE CODICE = :C"),
                     {{QStringLiteral("C"), riga.value(QStringLiteral("CATEGORIA")).toInt()}})
                .toString()
                .trimmed();
        if (vuoto(prefisso) && (riferimento == QLatin1String("ISBN") || riferimento == QLatin1String("ISSN")))
            GENERA_EAN_MARCA(1, marca, codiceBarre, riferimento);
    }
    return EsitoSalvataggio::Salvato;
}

bool ELIMINA_RIGA_ARTICOLO(int codice, QString &errore)
{
    try {
        db::Database &d = archivio();
        db::Transaction tr(d);
        // deleted elsewhere meanwhile: nothing to report as done
        if (bound::exec(d, QStringLiteral("DELETE FROM TB_ARTICOLO WHERE CODICE = ?"), {codice}) == 0) {
            errore = db::conflictMessage();
            return false;
        }
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
        return false;
    }
}

// There is no catch here, so a database error reaches the caller.
void SALVA_LINK_FOTO(int codice, const QString &link)
{
    db::Database &d = archivio();
    db::Transaction tr(d);
    d.exec(QStringLiteral("UPDATE TB_ARTICOLO SET LINK_FOTO = :L WHERE CODICE = :C"),
           {{QStringLiteral("L"), link}, {QStringLiteral("C"), codice}});
    tr.commit();
}

namespace
{

// The condition of one stock-count row as the grid read it.
const QString kRigaInventario = QStringLiteral(
    "COD_ARTICOLO = :A AND COALESCE(DATA_INVENTARIO, '') = :D0 AND COALESCE(QTA_PRESENTE, 0) = :Q0 "
    "AND COALESCE(COD_DITTA, 0) = :DI0");

// The read values go under D0, Q0 and DI0. An update can then bind its new values as D and Q in
// the same map.
QVariantMap valoriRigaInventario(int codice, const RIGA_INVENTARIO &letta)
{
    return {{QStringLiteral("A"), codice},
            {QStringLiteral("D0"), letta.DATA_INVENTARIO},
            {QStringLiteral("Q0"), letta.QTA_PRESENTE},
            {QStringLiteral("DI0"), letta.COD_DITTA}};
}

// Runs "UPDATE TB_INVENTARI SET ..." or "DELETE FROM TB_INVENTARI" on one row matching the read
// one: SQLite through its rowid, MariaDB with LIMIT 1.
bool suUnaRigaInventario(const QString &azione, QVariantMap valori, QString &errore)
{
    try {
        db::Database &d = archivio();
        db::Transaction tr(d);
        // The row is counted first so that a row already changed or deleted elsewhere gives a
        // clear message instead of a silent no-op.
        if (!d.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_INVENTARI WHERE ") + kRigaInventario, valori)
                 .toInt()) {
            errore = QStringLiteral("La riga di inventario non esiste più.");
            return false;
        }
        // SQLite targets a single row through a rowid subquery with LIMIT 1. Other backends put
        // LIMIT 1 on the statement itself. Either way only one of several identical rows changes.
        if (d.backend() == db::Backend::SQLite)
            d.exec(azione + QStringLiteral(" WHERE rowid = (SELECT rowid FROM TB_INVENTARI WHERE ") +
                       kRigaInventario + QStringLiteral(" LIMIT 1)"),
                   valori);
        else
            d.exec(azione + QStringLiteral(" WHERE ") + kRigaInventario + QStringLiteral(" LIMIT 1"), valori);
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
        return false;
    }
}

} // namespace

bool MODIFICA_INVENTARIO(int codice, const RIGA_INVENTARIO &letta, const QString &data, double qta,
                         QString &errore)
{
    QString memorizzata;
    // The date typed as dd/mm/yyyy becomes yyyymmdd. Anything that does not convert to 8
    // characters is refused before the database is touched.
    DateCharToAnsi(memorizzata, data);
    if (memorizzata.trimmed().size() != 8) {
        errore = QStringLiteral("Data non valida");
        return false;
    }
    QVariantMap valori = valoriRigaInventario(codice, letta);
    valori.insert(QStringLiteral("D"), memorizzata);
    valori.insert(QStringLiteral("Q"), qta);
    return suUnaRigaInventario(
        QStringLiteral("UPDATE TB_INVENTARI SET DATA_INVENTARIO = :D, QTA_PRESENTE = :Q"), valori, errore);
}

// Deletes one row matching the values read, through the same path as a change.
bool ELIMINA_INVENTARIO(int codice, const RIGA_INVENTARIO &letta, QString &errore)
{
    return suUnaRigaInventario(QStringLiteral("DELETE FROM TB_INVENTARI"),
                               valoriRigaInventario(codice, letta), errore);
}

ULTIMO_ACQUISTO ULTIMO_PREZZO_ACQUISTO(int codice)
{
    ULTIMO_ACQUISTO u;
    double netto = 0, iva = 0;
    // Net and VAT amounts are computed but only the price and date are kept.
    u.prezzo = CALCOLA_ULTIMO_PREZZO_ACQUISTO(codice, netto, iva, u.data);
    return u;
}

QList<RIGA_INVENTARIO> INVENTARI_ARTICOLO(int codice)
{
    QList<RIGA_INVENTARIO> righe;
    db::Query q;
    q.SQL << QStringLiteral("SELECT data_inventario, cod_articolo, QTA_PRESENTE, PREZZO_ACQUISTO, "
                            "PREZZO_VENDITA, COD_DITTA ")
          << QStringLiteral("FROM TB_INVENTARI ") << QStringLiteral("WHERE TB_INVENTARI.COD_ARTICOLO= :C");
    q.SetParam(QStringLiteral("C"), codice);
    q.Open();
    // The rows come back in the database's order, as the query has no ORDER BY.
    for (q.First(); !q.Eof(); q.Next())
        righe << RIGA_INVENTARIO{q.FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString(),
                                 q.FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat(),
                                 q.FieldByName(QStringLiteral("COD_DITTA")).AsInteger()};
    return righe;
}

bool AGGIUNGI_INVENTARIO(int codice, const QString &data, double qta, double prezzoVendita,
                         double prezzoAcquisto, QString &errore)
{
    QString memorizzata;
    // Checked the same way as in MODIFICA_INVENTARIO: the converted date must have 8 characters.
    DateCharToAnsi(memorizzata, data);
    if (memorizzata.trimmed().size() != 8) {
        errore = QStringLiteral("Data non valida");
        return false;
    }
    try {
        db::Database &d = archivio();
        db::Transaction tr(d);
        // The new count belongs to the current company, taken from the settings rather than from
        // the caller.
        d.exec(QStringLiteral(
                   "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, PREZZO_VENDITA, "
                   "PREZZO_ACQUISTO, COD_DITTA) VALUES (:A, :D, :Q, :PV, :PA, :DI)"),
               {{QStringLiteral("A"), codice},
                {QStringLiteral("D"), memorizzata},
                {QStringLiteral("Q"), qta},
                {QStringLiteral("PV"), prezzoVendita},
                {QStringLiteral("PA"), prezzoAcquisto},
                {QStringLiteral("DI"), IMPOSTAZIONI.CODICEDITTA}});
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
        return false;
    }
}

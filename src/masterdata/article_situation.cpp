/*
 * Builds the pages of an article's situation: sold, loaded, supplier returns, retail sales, other
 * unloads and open orders, each a PAGINA_SITUAZIONE of formatted rows with totals. Each page
 * composes a WHERE condition from party type, document type, date range and company filter, stores
 * it in condizione, and runs it through apri over the shared join of movements, documents, parties
 * and document types. Small helpers fill the names, document captions and line amounts.
 * RIGHE_STAMPA_ALTRIDOC takes a stored condition and produces printable rows with contact details,
 * and installation variants switch the company filter and the orders cut-off.
 */
#include "masterdata/article_situation.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_articles.h"
#include "core/services/amounts.h"
#include "core/services/calendar.h"
#include "platform/db/dataset.h"

namespace
{

enum class VarianteSituazione {
    AltriScarichi,   // the page of the other unloads
    VendutoPerDitta, // the sold page of the current company only
    OrdinatiRecenti, // the ordered page from November 2013 on
};

// Installation codes that enable each variant, checked through attiva.
const installazione::Varianti<VarianteSituazione> kVariantiSituazione{
    {VarianteSituazione::AltriScarichi, {1006, 1008, 1014, 1017, 1020, 1027, 1057, 1071, 1088, 1116, 1999}},
    {VarianteSituazione::VendutoPerDitta, {1070}},
    {VarianteSituazione::OrdinatiRecenti, {1061}},
};

// Shared FROM clause; every join is inner, so a movement missing its document, party or document
// type never appears on any page.
const QString kJoin = QStringLiteral(
    "FROM ((TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) "
    "INNER JOIN TB_ANAGRAFICA ON TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE) "
    "INNER JOIN TB_TIPIDOC ON TB_DOCUMENTI.COD_TIPO = TB_TIPIDOC.CODICE ");

// Column list for apri; the row helpers read these names and aliases (DESCR_ARTICOLO,
// CODICE_TIPODOC, CODANA), so renaming one here breaks them.
const QString kColonne = QStringLiteral(
    "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.DESCRIZIONE AS DESCR_ARTICOLO, TB_MOVIMENTO.QTA, "
    "TB_MOVIMENTO.IVA, "
    "TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.SC1, TB_MOVIMENTO.SC2, TB_MOVIMENTO.SC3, TB_MOVIMENTO.SC1_LORDO, "
    "TB_MOVIMENTO.OMAGGIO, TB_MOVIMENTO.N_COLLI, TB_MOVIMENTO.QTA_VENDITA, TB_MOVIMENTO.COD_MONETA, "
    "TB_MOVIMENTO.IVAINCLUSA, "
    "TB_MOVIMENTO.CODICE_IVA, TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.COD_ALLEGATO, "
    "TB_MOVIMENTO.DATA_CONSEGNA, "
    "TB_DOCUMENTI.COD_TIPO AS CODICE_TIPODOC, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.MOVIM_DATA, "
    "TB_DOCUMENTI.SCONTO_INCONDIZIONATO, TB_DOCUMENTI.PAGATO, TB_DOCUMENTI.RESA, TB_DOCUMENTI.QUADRATURA, "
    "TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, "
    "TB_ANAGRAFICA.CODICE AS CODANA, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COD_TIPO ");

// Copies a QDate into the day, month and year record that the SQL date helpers take.
RECORD_DATA_GMA gma(const QDate &d)
{
    RECORD_DATA_GMA r;
    r.GIORNO = quint16(d.day());
    r.MESE = quint16(d.month());
    r.ANNO = quint16(d.year());
    return r;
}

// The SQL range text for campo between dal and al, as FORMATTA_INTERVALLO_DATE_SQL writes it;
// callers add the surrounding AND themselves.
QString periodo(const QString &campo, const QDate &dal, const QDate &al)
{
    QString r;
    FORMATTA_INTERVALLO_DATE_SQL(campo, gma(dal), gma(al), r);
    return r;
}

// Empty when not applied; otherwise a clause with a leading space, ready to append, so company 2
// gives " AND TB_DOCUMENTI.COD_DITTA=2".
QString filtroDitta(bool applica)
{
    return applica
               ? QStringLiteral(" AND TB_DOCUMENTI.COD_DITTA=") + QString::number(IMPOSTAZIONI.CODICEDITTA)
               : QString();
}

// Every page except the retail and other-unloads ones passes this to filtroDitta.
bool dittaTutte()
{
    return installazione::filtraPerDitta();
}

QString data(const QVariant &v)
{
    // A null value or one that is not a date gives an empty string.
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString nome(db::Query &q)
{
    const QString ragsoc = q.FieldByName(QStringLiteral("RAGSOC")).AsString();
    // The business name, or surname and first name when RAGSOC is blank or only spaces.
    return ragsoc.trimmed().isEmpty()
               ? q.FieldByName(QStringLiteral("COGNOME")).AsString() + QLatin1Char(' ') +
                     q.FieldByName(QStringLiteral("NOME")).AsString()
               : ragsoc;
}

QString nomeCompleto(db::Query &q)
{
    const QString ragsoc = q.FieldByName(QStringLiteral("RAGSOC")).AsString();
    // Like nome but appends RAGSOC2 after a space, which leaves a trailing space when RAGSOC2 is
    // empty.
    return ragsoc.trimmed().isEmpty()
               ? q.FieldByName(QStringLiteral("COGNOME")).AsString() + QLatin1Char(' ') +
                     q.FieldByName(QStringLiteral("NOME")).AsString()
               : ragsoc + QLatin1Char(' ') + q.FieldByName(QStringLiteral("RAGSOC2")).AsString();
}

QString info(db::Query &q)
{
    // Caption "<type description> n° <number> del dd/MM/yyyy" built from the current row.
    return q.FieldByName(QStringLiteral("DESCRIZONE")).AsString() + QStringLiteral(" n° ") +
           q.FieldByName(QStringLiteral("MOVIM_NUM")).AsString() + QStringLiteral(" del ") +
           data(q.FieldByName(QStringLiteral("MOVIM_DATA")).Value());
}

QString importo(double v, int moneta)
{
    // Currency 1 uses the amount formatter with the configured decimals; any other currency goes
    // through the "#,##0" mask with no decimals.
    if (moneta == 1) {
        QString t;
        FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, v, t);
        return t;
    }
    return formattaConMaschera(QStringLiteral("#,##0"), v);
}

QString numeroTesto(double v)
{
    // Mask with optional decimals, used for the discount columns.
    return formattaConMaschera(QStringLiteral("#,##0.##"), v);
}

// The amounts of a line, as a document line computes them.
void importiRiga(db::Query &q, RIGA_SITUAZIONE &r)
{
    // Feeds CALCOLA_IMPORTO_RIGA the same fields a document line carries, with the document's
    // unconditional discount passed as SC4.
    RECORD_CALCOLO_RIGA c;
    c.PREZZO = q.FieldByName(QStringLiteral("PREZZO")).AsFloat();
    c.SC1 = q.FieldByName(QStringLiteral("SC1")).AsFloat();
    c.SC2 = q.FieldByName(QStringLiteral("SC2")).AsFloat();
    c.SC3 = q.FieldByName(QStringLiteral("SC3")).AsFloat();
    c.SC4 = q.FieldByName(QStringLiteral("SCONTO_INCONDIZIONATO")).AsFloat();
    c.SC1_LORDO = q.FieldByName(QStringLiteral("SC1_LORDO")).AsInteger() != 0;
    c.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
    c.QTA_VENDITA =
        q.FieldByName(QStringLiteral("QTA_VENDITA")).AsFloat(); // the installation that prices by it
    c.IVA = q.FieldByName(QStringLiteral("IVA")).AsFloat();
    c.CODICE_IVA = q.FieldByName(QStringLiteral("CODICE_IVA")).AsInteger();
    c.IVA_INCLUSA = q.FieldByName(QStringLiteral("IVAINCLUSA")).AsInteger() != 0;
    const int moneta = q.FieldByName(QStringLiteral("COD_MONETA")).AsInteger();
    c.COD_MONETA = moneta;
    c.OMAGGIO = q.FieldByName(QStringLiteral("OMAGGIO")).AsInteger() != 0;
    // The unit price is kept before the call, so PrezzoUnitario shows the stored price even if the
    // calculation changes c.
    const double prezzo = c.PREZZO;
    double netto = 0;
    // Returns the line total and writes the net unit price into netto; all three amounts are
    // formatted in the line's currency.
    r.IMPORTO = CALCOLA_IMPORTO_RIGA(c, netto);
    r.PrezzoUnitario = importo(prezzo, moneta);
    r.PrezzoNetto = importo(netto, moneta);
    r.TotImponibile = importo(r.IMPORTO, moneta);
    r.SC1 = numeroTesto(c.SC1);
    r.SC2 = numeroTesto(c.SC2);
    r.SC3 = numeroTesto(c.SC3);
}

// "Documento" of a sale line: the invoice that took a delivery note over, when there is one.
QString documentoVendita(db::Query &q)
{
    const int tipo = q.FieldByName(QStringLiteral("CODICE_TIPODOC")).AsInteger();
    const QString proprio = q.FieldByName(QStringLiteral("COD_SINT")).AsString() + QLatin1Char(' ') +
                            q.FieldByName(QStringLiteral("MOVIM_NUM")).AsString() + QLatin1Char('.') +
                            data(q.FieldByName(QStringLiteral("MOVIM_DATA")).Value());
    // Only document types 3 and 6 look for a linked document; any other type gets the plain info
    // caption.
    if (tipo != 3 && tipo != 6)
        return info(q);
    // Finds the document that TB_DIFFERITI links to this one through COD_DOCDDT.
    db::Query f;
    f.SQL << QStringLiteral("SELECT TB_DIFFERITI.COD_DOCFATTURA, TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, "
                            "TB_DOCUMENTI.PAGATO, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.MOVIM_DATA ")
          << QStringLiteral(
                 "FROM TB_TIPIDOC INNER JOIN (TB_DOCUMENTI INNER JOIN TB_DIFFERITI ON TB_DOCUMENTI.CODICE = "
                 "TB_DIFFERITI.COD_DOCFATTURA) ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO ")
          << QStringLiteral("WHERE TB_DIFFERITI.COD_DOCDDT=:DOC");
    f.SetParam(QStringLiteral("DOC"), q.FieldByName(QStringLiteral("COD_DOCUMENTO")).AsInteger());
    f.Open();
    // With no link, the short own caption "<COD_SINT> <number>.<date>" is returned.
    if (f.IsEmpty())
        return proprio;
    // With a link, the caption starts with "[P]." when that document is paid, then its own
    // caption, then this document's caption in brackets.
    return (f.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0 ? QStringLiteral("[P].") : QString()) +
           f.FieldByName(QStringLiteral("DESCRIZONE")).AsString() + QStringLiteral(" n°") +
           f.FieldByName(QStringLiteral("MOVIM_NUM")).AsString() + QStringLiteral(" del ") +
           data(f.FieldByName(QStringLiteral("MOVIM_DATA")).Value()) + QStringLiteral(" (") + proprio +
           QLatin1Char(')');
}

QString allegato(int codice)
{
    // A code of 0 or below, like an unknown code, gives an empty string, so callers can always
    // append the result.
    if (codice <= 0)
        return QString();
    db::Query a;
    a.SQL << QStringLiteral("SELECT COD_INTERNO, DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = :C");
    a.SetParam(QStringLiteral("C"), codice);
    a.Open();
    return a.IsEmpty() ? QString()
                       : QStringLiteral(" (") + a.FieldByName(QStringLiteral("COD_INTERNO")).AsString() +
                             QLatin1Char(':') + a.FieldByName(QStringLiteral("DESCRIZIONE")).AsString() +
                             QLatin1Char(')');
}

void apri(db::Query &q, const QString &where, const QString &ordine)
{
    // Every movement page opens through here, so all share one column list and join and the row
    // helpers can read any of those columns; the WHERE text is appended as given.
    q.SQL << kColonne << kJoin << QStringLiteral("WHERE ") + where;
    // An empty ordine adds no ORDER BY, leaving the rows in whatever order the database returns.
    if (!ordine.isEmpty())
        q.SQL << ordine;
    OPEN_SQL(q);
}

} // namespace

bool INSTALLAZIONE_ALTRI_SCARICHI(int zupcod)
{
    // True when zupcod is among the codes listed for the other-unloads variant.
    return kVariantiSituazione.attiva(VarianteSituazione::AltriScarichi, zupcod);
}

PAGINA_SITUAZIONE PAGINA_VENDUTO(int articolo, int anagrafica, const QDate &dal, const QDate &al)
{
    PAGINA_SITUAZIONE p;
    // Customer parties only, RESA=0, inside the period, and the listed document types, with type 6
    // counted only for movements of TIPO 'S'.
    QString c = QStringLiteral("TB_ANAGRAFICA.COD_TIPO='C' AND TB_DOCUMENTI.RESA=0 AND ") +
                periodo(QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), dal, al) +
                QStringLiteral(
                    "AND ((TB_DOCUMENTI.COD_TIPO=6 AND TB_MOVIMENTO.TIPO='S') OR TB_DOCUMENTI.COD_TIPO=31 OR "
                    "TB_DOCUMENTI.COD_TIPO=3 OR TB_DOCUMENTI.COD_TIPO=1 OR TB_DOCUMENTI.COD_TIPO=2 OR "
                    "TB_DOCUMENTI.COD_TIPO=21)");
    // A given party is replaced by its secondary destinations: party 5 with destinations 8 and 9
    // filters CODICE=8 OR CODICE=9, and the party's own code is used only when it has none.
    if (anagrafica > 0) {
        QStringList destinazioni;
        db::Query d;
        d.SQL << QStringLiteral(
            "SELECT COD_SECONDARIA FROM TB_DESTINAZIONI WHERE COD_PRINCIPALE=:A AND COD_SECONDARIA<> 0");
        d.SetParam(QStringLiteral("A"), anagrafica);
        d.Open();
        for (d.First(); !d.Eof(); d.Next())
            destinazioni << QStringLiteral("TB_ANAGRAFICA.CODICE=") +
                                QString::number(d.FieldByName(QStringLiteral("COD_SECONDARIA")).AsInteger());
        c +=
            destinazioni.isEmpty()
                ? QStringLiteral(" AND TB_ANAGRAFICA.CODICE=") + QString::number(anagrafica)
                : QStringLiteral(" AND (") + destinazioni.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    }
    // The company filter applies for the VendutoPerDitta installation or when the installation
    // filters by company.
    c += filtroDitta(kVariantiSituazione.attiva(VarianteSituazione::VendutoPerDitta) || dittaTutte());
    // condizione holds the filter without the article term, so RIGHE_STAMPA_ALTRIDOC can combine
    // it with an article code.
    p.condizione = c;
    db::Query q;
    // An article of 0 or below lists the sales of every article.
    apri(q,
         (articolo > 0 ? QStringLiteral(" TB_MOVIMENTO.COD_ARTICOLO=") + QString::number(articolo) +
                             QStringLiteral(" AND ")
                       : QString()) +
             c,
         QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA "));
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        r.Documento = documentoVendita(q);
        importiRiga(q, r);
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        r.PAGATO = q.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0;
        r.COD_ARTICOLO = q.FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger();
        r.CODANA = q.FieldByName(QStringLiteral("CODANA")).AsInteger();
        // For one article the column names the buyer and any attached article; for all articles it
        // shows the line's article description instead.
        r.Acquirente = articolo > 0
                           ? nome(q) + allegato(q.FieldByName(QStringLiteral("COD_ALLEGATO")).AsInteger())
                           : q.FieldByName(QStringLiteral("DESCR_ARTICOLO")).AsString();
        p.totaleQta += r.QTA;
        p.totaleImporto += r.IMPORTO;
        p.righe << r;
    }
    return p;
}

PAGINA_SITUAZIONE PAGINA_CARICATO(int articolo, int anagrafica, const QDate &dal, const QDate &al)
{
    PAGINA_SITUAZIONE p;
    // Each OR branch pairs a party type with a document type, and for type 3 with the RESA flag,
    // so type 3 counts as loaded from a supplier only when it is not a return and from a customer
    // only when it is.
    QString c =
        periodo(QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), dal, al) + QStringLiteral(" AND ") +
        QStringLiteral("( (TB_ANAGRAFICA.COD_TIPO='C' AND TB_DOCUMENTI.COD_TIPO=4) OR "
                       "(TB_ANAGRAFICA.COD_TIPO='F' AND TB_DOCUMENTI.COD_TIPO=3 AND TB_DOCUMENTI.RESA=0) OR "
                       "(TB_ANAGRAFICA.COD_TIPO='C' AND TB_DOCUMENTI.COD_TIPO=3 AND TB_DOCUMENTI.RESA<>0) OR "
                       "(TB_ANAGRAFICA.COD_TIPO='C' AND TB_DOCUMENTI.COD_TIPO=33) OR "
                       "(TB_ANAGRAFICA.COD_TIPO='F' AND TB_DOCUMENTI.COD_TIPO=26) OR "
                       "(TB_ANAGRAFICA.COD_TIPO='F' AND TB_DOCUMENTI.COD_TIPO=1) )");
    if (anagrafica > 0)
        c += QStringLiteral(" AND TB_ANAGRAFICA.CODICE=") + QString::number(anagrafica);
    if (articolo > 0)
        c += QStringLiteral(" AND TB_MOVIMENTO.COD_ARTICOLO=") + QString::number(articolo);
    c += filtroDitta(dittaTutte());
    p.condizione = c;
    db::Query q;
    apri(q, c, QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA "));
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        // Returns get the prefix "Resa : " and every caption carries the party type in brackets,
        // such as "[F] ...".
        r.Documento =
            (q.FieldByName(QStringLiteral("RESA")).AsInteger() != 0 ? QStringLiteral("Resa : ") : QString()) +
            QLatin1Char('[') + q.FieldByName(QStringLiteral("COD_TIPO")).AsString() + QStringLiteral("] ") +
            info(q);
        importiRiga(q, r);
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        r.N_COLLI = q.FieldByName(QStringLiteral("N_COLLI")).AsFloat();
        r.PAGATO = q.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0;
        r.COD_ARTICOLO = q.FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger();
        r.CODANA = q.FieldByName(QStringLiteral("CODANA")).AsInteger();
        // Only RAGSOC is used here, so a party with a blank business name shows an empty buyer,
        // unlike in nome.
        r.Acquirente = articolo > 0 ? q.FieldByName(QStringLiteral("RAGSOC")).AsString()
                                    : q.FieldByName(QStringLiteral("DESCR_ARTICOLO")).AsString();
        p.totaleQta += r.QTA;
        p.totaleImporto += r.IMPORTO;
        p.totaleColli += r.N_COLLI;
        p.righe << r;
    }
    return p;
}

PAGINA_SITUAZIONE PAGINA_RESE_FORNITORE(int articolo, const QDate &dal, const QDate &al)
{
    PAGINA_SITUAZIONE p;
    // Supplier parties with type 4 when it is not a return, or type 3 when it is.
    const QString c =
        QStringLiteral(
            "TB_ANAGRAFICA.COD_TIPO='F' AND (((TB_DOCUMENTI.RESA=0) AND (TB_DOCUMENTI.COD_TIPO=4)) "
            "OR ((TB_DOCUMENTI.RESA<>0) AND (TB_DOCUMENTI.COD_TIPO=3))) AND ") +
        periodo(QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), dal, al) + filtroDitta(dittaTutte());
    p.condizione = c;
    db::Query q;
    // No guard on the article: its code is always added, and no ORDER BY is given.
    apri(q,
         QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO=") + QString::number(articolo) + QStringLiteral(" AND ") +
             c,
         QString());
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        r.Documento = (q.FieldByName(QStringLiteral("RESA")).AsInteger() != 0
                           ? QStringLiteral("RESA")
                           : q.FieldByName(QStringLiteral("DESCRIZONE")).AsString()) +
                      QStringLiteral(" n° ") + q.FieldByName(QStringLiteral("MOVIM_NUM")).AsString() +
                      QStringLiteral(" del ") + data(q.FieldByName(QStringLiteral("MOVIM_DATA")).Value());
        r.Acquirente = q.FieldByName(QStringLiteral("RAGSOC")).AsString();
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        // The amount is price times quantity, with no discounts or VAT, and is always formatted as
        // currency 1.
        r.IMPORTO = q.FieldByName(QStringLiteral("PREZZO")).AsFloat() * r.QTA;
        r.TotImponibile = importo(r.IMPORTO, 1);
        p.totaleQta += r.QTA;
        p.totaleImporto += r.IMPORTO;
        p.righe << r;
    }
    return p;
}

PAGINA_SITUAZIONE PAGINA_DETTAGLIO(int articolo, const QDate &dal, const QDate &al)
{
    PAGINA_SITUAZIONE p;
    db::Query q;
    // Reads TB_VENDETTAGLIO rather than the movement join, giving one row per sale day with the
    // summed quantity and the summed price times quantity.
    q.SQL << QStringLiteral("SELECT  TB_VENDETTAGLIO.COD_ARTICOLO, ")
          << QStringLiteral("TB_VENDETTAGLIO.DATA AS D_VENDITA, ")
          << QStringLiteral("SUM( TB_VENDETTAGLIO.QTA) AS T_VENDITA, ")
          << QStringLiteral("SUM( TB_VENDETTAGLIO.QTA * TB_VENDETTAGLIO.PREZZO) AS T_PREZZO")
          << QStringLiteral("FROM TB_VENDETTAGLIO ")
          << QStringLiteral("WHERE ( TB_VENDETTAGLIO.COD_ARTICOLO>0) AND ( TB_VENDETTAGLIO.COD_ARTICOLO=") +
                 QString::number(articolo) + QStringLiteral(") AND ") +
                 periodo(QStringLiteral("TB_VENDETTAGLIO.DATA"), dal, al)
          << QStringLiteral("GROUP BY ") << QStringLiteral(" TB_VENDETTAGLIO.DATA , ")
          << QStringLiteral("TB_VENDETTAGLIO.COD_ARTICOLO ")
          << QStringLiteral("ORDER BY TB_VENDETTAGLIO.DATA");
    OPEN_SQL(q);
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        r.DataConsegna = data(q.FieldByName(QStringLiteral("D_VENDITA")).Value());
        r.QTA = q.FieldByName(QStringLiteral("T_VENDITA")).AsFloat();
        r.IMPORTO = q.FieldByName(QStringLiteral("T_PREZZO")).AsFloat();
        // FORMATO_IMPORTI when it is set, otherwise a fixed mask with two decimals.
        r.TotImponibile = formattaConMaschera(
            FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, r.IMPORTO);
        p.totaleQta += r.QTA;
        p.totaleImporto += r.IMPORTO;
        p.righe << r;
    }
    return p;
}

PAGINA_SITUAZIONE PAGINA_ALTRI_SCARICHI(int articolo, const QDate &dal, const QDate &al)
{
    PAGINA_SITUAZIONE p;
    // This page adds no company filter, and type 6 counts only for movements of TIPO 'V', while
    // the sold page takes TIPO 'S'.
    const QString c =
        QStringLiteral("TB_ANAGRAFICA.COD_TIPO='C' AND ") +
        periodo(QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), dal, al) +
        QStringLiteral(" AND TB_DOCUMENTI.RESA=0 AND ((TB_DOCUMENTI.COD_TIPO=6 AND TB_MOVIMENTO.TIPO='V') OR "
                       "TB_DOCUMENTI.COD_TIPO=7 OR TB_DOCUMENTI.COD_TIPO=21 OR TB_DOCUMENTI.COD_TIPO=32 OR "
                       "TB_DOCUMENTI.COD_TIPO=22)");
    p.condizione = c;
    db::Query q;
    apri(q,
         QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO=") + QString::number(articolo) + QStringLiteral(" AND ") +
             c,
         QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA "));
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        r.Documento = info(q);
        r.Acquirente = nomeCompleto(q);
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        r.IMPORTO = q.FieldByName(QStringLiteral("PREZZO")).AsFloat() * r.QTA;
        r.TotImponibile = importo(r.IMPORTO, 1);
        p.totaleQta += r.QTA;
        p.totaleImporto += r.IMPORTO;
        p.righe << r;
    }
    return p;
}

PAGINA_SITUAZIONE PAGINA_ORDINATI(int articolo)
{
    PAGINA_SITUAZIONE p;
    // Open order lines: movement STATO 0, document type 10, and QUADRATURA other than 11; NULL is
    // allowed explicitly because <> alone rejects it.
    QString c = QStringLiteral("TB_MOVIMENTO.STATO = 0 AND TB_DOCUMENTI.COD_TIPO = 10 AND "
                               "(TB_DOCUMENTI.QUADRATURA <> 11 OR TB_DOCUMENTI.QUADRATURA IS NULL) ");
    // The OrdinatiRecenti installation keeps only documents dated after the fixed cut-off passed
    // to FORMATTA_DATA_SQL.
    if (kVariantiSituazione.attiva(VarianteSituazione::OrdinatiRecenti)) {
        QString d;
        FORMATTA_DATA_SQL(QStringLiteral("10/31/2013"), d);
        c += QStringLiteral(" AND ( TB_DOCUMENTI.MOVIM_DATA > ") + d + QStringLiteral(")");
    }
    c += filtroDitta(dittaTutte());
    p.condizione = c;
    db::Query q;
    apri(q,
         QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO=") + QString::number(articolo) + QStringLiteral(" AND ") +
             c,
         QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA "));
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_SITUAZIONE r;
        r.Documento = info(q);
        // The party type in brackets comes before the full name.
        r.Acquirente = QLatin1Char('[') + q.FieldByName(QStringLiteral("COD_TIPO")).AsString() +
                       QStringLiteral("] ") + nomeCompleto(q);
        r.DataConsegna = data(q.FieldByName(QStringLiteral("DATA_CONSEGNA")).Value());
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        // Orders add only quantities; no amount goes into totaleImporto.
        p.totaleQta += r.QTA;
        p.righe << r;
    }
    return p;
}

QString TITOLO_STAMPA_SITUAZIONE(const QDate &dal, const QDate &al, const QString &pagina)
{
    quint16 giorni = 0;
    // DESCRIVI_MESE also returns the number of days in dal's month through giorni.
    const QString mese = DESCRIVI_MESE(dal.month(), dal.year(), giorni);
    // A range covering exactly one calendar month, from day 1 to its last day, is titled by month
    // name; any other range shows both dates.
    if (dal.day() == 1 && dal.month() == al.month() && dal.year() == al.year() && al.day() == giorni)
        return QStringLiteral("Riepilogo relativo al mese di ") + mese + QLatin1Char(' ') +
               QString::number(dal.year()) + QStringLiteral(" [") + pagina + QLatin1Char(']');
    return QStringLiteral("Riepilogo relativo al periodo dal ") + dal.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" al ") + al.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" [") +
           pagina + QLatin1Char(']');
}

QList<RIGA_STAMPA_ALTRIDOC> RIGHE_STAMPA_ALTRIDOC(int articolo, const QString &condizione)
{
    QList<RIGA_STAMPA_ALTRIDOC> righe;
    db::Query q;
    // Own column list with party contact fields and the document type aliased TIPO_DOC; condizione
    // comes from a page's PAGINA_SITUAZIONE and may only use the joined tables.
    q.SQL
        << QStringLiteral(
               "SELECT TB_ANAGRAFICA.CODICE, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, "
               "TB_ANAGRAFICA.NOME, "
               "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.COD_TIPO, TB_ANAGRAFICA.TEL, TB_ANAGRAFICA.COD_INTERNO, "
               "TB_MOVIMENTO.N_COLLI, TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA, TB_MOVIMENTO.IVA, "
               "TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.TIPO, TB_TIPIDOC.DESCRIZONE, TB_DOCUMENTI.MOVIM_NUM, "
               "TB_DOCUMENTI.QUADRATURA, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.COD_TIPO AS TIPO_DOC, "
               "TB_DOCUMENTI.PAGATO ")
        << kJoin
        << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO = ") + QString::number(articolo) +
               QStringLiteral(" AND ") + condizione
        << QStringLiteral("ORDER By TB_ANAGRAFICA.CODICE, TB_ANAGRAFICA.COGNOME, TB_DOCUMENTI.MOVIM_DATA, "
                          "TB_MOVIMENTO.COD_ARTICOLO, TB_ANAGRAFICA.CODICE");
    OPEN_SQL(q);
    // The article is loaded once, and its description and volume text go on every row.
    SCH_ARTICOLO art;
    CARICA_ARTICOLO_DA_DATABASE(articolo, false, art);
    // A volume of 99 adds "Vol. Unico" and a positive one adds "Vol. n"; with no volume the text
    // keeps a trailing space.
    QString testoArticolo = art.DESCRIZIONE + QLatin1Char(' ');
    if (art.L_VOLUME == 99)
        testoArticolo += QStringLiteral("Vol. Unico");
    else if (art.L_VOLUME > 0)
        testoArticolo += QStringLiteral("Vol. ") + QString::number(art.L_VOLUME);
    // contatti caches the address and contact line per party, so each party's record is loaded
    // only once.
    QHash<int, QString> contatti;
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_STAMPA_ALTRIDOC r;
        r.CODICE = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        r.nome = nomeCompleto(q);
        r.COD_INTERNO = q.FieldByName(QStringLiteral("COD_INTERNO")).AsString();
        r.TEL = q.FieldByName(QStringLiteral("TEL")).AsString();
        if (!contatti.contains(r.CODICE)) {
            SCH_ANAGRAFICA a;
            CARICA_ANAGRAFICA_DA_DATABASE(r.CODICE, false, a);
            // Street and locality always appear, then mobile, phone and mail only when they are
            // filled.
            QString t = a.FISC_VIA + QStringLiteral(" - ") + a.FISC_LOCALITA;
            if (!a.CELLULARE.isEmpty())
                t += QStringLiteral(" Cel. : ") + a.CELLULARE;
            if (!a.TEL.isEmpty())
                t += QStringLiteral(" Tel. : ") + a.TEL;
            if (!a.E_MAIL.isEmpty())
                t += QStringLiteral(" mail : ") + a.E_MAIL;
            contatti.insert(r.CODICE, t);
        }
        r.contatti = contatti.value(r.CODICE);
        r.COD_ARTICOLO = articolo;
        r.articolo = testoArticolo;
        r.codiceArticolo = art.COD_INTERNO;
        r.N_COLLI = q.FieldByName(QStringLiteral("N_COLLI")).AsFloat();
        r.documento = info(q);
        r.QTA = q.FieldByName(QStringLiteral("QTA")).AsFloat();
        // A type 26 document with QUADRATURA 11 is marked "[LOTTO CHIUSO]"; a paid document then
        // appends " (PAGATO)", so both together give "[LOTTO CHIUSO] (PAGATO)".
        if (q.FieldByName(QStringLiteral("TIPO_DOC")).AsInteger() == 26 &&
            q.FieldByName(QStringLiteral("QUADRATURA")).AsInteger() == 11)
            r.stato = QStringLiteral("[LOTTO CHIUSO]");
        if (q.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0)
            r.stato += QStringLiteral(" (PAGATO)");
        r.PREZZO = q.FieldByName(QStringLiteral("PREZZO")).AsFloat();
        righe << r;
    }
    return righe;
}

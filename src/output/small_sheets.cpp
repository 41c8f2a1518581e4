/*
 * Builds the data of two small print-outs. TESTATA_ELENCO reads a document once and keeps it in
 * the header it returns, and RIGHE_ELENCO lists that kept document's article lines, so the header
 * must be read first. RIGHE_CONSEGNE stands alone: it reads an account's movement lines straight
 * from the tables. The only installation variant here narrows those delivery lines to documents of
 * type 6.
 */
#include "output/small_sheets.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/records_documents.h"
#include "documents/document_store.h"
#include "output/sheet_rows.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace
{

// The installation variants of the small sheets, one row each.
enum class VarianteFogliBrevi {
    ConsegneSoloTipo6, // deliveries of type 6 only
};

// Built on first use and kept for the program's life; it holds the single variant, tied to
// installation 1002.
const installazione::Varianti<VarianteFogliBrevi> &variantiFogliBrevi()
{
    static const installazione::Varianti<VarianteFogliBrevi> tabella{
        {VarianteFogliBrevi::ConsegneSoloTipo6, {1002}},
    };
    return tabella;
}

} // namespace

namespace stampa
{

TestataElenco TESTATA_ELENCO(int documento)
{
    TestataElenco t;
    // The document once, through the store; its type and account by their own read.
    std::optional<documenti::Documento> letto = documenti::leggiDocumento(archivio(), documento, false);
    // A missing document gives a header with trovata false and no document, so RIGHE_ELENCO then
    // returns no lines.
    if (!letto)
        return t;
    // The two tables are joined only through the two code filters, so a missing type or account
    // yields no row and the header stays not found.
    Riga r({QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_ANAGRAFICA.RAGSOC")},
           QStringLiteral(
               "FROM TB_TIPIDOC, TB_ANAGRAFICA WHERE TB_TIPIDOC.CODICE = ? AND TB_ANAGRAFICA.CODICE = ?"),
           {letto->testata.COD_TIPO, letto->testata.COD_ANAG});
    if (!r.next())
        return t;
    t.trovata = true;
    t.tipo = r.t("DESCRIZONE");
    t.ragsoc = r.t("RAGSOC");
    t.data = letto->testata.MOVIM_DATA;
    // The document read above is moved into shared ownership, so RIGHE_ELENCO works on this same
    // copy and never reads it again.
    t.documento = std::make_shared<const documenti::Documento>(std::move(*letto));
    return t;
}

QVector<RigaElenco> RIGHE_ELENCO(const TestataElenco &t)
{
    QVector<RigaElenco> righe;
    if (!t.documento)
        return righe;
    // An empty FORMATO_IMPORTI setting falls back to two decimals with thousands separators.
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    // The articles of the lines, a few hundred codes a statement.
    struct ArticoloElenco {
        QString codiceInterno, descrizione, marca;
        QVariant categoria; // null: none
    };
    QHash<int, ArticoloElenco> articoli;
    QList<int> codici;
    // Lines with article code 99999 are the free lines and are skipped. righePerCodici also drops
    // code 0 and repeated codes before querying.
    for (const documenti::RigaDocumento &m : t.documento->righe)
        if (m.COD_ARTICOLO != 99999)
            codici << m.COD_ARTICOLO;
    righePerCodici(
        codici,
        {QStringLiteral("TB_ARTICOLO.CODICE"), QStringLiteral("TB_ARTICOLO.COD_INTERNO"),
         QStringLiteral("TB_ARTICOLO.DESCRIZIONE AS ST_ARTICOLO"),
         QStringLiteral("TB_MARCA.DESCRIZIONE AS ST_MARCA"),
         QStringLiteral("TB_CATEGORIA.DESCRIZIONE AS ST_CATEGORIA")},
        QStringLiteral("FROM (TB_ARTICOLO LEFT JOIN TB_CATEGORIA ON TB_CATEGORIA.CODICE = "
                       "TB_ARTICOLO.CATEGORIA) LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
                       "WHERE TB_ARTICOLO.CODICE IN (%1)"),
        [&](const Riga &a) {
            articoli.insert(a.i("CODICE"),
                            {a.t("COD_INTERNO"), a.t("ST_ARTICOLO"), a.t("ST_MARCA"),
                             a.v("ST_CATEGORIA").isNull() ? QVariant() : QVariant(a.t("ST_CATEGORIA"))});
        });
    // Lines of an article on file, by category description (none first), then by line.
    QVector<const documenti::RigaDocumento *> elenco;
    // A line whose article no longer exists in TB_ARTICOLO gets no entry in articoli and is left
    // out as well.
    for (const documenti::RigaDocumento &m : t.documento->righe)
        if (m.COD_ARTICOLO != 99999 && articoli.contains(m.COD_ARTICOLO))
            elenco.append(&m);
    // The sort is stable, so lines of the same category keep their document order. Lines without a
    // category come first, and categories compare ignoring case, so "abc" and "ABC" stay in line
    // order.
    std::stable_sort(elenco.begin(), elenco.end(), [&](const auto *x, const auto *y) {
        const QVariant cx = articoli.value(x->COD_ARTICOLO).categoria,
                       cy = articoli.value(y->COD_ARTICOLO).categoria;
        if (cx.isNull() != cy.isNull())
            return cx.isNull();
        return cx.toString().compare(cy.toString(), Qt::CaseInsensitive) < 0;
    });
    for (const documenti::RigaDocumento *m : elenco) {
        // The key was checked with contains above, so this lookup never inserts an empty article.
        const ArticoloElenco &a = articoli[m->COD_ARTICOLO];
        RigaElenco x;
        x.COD_INTERNO = a.codiceInterno;
        // The brand is put in front only when the description does not already hold it. For
        // example, "Bic" and "Penna" give "Bic Penna", while "Penna Bic" stays as it is. An empty
        // brand is contained in any text, so the description then stands alone.
        x.DESCRATICOLO =
            a.descrizione.contains(a.marca) ? a.descrizione : a.marca + QLatin1Char(' ') + a.descrizione;
        x.ST_CATEGORIA = a.categoria.toString();
        x.PEZZO = m->PEZZO.trimmed();
        x.QTA = m->QTA;
        x.ST_IMPORTO = formattaConMaschera(maschera, m->PREZZO);
        x.ditta = t.documento->testata.COD_DITTA;
        righe.append(x);
    }
    return righe;
}

QVector<RigaConsegna> RIGHE_CONSEGNE(int anagrafica)
{
    QVector<RigaConsegna> righe;
    // The lines come ordered by document code, then date, then ORDINE_2. All documents of the
    // account are included, whatever their type, unless the variant for type 6 is active.
    Riga r(
        {QStringLiteral("TB_MOVIMENTO.DESCRIZIONE"), QStringLiteral("TB_MOVIMENTO.PREZZO"),
         QStringLiteral("TB_MOVIMENTO.QTA"), QStringLiteral("TB_MOVIMENTO.DATA_CONSEGNA")},
        QStringLiteral(
            "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE "
            "WHERE TB_DOCUMENTI.COD_ANAG = ?") +
            (variantiFogliBrevi().attiva(VarianteFogliBrevi::ConsegneSoloTipo6)
                 ? QStringLiteral(" AND (TB_DOCUMENTI.COD_TIPO = 6)")
                 : QString()) +
            QStringLiteral(
                " ORDER BY TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.ORDINE_2"),
        {anagrafica});
    while (r.next())
        righe.append({r.t("DESCRIZIONE"), r.n("PREZZO"), r.n("QTA"), r.v("DATA_CONSEGNA").toDate()});
    return righe;
}

} // namespace stampa

/*
 * Seeds a freshly created archive with the lookup rows its first account and article need.
 * RIGHE_INIZIALI_ARCHIVIO_NUOVO writes nothing unless every table it fills exists and neither
 * TB_ANAGRAFICA nor TB_ARTICOLO holds a row other than code 0. It then fills, inside one
 * transaction, each lookup table that has no row of its own, using the constant arrays here, and
 * records the table's name. categorieAnagrafica does the same for one account kind's categories
 * and their links. After the commit it links category 1 and logs the list of tables it filled.
 */
#include "core/schema/first_rows.h"

#include "core/base/log.h"
#include "core/records/codes.h"
#include "core/schema/schema_upgrade.h"
#include "core/schema/schema_upgrade_util.h"

#include <iterator>

namespace schema
{

namespace
{

// A code and its description, for the customer and supplier categories; descriptions are UTF-8
// literals.
struct Riga {
    int codice;
    const char *descrizione;
};

// Every count in this file goes through here: the named parameters are bound and the query's first
// value is read as an int.
int conta(db::Database &d, const QString &sql, const QVariantMap &valori = {})
{
    return d.scalar(sql, valori).toInt();
}

// Kind letters as the documents, lists and e-invoices use them.
const struct {
    // The letter is stored as text, since TB_TIPOANAGRAFICA keys on a one-letter code.
    const char *codice, *descrizione;
} kTipiAnagrafica[] = {
    {"C", "Clienti"}, {"F", "Fornitori"},        {"A", "Agenti"},
    {"V", "Vettori"}, {"I", "Intermediari SDI"}, {"T", "Terzi intermediari SDI"},
};

// Code 4 is the books' VAT paid by the publisher, code 10 the ordinary rate, code 15 what is
// excluded under art. 15 (roundings); the rest are the current Italian rates and exemptions.
const struct {
    int codice;
    const char *descrizione;
    // aliquota goes into VALORE and moltiplicatore into MOLTIMPO; the exempt rows carry 0 for
    // both.
    double aliquota, moltiplicatore;
    // An empty natura means the row gets no SDI_NATURA update; the others write their code, e.g.
    // code 20 gets N2.2.
    const char *natura;
} kIva[] = {
    {4, "Iva 4% editoria (assolta dall'editore)", 4, 1, ""},
    {5, "Iva 5%", 5, 1, ""},
    {2, "Iva 10%", 10, 1, ""},
    {10, "Iva 22%", 22, 1, ""},
    {11, "Iva 22% spese varie", 22, 1, ""},
    {15, "Escluso art. 15", 0, 0, "N1"},
    {20, "Non soggetto", 0, 0, "N2.2"},
    {21, "Non imponibile art. 8", 0, 0, "N3.1"},
    {22, "Esente art. 10", 0, 0, "N4"},
};

// Customer category 1 is the pupils the desk lists, 100 the schools' own accounts.
const Riga kCategorieClienti[] = {{1, "ALUNNI"}, {2, "PRIVATI"}, {100, "SCUOLE"}};
// Linked to the account kind F, as the customer categories are to C.
const Riga kCategorieFornitori[] = {{10, "EDITORI"}, {11, "DISTRIBUTORI"}};

// The document types the program handles, with the print-out that prints each; the e-invoice
// kind and the posting flag as the upgrade gives them to the types of an older archive. Debit
// and fee notes (90, 91) come from the upgrade itself. Commission invoices are stored as type 1:
// their row only opens their window from the chooser.
const struct {
    int codice;
    const char *descrizione, *sintetico, *stampa, *codicePa;
    // Goes into FLAG_CONTABILIZZATO: 1 only for codes 1, 4 and 5, the two invoices and the credit
    // note.
    int contabilizzato;
} kTipiDocumentoIniziali[] = {
    {1, "Fattura", "FT", "STAMPA001", "TD01", 1},
    {3, "D.d.t. (Documento di trasporto)", "DDT", "STAMPA002", "", 0},
    {4, "Nota di Credito", "NC", "STAMPA001", "TD04", 1},
    {5, "Fattura Differita", "FD", "STAMPA004", "TD24", 1},
    {6, "Consegna merce", "CM", "STAMPA002", "", 0},
    {7, "Saggi", "SAG", "STAMPA006", "", 0},
    {10, "Ordine", "ORD", "STORDINE", "", 0},
    {26, "Lotto", "LOT", "", "", 0},
    {30, "Preventivo", "PRV", "STAMPA_DOCELENCO", "", 0},
    {31, "Packing list", "PL", "STAMPA_PACKING_LIST", "", 0},
    {33, "Reso da cliente", "RC", "STAMPA001", "", 0},
    {40, "Fattura provvigioni", "FC", "STAMPA001", "", 0},
    {41, "Conto Lavorazione", "CL", "STAMPA002", "", 0},
};

// Written in this order into SCUO_CATEGORIA, each with a code that GENERA_CODICE gives for that
// table.
const char *const kTipiScuola[] = {"SCUOLA PRIMARIA", "SECONDARIA DI PRIMO GRADO", "LICEO",
                                   "ISTITUTO TECNICO", "ISTITUTO PROFESSIONALE"};

// The categories of one account kind, where the kind has none but the multiple-reservation one.
bool categorieAnagrafica(db::Database &d, const QString &tipo, const Riga *righe, int quante)
{
    // A kind that is already set up keeps its categories. Any link of the kind to a subcategory
    // other than 200 makes this write nothing and return false, so the caller does not list the
    // kind.
    if (conta(d,
              QStringLiteral("SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = :TIPO AND "
                             "COD_SUBCATEGCLI <> 200"),
              {{QStringLiteral("TIPO"), tipo}}) > 0)
        return false;
    // A code already in TB_SUBCATEGCLI is skipped whole: its description stays as it is and no
    // link to this kind is added for it.
    for (int i = 0; i < quante; ++i) {
        const QVariantMap codice{{QStringLiteral("CODICE"), righe[i].codice}};
        if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_SUBCATEGCLI WHERE CODICE = :CODICE"), codice) >
            0)
            continue;
        d.exec(
            QStringLiteral("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (:CODICE, :DESCR)"),
            {{QStringLiteral("CODICE"), righe[i].codice},
             {QStringLiteral("DESCR"), QString::fromUtf8(righe[i].descrizione)}});
        // The link row ties the new subcategory to the kind letter. Both rows go in for each code,
        // so this function never adds a link without its subcategory.
        d.exec(QStringLiteral(
                   "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES (:TIPO, :CODICE)"),
               {{QStringLiteral("TIPO"), tipo}, {QStringLiteral("CODICE"), righe[i].codice}});
    }
    // True once the guard has passed, even when every code was already present and nothing was
    // inserted.
    return true;
}

} // namespace

QStringList RIGHE_INIZIALI_ARCHIVIO_NUOVO()
{
    db::Database &d = archivio();
    // If any of these tables is missing, the archive is left untouched and the list comes back
    // empty. SCUO_CATEGORIA and TB_TIPIDOC are tested later on their own.
    for (const char *t : {"TB_ANAGRAFICA", "TB_ARTICOLO", "TB_TIPOANAGRAFICA", "TB_NAZIONI", "TB_IVA",
                          "TB_MONETE", "TB_CATEGORIA", "TB_SUBCATEGCLI", "TBU_SUBCATGCLI"})
        if (!d.hasTable(QLatin1String(t)))
            return {};
    // An archive counts as new when it has no account and no article except a code-0 row. A single
    // real row in either table leaves every table as it is.
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE <> 0")) > 0 ||
        conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE <> 0")) > 0)
        return {};

    QStringList fatte;
    // All the inserts below share this transaction, which is committed only after the last table;
    // an exception from any statement leaves before the commit and reaches the caller.
    db::Transaction transazione(d);
    // Any row at all counts here, without excluding code 0, since this table's keys are letters.
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_TIPOANAGRAFICA")) == 0) {
        for (const auto &t : kTipiAnagrafica)
            d.exec(QStringLiteral("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES (:CODICE, :DESCR)"),
                   {{QStringLiteral("CODICE"), QString::fromLatin1(t.codice)},
                    {QStringLiteral("DESCR"), QString::fromUtf8(t.descrizione)}});
        fatte << QStringLiteral("TB_TIPOANAGRAFICA");
    }
    // The euro gets code 1, which the Italy row then uses as its currency.
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_MONETE WHERE CODICE <> 0")) == 0) {
        d.exec(QStringLiteral("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, COD_MONETA, SIMBOLO) "
                              "VALUES (1, 'Euro', 'EUR', :SIMBOLO)"),
               {{QStringLiteral("SIMBOLO"), QStringLiteral("€")}});
        fatte << QStringLiteral("TB_MONETE");
    }
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_NAZIONI WHERE CODICE <> 0")) == 0) {
        d.exec(QStringLiteral("INSERT INTO TB_NAZIONI (CODICE, NAZIONE, SIGLA, TIPO_NAZIONE) "
                              "VALUES (1, 'Italia', 'IT', 0)"));
        // COD_VALUTA is not among TB_NAZIONI's base columns, so it is set only where the upgrade
        // has added it.
        if (d.hasColumn(QStringLiteral("TB_NAZIONI"), QStringLiteral("COD_VALUTA")))
            d.exec(QStringLiteral("UPDATE TB_NAZIONI SET COD_VALUTA = 1 WHERE CODICE = 1"));
        fatte << QStringLiteral("TB_NAZIONI");
    }
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_IVA WHERE CODICE <> 0")) == 0) {
        // SDI_NATURA is checked once, before the rows, because it is not a base column of TB_IVA
        // either.
        const bool natura = d.hasColumn(QStringLiteral("TB_IVA"), QStringLiteral("SDI_NATURA"));
        for (const auto &i : kIva) {
            d.exec(QStringLiteral("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) "
                                  "VALUES (:CODICE, :DESCR, :VALORE, :MOLT)"),
                   {{QStringLiteral("CODICE"), i.codice},
                    {QStringLiteral("DESCR"), QString::fromUtf8(i.descrizione)},
                    {QStringLiteral("VALORE"), i.aliquota},
                    {QStringLiteral("MOLT"), i.moltiplicatore}});
            if (natura && *i.natura)
                d.exec(QStringLiteral("UPDATE TB_IVA SET SDI_NATURA = :NATURA WHERE CODICE = :CODICE"),
                       {{QStringLiteral("NATURA"), QString::fromLatin1(i.natura)},
                        {QStringLiteral("CODICE"), i.codice}});
        }
        fatte << QStringLiteral("TB_IVA");
    }
    // Category 1 is the one that ASSOCIA_SOTTOCATEGORIA_NESSUNO links after the commit.
    if (conta(d, QStringLiteral("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE <> 0")) == 0) {
        d.exec(QStringLiteral("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_SOTTOCATEG, TIT_LINEA) "
                              "VALUES (1, 'LIBRI', 'Materia', 'Autore')"));
        fatte << QStringLiteral("TB_CATEGORIA");
    }
    // The kind letter follows the table name so the list tells the two calls apart.
    if (categorieAnagrafica(d, QStringLiteral("C"), kCategorieClienti, std::size(kCategorieClienti)))
        fatte << QStringLiteral("TBU_SUBCATGCLI C");
    if (categorieAnagrafica(d, QStringLiteral("F"), kCategorieFornitori, std::size(kCategorieFornitori)))
        fatte << QStringLiteral("TBU_SUBCATGCLI F");
    // An optional table: an archive without SCUO_CATEGORIA simply gets no school types.
    if (d.hasTable(QStringLiteral("SCUO_CATEGORIA")) &&
        conta(d, QStringLiteral("SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE <> 0")) == 0) {
        for (const char *t : kTipiScuola)
            d.exec(QStringLiteral("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (:CODICE, :TIPO)"),
                   {{QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("SCUO_CATEGORIA"))},
                    {QStringLiteral("TIPO"), QString::fromLatin1(t)}});
        fatte << QStringLiteral("SCUO_CATEGORIA");
    }
    // Types are each installation's own: only an archive holding none but the upgrade's gets them.
    if (d.hasColumn(QStringLiteral("TB_TIPIDOC"), QStringLiteral("FLAG_CONTABILIZZATO")) &&
        conta(d, QStringLiteral(
                     "SELECT COUNT(*) FROM TB_TIPIDOC WHERE CODICE <> 0 AND CODICE NOT IN (90, 91)")) == 0) {
        // Each type gets one copy to print and zeros in its e-invoice, information and cancelled
        // flags. The column is spelled DESCRIZONE, as TB_TIPIDOC's base schema names it.
        for (const auto &t : kTipiDocumentoIniziali)
            d.exec(QStringLiteral(
                       "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, NOME_STAMPA, NUM_STAMPE, "
                       "CODICE_PA, FLAG_CONTABILIZZATO, FLAG_PA, INFORMAZIONE, ANNULLATO) "
                       "VALUES (:CODICE, :DESCR, :SINT, :STAMPA, 1, :PA, :CONTABILIZZATO, 0, 0, 0)"),
                   {{QStringLiteral("CODICE"), t.codice},
                    {QStringLiteral("DESCR"), QString::fromUtf8(t.descrizione)},
                    {QStringLiteral("SINT"), QString::fromLatin1(t.sintetico)},
                    {QStringLiteral("STAMPA"), QString::fromLatin1(t.stampa)},
                    {QStringLiteral("PA"), QString::fromLatin1(t.codicePa)},
                    {QStringLiteral("CONTABILIZZATO"), t.contabilizzato}});
        fatte << QStringLiteral("TB_TIPIDOC");
    }
    transazione.commit();
    // Outside the transaction: it keeps its own error trap.
    if (fatte.contains(QStringLiteral("TB_CATEGORIA")))
        ASSOCIA_SOTTOCATEGORIA_NESSUNO(1);
    // Nothing is logged when no table got rows.
    if (!fatte.isEmpty())
        SCRIVI_LOG(QStringLiteral("[SCHEMA] Righe iniziali dell'archivio nuovo: ") +
                       fatte.join(QStringLiteral(", ")),
                   QStringLiteral(".log"));
    // The caller gets the same names that were logged.
    return fatte;
}

} // namespace schema

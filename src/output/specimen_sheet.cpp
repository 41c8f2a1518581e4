/*
 * Reads one document's header and lines for the specimen print-out and turns them into
 * ready-to-print texts. The header query joins the document with its account, its type and the
 * account's sub-category. The lines query keeps every movement even when the article, brand or
 * currency is missing. Tables keyed by installation codes decide which code each line shows,
 * whether its description carries the brand, and the quantity mask. RIGHE_STAMPA006 takes the
 * account type ("C" for a customer) from the caller, who presumably reads it from the header's
 * TIPO.
 */
#include "output/specimen_sheet.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/records/records_documents.h"
#include "platform/db/database.h"

namespace
{

// Installation variants of the print-out.
enum class CodiceRiga { CodiceOIsbn, CodiceInterno, CodiceOBarre };
// Each table pairs lists of installation codes with a value. The last argument is the value for an
// installation not listed.
const installazione::Tabella<CodiceRiga> kCodiceRiga{
    {{{1006, 1008, 1017, 1020, 1027}, CodiceRiga::CodiceOIsbn}, {{1012, 1016}, CodiceRiga::CodiceInterno}},
    CodiceRiga::CodiceOBarre};
const installazione::Tabella<bool> kDescrizioneConMarca{{{{1006, 1008, 1014, 1017, 1020, 1027}, true}},
                                                        false};
const installazione::Tabella<QString> kMascheraQuantita{{{{1002, 1005}, QStringLiteral("#,##0.0")}},
                                                        QStringLiteral("#,##0")};

// A flag column counts as set only when it is neither null nor 0.
bool vero(const QVariant &v)
{
    return !v.isNull() && v.toInt() != 0;
}

// For example, "Via Roma" and "5" give "Indirizzo : Via Roma, n. 5".
QString indirizzo(const QString &via, const QString &numero)
{
    return QStringLiteral("Indirizzo : ") + via + QStringLiteral(", n. ") + numero;
}

// For example, "00100", "Roma" and "RM" give "00100 Roma (RM) ", with a trailing blank.
QString luogo(const QString &cap, const QString &localita, const QString &provincia)
{
    return cap + QLatin1Char(' ') + localita + QStringLiteral(" (") + provincia + QStringLiteral(") ");
}

} // namespace

TESTATA_STAMPA006 TESTATA_STAMPA006_DA_DATABASE(db::Database &db, int documento)
{
    TESTATA_STAMPA006 t;
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, TB_ANAGRAFICA.CODICE, TB_ANAGRAFICA.RAGSOC, "
            "TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.FISC_VIA, "
            "TB_ANAGRAFICA.FISC_NCIV, TB_ANAGRAFICA.CAP, TB_ANAGRAFICA.FISC_LOCALITA, "
            "TB_ANAGRAFICA.FISC_PROV, "
            "TB_ANAGRAFICA.MERCE_VIA, TB_ANAGRAFICA.MERCE_NCIV, TB_ANAGRAFICA.MERCE_CAP, "
            "TB_ANAGRAFICA.MERCE_LOCALITA, TB_ANAGRAFICA.MERCE_PROV, TB_ANAGRAFICA.CF, "
            "TB_ANAGRAFICA.COD_TIPO, "
            "TB_ANAGRAFICA.TEL, TB_ANAGRAFICA.FAX, TB_ANAGRAFICA.E_MAIL, TB_ANAGRAFICA.PIVA, "
            "TB_SUBCATEGCLI.DESCR_SUBCATCLI, TB_DOCUMENTI.PAGATO, TB_DOCUMENTI.CODICE, "
            "TB_DOCUMENTI.MOVIM_DATA, "
            "TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.MEZZO_VETTORE, "
            "TB_DOCUMENTI.MEZZO_CEDENTE, TB_DOCUMENTI.MEZZO_CESSIONARIO FROM ((TB_DOCUMENTI INNER JOIN "
            "TB_ANAGRAFICA ON TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE) INNER JOIN TB_TIPIDOC ON "
            "TB_DOCUMENTI.COD_TIPO = TB_TIPIDOC.CODICE) LEFT JOIN TB_SUBCATEGCLI ON "
            "TB_ANAGRAFICA.COD_SUBCATCLI "
            "= TB_SUBCATEGCLI.CODICE WHERE TB_DOCUMENTI.CODICE = ?"),
        {documento});
    if (!r.next())
        return t;
    t.trovata = true;
    t.DESCRIZONE = r.text(0);
    t.COD_SINT = r.text(1);
    t.CODICE = r.integer(2);
    t.RAGSOC = r.text(3);
    // The second company name is shown when it is not blank. Otherwise the surname and first name
    // are joined with a blank.
    t.NOMINATIVO = !r.text(4).trimmed().isEmpty() ? r.text(4) : r.text(5) + QLatin1Char(' ') + r.text(6);
    t.FISC_INDIRIZZO = indirizzo(r.text(7), r.text(8));
    t.FISC_LUOGO = luogo(r.text(9), r.text(10), r.text(11));
    // The goods destination is filled only when its street, number or locality (columns 12, 13,
    // 15) is not blank. Otherwise both fields stay empty.
    if (!(r.text(12) + r.text(13) + r.text(15)).trimmed().isEmpty()) {
        t.MERCE_INDIRIZZO = indirizzo(r.text(12), r.text(13));
        t.MERCE_LUOGO = luogo(r.text(14), r.text(15), r.text(16));
    }
    t.CF = r.text(17);
    t.TIPO = r.text(18);
    t.TEL = r.text(19);
    t.FAX = r.text(20);
    t.E_MAIL = r.text(21);
    t.PIVA = r.text(22);
    t.CATEG_02 = r.text(23);
    t.PAGATO = vero(r.value(24));
    t.CODICE_DOC = r.integer(25);
    t.MOVIM_DATA = r.date(26);
    t.MOVIM_NUM = r.text(27);
    t.COD_TIPO = r.integer(28);
    // The first flag that is set wins, in the order carrier, supplier, buyer. When none is set,
    // the field gets a blank line to fill by hand.
    t.MEZZO = vero(r.value(29))   ? QStringLiteral("VETTORE")
              : vero(r.value(30)) ? QStringLiteral("CEDENTE")
              : vero(r.value(31)) ? QStringLiteral("CESSIONARIO")
                                  : QStringLiteral("______");
    return t;
}

QVector<RIGA_STAMPA006> RIGHE_STAMPA006(db::Database &db, int documento, const QString &tipoAnagrafica)
{
    // Every line of the document, free lines and lines of a currency missing from TB_MONETE
    // included: a specimen that leaves out goods would misstate what was sent.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.QTA, "
            "TB_MOVIMENTO.COD_MONETA, "
            "TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.L_ISBN, TB_ARTICOLO.MARCA, "
            "TB_MARCA.DESCRIZIONE FROM ((TB_MOVIMENTO LEFT JOIN TB_MONETE ON TB_MOVIMENTO.COD_MONETA = "
            "TB_MONETE.CODICE) LEFT JOIN TB_ARTICOLO ON TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE) "
            "LEFT JOIN TB_MARCA ON TB_ARTICOLO.MARCA = TB_MARCA.CODICE WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
            "ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
        {documento});
    QVector<RIGA_STAMPA006> righe;
    QString maschera = QStringLiteral("#,##0.00");
    const bool cliente = tipoAnagrafica == QLatin1String("C");
    while (r.next()) {
        RIGA_STAMPA006 x;
        const double prezzo = r.number(1);
        x.QTA = r.number(2);
        x.COD_MONETA = r.integer(3);
        // The first line's currency fixes the amount mask for the whole document. Currency 2
        // prints whole numbers, and any other currency prints two decimals.
        if (righe.isEmpty())
            maschera = x.COD_MONETA == 2 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
        // For example, a quantity of 3 at 2.50 gives a total of 7.50.
        x.TOT_IMP = x.QTA * prezzo;
        const QString interno = r.text(4).trimmed();
        const QString barre = r.text(5).trimmed();
        const QString isbn = r.text(6).trimmed();
        switch (kCodiceRiga.valore()) {
        case CodiceRiga::CodiceOIsbn:
            // For a customer, the ISBN with the 978 prefix is preferred and the internal code is
            // the fallback. For any other account, the internal code comes first.
            if (cliente)
                x.CIB = isbn.isEmpty() ? interno : QStringLiteral("978") + isbn;
            else
                x.CIB = interno.isEmpty() ? QStringLiteral("978") + isbn : interno;
            break;
        case CodiceRiga::CodiceInterno:
            x.CIB = interno;
            break;
        case CodiceRiga::CodiceOBarre:
            x.CIB = interno.isEmpty() ? barre : interno;
            break;
        }
        x.DDR = r.text(0);
        // The brand is added only when the article has a brand code above 0. The LEFT JOIN leaves
        // that code null for free lines, so they get no brand.
        if (kDescrizioneConMarca.valore() && r.integer(7) > 0)
            x.DDR += QStringLiteral(" (") + r.text(8) + QLatin1Char(')');
        // A zero quantity leaves the quantity text empty rather than printing 0.
        if (x.QTA != 0)
            x.DQTA = formattaConMaschera(kMascheraQuantita.valore(), x.QTA);
        // Zero amounts print as empty text. The two-decimal mask goes through FORMATTA_IMPORTO
        // with the configured number of decimals, and the whole-number mask goes through
        // formattaConMaschera.
        const auto importo = [&maschera](double v) {
            QString testo;
            if (v == 0)
                return testo;
            if (maschera == QLatin1String("#,##0.00"))
                FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, v, testo);
            else
                testo = formattaConMaschera(maschera, v);
            return testo;
        };
        x.DPREZZO = importo(prezzo);
        x.DTOTALE = importo(x.TOT_IMP);
        righe << x;
    }
    return righe;
}

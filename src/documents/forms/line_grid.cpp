/*
 * Builds the 23 column descriptions of the editor's line grid, and their widths, on the griglia
 * kit. Each column pairs a reader (valore, with an optional display text) with an optional writer.
 * Columns made without a writer, such as the article code, the barcode and the hidden helper
 * columns, can't be typed into. Numeric columns share one parser, so an empty cell writes zero and
 * unreadable text is refused, leaving the row unchanged. The lot column's width depends on an
 * installation variant, so it is hidden wherever that variant is off.
 */
#include "documents/forms/line_grid.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/records/records.h"

namespace documenti
{

namespace
{

using C = griglia::Colonna<RigaGriglia>;

// The installation variants of this window, one row each.
enum class VarianteGrigliaRighe {
    // The only variant: whether the lot column at the end of the grid is visible.
    ColonnaLotto,
};

const installazione::Varianti<VarianteGrigliaRighe> &variantiGrigliaRighe()
{
    // Built once, on first use; the variant is tied to the installation numbers listed with it.
    static const installazione::Varianti<VarianteGrigliaRighe> tabella{
        {VarianteGrigliaRighe::ColonnaLotto, {1002, 1005, 1012}}, // the lot column
    };
    return tabella;
}

// Reads a typed cell as a number. Null or blank text gives 0.0, so clearing a cell sets the field
// to zero. Double and Int values pass through as they are. Any other text goes to leggiDecimale,
// and an empty result from it makes the writer refuse the value.
std::optional<double> numero(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return 0.0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
        return v.value<double>();
    return leggiDecimale(v.toString());
}

// A numeric column on one double field of the row, reached through the member pointer, so the same
// code serves quantity, discounts and VAT rate; decimali sets both the editing precision and the
// shown text.
C numerica(const QString &titolo, griglia::Tipo tipo, double RigaGriglia::*campo, int decimali)
{
    C c;
    c.titolo = titolo;
    c.tipo = tipo;
    c.decimali = decimali;
    c.valore = [campo](const RigaGriglia &r) { return QVariant(r.*campo); };
    c.testo = [campo, decimali](const RigaGriglia &r) { return mostraDecimale(r.*campo, 0, decimali); };
    c.scrivi = [campo](RigaGriglia &r, const QVariant &v) {
        const std::optional<double> n = numero(v);
        // Refused input: the field keeps its old value and the write reports failure to the model.
        if (!n)
            return false;
        r.*campo = *n;
        return true;
    };
    return c;
}

// A text column; without scrivi the column has no writer and stays read-only.
C testo(const QString &titolo, std::function<QString(const RigaGriglia &)> leggi,
        std::function<void(RigaGriglia &, const QString &)> scrivi = {})
{
    C c;
    c.titolo = titolo;
    c.tipo = griglia::Tipo::Testo;
    c.valore = [leggi](const RigaGriglia &r) { return QVariant(leggi(r)); };
    if (scrivi)
        c.scrivi = [scrivi](RigaGriglia &r, const QVariant &v) {
            scrivi(r, v.toString());
            return true;
        };
    return c;
}

} // namespace

// With VALUTA_ARTICOLO "1", a zero price shows as an empty cell and other prices are formatted
// with CIFRE_DECIMALI digits; otherwise the amount mask FORMATO_IMPORTI is used, zero included.
QString testoPrezzo(double prezzo)
{
    if (IMPOSTAZIONI.VALUTA_ARTICOLO == QLatin1String("1")) {
        if (prezzo == 0)
            return QString();
        QString testo;
        FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, prezzo, testo);
        return testo;
    }
    return formattaConMaschera(FORMATO_IMPORTI, prezzo);
}

QList<griglia::Colonna<RigaGriglia>> colonneRighe()
{
    QList<C> c;
    C articolo;
    articolo.titolo = QStringLiteral("Cod. art.");
    articolo.tipo = griglia::Tipo::Codice;
    articolo.valore = [](const RigaGriglia &r) { return QVariant(r.articolo); };
    c << articolo;
    c << testo(
        QStringLiteral("Pz."), [](const RigaGriglia &r) { return r.pezzo; },
        [](RigaGriglia &r, const QString &v) { r.pezzo = v; });
    c << numerica(QStringLiteral("Q.tà"), griglia::Tipo::Quantita, &RigaGriglia::quantita, 3);
    c << testo(
        QStringLiteral("Descrione dei beni (natura e qualità)"),
        [](const RigaGriglia &r) { return r.descrizione; },
        [](RigaGriglia &r, const QString &v) { r.descrizione = v; });
    // Edited with 6 decimals, while the shown text comes from testoPrezzo instead of the numeric
    // default.
    C prezzo = numerica(QStringLiteral("Prezzo unit."), griglia::Tipo::Importo, &RigaGriglia::prezzo, 6);
    prezzo.testo = [](const RigaGriglia &r) { return testoPrezzo(r.prezzo); };
    c << prezzo;
    c << numerica(QStringLiteral("Scon.1"), griglia::Tipo::Percentuale, &RigaGriglia::sc1, 2);
    c << numerica(QStringLiteral("Scon.2"), griglia::Tipo::Percentuale, &RigaGriglia::sc2, 2);
    c << numerica(QStringLiteral("Scon.3"), griglia::Tipo::Percentuale, &RigaGriglia::sc3, 2);
    c << numerica(QStringLiteral("IVA"), griglia::Tipo::Percentuale, &RigaGriglia::aliquota, 2);
    C importo;
    importo.titolo = QStringLiteral("Imp. TOTALE");
    importo.tipo = griglia::Tipo::Importo;
    importo.valore = [](const RigaGriglia &r) { return QVariant(r.importo); };
    importo.testo = [](const RigaGriglia &r) { return mostraDecimale(r.importo, 2, true); };
    c << importo;
    // Columns 10, 16 and 18 to 20 have no title and width 0; they keep 11 (VAT code), 17 (origin)
    // and 21 (state) at the numbers other windows address.
    c << testo(QString(), [](const RigaGriglia &r) { return r.colonna10; });
    C codiceIva;
    codiceIva.tipo = griglia::Tipo::Intero;
    codiceIva.valore = [](const RigaGriglia &r) { return QVariant(r.codiceIva); };
    c << codiceIva;
    c << testo(QString(),
               [](const RigaGriglia &r) { return r.ivaInclusa ? QStringLiteral("S") : QStringLiteral("N"); });
    C data;
    data.titolo = QStringLiteral("Data conseg.");
    data.tipo = griglia::Tipo::Data;
    // An invalid delivery date becomes a null value, so the cell is empty rather than showing an
    // invalid date.
    data.valore = [](const RigaGriglia &r) {
        return r.dataConsegna.isValid() ? QVariant(r.dataConsegna) : QVariant();
    };
    data.scrivi = [](RigaGriglia &r, const QVariant &v) {
        // A null or non-date value gives an invalid QDate, which clears the delivery date.
        r.dataConsegna = v.toDate();
        return true;
    };
    c << data;
    c << testo(QStringLiteral("Cod. Barre"), [](const RigaGriglia &r) { return r.codBarre; });
    c << testo(QStringLiteral("OMAGGIO"), [](const RigaGriglia &r) { return r.omaggio; });
    c << testo(QString(), [](const RigaGriglia &r) { return r.colonna16; });
    C provenienza;
    provenienza.tipo = griglia::Tipo::Intero;
    provenienza.valore = [](const RigaGriglia &r) { return QVariant(r.provenienza); };
    c << provenienza;
    // Three placeholder columns, 18 to 20, that are always empty and read-only.
    for (int i = 18; i <= 20; ++i)
        c << testo(QString(), [](const RigaGriglia &) { return QString(); });
    C stato;
    stato.tipo = griglia::Tipo::Intero;
    stato.valore = [](const RigaGriglia &r) { return QVariant(r.stato); };
    c << stato;
    c << testo(
        QStringLiteral("LOTTO"), [](const RigaGriglia &r) { return r.lotto; },
        [](RigaGriglia &r, const QString &v) { r.lotto = v; });
    return c;
}

QList<int> larghezzeRighe()
{
    // One width per column in column order, with 0 hiding a column. Only these are visible: the
    // columns from the article code to the total, OMAGGIO (10), the state (30) and the lot, which
    // is 60 wide only while its variant is active.
    const int lotto = variantiGrigliaRighe().attiva(VarianteGrigliaRighe::ColonnaLotto) ? 60 : 0;
    return {50, 30, 30, 243, 60, 38, 38, 38, 60, 69, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 30, lotto};
}

} // namespace documenti

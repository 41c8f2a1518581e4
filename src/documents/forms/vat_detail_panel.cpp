/*
 * Computes the VAT summary of a saved document into the caller's riga and insieme. When given a
 * panel, it redraws the panel as a title, two column headings and one line per rate with the
 * taxable amount and the tax.
 */
#include "documents/forms/vat_detail_panel.h"

#include "core/base/conversions.h"
#include "core/shell/info_panels.h"
#include "documents/computations.h"

#include <QWidget>

namespace documenti
{

namespace
{

QString cifre(int n, int quante)
{
    return QString::number(n).rightJustified(quante, QLatin1Char('0'));
}

} // namespace

void MOSTRA_DETTAGLIO_IVA_DOCUMENTO(int documento, QWidget *pannello, RECORD_CALCOLO_RIGA &riga,
                                    INSIEME_IVA &insieme)
{
    // Both outputs are reset first, so no values from an earlier document remain.
    insieme.clear();
    riga = RECORD_CALCOLO_RIGA();
    CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(documento, insieme, riga);
    // A null panel still leaves the computed summary in the outputs.
    if (!pannello)
        return;

    // Labels from the previous call are removed by their DETTIVA_ prefix, so rows do not pile up.
    ELIMINA_ETICHETTE_PANNELLO(QStringLiteral("DETTIVA_"), pannello);
    PARAMETRI_GRAFICI titolo;
    titolo.larghezza = 302;
    titolo.allineamento = Qt::AlignHCenter;
    const QString zero = QStringLiteral("DETTIVA_") + cifre(0, 3);
    CREA_ETICHETTA_VALORE(2, 2, titolo, QString(), QStringLiteral("Dettaglio iva"), zero,
                          QStringLiteral("DETTAGLIOIVA"), pannello);
    PARAMETRI_GRAFICI colonna;
    colonna.larghezza = 100;
    CREA_ETICHETTA_VALORE(2, 18, colonna, QString(), QStringLiteral("Imponibile"), zero,
                          QStringLiteral("IMP_TITOLO"), pannello);
    CREA_ETICHETTA_VALORE(202, 18, colonna, QString(), QStringLiteral("   Iva    "), zero,
                          QStringLiteral("IVA_TITOLO"), pannello);
    PARAMETRI_GRAFICI importo;
    importo.larghezza = 100;
    importo.allineamento = Qt::AlignRight;
    for (int i = 0; i < insieme.size(); ++i) {
        const RIEPILOGO_IVA &r = insieme.at(i);
        const QString indice = cifre(i, 3);
        // The key joins a three-digit row index to a five-digit VAT code: row 2 with code 22 gives
        // 00200022, so rows sharing a code still get distinct names.
        const QString chiave = indice + cifre(r.IVA.CODICE, 5);
        const int top = 34 + 16 * i;
        CREA_ETICHETTA_VALORE(
            2, top, importo, r.IVA.DESCRIZIONE, formattaConMaschera(QStringLiteral("#,##0.00"), r.IMPONIBILE),
            QStringLiteral("DETTIVA_") + indice, QStringLiteral("DETTIVA_IMP_") + chiave, pannello);
        CREA_ETICHETTA_VALORE(
            202, top, importo, QString(), formattaConMaschera(QStringLiteral("#,##0.00"), r.IMPOSTA),
            QStringLiteral("DETTIVA_") + indice, QStringLiteral("DETTIVA_IVA_") + chiave, pannello);
    }
    // The height follows the rows: three rates give 34 + 48 + 2 = 84. An empty summary hides the
    // panel.
    pannello->setFixedHeight(34 + 16 * int(insieme.size()) + 2);
    pannello->setVisible(!insieme.isEmpty());
}

} // namespace documenti

/*
 * Reads per-account parameters and writes document lines, some of which come from an electronic
 * invoice, through the document store in the shared archive. INSERISCI_MOVIMENTO_DA_FE works out
 * the line's article (the free-line article, or the one found by EAN), then writes it through
 * INSERISCI_RIGA_MOVIMENTO. That call returns the ORDINE_2 the extra texts reuse, so the main line
 * must be written before its notes.
 */
#include "output/account_parameters.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/model.h"

namespace
{

// The installation variants of the e-invoice lines, one row each.
enum class VarianteParametriConto {
    SenzaArticoloLibero, // lines without an article keep code 0
};

const installazione::Varianti<VarianteParametriConto> &variantiParametriConto()
{
    static const installazione::Varianti<VarianteParametriConto> tabella{
        {VarianteParametriConto::SenzaArticoloLibero, {1133}},
    };
    return tabella;
}

} // namespace

// Both outputs are cleared first, so a missing row leaves kind 0 and an empty value; when several
// rows match, only the first one read counts.
void LEGGI_PARAMETRO_ANAGRAFICA(const QString &nome, int anagrafica, int &tipo, QString &valore)
{
    tipo = 0;
    valore.clear();
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT VALORE_PARAMETRO, TIPO_PARAMETRO FROM TB_ANAGRAFICA_PARAMETRI WHERE "
                                 "COD_ANAGRAFICA = ? AND NOME_PARAMETRO = ?"),
                  {anagrafica, nome});
    if (r.next()) {
        valore = r.text(0);
        tipo = r.integer(1);
    }
}

int INSERISCI_RIGA_MOVIMENTO(documenti::RigaDocumento riga)
{
    riga.TIPO = riga.TIPO.left(1);
    // A valid date up to year 1900 counts as no date: 1900-12-31 is stored empty, 1901-01-01 is
    // kept.
    if (riga.DATA_CONSEGNA.isValid() && riga.DATA_CONSEGNA.year() <= 1900)
        riga.DATA_CONSEGNA = QDate();
    return documenti::inserisciRiga(archivio(), riga);
}

int INSERISCI_MOVIMENTO_DA_FE(documenti::RigaDocumento movimento, const QStringList &testi)
{
    db::Database &db = archivio();
    // Article 0 becomes ARTICOLO_LIBERO unless the installation variant is active, in which case
    // it stays 0 unless the EAN look-up below finds an article.
    if (movimento.COD_ARTICOLO == 0 &&
        !variantiParametriConto().attiva(VarianteParametriConto::SenzaArticoloLibero))
        movimento.COD_ARTICOLO = documenti::ARTICOLO_LIBERO;
    const QString codice = movimento.COD_INTERNO.trimmed();
    if (!codice.isEmpty() &&
        movimento.TIPO_COD_INTERNO.trimmed().compare(QLatin1String("EAN"), Qt::CaseInsensitive) == 0) {
        const int gia =
            bound::scalar(db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                         "COD_INTERNO = ?"),
                          {movimento.COD_DOCUMENTO, codice})
                .toInt();
        // The look-up runs only when no line of this document already holds the code. When several
        // articles share the barcode, Min takes the lowest code.
        if (gia == 0) {
            const QVariant articolo = bound::scalar(
                db, QStringLiteral("SELECT Min(CODICE) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"),
                {codice});
            if (!articolo.isNull())
                movimento.COD_ARTICOLO = articolo.toInt();
            else
                SCRIVI_LOG(QStringLiteral("CODICE EAN NON CARICATO DA F.E. : ") + codice,
                           QStringLiteral(".ean"));
        }
    }
    // The main line is written first so its ORDINE_2 is known; each text line shares it and takes
    // ORDINE_1 1, 2, 3 in list order.
    movimento.ORDINE_2 = INSERISCI_RIGA_MOVIMENTO(movimento);
    int posizione = 0;
    for (const QString &testo : testi) {
        documenti::RigaDocumento nota;
        nota.COD_ARTICOLO = documenti::ARTICOLO_LIBERO;
        nota.DESCRIZIONE = testo;
        nota.COD_DOCUMENTO = movimento.COD_DOCUMENTO;
        nota.ORDINE_2 = movimento.ORDINE_2;
        nota.COD_MONETA = movimento.COD_MONETA;
        nota.TIPO = movimento.TIPO;
        nota.ORDINE_1 = ++posizione;
        INSERISCI_RIGA_MOVIMENTO(nota);
    }
    // This is the article actually written, possibly the free-line article or the one found by
    // EAN.
    return movimento.COD_ARTICOLO;
}

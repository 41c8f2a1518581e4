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

int INSERISCI_RIGA_MOVIMENTO(const SCH_MOVIMENTO &m)
{
    documenti::RigaDocumento r;
    r.COD_ARTICOLO = m.COD_ARTICOLO;
    r.DESCRIZIONE = m.DESCRIZIONE;
    r.COD_INTERNO = m.COD_INTERNO;
    r.TIPO_COD_INTERNO = m.TIPO_COD_INTERNO;
    r.PREZZO = m.PREZZO;
    r.COD_MONETA = m.COD_MONETA;
    r.IVA = m.IVA;
    r.QTA = m.QTA;
    r.QTA_VENDITA = m.QTA_VENDITA;
    r.TIPO = m.TIPO.left(1);
    r.COD_DOCUMENTO = m.COD_DOCUMENTO;
    r.SC1 = m.SC1;
    r.SC2 = m.SC2;
    r.SC3 = m.SC3;
    r.PEZZO = m.PEZZO;
    r.N_COLLI = m.N_COLLI;
    r.IVAINCLUSA = m.IVAINCLUSA;
    r.OMAGGIO = m.OMAGGIO;
    r.CODICE_IVA = m.CODICE_IVA;
    r.ORDINE_1 = m.ORDINE_1;
    r.ORDINE_2 = m.ORDINE_2;
    r.TOT_ACCISA = m.TOT_ACCISA;
    r.LOTTO = m.LOTTO;
    if (m.DATA_CONSEGNA.isValid() && m.DATA_CONSEGNA.date().year() > 1900)
        r.DATA_CONSEGNA = m.DATA_CONSEGNA.date();
    return documenti::inserisciRiga(archivio(), r);
}

int INSERISCI_MOVIMENTO_DA_FE(SCH_MOVIMENTO movimento)
{
    db::Database &db = archivio();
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
    movimento.ORDINE_2 = INSERISCI_RIGA_MOVIMENTO(movimento);
    int posizione = 0;
    for (const QString &testo : movimento.TESTI) {
        SCH_MOVIMENTO nota;
        INIZIALIZZA_SCH_MOVIMENTO(nota);
        nota.COD_ARTICOLO = documenti::ARTICOLO_LIBERO;
        nota.DESCRIZIONE = testo;
        nota.COD_DOCUMENTO = movimento.COD_DOCUMENTO;
        nota.ORDINE_2 = movimento.ORDINE_2;
        nota.COD_MONETA = movimento.COD_MONETA;
        nota.TIPO = movimento.TIPO;
        nota.ORDINE_1 = ++posizione;
        INSERISCI_RIGA_MOVIMENTO(nota);
    }
    return movimento.COD_ARTICOLO;
}

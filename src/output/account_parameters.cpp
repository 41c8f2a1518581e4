#include "output/account_parameters.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/model.h"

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

void INSERISCI_RIGA_MOVIMENTO(const SCH_MOVIMENTO &m)
{
    QStringList colonne{QStringLiteral("COD_ARTICOLO"),  QStringLiteral("DESCRIZIONE"),
                        QStringLiteral("COD_INTERNO"),   QStringLiteral("TIPO_COD_INTERNO"),
                        QStringLiteral("PREZZO"),        QStringLiteral("COD_MONETA"),
                        QStringLiteral("IVA"),           QStringLiteral("QTA"),
                        QStringLiteral("QTA_VENDITA"),   QStringLiteral("TIPO"),
                        QStringLiteral("COD_DOCUMENTO"), QStringLiteral("SC1"),
                        QStringLiteral("SC2"),           QStringLiteral("SC3"),
                        QStringLiteral("PEZZO"),         QStringLiteral("N_COLLI"),
                        QStringLiteral("IVAINCLUSA"),    QStringLiteral("OMAGGIO"),
                        QStringLiteral("CODICE_IVA"),    QStringLiteral("ORDINE_1"),
                        QStringLiteral("ORDINE_2"),      QStringLiteral("TOT_ACCISA"),
                        QStringLiteral("LOTTO")};
    QVariantList valori{m.COD_ARTICOLO,
                        m.DESCRIZIONE,
                        m.COD_INTERNO,
                        m.TIPO_COD_INTERNO,
                        m.PREZZO,
                        m.COD_MONETA,
                        m.IVA,
                        m.QTA,
                        m.QTA_VENDITA,
                        m.TIPO.left(1),
                        m.COD_DOCUMENTO,
                        m.SC1,
                        m.SC2,
                        m.SC3,
                        m.PEZZO,
                        m.N_COLLI,
                        m.IVAINCLUSA ? 1 : 0,
                        m.OMAGGIO ? 1 : 0,
                        m.CODICE_IVA,
                        m.ORDINE_1,
                        m.ORDINE_2,
                        m.TOT_ACCISA,
                        m.LOTTO};
    if (m.DATA_CONSEGNA.isValid() && m.DATA_CONSEGNA.date().year() > 1900) {
        colonne << QStringLiteral("DATA_CONSEGNA");
        valori << m.DATA_CONSEGNA;
    }
    QStringList segni;
    for (qsizetype i = 0; i < colonne.size(); ++i)
        segni << QStringLiteral("?");
    bound::exec(archivio(),
                QStringLiteral("INSERT INTO TB_MOVIMENTO (") + colonne.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                valori);
}

int INSERISCI_MOVIMENTO_DA_FE(SCH_MOVIMENTO movimento)
{
    db::Database &db = archivio();
    if (movimento.COD_ARTICOLO == 0 && !installazione::in({1133}))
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
    INSERISCI_RIGA_MOVIMENTO(movimento);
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

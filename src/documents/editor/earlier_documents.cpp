#include "documents/editor/earlier_documents.h"

#include "core/data/bound_sql.h"

namespace documenti
{

namespace
{
const QString kInserito = QStringLiteral("INSERITO");
const QString kParziale = QStringLiteral("PARZIALE");
} // namespace

bool ElencoPrecedenti::seleziona(int documento)
{
    bound::Rows r(
        m_db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.COD_ARTICOLO, TB_ARTICOLO.COD_INTERNO, "
            "TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.QTA, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.STATO, "
            "TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.TIPO FROM TB_ARTICOLO RIGHT JOIN TB_MOVIMENTO ON "
            "TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
            "ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
        {documento});
    if (r.size() == 0)
        return false;
    const QList<RigaPrecedente> prima = righe;
    righe.clear();
    int i = 0;
    while (r.next()) {
        RigaPrecedente g;
        g.documento = r.integer(0);
        g.articolo = r.integer(1);
        g.codice = r.text(2);
        g.descrizione = r.text(3);
        g.totale = r.number(4);
        g.prezzo = r.number(5);
        g.ordine2 = r.integer(7);
        // The line's own description, with what the grid held as carried at this row before it
        // was refilled (nothing on the first display).
        g.disponibile = CALCOLA_QTA_DISPONIBILE(documento, g.articolo, g.descrizione, r.text(8),
                                                prima.value(i).caricare, g.totale);
        const int stato = r.integer(6);
        g.spunta = stato == 11 ? kInserito : stato == 22 ? kParziale : QString();
        g.nota =
            bound::scalar(m_db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND "
                                         "ORDINE_2 = ?"),
                          {documento, g.ordine2})
                .toInt() > 0;
        righe << g;
        ++i;
    }
    return true;
}

double ElencoPrecedenti::CALCOLA_QTA_DISPONIBILE(int documento, int articolo, const QString &descrizione,
                                                 const QString &tipoRiga, double caricata, double totale,
                                                 int escludi) const
{
    double s = 0;
    for (int i = 0; i < righe.size(); ++i)
        if (i != escludi && righe.at(i).articolo == articolo)
            s += righe.at(i).totale - righe.at(i).disponibile;
    QString d = descrizione;
    if (const qsizetype p = d.indexOf(QLatin1Char('?')); p >= 0)
        d = d.left(std::max<qsizetype>(0, p - 1));
    QString sql =
        QStringLiteral("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO_PROV = ? AND COD_ARTICOLO = ? "
                       "AND DESCRIZIONE LIKE ?");
    if (tipoRiga == QLatin1String("O"))
        sql += QStringLiteral(" AND TIPO = 'S'");
    else if (tipoRiga == QLatin1String("P"))
        sql += QStringLiteral(" AND TIPO = 'O'");
    const double k = bound::scalar(m_db, sql, {documento, articolo, d + QLatin1Char('%')}).toDouble();
    return totale - (k > 0 ? k - s : k) - caricata;
}

void ElencoPrecedenti::scegli(int r)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaPrecedente &g = righe[r];
    if (g.spunta != kInserito) {
        g.spunta = kInserito;
        g.disponibile = CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga,
                                                g.caricare, g.totale, r);
        g.caricare = g.disponibile;
        g.disponibile = 0;
    } else {
        // Cleared: all that is available again.
        g.spunta.clear();
        g.caricare = 0;
        g.disponibile =
            CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga, 0, g.totale, r);
    }
}

void ElencoPrecedenti::caricataDigitata(int r, double caricata)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaPrecedente &g = righe[r];
    g.caricare = caricata;
    if (g.totale > 0) {
        if (caricata == g.totale)
            g.spunta = kInserito;
        else if (caricata > 0)
            g.spunta = kParziale;
    }
    g.disponibile =
        CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga, g.caricare, g.totale, r);
}

void ElencoPrecedenti::trasferisciTutto()
{
    for (RigaPrecedente &g : righe) {
        g.spunta = kInserito;
        g.caricare = g.disponibile;
        g.disponibile = 0;
    }
}

} // namespace documenti

#pragma once
// Rows of the print-outs' queries read by column name.

#include "core/data/archive.h"
#include "core/data/bound_sql.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace stampa
{

// A row read by column names: "TABLE.COLUMN" or "expression AS NAME", read back by the name.
class Riga
{
  public:
    Riga(const QStringList &colonne, const QString &da, const QVariantList &valori)
        : m_rows(archivio(),
                 QStringLiteral("SELECT ") + colonne.join(QStringLiteral(", ")) + QLatin1Char(' ') + da,
                 valori)
    {
        for (int i = 0; i < colonne.size(); ++i) {
            QString nome = colonne.at(i);
            const qsizetype as = nome.lastIndexOf(QLatin1String(" AS "));
            nome = as >= 0 ? nome.mid(as + 4) : nome.mid(nome.lastIndexOf(QLatin1Char('.')) + 1);
            m_indice.insert(nome.trimmed(), i);
        }
    }
    bool next() { return m_rows.next(); }
    int size() const { return m_rows.size(); }
    QVariant v(const char *nome) const { return m_rows.value(m_indice.value(QLatin1String(nome), -1)); }
    QString t(const char *nome) const { return v(nome).toString().trimmed(); }
    int i(const char *nome) const { return v(nome).toInt(); }
    double n(const char *nome) const { return v(nome).toDouble(); }
    bool b(const char *nome) const { return v(nome).toBool(); }

  private:
    bound::Rows m_rows;
    QHash<QString, int> m_indice;
};

// The rows read for a set of codes (0 and repeats left out), a few hundred codes a statement: da
// holds "%1" where the list of marks goes; ogni is called with each row.
template <typename Ogni>
void righePerCodici(QList<int> codici, const QStringList &colonne, const QString &da, Ogni &&ogni)
{
    codici.removeAll(0);
    std::sort(codici.begin(), codici.end());
    codici.erase(std::unique(codici.begin(), codici.end()), codici.end());
    constexpr qsizetype kPerIstruzione = 500;
    for (qsizetype inizio = 0; inizio < codici.size(); inizio += kPerIstruzione) {
        QStringList segni;
        QVariantList valori;
        for (int c : codici.mid(inizio, kPerIstruzione)) {
            segni << QStringLiteral("?");
            valori << c;
        }
        Riga r(colonne, da.arg(segni.join(QStringLiteral(", "))), valori);
        while (r.next())
            ogni(r);
    }
}

// The articles with their brand and sale unit, for righePerCodici; with the brand's description
// and the unit's name and decimals as MARCA_DESCR, UM_VENDITA and UM_DECIMALI.
inline QString daArticoliConMarcaEUnita()
{
    return QStringLiteral("FROM (TB_ARTICOLO LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
                          "LEFT JOIN TB_UNITAMISURA ON TB_UNITAMISURA.CODICE = "
                          "TB_ARTICOLO.COD_VENDUNITAMISURA WHERE TB_ARTICOLO.CODICE IN (%1)");
}
inline QStringList colonneMarcaEUnita()
{
    return {QStringLiteral("TB_MARCA.DESCRIZIONE AS MARCA_DESCR"),
            QStringLiteral("TB_UNITAMISURA.UNITA_MISURA AS UM_VENDITA"),
            QStringLiteral("TB_UNITAMISURA.NUM_DECIMALI AS UM_DECIMALI")};
}

// The columns of the document's account that the sheets print: its names, the fiscal address,
// the goods destination, the phones and the internal code.
inline QStringList colonneAnagrafica()
{
    return {QStringLiteral("TB_ANAGRAFICA.RAGSOC"),
            QStringLiteral("TB_ANAGRAFICA.RAGSOC2"),
            QStringLiteral("TB_ANAGRAFICA.COGNOME"),
            QStringLiteral("TB_ANAGRAFICA.NOME"),
            QStringLiteral("TB_ANAGRAFICA.FISC_VIA"),
            QStringLiteral("TB_ANAGRAFICA.FISC_NCIV"),
            QStringLiteral("TB_ANAGRAFICA.CAP"),
            QStringLiteral("TB_ANAGRAFICA.FISC_LOCALITA"),
            QStringLiteral("TB_ANAGRAFICA.FISC_PROV"),
            QStringLiteral("TB_ANAGRAFICA.MRAGSOC"),
            QStringLiteral("TB_ANAGRAFICA.MRAGSOC2"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_VIA"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_NCIV"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_CAP"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_LOCALITA"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_PROV"),
            QStringLiteral("TB_ANAGRAFICA.TEL"),
            QStringLiteral("TB_ANAGRAFICA.CELLULARE"),
            QStringLiteral("TB_ANAGRAFICA.COD_INTERNO")};
}

} // namespace stampa

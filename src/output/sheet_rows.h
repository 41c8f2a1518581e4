#pragma once
// Rows of the print-outs' queries read by column name.

#include "core/data/archive.h"
#include "core/data/bound_sql.h"

#include <QHash>
#include <QStringList>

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

} // namespace stampa

#include "core/schema/column_sizes.h"

#include "core/schema/schema_base.h"
#include "core/schema/schema_ddl.h"
#include "core/schema/schema_tables.h"
#include "platform/db/database.h"

#include <QHash>
#include <stdexcept>

namespace schema
{

namespace
{
// The data layer checks the values of an SQLite archive's texts against these sizes.
[[maybe_unused]] const bool kDimensioniInstallate = [] {
    db::setSchemaTextSize(DIMENSIONE_COLONNA);
    return true;
}();
} // namespace

namespace
{

int dimensioneTesto(const ColonnaJet &c)
{
    if (c.tipo != QLatin1String("TEXT") && c.tipo != QLatin1String("VARCHAR") &&
        c.tipo != QLatin1String("CHAR"))
        return 0;
    return c.dimensione > 0 ? c.dimensione : 255;
}

QString chiave(const QString &tabella, const QString &colonna)
{
    return tabella.toUpper() + QLatin1Char('.') + colonna.toUpper();
}

// Every sized text column of the schema; a column the upgrade adds again keeps its first size.
const QHash<QString, int> &dimensioni()
{
    static const QHash<QString, int> tutte = [] {
        QHash<QString, int> d;
        const auto aggiungi = [&d](const QString &tabella, const ColonnaJet &c) {
            const QString k = chiave(tabella, c.nome);
            if (!d.contains(k))
                d.insert(k, dimensioneTesto(c));
        };
        const auto elenco = [&](const QString &tabella, const char *colonne) {
            try {
                for (const ColonnaJet &c : leggiElencoColonne(QString::fromLatin1(colonne)))
                    aggiungi(tabella, c);
            } catch (const std::invalid_argument &) {
                // a list the DDL reader refuses has no sizes to give
            }
        };
        for (const TabellaBase &t : tabelleBase())
            elenco(QString::fromLatin1(t.nome), t.colonne);
        for (const TabellaUpgrade &t : tabelleUpgrade())
            elenco(QString::fromLatin1(t.nome), t.colonne);
        for (const ColonnaUpgrade &c : colonneUpgrade()) {
            try {
                aggiungi(QString::fromLatin1(c.tabella), leggiColonna(QString::fromLatin1(c.definizione)));
            } catch (const std::invalid_argument &) {
            }
        }
        return d;
    }();
    return tutte;
}

} // namespace

int DIMENSIONE_COLONNA(const QString &tabella, const QString &colonna)
{
    return dimensioni().value(chiave(tabella, colonna), 0);
}

} // namespace schema

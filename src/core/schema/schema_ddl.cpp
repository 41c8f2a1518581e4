/*
 * Parses Jet-style column definitions into ColonnaJet values and writes them back as SQLite or
 * MariaDB DDL. leggiColonna splits one definition with a regular expression, maps its type word to
 * a Genere and accepts only PRIMARY KEY, DEFAULT and NULL/NOT NULL modifiers; it throws
 * std::invalid_argument on anything else. leggiElencoColonne splits a comma list at the top level
 * and hands each part to leggiColonna. tipoSql and definizioneSql map each kind to the dialect's
 * type, and creaTabellaSql, aggiungiColonnaSql and creaIndiceSql build whole statements from them.
 */
#include "core/schema/schema_ddl.h"

#include <QRegularExpression>
#include <stdexcept>

namespace schema
{

namespace
{

// Jet type words and the kind each stands for.
enum class Genere { Intero, Contatore, Testo, Memo, Reale, Logico, Data };

// An exact match on the upper-case word; an unknown word returns false and leaves genere as it
// was.
bool genereDi(const QString &tipo, Genere &genere)
{
    static const struct {
        const char *tipo;
        Genere genere;
    } tipi[] = {
        {"INTEGER", Genere::Intero},
        {"LONG", Genere::Intero},
        {"INT", Genere::Intero},
        {"SHORT", Genere::Intero},
        {"SMALLINT", Genere::Intero},
        {"BYTE", Genere::Intero},
        {"COUNTER", Genere::Contatore},
        {"TEXT", Genere::Testo},
        {"VARCHAR", Genere::Testo},
        {"CHAR", Genere::Testo},
        {"MEMO", Genere::Memo},
        {"LONGTEXT", Genere::Memo},
        {"DOUBLE", Genere::Reale},
        {"FLOAT", Genere::Reale},
        {"REAL", Genere::Reale},
        {"SINGLE", Genere::Reale},
        {"CURRENCY", Genere::Reale},
        {"NUMBER", Genere::Reale},
        {"LOGICAL", Genere::Logico},
        {"BOOLEAN", Genere::Logico},
        {"YESNO", Genere::Logico},
        {"BIT", Genere::Logico},
        {"DATE", Genere::Data},
        {"DATETIME", Genere::Data},
        {"AUTOINCREMENT", Genere::Contatore},
    };
    for (const auto &t : tipi)
        if (tipo == QLatin1String(t.tipo)) {
            genere = t.genere;
            return true;
        }
    return false;
}

// An unknown type word falls back to Intero; a column from leggiColonna never has one, since
// leggiColonna rejects such words.
Genere genere(const ColonnaJet &c)
{
    Genere g = Genere::Intero;
    genereDi(c.tipo, g);
    return g;
}

QString errore(const QString &testo)
{
    return QStringLiteral("Definizione di colonna non valida: ") + testo;
}

} // namespace

Dialetto dialettoDi(db::Backend backend)
{
    return backend == db::Backend::SQLite ? Dialetto::SQLite : Dialetto::MariaDB;
}

// Example: "PREZZO DOUBLE DEFAULT 0 NOT NULL" gives nome PREZZO, tipo DOUBLE, no size and default
// "0", and the leftover NOT NULL is dropped; "RAGSOC TEXT(80)" gives size 80.
ColonnaJet leggiColonna(const QString &definizione)
{
    // name, type word, optional "(n)" (Jet accepts a blank before it), then the modifiers
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?(.*)$)"));
    const QRegularExpressionMatch m = forma.match(definizione);
    if (!m.hasMatch())
        throw std::invalid_argument(errore(definizione).toStdString());
    ColonnaJet c;
    c.nome = m.captured(1);
    c.tipo = m.captured(2).toUpper();
    // An absent size reads as 0, which tipoSql later turns into 255 for a text.
    c.dimensione = m.captured(3).toInt();
    Genere g;
    if (!genereDi(c.tipo, g))
        throw std::invalid_argument(errore(definizione).toStdString());

    // Modifiers are matched on the collapsed, upper-case remainder, so their spacing and case do
    // not matter.
    QString resto = m.captured(4).simplified().toUpper();
    static const QRegularExpression chiave(QStringLiteral(R"((?:CONSTRAINT\s+\w+\s+)?PRIMARY\s+KEY)"));
    if (resto.contains(chiave)) {
        c.chiave = true;
        resto.remove(chiave);
    }
    // Only numeric and TRUE/FALSE defaults are understood; a quoted text default stays in the
    // remainder and makes the definition fail.
    static const QRegularExpression predefinito(QStringLiteral(R"(DEFAULT\s+(-?[0-9.]+|TRUE|FALSE))"));
    const QRegularExpressionMatch d = predefinito.match(resto);
    if (d.hasMatch()) {
        c.predefinito = d.captured(1) == QLatin1String("TRUE")    ? QStringLiteral("1")
                        : d.captured(1) == QLatin1String("FALSE") ? QStringLiteral("0")
                                                                  : d.captured(1);
        resto.remove(d.capturedStart(0), d.capturedLength(0));
    }
    // NOT NULL is removed first so that removing NULL does not leave a stray NOT; nullability is
    // accepted but not kept.
    resto.remove(QStringLiteral("NOT NULL")).remove(QStringLiteral("NULL"));
    // Any other word left over, such as UNIQUE, rejects the whole definition.
    if (!resto.trimmed().isEmpty())
        throw std::invalid_argument(errore(definizione).toStdString());
    return c;
}

QList<ColonnaJet> leggiElencoColonne(const QString &elenco)
{
    QString testo = elenco.trimmed();
    // One pair of brackets around the whole list is dropped.
    if (testo.startsWith(QLatin1Char('(')) && testo.endsWith(QLatin1Char(')')))
        testo = testo.mid(1, testo.size() - 2);
    QList<ColonnaJet> colonne;
    int profondita = 0;
    qsizetype inizio = 0;
    // The loop runs one step past the end with a virtual comma, so the last column is read. Commas
    // inside brackets do not split, and empty parts, such as after a trailing comma, are skipped.
    for (qsizetype i = 0; i <= testo.size(); ++i) {
        const QChar ch = i < testo.size() ? testo.at(i) : QLatin1Char(',');
        if (ch == QLatin1Char('('))
            ++profondita;
        else if (ch == QLatin1Char(')'))
            --profondita;
        else if (ch == QLatin1Char(',') && profondita == 0) {
            const QString parte = testo.mid(inizio, i - inizio).trimmed();
            if (!parte.isEmpty())
                colonne << leggiColonna(parte);
            inizio = i + 1;
        }
    }
    return colonne;
}

QString tipoSql(const ColonnaJet &c, Dialetto d)
{
    const bool lite = d == Dialetto::SQLite;
    // Jet TEXT without a size is 255 characters.
    const int n = c.dimensione > 0 ? c.dimensione : 255;
    switch (genere(c)) {
    case Genere::Intero:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("INT");
    case Genere::Contatore:
        // SQLite numbers an INTEGER key by itself.
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("INT AUTO_INCREMENT");
    case Genere::Testo:
        // SQLite texts compare without case, as Jet texts do; MariaDB texts take the table's
        // collation.
        return lite ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(n)
                    : QStringLiteral("VARCHAR(%1)").arg(n);
    case Genere::Memo:
        return lite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("LONGTEXT");
    case Genere::Reale:
        return QStringLiteral("DOUBLE");
    case Genere::Logico:
        // Flags become SMALLINT on MariaDB.
        return lite ? QStringLiteral("BOOLEAN") : QStringLiteral("SMALLINT");
    case Genere::Data:
        return QStringLiteral("DATETIME");
    }
    return QString();
}

QString nomeSql(const QString &nome, Dialetto d)
{
    return d == Dialetto::SQLite ? QLatin1Char('"') + nome + QLatin1Char('"')
                                 : QLatin1Char('`') + nome + QLatin1Char('`');
}

QString definizioneSql(const ColonnaJet &c, Dialetto d)
{
    QString s = nomeSql(c.nome, d) + QLatin1Char(' ') + tipoSql(c, d);
    Genere g;
    // An explicit default wins. Otherwise a non-key flag gets DEFAULT 0, so on SQLite "ATTIVO
    // LOGICAL" becomes "ATTIVO" BOOLEAN DEFAULT 0.
    if (!c.predefinito.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.predefinito;
    else if (!c.chiave && genereDi(c.tipo, g) && g == Genere::Logico)
        s += QStringLiteral(" DEFAULT 0"); // a Jet Yes/No field is False, never null, until set
    return s;
}

QString creaTabellaSql(const QString &tabella, const QList<ColonnaJet> &colonne, const QString &chiave,
                       Dialetto d, const QString &database)
{
    QStringList parti;
    for (const ColonnaJet &c : colonne)
        parti << definizioneSql(c, d);
    // SQLite ignores database and quotes the key name; MariaDB adds a BTREE key, can prefix the
    // quoted database name and sets the character set.
    if (d == Dialetto::SQLite) {
        if (!chiave.isEmpty())
            parti << QStringLiteral("PRIMARY KEY (") + nomeSql(chiave, d) + QLatin1Char(')');
        return QStringLiteral("CREATE TABLE ") + tabella + QStringLiteral(" (") +
               parti.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!chiave.isEmpty())
        parti << QStringLiteral("PRIMARY KEY  USING BTREE(`") + chiave + QStringLiteral("`)");
    // Only the database name is quoted; the table name goes in as given.
    const QString nome = database.isEmpty() ? tabella : nomeSql(database, d) + QLatin1Char('.') + tabella;
    return QStringLiteral("CREATE TABLE ") + nome + QStringLiteral(" (") + parti.join(QStringLiteral(", ")) +
           QStringLiteral(") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
}

QString aggiungiColonnaSql(const QString &tabella, const ColonnaJet &colonna, Dialetto d)
{
    return QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" ADD COLUMN ") +
           definizioneSql(colonna, d);
}

QString creaIndiceSql(const QString &nome, const QString &tabella, const QStringList &colonne, Dialetto d,
                      const QString &condizione)
{
    // SQLite index names share one namespace per database, so they get the table name as a prefix:
    // index X on TB_IVA becomes TB_IVA_X.
    const QString nomeIndice = d == Dialetto::SQLite ? tabella + QLatin1Char('_') + nome : nome;
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS ") + nomeIndice + QStringLiteral(" ON ") +
                  tabella + QStringLiteral(" ( ") + colonne.join(QStringLiteral(", ")) + QStringLiteral(" )");
    // The WHERE condition makes a partial index on SQLite only; MariaDB gets the index without it.
    if (d == Dialetto::SQLite && !condizione.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizione;
    return sql;
}

} // namespace schema

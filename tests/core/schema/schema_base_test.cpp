// The base schema: every table name the program uses is a table of the schema (or is known not
// to be one) and is spelt in the program's statements as the schema spells it, base and upgrade
// do not declare the same column twice, and a new database gets the base tables once.

#include "core/schema/schema_base.h"
#include "core/schema/schema_tables.h"

#include "support/test_main.h"
#include "support/testdb.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace schema;

namespace
{

// Upper-case table -> columns of the whole schema: base, tables the upgrade makes, columns it adds.
QHash<QString, QSet<QString>> schemaCompleto()
{
    QHash<QString, QSet<QString>> s;
    for (const TabellaBase &t : tabelleBase())
        for (const ColonnaJet &c : colonneBase(t))
            s[QString::fromLatin1(t.nome).toUpper()].insert(c.nome.toUpper());
    for (const TabellaUpgrade &t : tabelleUpgrade())
        for (const ColonnaJet &c : leggiElencoColonne(QLatin1String(t.colonne)))
            s[QLatin1String(t.nome)].insert(c.nome.toUpper());
    for (const ColonnaUpgrade &c : colonneUpgrade())
        s[QLatin1String(c.tabella)].insert(nomeColonna(c.definizione).toUpper());
    return s;
}

enum class Genere { Colonna, Componente, Alias, Impostazione, Altro };

// Names of the program's tables prefix that are not tables: columns, data-set components and
// their handler names, table aliases inside statements, settings, and the rest.
const QHash<QString, Genere> &nonTabelle()
{
    static const QHash<QString, Genere> nomi = [] {
        QHash<QString, Genere> n;
        for (const char *c : {"LISTINO_DEFAULT", "SCUO_SCONTO", "SCUO_SOCIORIFERIM", "SCUO_SOCIOTESSERA",
                              "SCUO_TIPOALUNNO", "TB_CODICE", "TB_NOME", "TB_COLLEGATO", "TB_PROVENIENZA",
                              "TB_TABELLA", "WEB_ARCHIVIO", "WEB_TIPOSCAMBIO"})
            n.insert(QLatin1String(c), Genere::Colonna);
        for (const char *c :
             {"TB_CATEG",      "TB_CATEGA",    "TB_CATEGP",       "TB_CLASSE",  "TB_CLASSEA",  "TB_CLASSEP",
              "TB_DOC",        "TB_DOCA",      "TB_DOCB",         "TB_DOCP",    "TB_ELEMENTI", "TB_ELEMENTI2",
              "TB_ELEMENTI2C", "TB_ELEMENTIC", "TB_LIBRI",        "TB_LIBRIA",  "TB_LIBRIB",   "TB_LIBRIC",
              "TB_LIBRIP",     "TB_SCUOLA",    "TB_SCUOLAA",      "TB_SCUOLAP", "TB_STCATEG",  "TB_STCATEGA",
              "TB_STCATEGP",   "TB_TIPOANAGR", "TB_TIPOPAGAMENTO"})
            n.insert(QLatin1String(c), Genere::Componente);
        for (const char *c : {"TB_ANAGRAFICA_1", "TB_MONETE_1", "TB_MONETE_2"})
            n.insert(QLatin1String(c), Genere::Alias);
        for (const char *c : {"SCUO_BARCODE", "SCUO_CLIENTI"})
            n.insert(QLatin1String(c), Genere::Impostazione);
        // the bare prefix, an example statement's table, the label work table rebuilt by its print-out
        for (const char *c : {"SCUO_", "TB_X", "TB_TMPBARRE"})
            n.insert(QLatin1String(c), Genere::Altro);
        return n;
    }();
    return nomi;
}

TEST(SchemaBase, EveryTableNameOfTheProgramIsInTheSchema)
{
    QFile file(QStringLiteral(ZUP_FIXTURES_DIR "/schema/table_names.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList nomi = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(nomi.size(), 150);

    const QHash<QString, QSet<QString>> schema = schemaCompleto();
    QSet<QString> colonne;
    for (const QSet<QString> &c : schema)
        colonne.unite(c);
    for (const QString &nome : nomi) {
        SCOPED_TRACE(nome.toStdString());
        const auto genere = nonTabelle().constFind(nome);
        if (genere == nonTabelle().constEnd()) {
            EXPECT_TRUE(schema.contains(nome));
            continue;
        }
        EXPECT_FALSE(schema.contains(nome));
        if (*genere == Genere::Colonna) {
            EXPECT_TRUE(colonne.contains(nome));
        }
    }
}

// The text of the string literals of a source file, one after another: a statement written over
// several literals reads as one.
QString testoLetterali(const QString &sorgente)
{
    static const QRegularExpression letterale(
        QStringLiteral(R"re(R"\((.*?)\)"|'(?:[^'\\\n]|\\.)*'|"((?:[^"\\\n]|\\.)*)"|//[^\n]*)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList parti;
    for (auto it = letterale.globalMatch(sorgente); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.hasCaptured(1))
            parti << m.captured(1);
        else if (m.hasCaptured(2))
            parti << m.captured(2);
    }
    return parti.join(QLatin1Char(' '));
}

// A server with MariaDB's default options compares table names with their case: every table
// named in the program's statements (after FROM, JOIN, INTO, UPDATE, TABLE, EXISTS or ON, or
// before the dot of a column) is written as the schema writes it.
TEST(SchemaBase, EveryTableOfTheProgramsStatementsIsSpeltAsTheSchemaSpellsIt)
{
    QHash<QString, QString> grafia; // upper case -> the schema's spelling
    for (const TabellaBase &t : tabelleBase())
        grafia.insert(QString::fromLatin1(t.nome).toUpper(), QString::fromLatin1(t.nome));
    for (const TabellaUpgrade &t : tabelleUpgrade())
        grafia.insert(QString::fromLatin1(t.nome).toUpper(), QString::fromLatin1(t.nome));
    ASSERT_EQ(grafia.value(QStringLiteral("PROVINCE")), QStringLiteral("Province"));

    static const QRegularExpression dopoParola(
        QStringLiteral(R"(\b(?:FROM|JOIN|INTO|UPDATE|TABLE|EXISTS|ON)\s+[\[`"]?([A-Za-z_]\w*))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression primaDelPunto(QStringLiteral(R"(\b([A-Za-z_]\w*)\.[A-Za-z_*\[`])"));
    QStringList diverse;
    int letti = 0;
    QDirIterator file(QStringLiteral(ZUP_FIXTURES_DIR "/../../src"),
                      {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (file.hasNext()) {
        const QString nome = file.next();
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        ++letti;
        const QString testo = testoLetterali(QString::fromUtf8(f.readAll()));
        for (const QRegularExpression *regola : {&dopoParola, &primaDelPunto})
            for (auto it = regola->globalMatch(testo); it.hasNext();) {
                const QString tabella = it.next().captured(1);
                const auto schema = grafia.constFind(tabella.toUpper());
                if (schema != grafia.constEnd() && *schema != tabella)
                    diverse << QFileInfo(nome).fileName() + QStringLiteral(": ") + tabella;
            }
    }
    EXPECT_GT(letti, 500);
    EXPECT_EQ(diverse, QStringList());
}

TEST(SchemaBase, BaseAndUpgradeDeclareEachColumnOnce)
{
    // The upgrade reads these before its later steps add them, so the base has them too.
    const QSet<QString> anticipate = {QStringLiteral("TB_ANAGRAFICA.COD_AGENTE"),
                                      QStringLiteral("TB_ANAGRAFICA.PERC_AGENTI"),
                                      QStringLiteral("TB_PRENOTAZIONI.QTA_INORDINE")};
    QSet<QString> aggiunte;
    for (const ColonnaUpgrade &c : colonneUpgrade())
        aggiunte.insert(QLatin1String(c.tabella) + QLatin1Char('.') + nomeColonna(c.definizione));
    QSet<QString> doppie;
    for (const TabellaBase &t : tabelleBase()) {
        EXPECT_EQ(tabellaUpgrade(QLatin1String(t.nome)), nullptr) << t.nome;
        for (const ColonnaJet &c : colonneBase(t)) {
            const QString nome = QString::fromLatin1(t.nome).toUpper() + QLatin1Char('.') + c.nome.toUpper();
            if (aggiunte.contains(nome))
                doppie.insert(nome);
        }
    }
    EXPECT_EQ(doppie, anticipate);
}

TEST(SchemaBase, NumbersDefaultToZeroButNotKeys)
{
    const TabellaBase *prenotazioni = tabellaBase(QStringLiteral("TB_PRENOTAZIONI"));
    ASSERT_NE(prenotazioni, nullptr);
    for (const ColonnaJet &c : colonneBase(*prenotazioni)) {
        SCOPED_TRACE(c.nome.toStdString());
        const bool numero = c.tipo == QLatin1String("INTEGER") || c.tipo == QLatin1String("DOUBLE");
        EXPECT_EQ(c.predefinito, numero ? QStringLiteral("0") : QString());
    }
    for (const ColonnaJet &c : colonneBase(*tabellaBase(QStringLiteral("TB_ANAGRAFICA")))) {
        if (c.nome == QLatin1String("CODICE")) {
            EXPECT_TRUE(c.predefinito.isEmpty());
        }
    }
}

TEST(SchemaBase, ANewDatabaseGetsTheBaseTablesOnce)
{
    testdb::TestDatabase archivio;
    db::Database &db = archivio.db();
    db.exec(QStringLiteral("CREATE TABLE TB_UTENTI (UTENTE VARCHAR(15))"));

    const QStringList fatte = CREA_SCHEMA_BASE(db);
    EXPECT_EQ(fatte.size(), int(tabelleBase().size()) - 1);
    EXPECT_FALSE(fatte.contains(QStringLiteral("TB_UTENTI"))); // an existing table is left alone
    EXPECT_FALSE(db.hasColumn(QStringLiteral("TB_UTENTI"), QStringLiteral("PASSWORD")));
    EXPECT_TRUE(CREA_SCHEMA_BASE(db).isEmpty());

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DESCRIZIONE FROM TB_MARCA WHERE CODICE = 0")).toString(),
              QStringLiteral("(Nessuno)"));
    EXPECT_EQ(db.primaryKey(QStringLiteral("TB_ANAGRAFICA")), QStringList{QStringLiteral("CODICE")});
    EXPECT_TRUE(db.primaryKey(QStringLiteral("TB_PRENOTAZIONI")).isEmpty());
    // text compares ignoring case
    db.exec(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, RAGSOC) VALUES (1, 'Rossi Libri')"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT CODICE FROM TB_ANAGRAFICA WHERE RAGSOC = 'ROSSI LIBRI'")).toInt(),
        1);
    // a payment row gets its key from the database
    db.exec(
        QStringLiteral("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, IMPORTO) VALUES (5, 10.5)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CODICE FROM TB_SCHEDARIO_PAGAMENTO")).toInt(), 1);
}

} // namespace

#include "core/session/server_options.h"

#include "core/schema/schema_base.h"
#include "core/schema/schema_tables.h"

#include <QSqlQuery>

#include <algorithm>

namespace
{

const QString kUtenti = QStringLiteral("TB_UTENTI");
const QString kNessunaCreata = QStringLiteral(" Il programma non ha creato nessuna tabella.");

// The schema's spelling of each table, by its name in upper case.
QHash<QString, QString> grafieSchema()
{
    QHash<QString, QString> grafie;
    for (const schema::TabellaBase &t : schema::tabelleBase())
        grafie.insert(QString::fromLatin1(t.nome).toUpper(), QString::fromLatin1(t.nome));
    for (const schema::TabellaUpgrade &t : schema::tabelleUpgrade())
        grafie.insert(QString::fromLatin1(t.nome).toUpper(), QString::fromLatin1(t.nome));
    return grafie;
}

bool conMaiuscole(const QString &nome)
{
    return nome != nome.toLower();
}

// The archive's tables listed, by how they are spelt: with capitals (made by a server that keeps
// the case, lower_case_table_names=0) or all in lower case (made by one that folds it, 1).
struct Serie {
    QStringList maiuscole;
    QStringList minuscole;
};

Serie serieArchivio(const QStringList &tabelle)
{
    const QHash<QString, QString> grafie = grafieSchema();
    Serie s;
    for (const QString &t : tabelle)
        if (grafie.contains(t.toUpper()))
            (conMaiuscole(t) ? s.maiuscole : s.minuscole) << t;
    return s;
}

// "3 tabelle (TB_UTENTI, TB_DITTA, Province)": the users' table first, at most four names.
QString elenco(QStringList tabelle)
{
    std::sort(tabelle.begin(), tabelle.end(), [](const QString &a, const QString &b) {
        const bool ua = a.compare(kUtenti, Qt::CaseInsensitive) == 0;
        const bool ub = b.compare(kUtenti, Qt::CaseInsensitive) == 0;
        return ua != ub ? ua : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    const qsizetype n = tabelle.size();
    QString nomi = tabelle.mid(0, 4).join(QStringLiteral(", "));
    if (n > 4)
        nomi += QStringLiteral(", …");
    return (n == 1 ? QStringLiteral("1 tabella") : QStringLiteral("%1 tabelle").arg(n)) +
           QStringLiteral(" (") + nomi + QLatin1Char(')');
}

// The rows of a set of tables; -1 when the server cannot read one of them.
qint64 righeSerie(const STATO_SERVER &stato, const QStringList &serie)
{
    qint64 totale = 0;
    for (const QString &t : serie) {
        const qint64 n = stato.righe.value(t, -1);
        if (n < 0)
            return -1;
        totale += n;
    }
    return totale;
}

QString dueSerie(const STATO_SERVER &stato, const Serie &serie)
{
    QString testo =
        QStringLiteral("Il database «%1» sul server contiene due serie delle tabelle dell'archivio: %2 con i "
                       "nomi in maiuscolo e %3 con i nomi in minuscolo.")
            .arg(stato.database, elenco(serie.maiuscole), elenco(serie.minuscole));
    const qint64 maiuscole = righeSerie(stato, serie.maiuscole);
    const qint64 minuscole = righeSerie(stato, serie.minuscole);
    if (maiuscole < 0 || minuscole < 0)
        return testo +
               QStringLiteral(" Con lower_case_table_names=%1 il server non legge quelle con i nomi in "
                              "maiuscolo: avviarlo con lower_case_table_names=0, come quando sono state "
                              "create, e il programma indicherà la serie che contiene i dati.")
                   .arg(stato.lowerCaseTableNames) +
               kNessunaCreata;
    const bool inMaiuscolo = maiuscole >= minuscole;
    return testo +
           QStringLiteral(
               " I dati sono in quella con i nomi in %1 (%2 righe; l'altra ne ha %3), creata con il "
               "server avviato con lower_case_table_names=%4: avviare il server con "
               "lower_case_table_names=%4 e togliere l'altra serie dopo una copia di sicurezza "
               "del database.")
               .arg(inMaiuscolo ? QStringLiteral("maiuscolo") : QStringLiteral("minuscolo"),
                    QString::number(inMaiuscolo ? maiuscole : minuscole),
                    QString::number(inMaiuscolo ? minuscole : maiuscole),
                    inMaiuscolo ? QStringLiteral("0") : QStringLiteral("1")) +
           kNessunaCreata;
}

// True when the server runs a query of the table by its listed name.
bool apribile(db::Database &db, const QString &tabella, qint64 *righe = nullptr)
{
    QSqlQuery q(db.sql());
    const QString nome = db.quoteIdentifier(tabella);
    if (!q.exec(righe ? QStringLiteral("SELECT COUNT(*) FROM ") + nome
                      : QStringLiteral("SELECT 1 FROM ") + nome + QStringLiteral(" WHERE 1 = 0")))
        return false;
    if (righe)
        *righe = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

} // namespace

STATO_SERVER LEGGI_STATO_SERVER(db::Database &db)
{
    STATO_SERVER stato;
    stato.lowerCaseTableNames = db.scalar(QStringLiteral("SELECT @@lower_case_table_names")).toInt();
    stato.motorePredefinito = db.scalar(QStringLiteral("SELECT @@default_storage_engine")).toString();
    stato.database = db.scalar(QStringLiteral("SELECT DATABASE()")).toString();
    // SHOW TABLES lists every table of the folder; the catalogue leaves out, without a word, a
    // table that the server's lower_case_table_names keeps it from opening.
    const QString elenca = QStringLiteral("SHOW TABLES");
    QSqlQuery q(db.sql());
    if (!q.exec(elenca))
        throw db::DbError(q.lastError(), elenca);
    while (q.next())
        stato.tabelle << q.value(0).toString();
    q.finish();

    const Serie serie = serieArchivio(stato.tabelle);
    // A server that folds names looks a name with capitals up in lower case.
    if (stato.lowerCaseTableNames != 0)
        for (const QString &t : serie.maiuscole)
            if (!apribile(db, t))
                stato.nonApribili << t;
    if (!serie.maiuscole.isEmpty() && !serie.minuscole.isEmpty())
        for (const QString &t : serie.maiuscole + serie.minuscole) {
            qint64 n = -1;
            // Read by a name with capitals, a folding server would count its twin in lower case.
            if (!(stato.lowerCaseTableNames != 0 && conMaiuscole(t)) && !apribile(db, t, &n))
                n = -1;
            stato.righe.insert(t, n);
        }
    return stato;
}

bool DATABASE_VUOTO(const STATO_SERVER &stato)
{
    return stato.tabelle.isEmpty();
}

QString OPZIONE_SERVER_MANCANTE(const STATO_SERVER &stato)
{
    if (!stato.motorePredefinito.isEmpty() &&
        stato.motorePredefinito.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0)
        return QStringLiteral(
                   "Il server MariaDB crea le tabelle con il motore %1, che non ha le transazioni: "
                   "impostare l'opzione default_storage_engine=InnoDB nella configurazione del server "
                   "e riavviarlo.")
            .arg(stato.motorePredefinito);
    if (DATABASE_VUOTO(stato))
        return QString();

    const Serie serie = serieArchivio(stato.tabelle);
    if (!serie.maiuscole.isEmpty() && !serie.minuscole.isEmpty())
        return dueSerie(stato, serie);
    // A server that compares names with their case finds only the schema's spelling.
    if (stato.lowerCaseTableNames == 0 && !serie.minuscole.isEmpty())
        return QStringLiteral("Il database «%1» sul server contiene %2 con i nomi in minuscolo, ma il server "
                              "distingue maiuscole e minuscole (lower_case_table_names=0) e non vi trova "
                              "la tabella %3: l'archivio è stato creato con il server avviato con "
                              "lower_case_table_names=1. Avviare il server con lower_case_table_names=1.")
                   .arg(stato.database, elenco(serie.minuscole), kUtenti) +
               kNessunaCreata;
    // One that folds them finds no table stored with capitals (on a file system that keeps them).
    if (!stato.nonApribili.isEmpty())
        return QStringLiteral("Il database «%1» sul server contiene %2, ma il server, avviato con "
                              "lower_case_table_names=%3, non apre quelle con le maiuscole nel nome (per "
                              "esempio %4): l'archivio è stato creato con il server avviato con "
                              "lower_case_table_names=0. Avviare il server con lower_case_table_names=0.")
                   .arg(stato.database, elenco(stato.tabelle), QString::number(stato.lowerCaseTableNames),
                        stato.nonApribili.first()) +
               kNessunaCreata;
    const bool utenti = std::any_of(stato.tabelle.cbegin(), stato.tabelle.cend(), [&](const QString &t) {
        return stato.lowerCaseTableNames == 0 ? t == kUtenti : t.compare(kUtenti, Qt::CaseInsensitive) == 0;
    });
    if (!utenti)
        return QStringLiteral("Il database «%1» sul server contiene già %2, ma non la tabella %3 "
                              "dell'archivio (il server è avviato con lower_case_table_names=%4): il "
                              "programma crea un archivio nuovo solo in un database senza tabelle. Indicare "
                              "il database dell'archivio, oppure un database vuoto per un archivio nuovo.")
                   .arg(stato.database, elenco(stato.tabelle), kUtenti,
                        QString::number(stato.lowerCaseTableNames)) +
               kNessunaCreata;
    return QString();
}

#include "support/upgraded_archive.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/data_module.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>

namespace testdb
{

namespace
{

// One upgraded original: the SQLite file, or the server schema with a twin that keeps the rows
// as the upgrade left them and the fingerprint of each table.
struct Originale {
    QTemporaryDir dir;
    QString file;
    QString schema;
    QString copia; // the twin schema
    QMap<QString, QString> impronte;
    bool inUso = false;
};

std::map<QString, std::unique_ptr<Originale>> &originali()
{
    static std::map<QString, std::unique_ptr<Originale>> o;
    return o;
}

QString chiave(db::Backend backend)
{
    return backendName(backend) + QLatin1Char('|') + QString::number(IMPOSTAZIONI.ZUPCOD) + QLatin1Char('|') +
           QString::number(IMPOSTAZIONI.CODICEDITTA) + QLatin1Char('|') + IMPOSTAZIONI.NOTE_ARTICOLO +
           QLatin1Char('|') + IMPOSTAZIONI.DB_Secondario;
}

QList<QStringList> righe(const QString &sql)
{
    QSqlQuery q(adminConnection());
    if (!q.exec(sql))
        throw db::DbError(q.lastError(), sql, QStringLiteral("UpgradedArchive"));
    QList<QStringList> r;
    while (q.next()) {
        QStringList riga;
        for (int i = 0; i < q.record().count(); ++i)
            riga << q.value(i).toString();
        r << riga;
    }
    return r;
}

// Per table: its columns, indexes, counter and the checksum of its rows.
QMap<QString, QString> impronte(const QString &schema)
{
    QMap<QString, QString> r;
    const QString dove = QStringLiteral(" WHERE TABLE_SCHEMA = '%1' GROUP BY TABLE_NAME").arg(schema);
    for (const QStringList &t : righe(
             QStringLiteral("SELECT TABLE_NAME, GROUP_CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE, ' ', "
                            "IS_NULLABLE, ' ', IFNULL(COLUMN_DEFAULT, '-'), ' ', IFNULL(COLLATION_NAME, '-') "
                            "ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS") +
             dove))
        r[t[0]] = t[1];
    for (const QStringList &t :
         righe(QStringLiteral("SELECT TABLE_NAME, GROUP_CONCAT(INDEX_NAME, ' ', NON_UNIQUE, ' ', "
                              "SEQ_IN_INDEX, ' ', COLUMN_NAME ORDER BY INDEX_NAME, SEQ_IN_INDEX) "
                              "FROM information_schema.STATISTICS") +
               dove))
        r[t[0]] += QStringLiteral("|") + t[1];
    for (auto it = r.begin(); it != r.end(); ++it)
        it.value() += QStringLiteral("#");
    for (const QStringList &t : righe(QStringLiteral("SELECT TABLE_NAME, IFNULL(AUTO_INCREMENT, '-') FROM "
                                                     "information_schema.TABLES WHERE TABLE_SCHEMA = '%1'")
                                          .arg(schema)))
        r[t[0]] += t[1];
    if (!r.isEmpty()) {
        QStringList tabelle;
        for (const QString &t : r.keys())
            tabelle << schema + QLatin1Char('.') + t;
        for (const QStringList &t : righe(QStringLiteral("CHECKSUM TABLE ") + tabelle.join(QLatin1Char(','))))
            r[t[0].section(QLatin1Char('.'), 1)] += QLatin1Char('/') + t[1];
    }
    return r;
}

// The part of a fingerprint that only rows and counters change.
QString struttura(const QString &impronta)
{
    return impronta.section(QLatin1Char('#'), 0, 0);
}

void copiaTabella(const QString &da, const QString &a, const QString &tabella)
{
    adminExec(QStringLiteral("CREATE TABLE %1.%3 LIKE %2.%3").arg(a, da, tabella));
    adminExec(QStringLiteral("INSERT INTO %1.%3 SELECT * FROM %2.%3").arg(a, da, tabella));
}

// Puts every table of the schema back as the twin keeps it; true when it matches afterwards.
bool ripristina(Originale &o)
{
    const QMap<QString, QString> ora = impronte(o.schema);
    if (ora == o.impronte)
        return true;
    adminExec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (auto it = ora.begin(); it != ora.end(); ++it)
        if (!o.impronte.contains(it.key()))
            adminExec(QStringLiteral("DROP TABLE %1.%2").arg(o.schema, it.key()));
    for (auto it = o.impronte.begin(); it != o.impronte.end(); ++it) {
        const QString t = it.key();
        if (ora.value(t) == it.value())
            continue;
        if (!ora.contains(t) || struttura(ora.value(t)) != struttura(it.value())) {
            adminExec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(o.schema, t));
            copiaTabella(o.copia, o.schema, t);
        } else {
            adminExec(QStringLiteral("DELETE FROM %1.%2").arg(o.schema, t));
            adminExec(QStringLiteral("INSERT INTO %1.%3 SELECT * FROM %2.%3").arg(o.schema, o.copia, t));
        }
        const QString contatore = it.value().section(QLatin1Char('#'), 1).section(QLatin1Char('/'), 0, 0);
        if (contatore != QLatin1String("-"))
            adminExec(QStringLiteral("ALTER TABLE %1.%2 AUTO_INCREMENT = %3").arg(o.schema, t, contatore));
    }
    adminExec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    return impronte(o.schema) == o.impronte;
}

void dropSchemi(const Originale &o)
{
    try {
        if (!o.schema.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + o.schema);
        if (!o.copia.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + o.copia);
    } catch (...) {
    }
}

// Runs the upgrade on a new database of the backend, with the caller's settings but as "admin",
// its log and registry flags kept apart; the settings and the registry file are put back afterwards.
// What the upgrade says (the messages of the columns it adds) is not the test's: a recording
// notifier in use gets back the messages it held before.
std::unique_ptr<Originale> aggiorna(db::Backend backend)
{
    auto o = std::make_unique<Originale>();
    struct Ripristino {
        ZUP_Setting impostazioni = IMPOSTAZIONI;
        QString registro = Registry::currentUser().fileName();
        RecordingNotifier *notifica = dynamic_cast<RecordingNotifier *>(&NOTIFICA());
        QStringList messaggi = notifica ? notifica->messages : QStringList();
        ~Ripristino()
        {
            if (notifica && notifica == dynamic_cast<RecordingNotifier *>(&NOTIFICA()))
                notifica->messages = messaggi;
            Registry::setCurrentUserFile(registro);
            IMPOSTAZIONI = impostazioni;
        }
    } ripristino;
    Registry::setCurrentUserFile(o->dir.filePath(QStringLiteral("registry.ini")));
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.SENTIERO_LOG = o->dir.path() + QLatin1Char('/');
    {
        TestDatabase nuovo(backend, TAccesso_dati::NOME_ARCHIVIO);
        AGGIORNA_STRUTTURA_DATABASE();
        db::Database::close(TAccesso_dati::NOME_ARCHIVIO);
        if (backend == db::Backend::SQLite) {
            o->file = o->dir.filePath(QStringLiteral("originale.db"));
            QFile::copy(nuovo.location(), o->file);
        } else {
            // The upgraded schema stays, with a twin that keeps its rows.
            nuovo.keep();
            o->schema = nuovo.location();
            o->copia = o->schema + QStringLiteral("_originale");
            adminExec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                          .arg(o->copia));
            for (const QStringList &t :
                 righe(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                      "WHERE TABLE_SCHEMA = '%1'")
                           .arg(o->schema)))
                copiaTabella(o->schema, o->copia, t[0]);
        }
    }
    if (!o->schema.isEmpty())
        o->impronte = impronte(o->schema);
    return o;
}

// Writes to the current user's registry the flags the upgrade left in the original's registry
// (the columns it added, under the installation's ERRORI key), as a start that upgraded the
// archive would have left them.
void copiaFlag(const Originale &o)
{
    const Registry originale(o.dir.filePath(QStringLiteral("registry.ini")));
    const QString chiave = RegKeys::Errori + QString::number(IMPOSTAZIONI.ZUPCOD);
    Registry &registro = Registry::currentUser();
    for (const QString &nome : originale.valueNames(chiave))
        registro.writeBool(chiave, nome, originale.readBool(chiave, nome).value_or(false));
    registro.sync();
}

} // namespace

std::unique_ptr<TestDatabase> UpgradedArchive::copyFor(db::Backend backend, const QString &name)
{
    auto &o = originali()[chiave(backend)];
    if (!o)
        o = aggiorna(backend);
    if (backend == db::Backend::SQLite)
        return std::unique_ptr<TestDatabase>(new TestDatabase(backend, name, o->file, {}));
    if (o->inUso)
        throw db::DbError(QStringLiteral("UpgradedArchive: una sola copia per backend alla volta"));
    o->inUso = true;
    Originale *originale = o.get();
    const QString k = chiave(backend);
    return std::unique_ptr<TestDatabase>(new TestDatabase(backend, name, o->schema, [originale, k] {
        originale->inUso = false;
        bool fatto = false;
        try {
            fatto = ripristina(*originale);
        } catch (const db::DbError &e) {
            qWarning("UpgradedArchive: %s", qPrintable(e.message()));
        }
        if (!fatto) {
            // Not put back: the next copy upgrades a new one.
            dropSchemi(*originale);
            originali().erase(k);
        }
    }));
}

bool UpgradedArchive::copyFileTo(const QString &file)
{
    auto &o = originali()[chiave(db::Backend::SQLite)];
    if (!o)
        o = aggiorna(db::Backend::SQLite);
    QFile::remove(file);
    if (!QFile::copy(o->file, file) || !QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    copiaFlag(*o);
    return true;
}

void UpgradedArchive::copyFlagsFor(db::Backend backend)
{
    auto &o = originali()[chiave(backend)];
    if (!o)
        o = aggiorna(backend);
    copiaFlag(*o);
}

void UpgradedArchive::release()
{
    for (const auto &[k, o] : originali())
        if (o)
            dropSchemi(*o);
    originali().clear();
}

} // namespace testdb

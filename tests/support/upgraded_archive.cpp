#include "support/upgraded_archive.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/data_module.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>

namespace testdb
{

namespace
{

// The installation the template is upgraded for.
constexpr int kInstallazione = 1000;

bool suServer(db::Backend backend)
{
    return backend != db::Backend::SQLite;
}

QString sottocartella(db::Backend backend)
{
    return suServer(backend) ? QStringLiteral("server") : QStringLiteral("sqlite");
}

// One upgraded template: the SQLite file, or the server schema with the fingerprint of each
// table; and the registry file that holds the upgrade's flags.
struct Modello {
    QString file;
    QString schema;
    QString registro;
    QMap<QString, QString> impronte;
    bool senzaTrigger = true;
    std::unique_ptr<QTemporaryDir> proprio; // the folder of a template this program made itself
};

// A server database cloned from the template: one of the pool the test programs share (the
// template's name and "_p" and a number), held by this program through a named lock of the
// server (on the admin connection) until it ends; or one of its own, dropped at its end.
struct Clone {
    QString schema;
    bool condiviso = false;
    bool inUso = false;
    // The server's count of CREATE TRIGGER statements when the clone last matched the template
    // trigger for trigger (triggerCreati).
    qint64 triggerVisti = -1;
};

std::map<bool, std::unique_ptr<Modello>> &modelli()
{
    static std::map<bool, std::unique_ptr<Modello>> m;
    return m;
}

std::vector<std::unique_ptr<Clone>> &cloni()
{
    static std::vector<std::unique_ptr<Clone>> c;
    return c;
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

bool schemaEsiste(const QString &schema)
{
    return !righe(
                QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                    .arg(schema))
                .isEmpty();
}

// The CREATE TRIGGER statements the server has run since it started, by any connection: while
// it stays the same, no table anywhere has gained a trigger.
qint64 triggerCreati()
{
    const QList<QStringList> r = righe(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Com_create_trigger'"));
    return r.isEmpty() ? -1 : r.first().value(1).toLongLong();
}

// Per table: its columns, indexes and triggers (the triggers left out where the caller knows
// there is none), then after '#' its counter and the checksum of its rows.
QMap<QString, QString> impronte(const QString &schema, bool trigger = true)
{
    QMap<QString, QString> r;
    // Views are made again in each clone (copiaViste), not copied as tables.
    const QString dove =
        QStringLiteral(" WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME IN (SELECT TABLE_NAME FROM "
                       "information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_TYPE = "
                       "'BASE TABLE') GROUP BY TABLE_NAME")
            .arg(schema);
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
    if (trigger)
        for (const QStringList &t :
             righe(QStringLiteral(
                       "SELECT EVENT_OBJECT_TABLE, GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM "
                       "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' GROUP BY EVENT_OBJECT_TABLE")
                       .arg(schema)))
            r[t[0]] += QStringLiteral("|T ") + t[1];
    for (auto it = r.begin(); it != r.end(); ++it)
        it.value() += QStringLiteral("#");
    for (const QStringList &t : righe(QStringLiteral("SELECT TABLE_NAME, IFNULL(AUTO_INCREMENT, '-') FROM "
                                                     "information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                                     "AND TABLE_TYPE = 'BASE TABLE'")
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

QString contatore(const QString &impronta)
{
    return impronta.section(QLatin1Char('#'), 1).section(QLatin1Char('/'), 0, 0);
}

void copiaTabella(const QString &da, const QString &a, const QString &tabella, const QString &impronta)
{
    adminExec(QStringLiteral("CREATE TABLE %1.%3 LIKE %2.%3").arg(a, da, tabella));
    adminExec(QStringLiteral("INSERT INTO %1.%3 SELECT * FROM %2.%3").arg(a, da, tabella));
    if (contatore(impronta) != QLatin1String("-"))
        adminExec(
            QStringLiteral("ALTER TABLE %1.%2 AUTO_INCREMENT = %3").arg(a, tabella, contatore(impronta)));
}

// The template's views, made again over the clone's own tables.
void copiaViste(const QString &da, const QString &a)
{
    for (const QStringList &v :
         righe(QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE "
                              "TABLE_SCHEMA = '%1'")
                   .arg(da))) {
        QString definizione = v[1];
        definizione.replace(QLatin1Char('`') + da + QStringLiteral("`."),
                            QLatin1Char('`') + a + QStringLiteral("`."));
        adminExec(QStringLiteral("CREATE VIEW %1.%2 AS %3").arg(a, v[0], definizione));
    }
}

// Puts every table of the clone back as the template has it; true when it matches afterwards.
// Its triggers are read only when the template has some, or a trigger was made somewhere on the
// server since the clone last matched.
bool ripristina(Clone &c, const Modello &m)
{
    const QString &schema = c.schema;
    const qint64 creati = triggerCreati();
    const bool trigger = !m.senzaTrigger || creati < 0 || creati != c.triggerVisti;
    const auto uguale = [&](const QMap<QString, QString> &impronta) {
        if (impronta != m.impronte)
            return false;
        if (trigger)
            c.triggerVisti = creati;
        return true;
    };
    const QMap<QString, QString> ora = impronte(schema, trigger);
    if (uguale(ora))
        return true;
    adminExec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (auto it = ora.begin(); it != ora.end(); ++it)
        if (!m.impronte.contains(it.key()))
            adminExec(QStringLiteral("DROP TABLE %1.%2").arg(schema, it.key()));
    for (auto it = m.impronte.begin(); it != m.impronte.end(); ++it) {
        const QString t = it.key();
        if (ora.value(t) == it.value())
            continue;
        if (!ora.contains(t) || struttura(ora.value(t)) != struttura(it.value())) {
            adminExec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(schema, t));
            copiaTabella(m.schema, schema, t, it.value());
        } else {
            adminExec(QStringLiteral("DELETE FROM %1.%2").arg(schema, t));
            adminExec(QStringLiteral("INSERT INTO %1.%3 SELECT * FROM %2.%3").arg(schema, m.schema, t));
            if (contatore(it.value()) != QLatin1String("-"))
                adminExec(QStringLiteral("ALTER TABLE %1.%2 AUTO_INCREMENT = %3")
                              .arg(schema, t, contatore(it.value())));
        }
    }
    adminExec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    return uguale(impronte(schema, trigger));
}

void dropSchema(const QString &schema)
{
    try {
        if (!schema.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    } catch (...) {
    }
}

// Drops a template and the clones of its pool.
void dropSchemaAndPool(const QString &schema)
{
    if (schema.isEmpty())
        return;
    try {
        for (const QStringList &r :
             righe(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA")))
            if (r.value(0).startsWith(schema + QStringLiteral("_p"), Qt::CaseInsensitive))
                dropSchema(r.value(0));
    } catch (const db::DbError &) {
    }
    dropSchema(schema);
}

// Runs the upgrade on a new database of the backend, as "admin" of the template's installation,
// with its log and registry flags in `cartella`: SQLite leaves archivio.db there, the server the
// name of the upgraded schema in schema.txt. The settings and the registry file are put back
// afterwards, and a recording notifier in use gets back the messages it held before.
void aggiorna(db::Backend backend, const QString &cartella)
{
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
    Registry::setCurrentUserFile(cartella + QStringLiteral("/registry.ini"));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = kInstallazione;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.TIPO_DATABASE = suServer(backend) ? 1 : 0;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    if (!suServer(backend)) {
        TestDatabase nuovo(db::Backend::SQLite, TAccesso_dati::NOME_ARCHIVIO);
        AGGIORNA_STRUTTURA_DATABASE();
        db::Database::close(TAccesso_dati::NOME_ARCHIVIO);
        if (!QFile::copy(nuovo.location(), cartella + QStringLiteral("/archivio.db")))
            throw db::DbError(QStringLiteral("UpgradedArchive: copia non riuscita in ") + cartella);
        return;
    }
    // Named apart from the databases of the test programs, which drop a leftover of their own
    // name (a process id used again) before making it.
    const QString schema = QStringLiteral("zt_modello_%1").arg(QCoreApplication::applicationPid());
    dropSchema(schema);
    adminExec(
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(schema));
    try {
        TestDatabase nuovo(db::Backend::MariaDB, TAccesso_dati::NOME_ARCHIVIO, schema, [] {});
        AGGIORNA_STRUTTURA_DATABASE();
    } catch (...) {
        dropSchema(schema);
        throw;
    }
    QSaveFile f(cartella + QStringLiteral("/schema.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write(schema.toUtf8()) < 0 || !f.commit())
        throw db::DbError(QStringLiteral("UpgradedArchive: nome dello schema non scritto in ") + cartella);
}

QString leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The template of the backend: the one the test command made, or one upgraded here.
Modello &modello(db::Backend backend)
{
    std::unique_ptr<Modello> &m = modelli()[suServer(backend)];
    if (m)
        return *m;
    auto nuovo = std::make_unique<Modello>();
    QString cartella;
    const QString pronto = qEnvironmentVariable("ZUP_TEST_ARCHIVE_TEMPLATE");
    if (!pronto.isEmpty())
        cartella = pronto + QLatin1Char('/') + sottocartella(backend);
    const bool trovato =
        !cartella.isEmpty() &&
        (suServer(backend) ? !leggi(cartella + QStringLiteral("/schema.txt")).isEmpty() &&
                                 schemaEsiste(leggi(cartella + QStringLiteral("/schema.txt")))
                           : QFile::exists(cartella + QStringLiteral("/archivio.db")));
    if (!trovato) {
        if (!pronto.isEmpty())
            qWarning("UpgradedArchive: no %s template in %s, upgrading one here",
                     qPrintable(sottocartella(backend)), qPrintable(pronto));
        nuovo->proprio = std::make_unique<QTemporaryDir>();
        cartella = nuovo->proprio->path();
        aggiorna(backend, cartella);
    }
    nuovo->registro = cartella + QStringLiteral("/registry.ini");
    if (suServer(backend)) {
        nuovo->schema = leggi(cartella + QStringLiteral("/schema.txt"));
        nuovo->impronte = impronte(nuovo->schema);
        for (const QString &impronta : std::as_const(nuovo->impronte))
            if (struttura(impronta).contains(QLatin1String("|T ")))
                nuovo->senzaTrigger = false;
    } else {
        nuovo->file = cartella + QStringLiteral("/archivio.db");
    }
    m = std::move(nuovo);
    return *m;
}

// The new database `a` with the tables, rows, counters and views of `da`, whose fingerprints are
// `improntaDa`; dropped again, and DbError, when it differs.
void clonaSchema(const QString &da, const QMap<QString, QString> &improntaDa, const QString &a)
{
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + a);
    adminExec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(a));
    try {
        for (auto it = improntaDa.begin(); it != improntaDa.end(); ++it)
            copiaTabella(da, a, it.key(), it.value());
        copiaViste(da, a);
        if (impronte(a) != improntaDa)
            throw db::DbError(QStringLiteral("UpgradedArchive: il clone di ") + da +
                              QStringLiteral(" differisce"));
    } catch (...) {
        dropSchema(a);
        throw;
    }
}

bool valoreUno(const QString &sql)
{
    const QList<QStringList> r = righe(sql);
    return !r.isEmpty() && r.first().value(0) == QLatin1String("1");
}

// True while this program holds the named lock of a shared clone (a lost admin connection lets
// it go).
bool nostro(const Clone &c)
{
    return valoreUno(QStringLiteral("SELECT IS_USED_LOCK('%1') = CONNECTION_ID()").arg(c.schema));
}

// A database with the template's tables and rows for this program: the first free one of the
// pool the programs of the run share, put back as the template has it (made when missing, or
// when it cannot be put back); of the program's own when the template is.
Clone &clona(const Modello &m)
{
    auto c = std::make_unique<Clone>();
    c->condiviso = !m.proprio;
    if (!c->condiviso) {
        c->schema = QStringLiteral("zt_%1_c%2").arg(QCoreApplication::applicationPid()).arg(cloni().size());
    } else {
        for (int n = 0;; ++n) {
            c->schema = m.schema + QStringLiteral("_p%1").arg(n);
            const bool giaNostro = std::any_of(cloni().cbegin(), cloni().cend(), [&c](const auto &altro) {
                return altro->schema == c->schema;
            });
            if (!giaNostro && valoreUno(QStringLiteral("SELECT GET_LOCK('%1', 0)").arg(c->schema)))
                break;
        }
        bool pronto = false;
        try {
            pronto = schemaEsiste(c->schema) && ripristina(*c, m);
        } catch (const db::DbError &e) {
            qWarning("UpgradedArchive: %s", qPrintable(e.message()));
        }
        if (pronto) {
            cloni().push_back(std::move(c));
            return *cloni().back();
        }
    }
    const qint64 creati = triggerCreati();
    try {
        clonaSchema(m.schema, m.impronte, c->schema);
    } catch (...) {
        if (c->condiviso)
            righe(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(c->schema));
        throw;
    }
    c->triggerVisti = creati;
    cloni().push_back(std::move(c));
    return *cloni().back();
}

// Leaves a clone: a shared one stays for the next program, its lock let go; any other is dropped.
void lascia(const Clone &c, bool elimina)
{
    if (elimina || !c.condiviso)
        dropSchema(c.schema);
    if (c.condiviso) {
        try {
            righe(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(c.schema));
        } catch (const db::DbError &) {
        }
    }
}

} // namespace

std::unique_ptr<TestDatabase> UpgradedArchive::copyFor(db::Backend backend, const QString &name)
{
    const Modello &m = modello(backend);
    if (!suServer(backend))
        return std::unique_ptr<TestDatabase>(new TestDatabase(backend, name, m.file, {}));
    // A shared clone whose lock went with a lost connection may be another program's by now.
    std::erase_if(cloni(),
                  [](const std::unique_ptr<Clone> &c) { return !c->inUso && c->condiviso && !nostro(*c); });
    Clone *clone = nullptr;
    for (const auto &c : cloni())
        if (!c->inUso) {
            clone = c.get();
            break;
        }
    if (!clone)
        clone = &clona(m);
    clone->inUso = true;
    return std::unique_ptr<TestDatabase>(new TestDatabase(backend, name, clone->schema, [clone] {
        bool fatto = false;
        try {
            const auto it = modelli().find(true);
            fatto = it != modelli().end() && ripristina(*clone, *it->second);
        } catch (const db::DbError &e) {
            qWarning("UpgradedArchive: %s", qPrintable(e.message()));
        }
        if (fatto) {
            clone->inUso = false;
            return;
        }
        // Not put back: dropped, and the next copy clones a new one.
        lascia(*clone, true);
        std::erase_if(cloni(), [clone](const std::unique_ptr<Clone> &c) { return c.get() == clone; });
    }));
}

void copyServerDatabase(const QString &from, const QString &to)
{
    clonaSchema(from, impronte(from), to);
}

bool UpgradedArchive::copyFileTo(const QString &file)
{
    const Modello &m = modello(db::Backend::SQLite);
    QFile::remove(file);
    if (!QFile::copy(m.file, file) || !QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    copyFlagsFor(db::Backend::SQLite);
    return true;
}

void UpgradedArchive::copyFlagsFor(db::Backend backend)
{
    const Registry modelloRegistro(modello(backend).registro);
    const QString da = RegKeys::Errori + QString::number(kInstallazione);
    const QString a = RegKeys::Errori + QString::number(IMPOSTAZIONI.ZUPCOD);
    Registry &registro = Registry::currentUser();
    for (const QString &nome : modelloRegistro.valueNames(da))
        registro.writeBool(a, nome, modelloRegistro.readBool(da, nome).value_or(false));
    registro.sync();
}

void UpgradedArchive::release()
{
    for (const auto &c : cloni())
        lascia(*c, false);
    cloni().clear();
    for (const auto &m : modelli())
        if (m.second && m.second->proprio)
            dropSchema(m.second->schema);
    modelli().clear();
}

void UpgradedArchive::makeTemplate(db::Backend backend, const QString &dir)
{
    const QString finale = dir + QLatin1Char('/') + sottocartella(backend);
    const QString nuova = finale + QStringLiteral(".nuova");
    if (suServer(backend))
        for (const QString &cartella : {finale, nuova})
            dropSchemaAndPool(leggi(cartella + QStringLiteral("/schema.txt")));
    QDir(finale).removeRecursively();
    QDir(nuova).removeRecursively();
    if (!QDir().mkpath(nuova))
        throw db::DbError(QStringLiteral("UpgradedArchive: cartella non creata: ") + nuova);
    aggiorna(backend, nuova);
    if (!QDir().rename(nuova, finale))
        throw db::DbError(QStringLiteral("UpgradedArchive: cartella non rinominata: ") + finale);
}

} // namespace testdb

// A kill at a boundary of a new archive's schema upgrade, then a new start: the archive ends the
// same (tables, columns, keys and indexes, rows) as after an upgrade that ran through. Every
// boundary on SQLite, a sample through ODBC. One upgrade copies the archive (the SQLite file, or
// the server database) and the settings at each boundary of the cases, as a kill there leaves
// them, and each case starts from its copy. The cases run in several copies of this program
// (--interrompi), each on its own archives.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"

#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// The kill.
db::Backend backendDi(const QString &nome)
{
    return nome == QLatin1String("SQLite") ? db::Backend::SQLite
           : nome == QLatin1String("ODBC") ? db::Backend::ODBC
                                           : db::Backend::MariaDB;
}

// The settings of a start of the neutral installation by admin; the settings file as found (the
// kill's), or a new one.
void impostazioni(db::Backend backend, const QString &cartella, bool registroNuovo = true)
{
    if (registroNuovo)
        QFile::remove(cartella + QStringLiteral("/registry.ini"));
    Registry::setCurrentUserFile(cartella + QStringLiteral("/registry.ini"));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    IMPOSTAZIONI.CODICEDITTA = 7;
    IMPOSTAZIONI.SENTIERO_LOG = cartella;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
}

// The base schema with a few rows the upgrade's fills work on.
void preparaArchivio(db::Database &d)
{
    schema::CREA_SCHEMA_BASE(d);
    const QStringList righe{
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (1, 'C', 'Rossi')"),
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (2, 'F', 'Bianchi')"),
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, MOVIM_NUM, COD_AGENTE) VALUES (1, 1, 1, "
          "'1', 3)"),
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, MOVIM_NUM, COD_AGENTE) VALUES (2, 1, 2, "
          "'2', 0)"),
        s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Libri')"),
        s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (2, 'Cartoleria')"),
        s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (1, 'LICEO', 'Galilei')"),
        s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (2, 'MEDIA', 'Dante')"),
        s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO) VALUES (3, 'LICEO', 'Volta')"),
    };
    for (const QString &r : righe)
        d.exec(r);
    for (int i = 1; i <= 3; ++i)
        d.exec(s("INSERT INTO TB_VENDETTAGLIO (COD_ARTICOLO, DATA, QTA) VALUES (:A, :D, 1)"),
               {{s("A"), i}, {s("D"), QDate(2024, 1, 4 - i)}});
    d.invalidateStructure();
}

// Per table (upper case): a digest of its columns, keys, indexes and rows.
QMap<QString, QByteArray> istantanea(db::Database &d)
{
    d.invalidateStructure();
    QMap<QString, QByteArray> esito;
    for (const QString &tabella : d.tables()) {
        QStringList colonne;
        for (const QString &c : d.columns(tabella))
            colonne << c.toUpper();
        colonne.sort();
        QStringList indici;
        QSqlQuery q(d.sql());
        if (d.backend() == db::Backend::SQLite) {
            q.prepare(s("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"));
        } else {
            q.prepare(s("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                        "DATABASE() "
                        "AND TABLE_NAME = ?"));
        }
        q.addBindValue(tabella);
        q.exec();
        while (q.next())
            indici << q.value(0).toString().toUpper();
        indici.sort();
        QStringList righe;
        QSqlQuery r(d.sql());
        // The highest codes handed out: a unit killed after it took codes leaves them higher (gaps,
        // as a code is never handed out again), so only their keys are compared.
        r.exec(tabella.compare(s("TB_ULTIMI_CODICI"), Qt::CaseInsensitive) == 0
                   ? s("SELECT CHIAVE FROM ") + tabella
                   : s("SELECT * FROM ") + tabella);
        while (r.next()) {
            QStringList valori;
            for (int i = 0; i < r.record().count(); ++i)
                valori << r.record().fieldName(i).toUpper() + QLatin1Char('=') +
                              (r.value(i).isNull() ? s("<null>") : r.value(i).toString());
            valori.sort();
            righe << valori.join(QLatin1Char('|'));
        }
        righe.sort();
        const QString testo = colonne.join(QLatin1Char(',')) + QLatin1Char('\n') +
                              d.primaryKey(tabella).join(QLatin1Char(',')) + QLatin1Char('\n') +
                              indici.join(QLatin1Char(',')) + QLatin1Char('\n') +
                              righe.join(QLatin1Char('\n'));
        esito.insert(tabella.toUpper(),
                     QCryptographicHash::hash(testo.toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    return esito;
}

QByteArray scriviIstantanea(int avvii, const QMap<QString, QByteArray> &i)
{
    QByteArray testo;
    for (auto it = i.constBegin(); it != i.constEnd(); ++it)
        testo += QByteArray::number(avvii) + ' ' + it.key().toUtf8() + ' ' + it.value() + '\n';
    return testo;
}

// Drops a server database; a failure leaves it to the test server's end.
void eliminaDatabase(const QString &nome)
{
    try {
        testdb::adminExec(s("DROP DATABASE IF EXISTS ") + nome);
    } catch (const db::DbError &) {
    }
}

// An archive made from the prepared one: a copy of the SQLite file `modello` (with its
// write-ahead log, when the copy has one); on the server a new database, or with `modello` the
// server database of that name, dropped afterwards.
class Archivio
{
  public:
    Archivio(db::Backend backend, const QString &modello)
    {
        if (backend == db::Backend::SQLite) {
            db::ConnectionParams p;
            p.file = m_cartella.filePath(s("archivio.db"));
            QFile::copy(modello, p.file);
            if (QFile::exists(modello + s("-wal")))
                QFile::copy(modello + s("-wal"), p.file + s("-wal"));
            m_params = p;
            apri();
        } else if (modello.isEmpty()) {
            m_server = std::make_unique<testdb::TestDatabase>(backend);
            m_params = m_server->params();
            preparaArchivio(m_server->db());
        } else {
            m_server = std::make_unique<testdb::TestDatabase>(backend, s("ARCHIVIO_DATI"), modello,
                                                              [modello] { eliminaDatabase(modello); });
            m_params = m_server->params();
        }
    }
    ~Archivio()
    {
        if (!m_server)
            db::Database::close(s("ARCHIVIO_DATI"));
    }
    db::Database &db() { return db::Database::byName(s("ARCHIVIO_DATI")); }
    // A new start: the connection of the killed program is gone.
    void riapri()
    {
        db::Database::close(s("ARCHIVIO_DATI"));
        apri();
    }
    QString cartella() const { return m_cartella.path(); }
    QString file() const { return m_params.file; }
    QString database() const { return m_params.database; }

  private:
    void apri()
    {
        db::Database &d = db::Database::open(s("ARCHIVIO_DATI"), m_params);
        // A kill of the program, not of the machine: no need to wait for the disk.
        if (d.backend() == db::Backend::SQLite)
            QSqlQuery(d.sql()).exec(s("PRAGMA synchronous = OFF"));
    }
    QTemporaryDir m_cartella;
    db::ConnectionParams m_params;
    std::unique_ptr<testdb::TestDatabase> m_server;
};

// The upgrade of the prepared archive run through, `alConfine` called at each of its boundaries
// with the archive as a kill there leaves it; the archive after it into `unAvvio`, and with
// `dueAvvii` after a further start. Returns the boundaries.
int aggiornaDaCapo(db::Backend backend, const QString &modello,
                   const std::function<void(int, Archivio &)> &alConfine, QMap<QString, QByteArray> *unAvvio,
                   QMap<QString, QByteArray> *dueAvvii = nullptr)
{
    Archivio a(backend, backend == db::Backend::SQLite ? modello : QString());
    impostazioni(backend, a.cartella());
    int visti = 0;
    IMPOSTA_CONFINE_AGGIORNAMENTO([&](int n) {
        visti = n;
        if (alConfine)
            alConfine(n, a);
    });
    AGGIORNA_STRUTTURA_DATABASE();
    IMPOSTA_CONFINE_AGGIORNAMENTO({});
    if (unAvvio)
        *unAvvio = istantanea(a.db());
    if (dueAvvii) {
        a.riapri();
        AGGIORNA_STRUTTURA_DATABASE();
        *dueAvvii = istantanea(a.db());
    }
    IMPOSTA_NOTIFICA(nullptr);
    return visti;
}

// The archive at boundary k as a kill there leaves it: on SQLite its files into `copie` (k.db,
// k.db-wal; the write-ahead log included, a boundary lies outside any transaction), on the server
// its database into `prefisso`k; and the settings file as it is (k.ini): what the program had not
// written to it yet, a kill loses.
void copiaAlConfine(Archivio &a, int k, const QString &copie, const QString &prefisso)
{
    const QString base = copie + QLatin1Char('/') + QString::number(k);
    if (a.database().isEmpty()) {
        QFile::copy(a.file(), base + s(".db"));
        if (QFile::exists(a.file() + s("-wal")))
            QFile::copy(a.file() + s("-wal"), base + s(".db-wal"));
    } else {
        testdb::copyServerDatabase(a.database(), prefisso + QString::number(k));
    }
    QFile::copy(a.cartella() + s("/registry.ini"), base + s(".ini"));
}

// A new start on the copy of boundary k: the SQLite file in `copie`, or the server database
// `prefisso`k (dropped afterwards).
QMap<QString, QByteArray> avvioDallaCopia(db::Backend backend, const QString &copie, const QString &prefisso,
                                          int k)
{
    const QString base = copie + QLatin1Char('/') + QString::number(k);
    Archivio a(backend, backend == db::Backend::SQLite ? base + s(".db") : prefisso + QString::number(k));
    QFile::remove(a.cartella() + s("/registry.ini"));
    if (QFile::exists(base + s(".ini")))
        QFile::copy(base + s(".ini"), a.cartella() + s("/registry.ini"));
    impostazioni(backend, a.cartella(), false);
    AGGIORNA_STRUTTURA_DATABASE();
    const QMap<QString, QByteArray> esito = istantanea(a.db());
    IMPOSTA_NOTIFICA(nullptr);
    return esito;
}

// A copy of this program: the cases of its boundaries, the differences from the reference
// written on standard output as "<k> <table>". The folder of the boundaries' copies, and the
// prefix of their server databases.
int interrompi(const QStringList &argomenti)
{
    const db::Backend backend = backendDi(argomenti.value(2));
    const QString prefisso = argomenti.value(3);
    const QString copie = argomenti.value(5);
    QFile f(argomenti.value(4));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    // The archive after one start, and after two (a start after the one that made the e-invoice
    // tables adds payment terms): the start after a kill is the first or the second.
    QMap<QString, QByteArray> riferimento[2];
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (!riga.isEmpty())
            riferimento[riga.split(' ').value(0).toInt()].insert(QString::fromUtf8(riga.split(' ').value(1)),
                                                                 riga.split(' ').value(2));
    for (const QString &k : argomenti.mid(6)) {
        try {
            const QMap<QString, QByteArray> i = avvioDallaCopia(backend, copie, prefisso, k.toInt());
            const QMap<QString, QByteArray> &r = i == riferimento[1] ? riferimento[1] : riferimento[0];
            QStringList tabelle = r.keys() + i.keys();
            tabelle.removeDuplicates();
            for (const QString &t : tabelle)
                if (r.value(t) != i.value(t))
                    std::printf("%s %s\n", qPrintable(k), qPrintable(t));
        } catch (const std::exception &e) {
            std::printf("%s errore: %s\n", qPrintable(k), e.what());
        }
        std::fflush(stdout);
    }
    db::Database::closeAll();
    return 0;
}

class Interruzioni : public ::testing::TestWithParam<db::Backend>
{
};

TEST_P(Interruzioni, AStartAfterAKillFinishesTheUpgrade)
{
    const db::Backend backend = GetParam();
    QTemporaryDir cartella;
    // The prepared archive, copied for every SQLite case.
    const QString modello = cartella.filePath(s("modello.db"));
    if (backend == db::Backend::SQLite) {
        db::ConnectionParams p;
        p.file = modello;
        preparaArchivio(db::Database::open(s("MODELLO"), p));
        QSqlQuery(db::Database::byName(s("MODELLO")).sql()).exec(s("PRAGMA wal_checkpoint(TRUNCATE)"));
        db::Database::close(s("MODELLO"));
    }
    // The archive after one start, and after two, from the run that copies every boundary on
    // SQLite; from a run of their own on the server, whose boundaries are chosen from its count.
    const QString cartellaCopie = cartella.filePath(s("confini"));
    ASSERT_TRUE(QDir().mkpath(cartellaCopie));
    const QString prefisso = QStringLiteral("zt_%1_k").arg(QCoreApplication::applicationPid());
    QMap<QString, QByteArray> unAvvio;
    QMap<QString, QByteArray> dueAvvii;
    const int confini = aggiornaDaCapo(
        backend, modello,
        [&](int k, Archivio &a) {
            if (backend == db::Backend::SQLite)
                copiaAlConfine(a, k, cartellaCopie, prefisso);
        },
        &unAvvio, &dueAvvii);
    ASSERT_GT(confini, 20);
    const QString fileRiferimento = cartella.filePath(s("riferimento.txt"));
    {
        QFile f(fileRiferimento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scriviIstantanea(0, unAvvio) + scriviIstantanea(1, dueAvvii));
    }

    // Every boundary on SQLite; about 20 spread over the run on the server.
    QList<int> casi;
    if (backend == db::Backend::SQLite) {
        for (int k = 1; k <= confini; ++k)
            casi << k;
    } else {
        for (int i = 0; i < 20; ++i)
            casi << 1 + (2 * i + 1) * confini / 40;
    }
    // The copies of the server's boundaries go when the test ends, whatever its copies of this
    // program left.
    struct Pulizia {
        db::Backend backend;
        QString prefisso;
        QList<int> casi;
        ~Pulizia()
        {
            if (backend != db::Backend::SQLite)
                for (int k : casi)
                    eliminaDatabase(prefisso + QString::number(k));
        }
    } pulizia{backend, prefisso, casi};
    if (backend != db::Backend::SQLite) {
        QMap<QString, QByteArray> copiato;
        ASSERT_EQ(aggiornaDaCapo(
                      backend, modello,
                      [&](int k, Archivio &a) {
                          if (casi.contains(k))
                              copiaAlConfine(a, k, cartellaCopie, prefisso);
                      },
                      &copiato),
                  confini);
        EXPECT_TRUE(copiato == unAvvio) << "the copies changed the run that made them";
    }

    const int copie = std::clamp(QThread::idealThreadCount(), 2, 8);
    std::vector<std::unique_ptr<QProcess>> processi;
    for (int c = 0; c < copie; ++c) {
        QStringList argomenti{s("--interrompi"), testdb::backendName(backend), prefisso, fileRiferimento,
                              cartellaCopie};
        for (int i = c; i < casi.size(); i += copie)
            argomenti << QString::number(casi.at(i));
        processi.push_back(testmain::startHelper(argomenti));
    }
    QStringList differenze;
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(560000));
        EXPECT_EQ(p->exitCode(), 0);
        for (const QByteArray &riga : p->readAllStandardOutput().split('\n'))
            if (!riga.trimmed().isEmpty())
                differenze << QString::fromUtf8(riga.trimmed());
    }
    EXPECT_TRUE(differenze.isEmpty()) << confini << " boundaries; killed at <k>, differs in <table>:\n"
                                      << differenze.join(QLatin1Char('\n')).toStdString();
}

std::vector<db::Backend> backendProvati()
{
    std::vector<db::Backend> b{db::Backend::SQLite};
    if (testdb::serverAvailable())
        b.push_back(db::Backend::ODBC);
    return b;
}

INSTANTIATE_TEST_SUITE_P(Backend, Interruzioni, ::testing::ValuesIn(backendProvati()), testdb::BackendName());

} // namespace

const testmain::HelperProcess kInterrompi("--interrompi", interrompi);

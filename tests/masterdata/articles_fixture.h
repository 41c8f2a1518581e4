#pragma once
// An archive with the real schema for the books and articles tests: the settings of an
// installation, a recording notifier, a registry file of its own (the mailbox of the catalogue
// stand-in) and the stand-in sibling programs of tests/fixtures/masterdata.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"
#include "support/testdb.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace masterdata_test {

inline QString cartellaSostituti()
{
    return QStringLiteral(ZUP_FIXTURES_DIR "/masterdata");
}

class Archivio
{
public:
    explicit Archivio(db::Backend backend = db::Backend::SQLite, int zupcod = 1048)
        : t(std::make_unique<testdb::TestDatabase>(backend))
    {
        const QString registro = t->tempDir() + QStringLiteral("/registry.ini");
        Registry::setCurrentUserFile(registro);
        qputenv("ZUP_REGISTRY_FILE", registro.toUtf8());
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = zupcod;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.SENTIERO_LOG = t->tempDir();
        IMPOSTAZIONI.DB_Principale = t->location();
        IMPOSTAZIONI.DB_Secondario = cartellaSostituti() + QStringLiteral("/ARCHIVIO.mdb");
        IMPOSTAZIONI.COD_IVA_DEFAULT = 4;
        IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("1");
        IMPOSTAZIONI.PREZZO_IVA = QStringLiteral("S");
        IMPOSTAZIONI.PREZZOA_IVA = QStringLiteral("S");
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        if (backend == db::Backend::SQLite)
            copiaModello();
        else
            AGGIORNA_STRUTTURA_DATABASE();
        if (backend == db::Backend::MariaDB)
            IMPOSTAZIONI.TIPO_DATABASE = 2;
        OPZIONI_GENERALI = Parametri_Generali();
        messaggi->messages.clear();
    }
    ~Archivio()
    {
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }

    // SQLite: the schema is made once per test program, in a model file copied for each test.
    void copiaModello()
    {
        static std::unique_ptr<testdb::TestDatabase> modello;
        static QString fileModello;
        if (!modello) {
            modello = std::make_unique<testdb::TestDatabase>(db::Backend::SQLite, QStringLiteral("MODELLO_ARTICOLI"));
            db::Database::close(QStringLiteral("MODELLO_ARTICOLI"));
            db::Database::open(QStringLiteral("ARCHIVIO_DATI"), modello->params());
            AGGIORNA_STRUTTURA_DATABASE();
            db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
            fileModello = modello->location();
        }
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        for (const char *s : {"", "-wal", "-shm"})
            QFile::remove(t->location() + QLatin1String(s));
        QFile::copy(fileModello, t->location());
        db::Database::open(QStringLiteral("ARCHIVIO_DATI"), t->params());
    }

    db::Database &db() const { return db::Database::byName(QStringLiteral("ARCHIVIO_DATI")); }
    QString cartella() const { return t->tempDir(); }
    void esegui(const QString &sql, const QVariantMap &v = {}) const { db().exec(sql, v); }
    QVariant valore(const QString &sql, const QVariantMap &v = {}) const { return db().scalar(sql, v); }
    // The text of the month's ".log" file.
    QString registroEventi() const
    {
        QString testo;
        for (const QFileInfo &f : QDir(cartella()).entryInfoList({QStringLiteral("*.log")})) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                testo += QString::fromUtf8(file.readAll());
        }
        return testo;
    }

    std::unique_ptr<testdb::TestDatabase> t;
    RecordingNotifier *messaggi = nullptr;
};

} // namespace masterdata_test

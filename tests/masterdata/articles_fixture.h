#pragma once
// An archive with the real schema (a copy of the program's upgraded one) for the books and
// articles tests: the settings of an installation, a recording notifier, a registry file of its own (the
// mailbox of the catalogue stand-in) and the stand-in sibling programs of tests/fixtures/masterdata.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "platform/db/dataset.h"
#include "platform/registry/registry.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

#include <QSqlQuery>

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace masterdata_test
{

inline QString cartellaSostituti()
{
    return QStringLiteral(ZUP_FIXTURES_DIR "/masterdata");
}

class Archivio
{
  public:
    explicit Archivio(db::Backend backend = db::Backend::SQLite, int zupcod = 1048)
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = zupcod;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.DB_Secondario = cartellaSostituti() + QStringLiteral("/ARCHIVIO.mdb");
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        t = testdb::UpgradedArchive::copyFor(backend);
        const QString registro = t->tempDir() + QStringLiteral("/registry.ini");
        Registry::setCurrentUserFile(registro);
        qputenv("ZUP_REGISTRY_FILE", registro.toUtf8());
        IMPOSTAZIONI.TIPO_DATABASE =
            backend == db::Backend::SQLite ? 0 : (backend == db::Backend::MariaDB ? 2 : 1);
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.SENTIERO_LOG = t->tempDir();
        IMPOSTAZIONI.DB_Principale = t->location();
        IMPOSTAZIONI.COD_IVA_DEFAULT = 4;
        IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("1");
        IMPOSTAZIONI.PREZZO_IVA = QStringLiteral("S");
        IMPOSTAZIONI.PREZZOA_IVA = QStringLiteral("S");
        OPZIONI_GENERALI = Parametri_Generali();
        messaggi->messages.clear();
    }
    ~Archivio()
    {
        // A trigger a test added is not part of what the shared server schema puts back.
        QSqlQuery(db().sql()).exec(QStringLiteral("DROP TRIGGER IF EXISTS rifiuta"));
        t.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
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

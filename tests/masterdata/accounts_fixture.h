/*
 * Each test gets an Archivio, a copy of the upgraded archive for a given backend, plus the global
 * state its code needs. The constructor saves IMPOSTAZIONI, points it at the copy's temp folder,
 * and installs a RecordingNotifier reachable through messaggi. It also replaces the account kinds
 * and adds subcategory 5. The destructor detaches the notifier and puts the saved settings back,
 * so an Archivio must not outlive the test that made it. digita and scegli set a widget's value
 * and then emit the signal a user's action would emit.
 */
#pragma once
// A copy of the upgraded archive with the account kinds and a few lookups, for the tests of the
// accounts and addresses.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "core/session/data_module.h"
#include "platform/registry/registry.h"

#include "support/form_windows.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace accounts_test
{

inline int tipoDatabase(db::Backend b)
{
    // SQLite maps to 0, ODBC to 1, any other backend to 2.
    return b == db::Backend::SQLite ? 0 : (b == db::Backend::ODBC ? 1 : 2);
}

class Archivio
{
  public:
    // copia is declared before archivio, so it is built first and the reference can bind to
    // *copia.
    explicit Archivio(db::Backend backend = db::Backend::SQLite)
        : copia(testdb::UpgradedArchive::copyFor(backend)), archivio(*copia)
    {
        // Saved before any change; the destructor restores exactly this value.
        salvate = IMPOSTAZIONI;
        Registry::setCurrentUserFile(archivio.tempDir() + QStringLiteral("/registry.ini"));
        // Starts from a default ZUP_Setting so nothing from an earlier test carries over.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1001;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.SENTIERO_LOG = archivio.tempDir();
        IMPOSTAZIONI.DB_Principale = archivio.tempDir() + QStringLiteral("/ARCHIVIO.db");
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(backend);
        // messaggi keeps a non-owning pointer to the notifier handed over to IMPOSTA_NOTIFICA.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA_CORRENTE);
        testdb::UpgradedArchive::copyFlagsFor(backend);
        // Kinds C, F and A replace whatever the copy holds. Subcategory 5 (PRIVATI) is linked to
        // kind C only.
        esegui({"DELETE FROM TB_TIPOANAGRAFICA",
                "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
                "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')",
                "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('A', 'Agenti')",
                "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (5, 'PRIVATI')",
                "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 5)"});
        // Messages raised during setup are dropped, so each test starts from an empty list.
        messaggi->messages.clear();
    }
    ~Archivio()
    {
        // Detached before the settings are restored.
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = salvate;
    }

    // Runs the statements in the given order without checking their results.
    void esegui(std::initializer_list<const char *> istruzioni)
    {
        for (const char *i : istruzioni)
            archivio.db().exec(QString::fromUtf8(i));
    }
    // First value of the query's result, with named parameters bound from valori.
    QVariant valore(const QString &sql, const QVariantMap &valori = {})
    {
        return archivio.db().scalar(sql, valori);
    }

    std::unique_ptr<testdb::TestDatabase> copia;
    testdb::TestDatabase &archivio;
    RecordingNotifier *messaggi = nullptr;
    ZUP_Setting salvate;
};

inline void digita(QLineEdit *edit, const QString &testo)
{
    // as typed: the edit's own signal, also for letters QTest cannot type
    edit->setText(testo);
    // setText emits only textChanged, so code bound to textEdited would not run without this emit.
    emit edit->textEdited(testo);
}

inline void scegli(QComboBox *combo, const QString &testo)
{
    combo->setCurrentIndex(combo->findText(testo));
    // A programmatic index change does not emit activated. If the text is missing, index -1 is set
    // and activated(-1) is emitted.
    emit combo->activated(combo->currentIndex());
}

} // namespace accounts_test

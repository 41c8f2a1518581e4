#include "core/session/server_options.h"

#include "core/schema/schema_base.h"
#include "core/schema/schema_tables.h"

#include <QHash>

namespace
{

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

} // namespace

STATO_SERVER LEGGI_STATO_SERVER(db::Database &db)
{
    STATO_SERVER stato;
    const QVariant nomi = db.scalar(QStringLiteral("SELECT @@lower_case_table_names"));
    stato.lowerCaseTableNames = nomi.toInt();
    stato.motorePredefinito = db.scalar(QStringLiteral("SELECT @@default_storage_engine")).toString();
    stato.tabelle = db.tables();
    return stato;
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
    const QHash<QString, QString> grafie = grafieSchema();
    for (const QString &tabella : stato.tabelle) {
        const auto schema = grafie.constFind(tabella.toUpper());
        if (schema == grafie.constEnd())
            continue;
        // A server that compares names with their case finds only the schema's spelling; one that
        // folds them to lower case finds no table stored with capitals.
        if (stato.lowerCaseTableNames == 0 && *schema != tabella)
            return QStringLiteral(
                       "Le tabelle dell'archivio sul server hanno i nomi scritti in minuscolo (per "
                       "esempio %1 invece di %2), ma il server distingue maiuscole e minuscole: "
                       "avviare il server con l'opzione lower_case_table_names=1, come quello su cui "
                       "l'archivio è stato creato.")
                .arg(tabella, *schema);
        if (stato.lowerCaseTableNames == 1 && tabella != tabella.toLower())
            return QStringLiteral(
                       "Le tabelle dell'archivio sul server hanno i nomi con le maiuscole (per esempio "
                       "%1), che il server avviato con l'opzione lower_case_table_names=1 non trova: "
                       "avviarlo con lower_case_table_names=0, come quando l'archivio è stato creato.")
                .arg(tabella);
    }
    return QString();
}

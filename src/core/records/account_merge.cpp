#include "core/records/account_merge.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "platform/db/database.h"

bool DEDUPLICA_ANAGRAFICA(int vecchio)
{
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Deduplica Anagrafiche "),
                          QStringLiteral("Digitare il CODICE di accorpamento : "), testo))
        return true;
    const int nuovo = CONVERTI_IN_INTERO(testo);
    if (nuovo <= 0 || nuovo == vecchio)
        return true;

    db::Database &database = db::Database::byName(ARCHIVIO_DATI);
    QueryTempo q(ARCHIVIO_DATI, true);
    q->SetParam(QStringLiteral("NUOVO"), nuovo);
    q->SetParam(QStringLiteral("VECCHIO"), vecchio);
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE=:NUOVO"))) {
        NOTIFICA().warning(QStringLiteral("Nessuna anagrafica con il codice ") + QString::number(nuovo) +
                           QLatin1Char('.'));
        return true;
    }
    const QStringList istruzioni{
        QStringLiteral("UPDATE TB_SCHEDARIO SET ANAGRAFICA = :NUOVO WHERE ANAGRAFICA = :VECCHIO"),
        QStringLiteral("UPDATE TB_DOCUMENTI SET COD_ANAG = :NUOVO WHERE COD_ANAG = :VECCHIO"),
        QStringLiteral("DELETE FROM TB_ANAGRAFICA WHERE CODICE = :VECCHIO"),
    };
    db::Transaction transazione(database);
    for (const QString &istruzione : istruzioni) {
        q->SQL = QStringList{istruzione};
        EXEC_SQL(*q);
    }
    transazione.commit();
    return true;
}

// The start-up sequence of the main data module: settings, connection, user check, schema
// upgrade and the data sets opened at start.

#include "core/session/data_module.h"

#include "core/base/file_modes.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/login_credentials.h"
#include "core/base/notifier.h"
#include "core/base/passwords.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/data/dataset_closing.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records.h"
#include "core/schema/first_rows.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/server_options.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

namespace
{

// The installation variants of the data module start, one row each.
enum class VarianteAvvio {
    CifreDaImpostazioni, // amount mask from CIFRE_DECIMALI
    AttesaOdbc,          // a pause before the ODBC connection
};

const installazione::Varianti<VarianteAvvio> &variantiAvvio()
{
    static const installazione::Varianti<VarianteAvvio> tabella{
        {VarianteAvvio::CifreDaImpostazioni, {1012, 1118}},
        {VarianteAvvio::AttesaOdbc, {1006, 1068}},
    };
    return tabella;
}

} // namespace

namespace
{

// Installations whose amount mask follows CIFRE_DECIMALI.
bool cifreDaImpostazioni(int zupcod)
{
    return variantiAvvio().attiva(VarianteAvvio::CifreDaImpostazioni, zupcod);
}

// Installations whose ODBC source needs a pause before connecting.
bool attesaOdbc(int zupcod)
{
    return variantiAvvio().attiva(VarianteAvvio::AttesaOdbc, zupcod);
}

// Asks for the installation code until a 4-digit one is given; false when cancelled. The user
// typed at login is kept for the new installation.
bool chiediCodiceInstallazione()
{
    static const QRegularExpression quattroCifre(QStringLiteral("^[0-9]{4}$"));
    while (IMPOSTAZIONI.ZUPCOD == 0) {
        QString codice;
        if (!NOTIFICA().input(QStringLiteral("Attivazione"), QStringLiteral("Codice attivazione :"), codice))
            return false;
        codice = codice.trimmed();
        if (!quattroCifre.match(codice).hasMatch() || codice.toInt() == 0)
            continue;
        SCRIVI_REGISTRO(RegKeys::Generale, QStringLiteral("*ZUPCOD"), REG_TESTO, codice);
        const QString utente = IMPOSTAZIONI.UTENTE_CORRENTE;
        CARICA_IMPOSTAZIONI();
        IMPOSTAZIONI.UTENTE_CORRENTE = utente;
        SALVA_IMPOSTAZIONI();
    }
    return true;
}

} // namespace

QString percorsoLocale(const QString &percorso)
{
    return QString(percorso).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void IMPOSTA_LOCALE_ITALIANO()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

db::ConnectionParams IMPOSTA_ALIAS_ODBC()
{
    db::ConnectionParams p;
    p.backend = db::Backend::ODBC;
    p.dsn = QStringLiteral("CONTABILITA_ODBC");
    p.database = Parametri_DB.DATABASE;
    p.user = Parametri_DB.UID;
    p.password = Parametri_DB.PWD;
    return p;
}

QString FORMATO_IMPORTI_DA(const QString &valuta, int cifre, int zupcod, const QString &attuale, bool *ok)
{
    bool numero = false;
    const int tipo = valuta.trimmed().toInt(&numero);
    if (ok)
        *ok = numero;
    if (!numero)
        return attuale;
    switch (tipo) {
    case 1:
    case 3:
        return cifreDaImpostazioni(zupcod)
                   ? QStringLiteral("#,##0.") + QString(qMax(cifre, 0), QLatin1Char('0'))
                   : QStringLiteral("#,##0.00");
    case 2:
        return QStringLiteral("#,##0");
    default:
        return attuale;
    }
}

void TAccesso_dati::collegaArchivio()
{
    db::Database::close(NOME_ARCHIVIO);
    db::ConnectionParams p;
    switch (IMPOSTAZIONI.TIPO_DATABASE) {
    case 1:
        p = IMPOSTA_ALIAS_ODBC();
        if (attesaOdbc(IMPOSTAZIONI.ZUPCOD))
            QThread::msleep(1500);
        break;
    case 2: {
        const credenziali::ServerDiretto s = credenziali::serverDiretto();
        p.backend = db::Backend::MariaDB;
        p.host = s.host;
        p.port = s.port;
        p.database = s.database;
        p.user = s.utente;
        p.password = s.password;
        break;
    }
    default:
        // 0, and any other value: the archive file.
        if (IMPOSTAZIONI.DB_Principale.trimmed().isEmpty())
            throw db::DbError(QStringLiteral("Archivio principale non indicato."));
        p.backend = db::Backend::SQLite;
        p.file = percorsoLocale(IMPOSTAZIONI.DB_Principale);
        break;
    }
    // A new archive is made with its folder's access before SQLite opens it: a descriptor of it
    // closed afterwards would drop the locks of the connection.
    const QFileInfo file(p.file);
    const bool nuovo = p.backend == db::Backend::SQLite && (!file.exists() || file.size() == 0);
    if (nuovo)
        PROTEGGI_ARCHIVIO(p.file);
    db::Database::open(NOME_ARCHIVIO, p);
}

TAccesso_dati::EsitoAvvio TAccesso_dati::ACCESSO_DATICreate(const std::function<void()> &avanza)
{
    IMPOSTA_LOCALE_ITALIANO();
    if (!CARICA_IMPOSTAZIONI())
        SALVA_IMPOSTAZIONI();
    if (!chiediCodiceInstallazione())
        return EsitoAvvio::CodiceNonInserito;

    ErroreConnessione.clear();
    try {
        collegaArchivio();
        // What the server must provide: said before any table is made or read. On a server a
        // new archive is made only in a database without tables.
        bool nuovo = false;
        if (Archivio().backend() == db::Backend::SQLite) {
            nuovo = !Archivio().hasTable(QStringLiteral("TB_UTENTI"));
        } else {
            const STATO_SERVER stato = LEGGI_STATO_SERVER(Archivio());
            const QString opzione = OPZIONE_SERVER_MANCANTE(stato);
            if (!opzione.isEmpty())
                throw db::DbError(opzione);
            nuovo = DATABASE_VUOTO(stato);
        }
        // A new archive gets its base tables here, so that the built-in user can be stored; a
        // server reached directly is never upgraded, so it gets none either.
        if (IMPOSTAZIONI.TIPO_DATABASE != 2 && nuovo)
            schema::CREA_SCHEMA_BASE(Archivio());
    } catch (const db::DbError &e) {
        return connessioneFallita(e.message(), e.nativeCode());
    }

    // The company's installation code rules from here on.
    QTMP_01.ClearParams();
    QTMP_01.SetParam(QStringLiteral("CODICE"), IMPOSTAZIONI.CODICEDITTA);
    if (Q_SELEZIONE(QTMP_01, QStringLiteral("TB_DITTA"), QStringLiteral("CODICE=:CODICE"))) {
        const int zupcod = QTMP_01.FieldByName(QStringLiteral("ZUPCOD")).AsInteger();
        // A company without a code keeps the registry's (CLIENTE_0 would lose every path).
        if (zupcod > 0) {
            SCRIVI_REGISTRO(RegKeys::Generale, QStringLiteral("*ZUPCOD"), REG_TESTO, QString::number(zupcod));
            CARICA_IMPOSTAZIONI();
        }
    }
    QTMP_01.Close();
    QTMP_01.ClearParams();

    // Only a start through the ODBC source makes and upgrades a server's tables.
    if (IMPOSTAZIONI.TIPO_DATABASE == 2 && !ARCHIVIO_AGGIORNATO(Archivio()))
        return connessioneFallita(MESSAGGIO_ARCHIVIO_DA_AGGIORNARE());

    VERIFICA_UTENTE_ADMIN();
    QString nomeSalvato;
    const bool accesso =
        VERIFICA_LOGIN(IMPOSTAZIONI.UTENTE_CORRENTE, IMPOSTAZIONI.PASSWORD_CORRENTE, &nomeSalvato);
    if (accesso && nomeSalvato != IMPOSTAZIONI.UTENTE_CORRENTE) {
        // From here on the user is the stored name ("ADMIN" typed is "admin") for every check.
        IMPOSTAZIONI.UTENTE_CORRENTE = nomeSalvato;
        SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("UTENTE_CORRENTE"), REG_TESTO, nomeSalvato);
    }
    if (accesso)
        apriTabelleAvvio(avanza);
    else
        PRIMA_ATTIVAZIONE = false;

    CARICA_OPZIONI_GENERALI(0, OPZIONI_GENERALI);
    return accesso ? EsitoAvvio::Riuscito : EsitoAvvio::LoginFallito;
}

QString MESSAGGIO_ARCHIVIO_DA_AGGIORNARE()
{
    return QStringLiteral(
        "L'archivio sul server non ha ancora tutte le tabelle di questa versione del programma, "
        "e l'accesso diretto non le crea: avviare prima una postazione attraverso l'origine "
        "dati ODBC (CONTABILITA_ODBC), che crea e aggiorna l'archivio, poi riavviare questa.");
}

TAccesso_dati::EsitoAvvio TAccesso_dati::connessioneFallita(const QString &messaggio, const QString &codice)
{
    db::Database::close(NOME_ARCHIVIO);
    ErroreConnessione = messaggio;
    SCRIVI_LOG(QStringLiteral("[U_LOGIN] Connessione non riuscita: ") + messaggio +
                   (codice.isEmpty() ? QString() : QStringLiteral(" [codice ") + codice + QLatin1Char(']')),
               QStringLiteral(".log"));
    return EsitoAvvio::ConnessioneFallita;
}

void TAccesso_dati::apriTabelleAvvio(const std::function<void()> &avanza)
{
    const auto passo = [&avanza] {
        if (avanza)
            avanza();
    };
    if (IMPOSTAZIONI.TIPO_DATABASE != 2) {
        CHIUDI_TABELLE_ACCESSO_DATI(this);
        {
            // The upgrade's messages wait until it has committed: no box with a transaction open.
            MessaggiDifferiti messaggi;
            // Its statements over whole tables wait longer for the server's answer.
            const db::LongStatements lunghe(Archivio());
            AGGIORNA_STRUTTURA_DATABASE();
            schema::RIGHE_INIZIALI_ARCHIVIO_NUOVO();
            messaggi.mostra();
        }
        passo();
    }
    APRI_QUERY_DITTA(Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    passo();
    TB_TIPOANAGR.Open();
    passo();
    TB_TIPOPAGAMENTO.Open();
    passo();
    Q_CAMBIO.Open();
    m_categoriaSubcateg = 0;
    passo();
    APRI_ARCHIVIO_PRIMANOTA();
    passo();

    bool valido = true;
    FORMATO_IMPORTI = FORMATO_IMPORTI_DA(IMPOSTAZIONI.VALUTA_ARTICOLO, IMPOSTAZIONI.CIFRE_DECIMALI,
                                         IMPOSTAZIONI.ZUPCOD, FORMATO_IMPORTI, &valido);
    if (!valido)
        SCRIVI_LOG(QStringLiteral("[U_LOGIN] VALUTA_ARTICOLO non numerico: ") + IMPOSTAZIONI.VALUTA_ARTICOLO,
                   QStringLiteral(".log"));
}

bool TAccesso_dati::VERIFICA_LOGIN(const QString &utente, const QString &password, QString *nomeSalvato)
{
    const QString colonna =
        IMPOSTAZIONI.TIPO_DATABASE == 1 ? QStringLiteral("PPASSWORD") : QStringLiteral("PASSWORD");
    Q_SUPPORTO.Close();
    Q_SUPPORTO.ClearParams();
    Q_SUPPORTO.SetParam(QStringLiteral("UTENTE"), utente);
    bool trovato = false;
    bool hashVerificato = false;
    QString nome;   // the user's name as stored
    QString chiaro; // an old clear password that matched, to be replaced by its hash
    if (Q_SELEZIONE(Q_SUPPORTO, QStringLiteral("TB_UTENTI"), QStringLiteral("UTENTE=:UTENTE"))) {
        for (Q_SUPPORTO.First(); !Q_SUPPORTO.Eof() && !trovato; Q_SUPPORTO.Next()) {
            const db::Field campo = Q_SUPPORTO.FieldByName(colonna);
            if (campo.IsNull())
                continue;
            const QString memorizzata = campo.AsString();
            hashVerificato = hashVerificato || passwords::isHash(memorizzata);
            trovato = passwords::matches(memorizzata, password);
            if (trovato) {
                nome = Q_SUPPORTO.FieldByName(QStringLiteral("UTENTE")).AsString();
                if (!passwords::isHash(memorizzata))
                    chiaro = memorizzata;
            }
        }
    }
    Q_SUPPORTO.Close();
    Q_SUPPORTO.ClearParams();
    // No hash checked (no such user): the same work, so the time tells nothing.
    if (!hashVerificato)
        passwords::verifyDummy(password);
    if (trovato && nomeSalvato)
        *nomeSalvato = nome;
    if (trovato && !chiaro.isNull()) {
        Q_SUPPORTO.SQL = {QStringLiteral("UPDATE TB_UTENTI SET ") + colonna + QStringLiteral(" = :NUOVA"),
                          QStringLiteral("WHERE UTENTE = :UTENTE AND ") + colonna +
                              QStringLiteral(" = :VECCHIA")};
        Q_SUPPORTO.SetParam(QStringLiteral("NUOVA"), passwords::hash(password));
        Q_SUPPORTO.SetParam(QStringLiteral("UTENTE"), nome);
        Q_SUPPORTO.SetParam(QStringLiteral("VECCHIA"), chiaro);
        EXEC_SQL(Q_SUPPORTO);
        Q_SUPPORTO.ClearParams();
    }
    return trovato;
}

bool TAccesso_dati::VERIFICA_UTENTE_ADMIN()
{
    if (!Archivio().hasTable(QStringLiteral("TB_UTENTI")))
        return false;
    if (Q_SELEZIONE(QTMP_01, QStringLiteral("TB_UTENTI"), QStringLiteral("UTENTE='admin'"))) {
        QTMP_01.Close();
        return false;
    }
    if (!QTMP_01.Active())
        return false; // the query failed (already logged)
    const QString hash = passwords::hash(credenziali::passwordAdmin());
    QTMP_01.Insert();
    QTMP_01.FieldByName(QStringLiteral("UTENTE")).SetAsString(QStringLiteral("admin"));
    QTMP_01.FieldByName(QStringLiteral("PASSWORD")).SetAsString(hash);
    // The server through ODBC checks PPASSWORD: the same default there.
    if (QTMP_01.HasField(QStringLiteral("PPASSWORD")))
        QTMP_01.FieldByName(QStringLiteral("PPASSWORD")).SetAsString(hash);
    if (QTMP_01.HasField(QStringLiteral("TIPO_PERMESSO")))
        QTMP_01.FieldByName(QStringLiteral("TIPO_PERMESSO")).SetAsInteger(1);
    QTMP_01.Post();
    QTMP_01.Close();
    SCRIVI_LOG(QStringLiteral("[U_LOGIN] Creato l'utente admin"), QStringLiteral(".log"));
    return true;
}

/*
 * Builds and dispatches the SMS that tells a pupil's family their reserved books have arrived. The
 * gateway account comes from installation settings with built-in fallbacks. NUMERO_SMS reduces the
 * contact to digits, and RIGA_SMS assembles one percent-encoded GET address from the gateway,
 * sender, count and an order code. INVIA_SMS_PRENOTAZIONE rewrites the request file with that line
 * before it starts the sibling sender on the file.
 */
#include "reservations/sms_notice.h"

#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "platform/files/safe_files.h"
#include "reservations/reservation_card.h"

#include <QFile>
#include <QUrl>
#include <stdexcept>

namespace
{

// Returns the stored text for nome under the installation key. It falls back to predefinito when
// the value cannot be read or is empty, so an empty stored value never overrides a default.
QString impostazione(const QString &nome, const QString &predefinito)
{
    QVariant v;
    if (LEGGI_REGISTRO(CHIAVE_INSTALLAZIONE(), nome, REG_TESTO, v) && !v.toString().isEmpty())
        return v.toString();
    return predefinito;
}

QString codificato(const QString &testo)
{
    // Percent-encodes everything outside the unreserved set, so a '&', '=' or space in a value
    // cannot split the query. The encoded bytes are plain ASCII, so the Latin-1 conversion loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(testo));
}

} // namespace

GATEWAY_SMS LEGGI_GATEWAY_SMS()
{
    // The host has an empty default, so without an SMS_HOST setting no request line is built and
    // nothing is sent.
    return {impostazione(QStringLiteral("SMS_HOST"), QString()),
            impostazione(QStringLiteral("SMS_UTENTE"), QStringLiteral("vaawvrz5")),
            impostazione(QStringLiteral("SMS_PASSWORD"), QStringLiteral("8d0e41f"))};
}

QString NUMERO_SMS(const QString &cellulare, const QString &tel)
{
    // The mobile wins whenever it has non-blank text, even if it holds no digits; the phone is
    // then not tried. A number beginning with "0" gives empty.
    QString numero = !cellulare.trimmed().isEmpty() ? cellulare.trimmed() : tel.trimmed();
    if (numero.startsWith(QLatin1Char('0')))
        return QString();
    QString cifre;
    for (qsizetype i = 0; i < numero.size(); ++i) {
        const QChar c = numero.at(i);
        // Only ASCII digits are kept, because QChar::isDigit also accepts digits of other scripts.
        // A '+' is kept only as the very first character: "+39 333-12" gives "+3933312", while
        // "3+3" gives "33".
        if (c.isDigit() && c.unicode() < 128)
            cifre += c;
        else if (c == QLatin1Char('+') && cifre.isEmpty() && i == 0)
            cifre += c;
    }
    // A lone "+" with no digits counts as no number.
    return cifre == QLatin1String("+") ? QString() : cifre;
}

QString RIGA_SMS(const GATEWAY_SMS &gateway, const QString &ragioneSociale, const QString &numero,
                 int arrivati, int ditta, int zupcod, int alunno)
{
    // The order code joins the company, installation and pupil numbers, each left-filled with "0"
    // to 2, 5 and 5 places.
    const QString ordine = RIEMPI_NUMERO_A_SINISTRA(ditta, 2, QStringLiteral("0")) +
                           RIEMPI_NUMERO_A_SINISTRA(zupcod, 5, QStringLiteral("0")) +
                           RIEMPI_NUMERO_A_SINISTRA(alunno, 5, QStringLiteral("0"));
    // The sender is cut to its first 9 characters before encoding. The message text is written
    // already encoded, and the count and order code are appended to it unencoded.
    return QStringLiteral("http://") + gateway.host + QStringLiteral("/cgi-bin/smsgate/gwtalvero.pl?") +
           QStringLiteral("from=") + codificato(ragioneSociale.left(9)) + QStringLiteral("&numero=") +
           codificato(numero) + QStringLiteral("&uisend=") + codificato(gateway.utente) +
           QStringLiteral("&pwsend=") + codificato(gateway.password) +
           QStringLiteral("&datatext=Gentile%20cliente,%20sono%20disponibili%20") +
           QString::number(arrivati) + QStringLiteral("%20Libri%20da%20lei%20prenotato.ORDINE:") +
           ordine.trimmed();
}

QString FILE_SMS()
{
    // The request file sits in the folder that ESTRAI_CARTELLA returns for the main archive path.
    return ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Principale) + QStringLiteral("SPEDIZIONE.SMS");
}

bool INVIA_SMS_PRENOTAZIONE(db::Database &db, int alunno, int arrivati)
{
    // A pupil without an account row gives an empty number, and the file is then still written,
    // empty.
    bound::Rows r(db, QStringLiteral("SELECT CELLULARE, TEL FROM TB_ANAGRAFICA WHERE CODICE = ?"), {alunno});
    const QString numero = r.next() ? NUMERO_SMS(r.text(0), r.text(1)) : QString();
    const GATEWAY_SMS gateway = LEGGI_GATEWAY_SMS();
    QString riga;
    if (!numero.isEmpty() && !gateway.host.isEmpty()) {
        SCH_ANAGRAFICA ditta;
        CARICA_DITTA_DA_DATABASE(IMPOSTAZIONI.CODICEDITTA, ditta);
        riga = RIGA_SMS(gateway, ditta.RAGSOC, numero, arrivati, IMPOSTAZIONI.CODICEDITTA,
                        IMPOSTAZIONI.ZUPCOD, alunno);
    }

    // The file holds the gateway's password: its owner's only, never logged.
    QString motivo;
    // The file is written even when riga is empty, so a request from an earlier notice never
    // survives. A failed write throws, naming the path and the reason, instead of returning false.
    if (!files::writeFile(FILE_SMS(), riga.toLatin1(), &motivo, files::Access::Owner))
        throw std::runtime_error(
            QStringLiteral("Impossibile scrivere il file %1 : %2").arg(FILE_SMS(), motivo).toStdString());

    // With no number or no host, the emptied file is left and nothing is sent.
    if (riga.isEmpty())
        return false;
    // A missing sender program also gives false, after the file has already been rewritten.
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_HTTP.exe"));
    if (programma.isEmpty())
        return false;
    // The sender gets the file path as its only argument.
    return ExecANDWait(programma, {FILE_SMS()});
}

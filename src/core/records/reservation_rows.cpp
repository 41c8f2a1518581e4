/*
 * Turns reservation state codes into the labels and letters shown to users, and builds the company
 * condition appended to reservation queries.
 */
#include "core/records/reservation_rows.h"

#include "core/base/settings.h"

QString ETICHETTA_STATO_PRENOTAZIONE(int stato, bool pausa)
{
    switch (stato) {
    case statoPrenotazione::PRENOTATO:
        // The pause flag changes only the label of state 0; every other state ignores it.
        return pausa ? QStringLiteral("[P]: ** PAUSA **") : QStringLiteral("[P]:PRENOTATO");
    case statoPrenotazione::ORDINATO:
        return QStringLiteral("[O]:ORDINATO");
    case statoPrenotazione::ARRIVATO:
        return QStringLiteral("[PR]:ARRIVATO da ritirare ");
    case statoPrenotazione::RITIRATO:
        return QStringLiteral("[TR]:RITIRATO");
    default:
        return QString();
    }
}

QString LETTERA_STATO_PRENOTAZIONE(int stato)
{
    switch (stato) {
    case statoPrenotazione::PRENOTATO:
        return QStringLiteral("P");
    case statoPrenotazione::ORDINATO:
        return QStringLiteral("O");
    case statoPrenotazione::ARRIVATO:
        return QStringLiteral("PR");
    case statoPrenotazione::RITIRATO:
        return QStringLiteral("TR");
    default:
        return QString();
    }
}

QString filtroDitta(QVariantList &valori, const QString &tabella)
{
    // Single-company setups get no condition and add no value, so the caller's placeholders stay
    // aligned with valori.
    if (IMPOSTAZIONI.MULTIDITTA != QLatin1String("S"))
        return QString();
    // The value is appended before the text returns, so the caller must splice the condition where
    // its next '?' belongs.
    valori << IMPOSTAZIONI.CODICEDITTA;
    return QStringLiteral(" AND %1.COD_DITTA = ?").arg(tabella);
}

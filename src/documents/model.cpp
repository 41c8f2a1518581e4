/*
 * Maps a document type and an account kind to the stock direction of its lines, and turns header
 * state codes into the labels shown to the user.
 */
#include "documents/model.h"

namespace documenti
{

QString TIPO_RIGA(const QString &tipoAnagrafica, int t, bool resa)
{
    const QString kind = tipoAnagrafica.trimmed().toUpper();
    // Same membership test as tra, bound to t so each branch below lists only the type codes.
    auto among = [t](std::initializer_list<int> tipi) {
        return std::find(tipi.begin(), tipi.end(), t) != tipi.end();
    };
    if (kind == anagrafica::CLIENTE) {
        if (among({1, 7, 21, 31}))
            return riga::SCARICO;
        // For a customer these types move goods out, and a return reverses that: type 3 with resa
        // true gives CARICO, with resa false SCARICO.
        if (among({2, 3, 22, 26}))
            return resa ? riga::CARICO : riga::SCARICO;
        if (among({4, 33, 41}))
            return riga::CARICO;
        if (t == 6)
            return riga::V;
        if (t == 10)
            return riga::ORDINE;
        if (t == 30)
            return riga::P;
    } else if (kind == anagrafica::FORNITORE) {
        if (among({1, 6}))
            return riga::CARICO;
        // Mirror of the customer rule, since a supplier return sends the goods back out.
        if (among({2, 3, 22, 26}))
            return resa ? riga::SCARICO : riga::CARICO;
        if (among({4, 41}))
            return riga::SCARICO;
        if (t == 10)
            return riga::ORDINE;
    }
    // Agents, carriers and unlisted pairs, such as a customer with type 5 or 90, get an empty
    // kind.
    return QString();
}

QString DESCRIZIONE_FLAG_STATO(int flagStato)
{
    switch (flagStato) {
    case 0:
        return QStringLiteral("NUOVO");
    case 1:
        return QStringLiteral("DA LAVORARE");
    case 2:
        return QStringLiteral("IN LAVORAZIONE");
    case 3:
        return QStringLiteral("EVASO");
    default:
        return QString();
    }
}

QString DESCRIZIONE_STATO_STAMPA(int statoStampa)
{
    return statoStampa == statoStampa::STAMPATA ? QStringLiteral("STAMPATA") : QString();
}

} // namespace documenti

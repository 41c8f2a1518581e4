/*
 * Checks the paid state of cards (TB_SCHEDARIO) against their due dates (TB_SCADENZIARIO) and
 * against the TB_MOVIMENTI entries that point back at them, returning one Italian message per
 * broken rule and writing nothing. leggi loads the three tables into one Carta per card, for the
 * cards given or for all cards when the list is empty. invariantiPagamenti applies the rules card
 * by card, with the exceptions of some installations kept in the small predicates.
 * descriviPagamenti formats the same data for one card, for a failure message.
 */
#include "support/payment_invariants.h"

#include "accounts/payment_store.h"
#include "core/base/installation.h"
#include "core/data/bound_sql.h"

#include <QHash>
#include <QMap>

namespace test
{

namespace
{

// One due date: ORDINE, whether it is paid (STATO), FLAG_PRESENTATO, and the entry it names
// (COD_PRIMANOTA).
struct Riga {
    int ordine = 0;
    bool stato = false;
    bool presentato = false;
    int voce = 0;
};

// One card: its PAGATO flag, the entry it names, its type, its due dates in ORDINE order, and its
// entries keyed by code.
struct Carta {
    bool pagato = false;
    int voce = 0;
    int tipo = 0;
    bool riba = false; // a customer's bank-receipt term
    QList<Riga> scadenze;
    QHash<int, QString> voci; // live entries: code -> source
};

// The IN filter is built once and reused by all three queries, with the same values bound each
// time; cards {7, 9} give " IN (?,?)" bound to 7 and 9.
QMap<int, Carta> leggi(db::Database &db, const QList<int> &schede)
{
    QMap<int, Carta> carte;
    QString filtro;
    QVariantList valori;
    if (!schede.isEmpty()) {
        QStringList segni;
        for (int s : schede) {
            segni << QStringLiteral("?");
            valori << s;
        }
        filtro = QStringLiteral(" IN (") + segni.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    {
        bound::Rows r(db,
                      QStringLiteral("SELECT S.CODICE, S.PAGATO, S.COD_PRIMANOTA, S.COD_TIPO, (SELECT P.RIBA "
                                     "FROM TB_PAGAMENTI P WHERE P.CODICE = S.COD_PAGAMENTO), S.CLI_FOR FROM "
                                     "TB_SCHEDARIO S") +
                          (filtro.isEmpty() ? QString() : QStringLiteral(" WHERE S.CODICE") + filtro),
                      valori);
        while (r.next()) {
            Carta &c = carte[r.integer(0)];
            c.pagato = r.integer(1) != 0;
            c.voce = r.integer(2);
            c.tipo = r.integer(3);
            // True only when the card's term has a nonzero RIBA and CLI_FOR, trimmed, is not "F".
            c.riba = r.integer(4) != 0 && r.text(5).trimmed() != QLatin1String("F");
        }
    }
    {
        // Only due dates linked to TB_SCHEDARIO or to no table are read. Rows of cards not loaded
        // are skipped.
        bound::Rows r(
            db,
            QStringLiteral("SELECT COD_DOCUMENTO, ORDINE, STATO, FLAG_PRESENTATO, COD_PRIMANOTA FROM "
                           "TB_SCADENZIARIO WHERE (TB_COLLEGATO = 'TB_SCHEDARIO' OR TB_COLLEGATO IS "
                           "NULL)") +
                (filtro.isEmpty() ? QString() : QStringLiteral(" AND COD_DOCUMENTO") + filtro) +
                QStringLiteral(" ORDER BY COD_DOCUMENTO, ORDINE"),
            valori);
        while (r.next()) {
            auto it = carte.find(r.integer(0));
            if (it == carte.end())
                continue;
            it->scadenze << Riga{r.integer(1), r.integer(2) != 0, r.integer(3) != 0, r.integer(4)};
        }
    }
    {
        // Only these entries count as live: a code named by a card or a due date with no entry
        // here is treated as naming nothing.
        bound::Rows r(db,
                      QStringLiteral("SELECT COD_SCHEDARIO, CODICE, TB_PROVENIENZA FROM TB_MOVIMENTI WHERE "
                                     "COD_SCHEDARIO > 0") +
                          (filtro.isEmpty() ? QString() : QStringLiteral(" AND COD_SCHEDARIO") + filtro),
                      valori);
        while (r.next()) {
            auto it = carte.find(r.integer(0));
            if (it != carte.end())
                it->voci.insert(r.integer(1), r.text(2).trimmed());
        }
    }
    return carte;
}

// The installations' rules, stated here on their own: due dates a customer's bank-receipt term
// writes paid; the roads that register no entry (the card's tick; a type 31 card's; the due-date
// editor's).
bool ribaNatePagate(int inst)
{
    return inst == 1016 || inst == 1101;
}
// Installations 1016 and 1068 register no entry for any card; 1006, 1116 and 1119 register none
// for type 31 cards only.
bool schedaRegistra(int inst, int tipo)
{
    return !(inst == 1016 || inst == 1068) && !(tipo == 31 && (inst == 1006 || inst == 1116 || inst == 1119));
}
bool scadenziarioRegistra(int inst)
{
    return !(inst == 1016 || inst == 1110);
}

} // namespace

QStringList invariantiPagamenti(db::Database &db, const QList<int> &schede, int installazione,
                                const QList<int> &detti)
{
    // Zero or a negative value means the running installation.
    const int inst = installazione > 0 ? installazione : installazione::codice();
    const bool unicaInst = contabilita::SCADENZA_UNICA_CON_PRIMANOTA(inst);
    QStringList errori;
    const QMap<int, Carta> carte = leggi(db, schede);
    for (auto it = carte.constBegin(); it != carte.constEnd(); ++it) {
        const int s = it.key();
        const Carta &c = it.value();
        const auto errore = [&](const QString &testo) {
            errori << QStringLiteral("scheda %1: %2").arg(s).arg(testo);
        };
        // Single-due-date mode holds for a card only when the installation uses it and the card
        // has no due date or exactly one not yet presented.
        const bool unica =
            unicaInst && (c.scadenze.isEmpty() || (c.scadenze.size() == 1 && !c.scadenze.first().presentato));
        // A code counts only when it is positive and names one of this card's live entries.
        const auto viva = [&](int v) { return v > 0 && c.voci.contains(v); };
        const int voceScheda = viva(c.voce) ? c.voce : 0;
        // The card is paid whole when its live entry comes from TB_SCHEDARIO, compared without
        // case.
        const bool schedaIntera =
            voceScheda > 0 &&
            c.voci.value(voceScheda).compare(QLatin1String("TB_SCHEDARIO"), Qt::CaseInsensitive) == 0;

        QHash<int, int> nominata; // entry -> how many due dates name it
        for (const Riga &r : c.scadenze) {
            if (!viva(r.voce))
                continue;
            ++nominata[r.voce];
            // Any due date naming a live entry must be paid.
            if (!r.stato)
                errore(QStringLiteral("la scadenza %1, non pagata, nomina la registrazione %2")
                           .arg(r.ordine)
                           .arg(r.voce));
            if (schedaIntera && r.voce != voceScheda && !unica)
                errore(QStringLiteral("la scheda è pagata per intero (registrazione %1) e la scadenza %2 "
                                      "nomina la registrazione %3")
                           .arg(voceScheda)
                           .arg(r.ordine)
                           .arg(r.voce));
        }
        // One entry may pay at most one due date.
        for (auto n = nominata.constBegin(); n != nominata.constEnd(); ++n) {
            if (n.value() > 1)
                errore(QStringLiteral("la registrazione %1 è nominata da %2 scadenze")
                           .arg(n.key())
                           .arg(n.value()));
        }
        // An unpaid card must not name a live entry that no due date names.
        if (voceScheda > 0 && !c.pagato && !nominata.contains(voceScheda))
            errore(QStringLiteral("la scheda, non pagata, nomina la registrazione %1").arg(voceScheda));
        if (unica && c.scadenze.size() == 1) {
            const Riga &r = c.scadenze.first();
            // Due dates deleted by hand down to one paid by the entry the card names too: that entry
            // is the card's whole payment, and the card's own tick is judged when next changed.
            const bool ridotta =
                !c.pagato && r.stato && voceScheda > 0 && r.voce == voceScheda && !schedaIntera;
            if (r.stato != c.pagato && !ridotta)
                errore(QStringLiteral("scheda %1 e sua unica scadenza %2")
                           .arg(c.pagato ? QStringLiteral("pagata") : QStringLiteral("non pagata"))
                           .arg(r.stato ? QStringLiteral("pagata") : QStringLiteral("non pagata")));
            const int voceRiga = viva(r.voce) ? r.voce : 0;
            // The card and its single due date must name the same live entry; a card naming none
            // and a due date naming 12 gives "… registrazione 0, la sua unica scadenza la 12".
            if ((voceScheda > 0 || voceRiga > 0) && voceScheda != voceRiga)
                errore(QStringLiteral("la scheda nomina la registrazione %1, la sua unica scadenza la %2")
                           .arg(voceScheda)
                           .arg(voceRiga));
        }

        // No paid due date without money.
        if (detti.contains(s))
            continue;
        // The entry that pays the card whole: the card's own entry when it comes from the card, or
        // in single mode with at most one due date; 0 otherwise.
        const int intera =
            schedaIntera || (unicaInst && c.scadenze.size() <= 1 && voceScheda > 0) ? voceScheda : 0;
        const bool nataPagata = c.riba && ribaNatePagate(inst);
        for (const Riga &r : c.scadenze) {
            if (intera > 0 && !r.stato)
                errore(QStringLiteral("la scheda è pagata per intero (registrazione %1) e la scadenza %2 "
                                      "non è pagata")
                           .arg(intera)
                           .arg(r.ordine));
            const bool conVoce = viva(r.voce) || intera > 0;
            // A paid due date with no entry is an error unless the installation's due-date editor
            // registers none, the due date was written paid by a bank-receipt term, or in single
            // mode the card's road registers none.
            if (r.stato && !conVoce && scadenziarioRegistra(inst) && !nataPagata &&
                !(unica && !schedaRegistra(inst, c.tipo)))
                errore(
                    QStringLiteral("la scadenza %1 è pagata e nessuna registrazione la paga").arg(r.ordine));
        }
        // In single mode, a paid card with no due dates must name a live entry wherever the card's
        // road registers one.
        if (unica && c.scadenze.isEmpty() && c.pagato && voceScheda == 0 && schedaRegistra(inst, c.tipo))
            errore(QStringLiteral("la scheda è pagata e nessuna registrazione la paga"));
    }
    return errori;
}

QString descriviPagamenti(db::Database &db, int scheda)
{
    // Reads just this card, so one query per table is filtered to a single value.
    const QMap<int, Carta> carte = leggi(db, {scheda});
    if (!carte.contains(scheda))
        return QStringLiteral("scheda %1 assente").arg(scheda);
    const Carta &c = carte.value(scheda);
    QStringList parti{
        QStringLiteral("scheda %1 PAGATO=%2 COD_PRIMANOTA=%3").arg(scheda).arg(c.pagato).arg(c.voce)};
    for (const Riga &r : c.scadenze)
        parti << QStringLiteral("rata %1 STATO=%2 PRES=%3 COD_PRIMANOTA=%4")
                     .arg(r.ordine)
                     .arg(r.stato)
                     .arg(r.presentato)
                     .arg(r.voce);
    QStringList voci;
    for (auto it = c.voci.constBegin(); it != c.voci.constEnd(); ++it)
        voci << QStringLiteral("%1(%2)").arg(it.key()).arg(it.value());
    // Sorted as text so the output does not depend on hash order; "10(…)" therefore comes before
    // "9(…)".
    voci.sort();
    parti << QStringLiteral("voci: ") + voci.join(QLatin1Char(' '));
    return parti.join(QStringLiteral("; "));
}

} // namespace test

/*
 * Builds an account's complete statement: its cards in TB_SCHEDARIO and its cash-book entries in
 * TB_MOVIMENTI over a date range, each row placed in the credit, money-in or money-out column by
 * kRegole and converted to the configured currency. CERCA_MOVIMENTI_COMPLESSIVI reads the rows and
 * calls CALCOLA_IMPORTI_MOVIMENTO on each, then totals, formats and orders them.
 * ELIMINA_MOVIMENTO_PRIMA_NOTA deletes one shown cash-book entry through the payment store.
 */
#include "accounts/statement.h"

#include "accounts/payment_store.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/services/currency.h"

#include <QHash>
#include <cmath>

namespace
{

// What a rule puts where: the column and the sign of T.
enum class Colonna { Nessuna, Avere, Entrata, Uscita };
// Matched on all three of dareAvere, cliFor and provenienza ("S" a card row, "P" a cash-book row);
// a row matching no rule gets no column and all its amounts stay 0.
struct Regola {
    int dareAvere;
    const char *cliFor;
    const char *provenienza;
    Colonna colonna;
    double segno;
};
// Scanned in order and the first match wins. The case DAREAVERE 3, "C", "S" is handled in code
// before this table, because it depends on the description.
const Regola kRegole[] = {
    {3, "F", "S", Colonna::Uscita, 1},  {1, "F", "P", Colonna::Entrata, 1},
    {2, "F", "P", Colonna::Entrata, 1}, {2, "C", "P", Colonna::Entrata, 1},
    {1, "C", "S", Colonna::Avere, 1},   {0, "C", "P", Colonna::Uscita, 1},
    {1, "F", "S", Colonna::Entrata, 1},
};

QString formatoImporti()
{
    return FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
}

QString importoConSimbolo(double valore, const QString &simbolo)
{
    return formattaConMaschera(formatoImporti(), valore) + QLatin1Char(' ') + simbolo;
}

} // namespace

void CALCOLA_IMPORTI_MOVIMENTO(const RIGA_MOVIMENTO_COMPLESSIVO &riga, double &avere, double &entrata,
                               QString &simbolo, double &uscita)
{
    avere = entrata = uscita = 0;
    // A card's amount due, when known, wins over its stored figures; otherwise, for example,
    // taxable 100 and VAT 22 give t = 122.
    const double t = riga.TOTALE_SCHEDA.value_or(riga.TOTALE_IMPONIBILE + riga.TOTALE_IVA);
    Colonna colonna = Colonna::Nessuna;
    double segno = 1;
    // With "Acconto" in the description (case-sensitive), t = 122 gives avere = -122; without it,
    // uscita = 122.
    if (riga.DAREAVERE == 3 && riga.CLI_FOR == QLatin1String("C") && riga.PROVENIENZA == QLatin1String("S")) {
        // a customer's advance is credited, every other credit note is money out
        const bool acconto = riga.DESCRIZIONE.contains(QLatin1String("Acconto"), Qt::CaseSensitive);
        colonna = acconto ? Colonna::Avere : Colonna::Uscita;
        segno = acconto ? -1 : 1;
    } else {
        for (const Regola &r : kRegole)
            if (r.dareAvere == riga.DAREAVERE && riga.CLI_FOR == QLatin1String(r.cliFor) &&
                riga.PROVENIENZA == QLatin1String(r.provenienza)) {
                colonna = r.colonna;
                segno = r.segno;
                break;
            }
    }
    switch (colonna) {
    case Colonna::Avere:
        // Only one of the three outputs is set; the others keep the 0 given above.
        avere = segno * t;
        break;
    case Colonna::Entrata:
        entrata = segno * t;
        break;
    case Colonna::Uscita:
        uscita = segno * t;
        break;
    case Colonna::Nessuna:
        break;
    }
    int valuta = riga.COD_VALUTA;
    if (valuta == 0)
        valuta = riga.DATA_MOVIMENTO.isValid() && riga.DATA_MOVIMENTO.year() < 2002 ? 2 : 1;
    // A setting that is blank or not a number gives 0, so nothing is converted.
    const int verso = IMPOSTAZIONI.VALUTA_ARTICOLO.trimmed().toInt();
    // no target currency set: amounts stay as stored
    if (verso != 0 && valuta != verso) {
        // simbolo is written only by these conversions; with no conversion it keeps whatever the
        // caller passed in.
        avere = CONVERTI_VALUTA(valuta, verso, simbolo, avere);
        entrata = CONVERTI_VALUTA(valuta, verso, simbolo, entrata);
        uscita = CONVERTI_VALUTA(valuta, verso, simbolo, uscita);
    }
}

double MOVIMENTI_COMPLESSIVI::saldo() const
{
    // The difference without its sign: uscita 50 and entrata 80 give 30, as do uscita 80 and
    // entrata 50.
    return uscita > entrata ? uscita - entrata : entrata - uscita;
}

double MOVIMENTI_COMPLESSIVI::saldoEstratto() const
{
    return avere - (entrata + uscita);
}

NOME_ANAGRAFICA LEGGI_NOME_ANAGRAFICA(int codice)
{
    // An unknown code gives both names empty.
    NOME_ANAGRAFICA n;
    bound::Rows r(archivio(), QStringLiteral("SELECT RAGSOC, RAGSOC2 FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {codice});
    if (r.next()) {
        n.RAGSOC = r.text(0);
        n.RAGSOC2 = r.text(1);
    }
    return n;
}

MOVIMENTI_COMPLESSIVI CERCA_MOVIMENTI_COMPLESSIVI(int anagrafica, const QDate &dal, const QDate &al)
{
    MOVIMENTI_COMPLESSIVI m;
    // Code 0 returns an empty statement with zero totals, without querying.
    if (anagrafica == 0)
        return m;
    db::Database &db = archivio();
    // The rows of the view MOVIMENTI_COMPLESSIVI, read half by half with the party's condition in
    // each, so that each half reads the party's rows by its index (the server would build the
    // whole view first). Until the end of the last day, whatever time a row carries.
    const QVariant primo = bound::day(dal), dopoUltimo = bound::day(al.addDays(1));
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT CODICE, ANAGRAFICA, TOTALE_IMPONIBILE, TOTALE_IVA, DAREAVERE, CLI_FOR, COD_TIPO, "
            "NUM_MOVIMENTO, DATA_MOVIMENTO, DESCRIZIONE, COALESCE(COD_VALUTA, 0), 'S' "
            "FROM TB_SCHEDARIO WHERE ANAGRAFICA = ? AND DATA_MOVIMENTO >= ? AND DATA_MOVIMENTO < ? "
            "UNION ALL "
            "SELECT CODICE, COD_ANAGRAFICA, IMPORTO_IMPONIBILE, IMPORTO_IVA, "
            "CASE WHEN TIPO_CLIENTE = 'F' THEN 1 WHEN FLAG_EU = 2 THEN 2 WHEN FLAG_EU = 1 THEN 0 END, "
            "TIPO_CLIENTE, 0, N_FATTURA, MOV_DATA, DESCRIZIONE, COALESCE(COD_VALUTA, 0), 'P' "
            "FROM TB_MOVIMENTI WHERE COD_ANAGRAFICA = ? AND MOV_DATA >= ? AND MOV_DATA < ?"),
        {anagrafica, primo, dopoUltimo, anagrafica, primo, dopoUltimo});
    // Paid cards of the account, and what each is for: a card paid as a whole shows no balance.
    QHash<int, bool> pagate;
    // These are every card of the account, not only those in the range, so a lookup by card code
    // always finds the card's flag.
    bound::Rows p(db, QStringLiteral("SELECT CODICE, PAGATO FROM TB_SCHEDARIO WHERE ANAGRAFICA = ?"),
                  {anagrafica});
    while (p.next())
        pagate.insert(p.integer(0), p.integer(1) != 0);
    // The card of each of its entries.
    QHash<int, int> schedeVoci;
    bound::Rows v(db,
                  QStringLiteral("SELECT CODICE, COD_SCHEDARIO FROM TB_MOVIMENTI WHERE COD_ANAGRAFICA = ?"),
                  {anagrafica});
    while (v.next())
        schedeVoci.insert(v.integer(0), v.integer(1));
    const QHash<int, contabilita::DovutoScheda> dovuti =
        contabilita::dovutiSchede(db, QStringLiteral("S.ANAGRAFICA = ?"), {anagrafica});
    QHash<int, QString> nomi;
    // Each party's name is read once and cached; a code with no row caches an empty text, so it is
    // not read again.
    const auto nome = [&](int codice) {
        auto it = nomi.constFind(codice);
        if (it != nomi.constEnd())
            return *it;
        QString testo;
        bound::Rows a(db,
                      QStringLiteral("SELECT RAGSOC, RAGSOC2, FISC_PROV FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                      {codice});
        if (a.next()) {
            testo = a.text(0);
            if (!a.text(1).isEmpty())
                testo += QLatin1Char(' ') + a.text(1);
            if (!a.text(2).isEmpty())
                testo += QStringLiteral(" (") + a.text(2) + QLatin1Char(')');
        }
        nomi.insert(codice, testo);
        return testo;
    };
    while (r.next()) {
        RIGA_MOVIMENTO_COMPLESSIVO x;
        x.CODICE = r.integer(0);
        x.ANAGRAFICA = r.integer(1);
        x.TOTALE_IMPONIBILE = r.number(2);
        x.TOTALE_IVA = r.number(3);
        x.DAREAVERE = r.isNull(4) ? -1 : r.integer(4);
        x.CLI_FOR = r.text(5);
        x.COD_TIPO = r.integer(6);
        x.NUM_MOVIMENTO = r.text(7);
        x.DATA_MOVIMENTO = r.date(8);
        x.DESCRIZIONE = r.text(9);
        x.COD_VALUTA = r.integer(10);
        x.PROVENIENZA = r.text(11);
        // Card codes and entry codes come from different tables and can coincide, so each lookup
        // is keyed by the row's origin.
        if (x.daPrimaNota())
            x.SCHEDA = schedeVoci.value(x.CODICE);
        if (x.daSchedario() && dovuti.contains(x.CODICE))
            x.TOTALE_SCHEDA = dovuti.value(x.CODICE).dovuto;
        x.DAnagrafica = x.ANAGRAFICA < 1 ? QString() : nome(x.ANAGRAFICA);
        CALCOLA_IMPORTI_MOVIMENTO(x, x.avere, x.entrata, x.simbolo, x.uscita);
        // Money in and money out are shown only when positive, but credit is shown whenever it is
        // nonzero, so an advance's negative credit appears.
        if (x.uscita > 0)
            x.TOTALE_U = importoConSimbolo(x.uscita, x.simbolo);
        if (x.entrata > 0)
            x.TOTALE_E = importoConSimbolo(x.entrata, x.simbolo);
        if (x.avere != 0)
            x.TOTALE_AVERE = importoConSimbolo(x.avere, x.simbolo);
        if (x.daSchedario() && x.CODICE > 0 && pagate.value(x.CODICE))
            x.PAGATO = QStringLiteral("Pagato");
        // Totals sum the converted amounts, so they share the rows' target currency.
        m.entrata += x.entrata;
        m.uscita += x.uscita;
        m.avere += x.avere;
        m.righe << x;
    }
    // The view has no order of its own: by day, cards before entries of the same day.
    std::stable_sort(m.righe.begin(), m.righe.end(), [](const auto &a, const auto &b) {
        if (a.DATA_MOVIMENTO != b.DATA_MOVIMENTO)
            return a.DATA_MOVIMENTO < b.DATA_MOVIMENTO;
        if (a.PROVENIENZA != b.PROVENIENZA)
            return a.PROVENIENZA > b.PROVENIENZA;
        return a.CODICE < b.CODICE;
    });
    return m;
}

bool ELIMINA_MOVIMENTO_PRIMA_NOTA(const RIGA_MOVIMENTO_COMPLESSIVO &riga)
{
    db::Database &db = archivio();
    const contabilita::VoceMostrata voce{riga.CODICE, riga.SCHEDA, riga.TOTALE_IMPONIBILE, riga.TOTALE_IVA,
                                         riga.DATA_MOVIMENTO};
    // Looked up before the deletion, by the code of the very entry that is deleted next.
    const std::optional<contabilita::RichiestaPrimaNota> pagamento =
        contabilita::PAGAMENTO_DELLA_VOCE(db, riga.CODICE);
    // A deadlock reruns the whole deletion.
    const bool eliminata = db::retryOnDeadlock(db, [&] { return contabilita::ELIMINA_PAGAMENTO(db, voce); });
    // A payment left paid outside the cash book is said, as the cash-book window's "&Elimina" says it.
    if (eliminata && pagamento && contabilita::PAGAMENTO_SENZA_VOCE(db, *pagamento))
        NOTIFICA().information(contabilita::MESSAGGIO_NON_REGISTRATO(*pagamento));
    return eliminata;
}

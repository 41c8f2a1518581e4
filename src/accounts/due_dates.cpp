/*
 * Generates the due dates of an accounting card in TB_SCADENZIARIO. It reads the card with its
 * document and party, computes the amount due, reads the payment term's type and days, derives a
 * start date and then one due date per term day, splits the amount into instalments and inserts
 * the rows. GENERAZIONE_SCADENZE runs generaScadenzeNellaTransazione inside a transaction. That
 * function locks the card, stops when due dates are paid or presented, deletes the card's rows and
 * writes new ones; generaScadenzeSchedaCreata writes from values its caller already holds. Three
 * installation variants change how instalments are truncated, whether bank receipts start paid,
 * and the end-of-month start date.
 */
#include "accounts/due_dates.h"

#include "accounts/due_date_editor.h"
#include "accounts/payment_store.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/figures.h"

#include <algorithm>
#include <cmath>

namespace
{

// The installation variants of the due dates, one row each.
enum class VarianteScadenze {
    RateConDecimali,    // instalments truncated to the currency's decimals, not to units
    RibaPagate,         // customers' bank receipts born paid
    FineMeseBimestrale, // due dates at the end of the even month
};

// Built once, on the first call (function-local static), and shared by rata, inizioScadenze,
// scriviScadenze and generaScadenzeNellaTransazione.
const installazione::Varianti<VarianteScadenze> &variantiScadenze()
{
    static const installazione::Varianti<VarianteScadenze> tabella{
        {VarianteScadenze::RateConDecimali, {1031, 1053, 1116}},
        {VarianteScadenze::RibaPagate, {1016, 1101}},
        {VarianteScadenze::FineMeseBimestrale, {1116}},
    };
    return tabella;
}

} // namespace

namespace contabilita
{

namespace
{

// Last day of d's month: 10/02/2024 gives 29/02/2024.
QDate fineMese(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// Used only to format the dates in the generation log lines.
QString data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The card as the generator reads it.
struct SchedaScadenze {
    QDate dataMovimento;
    bool pa = false; // the document's FLAG_PA, or its party is a public body
    QDate ricevimento;
    double iva = 0;
    double imponibile = 0;
    double ritenuta = 0;
    double arrotondamento = 0;
    double cauzione = 0;
    double reso = 0;
    int documento = 0;
    int anagrafica = 0;
    int pagamento = 0;
};

// One read with LEFT JOINs, so a card without a document or party still reads (the two PA flags
// then come back null). Returns false, leaving s untouched, when no card has that code.
bool leggiSchedaScadenze(int codice, SchedaScadenze &s)
{
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT TB_SCHEDARIO.DATA_MOVIMENTO, TB_SCHEDARIO.RICEVIMENTO_DATA, "
                       "TB_SCHEDARIO.TOTALE_IVA, TB_SCHEDARIO.TOTALE_IMPONIBILE, TB_SCHEDARIO.RA_IMPORTO, "
                       "TB_SCHEDARIO.IMPORTO_ARROTONDAMENTO, TB_SCHEDARIO.V_CAUZIONE, TB_SCHEDARIO.V_RESO, "
                       "TB_SCHEDARIO.COD_DOCUMENTO, TB_SCHEDARIO.ANAGRAFICA, TB_SCHEDARIO.COD_PAGAMENTO, "
                       "TB_DOCUMENTI.FLAG_PA, TB_ANAGRAFICA.SDI_PA FROM (TB_SCHEDARIO LEFT JOIN "
                       "TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_SCHEDARIO.COD_DOCUMENTO) LEFT JOIN "
                       "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG "
                       "WHERE TB_SCHEDARIO.CODICE = ?"),
        {codice});
    if (!r.next())
        return false;
    s.dataMovimento = r.date(0);
    s.ricevimento = r.date(1);
    s.iva = r.number(2);
    s.imponibile = r.number(3);
    s.ritenuta = r.number(4);
    s.arrotondamento = r.number(5);
    s.cauzione = r.number(6);
    s.reso = r.number(7);
    s.documento = r.integer(8);
    s.anagrafica = r.integer(9);
    s.pagamento = r.integer(10);
    // Either the document's FLAG_PA or the party's SDI_PA set to 1 marks the card as public-body.
    s.pa = r.integer(11) == 1 || r.integer(12) == 1;
    return true;
}

// Split payment: the document is for a public body that pays the VAT itself.
bool scissionePagamenti(const SchedaScadenze &s)
{
    // A card not marked pa skips the query; otherwise the first letter of ESIGIBILITAIVA, trimmed
    // and upper-cased, must be S.
    if (!s.pa)
        return false;
    return bound::scalar(
               archivio(),
               QStringLiteral("SELECT ESIGIBILITAIVA FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
               {s.documento})
               .toString()
               .trimmed()
               .left(1)
               .toUpper() == QLatin1String("S");
}

// Used by importoDovuto; generation instead reads this flag together with the party's bank in one
// query.
int flagArrotondamento(int anagrafica)
{
    return bound::scalar(archivio(),
                         QStringLiteral("SELECT FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                         {anagrafica})
        .toInt();
}

// Split payment is decided on every call, so each computation of the amount due may query
// TB_DOCUMENTI_ORDINI once.
double dovuto(const SchedaScadenze &s, int flag)
{
    documenti::ImportiScheda i;
    i.documento = s.documento;
    i.imponibile = s.imponibile;
    i.iva = s.iva;
    i.ritenuta = s.ritenuta;
    i.arrotondamento = s.arrotondamento;
    i.cauzione = s.cauzione;
    i.reso = s.reso;
    i.flagArrotondamento = flag;
    i.scissione = scissionePagamenti(s);
    return documenti::IMPORTO_DOVUTO(i);
}

// Cut to n decimals towards zero.
double tronca(double valore, int decimali)
{
    // Example: tronca(100.0 / 3, 2) gives p = 100, trunc(3333.33…) = 3333, result 33.33; negative
    // values also move towards zero.
    double p = 1;
    for (int i = 0; i < decimali; ++i)
        p *= 10;
    return std::trunc(valore * p) / p;
}

// The amount of the j-th of m spread instalments of t.
double rata(double t, int j, int m)
{
    // j counts from 1 to m. Every instalment but the last is the truncated share, and the last
    // takes the remainder, so the m values add up to t.
    if (m <= 1)
        return t;
    // Example t = 100, m = 3: without the variant una = trunc(33.33) = 33, giving 33, 33, 34; with
    // the variant and two decimals, 33.33, 33.33 and about 33.34.
    const double una = variantiScadenze().attiva(VarianteScadenze::RateConDecimali)
                           ? tronca(t / m, IMPOSTAZIONI.CIFRE_DECIMALI)
                           : std::trunc(t / m);
    return j < m ? una : t - (m - 1) * una;
}

// A due date of a card, as it is written.
struct RigaScadenza {
    int ordine = 0;
    QDate scadenza;
    double importo = 0;
};

// The fixed part of the insert; kValoriScadenza supplies one row's group and is repeated after
// commas for several rows. TB_COLLEGATO is always 'TB_SCHEDARIO' and FLAG_PRESENTATO is 0, so
// these rows are among the ones the delete in generaScadenzeNellaTransazione removes.
const QString kColonneScadenza = QStringLiteral(
    "INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, IMPORTO, DM_SCADENZA, COD_DITTA, TB_COLLEGATO, "
    "CC_BANCA, COD_BANCA, FLAG_PRESENTATO, STATO) VALUES ");
const QString kValoriScadenza = QStringLiteral("(?, ?, ?, ?, ?, 'TB_SCHEDARIO', ?, ?, 0, ?)");

void aggiungiValori(QVariantList &valori, int scheda, const RigaScadenza &r, const QString &ccBanca,
                    const QVariant &codBanca, bool pagato)
{
    // Eight values per row, in the order of the placeholders in kValoriScadenza; changing either
    // one means changing the other.
    valori << scheda << r.ordine << r.importo << bound::day(r.scadenza) << IMPOSTAZIONI.CODICEDITTA << ccBanca
           << codBanca << (pagato ? 1 : 0);
}

// A row the archive refuses is logged and the others are written.
void inserisci(int scheda, const RigaScadenza &r, const QString &ccBanca, const QVariant &codBanca,
               bool pagato)
{
    const QString sql = kColonneScadenza + kValoriScadenza;
    QVariantList valori;
    aggiungiValori(valori, scheda, r, ccBanca, codBanca, pagato);
    try {
        bound::exec(archivio(), sql, valori);
    } catch (const db::DbError &e) {
        // Busy and deadlock errors are rethrown so that the surrounding transaction fails as a
        // whole instead of dropping the row.
        if (e.isBusy() || e.isDeadlock())
            throw;
        SCRIVI_LOG(QStringLiteral("! ERRORE ! INSERT INT TB_SCADENZIARIO : Generazione della scadenza "),
                   QStringLiteral(".log"));
        SCRIVI_LOG_RIGHE({bound::marked(archivio(), sql, valori), e.message()});
    }
}

// The due dates of a card in one statement; when the archive refuses it (the statement leaves
// nothing), row by row as above.
void inserisci(int scheda, const QList<RigaScadenza> &righe, const QString &ccBanca, const QVariant &codBanca,
               bool pagato)
{
    // Only several rows use the combined statement; a single row goes straight to the row-by-row
    // path below.
    if (righe.size() > 1) {
        QString sql = kColonneScadenza;
        QVariantList valori;
        for (const RigaScadenza &r : righe) {
            // The separator goes before every group but the first, since valori is still empty
            // while the first group is added.
            if (!valori.isEmpty())
                sql += QStringLiteral(", ");
            sql += kValoriScadenza;
            aggiungiValori(valori, scheda, r, ccBanca, codBanca, pagato);
        }
        try {
            bound::exec(archivio(), sql, valori);
            return;
        } catch (const db::DbError &e) {
            // Any other refusal falls through to the row-by-row inserts, which log each refused
            // row and write the rest.
            if (e.isBusy() || e.isDeadlock())
                throw;
        }
    }
    for (const RigaScadenza &r : righe)
        inserisci(scheda, r, ccBanca, codBanca, pagato);
}

// The party's bank and rounding flag, as the due dates take them.
struct Banca {
    // True only when the party's row was found; only then is the payment term read, so without it
    // the card gets a single due date.
    bool conAnagrafica = false;
    QString ccBanca;
    QVariant codBanca;
    int flag = 0;
};

void scriviLogGenerazione(const QString &tipoAnagrafica, int scheda)
{
    SCRIVI_LOG(QStringLiteral("[Generazione_Scadenze] ( CliFor:") + tipoAnagrafica +
                   QStringLiteral(";CodPAgamento:") + QString::number(scheda) + QStringLiteral(" )"),
               QStringLiteral(".log"));
}

// Writes the due dates of the card s (which has none left) by its party's term; without the
// party or the term's days, one due date.
int scriviScadenze(const QString &tipoAnagrafica, int scheda, const SchedaScadenze &s, const Banca &b,
                   const TerminePagamento *letto = nullptr)
{
    // Returns the number of term days, or 0 when it writes the single due date.
    db::Database &db = archivio();
    TerminePagamento termine;
    if (b.conAnagrafica) {
        // A term the caller already read spares the query.
        if (letto) {
            termine = *letto;
        } else {
            // The term with its days in one read (a term without days: one row without a day).
            bound::Rows p(
                db,
                QStringLiteral("SELECT TB_PAGAMENTI.TIPOSCADENZA, TB_PAGAMENTI.GG_SUCC, "
                               "TB_PAGAMENTI.RIBA, TB_PAGAMENTI.FLAG_SP, TB_PAGAMENTI.SP_INCASSO, "
                               "TB_PAGAMENTI.PRIMA_RATA_IVA, TB_PAGAGIORNI.GIORNI, "
                               "TB_PAGAGIORNI.COD_PAGAMENTO FROM TB_PAGAMENTI LEFT JOIN TB_PAGAGIORNI ON "
                               "TB_PAGAGIORNI.COD_PAGAMENTO = TB_PAGAMENTI.CODICE WHERE "
                               "TB_PAGAMENTI.CODICE = ? ORDER BY TB_PAGAGIORNI.GIORNI"),
                {s.pagamento});
            // Every joined row repeats the term's columns, which are simply overwritten; a row
            // adds a day only when a TB_PAGAGIORNI row matched, so the days come ascending and a
            // term without days stays empty.
            while (p.next()) {
                termine.tipoScadenza = p.text(0).trimmed().toUpper();
                termine.giorniSuccessivi = p.integer(1);
                termine.riba = p.value(2).toBool();
                termine.senzaSpese = p.value(3).toBool();
                termine.speseIncasso = p.number(4);
                termine.primaRataIva = p.value(5).toBool();
                if (!p.isNull(7))
                    termine.giorni << p.integer(6);
            }
        }
    }
    const QString &tipoScadenza = termine.tipoScadenza;
    const int giorniSuccessivi = termine.giorniSuccessivi;
    const bool riba = termine.riba, primaRataIva = termine.primaRataIva;
    const QList<int> &giorni = termine.giorni;
    const int n = int(giorni.size());
    const double totale = dovuto(s, b.flag);
    // No days: one unpaid due date, ordine 1, on the movement date for the whole amount, with no
    // bank and a null integer COD_BANCA.
    if (n == 0) {
        inserisci(scheda, {1, s.dataMovimento, totale}, QString(), QVariant(QMetaType::fromType<int>()),
                  false);
        return 0;
    }

    const QDate inizio = inizioScadenze(tipoScadenza, s.dataMovimento, s.ricevimento);
    // An unknown term type, or FM without a movement date, gives no start date: no row is written
    // and the count of days is still returned.
    if (!inizio.isValid())
        return n;

    // With the VAT as first instalment the rest of the amount due is spread over the others.
    const double ivaPrimaRata = ARROTONDA_SOGLIA(QStringLiteral("+"), 2, s.iva);
    // The VAT is a separate first instalment only with at least two days, a positive VAT and no
    // split payment.
    const bool primaIva = primaRataIva && n > 1 && ivaPrimaRata > 0 && !scissionePagamenti(s);
    const double daRipartire = primaIva ? totale - ivaPrimaRata : totale;
    const int m = primaIva ? n - 1 : n;
    const bool pagato = tipoAnagrafica == QLatin1String("C") &&
                        variantiScadenze().attiva(VarianteScadenze::RibaPagate) && riba;

    QList<RigaScadenza> righe;
    QStringList log;
    for (int i = 1; i <= n; ++i) {
        const int gg = giorni.at(i - 1);
        const QDate scadenza = dataScadenza(tipoScadenza, inizio, gg, giorniSuccessivi);
        // Example: total 1220, VAT 220 and three days: the first instalment is 220, and 1000 is
        // spread over m = 2 as rata(1000, 1, 2) = 500 and rata(1000, 2, 2) = 500.
        const double valore = primaIva && i == 1 ? ivaPrimaRata : rata(daRipartire, primaIva ? i - 1 : i, m);
        log << QStringLiteral("[Generazione_Scadenze] ") + data(inizio) + QLatin1Char(':') +
                   QString::number(gg) + QStringLiteral(" S : ") + data(scadenza) + QStringLiteral(" I : ") +
                   QString::number(valore, 'g', 15);
        righe.append({i, scadenza, valore});
    }
    SCRIVI_LOG_RIGHE(log);
    inserisci(scheda, righe, b.ccBanca, b.codBanca, pagato);
    return n;
}

} // namespace

// Its column order must match the indexes 0–6 read by termineDaColonne. The days arrive as one
// comma-separated text, with a null day as an empty item.
QString colonneTermine()
{
    // The days as text, a null day as an empty one.
    return QStringLiteral(
        "TB_PAGAMENTI.TIPOSCADENZA, TB_PAGAMENTI.GG_SUCC, TB_PAGAMENTI.RIBA, TB_PAGAMENTI.FLAG_SP, "
        "TB_PAGAMENTI.SP_INCASSO, TB_PAGAMENTI.PRIMA_RATA_IVA, (SELECT "
        "GROUP_CONCAT(COALESCE(TB_PAGAGIORNI.GIORNI, '')) FROM TB_PAGAGIORNI WHERE "
        "TB_PAGAGIORNI.COD_PAGAMENTO = TB_PAGAMENTI.CODICE)");
}

TerminePagamento termineDaColonne(const QVariantList &valori)
{
    TerminePagamento t;
    t.tipoScadenza = valori.value(0).toString().trimmed().toUpper();
    t.giorniSuccessivi = valori.value(1).toInt();
    t.riba = valori.value(2).toBool();
    t.senzaSpese = valori.value(3).toBool();
    t.speseIncasso = valori.value(4).toDouble();
    t.primaRataIva = valori.value(5).toBool();
    // In the order of a read by day: a null day first (as 0), then ascending.
    const QVariant testo = valori.value(6);
    // A null text (no day rows) leaves the term without days. Example: "30,,60" parses to 30,
    // none, 60; stable_sort puts an empty optional before any value, giving 0, 30, 60.
    if (!testo.isNull()) {
        QList<std::optional<double>> giorni;
        for (const QString &g : testo.toString().split(QLatin1Char(',')))
            giorni << (g.trimmed().isEmpty() ? std::nullopt : std::optional<double>(g.trimmed().toDouble()));
        std::stable_sort(giorni.begin(), giorni.end());
        for (const auto &g : giorni)
            t.giorni << (g ? QVariant(*g).toInt() : 0);
    }
    return t;
}

QDate inizioScadenze(const QString &tipoScadenza, const QDate &dataMovimento, const QDate &ricevimento)
{
    const QString tipo = tipoScadenza.trimmed().toUpper();
    // DF starts on the movement date, RF on the receipt date (or the movement date when none is
    // stored), FM at the month's end; any other type gives an invalid date.
    if (tipo == QLatin1String("DF"))
        return dataMovimento;
    if (tipo == QLatin1String("RF"))
        return ricevimento.isValid() ? ricevimento : dataMovimento;
    if (tipo == QLatin1String("FM")) {
        if (!dataMovimento.isValid())
            return {};
        // With the variant, an odd month moves to the end of the following month: 10/03/2024 gives
        // 30/04/2024, while 10/04/2024 gives 30/04/2024 as well.
        if (variantiScadenze().attiva(VarianteScadenze::FineMeseBimestrale) && dataMovimento.month() % 2 == 1)
            return fineMese(QDate(dataMovimento.year(), dataMovimento.month(), 1).addMonths(1));
        return fineMese(dataMovimento);
    }
    return {};
}

QDate dataScadenza(const QString &tipoScadenza, const QDate &inizio, int giorni, int giorniSuccessivi)
{
    // The start counts as day 1, so a day of 0 or 1 falls on the start itself and 30 falls 29 days
    // later.
    QDate d = inizio.addDays(std::max(giorni - 1, 0));
    if (tipoScadenza.trimmed().toUpper() != QLatin1String("FM"))
        return d;
    // FM only: days 1–4 go back to the previous month's end, February and days 24 and later go
    // forward to the month's end, and the rest stay. Example: start 31/01/2023 with day 32 gives
    // 03/03/2023, which becomes 28/02/2023; adding giorniSuccessivi 10 then gives 10/03/2023.
    if (d.day() <= 4)
        d = QDate(d.year(), d.month(), 1).addDays(-1);
    else if (d.month() == 2 || d.day() >= 24)
        d = fineMese(d);
    if (giorniSuccessivi > 0)
        d = d.addDays(giorniSuccessivi);
    return d;
}

double importoDovuto(int scheda)
{
    SchedaScadenze s;
    // A missing card gives 0; otherwise the party's rounding flag is read separately.
    return leggiSchedaScadenze(scheda, s) ? dovuto(s, flagArrotondamento(s.anagrafica)) : 0;
}

const QString &MSG_SCADENZE_PAGATE(int scheda)
{
    // Where the due-date editor lists a party's rows, or refuses them (a card paid as a whole), the
    // card's are updated from the card.
    return SCADENZIARIO_ANAGRAFICA() || (scheda > 0 && VOCE_INTERA(archivio(), scheda) > 0)
               ? MSG_SCADENZE_DA_SCHEDA
               : MSG_SCADENZE_DA_SCADENZIARIO;
}

int GENERAZIONE_SCADENZE(const QString &tipoAnagrafica, int scheda)
{
    MessaggiDifferiti messaggi;
    db::Transaction transazione(archivio());
    const int n = generaScadenzeNellaTransazione(tipoAnagrafica, scheda);
    // The commit is reached only when generation returns without throwing.
    transazione.commit();
    return n;
}

void scadenzeDopoEsigibilita(int documento)
{
    db::Database &db = archivio();
    bound::Rows c(
        db,
        QStringLiteral("SELECT CODICE, CLI_FOR, BLOCCO_IMPORTI, NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE "
                       "COD_DOCUMENTO = ? ORDER BY CODICE"),
        {documento});
    // Only the document's first card by CODICE is handled; a document without cards does nothing.
    if (!c.next())
        return;
    const int scheda = c.integer(0);
    const QString cliFor = c.text(1).trimmed();
    ScadenzeBloccate bloccate = ScadenzeBloccate::Libere;
    // Blocked amounts skip generation entirely. Passing &bloccate keeps the generator from issuing
    // its own warning, so the single warning below, carrying the movement number, covers both
    // cases.
    if (!c.value(2).toBool())
        generaScadenzeNellaTransazione(cliFor.isEmpty() ? QStringLiteral("C") : cliFor, scheda, &bloccate);
    if (c.value(2).toBool() || bloccate != ScadenzeBloccate::Libere)
        NOTIFICA().warning(MSG_SCADENZE_SENZA_SCISSIONE.arg(c.text(3).trimmed()));
}

int generaScadenzeNellaTransazione(const QString &tipoAnagrafica, int scheda, ScadenzeBloccate *bloccate)
{
    db::Database &db = archivio();

    // The card's lock first, then its due dates with locking reads: no payment changes them
    // meanwhile. Paid or presented due dates stay as they are.
    const PagamentiScheda p = bloccaScheda(db, scheda);
    SchedaScadenze s;
    const bool esiste = leggiSchedaScadenze(scheda, s);
    // Computed only for an existing card; scadenzeBloccate receives it together with the locked
    // state of the due dates.
    const bool rigenerataPagata =
        esiste && tipoAnagrafica == QLatin1String("C") &&
        variantiScadenze().attiva(VarianteScadenze::RibaPagate) &&
        bound::scalar(db, QStringLiteral("SELECT RIBA FROM TB_PAGAMENTI WHERE CODICE = ?"), {s.pagamento})
            .toBool();
    const ScadenzeBloccate fissate = scadenzeBloccate(p, rigenerataPagata);
    if (bloccate)
        *bloccate = fissate;
    if (fissate != ScadenzeBloccate::Libere) {
        // A caller that asks for the state issues its own message, so the warning is given only
        // when bloccate is null.
        if (!bloccate)
            NOTIFICA().warning(fissate == ScadenzeBloccate::Presentate ? MSG_SCADENZE_PRESENTATE
                                                                       : MSG_SCADENZE_PAGATE(scheda));
        return 0;
    }
    scriviLogGenerazione(tipoAnagrafica, scheda);
    // Rows of the card only: the due-date editor keeps rows of accounts under the same code.
    bound::exec(db,
                QStringLiteral("DELETE FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND (TB_COLLEGATO = "
                               "'TB_SCHEDARIO' OR TB_COLLEGATO IS NULL)"),
                {scheda});
    // A card code with no card still has its rows deleted, and nothing is written.
    if (!esiste)
        return 0;

    Banca b;
    bound::Rows a(db,
                  QStringLiteral("SELECT CC_BANCA, COD_BANCA, FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA "
                                 "WHERE CODICE = ?"),
                  {s.anagrafica});
    // Without the party row Banca keeps its defaults, so scriviScadenze neither reads the term nor
    // sets a bank, and writes a single due date.
    if (a.next()) {
        b.conAnagrafica = true;
        b.ccBanca = a.text(0);
        b.codBanca = a.value(1);
        b.flag = a.integer(2);
    }
    const int n = scriviScadenze(tipoAnagrafica, scheda, s, b);
    // A single due date written paid (bank receipts) and its card are one payment.
    PAGAMENTO_SCHEDA_CREATA(db, scheda, false);
    return n;
}

// For a card just created: no lock, no blocked-state check and no delete. The card's values, bank
// and rounding flag come from c, and the term from c.termine when present, otherwise it is read by
// scriviScadenze when c.conAnagrafica is set.
int generaScadenzeSchedaCreata(const QString &tipoAnagrafica, int scheda, const SchedaCreata &c)
{
    scriviLogGenerazione(tipoAnagrafica, scheda);
    SchedaScadenze s;
    s.dataMovimento = c.dataMovimento;
    s.ricevimento = c.ricevimento;
    s.pa = c.pa;
    s.iva = c.iva;
    s.imponibile = c.imponibile;
    s.arrotondamento = c.arrotondamento;
    s.cauzione = c.cauzione;
    s.reso = c.reso;
    s.documento = c.documento;
    s.anagrafica = c.anagrafica;
    s.pagamento = c.pagamento;
    return scriviScadenze(tipoAnagrafica, scheda, s,
                          {c.conAnagrafica, c.ccBanca, c.codBanca, c.flagArrotondamento},
                          c.termine ? &*c.termine : nullptr);
}

} // namespace contabilita

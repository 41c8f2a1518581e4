/*
 * Reads an account's cards for a period into ledger rows with signed totals, builds the rows and
 * summary of the ledger print with due dates, and runs the label, export and slip side programs
 * for a document. Installation variants listed in kVarianti switch single behaviours on.
 * CALCOLA_SCHEDARIO and RIGHE_STAMPA_SCHEDARIO both read each card's amounts through
 * kColonneTotale and schedaPerTotale and price it with CALCOLA_TOTALE_SCHEDARIO, so the two agree
 * on a card's total. RIGHE_STAMPA_SCHEDARIO reads the whole archive when its condition is empty.
 */
#include "accounts/ledger.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/temporary_query.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_letterhead.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "documents/computations.h"
#include "documents/coverage.h"

#include <QHash>
#include <algorithm>

// The account, company and period of the last CALCOLA_SCHEDARIO call.
CONDIZIONE_SCHEDARIO FILTRO_SCHEDARIO;

using namespace documenti;

namespace
{

enum class Variante {
    Etichette,         // "Etichette" offered
    EtichetteFile,     // ... writing the labels file
    EtichetteStampa,   // ... running ZUP_STAMPA_006 when SCUO_BARCODE is "S"
    EtichetteStandard, // ... running ZUP_STAMPA_006STD
    ArriviOrdini,      // order matching on a row change of a supplier ledger
    SenzaClassifica,   // print: StClassifica hidden
    SenzaDettaglio,    // print: summary breakdown hidden
    MemoIva,           // print: VAT memo per card
    RagioneSociale2,   // print: St_RAGSOC with MRAGSOC2
    BancheDitta,       // print: company banks under the summary
    TestoArrivo,       // print: arrival text
    SenzaDaRiscuotere, // print: "TOTALE da riscuotere :" hidden
};

// A number can be listed under several variants: 1012 is under RagioneSociale2, BancheDitta and
// TestoArrivo.
const installazione::Varianti<Variante> kVarianti{
    {Variante::Etichette, {1015, 1033, 1067}},
    {Variante::EtichetteFile, {1015}},
    {Variante::EtichetteStampa, {1033}},
    {Variante::EtichetteStandard, {1067}},
    {Variante::ArriviOrdini, {1010, 1041}},
    {Variante::SenzaClassifica, {1002}},
    {Variante::SenzaDettaglio, {1006, 1008, 1009, 1028, 1118}},
    {Variante::MemoIva, {1009}},
    {Variante::RagioneSociale2, {1012}},
    {Variante::BancheDitta, {1012, 1020, 1029, 1048}},
    {Variante::TestoArrivo, {1012, 1016, 1046, 1101, 1125, 1999}},
    {Variante::SenzaDaRiscuotere, {1113}},
};

bool variante(Variante v)
{
    return kVarianti.attiva(v);
}

// FORMATO_IMPORTI when set, otherwise "#,##0.00".
QString importo(double valore)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI,
                               valore);
}

// Sign of a card in the totals: DAREAVERE 1 adds, 3 subtracts, and 2 or a NULL read as -1 adds
// nothing; a card of 122 with DAREAVERE 3 moves a total by -122.
double segno(int dareAvere)
{
    return dareAvere == 1 ? 1 : dareAvere == 3 ? -1 : 0;
}

QString data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The card as CALCOLA_TOTALE_SCHEDARIO reads it; the VAT chargeability from the document's
// e-invoice row, as the card's loader takes it.
const QString kColonneTotale = QStringLiteral("S.COD_DOCUMENTO, S.ANAGRAFICA, S.TOTALE_IMPONIBILE, "
                                              "S.TOTALE_IVA, S.IMPORTO_ARROTONDAMENTO, S.RA_IMPORTO, "
                                              "S.V_CAUZIONE, S.V_RESO, (SELECT MAX(O.ESIGIBILITAIVA) FROM "
                                              "TB_DOCUMENTI_ORDINI O WHERE O.COD_DOCUMENTO = "
                                              "S.COD_DOCUMENTO AND O.COD_ANAGRAFICA = S.ANAGRAFICA)");
constexpr int kNumeroColonneTotale = 9;

// Reads the nine kColonneTotale columns starting at column da, so da is the count of columns
// selected before them: 9 in CALCOLA_SCHEDARIO, 17 in RIGHE_STAMPA_SCHEDARIO. Of the chargeability
// only the first character, after trimming, is kept.
template <typename Righe> SCH_SCHEDARIO schedaPerTotale(const Righe &r, int da)
{
    SCH_SCHEDARIO s;
    s.COD_DOCUMENTO = r.integer(da);
    s.ANAGRAFICA = r.integer(da + 1);
    s.TOTALE_IMPONIBILE = r.number(da + 2);
    s.TOTALE_IVA = r.number(da + 3);
    s.IMPORTO_ARROTONDAMENTO = r.number(da + 4);
    s.RA_IMPORTO = r.number(da + 5);
    s.V_CAUZIONE = r.number(da + 6);
    s.V_RESO = r.number(da + 7);
    s.ESIGIBILITAIVA = r.text(da + 8).trimmed().left(1);
    return s;
}

// For each entry (card, journal entry) of `acconti`: ", rif. " and the description of the first
// other card whose due dates the entry paid. The entries' paid due dates are read together, a
// block of codes a statement.
QHash<int, QString> riferimentiAcconti(db::Database &db, const QList<std::pair<int, int>> &acconti)
{
    // Each journal entry once, so it takes a single placeholder however many advances it paid.
    QList<int> primeNote;
    for (const auto &[scheda, primaNota] : acconti)
        if (!primeNote.contains(primaNota))
            primeNote << primaNota;
    // Each entry's cards in the order the reference is taken from.
    QHash<int, QList<std::pair<int, QString>>> pagate;
    // At most 500 placeholders per statement: 1200 entries are read in statements of 500, 500 and
    // 200.
    constexpr int kPerBlocco = 500;
    for (qsizetype da = 0; da < primeNote.size(); da += kPerBlocco) {
        QVariantList valori;
        QStringList segni;
        for (qsizetype i = da; i < std::min(primeNote.size(), da + kPerBlocco); ++i) {
            valori << primeNote.at(i);
            segni << QStringLiteral("?");
        }
        // The order puts an entry's cards by code and, within a card, by due-date order; a card
        // with several due dates paid by the entry appears once per due date.
        bound::Rows r(
            db,
            QStringLiteral("SELECT TB_SCADENZIARIO.COD_PRIMANOTA, TB_SCHEDARIO.CODICE, "
                           "TB_SCHEDARIO.DESCRIZIONE FROM TB_SCHEDARIO INNER JOIN TB_SCADENZIARIO ON "
                           "TB_SCHEDARIO.CODICE = TB_SCADENZIARIO.COD_DOCUMENTO WHERE "
                           "TB_SCADENZIARIO.COD_PRIMANOTA IN (") +
                segni.join(QStringLiteral(", ")) +
                QStringLiteral(") ORDER BY TB_SCADENZIARIO.COD_PRIMANOTA, TB_SCHEDARIO.CODICE, "
                               "TB_SCADENZIARIO.ORDINE"),
            valori);
        while (r.next())
            pagate[r.integer(0)].append({r.integer(1), r.text(2)});
    }
    QHash<int, QString> riferimenti;
    // The advance's own card is skipped: if entry 7 paid due dates of cards 10 and 12, advance
    // card 10 gets ", rif. " and the description of card 12. An advance whose entry paid no other
    // card gets no entry in the result.
    for (const auto &[scheda, primaNota] : acconti)
        for (const auto &[codice, descrizione] : pagate.value(primaNota))
            if (codice != scheda) {
                riferimenti.insert(scheda, QStringLiteral(", rif. ") + descrizione);
                break;
            }
    return riferimenti;
}

} // namespace

QString TIPO_DOCUMENTO_SCHEDA(const QString &descrizione)
{
    // Keeps the text up to and including " n°": "Fattura n° 12 del ..." gives "Fattura n°"; a
    // description without " n°" is kept whole, trimmed.
    const qsizetype n = descrizione.indexOf(QStringLiteral(" n°"));
    return (n < 0 ? descrizione : descrizione.left(n + 3)).trimmed();
}

SCHEDARIO_ANAGRAFICA CALCOLA_SCHEDARIO(const SCH_ANAGRAFICA &anagrafica, const QDate &dal, const QDate &al,
                                       bool soloFatture)
{
    // Set before the account is read, so it holds even when an empty ledger is returned.
    FILTRO_SCHEDARIO = {anagrafica.CODICE, IMPOSTAZIONI.CODICEDITTA, dal, al};
    SCHEDARIO_ANAGRAFICA s;
    db::Database &db = archivio();
    // The account's own columns, the same on every row, are read once.
    bound::Rows a(
        db,
        QStringLiteral("SELECT A.RAGSOC, A.COD_TIPO, T.DESCR, A.FISC_LOCALITA, A.TEL FROM TB_ANAGRAFICA A "
                       "LEFT JOIN TB_TIPOANAGRAFICA T ON T.CODICE = A.COD_TIPO WHERE A.CODICE = ?"),
        {anagrafica.CODICE});
    // An unknown account gives an empty ledger with zero totals and no captions.
    if (!a.next())
        return s;
    const QString ragioneSociale = a.text(0), codiceTipo = a.text(1), descrizioneTipo = a.text(2),
                  localita = a.text(3), telefono = a.text(4);
    // Until the end of the last day, whatever time a card carries. The server gives a date as a
    // day (a date-time costs a time-zone look-up each); SQLite's stored text is read as it is.
    const QString giorno = db.backend() == db::Backend::SQLite
                               ? QStringLiteral("S.DATA_MOVIMENTO")
                               : QStringLiteral("CAST(S.DATA_MOVIMENTO AS DATE)");
    QString tipo;
    QList<std::pair<int, int>> acconti;
    {
        // Read a row at a time (the rows of an account of many years are not kept twice), and done
        // with before the advances' references are read.
        bound::Cursor r(
            db,
            QStringLiteral("SELECT S.CODICE, S.DESCRIZIONE, ") + giorno +
                QStringLiteral(
                    ", S.DAREAVERE, S.PAGATO, S.NUM_MOVIMENTO, S.NOTA, S.FLAG_ACCONTO, S.COD_PRIMANOTA, ") +
                kColonneTotale +
                QStringLiteral(" FROM TB_SCHEDARIO S WHERE S.ANAGRAFICA = ? AND S.COD_DITTA = ? AND "
                               "S.DATA_MOVIMENTO >= ? AND S.DATA_MOVIMENTO < ?") +
                (soloFatture ? QStringLiteral(" AND S.COD_TIPO <> 3") : QString()) +
                QStringLiteral(" ORDER BY S.DATA_MOVIMENTO, S.NUM_MOVIMENTO"),
            {anagrafica.CODICE, IMPOSTAZIONI.CODICEDITTA, bound::day(dal), bound::day(al.addDays(1))});
        while (r.next()) {
            RIGA_SCHEDARIO x;
            x.CODICE = r.integer(0);
            x.DESCRIZIONE = r.text(1);
            x.TIPO_DOC = TIPO_DOCUMENTO_SCHEDA(x.DESCRIZIONE);
            x.DATA_MOVIMENTO = r.date(2);
            x.RAGSOC = ragioneSociale;
            x.COD_TIPO = codiceTipo;
            x.DESCR = descrizioneTipo;
            x.FISC_LOCALITA = localita;
            x.TEL = telefono;
            // A NULL side becomes -1, which segno counts as 0.
            x.DAREAVERE = r.isNull(3) ? -1 : r.integer(3);
            x.PAGATO = r.integer(4) != 0;
            x.NUM_DOC = r.text(5);
            x.NOTA = r.text(6);
            x.FLAG_ACCONTO = r.integer(7);
            x.COD_PRIMANOTA = r.integer(8);
            const SCH_SCHEDARIO scheda = schedaPerTotale(r, 9);
            x.COD_DOCUMENTO = scheda.COD_DOCUMENTO;
            x.ANAGRAFICA = scheda.ANAGRAFICA;
            x.TOTALE_IMPONIBILE = scheda.TOTALE_IMPONIBILE;
            x.TOTALE_IVA = scheda.TOTALE_IVA;
            x.IMPORTO_ARROTONDAMENTO = scheda.IMPORTO_ARROTONDAMENTO;
            // Priced by CALCOLA_TOTALE_SCHEDARIO from the kColonneTotale values and the account's
            // rounding flag.
            x.totale = CALCOLA_TOTALE_SCHEDARIO(scheda, anagrafica.FLAG_ARROTONDAMENTO);
            x.TOT_FATTURA = importo(x.totale);
            x.St_Descrizione = x.DESCRIZIONE;
            // Advances tied to a journal entry are collected so their references can be read once
            // the cursor is closed.
            if (x.acconto() && x.COD_PRIMANOTA > 0)
                acconti.append({x.CODICE, x.COD_PRIMANOTA});
            // Example: an unpaid card with DAREAVERE 1, taxable 100, VAT 22 and total 122 adds 100
            // to I1, 22 to I2 and 122 to I4; if it were paid, the 122 would go to I5 instead.
            const double k = segno(x.DAREAVERE);
            s.I1 += k * x.TOTALE_IMPONIBILE;
            s.I2 += k * x.TOTALE_IVA;
            // what the customer owes is the card's total, withholding and rounding included
            (x.PAGATO ? s.I5 : s.I4) += k * x.totale;
            // COD_TIPO comes from the account, so it is the same on every row; with no rows it
            // stays empty and no captions are set.
            tipo = x.COD_TIPO;
            s.righe.push_back(std::move(x));
        }
    }
    // Each advance's description gets its reference appended; value() gives an empty string where
    // riferimentiAcconti found none.
    if (!acconti.isEmpty()) {
        const QHash<int, QString> riferimenti = riferimentiAcconti(db, acconti);
        for (RIGA_SCHEDARIO &x : s.righe)
            if (x.acconto() && x.COD_PRIMANOTA > 0)
                x.St_Descrizione += riferimenti.value(x.CODICE);
    }
    s.I3 = s.I1 + s.I2;
    // Customers ("C") and suppliers ("F") get their own captions; for a supplier the third reads
    // "Tot. dare" when I1 + I2 is zero or more, so -100 and -22 give "Totale". Any other type
    // leaves etichette as constructed.
    if (tipo == QLatin1String("C"))
        s.etichette =
            ETICHETTE_TOTALI_SCHEDARIO{QStringLiteral("da incassare :"), QStringLiteral("incassato :"), {}};
    else if (tipo == QLatin1String("F"))
        s.etichette = ETICHETTE_TOTALI_SCHEDARIO{QStringLiteral("da pagare :"), QStringLiteral("pagato :"),
                                                 s.I1 + s.I2 >= 0 ? QStringLiteral("Tot. dare")
                                                                  : QStringLiteral("Totale")};
    return s;
}

// --- Commands ------------------------------------------------------------------------------

bool ETICHETTE_DISPONIBILI()
{
    // Etichette lists the numbers of the three label variants together.
    return variante(Variante::Etichette);
}

QString FILE_ETICHETTE()
{
    // The labels file sits in the main database's folder.
    return ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Principale) + NOME_FILE_ETICHETTE;
}

bool STAMPA_ETICHETTE_DOCUMENTO(int documento)
{
    // The variants are tried in order: the labels file, ZUP_STAMPA_006 when SCUO_BARCODE is "S",
    // then ZUP_STAMPA_006STD; with none of them applying, or only EtichetteStampa without the
    // barcode setting, nothing is printed and false is returned.
    if (variante(Variante::EtichetteFile)) {
        QList<std::pair<int, double>> righe;
        // The inner join leaves out rows whose article is missing from TB_ARTICOLO; rows keep
        // their ORDINE_2 order.
        bound::Rows r(
            archivio(),
            QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA FROM TB_MOVIMENTO INNER JOIN "
                           "TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO WHERE "
                           "TB_MOVIMENTO.COD_DOCUMENTO = ? ORDER BY TB_MOVIMENTO.ORDINE_2"),
            {documento});
        while (r.next())
            righe.append({r.integer(0), r.number(1)});
        if (righe.isEmpty()) {
            NOTIFICA().information(QStringLiteral("Non sono presenti articoli caricati"));
            return false;
        }
        std::unique_ptr<UscitaEtichette> file = APRI_FILE_ETICHETTE();
        // A file that cannot be opened gives false with no labels written.
        if (!file)
            return false;
        QueryTempo q;
        // A quantity of 0 or less writes no label for that article.
        for (const auto &[articolo, qta] : righe)
            // one label per started unit: 2.5 gives three
            for (double n = 0; n < qta; n += 1)
                STAMPA_ETICHETTA_ARTICOLO(*q, *file, articolo);
        return file->Chiudi();
    }
    if (variante(Variante::EtichetteStampa) && IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S"))
        return ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_006.exe"), {QString::number(documento)});
    if (variante(Variante::EtichetteStandard))
        return ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_006STD.exe"),
                                         {QString::number(documento)});
    return false;
}

namespace
{
const QString kEuritmo = QStringLiteral("ZUP_EURITMO.exe");
const QString kQuentol = QStringLiteral("ZUP_ESPORTA_QUENTOL.exe");
const QString kBollettino = QStringLiteral("ZUP_STAMPA_BOLLETTINO.exe");
} // namespace

bool ESPORTAZIONE_DISPONIBILE()
{
    // Export is offered when either program name resolves to a non-empty result through
    // PROGRAMMA_FRATELLO.
    return !PROGRAMMA_FRATELLO(kEuritmo).isEmpty() || !PROGRAMMA_FRATELLO(kQuentol).isEmpty();
}

bool ESEGUI_ESPORTAZIONE(int anagrafica, int documento)
{
    // The account's program name is compared without case against the two known programs; an empty
    // or other name runs nothing and gives false.
    const QString nome =
        bound::scalar(archivio(),
                      QStringLiteral("SELECT NOME_PROGRAMMA_ESPORTA FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                      {anagrafica})
            .toString()
            .toUpper();
    for (const QString &programma : {kQuentol, kEuritmo})
        if (nome == programma.toUpper())
            return ESEGUI_PROGRAMMA_FRATELLO(programma, {QString::number(documento)});
    return false;
}

bool BOLLETTINO_DISPONIBILE()
{
    return !PROGRAMMA_FRATELLO(kBollettino).isEmpty();
}

bool STAMPA_BOLLETTINO(int documento)
{
    return ESEGUI_PROGRAMMA_FRATELLO(kBollettino, {QString::number(documento)});
}

bool ASSEGNA_ARRIVI_SU_CAMBIO_RIGA(const QString &tipoAnagrafica)
{
    return variante(Variante::ArriviOrdini) && tipoAnagrafica == QLatin1String("F");
}

QList<RIGA_PROVENIENZA> PROVENIENZA_DOCUMENTO(int documento)
{
    QList<RIGA_PROVENIENZA> elenco;
    db::Database &db = archivio();
    // One RIGA_PROVENIENZA per delivery note invoiced by the document, in TB_DIFFERITI order.
    bound::Rows d(
        db,
        QStringLiteral("SELECT COD_DOCFATTURA, COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? "
                       "ORDER BY ORDINE, COD_DOCDDT"),
        {documento});
    // The document (of the current or the archive tables) with its type: "type n° number del date".
    const auto titolo = [&](const QString &prefisso, int codice, int &tipo, int &destinazione) -> QString {
        // A missing table or document gives an empty title and leaves tipo and destinazione as
        // they were. The prefix also leads the returned text, so an archived document's title
        // starts with "ARCH_".
        if (!db.hasTable(prefisso + QStringLiteral("TB_DOCUMENTI")))
            return {};
        bound::Rows t(db,
                      QStringLiteral("SELECT TB_TIPIDOC.DESCRIZONE, D.MOVIM_NUM, D.MOVIM_DATA, D.COD_TIPO, "
                                     "D.COD_DESTMERCE FROM %1TB_DOCUMENTI D LEFT JOIN TB_TIPIDOC ON "
                                     "TB_TIPIDOC.CODICE = D.COD_TIPO WHERE D.CODICE = ?")
                          .arg(prefisso),
                      {codice});
        if (!t.next())
            return {};
        tipo = t.integer(3);
        destinazione = t.integer(4);
        return prefisso + t.text(0) + QStringLiteral(" n° ") + t.text(1) + QStringLiteral(" del ") +
               data(t.date(2));
    };
    while (d.next()) {
        RIGA_PROVENIENZA p;
        p.COD_DOCFATTURA = d.integer(0);
        p.COD_DOCDDT = d.integer(1);
        bound::Rows righe(
            db,
            QStringLiteral("SELECT COD_DOCUMENTO_PROV FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY "
                           "COD_DOCUMENTO_PROV"),
            {p.COD_DOCDDT});
        // Only the first row is read, which carries the lowest origin code; a delivery note with
        // no movement rows is still listed, with empty LIV_01 and LIV_02.
        if (righe.next()) {
            int tipo = 0, destinazione = 0;
            p.LIV_01 = titolo(QString(), p.COD_DOCDDT, tipo, destinazione);
            // A goods destination adds its name, second name, town and province as " : name : name
            // 2, town (PR)", each part only when not empty.
            if (destinazione != 0) {
                bound::Rows a(
                    db,
                    QStringLiteral("SELECT RAGSOC, RAGSOC2, FISC_LOCALITA, FISC_PROV FROM TB_ANAGRAFICA "
                                   "WHERE CODICE = ?"),
                    {destinazione});
                if (a.next()) {
                    p.LIV_01 += QStringLiteral(" : ") + a.text(0);
                    if (!a.text(1).isEmpty())
                        p.LIV_01 += QStringLiteral(" : ") + a.text(1);
                    if (!a.text(2).isEmpty())
                        p.LIV_01 += QStringLiteral(", ") + a.text(2);
                    if (!a.text(3).isEmpty())
                        p.LIV_01 += QStringLiteral(" (") + a.text(3) + QLatin1Char(')');
                }
            }
            const int origine = righe.integer(0);
            if (origine > 0) {
                int t = 0, dest = 0;
                p.LIV_02 = titolo(QString(), origine, t, dest);
                // An origin not found in the current tables is looked for in the ARCH_ tables only
                // when the delivery note's type is 31.
                if (p.LIV_02.isEmpty() && tipo == 31)
                    p.LIV_02 = titolo(QStringLiteral("ARCH_"), origine, t, dest);
            }
        }
        elenco << p;
    }
    return elenco;
}

// --- Print ---------------------------------------------------------------------------------

namespace
{

// A payment's description and its number of instalments (rows in TB_PAGAGIORNI), which decides
// which due date is the "Saldo".
struct Pagamento {
    QString descrizione;
    int rate = 0;
};

// The account's address, town, mobile, telephone and e-mail on one line.
QString datiCliente(const SCH_ANAGRAFICA &a)
{
    // Example: address "Via A 1", town "B" and telephone "123" give "Via A 1 - B Tel. : 123"; a
    // contact gets no leading space while the line is still empty.
    QString t = a.FISC_INDIRIZZO_RIGA;
    if (!a.FISC_LOCALITA_RIGA.isEmpty())
        t += QStringLiteral(" - ") + a.FISC_LOCALITA_RIGA;
    const std::pair<const char *, const QString *> contatti[] = {
        {"Cel. : ", &a.CELLULARE}, {"Tel. : ", &a.TEL}, {"mail : ", &a.E_MAIL}};
    for (const auto &[didascalia, valore] : contatti)
        if (!valore->isEmpty())
            t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(didascalia) + *valore;
    return t;
}

// Text numbers compare as Format(x, '0000') sorts them: by value when numeric.
QString chiaveNumero(const QString &numero)
{
    bool ok = false;
    const long long n = numero.trimmed().toLongLong(&ok);
    // Non-negative numbers are padded to four digits: "7" and "10" become "0007" and "0010", so 7
    // sorts first although as text "10" < "7". Negative or non-numeric text is returned untouched.
    return ok && n >= 0 ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : numero;
}

} // namespace

QString TESTO_ARRIVO_DOCUMENTO(int documento)
{
    // Without the arrival-file service, when it finds no file, or when the document has no
    // 'Acquisizione Fattura' agenda entry, the text is empty.
    const auto cercaFileArrivo = SERVIZI().cercaFileArrivo;
    if (!cercaFileArrivo)
        return {};
    QString nomeFile;
    RECORD_DATA_GMA giorno;
    if (!cercaFileArrivo(documento, nomeFile, giorno))
        return {};
    db::Database &db = archivio();
    bound::Rows a(
        db,
        QStringLiteral("SELECT CODICE, DATA_START FROM TB_AGENDA WHERE COD_DOCUMENTO = ? AND OGGETTO LIKE "
                       "'Acquisizione Fattura%' ORDER BY CODICE"),
        {documento});
    if (!a.next())
        return {};
    const int agenda = a.integer(0);
    // The raw value is kept to match the stored DATA_START exactly in the update below.
    const QVariant letta = a.value(1);
    QDate inizio = a.date(1);
    // With GIORNO 0 the file date stays invalid and the entry is left as it is.
    const QDate dataFile = giorno.GIORNO != 0 ? QDate(giorno.ANNO, giorno.MESE, giorno.GIORNO) : QDate();
    // Only day and month are compared; an invalid start date has day 0, so it always differs from
    // a valid file date. When they differ, an asterisk marks the file name and the entry's start
    // is moved to the file date.
    if (dataFile.isValid() && (dataFile.day() != inizio.day() || dataFile.month() != inizio.month())) {
        nomeFile = QLatin1Char('*') + nomeFile;
        // only where the entry still holds the day read
        db::retryOnDeadlock(db, [&] {
            db::Transaction t(db);
            // A NULL start needs IS NULL, as = NULL matches no row; if another process changed the
            // entry meanwhile, nothing is updated.
            if (letta.isNull())
                bound::exec(
                    db,
                    QStringLiteral("UPDATE TB_AGENDA SET DATA_START = ? WHERE CODICE = ? AND DATA_START "
                                   "IS NULL"),
                    {bound::day(dataFile), agenda});
            else
                bound::exec(
                    db,
                    QStringLiteral("UPDATE TB_AGENDA SET DATA_START = ? WHERE CODICE = ? AND DATA_START = ?"),
                    {bound::day(dataFile), agenda, letta});
            t.commit();
        });
        // Re-read so the text shows the stored start, whether this update or another one wrote it.
        inizio =
            bound::scalar(db, QStringLiteral("SELECT DATA_START FROM TB_AGENDA WHERE CODICE = ?"), {agenda})
                .toDateTime()
                .date();
    }
    // An invalid start prints as an empty date.
    return QStringLiteral("ARRIVATA IL ") + data(inizio) + QStringLiteral(" (") + nomeFile + QLatin1Char(')');
}

STAMPA_SCHEDARIO RIGHE_STAMPA_SCHEDARIO(const CONDIZIONE_SCHEDARIO &condizione)
{
    STAMPA_SCHEDARIO st;
    // Each flag is on unless its variant applies.
    st.dettaglio = !variante(Variante::SenzaDettaglio);
    st.daRiscuotere = !variante(Variante::SenzaDaRiscuotere);
    st.classifica = !variante(Variante::SenzaClassifica);
    db::Database &db = archivio();
    QString dove;
    QVariantList valori;
    // An empty condition leaves out the WHERE clause: cards of every account and company are read.
    if (!condizione.vuota()) {
        dove =
            QStringLiteral(" WHERE S.ANAGRAFICA = ? AND S.DATA_MOVIMENTO >= ? AND S.DATA_MOVIMENTO < ? AND "
                           "S.COD_DITTA = ?");
        valori = {condizione.anagrafica, bound::day(condizione.dal), bound::day(condizione.al.addDays(1)),
                  condizione.ditta};
    }
    // The left join gives one row per due date, repeating the card's columns; a card without due
    // dates gives one row with NULL due-date columns.
    bound::Rows r(
        db,
        QStringLiteral("SELECT S.CODICE, A.COD_SUBCATCLI, A.COD_TIPO, S.DATA_MOVIMENTO, S.NUM_MOVIMENTO, "
                       "S.DESCRIZIONE, S.DAREAVERE, S.PAGATO, S.COD_TIPO, S.COD_PAGAMENTO, "
                       "S.COD_PRIMANOTA, S.COD_CENTROCOSTO, SC.IMPORTO, SC.DM_SCADENZA, SC.ORDINE, "
                       "SC.STATO, SC.COD_PRIMANOTA, ") +
            kColonneTotale +
            QStringLiteral(" FROM (TB_ANAGRAFICA A INNER JOIN TB_SCHEDARIO S ON A.CODICE = S.ANAGRAFICA) "
                           "LEFT JOIN TB_SCADENZIARIO SC ON S.CODICE = SC.COD_DOCUMENTO") +
            dove + QStringLiteral(" ORDER BY S.DATA_MOVIMENTO, S.CODICE, SC.DM_SCADENZA"),
        valori);
    // Lookups are cached per code for the whole run, since the same account, payment, category or
    // registration recurs across rows.
    QHash<int, SCH_ANAGRAFICA> anagrafiche;
    QHash<int, Pagamento> pagamenti;
    QHash<int, QString> sottocategorie;
    QHash<QString, QString> centri;
    QHash<int, QString> registrazioni;
    QHash<int, QString> arrivi;
    const auto descriviRegistrazione = [&](int codice) {
        // Codes of 0 or less have no registration; empty descriptions are cached like any other.
        if (codice <= 0)
            return QString();
        auto it = registrazioni.constFind(codice);
        if (it != registrazioni.constEnd())
            return *it;
        QString testo;
        DESCRIVI_PAGAMENTO_REGISTRAZIONE(codice, testo);
        registrazioni.insert(codice, testo);
        return testo;
    };
    const bool centriCosto = IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S");
    while (r.next()) {
        RIGA_STAMPA_SCHEDARIO x;
        x.CODICE = r.integer(0);
        const int sottocategoria = r.integer(1);
        x.COD_TIPO_ANAGRAFICA = r.text(2);
        x.DATA_MOVIMENTO = r.date(3);
        x.NUM_MOVIMENTO = r.text(4);
        x.DESCRIZIONE = r.text(5);
        x.DAREAVERE = r.isNull(6) ? -1 : r.integer(6);
        x.PAGATO = r.integer(7) != 0;
        x.COD_TIPO = r.integer(8);
        const int codicePagamento = r.integer(9);
        const int primaNotaScheda = r.integer(10);
        const QString centro = r.text(11).trimmed();
        const SCH_SCHEDARIO scheda = schedaPerTotale(r, 17);
        x.COD_DOCUMENTO = scheda.COD_DOCUMENTO;
        x.COD_ANAGRAFICA = scheda.ANAGRAFICA;
        x.TOTALE_IMPONIBILE = scheda.TOTALE_IMPONIBILE;
        x.TOTALE_IVA = scheda.TOTALE_IVA;

        if (!anagrafiche.contains(x.COD_ANAGRAFICA)) {
            SCH_ANAGRAFICA a;
            CARICA_ANAGRAFICA_DA_DATABASE(x.COD_ANAGRAFICA, false, a);
            anagrafiche.insert(x.COD_ANAGRAFICA, a);
        }
        const SCH_ANAGRAFICA &a = anagrafiche[x.COD_ANAGRAFICA];
        // TOT_AVERE and TOT_DARE hold taxable plus VAT and only decide whether the amount text is
        // shown; VALORE_AVERE and VALORE_DARE hold the priced total used in the summary. DAREAVERE
        // 2 fills neither and is marked with an asterisk.
        const double totale = x.TOTALE_IMPONIBILE + x.TOTALE_IVA;
        x.TOT_AVERE = x.DAREAVERE == 1 ? totale : 0;
        x.TOT_DARE = x.DAREAVERE == 3 ? totale : 0;
        const double t = CALCOLA_TOTALE_SCHEDARIO(scheda, a.FLAG_ARROTONDAMENTO);
        x.VALORE_AVERE = x.DAREAVERE == 1 ? t : 0;
        x.VALORE_DARE = x.DAREAVERE == 3 ? t : 0;
        if (x.TOT_AVERE != 0)
            x.STAVERE = importo(x.VALORE_AVERE);
        if (x.TOT_DARE != 0)
            x.STDARE = importo(x.VALORE_DARE);
        x.asterisco = x.DAREAVERE == 2;
        x.DPAgato = x.PAGATO ? QStringLiteral("Pagato") : QString();
        x.pagamentoScheda = descriviRegistrazione(primaNotaScheda);
        x.TOTALE_DETTAGLIO = QStringLiteral("Imponibile : ") + importo(x.TOTALE_IMPONIBILE) +
                             QStringLiteral(" IVA : ") + importo(x.TOTALE_IVA);

        // Category: the cost centre, then the subcategory, in square brackets.
        QString classifica;
        if (sottocategoria > 0) {
            if (!sottocategorie.contains(sottocategoria))
                sottocategorie.insert(
                    sottocategoria,
                    bound::scalar(
                        db, QStringLiteral("SELECT DESCR_SUBCATCLI FROM TB_SUBCATEGCLI WHERE CODICE = ?"),
                        {sottocategoria})
                        .toString());
            classifica = sottocategorie.value(sottocategoria);
        }
        // The cost centre counts only with CENTRICOSTO "S" and an existing TB_CENTRICOSTO; centre
        // "C1" with subcategory "S1" gives "[C1 : S1]".
        if (centriCosto && !centro.isEmpty() && db.hasTable(QStringLiteral("TB_CENTRICOSTO"))) {
            if (!centri.contains(centro))
                centri.insert(centro,
                              bound::scalar(db,
                                            QStringLiteral("SELECT CENTRO_COSTO FROM TB_CENTRICOSTO WHERE "
                                                           "CODICE = ?"),
                                            {centro})
                                  .toString());
            const QString c = centri.value(centro);
            if (!c.isEmpty())
                classifica = classifica.isEmpty() ? c : c + QStringLiteral(" : ") + classifica;
        }
        if (!classifica.isEmpty())
            x.StClassifica = QLatin1Char('[') + classifica + QLatin1Char(']');

        Pagamento pagamento;
        if (codicePagamento != 0) {
            if (!pagamenti.contains(codicePagamento)) {
                Pagamento p;
                p.descrizione =
                    bound::scalar(db, QStringLiteral("SELECT PAGA_DESCR FROM TB_PAGAMENTI WHERE CODICE = ?"),
                                  {codicePagamento})
                        .toString();
                p.rate = bound::scalar(
                             db, QStringLiteral("SELECT COUNT(*) FROM TB_PAGAGIORNI WHERE COD_PAGAMENTO = ?"),
                             {codicePagamento})
                             .toInt();
                pagamenti.insert(codicePagamento, p);
            }
            pagamento = pagamenti.value(codicePagamento);
            // The caption is cut to 67 characters, prefix included.
            x.TipoPagamento = (QStringLiteral("Tipo pagamento : ") + pagamento.descrizione).left(67);
        }

        x.St_RAGSOC = a.NOMINATIVO.trimmed();
        // The second name is appended even when empty.
        if (variante(Variante::RagioneSociale2))
            x.St_RAGSOC += QStringLiteral("; ") + a.MRAGSOC2;
        x.SCHDATICLIENTE = datiCliente(a);

        // The memo opens with "Totali IVA " and lists each rate that has a description as "rate :
        // taxable - tax", with the fixed "#,##0.00" mask.
        if (variante(Variante::MemoIva)) {
            INSIEME_IVA iva;
            RECORD_CALCOLO_RIGA riga;
            CALCOLA_RIEPILOGO_IVA_DOCUMENTO(x.COD_DOCUMENTO, x.COD_TIPO, iva, 0, riga);
            QStringList righe{QStringLiteral("Totali IVA ")};
            for (const RIEPILOGO_IVA &v : iva)
                if (!v.IVA.DESCRIZIONE.isEmpty())
                    righe << v.IVA.DESCRIZIONE + QStringLiteral(" : ") +
                                 formattaConMaschera(QStringLiteral("#,##0.00"), v.IMPONIBILE) +
                                 QStringLiteral(" - ") +
                                 formattaConMaschera(QStringLiteral("#,##0.00"), v.IMPOSTA);
            x.memoIva = righe.join(QLatin1Char('\n'));
        }
        // Arrival texts are fetched for supplier cards only, once per document.
        if (variante(Variante::TestoArrivo) && x.COD_TIPO_ANAGRAFICA == QLatin1String("F")) {
            if (!arrivi.contains(x.COD_DOCUMENTO))
                arrivi.insert(x.COD_DOCUMENTO, TESTO_ARRIVO_DOCUMENTO(x.COD_DOCUMENTO));
            x.arrivo = arrivi.value(x.COD_DOCUMENTO);
        }

        // The due date.
        x.conScadenza = !r.isNull(13);
        if (x.conScadenza) {
            x.DM_SCADENZA = r.date(13);
            const int ordine = r.integer(14);
            const double importoScadenza = r.number(12);
            // The instalment whose order equals the payment's count is the "Saldo": with three
            // instalments, orders 1 and 2 read "Acconto n° 1" and "Acconto n° 2", and order 3
            // reads "Saldo". With no payment code the count is 0.
            x.StScadenza =
                (ordine == pagamento.rate ? QStringLiteral("Saldo ")
                                          : QStringLiteral("Acconto n° ") + QString::number(ordine)) +
                QStringLiteral(" del ") + data(x.DM_SCADENZA) + QStringLiteral("  : ");
            if (importoScadenza != 0)
                x.StScadImporto = importo(importoScadenza);
            // A settled due date reads RISCOSSO on an avere card and PAGATO otherwise; an open one
            // is printed bold.
            if (r.integer(15) != 0)
                x.StPagatoScad = x.TOT_AVERE != 0 ? QStringLiteral("RISCOSSO") : QStringLiteral("PAGATO");
            else
                x.scadenzaInGrassetto = true;
            x.pagamentoScadenza = descriviRegistrazione(r.integer(16));
        }
        x.StPagatoScad = x.StPagatoScad.trimmed();
        st.righe << x;
    }
    // Stable, so a card's due dates keep the date order of the query. Dates are compared as days,
    // then numbers through chiaveNumero, then card codes.
    std::stable_sort(st.righe.begin(), st.righe.end(), [](const auto &a, const auto &b) {
        if (a.DATA_MOVIMENTO != b.DATA_MOVIMENTO)
            return a.DATA_MOVIMENTO < b.DATA_MOVIMENTO;
        const QString na = chiaveNumero(a.NUM_MOVIMENTO), nb = chiaveNumero(b.NUM_MOVIMENTO);
        if (na != nb)
            return na < nb;
        return a.CODICE < b.CODICE;
    });

    // Summary: each card once.
    int precedente = 0;
    // After the sort a card's rows are adjacent, since they share date, number and code; prima
    // keeps a first card of code 0 from being skipped.
    bool prima = true;
    for (const RIGA_STAMPA_SCHEDARIO &x : std::as_const(st.righe)) {
        if (!prima && x.CODICE == precedente)
            continue;
        prima = false;
        precedente = x.CODICE;
        TOTALI_STAMPA_SCHEDARIO &t = st.totali;
        t.avere += x.VALORE_AVERE;
        t.dare += x.VALORE_DARE;
        // Only positive values split into taxable and VAT.
        if (x.VALORE_AVERE > 0) {
            t.avereImponibile += x.TOTALE_IMPONIBILE;
            t.avereIva += x.TOTALE_IVA;
        }
        if (x.VALORE_DARE > 0) {
            t.dareImponibile += x.TOTALE_IMPONIBILE;
            t.dareIva += x.TOTALE_IVA;
        }
        // Open cards: avere adds and dare subtracts, so an unpaid avere of 122 and an unpaid dare
        // of 50 leave 72 to collect.
        if (!x.PAGATO) {
            if (x.VALORE_AVERE > 0)
                t.daRiscuotere += x.VALORE_AVERE;
            if (x.VALORE_DARE > 0)
                t.daRiscuotere -= x.VALORE_DARE;
        }
    }
    if (variante(Variante::BancheDitta)) {
        const QHash<QString, QString> ditta = LEGGI_DATI_DITTA(IMPOSTAZIONI.CODICEDITTA);
        // Banks are filled only when BANCA01 is set; BANCA02 is then taken as it is, even when
        // empty.
        if (!ditta.value(QStringLiteral("BANCA01")).trimmed().isEmpty()) {
            st.banca01 = ditta.value(QStringLiteral("BANCA01")).trimmed();
            st.banca02 = ditta.value(QStringLiteral("BANCA02")).trimmed();
        }
    }
    return st;
}

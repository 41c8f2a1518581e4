/*
 * Runs the barcode receipt and supplies the receipt helpers used by both loading screens.
 * scansione maps an EAN to its titles and picks the newest open supplier-order line. In one
 * per-title work unit it marks ordered reservations (FLAG_01) in precedence order and grows three
 * in-memory lists: served reservations, totals per title and totals per order. salvaCarico turns
 * those totals into one receipt per order, each in its own row-locked transaction, drops each
 * stored order from memory and then reassigns arrived copies title by title. annulla clears the
 * FLAG_01 marks in both tables.
 */
#include "reservations/goods_receipt.h"

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "documents/model.h"
#include "reservations/engine.h"
#include "reservations/title_work.h"

#include <algorithm>

using bound::Rows;

namespace
{

QString testoData(const QDate &d)
{
    // An invalid or null date gives an empty string, so the order text then ends in " del ".
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString testoLibro(const QString &isbn, const QString &descrizione)
{
    // The ISBN is bracketed and the description follows with no separator.
    return QLatin1Char('[') + isbn + QLatin1Char(']') + descrizione;
}

} // namespace

int INSERISCI_RICEVUTA_FORNITORE(db::Database &db, int fornitore, const QDate &data, int ordine,
                                 const QString &causale)
{
    documenti::TestataDocumento t;
    t.COD_TIPO = documenti::tipo::DDT;
    t.COD_ANAG = fornitore;
    t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    t.MOVIM_DATA = data;
    t.COD_DOCUMENTO_PROV = ordine;
    // With an empty causale the header keeps its default transport reason.
    if (!causale.isEmpty())
        t.CAUS_TRASP = causale;
    // The number is built from the code the insertion assigns: code 42 gives "F001" + "00000042".
    // A code longer than 8 digits is kept whole, since rightJustified only pads.
    const int codice = documenti::inserisciTestata(db, t, [](int c) {
        return QStringLiteral("F001") + QString::number(c).rightJustified(8, QLatin1Char('0'));
    });
    return codice;
}

QString DESCRIZIONE_RIGA_CARICO(const SCH_ARTICOLO &articolo)
{
    QString testo = articolo.DESCRIZIONE;
    // Example: L_VOLUME 2 gives "<title> Vol. 2 ,<LINEA>"; 99 gives " Vol. Unico"; 0 adds no
    // volume part.
    if (articolo.L_VOLUME == 99)
        testo += QStringLiteral(" Vol. Unico");
    else if (articolo.L_VOLUME != 0)
        testo += QStringLiteral(" Vol. ") + QString::number(articolo.L_VOLUME);
    return testo + QStringLiteral(" ,") + articolo.LINEA;
}

EvasioneOrdini::Esito EvasioneOrdini::scansione(const QString &ean, double copie)
{
    const QString codice = ean.trimmed();
    if (codice.isEmpty())
        return Esito::NienteDaCercare;

    // The titles of the EAN, then the newest open line of a supplier order for them: looked up by
    // title, where one statement joining the EAN would walk every open order in date order.
    QVariantList titoli;
    {
        // Several titles can share one EAN; all of them are collected and later bound as the
        // parameters of the IN list.
        Rows r(m_db, QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"), {codice});
        while (r.next())
            titoli << r.integer(0);
    }
    if (titoli.isEmpty())
        return Esito::NonInOrdine;
    // One placeholder per title; a single title uses a plain equality instead of a one-element IN
    // list.
    QStringList segni;
    for (qsizetype i = 0; i < titoli.size(); ++i)
        segni << QStringLiteral("?");
    Rows riga(
        m_db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.MOVIM_DATA, "
            "TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.COD_ANAG, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2 "
            "FROM (TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
            "TB_MOVIMENTO.COD_DOCUMENTO) INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
            "TB_DOCUMENTI.COD_ANAG WHERE ") +
            (titoli.size() == 1 ? QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO = ?")
                                : QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO IN (") +
                                      segni.join(QStringLiteral(", ")) + QLatin1Char(')')) +
            QStringLiteral(
                " AND TB_MOVIMENTO.STATO <> 11 AND TB_MOVIMENTO.TIPO = 'O' AND (TB_MOVIMENTO.FLAG_01 = 0 "
                "OR TB_MOVIMENTO.FLAG_01 IS NULL) AND TB_DOCUMENTI.COD_TIPO = 10 AND "
                "TB_ANAGRAFICA.COD_TIPO = 'F' ORDER BY TB_DOCUMENTI.MOVIM_DATA DESC, TB_DOCUMENTI.CODICE "
                "DESC"),
        titoli);
    // Newest date and code come first and only that first row is read, so one scan matches one
    // order line and one title even when the EAN has several titles.
    if (!riga.next())
        return Esito::NonInOrdine;
    const int libro = riga.integer(0);
    const int ordine = riga.integer(1);
    const int fornitore = riga.integer(4);
    const QString ordineTesto =
        QStringLiteral("Ordine n°") + riga.text(3) + QStringLiteral(" del ") + testoData(riga.date(2));
    const QString distributore = riga.text(5) + QLatin1Char(' ') + riga.text(6);

    SCH_ARTICOLO articolo;
    CARICA_ARTICOLO_DA_DATABASE(libro, false, articolo);
    const QString libroTesto = testoLibro(articolo.L_ISBN, articolo.DESCRIZIONE);

    // Work on copies of the summaries: a failed transaction leaves the run as it was.
    const auto elencoPrima = m_elenco;
    const auto titoliPrima = m_titoli;
    const auto ordiniPrima = m_ordini;
    suTitolo(m_db, libro, [&](LavoroTitolo &lavoro) {
        m_elenco = elencoPrima;
        m_titoli = titoliPrima;
        m_ordini = ordiniPrima;
        double inOrdine = 0;
        // inOrdine receives the title's copies on open supplier orders; rimasta sums the order's
        // lines, taking QTA_RIMASTA when it is positive and QTA otherwise.
        CALCOLA_QTA_ORDINATA_FORNITORE(m_db, libro, inOrdine);
        const double rimasta =
            bound::scalar(
                m_db,
                QStringLiteral("SELECT SUM(CASE WHEN QTA_RIMASTA > 0 THEN QTA_RIMASTA ELSE QTA END) "
                               "FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"),
                {ordine})
                .toDouble();

        // The title's ordered pupils not yet listed. The locking read names the title and the state
        // alone, so that it walks (and locks) the title's rows only: naming FLAG_01 too let the
        // server plan it with that column's index as well, walking every reservation.
        QVariantList v{libro};
        // filtroDitta is handed v, so any value its condition needs follows libro in the parameter
        // list.
        const QString ditta = filtroDitta(v);
        Rows alunni(
            m_db,
            QStringLiteral(
                "SELECT TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO, "
                "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_PRENOTAZIONI.QTA, TB_PRENOTAZIONI.QTA_RIT, "
                "TB_PRENOTAZIONI.FLAG_01 FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON "
                "TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.LIBRO = ? AND "
                "TB_PRENOTAZIONI.STATO = 1") +
                ditta +
                QStringLiteral(" ORDER BY TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT, "
                               "TB_PRENOTAZIONI.CLIENTE") +
                bound::forUpdate(m_db),
            v);
        double servite = 0;
        // Reservations with a NULL or non-zero mark are skipped, so scanning the same title again
        // moves on to the next pupil. servite grows by each pupil's full owed quantity: with 3
        // copies and two pupils owed 2 each, the first gets date 2, the second date 1, and the
        // loop stops at servite 4.
        while (servite < copie && alunni.next()) {
            if (alunni.isNull(7) || alunni.number(7) != 0)
                continue;
            const int cliente = alunni.integer(0);
            // Copies still owed: reserved QTA minus collected QTA_RIT.
            const double qco = alunni.number(5) - alunni.number(6);
            // A reservation is served whole, but the run records no more copies than were scanned.
            const double date = std::min(qco, copie - servite);
            RIGA_EVASIONE r;
            r.LIBRO = libro;
            r.DATA_PRENOT = alunni.date(1);
            const QString interno = alunni.text(2);
            if (!interno.isEmpty())
                r.CLIENTE_TESTO = QLatin1Char('(') + interno + QStringLiteral(") ");
            r.CLIENTE_TESTO += alunni.text(3) + QLatin1Char(' ') + alunni.text(4);
            r.LIBRO_TESTO = libroTesto;
            r.QCO = qco;
            r.QAR = copie;
            r.ORDINE = ordine;
            r.ORDINE_TESTO = ordineTesto;
            r.CLIENTE = cliente;
            r.FORNITORE = fornitore;
            r.DISTRIBUTORE = distributore;
            r.QOR = inOrdine;
            m_elenco.append(r);
            // The mark stores the whole owed quantity, not date, and resets STATO_STAMPA; the rows
            // are matched on title and customer only.
            bound::exec(
                m_db,
                QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_01 = ?, STATO_STAMPA = 0 WHERE LIBRO = ? "
                               "AND CLIENTE = ?"),
                {qco, libro, cliente});

            // totale is the title's running received total in this run.
            const double totale =
                aggiornaRiepilogoTitoli({libro, libroTesto, date, inOrdine, ordine, distributore}, date);
            // A total past the on-order quantity closes the line too (it never equals it again).
            if (inOrdine > 0 && totale >= inOrdine)
                bound::exec(m_db,
                            QStringLiteral("UPDATE TB_MOVIMENTO SET FLAG_01 = ? WHERE COD_ARTICOLO = ? AND "
                                           "COD_DOCUMENTO = ?"),
                            {totale, libro, ordine});
            // Order totals grow by the same copies; the remaining quantity is kept from the first
            // scan of that order.
            aggiornaRiepilogoOrdini({ordine, ordineTesto, distributore, date, rimasta, fornitore}, date);
            servite += qco;
        }
        lavoro.commit();
    });
    // Elaborata is returned even when no ordered pupil was left to serve.
    return Esito::Elaborata;
}

double EvasioneOrdini::aggiornaRiepilogoTitoli(const RIEPILOGO_TITOLO_EVASIONE &nuovo, double copie)
{
    // Only an entry with positive QAR is merged into, whatever order it was first matched with;
    // otherwise a new entry is appended and its QAR is returned truncated to whole copies.
    for (RIEPILOGO_TITOLO_EVASIONE &t : m_titoli)
        if (t.LIBRO == nuovo.LIBRO && t.QAR > 0) {
            t.QAR += copie;
            return t.QAR;
        }
    m_titoli.append(nuovo);
    return std::trunc(nuovo.QAR);
}

void EvasioneOrdini::aggiornaRiepilogoOrdini(const RIEPILOGO_ORDINE_EVASIONE &nuovo, double copie)
{
    for (RIEPILOGO_ORDINE_EVASIONE &o : m_ordini)
        if (o.ORDINE == nuovo.ORDINE && o.QAR > 0) {
            o.QAR += copie;
            return;
        }
    m_ordini.append(nuovo);
}

int EvasioneOrdini::salvaCarico(bool chiudiOrdini)
{
    const QDate oggi = OGGI_PRENOTAZIONI();
    int ricevute = 0;
    QVector<int> libri;
    // The arrived copies given again, title by title.
    const auto riassegna = [&] {
        for (int libro : std::as_const(libri)) {
            suTitolo(m_db, libro, [&](LavoroTitolo &lavoro) {
                QVariantList v{libro};
                const QString ditta = filtroDitta(v);
                bound::exec(
                    m_db,
                    QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE STATO = 2 AND QTA = 1 AND "
                                   "LIBRO = ?") +
                        ditta,
                    v);
                SCH_ARTICOLO a;
                CARICA_ARTICOLO_DA_DATABASE(libro, false, a);
                a.CODICE = libro;
                // QTA is read from the table so that it includes the increase the receipts just
                // committed.
                a.QTA = bound::scalar(m_db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"),
                                      {libro})
                            .toDouble();
                ASSEGNA_COPIE_ARRIVATE(m_db, a);
                lavoro.commit();
            });
        }
    };
    // One unit an order. An order stored leaves the memory at once, so that a save again after
    // a failure half-way stores only the orders still to store.
    const QVector<RIEPILOGO_ORDINE_EVASIONE> ordini = m_ordini;
    try {
        for (const RIEPILOGO_ORDINE_EVASIONE &o : ordini) {
            QVector<const RIEPILOGO_TITOLO_EVASIONE *> righe;
            // Titles with less than one whole copy get no line, but their entries are still
            // removed below with the order.
            for (const RIEPILOGO_TITOLO_EVASIONE &t : std::as_const(m_titoli))
                if (t.ORDINE == o.ORDINE && std::trunc(t.QAR) > 0)
                    righe << &t;
            // Each attempt opens a new transaction, so the receipt, its lines, the stock and the
            // closing are committed together or not at all.
            db::retryOnDeadlock(m_db, [&] {
                db::Transaction tx(m_db, db::TransactionMode::RowLocked);
                // An order whose copies were all booked on another order's title row gets no empty
                // receipt; its lines are still closed.
                if (!righe.isEmpty()) {
                    // The receipt is dated today, linked to no order (0) and given the transport
                    // reason CONSEGNA.1.
                    const int ricevuta = INSERISCI_RICEVUTA_FORNITORE(m_db, o.FORNITORE, oggi, 0,
                                                                      QStringLiteral("CONSEGNA.1"));
                    for (const RIEPILOGO_TITOLO_EVASIONE *t : righe) {
                        SCH_ARTICOLO a;
                        CARICA_ARTICOLO_DA_DATABASE(t->LIBRO, false, a);
                        const double qta = std::trunc(t->QAR);
                        documenti::RigaDocumento riga;
                        riga.PEZZO = QStringLiteral("Pz.");
                        riga.COD_DOCUMENTO = ricevuta;
                        riga.COD_ARTICOLO = t->LIBRO;
                        riga.DESCRIZIONE = DESCRIZIONE_RIGA_CARICO(a);
                        riga.PREZZO = a.PREZZO_ACQ;
                        riga.COD_MONETA = a.VALUTA.CODICE;
                        riga.CODICE_IVA = a.COD_IVA;
                        riga.IVA =
                            bound::scalar(m_db, QStringLiteral("SELECT VALORE FROM TB_IVA WHERE CODICE = ?"),
                                          {a.COD_IVA})
                                .toDouble();
                        riga.QTA = qta;
                        riga.TIPO = documenti::riga::CARICO;
                        riga.IVAINCLUSA = a.IVAINCLUSA;
                        riga.IVAINCLUSAA = a.IVAINCLUSAA;
                        documenti::inserisciRiga(m_db, riga);
                        // Stock rises by the whole copies loaded; COALESCE starts a NULL stock
                        // from 0.
                        bound::exec(m_db,
                                    QStringLiteral(
                                        "UPDATE TB_ARTICOLO SET QTA = COALESCE(QTA, 0) + ? WHERE CODICE = ?"),
                                    {qta, t->LIBRO});
                    }
                }
                // Closing also applies when the order produced no receipt lines.
                if (chiudiOrdini)
                    bound::exec(m_db,
                                QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"),
                                {o.ORDINE});
                tx.commit();
            });
            // Counting and removal happen only after the commit has returned, so a throw leaves
            // this order in memory for the next save.
            if (!righe.isEmpty())
                ++ricevute;
            for (const RIEPILOGO_TITOLO_EVASIONE *t : righe)
                if (!libri.contains(t->LIBRO))
                    libri << t->LIBRO;
            m_titoli.removeIf([&](const RIEPILOGO_TITOLO_EVASIONE &t) { return t.ORDINE == o.ORDINE; });
            m_ordini.removeIf([&](const RIEPILOGO_ORDINE_EVASIONE &r) { return r.ORDINE == o.ORDINE; });
        }
    } catch (...) {
        // The copies of the orders stored are given to the pupils all the same; the failure
        // stands.
        try {
            // Only the titles of committed orders are reassigned; a database error here is
            // swallowed so that the original exception is the one rethrown.
            riassegna();
        } catch (const db::DbError &) {
        }
        throw;
    }
    riassegna();
    return ricevute;
}

void EvasioneOrdini::annulla(db::Database &db)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        // Every row of both tables is cleared, not only those marked in one run, in one
        // transaction.
        bound::exec(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_01 = 0"));
        bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTO SET FLAG_01 = 0"));
        tx.commit();
    });
}

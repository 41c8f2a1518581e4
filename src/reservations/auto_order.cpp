/*
 * Builds automatic supplier orders from reservations still waiting (state 0), and keeps the
 * publisher-to-supplier associations in SCUO_ASSOCIA that those orders depend on. Before a
 * generation, orphan reservations are deleted and, when VERIFICA_PRIMA_DEGLI_ORDINI holds,
 * BACCHETTA_MAGICA runs. GENERA_ORDINI_AUTOMATICI then works through the chosen titles in phases:
 * pause flags and duplicates by slices, the need per title, then the stock recomputed in blocks of
 * 50. A row is listed wherever the need exceeds the free copies. SALVA_ORDINI_AUTOMATICI groups
 * those rows by supplier into one numbered order each and moves the covered reservations to the
 * ordered state. It marks the rows SCRITTA, so a later call skips them.
 */
#include "reservations/auto_order.h"

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_lookups.h"
#include "documents/model.h"
#include "platform/db/blocks.h"
#include "reservations/engine.h"
#include "reservations/records.h"
#include "reservations/title_work.h"

#include <optional>

using bound::Rows;

namespace
{

// Titles a statement of the repairs and of the need.
constexpr int kTitoliPerPasso = 500;

} // namespace

SCH_FORNITORE CERCA_FORNITORE_MARCA(db::Database &db, int marca)
{
    // Values are appended in the same order as the placeholders: the publisher first, then the
    // company only when its clause is added.
    QVariantList v{marca};
    QString sql = QStringLiteral(
        "SELECT SCUO_ASSOCIA.COD_FORNITORE, TB_ANAGRAFICA.RAGSOC FROM TB_ANAGRAFICA INNER JOIN SCUO_ASSOCIA "
        "ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE WHERE SCUO_ASSOCIA.COD_MARCA = ?");
    // When ORDINI_DITTA is not "S", an association from any company can match. The ORDER BY then
    // picks the lowest company, and within it the lowest supplier code.
    if (IMPOSTAZIONI.ORDINI_DITTA == QLatin1String("S")) {
        sql += QStringLiteral(" AND SCUO_ASSOCIA.COD_DITTA = ?");
        v << IMPOSTAZIONI.CODICEDITTA;
    }
    // The first association as stored, the same on every backend.
    sql += QStringLiteral(" ORDER BY SCUO_ASSOCIA.COD_DITTA, SCUO_ASSOCIA.COD_FORNITORE");
    // Stays at code 0 with an empty name when there is no association. GENERA_ORDINI_AUTOMATICI
    // turns that into MARCA_NON_ASSOCIATA, and SALVA_ORDINI_AUTOMATICI skips such rows.
    SCH_FORNITORE f;
    Rows r(db, sql, v);
    // Only the first row of the ordered result is used.
    if (r.next()) {
        f.CODICE = r.integer(0);
        f.RAGSOC = r.text(1);
    }
    return f;
}

QString TITOLO_ORDINE_AUTOMATICO(const SCH_ARTICOLO &a)
{
    // Example: description "Atlante", author "Autore", volume 2 and subject "Medie" give "Atlante,
    // Autore vol. 2 - Medie". An empty author, a volume of 0 or a subject code of 0 each drop
    // their part.
    QString t = a.DESCRIZIONE;
    if (!a.LINEA.isEmpty())
        t += QStringLiteral(", ") + a.LINEA;
    if (a.L_VOLUME > 0)
        t += QStringLiteral(" vol. ") + QString::number(a.L_VOLUME);
    if (a.SUBCATEGORIA.CODICE > 0)
        t += QStringLiteral(" - ") + a.SUBCATEGORIA.DESCRSUBCAT;
    return t;
}

void ELIMINA_PRENOTAZIONI_ORFANE(db::Database &db)
{
    // The pupils gone found by a read (a delete over every reservation held them all locked, for
    // seconds on a season's archive), then their rows deleted by pupil; usually there are none.
    QVariantList alunni;
    // Set when some reservation has a NULL CLIENTE. Such rows cannot be matched through a list of
    // pupil codes, so they get their own IS NULL delete.
    bool senzaAlunno = false;
    {
        Rows r(db, QStringLiteral("SELECT DISTINCT TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI LEFT JOIN "
                                  "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE "
                                  "TB_ANAGRAFICA.CODICE IS NULL"));
        while (r.next()) {
            if (r.isNull(0))
                senzaAlunno = true;
            else
                alunni << r.integer(0);
        }
    }
    // Nothing is orphaned, so no transaction is opened.
    if (alunni.isEmpty() && !senzaAlunno)
        return;
    // On a deadlock the whole delete is retried as one transaction, reusing the pupil list read
    // above.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        if (senzaAlunno)
            bound::exec(db, QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE IS NULL"));
        // Still without their pupil when deleted.
        PER_RIGHE(db,
                  QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE (%1) AND NOT EXISTS (SELECT 1 FROM "
                                 "TB_ANAGRAFICA WHERE TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE)"),
                  {QStringLiteral("CLIENTE")}, alunni);
        tx.commit();
    });
}

bool VERIFICA_PRIMA_DEGLI_ORDINI()
{
    // True unless MULTIDITTA is "S". With several companies, the check is therefore never run
    // before a generation.
    return IMPOSTAZIONI.MULTIDITTA != QLatin1String("S");
}

void PREPARA_GENERAZIONE_ORDINI(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &osservatore)
{
    // The orphans are deleted even when the check is skipped.
    ELIMINA_PRENOTAZIONI_ORFANE(db);
    if (VERIFICA_PRIMA_DEGLI_ORDINI())
        BACCHETTA_MAGICA(db, fornitore, osservatore);
}

QString TESTO_FASE_ORDINI(FaseOrdini fase)
{
    switch (fase) {
    case FaseOrdini::Pause:
        return QStringLiteral("Aggiornamento pause degli alunni");
    case FaseOrdini::Doppie:
        return QStringLiteral("Eliminazione prenotazioni doppie");
    case FaseOrdini::Fabbisogno:
        return QStringLiteral("Lettura prenotazioni da ordinare");
    case FaseOrdini::Titoli:
        return QStringLiteral("Giacenze e quantità da ordinare per titolo");
    }
    // Reached only for a value outside the four enumerators, and gives an empty text.
    return QString();
}

QVector<RIGA_ORDINE_AUTOMATICO> GENERA_ORDINI_AUTOMATICI(db::Database &db, int fornitore, bool soloAttive,
                                                         const AVANZAMENTO_PRENOTAZIONI &avanzamento,
                                                         const std::function<void(FaseOrdini)> &fase)
{
    // The titles worked on: one supplier's order reads that supplier's titles alone, and repairs
    // no other; all suppliers' every reserved title. Each step runs a few hundred titles a
    // statement, its progress told after each.
    const QList<int> libri = fornitore > 0 ? TITOLI_FORNITORE(db, fornitore) : TITOLI_PRENOTATI(db);
    // Reports the phase once, then runs the step on slices of kTitoliPerPasso titles and reports
    // progress after each slice. With 1201 titles, blocchi = (1201 + 499) / 500 = 3, and the
    // slices hold 500, 500 and 201 titles. With no titles the phase is still reported, but no step
    // runs.
    const auto perBlocchi = [&](FaseOrdini f, const std::function<void(const QList<int> &)> &passo) {
        if (fase)
            fase(f);
        const int blocchi = int((libri.size() + kTitoliPerPasso - 1) / kTitoliPerPasso);
        for (int n = 0; n < blocchi; ++n) {
            passo(libri.mid(qsizetype(n) * kTitoliPerPasso, kTitoliPerPasso));
            if (avanzamento)
                avanzamento(n + 1, blocchi, QString());
        }
    };
    // Pause flags are copied and duplicates removed before the need is read, because the need
    // query filters on FLAG_PAUSA_ORDINI and sums every waiting row.
    perBlocchi(FaseOrdini::Pause, [&](const QList<int> &blocco) { AGGIORNA_PAUSA_PRENOTAZIONI(db, blocco); });
    perBlocchi(FaseOrdini::Doppie,
               [&](const QList<int> &blocco) { ELIMINA_PRENOTAZIONI_DOPPIE(db, blocco); });

    // One title's need: its publisher, the stock stored in TB_ARTICOLO.QTA, and the copies still
    // wanted by its waiting reservations, each reduced by QTA_RIT.
    struct Bisogno {
        int libro;
        int marca;
        double presente;
        double bisogno;
    };
    QVector<Bisogno> bisogni;
    perBlocchi(FaseOrdini::Fabbisogno, [&](const QList<int> &blocco) {
        QVariantList v;
        // The query groups by title alone, so MIN simply yields the title's one publisher and
        // stored stock. The sum covers only reservations in state 0.
        QString sql = QStringLiteral(
            "SELECT TB_PRENOTAZIONI.LIBRO, MIN(TB_ARTICOLO.MARCA), MIN(TB_ARTICOLO.QTA), "
            "SUM(TB_PRENOTAZIONI.QTA - COALESCE(TB_PRENOTAZIONI.QTA_RIT, 0)) FROM TB_ARTICOLO INNER JOIN "
            "TB_PRENOTAZIONI ON TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO WHERE TB_PRENOTAZIONI.STATO = 0");
        // Parameters follow the placeholders in order: supplier and company inside the EXISTS,
        // then the block's titles, then whatever filtroDitta appends together with its clause.
        if (fornitore > 0) {
            // A publisher associated in several companies counts its reservations once.
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM SCUO_ASSOCIA WHERE SCUO_ASSOCIA.COD_MARCA = "
                                  "TB_ARTICOLO.MARCA AND SCUO_ASSOCIA.COD_FORNITORE = ?");
            v << fornitore;
            if (IMPOSTAZIONI.ORDINI_DITTA == QLatin1String("S")) {
                sql += QStringLiteral(" AND SCUO_ASSOCIA.COD_DITTA = ?");
                v << IMPOSTAZIONI.CODICEDITTA;
            }
            sql += QLatin1Char(')');
        }
        // The block's reservations found by title, not every waiting one tried.
        QStringList segni;
        // A slice of 500 titles puts 500 placeholders in the IN list.
        for (int libro : blocco) {
            segni << QStringLiteral("?");
            v << libro;
        }
        sql += QStringLiteral(" AND TB_PRENOTAZIONI.LIBRO IN (") + segni.join(QStringLiteral(", ")) +
               QLatin1Char(')');
        // A NULL flag counts as not paused.
        if (soloAttive)
            sql += QStringLiteral(" AND (TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI = 0 OR "
                                  "TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI IS NULL)");
        sql += filtroDitta(v);
        sql += QStringLiteral(" GROUP BY TB_PRENOTAZIONI.LIBRO ORDER BY TB_PRENOTAZIONI.LIBRO");
        Rows r(db, sql, v);
        // Rows arrive in title order within each slice, and bisogni keeps the slices in the order
        // of libri.
        while (r.next())
            bisogni.push_back({r.integer(0), r.integer(1), r.number(2), r.number(3)});
    });
    if (fase)
        fase(FaseOrdini::Titoli);

    QVector<RIGA_ORDINE_AUTOMATICO> righe;
    // Supplier per publisher, filled the first time it is needed. It is kept across blocks and
    // retries, so CERCA_FORNITORE_MARCA runs once per publisher.
    QHash<int, SCH_FORNITORE> fornitori;
    // Publisher and subject of the titles, read once each.
    QHash<int, RECORD_MARCA> marche;
    QHash<int, RECORD_SUBCATEGORIA> materie;
    // From here on, progress counts only the titles that have waiting need, not the titles of the
    // earlier phases.
    const int totale = int(bisogni.size());
    if (avanzamento)
        avanzamento(0, totale, QString());
    // A block of titles in one transaction, whose held copies, rows shown and stock are read and
    // stored with a few statements for the whole block; a title's row is set anew when its block
    // runs again.
    QVector<std::optional<RIGA_ORDINE_AUTOMATICO>> perTitolo(totale);
    // Blocks of 50 titles, each in a row-locked transaction. The second callback reports progress
    // using the block's end, e.g. 50, 100 and so on up to totale.
    db::inBlockRanges(
        db, totale, 50, db::TransactionMode::RowLocked,
        [&](int inizio, int fine) {
            QVariantList v;
            QStringList segni;
            for (int i = inizio; i < fine; ++i) {
                segni << QStringLiteral("?");
                v << bisogni[i].libro;
            }
            const QString lista = segni.join(QStringLiteral(", "));
            // The copies held for the pupils (state 2), read before the block's own assignment,
            // which moves copies from waiting to held and leaves need less free copies unchanged.
            QHash<int, double> tenute;
            {
                // This is a copy because filtroDitta appends its values to w, while v must keep
                // only the titles for the article query below.
                QVariantList w = v;
                const QString ditta = filtroDitta(w);
                Rows r(db,
                       QStringLiteral("SELECT LIBRO, SUM(QTA) FROM TB_PRENOTAZIONI WHERE LIBRO IN (") +
                           lista + QStringLiteral(") AND STATO = 2") + ditta +
                           QStringLiteral(" GROUP BY LIBRO"),
                       w);
                while (r.next())
                    tenute.insert(r.integer(0), r.number(1));
            }
            // What the rows show of each title.
            struct Titolo {
                QString DESCRIZIONE, LINEA, CODBAR_UNITARIO;
                int L_VOLUME = 0, SUBCATEGORIA = 0;
                double PREZZO = 0;
            };
            QHash<int, Titolo> titoli;
            {
                Rows r(db,
                       QStringLiteral("SELECT CODICE, DESCRIZIONE, LINEA, CODBAR_UNITARIO, L_VOLUME, "
                                      "SUBCATEGORIA, PREZZO FROM TB_ARTICOLO WHERE CODICE IN (") +
                           lista + QLatin1Char(')'),
                       v);
                // Description and author are trimmed. A title missing from TB_ARTICOLO gets an
                // all-default Titolo from value().
                while (r.next())
                    titoli.insert(r.integer(0), {r.text(1).trimmed(), r.text(2).trimmed(), r.text(3),
                                                 r.integer(4), r.integer(5), r.number(6)});
            }
            QList<GIACENZA_DA_AGGIORNARE> blocco;
            blocco.reserve(fine - inizio);
            for (int i = inizio; i < fine; ++i) {
                // Cleared first, so a retried block does not keep a row from a failed attempt for
                // a title that is no longer short.
                perTitolo[i].reset();
                const Bisogno &b = bisogni[i];
                const Titolo t = titoli.value(b.libro);
                SCH_ARTICOLO a;
                a.CODICE = b.libro;
                a.DESCRIZIONE = t.DESCRIZIONE;
                a.LINEA = t.LINEA;
                a.L_VOLUME = t.L_VOLUME;
                a.PREZZO = t.PREZZO;
                a.CODBAR_UNITARIO = t.CODBAR_UNITARIO;
                a.QTA = b.presente;
                a.MARCA.CODICE = b.marca;
                a.SUBCATEGORIA.CODICE = t.SUBCATEGORIA;
                // Publisher or subject code 0 stays a bare code. Any other code is loaded once
                // into its cache, with operator[] creating the slot that the loader fills.
                if (a.MARCA.CODICE != 0) {
                    if (!marche.contains(a.MARCA.CODICE))
                        CARICA_RECORD_MARCA_DA_DATABASE(a.MARCA.CODICE, marche[a.MARCA.CODICE]);
                    a.MARCA = marche.value(a.MARCA.CODICE);
                }
                if (a.SUBCATEGORIA.CODICE != 0) {
                    if (!materie.contains(a.SUBCATEGORIA.CODICE))
                        CARICA_RECORD_SUBCATEGORIA_DA_DATABASE(a.SUBCATEGORIA.CODICE,
                                                               materie[a.SUBCATEGORIA.CODICE]);
                    a.SUBCATEGORIA = materie.value(a.SUBCATEGORIA.CODICE);
                }
                // Entries stay in block order, so blocco[i - inizio] below is title i.
                blocco.push_back({a, a.MARCA.DATA_UINVENTARIO, b.presente, 0});
            }
            // Each entry's GIACENZA and ARTICOLO are read after this call, which handles the whole
            // block at once.
            AGGIORNA_GIACENZE_ARTICOLI(db, blocco);
            for (int i = inizio; i < fine; ++i) {
                const Bisogno &b = bisogni[i];
                const SCH_ARTICOLO &a = blocco[i - inizio].ARTICOLO;
                // Free copies are the recomputed stock minus the copies held in state 2. Stock 10
                // with 7 held gives 3: a need of 3 or less lists nothing, a need of 5 orders 2.
                // Stock 4 with 6 held gives -2, which is clamped to 0, so a need of 5 orders all
                // 5.
                double libere = blocco[i - inizio].GIACENZA - tenute.value(b.libro);
                if (b.bisogno <= libere)
                    continue;
                if (libere < 0)
                    libere = 0;
                if (!fornitori.contains(b.marca))
                    fornitori.insert(b.marca, CERCA_FORNITORE_MARCA(db, b.marca));
                const SCH_FORNITORE f = fornitori.value(b.marca);
                RIGA_ORDINE_AUTOMATICO riga;
                riga.LIBRO = b.libro;
                riga.TITOLO = TITOLO_ORDINE_AUTOMATICO(a);
                riga.EDITORE = a.MARCA.DESCRIZIONE;
                riga.QTA = b.bisogno - libere;
                riga.FORNITORE = f.CODICE;
                // A publisher without a supplier still gets a row, with FORNITORE 0 and the
                // warning text instead of a name.
                riga.NOME_FORNITORE = f.CODICE > 0 ? f.RAGSOC : MARCA_NON_ASSOCIATA;
                riga.PREZZO = a.PREZZO;
                riga.EAN = a.CODBAR_UNITARIO;
                perTitolo[i] = riga;
            }
        },
        [&](int, int fine) {
            if (avanzamento)
                avanzamento(fine, totale, QString());
        });
    // Rows are collected only after all blocks have run, in bisogni's order, so a retried block
    // leaves at most one row per title.
    for (const auto &riga : std::as_const(perTitolo))
        if (riga)
            righe.push_back(*riga);
    return righe;
}

QVector<ORDINE_AUTOMATICO> SALVA_ORDINI_AUTOMATICI(db::Database &db, QVector<RIGA_ORDINE_AUTOMATICO> &righe,
                                                   const std::function<void(const QString &)> &prima,
                                                   const std::function<void(const ORDINE_AUTOMATICO &)> &dopo)
{
    QVector<ORDINE_AUTOMATICO> ordini;
    // One date is used for every order and reservation written by this call.
    const QDate oggi = OGGI_PRENOTAZIONI();
    // Each pass writes one supplier's order. The loop ends when no unwritten row with a supplier
    // remains, so rows with FORNITORE 0 are never written.
    for (;;) {
        int primo = -1;
        for (int i = 0; i < righe.size() && primo < 0; ++i)
            if (!righe[i].SCRITTA && righe[i].FORNITORE > 0)
                primo = i;
        if (primo < 0)
            break;
        ORDINE_AUTOMATICO ordine;
        ordine.FORNITORE = righe[primo].FORNITORE;
        ordine.NOME_FORNITORE = righe[primo].NOME_FORNITORE;
        if (prima)
            prima(ordine.NOME_FORNITORE);

        // Every row before primo is either written or has no supplier, so starting at primo misses
        // none of this supplier's rows.
        QVector<int> sue;
        for (int i = primo; i < righe.size(); ++i)
            if (!righe[i].SCRITTA && righe[i].FORNITORE == ordine.FORNITORE)
                sue << i;
        // On a deadlock the whole order is written again (number, header and lines), which is why
        // RIGHE is reset inside the callback.
        db::retryOnDeadlock(db, [&] {
            ordine.NUMERO = SCRIVI_DOCUMENTO_NUMERATO(
                {10, QStringLiteral("F"), QString(), false, false}, [&](int numero) {
                    documenti::TestataDocumento t;
                    t.COD_TIPO = documenti::tipo::ORDINE;
                    t.COD_ANAG = ordine.FORNITORE;
                    t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
                    t.MOVIM_DATA = oggi;
                    t.MOVIM_NUM = QString::number(numero);
                    ordine.CODICE = documenti::inserisciTestata(db, t);
                    ordine.RIGHE = 0;
                    // Blocks of titles: their locks, lines and reservations a few statements each.
                    constexpr int kTitoliPerBlocco = 50;
                    // For 120 rows the blocks are 0–49, 50–99 and 100–119.
                    for (int inizio = 0; inizio < sue.size(); inizio += kTitoliPerBlocco) {
                        const int fine = std::min<int>(int(sue.size()), inizio + kTitoliPerBlocco);
                        QList<int> libri;
                        QVector<documenti::RigaDocumento> nuove;
                        QStringList casi, segniLibri;
                        QVariantList valoriCasi, valoriLibri;
                        for (int n = inizio; n < fine; ++n) {
                            const RIGA_ORDINE_AUTOMATICO &r = righe[sue[n]];
                            libri << r.LIBRO;
                            documenti::RigaDocumento riga;
                            riga.PEZZO = QStringLiteral("Pz.");
                            riga.COD_ARTICOLO = r.LIBRO;
                            riga.DESCRIZIONE = r.TITOLO + QStringLiteral(" (") + r.EDITORE + QLatin1Char(')');
                            riga.COD_MONETA = 1;
                            riga.PREZZO = r.PREZZO;
                            riga.IVA = 4;
                            riga.QTA = r.QTA;
                            riga.TIPO = QStringLiteral("O");
                            nuove << riga;
                            // A title listed twice: its first row orders the waiting reservations.
                            casi << QStringLiteral("WHEN ? THEN ?");
                            valoriCasi << r.LIBRO << r.QTA;
                            segniLibri << QStringLiteral("?");
                            valoriLibri << r.LIBRO;
                        }
                        // The block's titles are locked before their lines and reservations are
                        // written.
                        BLOCCA_TITOLI(db, libri);
                        documenti::inserisciRighe(db, ordine.CODICE, nuove);
                        // Values in placeholder order: the new state, the WHEN pairs, the order
                        // code and date, the titles, then filtroDitta's values, which match its
                        // clause at the end of the statement.
                        QVariantList v{statoPrenotazione::ORDINATO};
                        v << valoriCasi << ordine.CODICE << bound::day(oggi) << valoriLibri;
                        const QString ditta = filtroDitta(v);
                        // Only reservations still waiting (state 0 or NULL) are moved. Each one
                        // gets its title's ordered quantity as QTA_INORDINE, e.g. a title ordered
                        // for 5 sets 5 on every one of its waiting reservations.
                        bound::exec(
                            db,
                            QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = ?, QTA_INORDINE = CASE "
                                           "LIBRO ") +
                                casi.join(QLatin1Char(' ')) +
                                QStringLiteral(" END, COD_ORDINE = ?, DATA_ORIDINATO = ? WHERE LIBRO IN (") +
                                segniLibri.join(QStringLiteral(", ")) +
                                QStringLiteral(") AND (STATO = 0 OR STATO IS NULL)") + ditta,
                            v);
                        ordine.RIGHE += fine - inizio;
                    }
                });
        });
        // The rows are marked only after retryOnDeadlock returns. If it ends by throwing, the
        // marks are never set.
        for (int i : std::as_const(sue))
            righe[i].SCRITTA = true;
        ordini << ordine;
        if (dopo)
            dopo(ordine);
    }
    return ordini;
}

SCH_FORNITORE DISTRIBUTORE_MARCA(db::Database &db, int marca)
{
    SCH_FORNITORE f;
    // Unlike CERCA_FORNITORE_MARCA, this is never filtered by company: it takes the first
    // association from any company, ordered by company, then supplier code.
    Rows r(db,
           QStringLiteral(
               "SELECT SCUO_ASSOCIA.COD_FORNITORE, TB_ANAGRAFICA.RAGSOC FROM TB_ANAGRAFICA INNER JOIN "
               "SCUO_ASSOCIA ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE WHERE "
               "SCUO_ASSOCIA.COD_MARCA = ? ORDER BY SCUO_ASSOCIA.COD_DITTA, SCUO_ASSOCIA.COD_FORNITORE"),
           {marca});
    if (r.next()) {
        f.CODICE = r.integer(0);
        f.RAGSOC = r.text(1);
    }
    return f;
}

void CAMBIA_DISTRIBUTORE_MARCA(db::Database &db, int marca, int fornitorePrecedente, int fornitoreNuovo)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        // Counts the pair across all companies.
        const int esiste =
            bound::scalar(
                db,
                QStringLiteral("SELECT COUNT(*) FROM SCUO_ASSOCIA WHERE COD_MARCA = ? AND COD_FORNITORE = ?"),
                {marca, fornitorePrecedente})
                .toInt();
        // An existing pair is repointed in every company that has it. Only when none exists is a
        // row added, and then for the current company.
        if (esiste > 0)
            bound::exec(
                db,
                QStringLiteral(
                    "UPDATE SCUO_ASSOCIA SET COD_FORNITORE = ? WHERE COD_MARCA = ? AND COD_FORNITORE = ?"),
                {fornitoreNuovo, marca, fornitorePrecedente});
        else
            bound::exec(
                db,
                QStringLiteral(
                    "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, ?)"),
                {marca, fornitoreNuovo, IMPOSTAZIONI.CODICEDITTA});
        tx.commit();
    });
}

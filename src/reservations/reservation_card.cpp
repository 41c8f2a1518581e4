/*
 * Builds and edits one pupil's reservation card in memory. APRI reads the pupil, the stored
 * reservations and the class list into `righe`, and runs the engine's stock recomputation on
 * booked titles in state 0 or 2. The row commands then change only `righe`, except delivery by
 * barcode, which can write a used-book sale or a reassignment straight to the database.
 * leggiMemorizzate records what the stored reservations hold, and the save compares against those
 * values. totali and Elenco_Carico are derived from the rows alone.
 */
#include "reservations/reservation_card.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/services/barcodes.h"
#include "reservations/records.h"
#include "reservations/replanning.h"

#include <QHash>
#include <algorithm>

using bound::Rows;

namespace
{

// Formats a quantity with up to 12 significant digits; 'g' drops trailing zeros, so 2.0 gives "2"
// and 1.5 gives "1.5".
QString numero(double v)
{
    return QString::number(v, 'g', 12);
}

// The article of a card row as the engine takes it.
SCH_ARTICOLO articoloRiga(int libro, int marca, const QString &dataInventario, double qta)
{
    SCH_ARTICOLO a;
    a.CODICE = libro;
    a.MARCA.CODICE = marca;
    a.MARCA.DATA_UINVENTARIO = dataInventario;
    a.QTA = qta;
    return a;
}

// The columns of a title as the card shows it, read in one statement.
const QString kColonneTitolo = QStringLiteral(
    "A.CODICE, A.DESCRIZIONE, A.LINEA, V.VOLUME, S.DESCRSUBCAT, M.DESCRIZIONE, A.PREZZO, A.QTA, A.MARCA, "
    "M.DATA_UINVENTARIO, A.CODBAR_UNITARIO ");
// The joins are LEFT so a title with no brand, subcategory or volume still yields its row. The ">
// 0" conditions keep zero codes from matching. leggiTitolo reads kColonneTitolo by position, so
// the column order must stay as written.
const QString kJoinTitolo =
    QStringLiteral("LEFT JOIN TB_MARCA M ON M.CODICE = A.MARCA LEFT JOIN TB_SUBCATEG S ON S.CODICE = "
                   "A.SUBCATEGORIA AND A.SUBCATEGORIA > 0 "
                   "LEFT JOIN TB_VOLUMI V ON V.CODICE = A.L_VOLUME AND A.L_VOLUME > 0 ");

struct Titolo {
    int marca = 0;
    QString dataInventario;
};

// base is the index of A.CODICE in the row. For description "Storia", line "A", volume "2" and
// subject "Latino", the title becomes "Storia, A vol. 2 - Latino". A part that is blank after
// trimming is skipped, but a kept part is appended untrimmed. Returns the brand and its inventory
// date (offsets 8 and 9), which the engine call needs.
Titolo leggiTitolo(const Rows &r, int base, RIGA_SCHEDA_PRENOTAZIONE &riga)
{
    riga.LIBRO = r.integer(base);
    QString titolo = r.text(base + 1);
    if (!r.text(base + 2).trimmed().isEmpty())
        titolo += QStringLiteral(", ") + r.text(base + 2);
    if (!r.text(base + 3).trimmed().isEmpty())
        titolo += QStringLiteral(" vol. ") + r.text(base + 3);
    if (!r.text(base + 4).trimmed().isEmpty())
        titolo += QStringLiteral(" - ") + r.text(base + 4);
    riga.TITOLO = titolo;
    riga.MATERIA = r.text(base + 4);
    riga.EDITORE = r.text(base + 5);
    riga.PREZZO = r.number(base + 6);
    riga.GIACENZA = r.number(base + 7);
    riga.CODBAR_UNITARIO = r.text(base + 10);
    return {r.integer(base + 8), r.text(base + 9)};
}

struct Prenotazione {
    double QTA = 0, QTA_RIT = 0;
    int STATO = 0, FLAG_COLIBRI = 0, RIF_LISTA = 0;
};

// Collected copies are shown only when all are collected: QTA 2 with QTA_RIT 2 shows "2" and QTA_D
// 0, while QTA 2 with QTA_RIT 1 shows an empty collected cell and QTA_D 1. FLAG_COLIBRI 1 shows
// "X", 2 shows "C", and any other value shows nothing.
void applicaPrenotazione(const Prenotazione &p, RIGA_SCHEDA_PRENOTAZIONE &riga)
{
    riga.esistente = true;
    riga.QTA = p.QTA;
    const bool tutti = p.QTA > 0 && p.QTA_RIT >= p.QTA;
    riga.QTA_RIT = tutti ? numero(p.QTA_RIT) : QString();
    riga.QTA_D = tutti ? 0 : p.QTA - p.QTA_RIT;
    riga.STATO = LETTERA_STATO_PRENOTAZIONE(p.STATO);
    riga.COPERTINA =
        p.FLAG_COLIBRI == 1 ? QStringLiteral("X") : (p.FLAG_COLIBRI == 2 ? QStringLiteral("C") : QString());
}

} // namespace

// For example, company 1, installation 42 and pupil 7 give "01" + "00042" + "00007" =
// "010004200007". A negative part also gives an empty result.
QString CODICE_BARRE_ALUNNO(int ditta, int zupcod, int alunno)
{
    const QString d = QString::number(ditta), z = QString::number(zupcod), a = QString::number(alunno);
    if (ditta < 0 || zupcod < 0 || alunno < 0 || d.size() > 2 || z.size() > 5 || a.size() > 5)
        return QString();
    return d.rightJustified(2, QLatin1Char('0')) + z.rightJustified(5, QLatin1Char('0')) +
           a.rightJustified(5, QLatin1Char('0'));
}

void SchedaPrenotazione::APRI(db::Database &db, bool gestioneUsato)
{
    // Rows are rebuilt from scratch. The pupil fields are overwritten only when the pupil row is
    // found, so on a missing pupil they keep their previous values.
    righe.clear();
    Rows alunno(
        db,
        QStringLiteral("SELECT COGNOME, NOME, TEL, CELLULARE, SCU_ACCONTO_L, FLAG_COLIBRI, "
                       "FLAG_PAUSA_ORDINI, RIF_LISTA, DATA_PRENOTAZIONE FROM TB_ANAGRAFICA WHERE CODICE = ?"),
        {ALUNNO});
    if (alunno.next()) {
        COGNOME = alunno.text(0);
        NOME = alunno.text(1);
        TEL = alunno.text(2);
        CELLULARE = alunno.text(3);
        SCU_ACCONTO_L = alunno.number(4);
        FLAG_COLIBRI = alunno.integer(5);
        FLAG_PAUSA_ORDINI = alunno.integer(6);
    }

    QHash<int, Prenotazione> prenotazioni;
    QList<int> extra;
    if (NUOVA) {
        // A new card takes the pupil's DATA_PRENOTAZIONE only when RIF_LISTA is above 0 and the
        // date is not null; otherwise it takes today's booking date.
        DATA = alunno.integer(7) <= 0 || alunno.isNull(8) ? OGGI_PRENOTAZIONI() : alunno.date(8);
    } else {
        // RIF_LISTA DESC puts list-bound reservations first, so the first row read decides DATA
        // and CLASSE whenever any list reservation exists.
        Rows r(db,
               QStringLiteral(
                   "SELECT LIBRO, QTA, QTA_RIT, STATO, FLAG_COLIBRI, RIF_LISTA, EXTRA_LISTA, DATA_PRENOT "
                   "FROM TB_PRENOTAZIONI WHERE CLIENTE = ? ORDER BY RIF_LISTA DESC, LIBRO"),
               {ALUNNO});
        bool primo = true;
        while (r.next()) {
            if (primo) {
                DATA = r.isNull(7) ? OGGI_PRENOTAZIONI() : r.date(7);
                // CLASSE is the first row's RIF_LISTA, or its EXTRA_LISTA when RIF_LISTA is 0.
                CLASSE = r.integer(5) != 0 ? r.integer(5) : r.integer(6);
                primo = false;
            }
            Prenotazione p{r.number(1), r.number(2), r.integer(3), r.integer(4), r.integer(5)};
            // Each title with RIF_LISTA 0 is queued once for an extra-list row. A repeated title
            // overwrites the hash entry, so the row read last supplies its values.
            if (p.RIF_LISTA == 0 && !prenotazioni.contains(r.integer(0)))
                extra << r.integer(0);
            prenotazioni.insert(r.integer(0), p);
        }
        // No stored reservation: the card is dated today.
        if (primo)
            DATA = OGGI_PRENOTAZIONI();
    }

    Rows classe(db,
                QStringLiteral("SELECT SCUOLA, CLASSE, MATERIA, SEZIONE FROM SCUO_CLASSE WHERE CODICE = ?"),
                {CLASSE});
    if (classe.next()) {
        SCUOLA = classe.integer(0);
        ANNO = classe.integer(1);
        CORSO = classe.integer(2);
        SEZIONE = classe.text(3);
    }

    // The class list.
    Rows lista(db,
               QStringLiteral("SELECT L.A, L.NOTA, ") + kColonneTitolo +
                   QStringLiteral("FROM SCUO_LISTALIBRI L INNER JOIN TB_ARTICOLO A ON A.CODICE = L.LIBRO ") +
                   kJoinTitolo +
                   QStringLiteral("WHERE L.CLASSE = ? ORDER BY L.A, S.DESCRSUBCAT, L.NOTA, L.LIBRO"),
               {CLASSE});
    // Titles already seen, so a title listed twice runs the engine recomputation only on its first
    // row.
    QSet<int> visti;
    while (lista.next()) {
        RIGA_SCHEDA_PRENOTAZIONE riga;
        const Titolo t = leggiTitolo(lista, 2, riga);
        riga.TIPO = lista.integer(0);
        riga.NOTA = lista.text(1);
        riga.RIF_LISTA = CLASSE;
        QString sezioni;
        riga.SEZIONI = ELENCA_SEZIONI_ADOZIONE(db, riga.LIBRO, SCUOLA, sezioni, CORSO, ANNO);
        // COMUNE is filled only when two or more sections adopt the title.
        if (riga.SEZIONI >= 2)
            riga.COMUNE = sezioni;
        const auto p = prenotazioni.constFind(riga.LIBRO);
        if (p != prenotazioni.constEnd()) {
            applicaPrenotazione(*p, riga);
            // The stock recomputed by the engine, once a title.
            if (!visti.contains(riga.LIBRO) && (p->STATO == 0 || p->STATO == 2)) {
                SCH_ARTICOLO a = articoloRiga(riga.LIBRO, t.marca, t.dataInventario, riga.GIACENZA);
                // State 0: the publisher's count date; state 2: none given, the engine reads it.
                QString data;
                if (p->STATO == 0)
                    data = t.dataInventario.isEmpty() ? QStringLiteral("%") : t.dataInventario;
                else
                    CORREGGI_PRENOTAZIONI_ARRIVATE(db, a);
                // CORREGGI_PRENOTAZIONI_ARRIVATE takes `a` by reference, so the stock is set back
                // to the shown value before AGGIORNA_GIACENZA_ARTICOLO reads it.
                a.QTA = riga.GIACENZA;
                riga.GIACENZA = AGGIORNA_GIACENZA_ARTICOLO(db, a, data, riga.GIACENZA);
            }
        }
        visti.insert(riga.LIBRO);
        righe.append(riga);
    }

    // Titles booked outside the list.
    for (int libro : extra) {
        Rows r(db,
               QStringLiteral("SELECT ") + kColonneTitolo + QStringLiteral("FROM TB_ARTICOLO A ") +
                   kJoinTitolo + QStringLiteral("WHERE A.CODICE = ?"),
               {libro});
        RIGA_SCHEDA_PRENOTAZIONE riga;
        // When the article is missing, the row keeps empty title fields but still gets its code,
        // note and reservation below.
        if (r.next())
            leggiTitolo(r, 0, riga);
        riga.LIBRO = libro;
        riga.NOTA = QStringLiteral("Extra lista.");
        // TIPO 3 and RIF_LISTA 0 mark a row outside the class list.
        riga.TIPO = 3;
        riga.RIF_LISTA = 0;
        applicaPrenotazione(prenotazioni.value(libro), riga);
        righe.append(riga);
    }

    if (gestioneUsato) {
        for (RIGA_SCHEDA_PRENOTAZIONE &riga : righe) {
            // Each row costs two queries. "USATO " is prefixed when this pupil bought a used copy
            // of the title, and USATI sums the used copies still in state 0 (0 when there are
            // none).
            const bool venduto =
                bound::scalar(db,
                              QStringLiteral("SELECT COUNT(*) FROM TB_USATO WHERE COD_LIBRO = ? AND "
                                             "COD_ANAGRAFICA_VENDUTO = ?"),
                              {riga.LIBRO, ALUNNO})
                    .toInt() > 0;
            if (venduto)
                riga.NOTA = QStringLiteral("USATO ") + riga.NOTA;
            riga.USATI =
                bound::scalar(
                    db, QStringLiteral("SELECT SUM(QTA) FROM TB_USATO WHERE COD_LIBRO = ? AND STATO = 0"),
                    {riga.LIBRO})
                    .toDouble();
        }
    }
    // Runs after the recomputation above, so the values the save expects are the ones the engine
    // left.
    leggiAcconti(db);
    // After the engine's recomputation above: what the rows hold now, shown and expected.
    leggiMemorizzate(db, 0, true);
}

// With libro 0 every row is refreshed; otherwise only that title's rows are. A row with no stored
// reservation gets esistente false and zeroed read values, and its shown values stay unchanged
// even with `mostra`.
void SchedaPrenotazione::leggiMemorizzate(db::Database &db, int libro, bool mostra)
{
    QString sql = QStringLiteral(
        "SELECT LIBRO, QTA, QTA_RIT, STATO, FLAG_COLIBRI FROM TB_PRENOTAZIONI WHERE CLIENTE = ?");
    QVariantList valori{ALUNNO};
    if (libro != 0) {
        sql += QStringLiteral(" AND LIBRO = ?");
        valori << libro;
    }
    QHash<int, Prenotazione> memorizzate;
    Rows r(db, sql, valori);
    while (r.next())
        memorizzate.insert(r.integer(0), {r.number(1), r.number(2), r.integer(3), r.integer(4), 0});
    for (RIGA_SCHEDA_PRENOTAZIONE &riga : righe) {
        if (libro != 0 && riga.LIBRO != libro)
            continue;
        const auto p = memorizzate.constFind(riga.LIBRO);
        riga.esistente = p != memorizzate.constEnd();
        const Prenotazione letta = riga.esistente ? *p : Prenotazione();
        if (mostra && riga.esistente)
            applicaPrenotazione(letta, riga);
        riga.QTA_LETTA = letta.QTA;
        riga.QTA_RIT_LETTA = letta.QTA_RIT;
        riga.STATO_LETTO = letta.STATO;
        riga.COLIBRI_LETTO = letta.FLAG_COLIBRI;
    }
}

QList<int> SchedaPrenotazione::righeDelLibro(int libro) const
{
    QList<int> out;
    for (int i = 0; i < righe.size(); ++i)
        if (righe[i].LIBRO == libro)
            out << i;
    return out;
}

void SchedaPrenotazione::prenota(int riga)
{
    // Sets the booked quantity to 1 whatever it was before; an index out of range is ignored.
    if (riga >= 0 && riga < righe.size())
        righe[riga].QTA = 1;
}

void SchedaPrenotazione::prenotaAdottati()
{
    // Books only adopted rows (TIPO 0) that are not already booked.
    for (RIGA_SCHEDA_PRENOTAZIONE &r : righe)
        if (r.TIPO == 0 && r.QTA == 0)
            r.QTA = 1;
}

void SchedaPrenotazione::prenotaComuni()
{
    // Finds the largest section count among adopted rows and books those rows that reach it. With
    // counts 1, 3, 3 and 2, the maximum is 3 and both rows with 3 are booked. Nothing is booked
    // when the maximum is 1 or less.
    int massimo = 0;
    for (const RIGA_SCHEDA_PRENOTAZIONE &r : righe)
        if (r.TIPO == 0)
            massimo = std::max(massimo, r.SEZIONI);
    if (massimo <= 1)
        return;
    for (RIGA_SCHEDA_PRENOTAZIONE &r : righe)
        if (r.TIPO == 0 && r.QTA == 0 && r.SEZIONI == massimo)
            r.QTA = 1;
}

void SchedaPrenotazione::togli(int riga)
{
    if (riga < 0 || riga >= righe.size())
        return;
    RIGA_SCHEDA_PRENOTAZIONE &r = righe[riga];
    // QTA 0 together with QTA_D 1 is the daRimuovere marker that the save reads.
    r.QTA = 0;
    r.QTA_D = 1;
    r.STATO.clear();
}

ESITO_CONSEGNA SchedaPrenotazione::consegna(int riga)
{
    if (riga < 0 || riga >= righe.size())
        return ESITO_CONSEGNA::Nulla;
    RIGA_SCHEDA_PRENOTAZIONE &r = righe[riga];
    // A row in state "PR" becomes "TR", with its whole booked quantity collected and delivered
    // now: QTA 2 gives QTA_RIT "2" and CONSEGNATI 2. A row in "TR" asks the caller to confirm
    // annullaConsegna; any other state does nothing.
    if (r.STATO == QLatin1String("PR")) {
        r.QTA_RIT = numero(r.QTA);
        r.CONSEGNATI = r.QTA;
        r.STATO = QStringLiteral("TR");
        return ESITO_CONSEGNA::Consegnata;
    }
    if (r.STATO == QLatin1String("TR"))
        return ESITO_CONSEGNA::DaConfermareAnnullo;
    return ESITO_CONSEGNA::Nulla;
}

void SchedaPrenotazione::annullaConsegna(int riga)
{
    // Acts only on "TR". The row goes to state "P" with "0" collected and nothing delivered now.
    if (riga < 0 || riga >= righe.size() || righe[riga].STATO != QLatin1String("TR"))
        return;
    RIGA_SCHEDA_PRENOTAZIONE &r = righe[riga];
    r.QTA_RIT = QStringLiteral("0");
    r.STATO = QStringLiteral("P");
    r.CONSEGNATI = 0;
}

void SchedaPrenotazione::consegnaTutti()
{
    // Only "PR" rows are delivered; rows in other states are left alone.
    for (int i = 0; i < righe.size(); ++i)
        if (righe[i].STATO == QLatin1String("PR"))
            consegna(i);
}

void SchedaPrenotazione::alternaCopertina(int riga)
{
    if (riga < 0 || riga >= righe.size())
        return;
    QString &c = righe[riga].COPERTINA;
    // Toggles between "X" and empty; a "C" (already covered) row becomes "X".
    c = c == QLatin1String("X") ? QString() : QStringLiteral("X");
}

void SchedaPrenotazione::copertinaTutti(bool copertinare)
{
    // Changes only booked rows. "C" rows keep their value in both directions.
    FLAG_COLIBRI = copertinare ? 1 : 0;
    for (RIGA_SCHEDA_PRENOTAZIONE &r : righe) {
        if (!r.prenotata())
            continue;
        if (copertinare && r.COPERTINA.isEmpty())
            r.COPERTINA = QStringLiteral("X");
        else if (!copertinare && r.COPERTINA == QLatin1String("X"))
            r.COPERTINA.clear();
    }
}

void SchedaPrenotazione::riassegnata(int riga)
{
    if (riga < 0 || riga >= righe.size())
        return;
    righe[riga].QTA = 1;
    righe[riga].STATO = QStringLiteral("PR");
    // STATO_LETTO is set to 2 so the save compares against the state the reassignment wrote, not
    // the state read before it.
    righe[riga].STATO_LETTO = 2; // as the reassignment stored it
}

int SchedaPrenotazione::aggiungiExtraLista(db::Database &db, int libro)
{
    // When a row of the title already exists, its first row gets one more copy and its index is
    // returned. Returns -1 when the article does not exist. A new row starts with one copy and the
    // article's stock.
    const QList<int> presenti = righeDelLibro(libro);
    if (!presenti.isEmpty()) {
        righe[presenti.first()].QTA += 1;
        return presenti.first();
    }
    Rows r(db,
           QStringLiteral("SELECT ") + kColonneTitolo + QStringLiteral("FROM TB_ARTICOLO A ") + kJoinTitolo +
               QStringLiteral("WHERE A.CODICE = ?"),
           {libro});
    if (!r.next())
        return -1;
    RIGA_SCHEDA_PRENOTAZIONE riga;
    leggiTitolo(r, 0, riga);
    riga.NOTA = QStringLiteral("Extra lista.");
    riga.TIPO = 3;
    riga.RIF_LISTA = 0;
    riga.QTA = 1;
    righe.append(riga);
    return int(righe.size()) - 1;
}

bool SchedaPrenotazione::CONSEGNA_CODICE_A_BARRE(db::Database &db, const QString &testo, bool gestioneUsato)
{
    const QString codice = testo.trimmed();
    if (codice.isEmpty())
        return false;
    // With used-book management on, an 8-character code is read as a used-copy code in its first 7
    // characters. If that copy exists and the user confirms, it is marked sold to this pupil. The
    // full code is then still looked up as an article barcode.
    if (gestioneUsato && codice.size() == 8 && codice != QLatin1String("0")) {
        bool ok = false;
        const int usato = codice.left(7).toInt(&ok);
        if (ok &&
            bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_USATO WHERE CODICE = ?"), {usato})
                    .toInt() > 0 &&
            NOTIFICA().confirm(QStringLiteral("Trovato Libro usato, Vuoi consegnarlo ?")))
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_USATO SET COD_ANAGRAFICA_VENDUTO = ?, STATO = 1, DATA_VENDITA = ?, "
                               "PAGATO_RITIRO = 1 WHERE CODICE = ?"),
                {ALUNNO, QDateTime::currentDateTime(), usato});
    }
    const QVariant libro = bound::scalar(
        db, QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"), {codice});
    if (libro.isNull()) {
        NOTIFICA().warning(QStringLiteral("Articolo non identificato"));
        return false;
    }
    // Reassignment applies only when the setting is "S", and only to waiting rows ("P" or "O")
    // whose title has stock. Rows in states other than "P", "O" and "PR" are skipped.
    const bool riassegna = IMPOSTAZIONI.RIASSEGNAMENTO == QLatin1String("S");
    for (int i : righeDelLibro(libro.toInt())) {
        RIGA_SCHEDA_PRENOTAZIONE &r = righe[i];
        const bool attesa = r.STATO == QLatin1String("P") || r.STATO == QLatin1String("O");
        if (!attesa && r.STATO != QLatin1String("PR"))
            continue;
        const bool copie = r.GIACENZA > 0;
        if (riassegna && attesa && copie) {
            // The giving pupil is the newest arrived (state 2) booking of the title, ordered by
            // booking date, then by the highest COD_INTERNO.
            Rows cedenti(
                db,
                QStringLiteral("SELECT TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA "
                               "ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE "
                               "TB_PRENOTAZIONI.STATO = 2 AND TB_PRENOTAZIONI.LIBRO = ? ORDER BY "
                               "TB_PRENOTAZIONI.DATA_PRENOT DESC, TB_ANAGRAFICA.COD_INTERNO DESC"),
                {r.LIBRO});
            if (cedenti.next()) {
                RIASSEGNA_COPIA_ARRIVATA(db, ALUNNO, cedenti.integer(0), r.LIBRO);
                // Re-reads the stored reservation after the reassignment's write, so the save
                // expects the new values and does not see a conflict.
                leggiMemorizzate(db, r.LIBRO);
                r.QTA = 1;
                r.STATO = QStringLiteral("PR");
            }
        }
        // Delivery goes ahead unless the row is still "P" with no stock; for example, "P" with
        // GIACENZA 0 only warns. The result is true whenever the code named an article, even if no
        // row matched.
        if (r.STATO != QLatin1String("P") || copie) {
            r.QTA_RIT = numero(r.QTA);
            r.CONSEGNATI = r.QTA;
            r.STATO = QStringLiteral("TR");
        } else {
            NOTIFICA().warning(QStringLiteral("! Attenzione ! Consegna non possibile per mancaza di libri "));
        }
    }
    return true;
}

TOTALI_PRENOTAZIONE SchedaPrenotazione::totali() const
{
    TOTALI_PRENOTAZIONE t;
    for (const RIGA_SCHEDA_PRENOTAZIONE &r : righe) {
        // Example: booked 50, delivered now 20 and collected earlier 10 give a list balance of 20.
        // A paid deposit of 30 with 25 already deducted leaves 5, so the balance due is 15.
        t.prenotatoQta += r.QTA;
        t.prenotatoImporto += r.QTA * r.PREZZO;
        t.consegnaQta += r.CONSEGNATI;
        t.consegnaImporto += r.CONSEGNATI * r.PREZZO;
        // Collected counts only "TR" rows not delivered in this session. Deliverable counts "PR"
        // rows still undelivered, using their QTA_D.
        if (r.STATO == QLatin1String("TR") && r.CONSEGNATI == 0) {
            t.ritiratoQta += r.ritirati();
            t.ritiratoImporto += r.ritirati() * r.PREZZO;
        }
        if (r.STATO == QLatin1String("PR") && r.CONSEGNATI == 0) {
            t.consegnabileQta += r.QTA_D;
            t.consegnabileImporto += r.QTA_D * r.PREZZO;
        }
    }
    t.saldoListaImporto = t.prenotatoImporto - (t.ritiratoImporto + t.consegnaImporto);
    t.saldoListaQta = t.prenotatoQta - t.consegnaQta - t.ritiratoQta;
    // When deposit rows exist, their summed IMPORTO is subtracted from the paid deposit.
    t.accontoResiduo = acconti > 0 ? SCU_ACCONTO_L - importiScalati : SCU_ACCONTO_L;
    t.saldo = std::max(0.0, t.saldoListaImporto - t.accontoResiduo);
    return t;
}

QVector<VoceScontrino> SchedaPrenotazione::Elenco_Carico() const
{
    QVector<VoceScontrino> elenco;
    for (const RIGA_SCHEDA_PRENOTAZIONE &r : righe) {
        // Takes only rows delivered in this session. The quantity is the collected text, which
        // consegna set equal to QTA.
        if (r.STATO != QLatin1String("TR") || r.CONSEGNATI == 0)
            continue;
        VoceScontrino m;
        m.COD_ARTICOLO = r.LIBRO;
        m.DESCRIZIONE = r.TITOLO;
        m.QTA = r.ritirati();
        m.PREZZO = r.PREZZO;
        elenco.append(m);
    }
    return elenco;
}

void SchedaPrenotazione::leggiAcconti(db::Database &db)
{
    Rows r(db, QStringLiteral("SELECT COUNT(*), SUM(IMPORTO) FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = ?"),
           {ALUNNO});
    // With no deposit rows (or no result row) both values are 0. SUM is read only when the count
    // is above 0.
    acconti = r.next() ? r.integer(0) : 0;
    importiScalati = acconti > 0 ? r.number(1) : 0;
}

bool ALUNNO_HA_PRENOTAZIONI(db::Database &db, int alunno)
{
    return bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ?"),
                         {alunno})
               .toInt() > 0;
}

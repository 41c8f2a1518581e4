/*
 * Reads and fills a school class: its row and look-up lists, the used stock of a title, the search
 * for titles to put on its book list, and the placeholder pupils that book the adopted titles.
 * CERCA_ARTICOLI_CLASSE runs one catalogue query from the card's boxes. ESEGUI_RICERCA_CLASSE runs
 * it again after asking the external catalogue or the on-line card, and rewrites the boxes it was
 * given. DISTRIBUISCI_ALUNNI uses CARICA_CLASSE and CONTA_ALUNNI_LISTA to learn how many pupils
 * are missing. It then creates or reuses their accounts and inserts their reservations through the
 * installed reservation services, in one transaction under the class row's lock.
 */
#include "schools/class_card.h"

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/records/codes.h"
#include "core/records/records.h"
#include "core/records/reservation_services.h"
#include "masterdata/book_catalogue.h"
#include "platform/db/dataset.h"

namespace
{

// Turns a two-column query into (code, text) pairs, in the order the SQL returns them; the SQL
// must put the integer first and the text second.
VOCI_CODICE voci(db::Database &db, const QString &sql)
{
    bound::Rows r(db, sql);
    VOCI_CODICE out;
    while (r.next())
        out.append({r.integer(0), r.text(1)});
    return out;
}

} // namespace

bool CARICA_CLASSE(db::Database &db, int codice, DATI_CLASSE &classe)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI "
                       "FROM SCUO_CLASSE WHERE CODICE = ?"),
        {codice});
    if (!r.next())
        return false;
    classe.CODICE = r.integer(0);
    classe.SCUOLA = r.integer(1);
    classe.CLASSE = r.integer(2);
    classe.SEZIONE = r.text(3);
    classe.MATERIA = r.integer(4);
    // A Null date becomes an invalid QDateTime and a Null pupil count a null QVariant, so "not
    // set" stays apart from a real value; colonne and SALVA_CLASSE turn them back into Null.
    classe.AGG_DATA = r.isNull(5) ? QDateTime() : r.value(5).toDateTime();
    classe.NCAR = r.text(6);
    classe.NUM_ALUNNI = r.isNull(7) ? QVariant() : QVariant(r.integer(7));
    return true;
}

QString NOME_SCUOLA_CLASSE(db::Database &db, int scuola)
{
    return bound::scalar(db, QStringLiteral("SELECT NOMINATIVO FROM SCUO_SCUOLA WHERE CODICE = ?"), {scuola})
        .toString();
}

VOCI_CODICE ELENCO_SPECIALIZZAZIONI(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, SPECIALIZZA FROM SCUO_SPECIALIZZA ORDER BY SPECIALIZZA"));
}

VOCI_CODICE ELENCO_SCUOLE_CLASSE(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, NOMINATIVO FROM SCUO_SCUOLA ORDER BY NOMINATIVO"));
}

double USATO_DISPONIBILE(db::Database &db, int libro)
{
    return bound::scalar(
               db, QStringLiteral("SELECT SUM(QTA) FROM TB_USATO WHERE COD_LIBRO = ? AND STATO = 0"), {libro})
        .toDouble();
}

QList<RIGA_RICERCA_CLASSE> CERCA_ARTICOLI_CLASSE(const CAMPI_RICERCA_CLASSE &campi)
{
    db::Query q;
    // Inner joins: a title is found only when its publisher row and a TB_SUBCATEG row for its
    // subcategory exist, so subcategory 0 needs a row of code 0; ST_MATERIA is blank for
    // subcategory 0 whatever that row holds.
    q.SQL << QStringLiteral(
                 "SELECT TB_ARTICOLO.CODICE AS CODICE, TB_ARTICOLO.DESCRIZIONE AS TITOLO, TB_ARTICOLO.LINEA "
                 "AS AUTORE, "
                 "TB_ARTICOLO.MARCA, TB_ARTICOLO.SUBCATEGORIA, TB_MARCA.DESCRIZIONE AS ST_EDITORE , "
                 "iif( TB_ARTICOLO.SUBCATEGORIA <> 0 , TB_SUBCATEG.DESCRSUBCAT, '' ) AS ST_MATERIA, "
                 "TB_MARCA.LINK_LOGO, "
                 "TB_ARTICOLO.L_VOLUME AS L_VOLUME, TB_ARTICOLO.L_ISBN AS L_ISBN, TB_ARTICOLO.L_CODVESP AS "
                 "L_CODVESP, "
                 "TB_ARTICOLO.PREZZO AS PREZZO, TB_ARTICOLO.CODBAR_UNITARIO AS CODBAR_UNITARIO, "
                 "TB_ARTICOLO.COD_INTERNO AS COD_INTERNO ")
          << QStringLiteral(
                 "FROM TB_SUBCATEG INNER JOIN (TB_MARCA INNER JOIN TB_ARTICOLO ON TB_MARCA.CODICE = "
                 "TB_ARTICOLO.MARCA) ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA");
    QStringList condizioni;
    // Each box adds one condition and one named parameter; the names differ, so all conditions can
    // be ANDed on one query. The patterns use '!' as their LIKE escape character.
    const auto simile = [&](const QString &colonna, const QString &nome, const QString &valore) {
        condizioni << colonna + QStringLiteral(" LIKE :") + nome + QStringLiteral(" ESCAPE '!'");
        q.SetParam(nome, valore);
    };
    const auto uguale = [&](const QString &colonna, const QString &nome, const QVariant &valore) {
        condizioni << colonna + QStringLiteral(" = :") + nome;
        q.SetParam(nome, valore);
    };
    if (!campi.CB.isEmpty())
        simile(QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"), QStringLiteral("CB"), likeAnywhere(campi.CB));
    if (!campi.ISBN.isEmpty()) {
        // The length picks the match: 9 characters search L_ISBN by its start, 13 compare the
        // whole barcode, any other length compares L_ISBN exactly. Only one branch runs, so the
        // ISBN parameter is bound once.
        if (campi.ISBN.size() == 9)
            simile(QStringLiteral("TB_ARTICOLO.L_ISBN"), QStringLiteral("ISBN"),
                   escapeLike(campi.ISBN) + QLatin1Char('%'));
        else if (campi.ISBN.size() == 13)
            uguale(QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"), QStringLiteral("ISBN"), campi.ISBN);
        else
            uguale(QStringLiteral("TB_ARTICOLO.L_ISBN"), QStringLiteral("ISBN"), campi.ISBN);
    }
    if (!campi.CODVESP.isEmpty())
        simile(QStringLiteral("TB_ARTICOLO.L_CODVESP"), QStringLiteral("CODVESP"),
               likeAnywhere(campi.CODVESP));
    if (!campi.AUTORE.isEmpty())
        simile(QStringLiteral("TB_ARTICOLO.LINEA"), QStringLiteral("AUTORE"), likeAnywhere(campi.AUTORE));
    if (!campi.CODINTERNO.isEmpty())
        simile(QStringLiteral("TB_ARTICOLO.COD_INTERNO"), QStringLiteral("CODINTERNO"),
               likeAnywhere(campi.CODINTERNO));
    if (!campi.TITOLO.isEmpty())
        simile(QStringLiteral("TB_ARTICOLO.DESCRIZIONE"), QStringLiteral("TITOLO"),
               likeAnywhere(campi.TITOLO));
    // The new title is searched by its code only when every box is empty, so a just-created title
    // shows on its own.
    if (condizioni.isEmpty() && campi.NUOVO_TITOLO != 0)
        uguale(QStringLiteral("TB_ARTICOLO.CODICE"), QStringLiteral("NUOVO"), campi.NUOVO_TITOLO);
    // CODICE>0 leaves out code 0 and below, and gives the AND-joined conditions a WHERE to follow.
    q.SQL << QStringLiteral("WHERE TB_ARTICOLO.CODICE>0");
    for (const QString &c : condizioni)
        q.SQL << QStringLiteral("AND ") + c;
    q.SQL << QStringLiteral("ORDER BY TB_MARCA.DESCRIZIONE, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.L_VOLUME");
    q.Open();

    QList<RIGA_RICERCA_CLASSE> righe;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto campo = [&q](const char *nome) { return q.FieldByName(QLatin1String(nome)); };
        RIGA_RICERCA_CLASSE r;
        r.CODICE = campo("CODICE").AsInteger();
        r.TITOLO = campo("TITOLO").AsString();
        r.AUTORE = campo("AUTORE").AsString();
        r.ST_EDITORE = campo("ST_EDITORE").AsString();
        r.ST_MATERIA = campo("ST_MATERIA").AsString();
        r.L_ISBN = campo("L_ISBN").AsString();
        r.CODBAR_UNITARIO = campo("CODBAR_UNITARIO").AsString();
        r.L_CODVESP = campo("L_CODVESP").AsString();
        r.COD_INTERNO = campo("COD_INTERNO").AsString();
        r.L_VOLUME = campo("L_VOLUME").IsNull() ? QVariant() : QVariant(campo("L_VOLUME").AsInteger());
        r.PREZZO = campo("PREZZO").AsFloat();
        // Example: title "Title", author "Author", volume 2 gives "Title, Author vol. 2"; with no
        // author and volume 0 or Null it stays "Title".
        r.DESCR_ARTICOLO = r.TITOLO;
        if (!r.AUTORE.isEmpty())
            r.DESCR_ARTICOLO += QStringLiteral(", ") + r.AUTORE;
        // volume 0 is "(Nessuno)": no volume to show
        if (!r.L_VOLUME.isNull() && r.L_VOLUME.toInt() != 0)
            r.DESCR_ARTICOLO += QStringLiteral(" vol. ") + QString::number(r.L_VOLUME.toInt());
        righe << r;
    }
    q.Close();
    return righe;
}

QList<RIGA_RICERCA_CLASSE> ESEGUI_RICERCA_CLASSE(CAMPI_RICERCA_CLASSE &campi)
{
    // The catalogue and the on-line card are asked once each, so a catalogue that keeps
    // answering "found" for a title the search cannot find does not loop.
    bool catalogoChiesto = false;
    bool schedaChiesta = false;
    // At most two searches run: after a catalogue hit the ISBN is cleared, so a second miss stops
    // at the empty-ISBN test; after an on-line import a second miss finds both flags set.
    for (;;) {
        QList<RIGA_RICERCA_CLASSE> righe = CERCA_ARTICOLI_CLASSE(campi);
        if (!righe.isEmpty()) {
            // Found rows end the loop; the barcode and the new title are cleared so they take no
            // part in the card's next search.
            campi.NUOVO_TITOLO = 0;
            campi.CB.clear();
            return righe;
        }
        SCH_ARTICOLO lavoro;
        lavoro.CODBAR_UNITARIO = campi.ISBN;
        if (!catalogoChiesto) {
            catalogoChiesto = true;
            // A hit gives the title's catalogue code and the search runs again on it, with AUTORE
            // and CB still as typed.
            if (CERCA_LIBRO_CATALOGO_ESTERNO(lavoro)) {
                campi.CODVESP = lavoro.L_CODVESP;
                campi.ISBN.clear();
                campi.CODINTERNO.clear();
                campi.TITOLO.clear();
                continue;
            }
        }
        if (campi.ISBN.isEmpty() || schedaChiesta)
            return {};
        schedaChiesta = true;
        lavoro.CODBAR_UNITARIO = campi.ISBN;
        // A successful import loops back, so the same boxes search the imported title by its ISBN.
        if (!IMPORTA_LIBRO_DA_WEB(lavoro))
            return {};
    }
}

int CONTA_ALUNNI_LISTA(db::Database &db, int classe)
{
    // Grouping by date, client and names yields one row per pupil and reservation date, so a pupil
    // who booked on two dates counts twice; the result is the number of grouped rows.
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
                      "TB_ANAGRAFICA.NOME FROM TB_ANAGRAFICA INNER JOIN TB_PRENOTAZIONI ON "
                      "TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE (TB_PRENOTAZIONI.RIF_LISTA = ?) "
                      "GROUP BY TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
                      "TB_ANAGRAFICA.NOME"),
                  {classe});
    return r.size();
}

ESITO_DISTRIBUZIONE DISTRIBUISCI_ALUNNI(db::Database &db, int classe, const QString &nomeScuola,
                                        const QList<int> &libriAdottati)
{
    ESITO_DISTRIBUZIONE esito;
    DATI_CLASSE dati;
    if (!CARICA_CLASSE(db, classe, dati)) {
        esito.assente = true;
        return esito;
    }
    const int presenti = CONTA_ALUNNI_LISTA(db, classe);
    const int numAlunni = dati.NUM_ALUNNI.toInt();
    // A Null NUM_ALUNNI reads as 0. Example: 25 pupils with 22 booked leaves 3 to create; 22 or
    // more booked of 22 returns with eseguita false.
    if (numAlunni - presenti < 1)
        return esito;

    // The class is checked again under its row lock, because CARICA_CLASSE read it outside the
    // transaction; a class deleted in between gives assente.
    db::Transaction tr(db);
    // The reservations go on the class's list: only while the class is stored, under its lock.
    if (!bound::lockedRowExists(db, QStringLiteral("SCUO_CLASSE"), QStringLiteral("CODICE"), classe)) {
        esito.assente = true;
        return esito;
    }
    // Every placeholder of the class shares this name, e.g. "3.B" for class 3 section B.
    const QString nome = QString::number(dati.CLASSE) + QLatin1Char('.') + dati.SEZIONE;
    for (int k = presenti; k < numAlunni; ++k) {
        // k is padded to two digits: with 22 booked and school "S" the surnames are "22.S",
        // "23.S", "24.S"; k 5 gives "05.S", and 100 or more keeps all its digits.
        const QString cognome =
            QString::number(k).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') + nomeScuola;
        // An account with that surname and name is reused, the lowest code when several match;
        // only when none exists is a new one inserted, with COD_TIPO 'C' and COD_SUBCATCLI 1.
        const QVariant esistente = bound::scalar(
            db, QStringLiteral("SELECT MIN(CODICE) FROM TB_ANAGRAFICA WHERE COGNOME = ? AND NOME = ?"),
            {cognome, nome});
        int alunno = esistente.toInt();
        if (esistente.isNull()) {
            alunno = GENERA_CODICE(QStringLiteral("TB_ANAGRAFICA"));
            bound::exec(
                db,
                QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COGNOME, NOME, COD_TIPO, COD_SUBCATCLI) "
                               "VALUES (?, ?, ?, 'C', 1)"),
                {alunno, cognome, nome});
            ++esito.creati;
        }
        ++esito.alunni;
        // Each placeholder reserves every adopted title once; a title listed twice in
        // libriAdottati is reserved twice.
        for (int libro : libriAdottati) {
            NUOVA_PRENOTAZIONE p;
            p.CLIENTE = alunno;
            p.LIBRO = libro;
            p.RIF_LISTA = classe;
            p.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
            // Only db::DbError is caught: the failure is logged and counted and the other
            // reservations go on; any other exception leaves before the commit.
            try {
                SERVIZI_PRENOTAZIONI_INSTALLATI().INSERISCI_PRENOTAZIONE(db, p);
            } catch (const db::DbError &e) {
                SCRIVI_LOG_RIGHE({QStringLiteral("Distribuzione alunni classe %1, alunno %2, libro %3 : %4")
                                      .arg(classe)
                                      .arg(alunno)
                                      .arg(libro)
                                      .arg(e.message())});
                ++esito.nonInserite;
            }
        }
    }
    // Committed even when some reservations failed; eseguita is then true with nonInserite above
    // 0.
    tr.commit();
    esito.eseguita = true;
    return esito;
}

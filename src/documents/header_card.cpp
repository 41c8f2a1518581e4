/*
 * Backs the document header card: it opens one header with its agent row through the document
 * store, fills the card's pick lists, and builds the PDF file name and mail text for a printed
 * document. apri() loads the header into `testata` and keeps a copy in `m_letta`, and salva()
 * later writes only what differs from that copy. nuovo() swaps in a blank header held in memory
 * until salva() inserts it, then reopens the card on it. The agent query Q_DOCUMENTO_AGENTE is
 * reopened by each apri() and posted inside the save's transaction, and the header takes its agent
 * from it.
 */
#include "documents/header_card.h"

#include "documents/document_duplication.h"

#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_accounts.h"
#include "core/schema/column_sizes.h"
#include "core/services/amounts.h"
#include "documents/document_deletion.h"
#include "documents/document_store.h"
#include "documents/figures.h"
#include "documents/model.h"
#include "documents/typed_rows.h"

#include <algorithm>

namespace
{

// The installation variants of the header card, one row each.
enum class VarianteSchedaTestata {
    CorriereSpedito, // a customer shipment's courier row follows its export flag
};

// Built once on first call; the pair of numbers is the variant's key in the installation table.
const installazione::Varianti<VarianteSchedaTestata> &variantiSchedaTestata()
{
    static const installazione::Varianti<VarianteSchedaTestata> tabella{
        {VarianteSchedaTestata::CorriereSpedito, {1061, 1066}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// Column 0 of the query becomes the code and column 1 the text, in the query's own row order; no
// rows gives an empty list.
QList<VoceScheda> voci(const QString &sql, const QVariantList &valori = {})
{
    QList<VoceScheda> v;
    bound::Rows r(archivio(), sql, valori);
    while (r.next())
        v.append({r.integer(0), r.text(1)});
    return v;
}

// A null or non-numeric value converts to 0 and so reads as false.
bool vero(const QVariant &v)
{
    return v.toInt() != 0;
}

} // namespace

bool TIPO_STAMPATO_IN_PDF(int t)
{
    // A fixed set of seven type codes; any other code, including 0, is false.
    return t == 1 || t == 3 || t == 4 || t == 5 || t == 21 || t == 30 || t == 31;
}

QString FILE_PDF_DOCUMENTO(const QString &descrizioneTipo, const QDate &data, const QString &numero)
{
    QString cartella = IMPOSTAZIONI.DIR_TRASFERIMENTO;
    // The separator is added only to a non-empty folder that lacks one, so an empty setting yields
    // a bare file name.
    if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/')) && !cartella.endsWith(QLatin1Char('\\')))
        cartella += QLatin1Char('/');
    // The type and the number name a file of the folder, never another folder.
    return cartella +
           NOME_FILE_SICURO(descrizioneTipo + QLatin1Char('_') + data.toString(QStringLiteral("yyyyMMdd")) +
                            QLatin1Char('_') + numero.trimmed() + QStringLiteral(".pdf"));
}

QStringList MESSAGGIO_MAIL_DOCUMENTO(const QString &nominativo, const QString &descrizioneTipo,
                                     const QString &numero, const QDate &data)
{
    QString ragsoc, tel;
    bound::Rows d(archivio(), QStringLiteral("SELECT RAGSOC, TEL FROM TB_DITTA WHERE CODICE = ?"),
                  {IMPOSTAZIONI.CODICEDITTA});
    // Without a row for the current company, the name and phone stay empty but their lines are
    // still written ("Tel. " alone).
    if (d.next()) {
        ragsoc = d.text(0);
        tel = d.text(1);
    }
    // Six lines of greeting, body and signature, followed by the privacy notice lines.
    return QStringList{QStringLiteral("Spett.le , ") + nominativo,
                       QStringLiteral("trasmettiamo in allegato la ns. ") + descrizioneTipo +
                           QStringLiteral(" n° ") + numero + QStringLiteral(" del ") +
                           data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'),
                       QStringLiteral("Distinti saluti"),
                       QStringLiteral("Amministrazione"),
                       ragsoc,
                       QStringLiteral("Tel. ") + tel} +
           AVVISO_RISERVATEZZA_MAIL();
}

QStringList AVVISO_RISERVATEZZA_MAIL()
{
    return {QStringLiteral("AVVISO DI RISERVATEZZA"),
            QStringLiteral(
                "Le informazioni contenute nella presente e-mail ed eventualmente negli allegati possono "
                "essere confidenziali e sono comunque "),
            QStringLiteral(
                "riservate al destinatario della stessa. Se aveste ricevuto questa e-mail per errore, ci "
                "scusiamo per l'accaduto e "),
            QStringLiteral(
                "Vi invitiamo cortesemente a darcene notizia e a distruggere il messaggio. Vi ricordiamo "
                "che la diffusione, l'utilizzo e/o "),
            QStringLiteral(
                "la conservazione dei dati ricevuti per errore costituiscono violazioni alle disposizioni "
                "del D.Lgs. 196/03 (Codice della Privacy, in materia di protezione dei dati personali).")};
}

SchedaDocumento::SchedaDocumento()
{
    // The dataset is editable, and its :CODICE parameter is only bound in apri(), so it stays
    // closed until a document is opened.
    Q_DOCUMENTO_AGENTE.RequestLive = true;
    Q_DOCUMENTO_AGENTE.SQL = {
        QStringLiteral("SELECT * FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = :CODICE")};
}

bool SchedaDocumento::apri(int codice)
{
    m_nuovo = false;
    // Set before the read, so it holds the requested code even when false is returned.
    CODICE_DOCUMENTO = codice;
    db::Database &db = archivio();
    const std::optional<TestataDocumento> letta = leggiTestata(db, codice);
    if (!letta) {
        Q_DOCUMENTO_AGENTE.Close();
        return false;
    }
    // `m_letta` is the baseline salva() diffs against and the conflict merge starts from.
    m_letta = testata = *letta;
    // Reset so only code, number and type survive; salva() detects a type change by comparing
    // against DOCUMENTO_SCHEDA.COD_TIPO.
    DOCUMENTO_SCHEDA = TestataDocumento();
    DOCUMENTO_SCHEDA.CODICE = codice;
    DOCUMENTO_SCHEDA.MOVIM_NUM = testata.MOVIM_NUM;
    DOCUMENTO_SCHEDA.COD_TIPO = testata.COD_TIPO;
    ANAGRAFICA_DOCUMENTO = SCH_ANAGRAFICA();
    CARICA_ANAGRAFICA_DA_DATABASE(testata.COD_ANAG, true, ANAGRAFICA_DOCUMENTO);
    // The agent row is created only when none exists, in its own transaction retried on deadlock,
    // so the query opened below always has a row to edit.
    if (bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = ?"),
                      {codice})
            .toInt() == 0)
        db::retryOnDeadlock(db, [&] {
            db::Transaction t(db);
            bound::exec(
                db,
                QStringLiteral("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PAGATO, IMPORTO, "
                               "PERCENTUALE) VALUES (?, ?, 0, 0, ?)"),
                {codice, testata.COD_AGENTE, ANAGRAFICA_DOCUMENTO.PERC_AGENTI});
            t.commit();
        });
    // Closed before rebinding so the parameter change takes effect on reopen.
    Q_DOCUMENTO_AGENTE.Close();
    Q_DOCUMENTO_AGENTE.SetParam(QStringLiteral("CODICE"), codice);
    Q_DOCUMENTO_AGENTE.Open();
    return true;
}

bool SchedaDocumento::nota(QString &testo) const
{
    bound::Rows r(archivio(), QStringLiteral("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_DOCUMENTO = ?"),
                  {CODICE_DOCUMENTO});
    // The text is the first row's note; the return value tells an empty note apart from no row at
    // all.
    testo = r.next() ? r.text(0) : QString();
    return r.size() > 0;
}

QStringList SchedaDocumento::segnacolli() const
{
    QStringList righe;
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT VABLNP, VABLNA, VABNRS, VABNSP, VABZNC FROM TB_DOCUMENTI_CORRIERE WHERE "
                       "COD_DOCUMENTO = ?"),
        {CODICE_DOCUMENTO});
    // One entry per courier row, its five fields joined by dots; the fourth is left-padded with
    // zeros to seven characters, so "123" becomes "0000123".
    while (r.next())
        righe << r.text(0) + QLatin1Char('.') + r.text(1) + QLatin1Char('.') + r.text(2) + QLatin1Char('.') +
                     r.text(3).rightJustified(7, QLatin1Char('0')) + QLatin1Char('.') + r.text(4);
    // The heading line is added only when there is at least one parcel, so a document without
    // courier rows yields an empty list.
    if (!righe.isEmpty())
        righe.prepend(QStringLiteral("Elenco Segnacolli BARTOLINI "));
    return righe;
}

// Accounts of a kind with their display name (the company name, else surname and name), in name
// order.
static QList<VoceScheda> nominativi(const QString &tipo)
{
    QList<VoceScheda> v;
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT CODICE, RAGSOC, COGNOME, NOME FROM TB_ANAGRAFICA WHERE COD_TIPO = ?"), {tipo});
    while (r.next())
        v.append({r.integer(0), !r.text(1).isEmpty() ? r.text(1) : r.text(2) + QLatin1Char(' ') + r.text(3)});
    // Sorted in memory with the locale's collation because the display name is built here and
    // cannot be ordered by the query.
    std::sort(v.begin(), v.end(), [](const VoceScheda &a, const VoceScheda &b) {
        return QString::localeAwareCompare(a.testo, b.testo) < 0;
    });
    return v;
}

QList<VoceScheda> SchedaDocumento::CARICA_ANAGRAFICHE(const QString &tipo) const
{
    return nominativi(tipo);
}

QList<VoceScheda> SchedaDocumento::tipiDocumento()
{
    return voci(QStringLiteral("SELECT CODICE, DESCRIZONE FROM TB_TIPIDOC ORDER BY DESCRIZONE"));
}
QList<VoceScheda> SchedaDocumento::pagamenti()
{
    return voci(QStringLiteral("SELECT CODICE, PAGA_DESCR FROM TB_PAGAMENTI ORDER BY PAGA_DESCR"));
}
QList<VoceScheda> SchedaDocumento::vettori()
{
    return voci(QStringLiteral(
        "SELECT CODICE, RAGSOC FROM TB_ANAGRAFICA WHERE COD_TIPO = 'V' ORDER BY COGNOME, NOME"));
}
QList<VoceScheda> SchedaDocumento::agenti()
{
    return nominativi(QStringLiteral("A"));
}
QList<VoceScheda> SchedaDocumento::testiStandard()
{
    return voci(QStringLiteral("SELECT CODICE, TIPO_TESTO FROM TB_TESTI_STANDARD ORDER BY TIPO_TESTO"));
}

QString SchedaDocumento::numeroProposto(int tipo) const
{
    return QString::number(CALCOLA_NUMERO_PROTOCOLLO(tipo, QStringLiteral("C"), QString(), false, false));
}

void SchedaDocumento::togliAgente()
{
    // Without an agent row there is nothing to clear; an edit already in progress is kept rather
    // than restarted.
    if (Q_DOCUMENTO_AGENTE.IsEmpty())
        return;
    if (Q_DOCUMENTO_AGENTE.State() == db::DataSetState::Browse)
        Q_DOCUMENTO_AGENTE.Edit();
    Q_DOCUMENTO_AGENTE.FieldByName(QStringLiteral("COD_AGENTE")).SetValue(0);
}

void SchedaDocumento::nuovo()
{
    // Does nothing unless the agent query is open, that is, only after a successful apri().
    if (!Q_DOCUMENTO_AGENTE.Active())
        return;
    // Pending agent edits belong to the previous document and are discarded, not posted.
    if (Q_DOCUMENTO_AGENTE.State() != db::DataSetState::Browse)
        Q_DOCUMENTO_AGENTE.Cancel();
    Q_DOCUMENTO_AGENTE.Close();
    testata = TestataDocumento();
    // The code is generated now, but salva() opens the card on the code the insert returns.
    testata.CODICE = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
    // Lists show a company's documents over a range of days: a header without them is never listed.
    testata.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    testata.MOVIM_DATA = QDate::currentDate();
    // A blank baseline and DOCUMENTO_SCHEDA make every field, and the type, count as changed at
    // the save.
    m_letta = TestataDocumento();
    DOCUMENTO_SCHEDA = TestataDocumento();
    m_nuovo = true;
}

namespace
{

// The texts the card edits, checked against their columns with the labels the card shows.
void controllaTesti(const TestataDocumento &t)
{
    // Only these two columns are checked; others go to the store unchecked here.
    const std::pair<const char *, QString> campi[] = {{"MOVIM_NUM", QStringLiteral("N° documento")},
                                                      {"PAGAMENTO", QStringLiteral("Note sul pagamento")}};
    for (const auto &[colonna, etichetta] : campi) {
        const int massimo =
            schema::DIMENSIONE_COLONNA(QStringLiteral("TB_DOCUMENTI"), QLatin1String(colonna));
        const QString testo = colonnaTestata(QLatin1String(colonna))->valore(t).toString();
        // A column size of 0 or less means no known limit and is skipped; the first overlong field
        // throws, naming the card's label.
        if (massimo > 0 && testo.size() > massimo)
            throw db::DbError::invalidValue(
                db::invalidValueMessage(etichetta, QStringLiteral("al massimo %1 caratteri").arg(massimo)));
    }
}

} // namespace

EsitoScheda SchedaDocumento::salva()
{
    EsitoScheda esito;
    db::Database &db = archivio();
    const int tipo = testata.COD_TIPO;
    if (m_nuovo) {
        // A new header is refused before anything is written; the type is checked first, so with
        // both missing only the type message is shown.
        if (tipo <= 0 || testata.COD_ANAG <= 0) {
            esito.messaggio = tipo <= 0 ? QStringLiteral("Scegliere il tipo del documento.")
                                        : QStringLiteral("Scegliere l'anagrafica del documento.");
            return esito;
        }
        // Reloaded because the party chosen on a new card decides the line kind and numbering
        // below.
        ANAGRAFICA_DOCUMENTO = SCH_ANAGRAFICA();
        CARICA_ANAGRAFICA_DA_DATABASE(testata.COD_ANAG, true, ANAGRAFICA_DOCUMENTO);
    }
    const int codice = m_nuovo ? testata.CODICE : CODICE_DOCUMENTO;
    const bool cambioTipo = tipo != DOCUMENTO_SCHEDA.COD_TIPO;
    if (cambioTipo && !m_nuovo) {
        // A non-empty reason (for example, a posted document) refuses the save with nothing
        // written.
        const QString motivo = MOTIVO_DIVIETO_CAMBIO_TIPO(db, codice);
        if (!motivo.isEmpty()) {
            esito.messaggio = motivo;
            return esito;
        }
    }
    // The header takes the agent of the agent row.
    if (Q_DOCUMENTO_AGENTE.Active() && !Q_DOCUMENTO_AGENTE.IsEmpty())
        testata.COD_AGENTE = Q_DOCUMENTO_AGENTE.FieldByName(QStringLiteral("COD_AGENTE")).AsInteger();
    // Called outside the try, so its error leaves salva() to the caller with nothing written.
    controllaTesti(testata);
    const TestataDocumento prima = testata;
    const TestataDocumento *letta = m_nuovo ? nullptr : &m_letta;
    // Run inside the transaction, possibly more than once when a deadlock causes a retry, so it
    // restarts from the typed values each time; `numero` is used only on a type change (without
    // one it is called with 0 and the number is left alone).
    const auto scrivi = [&](int numero) {
        testata = prima;
        if (cambioTipo)
            testata.MOVIM_NUM = QString::number(numero);
        // The term's collection charges, in the header before the document is posted.
        testata.SP_INCASSO = SPESE_INCASSO_DA_SALVARE(db, letta, testata);
        if (Q_DOCUMENTO_AGENTE.Active() && Q_DOCUMENTO_AGENTE.State() != db::DataSetState::Browse)
            Q_DOCUMENTO_AGENTE.Post();
        if (m_nuovo)
            testata.CODICE = inserisciTestata(db, testata);
        else
            aggiornaTestata(db, m_letta, testata);
        // A type-3 document whose return flag changed: its lines take the model's kind.
        if (tipo == tipo::DDT && testata.RESA != (letta && letta->RESA)) {
            const QString kind = TIPO_RIGA(ANAGRAFICA_DOCUMENTO.COD_TIPO, tipo, testata.RESA);
            if (!kind.isEmpty()) {
                RigaDocumento righe;
                righe.TIPO = kind;
                scriviCampiRighe(db, testata.CODICE, righe, {QStringLiteral("TIPO")});
            }
        }
        // Only a change to a non-zero source is copied onto every line; clearing it leaves the
        // lines untouched.
        if (testata.COD_DOCUMENTO_PROV != (letta ? letta->COD_DOCUMENTO_PROV : 0) &&
            testata.COD_DOCUMENTO_PROV != 0) {
            RigaDocumento righe;
            righe.COD_DOCUMENTO_PROV = testata.COD_DOCUMENTO_PROV;
            scriviCampiRighe(db, testata.CODICE, righe, {QStringLiteral("COD_DOCUMENTO_PROV")});
        }
        // With the variant active, the courier rows of a customer shipment get SPEDITO 1 when
        // ESPORTA is 1, else 0.
        if (variantiSchedaTestata().attiva(VarianteSchedaTestata::CorriereSpedito) &&
            ANAGRAFICA_DOCUMENTO.COD_TIPO == anagrafica::CLIENTE && tipo == tipo::SPEDIZIONE)
            bound::exec(
                db, QStringLiteral("UPDATE TB_DOCUMENTI_CORRIERE SET SPEDITO = ? WHERE COD_DOCUMENTO = ?"),
                {testata.ESPORTA == 1 ? 1 : 0, testata.CODICE});
    };
    try {
        // The whole write, follow-ups included, is one transaction that is repeated from the start
        // on deadlock.
        db::retryOnDeadlock(db, [&] {
            if (cambioTipo) {
                SCRIVI_DOCUMENTO_NUMERATO({tipo, ANAGRAFICA_DOCUMENTO.COD_TIPO, QString(), false, false},
                                          scrivi);
            } else {
                db::Transaction t(db);
                scrivi(0);
                t.commit();
            }
        });
    } catch (const db::DbError &e) {
        // The typed values are restored whatever the error; errors other than a conflict go on to
        // the caller.
        testata = prima;
        if (!e.isConflict())
            throw;
        esito.messaggio = e.message();
        if (!m_nuovo) {
            // The header as stored now, with the fields typed here re-applied on it.
            const TestataDocumento base = m_letta;
            // Reopening reloads `m_letta` and `testata` from the stored row; if the document is
            // gone, only the message is returned.
            if (apri(codice)) {
                // Three-way merge of the pre-save baseline, the typed values and the stored row;
                // fields changed on both sides are the contested ones.
                const RigaTipizzataFusa<TestataDocumento> f =
                    fondiColonne(colonneScelte(colonneTestata(), {}), base, prima, testata);
                // With no contested fields the typed values are kept without asking; otherwise the
                // user chooses, with the contested fields named by the card's captions.
                const fusione::Versione scelta =
                    f.contesi.isEmpty()
                        ? fusione::Versione::Propria
                        : fusione::chiediVersione(
                              {QStringLiteral("intestazione: %1")
                                   .arg(
                                       fusione::nomiCampi(f.contesi, etichette).join(QStringLiteral(", ")))});
                testata = f.valori(scelta);
                esito.messaggio = fusione::messaggioRiapplicate(scelta);
                esito.riapplicato = true;
            }
        }
        return esito;
    }
    // Reopening also creates and opens the agent row for the new code and clears `m_nuovo`.
    if (m_nuovo) {
        // The code the insert settled on (a duplicate takes a new one).
        apri(testata.CODICE);
        esito.salvato = true;
        return esito;
    }
    // The written header becomes the new baseline, so a second save writes only later edits.
    m_letta = testata;
    if (cambioTipo) {
        DOCUMENTO_SCHEDA.COD_TIPO = tipo;
        DOCUMENTO_SCHEDA.MOVIM_NUM = testata.MOVIM_NUM;
        esito.tipoCambiato = true;
    }
    esito.salvato = true;
    return esito;
}

int SchedaDocumento::duplica()
{
    return copiaDocumento(CODICE_DOCUMENTO);
}

QString SchedaDocumento::elimina()
{
    return ELIMINA_DOCUMENTO_COMPLETO(archivio(), CODICE_DOCUMENTO, true);
}

int SchedaDocumento::scontoSuRighe(double percentuale)
{
    db::Database &db = archivio();
    // Read once before the loop and applied to every line as the fourth discount.
    const double scontoTestata = testata.SCONTO_INCONDIZIONATO;
    // The count is the closure's result, so a deadlock retry recounts from 0.
    return db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        bound::Rows r(db,
                      QStringLiteral(
                          "SELECT ORDINE_2, COD_ARTICOLO, PREZZO, SC1_LORDO, SC2, SC3, QTA, IVA, CODICE_IVA, "
                          "IVAINCLUSA, COD_MONETA, OMAGGIO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? "
                          "ORDER BY ORDINE_2"),
                      {CODICE_DOCUMENTO});
        int n = 0;
        while (r.next()) {
            RigaDocumento riga;
            riga.COD_DOCUMENTO = CODICE_DOCUMENTO;
            riga.ORDINE_2 = r.integer(0);
            riga.SC1 = percentuale;
            // The line's SC1 is written alone, keyed by document and ORDINE_2; the net is then
            // computed from the stored fields with the new percentage.
            scriviCampiRiga(db, riga, {QStringLiteral("SC1")});
            RECORD_CALCOLO_RIGA c;
            c.PREZZO = r.number(2);
            c.SC1 = percentuale;
            c.SC1_LORDO = vero(r.value(3));
            c.SC2 = r.number(4);
            c.SC3 = r.number(5);
            c.SC4 = scontoTestata;
            c.QTA = r.number(6);
            c.IVA = r.number(7);
            c.CODICE_IVA = r.integer(8);
            c.IVA_INCLUSA = vero(r.value(9));
            c.COD_MONETA = r.integer(10);
            c.OMAGGIO = vero(r.value(11));
            double netto = 0;
            CALCOLA_IMPORTO_RIGA(c, netto);
            // Lines are visited by ORDINE_2, so when several lines share an article, the last
            // one's net price is the one kept.
            bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO_ACQ = ? WHERE CODICE = ?"),
                        {netto, r.integer(1)});
            ++n;
        }
        t.commit();
        return n;
    });
}

} // namespace documenti

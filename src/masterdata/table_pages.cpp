/*
 * Drives the editable table pages of the master-data windows: each PaginaTabella wraps one live
 * query built from a DefinizionePagina, and the PAGINA_* functions build those definitions from
 * the small field helpers below. The constructor wires the query's insert and post hooks, APRI
 * reopens it bound to the master code, and NUOVO, IMPOSTA_CODICE, SALVA, ANNULLA and ELIMINA move
 * it through insert, edit and post. m_codiceManuale, set by IMPOSTA_CODICE and cleared by a
 * successful SALVA or by ANNULLA, decides whether a duplicate code is passed to the renumbering
 * hook or refused. A detail page reads its rows through :CODICE and writes the master code into
 * its linking column.
 */
#include "masterdata/table_pages.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/records/codes.h"
#include "masterdata/article_notes.h"
#include "platform/db/database.h"

#include <QFileInfo>

PaginaTabella::PaginaTabella(const DefinizionePagina &definizione, QObject *parent)
    : QObject(parent), m_definizione(definizione)
{
    Q_TABELLA.setParent(this);
    // Without a query name the table name prefixed with Q_ is used, e.g. Q_TB_ZONE.
    Q_TABELLA.SetName(definizione.nomeQuery.isEmpty() ? QStringLiteral("Q_") + definizione.tabella
                                                      : definizione.nomeQuery);
    Q_TABELLA.RequestLive = true;
    Q_TABELLA.SQL = definizione.sql;
    const QString tabella = definizione.tabella;
    const bool codice = definizione.codiceGenerato;
    // The insert hook captures copies of these values, not the page.
    const auto nuova = definizione.nuovaRiga;
    Q_TABELLA.AfterInsert = [tabella, codice, nuova](db::DataSet &ds) {
        // A generated code is set as soon as a row is inserted, before the user fills it.
        if (codice)
            ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(tabella));
        if (nuova)
            nuova(ds);
    };
    if (codice)
        Q_TABELLA.OnPostError = [this, tabella](db::DataSet &ds, const db::DbError &e) {
            // a code typed by hand is never replaced
            if (m_codiceManuale)
                return db::PostErrorAction::Fail;
            // A generated code's post error gets the action nuovoCodiceSeDuplicato returns for the
            // table.
            return nuovoCodiceSeDuplicato(tabella)(ds, e);
        };
    Q_TABELLA.BeforePost = [this](db::DataSet &ds) {
        // The linking column is written at every post, not only on insert, so the row carries the
        // current master code.
        if (!m_definizione.colonnaLegame.isEmpty())
            ds.FieldByName(m_definizione.colonnaLegame).SetValue(CODICE_MASTER);
        if (m_definizione.primaDiSalvare)
            m_definizione.primaDiSalvare(ds);
    };
    // Without dopoSalva the query's AfterPost is not set here.
    if (definizione.dopoSalva)
        Q_TABELLA.AfterPost = definizione.dopoSalva;
}

void PaginaTabella::APRI()
{
    Q_TABELLA.Close();
    // The SQL is reset from the definition at each open.
    Q_TABELLA.SQL = m_definizione.sql;
    if (!m_definizione.colonnaLegame.isEmpty())
        Q_TABELLA.SetParam(QStringLiteral("CODICE"), CODICE_MASTER.isNull() ? QVariant(-1) : CODICE_MASTER);
    Q_TABELLA.Open();
}

bool PaginaTabella::IN_MODIFICA() const
{
    return Q_TABELLA.State() == db::DataSetState::Edit || Q_TABELLA.State() == db::DataSetState::Insert;
}

bool PaginaTabella::HA_RIGA()
{
    // A pending insert counts as a row even while the table is still empty.
    return Q_TABELLA.Active() && (Q_TABELLA.State() == db::DataSetState::Insert || !Q_TABELLA.IsEmpty());
}

void PaginaTabella::NUOVO()
{
    // a detail's row needs the master's
    if (!m_definizione.colonnaLegame.isEmpty() && CODICE_MASTER.isNull())
        return;
    // Opens the table first when closed, so Append works on an active dataset.
    if (!Q_TABELLA.Active())
        APRI();
    Q_TABELLA.Append();
}

bool PaginaTabella::SALVA(const QVariantMap &valoriScritti)
{
    // With no row there is nothing to check or write, which counts as success.
    if (!HA_RIGA())
        return true;
    for (const CampoPagina &c : m_definizione.campi) {
        if (c.obbligatorioDa.isEmpty())
            continue;
        // A value the form passes wins over the field's current one, so a field cleared on screen
        // is caught before it is written.
        const QVariant v = valoriScritti.contains(c.colonna) ? valoriScritti.value(c.colonna)
                                                             : Q_TABELLA.FieldByName(c.colonna).Value();
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            continue;
        // The label names the field in the message, e.g. "Tipo Pagamento :" becomes "Tipo
        // Pagamento".
        QString nome = c.etichetta.trimmed();
        if (nome.endsWith(QLatin1Char(':')))
            nome = nome.chopped(1).trimmed();
        // The field's code list is counted as a subquery: with no rows the user is told to fill
        // the table named by obbligatorioDa, its '&' removed; otherwise to pick an entry.
        const bool listaVuota =
            archivio()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) T").arg(c.sqlCodici.join(QLatin1Char(' '))))
                .toInt() == 0;
        NOTIFICA().warning(
            listaVuota ? QStringLiteral("Il campo \"%1\" è obbligatorio: riempire prima la tabella "
                                        "\"%2\".")
                             .arg(nome, QString(c.obbligatorioDa).remove(QLatin1Char('&')))
                       : QStringLiteral("Il campo \"%1\" è obbligatorio: sceglierne una voce.").arg(nome));
        // Stops at the first missing field, before anything is written to the row.
        return false;
    }
    QVariantMap valori = valoriScritti;
    // A field whose disabling flag is written nonzero is stored as 0, e.g. SP_INCASSO when FLAG_SP
    // is set; a flag absent from the written values reads as 0 and forces nothing.
    for (const CampoPagina &c : m_definizione.campi)
        if (!c.disabilitatoDa.isEmpty() && valori.value(c.disabilitatoDa).toInt() != 0)
            valori.insert(c.colonna, 0);
    if (!IN_MODIFICA())
        Q_TABELLA.Edit();
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        Q_TABELLA.FieldByName(it.key()).SetValue(it.value());
    try {
        Q_TABELLA.Post();
    } catch (const db::DbError &e) {
        if (!m_codiceManuale || !e.isDuplicateKey())
            throw;
        const QString messaggio = m_definizione.messaggioCodiceDuplicato.isEmpty()
                                      ? QStringLiteral("Il codice %1 è già usato.")
                                      : m_definizione.messaggioCodiceDuplicato;
        NOTIFICA().warning(messaggio.arg(Q_TABELLA.FieldByName(QStringLiteral("CODICE")).AsString()));
        return false;
    }
    // Later saves start from generated codes again.
    m_codiceManuale = false;
    // After the reload the cursor returns to the saved row by its code.
    if (m_definizione.ricaricaDopoSalva && Q_TABELLA.HasField(QStringLiteral("CODICE"))) {
        const QVariant codice = Q_TABELLA.FieldByName(QStringLiteral("CODICE")).Value();
        APRI();
        Q_TABELLA.Locate({QStringLiteral("CODICE")}, {codice});
    }
    return true;
}

bool PaginaTabella::ELIMINA()
{
    // A page with no row, or with a row being edited or inserted, deletes nothing.
    if (!HA_RIGA() || IN_MODIFICA())
        return false;
    if (m_definizione.rifiutoEliminazione) {
        // The definition's check returns a reason to refuse, or empty text to let the delete go
        // ahead.
        const QString rifiuto = m_definizione.rifiutoEliminazione(Q_TABELLA);
        if (!rifiuto.isEmpty()) {
            NOTIFICA().warning(rifiuto);
            return false;
        }
    }
    Q_TABELLA.Delete();
    return true;
}

void PaginaTabella::IMPOSTA_CODICE(int codice)
{
    if (!HA_RIGA())
        return;
    if (!IN_MODIFICA())
        Q_TABELLA.Edit();
    Q_TABELLA.FieldByName(QStringLiteral("CODICE")).SetAsInteger(codice);
    // Marks the code as typed, so a duplicate is reported by SALVA instead of being renumbered.
    m_codiceManuale = true;
}

void PaginaTabella::ANNULLA()
{
    if (IN_MODIFICA())
        Q_TABELLA.Cancel();
    // Cancelling also drops the typed-code mark.
    m_codiceManuale = false;
}

QString NOME_IMMAGINE_RELATIVO(const QString &fileScelto)
{
    QString cartella = IMPOSTAZIONI.LINK_FOTO;
    // Both paths use forward slashes so either spelling of a Windows path matches.
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString file = fileScelto;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (cartella.isEmpty())
        return fileScelto;
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    const qsizetype inizio = file.indexOf(cartella);
    // The cut is taken from the original text, since the replacements keep lengths. Example:
    // LINK_FOTO "C:\Foto" and file "C:\Foto\a\b.jpg" give "a\b.jpg"; a file outside the folder is
    // returned unchanged. The match is case-sensitive.
    return inizio < 0 ? fileScelto : fileScelto.mid(inizio + cartella.size());
}

QString FILE_IMMAGINE(const QString &nome)
{
    if (nome.trimmed().isEmpty())
        return QString();
    // What is at the name, never what a link there leads to: the picture's reader judges it.
    const QString file = FILE_FOTO(nome);
    const QFileInfo info(file);
    // A link counts even when its target is missing.
    return info.exists() || info.isSymLink() ? file : QString();
}

int COLORE_RGB(const QVariant &colore)
{
    bool ok = false;
    const qlonglong c = colore.toLongLong(&ok);
    // Non-numbers, 0, negatives and values above 0xFFFFFF give -1.
    if (!ok || c <= 0 || c > 0xFFFFFF)
        return -1;
    // Swaps the low and high bytes: 0x0000FF becomes 0xFF0000, and 0x123456 becomes 0x563412.
    return int(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

std::function<QString(db::DataSet &)>
RIFIUTA_RIGA_ZERO_O_USATA(const QString &tabellaUso, const QString &colonnaUso, const QString &messaggioUso)
{
    // The returned check yields a refusal message or empty text, judging the row under the
    // dataset's cursor.
    return [tabellaUso, colonnaUso, messaggioUso](db::DataSet &ds) {
        const int codice = ds.FieldByName(QStringLiteral("CODICE")).AsInteger();
        // Code 0 is refused whatever usage table is given.
        if (codice == 0)
            return QStringLiteral("La riga con codice 0 non si può eliminare.");
        if (tabellaUso.isEmpty())
            return QString();
        db::Database &d = db::Database::byName(ARCHIVIO_DATI);
        // Table and column names are placed in the text while the code is bound; any row using the
        // code refuses the delete with messaggioUso.
        const int usi =
            d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :CODICE").arg(tabellaUso, colonnaUso),
                     {{QStringLiteral("CODICE"), codice}})
                .toInt();
        return usi > 0 ? messaggioUso : QString();
    };
}

CampoPagina pagine::campo(const char *colonna, const char *etichetta, CampoPagina::Tipo tipo)
{
    CampoPagina c;
    c.colonna = QString::fromUtf8(colonna);
    c.etichetta = QString::fromUtf8(etichetta);
    c.tipo = tipo;
    return c;
}

CampoPagina pagine::codiceSistema(const char *etichetta)
{
    // The system code is a read-only integer CODICE column.
    CampoPagina c = campo("CODICE", etichetta, CampoPagina::Tipo::Intero);
    c.solaLettura = true;
    return c;
}

namespace
{

using pagine::campo;
using pagine::codiceSistema;
using T = CampoPagina::Tipo;

QString L(const char *t)
{
    return QString::fromUtf8(t);
}

CampoPagina lista(const char *colonna, const char *etichetta, const char *sql)
{
    CampoPagina c = campo(colonna, etichetta, T::Codici);
    // The statement is kept as one line, also counted by SALVA when the field is required.
    c.sqlCodici = {L(sql)};
    return c;
}

CampoPagina obbligatorio(CampoPagina c, const char *tabellaDaRiempire)
{
    // A non-empty obbligatorioDa makes SALVA refuse an empty value and names this table in the
    // message.
    c.obbligatorioDa = L(tabellaDaRiempire);
    return c;
}

CampoPagina voci(const char *colonna, const char *etichetta, std::initializer_list<const char *> testi)
{
    CampoPagina c = campo(colonna, etichetta, T::Voci);
    for (const char *t : testi)
        c.voci << L(t);
    return c;
}

QStringList righe(std::initializer_list<const char *> testi)
{
    QStringList r;
    for (const char *t : testi)
        r << L(t);
    return r;
}

void valori(db::DataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> v)
{
    for (const auto &[colonna, valore] : v)
        ds.FieldByName(L(colonna)).SetValue(valore);
}

} // namespace

DefinizionePagina PAGINA_PAGAMENTI()
{
    DefinizionePagina p;
    p.titolo = L("&Pagamenti");
    p.tabella = L("TB_PAGAMENTI");
    p.sql = righe({"SELECT * FROM TB_PAGAMENTI", "ORDER BY PAGA_DESCR, RIBA"});
    p.etichetta = L("Tabella : Pagamenti");
    CampoPagina incasso = campo("SP_INCASSO", "Importo spesa incasso :", T::Decimale);
    incasso.disabilitatoDa = L("FLAG_SP");
    // The order of campi matters: index 2 is TIPOSCADENZA, changed below.
    p.campi = {
        codiceSistema(),
        campo("PAGA_DESCR", "Pagamento :"),
        voci("TIPOSCADENZA", "Inizio conteggio scadenze :", {"FM", "DF", "AA", "RF"}),
        incasso,
        campo("GG_SUCC", "imposta gg. succ. scadenza :", T::Intero),
        obbligatorio(lista("COD_TIPOSCADENZA", "Tipo Pagamento :",
                           "SELECT CODICE, TIPO_SCADENZA FROM TB_SCADENZIARIO_TIPO ORDER BY TIPO_SCADENZA"),
                     "Tipo pagamenti"),
        campo("SDI_MODALITAPAGAMENTO", "Codice Modalità Pagamento SDI :"),
        campo("PAGATO", "Pagamento richiesto in contanti (Sì)", T::Flag),
        campo("RIBA", "Ricevuta Bancaria (RIBA : Sì)", T::Flag),
        campo("FLAG_SP", "RIBA senza spese (Sì)", T::Flag),
        campo("FLAG_FCI", "Spese d'incasso fuori campo iva (Sì)", T::Flag),
        campo("PRIMA_RATA_IVA", "Calcola iva nella prima scadenza", T::Flag)};
    // The start of the due-date count is stored as its text.
    p.campi[2].tipo = T::Testo;
    p.campi[2].dopo = L("FM fine mese, DF data fattura, RF data ricevimento, AA nessuna scadenza");
    p.campi[2].suggerimento = L("Da dove si contano i giorni delle scadenze: FM dalla fine del mese della "
                                "fattura, DF dalla data della fattura, RF dalla data di ricevimento; con AA "
                                "(o altro) le scadenze non sono calcolate.");
    p.colonneGriglia = righe({"CODICE", "PAGA_DESCR"});
    // New rows start with every flag and the collection charge at 0.
    p.nuovaRiga = [](db::DataSet &ds) {
        valori(ds, {{"PAGATO", 0},
                    {"RIBA", 0},
                    {"FLAG_SP", 0},
                    {"FLAG_FCI", 0},
                    {"PRIMA_RATA_IVA", 0},
                    {"SP_INCASSO", 0}});
    };
    auto giorni = std::make_shared<DefinizionePagina>();
    giorni->titolo = L("giorni");
    giorni->tabella = L("TB_PAGAGIORNI");
    // :CODICE is the parameter APRI binds to the selected payment's code.
    giorni->sql = righe({"SELECT * FROM TB_PAGAGIORNI ", "WHERE COD_PAGAMENTO=:CODICE", "ORDER BY GIORNI"});
    // Day rows get no generated CODICE; they are tied to their payment through COD_PAGAMENTO.
    giorni->codiceGenerato = false;
    giorni->colonnaLegame = L("COD_PAGAMENTO");
    giorni->campi = {campo("GIORNI", "giorni", T::Intero)};
    giorni->colonneGriglia = righe({"GIORNI"});
    p.dettaglio = giorni;
    return p;
}

DefinizionePagina PAGINA_IVA()
{
    DefinizionePagina p;
    p.titolo = L("Codici &IVA");
    p.tabella = L("TB_IVA");
    p.sql = righe({"SELECT * FROM TB_IVA"});
    p.etichetta = L("Tabella : Codici IVA");
    CampoPagina natura = lista("SDI_NATURA", "Codice Natura SDI per Fatturazione Elettronica :",
                               "SELECT CODICE, NATURA FROM TB_PA_NATURA ORDER BY NATURA");
    natura.codiciTesto = true;
    natura.voceVuota = true;
    p.campi = {codiceSistema("Codice di sistema :"),
               campo("DESCRIZIONE", "Descrizione :"),
               campo("VALORE", "Aliquota % :", T::Decimale),
               campo("MOLTIMPO", "Moltiplicatore (0 esente) :", T::Decimale),
               campo("NOTA", "Nota :"),
               natura};
    p.colonneGriglia = righe({"CODICE", "DESCRIZIONE", "VALORE"});
    return p;
}

DefinizionePagina PAGINA_NAZIONI()
{
    DefinizionePagina p;
    p.titolo = L("Elenco &Nazioni");
    p.tabella = L("TB_NAZIONI");
    p.sql = righe({"SELECT * FROM TB_NAZIONI ORDER BY NAZIONE"});
    p.etichetta = L("Tabella : Elenco Nazioni");
    p.campi = {codiceSistema(), campo("NAZIONE", "Nazione :"), campo("SIGLA", "Sigla :"),
               voci("TIPO_NAZIONE", " Tipo Nazione : ", {"Nazione corrente", "CEE", "Extra CEE"}),
               obbligatorio(lista("COD_VALUTA", "Valuta :",
                                  "SELECT CODICE, DESCRIZIONE FROM TB_MONETE ORDER BY DESCRIZIONE"),
                            "Valute")};
    p.colonneGriglia = righe({"CODICE", "NAZIONE", "SIGLA"});
    return p;
}

DefinizionePagina PAGINA_UNITAMISURA()
{
    DefinizionePagina p;
    p.titolo = L("Unità di &misura");
    p.tabella = L("TB_UNITAMISURA");
    // Row 0 is hidden both from this page and from the detail's unit list.
    p.sql = righe({"SELECT * FROM TB_UNITAMISURA ", "WHERE  CODICE > 0 ", "ORDER BY CODICE"});
    p.etichetta = L("Tabella : Unità di misura");
    p.campi = {codiceSistema(),
               campo("UNITA_MISURA", "misura"),
               campo("DESCRIZIONE", "Descrizione :"),
               campo("UNITARIO", "Unitario :", T::Flag),
               campo("NUM_DECIMALI", "N° decimali :", T::Intero),
               campo("FLAG_COLLI", "Colli :", T::Flag)};
    p.colonneGriglia = righe({"CODICE", "UNITA_MISURA", "DESCRIZIONE"});
    auto cambi = std::make_shared<DefinizionePagina>();
    cambi->titolo = L("fattore");
    cambi->tabella = L("TB_UNITACAMBIO");
    cambi->sql = righe({"SELECT * FROM TB_UNITACAMBIO ", "WHERE VALUTA_1=:CODICE", "ORDER BY VALORE_2"});
    cambi->codiceGenerato = false;
    cambi->colonnaLegame = L("VALUTA_1");
    cambi->campi = {
        lista("VALUTA_2", "Misura",
              "SELECT CODICE, UNITA_MISURA FROM TB_UNITAMISURA WHERE  CODICE > 0 ORDER BY Unita_misura"),
        campo("VALORE_2", "fattore", T::Decimale)};
    cambi->colonneGriglia = righe({"VALUTA_2", "VALORE_2"});
    // VALORE_1 is written as 1 at every post of a factor row.
    cambi->primaDiSalvare = [](db::DataSet &ds) { ds.FieldByName(L("VALORE_1")).SetValue(1); };
    p.dettaglio = cambi;
    return p;
}

DefinizionePagina PAGINA_TIPIDOC()
{
    DefinizionePagina p;
    p.titolo = L("Tipo documento");
    p.tabella = L("TB_TIPIDOC");
    p.sql = righe({"SELECT * FROM TB_TIPIDOC", "ORDER BY DESCRIZONE"});
    p.etichetta = L("Tabella : Tipo documento");
    // Document types keep the code typed in CODICE; none is generated.
    p.codiceGenerato = false;
    CampoPagina contabile =
        voci("FLAG_CONTABILIZZATO", "Documento contabilizzabile Sì/no :",
             {"Non contabilizzabile", "Contabilizzabile", "Contabilizzabile non visibile"});
    contabile.zeroSeVuoto = true;
    p.campi = {campo("CODICE", "Codice Documento :", T::Intero),
               campo("COD_SINT", "Codice sintetico :"),
               campo("DESCRIZONE", "Descrizione :"),
               campo("NUM_STAMPE", "Numero copie in stampa immediata : ", T::Intero),
               campo("NOME_STAMPA", "Nome stampa :"),
               campo("DETRAZIONE", "Detrazione ( % importo complessivo):", T::Decimale),
               campo("DETRAZIONE_CAUSALE", "Causale detrazione :"),
               campo("CODICE_PA", "Codice per FATTURA P.A. :"),
               campo("FLAG_PA", "Numerazione distinta .", T::Flag),
               contabile};
    p.colonneGriglia = righe({"CODICE", "COD_SINT", "DESCRIZONE"});
    p.nuovaRiga = [](db::DataSet &ds) { valori(ds, {{"FLAG_PA", 0}}); };
    return p;
}

DefinizionePagina PAGINA_MONETE()
{
    DefinizionePagina p;
    p.titolo = L("Valute");
    p.tabella = L("TB_MONETE");
    p.sql = righe({"SELECT * FROM TB_MONETE ORDER BY DESCRIZIONE"});
    p.etichetta = L("Tabella : Valute");
    p.campi = {codiceSistema(), campo("DESCRIZIONE", "Valuta :"), campo("COD_MONETA", "Cod. moneta :"),
               campo("SIMBOLO", "Simbolo :")};
    p.colonneGriglia = righe({"CODICE", "DESCRIZIONE", "COD_MONETA"});
    // After each save the page reopens and returns to the saved currency.
    p.ricaricaDopoSalva = true;
    return p;
}

DefinizionePagina PAGINA_TIPOANAGRAFICA()
{
    DefinizionePagina p;
    p.titolo = L("Tipo &anagrafiche");
    p.tabella = L("TB_TIPOANAGRAFICA");
    p.sql = righe({"SELECT *", "FROM TB_TIPOANAGRAFICA ", "ORDER BY DESCR"});
    p.etichetta = L("Tabella : Tipo anagrafiche");
    // The kind's code is entered by the user; none is generated.
    p.codiceGenerato = false;
    p.campi = {campo("CODICE", "Codice tipologia :"), campo("DESCR", "Descrizione tipo anagrafica :")};
    p.colonneGriglia = righe({"CODICE", "DESCR"});
    return p;
}

DefinizionePagina PAGINA_SCADENZIARIO_TIPO()
{
    DefinizionePagina p;
    p.titolo = L("Tipo pagamenti");
    p.tabella = L("TB_SCADENZIARIO_TIPO");
    p.sql = righe({"select * from TB_SCADENZIARIO_TIPO order by TIPO_SCADENZA"});
    p.etichetta = L("Tabella : Tipo pagamenti");
    p.campi = {codiceSistema(), campo("TIPO_SCADENZA", "Descrizione tipo scadenza :"),
               campo("COD_TRIBUTO", "Mod. F24", T::Flag),
               campo("NOME_STAMPA", "Modello di stampa ricevuta :", T::File),
               // optional: a payment term needs its kind first, so a kind cannot wait for a term
               lista("COD_PAGAMENTO",
                     "Pagamento :", "SELECT CODICE, PAGA_DESCR FROM TB_PAGAMENTI ORDER BY PAGA_DESCR")};
    p.colonneGriglia = righe({"CODICE", "TIPO_SCADENZA"});
    p.nuovaRiga = [](db::DataSet &ds) { valori(ds, {{"COD_TRIBUTO", 0}}); };
    return p;
}

DefinizionePagina PAGINA_ZONE()
{
    DefinizionePagina p;
    p.titolo = L("Zone");
    p.tabella = L("TB_ZONE");
    p.sql = righe({"SELECT * FROM TB_ZONE ORDER BY DESCRIZIONE"});
    p.etichetta = L("Tabella : Zone");
    p.campi = {codiceSistema(), campo("DESCRIZIONE", "Zona :")};
    p.colonneGriglia = righe({"CODICE", "DESCRIZIONE"});
    return p;
}

QList<DefinizionePagina> tablePagesAdministrative()
{
    // Payments come first and zones last, in the order listed.
    return {PAGINA_PAGAMENTI(), PAGINA_IVA(),    PAGINA_NAZIONI(),        PAGINA_UNITAMISURA(),
            PAGINA_TIPIDOC(),   PAGINA_MONETE(), PAGINA_TIPOANAGRAFICA(), PAGINA_SCADENZIARIO_TIPO(),
            PAGINA_ZONE()};
}

int AGGIORNA_IVA_ARTICOLI(int da, int a)
{
    db::Database &d = db::Database::byName(ARCHIVIO_DATI);
    db::Transaction tr(d);
    const QVariantMap v{{QStringLiteral("DA"), da}, {QStringLiteral("A"), a}};
    // The count is taken before the update, inside the same transaction; with da equal to a, rows
    // are still counted though none change.
    const int n = d.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE COD_IVA = :DA"), v).toInt();
    d.exec(QStringLiteral("UPDATE TB_ARTICOLO SET COD_IVA = :A WHERE ( COD_IVA = :DA )"), v);
    tr.commit();
    return n;
}

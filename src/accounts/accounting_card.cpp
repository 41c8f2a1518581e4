/*
 * Keeps the accounting card of a window, a TB_SCHEDARIO row, with its document header, P.A. row
 * and agent row. Each is held as read, as shown and as typed, so a save writes only the columns
 * changed here against the values read, and riapplica merges a refusal from another workstation
 * back three ways. SALVA writes inside one transaction, where dopoSalvataggio carries the card
 * into due dates, payment, detail rows and the document; the cash-book entry comes after the
 * commit. A commit in doubt is kept in m_inDubbio and settled by ACCERTA_IN_DUBBIO before anything
 * else is written.
 */
#include "accounts/accounting_card.h"

#include "accounts/accounting_detail.h"
#include "accounts/cash_book_store.h"
#include "accounts/due_dates.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/records/codes.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_documents.h"
#include "core/records/three_way_merge.h"
#include "core/services/barcodes.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/figures.h"
#include "documents/header_card.h"
#include "documents/pending_postings.h"
#include "documents/typed_rows.h"

#include <QDate>
#include <cmath>

namespace contabilita
{

namespace
{

// Table names as QString, for hasTable, hasColumn and the DELETE text in ELIMINA_SCHEDA.
QString campo(const char *nome)
{
    return QString::fromLatin1(nome);
}

// The card's columns the due-date generator reads: a change of any makes them again.
const QStringList &lettiDalGeneratore()
{
    static const QStringList colonne{QStringLiteral("TOTALE_IMPONIBILE"),
                                     QStringLiteral("TOTALE_IVA"),
                                     QStringLiteral("IMPORTO_ARROTONDAMENTO"),
                                     QStringLiteral("RA_IMPORTO"),
                                     QStringLiteral("COD_PAGAMENTO"),
                                     QStringLiteral("DATA_MOVIMENTO"),
                                     QStringLiteral("RICEVIMENTO_DATA"),
                                     QStringLiteral("ANAGRAFICA"),
                                     QStringLiteral("V_CAUZIONE"),
                                     QStringLiteral("V_RESO")};
    return colonne;
}

// Returns true at the first listed column whose typed value differs between a and b. Each column
// is compared by the type colonneScheda gives it. Names that are not among those columns are
// ignored, and an empty list gives false.
bool cambiate(const Scheda &a, const Scheda &b, const QStringList &colonne)
{
    for (const documenti::ColonnaDocumento<Scheda> &c : colonneScheda())
        if (colonne.contains(QLatin1String(c.nome)) && documenti::valoreTipizzato(c.tipo, c.valore(a)) !=
                                                           documenti::valoreTipizzato(c.tipo, c.valore(b)))
            return true;
    return false;
}

// Same order as the SELECT in leggiPA, which stores r.value(i) under kColonnePA[i] for i from 0 to
// 4.
const char *const kColonnePA[] = {"CUP", "CIG", "PROGRESSIVO_INVIO", "ESIGIBILITAIVA", "FORMATOTRASMISSIONE"};

// Empty as a card field holds it: Null (of any type, as every backend reads it) or empty text.
bool vuoto(const QVariant &v)
{
    // Text made only of blanks counts as a value here, not as empty.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Two values of a field compared by their type, Null as Null (a Null number is no 0).
bool stessoValore(const QVariant &a, const QVariant &b)
{
    // The order of the tests matters. Emptiness comes first, so Null and "" are equal and Null
    // never equals 0. Numbers come next, so the text "12" equals 12 and 1.0 equals 1 within 1e-9.
    // Dates follow, compared by day alone with the time ignored, and last the text of each.
    if (vuoto(a) || vuoto(b))
        return vuoto(a) == vuoto(b);
    bool na = false, nb = false;
    const double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb)
        return std::fabs(da - db) < 1e-9;
    if (a.canConvert<QDateTime>() && b.canConvert<QDateTime>() && a.toDateTime().isValid())
        return a.toDateTime().date() == b.toDateTime().date();
    return a.toString() == b.toString();
}

int intero(db::Database &d, const QString &sql, const QVariantList &v)
{
    // A Null result gives 0.
    return bound::scalar(d, sql, v).toInt();
}

// The P.A. data as their columns store them.
QVariantMap colonnePA(const DatiPA &p)
{
    // PROGRESSIVO_INVIO is text in DatiPA and an integer column: " 7 " becomes 7 and blanks become
    // Null. Text that is no number becomes 0.
    const QString progressivo = p.PROGRESSIVO_INVIO.trimmed();
    return {{QStringLiteral("CUP"), p.CUP},
            {QStringLiteral("CIG"), p.CIG},
            {QStringLiteral("PROGRESSIVO_INVIO"),
             progressivo.isEmpty() ? QVariant() : QVariant(progressivo.toInt())},
            {QStringLiteral("ESIGIBILITAIVA"), p.ESIGIBILITAIVA},
            {QStringLiteral("FORMATOTRASMISSIONE"), p.FORMATOTRASMISSIONE}};
}

QVariantMap colonneAgente(const DatiAgente &a)
{
    // PAGATO as 1 or 0, the way the column stores it.
    return {{QStringLiteral("COD_AGENTE"), a.COD_AGENTE},
            {QStringLiteral("PERCENTUALE"), a.PERCENTUALE},
            {QStringLiteral("PAGATO"), a.PAGATO ? 1 : 0}};
}

// The row as read with the values changed since (mostrati -> nuovi) in place of the read ones.
QVariantMap conModifiche(const QVariantMap &letti, const QVariantMap &mostrati, const QVariantMap &nuovi)
{
    // A column is taken from nuovi only when it differs from what was shown; otherwise the value
    // read stays, along with keys that only letti has, such as COD_DOCUMENTO. Example: read CUP
    // "A", shown "A", typed "B" gives "B"; typed "A" leaves the read value. A key missing from
    // mostrati compares as Null.
    QVariantMap scritti = letti;
    for (auto it = nuovi.constBegin(); it != nuovi.constEnd(); ++it)
        if (!stessoValore(it.value(), mostrati.value(it.key())))
            scritti.insert(it.key(), it.value());
    return scritti;
}

} // namespace

namespace
{

enum class VarianteSchedaContabile {
    NuovaSchedaDaImporto,
    TipoScadenzaAzzerato,
    SegnacolloSpedito,
    DettaglioCentroCosto,
    SegnacolloConservato,
    LogVuoti,
    SollecitoScadenzeTipo2,
    SollecitoFatture,
    IntestazioneConIban,
    MailSenzaAmministrazione,
};

// The installation variants of the accounting card, one row each.
const installazione::Varianti<VarianteSchedaContabile> &variantiSchedaContabile()
{
    using V = VarianteSchedaContabile;
    // Each variant is listed with the installation codes that turn it on.
    static const installazione::Varianti<V> tabella{
        {V::NuovaSchedaDaImporto, {1110}},       // a new card takes the amount and date it was given
        {V::TipoScadenzaAzzerato, {1012}},       // a save clears due-date type 2
        {V::SegnacolloSpedito, {1061, 1066}},    // the parcel follows the document's export flag
        {V::DettaglioCentroCosto, {1012}},       // a single accounting detail row follows the card
        {V::SegnacolloConservato, {1114, 1115}}, // a deleted document keeps its parcel
        {V::LogVuoti, {1118}},                   // the empties' links logged when deleted
        {V::SollecitoScadenzeTipo2, {1012}},     // the reminder lists due dates of type 2
        {V::SollecitoFatture, {1116}},           // the reminder lists invoices (type 1)
        {V::IntestazioneConIban, {1012}},        // the reminder signed with the company and its IBAN
        {V::MailSenzaAmministrazione, {1130}},   // the card's mail signed without "Amministrazione"
    };
    return tabella;
}

// The code defaults to installazione::codice(), read again at each call.
bool variante(VarianteSchedaContabile v, int codice = installazione::codice())
{
    return variantiSchedaContabile().attiva(v, codice);
}

} // namespace

QString DESCRIZIONE_IVA(int codice)
{
    // A Null result comes back as empty text.
    return bound::scalar(archivio(), QStringLiteral("SELECT DESCRIZIONE FROM TB_IVA WHERE CODICE = ?"),
                         {codice})
        .toString();
}

int SCHEDA_DEL_DOCUMENTO(int documento)
{
    // A card needs a document: below 1 this returns 0 without a query. With several cards on the
    // document the highest code wins, and none gives 0 through the Null maximum.
    if (documento < 1)
        return 0;
    return bound::scalar(archivio(),
                         QStringLiteral("SELECT MAX(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                         {documento})
        .toInt();
}

QString CONTO_DA_IBAN(const QString &iban)
{
    // Dots are removed before the cut, so the 15 skipped characters are counted without them.
    // Input of 15 characters or fewer gives empty text.
    QString s = iban;
    s.remove(QLatin1Char('.'));
    return s.mid(15).trimmed();
}

SchedaContabile::SchedaContabile(QObject *parent) : QObject(parent)
{
    // The party record starts blank; caricaAnagrafica fills it.
    INIZIALIZZA_SCH_ANAGRAFICA(anagrafica);
}

SCH_SCHEDARIO SchedaContabile::RECORD_SCHEDA() const
{
    // The card as an SCH_SCHEDARIO record, its date widened to the start of its day.
    // ESIGIBILITAIVA is not on the card: it is read from the document's TB_DOCUMENTI_ORDINI row
    // for this party and trimmed to its first letter. It stays empty for a card without a
    // document.
    SCH_SCHEDARIO r;
    r.CODICE = scheda.CODICE;
    r.TIPO_DOC.CODICE = scheda.COD_TIPO;
    r.PAGAMENTI.CODICE = scheda.COD_PAGAMENTO;
    r.COD_DOCUMENTO = scheda.COD_DOCUMENTO;
    r.ANAGRAFICA = scheda.ANAGRAFICA;
    r.NUM_MOVIMENTO = scheda.NUM_MOVIMENTO;
    r.DATA_MOVIMENTO = scheda.DATA_MOVIMENTO.startOfDay();
    r.RA_PERC = scheda.RA_PERC;
    r.RA_IMPORTO = scheda.RA_IMPORTO;
    r.IMPORTO_ARROTONDAMENTO = scheda.IMPORTO_ARROTONDAMENTO;
    r.TOTALE_IVA = scheda.TOTALE_IVA;
    r.TOTALE_IMPONIBILE = scheda.TOTALE_IMPONIBILE;
    r.V_CAUZIONE = scheda.V_CAUZIONE;
    r.V_RESO = scheda.V_RESO;
    r.COD_CENTROCOSTO = scheda.COD_CENTROCOSTO;
    r.CLI_FOR = scheda.CLI_FOR;
    r.DAREAVERE = scheda.DAREAVERE;
    r.ESPORTA_SDI = scheda.ESPORTA_SDI;
    if (scheda.COD_DOCUMENTO > 0)
        r.ESIGIBILITAIVA =
            bound::scalar(archivio(),
                          QStringLiteral("SELECT ESIGIBILITAIVA FROM TB_DOCUMENTI_ORDINI WHERE "
                                         "COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"),
                          {scheda.COD_DOCUMENTO, scheda.ANAGRAFICA})
                .toString()
                .trimmed()
                .left(1);
    return r;
}

void SchedaContabile::apriScheda(int codice)
{
    // Leaves both new and edit modes. m_letta is the stored copy that later saves compare against,
    // and scheda is the copy the window edits. With nothing read, m_letta is empty and scheda is a
    // blank Scheda. m_codice is left as it was; callers set it.
    m_nuova = false;
    m_modifica = false;
    m_letta = leggiScheda(archivio(), codice);
    scheda = m_letta ? *m_letta : Scheda();
}

void SchedaContabile::apriDocumento()
{
    // m_documentoLetto is the header as stored and documento is the one edited. A card without a
    // document gets a blank header and no stored copy.
    m_documentoLetto.reset();
    if (codiceDocumento() > 0)
        m_documentoLetto = documenti::leggiTestata(archivio(), codiceDocumento());
    documento = m_documentoLetto ? *m_documentoLetto : documenti::TestataDocumento();
}

void SchedaContabile::caricaAnagrafica(int codice)
{
    // The previous party is cleared first, so a code below 1 leaves it blank.
    INIZIALIZZA_SCH_ANAGRAFICA(anagrafica);
    if (codice > 0)
        CARICA_ANAGRAFICA_DA_DATABASE(codice, true, anagrafica);
}

void SchedaContabile::leggiPA()
{
    // Three copies are kept: datiPA is edited, m_paMostrati is what the window showed, and
    // m_paLetti holds the raw column values plus COD_DOCUMENTO, which salvaPA uses as the update's
    // condition. Each call first clears all of them and the SDI receipt. A card without a document
    // or without a row therefore shows empty data with esiste false, and its empty m_paLetti makes
    // salvaPA insert a row.
    datiPA = DatiPA();
    m_paMostrati = datiPA;
    m_paLetti.clear();
    datiPAModificati = false;
    IDENTIFICATIVO_SDI.clear();
    DATA_CONSEGNA_SDI = QDate();
    const int documento = codiceDocumento();
    if (documento < 1)
        return;
    bound::Rows ricevuta(
        archivio(),
        QStringLiteral("SELECT IDENTIFICATIVOSDI, DATAORARICEZIONE_SDI FROM TB_DOCUMENTI_COLLEGATI "
                       "WHERE COD_DOCUMENTO = ?"),
        {documento});
    // Only the first receipt row is used; a Null delivery time leaves the date invalid.
    if (ricevuta.next()) {
        IDENTIFICATIVO_SDI = ricevuta.text(0);
        if (!ricevuta.isNull(1))
            DATA_CONSEGNA_SDI = ricevuta.date(1);
    }
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT CUP, CIG, PROGRESSIVO_INVIO, ESIGIBILITAIVA, FORMATOTRASMISSIONE FROM "
                       "TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
        {documento});
    if (!r.next())
        return;
    datiPA.esiste = true;
    datiPA.CUP = r.text(0);
    datiPA.CIG = r.text(1);
    datiPA.PROGRESSIVO_INVIO = r.isNull(2) ? QString() : QString::number(r.integer(2));
    const QString e = r.text(3);
    // Shown values are normalised while m_paLetti keeps the raw ones. Anything but D or S shows as
    // I, Null and blank included, and anything but FPR12 shows as FPA12.
    datiPA.ESIGIBILITAIVA = e == QLatin1String("D") || e == QLatin1String("S") ? e : QStringLiteral("I");
    datiPA.FORMATOTRASMISSIONE =
        r.text(4) == QLatin1String("FPR12") ? QStringLiteral("FPR12") : QStringLiteral("FPA12");
    m_paMostrati = datiPA;
    m_paLetti = {{QStringLiteral("COD_DOCUMENTO"), documento}};
    for (int i = 0; i < 5; ++i)
        m_paLetti.insert(QString::fromLatin1(kColonnePA[i]), r.value(i));
}

bool SchedaContabile::APRI_SCHEDA_CONTABILE(int codice, bool nuova)
{
    // A new card is prepared but reported as false, like a card not found. m_codice then holds the
    // code NUOVA generated.
    if (nuova) {
        apriScheda(0);
        NUOVA();
        return false;
    }
    apriScheda(codice);
    if (!m_letta) {
        // A card that is no longer stored leaves the window with no code.
        m_codice = 0;
        return false;
    }
    // A document saved again whose posting did not run: completed before its card is shown.
    if (const int documento = scheda.COD_DOCUMENTO;
        documento > 0 && documenti::daContabilizzare(archivio(), documento)) {
        try {
            COMPLETA_CONTABILIZZAZIONI(documento);
        } catch (const db::DbError &e) {
            NOTIFICA().warning(e.message());
        }
        // The card is read again, since completing the posting may have changed it.
        apriScheda(codice);
    }
    m_codice = codice;
    tipoAnagrafica = scheda.CLI_FOR;
    caricaAnagrafica(scheda.ANAGRAFICA);
    apriDocumento();
    leggiPA();
    CODICE_PRIMANOTA = scheda.COD_PRIMANOTA;
    return true;
}

void SchedaContabile::PREPARA_NUOVA_SCHEDA()
{
    apriScheda(0);
    // The party comes from ANAGRAFICA_NUOVA_SCHEDA before NUOVA runs, and NUOVA loads it again
    // only when it differs. A value below 1 leaves the party blank.
    caricaAnagrafica(ANAGRAFICA_NUOVA_SCHEDA);
    NUOVA();
}

void SchedaContabile::NUOVA()
{
    // The party and kind of the caller's fields, else of the card shown now.
    int parte = anagrafica.CODICE;
    QString tipo = tipoAnagrafica;
    // When the caller named a party, that party and TIPO_NUOVA_SCHEDA win, and the party is
    // reloaded only if it is not the one held. An empty kind falls back to the party's own.
    if (ANAGRAFICA_NUOVA_SCHEDA > 0) {
        parte = ANAGRAFICA_NUOVA_SCHEDA;
        tipo = TIPO_NUOVA_SCHEDA;
        if (anagrafica.CODICE != parte)
            caricaAnagrafica(parte);
    }
    if (tipo.isEmpty())
        tipo = anagrafica.COD_TIPO;
    tipoAnagrafica = tipo;
    m_letta.reset();
    m_nuova = true;
    m_modifica = false;
    Scheda &n = scheda;
    n = Scheda();
    // Protocols are numbered per side and company, and every kind but F counts on the C side. The
    // condition text is built from the kind and the company code, not bound.
    const QString condizione =
        QStringLiteral("CLI_FOR='%1' AND COD_DITTA=%2")
            .arg(tipo == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C"))
            .arg(IMPOSTAZIONI.CODICEDITTA);
    // Only a proposal. m_protocolloProposto remembers it so SALVA can tell whether the user typed
    // another number, which is then written as typed.
    m_protocolloProposto = CALCOLA_PROSSIMO_PROGRESSIVO(QStringLiteral("TB_SCHEDARIO"),
                                                        QStringLiteral("PROTOCOLLO"), condizione);
    n.PROTOCOLLO = m_protocolloProposto;
    // The card's code is taken now, before any save, and both m_codice and the card hold it.
    m_codice = GENERA_CODICE(QStringLiteral("TB_SCHEDARIO"));
    n.CODICE = m_codice;
    n.PAGATO = false;
    n.ANAGRAFICA = parte;
    n.CLI_FOR = tipo;
    n.COD_DOCUMENTO = 0;
    // Customer cards start with DAREAVERE 1, supplier cards with 3 and any other kind with 0.
    n.DAREAVERE = tipo == QLatin1String("C") ? 1 : tipo == QLatin1String("F") ? 3 : 0;
    n.DATA_MOVIMENTO = QDate::currentDate();
    n.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    if (IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S") && !anagrafica.COD_CENTROCOSTO.isEmpty())
        n.COD_CENTROCOSTO = anagrafica.COD_CENTROCOSTO;
    // A party without a payment term (code 0 or below) leaves the card's term at 0.
    n.COD_PAGAMENTO = anagrafica.PAGAMENTI.CODICE > 0 ? anagrafica.PAGAMENTI.CODICE : 0;
    // Under this variant the card takes the amount and receipt date the caller set, and document
    // type 31.
    if (variante(VarianteSchedaContabile::NuovaSchedaDaImporto)) {
        n.TOTALE_IMPONIBILE = IMPORTO_NUOVA_SCHEDA;
        n.COD_TIPO = 31;
        n.RICEVIMENTO_DATA = DATA_NUOVA_SCHEDA;
    }
    // A new card carries no cash-book entry, P.A. data or agent. All their read and shown copies
    // are emptied too, so a later save has nothing read to compare against.
    CODICE_PRIMANOTA = 0;
    datiPA = DatiPA();
    m_paMostrati = datiPA;
    m_paLetti.clear();
    agente = DatiAgente();
    m_agenteMostrato = agente;
    m_agenteLetto.clear();
    apriDocumento();
}

void SchedaContabile::MODIFICA()
{
    // Only a card read from the archive can enter edit mode; a new or missing one stays as it is.
    if (m_letta)
        m_modifica = true;
}

void SchedaContabile::ANNULLA()
{
    // Both change flags drop, so the next save writes neither the P.A. row nor the agent row. A
    // new card is dropped whole, its generated code included. A read card gets the stored card and
    // header back.
    m_modifica = false;
    datiPAModificati = false;
    agenteModificato = false;
    if (m_nuova) {
        m_nuova = false;
        m_codice = 0;
        scheda = Scheda();
        documento = documenti::TestataDocumento();
        m_documentoLetto.reset();
        return;
    }
    if (m_letta)
        scheda = *m_letta;
    if (m_documentoLetto)
        documento = *m_documentoLetto;
}

Accertato SchedaContabile::ACCERTA_IN_DUBBIO()
{
    // Called only with m_inDubbio set. NonNoto throws with the doubt still kept, so the next save
    // asks again; every other outcome clears the doubt before deciding.
    const SchedaInDubbio d = *m_inDubbio;
    db::Database &db = archivio();
    const documenti::EsitoInDubbio esito = documenti::accertaInserimento(
        db, QStringLiteral("TB_SCHEDARIO"), QStringLiteral("CODICE"), d.codice, d.scritto);
    if (esito == documenti::EsitoInDubbio::NonNoto)
        throw db::DbError(documenti::messaggioEsitoNonNoto(QStringLiteral("della scheda")));
    m_inDubbio.reset();
    // d.scritta is set only by an update whose commit was in doubt. An insert in doubt carries its
    // identifying columns in d.scritto instead.
    if (d.scritta) {
        // An update: the card is the save's when it holds what the save wrote in the columns it
        // changed. As read, the save runs again; anything else, another workstation changed it,
        // and the save meets that as such.
        const std::optional<Scheda> ora = leggiScheda(db, d.codice);
        // tiene(attesa) holds when every column the save changed, where read and written differ,
        // now equals attesa's value; unchanged columns are not looked at.
        auto tiene = [&](const Scheda &attesa) {
            for (const documenti::ColonnaDocumento<Scheda> &c : colonneScheda())
                if (!documenti::stessoValoreColonna(c, *d.letta, *d.scritta) &&
                    !documenti::stessoValoreColonna(c, *ora, attesa))
                    return false;
            return true;
        };
        // Example: the save changed only TOTALE_IVA from 4 to 5. A stored 4 means not saved, a
        // stored 5 means saved, and a stored 6 is another workstation's change, which the save
        // then meets as a conflict.
        if (!ora || tiene(*d.letta) || !tiene(*d.scritta))
            return Accertato::NonSalvato;
    } else if (esito == documenti::EsitoInDubbio::NonSalvato) {
        // Nothing stored: saved again under the same code.
        scheda.CODICE = d.codice;
        // m_codiceProprio goes to inserisciScheda together with this code, so the insert is tried
        // again under it.
        m_codiceProprio = true;
        return Accertato::NonSalvato;
    }
    if (esito == documenti::EsitoInDubbio::Diverso) {
        // The code holds another row: a new one.
        scheda.CODICE = 0;
        return Accertato::NonSalvato;
    }
    // What the window shows now, against what the save sent.
    const Scheda mia = scheda;
    const documenti::TestataDocumento documentoMio = documento;
    const DatiPA paMiei = datiPA;
    const DatiAgente agenteMio = agente;
    const bool paCambiati = datiPAModificati, agenteCambiato = agenteModificato;
    bool dopo = false;
    // dopo is true when anything the window shows differs from what the uncertain save sent: a
    // card column, a header column, or P.A. or agent data the user changed again.
    for (const documenti::ColonnaDocumento<Scheda> &c : colonneScheda())
        dopo = dopo || !documenti::stessoValoreColonna(c, mia, d.inviata);
    for (const documenti::ColonnaDocumento<documenti::TestataDocumento> &c : documenti::colonneTestata())
        dopo = dopo || !documenti::stessoValoreColonna(c, documentoMio, d.documentoInviato);
    const bool paDopo = paCambiati && colonnePA(paMiei) != colonnePA(d.paInviati);
    const bool agenteDopo = agenteCambiato && colonneAgente(agenteMio) != colonneAgente(d.agenteInviato);
    dopo = dopo || paDopo || agenteDopo;
    // Stored by that save: shown as stored; the cash-book window of its tick follows once.
    m_nuova = false;
    m_modifica = false;
    m_codice = d.codice;
    apriScheda(d.codice);
    tipoAnagrafica = scheda.CLI_FOR;
    apriDocumento();
    leggiPA();
    // The agent is read again only if one had been read before; otherwise the typed agent is left
    // out of the merge below.
    const bool agenteLetto = !m_agenteLetto.isEmpty() && leggiAgente(db, codiceDocumento());
    datiPAModificati = false;
    agenteModificato = false;
    NOTIFICA().information(dopo ? MSG_SALVATO_MODIFICHE_DOPO
                                : QStringLiteral("Il salvataggio precedente della scheda, che il server non "
                                                 "aveva confermato, è andato a buon fine."));
    // The tick it stored, unless changed back since.
    if (d.pagamento.value_or(false) && mia.PAGATO) {
        const EsitoPagamento p = REGISTRAZIONE_SCHEDA_PAGATA(db, d.codice);
        for (const QString &avviso : p.avvisi)
            NOTIFICA().warning(avviso);
        if (p.registrazione) {
            const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(*p.registrazione);
            if (entry > 0)
                CODICE_PRIMANOTA = entry;
            apriScheda(m_codice);
        }
    }
    if (!dopo)
        return Accertato::Salvato;
    // What was typed since the message, on the card as stored: still to be saved.
    if (!m_letta)
        return Accertato::Salvato;
    // The save's own values are the base and the stored card is the other side, so only what was
    // typed since the message comes back, and editing resumes.
    riapplica(d.inviata, mia, d.documentoInviato, documentoMio,
              paDopo ? std::optional<std::pair<DatiPA, DatiPA>>({d.paInviati, paMiei}) : std::nullopt,
              agenteDopo && agenteLetto
                  ? std::optional<std::pair<DatiAgente, DatiAgente>>({d.agenteInviato, agenteMio})
                  : std::nullopt);
    m_modifica = true;
    return Accertato::SalvatoConModifiche;
}

db::DbError SchedaContabile::inDubbio(const db::DbError &e)
{
    // Precondition: m_inDubbio is already set. The card, header, P.A. and agent data as sent are
    // stored so that ACCERTA_IN_DUBBIO can tell later edits from the save.
    m_inDubbio->inviata = scheda;
    m_inDubbio->documentoInviato = documento;
    m_inDubbio->paInviati = datiPA;
    m_inDubbio->agenteInviato = agente;
    return e.withMessage(documenti::messaggioInDubbio(QStringLiteral("della scheda")));
}

void SchedaContabile::SALVA()
{
    // Nothing is saved without a card. An earlier save in doubt is settled first: Salvato or
    // SalvatoConModifiche ends this call with the stored card shown, and only NonSalvato goes on
    // to write.
    if (!CON_SCHEDA())
        return;
    if (m_inDubbio && ACCERTA_IN_DUBBIO() != Accertato::NonSalvato)
        return;
    const bool nuova = m_nuova;
    // before the save
    if (!anagrafica.COD_TIPO.isEmpty())
        scheda.CLI_FOR = anagrafica.COD_TIPO;
    // The card takes the party's kind, when the party has one, and the current company before
    // anything is compared.
    scheda.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    // Totals typed on a supplier's card (the supplier's own invoice) are kept when its document is
    // saved again: the card locks its amounts.
    if (!nuova && scheda.CLI_FOR == QLatin1String("F") && scheda.COD_DOCUMENTO > 0 &&
        cambiate(*m_letta, scheda, {QStringLiteral("TOTALE_IMPONIBILE"), QStringLiteral("TOTALE_IVA")}))
        scheda.BLOCCO_IMPORTI = true;
    // Due dates are made again only for a new card or when a column the generator reads changed. A
    // card whose only change is, say, its description keeps its due dates.
    const bool cambiatiImporti = nuova || cambiate(*m_letta, scheda, lettiDalGeneratore());
    // The paid state changes only when this window's user changed the tick, through the payment
    // store, which refuses it when the stored state is no longer the one shown. A new card is
    // written unpaid first.
    const bool mostrato = nuova ? false : m_letta->PAGATO;
    // A tick is sent only when it differs from the state read: read unpaid and ticked now gives
    // true, unchanged gives none. daScrivere keeps the shown state, so the insert or update never
    // writes PAGATO itself.
    const std::optional<bool> pagamento =
        scheda.PAGATO != mostrato ? std::optional<bool>(scheda.PAGATO) : std::nullopt;

    db::Database &d = archivio();
    std::optional<RichiestaPrimaNota> registra;
    QStringList avvisi;
    Scheda daScrivere = scheda;
    daScrivere.PAGATO = mostrato;
    // Each run starts from daScrivere with no pending registration or warnings, so a repeated run
    // keeps nothing of an earlier one. A protocol above 0 passed in replaces the typed one.
    const auto scrivi = [&](int protocollo) {
        scheda = daScrivere;
        if (protocollo > 0)
            scheda.PROTOCOLLO = protocollo;
        registra.reset();
        avvisi.clear();
        if (nuova)
            m_codice = scheda.CODICE = inserisciScheda(d, scheda, m_codiceProprio);
        else
            aggiornaScheda(d, *m_letta, scheda);
        dopoSalvataggio(d, cambiatiImporti, pagamento, registra, avvisi);
    };
    // prima is the code the window held before the save. An insert replaces m_codice, so the
    // failure paths put prima back.
    const int prima = m_codice;
    // What this window read and what its user typed, re-applied should another workstation's
    // change refuse the save.
    const std::optional<Scheda> lettaPrima = m_letta;
    const std::optional<documenti::TestataDocumento> documentoLettoPrima = m_documentoLetto;
    const documenti::TestataDocumento documentoMio = documento;
    const DatiPA paMostrati = m_paMostrati, paMiei = datiPA;
    const bool paCambiati = datiPAModificati;
    const DatiAgente agenteMostrato = m_agenteMostrato, agenteMio = agente;
    const bool agenteCambiato = agenteModificato;
    const QVariantMap paLetti = m_paLetti, agenteLetto = m_agenteLetto;
    MessaggiDifferiti messaggi; // shown once the save's transaction has ended
    try {
        // The protocol is taken again only while it is still the proposed one. A number the user
        // typed is written as it stands inside a plain transaction.
        if (nuova && scheda.PROTOCOLLO == m_protocolloProposto) {
            // the protocol proposed is taken again under the numbering lock at the save
            const QString condizione =
                QStringLiteral("CLI_FOR='%1' AND COD_DITTA=%2")
                    .arg(scheda.CLI_FOR == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C"))
                    .arg(IMPOSTAZIONI.CODICEDITTA);
            SCRIVI_CON_PROGRESSIVO(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"), condizione,
                                   scrivi);
        } else {
            db::Transaction tr(d);
            scrivi(0);
            tr.commit();
        }
    } catch (const db::DbError &e) {
        // Only an existing card read before can be in doubt here; a new card in doubt is handled
        // further down.
        if (!nuova && e.isCommitInDoubt() && lettaPrima) {
            // Perhaps stored: the window keeps what was typed, and the next save settles first
            // whether the card holds what this one wrote.
            m_codice = prima;
            scheda = daScrivere;
            scheda.PAGATO = !pagamento ? mostrato : *pagamento;
            m_letta = lettaPrima;
            m_documentoLetto = documentoLettoPrima;
            documento = documentoMio;
            m_paMostrati = paMostrati;
            datiPA = paMiei;
            m_paLetti = paLetti;
            m_agenteMostrato = agenteMostrato;
            agente = agenteMio;
            m_agenteLetto = agenteLetto;
            // The record keeps the code, no identifying columns, the tick sent, and the card as
            // read and as written, which ACCERTA_IN_DUBBIO compares with the stored row.
            m_inDubbio = SchedaInDubbio{prima, {}, pagamento, lettaPrima, scheda};
            m_codiceProprio = false;
            m_modifica = true; // what was typed is not known to be stored
            throw inDubbio(e);
        }
        // nothing was stored: the card shows the archive again
        if (!nuova) {
            apriScheda(prima);
            // Another card under the code read (the one read was deleted): never shown in its place.
            if (lettaPrima && m_letta && m_letta->COD_DOCUMENTO != lettaPrima->COD_DOCUMENTO) {
                m_letta.reset();
                scheda = Scheda();
                m_codice = 0;
            }
            apriDocumento();
            // The card read is no longer stored: nothing written, and said as the card's refusal.
            if (e.isConflict() && lettaPrima && !m_letta)
                throw db::DbError::conflict(e.statement(), e.where(),
                                            pagamento ? MSG_SCHEDA_NON_ESISTE
                                                      : MSG_SCHEDA_NON_ESISTE_MODIFICHE);
            // On a conflict with the card still stored, the P.A. and agent rows are read again so
            // the merge has the current values on the other side.
            if (e.isConflict()) {
                leggiPA();
                const bool agenteLetto = !m_agenteLetto.isEmpty() && leggiAgente(d, codiceDocumento());
                if (agenteLetto)
                    agenteModificato = false;
                if (lettaPrima && m_letta) {
                    // A tick changed against a state no longer stored: the other fields typed
                    // here come back, the tick shows the stored state.
                    const bool tickRifiutato = statoPagamentoCambiato(e);
                    const fusione::Versione scelta = riapplica(
                        *lettaPrima, daScrivere, documentoLettoPrima, documentoMio,
                        paCambiati ? std::optional<std::pair<DatiPA, DatiPA>>({paMostrati, paMiei})
                                   : std::nullopt,
                        agenteCambiato && agenteLetto
                            ? std::optional<std::pair<DatiAgente, DatiAgente>>({agenteMostrato, agenteMio})
                            : std::nullopt);
                    // A refused tick keeps the stored state on screen; otherwise the tick the user
                    // set comes back on top of the merge. The message names either the refused
                    // tick or the version the merge chose.
                    if (!tickRifiutato && pagamento)
                        scheda.PAGATO = *pagamento;
                    throw db::DbError::conflict(e.statement(), e.where(),
                                                tickRifiutato ? MSG_STATO_PAGAMENTO_CAMBIATO
                                                              : fusione::messaggioRiapplicate(scelta));
                }
            }
        } else {
            // usato is the code the failed insert used. The window goes back to the code it had
            // and to the typed card.
            const int usato = m_codice;
            m_codice = prima;
            scheda = daScrivere;
            scheda.PAGATO = !pagamento ? mostrato : *pagamento;
            // The code stays on the card when the commit is in doubt, or when the insert under the
            // window's own code met a duplicate key, which may be this card's earlier insert. The
            // identifying columns let ACCERTA_IN_DUBBIO find the row.
            if (usato > 0 && (e.isCommitInDoubt() || (m_codiceProprio && e.isDuplicateKey()))) {
                // The window holds the code the save used: the next save settles what became of it.
                scheda.CODICE = usato;
                m_inDubbio = SchedaInDubbio{usato,
                                            {{QStringLiteral("ANAGRAFICA"), daScrivere.ANAGRAFICA},
                                             {QStringLiteral("CLI_FOR"), daScrivere.CLI_FOR},
                                             {QStringLiteral("COD_DOCUMENTO"), daScrivere.COD_DOCUMENTO},
                                             {QStringLiteral("NUM_MOVIMENTO"), daScrivere.NUM_MOVIMENTO}},
                                            pagamento};
                m_codiceProprio = false;
                throw inDubbio(e);
            }
        }
        // Every other database error: the own-code flag drops and the error goes on.
        m_codiceProprio = false;
        throw;
    } catch (...) {
        // Any other exception: an existing card shows the archive again, and a new one keeps what
        // was typed and its previous code.
        if (!nuova) {
            apriScheda(prima);
            apriDocumento();
        } else {
            m_codice = prima;
            scheda = daScrivere;
            scheda.PAGATO = !pagamento ? mostrato : *pagamento;
        }
        throw;
    }
    // The change flags and the own-code flag drop only after a commit.
    datiPAModificati = false;
    agenteModificato = false;
    m_codiceProprio = false;

    // The cash-book window after the commit: no transaction waits on the user. The entry saved
    // there is the card's through the cash book's store.
    for (const QString &avviso : avvisi)
        NOTIFICA().warning(avviso);
    if (registra) {
        const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(*registra);
        if (entry > 0)
            CODICE_PRIMANOTA = entry;
    }
    // Read again after the cash-book entry, so the card shows what was stored.
    apriScheda(m_codice);
    tipoAnagrafica = scheda.CLI_FOR;
    apriDocumento();
}

void SchedaContabile::RILEGGI()
{
    // Only for a card read from the archive. The current copies are kept before reading again, and
    // the typed values are merged back only when the window was editing and the card still exists.
    if (!m_letta)
        return;
    const bool modifica = m_modifica;
    const Scheda letta = *m_letta, mia = scheda;
    const std::optional<documenti::TestataDocumento> documentoLetto = m_documentoLetto;
    const documenti::TestataDocumento documentoMio = documento;
    const DatiPA paMostrati = m_paMostrati, paMiei = datiPA;
    const bool paCambiati = datiPAModificati;
    const DatiAgente agenteMostrato = m_agenteMostrato, agenteMio = agente;
    const bool agenteCambiato = agenteModificato;
    apriScheda(m_codice);
    apriDocumento();
    leggiPA();
    // The agent is read again only if it was read before. When it is, its change flag drops and
    // the agent takes part in the merge.
    const bool agenteLetto = !m_agenteLetto.isEmpty() && leggiAgente(archivio(), codiceDocumento());
    if (agenteLetto)
        agenteModificato = false;
    if (!m_letta || !modifica)
        return;
    riapplica(letta, mia, documentoLetto, documentoMio,
              paCambiati ? std::optional<std::pair<DatiPA, DatiPA>>({paMostrati, paMiei}) : std::nullopt,
              agenteCambiato && agenteLetto
                  ? std::optional<std::pair<DatiAgente, DatiAgente>>({agenteMostrato, agenteMio})
                  : std::nullopt);
}

fusione::Versione SchedaContabile::riapplica(
    const Scheda &letta, const Scheda &mia, const std::optional<documenti::TestataDocumento> &documentoLetto,
    const documenti::TestataDocumento &documentoMio, const std::optional<std::pair<DatiPA, DatiPA>> &pa,
    const std::optional<std::pair<DatiAgente, DatiAgente>> &agenteMio)
{
    // A three-way merge: letta is the base, mia is the user's version and scheda, already read
    // again, is the stored one. A field changed on both sides to different values is contested.
    // dove collects those fields part by part for chiediVersione, which is asked only when there
    // are some; otherwise the user's version is taken.
    QStringList dove;
    const documenti::RigaTipizzataFusa<Scheda> s =
        documenti::fondiColonne(documenti::colonneScelte(colonneScheda(), {}), letta, mia, scheda);
    if (!s.contesi.isEmpty())
        dove << QStringLiteral("scheda: %1")
                    .arg(fusione::nomiCampi(s.contesi, etichette).join(QStringLiteral(", ")));
    std::optional<documenti::RigaTipizzataFusa<documenti::TestataDocumento>> doc;
    // The header joins the merge only when it was read before and is stored now.
    if (documentoLetto && m_documentoLetto) {
        doc = documenti::fondiColonne(documenti::colonneScelte(documenti::colonneTestata(), {}),
                                      *documentoLetto, documentoMio, documento);
        if (!doc->contesi.isEmpty())
            dove << QStringLiteral("documento: %1")
                        .arg(fusione::nomiCampi(doc->contesi, etichette).join(QStringLiteral(", ")));
    }
    std::optional<fusione::MappeFuse> paFusi, agenteFuso;
    const auto uguali = [](const QString &, const QVariant &a, const QVariant &b) {
        return stessoValore(a, b);
    };
    if (pa) {
        paFusi = fusione::fondiMappe(colonnePA(pa->first), colonnePA(pa->second), colonnePA(datiPA), uguali);
        if (!paFusi->contesi.isEmpty())
            dove << QStringLiteral("dati P.A.: %1")
                        .arg(fusione::nomiCampi(paFusi->contesi, etichette).join(QStringLiteral(", ")));
    }
    if (agenteMio) {
        agenteFuso = fusione::fondiMappe(colonneAgente(agenteMio->first), colonneAgente(agenteMio->second),
                                         colonneAgente(agente), uguali);
        if (!agenteFuso->contesi.isEmpty())
            dove << QStringLiteral("agente: %1")
                        .arg(fusione::nomiCampi(agenteFuso->contesi, etichetteAgente)
                                 .join(QStringLiteral(", ")));
    }
    const fusione::Versione v = dove.isEmpty() ? fusione::Versione::Propria : fusione::chiediVersione(dove);
    scheda = s.valori(v);
    if (doc)
        documento = doc->valori(v);
    // The values come back from the merged columns; a field mine did not change is the stored one.
    auto daMio = [&](const fusione::MappeFuse &f, const QVariantMap &ora, const QString &nome) {
        // A P.A. or agent field is taken from the user's version when the merged value differs
        // from the stored one, and otherwise stays as read now. Example: stored CUP "X" and merged
        // "Y" gives the typed CUP.
        return !stessoValore(f.valori(v).value(nome), ora.value(nome));
    };
    auto diverse = [](const QVariantMap &a, const QVariantMap &b) {
        for (auto it = a.constBegin(); it != a.constEnd(); ++it)
            if (!stessoValore(it.value(), b.value(it.key())))
                return true;
        return false;
    };
    if (paFusi) {
        const QVariantMap ora = colonnePA(datiPA);
        const DatiPA &m = pa->second;
        if (daMio(*paFusi, ora, QStringLiteral("CUP")))
            datiPA.CUP = m.CUP;
        if (daMio(*paFusi, ora, QStringLiteral("CIG")))
            datiPA.CIG = m.CIG;
        if (daMio(*paFusi, ora, QStringLiteral("PROGRESSIVO_INVIO")))
            datiPA.PROGRESSIVO_INVIO = m.PROGRESSIVO_INVIO;
        if (daMio(*paFusi, ora, QStringLiteral("ESIGIBILITAIVA")))
            datiPA.ESIGIBILITAIVA = m.ESIGIBILITAIVA;
        if (daMio(*paFusi, ora, QStringLiteral("FORMATOTRASMISSIONE")))
            datiPA.FORMATOTRASMISSIONE = m.FORMATOTRASMISSIONE;
        // The change flag stays up only if the result differs from what is stored, so a save
        // writes nothing when the merge landed on the stored values.
        datiPAModificati = diverse(colonnePA(datiPA), ora);
    }
    if (agenteFuso) {
        const QVariantMap ora = colonneAgente(agente);
        const DatiAgente &m = agenteMio->second;
        if (daMio(*agenteFuso, ora, QStringLiteral("COD_AGENTE")))
            agente.COD_AGENTE = m.COD_AGENTE;
        if (daMio(*agenteFuso, ora, QStringLiteral("PERCENTUALE")))
            agente.PERCENTUALE = m.PERCENTUALE;
        if (daMio(*agenteFuso, ora, QStringLiteral("PAGATO")))
            agente.PAGATO = m.PAGATO;
        agenteModificato = diverse(colonneAgente(agente), ora);
    }
    // Edit mode resumes in every case, since the merged values are not stored yet.
    m_modifica = true;
    return v;
}

void SchedaContabile::dopoSalvataggio(db::Database &d, bool cambiatiImporti, std::optional<bool> pagamento,
                                      std::optional<RichiestaPrimaNota> &registra, QStringList &avvisi)
{
    // Runs inside the save's transaction, after the card was written. These values are taken
    // before the steps because the tick step changes scheda.PAGATO. registra and avvisi go back to
    // SALVA, which acts on them after the commit.
    const int codice = m_codice;
    const int documento = scheda.COD_DOCUMENTO;
    const QString cliFor = scheda.CLI_FOR;
    const bool blocco = scheda.BLOCCO_IMPORTI;
    using V = VarianteSchedaContabile;

    // 1-2: the agent commission and the electronic-invoice data of the document
    bool esigibilitaCambiata = false;
    if (documento > 0) {
        salvaAgente(d, documento);
        // salvaPA reports whether the row's VAT chargeability changed; step 4 then makes the due
        // dates follow it when it does not make them again.
        esigibilitaCambiata = salvaPA(d, documento);
    }
    // 3
    if (variante(V::TipoScadenzaAzzerato)) {
        // Due-date type 2 goes to 0 on every card of the document, or only on this card when it
        // has no document.
        if (documento > 0)
            bound::exec(
                d,
                QStringLiteral("UPDATE TB_SCHEDARIO SET COD_TIPOSCADENZA = 0 WHERE COD_DOCUMENTO = ? AND "
                               "COD_TIPOSCADENZA = 2"),
                {documento});
        else
            bound::exec(d,
                        QStringLiteral("UPDATE TB_SCHEDARIO SET COD_TIPOSCADENZA = 0 WHERE CODICE = ? AND "
                                       "COD_TIPOSCADENZA = 2"),
                        {codice});
    }
    // 4: a customer's due dates follow the amounts, dates and term the generator reads; paid or
    // presented ones stay as they are, said by this save alone
    bool avvisate = false;
    // Example: a customer's card whose taxable amount changed and whose amounts are not locked
    // gets new due dates; a supplier's card, a locked card or an unchanged one does not.
    if (cliFor == QLatin1String("C") && !blocco && cambiatiImporti) {
        ScadenzeBloccate bloccate = ScadenzeBloccate::Libere;
        generaScadenzeNellaTransazione(QStringLiteral("C"), codice, &bloccate);
        avvisate = bloccate != ScadenzeBloccate::Libere;
        if (avvisate)
            avvisi << (bloccate == ScadenzeBloccate::Presentate ? MSG_SCADENZE_PRESENTATE
                                                                : MSG_SCADENZE_PAGATE(codice));
    } else if (esigibilitaCambiata) {
        scadenzeDopoEsigibilita(documento);
    }

    // 5: the single due date's amount follows the card's while it is unpaid (under the card's
    // lock); a paid one keeps it
    if (SCADENZA_UNICA_CON_PRIMANOTA(installazione::codice())) {
        const PagamentiScheda p = bloccaScheda(d, codice);
        // Acts only when the term is single and the card has exactly one due date. An unpaid due
        // date takes importoDovuto. A paid one keeps its amount, with a warning only when the
        // card's amounts changed, step 4 gave no warning and the two differ by half a cent or
        // more, such as 100.00 against 100.01.
        if (p.unica && p.scadenze.size() == 1) {
            const ScadenzaPagamento &r = p.scadenze.first();
            const double dovuto = importoDovuto(codice);
            if (!r.STATO)
                bound::exec(
                    d,
                    QStringLiteral("UPDATE TB_SCADENZIARIO SET IMPORTO = ?, COD_DITTA = ?, TB_COLLEGATO = "
                                   "'TB_SCHEDARIO', FLAG_PRESENTATO = 0 WHERE COD_DOCUMENTO = ? AND "
                                   "ORDINE = ?"),
                    {dovuto, scheda.COD_DITTA, codice, r.ORDINE});
            else if (cambiatiImporti && !avvisate && std::fabs(r.IMPORTO - dovuto) >= 0.005)
                avvisi << MSG_SCADENZE_PAGATE(codice);
        }
    }
    // "Cambia anagrafica": the card's payments in the cash book follow its party
    if (m_letta && m_letta->ANAGRAFICA != scheda.ANAGRAFICA)
        ANAGRAFICA_PAGAMENTI(d, codice, scheda.ANAGRAFICA, scheda.CLI_FOR);
    // The tick this window's user changed, through the payment store
    if (pagamento) {
        // the card as this window read it (its document as this save left it)
        EsitoPagamento e = PAGA_SCHEDA(d, codice, *pagamento, m_letta ? scheda.COD_DOCUMENTO : -1);
        scheda.PAGATO = *pagamento; // written back into the document below
        avvisi << e.avvisi;
        if (e.registrazione) {
            registra = e.registrazione;
            registra->VERSO = versoDaDareAvere(scheda.DAREAVERE);
            // The cash-book request takes its side from DAREAVERE and today's date as eight
            // digits, year first.
            registra->DATA_REGISTRAZIONE = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        }
    }
    // Read from the row, since the payment store may have set the card's cash-book entry in this
    // transaction.
    CODICE_PRIMANOTA =
        intero(d, QStringLiteral("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {codice});
    // 6: the parcel of a shipped customer's document
    if (variante(V::SegnacolloSpedito) && documento > 0 && cliFor == QLatin1String("C") &&
        (scheda.COD_TIPO == 31 || scheda.COD_TIPO == 1)) {
        // Only customer documents of type 31 or 1 under the variant. The parcel with the lowest
        // VABNSP takes SPEDITO 1 when the document's ESPORTA is 1, else 0; without a parcel
        // nothing is updated.
        const bool esportato =
            intero(d, QStringLiteral("SELECT ESPORTA FROM TB_DOCUMENTI WHERE CODICE = ?"), {documento}) == 1;
        const QVariant primo = bound::scalar(
            d, QStringLiteral("SELECT MIN(VABNSP) FROM TB_DOCUMENTI_CORRIERE WHERE COD_DOCUMENTO = ?"),
            {documento});
        if (!primo.isNull())
            bound::exec(
                d,
                QStringLiteral("UPDATE TB_DOCUMENTI_CORRIERE SET SPEDITO = ? WHERE COD_DOCUMENTO = ? AND "
                               "VABNSP = ?"),
                {esportato ? 1 : 0, documento, primo});
    }
    // 7
    if (variante(V::DettaglioCentroCosto) &&
        intero(d, QStringLiteral("SELECT COUNT(*) FROM TB_CONTABILITA_DETTAGLIO WHERE COD_SCHEDARIO = ?"),
               {codice}) == 1)
        bound::exec(
            d,
            QStringLiteral("UPDATE TB_CONTABILITA_DETTAGLIO SET COD_PIANOCONTI = ?, IMPORTO_IMPONIBILE = ?, "
                           "IMPORTO_IVA = ?, COD_DITTA = ? WHERE COD_SCHEDARIO = ?"),
            {scheda.COD_CENTROCOSTO.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                              : QVariant(scheda.COD_CENTROCOSTO),
             scheda.TOTALE_IMPONIBILE, scheda.TOTALE_IVA, scheda.COD_DITTA, codice});
    // 8 and 10: the card's fields written back into the document, with the document's own
    // ("A&pplica")
    if (documento > 0)
        aggiornaDocumento(d);
    // 9
    if (IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S") && OPZIONI_GENERALI.ATTIVAZIONE_CONTABILITA == 1) {
        // With cost centres on and accounting active, the detail rows are made again from the card
        // as it is now stored in this transaction.
        SCH_SCHEDARIO s;
        CARICA_SCHEDARIO_DA_DATABASE(codice, false, s);
        GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(s);
    }
}

bool SchedaContabile::salvaPA(db::Database &d, int documento)
{
    if (!datiPAModificati)
        return false;
    const QVariantMap nuovi = colonnePA(datiPA);
    const auto esigibilita = [](const QVariant &v) {
        const QString e = v.toString().trimmed();
        return e.isEmpty() ? QStringLiteral("I") : e;
    };
    const QString esigibilitaPrima = esigibilita(m_paLetti.value(QStringLiteral("ESIGIBILITAIVA")));
    if (!m_paLetti.isEmpty()) {
        // Only what was changed here, where the row still holds what was read.
        const QVariantMap scritti = conModifiche(m_paLetti, colonnePA(m_paMostrati), nuovi);
        // updateChanged receives the read row and the row to write. m_paLetti then becomes that
        // row, so a second save compares with what this one wrote.
        db::updateChanged(d, QStringLiteral("TB_DOCUMENTI_ORDINI"), {QStringLiteral("COD_DOCUMENTO")},
                          m_paLetti, scritti);
        m_paLetti = scritti;
    } else {
        // None when read: one added meanwhile by another workstation is not overwritten.
        if (intero(d, QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
                   {documento}) > 0)
            throw db::DbError::conflict(QStringLiteral("INSERT TB_DOCUMENTI_ORDINI"));
        // The new row is written under the card's party and m_paLetti is set to it, so the next
        // save updates it instead of inserting again.
        bound::exec(
            d,
            QStringLiteral(
                "INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG, "
                "PROGRESSIVO_INVIO, ESIGIBILITAIVA, FORMATOTRASMISSIONE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {documento, scheda.ANAGRAFICA, nuovi.value(QStringLiteral("CUP")),
             nuovi.value(QStringLiteral("CIG")), nuovi.value(QStringLiteral("PROGRESSIVO_INVIO")),
             nuovi.value(QStringLiteral("ESIGIBILITAIVA")),
             nuovi.value(QStringLiteral("FORMATOTRASMISSIONE"))});
        m_paLetti = nuovi;
        m_paLetti.insert(QStringLiteral("COD_DOCUMENTO"), documento);
    }
    m_paMostrati = datiPA;
    // esiste turns true after either path.
    datiPA.esiste = true;
    return esigibilita(m_paLetti.value(QStringLiteral("ESIGIBILITAIVA"))) != esigibilitaPrima;
}

void SchedaContabile::salvaAgente(db::Database &d, int documento)
{
    // Nothing is done without a change. With no agent read, the document's agent row is updated
    // without a condition; when no row exists, that update affects nothing.
    if (!agenteModificato)
        return;
    if (m_agenteLetto.isEmpty()) {
        // never read: nothing to compare with
        bound::exec(
            d,
            QStringLiteral("UPDATE TB_DOCUMENTI_AGENTE SET PERCENTUALE = ?, PAGATO = ?, COD_AGENTE = ? WHERE "
                           "COD_DOCUMENTO = ?"),
            {agente.PERCENTUALE, agente.PAGATO ? 1 : 0, agente.COD_AGENTE, documento});
        return;
    }
    const QVariantMap scritti =
        conModifiche(m_agenteLetto, colonneAgente(m_agenteMostrato), colonneAgente(agente));
    // After the write, m_agenteLetto and m_agenteMostrato follow what was written.
    db::updateChanged(d, QStringLiteral("TB_DOCUMENTI_AGENTE"), {QStringLiteral("COD_DOCUMENTO")},
                      m_agenteLetto, scritti);
    m_agenteLetto = scritti;
    m_agenteMostrato = agente;
}

bool SchedaContabile::leggiAgente(db::Database &d, int documento)
{
    // When the document has no agent row this returns false, with m_agenteLetto empty and agente
    // left as it was. Otherwise agente, the shown copy and the raw read row with COD_DOCUMENTO are
    // all set from that one row.
    m_agenteLetto.clear();
    bound::Rows r(d,
                  QStringLiteral("SELECT COD_AGENTE, PERCENTUALE, PAGATO FROM TB_DOCUMENTI_AGENTE WHERE "
                                 "COD_DOCUMENTO = ?"),
                  {documento});
    if (!r.next())
        return false;
    agente = {true, r.integer(0), r.number(1), r.integer(2) != 0};
    m_agenteMostrato = agente;
    m_agenteLetto = {{QStringLiteral("COD_DOCUMENTO"), documento},
                     {QStringLiteral("COD_AGENTE"), r.value(0)},
                     {QStringLiteral("PERCENTUALE"), r.value(1)},
                     {QStringLiteral("PAGATO"), r.value(2)}};
    return true;
}

void SchedaContabile::PREPARA_AGENTE(int agenteCorrente)
{
    const int documento = codiceDocumento();
    if (documento < 1)
        return;
    db::Database &d = archivio();
    db::Transaction tr(d);
    // Runs in one transaction. An existing row with percentage 0 gets the party's agent percentage
    // and the given agent; a missing row is inserted with them, unpaid and with amount 0.
    // m_agenteLetto follows each write, so a later save compares against it.
    if (leggiAgente(d, documento)) {
        if (agente.PERCENTUALE == 0) {
            agente.PERCENTUALE = anagrafica.PERC_AGENTI;
            agente.COD_AGENTE = agenteCorrente;
            bound::exec(d,
                        QStringLiteral("UPDATE TB_DOCUMENTI_AGENTE SET PERCENTUALE = ?, COD_AGENTE = ? WHERE "
                                       "COD_DOCUMENTO = ?"),
                        {agente.PERCENTUALE, agente.COD_AGENTE, documento});
            m_agenteLetto.insert(QStringLiteral("PERCENTUALE"), agente.PERCENTUALE);
            m_agenteLetto.insert(QStringLiteral("COD_AGENTE"), agente.COD_AGENTE);
        }
    } else {
        agente = {true, agenteCorrente, anagrafica.PERC_AGENTI, false};
        bound::exec(
            d,
            QStringLiteral("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PAGATO, IMPORTO, "
                           "PERCENTUALE) VALUES (?, ?, 0, 0, ?)"),
            {documento, agenteCorrente, agente.PERCENTUALE});
        m_agenteLetto = colonneAgente(agente);
        m_agenteLetto.insert(QStringLiteral("COD_DOCUMENTO"), documento);
    }
    tr.commit();
    m_agenteMostrato = agente;
    agenteModificato = false;
}

void SchedaContabile::AGGIORNA_DOCUMENTO()
{
    if (codiceDocumento() < 1 || !m_documentoLetto)
        return;
    db::Database &d = archivio();
    // The whole transaction runs again on a deadlock, aggiornaDocumento included.
    db::retryOnDeadlock(d, [&] {
        db::Transaction tr(d);
        aggiornaDocumento(d);
        tr.commit();
    });
}

void SchedaContabile::aggiornaDocumento(db::Database &d)
{
    // Needs a document read with the card. Only card types 1, 4 and 5 carry their own fields into
    // the header, while the collection charges follow for every type. Nothing is written when the
    // header ends up equal to the one read.
    const int codice = codiceDocumento();
    if (codice < 1 || !m_documentoLetto)
        return;
    const documenti::TestataDocumento &letta = *m_documentoLetto;
    documenti::TestataDocumento nuova = documento;
    const int tipo = scheda.COD_TIPO;
    QStringList ddtColonne;
    if (tipo == 1 || tipo == 4 || tipo == 5) {
        // The card's fields it changed since it read them (a new card: all of them) reach the
        // document; a supplier's card never carries an agent into its documents.
        const bool cliente =
            tipoAnagrafica == QLatin1String("C") || anagrafica.COD_TIPO == QLatin1String("C");
        // A new card, with no m_letta, counts every column as changed; a read card counts only
        // those that differ from it.
        const auto cambiato = [&](const QString &colonna) {
            return !m_letta || cambiate(*m_letta, scheda, {colonna});
        };
        if (cambiato(QStringLiteral("PAGATO")))
            nuova.PAGATO = scheda.PAGATO;
        if (cambiato(QStringLiteral("NUM_MOVIMENTO")))
            nuova.MOVIM_NUM = scheda.NUM_MOVIMENTO;
        if (cambiato(QStringLiteral("DATA_MOVIMENTO")))
            nuova.MOVIM_DATA = scheda.DATA_MOVIMENTO;
        if (cambiato(QStringLiteral("COD_PAGAMENTO")))
            nuova.COD_PAGAMENTO = scheda.COD_PAGAMENTO;
        // A party that is a customer neither as held nor as shown clears the document's agent.
        if (!cliente)
            nuova.COD_AGENTE = 0;
        else if (cambiato(QStringLiteral("AGENTE")))
            nuova.COD_AGENTE = scheda.AGENTE;
        if (IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S") &&
            cambiato(QStringLiteral("IMPORTO_ARROTONDAMENTO")))
            nuova.IMPORTO_ARROTONDAMENTO = scheda.IMPORTO_ARROTONDAMENTO;
        // The delivery notes of a deferred invoice follow its payment and agent.
        if (tipo == 5) {
            // Example: a type 5 invoice ticked paid sends PAGATO to each of its delivery notes
            // listed in TB_DIFFERITI, while an agent left as read sends nothing about the agent.
            if (nuova.PAGATO != letta.PAGATO)
                ddtColonne << QStringLiteral("PAGATO");
            if (nuova.COD_AGENTE != letta.COD_AGENTE)
                ddtColonne << QStringLiteral("COD_AGENTE");
        }
    }
    // The term's collection charges follow a change of term (a value typed by hand stays).
    nuova.SP_INCASSO = documenti::SPESE_INCASSO_DA_SALVARE(d, &letta, nuova);
    if (nuova == letta)
        return;
    if (!ddtColonne.isEmpty()) {
        bound::Rows ddt(d, QStringLiteral("SELECT COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"),
                        {codice});
        QVector<int> codici;
        // The codes are collected before any write, and then each note gets only the listed
        // columns.
        while (ddt.next())
            codici << ddt.integer(0);
        for (int c : std::as_const(codici))
            documenti::scriviCampiTestata(d, c, nuova, ddtColonne);
    }
    // The stored and edited headers both become the written one, so a second call finds them
    // equal.
    documenti::aggiornaTestata(d, letta, nuova);
    m_documentoLetto = nuova;
    documento = nuova;
}

int SchedaContabile::RIGENERA_SCADENZE()
{
    // Returns the generator's count, 0 without a card code. The card is read again after a
    // generation unless it is being edited, in which case the typed values stay.
    if (m_codice < 1)
        return 0;
    const int n = GENERAZIONE_SCADENZE(scheda.CLI_FOR, m_codice);
    if (n > 0 && !IN_MODIFICA())
        apriScheda(m_codice);
    return n;
}

void SchedaContabile::RIGENERA_TOTALI()
{
    const int documento = codiceDocumento();
    if (documento < 1)
        return;
    // The document's totals are squared again for the card's type, and due dates fixed by payment
    // or presentation are reported. ANNULLA then drops the typed edits and the card is read again.
    Quadrature q;
    q.DOCUMENTO_ESISTENTE = true;
    q.ANAGRAFICA_DOCUMENTO = anagrafica;
    q.CODICE_DOCUMENTO = documento;
    q.QUADRA_DOCUMENTO(scheda.COD_TIPO);
    if (q.SCADENZE_FISSATE != ScadenzeBloccate::Libere)
        NOTIFICA().warning(q.SCADENZE_FISSATE == ScadenzeBloccate::Presentate
                               ? MSG_SCADENZE_PRESENTATE
                               : MSG_SCADENZE_PAGATE(m_codice));
    ANNULLA();
    apriScheda(m_codice);
    if (OPZIONI_GENERALI.ATTIVAZIONE_CONTABILITA == 1) {
        SCH_SCHEDARIO s;
        CARICA_SCHEDARIO_DA_DATABASE(m_codice, false, s);
        GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(s);
    }
}

void SchedaContabile::CAMBIA_ANAGRAFICA(int codice, const QString &tipo)
{
    // A code below 1 or no card does nothing. Otherwise the new party goes on the card and its
    // document and is saved at once in edit mode, so SALVA's party step also moves the card's
    // cash-book payments.
    if (codice < 1 || !CON_SCHEDA())
        return;
    caricaAnagrafica(codice);
    tipoAnagrafica = tipo;
    MODIFICA();
    scheda.ANAGRAFICA = codice;
    scheda.CLI_FOR = tipo;
    if (CON_DOCUMENTO())
        documento.COD_ANAG = codice;
    SALVA();
}

QStringList SchedaContabile::ELENCO_SEGNACOLLI()
{
    const int documento = codiceDocumento();
    if (documento < 1)
        return {};
    QStringList righe;
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT VABLNP, VABLNA, VABNRS, VABNSP, VABZNC FROM TB_DOCUMENTI_CORRIERE "
                                 "WHERE COD_DOCUMENTO = ? ORDER BY VABNSP"),
                  {documento});
    // One line per parcel ordered by VABNSP, fields joined by dots, with VABNSP left-padded with
    // zeros to seven characters (123 becomes 0000123). The title line is added only when there is
    // at least one parcel.
    while (r.next())
        righe << QStringLiteral("%1.%2.%3.%4.%5")
                     .arg(r.text(0), r.text(1), r.text(2), r.text(3).rightJustified(7, QLatin1Char('0')),
                          r.text(4));
    if (!righe.isEmpty())
        righe.prepend(QStringLiteral("Elenco Segnacolli BARTOLINI "));
    return righe;
}

void SchedaContabile::CANCELLA_SEGNACOLLI()
{
    const int documento = codiceDocumento();
    if (documento < 1)
        return;
    db::Database &d = archivio();
    db::Transaction tr(d);
    // All the document's parcels go in one transaction.
    bound::exec(d, QStringLiteral("DELETE FROM TB_DOCUMENTI_CORRIERE WHERE COD_DOCUMENTO = ?"), {documento});
    tr.commit();
}

bool SchedaContabile::VUOTI() const
{
    return CON_DOCUMENTO() && m_documentoLetto->FLAG_VUOTI == 1;
}

void SchedaContabile::CAMBIA_VUOTI()
{
    if (!CON_DOCUMENTO())
        return;
    // Only FLAG_VUOTI is written, flipped from the stored value. The local copies change only
    // after the commit, and a failure reads the header again.
    documenti::TestataDocumento nuova = *m_documentoLetto;
    nuova.FLAG_VUOTI = VUOTI() ? 0 : 1;
    db::Database &d = archivio();
    try {
        db::Transaction tr(d);
        documenti::aggiornaTestata(d, *m_documentoLetto, nuova, {QStringLiteral("FLAG_VUOTI")});
        tr.commit();
    } catch (...) {
        // nothing stored: the document shows the archive again
        apriDocumento();
        throw;
    }
    m_documentoLetto->FLAG_VUOTI = nuova.FLAG_VUOTI;
    documento.FLAG_VUOTI = nuova.FLAG_VUOTI;
}

int SchedaContabile::statoSdi() const
{
    // The SDI export state of the card as read, 0 without one.
    return m_letta ? m_letta->ESPORTA_SDI : 0;
}

bool SchedaContabile::REINVIA_SDI()
{
    const int stato = statoSdi();
    // Only states 1 to 3 on a saved card. Under the numbering lock the card's export state returns
    // to 0 and the document's P.A. row takes a new send number; the P.A. data is then read again
    // to show it.
    if (stato < 1 || stato > 3 || m_codice < 1)
        return false;
    const int documento = codiceDocumento();
    db::Database &d = archivio();
    SCRIVI_CON_PROGRESSIVO(
        QStringLiteral("TB_DOCUMENTI_ORDINI"), QStringLiteral("PROGRESSIVO_INVIO"), QString(),
        [&](int progressivo) {
            bound::exec(d, QStringLiteral("UPDATE TB_SCHEDARIO SET ESPORTA_SDI = 0 WHERE CODICE = ?"),
                        {m_codice});
            bound::exec(d,
                        QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET PROGRESSIVO_INVIO = ? WHERE "
                                       "COD_DOCUMENTO = ?"),
                        {progressivo, documento});
        });
    leggiPA();
    return true;
}

void SchedaContabile::APRI_RIFERIMENTI()
{
    // Each source header comes with its type's description, and the selection goes to the first
    // one, or -1 when there are none. A pending new reference is dropped.
    riferimenti.clear();
    m_nuovoRiferimento.reset();
    // a card without document has none (its code 0 would be shared by every such card)
    if (codiceDocumento() > 0) {
        db::Database &d = archivio();
        for (const documenti::TestataDocumento &t :
             documenti::leggiTestateDiProvenienza(d, codiceDocumento()))
            riferimenti.append({t, bound::scalar(d,
                                                 QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE "
                                                                "CODICE = ?"),
                                                 {t.COD_TIPO})
                                       .toString()});
    }
    riferimento = riferimenti.isEmpty() ? -1 : 0;
}

void SchedaContabile::NUOVO_RIFERIMENTO()
{
    const int documento = codiceDocumento();
    if (documento < 1)
        return;
    // The new reference lives only in m_nuovoRiferimento, with code 0 and the card's document as
    // its source, until SALVA_RIFERIMENTO inserts it.
    RiferimentoPA r;
    r.testata.CODICE = 0;
    r.testata.COD_DITTA = scheda.COD_DITTA;
    r.testata.COD_ANAG = scheda.ANAGRAFICA;
    r.testata.COD_DOCUMENTO_PROV = documento;
    r.testata.MOVIM_DATA = scheda.DATA_MOVIMENTO;
    m_nuovoRiferimento = r;
}

const RiferimentoPA *SchedaContabile::riferimentoCorrente() const
{
    // A pending new reference comes first; otherwise the selected index, or null when it is out of
    // range.
    if (m_nuovoRiferimento)
        return &*m_nuovoRiferimento;
    return riferimento >= 0 && riferimento < riferimenti.size() ? &riferimenti.at(riferimento) : nullptr;
}

void SchedaContabile::SALVA_RIFERIMENTO(int tipo, const QString &numero, const QDate &data)
{
    const RiferimentoPA *corrente = riferimentoCorrente();
    if (!corrente)
        return;
    // A new reference is inserted, while an existing one has only its type, number and date
    // updated. The list is then read again and the saved reference selected by code; without a
    // match the selection stays where APRI_RIFERIMENTI put it.
    documenti::TestataDocumento nuova = corrente->testata;
    nuova.COD_TIPO = tipo;
    nuova.MOVIM_NUM = numero;
    nuova.MOVIM_DATA = data;
    db::Database &d = archivio();
    db::Transaction tr(d);
    if (m_nuovoRiferimento)
        nuova.CODICE = documenti::inserisciTestata(d, nuova);
    else
        documenti::aggiornaTestata(
            d, corrente->testata, nuova,
            {QStringLiteral("COD_TIPO"), QStringLiteral("MOVIM_NUM"), QStringLiteral("MOVIM_DATA")});
    tr.commit();
    const int codice = nuova.CODICE;
    APRI_RIFERIMENTI();
    for (int i = 0; i < riferimenti.size(); ++i)
        if (riferimenti.at(i).testata.CODICE == codice)
            riferimento = i;
}

void SchedaContabile::ELIMINA_RIFERIMENTO()
{
    // A pending new reference is only dropped; a stored one is deleted as a document.
    if (m_nuovoRiferimento) {
        m_nuovoRiferimento.reset();
        return;
    }
    const RiferimentoPA *corrente = riferimentoCorrente();
    if (!corrente)
        return;
    db::Database &d = archivio();
    db::Transaction tr(d);
    documenti::eliminaDocumento(d, corrente->testata.CODICE);
    tr.commit();
    const int prima = riferimento;
    APRI_RIFERIMENTI();
    // The selection keeps its index, moved to the last entry when the list got shorter: index 3
    // with three entries left becomes 2.
    riferimento = riferimenti.isEmpty() ? -1 : std::min<int>(prima, int(riferimenti.size()) - 1);
}

void SchedaContabile::ANNULLA_RIFERIMENTO()
{
    m_nuovoRiferimento.reset();
}

QStringList SchedaContabile::ELIMINA_SCHEDA()
{
    // Typed edits are discarded first, so the stored values decide what goes. Everything runs in
    // one transaction. memo lines are returned for the user, while log lines carry the prefix and
    // are written only after the commit.
    ANNULLA();
    const int codice = m_codice;
    if (codice < 1)
        return {};
    const int documento = scheda.COD_DOCUMENTO;
    const int tipo = scheda.COD_TIPO;
    const int parte = scheda.ANAGRAFICA;
    const QString prefisso = QStringLiteral("U_SCHEDA_003: ");
    QStringList memo, log;
    const auto passo = [&](const QString &riga, const QString &rigaLog) {
        memo << riga;
        log << prefisso + rigaLog;
    };
    const QString doc = QString::number(documento);
    const QString card = QString::number(codice);

    db::Database &d = archivio();
    // tables an older archive may lack are skipped
    const auto elimina = [&d](const char *tabella, const QString &condizione, const QVariantList &valori) {
        if (d.hasTable(campo(tabella)))
            bound::exec(d, QStringLiteral("DELETE FROM %1 WHERE %2").arg(campo(tabella), condizione), valori);
    };
    db::Transaction tr(d);
    // The card's lock first: no payment is registered on it while it goes.
    bloccaScheda(d, codice);
    if (documento > 0) {
        // For types 5, 15, 16 and 31, delivery notes linked to this invoice with STATO_STAMPA 2
        // are set back to 0, each one logged.
        if (tipo == 5 || tipo == 15 || tipo == 16 || tipo == 31) {
            bound::Rows ddt(
                d,
                QStringLiteral("SELECT TB_DIFFERITI.COD_DOCDDT FROM TB_DOCUMENTI INNER JOIN TB_DIFFERITI "
                               "ON TB_DOCUMENTI.CODICE = TB_DIFFERITI.COD_DOCDDT WHERE "
                               "TB_DIFFERITI.COD_DOCFATTURA = ? AND TB_DOCUMENTI.STATO_STAMPA = 2"),
                {documento});
            int n = 0;
            while (ddt.next()) {
                bound::exec(d, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 0 WHERE CODICE = ?"),
                            {ddt.integer(0)});
                log << prefisso + QStringLiteral("Cod.Documento ripristinato ") +
                           QString::number(ddt.integer(0));
                ++n;
            }
            if (n > 0) {
                passo(QStringLiteral("-> Riattivazione dei documenti collegati al documento. ( nr. %1 )")
                          .arg(n),
                      QStringLiteral("-> Riattivazione dei documenti collegati al documento. ( nr. %1 )")
                          .arg(n));
            }
            // Type 31 removes its lines further down, after its source order and parcel; the other
            // types remove them now.
            if (tipo != 31)
                documenti::eliminaRighe(d, documento);
            // A type 31 document with a source order sets that order's QUADRATURA back to 0, noted
            // only if a row changed. Its parcel goes unless the variant keeps it.
            if (tipo == 31) {
                const int ordine =
                    intero(d,
                           QStringLiteral("SELECT COD_DOCUMENTO_PROV FROM TB_DOCUMENTI WHERE COD_TIPO = "
                                          "31 AND CODICE = ? AND COD_DOCUMENTO_PROV > 0"),
                           {documento});
                if (ordine > 0) {
                    const QString o =
                        QStringLiteral("-> Identificazione del documento di provenienza (ORDINE:%1)")
                            .arg(ordine);
                    passo(o, o);
                    if (bound::exec(d,
                                    QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 0 WHERE CODICE = ?"),
                                    {ordine}) > 0) {
                        const QString r = QStringLiteral("-> Ordine riattivato (ORDINE:%1)").arg(ordine);
                        passo(r, r);
                    }
                }
                if (!variante(VarianteSchedaContabile::SegnacolloConservato)) {
                    elimina("TB_DOCUMENTI_CORRIERE", QStringLiteral("COD_DOCUMENTO = ?"), {documento});
                    const QString r =
                        QStringLiteral("-> Eliminazione del segnacollo (COD_DOCUEMNTO:%1)").arg(doc);
                    passo(r, r);
                }
                documenti::eliminaRighe(d, documento);
                const QString r =
                    QStringLiteral("-> Eliminazione degli elementi del documento (COD_DOCUMENTO:%1)")
                        .arg(doc);
                passo(r, r);
            }
        } else {
            documenti::eliminaRighe(d, documento);
            const QString r =
                QStringLiteral("-> Eliminazione degli elementi del documento (COD_DOCUMENTO:%1)").arg(doc);
            passo(r, r);
        }
        // the links where the deleted document is the invoice go in every case
        bound::exec(d, QStringLiteral("DELETE FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {documento});
        passo(QStringLiteral("-> Eliminazione dei collegamenti ai dfferiti (TB_DIFFERITI)"),
              QStringLiteral("-> Eliminazione dei collegamenti ai dfferiti (TB_DIFFERITI)"));
        // For type 1, the lowest due-date number filed under this card's code is looked up, and
        // FLAG_STATO is cleared at that number on the cards of this document's source.
        if (tipo == 1) {
            const int rata =
                intero(d, QStringLiteral("SELECT MIN(ORDINE) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"),
                       {codice});
            if (rata > 0)
                bound::exec(d,
                            QStringLiteral(
                                "UPDATE TB_SCADENZIARIO SET FLAG_STATO = NULL WHERE ORDINE = ? AND "
                                "COD_DOCUMENTO IN (SELECT TB_SCHEDARIO.CODICE FROM TB_SCHEDARIO INNER JOIN "
                                "TB_DOCUMENTI ON TB_SCHEDARIO.COD_DOCUMENTO = "
                                "TB_DOCUMENTI.COD_DOCUMENTO_PROV WHERE TB_DOCUMENTI.CODICE = ?)"),
                            {rata, documento});
        }
    }
    // The card's due dates go whether or not it has a document.
    bound::exec(d, QStringLiteral("DELETE FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {codice});
    passo(QStringLiteral("-> Eliminazione delle scadenze (COD_DOCUMENTO:%1)").arg(card),
          QStringLiteral("-> Eliminazione delle scadenze (COD_DOCUMENTO:%1)").arg(card));
    if (documento > 0) {
        documenti::eliminaDocumento(d, documento);
        passo(QStringLiteral("-> Eliminazione del documento vero ( TB_DOCUMENTI.COD_DOCUMENTO:%1)").arg(doc),
              QStringLiteral("-> Eliminazione del documento vero (COD_DOCUMENTO:%1)").arg(doc));
        bound::exec(d, QStringLiteral("DELETE FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
                    {documento});
        passo(QStringLiteral(
                  "-> Eliminazione del DOCUMENTI_ORDINI vero ( TB_DOCUMENTI_ORDINI.COD_DOCUMENTO:%1)")
                  .arg(doc),
              QStringLiteral("-> Eliminazione del DOCUMENTI_ORDINI vero (COD_DOCUMENTO:%1)").arg(doc));
        elimina("TB_DOCUMENTI_NOTA", QStringLiteral("COD_ANAGRAFICA = ? AND COD_DOCUMENTO = ?"),
                {parte, documento});
        passo(QStringLiteral("-> Eliminazione del TB_DOCUMENTI_NOTA "),
              QStringLiteral("-> Eliminazione del TB_DOCUMENTI_NOTA "));
    }
    bound::exec(d, QStringLiteral("DELETE FROM TB_DOCUMENTI_COLLEGATI WHERE COD_SCHEDARIO = ?"), {codice});
    passo(QStringLiteral("-> Eliminazione del TB_DOCUMENTI_COLLEGATI "),
          QStringLiteral("-> Eliminazione del TB_DOCUMENTI_COLLEGATI - COD_SCHEDARIO :  ") + card);
    if (documento > 0) {
        elimina("TB_AGENDA", QStringLiteral("COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"), {documento, parte});
        passo(QStringLiteral("-> Eliminazione Notifiche Fattura in AGENDA "),
              QStringLiteral("-> Eliminazione del TB_AGENDA - COD_DOCUMENTO :  ") + doc);
    }
    bound::exec(d, QStringLiteral("DELETE FROM TB_SCHEDARIO WHERE CODICE = ?"), {codice});
    passo(QStringLiteral("-> Eliminazione della scheda contabile ( TB_DOCUMENTI.COD_DOCUMENTO:%1)").arg(card),
          QStringLiteral("-> Eliminazione della scheda contabile (COD_DOCUMENTO:%1)").arg(card));
    // what else names the card or its document: nothing of it is left behind
    bound::exec(
        d,
        QStringLiteral("DELETE FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ? AND TB_COLLEGATO = "
                       "'TB_SCHEDARIO'"),
        {codice});
    bound::exec(d, QStringLiteral("DELETE FROM TB_CONTABILITA_DETTAGLIO WHERE COD_SCHEDARIO = ?"), {codice});
    // the cash-book entry stays, no longer pointing at the deleted card or document
    staccaVoci(d, codice, documento);
    if (documento > 0) {
        elimina("TB_LOTTI", QStringLiteral("COD_DOCUMENTO = ?"), {documento});
        passo(QStringLiteral("-> Eliminazione degli eventuali lotti attivi ( TB_LOTTI.COD_DOCUMENTO:%1)")
                  .arg(doc),
              QStringLiteral("-> Eliminazione degli eventuali lotti attivi (COD_DOCUMENTO:%1)").arg(doc));
        // Each of these tables is cleared only when it has a COD_DOCUMENTO column; the others are
        // left as they are.
        for (const char *tabella : {"TB_DOCUMENTI_AGENTE", "TB_DOCUMENTI_CORRIERE", "TB_DOCUMENTI_IVA",
                                    "TB_MOVIMENTO_NOTA", "TB_DOCUMENTI_COLLEGATI"})
            if (d.hasColumn(campo(tabella), QStringLiteral("COD_DOCUMENTO")))
                elimina(tabella, QStringLiteral("COD_DOCUMENTO = ?"), {documento});
        if (d.hasTable(QStringLiteral("TB_MOVIMENTO_VUOTI"))) {
            elimina("TB_MOVIMENTO_VUOTI", QStringLiteral("COD_DOCUMENTO = ?"), {documento});
            if (variante(VarianteSchedaContabile::LogVuoti))
                passo(QStringLiteral("-> Eliminazione degli eventuali collegamenti VUOTI ( "
                                     "TB_MOVIMENTO_VUOTI.COD_DOCUMENTO:%1)")
                          .arg(doc),
                      QStringLiteral("-> Eliminazione degli eventuali collegamenti VUOTI (COD_DOCUMENTO:%1)")
                          .arg(doc));
        }
    }
    tr.commit();
    // Log lines are written after the commit, so a delete that throws before it logs nothing.
    for (const QString &riga : log)
        SCRIVI_LOG(riga, QStringLiteral(".log"));
    // The window is left without a card or document.
    m_codice = 0;
    m_letta.reset();
    m_documentoLetto.reset();
    scheda = Scheda();
    this->documento = documenti::TestataDocumento();
    return memo;
}

QStringList SchedaContabile::TESTO_SOLLECITO(int numeroAvviso)
{
    db::Database &d = archivio();
    // colonna cuts or pads text on the right to n characters; amounts are padded on the left to 16
    // so they line up.
    const auto colonna = [](const QString &testo, int n) {
        QString r;
        TAGLIA_E_RIEMPI_A_DESTRA(testo, n, r);
        return r;
    };
    const int parte = scheda.ANAGRAFICA;
    const QString termine =
        bound::scalar(d, QStringLiteral("SELECT PAGA_DESCR FROM TB_PAGAMENTI WHERE CODICE = ?"),
                      {scheda.COD_PAGAMENTO})
            .toString();
    QStringList righe{
        QStringLiteral("Spett.le , ") + anagrafica.NOMINATIVO + QStringLiteral(", ") + anagrafica.MRAGSOC2,
        QString(), QStringLiteral("Modalità di pagamento concordata : ") + termine,
        QStringLiteral("Dall'esame della Vostra situazione contabile si evidenzia alla data odierna cifra "
                       "di scaduto :"),
        QStringLiteral("|") + colonna(QStringLiteral("FATTURA N."), 10) + QStringLiteral("|") +
            colonna(QStringLiteral("DEL"), 10) + QStringLiteral("|") +
            colonna(QStringLiteral("IMPORTO"), 16) + QStringLiteral("|") +
            colonna(QStringLiteral("SCADUTO"), 10) + QStringLiteral("|")};
    QString condizione;
    // The variants pick the rows: unpaid due dates of type 2, or all due dates of type 1 cards.
    // With neither variant no row is listed and the total is 0. Either condition binds only the
    // card's party.
    if (variante(VarianteSchedaContabile::SollecitoScadenzeTipo2))
        condizione =
            QStringLiteral(" WHERE TB_SCHEDARIO.ANAGRAFICA = ? AND TB_SCHEDARIO.COD_TIPOSCADENZA = 2 AND "
                           "COALESCE(TB_SCADENZIARIO.STATO, 0) = 0");
    else if (variante(VarianteSchedaContabile::SollecitoFatture))
        condizione = QStringLiteral(" WHERE TB_SCHEDARIO.ANAGRAFICA = ? AND TB_SCHEDARIO.COD_TIPO = 1");
    double totale = 0;
    if (!condizione.isEmpty()) {
        const QString sql =
            QStringLiteral("SELECT TB_SCHEDARIO.NUM_MOVIMENTO, TB_SCHEDARIO.DATA_MOVIMENTO, "
                           "TB_SCADENZIARIO.IMPORTO, TB_SCADENZIARIO.DM_SCADENZA FROM TB_SCADENZIARIO INNER "
                           "JOIN TB_SCHEDARIO ON TB_SCADENZIARIO.COD_DOCUMENTO = TB_SCHEDARIO.CODICE") +
            condizione + QStringLiteral(" ORDER BY TB_SCADENZIARIO.DM_SCADENZA");
        // the reminder always shows its statement in the query viewer; the user's own switch
        // is left as it is
        MOSTRA_TEST_QUERY(QStringLiteral("Q_SOLLECITO"), {sql});
        bound::Rows r(d, sql, {parte});
        while (r.next()) {
            righe << QStringLiteral("|") + colonna(r.text(0), 10) + QStringLiteral("|") +
                         colonna(r.date(1).toString(QStringLiteral("dd/MM/yyyy")), 10) + QStringLiteral("|") +
                         RIEMPI_STRINGA_A_SINISTRA(formattaConMaschera(FORMATO_IMPORTI, r.number(2)), 16,
                                                   QStringLiteral(" ")) +
                         QStringLiteral("|") + colonna(r.date(3).toString(QStringLiteral("dd/MM/yyyy")), 10) +
                         QStringLiteral("|");
            // The total adds every listed amount.
            totale += r.number(2);
        }
    }
    righe << QString()
          << QStringLiteral("Importo TOTALE A SALDO : ") + formattaConMaschera(FORMATO_IMPORTI, totale)
          << QString()
          << QStringLiteral(
                 "Se nel frattempo avete provveduto al pagamento Vi preghiamo di ritenere nullo il sollecito")
          << QStringLiteral("e indicarcene gli estremi.") << QString()
          << QStringLiteral("Certi di una fattiva collaborazione distintamente ");
    // the signature: the company's own data
    bound::Rows ditta(
        d,
        QStringLiteral("SELECT RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, TEL, PIVA "
                       "FROM TB_DITTA WHERE CODICE = ?"),
        {IMPOSTAZIONI.CODICEDITTA});
    const bool trovata = ditta.next();
    // With the IBAN variant the signature is the company name, address, phone, VAT number and
    // lowest IBAN; otherwise it is the name and three blank lines. A missing company row leaves
    // the fields empty.
    if (variante(VarianteSchedaContabile::IntestazioneConIban)) {
        const QString iban =
            bound::scalar(d, QStringLiteral("SELECT MIN(IBAN) FROM TB_DITTA_BANCA WHERE COD_DITTA = ?"),
                          {IMPOSTAZIONI.CODICEDITTA})
                .toString();
        righe << (trovata ? ditta.text(0) : QString())
              << (trovata ? ditta.text(1) + QLatin1Char(' ') + ditta.text(2) + QStringLiteral(" - ") +
                                ditta.text(3) + QLatin1Char(' ') + ditta.text(4) + QStringLiteral(" (") +
                                ditta.text(5) + QLatin1Char(')')
                          : QString())
              << QStringLiteral("Tel. ") + (trovata ? ditta.text(6) : QString()) +
                     QStringLiteral(" - P.ta iva ") + (trovata ? ditta.text(7) : QString())
              << QString() << QStringLiteral("Iban : ") + iban << QString();
    } else {
        righe << (trovata ? ditta.text(0) : QString()) << QString() << QString() << QString();
    }
    // The notice number is padded to six digits: 42 gives 000042.
    righe << QString()
          << QStringLiteral("AVVISO N° : ") +
                 QString::number(numeroAvviso).rightJustified(6, QLatin1Char('0'));
    return righe;
}

QString SchedaContabile::NOME_PDF_MAIL()
{
    // The type's description, the date and the number make the PDF name.
    const int tipo = scheda.COD_TIPO;
    const QString descrizione =
        bound::scalar(archivio(), QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = ?"),
                      {tipo})
            .toString();
    return documenti::FILE_PDF_DOCUMENTO(descrizione, scheda.DATA_MOVIMENTO, scheda.NUM_MOVIMENTO);
}

QStringList SchedaContabile::TESTO_MAIL()
{
    const int tipo = scheda.COD_TIPO;
    db::Database &d = archivio();
    const QString descrizione =
        bound::scalar(d, QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = ?"), {tipo})
            .toString();
    QString ragsoc, tel;
    bound::Rows ditta(d, QStringLiteral("SELECT RAGSOC, TEL FROM TB_DITTA WHERE CODICE = ?"),
                      {IMPOSTAZIONI.CODICEDITTA});
    // A missing company row leaves the name and phone empty.
    if (ditta.next()) {
        ragsoc = ditta.text(0);
        tel = ditta.text(1);
    }
    const QString numero = scheda.NUM_MOVIMENTO;
    const QString data = scheda.DATA_MOVIMENTO.toString(QStringLiteral("dd/MM/yyyy"));
    // Under this variant the signature drops the "Amministrazione" line and the "Tel. " label. The
    // confidentiality notice and one empty line close the text.
    const bool i1130 = variante(VarianteSchedaContabile::MailSenzaAmministrazione);
    return QStringList{QStringLiteral("Spett.le ") + anagrafica.NOMINATIVO,
                       QString(),
                       QStringLiteral("trasmettiamo in allegato la ns. ") + descrizione +
                           QStringLiteral(" N. ") + numero + QStringLiteral(" del ") + data,
                       QString(),
                       QStringLiteral("La ") + descrizione +
                           QStringLiteral(" in allegato ha valore legale ai sensi del DPR 633/1972, Art. 21"),
                       QString(),
                       QStringLiteral("Distinti saluti"),
                       QString(),
                       i1130 ? QString() : QStringLiteral("Amministrazione"),
                       ragsoc,
                       i1130 ? tel : QStringLiteral("Tel. ") + tel,
                       QString(),
                       QString()} +
           documenti::AVVISO_RISERVATEZZA_MAIL() + QStringList{QString()};
}

} // namespace contabilita

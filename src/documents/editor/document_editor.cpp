/*
 * Edits a document's header and grid rows and saves them into TB_DOCUMENTI, TB_MOVIMENTO and the
 * linked tables. A new document gets default header values and a proposed number, while an
 * existing one is read with its lines, notes and deferred-note links. Rows enter the grid through
 * AGGIUNGI_RIGA, which applies price rules and VAT, and every change recomputes the on-screen
 * totals and refreshes the work file. salva writes everything in one transaction, under the
 * numbering lock when a number is assigned, and reruns it on deadlock. A save left in doubt is
 * recorded and settled before the next save, and a conflict is merged three ways with the stored
 * document by riapplicaSuArchivio.
 */
#include "documents/editor/document_editor.h"

#include "core/records/loaders_articles.h"
#include "documents/coverage.h"
#include "documents/editor/save_cascade.h"
#include "reservations/engine.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"
#include "core/services/currency.h"
#include "core/services/sound_cues.h"
#include "documents/model.h"
#include "documents/pending_postings.h"
#include "documents/typed_rows.h"
#include "documents/vat_codes.h"
#include "masterdata/price_lists.h"

#include <QHash>
#include <QSet>

namespace
{

// The installation variants of the document editor, one row each.
enum class VarianteEditor {
    IvaInclusa,             // new documents with prices VAT included
    IvaEsclusa,             // new documents with prices VAT excluded
    PortoFranco,            // delivery notes carriage paid
    RiempiLotti,            // customer lines filled from lots
    ConsegnaAUnAnno,        // line delivery date a year after the document's
    CausaleVendita,         // delivery reason "VENDITA", boxes as appearance
    TestoStandard,          // standard text 1 on new documents
    TestoPerSottocategoria, // standard text from the customer's subcategory
    NumeroResaFornitore,    // supplier types 3 and 41 numbered on opening
    NumeroPerResa,          // number proposed again when the return flag changes
    IvaInclusaCliente,      // customer prices VAT included; line VAT code wins over an article without one
    CodiceIvaRigaPrevale,   // the price-list line's VAT code wins
    UnitaArticolo,          // the article's unit on new lines, not "Pz."
    PrezzoPerQuantita,      // price by quantity
    SenzaDistinta,          // no bill of materials expanded
    ImportoLordo,           // line amount VAT included as price times quantity
    SenzaAvvisoIva,         // no warning for lines without VAT
    NumeroFornitoreAlSalvataggio, // supplier types 3 and 41 numbered when saved
    NumeroFacoltativo,            // a document may be saved without a number
    ArriviOrdini,                 // arrivals matched to customer orders
    TestateFornitori,             // supplier headers created from a customer type 7
    SommaRighe,                   // a repeated article adds to its first row
};

// Each variant lists the installation codes it belongs to, and the editor checks a variant only
// through attiva(). A variant can appear in several lists, and several variants can share one
// code.
const installazione::Varianti<VarianteEditor> &variantiEditor()
{
    // A function-local static, so the table is built once, on first use.
    static const installazione::Varianti<VarianteEditor> tabella{
        {VarianteEditor::IvaInclusa, {1006, 1008, 1014, 1017, 1027, 1028, 1057}},
        {VarianteEditor::IvaEsclusa, {1016, 1046}},
        {VarianteEditor::PortoFranco, {1012}},
        {VarianteEditor::RiempiLotti, {1012}},
        {VarianteEditor::ConsegnaAUnAnno, {1012}},
        {VarianteEditor::CausaleVendita, {1029}},
        {VarianteEditor::TestoStandard, {2022}},
        {VarianteEditor::TestoPerSottocategoria, {1008}},
        {VarianteEditor::NumeroResaFornitore, {1006, 1016, 1017, 1057, 1060, 1066}},
        {VarianteEditor::NumeroPerResa, {1001, 1004, 1006, 1014, 1016, 1028, 1029, 1030, 1031, 1053}},
        {VarianteEditor::IvaInclusaCliente, {1045}},
        {VarianteEditor::CodiceIvaRigaPrevale, {1016, 1061, 1066, 1068}},
        {VarianteEditor::UnitaArticolo, {1031, 1053}},
        {VarianteEditor::PrezzoPerQuantita, {1033}},
        {VarianteEditor::SenzaDistinta, {1005, 1060}},
        {VarianteEditor::ImportoLordo, {1028}},
        {VarianteEditor::SenzaAvvisoIva, {1031}},
        {VarianteEditor::NumeroFornitoreAlSalvataggio, {1006, 1017, 1057}},
        {VarianteEditor::NumeroFacoltativo, {1011}},
        {VarianteEditor::ArriviOrdini, {1010, 1041}},
        {VarianteEditor::TestateFornitori, {1014}},
        {VarianteEditor::SommaRighe,
         {1008, 1010, 1012, 1013, 1014, 1017, 1018, 1019, 1020, 1021, 1027, 1031, 1032, 1033,
          1034, 1036, 1044, 1045, 1051, 1053, 1057, 1078, 1079, 1082, 1086, 1090, 1093, 2022}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// AGGIUNGI_RIGA and CALCOLA_TOTALI_VIDEO share this text, and the totals clear m_messaggio only
// when it still holds exactly this message, so both places must use this constant.
const QString kMancaIva = QStringLiteral("Manca il codice IVA !");

// Orders whose lines all stand carried are closed.
void chiudiOrdini(db::Database &db, const QSet<int> &ordini)
{
    // The set comes from scriviSegni and can hold documents of any type; only the UPDATE below
    // limits the change to orders (COD_TIPO 10).
    for (int ordine : ordini) {
        // A line counts as open when its STATO is NULL or anything other than 11. For example,
        // lines in states 11, 11 and NULL give 1, and the order stays open.
        const int aperte =
            bound::scalar(db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                         "(STATO IS NULL OR STATO <> 11)"),
                          {ordine})
                .toInt();
        // The update only moves an order from QUADRATURA 0 to 11, so an order already closed, or
        // of another type, is left as it is.
        if (aperte == 0)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ? AND COD_TIPO = 10 "
                               "AND QUADRATURA = 0"),
                {ordine});
    }
}

// A value refused before writing.
struct ValoreNonValido {
    // Thrown by controllaValori, which salva calls before any transaction opens, so a refused
    // value writes nothing.
    QString messaggio;
};

} // namespace

// The header columns the editor owns. aggiornaTestata writes only these on an existing header, and
// the in-doubt checks and the three-way header merge compare only these, so a column missing here
// is never written or merged by the editor.
const QStringList &colonneTestataEditor()
{
    static const QStringList colonne{QStringLiteral("CODICE"),
                                     QStringLiteral("COD_TIPO"),
                                     QStringLiteral("COD_ANAG"),
                                     QStringLiteral("COD_DITTA"),
                                     QStringLiteral("MOVIM_NUM"),
                                     QStringLiteral("MOVIM_DATA"),
                                     QStringLiteral("RESA"),
                                     QStringLiteral("COD_PAGAMENTO"),
                                     QStringLiteral("PAGATO"),
                                     QStringLiteral("SP_INCASSO"),
                                     QStringLiteral("COD_AGENTE"),
                                     QStringLiteral("SP_TRASPORTO"),
                                     QStringLiteral("SP_TRASPORTO_IVA"),
                                     QStringLiteral("IVA_ICLESC"),
                                     QStringLiteral("CODICE_LISTINO"),
                                     QStringLiteral("COD_TESTOSTANDARD"),
                                     QStringLiteral("FLAG_STATO_02"),
                                     QStringLiteral("COD_DESTMERCE"),
                                     QStringLiteral("STATO_STAMPA"),
                                     QStringLiteral("QUADRATURA"),
                                     QStringLiteral("N_COLLI"),
                                     QStringLiteral("PESO"),
                                     QStringLiteral("PORTO"),
                                     QStringLiteral("ASPETTO"),
                                     QStringLiteral("CAUS_TRASP"),
                                     QStringLiteral("COD_VETTORE"),
                                     QStringLiteral("MEZZO_VETTORE"),
                                     QStringLiteral("MEZZO_CEDENTE"),
                                     QStringLiteral("MEZZO_CESSIONARIO")};
    return colonne;
}

// The first list holds the compared row columns. STATO, in the second list, is only written back.
// modificatoDopo and riapplicaSuArchivio use both lists, while stesseRighe uses only the first.
const SalvataggioRighe &regoleRigheEditor()
{
    // STATO is the goods receipt's and the order recall's while an order is open: never compared,
    // written only when the editor changed it.
    static const SalvataggioRighe regole{
        {QStringLiteral("COD_ARTICOLO"), QStringLiteral("DESCRIZIONE"), QStringLiteral("PREZZO"),
         QStringLiteral("COD_MONETA"), QStringLiteral("IVA"), QStringLiteral("QTA"), QStringLiteral("SC1"),
         QStringLiteral("SC2"), QStringLiteral("SC3"), QStringLiteral("PEZZO"), QStringLiteral("CODICE_IVA"),
         QStringLiteral("IVAINCLUSA"), QStringLiteral("IVAINCLUSAA"), QStringLiteral("COD_DOCUMENTO_PROV"),
         QStringLiteral("DATA_CONSEGNA"), QStringLiteral("LOTTO"), QStringLiteral("OMAGGIO"),
         QStringLiteral("SC1_LORDO")},
        {QStringLiteral("STATO")},
        true};
    return regole;
}

QString AnagraficaEditor::nome() const
{
    // A company name wins; otherwise surname, a space, then first name. For example, RAGSOC empty,
    // COGNOME "A" and NOME "B" give "A B".
    return RAGSOC.isEmpty() ? COGNOME + QLatin1Char(' ') + NOME : RAGSOC;
}

// When the party is missing, the record comes back with trovata false and only CODICE set; callers
// check trovata.
AnagraficaEditor leggiAnagraficaEditor(db::Database &db, int codice)
{
    AnagraficaEditor a;
    a.CODICE = codice;
    bound::Rows r(db,
                  QStringLiteral("SELECT COD_TIPO, COD_INTERNO, RAGSOC, RAGSOC2, COGNOME, NOME, FISC_PROV, "
                                 "LISTINO_DEFAULT, CONDIZ_PAGA, COD_AGENTE, COD_SUBCATCLI, PERC_RIVALSA "
                                 "FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {codice});
    if (!r.next())
        return a;
    a.trovata = true;
    // COD_TIPO is trimmed and upper-cased so a padded or lower-case type still matches the
    // editor's comparisons.
    a.COD_TIPO = r.text(0).trimmed().toUpper();
    a.COD_INTERNO = r.text(1);
    a.RAGSOC = r.text(2);
    a.RAGSOC2 = r.text(3);
    a.COGNOME = r.text(4);
    a.NOME = r.text(5);
    a.FISC_PROV = r.text(6);
    a.LISTINO_DEFAULT = r.integer(7);
    a.CONDIZ_PAGA = r.integer(8);
    a.COD_AGENTE = r.integer(9);
    a.COD_SUBCATCLI = r.integer(10);
    a.PERC_RIVALSA = r.number(11);
    return a;
}

EditorDocumento::EditorDocumento(db::Database &db, int anagrafica)
    : m_db(db), m_anagrafica(leggiAnagraficaEditor(db, anagrafica))
{
    // The surcharge box starts ticked only when the party has a positive percentage;
    // impostaRivalsa changes it later.
    m_rivalsa = m_anagrafica.PERC_RIVALSA > 0;
}

EditorDocumento::~EditorDocumento() = default;

// m_esistente must be set before this call, because it chooses between reading and creating. The
// method returns false only when an existing document's header can no longer be read. A new
// document always succeeds.
bool EditorDocumento::APRI_DOCUMENTO(int codice)
{
    // A document whose posting did not run after its save: completed before it is read.
    if (m_esistente && codice > 0 && SERVIZI().completaContabilizzazione && daContabilizzare(m_db, codice))
        SERVIZI().completaContabilizzazione(codice);
    // Notes left by an earlier editor are never stored on this document; a work file still
    // present keeps its notes until the user chooses (scartaFileLavoro).
    if (m_esistente || !fileLavoroPresente())
        m_note.cancellaTutte();
    // For an existing document, m_letta and m_righeLette keep the document as read. They are the
    // base that the update of changed columns, the in-doubt checks and the merge all compare
    // against.
    if (m_esistente) {
        std::optional<TestataDocumento> letta = leggiTestata(m_db, codice);
        if (!letta)
            return false;
        m_letta = letta;
        m_testata = *letta;
        m_righeLette = leggiRighe(m_db, codice);
        m_codice = codice;
        m_tipo = m_testata.COD_TIPO;
        // Only deferred types carry billed notes; for other types the list stays empty, and so
        // does m_collegamenti.
        m_bollette = tipoDifferito(m_tipo) ? leggiBollette(m_db, codice) : QVector<Documento>();
        m_collegamenti.clear();
        if (tipoDifferito(m_tipo)) {
            // The links keep the order of ORDINE, which ricollegaBollette uses to renumber them if
            // the document is stored again as new.
            bound::Rows l(
                m_db,
                QStringLiteral("SELECT COD_DOCDDT, STATO FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? "
                               "ORDER BY ORDINE"),
                {codice});
            while (l.next())
                m_collegamenti.append({l.integer(0), l.integer(1)});
        }
        // A stored document never proposes a number, so salva does not check one again under the
        // numbering lock.
        m_numeroProposto.clear();
        m_insiemeLotti = leggiLottiDocumento(m_db, codice);
        return true;
    }
    // A new document gets its header defaults first, because proponiNumero reads the RESA flag
    // they set.
    nuovaTestata();
    proponiNumero();
    return true;
}

// The order of the VAT-included choice matters, since each later step overrides the earlier ones.
// A customer with PREZZO_IVA "S" starts true, IvaInclusa forces true, IvaEsclusa forces false, and
// carriage paid on a delivery note forces false last.
void EditorDocumento::nuovaTestata()
{
    m_testata = TestataDocumento();
    m_letta.reset();
    m_righeLette.clear();
    m_bollette.clear();
    m_collegamenti.clear();
    // The new document takes its code from the generator at once, so the work file and the notes
    // can be keyed by it before any save.
    m_codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
    const bool cliente = m_anagrafica.cliente();
    bool ivaInclusa = false;
    if (cliente && IMPOSTAZIONI.PREZZO_IVA == QLatin1String("S"))
        ivaInclusa = true;
    if (variantiEditor().attiva(VarianteEditor::IvaInclusa))
        ivaInclusa = true;
    if (variantiEditor().attiva(VarianteEditor::IvaEsclusa))
        ivaInclusa = false;
    m_testata.CODICE = m_codice;
    m_testata.COD_TIPO = m_tipo;
    m_testata.COD_ANAG = m_anagrafica.CODICE;
    m_testata.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    m_testata.SP_TRASPORTO_IVA = IMPOSTAZIONI.IVA_SPEDIZIONE == QLatin1String("S");
    m_testata.COD_AGENTE = m_anagrafica.COD_AGENTE;
    if (variantiEditor().attiva(VarianteEditor::PortoFranco) && m_tipo == documenti::tipo::DDT) {
        m_testata.PORTO = QStringLiteral("FRANCO");
        m_testata.ASPETTO = QStringLiteral("CARTONI");
        m_testata.CAUS_TRASP = QStringLiteral("VENDITA");
        m_testata.MEZZO_CEDENTE = true;
        ivaInclusa = false;
    }
    if (variantiEditor().attiva(VarianteEditor::CausaleVendita)) {
        m_testata.CAUS_TRASP = QStringLiteral("VENDITA");
        m_testata.ASPETTO = QStringLiteral("SCATOLE CARTONI");
    }
    // TestoPerSottocategoria overrides TestoStandard. Under it, only subcategory 1 gets text 1,
    // and every other subcategory gets 0.
    int testo = variantiEditor().attiva(VarianteEditor::TestoStandard) ? 1 : 0;
    if (variantiEditor().attiva(VarianteEditor::TestoPerSottocategoria))
        testo = m_anagrafica.COD_SUBCATCLI == 1 ? 1 : 0;
    m_testata.COD_TESTOSTANDARD = testo;
    m_testata.IVA_ICLESC = ivaInclusa;
    m_testata.CODICE_LISTINO = m_anagrafica.LISTINO_DEFAULT;
    // The return flag follows m_codSint being exactly "R".
    m_testata.RESA = m_codSint == QLatin1String("R");
    m_testata.MOVIM_DATA = QDate::currentDate();
    m_testata.COD_PAGAMENTO = m_anagrafica.CONDIZ_PAGA;
    m_testata.STATO_STAMPA = 0;
    m_testata.QUADRATURA = 0;
    m_testata.FLAG_STATO_02 = 0;
    m_testata.COD_DESTMERCE = 0;
}

// A number is proposed only for the listed customer types, for supplier orders, and for supplier
// types 3 and 41 when NumeroResaFornitore is active. Other documents keep an empty MOVIM_NUM.
void EditorDocumento::proponiNumero()
{
    const bool resa = m_testata.RESA;
    bool numera = false;
    if (m_anagrafica.cliente())
        numera = tra(m_tipo, {1, 3, 4, 6, 7, 10, 21, 22, 30, 31, 33, 41});
    else if (m_anagrafica.fornitore())
        numera = m_tipo == documenti::tipo::ORDINE ||
                 (tra(m_tipo, {3, 41}) && variantiEditor().attiva(VarianteEditor::NumeroResaFornitore));
    if (!numera)
        return;
    const int n = CALCOLA_NUMERO_PROTOCOLLO(m_tipo, m_anagrafica.COD_TIPO, QString(), resa, false);
    // A protocol result of 0 or less leaves both the proposed number and the header's number
    // empty. salva then treats the empty number by its own rules.
    m_numeroProposto = n > 0 ? QString::number(n) : QString();
    m_testata.MOVIM_NUM = m_numeroProposto;
}

// Unlike proponiNumero, this checks neither the party nor the type: with NumeroPerResa active, any
// document gets a fresh number for the new return flag.
void EditorDocumento::resaCambiata()
{
    if (!variantiEditor().attiva(VarianteEditor::NumeroPerResa))
        return;
    const bool resa = m_testata.RESA;
    const int n = CALCOLA_NUMERO_PROTOCOLLO(m_tipo, m_anagrafica.COD_TIPO, QString(), resa, false);
    m_numeroProposto = n > 0 ? QString::number(n) : QString();
    m_testata.MOVIM_NUM = m_numeroProposto;
}

// The lines are read again unless they are those of the open document, already read with its
// header.
bool EditorDocumento::CARICA_RIGHE_DOCUMENTO(int codice)
{
    if (codice != m_codice || !m_letta)
        m_righeLette = leggiRighe(m_db, codice);
    // Without lines, the totals still show the header's costs, and the grid, the work file and the
    // notes are left untouched.
    if (m_righeLette.isEmpty()) {
        CALCOLA_TOTALI_VIDEO(0, 0); // the header's costs
        return false;
    }
    // The grid in the lines' own order: ORDINE_1, then ORDINE_2.
    QVector<const RigaDocumento *> ordinate;
    for (const RigaDocumento &r : std::as_const(m_righeLette))
        ordinate << &r;
    // The sort is stable and compares ORDINE_1 only, so lines with the same ORDINE_1 keep the
    // order leggiRighe returned.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const RigaDocumento *a, const RigaDocumento *b) {
        return a->ORDINE_1 < b->ORDINE_1;
    });
    // While m_caricamento is true, CALCOLA_TOTALI_VIDEO skips the work-file refresh, the figures
    // and the return check. They run once at the end.
    m_caricamento = true;
    m_righe.clear();
    // The discount-on-final-price flag is taken from the first line in grid order and then applies
    // to every row's amount. The list is not empty here, because of the return above.
    m_scontiSulPrezzoFinito = ordinate.first()->SC1_LORDO;
    for (const RigaDocumento *r : std::as_const(ordinate))
        m_righe << rigaGriglia(*r);
    // The source remembered for the next refresh is the last row's.
    m_provenienza = m_righe.isEmpty() ? 0 : m_righe.last().provenienza;
    riscriviFileLavoro();
    m_note.cancellaTutte();
    // Notes are numbered by grid position from 1 and keyed by the line's ORDINE_2, so they must be
    // written after m_righe holds its final order.
    for (int n = 1; n <= m_righe.size(); ++n)
        m_note.SCRIVI_NOTA_RIGA_FILE(m_db, n, codice, m_righe.at(n - 1).ordine2);
    m_caricamento = false;
    CALCOLA_TOTALI_VIDEO(0, 0);
    return true;
}

// The amount is recomputed, not read, so it depends on the header's VAT flag and on
// m_scontiSulPrezzoFinito at the time of the call.
RigaGriglia EditorDocumento::rigaGriglia(const RigaDocumento &r) const
{
    RigaGriglia g;
    g.articolo = r.COD_ARTICOLO;
    g.pezzo = r.PEZZO;
    g.quantita = r.QTA;
    g.descrizione = r.DESCRIZIONE;
    g.prezzo = r.PREZZO;
    g.sc1 = r.SC1;
    g.sc2 = r.SC2;
    g.sc3 = r.SC3;
    g.aliquota = r.IVA;
    g.codiceIva = r.CODICE_IVA;
    g.ivaInclusa = r.IVAINCLUSA;
    g.ivaInclusaA = r.IVAINCLUSAA;
    g.dataConsegna = r.DATA_CONSEGNA;
    g.omaggio = r.OMAGGIO ? QStringLiteral("O") : QString();
    g.provenienza = r.COD_DOCUMENTO_PROV;
    g.stato = r.STATO;
    g.lotto = r.LOTTO;
    g.codMoneta = r.COD_MONETA;
    g.ordine2 = r.ORDINE_2;
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    return g;
}

// The work file is rebuilt from scratch in grid order, each record carrying its own row's source.
void EditorDocumento::riscriviFileLavoro()
{
    // The work file holds the grid's lines.
    CANCELLA_FILE_LAVORO(codiceFileLavoro());
    for (const RigaGriglia &g : std::as_const(m_righe))
        SCRIVI_RECORD_FILE_LAVORO(recordFileLavoro(g, g.provenienza), false, codiceFileLavoro());
}

// Fills the single member m_record and returns a reference to it, so each call overwrites the
// last. A caller that keeps several records must copy them, as CALCOLA_TOTALI_VIDEO does by
// appending to a list.
const RIGA_FILE_LAVORO &EditorDocumento::recordFileLavoro(const RigaGriglia &g, int provenienza)
{
    m_record.setArticolo(g.articolo);
    m_record.setQuantita(g.quantita);
    m_record.setPrezzo(g.prezzo);
    m_record.setAliquota(g.aliquota);
    m_record.setCodiceIva(g.codiceIva);
    m_record.setDescrizione(g.descrizione);
    m_record.setProvenienza(provenienza);
    return m_record;
}

bool EditorDocumento::fileLavoroPresente() const
{
    return ESISTE_FILE_LAVORO(codiceFileLavoro());
}

// Dropping the work file also drops the pending line notes, because they belong to the same
// unsaved editing.
void EditorDocumento::scartaFileLavoro()
{
    CANCELLA_FILE_LAVORO(codiceFileLavoro());
    m_note.cancellaTutte();
}

// Rows are appended to the existing grid, not put in place of it. Each record first tries to add
// to an earlier row of the same article, then enters as mode 3, which keeps the stored price
// unless it is 0.
void EditorDocumento::RICARICA_DA_FILE_LAVORO()
{
    const QList<RIGA_FILE_LAVORO> record = LEGGI_FILE_LAVORO(codiceFileLavoro());
    for (const RIGA_FILE_LAVORO &f : record) {
        m_rigaCorrente = RigaCorrente();
        m_rigaCorrente.IVA = f.aliquota();
        m_rigaCorrente.CODICE_IVA = f.codiceIva();
        m_rigaCorrente.COD_DOCUMENTO_PROV = f.provenienza();
        m_rigaCorrente.QTA = f.quantita();
        m_rigaCorrente.PREZZO = f.prezzo();
        m_rigaCorrente.DESCRIZIONE = f.descrizione();
        m_provenienza = f.provenienza();
        if (!SOMMA_RIGA_ESISTENTE(f.articolo(), m_rigaCorrente.QTA))
            AGGIUNGI_RIGA(f.articolo(), 3);
    }
}

// The list record carries the current minimum discount, so a row added now starts from the same
// floor AGGIUNGI_RIGA applies.
void EditorDocumento::appendiRecordLista(int articolo, double quantita, const QString &descrizione)
{
    m_record.setArticolo(articolo);
    m_record.setQuantita(quantita);
    m_record.setScontoMinimo(leggiScontoMinimo());
    m_record.setValore72(0);
    m_record.setDescrizione(descrizione);
    SCRIVI_RECORD_FILE_LAVORO(m_record, false, codiceFileLavoro());
}

double EditorDocumento::leggiScontoMinimo() const
{
    bool ok = false;
    // A decimal comma is accepted: "2,5" reads as 2.5. Text that is not a number gives 0, not an
    // error.
    const double v = QString(m_scontoMinimo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

// The mode decides where values come from. Mode 0 is a chosen article: quantity 1 and price rules.
// Mode 1 is a component: quantity 1, with the description from the current row. Mode 2 keeps the
// current row's VAT, discounts and delivery date. Mode 3 is a recalled or reloaded line: quantity
// and price from the current row, with price rules only when that price is 0.
bool EditorDocumento::AGGIUNGI_RIGA(int articolo, int modo, const ArticoloEditor *letto)
{
    m_messaggio.clear();
    const bool libera = articolo == ARTICOLO_LIBERO;
    const bool cliente = m_anagrafica.cliente();
    const bool ivaTestata = m_testata.IVA_ICLESC;
    RigaCorrente &rc = m_rigaCorrente;
    ArticoloEditor a;
    if (libera) {
        a.CODICE = ARTICOLO_LIBERO;
    } else if (letto) {
        a = *letto;
    } else if (!leggiArticoloEditor(m_db, articolo, a)) {
        m_messaggio = QStringLiteral("Articolo non presente");
        return false;
    }
    int codiceIva = 0;
    bool flag = false;
    QString unita;
    if (libera) {
        codiceIva = rc.CODICE_IVA;
        // For a free line in mode 3, the VAT-included flag follows the customer or supplier price
        // setting. Otherwise a customer line follows the variant or the current row, and a
        // supplier line follows the row's IVAINCLUSAA.
        if (modo == 3)
            flag = (cliente ? IMPOSTAZIONI.PREZZO_IVA : IMPOSTAZIONI.PREZZOA_IVA) == QLatin1String("S");
        else
            flag = cliente ? (variantiEditor().attiva(VarianteEditor::IvaInclusaCliente) || rc.IVAINCLUSA)
                           : rc.IVAINCLUSAA;
        unita = rc.PEZZO;
    } else {
        // The current row's VAT code wins over the article's only when it is not 0, and either
        // CodiciIvaRigaPrevale is active or IvaInclusaCliente is active and the article has none.
        // For example, row code 4 and article code 0 under IvaInclusaCliente give 4.
        const bool rigaPrevale =
            rc.CODICE_IVA != 0 &&
            ((variantiEditor().attiva(VarianteEditor::IvaInclusaCliente) && a.COD_IVA == 0) ||
             variantiEditor().attiva(VarianteEditor::CodiceIvaRigaPrevale));
        codiceIva = rigaPrevale ? rc.CODICE_IVA : a.COD_IVA;
        // An existing document, or mode 2, keeps the row's own flag. A supplier takes the
        // article's purchase flag. A customer row counts VAT included only when both the article
        // and the header say so.
        if (m_esistente || modo == 2)
            flag = rc.IVAINCLUSA;
        else if (!cliente)
            flag = a.IVAINCLUSAA;
        else
            flag = a.IVAINCLUSA && ivaTestata;
        unita = a.PEZZO;
    }
    // An article without any VAT code is refused with a sound and a message. A free line may go on
    // with code 0.
    if (!libera && codiceIva == 0) {
        m_messaggio = kMancaIva;
        EMETTI_SUONO(1);
        return false;
    }
    const RECORD_IVA record = codiceIva != 0 ? CodiciIva::leggi(m_db, codiceIva) : RECORD_IVA();
    // The looked-up rate counts only when the record returned carries the code that was asked for.
    const bool recordEsiste = codiceIva != 0 && record.CODICE == codiceIva;
    // The current row's rate is filled from the code only when it is still 0, so a rate already
    // typed is kept.
    if (recordEsiste && rc.IVA == 0)
        rc.IVA = record.VALORE;

    RigaGriglia g;
    g.articolo = articolo;
    g.colonna10 = QStringLiteral("0");
    g.ivaInclusa = flag;
    g.ivaInclusaA = rc.IVAINCLUSAA;
    g.codMoneta = rc.COD_MONETA;
    // Modes 0 and 1 always enter quantity 1; the others take the current row's quantity.
    g.quantita = (modo == 0 || modo == 1) ? 1 : rc.QTA;
    if (modo == 2 || modo == 3) {
        g.aliquota = rc.IVA;
        g.codiceIva = rc.CODICE_IVA;
        g.provenienza = rc.COD_DOCUMENTO_PROV;
    } else {
        g.aliquota = recordEsiste ? record.VALORE : rc.IVA;
        g.codiceIva = recordEsiste ? record.CODICE : codiceIva;
    }
    if (libera && g.codiceIva == 0)
        g.codiceIva = codiceIva;

    double p = 0, d = 0;
    // Mode 3 with a typed price keeps that price; with price 0 it falls back to the price rules
    // like a chosen article.
    const bool regole = modo == 0 || (modo == 3 && rc.PREZZO == 0);
    if (regole) {
        // The lots callback runs before the price is computed, only for a customer, a real
        // article, and when a callback is set.
        if (cliente && variantiEditor().attiva(VarianteEditor::RiempiLotti) && m_riempiLotti && !libera)
            m_riempiLotti(articolo);
        ContestoPrezzo c;
        c.tipoAnagrafica = m_anagrafica.COD_TIPO;
        c.listinoAnagrafica = m_anagrafica.LISTINO_DEFAULT;
        c.anagrafica = m_anagrafica.CODICE;
        c.listinoTestata = m_testata.CODICE_LISTINO;
        c.ivaInclusaTestata = ivaTestata;
        c.aliquota = g.aliquota;
        c.prezzoRiga = rc.PREZZO;
        c.quantita = g.quantita;
        prezzoDaRegole(m_db, a, c, p, d);
    } else {
        p = rc.PREZZO;
    }
    // The conversion runs only when the row has no currency of its own, the article is in currency
    // 2, and the setting VALUTA_ARTICOLO is "1".
    if (rc.COD_MONETA == 0 && a.COD_VALUTA == 2 && IMPOSTAZIONI.VALUTA_ARTICOLO == QLatin1String("1")) {
        QString simbolo;
        p = CONVERTI_VALUTA(2, 1, simbolo, p);
    }
    g.prezzo = p;
    // A blank unit, whether empty or a single space, becomes "Pz." unless UnitaArticolo is active,
    // in which case that blank unit is kept.
    if (!unita.isEmpty() && unita != QLatin1String(" "))
        g.pezzo = unita;
    else
        g.pezzo = variantiEditor().attiva(VarianteEditor::UnitaArticolo) ? unita : QStringLiteral("Pz.");
    if (modo == 2) {
        g.sc1 = rc.SC1;
        g.sc2 = rc.SC2;
        g.sc3 = rc.SC3;
        g.dataConsegna = rc.DATA_CONSEGNA;
    } else {
        // Outside mode 2 the first discount is at least the minimum discount. For example, a rule
        // discount of 3 with a minimum of 5 gives 5.
        d = std::max(d, leggiScontoMinimo());
        g.sc1 = d;
    }
    g.codBarre = rc.CODBAR;
    // Only a document already stored carries the row's state over; a new document's rows start at
    // 0.
    g.stato = m_esistente ? rc.STATO : 0;
    g.lotto = rc.LOTTO;
    if (m_flagOmaggio || rc.OMAGGIO)
        g.omaggio = QStringLiteral("O");
    // With ConsegnaAUnAnno active, the delivery date is the header date plus one year, even in
    // mode 2, which has just copied the row's own date.
    if (variantiEditor().attiva(VarianteEditor::ConsegnaAUnAnno))
        g.dataConsegna = m_testata.MOVIM_DATA.addYears(1);
    // Modes 1 and 2 always use the current row's description. The other modes use it when it is
    // not empty, and always for a free line, falling back to the article's description.
    if (modo == 1 || modo == 2)
        g.descrizione = rc.DESCRIZIONE;
    else
        g.descrizione = (libera || !rc.DESCRIZIONE.isEmpty()) ? rc.DESCRIZIONE : a.DESCRIZIONE;
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    // The gift flag is cleared once a row uses it, so it marks one row only.
    m_flagOmaggio = false;
    m_righe << g;
    CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
    return true;
}

// Returns whether any row was added. An article that only raised the quantity of an earlier row,
// and has no components, returns false even though the grid changed.
bool EditorDocumento::scegliArticolo(int articolo)
{
    ArticoloEditor a;
    if (!leggiArticoloEditor(m_db, articolo, a)) {
        m_messaggio = QStringLiteral("Articolo non presente");
        return false;
    }
    // The gift flag survives the reset of the current row, so the chosen article can still enter
    // as a gift.
    const bool omaggio = m_flagOmaggio;
    m_rigaCorrente = RigaCorrente();
    m_rigaCorrente.OMAGGIO = omaggio;
    bool aggiunta = false;
    if (!SOMMA_RIGA_ESISTENTE(articolo, m_rigaCorrente.QTA)) {
        appendiRecordLista(articolo, m_rigaCorrente.QTA, m_rigaCorrente.DESCRIZIONE);
        aggiunta = AGGIUNGI_RIGA(articolo, 0, &a);
        if (!aggiunta)
            return false;
        if (variantiEditor().attiva(VarianteEditor::PrezzoPerQuantita)) {
            // A quantity-based price found for the new row replaces the rule price. Column 4 is
            // given so the amount and the totals are recomputed.
            const double p = CERCA_PREZZO_PER_QUANTITA(articolo, 0, m_righe.last().quantita);
            if (p > 0) {
                m_righe.last().prezzo = p;
                cellaModificata(int(m_righe.size()) - 1, 4);
            }
        }
    }
    // With SenzaDistinta the bill of materials is never expanded, whatever the article holds.
    if (variantiEditor().attiva(VarianteEditor::SenzaDistinta))
        return aggiunta;
    bound::Rows kit(m_db,
                    QStringLiteral("SELECT COD_ELEMENTO, QTA FROM TB_DISTINTABASE "
                                   "WHERE COD_PRODOTTO = ? AND COD_ELEMENTO <> 0"),
                    {articolo});
    // Each readable component enters with quantity 1 in mode 1, or adds 1 to an earlier row of it.
    // Components that cannot be read are skipped without a message.
    while (kit.next()) {
        ArticoloEditor componente;
        if (!leggiArticoloEditor(m_db, kit.integer(0), componente))
            continue;
        m_rigaCorrente = RigaCorrente();
        m_rigaCorrente.DESCRIZIONE = componente.DESCRIZIONE;
        m_rigaCorrente.CODICE_IVA = componente.COD_IVA;
        if (SOMMA_RIGA_ESISTENTE(componente.CODICE, 1))
            continue;
        appendiRecordLista(componente.CODICE, 1, componente.DESCRIZIONE);
        aggiunta = AGGIUNGI_RIGA(componente.CODICE, 1, &componente) || aggiunta;
    }
    return aggiunta;
}

// Each entry is article, quantity, price and source order. Unreadable articles are skipped, and
// mode 3 means a recalled price of 0 is priced again by the rules.
bool EditorDocumento::caricaRigheRichiamate(const QList<std::tuple<int, double, double, int>> &elenco)
{
    bool aggiunta = false;
    for (const auto &[articolo, quantita, prezzo, ordine] : elenco) {
        ArticoloEditor a;
        if (!leggiArticoloEditor(m_db, articolo, a))
            continue;
        m_rigaCorrente = RigaCorrente();
        m_rigaCorrente.QTA = quantita;
        m_rigaCorrente.PREZZO = prezzo;
        m_rigaCorrente.CODICE_IVA = a.COD_IVA;
        m_rigaCorrente.COD_DOCUMENTO_PROV = ordine;
        m_provenienza = ordine;
        aggiunta = AGGIUNGI_RIGA(articolo, 3, &a) || aggiunta;
    }
    return aggiunta;
}

// The gift flag set here stays on until AGGIUNGI_RIGA clears it, so a gift line is never merged
// and its next row enters as a gift.
bool EditorDocumento::SOMMA_RIGA_ESISTENTE(int articolo, double quantita)
{
    if (m_rigaCorrente.OMAGGIO)
        m_flagOmaggio = true;
    // Rows are summed only with SommaRighe active, for a real article that is not a gift.
    // Otherwise the caller adds a new row.
    if (!variantiEditor().attiva(VarianteEditor::SommaRighe) || articolo == ARTICOLO_LIBERO || m_flagOmaggio)
        return false;
    // Only the first non-gift row of the same article grows. For example, a row with quantity 2
    // plus 3 becomes 5, and its amount and the totals are recomputed.
    for (int r = 0; r < m_righe.size(); ++r) {
        RigaGriglia &g = m_righe[r];
        if (g.articolo != articolo || !g.omaggio.isEmpty())
            continue;
        g.quantita += quantita;
        double netto = 0, iva = 0;
        g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
        CALCOLA_TOTALI_VIDEO(articolo, g.quantita);
        return true;
    }
    return false;
}

// If the lots row is the one removed, it is forgotten so quantitaDaLotti cannot write to a missing
// row.
void EditorDocumento::scartaUltimaRiga()
{
    if (!m_righe.isEmpty()) {
        if (m_rigaLotti == m_righe.size() - 1)
            m_rigaLotti = -1;
        m_righe.removeLast();
    }
    CALCOLA_TOTALI_VIDEO(0, 0);
}

bool EditorDocumento::eliminaRiga(int r)
{
    // The last remaining row cannot be deleted, nor can an index out of range.
    if (m_righe.size() <= 1 || r < 0 || r >= m_righe.size())
        return false;
    // Notes are shifted before the row is removed, using the 1-based row and the count as it was.
    m_note.rigaEliminata(r + 1, int(m_righe.size()));
    m_righe.removeAt(r);
    // The lots row index follows the deletion: 4 becomes 3 when row 2 goes, and it is dropped when
    // its own row goes.
    if (m_rigaLotti == r)
        m_rigaLotti = -1;
    else if (m_rigaLotti > r)
        --m_rigaLotti;
    CALCOLA_TOTALI_VIDEO(0, 0);
    return true;
}

bool EditorDocumento::quantitaDaLotti(double totale)
{
    if (m_rigaLotti < 0 || m_rigaLotti >= m_righe.size())
        return false;
    // The lots total becomes the quantity, then is treated like an edit of column 2, so a
    // quantity-based price can apply.
    m_righe[m_rigaLotti].quantita = totale;
    cellaModificata(m_rigaLotti, 2);
    return true;
}

void EditorDocumento::nuovaRigaLibera()
{
    RigaGriglia g;
    g.articolo = ARTICOLO_LIBERO;
    // A free row starts empty, with VAT-included following the price setting; no totals are
    // computed until it is edited.
    g.ivaInclusa =
        (m_anagrafica.cliente() ? IMPOSTAZIONI.PREZZO_IVA : IMPOSTAZIONI.PREZZOA_IVA) == QLatin1String("S");
    m_righe << g;
}

void EditorDocumento::cellaModificata(int r, int colonna)
{
    if (r < 0 || r >= m_righe.size())
        return;
    RigaGriglia &g = m_righe[r];
    // A free row's VAT code is looked up from its rate whenever the rate is not 0.
    if (g.articolo == ARTICOLO_LIBERO && g.aliquota != 0)
        g.codiceIva = CERCA_CODICE_IVA(m_db, g.articolo, g.aliquota);
    // A quantity-based price applies only when the edit was in column 2, the quantity, and only to
    // a real article.
    if (variantiEditor().attiva(VarianteEditor::PrezzoPerQuantita) && colonna == 2 &&
        g.articolo != ARTICOLO_LIBERO) {
        const double p = CERCA_PREZZO_PER_QUANTITA(g.articolo, 0, g.quantita);
        if (p > 0)
            g.prezzo = p;
    }
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    // Edits in columns 0 and 3 recompute the row's amount but not the totals.
    if (colonna != 0 && colonna != 3)
        CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
}

void EditorDocumento::CONFERMA_RIGA(int r, double quantita, double sc1, double sc2, double sc3, double prezzo,
                                    const QString &descrizione)
{
    if (r < 0 || r >= m_righe.size())
        return;
    RigaGriglia &g = m_righe[r];
    g.quantita = quantita;
    g.sc1 = sc1;
    g.sc2 = sc2;
    g.sc3 = sc3;
    g.prezzo = prezzo;
    g.descrizione = descrizione;
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
}

void EditorDocumento::impostaIvaRiga(int r, int codiceIva, double aliquota)
{
    if (r < 0 || r >= m_righe.size())
        return;
    m_righe[r].codiceIva = codiceIva;
    m_righe[r].aliquota = aliquota;
    double netto = 0, iva = 0;
    m_righe[r].importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(m_righe[r], netto, iva);
    CALCOLA_TOTALI_VIDEO(m_righe[r].articolo, m_righe[r].quantita);
}

// Switching the surcharge off marks every row except the last that is not a gift with "0". "0" is
// not empty, so those rows leave the surcharge base in CALCOLA_TOTALI_VIDEO, while their amounts
// are still computed as not gifts.
void EditorDocumento::impostaRivalsa(bool attiva)
{
    m_rivalsa = attiva;
    if (!attiva)
        for (int r = 0; r + 1 < m_righe.size(); ++r)
            if (m_righe[r].omaggio != QLatin1String("O"))
                m_righe[r].omaggio = QStringLiteral("0");
    CALCOLA_TOTALI_VIDEO(0, 0);
}

void EditorDocumento::impostaScontiSulPrezzoFinito(bool attivo)
{
    m_scontiSulPrezzoFinito = attivo;
    // Every row is recomputed as an edit of column 5, so the totals are refreshed once per row.
    for (int r = 0; r < m_righe.size(); ++r)
        cellaModificata(r, 5);
}

// The grid given replaces the current one whole; amounts are recomputed against the current header
// before the totals.
void EditorDocumento::impostaRighe(const QList<RigaGriglia> &righe)
{
    m_righe = righe;
    ricalcolaImporti();
    CALCOLA_TOTALI_VIDEO(0, 0);
}

void EditorDocumento::modificaRiga(int r, const RigaGriglia &riga, int colonna)
{
    if (r < 0 || r >= m_righe.size())
        return;
    m_righe[r] = riga;
    cellaModificata(r, colonna);
}

void EditorDocumento::impostaDataConsegna(int r, const QDate &data)
{
    if (r >= 0 && r < m_righe.size())
        m_righe[r].dataConsegna = data;
}

void EditorDocumento::impostaProvenienzaRiga(int r, int provenienza)
{
    if (r >= 0 && r < m_righe.size())
        m_righe[r].provenienza = provenienza;
}

// The header is edited through a callback so the editor can compare it before and after. An edit
// that changes nothing costs no recomputation.
void EditorDocumento::modificaTestata(const std::function<void(TestataDocumento &)> &modifica)
{
    const TestataDocumento prima = m_testata;
    modifica(m_testata);
    if (m_testata == prima)
        return;
    // A row's amount depends on the header's "prices with VAT"; the totals on the whole header.
    if (m_testata.IVA_ICLESC != prima.IVA_ICLESC)
        ricalcolaImporti();
    CALCOLA_TOTALI_VIDEO(0, 0);
}

void EditorDocumento::ricalcolaImporti()
{
    for (RigaGriglia &g : m_righe) {
        double netto = 0, iva = 0;
        g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    }
}

// A source line taken again replaces its earlier take, so each source line is written once by
// scriviPrelievi, with the latest values.
void EditorDocumento::prendiRigaPrecedente(const RigaPrecedente &presa)
{
    m_righePrecedentiPrese.removeIf([&presa](const RigaPrecedente &p) {
        return p.documento == presa.documento && p.ordine2 == presa.ordine2;
    });
    m_righePrecedentiPrese << presa;
}

// With VAT included on both the header and the row, the result is net plus VAT, or price times
// quantity under ImportoLordo. Otherwise the calculated amount is both the result and the net. The
// row's gift flag counts only when omaggio is exactly "O".
double EditorDocumento::CALCOLA_IMPORTO_RIGA_GRIGLIA(const RigaGriglia &g, double &netto, double &iva) const
{
    RECORD_CALCOLO_RIGA rr;
    rr.PREZZO = g.prezzo;
    rr.SC1 = g.sc1;
    rr.SC2 = g.sc2;
    rr.SC3 = g.sc3;
    rr.QTA = g.quantita;
    rr.IVA = g.aliquota;
    rr.CODICE_IVA = g.codiceIva;
    rr.IVA_INCLUSA = g.ivaInclusa;
    rr.SC1_LORDO = m_scontiSulPrezzoFinito;
    rr.COD_MONETA = IMPOSTAZIONI.VALUTA_ARTICOLO.toInt();
    rr.OMAGGIO = g.omaggio == QLatin1String("O");
    double prezzoNetto = 0;
    const double importo = CALCOLA_IMPORTO_RIGA(rr, prezzoNetto);
    iva = rr.IVA_RIGA;
    if (m_testata.IVA_ICLESC && g.ivaInclusa) {
        netto = rr.IMPORTO_RIGA;
        if (variantiEditor().attiva(VarianteEditor::ImportoLordo))
            return g.prezzo * g.quantita;
        return netto + iva;
    }
    netto = importo;
    return importo;
}

// Terms are cached by payment code; salva clears the cache before each write so the save uses the
// term as it stands then.
const TermineIncasso &EditorDocumento::termine(int pagamento)
{
    auto it = m_termini.constFind(pagamento);
    if (it == m_termini.constEnd())
        it = m_termini.insert(pagamento, leggiTermineIncasso(m_db, pagamento));
    return *it;
}

// The collection charges to store combine the typed value, the charge the header as read got from
// its own term, and the charge the current term gives. A new document has no header as read, so
// the earlier charge is 0.
double EditorDocumento::speseIncasso()
{
    TestataDocumento t = m_testata;
    t.COD_TIPO = m_tipo;
    t.COD_ANAG = m_anagrafica.CODICE;
    const double prima = m_letta ? SPESE_INCASSO_TERMINE(*m_letta, termine(m_letta->COD_PAGAMENTO)) : 0;
    return SPESE_INCASSO_DA_SALVARE(m_testata.SP_INCASSO, prima,
                                    SPESE_INCASSO_TERMINE(t, termine(m_testata.COD_PAGAMENTO)));
}

RigaDocumento EditorDocumento::rigaDaGriglia(const RigaGriglia &g, const RigaDocumento *letta,
                                             const QString &tipoRiga) const
{
    RigaDocumento r;
    // A row over a stored line starts from that line, so columns the grid does not show keep their
    // stored values. A new line gets the row type and ORDINE_1 0.
    if (letta) {
        r = *letta;
    } else {
        r.TIPO = tipoRiga;
        r.ORDINE_1 = 0;
    }
    r.COD_ARTICOLO = g.articolo;
    r.DESCRIZIONE = g.descrizione;
    r.PREZZO = g.prezzo;
    // A row without its own currency takes the setting VALUTA_ARTICOLO.
    r.COD_MONETA = g.codMoneta != 0 ? g.codMoneta : IMPOSTAZIONI.VALUTA_ARTICOLO.toInt();
    r.IVA = g.aliquota;
    r.QTA = g.quantita;
    r.SC1 = g.sc1;
    r.SC2 = g.sc2;
    r.SC3 = g.sc3;
    r.PEZZO = g.pezzo;
    r.CODICE_IVA = g.codiceIva;
    r.IVAINCLUSA = g.ivaInclusa;
    r.IVAINCLUSAA = g.ivaInclusaA;
    r.STATO = g.stato;
    r.COD_DOCUMENTO_PROV = g.provenienza;
    r.DATA_CONSEGNA = g.dataConsegna;
    r.LOTTO = g.lotto;
    r.OMAGGIO = g.omaggio == QLatin1String("O");
    r.SC1_LORDO = m_scontiSulPrezzoFinito;
    return r;
}

// Rows are matched to stored lines by ORDINE_2; a row with key 0, or with a key not among the
// lines read, is built as a new line.
Documento EditorDocumento::documentoInModifica()
{
    Documento d;
    d.testata = m_testata;
    d.testata.CODICE = m_codice;
    d.testata.COD_TIPO = m_tipo;
    d.testata.COD_ANAG = m_anagrafica.CODICE;
    d.testata.SP_INCASSO = speseIncasso();
    d.bollette = m_bollette;
    QHash<int, const RigaDocumento *> lette;
    for (const RigaDocumento &l : std::as_const(m_righeLette))
        lette.insert(l.ORDINE_2, &l);
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, m_tipo, m_testata.RESA);
    d.righe.reserve(m_righe.size());
    for (const RigaGriglia &g : std::as_const(m_righe))
        d.righe << rigaDaGriglia(g, g.ordine2 > 0 ? lette.value(g.ordine2) : nullptr, tipoRiga);
    return d;
}

TotaliVideo EditorDocumento::CALCOLA_TOTALI_VIDEO(int articolo, double quantita)
{
    TotaliVideo t;
    // A grid whose only row has article 0 counts as empty.
    const bool vuota = m_righe.isEmpty() || (m_righe.size() == 1 && m_righe.first().articolo == 0);
    double baseRivalsa = 0;
    // Quantity, gross, surcharge base and the missing-VAT check are computed only on a non-empty
    // grid and outside loading.
    if (!vuota && !m_caricamento) {
        QList<RIGA_FILE_LAVORO> record;
        record.reserve(m_righe.size());
        for (const RigaGriglia &g : std::as_const(m_righe)) {
            t.quantita += g.quantita;
            t.lordo += g.quantita * g.prezzo;
            double netto = 0, iva = 0;
            const double a = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
            // The surcharge base sums price times quantity over rows whose omaggio is empty, so
            // both "O" and "0" are left out.
            if (g.omaggio.isEmpty() && m_rivalsa)
                baseRivalsa += g.prezzo * g.quantita;
            // A row with a positive amount and quantity, but no rate and no VAT code, raises the
            // warning unless SenzaAvvisoIva is active.
            if (a > 0 && g.quantita > 0 && g.aliquota == 0 && g.codiceIva == 0 &&
                !variantiEditor().attiva(VarianteEditor::SenzaAvvisoIva))
                t.mancaIva = true;
            // The refresh records the source of the line being added on every row.
            record << recordFileLavoro(g, m_provenienza);
        }
        AGGIORNA_RECORD_FILE_LAVORO(record, codiceFileLavoro());
    }
    if (!m_caricamento) {
        // Taxable, VAT and total are the figures of the document as it would be saved now, also
        // without lines (the header's costs).
        const Documento d = documentoInModifica();
        // The supporting data for the figures is read again only when type, payment or party
        // change, or while the header's FLAG_01 is 1.
        const std::tuple<int, int, int> chiave{m_tipo, m_testata.COD_PAGAMENTO, m_anagrafica.CODICE};
        if (!m_contorno || chiave != m_chiaveContorno || m_testata.FLAG_01 == 1) {
            m_contorno = leggiContornoFigure(m_db, d);
            m_chiaveContorno = chiave;
        }
        if (!m_codici)
            m_codici.emplace(m_db);
        const FigureDocumento f =
            CALCOLA_FIGURE_DOCUMENTO(d, *m_contorno, *m_codici, RigheFigure::DelDocumento);
        t.imponibile = f.schedaImponibile();
        t.iva = f.schedaIva();
    }
    // For example, a base of 200 with PERC_RIVALSA 4 gives a surcharge of 8, which is added to
    // taxable and VAT for the total.
    t.rivalsa = m_rivalsa ? baseRivalsa * m_anagrafica.PERC_RIVALSA / 100 : 0;
    t.totale = t.iva + t.imponibile + t.rivalsa;
    // The shared message is set or cleared here only when it is the missing-VAT message, so other
    // messages stay.
    if (t.mancaIva)
        m_messaggio = kMancaIva;
    else if (m_messaggio == kMancaIva)
        m_messaggio.clear();
    if (!m_caricamento)
        t.avvisoReso = CONTROLLA_RESO(m_db, m_tipo, m_anagrafica.CODICE, articolo, quantita);
    m_totali = t;
    return t;
}

// Cancelling a supplier order releases every held line: all movement lines of type 'O' in state 10
// return to 0, whatever document they belong to.
void EditorDocumento::annulla()
{
    m_note.cancellaTutte();
    if (m_tipo == documenti::tipo::ORDINE && m_anagrafica.fornitore())
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE TIPO = 'O' AND STATO = 10"));
}

// The first value over its limit is thrown as a message, and row numbers in it count from 1. The
// limits are 20 for the number, unit and lot, 50 for PORTO, ASPETTO and CAUS_TRASP, and 255 for a
// description.
void EditorDocumento::controllaValori() const
{
    const QString numero = m_testata.MOVIM_NUM;
    if (numero.size() > 20)
        throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("N° documento"),
                                                      QStringLiteral("al massimo 20 caratteri"))};
    for (const auto &[c, valore] :
         {std::pair{"PORTO", &m_testata.PORTO}, std::pair{"ASPETTO", &m_testata.ASPETTO},
          std::pair{"CAUS_TRASP", &m_testata.CAUS_TRASP}})
        if (valore->size() > 50)
            throw ValoreNonValido{
                db::invalidValueMessage(QLatin1String(c), QStringLiteral("al massimo 50 caratteri"))};
    for (int r = 0; r < m_righe.size(); ++r) {
        const RigaGriglia &g = m_righe.at(r);
        if (g.descrizione.size() > 255)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("Descrizione (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 255 caratteri"))};
        if (g.pezzo.size() > 20)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("Pz. (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 20 caratteri"))};
        if (g.lotto.size() > 20)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("LOTTO (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 20 caratteri"))};
    }
}

void EditorDocumento::segnaPostingDopoIlSalvataggio(bool nuovo)
{
    // What the steps after the commit post, marked until they have.
    if (postatoDopoIlSalvataggio(m_tipo))
        segnaDaContabilizzare(m_db, m_codice);
    // A stored delivery note saved again also marks the invoice that billed it, the lowest code
    // among its links, so that invoice is posted again too.
    if (!nuovo && m_tipo == documenti::tipo::DDT) {
        const QVariant fattura = bound::scalar(
            m_db, QStringLiteral("SELECT MIN(COD_DOCFATTURA) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"),
            {m_codice});
        if (!fattura.isNull())
            segnaDaContabilizzare(m_db, fattura.toInt());
    }
}

namespace
{

QString numeroPreso(const QString &mostrato, int salvato)
{
    return QStringLiteral("Il numero %1 è stato preso da un'altra postazione: il documento ha il numero %2.")
        .arg(mostrato)
        .arg(salvato);
}

QString messaggioSalvatoDopoDubbio(const QString &numero)
{
    return QStringLiteral("Il salvataggio precedente, che il server non aveva confermato, è andato a buon "
                          "fine: %1 è salvato.")
        .arg(numero.isEmpty() ? QStringLiteral("il documento") : QStringLiteral("il documento n. ") + numero);
}

// A line's note as the save stores it and as a later read gives it back: line ends alike, none at
// the end.
QString notaConfrontabile(QString t)
{
    // "\r\n" must become "\n" before single "\r" characters are replaced, or each pair would
    // become two line ends. For example, "a\r\nb\r\n" gives "a\nb".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

// The stored lines (in the store's order) hold, in the editor's columns, the lines given.
bool stesseRighe(const QVector<RigaDocumento> &archivio, QVector<RigaDocumento> attese)
{
    // Only the order of the expected lines is set here, by ORDINE_2. The stored lines are compared
    // in the order they were read, and any difference in key or in an editor column means the
    // lines differ.
    if (archivio.size() != attese.size())
        return false;
    std::stable_sort(attese.begin(), attese.end(),
                     [](const RigaDocumento &a, const RigaDocumento &b) { return a.ORDINE_2 < b.ORDINE_2; });
    const auto colonne = colonneScelte(colonneRiga(), regoleRigheEditor().colonne);
    for (qsizetype i = 0; i < attese.size(); ++i) {
        if (archivio.at(i).ORDINE_2 != attese.at(i).ORDINE_2)
            return false;
        for (const ColonnaDocumento<RigaDocumento> *c : colonne)
            if (!stessoValoreColonna(*c, archivio.at(i), attese.at(i)))
                return false;
    }
    return true;
}

// The outcome of a document's save left in doubt still cannot be checked.
QString esitoDocumentoNonNoto(const QString &numero)
{
    return messaggioEsitoNonNoto(numero.isEmpty() ? QStringLiteral("del documento")
                                                  : QStringLiteral("del documento n. ") + numero);
}

} // namespace

// Returns true when the outcome has been reported and the save must stop there. It returns false
// when the save should run again. m_inDubbio is kept only when the outcome is still unknown.
bool EditorDocumento::accertaAggiornamento(const SalvataggioInDubbio &d, EsitoSalvataggio &e)
{
    // The connection given up on is ended first; then the header's columns the save changed and
    // the lines tell whose the document is.
    const EsitoInDubbio esito =
        accertaRiga(m_db, QStringLiteral("TB_DOCUMENTI"), QStringLiteral("CODICE = ?"), {d.codice}, {});
    if (esito == EsitoInDubbio::NonNoto) {
        e.messaggio = esitoDocumentoNonNoto(d.numero);
        return true;
    }
    m_inDubbio.reset();
    const std::optional<TestataDocumento> ora = leggiTestata(m_db, d.codice);
    // A header gone from the archive, or no header read, means this save stored nothing, so its
    // provisional row keys are dropped.
    if (!ora || !m_letta) {
        togliChiaviProvvisorie(d);
        e.accertato = Accertato::NonSalvato;
        return false;
    }
    const QVector<RigaDocumento> righe = leggiRighe(m_db, d.codice);
    // For each editor column, only a column the doubtful save changed is checked against the
    // expected header, and every line must match.
    auto tiene = [&](const TestataDocumento &attesa, const QVector<RigaDocumento> &righeAttese) {
        for (const ColonnaDocumento<TestataDocumento> *c :
             colonneScelte(colonneTestata(), colonneTestataEditor()))
            if (!stessoValoreColonna(*c, *m_letta, *d.testataScritta) &&
                !stessoValoreColonna(*c, *ora, attesa))
                return false;
        return stesseRighe(righe, righeAttese);
    };
    // As read: nothing stored, the save runs again; anything other than what it wrote: another
    // workstation's change, which the save meets as such.
    if (tiene(*m_letta, m_righeLette) || !tiene(*d.testataScritta, d.righeScritte)) {
        togliChiaviProvvisorie(d);
        e.accertato = Accertato::NonSalvato;
        return false;
    }
    trovatoSalvato(d, e, false);
    // The save stored the lines in the written order, so grid rows take their keys from the
    // written lines by position.
    if (e.accertato == Accertato::Salvato)
        for (int r = 0; r < m_righe.size() && r < d.righeScritte.size(); ++r)
            m_righe[r].ordine2 = d.righeScritte.at(r).ORDINE_2;
    return true;
}

void EditorDocumento::trovatoSalvato(const SalvataggioInDubbio &d, EsitoSalvataggio &e, bool nuovo)
{
    e.salvato = true;
    e.nuovo = nuovo;
    // Anything typed after the doubtful save was sent is merged onto the stored document instead
    // of being thrown away.
    if (modificatoDopo(d)) {
        riapplicaDopoDubbio(d);
        e.accertato = Accertato::SalvatoConModifiche;
        e.messaggio = MSG_SALVATO_MODIFICHE_DOPO;
        return;
    }
    mostraSalvato(d.codice);
    e.accertato = Accertato::Salvato;
    e.messaggio = messaggioSalvatoDopoDubbio(d.numero);
}

bool EditorDocumento::accertaInDubbio(EsitoSalvataggio &e)
{
    // A copy, because the branches below reset m_inDubbio.
    const SalvataggioInDubbio d = *m_inDubbio;
    try {
        if (d.testataScritta)
            return accertaAggiornamento(d, e);
        // A new document's insert is checked by its code and the identifying columns it was sent
        // with.
        switch (accertaInserimento(m_db, QStringLiteral("TB_DOCUMENTI"), QStringLiteral("CODICE"), d.codice,
                                   {{QStringLiteral("COD_TIPO"), d.tipo},
                                    {QStringLiteral("COD_ANAG"), d.anagrafica},
                                    {QStringLiteral("MOVIM_DATA"), d.data},
                                    {QStringLiteral("MOVIM_NUM"), d.numero}})) {
        case EsitoInDubbio::NonNoto:
            e.messaggio = esitoDocumentoNonNoto(d.numero);
            return true;
        case EsitoInDubbio::Salvato:
            // Stored by that save: shown as stored, and what follows a save runs once from here;
            // what was typed since, re-applied on it, is still to be saved.
            m_inDubbio.reset();
            trovatoSalvato(d, e, true);
            return true;
        case EsitoInDubbio::NonSalvato:
            // Nothing stored: the save runs again under the same code.
            m_codice = d.codice;
            m_testata.CODICE = d.codice;
            m_codiceProprio = true;
            m_inDubbio.reset();
            togliChiaviProvvisorie(d);
            e.accertato = Accertato::NonSalvato;
            return false;
        case EsitoInDubbio::Diverso:
            // The code holds another row (one that entered the archive outside the generator).
            m_codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
            m_testata.CODICE = m_codice;
            m_inDubbio.reset();
            togliChiaviProvvisorie(d);
            e.accertato = Accertato::NonSalvato;
            return false;
        }
    } catch (const db::DbError &err) {
        e.messaggio = err.message();
        e.errore = err;
        return true;
    }
    return true;
}

EsitoSalvataggio EditorDocumento::accertaSalvataggioInDubbio()
{
    EsitoSalvataggio e;
    if (m_inDubbio)
        accertaInDubbio(e);
    return e;
}

// The rows as the save would send them, each with its ORDINE_2 and its note joined by "\r\n".
// modificatoDopo compares these with what was actually sent.
QVector<RigaDocumento> EditorDocumento::righeComeInviate() const
{
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, m_tipo, m_testata.RESA);
    QHash<int, const RigaDocumento *> lette;
    for (const RigaDocumento &l : std::as_const(m_righeLette))
        lette.insert(l.ORDINE_2, &l);
    QVector<RigaDocumento> righe;
    QStringList memo;
    for (int r = 0; r < m_righe.size(); ++r) {
        const RigaGriglia &g = m_righe.at(r);
        righe << rigaDaGriglia(g, g.ordine2 > 0 ? lette.value(g.ordine2) : nullptr, tipoRiga);
        righe.last().ORDINE_2 = g.ordine2;
        righe.last().NOTA =
            m_note.LEGGI_NOTA_RIGA_FILE(r + 1, memo) ? memo.join(QStringLiteral("\r\n")) : QString();
    }
    return righe;
}

bool EditorDocumento::modificatoDopo(const SalvataggioInDubbio &d) const
{
    // Without a recorded window state there is nothing to compare, so the stored document is shown
    // as it is.
    if (!d.inviato)
        return false;
    for (const ColonnaDocumento<TestataDocumento> *c :
         colonneScelte(colonneTestata(), colonneTestataEditor()))
        if (!stessoValoreColonna(*c, m_testata, d.testataMostrata))
            return true;
    const QVector<RigaDocumento> ora = righeComeInviate();
    if (ora.size() != d.righeInviate.size())
        return true;
    QVector<const ColonnaDocumento<RigaDocumento> *> colonne =
        colonneScelte(colonneRiga(), regoleRigheEditor().colonne);
    colonne += colonneScelte(colonneRiga(), regoleRigheEditor().liberi);
    for (qsizetype i = 0; i < ora.size(); ++i) {
        // Rows are compared by position: key, note with normalised line ends, then both the
        // compared and the free columns.
        if (ora.at(i).ORDINE_2 != d.righeInviate.at(i).ORDINE_2 ||
            notaConfrontabile(ora.at(i).NOTA) != notaConfrontabile(d.righeInviate.at(i).NOTA))
            return true;
        for (const ColonnaDocumento<RigaDocumento> *c : std::as_const(colonne))
            if (!stessoValoreColonna(*c, ora.at(i), d.righeInviate.at(i)))
                return true;
    }
    return false;
}

void EditorDocumento::riapplicaDopoDubbio(const SalvataggioInDubbio &d)
{
    std::optional<Documento> salvato = leggiDocumento(m_db, d.codice, false);
    if (!salvato)
        throw db::DbError(QStringLiteral("Il documento salvato non è stato trovato nell'archivio."));
    // What that save wrote is stored: its order marks and earlier rows taken are done.
    m_segni.erase(m_segni.begin(), m_segni.begin() + std::min(d.segni, m_segni.size()));
    m_righePrecedentiPrese.erase(m_righePrecedentiPrese.begin(),
                                 m_righePrecedentiPrese.begin() +
                                     std::min(d.precedenti, m_righePrecedentiPrese.size()));
    m_numeroProposto.clear();
    m_salvato = std::move(*salvato);
    // The window as sent is the base, the stored document theirs, the window now mine.
    const TestataDocumento mia = m_testata;
    m_codice = d.codice;
    m_esistente = true;
    // The header and rows as sent become the base of the merge, the stored document the other
    // side, and the window now the user's side.
    m_letta = d.testataMostrata;
    m_letta->CODICE = d.codice;
    m_righeLette = d.righeInviate;
    riapplicaSuArchivio(mia);
}

// Keys that the failed save gave to new rows go back to 0, so the next save inserts those rows
// again.
void EditorDocumento::togliChiaviProvvisorie(const SalvataggioInDubbio &d)
{
    for (RigaGriglia &g : m_righe)
        if (d.chiaviProvvisorie.contains(g.ordine2))
            g.ordine2 = 0;
}

void EditorDocumento::mostraSalvato(int codice)
{
    std::optional<Documento> d = leggiDocumento(m_db, codice, false);
    if (!d)
        throw db::DbError(QStringLiteral("Il documento salvato non è stato trovato nell'archivio."));
    m_codice = codice;
    m_testata = d->testata;
    m_esistente = true;
    m_numeroProposto.clear();
    m_segni.clear();
    m_righePrecedentiPrese.clear();
    m_letta = m_testata;
    m_righeLette = d->righe;
    m_salvato = std::move(*d);
    // Grid rows take the stored lines' keys by position; extra rows get 0 and are saved as new
    // lines.
    for (int r = 0; r < m_righe.size(); ++r)
        m_righe[r].ordine2 = r < m_righeLette.size() ? m_righeLette.at(r).ORDINE_2 : 0;
    scartaFileLavoro();
}

EsitoSalvataggio EditorDocumento::salva(bool autoNumero)
{
    EsitoSalvataggio e;
    // A save whose commit was left in doubt is settled first: never stored twice.
    if (m_inDubbio && accertaInDubbio(e))
        return e;
    const bool nuovo = !m_esistente;
    e.nuovo = nuovo;
    // A document deleted elsewhere is stored again as a new one, under a code taken now.
    if (nuovo && m_codice == 0) {
        m_codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
        m_testata.CODICE = m_codice;
    }
    const bool cliente = m_anagrafica.cliente();
    const bool resa = m_testata.RESA;
    QString numero = m_testata.MOVIM_NUM.trimmed();
    // An empty number, outside types 10, 30 and 31, is composed from the party type, the type in
    // three digits and the code in eight. For example, "C", type 7 and code 1234 give
    // "C00700001234".
    if (numero.isEmpty() && !tra(m_tipo, {10, 30, 31})) {
        numero = m_anagrafica.COD_TIPO + QStringLiteral("%1").arg(m_tipo, 3, 10, QLatin1Char('0')) +
                 QStringLiteral("%1").arg(m_codice, 8, 10, QLatin1Char('0'));
        e.messaggio = QStringLiteral("! ATTENZIONE !\rNumero documento mancante\rE' stato assegnato un "
                                     "numero automatico al documento .");
    }
    RichiestaNumero richiesta{m_tipo, m_anagrafica.COD_TIPO, QString(), false, false};
    bool assegna = false;
    if (autoNumero) {
        // This list differs from proponiNumero's: types 10, 31 and 33 are proposed a number but
        // never assigned one at save.
        if (cliente && tra(m_tipo, {1, 3, 4, 6, 7, 21, 22, 30, 41})) {
            assegna = true;
        } else if (m_anagrafica.fornitore() &&
                   (m_tipo == documenti::tipo::ORDINE ||
                    (tra(m_tipo, {3, 41}) &&
                     variantiEditor().attiva(VarianteEditor::NumeroFornitoreAlSalvataggio)))) {
            assegna = true;
            // Only a supplier's number request carries the return flag.
            richiesta.reso = resa;
        }
    }
    // A proposed number left unchanged is checked again under the numbering lock.
    const bool ricontrolla =
        !assegna && !m_esistente && !m_numeroProposto.isEmpty() && numero == m_numeroProposto;
    if (ricontrolla)
        richiesta.reso = resa;
    // Only types 10, 30 and 31 can reach here with an empty number. They are refused unless
    // NumeroFacoltativo is active.
    if (numero.isEmpty() && !assegna && !variantiEditor().attiva(VarianteEditor::NumeroFacoltativo)) {
        e.messaggio = QStringLiteral("Numero documento mancante: il documento non è stato salvato.");
        return e;
    }

    // A snapshot of the header and code, which each write attempt and every failure restore.
    const TestataDocumento testataPrima = m_testata;
    const int codicePrima = m_codice;
    Documento salvato;
    const QString propostoPrima = m_numeroProposto;
    QVector<RigaDocumento> scritte;
    QVector<int> lasciate; // notes not linked again
    try {
        m_testata.MOVIM_NUM = numero;
        controllaValori();
        // The argument is the number the numbering step gives, and 0 in a plain transaction. The
        // order of steps matters: outgoing quantities are read before scriviRighe rewrites the
        // lines, so scriviConseguenze sees only what this save adds.
        auto scrivi = [&](int dato) {
            // Each run starts from the user's values.
            m_testata = testataPrima;
            m_codice = codicePrima;
            QString n = numero;
            // An assigned number replaces the typed one. The user is told only when a number was
            // shown and it changed, for example 15 shown and 17 given.
            if (assegna && dato > 0) {
                n = QString::number(dato);
                // Stored with another number than the editor showed: said in a box and the status.
                if (!numero.isEmpty()) {
                    e.stato = numero == n ? QString() : numeroPreso(numero, dato);
                    e.messaggio = e.stato;
                }
            } else if (ricontrolla && dato > m_numeroProposto.toInt()) {
                e.stato = numeroPreso(m_numeroProposto, dato);
                e.messaggio = e.stato;
                n = QString::number(dato);
            }
            m_testata.MOVIM_NUM = n;
            // The term as it stands now: the paid flag it gives a new document (a stored one keeps
            // its card's), and its collection charges, in the header before anything is posted.
            m_termini.clear();
            if (!m_letta)
                m_testata.PAGATO = termine(m_testata.COD_PAGAMENTO).pagato;
            m_testata.COD_TIPO = m_tipo;
            m_testata.COD_ANAG = m_anagrafica.CODICE;
            m_testata.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
            m_testata.SP_INCASSO = speseIncasso();
            // A new document's print state starts at 0, and a stored one is put back to 0 from 0
            // or 1. Values of 2 and above are kept.
            if (!m_esistente || m_testata.STATO_STAMPA == 0 || m_testata.STATO_STAMPA == 1)
                m_testata.STATO_STAMPA = 0;
            scriviTestata();
            const QHash<int, double> uscitePrima = quantitaUscite(m_codice);
            scritte = scriviRighe(m_codice);
            const QSet<int> ordini = scriviSegni();
            scriviPrelievi(m_codice);
            const QMap<int, QString> note = m_note.salva(m_db, m_codice, int(m_righe.size()), m_posizioni);
            scriviConseguenze(m_codice, nuovo, uscitePrima);
            // Only a new document re-links its notes; the codes of the notes it could not take
            // come back for the message after the commit.
            lasciate = nuovo && !m_collegamenti.isEmpty() ? ricollegaBollette(m_codice) : QVector<int>();
            chiudiOrdini(m_db, ordini);
            segnaPostingDopoIlSalvataggio(nuovo);
            salvato = Documento();
            // An existing header keeps the columns other units write: read back as stored.
            if (std::optional<TestataDocumento> t = m_letta ? leggiTestata(m_db, m_codice) : m_testata)
                salvato.testata = *t;
            salvato.righe = m_righeSalvate;
            // The saved lines are kept in ORDINE_2 order, each with the note stored under its key.
            std::stable_sort(
                salvato.righe.begin(), salvato.righe.end(),
                [](const RigaDocumento &a, const RigaDocumento &b) { return a.ORDINE_2 < b.ORDINE_2; });
            for (RigaDocumento &r : salvato.righe)
                r.NOTA = note.value(r.ORDINE_2);
        };
        // A deadlock reruns the whole lambda, and scrivi restores the snapshot first, so a rerun
        // starts from the user's values.
        db::retryOnDeadlock(m_db, [&] {
            if (assegna || ricontrolla) {
                SCRIVI_DOCUMENTO_NUMERATO(richiesta, scrivi);
            } else {
                db::Transaction tr(m_db);
                scrivi(0);
                tr.commit();
            }
        });
    } catch (const ValoreNonValido &v) {
        m_testata = testataPrima;
        m_codice = codicePrima;
        e.messaggio = v.messaggio;
        return e;
    } catch (const db::DbError &err) {
        // The values that were sent are kept before the snapshot is restored, to record a possible
        // doubtful save.
        const QString inviato = m_testata.MOVIM_NUM.trimmed();
        const int codiceUsato = m_codice;
        const auto dataInviata = m_testata.MOVIM_DATA;
        const TestataDocumento testataInviata = m_testata;
        m_testata = testataPrima;
        m_codice = codicePrima;
        m_numeroProposto = propostoPrima;
        // A new document whose commit is in doubt, or whose own rerun code hit a duplicate key,
        // keeps the code used, so the next save checks it first.
        if (nuovo && codiceUsato > 0 &&
            (err.isCommitInDoubt() || (m_codiceProprio && err.isDuplicateKey()))) {
            // The window holds the code the save used: the next save settles what became of it.
            m_inDubbio = SalvataggioInDubbio{codiceUsato, inviato, m_tipo, m_anagrafica.CODICE, dataInviata};
            m_codice = codiceUsato;
            m_testata.CODICE = codiceUsato;
        } else if (!nuovo && m_letta && err.isCommitInDoubt()) {
            // The next save settles first whether the document holds what this one wrote.
            m_inDubbio = SalvataggioInDubbio{codiceUsato, inviato,        m_tipo, m_anagrafica.CODICE,
                                             dataInviata, testataInviata, scritte};
        }
        // The window state is recorded only when every row was built, so rows and written lines
        // can be matched by position.
        if (m_inDubbio && err.isCommitInDoubt() && scritte.size() == m_righe.size()) {
            // What the window sent, to tell what is typed after; its new rows keyed as the save
            // placed them.
            SalvataggioInDubbio &d = *m_inDubbio;
            d.inviato = true;
            d.testataMostrata = m_testata;
            d.segni = m_segni.size();
            d.precedenti = m_righePrecedentiPrese.size();
            QStringList memo;
            for (int r = 0; r < m_righe.size(); ++r) {
                // New rows take the keys this save gave them, recorded as provisional so they can
                // be dropped if nothing was stored.
                if (m_righe.at(r).ordine2 == 0 && scritte.at(r).ORDINE_2 > 0) {
                    m_righe[r].ordine2 = scritte.at(r).ORDINE_2;
                    d.chiaviProvvisorie.insert(scritte.at(r).ORDINE_2);
                }
            }
            d.righeInviate = righeComeInviate();
        }
        m_codiceProprio = false;
        e.messaggio = err.message();
        if (err.isCommitInDoubt() && !inviato.isEmpty())
            e.messaggio =
                QStringLiteral(
                    "Il server dell'archivio non risponde: il salvataggio del documento n. %1 è stato "
                    "inviato ma non confermato, e il documento potrebbe essere stato salvato "
                    "comunque. Premendo di nuovo \"Salva\", o chiudendo la finestra, il programma controlla "
                    "prima se è stato "
                    "salvato e non lo salva due volte; per controllarlo di persona, cercare il numero %1 "
                    "nell'elenco dei documenti.")
                    .arg(inviato);
        e.errore = err;
        e.stato.clear();
        // On a conflict, the user's values from before the save are merged onto the stored
        // document; a failure while reading it only changes the message.
        if (err.isConflict()) {
            // The document as another workstation left it, with what was typed here on it.
            try {
                e.messaggio = riapplicaSuArchivio(testataPrima);
            } catch (const db::DbError &letto) {
                e.messaggio = letto.message();
            } catch (const std::runtime_error &file) {
                e.messaggio = QString::fromStdString(file.what());
            }
        }
        return e;
    }
    e.salvato = true;
    m_codiceProprio = false;
    if (nuovo && !m_collegamenti.isEmpty()) {
        // The invoice bills the notes linked again only; the others are named.
        QVector<std::pair<int, int>> tenuti;
        for (const std::pair<int, int> &c : std::as_const(m_collegamenti))
            if (!lasciate.contains(c.first))
                tenuti << c;
        QVector<Documento> bollette;
        for (const Documento &b : std::as_const(m_bollette)) {
            if (!lasciate.contains(b.testata.CODICE)) {
                bollette << b;
                continue;
            }
            // For example, a note billed elsewhere during the save is named by number and date,
            // one per line after any earlier message.
            e.messaggio +=
                (e.messaggio.isEmpty() ? QString() : QStringLiteral("\n")) +
                QStringLiteral("Il documento n. %1 del %2 non è più collegato alla fattura: è stato "
                               "cancellato o fatturato da un'altra postazione.")
                    .arg(b.testata.MOVIM_NUM.trimmed(),
                         b.testata.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")));
        }
        m_collegamenti = tenuti;
        m_bollette = bollette;
    }
    // From here on, the document counts as stored: marks and taken rows are done, and what was
    // written becomes the base for the next save.
    m_esistente = true;
    m_numeroProposto.clear();
    m_segni.clear();
    m_righePrecedentiPrese.clear();
    m_letta = m_testata;
    m_righeLette = scritte;
    m_salvato = std::move(salvato);
    // Stored lines now carry their positions.
    for (int r = 0; r < m_righe.size(); ++r)
        m_righe[r].ordine2 = m_posizioni.value(r);
    scartaFileLavoro();
    return e;
}

// A three-way merge: the lines as read are the base, the grid is the user's side, and the archive
// now is the other side. Returns the message to show.
QString EditorDocumento::riapplicaSuArchivio(const TestataDocumento &mia)
{
    m_testata = mia;
    // A document never stored has nothing to merge; the typed header is kept and the conflict
    // message returned.
    if (!m_letta)
        return db::conflictMessage();
    const std::optional<TestataDocumento> ora = leggiTestata(m_db, m_codice);
    if (!ora) {
        // Deleted there: what was typed here stays, to be stored as a new document under a code
        // the next save takes (the deleted one is never given again).
        m_letta.reset();
        m_righeLette.clear();
        m_esistente = false;
        m_codice = 0;
        m_testata.CODICE = 0;
        m_codiceProprio = false;
        for (RigaGriglia &g : m_righe)
            g.ordine2 = 0;
        return QStringLiteral("Il documento è stato cancellato da un'altra postazione: i dati scritti qui "
                              "restano e \"Salva\" lo registra di nuovo.");
    }
    // Read before the grid is rebuilt, so the other side is the archive as it stands now.
    const QVector<RigaDocumento> righeOra = leggiRighe(m_db, m_codice);

    // Mine: the grid's rows as the save would write them, with the notes of their files.
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, m_tipo, m_testata.RESA);
    QHash<int, const RigaDocumento *> lette;
    for (const RigaDocumento &l : std::as_const(m_righeLette))
        lette.insert(l.ORDINE_2, &l);
    QVector<RigaDocumento> mie;
    QVector<qint64> chiaviMie, chiaviBase, chiaviOra;
    QStringList memo;
    for (int r = 0; r < m_righe.size(); ++r) {
        const RigaGriglia &g = m_righe.at(r);
        const RigaDocumento *letta = g.ordine2 > 0 ? lette.value(g.ordine2) : nullptr;
        mie << rigaDaGriglia(g, letta, tipoRiga);
        mie.last().NOTA =
            m_note.LEGGI_NOTA_RIGA_FILE(r + 1, memo) ? memo.join(QStringLiteral("\r\n")) : QString();
        // A row whose key has no line read, such as a provisional key, counts as new here with key
        // 0.
        chiaviMie << (letta ? g.ordine2 : 0);
    }
    // The stored lines as a grid row would write them back, so that a row left alone equals its line.
    auto comeDaGriglia = [&](const QVector<RigaDocumento> &stored, QVector<qint64> &chiavi) {
        QVector<RigaDocumento> out;
        for (const RigaDocumento &l : stored) {
            out << rigaDaGriglia(rigaGriglia(l), &l, tipoRiga);
            out.last().NOTA = l.NOTA;
            chiavi << l.ORDINE_2;
        }
        return out;
    };
    const QVector<RigaDocumento> base = comeDaGriglia(m_righeLette, chiaviBase);
    const QVector<RigaDocumento> altrui = comeDaGriglia(righeOra, chiaviOra);
    QHash<int, int> inOra, inBase;
    for (int i = 0; i < righeOra.size(); ++i)
        inOra.insert(righeOra.at(i).ORDINE_2, i);
    for (int i = 0; i < m_righeLette.size(); ++i)
        inBase.insert(m_righeLette.at(i).ORDINE_2, i);
    // The editor's columns and the note: the state columns other units change are not compared.
    const QVector<const ColonnaDocumento<RigaDocumento> *> confrontate =
        colonneScelte(colonneRiga(), regoleRigheEditor().colonne);
    QVector<const ColonnaDocumento<RigaDocumento> *> scritte = confrontate;
    scritte += colonneScelte(colonneRiga(), regoleRigheEditor().liberi);
    auto lato = [&](fusione::Lato l) -> const QVector<RigaDocumento> & {
        return l == fusione::Lato::Base ? base : l == fusione::Lato::Mia ? mie : altrui;
    };
    // Two rows are the same when every compared column and the normalised note agree; the free
    // columns never cause a contest.
    const fusione::RigheFuse fuse = fusione::fondiRighe(
        chiaviBase, chiaviMie, chiaviOra, [&](fusione::Lato a, int i, fusione::Lato b, int j) {
            const RigaDocumento &x = lato(a).at(i), &y = lato(b).at(j);
            for (const ColonnaDocumento<RigaDocumento> *c : confrontate)
                if (!stessoValoreColonna(*c, x, y))
                    return false;
            return notaConfrontabile(x.NOTA) == notaConfrontabile(y.NOTA);
        });
    const RigaTipizzataFusa<TestataDocumento> testata =
        fondiColonne(colonneScelte(colonneTestata(), colonneTestataEditor()), *m_letta, m_testata, *ora);

    fusione::Versione v = fusione::Versione::Propria;
    // The user is asked which version wins only when rows or header fields were changed on both
    // sides.
    if (fuse.contese > 0 || !testata.contesi.isEmpty()) {
        QStringList dove;
        QSet<qint64> nominate;
        // Contested rows are named by their position in the user's version. Rows contested only on
        // the other side were deleted here and are named separately.
        for (int p = 0; p < fuse.propria.size(); ++p)
            if (fuse.propria.at(p).contesa) {
                dove << QStringLiteral("riga %1").arg(p + 1);
                nominate.insert(fuse.propria.at(p).chiave);
            }
        for (int p = 0; p < fuse.altrui.size(); ++p)
            if (fuse.altrui.at(p).contesa && !nominate.contains(fuse.altrui.at(p).chiave))
                dove << QStringLiteral("riga %1 dell'altra postazione, cancellata qui").arg(p + 1);
        if (!testata.contesi.isEmpty())
            dove << QStringLiteral("intestazione: %1")
                        .arg(fusione::nomiCampi(testata.contesi, m_etichette).join(QStringLiteral(", ")));
        v = fusione::chiediVersione(dove);
    }

    // The grid again: a line of mine still stored is the stored one with the columns mine changed.
    QList<RigaGriglia> nuove;
    QStringList note;
    for (const fusione::RigaFusa &f : fuse.righe(v)) {
        if (f.da == fusione::Lato::Altrui) {
            nuove << rigaGriglia(righeOra.at(f.indice));
            note << righeOra.at(f.indice).NOTA;
            continue;
        }
        const RigaGriglia &g = m_righe.at(f.indice);
        note << mie.at(f.indice).NOTA;
        if (f.chiave == 0) {
            nuove << g;
            continue;
        }
        // A line the other side deleted but the user kept is stored again as a new line.
        if (!inOra.contains(int(f.chiave))) {
            // Deleted there, kept here: stored again as a new line.
            nuove << g;
            nuove.last().ordine2 = 0;
            continue;
        }
        RigaDocumento r = righeOra.at(inOra.value(int(f.chiave)));
        const RigaDocumento &letta = base.at(inBase.value(int(f.chiave)));
        // The stored line receives only the columns the user changed from the base, so the other
        // side's changes to other columns stay.
        for (const ColonnaDocumento<RigaDocumento> *c : std::as_const(scritte))
            if (!stessoValoreColonna(*c, letta, mie.at(f.indice)))
                c->imposta(r, c->valore(mie.at(f.indice)));
        // The barcode and columns 10 and 16 are not stored, so they are carried over from the
        // user's row.
        RigaGriglia unita = rigaGriglia(r);
        unita.codBarre = g.codBarre;
        unita.colonna10 = g.colonna10;
        unita.colonna16 = g.colonna16;
        nuove << unita;
    }
    // The archive now becomes the new base, so the next save updates from what is stored.
    m_letta = ora;
    m_righeLette = righeOra;
    m_testata = testata.valori(v);
    m_righe = nuove;
    riscriviFileLavoro();
    m_note.cancellaTutte();
    for (int r = 0; r < note.size(); ++r)
        if (!note.at(r).isEmpty())
            m_note.scrivi(r + 1, note.at(r) + QStringLiteral("\r\n"));
    CALCOLA_TOTALI_VIDEO(0, 0);
    return fusione::messaggioRiapplicate(v);
}

// Runs inside the invoice's transaction. Each note is locked for update before it is checked, so
// two invoices cannot bill the same note.
QVector<int> EditorDocumento::ricollegaBollette(int codice)
{
    QVector<int> lasciate;
    int ordine = 0;
    for (const auto &[ddt, dettaglio] : std::as_const(m_collegamenti)) {
        // The note under its lock: an invoice that bills it marks it under the same lock.
        bound::Rows nota(m_db,
                         QStringLiteral("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?") +
                             bound::forUpdate(m_db),
                         {ddt});
        // A note is free only when it still exists, its print state is below 2, and no invoice
        // links it.
        const bool libera =
            nota.next() && nota.integer(0) < 2 &&
            bound::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"),
                          {ddt})
                    .toInt() == 0;
        if (!libera) {
            lasciate << ddt;
            continue;
        }
        // Each note taken is marked as billed, and its link numbered from 1 among the notes kept.
        // For example, with A, B and C where B is taken elsewhere, A gets 1 and C gets 2.
        bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE = ?"), {ddt});
        bound::exec(
            m_db,
            QStringLiteral("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES "
                           "(?, ?, ?, ?)"),
            {codice, ddt, dettaglio, ++ordine});
    }
    return lasciate;
}

void EditorDocumento::scriviTestata()
{
    m_testata.CODICE = m_codice;
    // A header not yet stored is inserted, and the code it is stored under becomes the editor's.
    if (!m_letta) {
        m_codice = inserisciTestata(m_db, m_testata, {}, m_codiceProprio);
        m_testata.CODICE = m_codice;
        return;
    }
    // An existing header: only the columns that changed, only where the row still holds them.
    aggiornaTestata(m_db, *m_letta, m_testata, colonneTestataEditor());
}

QVector<RigaDocumento> EditorDocumento::scriviRighe(int codice)
{
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, m_tipo, m_testata.RESA);
    QHash<int, const RigaDocumento *> lette;
    for (const RigaDocumento &l : std::as_const(m_righeLette))
        lette.insert(l.ORDINE_2, &l);
    // Each row of the grid over the stored line it shows (keeping that line's other columns), or a
    // new line; stored lines no longer in the grid go.
    QVector<RigaDocumento> nuove;
    nuove.reserve(m_righe.size());
    for (const RigaGriglia &g : std::as_const(m_righe))
        nuove << rigaDaGriglia(g, g.ordine2 > 0 ? lette.value(g.ordine2) : nullptr, tipoRiga);
    // salvaRighe gets both the lines as read and the new ones, so it can update, insert, and
    // delete the lines no longer in the grid.
    m_righeSalvate = salvaRighe(m_db, codice, m_righeLette, nuove, regoleRigheEditor());
    m_posizioni.clear();
    // m_posizioni maps each grid index to the ORDINE_2 of the line built for it; salva gives these
    // keys to the grid after the commit.
    for (int i = 0; i < nuove.size(); ++i)
        m_posizioni[i] = nuove.at(i).ORDINE_2;
    return nuove;
}

QSet<int> EditorDocumento::scriviSegni()
{
    QSet<int> ordini;
    for (const SegnoOrdine &s : std::as_const(m_segni)) {
        QStringList set;
        QVariantList valori;
        // Only the parts a mark carries go into the SET: a negative state or a false
        // aggiornaRimasta leaves that column untouched.
        if (s.stato >= 0) {
            set << QStringLiteral("STATO = ?");
            valori << s.stato;
        }
        if (s.aggiornaRimasta) {
            set << QStringLiteral("QTA_RIMASTA = ?");
            valori << s.rimasta;
        }
        // A mark without a line key applies to every line of its document.
        if (!set.isEmpty() && s.ordine2 == 0)
            bound::exec(m_db,
                        QStringLiteral("UPDATE TB_MOVIMENTO SET %1 WHERE COD_DOCUMENTO = ?")
                            .arg(set.join(QStringLiteral(", "))),
                        valori + QVariantList{s.documento});
        else if (!set.isEmpty())
            bound::exec(m_db,
                        QStringLiteral("UPDATE TB_MOVIMENTO SET %1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?")
                            .arg(set.join(QStringLiteral(", "))),
                        valori + QVariantList{s.documento, s.ordine2});
        if (s.statoStampa >= 0)
            bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = ? WHERE CODICE = ?"),
                        {s.statoStampa, s.documento});
        if (s.rilasciaClienti)
            RILASCIA_ORDINI_CLIENTI(m_db, s.articolo, s.caricata, s.dataOrdine);
        // Every marked document is returned, even when nothing was set on it; chiudiOrdini then
        // closes it only if it is an order.
        ordini.insert(s.documento);
    }
    return ordini;
}

void EditorDocumento::scriviPrelievi(int codice)
{
    // The source lines taken by "Inserisci selezione", each by its own ORDINE_2; a line already
    // carried by another document keeps its state.
    QSet<int> fonti;
    for (const RigaPrecedente &p : std::as_const(m_righePrecedentiPrese)) {
        if (p.documento <= 0)
            continue;
        fonti.insert(p.documento);
        int stato = 0;
        QVariant prov = 0;
        // A line taken whole and ticked "INSERITO" is carried (11); a line with quantity left and
        // something to carry is partly carried (22). Otherwise both state and source go back to 0.
        if (p.disponibile == 0 && p.spunta == QLatin1String("INSERITO")) {
            stato = 11;
            prov = codice;
        } else if (p.disponibile > 0 && p.caricare > 0) {
            stato = 22;
            prov = codice;
        }
        // The update touches only lines with no source yet, so a line another document already
        // carries keeps its state.
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = ?, COD_DOCUMENTO_PROV = ? WHERE "
                                   "COD_DOCUMENTO = ? AND ORDINE_2 = ? AND "
                                   "(COD_DOCUMENTO_PROV = 0 OR COD_DOCUMENTO_PROV IS NULL)"),
                    {stato, prov, p.documento, p.ordine2});
    }
    // A source whose every line stands carried whole is closed.
    for (int fonte : std::as_const(fonti))
        if (bound::scalar(m_db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                         "(STATO IS NULL OR STATO <> 11)"),
                          {fonte})
                .toInt() == 0)
            bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"),
                        {fonte});
}

QHash<int, double> EditorDocumento::quantitaUscite(int codice) const
{
    // What the stored outgoing lines already delivered, by article: a re-save serves
    // reservations only with what it adds.
    QHash<int, double> q;
    // A new document has delivered nothing yet, so every outgoing quantity counts as added.
    if (!m_esistente)
        return q;
    bound::Rows r(m_db,
                  QStringLiteral("SELECT COD_ARTICOLO, QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                 "TIPO = 'S'"),
                  {codice});
    while (r.next())
        q[r.integer(0)] += r.number(1);
    return q;
}

void EditorDocumento::scriviConseguenze(int codice, bool nuovo, const QHash<int, double> &uscitePrima)
{
    const bool resa = m_testata.RESA;
    const bool fornitore = m_anagrafica.fornitore();
    // Stock of a new supplier load or return.
    if (nuovo && fornitore && (m_tipo == 1 || m_tipo == 3)) {
        for (const RigaGriglia &g : std::as_const(m_righe)) {
            if (g.articolo <= 0 || g.articolo == ARTICOLO_LIBERO)
                continue;
            const double giacenza = AGGIORNA_GIACENZA_DA_CARICO(g.articolo, !resa, g.quantita, g.prezzo);
            if (variantiEditor().attiva(VarianteEditor::ArriviOrdini))
                ASSEGNA_ARRIVI_ORDINI_CLIENTI(g.articolo, giacenza);
            SCH_ARTICOLO a;
            CARICA_ARTICOLO_DA_DATABASE(g.articolo, false, a);
            if (a.CODICE > 0)
                AGGIORNA_GIACENZA_ARTICOLO(m_db, a, QString(), giacenza);
        }
    }
    // A pupil's reservations served by what the outgoing lines add.
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, m_tipo, resa);
    bool numero = false;
    // The party's internal code must read as a number other than 0 for reservations to be served.
    const int alunno = m_anagrafica.COD_INTERNO.trimmed().toInt(&numero);
    if (m_anagrafica.cliente() && numero && alunno != 0 && tipoRiga == QLatin1String("S")) {
        QHash<int, double> ora;
        QList<int> ordine;
        for (const RigaGriglia &g : std::as_const(m_righe)) {
            if (g.articolo <= 0 || g.articolo == ARTICOLO_LIBERO)
                continue;
            if (!ora.contains(g.articolo))
                ordine << g.articolo;
            ora[g.articolo] += g.quantita;
        }
        // Articles are served in order of first appearance, with only the quantity added. For
        // example, 5 stored and 8 now give 3; 8 stored and 5 now give nothing.
        for (int articolo : std::as_const(ordine)) {
            const double aggiunta = ora.value(articolo) - uscitePrima.value(articolo);
            if (aggiunta > 0)
                ADEGUA_PRENOTAZIONE_CONSEGNATA(m_db, alunno, articolo, aggiunta);
        }
    }
    SCRIVI_LOTTI_DOCUMENTO(m_db, codice, m_insiemeLotti);
    if (variantiEditor().attiva(VarianteEditor::TestateFornitori) && m_tipo == 7 && m_anagrafica.cliente())
        CREA_TESTATE_FORNITORI(m_db, codice, m_tipo, m_testata.MOVIM_DATA);
    // A supplier order closes every held order line.
    if (m_tipo == documenti::tipo::ORDINE && fornitore)
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE TIPO = 'O' AND STATO = 10"));
    // Arrivals are assigned from the last row's source only.
    if (variantiEditor().attiva(VarianteEditor::ArriviOrdini) && !m_righe.isEmpty() &&
        m_righe.last().provenienza != 0)
        ASSEGNA_ARRIVI_DOCUMENTO(m_righe.last().provenienza);
}

// Walks the customer orders (type 10) holding this article in state 11, dated up to dataOrdine, in
// date, document and line order. Returns how many lines were released.
int RILASCIA_ORDINI_CLIENTI(db::Database &db, int articolo, double caricata, const QDate &dataOrdine)
{
    struct Riga {
        int documento = 0;
        int cliente = 0;
        double qta = 0;
    };
    QList<Riga> righe;
    {
        bound::Rows q(
            db,
            QStringLiteral("SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.COD_ANAG, TB_MOVIMENTO.QTA "
                           "FROM (TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
                           "TB_MOVIMENTO.COD_DOCUMENTO) INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                           "TB_DOCUMENTI.COD_ANAG "
                           "WHERE TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = 'C' AND "
                           "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_MOVIMENTO.STATO = 11 AND "
                           "TB_DOCUMENTI.MOVIM_DATA <= ? "
                           "ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_DOCUMENTO, "
                           "TB_MOVIMENTO.ORDINE_2"),
            {articolo, bound::day(dataOrdine)});
        while (q.next())
            righe.append({q.integer(0), q.integer(1), q.number(2)});
    }
    int rilasciate = 0;
    double progressiva = 0;
    for (const Riga &r : std::as_const(righe)) {
        // The running total stops at the first line that takes it over the quantity loaded. For
        // example, with 10 loaded and lines of 4, 5 and 3, the running total reaches 4, then 9,
        // then 12, so it stops at the third.
        progressiva += r.qta;
        if (progressiva > caricata)
            break;
        const QString aggiorna =
            QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE COD_DOCUMENTO = ? AND "
                           "COD_ARTICOLO = ?");
        try {
            const int successivi =
                bound::scalar(db,
                              QStringLiteral(
                                  "SELECT COUNT(*) FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON "
                                  "TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE "
                                  "WHERE TB_DOCUMENTI.COD_ANAG = ? AND TB_DOCUMENTI.COD_TIPO IN (1, 3, 6, 7) "
                                  "AND TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_DOCUMENTI.MOVIM_DATA > ?"),
                              {r.cliente, articolo, bound::day(dataOrdine)})
                    .toInt();
            // A customer with a later document of types 1, 3, 6 or 7 for this article keeps the
            // order held, but that line still counts in the running total.
            if (successivi > 0)
                continue;
            // Releasing sets every line of that order for this article back to 0, not just the
            // line counted.
            bound::exec(db, aggiorna, {r.documento, articolo});
            ++rilasciate;
        } catch (const std::exception &e) {
            SCRIVI_LOG_RIGHE({aggiorna, QString::number(r.documento), QString::number(articolo),
                              QString::fromUtf8(e.what())});
        }
    }
    return rilasciate;
}

} // namespace documenti

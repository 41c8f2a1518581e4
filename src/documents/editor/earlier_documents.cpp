/*
 * Lists the earlier documents an editor can recall from, loads one document's lines with the
 * quantity each still has available, tracks which lines the user ticks or partly loads, and
 * carries the chosen lines into an EditorDocumento. APRI_DOCUMENTI_PRECEDENTI builds the list of
 * documents. ElencoPrecedenti::seleziona then fills righe for one of them. scegli,
 * caricataDigitata and trasferisciTutto set each row's mark (spunta) and its quantity to load
 * (caricare). inserisciSelezione reads every chosen line's stored VAT and discounts and adds it to
 * the editor or merges it into an existing row. The available quantity depends on the other rows
 * of the same article, so seleziona must run before the per-row calls.
 */
#include "documents/editor/earlier_documents.h"

#include "core/base/installation.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "documents/computations.h"
#include "documents/editor/document_editor.h"
#include "documents/model.h"

namespace
{

// The installation variants of the earlier documents, one row each.
enum class VarianteDocumentiPrecedenti {
    PrezzoDaAcquisto, // recalled lines priced from the purchase price, without discounts
};

// Built once on the first call; ties PrezzoDaAcquisto to installation 1051.
const installazione::Varianti<VarianteDocumentiPrecedenti> &variantiDocumentiPrecedenti()
{
    static const installazione::Varianti<VarianteDocumentiPrecedenti> tabella{
        {VarianteDocumentiPrecedenti::PrezzoDaAcquisto, {1051}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{
// The row marks: kInserito for a line loaded in full (stored state 11), kParziale for one loaded
// in part (state 22).
const QString kInserito = QStringLiteral("INSERITO");
const QString kParziale = QStringLiteral("PARZIALE");
} // namespace

// Returns one entry per document, with its quantity summed over its lines, ordered by date and
// then by code. Type 1001 lists documents of type 1 or 3 of any supplier ('F') and ignores
// anagrafica. Any other type lists only that type for that account. Documents whose QUADRATURA is
// 11 are always left out.
QList<DocumentoPrecedente> APRI_DOCUMENTI_PRECEDENTI(db::Database &db, int tipo, int anagrafica,
                                                     const QString &nomeEditore)
{
    QString sql = QStringLiteral(
        "SELECT TB_DOCUMENTI.COD_TIPO, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_LOCALITA, "
        "TB_ANAGRAFICA.FISC_PROV, TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.MOVIM_NUM, "
        "TB_DOCUMENTI.MOVIM_DATA, TB_TIPIDOC.DESCRIZONE, SUM(TB_MOVIMENTO.QTA) "
        "FROM ((TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO) "
        "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG) "
        "LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO ");
    QVariantList valori;
    if (tipo == 1001) {
        sql += QStringLiteral("WHERE (TB_DOCUMENTI.COD_TIPO = 1 OR TB_DOCUMENTI.COD_TIPO = 3) AND "
                              "TB_ANAGRAFICA.COD_TIPO = 'F' AND TB_DOCUMENTI.QUADRATURA <> 11 ");
    } else {
        sql += QStringLiteral("WHERE TB_DOCUMENTI.COD_TIPO = ? AND TB_DOCUMENTI.COD_ANAG = ? AND "
                              "TB_DOCUMENTI.QUADRATURA <> 11 ");
        // Only this branch has placeholders, so the 1001 query binds nothing.
        valori << tipo << anagrafica;
    }
    sql +=
        QStringLiteral("GROUP BY TB_DOCUMENTI.COD_TIPO, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_LOCALITA, "
                       "TB_ANAGRAFICA.FISC_PROV, TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.MOVIM_NUM, "
                       "TB_DOCUMENTI.MOVIM_DATA, TB_TIPIDOC.DESCRIZONE "
                       "ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_DOCUMENTO");
    QList<DocumentoPrecedente> elenco;
    bound::Rows r(db, sql, valori);
    while (r.next()) {
        DocumentoPrecedente d;
        d.tipo = r.integer(0);
        d.ragsoc = r.text(1);
        d.localita = r.text(2);
        d.provincia = r.text(3);
        d.codice = r.integer(4);
        d.numero = r.text(5);
        d.data = r.date(6);
        d.sdocumento = r.text(7);
        d.totQta = r.number(8);
        // The number, then the date in dd/MM/yyyy form, then ", ". The account name follows only
        // when it differs from nomeEditore; otherwise the trailing ", " stays.
        d.Nominativo = QStringLiteral("n°") + d.numero + QStringLiteral(" del ") +
                       d.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", ");
        if (d.ragsoc != nomeEditore)
            d.Nominativo += d.ragsoc;
        elenco << d;
    }
    return elenco;
}

// Returns false and leaves righe untouched when the document has no lines. The RIGHT JOIN keeps
// lines whose article is not in TB_ARTICOLO, with an empty COD_INTERNO.
bool ElencoPrecedenti::seleziona(int documento)
{
    bound::Rows r(
        m_db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.COD_ARTICOLO, TB_ARTICOLO.COD_INTERNO, "
            "TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.QTA, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.STATO, "
            "TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.TIPO FROM TB_ARTICOLO RIGHT JOIN TB_MOVIMENTO ON "
            "TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
            "ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
        {documento});
    if (r.size() == 0)
        return false;
    // The old rows are matched to the new ones by position i, not by line.
    const QList<RigaPrecedente> prima = righe;
    righe.clear();
    int i = 0;
    while (r.next()) {
        RigaPrecedente g;
        g.documento = r.integer(0);
        g.articolo = r.integer(1);
        g.codice = r.text(2);
        g.descrizione = r.text(3);
        g.totale = r.number(4);
        g.prezzo = r.number(5);
        g.ordine2 = r.integer(7);
        // The line's own description, with what the grid held as carried at this row before it
        // was refilled (nothing on the first display).
        g.disponibile = CALCOLA_QTA_DISPONIBILE(documento, g.articolo, g.descrizione, r.text(8),
                                                prima.value(i).caricare, g.totale);
        const int stato = r.integer(6);
        // Any state other than 11 or 22 leaves the row unmarked.
        g.spunta = stato == 11 ? kInserito : stato == 22 ? kParziale : QString();
        // True when at least one note is stored for this document line.
        g.nota =
            bound::scalar(m_db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND "
                                         "ORDINE_2 = ?"),
                          {documento, g.ordine2})
                .toInt() > 0;
        righe << g;
        ++i;
    }
    return true;
}

// s is what the other rows of the same article (all but escludi) already account for: each row's
// totale minus its disponibile. During seleziona, these are only the rows filled so far. k sums
// the lines of other documents taken from this one, for the same article and description prefix.
// For tipoRiga "O" it counts only TIPO 'S' lines, and for "P" only TIPO 'O' lines. Example: totale
// 10, k 6, one other row with totale 4 and disponibile 1 (s 3), caricata 2 gives 10-(6-3)-2 = 5.
// With k 0, s is not used: 10-0-2 = 8.
double ElencoPrecedenti::CALCOLA_QTA_DISPONIBILE(int documento, int articolo, const QString &descrizione,
                                                 const QString &tipoRiga, double caricata, double totale,
                                                 int escludi) const
{
    double s = 0;
    for (int i = 0; i < righe.size(); ++i)
        if (i != escludi && righe.at(i).articolo == articolo)
            s += righe.at(i).totale - righe.at(i).disponibile;
    QString d = descrizione;
    if (const qsizetype p = d.indexOf(QLatin1Char('?')); p >= 0)
        d = d.left(std::max<qsizetype>(0, p - 1));
    QString sql =
        QStringLiteral("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO_PROV = ? AND COD_ARTICOLO = ? "
                       "AND DESCRIZIONE LIKE ? ESCAPE '!'");
    if (tipoRiga == QLatin1String("O"))
        sql += QStringLiteral(" AND TIPO = 'S'");
    else if (tipoRiga == QLatin1String("P"))
        sql += QStringLiteral(" AND TIPO = 'O'");
    // the description matched as typed: "%" and "_" in it are no wildcards
    const double k =
        bound::scalar(m_db, sql, {documento, articolo, escapeLike(d) + QLatin1Char('%')}).toDouble();
    return totale - (k > 0 ? k - s : k) - caricata;
}

// An out-of-range r is ignored. Ticking loads the computed available quantity into caricare and
// sets disponibile to 0. escludi = r keeps the row out of its own s.
void ElencoPrecedenti::scegli(int r)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaPrecedente &g = righe[r];
    if (g.spunta != kInserito) {
        g.spunta = kInserito;
        g.disponibile = CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga,
                                                g.caricare, g.totale, r);
        g.caricare = g.disponibile;
        g.disponibile = 0;
    } else {
        // Cleared: all that is available again.
        g.spunta.clear();
        g.caricare = 0;
        g.disponibile =
            CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga, 0, g.totale, r);
    }
}

// A row is marked INSERITO when the typed quantity equals its total, and PARZIALE when it lies
// between 0 and the total. Zero or a negative quantity leaves the mark as it was. A row whose
// total is 0 or less never changes its mark.
void ElencoPrecedenti::caricataDigitata(int r, double caricata)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaPrecedente &g = righe[r];
    g.caricare = caricata;
    if (g.totale > 0) {
        if (caricata == g.totale)
            g.spunta = kInserito;
        else if (caricata > 0)
            g.spunta = kParziale;
    }
    g.disponibile =
        CALCOLA_QTA_DISPONIBILE(g.documento, g.articolo, g.descrizione, m_tipoRiga, g.caricare, g.totale, r);
}

// Moves each row's current disponibile into caricare without computing it again, so rows already
// loaded keep what they had only when their disponibile was 0.
void ElencoPrecedenti::trasferisciTutto()
{
    for (RigaPrecedente &g : righe) {
        g.spunta = kInserito;
        g.caricare = g.disponibile;
        g.disponibile = 0;
    }
}

// r must be in range. A row marked INSERITO with a note is carried even at quantity 0, so that its
// note comes across.
bool ElencoPrecedenti::daInserire(int r) const
{
    const RigaPrecedente &g = righe.at(r);
    return g.caricare != 0 || (g.spunta == kInserito && g.nota);
}

// Returns the rows taken: merged rows and rows that AGGIUNGI_RIGA refused are counted too. An
// article that cannot be read is skipped and not counted. Before each add, the editor's source
// document and current line are set.
int inserisciSelezione(EditorDocumento &editor, const ElencoPrecedenti &elenco, int selezionata)
{
    const bool selezionataInserita = selezionata >= 0 && selezionata < elenco.righe.size() &&
                                     elenco.righe.at(selezionata).spunta == kInserito;
    int prese = 0;
    for (int i = 0; i < elenco.righe.size(); ++i) {
        if (!elenco.daInserire(i))
            continue;
        const RigaPrecedente &g = elenco.righe.at(i);
        // The source line's VAT, its VAT-included flag and its discounts, read by its own position:
        // the line costs what it cost there.
        double iva = 0;
        int codiceIva = 0;
        bool ivaInclusa = false;
        double sc1 = 0, sc2 = 0, sc3 = 0;
        {
            bound::Rows s(
                editor.db(),
                QStringLiteral("SELECT IVA, CODICE_IVA, IVAINCLUSA, SC1, SC2, SC3 FROM TB_MOVIMENTO "
                               "WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = ? AND ORDINE_2 = ?"),
                {g.documento, g.articolo, g.ordine2});
            // With no matching stored line, VAT, code, flag and discounts stay at 0 or false.
            if (s.next()) {
                iva = s.number(0);
                codiceIva = s.integer(1);
                ivaInclusa = s.integer(2) != 0;
                sc1 = s.number(3);
                sc2 = s.number(4);
                sc3 = s.number(5);
            }
        }
        RigaCorrente rc;
        rc.DESCRIZIONE = g.descrizione;
        rc.IVA = iva;
        rc.CODICE_IVA = codiceIva;
        rc.SC1 = sc1;
        rc.SC2 = sc2;
        rc.SC3 = sc3;
        rc.COD_DOCUMENTO_PROV = g.documento;
        editor.impostaProvenienza(g.documento);
        editor.impostaRigaCorrente(rc);
        bool aggiunta = false;
        if (g.articolo == ARTICOLO_LIBERO) {
            // A quantity of 0 or less is kept as typed unless the row selected in the list is
            // marked INSERITO, in which case it becomes 0.
            rc.QTA = g.caricare > 0 || !selezionataInserita ? g.caricare : 0;
            rc.PREZZO = g.prezzo;
            rc.COD_MONETA = 1;
            rc.IVAINCLUSA = ivaInclusa;
            rc.IVAINCLUSAA = ivaInclusa;
            editor.impostaRigaCorrente(rc);
            aggiunta = editor.AGGIUNGI_RIGA(ARTICOLO_LIBERO, 2);
        } else {
            ArticoloEditor a;
            if (!leggiArticoloEditor(editor.db(), g.articolo, a))
                continue;
            rc.QTA = g.caricare;
            rc.PREZZO = g.prezzo;
            rc.IVAINCLUSA = ivaInclusa;
            // With the variant on, the price and the VAT-included flag come from the article
            // rather than from the source line.
            if (variantiDocumentiPrecedenti().attiva(VarianteDocumentiPrecedenti::PrezzoDaAcquisto)) {
                // a price of its own: the source's discounts are not the ones of this price
                rc.PREZZO = AGGIUNGI_PERCENTUALE(true, 100, a.PREZZO_ACQ) * 0.93;
                rc.IVAINCLUSA = a.IVAINCLUSA;
                rc.SC1 = rc.SC2 = rc.SC3 = 0;
            }
            rc.IVAINCLUSAA = a.IVAINCLUSAA;
            rc.COD_MONETA = a.COD_VALUTA;
            rc.PEZZO = a.PEZZO;
            editor.impostaRigaCorrente(rc);
            // When the row is merged, no row is added, so aggiunta stays false and the source note
            // is not copied.
            if (editor.SOMMA_RIGA_ESISTENTE(g.articolo, rc.QTA)) {
                // The row merged into takes this source unless it has one of its own.
                const QList<RigaGriglia> &righe = editor.righe();
                // The first row of the article without a gift mark takes this source, but only
                // when it has none.
                for (int r = 0; r < righe.size(); ++r)
                    if (righe.at(r).articolo == g.articolo && righe.at(r).omaggio.isEmpty()) {
                        if (righe.at(r).provenienza == 0)
                            editor.impostaProvenienzaRiga(r, g.documento);
                        break;
                    }
            } else {
                aggiunta = editor.AGGIUNGI_RIGA(g.articolo, 2, &a);
            }
        }
        // The note goes to the row just added, identified by the row count after the add.
        if (aggiunta && g.nota)
            editor.note().SCRIVI_NOTA_RIGA_FILE(editor.db(), int(editor.righe().size()), g.documento,
                                                g.ordine2);
        // Kept for the save, once per source line (the last taking wins).
        editor.prendiRigaPrecedente(g);
        ++prese;
    }
    return prese;
}

} // namespace documenti

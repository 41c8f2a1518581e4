/*
 * Decides which recall "Richiamo ORDINI" offers for an account and document type, and explains in
 * Italian why none is offered. It also carries into the editor the lines of a recalled order, of a
 * student's arrived reservations, or of a given list. Each carrying function reads its rows first.
 * Then, for every article it can read, it sets the editor's current row and provenance and either
 * adds the quantity to an existing line or adds a new one. sceltaRichiamo and motivoSenzaRichiamo
 * test the same type conditions and must stay in step.
 */
#include "documents/editor/recalled_lines.h"

#include "core/base/installation.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/records.h"
#include "reservations/engine.h"

namespace
{

// The installation variants of the recalled lines, one row each.
enum class VarianteRichiamo {
    RichiamoSuTipo31, // type 31 recalls like an invoice
};

const installazione::Varianti<VarianteRichiamo> &variantiRichiamo()
{
    // The table is built once, on first use, as a function-local static.
    static const installazione::Varianti<VarianteRichiamo> tabella{
        {VarianteRichiamo::RichiamoSuTipo31, {1031, 1053}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

SceltaRichiamo sceltaRichiamo(const AnagraficaEditor &anagrafica, int tipoDocumento)
{
    SceltaRichiamo s;
    if (anagrafica.fornitore()) {
        // A supplier gets order recall on every type except 10, where the default choice is
        // returned.
        if (tipoDocumento != 10)
            s.tipo = SceltaRichiamo::OrdiniFornitore;
        return s;
    }
    const bool pupilloTipo31 =
        tipoDocumento == 31 && variantiRichiamo().attiva(VarianteRichiamo::RichiamoSuTipo31);
    // With the variant on, type 31 takes this branch and never reaches the previous-documents case
    // below. An account without an internal code then gets no recall.
    if (tipoDocumento == 1 || tipoDocumento == 3 || pupilloTipo31) {
        if (!anagrafica.COD_INTERNO.trimmed().isEmpty())
            s.tipo = SceltaRichiamo::PrenotazioniArrivate;
    } else if (tipoDocumento == 10) {
        // Type 10 recalls open documents of type 30, and type 31 recalls type 10.
        s.tipo = SceltaRichiamo::DocumentiPrecedenti;
        s.tipoPrecedenti = 30;
    } else if (tipoDocumento == 31) {
        s.tipo = SceltaRichiamo::DocumentiPrecedenti;
        s.tipoPrecedenti = 10;
    }
    return s;
}

QString motivoSenzaRichiamo(const AnagraficaEditor &anagrafica, int tipoDocumento)
{
    // The result is empty whenever sceltaRichiamo offers a recall, so the texts below cover only
    // the cases it refuses.
    if (sceltaRichiamo(anagrafica, tipoDocumento).tipo != SceltaRichiamo::Nessuno)
        return {};
    if (anagrafica.fornitore())
        return QStringLiteral("\"Richiamo ORDINI\": un ordine al fornitore non richiama altri documenti; "
                              "i suoi ordini si richiamano in una fattura o in un D.d.t. del fornitore.");
    const bool pupilloTipo31 =
        tipoDocumento == 31 && variantiRichiamo().attiva(VarianteRichiamo::RichiamoSuTipo31);
    // The student text names the account, trimmed.
    if (tipoDocumento == 1 || tipoDocumento == 3 || pupilloTipo31)
        return QStringLiteral(
                   "\"Richiamo ORDINI\" in questo documento riporta i libri arrivati delle "
                   "prenotazioni di un alunno, e \"%1\" non è un alunno (la sua scheda non ha il "
                   "codice alunno). Gli ordini di un cliente si richiamano in un \"Packing list\"; "
                   "gli articoli di questo documento si inseriscono nelle righe.")
            .arg(anagrafica.nome().trimmed());
    return QStringLiteral("\"Richiamo ORDINI\" non ha nulla da richiamare in un documento di questo tipo: "
                          "gli ordini di un cliente si richiamano in un \"Packing list\", i preventivi in "
                          "un \"Ordine\".");
}

QString messaggioSenzaPrecedenti(int tipoPrecedenti)
{
    // Types other than 30 and 10 get the generic text.
    return tipoPrecedenti == 30   ? QStringLiteral("Il cliente non ha preventivi aperti da richiamare.")
           : tipoPrecedenti == 10 ? QStringLiteral("Il cliente non ha ordini aperti da richiamare.")
                                  : QStringLiteral("Il cliente non ha documenti aperti da richiamare.");
}

bool TRASFERISCI_ORDINE(EditorDocumento &editor, int ordine)
{
    struct Riga {
        int articolo;
        QString descrizione;
        double qta, prezzo, sc1, sc2, sc3;
        int codiceIva, moneta;
        bool ivaInclusa;
    };
    // A supplier order recalled in part before keeps only what it has left to deliver: its carried
    // lines (state 11) are skipped and a line carried in part gives what remains, or the stock
    // would be loaded twice. A customer order's state 11 also means "covered", so it goes whole.
    const bool soloRimanenze = editor.anagrafica().fornitore();
    QList<Riga> righe;
    {
        // All rows are read inside this block, so the reader is gone before any editor call.
        bound::Rows r(
            editor.db(),
            QStringLiteral("SELECT COD_ARTICOLO, DESCRIZIONE, QTA, CODICE_IVA, IVAINCLUSA, SC1, SC2, SC3, "
                           "PREZZO, COD_MONETA, STATO, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? "
                           "ORDER BY ORDINE_1, ORDINE_2"),
            {ordine});
        while (r.next()) {
            double qta = r.number(2);
            if (soloRimanenze) {
                if (r.integer(10) == 11)
                    continue;
                // A positive remainder replaces the ordered quantity, while a remainder of 0 keeps
                // the whole quantity.
                if (r.number(11) > 0)
                    qta = r.number(11);
            }
            // The fields follow Riga's order: article, description, quantity, price, the three
            // discounts, VAT code, currency and the VAT-included flag, which later fills both VAT
            // flags of the row.
            righe << Riga{r.integer(0), r.text(1),   qta,          r.number(8),  r.number(5),
                          r.number(6),  r.number(7), r.integer(3), r.integer(9), r.integer(4) != 0};
        }
    }
    // Returns false only when the order has no usable row. An order whose articles all fail to
    // read still returns true and is marked.
    if (righe.isEmpty())
        return false;
    for (const Riga &g : std::as_const(righe)) {
        ArticoloEditor a;
        if (!leggiArticoloEditor(editor.db(), g.articolo, a))
            continue;
        RigaCorrente rc;
        rc.QTA = g.qta;
        rc.PREZZO = g.prezzo;
        rc.DESCRIZIONE = g.descrizione;
        rc.CODICE_IVA = g.codiceIva;
        rc.IVAINCLUSA = g.ivaInclusa;
        rc.IVAINCLUSAA = g.ivaInclusa;
        rc.COD_MONETA = g.moneta;
        rc.SC1 = g.sc1;
        rc.SC2 = g.sc2;
        rc.SC3 = g.sc3;
        rc.COD_DOCUMENTO_PROV = ordine;
        editor.impostaRigaCorrente(rc);
        editor.impostaProvenienza(ordine);
        // SOMMA_RIGA_ESISTENTE is tried first with the line's quantity; only when it returns false
        // is a new line added, with mode 2.
        if (!editor.SOMMA_RIGA_ESISTENTE(g.articolo, g.qta))
            editor.AGGIUNGI_RIGA(g.articolo, 2, &a);
    }
    // Written by the save, in its transaction; an editor closed unsaved leaves the order as it was.
    SegnoOrdine segno;
    segno.documento = ordine;
    segno.ordine2 = 0;
    segno.stato = 11;
    segno.statoStampa = 11;
    editor.aggiungiSegni({segno});
    return true;
}

int CONSEGNA_PRENOTAZIONI_ARRIVATE(EditorDocumento &editor, int alunno)
{
    struct Prenotazione {
        int libro;
        double qta;
    };
    QList<Prenotazione> elenco;
    {
        // A reservation counts when books have arrived or its state is 2 or 3. The arrived
        // quantity is used when positive, else the reserved one.
        bound::Rows r(editor.db(),
                      QStringLiteral("SELECT LIBRO, QTA, STATO, QTA_ARRIVATA FROM TB_PRENOTAZIONI WHERE "
                                     "((QTA_ARRIVATA > 0) OR (STATO = 2) OR (STATO = 3)) AND (CLIENTE = ?)"),
                      {alunno});
        while (r.next())
            elenco << Prenotazione{r.integer(0), r.number(3) > 0 ? r.number(3) : r.number(1)};
    }
    for (const Prenotazione &p : std::as_const(elenco)) {
        ArticoloEditor a;
        if (!leggiArticoloEditor(editor.db(), p.libro, a))
            continue;
        SCH_ARTICOLO scheda;
        CARICA_ARTICOLO_DA_DATABASE(p.libro, false, scheda);
        scheda.CODICE = p.libro;
        // Only books with stock above 0 are added, and the quantity added is the reservation's
        // own, not capped by the stock.
        const double stock = AGGIORNA_GIACENZA_ARTICOLO(editor.db(), scheda, QString(), scheda.QTA);
        if (stock <= 0)
            continue;
        RigaCorrente rc;
        rc.CODICE_IVA = a.COD_IVA;
        // These lines carry no source document.
        rc.COD_DOCUMENTO_PROV = 0;
        rc.QTA = p.qta;
        rc.PREZZO = a.PREZZO;
        rc.DESCRIZIONE = a.DESCRIZIONE;
        editor.impostaRigaCorrente(rc);
        editor.impostaProvenienza(0);
        if (!editor.SOMMA_RIGA_ESISTENTE(p.libro, p.qta))
            editor.AGGIUNGI_RIGA(p.libro, 3, &a);
    }
    // Returns 1 whatever was added.
    return 1;
}

int CARICA_RIGHE_ELENCO(EditorDocumento &editor, const QList<ElementoOrdine> &elenco)
{
    // Price and first discount come from the list element, VAT code and description from the
    // article. Elements whose article cannot be read are skipped.
    for (const ElementoOrdine &e : elenco) {
        ArticoloEditor a;
        if (!leggiArticoloEditor(editor.db(), e.articolo, a))
            continue;
        RigaCorrente rc;
        rc.COD_DOCUMENTO_PROV = 0;
        rc.QTA = e.qta;
        rc.PREZZO = e.prezzo;
        rc.SC1 = e.sc1;
        rc.CODICE_IVA = a.COD_IVA;
        rc.DESCRIZIONE = a.DESCRIZIONE;
        editor.impostaRigaCorrente(rc);
        editor.impostaProvenienza(0);
        if (!editor.SOMMA_RIGA_ESISTENTE(e.articolo, e.qta))
            editor.AGGIUNGI_RIGA(e.articolo, 2, &a);
    }
    // Returns 1 whatever was added.
    return 1;
}

} // namespace documenti

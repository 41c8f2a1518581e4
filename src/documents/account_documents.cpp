/*
 * Lists an account's documents and a document's lines from SQL, adds display texts to them, runs
 * the merge, split, cancel, price-refresh and renumber commands, and dispatches label printing.
 * Installation variants from variantiDocumentiConto change the filters, sort orders and texts.
 * ELENCA_DOCUMENTI reads every header row first and then runs calcola on each row, and calcola
 * issues its own queries for the deferred invoice and the source document. RIGHE_DOCUMENTO fills
 * each line and derives its state text through statoRiga, which a stock summary can replace. Each
 * write command runs its work inside a transaction passed to db::retryOnDeadlock.
 */
#include "documents/account_documents.h"

#include "core/base/installation.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"
#include "core/records/loaders_articles.h"
#include "core/records/ordered_quantity.h"
#include "core/records/stock_totals.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "documents/document_deletion.h"
#include "documents/model.h"

#include <QHash>

namespace
{

// The installation variants of an account's documents, one row each.
enum class VarianteDocumentiConto {
    OrdiniConDescrizione,      // orders shown with their description
    Tipo31Contabilizzato,      // posted type 31 shown as posted
    Tipo31ConDescrizione,      // type 31 shown with its description
    LottoComeCommessa,         // a credit note's lot shown as a job
    SenzaTipo31,               // type 31 hidden
    SenzaQuadratura11,         // the full view hides state 11
    ArticoloConSottocategoria, // article named with its subcategory
    ClientiSenzaQuadratura15,  // customers' state 15 hidden
    FornitorePerMagazzino,     // a supplier's documents by warehouse too
    OrdinePerData,             // documents by date before type
    RighePerCodiceInterno,     // lines by internal code
    GiacenzaSuTipo10,          // type 10 lines show the stock
    EtichetteFile,             // labels written to a file
    EtichetteStandard,         // labels by ZUP_STAMPA_006STD
    EtichetteIngredienti,      // ingredient labels by the line's label kind
};

// Maps each variant to the installation codes that turn it on, and one code may turn on several
// variants: 1012 appears under three of them. The table is a function-local static, so it is built
// once, on the first call.
const installazione::Varianti<VarianteDocumentiConto> &variantiDocumentiConto()
{
    static const installazione::Varianti<VarianteDocumentiConto> tabella{
        {VarianteDocumentiConto::OrdiniConDescrizione,
         {1012, 1027, 1028, 1031, 1053, 1061, 1065, 1066, 1068, 1075, 1101, 1118, 1119, 1129, 1131}},
        {VarianteDocumentiConto::Tipo31Contabilizzato, {1006}},
        {VarianteDocumentiConto::Tipo31ConDescrizione, {1118}},
        {VarianteDocumentiConto::LottoComeCommessa, {1063, 1076}},
        {VarianteDocumentiConto::SenzaTipo31, {1031, 1053, 1066}},
        {VarianteDocumentiConto::SenzaQuadratura11, {1012}},
        {VarianteDocumentiConto::ArticoloConSottocategoria, {1012}},
        {VarianteDocumentiConto::ClientiSenzaQuadratura15, {1041}},
        {VarianteDocumentiConto::FornitorePerMagazzino, {1129, 1131}},
        {VarianteDocumentiConto::OrdinePerData, {1008}},
        {VarianteDocumentiConto::RighePerCodiceInterno, {1014}},
        {VarianteDocumentiConto::GiacenzaSuTipo10, {1061}},
        {VarianteDocumentiConto::EtichetteFile, {1015}},
        {VarianteDocumentiConto::EtichetteStandard, {1067}},
        {VarianteDocumentiConto::EtichetteIngredienti, {1075}},
    };
    return tabella;
}

} // namespace

namespace documenti::altri
{

namespace
{

QString titolo(const QString &descrizione, const QString &numero, const QDate &data)
{
    // Builds "<descrizione> n° <numero> del <dd/MM/yyyy>", the title used both for a deferred
    // invoice and for a source document.
    return descrizione + QStringLiteral(" n° ") + numero + QStringLiteral(" del ") +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

// Customers' orders show their type description instead of "Prenotazione" in these.
bool ordiniConDescrizione()
{
    return variantiDocumentiConto().attiva(VarianteDocumentiConto::OrdiniConDescrizione);
}

// Fills the two calculated texts of one listed document, running up to two extra queries for each
// row.
void calcola(db::Database &db, RigaDocumento &d, const QString &tipoAnagrafica)
{
    const FatturaDifferita f = TROVA_FATTURA_DIFFERITA_DDT(db, d.CODICE);
    // A deferred invoice takes precedence, so the source-document lookup below runs only for
    // documents that no invoice has billed.
    if (f.CODICE > 0) {
        d.D_FATTURATO = f.TITOLO;
    } else if (d.COD_TIPO == 3 || d.COD_TIPO == 10 || d.COD_TIPO == 31) {
        bound::Rows r(
            db,
            QStringLiteral("SELECT M.COD_DOCUMENTO_PROV, D.MOVIM_DATA, D.MOVIM_NUM, T.DESCRIZONE FROM "
                           "(TB_MOVIMENTO M INNER JOIN TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO_PROV) "
                           "INNER JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO WHERE M.COD_DOCUMENTO = ? "
                           "ORDER BY M.ORDINE_2"),
            {d.CODICE});
        // Only the first movement in ORDINE_2 order counts, and a COD_DOCUMENTO_PROV of 0 leaves
        // D_FATTURATO empty.
        if (r.next() && r.integer(0) != 0)
            d.D_FATTURATO = titolo(r.text(3), r.text(2), r.date(1));
    } else if (d.COD_TIPO == 26 && d.QUADRATURA == 11) {
        d.D_FATTURATO = QStringLiteral("[CHIUSO] Lotto ESAURITO");
    }
    const QString k = tipoAnagrafica.toUpper();
    // This applies only when no earlier branch set a text, so an invoice title or a source title
    // is never overwritten here.
    if ((d.COD_TIPO == 10 || d.COD_TIPO == 30) && d.D_FATTURATO.isEmpty() && d.QUADRATURA == 11 &&
        (k == QLatin1String("F") || k == QLatin1String("C")))
        d.D_FATTURATO = QStringLiteral("EVASO COMPLETAMENTE");
    switch (d.COD_TIPO) {
    case 3:
        d.D_DESCRIZIONE = d.RESA ? QStringLiteral("Resa") : d.DESCRIZONE;
        break;
    case 10:
    case 30:
        d.D_DESCRIZIONE = k == QLatin1String("C") && !ordiniConDescrizione() ? QStringLiteral("Prenotazione")
                                                                             : d.DESCRIZONE;
        break;
    case 31:
        // A posted type 31 (QUADRATURA 1) overwrites any invoice text with "CONTABILIZZATO". When
        // neither variant is active, a type 31 keeps an empty D_DESCRIZIONE.
        if (variantiDocumentiConto().attiva(VarianteDocumentiConto::Tipo31Contabilizzato) &&
            d.QUADRATURA == 1) {
            d.D_FATTURATO = QStringLiteral("CONTABILIZZATO");
            d.D_DESCRIZIONE = d.DESCRIZONE;
        } else if (variantiDocumentiConto().attiva(VarianteDocumentiConto::Tipo31ConDescrizione)) {
            d.D_DESCRIZIONE = d.DESCRIZONE;
        }
        break;
    default:
        d.D_DESCRIZIONE = d.DESCRIZONE;
        break;
    }
}

// Returns a line's state text in order of precedence: a text for its STATO, then the lot, then the
// print state or expiry. For example, STATO 11 on a customer's type 10 gives "EVASO".
QString statoRiga(const RigaArticolo &r, int tipo, const QString &tipoAnagrafica)
{
    const QString k = tipoAnagrafica.toUpper();
    const bool c = k == QLatin1String("C"), f = k == QLatin1String("F");
    switch (r.STATO) {
    case 11:
        if ((tipo == 10 || tipo == 30) && (c || f))
            return QStringLiteral("EVASO");
        break;
    case 12:
        if (tipo == 10 && f)
            return QStringLiteral("EVASA E STAMPATA");
        if (tipo == 10 && c)
            return QStringLiteral("(C)________");
        break;
    case 13:
        if (tipo == 10 && c)
            return QStringLiteral("ARRIVATO");
        break;
    case 14:
    case 22:
        // States 14 and 22 give "PARZIALE" for every document type and account kind.
        return QStringLiteral("PARZIALE");
    case 15:
        if ((tipo == 10 || tipo == 30) && f)
            return QStringLiteral("(F)_________");
        if ((tipo == 10 || tipo == 30) && c)
            return QStringLiteral("COSEGNATO");
        break;
    default:
        break;
    }
    // States 11, 12, 13 and 15 that matched no text above give an empty text, so these lines never
    // show a lot or an expiry date.
    if (r.STATO == 11 || r.STATO == 12 || r.STATO == 13 || r.STATO == 15)
        return {};
    if (tipo == 3 && !r.LOTTO.isEmpty())
        return (variantiDocumentiConto().attiva(VarianteDocumentiConto::LottoComeCommessa)
                    ? QStringLiteral("Comm.")
                    : QStringLiteral("Lot.")) +
               r.LOTTO;
    if (tipo == 26) {
        if (r.STATO_STAMPA >= 2)
            return QString::number(r.STATO_STAMPA).rightJustified(4, QLatin1Char('0'));
        // An invalid date and the date 30/12/1899 both count as no delivery date, and then nothing
        // is shown.
        if (r.DATA_CONSEGNA.isValid() && r.DATA_CONSEGNA != QDate(1899, 12, 30))
            return QStringLiteral("Scad. ") + r.DATA_CONSEGNA.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

// An order line's stock ("D"), the quantity on open customers' orders ("P") and their sum ("R"),
// the stock counted from the publisher's last stock-count date.
QString testoGiacenza(int articolo)
{
    SCH_ARTICOLO a;
    CARICA_ARTICOLO_DA_DATABASE(articolo, true, a);
    // With no stock-count date on the publisher, "%" is passed in its place.
    const QString dataInventario =
        a.MARCA.DATA_UINVENTARIO.isEmpty() ? QStringLiteral("%") : a.MARCA.DATA_UINVENTARIO;
    bool trovato = false;
    const double giacenza = CALCOLA_GIACENZA(a, dataInventario, QString(), trovato);
    QueryTempo q;
    const double ordinata = CALCOLA_QTA_ORDINATA_CLIENTI(*q, articolo);
    auto n = [](double v) { return mostraDecimale(v, 0, 6); };
    // The R value is the sum of the other two: a stock of 5 and 3 on order give R 8.
    return QStringLiteral("D: ") + n(giacenza) + QStringLiteral(" P: ") + n(ordinata) +
           QStringLiteral(" R: ") + n(giacenza + ordinata);
}

} // namespace

FatturaDifferita TROVA_FATTURA_DIFFERITA_DDT(db::Database &db, int ddt)
{
    FatturaDifferita f;
    // The join to TB_TIPIDOC is a LEFT JOIN, so an invoice whose type is missing still gives a
    // title, with an empty description.
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT L.COD_DOCFATTURA, D.MOVIM_DATA, D.MOVIM_NUM, T.DESCRIZONE FROM (TB_DIFFERITI L "
                      "INNER JOIN TB_DOCUMENTI D ON D.CODICE = L.COD_DOCFATTURA) LEFT JOIN TB_TIPIDOC T ON "
                      "T.CODICE = D.COD_TIPO WHERE L.COD_DOCDDT = ? ORDER BY L.COD_DOCFATTURA"),
                  {ddt});
    // When several invoices billed the note, the one with the lowest code is taken; with none,
    // CODICE stays 0 and TITOLO stays empty.
    if (r.next()) {
        f.CODICE = r.integer(0);
        f.TITOLO = titolo(r.text(3), r.text(2), r.date(1));
    }
    return f;
}

QList<RigaDocumento> ELENCA_DOCUMENTI(db::Database &db, const Filtro &f)
{
    QString sql = QStringLiteral(
        "SELECT D.COD_TIPO, T.DESCRIZONE, D.RESA, T.COD_SINT, D.MOVIM_NUM, D.MOVIM_DATA, D.CODICE, "
        "D.COD_ANAG, "
        "D.COD_DESTMERCE, D.COD_DOCUMENTO_PROV, D.COD_MAGAZZINO, D.PAGATO, D.QUADRATURA, D.FLAG_STATO "
        "FROM TB_TIPIDOC T INNER JOIN TB_DOCUMENTI D ON T.CODICE = D.COD_TIPO WHERE D.MOVIM_DATA >= ? AND "
        "D.MOVIM_DATA < ?");
    // The upper bound is the day after al, taken exclusively, so documents from anywhere in al's
    // day are included.
    QVariantList v{bound::day(f.dal), bound::day(f.al.addDays(1))};
    if (!f.numero.isEmpty()) {
        sql += QStringLiteral(" AND D.MOVIM_NUM LIKE ? ESCAPE '!'");
        // The typed number is bound as a LIKE pattern that matches anywhere in MOVIM_NUM, with '!'
        // as the escape character.
        v << likeAnywhere(f.numero);
    }
    sql += QStringLiteral(" AND D.COD_TIPO NOT IN (0, 1, 4, 21, 101, 5)");
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::SenzaTipo31))
        sql += QStringLiteral(" AND D.COD_TIPO <> 31");
    // The values in v are appended in the same order as the placeholders in sql, so every added
    // condition must append its value right after its text.
    if (f.tipo != 0) {
        sql += QStringLiteral(" AND D.COD_TIPO = ?");
        v << f.tipo;
    }
    sql += QStringLiteral(" AND D.COD_DITTA = ?");
    v << IMPOSTAZIONI.CODICEDITTA;
    const QString k = f.tipoAnagrafica.toUpper();
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::SenzaQuadratura11) && f.vistaCompleta)
        sql += QStringLiteral(" AND D.QUADRATURA <> 11");
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::ClientiSenzaQuadratura15) &&
        k == QLatin1String("C"))
        sql += QStringLiteral(" AND D.QUADRATURA <> 15");
    // For suppliers ("F"), type 7 documents are always left out of the list.
    if (k == QLatin1String("F"))
        sql += QStringLiteral(" AND D.COD_TIPO <> 7");
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::FornitorePerMagazzino) &&
        k == QLatin1String("F")) {
        sql += QStringLiteral(" AND (D.COD_MAGAZZINO = ? OR D.COD_ANAG = ?)");
        // The account code is bound twice because it is matched either as the warehouse or as the
        // party.
        v << f.anagrafica << f.anagrafica;
    } else {
        sql += QStringLiteral(" AND D.COD_ANAG = ?");
        v << f.anagrafica;
    }
    sql += variantiDocumentiConto().attiva(VarianteDocumentiConto::OrdinePerData)
               ? QStringLiteral(" ORDER BY D.MOVIM_DATA, D.COD_TIPO, D.MOVIM_NUM")
               : QStringLiteral(" ORDER BY D.COD_TIPO, D.MOVIM_DATA, D.MOVIM_NUM");
    QList<RigaDocumento> righe;
    bound::Rows r(db, sql, v);
    while (r.next()) {
        RigaDocumento d;
        d.COD_TIPO = r.integer(0);
        d.DESCRIZONE = r.text(1);
        d.RESA = r.integer(2) != 0;
        d.COD_SINT = r.text(3);
        d.MOVIM_NUM = r.text(4);
        d.MOVIM_DATA = r.date(5);
        d.CODICE = r.integer(6);
        d.COD_ANAG = r.integer(7);
        d.COD_DESTMERCE = r.integer(8);
        d.COD_DOCUMENTO_PROV = r.integer(9);
        d.COD_MAGAZZINO = r.integer(10);
        d.PAGATO = r.integer(11) != 0;
        d.QUADRATURA = r.integer(12);
        d.FLAG_STATO = r.integer(13);
        righe.append(d);
    }
    // The calculated texts are filled in a second pass, once the listing query has been read to
    // its end.
    for (RigaDocumento &d : righe)
        calcola(db, d, f.tipoAnagrafica);
    return righe;
}

QString titoloRighe(const RigaDocumento &d)
{
    QString t =
        QStringLiteral("Elenco articoli in documento (") + QString::number(d.CODICE) + QStringLiteral(") ");
    if (d.COD_TIPO == 26 && d.QUADRATURA == 11)
        t += QStringLiteral(" [LOTTO CHIUSO] ");
    if (d.PAGATO)
        t += QStringLiteral(" [PAGATO]");
    if (d.COD_TIPO == 10) {
        // Each text starts with " ,": FLAG_STATO 2 appends " ,IN LAVORAZIONE", and any value
        // outside 0 to 3 appends nothing.
        static const char *stati[] = {" ,NUOVO", " ,DA LAVORARE", " ,IN LAVORAZIONE", " ,EVASO"};
        if (d.FLAG_STATO >= 0 && d.FLAG_STATO <= 3)
            t += QLatin1String(stati[d.FLAG_STATO]);
    }
    return t;
}

QList<RigaArticolo> RIGHE_DOCUMENTO(db::Database &db, int documento, int tipo, const QString &tipoAnagrafica)
{
    // The ORDER BY column is picked from two fixed literals and joined to the SQL text, so no
    // typed value ever reaches it.
    const QString ordine = variantiDocumentiConto().attiva(VarianteDocumentiConto::RighePerCodiceInterno)
                               ? QStringLiteral("A.COD_INTERNO")
                               : QStringLiteral("M.ORDINE_2");
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT M.ORDINE_2, M.COD_ARTICOLO, M.COD_INTERNO, A.COD_INTERNO, M.DESCRIZIONE, "
            "A.DESCRIZIONE, A.MARCA, K.DESCRIZIONE, A.CODBAR_UNITARIO, M.PREZZO, V.SIMBOLO, "
            "M.QTA, M.N_COLLI, M.PEZZO, M.STATO, M.TIPO, M.LOTTO, M.DATA_CONSEGNA, M.OMAGGIO, "
            "M.STATO_STAMPA, A.TIPO_STAMPE_ETICHETTE, A.CODICE, S.DESCRSUBCAT "
            "FROM (((TB_MOVIMENTO M LEFT JOIN TB_ARTICOLO A ON A.CODICE = M.COD_ARTICOLO) "
            "LEFT JOIN TB_MONETE V ON V.CODICE = M.COD_MONETA) "
            "LEFT JOIN TB_MARCA K ON K.CODICE = A.MARCA) "
            "LEFT JOIN TB_SUBCATEG S ON S.CODICE = A.SUBCATEGORIA WHERE M.COD_DOCUMENTO = ? ORDER BY ") +
            ordine,
        {documento});
    QList<RigaArticolo> righe;
    while (r.next()) {
        RigaArticolo a;
        a.ORDINE_2 = r.integer(0);
        a.COD_ARTICOLO = r.integer(1);
        // The line's own internal code is shown; when it is empty, the article's code is shown
        // instead.
        a.DCOD_INTERNO = !r.text(2).isEmpty() ? r.text(2) : r.text(3);
        a.DDARTICOLO = r.text(4);
        // An empty line description is filled from the article only when an article row was joined
        // (A.CODICE is not null) and the line is not the free article.
        if (a.DDARTICOLO.isEmpty() && a.COD_ARTICOLO != 0 && a.COD_ARTICOLO != ARTICOLO_LIBERO &&
            !r.isNull(21))
            // 1012 names the subcategory after the article.
            a.DDARTICOLO = variantiDocumentiConto().attiva(VarianteDocumentiConto::ArticoloConSottocategoria)
                               ? r.text(5) + QLatin1Char(' ') + r.text(22)
                               : r.text(5);
        // The brand name is shown only when the article has a brand code above 0.
        a.DMARCA = r.integer(6) > 0 ? r.text(7) : QString();
        a.CODBAR_UNITARIO = r.text(8);
        a.PREZZO = r.number(9);
        a.SIMBOLO = r.text(10);
        a.QTA = r.number(11);
        a.N_COLLI = r.number(12);
        a.PEZZO = r.text(13);
        a.STATO = r.integer(14);
        a.TIPO = r.text(15);
        a.LOTTO = r.text(16);
        a.DATA_CONSEGNA = r.date(17);
        a.OMAGGIO = r.integer(18) != 0;
        a.STATO_STAMPA = r.integer(19);
        a.TIPO_STAMPE_ETICHETTE = r.integer(20);
        a.SStato = statoRiga(a, tipo, tipoAnagrafica);
        // For type 10 under this variant, a line with a joined article and no closed or partial
        // state shows its stock summary instead of the state text.
        if (tipo == 10 && variantiDocumentiConto().attiva(VarianteDocumentiConto::GiacenzaSuTipo10) &&
            !r.isNull(21) && !QList<int>{11, 12, 13, 14, 15, 22}.contains(a.STATO))
            a.SStato = testoGiacenza(a.COD_ARTICOLO);
        righe.append(a);
    }
    return righe;
}

// Merging needs at least two codes: with fewer, an empty text is returned and nothing changes. The
// first code is the target.
QString ACCORPA_DOCUMENTI(db::Database &db, const QList<int> &documenti)
{
    if (documenti.size() < 2)
        return {};
    const int destinazione = documenti.first();
    // All the reads and writes sit inside the lambda, so each run of it works from what it reads
    // itself.
    return db::retryOnDeadlock(db, [&]() -> QString {
        db::Transaction t(db);
        for (qsizetype i = 1; i < documenti.size(); ++i) {
            // Every source is checked before anything is written, so a refusal returns before
            // commit, with nothing merged.
            const QString motivo = MOTIVO_DIVIETO_ELIMINAZIONE(db, documenti[i]);
            if (!motivo.isEmpty())
                return motivo;
        }
        // The target's lines by article (free lines never match).
        QHash<int, int> perArticolo;
        // Only the first line of each article in the target is kept, and free lines are never
        // added, so they never absorb quantities.
        for (const documenti::RigaDocumento &r : leggiRighe(db, destinazione))
            if (r.COD_ARTICOLO != ARTICOLO_LIBERO && !perArticolo.contains(r.COD_ARTICOLO))
                perArticolo.insert(r.COD_ARTICOLO, r.ORDINE_2);
        int prossima = prossimaPosizione(db, destinazione);
        for (qsizetype i = 1; i < documenti.size(); ++i) {
            const int origine = documenti[i];
            for (documenti::RigaDocumento r : leggiRighe(db, origine)) {
                const int articolo = r.COD_ARTICOLO;
                // A source line of an article already present adds its QTA to that target line and
                // is not copied. For example, target article 5 with QTA 2 plus source QTA 3 gives
                // 5.
                if (articolo != ARTICOLO_LIBERO && perArticolo.contains(articolo)) {
                    sommaQuantitaRiga(db, destinazione, perArticolo.value(articolo), r.QTA);
                    continue;
                }
                // The line moves whole, with its note.
                r.COD_DOCUMENTO = destinazione;
                r.ORDINE_2 = prossima++;
                inserisciRiga(db, r);
                if (articolo != ARTICOLO_LIBERO)
                    perArticolo.insert(articolo, r.ORDINE_2);
            }
            // Each source is deleted right after its lines are moved, and a reason from the
            // deletion stops the merge before commit.
            const QString motivo = eliminaDocumentoInTransazione(db, origine);
            if (!motivo.isEmpty())
                return motivo;
        }
        t.commit();
        return {};
    });
}

void ANNULLA_PACKING_LIST(db::Database &db, int documento)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        // Lines and header are updated in one transaction, so both change together or neither
        // does.
        bound::exec(db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11, TIPO = 'C' WHERE COD_DOCUMENTO = ?"),
                    {documento});
        bound::exec(db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11, ESPORTA = 3 WHERE CODICE = ?"),
                    {documento});
        t.commit();
    });
}

int DIVIDI_ORDINE(db::Database &db, int documento)
{
    return db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        // A document that is not found returns 0, and nothing is written.
        const std::optional<Documento> ordine = leggiDocumento(db, documento, false);
        if (!ordine)
            return 0;
        const TestataDocumento &o = ordine->testata;
        TestataDocumento n;
        // The new header copies the order's number, date, party and pricing fields, and starts
        // with print state and QUADRATURA at 0.
        n.MOVIM_DATA = o.MOVIM_DATA;
        n.MOVIM_NUM = o.MOVIM_NUM;
        n.COD_TIPO = o.COD_TIPO;
        n.COD_ANAG = o.COD_ANAG;
        n.COD_AGENTE = o.COD_AGENTE;
        n.COD_DITTA = o.COD_DITTA;
        n.COD_DESTMERCE = o.COD_DESTMERCE;
        n.IVA_ICLESC = o.IVA_ICLESC;
        n.CODICE_LISTINO = o.CODICE_LISTINO;
        n.ESPORTA = o.ESPORTA;
        n.COD_TESTOSTANDARD = o.COD_TESTOSTANDARD;
        n.AGGIUNTA_IVA = o.AGGIUNTA_IVA;
        n.STATO_STAMPA = 0;
        n.QUADRATURA = 0;
        const int nuovo = inserisciTestata(db, n);
        // Open lines move with what is still to arrive (their whole quantity when nothing is left
        // recorded), each with its note.
        for (documenti::RigaDocumento r : ordine->righe) {
            // Only lines with STATO 0 move; every other line stays on the original order.
            if (r.STATO != 0)
                continue;
            eliminaRiga(db, documento, r.ORDINE_2);
            // With QTA 10 and QTA_RIMASTA 4 the new line gets 4. With QTA_RIMASTA 0 it gets the
            // whole QTA, 10, and with both at 0 it gets 0.
            r.QTA = r.QTA_RIMASTA == 0 && r.QTA > 0 ? r.QTA : r.QTA_RIMASTA;
            r.QTA_RIMASTA = 0;
            // The line keeps its ORDINE_2, so on the new order it takes the same position it had
            // on the original.
            r.COD_DOCUMENTO = nuovo;
            inserisciRiga(db, r);
        }
        // The original is closed (QUADRATURA 11) even when no line moved.
        bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"),
                    {documento});
        t.commit();
        return nuovo;
    });
}

void AGGIORNA_PREZZI_ORDINE(db::Database &db, int documento)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        // The INNER JOIN leaves out lines whose article is not found, so their prices stay as they
        // were.
        bound::Rows r(
            db,
            QStringLiteral("SELECT M.ORDINE_2, A.PREZZO, A.IVAINCLUSA, A.COD_IVA FROM TB_MOVIMENTO M INNER "
                           "JOIN TB_ARTICOLO A ON A.CODICE = M.COD_ARTICOLO WHERE M.COD_DOCUMENTO = ?"),
            {documento});
        while (r.next()) {
            documenti::RigaDocumento riga;
            riga.COD_DOCUMENTO = documento;
            riga.ORDINE_2 = r.integer(0);
            riga.PREZZO = r.number(1);
            // IVA is reset to 0, and only the four columns named below are written.
            riga.IVA = 0;
            riga.IVAINCLUSA = r.integer(2) != 0;
            riga.CODICE_IVA = r.integer(3);
            scriviCampiRiga(db, riga,
                            {QStringLiteral("PREZZO"), QStringLiteral("IVA"), QStringLiteral("IVAINCLUSA"),
                             QStringLiteral("CODICE_IVA")});
        }
        t.commit();
    });
}

void RINUMERA_RIGHE(db::Database &db, int documento, const QList<int> &posizioni)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        rinumeraRighe(db, documento, posizioni);
        t.commit();
    });
}

bool STAMPA_ETICHETTE(int documento, const RigaArticolo *corrente)
{
    // The variants are tried in this order, and the first active one decides how labels are
    // printed.
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::EtichetteFile)) {
        // The lines are read in full before the label printer is opened.
        QList<std::pair<int, double>> righe;
        bound::Rows r(archivio(),
                      QStringLiteral("SELECT COD_ARTICOLO, QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? "
                                     "ORDER BY ORDINE_2"),
                      {documento});
        while (r.next())
            righe.append({r.integer(0), r.number(1)});
        std::unique_ptr<UscitaEtichette> stampante = APRI_STAMPANTE_ETICHETTE();
        if (!stampante)
            return false;
        QueryTempo q;
        // One label is printed for each unit started: QTA 2.5 prints 3 labels, and QTA 0 or below
        // prints none.
        for (const auto &[articolo, qta] : righe)
            for (double n = 0; n < qta; n += 1)
                STAMPA_ETICHETTA_ARTICOLO(*q, *stampante, articolo);
        return stampante->Chiudi();
    }
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::EtichetteStandard))
        return ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_006STD.exe"),
                                         {QString::number(documento)});
    // This needs a current line whose label kind is 1, 2 or 3. Its quantity is rounded to a whole
    // number, so 2.4 passes 2.
    if (variantiDocumentiConto().attiva(VarianteDocumentiConto::EtichetteIngredienti) && corrente &&
        corrente->TIPO_STAMPE_ETICHETTE >= 1 && corrente->TIPO_STAMPE_ETICHETTE <= 3)
        return ESEGUI_PROGRAMMA_FRATELLO(
            QStringLiteral("ZUP_STAMPA_INGREDIENTI_0%1_1075.exe").arg(corrente->TIPO_STAMPE_ETICHETTE),
            {QString::number(corrente->COD_ARTICOLO), QString::number(qRound64(corrente->QTA)),
             QString::number(documento)});
    return false;
}

QString PROGRAMMA_ETICHETTA_RIGA(EtichettaRiga tipo)
{
    // Every value other than Cartone selects the _05_ program.
    return tipo == EtichettaRiga::Cartone ? QStringLiteral("ZUP_STAMPA_INGREDIENTI_04_1012.exe")
                                          : QStringLiteral("ZUP_STAMPA_INGREDIENTI_05_1012.exe");
}

bool STAMPA_ETICHETTA_RIGA(EtichettaRiga tipo, const RigaArticolo &riga, const QString &numero)
{
    // The arguments are, in order: article code, one copy, document number and the line's date as
    // dd/MM/yyyy.
    return ESEGUI_PROGRAMMA_FRATELLO(PROGRAMMA_ETICHETTA_RIGA(tipo),
                                     {QString::number(riga.COD_ARTICOLO), QStringLiteral("1"), numero,
                                      riga.DATA_CONSEGNA.toString(QStringLiteral("dd/MM/yyyy"))});
}

ELENCO_DESKTOP SCORCIATOIA_DESKTOP(int anagrafica, const QString &tipoAnagrafica, bool conIcona)
{
    // Two entries are built, the account code and the account's kind letter, and only the first
    // one carries the large-icon setting when conIcona is set.
    return {{QStringLiteral("FRM_ALTRIDOC"), QStringLiteral("COD_ANAGRAFICA"), QString::number(anagrafica),
             conIcona ? QStringLiteral("ICONE_GRANDI.2") : QString()},
            {QStringLiteral("FRM_ALTRIDOC"), QStringLiteral("COD_TIPO"), tipoAnagrafica, QString()}};
}

} // namespace documenti::altri

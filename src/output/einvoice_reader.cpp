/*
 * Gathers from the archive everything one electronic invoice needs and stores it in a
 * DatiFatturaPA value. LEGGI_DATI_FATTURA_PA wraps the caller's result in a Lettore and calls
 * leggi. leggi loads the document once through the store, computes its figures, and fills the
 * header, seller, customer, expenses and withholding. It then runs righe, riferimenti,
 * riepilogoDelDocumento and pagamenti in that order, and these read m_doc, m_figure and the m_d
 * fields that leggi set before them. codice is the shared cache that puts each VAT code used into
 * m_d.codici once. The early returns in leggi leave the result only partly filled.
 */
#include "output/einvoice_reader.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_documents.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/figures.h"
#include "documents/model.h"
#include "documents/vat_codes.h"
#include "output/account_parameters.h"
#include "output/einvoice_format.h"
#include "output/einvoice_natures.h"
#include "output/einvoice_variants.h"
#include "output/einvoice_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace fatturapa
{

namespace
{

// True only for the three deferred-invoice types. That choice decides whether the lines are read
// through TB_DIFFERITI from the delivery notes, and whether the document type is forced to TD24.
bool tipoDifferito(int tipo)
{
    return tipo == documenti::tipo::FATTURA_DIFFERITA || tipo == documenti::tipo::FATTURA_DIFFERITA_15 ||
           tipo == documenti::tipo::FATTURA_DIFFERITA_16;
}

// Builds a label such as "n° 12 del " followed by the date as day/month/year. It is used both for
// delivery-note titles and for installation notes.
QString titoloDocumento(const QString &numero, const QDate &d)
{
    return QStringLiteral("n° ") + numero + QStringLiteral(" del ") +
           d.toString(QStringLiteral("dd/MM/yyyy"));
}

// An invalid date gives a null QDateTime, so a missing date stays distinguishable from a real
// midnight.
QDateTime giorno(const QDate &d)
{
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// The last of the three transport-means flags that is set.
QString mezzoTrasporto(const documenti::TestataDocumento &t)
{
    // When no flag is set the result is empty. When several are set, the later checks overwrite
    // the earlier ones.
    QString mezzo;
    if (t.MEZZO_VETTORE)
        mezzo = QStringLiteral("VETTORE");
    if (t.MEZZO_CEDENTE)
        mezzo = QStringLiteral("CEDENTE");
    if (t.MEZZO_CESSIONARIO)
        mezzo = QStringLiteral("CESSIONARIO");
    return mezzo;
}

// The statement's list of lines, one statement for the document's own lines or its delivery notes'.
QString righeDelDocumento(bool differita)
{
    // %1 is left open for the column that the caller inserts with arg. The result is used as the
    // subquery inside IN (%1), and its single ? is bound to the invoice's own code.
    return differita ? QStringLiteral("SELECT M.%1 FROM TB_MOVIMENTO M INNER JOIN TB_DIFFERITI D ON "
                                      "M.COD_DOCUMENTO = D.COD_DOCDDT WHERE D.COD_DOCFATTURA = ?")
                     : QStringLiteral("SELECT M.%1 FROM TB_MOVIMENTO M WHERE M.COD_DOCUMENTO = ?");
}

QString colonna(db::Database &db, const QString &tabella, const QString &nome)
{
    // Substituting a literal NULL keeps every later column index stable on archives that lack the
    // column. The reader then gets an empty value at that position.
    return db.hasColumn(tabella, nome) ? nome : QStringLiteral("NULL");
}

SoggettoPA soggetto(const SCH_ANAGRAFICA &a)
{
    // Positional braces, so the order of the values follows SoggettoPA's member declaration order.
    return {a.RAGSOC.trimmed(), a.NOME.trimmed(), a.COGNOME.trimmed(),
            a.PIVA.trimmed(),   a.CF.trimmed(),   a.TEL.trimmed()};
}

// Reads one document into the referenced DatiFatturaPA. It owns the VAT-code and nature lookups,
// plus the loaded document and its figures, for the helpers that leggi calls.
class Lettore
{
  public:
    // m_nature is built from m_codici, which is correct only because m_codici is declared before
    // m_nature, and members are initialised in declaration order.
    Lettore(db::Database &db, DatiFatturaPA &d) : m_db(db), m_d(d), m_codici(db), m_nature(db, m_codici) {}
    void leggi(int documento);

  private:
    void codice(int c);
    void ditta(int codice);
    void righe();
    void riferimenti();
    void riepilogoDelDocumento();
    void pagamenti();

    db::Database &m_db;
    DatiFatturaPA &m_d;
    documenti::CodiciIva m_codici;
    NaturePA m_nature;
    // Both are filled in leggi before righe and riepilogoDelDocumento read them. They stay default
    // while leggi has not reached that point.
    documenti::Documento m_doc;
    documenti::FigureDocumento m_figure;
};

// The rate and nature of a VAT code, once.
void Lettore::codice(int c)
{
    // A code already stored is never re-read, so the first entry for a code stays.
    if (m_d.codici.contains(c))
        return;
    const RECORD_IVA &iva = m_codici.codice(c);
    CodiceIvaPA p;
    p.codice = c;
    // Code 0 always gets rate 0, whatever the lookup returns for it. A code the lookup did not
    // match (iva.CODICE differs) is still recorded, but with esiste false.
    p.aliquota = c == 0 ? 0 : iva.VALORE;
    p.natura = m_nature.natura(c);
    p.descrizioneNatura = m_nature.descrizione(c);
    p.descrizione = iva.DESCRIZIONE;
    p.esiste = c != 0 && iva.CODICE == c;
    m_d.codici.insert(c, p);
}

void Lettore::ditta(int codice)
{
    DittaPA &d = m_d.ditta;
    const QString t = QStringLiteral("TB_DITTA");
    // The four optional columns go through colonna, so indices 1, 9, 15 and 16 keep their places.
    // For example, without RAGSOC2 the query selects NULL at index 1 and RAGSOC2 becomes empty.
    bound::Rows r(
        m_db,
        QStringLiteral("SELECT RAGSOC, %1, COGNOME, NOME, TEL, FAX, E_MAIL, PIVA, CF, %2, FISC_VIA, "
                       "FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, %3, %4 FROM TB_DITTA WHERE CODICE = ?")
            .arg(colonna(m_db, t, QStringLiteral("RAGSOC2")),
                 colonna(m_db, t, QStringLiteral("SDI_REGIMEFISCALE")),
                 colonna(m_db, t, QStringLiteral("CODICE_INTERMEDIARIO_SDI")),
                 colonna(m_db, t, QStringLiteral("CODICE_INTERMEDIARIO_TERZO_SDI"))),
        {codice});
    // No seller row leaves m_d.ditta and the intermediary flags untouched.
    if (!r.next())
        return;
    SCH_ANAGRAFICA a;
    a.RAGSOC = r.text(0);
    a.RAGSOC2 = r.text(1);
    a.COGNOME = r.text(2);
    a.NOME = r.text(3);
    // Called after the four name fields above are set, because it takes them from a to fill
    // d.nominativo.
    COMPONI_NOMINATIVO(a, d.nominativo);
    d.tel = r.text(4).trimmed();
    d.fax = r.text(5).trimmed();
    d.email = r.text(6).trimmed();
    d.piva = r.text(7).trimmed();
    d.cf = r.text(8).trimmed();
    d.regime = r.text(9).trimmed();
    d.via = r.text(10).trimmed();
    d.nciv = r.text(11).trimmed();
    d.cap = r.text(12).trimmed();
    d.localita = r.text(13).trimmed();
    d.prov = r.text(14).trimmed();
    // With this variant neither intermediary is read, and conIntermediario and conTerzo keep their
    // previous values.
    if (variante(Variante::SenzaIntermediari))
        return;
    // Codes of 0 or less mean no intermediary, and nothing is loaded for them.
    const int intermediario = r.integer(15);
    const int terzo = r.integer(16);
    if (intermediario > 0) {
        SCH_ANAGRAFICA i;
        CARICA_ANAGRAFICA_DA_DATABASE(intermediario, false, i);
        // An intermediary whose upper-cased company name contains this fixed text is ignored. The
        // third party below has no such filter.
        if (!i.RAGSOC.toUpper().contains(QLatin1String("QUIVEX"))) {
            m_d.conIntermediario = true;
            m_d.intermediario = soggetto(i);
        }
    }
    if (terzo > 0) {
        SCH_ANAGRAFICA i;
        CARICA_ANAGRAFICA_DA_DATABASE(terzo, false, i);
        m_d.conTerzo = true;
        m_d.terzo = soggetto(i);
    }
}

// Builds m_d.righe from the billed lines of m_doc, then fills in article data, note links, goods
// destinations, installation notes, delivery-note titles and, for deferred invoices,
// purchase-order references. It relies on leggi having set m_d.documento, m_d.differita and
// m_d.cliente.codice.
void Lettore::righe()
{
    // The articles of the lines and the documents the lines come from, one statement each.
    struct Articolo {
        QString ean, codInterno, categoria, titLinea2;
        double listino = 0;
        int codiceCategoria = 0;
    };
    QHash<int, Articolo> articoli;
    {
        // Fills the subquery with COD_ARTICOLO. For a plain invoice the condition reads A.CODICE
        // IN (SELECT M.COD_ARTICOLO FROM TB_MOVIMENTO M WHERE M.COD_DOCUMENTO = ?), and the
        // document code is the only bound value.
        bound::Rows a(
            m_db,
            QStringLiteral(
                "SELECT A.CODICE, A.CODBAR_UNITARIO, A.COD_INTERNO, C.DESCRIZIONE, "
                "C.TIT_LINEA_2, A.PREZZO, A.CATEGORIA FROM TB_ARTICOLO A LEFT JOIN TB_CATEGORIA C ON "
                "C.CODICE = A.CATEGORIA WHERE A.CODICE IN (%1)")
                .arg(righeDelDocumento(m_d.differita).arg(QStringLiteral("COD_ARTICOLO"))),
            {m_d.documento});
        // The LEFT JOIN keeps articles without a category, whose category texts come back empty.
        while (a.next())
            articoli.insert(a.integer(0), {a.text(1).trimmed(), a.text(2).trimmed(), a.text(3).trimmed(),
                                           a.text(4).trimmed(), a.number(5), a.integer(6)});
    }
    struct Origine {
        QVariant parte;
        QString numero;
        QDate data;
    };
    QHash<int, Origine> origini;
    {
        // The same subquery over COD_DOCUMENTO_PROV yields each line's source document: its party,
        // number and date.
        bound::Rows o(m_db,
                      QStringLiteral("SELECT CODICE, COD_ANAG, MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE "
                                     "CODICE IN (%1)")
                          .arg(righeDelDocumento(m_d.differita).arg(QStringLiteral("COD_DOCUMENTO_PROV"))),
                      {m_d.documento});
        while (o.next())
            origini.insert(o.integer(0),
                           {o.value(1), o.text(2), documenti::valoreTipizzato('G', o.value(3)).toDate()});
    }

    std::vector<RigaPA> &righe = m_d.righe;
    // The lines to bill come from the loaded document, not from the queries above. For a deferred
    // invoice they are the delivery notes' lines.
    const std::vector<const documenti::RigaDocumento *> fatturate =
        documenti::righeFatturate(m_doc, m_d.differita);
    righe.reserve(fatturate.size());
    // Kept parallel to righe: index i of both refers to the same line.
    std::vector<int> parti; // the party of each line's source document (-1: none found)
    for (const documenti::RigaDocumento *m : fatturate) {
        RigaPA g;
        g.documento = m->COD_DOCUMENTO;
        g.ordine1 = m->ORDINE_1;
        g.ordine2 = m->ORDINE_2;
        g.articolo = m->COD_ARTICOLO;
        g.docProv = m->COD_DOCUMENTO_PROV;
        g.moneta = m->COD_MONETA;
        g.codiceIva = m->CODICE_IVA;
        g.descrizione = m->DESCRIZIONE;
        g.pezzo = m->PEZZO.trimmed();
        g.codInterno = m->COD_INTERNO.trimmed();
        g.lotto = m->LOTTO.trimmed();
        g.qta = m->QTA;
        g.qtaRimasta = m->QTA_RIMASTA;
        g.qtaVendita = m->QTA_VENDITA;
        g.tara = documenti::taraFatturata(*m);
        g.prezzo = m->PREZZO;
        g.sc1 = m->SC1;
        g.sc2 = m->SC2;
        g.sc3 = m->SC3;
        g.iva = m->IVA;
        g.accisa = m->TOT_ACCISA;
        g.sc1Lordo = m->SC1_LORDO;
        g.ivaInclusa = m->IVAINCLUSA;
        g.omaggio = m->OMAGGIO;
        g.consegna = giorno(m->DATA_CONSEGNA);
        g.libera = g.articolo == documenti::ARTICOLO_LIBERO;
        // articoli.value returns a default Articolo for codes that were not found, so those lines
        // get empty texts and zero numbers.
        if (g.articolo != 0 && !g.libera) {
            const Articolo a = articoli.value(g.articolo);
            g.ean = a.ean;
            g.codInternoArticolo = a.codInterno;
            g.categoria = a.categoria;
            g.titLinea2 = a.titLinea2;
            g.codiceCategoria = a.codiceCategoria;
            g.listino = a.listino;
        }
        // By default a line belongs to the customer. A line with a source document takes that
        // document's party instead. A null party, or a source missing from origini (which gives a
        // default, null QVariant), gives -1, and such a line gets no destinations.
        int parte = m_d.cliente.codice;
        if (g.docProv >= 1) {
            const QVariant p = origini.value(g.docProv).parte;
            parte = p.isNull() ? -1 : p.toInt();
        }
        parti.push_back(parte);
        righe.push_back(g);
        // Each line's VAT code enters m_d.codici here.
        codice(g.codiceIva);
    }
    // Free lines that follow an article line are its notes (kept in memory, nothing written back).
    int ultimo = 0;
    // ultimo restarts at each new source document, so notes never attach to an article of another
    // document. For example, an article with ordine2 3 followed by a free text line gives that
    // line ordine1 3. A blank free line is left as it was, and a free line before any article gets
    // 0.
    int documentoCorrente = -1;
    for (RigaPA &g : righe) {
        if (g.documento != documentoCorrente) {
            documentoCorrente = g.documento;
            ultimo = 0;
        }
        if (g.articolo != 0 && !g.libera)
            ultimo = g.ordine2;
        else if (g.libera && !g.descrizione.trimmed().isEmpty())
            g.ordine1 = ultimo;
    }

    // The goods destination of the customer, or of the source document's party; once a party.
    QHash<int, QList<QStringList>> destinazioni;
    // Keyed by delivery-note code. Only the first title for each code is kept.
    QHash<int, QString> titoliDdt;
    for (const documenti::Documento *b : documenti::bolletteInOrdine(m_doc))
        if (!titoliDdt.contains(b->codice()))
            titoliDdt.insert(b->codice(),
                             titoloDocumento(b->testata.MOVIM_NUM.trimmed(), b->testata.MOVIM_DATA));
    // Installation 1133: the linked note and its party by the link's position, read once.
    QHash<int, std::pair<QString, QString>> impianti;
    // Keyed by the link's ORDINE and matched later against each line's ordine2. Only the first row
    // at each position is kept.
    if (variante(Variante::PesoImpianto)) {
        bound::Rows p(
            m_db,
            QStringLiteral(
                "SELECT D.ORDINE, T.MOVIM_NUM, T.MOVIM_DATA, A.RAGSOC FROM (TB_DIFFERITI D INNER JOIN "
                "TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT) LEFT JOIN TB_ANAGRAFICA A ON "
                "A.CODICE = T.COD_ANAG WHERE D.COD_DOCFATTURA = ? ORDER BY D.ORDINE"),
            {m_d.documento});
        while (p.next())
            if (!impianti.contains(p.integer(0)))
                impianti.insert(p.integer(0),
                                {titoloDocumento(p.text(1).trimmed(),
                                                 documenti::valoreTipizzato('G', p.value(2)).toDate()),
                                 p.text(3).trimmed()});
    }
    // Lines with price 0 that are not gifts get no destination, installation note or delivery-note
    // title.
    for (size_t i = 0; i < righe.size(); ++i) {
        RigaPA &g = righe[i];
        if (g.prezzo == 0 && !g.omaggio)
            continue;
        const int conto = parti[i];
        if (conto >= 0) {
            // One query for each party, and the result is cached even when it is empty, so a party
            // without destinations is not queried again.
            if (!destinazioni.contains(conto)) {
                QList<QStringList> blocchi;
                bound::Rows d(
                    m_db,
                    QStringLiteral(
                        "SELECT D.CODICE_PUNTO_VENDITA_TIPO, D.CODICE_PUNTO_VENDITA, A.FISC_VIA, "
                        "A.FISC_NCIV, A.FISC_LOCALITA FROM TB_DESTINAZIONI D LEFT JOIN "
                        "TB_ANAGRAFICA A ON A.CODICE = D.COD_SECONDARIA WHERE D.COD_SECONDARIA = ?"),
                    {conto});
                // Only the first destination row counts. Type DP gives one block with the point
                // code. Any other non-empty type gives two blocks: the address with its locality,
                // then the formatted point code. An empty type gives none. Each block has three
                // strings.
                if (d.next()) {
                    const QString tipo = d.text(0).trimmed();
                    const QString punto = d.text(1).trimmed();
                    if (tipo == QLatin1String("DP")) {
                        blocchi << QStringList{tipo, punto, QString()};
                    } else if (!tipo.isEmpty()) {
                        QString indirizzo = d.text(2).trimmed();
                        if (!d.text(3).trimmed().isEmpty())
                            indirizzo += QStringLiteral(" n° ") + d.text(3).trimmed();
                        blocchi << QStringList{tipo, indirizzo + QStringLiteral(" - ") + d.text(4).trimmed(),
                                               QString()};
                        // A point code that is not numeric becomes 0 through toInt.
                        blocchi << QStringList{tipo, QString(), FORMATTA_NUMERO_PA(2, punto.toInt())};
                    }
                }
                destinazioni.insert(conto, blocchi);
            }
            g.destinazioni = destinazioni.value(conto);
        }
        // The installation note is found through the line's ordine2, which is compared with the
        // link positions read above.
        if (variante(Variante::PesoImpianto) && impianti.contains(g.ordine2)) {
            g.ddtImpianto = impianti.value(g.ordine2).first;
            g.impianto = impianti.value(g.ordine2).second;
        }
        // For a deferred invoice each line's documento is its delivery note's code, and that code
        // is the key of titoliDdt.
        if (m_d.differita)
            g.titoloDdt = titoliDdt.value(g.documento);
    }

    // The source documents a deferred invoice's lines come from: their orders.
    if (m_d.differita) {
        // One purchase-order reference for each source document: the first line that cites it
        // wins. Codes of 0 or less, and sources absent from origini, are skipped.
        for (const RigaPA &g : righe) {
            if (g.docProv <= 0 || m_d.ordiniOrigine.contains(g.docProv) || !origini.contains(g.docProv))
                continue;
            const Origine &o = origini[g.docProv];
            RiferimentoPA p;
            p.elemento = QStringLiteral("DatiOrdineAcquisto");
            p.idDocumento = o.numero.trimmed();
            p.data = giorno(o.data);
            p.numItem = true;
            m_d.ordiniOrigine.insert(g.docProv, p);
        }
    }
}

// Reference documents by kind, in one statement; the CUP and CIG the card holds reach the file even
// without one.
void Lettore::riferimenti()
{
    const QString cup = m_d.cup;
    const QString cig = m_d.cig;
    const QStringList generi{QStringLiteral("DatiOrdineAcquisto"), QStringLiteral("DatiContratto"),
                             QStringLiteral("DatiConvenzione"), QStringLiteral("DatiRicezione")};
    // Index i holds the references whose kind is generi[i]. Appending the lists in that order
    // groups the output by kind, whatever the order of the query's rows.
    QList<RiferimentoPA> perGenere[4];
    {
        // The four kind names are bound first and the document code last, matching the order of
        // the placeholders. Only documents whose COD_DOCUMENTO_PROV is this document are returned.
        bound::Rows r(
            m_db,
            QStringLiteral(
                "SELECT P.DETRAZIONE_CAUSALE, T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DOCUMENTI T INNER JOIN "
                "TB_TIPIDOC P ON P.CODICE = T.COD_TIPO WHERE P.DETRAZIONE_CAUSALE IN (?, ?, ?, ?) AND "
                "T.COD_DOCUMENTO_PROV = ? ORDER BY T.CODICE"),
            {generi[0], generi[1], generi[2], generi[3], m_d.documento});
        while (r.next()) {
            // The kind the row matched (the archive may compare without case).
            qsizetype trovato = -1;
            // Looks up the row's kind among generi. A text matching none of the four skips the
            // row.
            for (qsizetype i = 0; trovato < 0 && i < generi.size(); ++i)
                if (generi[i].compare(r.text(0).trimmed(), Qt::CaseInsensitive) == 0)
                    trovato = i;
            if (trovato < 0)
                continue;
            RiferimentoPA p;
            p.elemento = generi[trovato];
            p.linea = 1;
            p.idDocumento = r.text(1).trimmed();
            p.data = giorno(documenti::valoreTipizzato('G', r.value(2)).toDate());
            p.cup = cup;
            p.cig = cig;
            perGenere[trovato] << p;
        }
    }
    // conCodici becomes true as soon as any kind has at least one reference.
    bool conCodici = false;
    for (const QList<RiferimentoPA> &l : perGenere) {
        m_d.riferimenti << l;
        conCodici = conCodici || !l.isEmpty();
    }
    // With no reference at all, a CUP or a CIG on the card still produces a purchase-order
    // reference with id "ND", placed at the front.
    if (!conCodici && (!cup.trimmed().isEmpty() || !cig.trimmed().isEmpty())) {
        RiferimentoPA p;
        p.elemento = QStringLiteral("DatiOrdineAcquisto");
        p.idDocumento = QStringLiteral("ND");
        p.cup = cup;
        p.cig = cig;
        m_d.riferimenti.prepend(p);
    }
    // Only these two types list the linked documents found through TB_DIFFERITI, ordered by their
    // codes.
    if (m_d.tipo == documenti::tipo::FATTURA || m_d.tipo == documenti::tipo::NOTA_CREDITO) {
        bound::Rows r(
            m_db,
            QStringLiteral("SELECT T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DIFFERITI D INNER JOIN TB_DOCUMENTI T "
                           "ON T.CODICE = D.COD_DOCDDT WHERE D.COD_DOCFATTURA = ? ORDER BY D.COD_DOCDDT"),
            {m_d.documento});
        while (r.next()) {
            RiferimentoPA p;
            p.elemento = QStringLiteral("DatiFattureCollegate");
            p.idDocumento = r.text(0).trimmed();
            p.data = r.value(1).toDateTime();
            m_d.riferimenti << p;
        }
    }
    // Each billed delivery note, in the order bolletteInOrdine gives, with its code, number and
    // day.
    if (m_d.differita)
        for (const documenti::Documento *b : documenti::bolletteInOrdine(m_doc))
            m_d.ddt << DdtPA{b->codice(), b->testata.MOVIM_NUM, giorno(b->testata.MOVIM_DATA)};
}

// The one place the file takes the document's VAT summary from: the rows of the document's
// figures, written unchanged.
void Lettore::riepilogoDelDocumento()
{
    // Registering each summary code keeps m_d.codici complete for every row of the summary.
    const documenti::FigureDocumento &f = m_figure;
    for (const RIEPILOGO_IVA &e : f.riepilogo) {
        RiepilogoPA r;
        r.codiceIva = e.IVA.CODICE;
        r.imponibile = e.IMPONIBILE;
        r.imposta = e.IMPOSTA;
        // The gifts' row stands under its own code whatever the archive calls that code.
        r.omaggi = f.omaggi != 0 && e.IVA.CODICE == documenti::CODICE_IVA_OMAGGI;
        m_d.riepilogo << r;
        codice(r.codiceIva);
    }
}

void Lettore::pagamenti()
{
    // Without COD_DITTA in TB_SCHEDARIO, the company key falls back to the literal 1. arg replaces
    // both %1 markers in the query.
    const QString ditta = m_db.hasColumn(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("COD_DITTA"))
                              ? QStringLiteral("S.COD_DITTA")
                              : QStringLiteral("1");
    bound::Rows r(
        m_db,
        QStringLiteral("SELECT SC.COD_BANCA_PRESENTAZIONE, %1, SC.DM_SCADENZA, SC.IMPORTO, B.IBAN, K.ABI, "
                       "K.CAB FROM ((TB_SCHEDARIO S INNER JOIN TB_SCADENZIARIO SC ON S.CODICE = "
                       "SC.COD_DOCUMENTO) LEFT JOIN TB_DITTA_BANCA B ON B.COD_BANCA = "
                       "SC.COD_BANCA_PRESENTAZIONE AND B.COD_DITTA = %1) LEFT JOIN TB_BANCHE K ON "
                       "K.CODICE = SC.COD_BANCA_PRESENTAZIONE WHERE S.COD_DOCUMENTO = ? "
                       "ORDER BY SC.DM_SCADENZA, SC.ORDINE")
            .arg(ditta),
        {m_d.documento});
    // One payment for each due-date row, ordered by date and then by ORDINE.
    while (r.next()) {
        PagamentoPA p;
        p.scadenza = r.value(2).toDateTime();
        p.importo = r.number(3);
        // Bank details only when a presentation bank is set. The IBAN loses dots and spaces and is
        // upper-cased. ABI and CAB are left-padded with zeros to five characters, so "123" becomes
        // "00123".
        if (r.integer(0) > 0) {
            QString iban = r.text(4);
            iban.remove(QLatin1Char('.'));
            iban.remove(QLatin1Char(' '));
            p.iban = iban.toUpper();
            const QString abi = r.text(5).trimmed();
            const QString cab = r.text(6).trimmed();
            if (!abi.isEmpty())
                p.abi = abi.rightJustified(5, QLatin1Char('0'));
            if (!cab.isEmpty())
                p.cab = cab.rightJustified(5, QLatin1Char('0'));
        }
        m_d.pagamenti << p;
    }
}

void Lettore::leggi(int documento)
{
    // Document 0, or a document the store cannot load, returns the result untouched.
    if (documento == 0)
        return;
    // The document once, through the store: its header, its lines and, for a deferred invoice,
    // the delivery notes it bills; everything below (figures included) is taken from this value.
    std::optional<documenti::Documento> letto = documenti::leggiDocumento(m_db, documento, false);
    if (!letto)
        return;
    m_doc = std::move(*letto);
    const documenti::TestataDocumento &t = m_doc.testata;
    m_d.documento = documento;
    m_d.tipo = t.COD_TIPO;
    m_d.differita = tipoDifferito(m_d.tipo);
    // The delivery notes must be in m_doc before the figures are computed below, because the
    // figures read only m_doc.
    if (m_d.differita)
        m_doc.bollette = documenti::leggiBollette(m_db, documento);
    RECORD_TIPO_DOCUMENTO tipo;
    CARICA_RECORD_TIPIDOC_DA_DATABASE(t.COD_TIPO, tipo);
    RECORD_PA pa;
    CARICA_RECORD_PA_DA_DATABASE(documento, false, pa);
    RECORD_PAGAMENTI pagamento;
    CARICA_RECORD_PAGAMENTI_DA_DATABASE(t.COD_PAGAMENTO, pagamento);
    // Computed once. The expenses, transport, collection code, lire flag and VAT summary all come
    // from these figures.
    m_figure =
        documenti::CALCOLA_FIGURE_DOCUMENTO(m_doc, documenti::leggiContornoFigure(m_db, m_doc), m_codici);

    m_d.tipoDocumento = tipo.CODICE_PA.trimmed();
    // A deferred invoice is declared as one, whatever an older archive stored.
    if (m_d.differita && (m_d.tipoDocumento.isEmpty() || m_d.tipoDocumento == QLatin1String("TD01")))
        m_d.tipoDocumento = QStringLiteral("TD24");
    m_d.descrizioneTipo = tipo.DESCRIZONE.trimmed();
    m_d.numeroDocumento = t.MOVIM_NUM.trimmed();
    // A document in lire gets no file: nothing else of it is looked at.
    m_d.lire = m_figure.lire;
    if (m_d.lire)
        return;
    m_d.formato = pa.FORMATO_TRASMISSIONE.trimmed();
    m_d.esigibilita = pa.ESIGIBILITAIVA.trimmed();
    m_d.cup = pa.CUP;
    m_d.cig = pa.CIG;
    m_d.numero = m_d.numeroDocumento;
    // The printed-number variant reformats the number with the document date, and the installation
    // variant appends a fixed suffix. Otherwise the trimmed stored number is used.
    if (variante(Variante::NumeroStampato))
        documenti::FORMATTA_NUMERO_DOCUMENTO(m_d.numeroDocumento, QString(), m_d.numero, t.MOVIM_DATA);
    else if (variante(Variante::PesoImpianto))
        m_d.numero += QStringLiteral("/2019/1");
    m_d.data = giorno(t.MOVIM_DATA);
    m_d.scontoIncondizionato = t.SCONTO_INCONDIZIONATO;
    m_d.bollo = t.SP_BOLLI;
    // Transport data is read only for the FATTURA type, never for deferred invoices or credit
    // notes.
    if (m_d.tipo == documenti::tipo::FATTURA) {
        m_d.mezzoTrasporto = mezzoTrasporto(t);
        m_d.causaleTrasporto = t.CAUS_TRASP;
        m_d.aspetto = t.ASPETTO;
        m_d.colli = t.N_COLLI;
    }
    // These three codes are always in m_d.codici, whatever the lines use.
    codice(0);
    codice(4);
    codice(10);
    if (t.CODICE_IVA != 0) {
        m_d.codiceIvaDocumento = t.CODICE_IVA;
        codice(t.CODICE_IVA);
    }

    // Only the FATTURA_DIFFERITA type is checked. The break stops at the first delivery note that
    // has a mismatch, so at most one warning is added. Lines whose code the lookup does not know
    // are never flagged, and differences up to 0.000001 are tolerated.
    if (m_d.tipo == documenti::tipo::FATTURA_DIFFERITA) {
        // A delivery note's line whose stored rate is not its code's.
        for (const documenti::Documento *b : documenti::bolletteInOrdine(m_doc)) {
            const auto sbagliata =
                std::find_if(b->righe.cbegin(), b->righe.cend(), [&](const documenti::RigaDocumento &r) {
                    const RECORD_IVA &iva = m_codici.codice(r.CODICE_IVA);
                    return iva.CODICE == r.CODICE_IVA && std::fabs(r.IVA - iva.VALORE) > 0.000001;
                });
            if (sbagliata != b->righe.cend()) {
                // Two entries: the fixed message, then the delivery note's number and the
                // description of the article.
                m_d.avvisi << MSG_IVA_ERRATA
                           << QStringLiteral(" - DDT  N. ") + b->testata.MOVIM_NUM +
                                  QStringLiteral(" Articolo : ") + sbagliata->DESCRIZIONE;
                break;
            }
        }
    }

    // General expenses and contribution, transport and collection costs as the figures take them.
    const documenti::SpeseGenerali &generali = m_figure.spese;
    SpesePA &s = m_d.spese;
    s.generali = generali.generali;
    s.contributo = generali.contributo;
    s.percentualeGenerali = t.FLAG_01_VALORE;
    s.percentualeContributo = t.FLAG_02_VALORE;
    // The base adds the general expenses to the figures' base, and the contribution's base is that
    // sum passed through ARROTONDA_SOGLIA.
    m_d.imponibile = generali.base + generali.generali;
    s.baseContributo = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, m_d.imponibile);
    m_d.provvigioni = documenti::fatturaProvvigioni(t.COD_VETTORE, t.N_COLLI);
    // A negative transport cost without the VAT-included flag is left out, as is a transport cost
    // of 0.
    if (t.SP_TRASPORTO != 0 && (t.SP_TRASPORTO_IVA || t.SP_TRASPORTO > 0)) {
        // VAT-included transport is split at the rate it stands under (the document's code first).
        s.trasporto = m_figure.trasporto;
        s.codiceTrasporto = t.COD_IVA_SP_TRASPORTO;
        codice(s.codiceTrasporto);
    }
    s.incasso = t.SP_INCASSO;
    s.codiceIncasso = m_figure.codiceIncasso;
    // The collection code is registered even when there is no collection cost.
    codice(s.codiceIncasso);
    const documenti::SpeseVarie varie = documenti::CALCOLA_SPESE_VARIE(t.SP_VARIE, t.SP_VARIE_DESCR);
    s.varie = varie.imponibile;
    s.codiceVarie = varie.codiceIva;
    s.descrizioneVarie = t.SP_VARIE_DESCR;
    codice(s.codiceVarie);

    // The document's first account card: its withholding.
    bound::Rows scheda(
        m_db,
        QStringLiteral(
            "SELECT CODICE, RA_IMPORTO, RA_PERC FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ? ORDER BY CODICE"),
        {documento});
    // Only the card with the lowest code counts, and a card code of 0 counts as no card. A
    // withholding exists only when its amount is positive.
    if (scheda.next() && scheda.integer(0) != 0) {
        m_d.conScheda = true;
        m_d.scheda = scheda.integer(0);
        m_d.ritenutaImporto = scheda.number(1);
        m_d.ritenutaPercentuale = scheda.number(2);
        m_d.ritenuta = m_d.ritenutaImporto > 0;
    }

    ditta(t.COD_DITTA);

    SCH_ANAGRAFICA cliente;
    CARICA_ANAGRAFICA_DA_DATABASE(t.COD_ANAG, false, cliente);
    ClientePA &c = m_d.cliente;
    c.codice = t.COD_ANAG;
    c.nominativo = cliente.NOMINATIVO.trimmed();
    c.piva = cliente.PIVA.trimmed();
    c.pivaNazione = cliente.PIVA_NAZIONE.trimmed().toUpper();
    c.cf = cliente.CF.trimmed();
    c.via = cliente.FISC_VIA.trimmed();
    c.nciv = cliente.FISC_NCIV.trimmed();
    c.cap = cliente.CAP.trimmed();
    c.localita = cliente.FISC_LOCALITA.trimmed();
    c.prov = cliente.FISC_PROV.trimmed();
    c.pec = cliente.E_MAIL_PEC.trimmed();
    c.codiceDestinatario = cliente.SDI_CODICEDESTINATARIO.trimmed();
    // The nation's code is looked up only when the customer has a non-zero country code, and is
    // then trimmed and upper-cased.
    if (cliente.COD_NAZIONE != 0)
        c.nazione = bound::scalar(m_db, QStringLiteral("SELECT SIGLA FROM TB_NAZIONI WHERE CODICE = ?"),
                                  {cliente.COD_NAZIONE})
                        .toString()
                        .trimmed()
                        .toUpper();
    const QString note =
        bound::scalar(m_db, QStringLiteral("SELECT NOTE FROM TB_ANAGRAFICA WHERE CODICE = ?"), {t.COD_ANAG})
            .toString();
    // The CUU is taken from a tag inside the customer's notes, then normalised.
    LEGGI_VALORE_TAG(QStringLiteral("CUU"), note, c.cuu);
    c.cuu = c.cuu.trimmed().toUpper();

    int tipoParametro = 0;
    // The parameter's type is read into tipoParametro but not used afterwards.
    LEGGI_PARAMETRO_ANAGRAFICA(QStringLiteral("CAUSALE_DOC"), t.COD_ANAG, tipoParametro, m_d.causale);

    // Rounding carried into the invoice (the card's adjustment, with its sign, also when the
    // document's own rounding is 0), deposits.
    if ((variante(Variante::Arrotondamento1009) && IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S")) ||
        documenti::arrotondamentoRiportato(cliente.FLAG_ARROTONDAMENTO)) {
        // Rounded to 2 decimals. The previous rounding is read only when the carried amount is not
        // zero.
        m_d.arrotondamento =
            ARROTONDA_DECIMALI(2, documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(
                                      documento, cliente.FLAG_ARROTONDAMENTO, t.IMPORTO_ARROTONDAMENTO));
        if (m_d.arrotondamento != 0)
            m_d.arrotondamentoPrecedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(documento);
    }
    // The document's own rounding is always stored, even when nothing is carried.
    m_d.arrotondamentoCorrente = t.IMPORTO_ARROTONDAMENTO;
    if (variante(Variante::Installazione1118))
        m_d.vuoti = documenti::CALCOLA_VUOTI_DOCUMENTO(m_doc, m_d.consegnati, m_d.resi, 0);

    // This order matters: righe needs the customer's code set above, riferimenti needs cup and
    // cig, and riepilogoDelDocumento needs m_figure.
    righe();
    riferimenti();
    riepilogoDelDocumento();
    m_d.modalitaPagamento = pagamento.SDI_MODALITAPAGAMENTO.trimmed();
    m_d.descrizionePagamento = pagamento.PAGA_DESCR.trimmed();
    pagamenti();
}

} // namespace

// Any exception thrown while reading reaches the caller, and no partial result is returned.
DatiFatturaPA LEGGI_DATI_FATTURA_PA(db::Database &db, int documento)
{
    DatiFatturaPA d;
    Lettore l(db, d);
    l.leggi(documento);
    return d;
}

} // namespace fatturapa

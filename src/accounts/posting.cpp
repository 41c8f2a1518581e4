/*
 * Creates and refreshes the accounting card of a document (its TB_SCHEDARIO row), with totals,
 * protocol and due dates, inside a transaction that holds the card protocols' series lock.
 * QUADRA_DOCUMENTO retries quadra on deadlock. quadra reads the header with leggiTestata, posts
 * the party's earlier pending documents first when rounding is carried, refuses a card of another
 * party, and takes the document's place in its party's chain. It then creates a card
 * (creaSchedaDocumento or creaSchedaDifferita, then creaScheda) or updates the existing one
 * (riposta). politicaQuadrature turns installation variants into the types and options applied,
 * and COMPLETA_CONTABILIZZAZIONI with avvisaCompletati finishes postings left pending and tells
 * the user.
 */
#include "accounts/posting.h"

#include "accounts/due_dates.h"
#include "accounts/payment_store.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/model.h"
#include "documents/pending_postings.h"
#include "documents/vat_codes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace contabilita
{

namespace
{

// One value per posting option that installations can switch on; varianti maps each to the
// installation codes that have it.
enum class Variante {
    Tipi31,
    CreaTipi3,
    Consegne3,
    Tipi6,
    ContabilizzatoOTipi,
    BancaPredefinita,
    CentroCosto,
    IncassoSenzaIva,
    PagatoDaRiba,
    Tara,
    Righe2Decimali,
    RigheNonArrotondate,
    DifferitaSenzaArrotondamento,
    NoTrasportoDaDdt,
    Vuoti,
    RiportoConSegno,
};

// The installation variants of posting, one row each.
const installazione::Varianti<Variante> &varianti()
{
    // Built once on first call; each row lists the installation codes for which its variant is
    // active.
    static const installazione::Varianti<Variante> tabella{
        {Variante::Tipi31,
         {1006, 1012, 1029, 1031, 1053, 1054, 1061, 1066, 1068, 1085, 1114, 1115}}, // type 31 posts
        {Variante::CreaTipi3,
         {1009, 1012, 1029, 1031, 1053, 1054, 1061, 1066, 1068, 1085, 1114, 1115}}, // cards for types 3, 31
        {Variante::Consegne3, {1009, 1068}},                                        // delivery notes post
        {Variante::Tipi6, {1116}},               // type 6 posts, type 21 gets no card
        {Variante::ContabilizzatoOTipi, {1006}}, // cards for any type flagged as posted
        {Variante::BancaPredefinita, {1012, 1999}},
        {Variante::CentroCosto, {1012}},
        {Variante::IncassoSenzaIva, {1065}},
        {Variante::PagatoDaRiba, {1016, 1101}},
        {Variante::Tara, {1035, 1037, 1096}},
        {Variante::Righe2Decimali, {1009, 1076}},
        {Variante::RigheNonArrotondate, {1118}},
        {Variante::DifferitaSenzaArrotondamento,
         {1006, 1009, 1012, 1016, 1027, 1029, 1046, 1048, 1058, 1068, 1102, 1125}},
        {Variante::NoTrasportoDaDdt, {1068}},
        {Variante::Vuoti, {1118}},
        {Variante::RiportoConSegno, {1118}}, // carried rounding taken with its sign
    };
    return tabella;
}

} // namespace

// Reads every variant for installation inst into one policy that the posting paths consult instead
// of the table.
PoliticaQuadrature politicaQuadrature(int inst)
{
    const auto &v = varianti();
    PoliticaQuadrature p;
    // Tipi6 wins over CreaTipi3 when both are active: its list starts with 6 and has neither 3 nor
    // 21.
    if (v.attiva(Variante::Tipi6, inst))
        p.tipiCreazione = {6, 1, 4, 31, 91, 90};
    else if (v.attiva(Variante::CreaTipi3, inst))
        p.tipiCreazione = {3, 91, 90, 31, 21, 1, 4};
    else
        p.tipiCreazione = {31, 91, 90, 21, 1, 4};
    // On, a document whose type has FLAG_CONTABILIZZATO 1 gets a card even when its type is
    // outside tipiCreazione.
    p.creaSeContabilizzato = v.attiva(Variante::ContabilizzatoOTipi, inst);
    // Each active variant adds its type to the base set. An installation with both Consegne3 and
    // Tipi31 posts 4, 21, 90, 91, 3 and 31.
    p.tipiPostati = {4, 21, 90, 91};
    if (v.attiva(Variante::Consegne3, inst))
        p.tipiPostati << 3;
    if (v.attiva(Variante::Tipi6, inst))
        p.tipiPostati << 6;
    if (v.attiva(Variante::Tipi31, inst))
        p.tipiPostati << 31;
    p.bancaPredefinita = v.attiva(Variante::BancaPredefinita, inst);
    p.centroCosto = v.attiva(Variante::CentroCosto, inst);
    p.incassoSenzaIva = v.attiva(Variante::IncassoSenzaIva, inst);
    p.pagatoDaRiba = v.attiva(Variante::PagatoDaRiba, inst);
    p.quantitaMenoTara = v.attiva(Variante::Tara, inst);
    // Set to -1 when the variant is off.
    p.decimaliRighe = v.attiva(Variante::Righe2Decimali, inst) ? 2 : -1;
    p.righeNonArrotondate = v.attiva(Variante::RigheNonArrotondate, inst);
    p.differitaSenzaArrotondamento = v.attiva(Variante::DifferitaSenzaArrotondamento, inst);
    // Inverted: transport comes from delivery notes unless the installation has NoTrasportoDaDdt.
    p.trasportoDaDdt = !v.attiva(Variante::NoTrasportoDaDdt, inst);
    p.containers = v.attiva(Variante::Vuoti, inst);
    return p;
}

// Maps a party kind and a document type to the card's DAREAVERE value, 0 for a party neither C nor
// F or for an unlisted type. Type 4 gives 3 to a customer and 1 to a supplier, the reverse of
// types 1, 5, 90 and 91. Types 15 and 16 give 2 either way, and 21 and 31 give 1 to customers
// only.
int dareAvere(const QString &cliFor, int tipo)
{
    const bool cliente = cliFor == QLatin1String("C");
    const bool fornitore = cliFor == QLatin1String("F");
    if (!cliente && !fornitore)
        return 0;
    switch (tipo) {
    case 1:
    case 5:
    case 90:
    case 91:
        return cliente ? 1 : 3;
    case 21:
    case 31:
        return cliente ? 1 : 0;
    case 4:
        return cliente ? 3 : 1;
    case 15:
    case 16:
        return 2;
    default:
        return 0;
    }
}

// The header of the document being posted, filled by leggiTestata and passed down the creation and
// update paths.
struct Quadrature::Testata {
    int codice = 0;
    int tipo = 0;
    int anagrafica = 0;
    int agente = 0;
    QString numero;
    QDate data;
    int ditta = 0;
    int pagamento = 0;
    bool pagato = false;
    // The document's QUADRATURA; creaSchedaDocumento creates no card when it is not 0.
    int quadratura = 0;
    QString descrizioneTipo;
    // The document type's FLAG_CONTABILIZZATO.
    int contabilizzato = 0;
    int posto = 0;        // the document's place in its party's chain, 0: none yet
    bool pa = false;      // the document's FLAG_PA
    bool partePa = false; // the party is a public body (SDI_PA)
    // The party of COD_ANAG as it stands: the account and its bank (the due dates').
    SCH_ANAGRAFICA parte;
    // False when COD_ANAG matches no party; parte, ccBanca, codBanca and partePa then keep their
    // defaults.
    bool parteTrovata = false;
    QString ccBanca;
    QVariant codBanca;
    // The payment term, when read with the header.
    std::optional<TerminePagamento> termine;
    // The document as read once: its figures are computed from it (a deferred invoice's with the
    // delivery notes it bills).
    documenti::Documento documento;
};

// The figures written on the card. cauzione and reso stay 0 unless the containers variant is on,
// and arrotondamento stays 0 unless the party's rounding is carried.
struct Quadrature::Totali {
    double iva = 0;
    double imponibile = 0;
    double arrotondamento = 0;
    double cauzione = 0;
    double reso = 0;
};

namespace
{

// The account cards' protocols: a posting holds their lock from its start (with its transaction,
// one round trip on the server) and writes the protocol under it.
const QString &serieProtocolli()
{
    // Built once; both creaInUnaTransazione and QUADRA_DOCUMENTO open their transaction with this
    // series.
    static const QString serie =
        serieProgressivo(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"));
    return serie;
}

bool tipoDifferito(int tipo)
{
    return tipo == documenti::tipo::FATTURA_DIFFERITA || tipo == documenti::tipo::FATTURA_DIFFERITA_15 ||
           tipo == documenti::tipo::FATTURA_DIFFERITA_16;
}

// The delivery notes' transport, VAT included, becomes the deferred invoice's own (but in 1068);
// notes without lines add none. Returns the transport written, if any.
std::optional<double> trasportoDaDdt(int fattura)
{
    // With the variant off, nothing is read or written.
    if (!politicaQuadrature(installazione::codice()).trasportoDaDdt)
        return std::nullopt;
    db::Database &db = archivio();
    // Only notes with at least one TB_MOVIMENTO line are summed.
    bound::Rows r(db,
                  QStringLiteral("SELECT D.SP_TRASPORTO, D.SP_TRASPORTO_IVA, D.COD_IVA_SP_TRASPORTO FROM "
                                 "TB_DIFFERITI F INNER JOIN TB_DOCUMENTI D ON D.CODICE = F.COD_DOCDDT "
                                 "WHERE F.COD_DOCFATTURA = ? AND EXISTS (SELECT 1 FROM TB_MOVIMENTO M WHERE "
                                 "M.COD_DOCUMENTO = D.CODICE)"),
                  {fattura});
    double somma = 0;
    std::optional<documenti::CodiciIva> codici;
    while (r.next()) {
        const double sp = r.number(0);
        // Transport already VAT-inclusive, or zero, is added as it is.
        if (r.value(1).toBool() || sp == 0) {
            somma += sp;
            continue;
        }
        // VAT codes are read once, at the first note that needs them.
        if (!codici)
            codici.emplace(db);
        // Net transport gets its rate added: 50 at rate 22 adds 50 + 50/100*22 = 61.
        somma += sp + sp / 100 * codici->codice(r.integer(2)).VALORE;
    }
    // A positive sum is written on the invoice header as VAT-inclusive. A zero sum leaves the
    // invoice's own transport untouched and returns nothing.
    if (somma > 0) {
        documenti::TestataDocumento t;
        t.SP_TRASPORTO = somma;
        t.SP_TRASPORTO_IVA = 1;
        documenti::scriviCampiTestata(db, fattura, t,
                                      {QStringLiteral("SP_TRASPORTO"), QStringLiteral("SP_TRASPORTO_IVA")});
        return somma;
    }
    return std::nullopt;
}

} // namespace

// Tells the user in one message of the documents whose interrupted posting was completed and not
// yet announced, then clears their notice marks and pending payment rows. Returns those documents,
// or an empty list when there are none.
QList<documenti::DocumentoDaContabilizzare> avvisaCompletati()
{
    db::Database &db = archivio();
    const QList<documenti::DocumentoDaContabilizzare> completati = documenti::prendiCompletatiDaAvvisare(db);
    // Nothing is shown or cleared when none wait to be told.
    if (completati.isEmpty())
        return completati;
    QStringList righe, pagamenti;
    QList<int> codici;
    for (const documenti::DocumentoDaContabilizzare &d : completati) {
        // Each line gives type, number and date as dd/MM/yyyy.
        righe << QStringLiteral("%1 n° %2 del %3")
                     .arg(d.descrizioneTipo, d.numero, d.data.toString(QStringLiteral("dd/MM/yyyy")));
        // a paid document whose cash-book window never opened
        if (const QString p = RIGA_PAGAMENTO_COMPLETATO(db, d.codice); !p.isEmpty())
            pagamenti << p;
        codici << d.codice;
    }
    QString testo =
        QStringLiteral(
            "La contabilizzazione di questi documenti era stata interrotta ed è stata completata:\n") +
        righe.join(QLatin1Char('\n'));
    if (!pagamenti.isEmpty())
        testo += QStringLiteral("\n") + MSG_PAGAMENTI_INTERROTTI + QLatin1Char('\n') +
                 pagamenti.join(QLatin1Char('\n'));
    NOTIFICA().information(testo);
    // Marks are cleared only after the message was shown.
    documenti::togliCompletatiAvvisati(db);
    TOGLI_PAGAMENTI_COMPLETATI(db, codici);
    return completati;
}

// Fills t from the document and what it refers to. Returns false when the document or its lookup
// row is missing, and sets CANCELLATO only when the document row is gone.
bool Quadrature::leggiTestata(int documento, Testata &t, bool conTermine)
{
    db::Database &db = archivio();
    // The stored row, locked until the posting ends: a document deleted meanwhile is not posted,
    // and a deletion waits for the posting (and its card goes with the document).
    bound::Rows stored(db,
                       QStringLiteral("SELECT POSTO_CONTABILE FROM TB_DOCUMENTI WHERE CODICE = ?") +
                           bound::forUpdate(db),
                       {documento});
    // A missing row means the document was deleted; the posting stops with nothing written.
    if (!stored.next()) {
        CANCELLATO = true;
        return false;
    }
    t.posto = stored.integer(0);
    // A document handed to QUADRA_DOCUMENTO is used as given when its code matches; otherwise the
    // document is read from the database.
    std::optional<documenti::Documento> d = m_documento && m_documento->codice() == documento
                                                ? std::optional(*m_documento)
                                                : documenti::leggiDocumento(db, documento, false);
    if (!d)
        return false;
    // A deferred invoice read without its delivery notes gets them here, since its figures are
    // computed from them.
    if (tipoDifferito(d->testata.COD_TIPO) && d->bollette.isEmpty())
        d->bollette = documenti::leggiBollette(db, documento);
    const documenti::TestataDocumento &h = d->testata;
    // What the header row does not carry: its type, its party and its payment term as they stand.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.FLAG_CONTABILIZZATO, TB_ANAGRAFICA.CODICE, "
                       "TB_ANAGRAFICA.COD_TIPO, TB_ANAGRAFICA.FLAG_ARROTONDAMENTO, "
                       "TB_ANAGRAFICA.COD_CENTROCOSTO, TB_ANAGRAFICA.CC_BANCA, TB_ANAGRAFICA.COD_BANCA, "
                       "TB_ANAGRAFICA.SDI_PA") +
            (conTermine ? QStringLiteral(", ") + colonneTermine() : QString()) +
            QStringLiteral(" FROM (((SELECT 1 AS UNO) U LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = ?) "
                           "LEFT JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = ?) LEFT JOIN TB_PAGAMENTI ON "
                           "TB_PAGAMENTI.CODICE = ?"),
        {h.COD_TIPO, h.COD_ANAG, h.COD_PAGAMENTO});
    // The left joins hang on a one-row select, so a row comes back even when type, party or term
    // are missing; their columns are then null.
    if (!r.next())
        return false;
    t.codice = documento;
    t.tipo = h.COD_TIPO;
    t.anagrafica = h.COD_ANAG;
    t.agente = h.COD_AGENTE;
    t.numero = h.MOVIM_NUM;
    t.data = h.MOVIM_DATA;
    t.ditta = h.COD_DITTA;
    t.pagamento = h.COD_PAGAMENTO;
    t.pagato = h.PAGATO;
    t.quadratura = h.QUADRATURA;
    t.descrizioneTipo = r.text(0);
    t.contabilizzato = r.integer(1);
    t.pa = h.FLAG_PA == 1;
    // Party columns are null when COD_ANAG matches no party.
    t.parteTrovata = !r.isNull(2);
    if (t.parteTrovata) {
        t.parte.CODICE = t.anagrafica;
        t.parte.COD_TIPO = r.text(3).trimmed().toUpper();
        t.parte.FLAG_ARROTONDAMENTO = r.integer(4);
        t.parte.COD_CENTROCOSTO = r.text(5).trimmed();
        t.ccBanca = r.text(6);
        t.codBanca = r.value(7);
        t.partePa = r.integer(8) == 1;
    }
    // The term's seven columns follow the nine fixed ones, at indexes 9 to 15.
    if (conTermine)
        t.termine = termineDaColonne(
            {r.value(9), r.value(10), r.value(11), r.value(12), r.value(13), r.value(14), r.value(15)});
    t.documento = std::move(*d);
    return true;
}

void Quadrature::preparaPA(const Testata &t)
{
    // A public body's e-invoice row says "S" before the card and its due dates are written.
    if (t.partePa && SERVIZI().preparaFatturaPA)
        SERVIZI().preparaFatturaPA(t.codice);
}

// Returns VAT plus taxable of the document with discount sconto, reading its type from the row;
// iva and imponibile receive the two parts.
double Quadrature::CALCOLA_TOTALI_RIGHE(int documento, double sconto, double &iva, double &imponibile)
{
    const int tipo =
        bound::scalar(archivio(), QStringLiteral("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"),
                      {documento})
            .toInt();
    const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(documento, tipo, sconto);
    iva = f.iva;
    imponibile = f.imponibile;
    return iva + imponibile;
}

// Writes the delivery notes' transport on the invoice first, then computes. Returns taxable plus
// stamp duty, without VAT.
double Quadrature::CALCOLA_TOTALI_DIFFERITA(int fattura, double &iva, double &imponibile)
{
    trasportoDaDdt(fattura);
    const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(fattura);
    iva = f.iva;
    imponibile = f.imponibile;
    const double bolli =
        bound::scalar(archivio(), QStringLiteral("SELECT SP_BOLLI FROM TB_DOCUMENTI WHERE CODICE = ?"),
                      {fattura})
            .toDouble();
    return imponibile + bolli;
}

// Computes the card's figures from the document read once. For a deferred invoice the notes'
// transport is written to the database and also set on a copy, so the figures see it without
// rereading.
Quadrature::Totali Quadrature::totali(const Testata &t, bool differita)
{
    const documenti::Documento *d = &t.documento;
    std::optional<documenti::Documento> conTrasporto;
    if (differita) {
        if (const std::optional<double> trasporto = trasportoDaDdt(t.codice)) {
            conTrasporto = t.documento;
            conTrasporto->testata.SP_TRASPORTO = *trasporto;
            conTrasporto->testata.SP_TRASPORTO_IVA = true;
            d = &*conTrasporto;
        }
    }
    // The card holds the figures of the document's VAT summary; what lies around the document is
    // read here, after a public body's e-invoice row was prepared.
    db::Database &db = archivio();
    // Deferred invoices take their lines from the VAT summary, other documents from their own
    // lines.
    const documenti::FigureDocumento f = documenti::CALCOLA_FIGURE_DOCUMENTO(
        *d, documenti::leggiContornoFigure(db, *d), documenti::CodiciIva(db),
        differita ? documenti::RigheFigure::DelRiepilogo : documenti::RigheFigure::DelDocumento);
    Totali tot;
    tot.iva = f.schedaIva();
    tot.imponibile = f.schedaImponibile();
    // Deposit and return of containers are computed on the VAT plus taxable total.
    if (politicaQuadrature(installazione::codice()).containers)
        documenti::CALCOLA_VUOTI_DOCUMENTO(t.documento, tot.cauzione, tot.reso, tot.iva + tot.imponibile);

    // The rounding last, on the totals the card holds.
    if (documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO)) {
        const double precedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(t.codice);
        // RiportoConSegno subtracts the previous rounding instead of adding it. With totals 100.40
        // and a previous rounding of 0.40, 100.00 is rounded with the variant and 100.80 without.
        double totale = tot.iva + tot.imponibile +
                        (varianti().attiva(Variante::RiportoConSegno) ? -precedente : precedente);
        tot.arrotondamento = documenti::ARROTONDA_TOTALE_DOCUMENTO(t.codice, totale);
    }
    return tot;
}

// Inserts the card under the protocol lock unless the document already has one, then writes its
// due dates, its paid state and the document's QUADRATURA mark. Returns the card code, existing or
// new.
int Quadrature::creaScheda(const Testata &t, const Totali &tot, bool differita)
{
    preparaPA(t);
    db::Database &db = archivio();
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    const SCH_ANAGRAFICA &a = ANAGRAFICA_DOCUMENTO;
    // Only a party of kind C or F sets CLI_FOR; otherwise CLI_FOR is null and dareAvere gives 0.
    const QString cliFor =
        a.CODICE != 0 && (a.COD_TIPO == QLatin1String("C") || a.COD_TIPO == QLatin1String("F")) ? a.COD_TIPO
                                                                                                : QString();
    // Protocols are numbered per CLI_FOR and firm: the last one is read among cards of the same
    // kind and COD_DITTA.
    const QString condizione =
        (cliFor.isEmpty() ? QStringLiteral("CLI_FOR IS NULL")
                          : QStringLiteral("CLI_FOR = '") + cliFor + QLatin1Char('\'')) +
        QStringLiteral(" AND COD_DITTA = ") + QString::number(t.ditta);

    // Typed nulls, so the insert writes a null of the right type when no default bank is found.
    QVariant banca(QMetaType::fromType<int>()), contoBanca(QMetaType::fromType<QString>());
    if (p.bancaPredefinita) {
        bound::Rows b(db,
                      QStringLiteral("SELECT COD_BANCA, CC_BANCA FROM TB_DITTA_BANCA WHERE COD_DITTA = ? AND "
                                     "COD_DEFAULT <> 0"),
                      {IMPOSTAZIONI.CODICEDITTA});
        if (b.next()) {
            banca = b.value(0);
            // An empty account leaves CC_BANCA_PRESENTAZIONE null.
            if (!b.text(1).isEmpty())
                contoBanca = b.text(1);
        }
    }
    QVariant centro(QMetaType::fromType<QString>());
    // The party's cost centre comes first. Without one, a customer's invoice gets LAB and anything
    // else null.
    if (p.centroCosto) {
        if (!a.COD_CENTROCOSTO.isEmpty())
            centro = a.COD_CENTROCOSTO;
        else if (cliFor == QLatin1String("C") && t.tipo == documenti::tipo::FATTURA)
            centro = QStringLiteral("LAB");
    }
    bool pagato = t.pagato;
    // A deferred invoice counts as paid only for a customer, with PagatoDaRiba on and RIBA set on
    // its payment term; the document's own PAGATO is ignored.
    if (differita) {
        pagato =
            cliFor == QLatin1String("C") && p.pagatoDaRiba &&
            bound::scalar(db, QStringLiteral("SELECT RIBA FROM TB_PAGAMENTI WHERE CODICE = ?"), {t.pagamento})
                .toBool();
    }
    // A customer's type 4 document gets 3; a zero result is written as null.
    const int lato = dareAvere(cliFor, t.tipo);

    int codice = 0;
    // The posting's transaction rolls back whole on any failure: the protocol's writer joins it
    // without a savepoint.
    scriviProgressivoNellUnita(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"), [&] {
        // Under the lock, in one read: the series' last protocol and the card of this document
        // (another workstation's too: one card per document).
        bound::Rows r(db,
                      QStringLiteral("SELECT (") +
                          letturaUltimoProgressivo(QStringLiteral("TB_SCHEDARIO"),
                                                   QStringLiteral("PROTOCOLLO"), condizione) +
                          QStringLiteral("), (SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)"),
                      {t.codice});
        // The two scalar subqueries make the select return exactly one row.
        r.next();
        const int protocollo = prossimoProgressivo(r.value(0));
        // Another posting already wrote this document's card. Its code is kept negated, so nothing
        // is written after the lock.
        if (!r.isNull(1)) {
            codice = -r.integer(1);
            m_risultato = r.integer(1);
            return;
        }
        codice = GENERA_CODICE(QStringLiteral("TB_SCHEDARIO"));
        // On a duplicate key a new code is generated, for up to 21 inserts in all. Any other
        // error, or a 21st duplicate, propagates and rolls the transaction back.
        for (int tentativo = 0;; ++tentativo) {
            try {
                bound::exec(
                    db,
                    QStringLiteral(
                        "INSERT INTO TB_SCHEDARIO (CODICE, PAGATO, COD_DOCUMENTO, TOTALE_IVA, "
                        "TOTALE_IMPONIBILE, "
                        "IMPORTO_ARROTONDAMENTO, CLI_FOR, DAREAVERE, COD_BANCA_PRESENTAZIONE, "
                        "CC_BANCA_PRESENTAZIONE, "
                        "COD_TIPO, ANAGRAFICA, AGENTE, DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, "
                        "COD_PAGAMENTO, "
                        "COD_DITTA, PROTOCOLLO, COD_CENTROCOSTO, V_CAUZIONE, V_RESO, RICEVIMENTO_DATA) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {codice,
                     pagato ? 1 : 0,
                     t.codice,
                     tot.iva,
                     tot.imponibile,
                     tot.arrotondamento,
                     cliFor.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(cliFor),
                     lato == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(lato),
                     banca,
                     contoBanca,
                     t.tipo,
                     t.anagrafica,
                     t.agente,
                     t.descrizioneTipo + QStringLiteral(" n° ") + t.numero,
                     bound::day(t.data),
                     t.numero,
                     t.pagamento,
                     t.ditta,
                     protocollo,
                     centro,
                     tot.cauzione,
                     tot.reso,
                     RICEVIMENTO_DATA.isValid() ? bound::day(RICEVIMENTO_DATA)
                                                : QVariant(QMetaType::fromType<QDateTime>())});
                break;
            } catch (const db::DbError &e) {
                if (!e.isDuplicateKey() || tentativo >= 20)
                    throw;
                // a code written around the generator: the next one is above it
                codice = GENERA_CODICE(QStringLiteral("TB_SCHEDARIO"));
            }
        }
    });
    if (codice < 0)
        return -codice; // the document already had its card: nothing written

    // A non-deferred credit note gets no due dates here.
    if (differita || t.tipo != documenti::tipo::NOTA_CREDITO) {
        SchedaCreata c;
        c.dataMovimento = t.data;
        c.ricevimento = RICEVIMENTO_DATA;
        c.pa = t.pa || t.partePa;
        c.iva = tot.iva;
        c.imponibile = tot.imponibile;
        c.arrotondamento = tot.arrotondamento;
        c.cauzione = tot.cauzione;
        c.reso = tot.reso;
        c.documento = t.codice;
        c.anagrafica = t.anagrafica;
        c.pagamento = t.pagamento;
        c.conAnagrafica = t.parteTrovata;
        c.ccBanca = t.ccBanca;
        c.codBanca = t.codBanca;
        c.flagArrotondamento = t.parte.FLAG_ARROTONDAMENTO;
        c.termine = t.termine;
        generaScadenzeSchedaCreata(cliFor, codice, c);
    }
    // A card created paid: its single due date is the same payment (and a single due date written
    // paid makes the card paid).
    PAGAMENTO_SCHEDA_CREATA(db, codice, pagato);
    // A paid non-deferred card records its payment: in full when PRIMANOTA_SEGUE is set, otherwise
    // marked completed only for a pending document reposted by a completion run.
    if (pagato && !differita) {
        if (PRIMANOTA_SEGUE)
            SEGNA_PAGAMENTO_INTERO(db, codice);
        else if (SOLO_IN_ATTESA && IN_ATTESA)
            SEGNA_PAGAMENTO_COMPLETATO(db, codice);
    }
    // Deferred invoices and types 1, 4, 21 and 31 get QUADRATURA 1, only where it was null or 0.
    const bool marca = differita || t.tipo == 1 || t.tipo == 4 || t.tipo == 21 || t.tipo == 31;
    if (marca)
        bound::exec(db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 1 WHERE CODICE = ? AND "
                                   "(QUADRATURA IS NULL OR QUADRATURA = 0)"),
                    {t.codice});
    m_risultato = codice;
    return codice;
}

// Runs one creation method in its own transaction with the protocol series, after taking the
// document's pending mark; IN_ATTESA records whether there was one.
int Quadrature::creaInUnaTransazione(int (Quadrature::*crea)(int), int documento)
{
    // The card, its due dates and the document's columns together, also when called on its own.
    MessaggiDifferiti messaggi;
    db::Transaction transazione(archivio(), serieProtocolli());
    IN_ATTESA = documenti::togliSegnoDaContabilizzare(archivio(), documento);
    const int codice = (this->*crea)(documento);
    transazione.commit();
    return codice;
}

int Quadrature::CREA_SCHEDA_DOCUMENTO(int documento)
{
    return creaInUnaTransazione(&Quadrature::creaSchedaDocumento, documento);
}

int Quadrature::creaSchedaDocumento(int documento)
{
    Testata t;
    return leggiTestata(documento, t) ? creaSchedaDocumento(t) : 0;
}

// Returns the document's lowest card code and stores it in m_risultato. With no card it returns 0
// and leaves m_risultato as it was.
int Quadrature::schedaEsistente(int documento)
{
    const QVariant esistente = bound::scalar(
        archivio(), QStringLiteral("SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
        {documento});
    return esistente.isNull() ? 0 : m_risultato = esistente.toInt();
}

// A type outside the policy, or a document already marked QUADRATURA, gets no card: its existing
// card, if any, is returned.
int Quadrature::creaSchedaDocumento(const Testata &t)
{
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    const bool tipoCreato =
        p.tipiCreazione.contains(t.tipo) || (p.creaSeContabilizzato && t.contabilizzato == 1);
    if (!tipoCreato || t.quadratura != 0)
        return schedaEsistente(t.codice);
    // A party set on ANAGRAFICA_DOCUMENTO by the caller takes precedence over the one read with
    // the header.
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    // The totals of a carried rounding or of containers write to the document: not for a
    // document that has its card. Otherwise the check under the protocol's lock is enough.
    if (documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO) || p.containers) {
        if (const int esistente = schedaEsistente(t.codice))
            return esistente;
    }
    return creaScheda(t, totali(t, false), false);
}

int Quadrature::CREA_SCHEDA_DIFFERITA(int documento)
{
    return creaInUnaTransazione(&Quadrature::creaSchedaDifferita, documento);
}

int Quadrature::creaSchedaDifferita(int documento)
{
    Testata t;
    return leggiTestata(documento, t) ? creaSchedaDifferita(t) : 0;
}

int Quadrature::creaSchedaDifferita(const Testata &t)
{
    // A deferred invoice that has a card is never recreated here, and that card's totals stay as
    // they are.
    if (const int esistente = schedaEsistente(t.codice))
        return esistente;
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    return creaScheda(t, totali(t, true), true);
}

// Updates an existing card from the document. It writes the totals unless amounts are locked, and
// the party, number, date, term and agent when they differ. It remakes the due dates when what
// they are made from changed, and returns the card code, or 0 when the card row is gone.
int Quadrature::riposta(const Testata &t, int scheda, bool differita)
{
    db::Database &db = archivio();
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    m_risultato = CODICE_SCHEDA = scheda;
    // The card's row locked first (the payment store's lock): no payment changes its due dates
    // while they are judged and made again.
    bound::Rows s(db,
                  QStringLiteral("SELECT DAREAVERE, COD_TIPO, CLI_FOR, BLOCCO_IMPORTI, NUM_MOVIMENTO, "
                                 "DATA_MOVIMENTO, COD_PAGAMENTO, AGENTE, TOTALE_IVA, TOTALE_IMPONIBILE, "
                                 "IMPORTO_ARROTONDAMENTO, ANAGRAFICA FROM TB_SCHEDARIO WHERE CODICE = ?") +
                      bound::forUpdate(db),
                  {scheda});
    if (!s.next())
        return 0;
    const QString cliFor = s.text(2).trimmed();
    const bool blocco = s.value(3).toBool();
    preparaPA(t);

    QStringList campi;
    QVariantList valori;
    const auto imposta = [&](const char *campo, const QVariant &valore) {
        campi << QLatin1String(campo) + QStringLiteral(" = ?");
        valori << valore;
    };
    // Amounts compare with a 1e-9 tolerance, so 0.1 + 0.2 against 0.3 counts as unchanged.
    const auto diverso = [](double a, double b) { return std::fabs(a - b) > 1e-9; };
    bool cambiati = false; // something the due dates are made from
    // A card with its amounts locked keeps its totals.
    if (!blocco) {
        // Recomputed and written even when unchanged; for a deferred invoice this writes the
        // notes' transport again.
        const Totali tot = totali(t, differita);
        imposta("TOTALE_IVA", tot.iva);
        imposta("TOTALE_IMPONIBILE", tot.imponibile);
        imposta("IMPORTO_ARROTONDAMENTO", tot.arrotondamento);
        if (p.containers) {
            imposta("V_RESO", tot.reso);
            imposta("V_CAUZIONE", tot.cauzione);
        }
        // With containers on, the due dates are always remade.
        cambiati = diverso(s.number(8), tot.iva) || diverso(s.number(9), tot.imponibile) ||
                   diverso(s.number(10), tot.arrotondamento) || p.containers;
    }
    // A deferred invoice's card keeps its party.
    if (!differita) {
        imposta("ANAGRAFICA", t.anagrafica);
        cambiati = cambiati || s.integer(11) != t.anagrafica;
    }
    // The document's number, date, payment term and agent.
    if (s.text(4).trimmed() != t.numero.trimmed()) {
        // Number and description change the card but not its due dates.
        imposta("NUM_MOVIMENTO", t.numero);
        imposta("DESCRIZIONE", t.descrizioneTipo + QStringLiteral(" n° ") + t.numero);
    }
    if (s.date(5) != t.data) {
        imposta("DATA_MOVIMENTO", bound::day(t.data));
        cambiati = true;
    }
    if (s.integer(6) != t.pagamento) {
        imposta("COD_PAGAMENTO", t.pagamento);
        cambiati = true;
    }
    // The agent is written but does not remake the due dates.
    if (s.integer(7) != t.agente)
        imposta("AGENTE", t.agente);
    // A customer card of type 3 or 6 with no DAREAVERE gets 1.
    if (!differita && s.integer(0) == 0 && (s.integer(1) == 3 || s.integer(1) == 6) &&
        cliFor == QLatin1String("C"))
        campi << QStringLiteral("DAREAVERE = 1");
    // The update matches every card of the document by COD_DOCUMENTO, not only scheda.
    if (!campi.isEmpty())
        bound::exec(db,
                    QStringLiteral("UPDATE TB_SCHEDARIO SET ") + campi.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE COD_DOCUMENTO = ?"),
                    valori << t.codice);

    // The due dates follow the card, unless its amounts are locked; a deferred invoice's always.
    if (blocco)
        return m_risultato;
    // Due dates paid or presented stay as they are: the caller tells the user when this posting
    // changed what they are made from.
    ScadenzeBloccate bloccate = ScadenzeBloccate::Libere;
    // A deferred invoice's due dates are always remade. Presented ones warn the user at once, and
    // paid ones are reported through SCADENZE_FISSATE only when its figures changed.
    if (differita) {
        generaScadenzeNellaTransazione(cliFor, scheda, &bloccate);
        if (bloccate == ScadenzeBloccate::Presentate)
            NOTIFICA().warning(MSG_SCADENZE_PRESENTATE);
        SCADENZE_FISSATE =
            cambiati && bloccate == ScadenzeBloccate::Pagate ? bloccate : ScadenzeBloccate::Libere;
    } else if (cambiati && s.integer(1) != documenti::tipo::NOTA_CREDITO) {
        generaScadenzeNellaTransazione(cliFor, scheda, &bloccate);
        SCADENZE_FISSATE = bloccate;
    }
    return m_risultato;
}

// Only before the document's first posting (posto 0): returns the first card under its code whose
// party or kind differs from the document's, else 0.
int Quadrature::schedaAltrui(const Testata &t)
{
    if (t.posto > 0)
        return 0;
    const QString cliFor =
        t.parteTrovata && (t.parte.COD_TIPO == QLatin1String("C") || t.parte.COD_TIPO == QLatin1String("F"))
            ? t.parte.COD_TIPO
            : QString();
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT CODICE, ANAGRAFICA, CLI_FOR FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ? "
                       "ORDER BY CODICE"),
        {t.codice});
    // A card of party 12 found under a document now of party 15 is returned.
    while (r.next())
        if (r.integer(1) != t.anagrafica || r.text(2).trimmed().toUpper() != cliFor)
            return r.integer(0);
    return 0;
}

// Gives the document its place in its party's chain. An existing place is kept unless a card of
// another party holds the document's code.
void Quadrature::prendiPosto(Testata &t, bool differita)
{
    // Unsaved documents and documents without a party get no place.
    if (t.codice <= 0 || t.anagrafica <= 0)
        return;
    db::Database &db = archivio();
    if (t.posto > 0) {
        // Kept, unless the document changed party since its card was posted (a deferred invoice's
        // card keeps its party).
        if (differita ||
            bound::scalar(db,
                          QStringLiteral("SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO "
                                         "= ? AND COALESCE(ANAGRAFICA, 0) <> ?"),
                          {t.codice, t.anagrafica})
                .isNull())
            return;
    }
    // Under the posting's lock: one above the highest place the party's documents hold.
    t.posto =
        bound::scalar(db,
                      QStringLiteral("SELECT MAX(POSTO_CONTABILE) FROM TB_DOCUMENTI WHERE COD_ANAG = ? AND "
                                     "CODICE <> ?"),
                      {t.anagrafica, t.codice})
            .toInt() +
        1;
    // With the party's other documents holding places up to 4, this one takes 5. The place is
    // written on the document row that leggiTestata locked.
    bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET POSTO_CONTABILE = ? WHERE CODICE = ?"),
                {t.posto, t.codice});
}

// Posts document CODICE_DOCUMENTO of type tipo inside the caller's transaction, returning the card
// code or 0 when nothing was posted. The result fields are reset first, since one object may post
// repeatedly.
int Quadrature::quadra(int tipo)
{
    m_risultato = 0;
    CODICE_SCHEDA = 0;
    CANCELLATO = false;
    SCADENZE_FISSATE = ScadenzeBloccate::Libere;
    db::Database &db = archivio();
    const int d = CODICE_DOCUMENTO;
    // Under the posting's lock: the posting takes the mark of its document awaiting it.
    IN_ATTESA = documenti::togliSegnoDaContabilizzare(db, d);
    if (SOLO_IN_ATTESA && !IN_ATTESA)
        return 0; // another workstation completed it
    const bool differita = tipoDifferito(tipo);
    Testata t;
    // The payment term is read only for non-deferred documents.
    if (!leggiTestata(d, t, !differita))
        return 0;
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    // A carried rounding follows the party's chain: the party's other documents still awaiting
    // their posting take their places first, in code order.
    if (!m_soloQuesto && t.anagrafica > 0 &&
        documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO)) {
        // Each earlier document is posted by its own object in the same transaction. m_soloQuesto
        // stops it from walking the chain again, and its completions join COMPLETATI.
        for (const documenti::DocumentoDaContabilizzare &prima :
             documenti::documentiDaContabilizzare(db, t.anagrafica, d)) {
            Quadrature q;
            q.DOCUMENTO_ESISTENTE = true;
            q.SOLO_IN_ATTESA = true;
            q.CODICE_DOCUMENTO = prima.codice;
            q.m_soloQuesto = true;
            q.quadra(prima.tipo);
            COMPLETATI << q.COMPLETATI;
        }
    }
    // At its first posting the document takes only a card of its own party and kind: another's
    // card under its code stays as it is, and nothing is written.
    if (const int altrui = schedaAltrui(t)) {
        // The pending mark taken above is put back, so the document waits for a later completion
        // run.
        if (IN_ATTESA)
            documenti::segnaDaContabilizzare(db, d);
        NOTIFICA().warning(
            QStringLiteral("Il documento n. %1 non viene contabilizzato: la scheda n. %2 che "
                           "porta il suo codice è di un'altra anagrafica. Controllare la scheda.")
                .arg(t.numero.trimmed())
                .arg(altrui));
        return 0;
    }
    prendiPosto(t, differita);
    // Only a completion run records the document as completed and adds it to COMPLETATI for the
    // later notice.
    if (IN_ATTESA && SOLO_IN_ATTESA) {
        documenti::segnaCompletato(db, d);
        COMPLETATI << documenti::DocumentoDaContabilizzare{
            d, tipo, t.anagrafica, t.descrizioneTipo.trimmed(), t.numero.trimmed(), t.data};
    }

    const auto schedaDelDocumento = [&]() -> QVariant {
        return bound::scalar(
            db, QStringLiteral("SELECT MAX(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {d});
    };

    // A new document, or one with no card yet, gets a card; otherwise its highest-coded card is
    // updated.
    if (differita) {
        if (!DOCUMENTO_ESISTENTE)
            return creaSchedaDifferita(t);
        const QVariant scheda = schedaDelDocumento();
        if (scheda.isNull())
            return creaSchedaDifferita(t);
        return riposta(t, scheda.toInt(), true);
    }

    // An invoice whose type is flagged as posted is posted even when outside tipiPostati.
    const bool posta =
        (tipo == documenti::tipo::FATTURA && t.contabilizzato == 1) || p.tipiPostati.contains(tipo);
    if (!posta)
        return 0;
    // A code of 0 or below creates nothing.
    if (!DOCUMENTO_ESISTENTE)
        return d > 0 ? creaSchedaDocumento(t) : 0;

    const QVariant scheda = schedaDelDocumento();
    if (scheda.isNull())
        return d > 0 ? creaSchedaDocumento(t) : 0;
    return riposta(t, scheda.toInt(), false);
}

// Runs quadra in a transaction with the protocol series and repeats the whole run on deadlock.
// ANAGRAFICA_DOCUMENTO and COMPLETATI are restored on each attempt, so a retried run starts from
// the caller's state.
int Quadrature::QUADRA_DOCUMENTO(int tipo)
{
    MessaggiDifferiti messaggi;
    db::Database &db = archivio();
    const SCH_ANAGRAFICA anagrafica = ANAGRAFICA_DOCUMENTO;
    const int risultato = db::retryOnDeadlock(db, [&] {
        ANAGRAFICA_DOCUMENTO = anagrafica;
        COMPLETATI.clear();
        db::Transaction transazione(db, serieProtocolli());
        const int scheda = quadra(tipo);
        transazione.commit();
        return scheda;
    });
    // Earlier documents of the party whose posting had been interrupted, completed first.
    if (!SOLO_IN_ATTESA && !COMPLETATI.isEmpty()) {
        messaggi.mostra();
        avvisaCompletati();
    }
    return risultato;
}

// Posts a document held in memory, which leggiTestata uses instead of reading the row. The pointer
// to the caller's object is cleared on return and on exception alike.
int Quadrature::QUADRA_DOCUMENTO(const documenti::Documento &documento)
{
    CODICE_DOCUMENTO = documento.codice();
    m_documento = &documento;
    try {
        const int scheda = QUADRA_DOCUMENTO(documento.testata.COD_TIPO);
        m_documento = nullptr;
        return scheda;
    } catch (...) {
        m_documento = nullptr;
        throw;
    }
}

namespace
{
// One callback shared by all completion runs; empty until impostaDopoCompletamento sets it.
std::function<void(int)> &dopoCompletamento()
{
    static std::function<void(int)> f;
    return f;
}
} // namespace

// Replaces any earlier callback; an empty function turns it off.
void impostaDopoCompletamento(std::function<void(int)> f)
{
    dopoCompletamento() = std::move(f);
}

// Completes every pending posting, or only that of documento when it is positive, each in its own
// Quadrature and transaction. A database error on one document is collected and the rest go on.
// Returns the documents avvisaCompletati announced.
QList<documenti::DocumentoDaContabilizzare> COMPLETA_CONTABILIZZAZIONI(int documento)
{
    db::Database &db = archivio();
    // Pending marks whose document is gone are dropped first.
    documenti::togliSegniSenzaDocumento(db);
    const QList<documenti::DocumentoDaContabilizzare> inAttesa = documenti::documentiDaContabilizzare(db);
    QList<documenti::DocumentoDaContabilizzare> completati;
    QStringList errori;
    const auto fatto = [&](int codice) {
        return std::any_of(completati.cbegin(), completati.cend(),
                           [&](const documenti::DocumentoDaContabilizzare &c) { return c.codice == codice; });
    };
    for (const documenti::DocumentoDaContabilizzare &d : inAttesa) {
        // A document already completed through an earlier one's party chain is skipped.
        if ((documento > 0 && d.codice != documento) || fatto(d.codice))
            continue;
        Quadrature q;
        q.DOCUMENTO_ESISTENTE = true;
        q.SOLO_IN_ATTESA = true;
        q.CODICE_DOCUMENTO = d.codice;
        try {
            q.QUADRA_DOCUMENTO(d.tipo);
            completati << q.COMPLETATI;
        } catch (const db::DbError &e) {
            errori << QStringLiteral("%1 n° %2: %3").arg(d.descrizioneTipo, d.numero, e.message());
        }
        // The callback gets the count completed so far. A document completed together with two
        // earlier ones of its party adds 3.
        if (dopoCompletamento() && !q.COMPLETATI.isEmpty())
            dopoCompletamento()(int(completati.size()));
    }
    // What this start completed, what a start ended before its message left untold, and what
    // another workstation completed meanwhile and has not yet told: each told by one of them.
    const QList<documenti::DocumentoDaContabilizzare> avvisati = avvisaCompletati();
    if (!errori.isEmpty())
        NOTIFICA().warning(
            QStringLiteral("La contabilizzazione interrotta di questi documenti non è riuscita "
                           "(sarà ritentata alla prossima apertura):\n") +
            errori.join(QLatin1Char('\n')));
    return avvisati;
}

} // namespace contabilita

#include "output/einvoice_reader.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_documents.h"
#include "core/records/records.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/figures.h"
#include "documents/model.h"
#include "documents/vat_codes.h"
#include "output/account_parameters.h"
#include "output/einvoice_format.h"
#include "output/einvoice_natures.h"
#include "output/einvoice_variants.h"
#include "output/einvoice_writer.h"

#include <optional>

namespace fatturapa
{

namespace
{

bool tipoDifferito(int tipo)
{
    return tipo == documenti::tipo::FATTURA_DIFFERITA || tipo == documenti::tipo::FATTURA_DIFFERITA_15 ||
           tipo == documenti::tipo::FATTURA_DIFFERITA_16;
}

QString titoloDocumento(const QString &numero, const QDateTime &d)
{
    return QStringLiteral("n° ") + numero + QStringLiteral(" del ") +
           d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString colonna(db::Database &db, const QString &tabella, const QString &nome)
{
    return db.hasColumn(tabella, nome) ? nome : QStringLiteral("NULL");
}

SoggettoPA soggetto(const SCH_ANAGRAFICA &a)
{
    return {a.RAGSOC.trimmed(), a.NOME.trimmed(), a.COGNOME.trimmed(),
            a.PIVA.trimmed(),   a.CF.trimmed(),   a.TEL.trimmed()};
}

class Lettore
{
  public:
    Lettore(db::Database &db, DatiFatturaPA &d) : m_db(db), m_d(d), m_codici(db), m_nature(db) {}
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
    SCH_DOCUMENTO m_doc;
    SCH_SCHEDARIO m_scheda;
};

// The rate and nature of a VAT code, once.
void Lettore::codice(int c)
{
    if (m_d.codici.contains(c))
        return;
    const RECORD_IVA &iva = m_codici.codice(c);
    CodiceIvaPA p;
    p.codice = c;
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
    bound::Rows r(
        m_db,
        QStringLiteral("SELECT RAGSOC, %1, COGNOME, NOME, TEL, FAX, E_MAIL, PIVA, CF, %2, FISC_VIA, "
                       "FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, %3, %4 FROM TB_DITTA WHERE CODICE = ?")
            .arg(colonna(m_db, t, QStringLiteral("RAGSOC2")),
                 colonna(m_db, t, QStringLiteral("SDI_REGIMEFISCALE")),
                 colonna(m_db, t, QStringLiteral("CODICE_INTERMEDIARIO_SDI")),
                 colonna(m_db, t, QStringLiteral("CODICE_INTERMEDIARIO_TERZO_SDI"))),
        {codice});
    if (!r.next())
        return;
    SCH_ANAGRAFICA a;
    a.RAGSOC = r.text(0);
    a.RAGSOC2 = r.text(1);
    a.COGNOME = r.text(2);
    a.NOME = r.text(3);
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
    if (variante(Variante::SenzaIntermediari))
        return;
    const int intermediario = r.integer(15);
    const int terzo = r.integer(16);
    if (intermediario > 0) {
        SCH_ANAGRAFICA i;
        CARICA_ANAGRAFICA_DA_DATABASE(intermediario, false, i);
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

void Lettore::righe()
{
    const QString colonne = QStringLiteral(
        "SELECT M.COD_DOCUMENTO, M.ORDINE_1, M.ORDINE_2, M.COD_ARTICOLO, M.COD_DOCUMENTO_PROV, M.COD_MONETA, "
        "M.CODICE_IVA, M.DESCRIZIONE, M.PEZZO, M.COD_INTERNO, M.LOTTO, M.QTA, M.QTA_RIMASTA, M.QTA_VENDITA, "
        "M.PREZZO, M.SC1, M.SC2, M.SC3, M.IVA, M.TOT_ACCISA, M.SC1_LORDO, M.IVAINCLUSA, M.OMAGGIO, "
        "M.DATA_CONSEGNA, A.CODBAR_UNITARIO, A.COD_INTERNO, C.DESCRIZIONE, C.TIT_LINEA_2, A.PREZZO, "
        "P.COD_ANAG ");
    const QString articolo = QStringLiteral("LEFT JOIN TB_ARTICOLO A ON A.CODICE = M.COD_ARTICOLO) "
                                            "LEFT JOIN TB_CATEGORIA C ON C.CODICE = A.CATEGORIA) "
                                            "LEFT JOIN TB_DOCUMENTI P ON P.CODICE = M.COD_DOCUMENTO_PROV ");
    std::optional<bound::Rows> r;
    if (m_d.differita)
        r.emplace(m_db,
                  colonne +
                      QStringLiteral("FROM (((TB_DIFFERITI D INNER JOIN TB_MOVIMENTO M ON M.COD_DOCUMENTO = "
                                     "D.COD_DOCDDT) ") +
                      articolo +
                      QStringLiteral("WHERE D.COD_DOCFATTURA = ? ORDER BY M.COD_DOCUMENTO, M.ORDINE_2"),
                  QVariantList{m_d.documento});
    else
        r.emplace(m_db,
                  colonne + QStringLiteral("FROM ((TB_MOVIMENTO M ") + articolo +
                      QStringLiteral("WHERE M.COD_DOCUMENTO = ? ORDER BY M.COD_DOCUMENTO, M.ORDINE_2"),
                  QVariantList{m_d.documento});
    std::vector<RigaPA> &righe = m_d.righe;
    righe.reserve(r->size());
    std::vector<int> parti; // the party of each line's source document (-1: none found)
    while (r->next()) {
        RigaPA g;
        g.documento = r->integer(0);
        g.ordine1 = r->integer(1);
        g.ordine2 = r->integer(2);
        g.articolo = r->integer(3);
        g.docProv = r->integer(4);
        g.moneta = r->integer(5);
        g.codiceIva = r->integer(6);
        g.descrizione = r->text(7);
        g.pezzo = r->text(8).trimmed();
        g.codInterno = r->text(9).trimmed();
        g.lotto = r->text(10).trimmed();
        g.qta = r->number(11);
        g.qtaRimasta = r->number(12);
        g.qtaVendita = r->number(13);
        g.prezzo = r->number(14);
        g.sc1 = r->number(15);
        g.sc2 = r->number(16);
        g.sc3 = r->number(17);
        g.iva = r->number(18);
        g.accisa = r->number(19);
        g.sc1Lordo = r->value(20).toBool();
        g.ivaInclusa = r->value(21).toBool();
        g.omaggio = r->value(22).toBool();
        g.consegna = r->value(23).toDateTime();
        g.libera = g.articolo == documenti::ARTICOLO_LIBERO;
        if (g.articolo != 0 && !g.libera) {
            g.ean = r->text(24).trimmed();
            g.codInternoArticolo = r->text(25).trimmed();
            g.categoria = r->text(26).trimmed();
            g.titLinea2 = r->text(27).trimmed();
            g.listino = r->number(28);
        }
        parti.push_back(g.docProv >= 1 ? (r->value(29).isNull() ? -1 : r->integer(29)) : m_d.cliente.codice);
        righe.push_back(g);
        codice(g.codiceIva);
    }
    // Free lines that follow an article line are its notes (kept in memory, nothing written back).
    int ultimo = 0;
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
    QHash<int, QString> titoliDdt;
    for (size_t i = 0; i < righe.size(); ++i) {
        RigaPA &g = righe[i];
        if (g.prezzo == 0 && !g.omaggio)
            continue;
        const int conto = parti[i];
        if (conto >= 0) {
            if (!destinazioni.contains(conto)) {
                QList<QStringList> blocchi;
                bound::Rows d(
                    m_db,
                    QStringLiteral(
                        "SELECT D.CODICE_PUNTO_VENDITA_TIPO, D.CODICE_PUNTO_VENDITA, A.FISC_VIA, "
                        "A.FISC_NCIV, A.FISC_LOCALITA FROM TB_DESTINAZIONI D LEFT JOIN "
                        "TB_ANAGRAFICA A ON A.CODICE = D.COD_SECONDARIA WHERE D.COD_SECONDARIA = ?"),
                    {conto});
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
                        blocchi << QStringList{tipo, QString(), FORMATTA_NUMERO_PA(2, punto.toInt())};
                    }
                }
                destinazioni.insert(conto, blocchi);
            }
            g.destinazioni = destinazioni.value(conto);
        }
        if (variante(Variante::PesoImpianto)) {
            bound::Rows p(
                m_db,
                QStringLiteral("SELECT T.MOVIM_NUM, T.MOVIM_DATA, A.RAGSOC FROM (TB_DIFFERITI D INNER JOIN "
                               "TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT) LEFT JOIN TB_ANAGRAFICA A ON "
                               "A.CODICE = T.COD_ANAG WHERE D.COD_DOCFATTURA = ? AND D.ORDINE = ? "
                               "ORDER BY D.ORDINE"),
                {m_d.documento, g.ordine2});
            if (p.next()) {
                g.ddtImpianto = titoloDocumento(p.text(0).trimmed(), p.value(1).toDateTime());
                g.impianto = p.text(2).trimmed();
            }
        }
        if (m_d.differita) {
            if (!titoliDdt.contains(g.documento)) {
                bound::Rows t(
                    m_db, QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE CODICE = ?"),
                    {g.documento});
                titoliDdt.insert(g.documento,
                                 t.next() ? titoloDocumento(t.text(0).trimmed(), t.value(1).toDateTime())
                                          : QString());
            }
            g.titoloDdt = titoliDdt.value(g.documento);
        }
    }
}

// Reference documents by kind; the CUP and CIG the card holds reach the file even without one.
void Lettore::riferimenti()
{
    const QString cup = m_d.cup;
    const QString cig = m_d.cig;
    bool conCodici = false;
    for (const QString &nome : {QStringLiteral("DatiOrdineAcquisto"), QStringLiteral("DatiContratto"),
                                QStringLiteral("DatiConvenzione"), QStringLiteral("DatiRicezione")}) {
        bound::Rows r(m_db,
                      QStringLiteral(
                          "SELECT T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DOCUMENTI T INNER JOIN TB_TIPIDOC P ON "
                          "P.CODICE = T.COD_TIPO WHERE P.DETRAZIONE_CAUSALE = ? AND T.COD_DOCUMENTO_PROV = ? "
                          "ORDER BY T.CODICE"),
                      {nome, m_d.documento});
        while (r.next()) {
            RiferimentoPA p;
            p.elemento = nome;
            p.linea = 1;
            p.idDocumento = r.text(0).trimmed();
            p.data = r.value(1).toDateTime();
            p.cup = cup;
            p.cig = cig;
            m_d.riferimenti << p;
            conCodici = true;
        }
    }
    if (!conCodici && (!cup.trimmed().isEmpty() || !cig.trimmed().isEmpty())) {
        RiferimentoPA p;
        p.elemento = QStringLiteral("DatiOrdineAcquisto");
        p.idDocumento = QStringLiteral("ND");
        p.cup = cup;
        p.cig = cig;
        m_d.riferimenti.prepend(p);
    }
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
    if (m_d.differita) {
        for (const RigaPA &g : m_d.righe) {
            if (g.docProv <= 0 || m_d.ordiniOrigine.contains(g.docProv))
                continue;
            bound::Rows r(m_db,
                          QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE CODICE = ?"),
                          {g.docProv});
            if (!r.next())
                continue;
            RiferimentoPA p;
            p.elemento = QStringLiteral("DatiOrdineAcquisto");
            p.idDocumento = r.text(0).trimmed();
            p.data = r.value(1).toDateTime();
            p.numItem = true;
            m_d.ordiniOrigine.insert(g.docProv, p);
        }
        bound::Rows ddt(
            m_db,
            QStringLiteral("SELECT T.CODICE, T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DIFFERITI D INNER JOIN "
                           "TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT WHERE D.COD_DOCFATTURA = ? "
                           "ORDER BY D.COD_DOCDDT"),
            {m_d.documento});
        while (ddt.next())
            m_d.ddt << DdtPA{ddt.integer(0), ddt.text(1), ddt.value(2).toDateTime()};
    }
}

// The one place the file takes the document's VAT summary from: the rows of the document's
// figures, written unchanged.
void Lettore::riepilogoDelDocumento()
{
    const documenti::FigureDocumento f =
        documenti::CALCOLA_FIGURE_DOCUMENTO(m_doc.CODICE, m_doc.TIPO_DOC.CODICE, m_doc.SCONTO_INCONDIZIONATO);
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
    while (r.next()) {
        PagamentoPA p;
        p.scadenza = r.value(2).toDateTime();
        p.importo = r.number(3);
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
    CARICA_DOCUMENTO_DA_DATABASE(documento, true, m_doc);
    if (m_doc.CODICE == 0 || documento == 0)
        return;
    m_d.documento = documento;
    m_d.tipo = m_doc.TIPO_DOC.CODICE;
    m_d.differita = tipoDifferito(m_d.tipo);
    m_d.tipoDocumento = m_doc.TIPO_DOC.CODICE_PA.trimmed();
    // A deferred invoice is declared as one, whatever an older archive stored.
    if (m_d.differita && (m_d.tipoDocumento.isEmpty() || m_d.tipoDocumento == QLatin1String("TD01")))
        m_d.tipoDocumento = QStringLiteral("TD24");
    m_d.descrizioneTipo = m_doc.TIPO_DOC.DESCRIZONE.trimmed();
    m_d.formato = m_doc.PA.FORMATO_TRASMISSIONE.trimmed();
    m_d.esigibilita = m_doc.PA.ESIGIBILITAIVA.trimmed();
    m_d.cup = m_doc.PA.CUP;
    m_d.cig = m_doc.PA.CIG;
    m_d.numeroDocumento = m_doc.MOVIM_NUM.trimmed();
    m_d.numero = m_d.numeroDocumento;
    if (variante(Variante::NumeroStampato))
        documenti::FORMATTA_NUMERO_DOCUMENTO(m_d.numeroDocumento, QString(), m_d.numero,
                                             m_doc.MOVIM_DATA.date());
    else if (variante(Variante::PesoImpianto))
        m_d.numero += QStringLiteral("/2019/1");
    m_d.data = m_doc.MOVIM_DATA;
    m_d.scontoIncondizionato = m_doc.SCONTO_INCONDIZIONATO;
    m_d.bollo = m_doc.SP_BOLLI;
    if (m_d.tipo == documenti::tipo::FATTURA) {
        m_d.mezzoTrasporto = m_doc.MEZZO_TRASPORTO;
        m_d.causaleTrasporto = m_doc.CAUS_TRASP;
        m_d.aspetto = m_doc.ASPETTO;
        m_d.colli = m_doc.N_COLLI;
    }
    codice(0);
    codice(4);
    codice(10);
    if (m_doc.CODICE_IVA != 0) {
        m_d.codiceIvaDocumento = m_doc.CODICE_IVA;
        codice(m_doc.CODICE_IVA);
    }

    if (m_d.tipo == documenti::tipo::FATTURA_DIFFERITA) {
        bound::Rows r(
            m_db,
            QStringLiteral("SELECT T.MOVIM_NUM, M.DESCRIZIONE FROM ((TB_DIFFERITI D INNER JOIN TB_MOVIMENTO "
                           "M ON M.COD_DOCUMENTO = D.COD_DOCDDT) INNER JOIN TB_IVA I ON I.CODICE = "
                           "M.CODICE_IVA) INNER JOIN TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT "
                           "WHERE D.COD_DOCFATTURA = ? AND ABS(M.IVA - I.VALORE) > 0.000001 "
                           "ORDER BY D.COD_DOCDDT, M.ORDINE_2"),
            {documento});
        if (r.next())
            m_d.avvisi << MSG_IVA_ERRATA
                       << QStringLiteral(" - DDT  N. ") + r.text(0) + QStringLiteral(" Articolo : ") +
                              r.text(1);
    }

    // Totals, general expenses and contribution.
    double totaleIva = 0, totaleImponibile = 0, totaleDocumento = 0, trasporto = 0;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(documento, totaleIva, totaleImponibile, totaleDocumento, trasporto,
                                        unita);
    const documenti::SpeseGenerali generali = documenti::CALCOLA_SPESE_GENERALI(documento, m_d.tipo);
    SpesePA &s = m_d.spese;
    s.generali = generali.generali;
    s.contributo = generali.contributo;
    s.percentualeGenerali = m_doc.FLAG_01_VALORE;
    s.percentualeContributo = m_doc.FLAG_02_VALORE;
    m_d.imponibile = totaleImponibile + generali.generali;
    s.baseContributo = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, m_d.imponibile);
    m_d.provvigioni = documenti::fatturaProvvigioni(
        bound::scalar(m_db,
                      QStringLiteral("SELECT COD_VETTORE FROM TB_DOCUMENTI WHERE "
                                     "CODICE = ?"),
                      {documento})
            .toInt(),
        m_doc.N_COLLI);
    if (m_doc.SP_TRASPORTO != 0 && (m_doc.SP_TRASPORTO_IVA || m_doc.SP_TRASPORTO > 0)) {
        // VAT-included transport is split at the rate it stands under (the document's code first).
        const documenti::SpeseVarie t = documenti::CALCOLA_SPESE_TRASPORTO(
            m_doc.SP_TRASPORTO, m_doc.SP_TRASPORTO_IVA,
            m_doc.CODICE_IVA != 0 ? m_doc.CODICE_IVA : m_doc.COD_IVA_SP_TRASPORTO);
        s.trasporto = t.imponibile;
        s.codiceTrasporto = m_doc.COD_IVA_SP_TRASPORTO;
        codice(s.codiceTrasporto);
    }
    s.incasso = m_doc.SP_INCASSO;
    s.codiceIncasso = m_doc.COD_IVA_SP_INCASSO;
    codice(s.codiceIncasso);
    const documenti::SpeseVarie varie = documenti::CALCOLA_SPESE_VARIE(m_doc.SP_VARIE, m_doc.SP_VARIE_DESCR);
    s.varie = varie.imponibile;
    s.codiceVarie = varie.codiceIva;
    s.descrizioneVarie = m_doc.SP_VARIE_DESCR;
    codice(s.codiceVarie);

    INIZIALIZZA_SCH_SCHEDARIO(m_scheda);
    const QVariant scheda = bound::scalar(
        m_db, QStringLiteral("SELECT Min(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {documento});
    if (!scheda.isNull() && scheda.toInt() != 0)
        CARICA_SCHEDARIO_DA_DATABASE(scheda.toInt(), false, m_scheda);
    m_d.conScheda = m_scheda.CODICE != 0;
    m_d.scheda = m_scheda.CODICE;
    m_d.ritenuta = m_scheda.CODICE != 0 && m_scheda.RA_IMPORTO > 0;
    m_d.ritenutaImporto = m_scheda.RA_IMPORTO;
    m_d.ritenutaPercentuale = m_scheda.RA_PERC;

    ditta(m_doc.COD_DITTA);

    SCH_ANAGRAFICA cliente;
    CARICA_ANAGRAFICA_DA_DATABASE(m_doc.COD_ANAG, false, cliente);
    ClientePA &c = m_d.cliente;
    c.codice = m_doc.COD_ANAG;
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
    const QString note =
        bound::scalar(m_db, QStringLiteral("SELECT NOTE FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                      {m_doc.COD_ANAG})
            .toString();
    LEGGI_VALORE_TAG(QStringLiteral("CUU"), note, c.cuu);
    c.cuu = c.cuu.trimmed().toUpper();

    int tipoParametro = 0;
    LEGGI_PARAMETRO_ANAGRAFICA(QStringLiteral("CAUSALE_DOC"), m_doc.COD_ANAG, tipoParametro, m_d.causale);

    // Rounding carried into the invoice (the card's adjustment, with its sign), deposits.
    if (m_doc.IMPORTO_ARROTONDAMENTO != 0 &&
        ((variante(Variante::Arrotondamento1009) && IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S")) ||
         documenti::arrotondamentoRiportato(cliente.FLAG_ARROTONDAMENTO))) {
        m_d.arrotondamento =
            ARROTONDA_DECIMALI(2, documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(
                                      documento, cliente.FLAG_ARROTONDAMENTO, m_doc.IMPORTO_ARROTONDAMENTO));
        if (m_d.arrotondamento != 0)
            m_d.arrotondamentoPrecedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(documento);
    }
    m_d.arrotondamentoCorrente = m_doc.IMPORTO_ARROTONDAMENTO;
    if (variante(Variante::Installazione1118))
        m_d.vuoti = documenti::CALCOLA_VUOTI_DOCUMENTO(documento, m_d.consegnati, m_d.resi, 0, m_d.tipo);

    righe();
    riferimenti();
    riepilogoDelDocumento();
    m_d.modalitaPagamento = m_doc.PAGAMENTI.SDI_MODALITAPAGAMENTO.trimmed();
    pagamenti();
}

} // namespace

DatiFatturaPA LEGGI_DATI_FATTURA_PA(db::Database &db, int documento)
{
    DatiFatturaPA d;
    Lettore l(db, d);
    l.leggi(documento);
    return d;
}

} // namespace fatturapa

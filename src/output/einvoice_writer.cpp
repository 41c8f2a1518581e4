#include "output/einvoice_writer.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/file_modes.h"
#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_documents.h"
#include "core/records/records.h"
#include "core/services/amounts.h"
#include "core/services/xml.h"
#include "documents/computations.h"
#include "documents/model.h"
#include "documents/vat_codes.h"
#include "output/account_parameters.h"
#include "output/einvoice_format.h"
#include "output/einvoice_natures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <optional>

namespace fatturapa
{

namespace
{

// --- Installation variants ------------------------------------------------------------------

enum class Variante {
    QuantitaCinqueDecimali,  // Quantita with 5 decimals when a unit is given
    PrezzoCinqueDecimali,    // PrezzoUnitario with 5 decimals
    TotaleCinqueDecimali,    // PrezzoTotale with 5 decimals
    PrezzoSeiDecimali,       // PrezzoUnitario with 6 decimals
    QuantitaMenoRimasta,     // quantity = QTA - QTA_RIMASTA
    QuantitaVendita,         // quantity = QTA_VENDITA
    SenzaScadenzaLotto,      // no "SCADENZA" block
    SenzaDdtRighe,           // no "DDT" block on deferred-invoice lines
    PesoImpianto,            // "PESO", "DDT"/"IMPIANTO" blocks; Numero + "/2019/1"
    NumeroStampato,          // Numero as printed
    SenzaIntermediari,       // intermediary codes never read
    EsigibilitaLibera,       // a private customer's chargeability is not forced to "I"
    ArrotondamentoRiepilogo, // Arrotondamento in every VAT summary
    Arrotondamento1009,      // rounding line with the setting; rounding on VAT code 15
    Installazione1118,       // gifts, deposits, rounding "N1" on code 15, card total
};

const installazione::Varianti<Variante> kVarianti{
    {Variante::QuantitaCinqueDecimali, {1004, 1005, 1009, 1016, 1046, 1048, 1058, 1102, 1120}},
    {Variante::PrezzoCinqueDecimali,
     {1004, 1005, 1006, 1009, 1016, 1020, 1046, 1048, 1058, 1102, 1120, 1132, 1135}},
    {Variante::TotaleCinqueDecimali,
     {1004, 1005, 1006, 1009, 1016, 1020, 1048, 1058, 1102, 1120, 1132, 1135}},
    {Variante::PrezzoSeiDecimali, {1133}},
    {Variante::QuantitaMenoRimasta, {1005, 1102}},
    {Variante::QuantitaVendita, {1048}},
    {Variante::SenzaScadenzaLotto, {1005, 1048}},
    {Variante::SenzaDdtRighe, {1005, 1009, 1102, 1118, 1125, 1134}},
    {Variante::PesoImpianto, {1133}},
    {Variante::NumeroStampato, {1012, 1020, 1134, 1999}},
    {Variante::SenzaIntermediari, {1002, 1046, 1101, 1118}},
    {Variante::EsigibilitaLibera, {1046, 1101}},
    {Variante::ArrotondamentoRiepilogo, {1004, 1005, 1009, 1058, 1102}},
    {Variante::Arrotondamento1009, {1009}},
    {Variante::Installazione1118, {1118}},
};

bool variante(Variante v)
{
    return kVarianti.attiva(v);
}

bool tipoDifferito(int tipo)
{
    return tipo == documenti::tipo::FATTURA_DIFFERITA || tipo == documenti::tipo::FATTURA_DIFFERITA_15 ||
           tipo == documenti::tipo::FATTURA_DIFFERITA_16;
}

QString data(const QDateTime &d)
{
    return d.isValid() && d.date().year() > 1900 ? d.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                 : QString();
}

QString titoloDocumento(const QString &numero, const QDateTime &d)
{
    return QStringLiteral("n° ") + numero + QStringLiteral(" del ") +
           d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// --- The company, the intermediaries -----------------------------------------------------------

struct Ditta {
    QString nominativo, tel, fax, email, piva, cf, regime, via, nciv, cap, localita, prov;
    int intermediario = 0, terzo = 0;
};

QString colonna(db::Database &db, const QString &tabella, const QString &nome)
{
    return db.hasColumn(tabella, nome) ? nome : QStringLiteral("NULL");
}

Ditta leggiDitta(db::Database &db, int codice)
{
    Ditta d;
    const QString t = QStringLiteral("TB_DITTA");
    bound::Rows r(
        db,
        QStringLiteral("SELECT RAGSOC, %1, COGNOME, NOME, TEL, FAX, E_MAIL, PIVA, CF, %2, FISC_VIA, "
                       "FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, %3, %4 FROM TB_DITTA WHERE CODICE = ?")
            .arg(colonna(db, t, QStringLiteral("RAGSOC2")),
                 colonna(db, t, QStringLiteral("SDI_REGIMEFISCALE")),
                 colonna(db, t, QStringLiteral("CODICE_INTERMEDIARIO_SDI")),
                 colonna(db, t, QStringLiteral("CODICE_INTERMEDIARIO_TERZO_SDI"))),
        {codice});
    if (!r.next())
        return d;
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
    if (!variante(Variante::SenzaIntermediari)) {
        d.intermediario = r.integer(15);
        d.terzo = r.integer(16);
    }
    return d;
}

// --- The lines ---------------------------------------------------------------------------------

struct Riga {
    int documento = 0, ordine1 = 0, ordine2 = 0, articolo = 0, docProv = 0, moneta = 0, codiceIva = 0;
    QString descrizione, pezzo, codInterno, lotto;
    double qta = 0, qtaRimasta = 0, qtaVendita = 0, prezzo = 0, sc1 = 0, sc2 = 0, sc3 = 0, iva = 0,
           accisa = 0;
    bool sc1Lordo = false, ivaInclusa = false, omaggio = false;
    QDateTime consegna;
    // the article
    QString ean, codInternoArticolo, categoria, titLinea2;
    double listino = 0;
    // what the writer gives it
    int numero = 0; // NumeroLinea; 0: not written
};

std::vector<Riga> leggiRighe(db::Database &db, int documento, bool differita)
{
    const QString colonne = QStringLiteral(
        "SELECT M.COD_DOCUMENTO, M.ORDINE_1, M.ORDINE_2, M.COD_ARTICOLO, M.COD_DOCUMENTO_PROV, M.COD_MONETA, "
        "M.CODICE_IVA, M.DESCRIZIONE, M.PEZZO, M.COD_INTERNO, M.LOTTO, M.QTA, M.QTA_RIMASTA, M.QTA_VENDITA, "
        "M.PREZZO, M.SC1, M.SC2, M.SC3, M.IVA, M.TOT_ACCISA, M.SC1_LORDO, M.IVAINCLUSA, M.OMAGGIO, "
        "M.DATA_CONSEGNA, A.CODBAR_UNITARIO, A.COD_INTERNO, C.DESCRIZIONE, C.TIT_LINEA_2, A.PREZZO ");
    const QString articolo = QStringLiteral("LEFT JOIN TB_ARTICOLO A ON A.CODICE = M.COD_ARTICOLO "
                                            "LEFT JOIN TB_CATEGORIA C ON C.CODICE = A.CATEGORIA ");
    std::optional<bound::Rows> r;
    if (differita)
        r.emplace(db,
                  colonne +
                      QStringLiteral("FROM (TB_DIFFERITI D INNER JOIN TB_MOVIMENTO M ON M.COD_DOCUMENTO = "
                                     "D.COD_DOCDDT) ") +
                      articolo +
                      QStringLiteral("WHERE D.COD_DOCFATTURA = ? ORDER BY M.COD_DOCUMENTO, M.ORDINE_2"),
                  QVariantList{documento});
    else
        r.emplace(db,
                  colonne + QStringLiteral("FROM TB_MOVIMENTO M ") + articolo +
                      QStringLiteral("WHERE M.COD_DOCUMENTO = ? ORDER BY M.COD_DOCUMENTO, M.ORDINE_2"),
                  QVariantList{documento});
    std::vector<Riga> righe;
    righe.reserve(r->size());
    while (r->next()) {
        Riga g;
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
        if (g.articolo != 0 && g.articolo != documenti::ARTICOLO_LIBERO) {
            g.ean = r->text(24).trimmed();
            g.codInternoArticolo = r->text(25).trimmed();
            g.categoria = r->text(26).trimmed();
            g.titLinea2 = r->text(27).trimmed();
            g.listino = r->number(28);
        }
        righe.push_back(g);
    }
    // Free lines that follow an article line are its notes (kept in memory, nothing written back).
    int ultimo = 0;
    int documentoCorrente = -1;
    for (Riga &g : righe) {
        if (g.documento != documentoCorrente) {
            documentoCorrente = g.documento;
            ultimo = 0;
        }
        if (g.articolo != 0 && g.articolo != documenti::ARTICOLO_LIBERO)
            ultimo = g.ordine2;
        else if (g.articolo == documenti::ARTICOLO_LIBERO && !g.descrizione.trimmed().isEmpty())
            g.ordine1 = ultimo;
    }
    return righe;
}

// --- The writer --------------------------------------------------------------------------------

class Errore : public std::runtime_error
{
  public:
    explicit Errore(const QString &m) : std::runtime_error(m.toStdString()), messaggio(m) {}
    QString messaggio;
};

struct Riepilogo {
    double aliquota = 0;
    QString natura;
    double imponibile = 0;
    double imposta = 0;
    QString riferimento;
    QString esigibilita;
    QString descrizioneNatura;
};

class Scrittore
{
  public:
    Scrittore(db::Database &db, RisultatoFatturaPA &esito) : m_db(db), m_esito(esito), m_nature(db) {}
    // Writes the rows of the file (progressive, link) and builds its bytes; throws on failure.
    void genera(int documento);
    const QByteArray &bytes() const { return m_bytes; }

  private:
    void el(const QString &nome, const QString &testo) { m_x->WriteElement(nome, testoPA(testo)); }
    void apri(const QString &nome) { m_x->WriteTag(nome, TXMLWriter::TagStart); }
    void chiudi(const QString &nome) { m_x->WriteTag(nome, TXMLWriter::TagEnd); }
    void etichetta(int n, const QString &testo, EtichettaPA::Colore c = EtichettaPA::Normale)
    {
        m_esito.etichette[n].testo = testo;
        m_esito.etichette[n].colore = c;
    }

    void avvisoIvaDifferita();
    void leggiScheda();
    int scegliProgressivo(const QString &cartella);
    bool firmato(const QString &link) const;
    void destinatario();
    void numeraRighe();
    void intestazione();
    void datiGenerali();
    void collegati(int documento, const QString &nome, const QString &cup, int linea, const QString &cig);
    void beniServizi();
    void rigaExtra(const QString &descrizione, double importo, int codiceIva,
                   const QString &natura = QString());
    void riepilogo();
    void pagamento();
    double aliquotaRiga(const Riga &g) const;
    double aliquotaCodice(int codiceIva) const;

    db::Database &m_db;
    RisultatoFatturaPA &m_esito;
    NaturePA m_nature;
    TXMLWriter *m_x = nullptr;

    SCH_DOCUMENTO m_doc;
    SCH_SCHEDARIO m_scheda;
    SCH_ANAGRAFICA m_cliente;
    QString m_noteCliente;
    Ditta m_ditta;
    SCH_ANAGRAFICA m_intermediario, m_terzo;
    int m_codiceIntermediario = 0;
    int m_progressivo = 0;
    QString m_formato;
    QString m_destinatario;
    QString m_esigibilita;
    bool m_differita = false;
    std::vector<Riga> m_righe;
    RECORD_IVA m_ivaDocumento; // CODICE 0: none
    double m_imponibile = 0;   // lines plus general expenses
    documenti::SpeseGenerali m_spese;
    double m_arrotondamento = 0;
    double m_vuoti = 0, m_consegnati = 0, m_resi = 0;
    int m_prossimoNumero = 1;
    QMap<int, double> m_scontiPerCodice; // unconditional discount per VAT code
    bool m_ritenuta = false;
    documenti::CodiciIva *m_codici = nullptr;
    QByteArray m_bytes;
};

// Books whose VAT the publisher paid (code 4 without VAT included) carry no VAT in the summary:
// they are written at rate 0 with their nature.
double Scrittore::aliquotaRiga(const Riga &g) const
{
    if (m_ivaDocumento.CODICE != 0)
        return m_ivaDocumento.VALORE;
    return g.codiceIva == 4 && !g.ivaInclusa ? 0 : g.iva;
}

// The rate of a VAT code; code 0 (no code) is outside VAT.
double Scrittore::aliquotaCodice(int codiceIva) const
{
    return codiceIva == 0 ? 0 : m_codici->codice(codiceIva).VALORE;
}

void Scrittore::avvisoIvaDifferita()
{
    bound::Rows r(
        m_db,
        QStringLiteral("SELECT T.MOVIM_NUM, M.DESCRIZIONE FROM ((TB_DIFFERITI D INNER JOIN TB_MOVIMENTO M ON "
                       "M.COD_DOCUMENTO = D.COD_DOCDDT) INNER JOIN TB_IVA I ON I.CODICE = M.CODICE_IVA) "
                       "INNER JOIN TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT "
                       "WHERE D.COD_DOCFATTURA = ? AND ABS(M.IVA - I.VALORE) > 0.000001 "
                       "ORDER BY D.COD_DOCDDT, M.ORDINE_2"),
        {m_doc.CODICE});
    if (r.next()) {
        m_esito.messaggiErrore << MSG_IVA_ERRATA;
        m_esito.messaggiErrore << QStringLiteral(" - DDT  N. ") + r.text(0) + QStringLiteral(" Articolo : ") +
                                      r.text(1);
    }
}

void Scrittore::leggiScheda()
{
    INIZIALIZZA_SCH_SCHEDARIO(m_scheda);
    const QVariant codice = bound::scalar(
        m_db, QStringLiteral("SELECT Min(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {m_doc.CODICE});
    if (!codice.isNull() && codice.toInt() != 0)
        CARICA_SCHEDARIO_DA_DATABASE(codice.toInt(), false, m_scheda);
}

bool Scrittore::firmato(const QString &link) const
{
    const QFileInfo file(PERCORSO_LOCALE(link) + QStringLiteral(".p7m"));
    if (file.exists())
        return true;
    const QDir cartella = file.absoluteDir();
    for (const QString &nome : cartella.entryList(QDir::Files))
        if (nome.compare(file.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Under the numbering lock: the progressive of the last file this writer made for the document,
// unless that file was signed (renewed) or none was made (the largest stored plus one).
int Scrittore::scegliProgressivo(const QString &)
{
    bound::Rows link(
        m_db,
        QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND "
                       "COD_SCHEDARIO = ? AND DESCRIZIONE = ? ORDER BY LINK_DOCUMENTO DESC"),
        {m_doc.CODICE, m_scheda.CODICE, DESCRIZIONE_LINK});
    int progressivo = 0;
    if (link.next() && !firmato(link.text(0))) {
        progressivo =
            bound::scalar(m_db,
                          QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI WHERE "
                                         "COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"),
                          {m_doc.CODICE, m_doc.COD_ANAG})
                .toInt();
    }
    if (progressivo <= 0)
        progressivo =
            bound::scalar(m_db, QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI"))
                .toInt() +
            1;
    return progressivo;
}

void Scrittore::destinatario()
{
    m_destinatario.clear();
    if (m_formato == QLatin1String("FPA12")) {
        QString cuu;
        LEGGI_VALORE_TAG(QStringLiteral("CUU"), m_noteCliente, cuu);
        cuu = cuu.trimmed().toUpper();
        static const QRegularExpression codice(QStringLiteral("^[A-Z0-9]{6}$"));
        if (!codice.match(cuu).hasMatch()) {
            etichetta(1, QStringLiteral("- Codice Univoco ufficio: ! ASSENTE ! "), EtichettaPA::Rosso);
            throw Errore(MSG_CUU_ASSENTE);
        }
        m_destinatario = cuu;
        etichetta(1, QStringLiteral("- Codice Univoco ufficio: ") + cuu);
    } else if (m_formato == QLatin1String("FPR12")) {
        etichetta(1, QStringLiteral("- Sistema fatturazione verso i privati "), EtichettaPA::Verde);
        m_destinatario = m_cliente.SDI_CODICEDESTINATARIO.trimmed();
        if (m_destinatario.isEmpty())
            m_destinatario = QStringLiteral("0000000");
    }
    if (m_destinatario == QLatin1String("0000000")) {
        if (!m_cliente.E_MAIL_PEC.trimmed().isEmpty())
            etichetta(3, QStringLiteral("- Mail PEC Destinatario : ") + m_cliente.E_MAIL_PEC.trimmed(),
                      EtichettaPA::Verde);
        else
            etichetta(3, QStringLiteral("- Mail PEC del destinatario non presente "), EtichettaPA::Rosso);
    }
    m_esito.destinatario = m_destinatario;
}

// Numbers of the lines written: ORDINE_2 (a deferred invoice: the running count), the running count
// where ORDINE_2 is below 1 or already taken.
void Scrittore::numeraRighe()
{
    QSet<int> usati;
    int conteggio = 0;
    const bool omaggi1118 = variante(Variante::Installazione1118);
    for (Riga &g : m_righe) {
        const bool scritta = g.omaggio ? omaggi1118 : g.prezzo != 0;
        if (!scritta)
            continue;
        int n = m_differita ? conteggio + 1 : g.ordine2;
        if (n < 1 || usati.contains(n))
            n = conteggio + 1;
        while (usati.contains(n))
            ++n;
        usati.insert(n);
        g.numero = n;
        ++conteggio;
        m_prossimoNumero = std::max(m_prossimoNumero, n + 1);
    }
}

bool contattoValido(const QString &t)
{
    return t.size() >= 5 && t.size() <= 12;
}

bool emailValida(const QString &t)
{
    return t.size() >= 7 && t.size() <= 256 && t.contains(QLatin1Char('@'));
}

void Scrittore::intestazione()
{
    const bool conIntermediario = m_codiceIntermediario > 0;
    apri(QStringLiteral("FatturaElettronicaHeader"));
    apri(QStringLiteral("DatiTrasmissione"));
    apri(QStringLiteral("IdTrasmittente"));
    el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
    if (conIntermediario)
        el(QStringLiteral("IdCodice"), !m_intermediario.CF.trimmed().isEmpty()
                                           ? m_intermediario.CF.trimmed()
                                           : m_intermediario.PIVA.trimmed());
    else
        el(QStringLiteral("IdCodice"), !m_ditta.cf.isEmpty() ? m_ditta.cf : m_ditta.piva);
    chiudi(QStringLiteral("IdTrasmittente"));
    el(QStringLiteral("ProgressivoInvio"),
       QString::number(m_progressivo).rightJustified(5, QLatin1Char('0')) +
           QString::number(QDate::currentDate().year()));
    el(QStringLiteral("FormatoTrasmissione"), m_formato.isEmpty() ? QStringLiteral("FPA12") : m_formato);
    el(QStringLiteral("CodiceDestinatario"), m_destinatario);
    apri(QStringLiteral("ContattiTrasmittente"));
    if (conIntermediario) {
        if (contattoValido(m_intermediario.TEL.trimmed()))
            el(QStringLiteral("Telefono"), m_intermediario.TEL.trimmed());
    } else {
        if (contattoValido(m_ditta.tel))
            el(QStringLiteral("Telefono"), m_ditta.tel);
        if (emailValida(m_ditta.email))
            el(QStringLiteral("Email"), m_ditta.email);
    }
    chiudi(QStringLiteral("ContattiTrasmittente"));
    if (m_destinatario == QLatin1String("0000000") && !m_cliente.E_MAIL_PEC.trimmed().isEmpty())
        el(QStringLiteral("PECDestinatario"), m_cliente.E_MAIL_PEC.trimmed());
    chiudi(QStringLiteral("DatiTrasmissione"));

    apri(QStringLiteral("CedentePrestatore"));
    apri(QStringLiteral("DatiAnagrafici"));
    if (!m_ditta.piva.isEmpty()) {
        apri(QStringLiteral("IdFiscaleIVA"));
        el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
        el(QStringLiteral("IdCodice"), m_ditta.piva);
        chiudi(QStringLiteral("IdFiscaleIVA"));
    }
    el(QStringLiteral("CodiceFiscale"), m_ditta.cf);
    apri(QStringLiteral("Anagrafica"));
    el(QStringLiteral("Denominazione"), TRONCA_TESTO(m_ditta.nominativo.trimmed(), 80));
    chiudi(QStringLiteral("Anagrafica"));
    el(QStringLiteral("RegimeFiscale"), m_ditta.regime.isEmpty() ? QStringLiteral("RF01") : m_ditta.regime);
    chiudi(QStringLiteral("DatiAnagrafici"));
    apri(QStringLiteral("Sede"));
    el(QStringLiteral("Indirizzo"), TRONCA_TESTO(m_ditta.via, 60));
    el(QStringLiteral("NumeroCivico"), m_ditta.nciv);
    el(QStringLiteral("CAP"), m_ditta.cap);
    el(QStringLiteral("Comune"), TRONCA_TESTO(m_ditta.localita, 60));
    el(QStringLiteral("Provincia"), m_ditta.prov);
    el(QStringLiteral("Nazione"), QStringLiteral("IT"));
    chiudi(QStringLiteral("Sede"));
    if (contattoValido(m_ditta.tel) || contattoValido(m_ditta.fax) || emailValida(m_ditta.email)) {
        apri(QStringLiteral("Contatti"));
        if (contattoValido(m_ditta.tel))
            el(QStringLiteral("Telefono"), m_ditta.tel);
        if (contattoValido(m_ditta.fax))
            el(QStringLiteral("Fax"), m_ditta.fax);
        if (emailValida(m_ditta.email))
            el(QStringLiteral("Email"), m_ditta.email);
        chiudi(QStringLiteral("Contatti"));
    }
    chiudi(QStringLiteral("CedentePrestatore"));

    apri(QStringLiteral("CessionarioCommittente"));
    apri(QStringLiteral("DatiAnagrafici"));
    const QString piva = m_cliente.PIVA.trimmed();
    if (m_formato == QLatin1String("FPR12") && !piva.isEmpty()) {
        if (m_cliente.PIVA_NAZIONE.trimmed().isEmpty())
            m_cliente.PIVA_NAZIONE = QStringLiteral("IT");
        apri(QStringLiteral("IdFiscaleIVA"));
        el(QStringLiteral("IdPaese"), m_cliente.PIVA_NAZIONE.trimmed().toUpper());
        el(QStringLiteral("IdCodice"), piva);
        chiudi(QStringLiteral("IdFiscaleIVA"));
    }
    const QString nazione = m_cliente.PIVA_NAZIONE.trimmed().toUpper();
    const bool italiano = nazione.isEmpty() || nazione == QLatin1String("IT");
    if (italiano)
        el(QStringLiteral("CodiceFiscale"),
           (!m_cliente.CF.trimmed().isEmpty() ? m_cliente.CF.trimmed() : piva).toUpper());
    apri(QStringLiteral("Anagrafica"));
    el(QStringLiteral("Denominazione"), TRONCA_TESTO(m_cliente.NOMINATIVO.trimmed(), 80));
    chiudi(QStringLiteral("Anagrafica"));
    chiudi(QStringLiteral("DatiAnagrafici"));
    apri(QStringLiteral("Sede"));
    el(QStringLiteral("Indirizzo"), TRONCA_TESTO(m_cliente.FISC_VIA.trimmed(), 60));
    el(QStringLiteral("NumeroCivico"), m_cliente.FISC_NCIV.trimmed());
    QString cap = m_cliente.CAP.trimmed();
    static const QRegularExpression cinqueCifre(QStringLiteral("^[0-9]{5}$"));
    if (!italiano && !cinqueCifre.match(cap).hasMatch())
        cap = QStringLiteral("00000"); // a foreign postal code has no place in the Italian field
    el(QStringLiteral("CAP"), cap);
    el(QStringLiteral("Comune"), TRONCA_TESTO(m_cliente.FISC_LOCALITA.trimmed(), 60));
    const QString provincia = m_cliente.FISC_PROV.trimmed().toUpper();
    static const QRegularExpression sigla(QStringLiteral("^[A-Z]{2}$"));
    if (provincia != QLatin1String("..") && sigla.match(provincia).hasMatch())
        el(QStringLiteral("Provincia"), provincia);
    el(QStringLiteral("Nazione"), italiano ? QStringLiteral("IT") : nazione);
    chiudi(QStringLiteral("Sede"));
    chiudi(QStringLiteral("CessionarioCommittente"));

    if (m_ditta.terzo > 0) {
        apri(QStringLiteral("TerzoIntermediarioOSoggettoEmittente"));
        apri(QStringLiteral("DatiAnagrafici"));
        if (!m_terzo.PIVA.trimmed().isEmpty()) {
            apri(QStringLiteral("IdFiscaleIVA"));
            el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
            el(QStringLiteral("IdCodice"), m_terzo.PIVA.trimmed());
            chiudi(QStringLiteral("IdFiscaleIVA"));
        }
        el(QStringLiteral("CodiceFiscale"), m_terzo.CF.trimmed());
        apri(QStringLiteral("Anagrafica"));
        if (!m_terzo.RAGSOC.trimmed().isEmpty()) {
            el(QStringLiteral("Denominazione"), TRONCA_TESTO(m_terzo.RAGSOC.trimmed(), 80));
        } else {
            el(QStringLiteral("Nome"), TRONCA_TESTO(m_terzo.NOME.trimmed(), 60));
            el(QStringLiteral("Cognome"), TRONCA_TESTO(m_terzo.COGNOME.trimmed(), 60));
        }
        chiudi(QStringLiteral("Anagrafica"));
        chiudi(QStringLiteral("DatiAnagrafici"));
        chiudi(QStringLiteral("TerzoIntermediarioOSoggettoEmittente"));
        el(QStringLiteral("SoggettoEmittente"), QStringLiteral("TZ"));
    }
    chiudi(QStringLiteral("FatturaElettronicaHeader"));
}

// Blocks of related documents: "DatiFattureCollegate" (linked through TB_DIFFERITI), "10" (the
// order documento, written as DatiOrdineAcquisto with NumItem), or a reference type's name.
void Scrittore::collegati(int documento, const QString &nome, const QString &cup, int linea,
                          const QString &cig)
{
    std::optional<bound::Rows> r;
    if (nome == QLatin1String("DatiFattureCollegate"))
        r.emplace(m_db,
                  QStringLiteral(
                      "SELECT T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DIFFERITI D INNER JOIN TB_DOCUMENTI T ON "
                      "T.CODICE = D.COD_DOCDDT WHERE D.COD_DOCFATTURA = ? ORDER BY D.COD_DOCDDT"),
                  QVariantList{documento});
    else if (nome == QLatin1String("10"))
        r.emplace(m_db, QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE CODICE = ?"),
                  QVariantList{documento});
    else
        r.emplace(m_db,
                  QStringLiteral(
                      "SELECT T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DOCUMENTI T INNER JOIN TB_TIPIDOC P ON "
                      "P.CODICE = T.COD_TIPO WHERE P.DETRAZIONE_CAUSALE = ? AND T.COD_DOCUMENTO_PROV = ? "
                      "ORDER BY T.CODICE"),
                  QVariantList{nome, documento});
    const QString elemento = nome == QLatin1String("10") ? QStringLiteral("DatiOrdineAcquisto") : nome;
    while (r->next()) {
        apri(elemento);
        if (linea != 0)
            el(QStringLiteral("RiferimentoNumeroLinea"), QString::number(linea));
        const QString numero = r->text(0).trimmed();
        el(QStringLiteral("IdDocumento"), TRONCA_TESTO(numero.isEmpty() ? QStringLiteral("1") : numero, 20));
        el(QStringLiteral("Data"), data(r->value(1).toDateTime()));
        if (nome == QLatin1String("10"))
            el(QStringLiteral("NumItem"), QStringLiteral("1"));
        el(QStringLiteral("CodiceCUP"), TRONCA_TESTO(cup.trimmed(), 15));
        el(QStringLiteral("CodiceCIG"), TRONCA_TESTO(cig.trimmed(), 15));
        chiudi(elemento);
    }
}

void Scrittore::datiGenerali()
{
    apri(QStringLiteral("DatiGenerali"));
    apri(QStringLiteral("DatiGeneraliDocumento"));
    const QString codicePa = m_doc.TIPO_DOC.CODICE_PA.trimmed();
    el(QStringLiteral("TipoDocumento"), codicePa.isEmpty() ? QStringLiteral("TD01") : codicePa);
    el(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    el(QStringLiteral("Data"), data(m_doc.MOVIM_DATA));
    QString numero = m_doc.MOVIM_NUM.trimmed();
    if (variante(Variante::NumeroStampato))
        documenti::FORMATTA_NUMERO_DOCUMENTO(m_doc.MOVIM_NUM.trimmed(), QString(), numero,
                                             m_doc.MOVIM_DATA.date());
    else if (variante(Variante::PesoImpianto))
        numero += QStringLiteral("/2019/1");
    el(QStringLiteral("Numero"), TRONCA_TESTO(numero, 20));
    if (m_ritenuta) {
        apri(QStringLiteral("DatiRitenuta"));
        el(QStringLiteral("TipoRitenuta"), QStringLiteral("RT02"));
        el(QStringLiteral("ImportoRitenuta"), FORMATTA_NUMERO_PA(2, m_scheda.RA_IMPORTO));
        el(QStringLiteral("AliquotaRitenuta"), FORMATTA_NUMERO_PA(2, m_scheda.RA_PERC));
        el(QStringLiteral("CausalePagamento"), QStringLiteral("A"));
        chiudi(QStringLiteral("DatiRitenuta"));
    }
    if (m_doc.SP_BOLLI > 0) {
        apri(QStringLiteral("DatiBollo"));
        el(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        el(QStringLiteral("ImportoBollo"), FORMATTA_NUMERO_PA(2, m_doc.SP_BOLLI));
        chiudi(QStringLiteral("DatiBollo"));
    }
    if (m_spese.contributo != 0) {
        // The contribution and its base as the card computes them (fees plus general expenses).
        const double base = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, m_imponibile);
        apri(QStringLiteral("DatiCassaPrevidenziale"));
        el(QStringLiteral("TipoCassa"), QStringLiteral("TC01"));
        el(QStringLiteral("AlCassa"), FORMATTA_NUMERO_PA(2, m_doc.FLAG_02_VALORE));
        el(QStringLiteral("ImportoContributoCassa"), FORMATTA_NUMERO_PA(2, m_spese.contributo));
        el(QStringLiteral("ImponibileCassa"), FORMATTA_NUMERO_PA(2, base));
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, m_codici->codice(10).VALORE));
        chiudi(QStringLiteral("DatiCassaPrevidenziale"));
    }
    if (m_scheda.CODICE != 0) {
        // Before the withholding, as the exchange system defines it.
        double totale = m_scheda.TOTALE_IMPONIBILE + m_scheda.TOTALE_IVA;
        if (variante(Variante::Installazione1118))
            totale = documenti::CALCOLA_TOTALE_SCHEDARIO(m_scheda, m_cliente.FLAG_ARROTONDAMENTO) +
                     m_scheda.RA_IMPORTO;
        el(QStringLiteral("ImportoTotaleDocumento"), FORMATTA_NUMERO_PA(2, totale));
    }
    int tipoParametro = 0;
    QString causale;
    LEGGI_PARAMETRO_ANAGRAFICA(QStringLiteral("CAUSALE_DOC"), m_doc.COD_ANAG, tipoParametro, causale);
    causale = testoPA(causale.trimmed());
    for (qsizetype i = 0; i < causale.size(); i += 200)
        el(QStringLiteral("Causale"), causale.mid(i, 200));
    chiudi(QStringLiteral("DatiGeneraliDocumento"));

    // Reference documents, in the schema's order: every order block first (reference documents,
    // then the source orders of a deferred invoice's lines), contracts, agreements, receipts,
    // related invoices, delivery notes.
    const RECORD_PA &pa = m_doc.PA;
    collegati(m_doc.CODICE, QStringLiteral("DatiOrdineAcquisto"), pa.CUP, 1, pa.CIG);
    if (m_differita)
        for (const Riga &g : m_righe)
            if (g.docProv > 0 && g.numero > 0)
                collegati(g.docProv, QStringLiteral("10"), QString(), g.numero, QString());
    collegati(m_doc.CODICE, QStringLiteral("DatiContratto"), pa.CUP, 1, pa.CIG);
    collegati(m_doc.CODICE, QStringLiteral("DatiConvenzione"), pa.CUP, 1, pa.CIG);
    collegati(m_doc.CODICE, QStringLiteral("DatiRicezione"), pa.CUP, 1, pa.CIG);
    if (m_formato == QLatin1String("FPA12"))
        etichetta(3, QStringLiteral("- CUP : ") + pa.CUP);
    etichetta(4, QStringLiteral("- CIG : ") + pa.CIG);
    const int tipo = m_doc.TIPO_DOC.CODICE;
    if (tipo == documenti::tipo::FATTURA || tipo == documenti::tipo::NOTA_CREDITO)
        collegati(m_doc.CODICE, QStringLiteral("DatiFattureCollegate"), QString(), 0, QString());
    if (m_differita) {
        bound::Rows ddt(
            m_db,
            QStringLiteral("SELECT T.CODICE, T.MOVIM_NUM, T.MOVIM_DATA FROM TB_DIFFERITI D INNER JOIN "
                           "TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT WHERE D.COD_DOCFATTURA = ? "
                           "ORDER BY D.COD_DOCDDT"),
            {m_doc.CODICE});
        while (ddt.next()) {
            apri(QStringLiteral("DatiDDT"));
            el(QStringLiteral("NumeroDDT"), TRONCA_TESTO(ddt.text(1).trimmed(), 20));
            el(QStringLiteral("DataDDT"), data(ddt.value(2).toDateTime()));
            for (const Riga &g : m_righe)
                if (g.documento == ddt.integer(0) && g.numero > 0)
                    el(QStringLiteral("RiferimentoNumeroLinea"), QString::number(g.numero));
            chiudi(QStringLiteral("DatiDDT"));
        }
    }
    if (tipo == documenti::tipo::FATTURA && (!m_doc.MEZZO_TRASPORTO.isEmpty() || m_doc.N_COLLI != 0)) {
        apri(QStringLiteral("DatiTrasporto"));
        el(QStringLiteral("MezzoTrasporto"), TRONCA_TESTO(m_doc.MEZZO_TRASPORTO, 80));
        el(QStringLiteral("CausaleTrasporto"), TRONCA_TESTO(m_doc.CAUS_TRASP.trimmed(), 100));
        if (m_doc.N_COLLI > 0)
            el(QStringLiteral("NumeroColli"), QString::number(m_doc.N_COLLI));
        el(QStringLiteral("Descrizione"), TRONCA_TESTO(m_doc.ASPETTO.trimmed(), 100));
        chiudi(QStringLiteral("DatiTrasporto"));
    }
    chiudi(QStringLiteral("DatiGenerali"));
}

void Scrittore::rigaExtra(const QString &descrizione, double importo, int codiceIva, const QString &natura)
{
    const double aliquota = m_ivaDocumento.CODICE != 0 ? m_ivaDocumento.VALORE : aliquotaCodice(codiceIva);
    apri(QStringLiteral("DettaglioLinee"));
    el(QStringLiteral("NumeroLinea"), QString::number(m_prossimoNumero++));
    el(QStringLiteral("Descrizione"), TRONCA_TESTO(testoPA(descrizione), 1000));
    el(QStringLiteral("PrezzoUnitario"), FORMATTA_NUMERO_PA(2, importo));
    el(QStringLiteral("PrezzoTotale"), FORMATTA_NUMERO_PA(2, importo));
    el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, aliquota));
    if (aliquota == 0)
        el(QStringLiteral("Natura"), natura.isEmpty() ? m_nature.natura(codiceIva) : natura);
    chiudi(QStringLiteral("DettaglioLinee"));
}

void Scrittore::beniServizi()
{
    apri(QStringLiteral("DatiBeniServizi"));
    const int decimaliQuantita = variante(Variante::QuantitaCinqueDecimali) ? 5 : 2;
    const int decimaliPrezzo = variante(Variante::PrezzoSeiDecimali)      ? 6
                               : variante(Variante::PrezzoCinqueDecimali) ? 5
                                                                          : 2;
    const int decimaliTotale = variante(Variante::TotaleCinqueDecimali) ? 5 : 2;
    const double sconto = m_doc.SCONTO_INCONDIZIONATO;
    int scritte = 0;
    QHash<int, QString> titoliDdt;
    QHash<int, QList<QStringList>> destinazioni; // per account: TipoDato, RiferimentoTesto, RiferimentoNumero
    // The notes of each article line: free unpriced lines linked to it by ORDINE_1.
    QHash<std::pair<int, int>, QList<const Riga *>> note;
    for (const Riga &n : m_righe)
        if (n.articolo == documenti::ARTICOLO_LIBERO && n.prezzo == 0 && n.ordine1 != 0 &&
            !n.descrizione.trimmed().isEmpty())
            note[{n.documento, n.ordine1}].append(&n);

    for (const Riga &g : m_righe) {
        const int codice = m_ivaDocumento.CODICE != 0 ? m_ivaDocumento.CODICE : g.codiceIva;
        const double aliquota = aliquotaRiga(g);
        // The line as the summary computes it, without and with the unconditional discount.
        RECORD_CALCOLO_RIGA c;
        c.PREZZO = g.prezzo;
        c.SC1 = g.sc1;
        c.SC2 = g.sc2;
        c.SC3 = g.sc3;
        c.QTA = g.qta;
        c.QTA_VENDITA = g.qtaVendita;
        c.QTA_RIMASTA = g.qtaRimasta;
        c.IVA = m_ivaDocumento.CODICE != 0 ? m_ivaDocumento.VALORE : m_codici->codice(g.codiceIva).VALORE;
        c.CODICE_IVA = codice;
        c.IVA_INCLUSA = g.ivaInclusa;
        c.COD_MONETA = g.moneta;
        c.OMAGGIO = g.omaggio;
        c.SC1_LORDO = g.sc1Lordo;
        RECORD_CALCOLO_RIGA cs = c;
        cs.SC4 = sconto;
        double netto = 0, nettoScontato = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        if (sconto > 0)
            m_scontiPerCodice[codice] += importo - CALCOLA_IMPORTO_RIGA(cs, nettoScontato);
        if (g.numero == 0)
            continue;

        apri(QStringLiteral("DettaglioLinee"));
        el(QStringLiteral("NumeroLinea"), QString::number(g.numero));
        if (g.omaggio) { // installation 1118
            el(QStringLiteral("Descrizione"), TRONCA_TESTO(testoPA(g.descrizione), 1000));
            el(QStringLiteral("PrezzoUnitario"), QStringLiteral("0.00000000"));
            el(QStringLiteral("PrezzoTotale"), QStringLiteral("0.00"));
            el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, aliquota));
            if (aliquota == 0)
                el(QStringLiteral("Natura"), m_nature.natura(codice));
            apri(QStringLiteral("AltriDatiGestionali"));
            el(QStringLiteral("TipoDato"), QStringLiteral("NOTA"));
            el(QStringLiteral("RiferimentoTesto"), QStringLiteral("OMAGGIO"));
            chiudi(QStringLiteral("AltriDatiGestionali"));
            chiudi(QStringLiteral("DettaglioLinee"));
            continue;
        }
        const bool cartaDocente = g.categoria == QLatin1String("CARTADELDOCENTE");
        if (!g.ean.isEmpty() || !g.codInternoArticolo.isEmpty()) {
            apri(QStringLiteral("CodiceArticolo"));
            if (!g.ean.isEmpty()) {
                el(QStringLiteral("CodiceTipo"), QStringLiteral("EAN"));
                el(QStringLiteral("CodiceValore"), TRONCA_TESTO(g.ean, 35));
            } else if (cartaDocente) {
                el(QStringLiteral("CodiceTipo"), QStringLiteral("CARTADELDOCENTE"));
                el(QStringLiteral("CodiceValore"), TRONCA_TESTO(g.codInterno, 35));
            } else {
                el(QStringLiteral("CodiceTipo"), g.titLinea2.isEmpty()
                                                     ? QStringLiteral("Codice Art. fornitore")
                                                     : TRONCA_TESTO(g.titLinea2, 35));
                el(QStringLiteral("CodiceValore"), TRONCA_TESTO(g.codInternoArticolo, 35));
            }
            chiudi(QStringLiteral("CodiceArticolo"));
        }
        const QString descrizione = testoPA(g.descrizione.trimmed());
        el(QStringLiteral("Descrizione"),
           TRONCA_TESTO(descrizione.isEmpty() ? QStringLiteral(".") : descrizione, 1000));

        double q = g.qta;
        if (variante(Variante::QuantitaMenoRimasta))
            q = g.qta - g.qtaRimasta;
        else if (variante(Variante::QuantitaVendita))
            q = g.qtaVendita;
        // A negative quantity is written as its absolute value with a negative unit price.
        const double segno = q < 0 ? -1 : 1;
        if (!cartaDocente) {
            if (q != 0 && !g.pezzo.isEmpty()) {
                el(QStringLiteral("Quantita"), FORMATTA_NUMERO_PA(decimaliQuantita, std::fabs(q)));
                el(QStringLiteral("UnitaMisura"), TRONCA_TESTO(testoPA(g.pezzo), 10));
            } else if (q != 0) {
                el(QStringLiteral("Quantita"), FORMATTA_NUMERO_PA(5, std::fabs(q)));
            } else {
                el(QStringLiteral("Quantita"), FORMATTA_NUMERO_PA(2, 0));
            }
        }
        // The unit price: a VAT-included line its net unit price after the discounts (the
        // discount is in the price, no ScontoMaggiorazione); any other line its price.
        const bool inclusa4 = g.ivaInclusa && g.codiceIva == 4;
        double unitario = g.ivaInclusa ? netto : g.prezzo;
        QString testoUnitario;
        if (g.ivaInclusa)
            testoUnitario = numeroPA(segno * unitario, decimaliPrezzo, 8);
        else
            testoUnitario = numeroPA(segno * unitario, decimaliPrezzo, std::max(decimaliPrezzo, 8));
        el(QStringLiteral("PrezzoUnitario"), testoUnitario);

        // The discounts as the line amount applies them, in cascade.
        double atteso = std::fabs(q) * segno * unitario;
        if (!g.ivaInclusa) {
            for (const double sc : {g.sc1, g.sc2, g.sc3}) {
                if (sc <= 0)
                    continue;
                apri(QStringLiteral("ScontoMaggiorazione"));
                el(QStringLiteral("Tipo"), QStringLiteral("SC"));
                el(QStringLiteral("Percentuale"), FORMATTA_NUMERO_PA(2, sc));
                chiudi(QStringLiteral("ScontoMaggiorazione"));
                atteso -= atteso / 100 * sc;
            }
        }
        if (q == 0)
            atteso = 0;
        const double totale = importo;
        if (std::fabs(ARROTONDA_DECIMALI(2, atteso) - ARROTONDA_DECIMALI(2, totale)) > 0.011)
            m_esito.messaggiErrore << QStringLiteral("Riga : ") + QString::number(scritte + 1) +
                                          QStringLiteral(":") + TESTO_ERRORE_SDI(423) + QStringLiteral(" ") +
                                          floatToStr(totale - atteso);
        SCRIVI_LOG(g.descrizione + QLatin1Char(';') + floatToStr(q) + QLatin1Char(';') +
                       floatToStr(unitario) + QLatin1Char(';') + floatToStr(totale) + QLatin1Char(';') +
                       QString::number(g.codiceIva),
                   QStringLiteral(".csv"));
        el(QStringLiteral("PrezzoTotale"), FORMATTA_NUMERO_PA(decimaliTotale, totale));
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, aliquota));
        if (m_ritenuta)
            el(QStringLiteral("Ritenuta"), QStringLiteral("SI"));
        if (aliquota == 0)
            el(QStringLiteral("Natura"), m_nature.natura(codice));

        auto altroDato = [&](const QString &tipo, const QString &testo, const QString &numero = QString(),
                             const QString &quando = QString()) {
            apri(QStringLiteral("AltriDatiGestionali"));
            el(QStringLiteral("TipoDato"), TRONCA_TESTO(tipo, 10));
            el(QStringLiteral("RiferimentoTesto"), TRONCA_TESTO(testoPA(testo), 60));
            el(QStringLiteral("RiferimentoNumero"), numero);
            el(QStringLiteral("RiferimentoData"), quando);
            chiudi(QStringLiteral("AltriDatiGestionali"));
        };
        if (inclusa4) {
            const double nettoListino = g.prezzo / 1.04;
            altroDato(QStringLiteral("AltriDati"),
                      QStringLiteral("PrzPubb. ") + formattaConMaschera(FORMATO_IMPORTI, g.listino) +
                          QStringLiteral(" senza IVA ") + formattaConMaschera(FORMATO_IMPORTI, nettoListino) +
                          QStringLiteral(" Sc. ") + formattaConMaschera(FORMATO_IMPORTI, g.sc1) +
                          QStringLiteral("%"));
        }
        // The goods destination of the customer, or of the source document's party.
        int conto = m_doc.COD_ANAG;
        if (g.docProv >= 1) {
            const QVariant parte = bound::scalar(
                m_db, QStringLiteral("SELECT COD_ANAG FROM TB_DOCUMENTI WHERE CODICE = ?"), {g.docProv});
            conto = parte.isNull() ? -1 : parte.toInt();
        }
        if (conto >= 0) {
            if (!destinazioni.contains(conto)) {
                QList<QStringList> blocchi;
                bound::Rows r(
                    m_db,
                    QStringLiteral(
                        "SELECT D.CODICE_PUNTO_VENDITA_TIPO, D.CODICE_PUNTO_VENDITA, A.FISC_VIA, "
                        "A.FISC_NCIV, A.FISC_LOCALITA FROM TB_DESTINAZIONI D LEFT JOIN "
                        "TB_ANAGRAFICA A ON A.CODICE = D.COD_SECONDARIA WHERE D.COD_SECONDARIA = ?"),
                    {conto});
                if (r.next()) {
                    const QString tipo = r.text(0).trimmed();
                    const QString punto = r.text(1).trimmed();
                    if (tipo == QLatin1String("DP")) {
                        blocchi << QStringList{tipo, punto, QString()};
                    } else if (!tipo.isEmpty()) {
                        QString indirizzo = r.text(2).trimmed();
                        if (!r.text(3).trimmed().isEmpty())
                            indirizzo += QStringLiteral(" n° ") + r.text(3).trimmed();
                        blocchi << QStringList{tipo, indirizzo + QStringLiteral(" - ") + r.text(4).trimmed(),
                                               QString()};
                        blocchi << QStringList{tipo, QString(), FORMATTA_NUMERO_PA(2, punto.toInt())};
                    }
                }
                destinazioni.insert(conto, blocchi);
            }
            for (const QStringList &b : destinazioni.value(conto))
                altroDato(b.at(0), b.at(1), b.at(2));
        }
        if (g.qtaRimasta != 0)
            altroDato(QStringLiteral("RESO"), QStringLiteral(" Q. : ") + floatToStr(g.qta) +
                                                  QStringLiteral(" RESO : ") + floatToStr(g.qtaRimasta) +
                                                  QStringLiteral(" CONSEGNATA : ") +
                                                  floatToStr(g.qta - g.qtaRimasta));
        if (!g.lotto.isEmpty()) {
            altroDato(QStringLiteral("LOTTO"), g.lotto);
            if (!variante(Variante::SenzaScadenzaLotto) && !data(g.consegna).isEmpty())
                altroDato(QStringLiteral("SCADENZA"), QString(), QString(), data(g.consegna));
        }
        if (g.accisa != 0)
            altroDato(QStringLiteral("ACCISE"), QStringLiteral("EURO"), FORMATTA_NUMERO_PA(2, g.accisa));
        if (variante(Variante::PesoImpianto) && g.qtaVendita != 0)
            altroDato(QStringLiteral("PESO"), QStringLiteral("KG."), FORMATTA_NUMERO_PA(5, g.qtaVendita));
        if (variante(Variante::PesoImpianto)) {
            bound::Rows r(
                m_db,
                QStringLiteral("SELECT T.MOVIM_NUM, T.MOVIM_DATA, A.RAGSOC FROM (TB_DIFFERITI D INNER JOIN "
                               "TB_DOCUMENTI T ON T.CODICE = D.COD_DOCDDT) LEFT JOIN TB_ANAGRAFICA A ON "
                               "A.CODICE = T.COD_ANAG WHERE D.COD_DOCFATTURA = ? AND D.ORDINE = ? "
                               "ORDER BY D.ORDINE"),
                {m_doc.CODICE, g.ordine2});
            if (r.next()) {
                altroDato(QStringLiteral("DDT"),
                          titoloDocumento(r.text(0).trimmed(), r.value(1).toDateTime()));
                altroDato(QStringLiteral("IMPIANTO"), r.text(2).trimmed());
            }
        }
        if (m_differita && !variante(Variante::SenzaDdtRighe)) {
            if (!titoliDdt.contains(g.documento)) {
                bound::Rows t(
                    m_db, QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE CODICE = ?"),
                    {g.documento});
                titoliDdt.insert(g.documento,
                                 t.next() ? titoloDocumento(t.text(0).trimmed(), t.value(1).toDateTime())
                                          : QString());
            }
            altroDato(QStringLiteral("DDT"), titoliDdt.value(g.documento));
        }
        for (const Riga *n : note.value({g.documento, g.ordine2}))
            altroDato(QStringLiteral("NOTA") +
                          QString::number(n->ordine1).rightJustified(2, QLatin1Char('0')) +
                          QString::number(n->ordine2).rightJustified(2, QLatin1Char('0')),
                      n->descrizione.trimmed());
        chiudi(QStringLiteral("DettaglioLinee"));
        ++scritte;
    }
    m_esito.memo << QStringLiteral(" Numero [DettaglioLinee] : ") + QString::number(scritte);
    etichetta(5, QStringLiteral("- Numero di articoli : ") + QString::number(scritte));

    // Extra lines, at the VAT code and amount the summary holds them.
    const bool provvigioni = documenti::fatturaProvvigioni(
        bound::scalar(m_db, QStringLiteral("SELECT COD_VETTORE FROM TB_DOCUMENTI WHERE CODICE = ?"),
                      {m_doc.CODICE})
            .toInt(),
        m_doc.N_COLLI);
    if (!provvigioni && m_spese.generali != 0)
        rigaExtra(QStringLiteral("Spese generali ex art. 13 ( ") + floatToStr(m_doc.FLAG_01_VALORE) +
                      QStringLiteral("% su onorari )"),
                  m_spese.generali, 10);
    if (m_arrotondamento != 0) {
        const double precedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(m_doc.CODICE);
        rigaExtra(QStringLiteral("Arrotondamento complessivo sul Totale fattura. ( Arr. Corrente ") +
                      floatToStr(m_doc.IMPORTO_ARROTONDAMENTO) + QStringLiteral(", arr. Precc ") +
                      floatToStr(precedente) + QStringLiteral(" )"),
                  m_arrotondamento, 0,
                  variante(Variante::Installazione1118) ? QStringLiteral("N1") : QStringLiteral("N2.2"));
    }
    if (m_vuoti != 0)
        rigaExtra(
            QStringLiteral("Totale importo cauzioni escluse da iva Art.15 del Dpr n.633 del 26/10/72 e succ. "
                           "mod."),
            m_vuoti, 0, QStringLiteral("N2.2"));
    if (sconto > 0)
        for (auto it = m_scontiPerCodice.cbegin(); it != m_scontiPerCodice.cend(); ++it)
            if (ARROTONDA_DECIMALI(2, it.value()) != 0)
                rigaExtra(QStringLiteral("SCONTO ") + floatToStr(sconto) +
                              QStringLiteral("% SUL TOTALE IMPONIBILE "),
                          -it.value(), it.key());
    if (!provvigioni) {
        if (m_doc.SP_TRASPORTO > 0) {
            const int codice = m_doc.COD_IVA_SP_TRASPORTO;
            const double imponibile =
                m_doc.SP_TRASPORTO_IVA
                    ? ARROTONDA_DECIMALI(2, m_doc.SP_TRASPORTO / (m_codici->codice(codice).VALORE / 100 + 1))
                    : m_doc.SP_TRASPORTO;
            rigaExtra(QStringLiteral("SPESE DI TRASPORTO"), imponibile, codice);
        }
        if (m_doc.SP_INCASSO > 0)
            rigaExtra(QStringLiteral("SPESE D'INCASSO "), m_doc.SP_INCASSO, m_doc.COD_IVA_SP_INCASSO);
        const documenti::SpeseVarie varie =
            documenti::CALCOLA_SPESE_VARIE(m_doc.SP_VARIE, m_doc.SP_VARIE_DESCR);
        if (varie.imponibile != 0)
            rigaExtra(m_doc.SP_VARIE_DESCR, varie.imponibile, varie.codiceIva,
                      varie.codiceIva == 0 ? QStringLiteral("N1") : QString());
    }
    riepilogo();
    chiudi(QStringLiteral("DatiBeniServizi"));
}

void Scrittore::riepilogo()
{
    INSIEME_IVA insieme;
    RECORD_CALCOLO_RIGA ultima;
    documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO(m_doc.CODICE, m_doc.TIPO_DOC.CODICE, insieme,
                                               m_doc.SCONTO_INCONDIZIONATO, ultima);
    // The rounding carried into the invoice joins the code-0 row (15 in 1009 and 1118).
    if (m_arrotondamento != 0) {
        const int codice =
            variante(Variante::Arrotondamento1009) || variante(Variante::Installazione1118) ? 15 : 0;
        auto it = std::find_if(insieme.begin(), insieme.end(),
                               [&](const RIEPILOGO_IVA &r) { return r.IVA.CODICE == codice; });
        if (it != insieme.end()) {
            it->IMPONIBILE += m_arrotondamento;
        } else {
            RIEPILOGO_IVA r;
            r.IVA.CODICE = codice;
            r.IMPONIBILE = m_arrotondamento;
            insieme.append(r);
        }
    }

    std::vector<Riepilogo> righe;
    auto aggiungi = [&](Riepilogo r) {
        for (Riepilogo &e : righe)
            if (e.aliquota == r.aliquota && e.natura == r.natura && e.riferimento == r.riferimento &&
                e.esigibilita == r.esigibilita) {
                e.imponibile += r.imponibile;
                e.imposta += r.imposta;
                return;
            }
        righe.push_back(r);
    };
    const QString esigibilita = m_esigibilita.isEmpty() ? QStringLiteral("S") : m_esigibilita;
    // Sundry costs described "RIVALSA" sit in the code-0 row; the file gives them a row of their own.
    const documenti::SpeseVarie varie = documenti::CALCOLA_SPESE_VARIE(m_doc.SP_VARIE, m_doc.SP_VARIE_DESCR);
    double rivalsa = 0;
    if (varie.imponibile != 0 && varie.codiceIva == 0 &&
        !documenti::fatturaProvvigioni(
            bound::scalar(m_db, QStringLiteral("SELECT COD_VETTORE FROM TB_DOCUMENTI WHERE CODICE = ?"),
                          {m_doc.CODICE})
                .toInt(),
            m_doc.N_COLLI))
        rivalsa = varie.imponibile;
    for (const RIEPILOGO_IVA &e : insieme) {
        Riepilogo r;
        const int codice = m_ivaDocumento.CODICE != 0 ? m_ivaDocumento.CODICE : e.IVA.CODICE;
        r.aliquota = m_ivaDocumento.CODICE != 0 ? m_ivaDocumento.VALORE : aliquotaCodice(e.IVA.CODICE);
        if (m_ivaDocumento.CODICE == 0 && e.IVA.CODICE == 4 && e.IMPOSTA == 0)
            r.aliquota = 0; // books whose VAT the publisher paid
        r.imponibile = e.IMPONIBILE;
        r.imposta = r.aliquota == 0 ? 0 : e.IMPOSTA;
        r.esigibilita = esigibilita;
        if (e.IVA.CODICE == 0 && rivalsa != 0) {
            r.imponibile -= rivalsa;
            Riepilogo n;
            n.aliquota = 0;
            n.natura = QStringLiteral("N1");
            n.imponibile = rivalsa;
            n.esigibilita = esigibilita;
            aggiungi(n);
        }
        if (r.aliquota < 0)
            continue;
        if (r.aliquota == 0) {
            r.natura = m_nature.natura(codice);
            r.descrizioneNatura = m_nature.descrizione(codice);
            if (m_ivaDocumento.CODICE != 0)
                r.riferimento = m_ivaDocumento.DESCRIZIONE.trimmed();
        }
        aggiungi(r);
    }
    if (m_vuoti != 0) {
        Riepilogo r;
        r.natura = QStringLiteral("N2.2");
        r.imponibile = m_consegnati - m_resi;
        r.esigibilita = QStringLiteral("I");
        r.riferimento = QStringLiteral("Art. 15 Dpr n.633 del 26/10/72 e succ. modifiche ");
        righe.push_back(r);
    }

    const bool conArrotondamento =
        variante(Variante::ArrotondamentoRiepilogo) &&
        !(m_doc.IMPORTO_ARROTONDAMENTO > 0 && IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S"));
    QString esigibilitaEtichetta;
    for (const Riepilogo &r : righe) {
        if (ARROTONDA_DECIMALI(2, r.imponibile) == 0)
            continue;
        // The taxable in ten-thousandths, so that the amount written and the rounding agree.
        const qint64 i4 = std::llrint(ARROTONDA_DECIMALI(2, r.imponibile) * 10000);
        qint64 r4 = 0;
        apri(QStringLiteral("DatiRiepilogo"));
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, r.aliquota));
        if (!r.natura.isEmpty()) {
            el(QStringLiteral("Natura"), r.natura);
            m_esito.memo << r.descrizioneNatura.right(15).rightJustified(15) + r.natura.rightJustified(5);
        }
        if (conArrotondamento) {
            const qint64 a = std::llround(double(i4) * 100000);
            const qint64 b = std::llround(r.imponibile * 100000 * 10000);
            r4 = std::llround(std::llround(double(a - b)) / 100000.0);
            if (r4 != 0)
                el(QStringLiteral("Arrotondamento"), FORMATTA_NUMERO_PA(5, double(r4) / 10000));
        }
        const qint64 c = std::llround(r.imponibile * 10000 + double(r4));
        if (c != i4)
            m_esito.messaggiErrore << TESTO_ERRORE_SDI(422) + QStringLiteral(" diff. : ") +
                                          floatToStr(double(i4 - c) / 10000);
        el(QStringLiteral("ImponibileImporto"), FORMATTA_NUMERO_PA(2, double(i4) / 10000));
        el(QStringLiteral("Imposta"), FORMATTA_NUMERO_PA(2, ARROTONDA_DECIMALI(2, r.imposta)));
        el(QStringLiteral("EsigibilitaIVA"), r.esigibilita);
        el(QStringLiteral("RiferimentoNormativo"), TRONCA_TESTO(testoPA(r.riferimento), 100));
        chiudi(QStringLiteral("DatiRiepilogo"));
        esigibilitaEtichetta = r.esigibilita;
    }
    if (!esigibilitaEtichetta.isEmpty())
        m_esito.etichette[9].testo = QStringLiteral("Esigibilità IVA [") + esigibilitaEtichetta +
                                     QStringLiteral("] : ") + m_esito.etichette[9].testo;
}

void Scrittore::pagamento()
{
    const QString ditta = m_db.hasColumn(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("COD_DITTA"))
                              ? QStringLiteral("S.COD_DITTA")
                              : QStringLiteral("1");
    bound::Rows r(
        m_db,
        QStringLiteral("SC.COD_BANCA_PRESENTAZIONE, %1, SC.DM_SCADENZA, SC.IMPORTO ")
                .arg(ditta)
                .prepend(QStringLiteral("SELECT ")) +
            QStringLiteral("FROM TB_SCHEDARIO S INNER JOIN TB_SCADENZIARIO SC ON S.CODICE = SC.COD_DOCUMENTO "
                           "WHERE S.COD_DOCUMENTO = ? ORDER BY SC.DM_SCADENZA, SC.ORDINE"),
        {m_doc.CODICE});
    if (r.size() == 0) {
        etichetta(6, QStringLiteral("- Non Presenti pagamenti in scadenza "), EtichettaPA::Rosso);
        return;
    }
    const bool notaCredito = m_doc.TIPO_DOC.CODICE_PA.trimmed() == QLatin1String("TD04");
    QString modalita = m_doc.PAGAMENTI.SDI_MODALITAPAGAMENTO.trimmed();
    if (modalita.isEmpty())
        modalita = QStringLiteral("MP05");
    QString ultimoIban;
    apri(QStringLiteral("DatiPagamento"));
    el(QStringLiteral("CondizioniPagamento"), QStringLiteral("TP02"));
    while (r.next()) {
        apri(QStringLiteral("DettaglioPagamento"));
        el(QStringLiteral("ModalitaPagamento"), modalita);
        el(QStringLiteral("DataScadenzaPagamento"), data(r.value(2).toDateTime()));
        const double importo = r.number(3);
        el(QStringLiteral("ImportoPagamento"), FORMATTA_NUMERO_PA(2, notaCredito ? -importo : importo));
        const int banca = r.integer(0);
        if (banca > 0) {
            bound::Rows b(
                m_db, QStringLiteral("SELECT IBAN FROM TB_DITTA_BANCA WHERE COD_BANCA = ? AND COD_DITTA = ?"),
                {banca, r.integer(1)});
            if (b.next()) {
                QString iban = b.text(0);
                iban.remove(QLatin1Char('.'));
                iban.remove(QLatin1Char(' '));
                iban = iban.toUpper();
                el(QStringLiteral("IBAN"), iban);
                if (!iban.isEmpty())
                    ultimoIban = iban;
            }
            bound::Rows a(m_db, QStringLiteral("SELECT ABI, CAB FROM TB_BANCHE WHERE CODICE = ?"), {banca});
            if (a.next()) {
                const QString abi = a.text(0).trimmed();
                const QString cab = a.text(1).trimmed();
                if (!abi.isEmpty())
                    el(QStringLiteral("ABI"), abi.rightJustified(5, QLatin1Char('0')));
                if (!cab.isEmpty())
                    el(QStringLiteral("CAB"), cab.rightJustified(5, QLatin1Char('0')));
            }
        }
        chiudi(QStringLiteral("DettaglioPagamento"));
    }
    chiudi(QStringLiteral("DatiPagamento"));
    etichetta(6, QStringLiteral("- Presenti in scadenza i pagamenti : ") + ultimoIban);
}

void Scrittore::genera(int documento)
{
    m_esito.documento = documento;
    m_esito.cartella = QString();
    QVariant cartellaRegistro;
    if (LEGGI_REGISTRO(CHIAVE_INSTALLAZIONE(), QStringLiteral("PA_DOCUMENTI"), REG_TESTO, cartellaRegistro))
        m_esito.cartella = cartellaRegistro.toString();
    if (m_esito.cartella.isEmpty())
        m_esito.cartella = IMPOSTAZIONI.PA_DOCUMENTI;

    CARICA_DOCUMENTO_DA_DATABASE(documento, true, m_doc);
    m_differita = tipoDifferito(m_doc.TIPO_DOC.CODICE);
    m_formato = m_doc.PA.FORMATO_TRASMISSIONE.trimmed();
    m_esito.formato = m_formato;
    m_esigibilita = m_doc.PA.ESIGIBILITAIVA.trimmed();
    documenti::CodiciIva codici(m_db);
    m_codici = &codici;
    if (m_doc.CODICE_IVA != 0)
        m_ivaDocumento = codici.codice(m_doc.CODICE_IVA);

    if (m_doc.TIPO_DOC.CODICE == documenti::tipo::FATTURA_DIFFERITA)
        avvisoIvaDifferita();

    // Totals and general expenses.
    double totaleIva = 0, totaleImponibile = 0, totaleDocumento = 0, trasporto = 0;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(documento, totaleIva, totaleImponibile, totaleDocumento, trasporto,
                                        unita);
    m_spese = documenti::CALCOLA_SPESE_GENERALI(documento, m_doc.TIPO_DOC.CODICE);
    m_imponibile = totaleImponibile + m_spese.generali;
    m_esito.etichette[9].testo = formattaConMaschera(FORMATO_IMPORTI, m_imponibile);
    m_esito.etichette[9].visibile = m_spese.generali != 0 || m_imponibile > 0;

    leggiScheda();
    m_ritenuta = m_scheda.CODICE != 0 && m_scheda.RA_IMPORTO > 0;
    m_ditta = leggiDitta(m_db, m_doc.COD_DITTA);
    static const QRegularExpression pivaFile(QStringLiteral("^[A-Z0-9]{1,28}$"));
    if (!pivaFile.match(m_ditta.piva).hasMatch())
        throw Errore(QStringLiteral("Partita IVA della ditta non valida per il nome del file: \"%1\".")
                         .arg(m_ditta.piva));
    m_codiceIntermediario = m_ditta.intermediario;
    if (m_codiceIntermediario > 0) {
        CARICA_ANAGRAFICA_DA_DATABASE(m_codiceIntermediario, false, m_intermediario);
        if (m_intermediario.RAGSOC.toUpper().contains(QLatin1String("QUIVEX")))
            m_codiceIntermediario = 0;
    }
    if (m_ditta.terzo > 0)
        CARICA_ANAGRAFICA_DA_DATABASE(m_ditta.terzo, false, m_terzo);

    CARICA_ANAGRAFICA_DA_DATABASE(m_doc.COD_ANAG, false, m_cliente);
    m_noteCliente = bound::scalar(m_db, QStringLiteral("SELECT NOTE FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                                  {m_doc.COD_ANAG})
                        .toString();
    m_esito.anagrafica = m_doc.COD_ANAG;
    destinatario();

    // Rounding carried into the invoice (the card's adjustment, with its sign), deposits.
    if (m_doc.IMPORTO_ARROTONDAMENTO != 0 &&
        ((variante(Variante::Arrotondamento1009) && IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S")) ||
         documenti::arrotondamentoRiportato(m_cliente.FLAG_ARROTONDAMENTO)))
        m_arrotondamento = ARROTONDA_DECIMALI(
            2, documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(documento, m_cliente.FLAG_ARROTONDAMENTO,
                                                           m_doc.IMPORTO_ARROTONDAMENTO));
    if (variante(Variante::Installazione1118))
        m_vuoti =
            documenti::CALCOLA_VUOTI_DOCUMENTO(documento, m_consegnati, m_resi, 0, m_doc.TIPO_DOC.CODICE);

    // The file's content, then the progressive under the lock, the file and its link.
    m_righe = leggiRighe(m_db, documento, m_differita);
    numeraRighe();

    m_progressivo = scegliProgressivo(m_esito.cartella);
    m_esito.progressivo = m_progressivo;
    QString cartella = PERCORSO_LOCALE(m_esito.cartella);
    if (cartella.isEmpty()) {
        const QString dove = QStringLiteral("in \"File\" > \"Opzioni\", scheda \"4. Stampe e Documenti\", "
                                            "alla voce \"Archivio fatture elettroniche emesse\".");
        throw Errore(m_esito.cartella.trimmed().isEmpty()
                         ? QStringLiteral("La cartella delle fatture elettroniche emesse non è impostata: "
                                          "sceglierla ") +
                               dove
                         : QStringLiteral("La cartella delle fatture elettroniche emesse \"%1\" non è "
                                          "raggiungibile: controllarla ")
                                   .arg(m_esito.cartella) +
                               dove);
    }
    QString separatore =
        m_esito.cartella.contains(QLatin1Char('\\')) && !m_esito.cartella.contains(QLatin1Char('/'))
            ? QStringLiteral("\\")
            : QStringLiteral("/");
    QString base = m_esito.cartella;
    if (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString nome = QStringLiteral("IT") + m_ditta.piva + QLatin1Char('_') +
                         QString::number(m_progressivo).rightJustified(5, QLatin1Char('0')) +
                         QStringLiteral(".xml");
    const QString link = base + separatore + nome;
    if (link.size() > 255)
        throw Errore(
            QStringLiteral("Il percorso del file è troppo lungo (al massimo 255 caratteri): %1").arg(link));
    if (!QDir().mkpath(cartella))
        throw Errore(
            QStringLiteral("Impossibile creare la cartella delle fatture elettroniche: %1").arg(cartella));
    const QString percorso = QDir(cartella).filePath(nome);
    etichetta(7, QStringLiteral("Nome file elaborato : ") + percorso);
    etichetta(8, QStringLiteral("- Progressivo Invio : ") +
                     QString::number(m_progressivo).rightJustified(5, QLatin1Char('0')) +
                     QString::number(QDate::currentDate().year()));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TXMLStreamWriter scrittore(&buffer, true, false);
    m_x = &scrittore;
    scrittore.WriteProlog();
    apri(QStringLiteral("ns0:FatturaElettronica versione=\"") + m_formato +
         QStringLiteral("\" xmlns:ns0=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                        "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
                        "fatturaordinaria_v1.2.xsd \" "));
    intestazione();
    apri(QStringLiteral("FatturaElettronicaBody"));
    datiGenerali();
    beniServizi();
    pagamento();
    chiudi(QStringLiteral("FatturaElettronicaBody"));
    scrittore.WriteTag(QStringLiteral("ns0:FatturaElettronica"), TXMLWriter::TagEnd);
    scrittore.Flush();
    m_x = nullptr;

    // The progressive and the link, then the file; the caller commits.
    bound::exec(
        m_db, QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET PROGRESSIVO_INVIO = ? WHERE COD_DOCUMENTO = ?"),
        {m_progressivo, documento});
    const int esistenti =
        bound::scalar(m_db,
                      QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? "
                                     "AND COD_SCHEDARIO = ? AND LINK_DOCUMENTO = ?"),
                      {documento, m_scheda.CODICE, link})
            .toInt();
    if (esistenti > 0)
        bound::exec(
            m_db,
            QStringLiteral("UPDATE TB_DOCUMENTI_COLLEGATI SET DATE_UPDATE = ? WHERE COD_DOCUMENTO = ? AND "
                           "COD_SCHEDARIO = ? AND LINK_DOCUMENTO = ?"),
            {bound::day(QDate::currentDate()), documento, m_scheda.CODICE, link});
    else
        bound::exec(m_db,
                    QStringLiteral(
                        "INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                        "LINK_DOCUMENTO, DATE_UPDATE, DESCRIZIONE) VALUES (?, ?, ?, ?, ?, ?)"),
                    {documento, m_scheda.CODICE, m_doc.COD_ANAG, link, bound::day(QDate::currentDate()),
                     DESCRIZIONE_LINK});
    m_esito.percorso = percorso;
    m_bytes = buffer.data();
}

} // namespace

int PREPARA_DOCUMENTO_PA(int documento)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    bound::Rows d(
        db,
        QStringLiteral("SELECT D.COD_ANAG, A.SDI_PA FROM TB_DOCUMENTI D LEFT JOIN TB_ANAGRAFICA A ON "
                       "A.CODICE = D.COD_ANAG WHERE D.CODICE = ?"),
        {documento});
    if (documento == 0 || !d.next())
        return 0;
    const int anagrafica = d.integer(0);
    const bool pa = d.integer(1) == 1;
    bound::Rows r(db,
                  QStringLiteral("SELECT ESIGIBILITAIVA, FORMATOTRASMISSIONE FROM TB_DOCUMENTI_ORDINI WHERE "
                                 "COD_DOCUMENTO = ?"),
                  {documento});
    const QString esigibilita = pa ? QStringLiteral("S") : QStringLiteral("I");
    const QString formato = pa ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
    if (!r.next()) {
        bound::exec(
            db,
            QStringLiteral("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA, "
                           "FORMATOTRASMISSIONE) VALUES (?, ?, ?, ?)"),
            {documento, anagrafica, esigibilita, formato});
    } else {
        const bool forza = pa || !variante(Variante::EsigibilitaLibera);
        if (forza && r.text(0).trimmed() != esigibilita)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET ESIGIBILITAIVA = ? WHERE COD_DOCUMENTO = ?"),
                {esigibilita, documento});
        if (r.text(1).trimmed() != formato)
            bound::exec(db,
                        QStringLiteral(
                            "UPDATE TB_DOCUMENTI_ORDINI SET FORMATOTRASMISSIONE = ? WHERE COD_DOCUMENTO = ?"),
                        {formato, documento});
    }
    transazione.commit();
    return documento;
}

RisultatoFatturaPA GENERA_FATTURA_PA(int documento, QString &percorso)
{
    percorso.clear();
    RisultatoFatturaPA esito;
    esito.documento = documento;
    CursoreAttesa attesa;
    db::Database &db = archivio();
    try {
        db::retryOnDeadlock(db, [&] {
            esito = RisultatoFatturaPA();
            esito.documento = documento;
            db::Transaction transazione(db, QStringLiteral("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO"));
            if (PREPARA_DOCUMENTO_PA(documento) == 0)
                throw Errore(MSG_DOCUMENTO_NON_TROVATO);
            Scrittore scrittore(db, esito);
            scrittore.genera(documento);

            // The file is complete before the rows are committed; a failed commit removes it (and
            // puts back the file it replaced), so no file is left without its link.
            QByteArray precedente;
            bool esisteva = false;
            {
                QFile vecchio(esito.percorso);
                if (vecchio.exists() && vecchio.open(QIODevice::ReadOnly)) {
                    precedente = vecchio.readAll();
                    esisteva = true;
                }
            }
            QSaveFile file(esito.percorso);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(scrittore.bytes()) != scrittore.bytes().size() || !file.commit())
                throw Errore(QStringLiteral("Impossibile scrivere il file %1: %2")
                                 .arg(esito.percorso, file.errorString()));
            PROTEGGI_FILE_DATI(esito.percorso);
            try {
                transazione.commit();
            } catch (...) {
                if (esisteva) {
                    QSaveFile ripristino(esito.percorso);
                    if (ripristino.open(QIODevice::WriteOnly) &&
                        ripristino.write(precedente) == precedente.size())
                        ripristino.commit();
                } else {
                    QFile::remove(esito.percorso);
                }
                throw;
            }
        });
        esito.generata = true;
        percorso = esito.percorso;
    } catch (const Errore &e) {
        esito.errore = e.messaggio;
    } catch (const NaturaNonValida &e) {
        esito.errore = e.messaggio();
    } catch (const db::DbError &e) {
        esito.errore = e.message();
    } catch (const XMLError &e) {
        esito.errore = e.message();
    }
    if (!esito.generata) {
        esito.percorso.clear();
        esito.progressivo = 0;
    }
    return esito;
}

} // namespace fatturapa

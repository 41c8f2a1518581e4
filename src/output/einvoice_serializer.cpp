/*
 * Turns a prepared invoice record into the bytes of a FatturaPA XML file and collects, in the
 * outcome passed in, the labels, memo lines and error messages about what was written. A
 * Serializzatore first prepares everything in memory (recipient code, numbered detail lines, extra
 * lines for expenses, rounding, deposits and discounts, then the VAT summary rows), and only
 * afterwards opens the XML writer and writes header, general data, detail lines, summary and
 * payments in the schema's order. While writing, a stack of open element names lets every replaced
 * character or shortened code be reported with its place in the file, and those reports become
 * error messages once the document is closed. SERIALIZZA_FATTURA_PA builds a fresh Serializzatore
 * for each call, so no state passes from one invoice to the next.
 */
#include "output/einvoice_serializer.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "core/services/amounts.h"
#include "core/services/xml.h"
#include "output/einvoice_format.h"
#include "output/einvoice_preflight.h"
#include "output/einvoice_variants.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>

namespace fatturapa
{

// Picks the rate and nature a line or expense is written with: a document-level VAT code, when
// set, overrides the one passed in. Codes 0 and 4 are always written at rate 0. A zero rate takes
// the code's nature, or N2.2 when the code has none; a non-zero rate leaves the nature empty.
// Example: code 4 whose nature is empty gives {0, "N2.2"}.
AliquotaNaturaPA aliquotaNaturaPA(const DatiFatturaPA &dati, int codiceIva)
{
    const int codice = dati.codiceIvaDocumento != 0 ? dati.codiceIvaDocumento : codiceIva;
    const CodiceIvaPA c = dati.codici.value(codice);
    AliquotaNaturaPA r;
    // Books whose VAT the publisher paid carry no VAT on the shop's documents.
    r.aliquota = codice == 4 || codice == 0 ? 0 : c.aliquota;
    if (r.aliquota == 0)
        r.natura = c.natura.isEmpty() ? QStringLiteral("N2.2") : c.natura;
    return r;
}

QString nomeFilePA(const QString &piva, int progressivo)
{
    // Five digits are the minimum: rightJustified does not truncate, so 123456 stays six digits.
    // Example: piva "12345678901" with progressivo 7 gives "IT12345678901_00007.xml".
    return QStringLiteral("IT") + piva + QLatin1Char('_') +
           QString::number(progressivo).rightJustified(5, QLatin1Char('0')) + QStringLiteral(".xml");
}

namespace
{

// An invalid date, or one in year 1900 or earlier, becomes an empty string rather than a date.
QString data(const QDateTime &d)
{
    return d.isValid() && d.date().year() > 1900 ? d.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                 : QString();
}

// The line computation of a line, at the document-level VAT code when there is one; no gift flag
// and no unconditional discount (the callers add them).
RECORD_CALCOLO_RIGA calcoloRiga(const DatiFatturaPA &d, const RigaPA &g)
{
    const int codice = d.codiceIvaDocumento != 0 ? d.codiceIvaDocumento : g.codiceIva;
    RECORD_CALCOLO_RIGA c;
    c.PREZZO = g.prezzo;
    c.SC1 = g.sc1;
    c.SC2 = g.sc2;
    c.SC3 = g.sc3;
    // The tare is subtracted here; preparaRighe may still pick a different written quantity, but
    // the amount is always computed on qta minus tara.
    c.QTA = g.qta - g.tara;
    c.QTA_VENDITA = g.qtaVendita;
    c.QTA_RIMASTA = g.qtaRimasta;
    // The rate comes from the chosen code, with no special case for codes 0 and 4, unlike
    // aliquotaNaturaPA.
    c.IVA = d.codici.value(codice).aliquota;
    c.CODICE_IVA = codice;
    c.IVA_INCLUSA = g.ivaInclusa;
    c.COD_MONETA = g.moneta;
    c.SC1_LORDO = g.sc1Lordo;
    return c;
}

// One AltriDatiGestionali block.
struct AltroDato {
    QString tipo, testo, numero, quando;
};

// One DettaglioLinee as it will be written (texts as they come: replaced and cut when written).
struct LineaFile {
    int numero = 0;
    QString codiceTipo, codiceValore;
    QString descrizione;
    QString quantita, unita;
    QString unitario;
    QList<double> sconti;
    double totale = 0;
    // Decimals of PrezzoTotale; extra lines keep 2, article lines take the installation's setting.
    int decimaliTotale = 2;
    // The rate and nature written on the line; it also decides which summary row must exist for
    // it.
    AliquotaNaturaPA chiave;
    // Written as Ritenuta "SI" on the line.
    bool ritenuta = false;
    // Written in order, one AltriDatiGestionali each, after Natura.
    QList<AltroDato> altri;
};

// One DatiRiepilogo.
struct RigaRiepilogo {
    AliquotaNaturaPA chiave;
    QString esigibilita;
    QString riferimento;
    QString descrizioneNatura;
    // Summed unrounded; rounding to 2 decimals happens only when the total and the file are
    // written.
    double imponibile = 0;
    double imposta = 0;
};

// Holds references to the input and the outcome, so both must outlive it; scrivi is the single
// entry point and is meant to run once per instance, since its lists are only appended to.
class Serializzatore
{
  public:
    Serializzatore(const DatiFatturaPA &d, RisultatoFatturaPA &esito) : m_d(d), m_esito(esito) {}
    QByteArray scrivi(int progressivo, int anno);

  private:
    // A text element, replaced first, then cut to n characters (n < 0: whole): the schema counts
    // characters of what is written.
    void el(const QString &nome, const QString &t, qsizetype n = -1);
    // The same for a code whose cut the outcome lists (UnitaMisura, CodiceTipo).
    void elCodice(const QString &nome, const QString &t, qsizetype n);
    // An identifier exactly as it stands (the pre-flight refuses one the file cannot hold so).
    void id(const QString &nome, const QString &t) { m_x->WriteElement(nome, identificativoPA(t)); }
    // Records a code shortened to the schema's length as "place \"value\" scritto \"written\"",
    // for the message scrivi adds after the file is closed.
    void tagliato(const QString &nome, const QString &valore, const QString &scritto);
    void apri(const QString &nome)
    {
        // Every apri must be matched by a chiudi with the same name, or dove() would name places
        // from a wrong stack.
        m_blocchi << nome;
        m_x->WriteTag(nome, TXMLWriter::TagStart);
    }
    void chiudi(const QString &nome)
    {
        m_blocchi.removeLast();
        m_x->WriteTag(nome, TXMLWriter::TagEnd);
    }
    void etichetta(int n, const QString &t, EtichettaPA::Colore c = EtichettaPA::Normale)
    {
        m_esito.etichette[n].testo = t;
        m_esito.etichette[n].colore = c;
    }

    void destinatario();
    QString dove(const QString &nome) const;
    void segnala(const QString &nome);
    void contatti();
    void prepara();
    void numeraRighe();
    void preparaRighe();
    void altriDati(const RigaPA &g, const QList<const RigaPA *> &note, LineaFile &l) const;
    void preparaExtra();
    void preparaRiepilogo();
    void extra(const QString &descrizione, double importo, const AliquotaNaturaPA &chiave,
               bool ritenuta = false);

    void intestazione(int progressivo, int anno);
    void datiGenerali();
    void riferimento(const RiferimentoPA &r);
    void beniServizi();
    void pagamento();

    const DatiFatturaPA &m_d;
    RisultatoFatturaPA &m_esito;
    // Set only while scrivi writes; the preparation steps run before it exists and must not write.
    TXMLWriter *m_x = nullptr;
    QStringList m_blocchi;    // the elements open where el() writes
    int m_riga = 0;           // the DettaglioLinee being written
    QStringList m_sostituiti; // where a character became "?"
    QStringList m_tagliati;   // the codes cut at the schema's length, with their values
    // CodiceDestinatario as written; "0000000" makes the PEC address the route and is checked
    // again by contatti, intestazione and the labels.
    QString m_destinatario;
    // Defaults to "S"; every summary row but the deposits' row takes it.
    QString m_esigibilita;
    std::vector<int> m_numeri; // NumeroLinea of each line of m_d.righe (0: not written)
    QList<LineaFile> m_linee;
    QList<RigaRiepilogo> m_riepilogo;
    // The next NumeroLinea free after the article lines; extra() takes numbers from it in the
    // order the extras are added.
    int m_prossimo = 1;
    // Counts only article lines, not extras; shown in the memo and in label 5.
    int m_articoli = 0;
    // Sum of the summary rows, each rounded to 2 decimals; written as ImportoTotaleDocumento.
    double m_totale = 0;
    // Rate and nature of the pension-fund contribution, taken from the general-expenses VAT code;
    // its summary row is kept even at zero.
    AliquotaNaturaPA m_chiaveCassa;
};

// Fills label 1 with the route and label 3 with the PEC state; for a format other than FPA12 or
// FPR12 the code stays empty and no label 1 is set.
void Serializzatore::destinatario()
{
    m_destinatario.clear();
    if (m_d.formato == QLatin1String("FPA12")) {
        m_destinatario = m_d.cliente.cuu.trimmed().toUpper();
        if (m_destinatario.isEmpty())
            etichetta(1, QStringLiteral("- Codice Univoco ufficio: ! ASSENTE ! "), EtichettaPA::Rosso);
        else
            etichetta(1, QStringLiteral("- Codice Univoco ufficio: ") + m_destinatario);
    } else if (m_d.formato == QLatin1String("FPR12")) {
        etichetta(1, QStringLiteral("- Sistema fatturazione verso i privati "), EtichettaPA::Verde);
        m_destinatario = m_d.cliente.codiceDestinatario.trimmed().toUpper();
        // A foreign customer without a code of its own: the exchange system's code for foreign
        // recipients, San Marino its tax office's.
        const QString nazione = m_d.cliente.pivaNazione.trimmed().toUpper();
        const bool estero = !nazione.isEmpty() && nazione != QLatin1String("IT");
        // Both an empty code and "0000000" are replaced for a foreign customer, so a foreign
        // recipient never goes by PEC.
        if (estero && (m_destinatario.isEmpty() || m_destinatario == QLatin1String("0000000")))
            m_destinatario =
                nazione == QLatin1String("SM") ? QStringLiteral("2R4GTO8") : QStringLiteral("XXXXXXX");
        else if (m_destinatario.isEmpty())
            m_destinatario = QStringLiteral("0000000");
    }
    // Runs for both formats: an FPA12 office code of "0000000" also gets the PEC label.
    if (m_destinatario == QLatin1String("0000000")) {
        const QString pec = m_d.cliente.pec.trimmed();
        if (pecPA(pec))
            etichetta(3, QStringLiteral("- Mail PEC Destinatario : ") + pec, EtichettaPA::Verde);
        else if (!pec.isEmpty())
            etichetta(3, QStringLiteral("- Mail PEC Destinatario non ammessa : ") + pec, EtichettaPA::Rosso);
        else
            etichetta(3, QStringLiteral("- Mail PEC del destinatario non presente "), EtichettaPA::Rosso);
    }
    m_esito.destinatario = m_destinatario;
}

// Writes every text element through testoPA, so the place of any replaced character is recorded
// even when the text is also cut.
void Serializzatore::el(const QString &nome, const QString &t, qsizetype n)
{
    bool sostituito = false;
    const QString scritto = testoPA(t, n, sostituito);
    if (sostituito)
        segnala(nome);
    m_x->WriteElement(nome, scritto);
}

// Measures the text after replacement, since that is what gets cut. Example: UnitaMisura
// "CONFEZIONI12" with n 10 is reported as shortened to "CONFEZIONI"; an empty unit is never
// reported.
void Serializzatore::elCodice(const QString &nome, const QString &t, qsizetype n)
{
    const QString intero = testoPA(t);
    if (intero.size() > n)
        tagliato(nome, t, intero.left(n));
    el(nome, t, n);
}

void Serializzatore::tagliato(const QString &nome, const QString &valore, const QString &scritto)
{
    m_tagliati << QStringLiteral("%1 \"%2\" scritto \"%3\"").arg(dove(nome), valore, scritto);
}

// An element named for the outcome by the block it stands in.
QString Serializzatore::dove(const QString &nome) const
{
    // Checks the named blocks in a fixed order, so a DettaglioLinee inside anything still names
    // the line by m_riga.
    const auto in = [&](const char *blocco) { return m_blocchi.contains(QLatin1String(blocco)); };
    if (in("DettaglioLinee"))
        return nome + QStringLiteral(" della riga %1").arg(m_riga);
    if (in("CedentePrestatore"))
        return nome + QStringLiteral(" della ditta");
    if (in("CessionarioCommittente"))
        return nome + QStringLiteral(" del cliente");
    if (in("TerzoIntermediarioOSoggettoEmittente"))
        return nome + QStringLiteral(" del terzo intermediario");
    if (in("DatiRiepilogo"))
        return nome + QStringLiteral(" del riepilogo IVA");
    // Elsewhere the innermost open block names the place, e.g. "IBAN di DettaglioPagamento";
    // inside DatiGeneraliDocumento only the element's name is kept.
    if (!in("DatiGeneraliDocumento") && !m_blocchi.isEmpty())
        return nome + QStringLiteral(" di ") + m_blocchi.constLast();
    return nome;
}

// An element where a character the file cannot hold became "?".
void Serializzatore::segnala(const QString &nome)
{
    const QString d = dove(nome);
    // The same place is listed once, however many elements there are replaced.
    if (!m_sostituiti.contains(d))
        m_sostituiti << d;
}

// The company's (or intermediary's) phone, fax and e-mail and the recipient's PEC the schema cannot
// hold: left out of the file, and the outcome says so.
void Serializzatore::contatti()
{
    const QString telefono = QStringLiteral("da 5 a 12 caratteri, senza lettere accentate");
    const QString scheda = QStringLiteral("sulla scheda della ditta (\"File\" > \"Dati anagrafici DITTA\")");
    // Adds a message only for a value that is present and refused; an empty phone, fax or e-mail
    // is simply left out without a message.
    const auto fuori =
        [&](const QString &valore, bool ammesso, const QString &quale, const QString &regola,
            const QString &dove) {
            if (!valore.isEmpty() && !ammesso)
                m_esito.messaggiErrore
                    << documentoPA(m_d) +
                           QStringLiteral(
                               ": %1 \"%2\" non è nel file, perché il tracciato ammette %3: correggere "
                               "il dato %4.")
                               .arg(quale, valore, regola, dove);
        };
    const DittaPA &ditta = m_d.ditta;
    if (m_d.conIntermediario)
        fuori(m_d.intermediario.tel, telefonoPA(m_d.intermediario.tel),
              QStringLiteral("il telefono dell'intermediario"), telefono,
              QStringLiteral("sulla scheda anagrafica dell'intermediario"));
    fuori(ditta.tel, telefonoPA(ditta.tel), QStringLiteral("il telefono della ditta"), telefono, scheda);
    fuori(ditta.fax, telefonoPA(ditta.fax), QStringLiteral("il fax della ditta"), telefono, scheda);
    fuori(ditta.email, emailPA(ditta.email), QStringLiteral("l'e-mail della ditta"),
          QStringLiteral("da 7 a 256 caratteri nella forma nome@dominio.it"), scheda);
    // The customer's PEC is checked only when it is the route, the same condition under which
    // intestazione writes PECDestinatario.
    if (m_destinatario == QLatin1String("0000000"))
        fuori(m_d.cliente.pec.trimmed(), pecPA(m_d.cliente.pec), QStringLiteral("la PEC del cliente"),
              QStringLiteral("solo indirizzi nella forma nome@dominio.it, senza spazi né lettere accentate"),
              QStringLiteral("nella pagina \"2 Indirizzo FISCALE\" della scheda del cliente"));
}

// Builds an extra detail line with no code, quantity or discounts, its unit price equal to its
// total at 2 decimals.
void Serializzatore::extra(const QString &descrizione, double importo, const AliquotaNaturaPA &chiave,
                           bool ritenuta)
{
    LineaFile l;
    // Numbers follow the article lines because numeraRighe has raised m_prossimo past the highest
    // NumeroLinea before any extra is added.
    l.numero = m_prossimo++;
    l.descrizione = descrizione.trimmed().isEmpty() ? QStringLiteral(".") : descrizione;
    l.unitario = FORMATTA_NUMERO_PA(2, importo);
    l.totale = importo;
    l.chiave = chiave;
    l.ritenuta = ritenuta;
    m_linee << l;
}

// NumeroLinea: ORDINE_2 (a deferred invoice: the running count), the running count where
// ORDINE_2 is below 1 or already taken.
void Serializzatore::numeraRighe()
{
    // Lines at price 0 are left out of the file (number 0), except gifts under the
    // Installazione1118 variant.
    const bool i1118 = variante(Variante::Installazione1118);
    m_numeri.assign(m_d.righe.size(), 0);
    QSet<int> usati;
    int conteggio = 0;
    for (size_t i = 0; i < m_d.righe.size(); ++i) {
        const RigaPA &g = m_d.righe[i];
        if (g.prezzo == 0 && !(g.omaggio && i1118))
            continue;
        // A deferred invoice ignores ORDINE_2 and numbers in sequence; otherwise ORDINE_2 is tried
        // first.
        int n = m_d.differita ? conteggio + 1 : g.ordine2;
        // Example with ORDINE_2 values 3, 3, 0: the first line gets 3, the second finds 3 taken
        // and gets the count 2, the third gets count 3, finds it taken and moves on to 4;
        // m_prossimo ends at 5.
        if (n < 1 || usati.contains(n))
            n = conteggio + 1;
        while (usati.contains(n))
            ++n;
        usati.insert(n);
        m_numeri[i] = n;
        ++conteggio;
        // Keeps the extra lines' numbers above the highest one used, even when ORDINE_2 values
        // leave gaps.
        m_prossimo = std::max(m_prossimo, n + 1);
    }
}

// Builds one LineaFile per line numbered by numeraRighe, with code, quantity, unit price,
// discounts and other data, and writes their trace to the .csv log.
void Serializzatore::preparaRighe()
{
    const int decimaliQuantita = variante(Variante::QuantitaCinqueDecimali) ? 5 : 2;
    const int decimaliPrezzo = variante(Variante::PrezzoSeiDecimali)      ? 6
                               : variante(Variante::PrezzoCinqueDecimali) ? 5
                                                                          : 2;
    const int decimaliTotale = variante(Variante::TotaleCinqueDecimali) ? 5 : 2;
    // Must run before the loop below, which skips lines whose number is 0.
    numeraRighe();

    // The notes of each article line: free unpriced lines linked to it by ORDINE_1.
    QHash<std::pair<int, int>, QList<const RigaPA *>> note;
    // Notes are keyed by (documento, ORDINE_1) and looked up with the article line's (documento,
    // ORDINE_2), so a note attaches to the article whose ORDINE_2 equals its ORDINE_1.
    for (const RigaPA &n : m_d.righe)
        if (n.libera && n.prezzo == 0 && n.ordine1 != 0 && !n.descrizione.trimmed().isEmpty())
            note[{n.documento, n.ordine1}].append(&n);

    // Each article line's trace in the .csv log, written once for the file.
    QStringList traccia;
    for (size_t i = 0; i < m_d.righe.size(); ++i) {
        const RigaPA &g = m_d.righe[i];
        if (m_numeri[i] == 0)
            continue;
        const AliquotaNaturaPA chiave = aliquotaNaturaPA(m_d, g.codiceIva);
        // The line is computed twice: without the gift flag for the amount written, with it only
        // to learn whether the gift carries VAT.
        RECORD_CALCOLO_RIGA c = calcoloRiga(m_d, g);
        RECORD_CALCOLO_RIGA conOmaggio = c;
        conOmaggio.OMAGGIO = g.omaggio;
        double netto = 0, nettoOmaggio = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        CALCOLA_IMPORTO_RIGA(conOmaggio, nettoOmaggio);
        // A gift carries VAT when the line computation charges it; one without VAT is written at 0.
        const bool omaggioSenzaIva = g.omaggio && (conOmaggio.IVA_RIGA == 0 || chiave.aliquota == 0);

        LineaFile l;
        l.numero = m_numeri[i];
        l.chiave = chiave;
        l.decimaliTotale = decimaliTotale;
        l.ritenuta = m_d.ritenuta;
        const bool cartaDocente = g.categoria == QLatin1String("CARTADELDOCENTE");
        // Code choice: an EAN wins; then, with an internal article code, the teacher-card category
        // writes codInterno, any other line codInternoArticolo under titLinea2 or a default type;
        // with none, no CodiceArticolo block is written.
        if (!g.ean.isEmpty()) {
            l.codiceTipo = QStringLiteral("EAN");
            l.codiceValore = g.ean;
        } else if (!g.codInternoArticolo.isEmpty() && cartaDocente) {
            l.codiceTipo = QStringLiteral("CARTADELDOCENTE");
            l.codiceValore = g.codInterno;
        } else if (!g.codInternoArticolo.isEmpty()) {
            l.codiceTipo = g.titLinea2.isEmpty() ? QStringLiteral("Codice Art. fornitore") : g.titLinea2;
            l.codiceValore = g.codInternoArticolo;
        }
        const QString descrizione = g.descrizione.trimmed();
        l.descrizione = descrizione.isEmpty() ? QStringLiteral(".") : descrizione;

        double q = g.qta - g.tara;
        if (variante(Variante::QuantitaMenoRimasta))
            q = g.qta - g.qtaRimasta;
        else if (variante(Variante::QuantitaVendita))
            q = g.qtaVendita;
        // A negative quantity is written as its absolute value with a negative unit price.
        const double segno = q < 0 ? -1 : 1;
        if (!cartaDocente) {
            // The decimals the quantity holds (up to 8), at least 2 or the installation's.
            const int minimi = !g.pezzo.isEmpty() ? decimaliQuantita : (q != 0 ? 5 : 2);
            l.quantita = numeroPA(std::fabs(q), q != 0 ? minimi : 2, q != 0 ? 8 : 2);
            if (q != 0 && !g.pezzo.isEmpty())
                l.unita = g.pezzo;
        }
        // The unit price: a VAT-included line its net unit price after the discounts (no
        // ScontoMaggiorazione); any other line its price and its discounts in cascade.
        const double unitario = g.ivaInclusa ? netto : g.prezzo;
        if (omaggioSenzaIva)
            l.unitario = numeroPA(0, decimaliPrezzo, 8);
        else
            l.unitario = numeroPA(segno * unitario, decimaliPrezzo, 8);
        // Discounts are written only for lines priced without VAT; zero or negative discounts are
        // dropped.
        if (!g.ivaInclusa && !omaggioSenzaIva)
            for (const double sc : {g.sc1, g.sc2, g.sc3})
                if (sc > 0)
                    l.sconti << sc;
        // A gift without VAT is written at 0 both in unit price and total.
        l.totale = omaggioSenzaIva ? 0 : importo;
        if (g.omaggio)
            l.altri << AltroDato{QStringLiteral("NOTA"), QStringLiteral("OMAGGIO"), {}, {}};
        // Fields are joined with ";" and numbers go through floatToStr; the description is not
        // escaped.
        traccia << g.descrizione + QLatin1Char(';') + floatToStr(q) + QLatin1Char(';') +
                       floatToStr(unitario) + QLatin1Char(';') + floatToStr(l.totale) + QLatin1Char(';') +
                       QString::number(g.codiceIva);

        // Appends the line's other data after any "OMAGGIO" note, keeping that order in the file.
        altriDati(g, note.value({g.documento, g.ordine2}), l);
        m_linee << l;
        ++m_articoli;
    }
    // One log write for all lines, after the loop.
    SCRIVI_LOG_RIGHE(traccia, QStringLiteral(".csv"));
}

// A line's other data: the list price of a VAT-included book, destinations, returns, lot, excise,
// weight, delivery notes and its notes.
void Serializzatore::altriDati(const RigaPA &g, const QList<const RigaPA *> &note, LineaFile &l) const
{
    // Only for a VAT-included line at code 4 that is not a gift.
    if (g.ivaInclusa && g.codiceIva == 4 && !g.omaggio) {
        // The "senza IVA" figure is the line price divided by 1.04, while "PrzPubb." shows the
        // list price and "Sc." the first discount.
        const double nettoListino = g.prezzo / 1.04;
        l.altri << AltroDato{
            QStringLiteral("AltriDati"),
            QStringLiteral("PrzPubb. ") + formattaConMaschera(FORMATO_IMPORTI, g.listino) +
                QStringLiteral(" senza IVA ") + formattaConMaschera(FORMATO_IMPORTI, nettoListino) +
                QStringLiteral(" Sc. ") + formattaConMaschera(FORMATO_IMPORTI, g.sc1) + QStringLiteral("%"),
            {},
            {}};
    }
    // Each destination list gives type, text and number from its first three entries; missing
    // entries become empty strings.
    for (const QStringList &b : g.destinazioni)
        l.altri << AltroDato{b.value(0), b.value(1), b.value(2), {}};
    if (g.qtaRimasta != 0)
        l.altri << AltroDato{QStringLiteral("RESO"),
                             QStringLiteral(" Q. : ") + floatToStr(g.qta) + QStringLiteral(" RESO : ") +
                                 floatToStr(g.qtaRimasta) + QStringLiteral(" CONSEGNATA : ") +
                                 floatToStr(g.qta - g.qtaRimasta),
                             {},
                             {}};
    if (!g.lotto.isEmpty()) {
        l.altri << AltroDato{QStringLiteral("LOTTO"), g.lotto, {}, {}};
        // The lot's expiry is taken from the line's delivery date and written only when that date
        // passes data().
        if (!variante(Variante::SenzaScadenzaLotto) && !data(g.consegna).isEmpty())
            l.altri << AltroDato{QStringLiteral("SCADENZA"), {}, {}, data(g.consegna)};
    }
    if (g.accisa != 0)
        l.altri << AltroDato{
            QStringLiteral("ACCISE"), QStringLiteral("EURO"), FORMATTA_NUMERO_PA(2, g.accisa), {}};
    if (variante(Variante::PesoImpianto) && g.qtaVendita != 0)
        l.altri << AltroDato{
            QStringLiteral("PESO"), QStringLiteral("KG."), FORMATTA_NUMERO_PA(5, g.qtaVendita), {}};
    if (variante(Variante::PesoImpianto) && !g.ddtImpianto.isEmpty()) {
        l.altri << AltroDato{QStringLiteral("DDT"), g.ddtImpianto, {}, {}};
        l.altri << AltroDato{QStringLiteral("IMPIANTO"), g.impianto, {}, {}};
    }
    // A deferred invoice repeats the DDT title on each line unless the variant turns it off.
    if (m_d.differita && !variante(Variante::SenzaDdtRighe))
        l.altri << AltroDato{QStringLiteral("DDT"), g.titoloDdt, {}, {}};
    // The note's TipoDato is "NOTA" plus ORDINE_1 and ORDINE_2 as two digits each, e.g. 3 and 12
    // give "NOTA0312"; el() cuts it to 10 characters when written.
    for (const RigaPA *n : note)
        l.altri << AltroDato{QStringLiteral("NOTA") +
                                 QString::number(n->ordine1).rightJustified(2, QLatin1Char('0')) +
                                 QString::number(n->ordine2).rightJustified(2, QLatin1Char('0')),
                             n->descrizione.trimmed(),
                             {},
                             {}};
}

// The extra lines, each at the VAT code and amount the summary holds it.
void Serializzatore::preparaExtra()
{
    // Adds the extra lines in a fixed order, which is also the order of their NumeroLinea.
    const SpesePA &s = m_d.spese;
    // Used for the "varie" expenses at code 0 and for the gifts' line, matching the N1 rows
    // preparaRiepilogo builds for them.
    const AliquotaNaturaPA rivalsa{0, QStringLiteral("N1")};
    // General expenses are skipped for a commission invoice, like transport, collection and sundry
    // expenses below.
    if (!m_d.provvigioni && s.generali != 0)
        extra(QStringLiteral("Spese generali ex art. 13 ( ") + floatToStr(s.percentualeGenerali) +
                  QStringLiteral("% su onorari )"),
              s.generali, aliquotaNaturaPA(m_d, s.codiceGenerali), m_d.ritenuta);
    if (m_d.arrotondamento != 0)
        extra(QStringLiteral("Arrotondamento complessivo sul Totale fattura. ( Arr. Corrente ") +
                  floatToStr(m_d.arrotondamentoCorrente) + QStringLiteral(", arr. Precc ") +
                  floatToStr(m_d.arrotondamentoPrecedente) + QStringLiteral(" )"),
              m_d.arrotondamento,
              {0, variante(Variante::Installazione1118) ? QStringLiteral("N1") : QStringLiteral("N2.2")});
    if (m_d.vuoti != 0)
        extra(QStringLiteral(
                  "Totale importo cauzioni escluse da iva Art.15 del Dpr n.633 del 26/10/72 e succ. mod."),
              m_d.vuoti, {0, QStringLiteral("N2.2")});
    // Applied as a fourth discount so the difference is what the computation would take off each
    // line.
    if (m_d.scontoIncondizionato > 0) {
        // The unconditional discount per rate and nature, as the summary takes it off each line.
        std::map<AliquotaNaturaPA, double> sconti;
        for (const RigaPA &g : m_d.righe) {
            // Unlike numeraRighe, every priced line counts here, including lines the file does not
            // write.
            if (g.prezzo == 0)
                continue;
            RECORD_CALCOLO_RIGA c = calcoloRiga(m_d, g);
            RECORD_CALCOLO_RIGA cs = c;
            cs.SC4 = m_d.scontoIncondizionato;
            double n = 0, ns = 0;
            const double pieno = CALCOLA_IMPORTO_RIGA(c, n);
            const double scontato = CALCOLA_IMPORTO_RIGA(cs, ns);
            RECORD_CALCOLO_RIGA o = c;
            o.OMAGGIO = g.omaggio;
            CALCOLA_IMPORTO_RIGA(o, n);
            // Gifts written at 0 are skipped so the discount line does not reduce an amount the
            // file never shows.
            if (g.omaggio && (o.IVA_RIGA == 0 || aliquotaNaturaPA(m_d, g.codiceIva).aliquota == 0))
                continue; // written at 0
            // Example: a line at 100.00 that becomes 90.00 with the discount adds 10.00 under its
            // rate and nature.
            sconti[aliquotaNaturaPA(m_d, g.codiceIva)] += pieno - scontato;
        }
        // One negative line per rate and nature, in the map's order of AliquotaNaturaPA; a group
        // that rounds to 0.00 gets no line.
        for (const auto &[chiave, importo] : sconti)
            if (ARROTONDA_DECIMALI(2, importo) != 0)
                extra(QStringLiteral("SCONTO ") + floatToStr(m_d.scontoIncondizionato) +
                          QStringLiteral("% SUL TOTALE IMPONIBILE "),
                      -ARROTONDA_DECIMALI(2, importo), chiave);
    }
    if (!m_d.provvigioni) {
        if (s.trasporto != 0)
            extra(QStringLiteral("SPESE DI TRASPORTO"), s.trasporto,
                  aliquotaNaturaPA(m_d, s.codiceTrasporto));
        if (s.incasso != 0)
            extra(QStringLiteral("SPESE D'INCASSO "), s.incasso, aliquotaNaturaPA(m_d, s.codiceIncasso));
        // An empty description becomes "." in extra().
        if (s.varie != 0)
            extra(s.descrizioneVarie, s.varie,
                  s.codiceVarie == 0 ? rivalsa : aliquotaNaturaPA(m_d, s.codiceVarie));
    }
    // The gifts' row of the summary, as it stands there.
    double omaggi = 0;
    // Sums the taxable of every summary row flagged as gifts; written rounded to 2 decimals at N1.
    for (const RiepilogoPA &e : m_d.riepilogo)
        if (e.omaggi)
            omaggi += e.imponibile;
    if (omaggi != 0)
        extra(QStringLiteral("Omaggi"), ARROTONDA_DECIMALI(2, omaggi), rivalsa);
}

// The summary rows of the computation, by the rate and nature the file writes them with; the
// carried rounding and "RIVALSA" in the rows of their own nature; a row for every rate and nature
// a written line or the pension fund carries.
void Serializzatore::preparaRiepilogo()
{
    // Finds the row for a rate, nature and payability, or appends one. The reference it returns
    // points into m_riepilogo, so a later append may invalidate it.
    auto riga = [&](const AliquotaNaturaPA &k, const QString &esigibilita) -> RigaRiepilogo & {
        for (RigaRiepilogo &r : m_riepilogo)
            if (r.chiave == k && r.esigibilita == esigibilita)
                return r;
        RigaRiepilogo r;
        r.chiave = k;
        r.esigibilita = esigibilita;
        m_riepilogo << r;
        return m_riepilogo.last();
    };
    const AliquotaNaturaPA n1{0, QStringLiteral("N1")};
    // "RIVALSA" is the sundry expense booked at code 0, and only when it was not already dropped
    // for a commission invoice.
    double rivalsa = !m_d.provvigioni && m_d.spese.codiceVarie == 0 ? m_d.spese.varie : 0;
    for (const RiepilogoPA &e : m_d.riepilogo) {
        const AliquotaNaturaPA k = e.omaggi ? n1 : aliquotaNaturaPA(m_d, e.codiceIva);
        riga(k, m_esigibilita); // the row's place, before the "RIVALSA" row
        double imponibile = e.imponibile;
        // "RIVALSA" sits in the code-0 row of the summary; the file gives it a row of its own.
        if (rivalsa != 0 &&
            (e.codiceIva == 0 || (m_d.codiceIvaDocumento != 0 && e.codiceIva == m_d.codiceIvaDocumento))) {
            // Example: a code-0 row of 150.00 with sundry expenses of 50.00 keeps 100.00, and the
            // N1 row gets 50.00. Setting it to 0 moves the amount out of one row only.
            imponibile -= rivalsa;
            riga(n1, m_esigibilita).imponibile += rivalsa;
            rivalsa = 0;
        }
        // Taken after any row was added: a new row may move the others.
        RigaRiepilogo &r = riga(k, m_esigibilita);
        r.imponibile += imponibile;
        r.imposta += e.imposta;
        // Zero-rate rows that are not gifts take the nature's description for the memo and, with a
        // document-level code, that code's description as RiferimentoNormativo.
        if (k.aliquota == 0 && !e.omaggi) {
            const int codice = m_d.codiceIvaDocumento != 0 ? m_d.codiceIvaDocumento : e.codiceIva;
            r.descrizioneNatura = m_d.codici.value(codice).descrizioneNatura;
            if (m_d.codiceIvaDocumento != 0)
                r.riferimento = m_d.codici.value(m_d.codiceIvaDocumento).descrizione.trimmed();
        }
    }
    // The rounding goes to the same rate and nature its extra line was given in preparaExtra, so
    // line and summary agree.
    if (m_d.arrotondamento != 0)
        riga({0, variante(Variante::Installazione1118) ? QStringLiteral("N1") : QStringLiteral("N2.2")},
             m_esigibilita)
            .imponibile += m_d.arrotondamento;
    // Ensures each written line's rate and nature has a row, except the deposits' line, whose row
    // is built below with payability "I".
    for (const LineaFile &l : m_linee)
        if (!(m_d.vuoti != 0 && l.chiave == AliquotaNaturaPA{0, QStringLiteral("N2.2")} &&
              l.descrizione.startsWith(QLatin1String("Totale importo cauzioni"))))
            riga(l.chiave, m_esigibilita);
    if (m_d.spese.contributo != 0)
        riga(m_chiaveCassa, m_esigibilita);
    // The deposits' row always uses payability "I", so it stays separate from the others unless
    // the document's payability is also "I".
    if (m_d.vuoti != 0) {
        RigaRiepilogo &r = riga({0, QStringLiteral("N2.2")}, QStringLiteral("I"));
        r.imponibile += m_d.consegnati - m_d.resi;
        r.riferimento = QStringLiteral("Art. 15 Dpr n.633 del 26/10/72 e succ. modifiche ");
    }
    // A row left at zero that no line carries (the code-0 row once "RIVALSA" has left it) is not written.
    m_riepilogo.removeIf([&](const RigaRiepilogo &r) {
        // Rows under half a cent in both taxable and tax are candidates for removal; a row a line
        // or the pension fund needs is still kept.
        if (std::fabs(r.imponibile) >= 0.005 || std::fabs(r.imposta) >= 0.005)
            return false;
        for (const LineaFile &l : m_linee)
            if (l.chiave == r.chiave)
                return false;
        return !(m_d.spese.contributo != 0 && m_chiaveCassa == r.chiave);
    });
    // Recomputed from scratch, so it reflects only the rows that survived removal.
    m_totale = 0;
    for (const RigaRiepilogo &r : m_riepilogo)
        m_totale += ARROTONDA_DECIMALI(2, r.imponibile) + ARROTONDA_DECIMALI(2, r.imposta);
}

// Order matters: the pension-fund key is used in preparaRiepilogo, the recipient before contatti
// checks it, and lines before extras and summary, which read m_linee and m_prossimo.
void Serializzatore::prepara()
{
    m_esigibilita = m_d.esigibilita.isEmpty() ? QStringLiteral("S") : m_d.esigibilita;
    m_chiaveCassa = aliquotaNaturaPA(m_d, m_d.spese.codiceGenerali);
    destinatario();
    contatti();
    preparaRighe();
    preparaExtra();
    preparaRiepilogo();
}

void Serializzatore::intestazione(int progressivo, int anno)
{
    const DittaPA &ditta = m_d.ditta;
    const ClientePA &cliente = m_d.cliente;
    apri(QStringLiteral("FatturaElettronicaHeader"));
    apri(QStringLiteral("DatiTrasmissione"));
    apri(QStringLiteral("IdTrasmittente"));
    el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
    // The transmitter's code prefers the fiscal code over the VAT number, for the intermediary or
    // the company.
    if (m_d.conIntermediario)
        el(QStringLiteral("IdCodice"),
           !m_d.intermediario.cf.isEmpty() ? m_d.intermediario.cf : m_d.intermediario.piva);
    else
        el(QStringLiteral("IdCodice"), !ditta.cf.isEmpty() ? ditta.cf : ditta.piva);
    chiudi(QStringLiteral("IdTrasmittente"));
    // Five-digit progressive followed by the year as a number, e.g. progressivo 12 and anno 5 give
    // "000125".
    el(QStringLiteral("ProgressivoInvio"),
       QString::number(progressivo).rightJustified(5, QLatin1Char('0')) + QString::number(anno));
    el(QStringLiteral("FormatoTrasmissione"), m_d.formato.isEmpty() ? QStringLiteral("FPA12") : m_d.formato);
    el(QStringLiteral("CodiceDestinatario"), m_destinatario);
    // The block is opened even when no contact passes the checks, so it may be written empty.
    apri(QStringLiteral("ContattiTrasmittente"));
    if (m_d.conIntermediario) {
        if (telefonoPA(m_d.intermediario.tel))
            el(QStringLiteral("Telefono"), m_d.intermediario.tel);
    } else {
        if (telefonoPA(ditta.tel))
            el(QStringLiteral("Telefono"), ditta.tel);
        // The e-mail is written through emailContattiPA and WriteUnicodeElement, not el(), so
        // testoPA neither replaces nor cuts it and it never appears among replaced characters.
        if (emailPA(ditta.email))
            m_x->WriteUnicodeElement(QStringLiteral("Email"), emailContattiPA(ditta.email));
    }
    chiudi(QStringLiteral("ContattiTrasmittente"));
    // The same condition contatti uses, so a PEC that is refused there is also absent here.
    if (m_destinatario == QLatin1String("0000000") && pecPA(cliente.pec))
        el(QStringLiteral("PECDestinatario"), cliente.pec.trimmed());
    chiudi(QStringLiteral("DatiTrasmissione"));

    apri(QStringLiteral("CedentePrestatore"));
    apri(QStringLiteral("DatiAnagrafici"));
    if (!ditta.piva.isEmpty()) {
        apri(QStringLiteral("IdFiscaleIVA"));
        el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
        el(QStringLiteral("IdCodice"), ditta.piva);
        chiudi(QStringLiteral("IdFiscaleIVA"));
    }
    el(QStringLiteral("CodiceFiscale"), ditta.cf);
    apri(QStringLiteral("Anagrafica"));
    el(QStringLiteral("Denominazione"), ditta.nominativo.trimmed(), 80);
    chiudi(QStringLiteral("Anagrafica"));
    el(QStringLiteral("RegimeFiscale"), ditta.regime.isEmpty() ? QStringLiteral("RF01") : ditta.regime);
    chiudi(QStringLiteral("DatiAnagrafici"));
    apri(QStringLiteral("Sede"));
    el(QStringLiteral("Indirizzo"), ditta.via, 60);
    el(QStringLiteral("NumeroCivico"), ditta.nciv, 8);
    el(QStringLiteral("CAP"), ditta.cap);
    el(QStringLiteral("Comune"), ditta.localita, 60);
    el(QStringLiteral("Provincia"), ditta.prov);
    el(QStringLiteral("Nazione"), QStringLiteral("IT"));
    chiudi(QStringLiteral("Sede"));
    // The Contatti block is written only when at least one contact passes its check.
    if (telefonoPA(ditta.tel) || telefonoPA(ditta.fax) || emailPA(ditta.email)) {
        apri(QStringLiteral("Contatti"));
        if (telefonoPA(ditta.tel))
            el(QStringLiteral("Telefono"), ditta.tel);
        if (telefonoPA(ditta.fax))
            el(QStringLiteral("Fax"), ditta.fax);
        if (emailPA(ditta.email))
            m_x->WriteUnicodeElement(QStringLiteral("Email"), emailContattiPA(ditta.email));
        chiudi(QStringLiteral("Contatti"));
    }
    chiudi(QStringLiteral("CedentePrestatore"));

    apri(QStringLiteral("CessionarioCommittente"));
    apri(QStringLiteral("DatiAnagrafici"));
    const QString piva = cliente.piva.trimmed();
    const QString nazione = cliente.pivaNazione.trimmed().toUpper();
    const bool italiano = nazione.isEmpty() || nazione == QLatin1String("IT");
    // The customer's VAT identifier is written only for FPR12; a foreign customer takes its own
    // country code.
    if (m_d.formato == QLatin1String("FPR12") && !piva.isEmpty()) {
        apri(QStringLiteral("IdFiscaleIVA"));
        el(QStringLiteral("IdPaese"), italiano ? QStringLiteral("IT") : nazione);
        el(QStringLiteral("IdCodice"), piva);
        chiudi(QStringLiteral("IdFiscaleIVA"));
    }
    // A foreign customer gets no CodiceFiscale; an Italian one falls back to the VAT number,
    // uppercased, when the fiscal code is empty.
    if (italiano)
        el(QStringLiteral("CodiceFiscale"),
           (!cliente.cf.trimmed().isEmpty() ? cliente.cf.trimmed() : piva).toUpper());
    apri(QStringLiteral("Anagrafica"));
    el(QStringLiteral("Denominazione"), cliente.nominativo.trimmed(), 80);
    chiudi(QStringLiteral("Anagrafica"));
    chiudi(QStringLiteral("DatiAnagrafici"));
    apri(QStringLiteral("Sede"));
    el(QStringLiteral("Indirizzo"), cliente.via.trimmed(), 60);
    el(QStringLiteral("NumeroCivico"), cliente.nciv.trimmed(), 8);
    QString cap = cliente.cap.trimmed();
    static const QRegularExpression cinqueCifre(QStringLiteral("^[0-9]{5}$"));
    // Example: a foreign "SW1A 1AA" becomes "00000", while a foreign "12345" is kept.
    if (!italiano && !cinqueCifre.match(cap).hasMatch())
        cap = QStringLiteral("00000"); // a foreign postal code has no place in the Italian field
    el(QStringLiteral("CAP"), cap);
    el(QStringLiteral("Comune"), cliente.localita.trimmed(), 60);
    const QString provincia = cliente.prov.trimmed().toUpper();
    static const QRegularExpression sigla(QStringLiteral("^[A-Z]{2}$"));
    // A province that is not two letters after trimming and uppercasing is left out.
    if (sigla.match(provincia).hasMatch())
        el(QStringLiteral("Provincia"), provincia);
    el(QStringLiteral("Nazione"), italiano ? QStringLiteral("IT") : nazione);
    chiudi(QStringLiteral("Sede"));
    chiudi(QStringLiteral("CessionarioCommittente"));

    // With a third party, either a company name or a first and last name is written, never both.
    if (m_d.conTerzo) {
        const SoggettoPA &t = m_d.terzo;
        apri(QStringLiteral("TerzoIntermediarioOSoggettoEmittente"));
        apri(QStringLiteral("DatiAnagrafici"));
        if (!t.piva.isEmpty()) {
            apri(QStringLiteral("IdFiscaleIVA"));
            el(QStringLiteral("IdPaese"), QStringLiteral("IT"));
            el(QStringLiteral("IdCodice"), t.piva);
            chiudi(QStringLiteral("IdFiscaleIVA"));
        }
        el(QStringLiteral("CodiceFiscale"), t.cf);
        apri(QStringLiteral("Anagrafica"));
        if (!t.ragsoc.isEmpty()) {
            el(QStringLiteral("Denominazione"), t.ragsoc, 80);
        } else {
            el(QStringLiteral("Nome"), t.nome, 60);
            el(QStringLiteral("Cognome"), t.cognome, 60);
        }
        chiudi(QStringLiteral("Anagrafica"));
        chiudi(QStringLiteral("DatiAnagrafici"));
        chiudi(QStringLiteral("TerzoIntermediarioOSoggettoEmittente"));
        // Written after the block closes, as a sibling of it inside the header.
        el(QStringLiteral("SoggettoEmittente"), QStringLiteral("TZ"));
    }
    chiudi(QStringLiteral("FatturaElettronicaHeader"));
}

void Serializzatore::riferimento(const RiferimentoPA &r)
{
    apri(r.elemento);
    if (r.linea != 0)
        el(QStringLiteral("RiferimentoNumeroLinea"), QString::number(r.linea));
    const QString numero = identificativoPA(r.idDocumento);
    // An identifier that is empty after identificativoPA becomes "1".
    id(QStringLiteral("IdDocumento"), numero.isEmpty() ? QStringLiteral("1") : numero);
    el(QStringLiteral("Data"), data(r.data));
    // NumItem is written only as the fixed value "1" when the reference asks for it.
    if (r.numItem)
        id(QStringLiteral("NumItem"), QStringLiteral("1"));
    id(QStringLiteral("CodiceCUP"), r.cup);
    id(QStringLiteral("CodiceCIG"), r.cig);
    chiudi(r.elemento);
}

void Serializzatore::datiGenerali()
{
    apri(QStringLiteral("DatiGenerali"));
    apri(QStringLiteral("DatiGeneraliDocumento"));
    el(QStringLiteral("TipoDocumento"),
       m_d.tipoDocumento.isEmpty() ? QStringLiteral("TD01") : m_d.tipoDocumento);
    el(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    el(QStringLiteral("Data"), data(m_d.data));
    id(QStringLiteral("Numero"), m_d.numero);
    if (m_d.ritenuta) {
        // RT01 for a natural person (a 16-character personal fiscal code), RT02 otherwise.
        apri(QStringLiteral("DatiRitenuta"));
        // Example: a 16-character fiscal code gives RT01, an 11-digit one gives RT02.
        el(QStringLiteral("TipoRitenuta"),
           m_d.ditta.cf.trimmed().size() == 16 ? QStringLiteral("RT01") : QStringLiteral("RT02"));
        el(QStringLiteral("ImportoRitenuta"), FORMATTA_NUMERO_PA(2, m_d.ritenutaImporto));
        el(QStringLiteral("AliquotaRitenuta"), FORMATTA_NUMERO_PA(2, m_d.ritenutaPercentuale));
        el(QStringLiteral("CausalePagamento"), QStringLiteral("A"));
        chiudi(QStringLiteral("DatiRitenuta"));
    }
    // A zero or negative stamp duty writes no DatiBollo block.
    if (m_d.bollo > 0) {
        apri(QStringLiteral("DatiBollo"));
        el(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        el(QStringLiteral("ImportoBollo"), FORMATTA_NUMERO_PA(2, m_d.bollo));
        chiudi(QStringLiteral("DatiBollo"));
    }
    if (m_d.spese.contributo != 0) {
        apri(QStringLiteral("DatiCassaPrevidenziale"));
        el(QStringLiteral("TipoCassa"), QStringLiteral("TC01"));
        el(QStringLiteral("AlCassa"), FORMATTA_NUMERO_PA(2, m_d.spese.percentualeContributo));
        el(QStringLiteral("ImportoContributoCassa"), FORMATTA_NUMERO_PA(2, m_d.spese.contributo));
        el(QStringLiteral("ImponibileCassa"), FORMATTA_NUMERO_PA(2, m_d.spese.baseContributo));
        // Uses the same rate and nature whose summary row preparaRiepilogo keeps even at zero.
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, m_chiaveCassa.aliquota));
        el(QStringLiteral("Natura"), m_chiaveCassa.natura);
        chiudi(QStringLiteral("DatiCassaPrevidenziale"));
    }
    // Written only with the flag set; the total is the sum of the rounded summary rows, not the
    // payments.
    if (m_d.conScheda)
        el(QStringLiteral("ImportoTotaleDocumento"), FORMATTA_NUMERO_PA(2, m_totale));
    bool sostituito = false;
    const QString causale = testoPA(m_d.causale.trimmed(), -1, sostituito);
    if (sostituito)
        segnala(QStringLiteral("Causale"));
    // Replaced once as a whole, then split into 200-character pieces: 450 characters give elements
    // of 200, 200 and 50; an empty causale writes none.
    for (qsizetype i = 0; i < causale.size(); i += 200)
        el(QStringLiteral("Causale"), causale.mid(i, 200));
    chiudi(QStringLiteral("DatiGeneraliDocumento"));

    // Reference documents in the schema's order: every order block (reference documents, then the
    // source orders of a deferred invoice's written lines), then the others as the reader gives them.
    for (const RiferimentoPA &r : m_d.riferimenti)
        if (r.elemento == QLatin1String("DatiOrdineAcquisto"))
            riferimento(r);
    // Each written line whose source document has an order gets its own DatiOrdineAcquisto, linked
    // by the line's NumeroLinea.
    for (size_t i = 0; i < m_d.righe.size(); ++i) {
        const auto origine = m_d.ordiniOrigine.constFind(m_d.righe[i].docProv);
        if (m_numeri[i] > 0 && origine != m_d.ordiniOrigine.cend()) {
            RiferimentoPA r = origine.value();
            r.linea = m_numeri[i];
            riferimento(r);
        }
    }
    for (const RiferimentoPA &r : m_d.riferimenti)
        if (r.elemento != QLatin1String("DatiOrdineAcquisto"))
            riferimento(r);
    // Label 3 is overwritten here for FPA12, even if destinatario() set it for PEC.
    if (m_d.formato == QLatin1String("FPA12"))
        etichetta(3, QStringLiteral("- CUP : ") + m_d.cup);
    etichetta(4, QStringLiteral("- CIG : ") + m_d.cig);
    for (const DdtPA &ddt : m_d.ddt) {
        apri(QStringLiteral("DatiDDT"));
        id(QStringLiteral("NumeroDDT"), ddt.numero);
        el(QStringLiteral("DataDDT"), data(ddt.data));
        // Links the DDT to every written line whose document code matches it; lines not in the
        // file are skipped.
        for (size_t i = 0; i < m_d.righe.size(); ++i)
            if (m_d.righe[i].documento == ddt.codice && m_numeri[i] > 0)
                el(QStringLiteral("RiferimentoNumeroLinea"), QString::number(m_numeri[i]));
        chiudi(QStringLiteral("DatiDDT"));
    }
    // DatiTrasporto needs a vehicle or a number of packages; NumeroColli itself is written only
    // when positive.
    if (!m_d.mezzoTrasporto.isEmpty() || m_d.colli != 0) {
        apri(QStringLiteral("DatiTrasporto"));
        el(QStringLiteral("MezzoTrasporto"), m_d.mezzoTrasporto, 80);
        el(QStringLiteral("CausaleTrasporto"), m_d.causaleTrasporto.trimmed(), 100);
        if (m_d.colli > 0)
            el(QStringLiteral("NumeroColli"), QString::number(m_d.colli));
        el(QStringLiteral("Descrizione"), m_d.aspetto.trimmed(), 100);
        chiudi(QStringLiteral("DatiTrasporto"));
    }
    chiudi(QStringLiteral("DatiGenerali"));
}

void Serializzatore::beniServizi()
{
    apri(QStringLiteral("DatiBeniServizi"));
    for (const LineaFile &l : m_linee) {
        // Set before opening the line, so every place reported inside names this NumeroLinea.
        m_riga = l.numero;
        apri(QStringLiteral("DettaglioLinee"));
        el(QStringLiteral("NumeroLinea"), QString::number(l.numero));
        if (!l.codiceTipo.isEmpty()) {
            apri(QStringLiteral("CodiceArticolo"));
            elCodice(QStringLiteral("CodiceTipo"), l.codiceTipo, 35);
            bool troppoLungo = false;
            // The article code value is checked and cut by testoLiberoPA and written with
            // WriteUnicodeElement, so it is reported as shortened but never as replaced.
            const QString valore = testoLiberoPA(l.codiceValore, 35, troppoLungo);
            if (troppoLungo)
                tagliato(QStringLiteral("CodiceValore"), l.codiceValore, valore);
            m_x->WriteUnicodeElement(QStringLiteral("CodiceValore"), valore);
            chiudi(QStringLiteral("CodiceArticolo"));
        }
        el(QStringLiteral("Descrizione"), l.descrizione, 1000);
        el(QStringLiteral("Quantita"), l.quantita);
        // An empty quantity and unit (e.g. teacher-card lines) still go through el and elCodice.
        elCodice(QStringLiteral("UnitaMisura"), l.unita, 10);
        el(QStringLiteral("PrezzoUnitario"), l.unitario);
        for (const double sc : l.sconti) {
            apri(QStringLiteral("ScontoMaggiorazione"));
            el(QStringLiteral("Tipo"), QStringLiteral("SC"));
            el(QStringLiteral("Percentuale"), FORMATTA_NUMERO_PA(2, sc));
            chiudi(QStringLiteral("ScontoMaggiorazione"));
        }
        // Extra lines use 2 decimals; article lines follow the installation's setting.
        el(QStringLiteral("PrezzoTotale"), FORMATTA_NUMERO_PA(l.decimaliTotale, l.totale));
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, l.chiave.aliquota));
        if (l.ritenuta)
            el(QStringLiteral("Ritenuta"), QStringLiteral("SI"));
        el(QStringLiteral("Natura"), l.chiave.natura);
        for (const AltroDato &a : l.altri) {
            apri(QStringLiteral("AltriDatiGestionali"));
            el(QStringLiteral("TipoDato"), a.tipo, 10);
            el(QStringLiteral("RiferimentoTesto"), a.testo, 60);
            el(QStringLiteral("RiferimentoNumero"), a.numero);
            el(QStringLiteral("RiferimentoData"), a.quando);
            chiudi(QStringLiteral("AltriDatiGestionali"));
        }
        chiudi(QStringLiteral("DettaglioLinee"));
    }
    // Reset so places reported after the lines are not named by a line.
    m_riga = 0;
    m_esito.memo << QStringLiteral(" Numero [DettaglioLinee] : ") + QString::number(m_articoli);
    etichetta(5, QStringLiteral("- Numero di articoli : ") + QString::number(m_articoli));

    // The per-row Arrotondamento is written only with the variant on, and not when the current
    // rounding is positive with the rounding flag set to "S".
    const bool conArrotondamento =
        variante(Variante::ArrotondamentoRiepilogo) &&
        !(m_d.arrotondamentoCorrente > 0 && IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S"));
    QString esigibilitaEtichetta;
    for (const RigaRiepilogo &r : m_riepilogo) {
        // The taxable in ten-thousandths, so that the amount written and the rounding agree.
        const qint64 i4 = std::llrint(ARROTONDA_DECIMALI(2, r.imponibile) * 10000);
        apri(QStringLiteral("DatiRiepilogo"));
        el(QStringLiteral("AliquotaIVA"), FORMATTA_NUMERO_PA(2, r.chiave.aliquota));
        if (!r.chiave.natura.isEmpty()) {
            el(QStringLiteral("Natura"), r.chiave.natura);
            m_esito.memo << r.descrizioneNatura.right(15).rightJustified(15) +
                                r.chiave.natura.rightJustified(5);
        }
        if (conArrotondamento) {
            // Example: a taxable of 10.12346 rounds to 10.12, so i4 is 101200; a minus b is about
            // -3460000, which divided by 100000 and rounded gives r4 -35, written as -0.0035 at 5
            // decimals.
            const qint64 a = std::llround(double(i4) * 100000);
            const qint64 b = std::llround(r.imponibile * 100000 * 10000);
            const qint64 r4 = std::llround(std::llround(double(a - b)) / 100000.0);
            if (r4 != 0)
                el(QStringLiteral("Arrotondamento"), FORMATTA_NUMERO_PA(5, double(r4) / 10000));
        }
        // Written from i4, so ImponibileImporto is exactly the rounded value the Arrotondamento
        // was measured against.
        el(QStringLiteral("ImponibileImporto"), FORMATTA_NUMERO_PA(2, double(i4) / 10000));
        el(QStringLiteral("Imposta"), FORMATTA_NUMERO_PA(2, ARROTONDA_DECIMALI(2, r.imposta)));
        el(QStringLiteral("EsigibilitaIVA"), r.esigibilita);
        el(QStringLiteral("RiferimentoNormativo"), r.riferimento, 100);
        chiudi(QStringLiteral("DatiRiepilogo"));
        // Only the last row's payability is kept for the label.
        esigibilitaEtichetta = r.esigibilita;
    }
    // Prefixes label 9 with the payability; without summary rows the label is left as it was.
    if (!esigibilitaEtichetta.isEmpty())
        m_esito.etichette[9].testo = QStringLiteral("Esigibilità IVA [") + esigibilitaEtichetta +
                                     QStringLiteral("] : ") + m_esito.etichette[9].testo;
    chiudi(QStringLiteral("DatiBeniServizi"));
}

void Serializzatore::pagamento()
{
    // Without payments no DatiPagamento is written and label 6 turns red.
    if (m_d.pagamenti.isEmpty()) {
        etichetta(6, QStringLiteral("- Non Presenti pagamenti in scadenza "), EtichettaPA::Rosso);
        return;
    }
    // A credit note writes every payment amount with its sign reversed.
    const bool notaCredito = m_d.tipoDocumento == QLatin1String("TD04");
    const QString modalita = m_d.modalitaPagamento.isEmpty() ? QStringLiteral("MP05") : m_d.modalitaPagamento;
    QString ultimoIban;
    apri(QStringLiteral("DatiPagamento"));
    el(QStringLiteral("CondizioniPagamento"), QStringLiteral("TP02"));
    for (const PagamentoPA &p : m_d.pagamenti) {
        apri(QStringLiteral("DettaglioPagamento"));
        el(QStringLiteral("ModalitaPagamento"), modalita);
        el(QStringLiteral("DataScadenzaPagamento"), data(p.scadenza));
        el(QStringLiteral("ImportoPagamento"), FORMATTA_NUMERO_PA(2, notaCredito ? -p.importo : p.importo));
        el(QStringLiteral("IBAN"), p.iban);
        // The label shows the last non-empty IBAN among the payments.
        if (!p.iban.isEmpty())
            ultimoIban = p.iban;
        el(QStringLiteral("ABI"), p.abi);
        el(QStringLiteral("CAB"), p.cab);
        chiudi(QStringLiteral("DettaglioPagamento"));
    }
    chiudi(QStringLiteral("DatiPagamento"));
    etichetta(6, QStringLiteral("- Presenti in scadenza i pagamenti : ") + ultimoIban);
}

QByteArray Serializzatore::scrivi(int progressivo, int anno)
{
    // Preparation runs before the writer exists, filling lines, summary and labels the writing
    // then reads.
    prepara();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer works on a local buffer; m_x points to it only until the end of this method.
    TXMLStreamWriter scrittore(&buffer, true, false);
    m_x = &scrittore;
    scrittore.WriteProlog();
    const QString formato = m_d.formato.isEmpty() ? QStringLiteral("FPA12") : m_d.formato;
    // The root's attributes travel in the name passed to apri, so it is closed below with WriteTag
    // on the bare name instead of chiudi.
    apri(QStringLiteral("ns0:FatturaElettronica versione=\"") + formato +
         QStringLiteral("\" xmlns:ns0=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                        "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
                        "fatturaordinaria_v1.2.xsd \" "));
    intestazione(progressivo, anno);
    apri(QStringLiteral("FatturaElettronicaBody"));
    datiGenerali();
    beniServizi();
    pagamento();
    chiudi(QStringLiteral("FatturaElettronicaBody"));
    scrittore.WriteTag(QStringLiteral("ns0:FatturaElettronica"), TXMLWriter::TagEnd);
    // Flushed before the buffer's bytes are returned.
    scrittore.Flush();
    // Cleared because the writer is about to go out of scope.
    m_x = nullptr;
    // Both messages are built only after the whole file is written, since the lists fill up while
    // writing.
    if (!m_sostituiti.isEmpty())
        m_esito.messaggiErrore << documentoPA(m_d) +
                                      QStringLiteral(
                                          ": caratteri che la fattura elettronica non ammette scritti "
                                          "come \"?\" in ") +
                                      m_sostituiti.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!m_tagliati.isEmpty())
        m_esito.messaggiErrore << documentoPA(m_d) +
                                      QStringLiteral(": codici accorciati alla lunghezza del tracciato: ") +
                                      m_tagliati.join(QStringLiteral(", ")) + QLatin1Char('.');
    return buffer.data();
}

} // namespace

QByteArray SERIALIZZA_FATTURA_PA(const DatiFatturaPA &dati, int progressivo, int anno,
                                 RisultatoFatturaPA &esito)
{
    // A new Serializzatore per call keeps numbering, summary and reports from one invoice out of
    // the next; the outcome is filled as a side effect.
    Serializzatore s(dati, esito);
    return s.scrivi(progressivo, anno);
}

} // namespace fatturapa

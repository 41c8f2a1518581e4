/*
 * Checks written e-invoice files and builds the documents they come from. validaSchema runs
 * xmllint against the local XSD. verificaFile makes one streaming pass that recomputes line
 * prices, taxes and summary sums and collects each mismatch as text. valori and totaliFile pull
 * element texts and sums out of a file for assertions. ArchivioFE seeds the company, three
 * customers, a payment and a bank in SetUp. A test then builds and optionally posts a document
 * with documentoFE, and writes its file with genera.
 */
#pragma once
// An archive for the electronic-invoice writer: the money fixture's VAT codes, types and parties,
// plus the company, banks, e-invoice customers and documents; the file checked against the
// official schema with xmllint and against the exchange system's checks that need only the file.

#include "accounts/posting.h"
#include "core/services/fiscal_code.h"
#include "output/einvoice_preflight.h"
#include "output/einvoice_writer.h"
#include "output/sdi_check.h"
#include "support/money_archive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <tuple>

namespace fe
{

using testtext::s;

// The folder validaSchema takes the XML catalog and the FatturaPA XSD from.
inline QString cartellaSchema()
{
    return sdi::cartella();
}

// xmllint's verdict on a file (empty when valid); xmllint is required.
inline QString validaSchema(const QString &file)
{
    // XML_CATALOG_FILES points xmllint at the local catalog and --nonet forbids downloads, so the
    // schema's imports resolve from this folder only.
    const QString dir = cartellaSchema();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("XML_CATALOG_FILES"), dir + s("/catalog.xml"));
    p.setProcessEnvironment(env);
    p.start(s("xmllint"), {s("--nonet"), s("--noout"), s("--schema"),
                           dir + s("/Schema_del_file_xml_FatturaPA_v1.2.2.xsd"), file});
    // If xmllint cannot start within 10 s, a non-empty text is returned, so a test expecting an
    // empty verdict fails.
    if (!p.waitForStarted(10000))
        return s("xmllint non disponibile");
    // The result of the wait is not checked; the verdict rests on the exit code alone, and stderr
    // is returned only when it is non-zero.
    p.waitForFinished(60000);
    const QString uscita = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0 ? QString() : uscita;
}

// The check digits of Italian identifiers, as the program checks them.
inline bool partitaIvaValida(const QString &p)
{
    return PARTITA_IVA_ATTRIBUIBILE(p);
}

inline bool codiceFiscaleValido(const QString &c)
{
    return fatturapa::codiceFiscaleValidoPA(c);
}

// The exchange system's checks that can be made from the file alone; the faults found.
struct Verifica {
    // One text per fault found; an empty list means every check below passed.
    QStringList errori;
    // Texts of the last FormatoTrasmissione and CodiceDestinatario seen; they drive the length
    // check at the end.
    QString formato, destinatario;
    // Stays NAN when the file has no ImportoTotaleDocumento.
    double totaleDocumento = NAN;
    // Counted at each closing DettaglioLinee and DatiRiepilogo.
    int righe = 0, riepiloghi = 0;
};

// The reader keeps a stack of open element names in percorso. Each text is dispatched by its
// element's parent, so AliquotaIVA under a line, a summary or a fund contribution lands in
// different fields. Checks that need a whole element run at its closing tag, and cross-totals run
// after the last element.
inline Verifica verificaFile(const QByteArray &xml)
{
    Verifica v;
    QXmlStreamReader r(xml);
    // Fields of the line being read. A NAN quantity means no Quantita element and counts as 1.
    struct Linea {
        double aliquota = 0, totale = 0, unitario = 0, quantita = NAN;
        QString natura;
        QList<double> sconti;
        bool inSconto = false;
    };
    // All three maps are keyed by (rate, nature). linee sums PrezzoTotale, imponibili sums summary
    // taxable amounts less rounding, and cassa sums fund contributions under an empty nature.
    std::map<std::pair<double, QString>, double> linee, imponibili, cassa;
    Linea l;
    // Summary fields, zeroed at each opening DatiRiepilogo so a missing element reads as 0.
    double aliquota = 0, imponibile = 0, imposta = 0, arrotondamento = 0;
    QString natura, paese;
    double aliquotaCassa = 0, contributo = 0;
    // The last entry is the current element and the one before it is its parent.
    QStringList percorso;
    auto num = [](const QString &t) { return t.toDouble(); };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Pushed before the resets so the path already includes this element.
            percorso << r.name().toString();
            const QString n = r.name().toString();
            if (n == QLatin1String("DettaglioLinee"))
                l = Linea();
            if (n == QLatin1String("DatiRiepilogo")) {
                aliquota = imponibile = imposta = arrotondamento = 0;
                natura.clear();
            }
            continue;
        }
        // Whitespace between tags is skipped. An empty stack means text outside any element.
        if (r.isCharacters() && !r.isWhitespace() && !percorso.isEmpty()) {
            const QString n = percorso.last();
            // Empty for text directly in the root element.
            const QString padre = percorso.size() > 1 ? percorso.at(percorso.size() - 2) : QString();
            const QString t = r.text().toString();
            if (padre == QLatin1String("DettaglioLinee")) {
                if (n == QLatin1String("AliquotaIVA"))
                    l.aliquota = num(t);
                else if (n == QLatin1String("Natura"))
                    l.natura = t;
                else if (n == QLatin1String("PrezzoTotale"))
                    l.totale = num(t);
                else if (n == QLatin1String("PrezzoUnitario"))
                    l.unitario = num(t);
                else if (n == QLatin1String("Quantita"))
                    l.quantita = num(t);
            } else if (padre == QLatin1String("ScontoMaggiorazione") &&
                       percorso.contains(s("DettaglioLinee"))) {
                if (n == QLatin1String("Percentuale"))
                    l.sconti << num(t);
            } else if (padre == QLatin1String("DatiRiepilogo")) {
                if (n == QLatin1String("AliquotaIVA"))
                    aliquota = num(t);
                else if (n == QLatin1String("Natura"))
                    natura = t;
                else if (n == QLatin1String("ImponibileImporto"))
                    imponibile = num(t);
                else if (n == QLatin1String("Imposta"))
                    imposta = num(t);
                else if (n == QLatin1String("Arrotondamento"))
                    arrotondamento = num(t);
            } else if (padre == QLatin1String("DatiCassaPrevidenziale")) {
                if (n == QLatin1String("AliquotaIVA"))
                    aliquotaCassa = num(t);
                else if (n == QLatin1String("ImportoContributoCassa"))
                    contributo = num(t);
            } else if (n == QLatin1String("FormatoTrasmissione")) {
                v.formato = t;
            } else if (n == QLatin1String("CodiceDestinatario")) {
                v.destinatario = t;
            } else if (n == QLatin1String("ImportoTotaleDocumento")) {
                v.totaleDocumento = num(t);
            } else if (padre == QLatin1String("IdFiscaleIVA") && percorso.contains(s("DatiAnagrafici"))) {
                if (n == QLatin1String("IdPaese"))
                    paese = t;
                else if (n == QLatin1String("IdCodice") && paese == QLatin1String("IT") &&
                         !partitaIvaValida(t))
                    v.errori << s("partita IVA errata: ") + t;
            } else if (n == QLatin1String("CodiceFiscale") && !codiceFiscaleValido(t)) {
                v.errori << s("codice fiscale errato: ") + t;
            }
            continue;
        }
        if (r.isEndElement()) {
            const QString n = r.name().toString();
            // Popped first; n still names the element being closed.
            percorso.removeLast();
            // A zero rate needs a nature and a non-zero rate must have none. For rate 22 with no
            // nature, false != false adds nothing; for rate 0 with no nature, true != false
            // reports it. The bare codes N2, N3 and N6 are reported, while subcodes such as N2.1
            // pass.
            auto controllaNatura = [&](double a, const QString &nat, const QString &dove) {
                if ((a == 0) != !nat.isEmpty())
                    v.errori << dove + s(": natura ") + nat + s(" con aliquota ") + QString::number(a);
                if (nat == QLatin1String("N2") || nat == QLatin1String("N3") || nat == QLatin1String("N6"))
                    v.errori << dove + s(": natura generica ") + nat;
            };
            if (n == QLatin1String("DettaglioLinee")) {
                ++v.righe;
                controllaNatura(l.aliquota, l.natura, s("riga"));
                // Unit price times quantity, then each percentage taken off the reduced amount.
                // For example, 10 × 3 = 30, with 10 and 5 gives 30 → 27 → 25.65. The tolerance is
                // one cent plus float slack.
                double atteso = l.unitario * (std::isnan(l.quantita) ? 1 : l.quantita);
                for (double sc : l.sconti)
                    atteso -= atteso * sc / 100;
                if (std::fabs(atteso - l.totale) > 0.0100001)
                    v.errori << s("PrezzoTotale %1 diverso da %2").arg(l.totale).arg(atteso);
                linee[{l.aliquota, l.natura}] += l.totale;
            } else if (n == QLatin1String("DatiRiepilogo")) {
                ++v.riepiloghi;
                controllaNatura(aliquota, natura, s("riepilogo"));
                // Arrotondamento is taken off so a rounded summary compares with the unrounded sum
                // of its lines.
                imponibili[{aliquota, natura}] += imponibile - arrotondamento;
                // The rate is a percentage, so rounding taxable × rate gives cents. For example,
                // 10.15 at 22 gives 223.3 → 223 → 2.23.
                const double attesa = std::round(imponibile * aliquota) / 100;
                if (std::fabs(attesa - imposta) > 0.0100001)
                    v.errori
                        << s("Imposta %1 invece di %2 (aliquota %3)").arg(imposta).arg(attesa).arg(aliquota);
            } else if (n == QLatin1String("DatiCassaPrevidenziale")) {
                // The empty nature means contributions only add to summaries without a nature.
                cassa[{aliquotaCassa, QString()}] += contributo;
            }
        }
    }
    // A parse error is reported, and the cross-checks below still run on what was read.
    if (r.hasError())
        v.errori << s("XML non leggibile: ") + r.errorString();
    // Every (rate, nature) used by the lines must have a summary. Summaries without lines are
    // caught below against a sum of 0.
    for (const auto &[chiave, somma] : linee)
        if (!imponibili.count(chiave))
            v.errori
                << s("aliquota %1 %2 delle righe assente dal riepilogo").arg(chiave.first).arg(chiave.second);
    for (const auto &[chiave, valore] : imponibili) {
        // count is checked before operator[], so the lookups insert nothing.
        const double righe =
            (linee.count(chiave) ? linee[chiave] : 0) + (cassa.count(chiave) ? cassa[chiave] : 0);
        // The summary may differ from lines plus contributions by up to one euro.
        if (std::fabs(righe - valore) > 1.0000001)
            v.errori << s("ImponibileImporto %1 contro righe %2 (aliquota %3 %4)")
                            .arg(valore)
                            .arg(righe)
                            .arg(chiave.first)
                            .arg(chiave.second);
    }
    // FPA12 needs a 6-character office code and FPR12 a 7-character recipient code; other formats
    // are not checked.
    if (v.formato == QLatin1String("FPA12") && v.destinatario.size() != 6)
        v.errori << s("codice destinatario FPA12 di lunghezza ") + QString::number(v.destinatario.size());
    if (v.formato == QLatin1String("FPR12") && v.destinatario.size() != 7)
        v.errori << s("codice destinatario FPR12 di lunghezza ") + QString::number(v.destinatario.size());
    return v;
}

// Texts of the elements whose path ends with the given one ("IdTrasmittente/IdCodice"), in order.
inline QStringList valori(const QByteArray &xml, const QString &fine, const QString &dentro = QString())
{
    // The path is joined with '/' and matched as text. A suffix of a name also matches, so
    // "Codice" matches ".../IdCodice". dentro, when given, must occur anywhere in the path.
    QStringList risultato, percorso;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            percorso << r.name().toString();
        else if (r.isEndElement())
            percorso.removeLast();
        else if (r.isCharacters() && !r.isWhitespace()) {
            const QString p = percorso.join(QLatin1Char('/'));
            if (p.endsWith(fine) && (dentro.isEmpty() || p.contains(dentro)))
                risultato << r.text().toString();
        }
    }
    return risultato;
}

// The sums of an e-invoice's VAT summary and its document total.
inline std::tuple<double, double, double> totaliFile(const QByteArray &xml)
{
    // Matches the raw text, not parsed XML, so only unprefixed tags without attributes are summed.
    // Every occurrence adds, across all summaries.
    const QString t = QString::fromUtf8(xml);
    const auto somma = [&t](const char *tag) {
        double v = 0;
        const QRegularExpression re(s("<%1>([-0-9.]+)</%1>").arg(QLatin1String(tag)));
        for (auto m = re.globalMatch(t); m.hasNext();)
            v += m.next().captured(1).toDouble();
        return v;
    };
    // In order: taxable amount, tax, document total.
    return {somma("ImponibileImporto"), somma("Imposta"), somma("ImportoTotaleDocumento")};
}

// A line of a test document.
struct Linea {
    // Tests build lines by position, e.g. {s("Libro"), 18.5, 2, 4, 4} is price 18.5, quantity 2,
    // VAT code 4, rate 4, so the member order matters.
    QString descrizione = QStringLiteral("Articolo");
    double prezzo = 10;
    double qta = 1;
    // The default line is 10 × 1 on VAT code 1 at 22%.
    int codiceIva = 1;
    double aliquota = 22;
    bool ivaInclusa = false;
    double sc1 = 0, sc2 = 0;
    int articolo = 99999;
    QString pezzo = QStringLiteral("PZ");
    int prov = 0;
    QString lotto;
    double qtaTara = 0, cauzione = 0; // installations 1035, 1037, 1096: tare per deposit, deposits
};

// Each test starts from the base archive with these rows replaced. Files go to a folder under the
// archive's temporary directory.
class ArchivioFE : public soldi::Archivio
{
  protected:
    void SetUp() override
    {
        // Runs first because archivio and its temporary directory come from the base setup.
        soldi::Archivio::SetUp();
        cartella = archivio->tempDir() + s("/fatture");
        // The writer's output folder; cartella is kept so tests can compare against it.
        IMPOSTAZIONI.PA_DOCUMENTI = cartella;
        // The company becomes the single row with code 1.
        esegui(s("DELETE FROM TB_DITTA"));
        esegui(s(
            "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
            "PIVA, CF, TEL, FAX, E_MAIL) VALUES (1, 'Libreria Scolastica S.r.l.', 'Via Roma', '10', '20100', "
            "'Milano', 'MI', '01234560157', '01234560157', '021234567', '027654321', 'info@libreria.it')"));
        esegui(s("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD04' WHERE CODICE = 4"));
        // Type 91 is marked FLAG_CONTABILIZZATO, alongside its TD06 code.
        esegui(s("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD06', FLAG_CONTABILIZZATO = 1 WHERE CODICE = 91"));
        esegui(s("DELETE FROM TB_DOCUMENTI_ORDINI"));
        esegui(s("DELETE FROM TB_DOCUMENTI_COLLEGATI"));
        // With the counter row gone, the first file written gets progressive 00001.
        esegui(s("DELETE FROM TB_ULTIMI_CODICI WHERE CHIAVE = 'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO'"));
        esegui(s("DELETE FROM TB_ANAGRAFICA_PARAMETRI"));
        // A private customer with a fiscal code, a public body, a foreign firm.
        esegui(s("UPDATE TB_ANAGRAFICA SET RAGSOC = 'ROSSI MARIO', CF = 'RSSMRA85T10A562S', FISC_VIA = 'Via "
                 "Verdi', "
                 "FISC_NCIV = '3', CAP = '20121', FISC_LOCALITA = 'Milano', FISC_PROV = 'MI', SDI_PA = 0 "
                 "WHERE CODICE = 1"));
        // SDI_PA 1 makes customer 3 a public body. Its office code UF1234 sits in NOTE; a test
        // blanks NOTE to get the missing-code refusal.
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, CF, FISC_VIA, FISC_NCIV, CAP, "
              "FISC_LOCALITA, FISC_PROV, SDI_PA, E_MAIL_PEC, NOTE, FLAG_ARROTONDAMENTO) VALUES (3, 'C', "
              "'ISTITUTO COMPRENSIVO STATALE', '', '80012340156', 'Piazza Scuole', '1', '20100', 'Milano', "
              "'MI', 1, 'ic@pec.istruzione.it', '<%CUU UF1234%>', 0)"));
        // A foreign postal code that is not five digits, within the column's five characters.
        esegui(s(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, PIVA_NAZIONE, FISC_VIA, FISC_NCIV, "
            "CAP, "
            "FISC_LOCALITA, FISC_PROV, SDI_PA, SDI_CODICEDESTINATARIO, FLAG_ARROTONDAMENTO) VALUES (4, 'C', "
            "'Buchhandlung Müller GmbH', 'DE123456789', 'DE', 'Hauptstraße', '5', 'D8033', 'München', "
            "'..', 0, "
            "'XXXXXXX', 0)"));
        pagamento(1, s("DF"), {30, 60});
        // Payment 1 gets the SDI payment mode MP05.
        esegui(s("UPDATE TB_PAGAMENTI SET SDI_MODALITAPAGAMENTO = 'MP05' WHERE CODICE = 1"));
        // The IBAN is stored with dots; the window shows it without them, as
        // IT60X0542811101000000123456.
        esegui(s("INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, IBAN) VALUES (1, 7, "
                 "'IT60.X054.2811.1010.0000.0123.456')"));
        esegui(s("DELETE FROM TB_BANCHE"));
        // The only bank left is code 7, the one the company bank row points to.
        esegui(s("INSERT INTO TB_BANCHE (CODICE, ABI, CAB) VALUES (7, '5428', '11101')"));
    }

    // A document with its lines, posted into its card (types that post).
    // A public body's document is marked as such and gets its e-invoice row before posting, as the
    // editor and posting do, so that its due dates leave the VAT to the body.
    int documentoFE(soldi::Testata t, const QList<Linea> &righe, bool posta = true)
    {
        // Public-body status is read from the customer's SDI_PA, not passed in.
        const bool pa =
            valore(s("SELECT SDI_PA FROM TB_ANAGRAFICA WHERE CODICE = ?"), {t.anagrafica}).toInt() == 1;
        if (pa)
            t.flagPa = 1;
        const int codice = documento(t);
        for (const Linea &l : righe)
            linea(codice, l);
        // Only for a public body and only when posting, before QUADRA_DOCUMENTO.
        if (posta && pa)
            fatturapa::PREPARA_DOCUMENTO_PA(codice);
        if (posta) {
            contabilita::Quadrature q;
            // Posts as a new document.
            q.DOCUMENTO_ESISTENTE = false;
            q.CODICE_DOCUMENTO = codice;
            q.QUADRA_DOCUMENTO(t.tipo);
        }
        return codice;
    }

    void linea(int documento, const Linea &l)
    {
        // C++20 designated initializers must follow the declaration order of riga's parameter
        // type, so a new field goes in that order.
        riga(documento, {.prezzo = l.prezzo,
                         .qta = l.qta,
                         .codiceIva = l.codiceIva,
                         .aliquota = l.aliquota,
                         .ivaInclusa = l.ivaInclusa,
                         .sc1 = l.sc1,
                         .sc2 = l.sc2,
                         .pezzo = l.pezzo,
                         .articolo = l.articolo,
                         .qtaTara = l.qtaTara,
                         .cauzione = l.cauzione,
                         .descrizione = l.descrizione,
                         .provenienza = l.prov,
                         .lotto = l.lotto});
    }

    // Writes the file of a document; fails the test when it is not written.
    QByteArray genera(int documento, fatturapa::RisultatoFatturaPA *esito = nullptr)
    {
        QString percorso;
        // GENERA_FATTURA_PA fills percorso with the written file's path.
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(documento, percorso);
        if (esito)
            *esito = e;
        // EXPECT rather than ASSERT, so the test goes on. A file that cannot be opened yields
        // empty bytes.
        EXPECT_TRUE(e.generata) << e.errore.toStdString();
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // The output folder set in SetUp.
    QString cartella;
};

} // namespace fe

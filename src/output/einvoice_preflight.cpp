/*
 * Checks an electronic invoice before and after it is written, returning Italian messages that say
 * what is wrong and where in the program to correct it. Each message starts with documentoPA's
 * "<type> n. <number>: ". CONTROLLA_DATI_FATTURA_PA works on the gathered DatiFatturaPA: company,
 * customer, recipient, lines, names and identifiers. CONTROLLA_FILE_FATTURA_PA validates the built
 * XML with VALIDA_TRACCIATO_PA, then streams it once with QXmlStreamReader. Along the way it
 * gathers each block's values and per-rate totals to recheck the exchange system's arithmetic and
 * document-type rules. The helpers in the anonymous namespaces only build message text, and each
 * returned list keeps a repeated message once.
 */
#include "output/einvoice_preflight.h"

#include "core/services/fiscal_code.h"
#include "output/einvoice_format.h"
#include "output/einvoice_schema.h"
#include "output/einvoice_writer.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <set>

namespace fatturapa
{

bool codiceFiscaleValidoPA(const QString &c)
{
    // Eleven characters means the numeric form, checked as a VAT number by
    // PARTITA_IVA_ATTRIBUIBILE. Anything else must be the sixteen-character personal form in upper
    // case, which is how the callers here pass it.
    if (c.size() == 11)
        return PARTITA_IVA_ATTRIBUIBILE(c);
    static const QRegularExpression forma(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    if (!forma.match(c).hasMatch())
        return false;
    // The day of birth (women + 40; omocodic letters stand for digits) within its month.
    static const QString omocodia = QStringLiteral("LMNPQRSTUV");
    int giorno = 0;
    // The day digits sit at indexes 9 and 10. Each is either a digit or the index of its letter in
    // omocodia, so "5L" reads 50.
    for (const QChar ch : c.mid(9, 2))
        giorno = giorno * 10 + (ch.isDigit() ? ch.digitValue() : int(omocodia.indexOf(ch)));
    // Modulo 40 removes the offset added for women: 50 becomes day 10 and 41 becomes day 1.
    giorno %= 40;
    // The month letter at index 8 is looked up in the twelve-letter string. A letter absent from
    // it gives index -1, hence month 0, which is refused below.
    const int mese = int(QStringLiteral("ABCDEHLMPRST").indexOf(c.at(8))) + 1;
    // February always allows 29 days, since the year is not checked.
    const int giorni = mese == 2 ? 29 : (mese == 4 || mese == 6 || mese == 9 || mese == 11) ? 30 : 31;
    if (mese < 1 || giorno < 1 || giorno > giorni)
        return false;
    static const int dispari[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                  20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    // The first 15 characters give the check. A digit counts its value and a letter its distance
    // from 'A', so '5' and 'F' weigh alike. Characters at even indexes (the 1st, 3rd ...) are
    // weighted through dispari; the others count as they are.
    for (int i = 0; i < 15; ++i) {
        const QChar ch = c.at(i);
        const int v = ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A';
        somma += (i % 2 == 0) ? dispari[v] : v;
    }
    // The 16th character must be the letter at (sum modulo 26) from 'A', so a sum of 53 asks for
    // 'B'.
    return c.at(15).unicode() == 'A' + somma % 26;
}

QString documentoPA(const DatiFatturaPA &dati)
{
    // The fallbacks keep every message naming a document, even one with no type or number:
    // "Documento n. ?".
    const QString tipo = dati.descrizioneTipo.isEmpty() ? QStringLiteral("Documento") : dati.descrizioneTipo;
    return tipo + QStringLiteral(" n. ") +
           (dati.numeroDocumento.isEmpty() ? QStringLiteral("?") : dati.numeroDocumento);
}

namespace
{

const QRegularExpression &cinqueCifre()
{
    // Built once and shared by the company and customer CAP checks.
    static const QRegularExpression r(QStringLiteral("^[0-9]{5}$"));
    return r;
}

// --- where a datum is corrected -----------------------------------------------------------------

const QString &schedaDitta()
{
    static const QString t =
        QStringLiteral("sulla scheda della ditta (\"File\" > \"Dati anagrafici DITTA\")");
    return t;
}

QString schedaCliente(const char *pagina)
{
    return QStringLiteral("nella pagina \"%1\" della scheda del cliente").arg(QString::fromUtf8(pagina));
}

QString tabellaAmministrativa(const char *pagina)
{
    return QStringLiteral("(\"Tabelle\" > \"Tabelle Amministrative\", pagina \"%1\")")
        .arg(QString::fromUtf8(pagina));
}

const QString &tabellaIva()
{
    static const QString t =
        QStringLiteral("nella tabella dei codici IVA ") + tabellaAmministrativa("Codici IVA");
    return t;
}

// The VAT codes written with a nature, and where that nature is set: the nature table when a row
// of it names the code, else the code's own SDI nature.
QString naturaDaCorreggere(const DatiFatturaPA &d, const QString &natura)
{
    QStringList codici;
    bool daTabellaNature = false;
    // A code is named when it carries this nature and either exists or is 0. If any one of them
    // has a nature-table description, the message points to the nature table instead of the VAT
    // code table.
    for (const CodiceIvaPA &c : d.codici)
        if (c.natura == natura && (c.esiste || c.codice == 0)) {
            codici << QString::number(c.codice);
            daTabellaNature = daTabellaNature || !c.descrizioneNatura.isEmpty();
        }
    // The wording follows the count: no code, "del codice IVA 22", or "dei codici IVA 4, 5".
    const QString quali = codici.isEmpty() ? QStringLiteral("dei codici IVA del documento")
                          : codici.size() == 1
                              ? QStringLiteral("del codice IVA ") + codici.first()
                              : QStringLiteral("dei codici IVA ") + codici.join(QStringLiteral(", "));
    if (daTabellaNature)
        return QStringLiteral(
                   "la natura %1 nella tabella delle nature (\"Servizi\" > \"Tabelle\" del modulo di "
                   "esportazione, pagina \"Natura Iva\")")
            .arg(quali);
    return QStringLiteral("la natura SDI %1 ").arg(quali) + tabellaIva();
}

QString terminePagamento(const DatiFatturaPA &d)
{
    const QString nome = d.descrizionePagamento.isEmpty()
                             ? QStringLiteral("del documento")
                             : QLatin1Char('"') + d.descrizionePagamento + QLatin1Char('"');
    return QStringLiteral("il \"Codice Modalità Pagamento SDI\" del termine di pagamento %1 ").arg(nome) +
           tabellaAmministrativa("Pagamenti");
}

QString terzo()
{
    return QStringLiteral("la scheda anagrafica del terzo intermediario indicato %1, alla voce \"Terzo "
                          "Intermediario per fattura Elettronica\"")
        .arg(schedaDitta());
}

QString intermediario()
{
    return QStringLiteral(
               "la scheda anagrafica dell'intermediario indicato %1, alla voce \"Intermediario per "
               "fattura Elettronica\"")
        .arg(schedaDitta());
}

// What to correct and where, for a value of the file the schema refuses: by the element and the
// block it stands in.
QString correzioneTracciato(const DatiFatturaPA &d, const GuastoTracciato &g)
{
    // Takes the last path element, or an empty one when the path is empty, since value() returns a
    // default for an index out of range.
    const QString elemento = g.percorso.value(g.percorso.size() - 1);
    const auto in = [&](const char *blocco) { return g.percorso.contains(QLatin1String(blocco)); };
    const auto e = [&](const char *nome) { return elemento == QLatin1String(nome); };
    // Order matters: element tests for something that can sit inside a block come before that
    // block's test. So Natura within a line points to the nature, and RegimeFiscale within
    // CedentePrestatore points to the regime rather than the generic company data.
    if (e("Natura"))
        return naturaDaCorreggere(d, g.valore);
    if (e("AliquotaIVA"))
        return QStringLiteral("l'aliquota del codice IVA ") + tabellaIva();
    // The transmitter's data come from the intermediary when there is one, otherwise from the
    // company.
    if (in("IdTrasmittente") || in("ContattiTrasmittente"))
        return d.conIntermediario ? intermediario() : QStringLiteral("i dati della ditta ") + schedaDitta();
    if (e("RegimeFiscale"))
        return QStringLiteral("il \"Regime Fiscale\" ") + schedaDitta();
    if (in("CedentePrestatore"))
        return QStringLiteral("i dati della ditta ") + schedaDitta();
    if (e("PECDestinatario"))
        return QStringLiteral("la \"PEC\" ") + schedaCliente("2 Indirizzo FISCALE");
    // For FPA12 the code is the office code read from the customer's notes; for any other format
    // it is the card's recipient code.
    if (e("CodiceDestinatario"))
        return d.formato == QLatin1String("FPA12")
                   ? QStringLiteral("il Codice Univoco Ufficio nelle note del cliente (CUU=...)")
                   : QStringLiteral("il \"Codice Destinatario\" ") + schedaCliente("1 Dati generali");
    // A fault in the customer's address is told apart from faults in the rest of the customer's
    // data.
    if (in("CessionarioCommittente") && in("Sede"))
        return QStringLiteral("l'indirizzo ") + schedaCliente("2 Indirizzo FISCALE");
    if (in("CessionarioCommittente"))
        return QStringLiteral("i dati ") + schedaCliente("1 Dati generali");
    if (in("TerzoIntermediarioOSoggettoEmittente"))
        return terzo();
    if (e("ModalitaPagamento"))
        return terminePagamento(d);
    if (e("IBAN"))
        return QStringLiteral(
            "l'IBAN della banca di presentazione delle scadenze nella pagina \"Scheda Banche\" della "
            "scheda della ditta (\"File\" > \"Dati anagrafici DITTA\")");
    if (e("ABI") || e("CAB"))
        return QStringLiteral(
            "l'ABI e il CAB della banca di presentazione delle scadenze nell'archivio delle banche");
    if (in("DatiPagamento"))
        return QStringLiteral("le scadenze sulla scheda contabile del documento");
    if (e("EsigibilitaIVA"))
        return QStringLiteral("l'esigibilità IVA sulla scheda contabile del documento");
    if (e("TipoDocumento"))
        return QStringLiteral("il \"Codice per FATTURA P.A.\" del tipo di documento ") +
               tabellaAmministrativa("Tipo documento");
    if (e("Causale"))
        return QStringLiteral("la \"Causale documento di vendita\" ") + schedaCliente("5 Note");
    // Each line's titLinea2, converted and cut to 35 as testoPA does it, is compared with the
    // refused value to find the category to correct. With no match, the search falls through to
    // the line message below.
    if (e("CodiceTipo"))
        for (const RigaPA &r : d.righe)
            if (bool cambiato = false;
                !r.titLinea2.isEmpty() && testoPA(r.titLinea2, 35, cambiato) == g.valore)
                return QStringLiteral(
                           "la \"Descr. sintetica art.\" della categoria %1 \"%2\" nella tabella delle "
                           "categorie (TB_CATEGORIA)")
                    .arg(r.codiceCategoria)
                    .arg(r.categoria);
    // The line number comes from the fault, or "?" when it has none.
    if (in("DettaglioLinee"))
        return QStringLiteral("la riga %1 del documento")
            .arg(g.linea.isEmpty() ? QStringLiteral("?") : g.linea);
    return QStringLiteral("i dati del documento");
}

// What a related document is, as a message names it.
QString genereCollegato(const QString &elemento)
{
    if (elemento == QLatin1String("DatiContratto"))
        return QStringLiteral("contratto");
    if (elemento == QLatin1String("DatiConvenzione"))
        return QStringLiteral("convenzione");
    if (elemento == QLatin1String("DatiRicezione"))
        return QStringLiteral("ricezione");
    if (elemento == QLatin1String("DatiFattureCollegate"))
        return QStringLiteral("fattura collegata");
    // Any other element, the purchase-order block included, is named as a purchase order.
    return QStringLiteral("ordine d'acquisto");
}

QString valoreTracciato(const QString &v)
{
    // Whitespace is collapsed and the value is kept to 60 characters, as 57 plus "...".
    const QString t = v.simplified();
    return QLatin1Char('\'') + (t.size() > 60 ? t.left(57) + QStringLiteral("...") : t) + QLatin1Char('\'');
}

QString guastoTracciato(const GuastoTracciato &g)
{
    const QString elemento = g.percorso.value(g.percorso.size() - 1);
    const QString valore = valoreTracciato(g.valore);
    switch (g.genere) {
    case GuastoTracciato::Valore:
        return QStringLiteral("il valore %1 di %2 non è ammesso dal tracciato").arg(valore, elemento);
    case GuastoTracciato::Forma:
        return QStringLiteral("il valore %1 di %2 non ha la forma richiesta dal tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Corto:
        return QStringLiteral("il valore %1 di %2 è più corto di quanto chiede il tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Lungo:
        return QStringLiteral("il valore %1 di %2 è più lungo di quanto ammette il tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Lunghezza:
        return QStringLiteral("il valore %1 di %2 non ha la lunghezza richiesta dal tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Cifre:
        return QStringLiteral("il valore %1 di %2 ha più cifre di quante ne ammette il tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Limiti:
        return QStringLiteral("il valore %1 di %2 è fuori dai limiti del tracciato").arg(valore, elemento);
    case GuastoTracciato::Tipo:
        return QStringLiteral("il valore %1 di %2 non è del tipo richiesto dal tracciato")
            .arg(valore, elemento);
    case GuastoTracciato::Mancante:
        return g.attesi.isEmpty()
                   ? QStringLiteral("in %1 manca un elemento richiesto dal tracciato").arg(elemento)
                   : QStringLiteral("in %1 manca %2, richiesto dal tracciato")
                         .arg(elemento, g.attesi.join(QStringLiteral(" o ")));
    case GuastoTracciato::NonPrevisto:
        return QStringLiteral("l'elemento %1 non è ammesso dal tracciato in quella posizione").arg(elemento) +
               (g.attesi.isEmpty()
                    ? QString()
                    : QStringLiteral(" (atteso: %1)").arg(g.attesi.join(QStringLiteral(", "))));
    default:
        // Other kinds carry the reader's code, and a fault with no element names the root.
        return QStringLiteral("l'elemento %1 non rispetta il tracciato (errore %2)")
            .arg(elemento.isEmpty() ? QStringLiteral("radice") : elemento)
            .arg(g.codice);
    }
}

// The file against the schema: one message a fault, the same fault of several lines once.
QStringList controllaTracciato(const DatiFatturaPA &d, const QByteArray &xml, bool &leggibile)
{
    QStringList f;
    const QString doc = documentoPA(d) + QStringLiteral(": ");
    leggibile = true;
    // Each schema fault gives one message. An unreadable file clears leggibile, so
    // CONTROLLA_FILE_FATTURA_PA stops before walking it.
    for (const GuastoTracciato &g : VALIDA_TRACCIATO_PA(xml)) {
        if (g.genere == GuastoTracciato::Illeggibile) {
            leggibile = false;
            f << doc + QStringLiteral(
                           "il file costruito non è un XML leggibile (riga %1): fattura non generata.")
                           .arg(g.riga);
        } else if (g.genere == GuastoTracciato::Schema) {
            f << doc + QStringLiteral(
                           "il tracciato ufficiale della fattura elettronica, che il programma porta con "
                           "sé, non si è potuto caricare: fattura non generata.");
        } else {
            f << doc + guastoTracciato(g) + QStringLiteral(": correggere ") + correzioneTracciato(d, g) +
                     QLatin1Char('.');
        }
    }
    // Identical messages, such as one fault found in several places with the same correction, are
    // kept once, in first-seen order.
    f.removeDuplicates();
    return f;
}

bool italiano(const ClientePA &c)
{
    // An empty nation counts as Italian.
    return c.pivaNazione.isEmpty() || c.pivaNazione == QLatin1String("IT");
}

// A customer the card shows abroad (its address's nation, the province "EE", a VAT number with its
// country's letters) whose VAT number has no country.
bool esteroSenzaNazione(const ClientePA &c)
{
    // Only a customer with no VAT nation can qualify, and any one sign is enough. The signs are a
    // two-letter uppercase nation other than IT, province EE in any case, or a VAT number starting
    // with two letters, such as "DE123".
    if (!c.pivaNazione.isEmpty())
        return false;
    static const QRegularExpression sigla(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression prefisso(QStringLiteral("^[A-Za-z]{2}"));
    return (sigla.match(c.nazione).hasMatch() && c.nazione != QLatin1String("IT")) ||
           c.prov.compare(QLatin1String("EE"), Qt::CaseInsensitive) == 0 || prefisso.match(c.piva).hasMatch();
}

// A party's name (cut to n characters as the file holds it) with a character the file cannot hold
// even as its base letter.
void nomeScrivibile(QStringList &f, const QString &doc, const QString &quale, const QString &nome, int n,
                    const QString &dove)
{
    // The trimmed name is checked at the cut length, so a character that lies only past n, which
    // the file drops, raises nothing.
    const QString caratteri = caratteriSostituitiPA(nome.trimmed(), n);
    if (!caratteri.isEmpty())
        f << doc + QStringLiteral(
                       "%1 \"%2\" contiene %3, che la fattura elettronica non ammette (lettere greche, "
                       "cirilliche, segni invisibili o accenti senza lettera accentata ...): scriverla in "
                       "lettere latine %4.")
                       .arg(quale, nome.trimmed(), caratteri, dove);
}

// An identifier the file cannot hold exactly as it stands: a character its field does not take, or
// longer than the field. Never converted, never cut.
void identificativo(QStringList &f, const QString &doc, const QString &quale, const QString &valore,
                    int massimo, const QString &correzione)
{
    // Refused characters are reported before length, so each identifier gets at most one message.
    // An empty identifier passes both checks, and the length counts UTF-16 units of the composed,
    // trimmed text.
    const QString scritto = identificativoPA(valore);
    const QString nonAmmessi = caratteriNonAmmessiPA(scritto);
    if (!nonAmmessi.isEmpty())
        f << doc + QStringLiteral("%1 \"%2\" contiene %3, che la fattura elettronica non ammette in questo "
                                  "campo (solo lettere senza accenti, cifre e segni della tastiera): %4.")
                       .arg(quale, scritto, nonAmmessi, correzione);
    else if (scritto.size() > massimo)
        f << doc + QStringLiteral("%1 \"%2\" ha %3 caratteri (al massimo %4): %5.")
                       .arg(quale, scritto, QString::number(scritto.size()), QString::number(massimo),
                            correzione);
}

} // namespace

QString CONTROLLA_VALUTA_FATTURA_PA(const DatiFatturaPA &d)
{
    if (!d.lire)
        return QString();
    return documentoPA(d) +
           QStringLiteral(": il documento è in lire; la fattura elettronica si emette solo in euro.");
}

QStringList CONTROLLA_DATI_FATTURA_PA(const DatiFatturaPA &d)
{
    QStringList f;
    const QString doc = documentoPA(d) + QStringLiteral(": ");
    auto errore = [&](const QString &t) { f << doc + t; };
    const QString generali = schedaCliente("1 Dati generali");
    const QString indirizzo = schedaCliente("2 Indirizzo FISCALE");

    // The company.
    const DittaPA &t = d.ditta;
    // The check digit is tested only when a VAT number is given.
    if (t.piva.isEmpty())
        errore(QStringLiteral("la ditta non ha la partita IVA: indicarla ") + schedaDitta() +
               QLatin1Char('.'));
    else if (!PARTITA_IVA_ATTRIBUIBILE(t.piva))
        errore(QStringLiteral(
                   "la partita IVA della ditta \"%1\" non è valida (cifra di controllo): correggerla ")
                   .arg(t.piva) +
               schedaDitta() + QLatin1Char('.'));
    // The fiscal code is optional and is upper-cased before checking, so lowercase letters pass.
    if (!t.cf.isEmpty() && !codiceFiscaleValidoPA(t.cf.toUpper()))
        errore(QStringLiteral("il codice fiscale della ditta \"%1\" non è valido: correggerlo ").arg(t.cf) +
               schedaDitta() + QLatin1Char('.'));
    if (t.nominativo.trimmed().isEmpty())
        errore(QStringLiteral("la ditta non ha la ragione sociale: indicarla ") + schedaDitta() +
               QLatin1Char('.'));
    if (t.via.trimmed().isEmpty() || t.localita.trimmed().isEmpty())
        errore(QStringLiteral("la ditta non ha l'indirizzo completo (via e località): completarlo ") +
               schedaDitta() + QLatin1Char('.'));
    // The CAP must be exactly five ASCII digits, so an empty CAP fails too.
    if (!cinqueCifre().match(t.cap).hasMatch())
        errore(QStringLiteral("il CAP della ditta \"%1\" non è di 5 cifre: correggerlo ").arg(t.cap) +
               schedaDitta() + QLatin1Char('.'));

    // The customer.
    const ClientePA &c = d.cliente;
    // The missing-nation message stands alone: for such a customer, both the Italian and the
    // foreign checks below are skipped.
    if (esteroSenzaNazione(c)) {
        errore(QStringLiteral(
                   "il cliente estero non ha la nazione della partita IVA: indicarla (es. DE) nel primo "
                   "riquadro di \"P.IVA\", ") +
               generali + QLatin1Char('.'));
    } else if (italiano(c)) {
        // An Italian customer needs a VAT number or a fiscal code, and each one given must be
        // valid.
        if (c.piva.isEmpty() && c.cf.isEmpty())
            errore(QStringLiteral("il cliente non ha né partita IVA né codice fiscale: indicarli ") +
                   generali + QLatin1Char('.'));
        if (!c.piva.isEmpty() && !PARTITA_IVA_ATTRIBUIBILE(c.piva))
            errore(QStringLiteral(
                       "la partita IVA del cliente \"%1\" non è valida (cifra di controllo): correggerla ")
                       .arg(c.piva) +
                   generali + QLatin1Char('.'));
        if (!c.cf.isEmpty() && !codiceFiscaleValidoPA(c.cf.toUpper()))
            errore(
                QStringLiteral("il codice fiscale del cliente \"%1\" non è valido: correggerlo ").arg(c.cf) +
                generali + QLatin1Char('.'));
        if (!cinqueCifre().match(c.cap).hasMatch())
            errore(QStringLiteral("il CAP del cliente \"%1\" non è di 5 cifre: correggerlo ").arg(c.cap) +
                   indirizzo + QLatin1Char('.'));
    } else {
        // A foreign customer needs a two-letter uppercase nation and an identifier of 1 to 28
        // ASCII letters and digits.
        static const QRegularExpression paese(QStringLiteral("^[A-Z]{2}$"));
        if (!paese.match(c.pivaNazione).hasMatch())
            errore(QStringLiteral(
                       "la nazione del cliente \"%1\" non è un codice di 2 lettere (es. DE): correggerla "
                       "nel primo riquadro di \"P.IVA\", ")
                       .arg(c.pivaNazione) +
                   generali + QLatin1Char('.'));
        static const QRegularExpression codice(QStringLiteral("^[A-Za-z0-9]{1,28}$"));
        if (c.piva.isEmpty())
            errore(QStringLiteral(
                       "il cliente estero non ha la partita IVA (identificativo fiscale del suo paese): "
                       "indicarla ") +
                   generali + QLatin1Char('.'));
        else if (!codice.match(c.piva).hasMatch())
            errore(
                QStringLiteral("la partita IVA del cliente estero \"%1\" non è valida (lettere e cifre, al "
                               "massimo 28): correggerla ")
                    .arg(c.piva) +
                generali + QLatin1Char('.'));
        // FPA12 is refused for a foreign customer.
        if (d.formato == QLatin1String("FPA12"))
            errore(QStringLiteral(
                       "il cliente estero non può essere una pubblica amministrazione italiana: togliere "
                       "\"Pubblica Amministrazione\" ") +
                   generali + QLatin1Char('.'));
    }
    if (c.nominativo.trimmed().isEmpty())
        errore(QStringLiteral("il cliente non ha la ragione sociale o il nome: indicarli ") + generali +
               QLatin1Char('.'));
    if (c.via.trimmed().isEmpty() || c.localita.trimmed().isEmpty())
        errore(QStringLiteral("il cliente non ha l'indirizzo completo (via e località): completarlo ") +
               indirizzo + QLatin1Char('.'));

    // The recipient.
    if (d.formato == QLatin1String("FPA12")) {
        // The office code must be exactly six uppercase letters or digits. Lowercase fails here,
        // unlike the recipient code below.
        static const QRegularExpression sei(QStringLiteral("^[A-Z0-9]{6}$"));
        if (!sei.match(c.cuu).hasMatch())
            errore(MSG_CUU_ASSENTE);
    } else if (d.formato == QLatin1String("FPR12")) {
        static const QRegularExpression sette(QStringLiteral("^[A-Za-z0-9]{7}$"));
        // An empty recipient code is accepted; a given one must be seven letters or digits, in
        // either case.
        if (!c.codiceDestinatario.isEmpty() && !sette.match(c.codiceDestinatario).hasMatch())
            errore(QStringLiteral(
                       "il codice destinatario del cliente \"%1\" deve essere di 7 caratteri (lettere e "
                       "cifre): correggerlo ")
                       .arg(c.codiceDestinatario) +
                   generali + QLatin1Char('.'));
    } else {
        // Any other format is refused outright.
        errore(
            QStringLiteral("formato di trasmissione \"%1\" non previsto (FPA12 o FPR12): riaprire la scheda "
                           "contabile del documento.")
                .arg(d.formato));
    }

    // The lines.
    bool righe = false;
    int n = 0;
    // n counts every line, skipped ones too, so messages number the lines as the document does.
    for (const RigaPA &g : d.righe) {
        ++n;
        // A line with a zero price and no gift flag carries no amount and is skipped.
        if (g.prezzo == 0 && !g.omaggio)
            continue;
        righe = true;
        // With a document-wide VAT code the lines' own codes are not checked; that code is checked
        // after the loop instead.
        if (d.codiceIvaDocumento != 0)
            continue;
        // A code absent from d.codici gets a default-constructed entry, and code 0 is always
        // refused. The message shows the line's description trimmed and cut to 40 characters.
        const CodiceIvaPA codice = d.codici.value(g.codiceIva);
        if (g.codiceIva == 0 || !codice.esiste)
            errore(QStringLiteral(
                       "la riga %1 (\"%2\") non ha un codice IVA valido: indicarne uno della tabella dei "
                       "codici IVA nella riga del documento.")
                       .arg(n)
                       .arg(g.descrizione.trimmed().left(40)));
    }
    // At least one line must have a price or be a gift.
    if (!righe)
        errore(QStringLiteral("il documento non ha righe con un importo."));
    if (d.codiceIvaDocumento != 0 && !d.codici.value(d.codiceIvaDocumento).esiste)
        errore(QStringLiteral("il codice IVA del documento (%1) non esiste %2: correggerlo nel documento.")
                   .arg(d.codiceIvaDocumento)
                   .arg(tabellaIva()));

    // The parties' names, at the length the file holds them.
    nomeScrivibile(f, doc, QStringLiteral("la ragione sociale della ditta"), t.nominativo, 80, schedaDitta());
    // Names are checked at the lengths the file holds: 80 for company names, 60 for a person's
    // first and last names.
    nomeScrivibile(f, doc, QStringLiteral("la ragione sociale del cliente"), c.nominativo, 80, generali);
    if (d.conTerzo) {
        const QString dove = QStringLiteral("nel") + terzo(); // "nella scheda anagrafica ..."
        // The third party's company name is checked when present; otherwise its first and last
        // names are.
        if (!d.terzo.ragsoc.isEmpty()) {
            nomeScrivibile(f, doc, QStringLiteral("la ragione sociale del terzo intermediario"),
                           d.terzo.ragsoc, 80, dove);
        } else {
            nomeScrivibile(f, doc, QStringLiteral("il nome del terzo intermediario"), d.terzo.nome, 60, dove);
            nomeScrivibile(f, doc, QStringLiteral("il cognome del terzo intermediario"), d.terzo.cognome, 60,
                           dove);
        }
    }

    // Identifiers, never cut.
    const QString paginaPA = QStringLiteral(
        "correggerlo nella pagina \"Dati Fatturazione Elettronica e P.A.\" della scheda contabile");
    // CIG and CUP take at most 15 characters, and document numbers 20.
    identificativo(f, doc, QStringLiteral("il CIG"), d.cig, 15, paginaPA);
    identificativo(f, doc, QStringLiteral("il CUP"), d.cup, 15, paginaPA);
    identificativo(f, doc, QStringLiteral("il numero del documento"), d.numero, 20,
                   QStringLiteral("correggere il numero del documento"));
    // Linked references and origin orders are checked alike, and the copy leaves d untouched.
    QList<RiferimentoPA> collegati = d.riferimenti;
    collegati << d.ordiniOrigine.values();
    // A reference with an empty number gets this message, while identificativo below raises
    // nothing for it. A valid date is appended after "del"; otherwise only the kind of document is
    // named.
    for (const RiferimentoPA &r : collegati)
        if (identificativoPA(r.idDocumento).isEmpty())
            f << doc + QStringLiteral("il documento collegato (%1%2) non ha un numero, che la fattura "
                                      "elettronica richiede: indicarlo nel documento collegato.")
                           .arg(genereCollegato(r.elemento),
                                r.data.isValid() ? r.data.date().toString(QStringLiteral(" 'del' dd/MM/yyyy"))
                                                 : QString());
    for (const RiferimentoPA &r : collegati) {
        identificativo(f, doc, QStringLiteral("il numero del documento collegato"), r.idDocumento, 20,
                       QStringLiteral("correggerlo nel documento collegato"));
        identificativo(f, doc, QStringLiteral("il CIG"), r.cig, 15, paginaPA);
        identificativo(f, doc, QStringLiteral("il CUP"), r.cup, 15, paginaPA);
    }
    for (const DdtPA &ddt : d.ddt)
        identificativo(f, doc, QStringLiteral("il numero del DDT"), ddt.numero, 20,
                       QStringLiteral("correggerlo nel DDT"));
    // A CIG shared by several references yields one message.
    f.removeDuplicates();
    return f;
}

QStringList CONTROLLA_FILE_FATTURA_PA(const DatiFatturaPA &d, const QByteArray &xml)
{
    // Schema faults come first. An unreadable file returns them alone, since the walk below could
    // not read it.
    bool leggibile = true;
    QStringList f = controllaTracciato(d, xml, leggibile);
    if (!leggibile)
        return f;
    const QString doc = documentoPA(d) + QStringLiteral(": ");
    auto errore = [&](const QString &t) { f << doc + t; };
    using Chiave = std::pair<double, QString>;
    // Per VAT group, linee sums the line totals and fund contributions, riepilogo sums the
    // summaries' taxable amounts, and arrotondamenti sums their rounding.
    std::map<Chiave, double> linee, riepilogo, arrotondamenti;
    std::set<Chiave> chiaviLinee;
    // totaleDichiarato stays NaN until ImportoTotaleDocumento is read, and the checks that use it
    // are skipped when the file has none.
    double totaleRiepilogo = 0, impostaScissa = 0, pagato = 0, ritenuta = 0, totaleDichiarato = NAN;
    bool conPagamenti = false, righeAliquotaZero = false;
    // The parties' identifiers (country and code, fiscal code) and the document's own data.
    struct Soggetto {
        QString paese, codice, cf;
        bool operator==(const Soggetto &o) const
        {
            return paese == o.paese && codice == o.codice && cf == o.cf;
        }
    } trasmittente, cedente, cessionario;
    // These hold DatiGeneraliDocumento's TipoDocumento, Numero and Data.
    QString tipoFile, numero, data;

    // Holds the values of the current block's direct children by element name, plus a line's
    // discounts. The block is a line, summary, fund, payment or linked invoice, and the holder is
    // reset at the start of each such block.
    struct Blocco {
        std::map<QString, QString> v;
        QList<std::pair<QString, QString>> sconti; // Tipo, Percentuale
    } b;
    QStringList percorso;
    QXmlStreamReader r(xml);
    QString tipoSconto;
    // Text that does not parse as a number, or an absent value, reads as 0.
    auto num = [](QStringView t) { return t.toDouble(); };
    // A group is keyed by its rate, plus its nature only when the rate is 0. So chiave(22, "X") is
    // (22, "") while chiave(0, "N2.2") keeps "N2.2".
    auto chiave = [](double aliquota, const QString &natura) {
        return Chiave{aliquota, aliquota == 0 ? natura : QString()};
    };
    // dove: the place named in a message, made only for one.
    auto naturaAliquota = [&](double aliquota, const QString &natura, const auto &dove) {
        // Only the bare generic codes are refused; their detailed forms pass.
        static const QStringList generiche{QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N6")};
        if (aliquota == 0 && natura.isEmpty())
            errore(dove() + QStringLiteral(": aliquota 0 senza natura IVA."));
        if (aliquota != 0 && !natura.isEmpty())
            errore(dove() + QStringLiteral(": natura %1 con aliquota %2.").arg(natura).arg(aliquota));
        if (generiche.contains(natura))
            errore(dove() + QStringLiteral(": natura generica %1 non più accettata.").arg(natura));
        // A rate between 0 and 1, such as 0.22, is a fraction where a percentage (22) is expected.
        if (aliquota > 0 && aliquota < 1)
            errore(dove() +
                   QStringLiteral(": aliquota %1 non espressa in percentuale (errore 00424): correggerla ")
                       .arg(aliquota) +
                   tabellaIva() + QLatin1Char('.'));
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The path mirrors the open elements, and text is attributed by its last two entries.
            percorso << r.name().toString();
            const QString &n = percorso.constLast();
            if (n == QLatin1String("DettaglioLinee") || n == QLatin1String("DatiRiepilogo") ||
                n == QLatin1String("DatiCassaPrevidenziale") || n == QLatin1String("DettaglioPagamento") ||
                n == QLatin1String("DatiFattureCollegate"))
                b = Blocco();
            continue;
        }
        // Only non-blank text of an element at least two levels deep is used.
        if (r.isCharacters() && !r.isWhitespace() && percorso.size() >= 2) {
            const QString &n = percorso.constLast();
            const QString &padre = percorso.at(percorso.size() - 2);
            const QStringView t = r.text();
            // The party is the one whose block encloses the text, if any. It receives
            // IdFiscaleIVA's country and code only when that element lies directly under the
            // party's DatiAnagrafici, and likewise its CodiceFiscale.
            Soggetto *soggetto = percorso.contains(QStringLiteral("CedentePrestatore"))        ? &cedente
                                 : percorso.contains(QStringLiteral("CessionarioCommittente")) ? &cessionario
                                                                                               : nullptr;
            if (padre == QLatin1String("ScontoMaggiorazione") &&
                percorso.contains(QStringLiteral("DettaglioLinee"))) {
                // Tipo is remembered and paired with the next Percentuale, so a discount's Tipo
                // must come before its percentage.
                if (n == QLatin1String("Tipo"))
                    tipoSconto = t.toString();
                else if (n == QLatin1String("Percentuale"))
                    b.sconti << std::pair{tipoSconto, t.toString()};
            } else if (padre == QLatin1String("DettaglioLinee") || padre == QLatin1String("DatiRiepilogo") ||
                       padre == QLatin1String("DatiCassaPrevidenziale") ||
                       padre == QLatin1String("DettaglioPagamento") ||
                       padre == QLatin1String("DatiFattureCollegate")) {
                // A repeated child overwrites the earlier value.
                b.v[n] = t.toString();
            } else if (padre == QLatin1String("IdTrasmittente")) {
                (n == QLatin1String("IdPaese") ? trasmittente.paese : trasmittente.codice) = t.toString();
            } else if (padre == QLatin1String("IdFiscaleIVA") && soggetto &&
                       percorso.at(percorso.size() - 3) == QLatin1String("DatiAnagrafici")) {
                (n == QLatin1String("IdPaese") ? soggetto->paese : soggetto->codice) = t.toString();
            } else if (n == QLatin1String("CodiceFiscale") && padre == QLatin1String("DatiAnagrafici") &&
                       soggetto) {
                soggetto->cf = t.toString();
            } else if (padre == QLatin1String("DatiGeneraliDocumento") &&
                       n == QLatin1String("TipoDocumento")) {
                tipoFile = t.toString();
            } else if (padre == QLatin1String("DatiGeneraliDocumento") && n == QLatin1String("Numero")) {
                numero = t.toString();
            } else if (padre == QLatin1String("DatiGeneraliDocumento") && n == QLatin1String("Data")) {
                data = t.toString();
            } else if (n == QLatin1String("ImportoTotaleDocumento")) {
                // The last ImportoTotaleDocumento read is kept, while withholdings from several
                // blocks are summed.
                totaleDichiarato = num(t);
            } else if (n == QLatin1String("ImportoRitenuta")) {
                ritenuta += num(t);
            }
            continue;
        }
        if (!r.isEndElement())
            continue;
        const QStringView n = r.name();
        // The path is popped before the block is handled, and only the closing of the five blocks
        // triggers checks.
        percorso.removeLast();
        if (n == QLatin1String("DettaglioLinee")) {
            const auto dove = [&] {
                return QStringLiteral("riga %1").arg(b.v[QStringLiteral("NumeroLinea")]);
            };
            const double aliquota = num(b.v[QStringLiteral("AliquotaIVA")]);
            const QString natura = b.v[QStringLiteral("Natura")];
            naturaAliquota(aliquota, natura, dove);
            righeAliquotaZero = righeAliquotaZero || aliquota == 0;
            double prezzo = num(b.v[QStringLiteral("PrezzoUnitario")]);
            // Discounts apply in turn, each to the price already changed: 100 with two SC of 10
            // gives 90, then 81. MG raises the price instead.
            for (const auto &[tipo, perc] : b.sconti)
                prezzo += (tipo == QLatin1String("SC") ? -1 : 1) * prezzo * num(perc) / 100;
            // A line with no Quantita counts as one unit.
            const double q = b.v.count(QStringLiteral("Quantita")) ? num(b.v[QStringLiteral("Quantita")]) : 1;
            const double totale = num(b.v[QStringLiteral("PrezzoTotale")]);
            // The tolerance is one cent plus a tiny margin for binary error. A price of 3.333 by
            // quantity 3 gives 9.999, so a total of 10.00 passes.
            if (std::fabs(prezzo * q - totale) > 0.0100001)
                errore(dove() +
                       QStringLiteral(": prezzo totale %1 diverso da quantità per prezzo unitario (%2) "
                                      "(errore 00423).")
                           .arg(totale, 0, 'f', 2)
                           .arg(prezzo * q, 0, 'f', 4));
            // Line totals are grouped by key for the summary check after the walk.
            linee[chiave(aliquota, natura)] += totale;
            chiaviLinee.insert(chiave(aliquota, natura));
        } else if (n == QLatin1String("DatiCassaPrevidenziale")) {
            const double aliquota = num(b.v[QStringLiteral("AliquotaIVA")]);
            const QString natura = b.v[QStringLiteral("Natura")];
            // A fund contribution joins its VAT group just like a line.
            naturaAliquota(aliquota, natura, [] { return QStringLiteral("cassa previdenziale"); });
            linee[chiave(aliquota, natura)] += num(b.v[QStringLiteral("ImportoContributoCassa")]);
            chiaviLinee.insert(chiave(aliquota, natura));
        } else if (n == QLatin1String("DatiRiepilogo")) {
            const double aliquota = num(b.v[QStringLiteral("AliquotaIVA")]);
            const QString natura = b.v[QStringLiteral("Natura")];
            const auto dove = [&] {
                return QStringLiteral("riepilogo IVA %1%%2")
                    .arg(aliquota)
                    .arg(natura.isEmpty() ? QString() : QStringLiteral(" ") + natura);
            };
            naturaAliquota(aliquota, natura, dove);
            const bool scissa = b.v[QStringLiteral("EsigibilitaIVA")] == QLatin1String("S");
            // Reverse charge leaves the VAT to the buyer: it cannot stand under split payment.
            if (scissa && natura.startsWith(QLatin1String("N6")))
                errore(
                    dove() +
                    QStringLiteral(": la natura %1 (inversione contabile) non è ammessa con la scissione dei "
                                   "pagamenti (errore 00420): correggere ")
                        .arg(natura) +
                    naturaDaCorreggere(d, natura) +
                    QStringLiteral(" o usare per le sue righe un altro codice IVA."));
            const double imponibile = num(b.v[QStringLiteral("ImponibileImporto")]);
            const double imposta = num(b.v[QStringLiteral("Imposta")]);
            // The expected tax is the taxable amount times the rate, rounded to the cent away from
            // zero with the sign restored. For 100.05 at 22, that is 2201.1, rounded to 2201,
            // giving 22.01.
            const double attesa =
                std::round(std::fabs(imponibile) * aliquota) / 100 * (imponibile < 0 ? -1 : 1);
            if (std::fabs(imposta - attesa) > 0.0100001)
                errore(dove() + QStringLiteral(": imposta %1 invece di %2 (errore 00421).")
                                    .arg(imposta, 0, 'f', 2)
                                    .arg(attesa, 0, 'f', 2));
            riepilogo[chiave(aliquota, natura)] += imponibile;
            arrotondamenti[chiave(aliquota, natura)] += num(b.v[QStringLiteral("Arrotondamento")]);
            // The declared total is compared later with the bases plus taxes of all summaries.
            // Split-payment tax is kept apart for the due-date check.
            totaleRiepilogo += imponibile + imposta;
            if (scissa)
                impostaScissa += imposta;
        } else if (n == QLatin1String("DettaglioPagamento")) {
            conPagamenti = true;
            // Payments from all DettaglioPagamento blocks are summed.
            pagato += num(b.v[QStringLiteral("ImportoPagamento")]);
        } else if (n == QLatin1String("DatiFattureCollegate")) {
            const QString collegata = b.v[QStringLiteral("Data")];
            // ISO dates compare as text in date order. The check runs only when the document's
            // Data was already read and the linked date is present.
            if (!data.isEmpty() && !collegata.isEmpty() && data < collegata)
                errore(QStringLiteral(
                           "la data del documento %1 precede quella della fattura collegata n. %2 del %3 "
                           "(errore 00418): correggere le fatture collegate al documento.")
                           .arg(data, b.v[QStringLiteral("IdDocumento")], collegata));
        }
    }
    // A read error after the schema check adds one more message and skips the totals.
    if (r.hasError()) {
        errore(QStringLiteral("file non leggibile: ") + r.errorString());
        return f;
    }
    // Each rate group seen in lines or funds needs its own summary.
    for (const Chiave &k : chiaviLinee)
        if (!riepilogo.count(k))
            errore(QStringLiteral("l'aliquota %1%%2 delle righe non ha riepilogo IVA (errore 00443/00444).")
                       .arg(k.first)
                       .arg(k.second.isEmpty() ? QString() : QStringLiteral(" ") + k.second));
    for (const auto &[k, imponibile] : riepilogo) {
        const double righe = linee.count(k) ? linee[k] : 0;
        // A summary's base must match its lines plus its declared rounding within one euro; a
        // summary with no lines is compared against 0.
        if (std::fabs(imponibile - righe - arrotondamenti[k]) > 1.0000001)
            errore(QStringLiteral("il riepilogo IVA %1%%2 ha imponibile %3, le righe %4 (errore 00422).")
                       .arg(k.first)
                       .arg(k.second.isEmpty() ? QString() : QStringLiteral(" ") + k.second)
                       .arg(imponibile, 0, 'f', 2)
                       .arg(righe, 0, 'f', 2));
    }
    // The declared total must match the summaries within a cent. The split-payment check that
    // follows fires when payments equal the total minus withholding: with a total of 122 and 22 of
    // split VAT, payments of 122 raise it and payments of 100 do not.
    if (!std::isnan(totaleDichiarato) && std::fabs(totaleDichiarato - totaleRiepilogo) > 0.0100001)
        errore(QStringLiteral("il totale documento %1 differisce dal riepilogo IVA %2.")
                   .arg(totaleDichiarato, 0, 'f', 2)
                   .arg(totaleRiepilogo, 0, 'f', 2));
    // Under split payment the body pays no VAT: the due dates must leave it out.
    if (conPagamenti && impostaScissa > 0.0100001 && !std::isnan(totaleDichiarato) &&
        std::fabs(std::fabs(pagato) - (std::fabs(totaleDichiarato) - ritenuta)) < 0.0100001)
        errore(QStringLiteral("con la scissione dei pagamenti le scadenze non devono comprendere l'IVA (%1): "
                              "rigenerare le scadenze della scheda contabile.")
                   .arg(impostaScissa, 0, 'f', 2));

    // The transmitter, the parties and the document type.
    if (trasmittente.paese == QLatin1String("IT") && !codiceFiscaleValidoPA(trasmittente.codice))
        errore(
            QStringLiteral(
                "il codice fiscale \"%1\" del trasmittente non è valido (errore 00300): correggere ")
                .arg(trasmittente.codice) +
            (d.conIntermediario ? intermediario() : QStringLiteral("i dati della ditta ") + schedaDitta()) +
            QLatin1Char('.'));
    const QString tipoDocumento = tabellaAmministrativa("Tipo documento");
    // Builds a message from the document type, the rule it breaks and the exchange system's error
    // code.
    const auto tipoErrato = [&](const QString &regola, const char *codice) {
        errore(QStringLiteral(
                   "il tipo documento %1 %2 (errore %3): correggere il \"Codice per FATTURA P.A.\" del tipo "
                   "di documento ")
                   .arg(tipoFile, regola, QLatin1String(codice)) +
               tipoDocumento + QLatin1Char('.'));
    };
    // Types in diversi refuse a customer that is the same party as the seller.
    static const QStringList diversi{QStringLiteral("TD01"), QStringLiteral("TD02"), QStringLiteral("TD03"),
                                     QStringLiteral("TD06"), QStringLiteral("TD16"), QStringLiteral("TD17"),
                                     QStringLiteral("TD18"), QStringLiteral("TD19"), QStringLiteral("TD20"),
                                     QStringLiteral("TD24"), QStringLiteral("TD25"), QStringLiteral("TD28")};
    // Types in conPartitaIva require the customer's IdFiscaleIVA code.
    static const QStringList conPartitaIva{
        QStringLiteral("TD16"), QStringLiteral("TD17"), QStringLiteral("TD18"), QStringLiteral("TD19"),
        QStringLiteral("TD20"), QStringLiteral("TD22"), QStringLiteral("TD23"), QStringLiteral("TD28")};
    // The parties count as the same when country, VAT code and fiscal code all match. Two parties
    // with none of them read also count as the same.
    const bool stesso = cedente == cessionario;
    if (diversi.contains(tipoFile) && stesso)
        errore(QStringLiteral(
                   "il cliente ha la partita IVA e il codice fiscale della ditta, che il tipo documento %1 "
                   "non ammette (errore 00471): correggere i dati ")
                   .arg(tipoFile) +
               schedaCliente("1 Dati generali") + QLatin1Char('.'));
    // TD21 and TD27 require the company as its own customer.
    if ((tipoFile == QLatin1String("TD21") || tipoFile == QLatin1String("TD27")) && !stesso)
        tipoErrato(QStringLiteral("vuole come cliente la ditta stessa"), "00472");
    // TD17, TD18 and TD19 require a seller outside Italy.
    if ((tipoFile == QLatin1String("TD17") || tipoFile == QLatin1String("TD18") ||
         tipoFile == QLatin1String("TD19")) &&
        cedente.paese == QLatin1String("IT"))
        tipoErrato(QStringLiteral("vuole un cedente estero"), "00473");
    // TD28 requires a seller whose country is SM.
    if (tipoFile == QLatin1String("TD28") && cedente.paese != QLatin1String("SM"))
        tipoErrato(QStringLiteral("vuole un cedente di San Marino"), "00473");
    // TD21 refuses any line with rate 0; fund blocks do not set this flag.
    if (tipoFile == QLatin1String("TD21") && righeAliquotaZero)
        tipoErrato(QStringLiteral("non ammette righe con aliquota 0"), "00474");
    if (conPartitaIva.contains(tipoFile) && cessionario.codice.isEmpty())
        errore(QStringLiteral(
                   "il tipo documento %1 chiede la partita IVA del cliente (errore 00475): indicarla ")
                   .arg(tipoFile) +
               schedaCliente("1 Dati generali") + QLatin1Char('.'));
    static const QRegularExpression cifra(QStringLiteral("[0-9]"));
    // A document number must hold at least one digit, and an absent number is not checked here.
    if (!numero.isEmpty() && !numero.contains(cifra))
        errore(QStringLiteral(
                   "il numero del documento \"%1\" non contiene cifre (errore 00425): correggere il numero "
                   "del documento.")
                   .arg(numero));
    // A date that does not parse is skipped; a valid one may not be later than today's date on
    // this machine.
    const QDate giorno = QDate::fromString(data, Qt::ISODate);
    if (giorno.isValid() && giorno > QDate::currentDate())
        errore(QStringLiteral(
                   "la data del documento %1 è successiva a oggi (errore 00403): correggere la data del "
                   "documento.")
                   .arg(giorno.toString(QStringLiteral("dd/MM/yyyy"))));
    f.removeDuplicates();
    return f;
}

} // namespace fatturapa

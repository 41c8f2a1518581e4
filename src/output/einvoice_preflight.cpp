#include "output/einvoice_preflight.h"

#include "core/services/fiscal_code.h"
#include "output/einvoice_serializer.h"
#include "output/einvoice_writer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <set>

namespace fatturapa
{

bool codiceFiscaleValidoPA(const QString &c)
{
    if (c.size() == 11)
        return PARTITA_IVA_ATTRIBUIBILE(c);
    static const QRegularExpression forma(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    if (!forma.match(c).hasMatch())
        return false;
    // The day of birth (women + 40; omocodic letters stand for digits) within its month.
    static const QString omocodia = QStringLiteral("LMNPQRSTUV");
    int giorno = 0;
    for (const QChar ch : c.mid(9, 2))
        giorno = giorno * 10 + (ch.isDigit() ? ch.digitValue() : int(omocodia.indexOf(ch)));
    giorno %= 40;
    const int mese = int(QStringLiteral("ABCDEHLMPRST").indexOf(c.at(8))) + 1;
    const int giorni = mese == 2 ? 29 : (mese == 4 || mese == 6 || mese == 9 || mese == 11) ? 30 : 31;
    if (mese < 1 || giorno < 1 || giorno > giorni)
        return false;
    static const int dispari[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                  20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar ch = c.at(i);
        const int v = ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A';
        somma += (i % 2 == 0) ? dispari[v] : v;
    }
    return c.at(15).unicode() == 'A' + somma % 26;
}

QString documentoPA(const DatiFatturaPA &dati)
{
    const QString tipo = dati.descrizioneTipo.isEmpty() ? QStringLiteral("Documento") : dati.descrizioneTipo;
    return tipo + QStringLiteral(" n. ") +
           (dati.numeroDocumento.isEmpty() ? QStringLiteral("?") : dati.numeroDocumento);
}

namespace
{

const QRegularExpression &cinqueCifre()
{
    static const QRegularExpression r(QStringLiteral("^[0-9]{5}$"));
    return r;
}

bool italiano(const ClientePA &c)
{
    return c.pivaNazione.isEmpty() || c.pivaNazione == QLatin1String("IT");
}

} // namespace

QStringList CONTROLLA_DATI_FATTURA_PA(const DatiFatturaPA &d)
{
    QStringList f;
    const QString doc = documentoPA(d) + QStringLiteral(": ");
    auto errore = [&](const QString &t) { f << doc + t; };

    // The company.
    const DittaPA &t = d.ditta;
    if (t.piva.isEmpty())
        errore(QStringLiteral("la ditta non ha la partita IVA (Dati ditta)."));
    else if (!PARTITA_IVA_ATTRIBUIBILE(t.piva))
        errore(QStringLiteral("la partita IVA della ditta \"%1\" non è valida (cifra di controllo).")
                   .arg(t.piva));
    if (!t.cf.isEmpty() && !codiceFiscaleValidoPA(t.cf.toUpper()))
        errore(QStringLiteral("il codice fiscale della ditta \"%1\" non è valido.").arg(t.cf));
    if (t.nominativo.trimmed().isEmpty())
        errore(QStringLiteral("la ditta non ha la ragione sociale."));
    if (t.via.trimmed().isEmpty() || t.localita.trimmed().isEmpty())
        errore(QStringLiteral("la ditta non ha l'indirizzo completo (via e località)."));
    if (!cinqueCifre().match(t.cap).hasMatch())
        errore(QStringLiteral("il CAP della ditta \"%1\" non è di 5 cifre.").arg(t.cap));

    // The customer.
    const ClientePA &c = d.cliente;
    const QString cliente = QStringLiteral("il cliente");
    if (italiano(c)) {
        if (c.piva.isEmpty() && c.cf.isEmpty())
            errore(cliente + QStringLiteral(" non ha né partita IVA né codice fiscale."));
        if (!c.piva.isEmpty() && !PARTITA_IVA_ATTRIBUIBILE(c.piva))
            errore(QStringLiteral("la partita IVA del cliente \"%1\" non è valida (cifra di controllo).")
                       .arg(c.piva));
        if (!c.cf.isEmpty() && !codiceFiscaleValidoPA(c.cf.toUpper()))
            errore(QStringLiteral("il codice fiscale del cliente \"%1\" non è valido.").arg(c.cf));
        if (!cinqueCifre().match(c.cap).hasMatch())
            errore(QStringLiteral("il CAP del cliente \"%1\" non è di 5 cifre.").arg(c.cap));
    } else {
        static const QRegularExpression paese(QStringLiteral("^[A-Z]{2}$"));
        if (!paese.match(c.pivaNazione).hasMatch())
            errore(QStringLiteral("la nazione del cliente \"%1\" non è un codice di 2 lettere (es. DE).")
                       .arg(c.pivaNazione));
        static const QRegularExpression codice(QStringLiteral("^[A-Za-z0-9]{1,28}$"));
        if (c.piva.isEmpty())
            errore(cliente +
                   QStringLiteral(" estero non ha la partita IVA (identificativo fiscale del suo paese)."));
        else if (!codice.match(c.piva).hasMatch())
            errore(
                QStringLiteral("la partita IVA del cliente estero \"%1\" non è valida (lettere e cifre, al "
                               "massimo 28).")
                    .arg(c.piva));
        if (d.formato == QLatin1String("FPA12"))
            errore(cliente + QStringLiteral(" estero non può essere una pubblica amministrazione italiana."));
    }
    if (c.nominativo.trimmed().isEmpty())
        errore(cliente + QStringLiteral(" non ha la ragione sociale o il nome."));
    if (c.via.trimmed().isEmpty() || c.localita.trimmed().isEmpty())
        errore(cliente + QStringLiteral(" non ha l'indirizzo completo (via e località)."));

    // The recipient.
    if (d.formato == QLatin1String("FPA12")) {
        static const QRegularExpression sei(QStringLiteral("^[A-Z0-9]{6}$"));
        if (!sei.match(c.cuu).hasMatch())
            errore(MSG_CUU_ASSENTE);
    } else if (d.formato == QLatin1String("FPR12")) {
        static const QRegularExpression sette(QStringLiteral("^[A-Za-z0-9]{7}$"));
        if (!c.codiceDestinatario.isEmpty() && !sette.match(c.codiceDestinatario).hasMatch())
            errore(QStringLiteral(
                       "il codice destinatario del cliente \"%1\" deve essere di 7 caratteri (lettere e "
                       "cifre).")
                       .arg(c.codiceDestinatario));
    } else {
        errore(QStringLiteral("formato di trasmissione \"%1\" non previsto (FPA12 o FPR12).").arg(d.formato));
    }

    // The lines.
    bool righe = false;
    int n = 0;
    for (const RigaPA &g : d.righe) {
        ++n;
        if (g.prezzo == 0 && !g.omaggio)
            continue;
        righe = true;
        if (d.codiceIvaDocumento != 0)
            continue;
        const CodiceIvaPA codice = d.codici.value(g.codiceIva);
        if (g.codiceIva == 0 || !codice.esiste)
            errore(QStringLiteral("la riga %1 (\"%2\") non ha un codice IVA valido.")
                       .arg(n)
                       .arg(g.descrizione.trimmed().left(40)));
    }
    if (!righe)
        errore(QStringLiteral("il documento non ha righe con un importo."));
    if (d.codiceIvaDocumento != 0 && !d.codici.value(d.codiceIvaDocumento).esiste)
        errore(QStringLiteral("il codice IVA del documento (%1) non esiste.").arg(d.codiceIvaDocumento));
    return f;
}

QStringList CONTROLLA_FILE_FATTURA_PA(const DatiFatturaPA &d, const QByteArray &xml)
{
    QStringList f;
    const QString doc = documentoPA(d) + QStringLiteral(": ");
    auto errore = [&](const QString &t) { f << doc + t; };
    using Chiave = std::pair<double, QString>;
    std::map<Chiave, double> linee, riepilogo, arrotondamenti;
    std::set<Chiave> chiaviLinee;
    double totaleRiepilogo = 0, impostaScissa = 0, pagato = 0, ritenuta = 0, totaleDichiarato = NAN;
    bool conPagamenti = false;

    struct Blocco {
        std::map<QString, QString> v;
        QList<std::pair<QString, QString>> sconti; // Tipo, Percentuale
    } b;
    QStringList percorso;
    QXmlStreamReader r(xml);
    QString tipoSconto;
    auto num = [](QStringView t) { return t.toDouble(); };
    auto chiave = [](double aliquota, const QString &natura) {
        return Chiave{aliquota, aliquota == 0 ? natura : QString()};
    };
    // dove: the place named in a message, made only for one.
    auto naturaAliquota = [&](double aliquota, const QString &natura, const auto &dove) {
        static const QStringList generiche{QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N6")};
        if (aliquota == 0 && natura.isEmpty())
            errore(dove() + QStringLiteral(": aliquota 0 senza natura IVA."));
        if (aliquota != 0 && !natura.isEmpty())
            errore(dove() + QStringLiteral(": natura %1 con aliquota %2.").arg(natura).arg(aliquota));
        if (generiche.contains(natura))
            errore(dove() + QStringLiteral(": natura generica %1 non più accettata.").arg(natura));
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            percorso << r.name().toString();
            const QString &n = percorso.constLast();
            if (n == QLatin1String("DettaglioLinee") || n == QLatin1String("DatiRiepilogo") ||
                n == QLatin1String("DatiCassaPrevidenziale") || n == QLatin1String("DettaglioPagamento"))
                b = Blocco();
            continue;
        }
        if (r.isCharacters() && !r.isWhitespace() && percorso.size() >= 2) {
            const QString &n = percorso.constLast();
            const QString &padre = percorso.at(percorso.size() - 2);
            const QStringView t = r.text();
            if (padre == QLatin1String("ScontoMaggiorazione") &&
                percorso.contains(QStringLiteral("DettaglioLinee"))) {
                if (n == QLatin1String("Tipo"))
                    tipoSconto = t.toString();
                else if (n == QLatin1String("Percentuale"))
                    b.sconti << std::pair{tipoSconto, t.toString()};
            } else if (padre == QLatin1String("DettaglioLinee") || padre == QLatin1String("DatiRiepilogo") ||
                       padre == QLatin1String("DatiCassaPrevidenziale") ||
                       padre == QLatin1String("DettaglioPagamento")) {
                b.v[n] = t.toString();
            } else if (n == QLatin1String("ImportoTotaleDocumento")) {
                totaleDichiarato = num(t);
            } else if (n == QLatin1String("ImportoRitenuta")) {
                ritenuta += num(t);
            }
            continue;
        }
        if (!r.isEndElement())
            continue;
        const QStringView n = r.name();
        percorso.removeLast();
        if (n == QLatin1String("DettaglioLinee")) {
            const auto dove = [&] {
                return QStringLiteral("riga %1").arg(b.v[QStringLiteral("NumeroLinea")]);
            };
            const double aliquota = num(b.v[QStringLiteral("AliquotaIVA")]);
            const QString natura = b.v[QStringLiteral("Natura")];
            naturaAliquota(aliquota, natura, dove);
            double prezzo = num(b.v[QStringLiteral("PrezzoUnitario")]);
            for (const auto &[tipo, perc] : b.sconti)
                prezzo += (tipo == QLatin1String("SC") ? -1 : 1) * prezzo * num(perc) / 100;
            const double q = b.v.count(QStringLiteral("Quantita")) ? num(b.v[QStringLiteral("Quantita")]) : 1;
            const double totale = num(b.v[QStringLiteral("PrezzoTotale")]);
            if (std::fabs(prezzo * q - totale) > 0.0100001)
                errore(dove() +
                       QStringLiteral(": prezzo totale %1 diverso da quantità per prezzo unitario (%2) "
                                      "(errore 00423).")
                           .arg(totale, 0, 'f', 2)
                           .arg(prezzo * q, 0, 'f', 4));
            linee[chiave(aliquota, natura)] += totale;
            chiaviLinee.insert(chiave(aliquota, natura));
        } else if (n == QLatin1String("DatiCassaPrevidenziale")) {
            const double aliquota = num(b.v[QStringLiteral("AliquotaIVA")]);
            const QString natura = b.v[QStringLiteral("Natura")];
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
            const double imponibile = num(b.v[QStringLiteral("ImponibileImporto")]);
            const double imposta = num(b.v[QStringLiteral("Imposta")]);
            const double attesa =
                std::round(std::fabs(imponibile) * aliquota) / 100 * (imponibile < 0 ? -1 : 1);
            if (std::fabs(imposta - attesa) > 0.0100001)
                errore(dove() + QStringLiteral(": imposta %1 invece di %2 (errore 00421).")
                                    .arg(imposta, 0, 'f', 2)
                                    .arg(attesa, 0, 'f', 2));
            riepilogo[chiave(aliquota, natura)] += imponibile;
            arrotondamenti[chiave(aliquota, natura)] += num(b.v[QStringLiteral("Arrotondamento")]);
            totaleRiepilogo += imponibile + imposta;
            if (b.v[QStringLiteral("EsigibilitaIVA")] == QLatin1String("S"))
                impostaScissa += imposta;
        } else if (n == QLatin1String("DettaglioPagamento")) {
            conPagamenti = true;
            pagato += num(b.v[QStringLiteral("ImportoPagamento")]);
        }
    }
    if (r.hasError()) {
        errore(QStringLiteral("file non leggibile: ") + r.errorString());
        return f;
    }
    for (const Chiave &k : chiaviLinee)
        if (!riepilogo.count(k))
            errore(QStringLiteral("l'aliquota %1%%2 delle righe non ha riepilogo IVA (errore 00443/00444).")
                       .arg(k.first)
                       .arg(k.second.isEmpty() ? QString() : QStringLiteral(" ") + k.second));
    for (const auto &[k, imponibile] : riepilogo) {
        const double righe = linee.count(k) ? linee[k] : 0;
        if (std::fabs(imponibile - righe - arrotondamenti[k]) > 1.0000001)
            errore(QStringLiteral("il riepilogo IVA %1%%2 ha imponibile %3, le righe %4 (errore 00422).")
                       .arg(k.first)
                       .arg(k.second.isEmpty() ? QString() : QStringLiteral(" ") + k.second)
                       .arg(imponibile, 0, 'f', 2)
                       .arg(righe, 0, 'f', 2));
    }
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
    return f;
}

} // namespace fatturapa

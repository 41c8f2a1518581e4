/*
 * Reads the exchange system's receipts for electronic invoices kept in the BACKUP folder under
 * PA_DOCUMENTI_IN. Receipts are found by file name (invoice base name, kind code, three-digit
 * counter), then leggiRicevuta loads each: it converts the bytes to UTF-8, parses them, checks the
 * root's namespace and picks the top-level node that tells the kind. LEGGI_RICEVUTA_SDI turns one
 * receipt into printable lines and VERIFICA_CONSEGNA_SDI decides delivery from several; the rest
 * finds a document's linked XML and its backup copy, and parses ISO dates and times, throwing
 * ErroreConversione on bad text.
 */
#include "output/sdi_receipts.h"

#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/services/siblings.h"
#include "core/services/xml.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>
#include <optional>

namespace
{

// The words of the top-level node that tell a receipt's kind; when a name holds several, the
// later one wins.
struct TipoMessaggio {
    const char *parola;
    int numero;
};
// numero is the kind code the rest of the file switches on: 1 delivery, 2 rejection, 4 failed
// delivery, 5 metadata, 6 outcome, 7 lapse of terms. A word matches anywhere in a node name, so a
// prefixed "ns:NotificaEsito" still gives 6.
const TipoMessaggio kTipi[] = {
    {"FileMetadati", 5},
    {"RicevutaConsegna", 1},
    {"RicevutaScarto", 2},
    {"NotificaScarto", 2},
    {"RicevutaImpossibilitaRecapito", 4},
    {"NotificaMancataConsegna", 4}, // the current name of the failed-delivery notice
    {"NotificaEsito", 6},
    {"NotificaDecorrenzaTermini", 7},
};

// Takes the text after whichever of slash or backslash comes last; with neither, lastIndexOf gives
// -1 and the whole text is returned.
QString nomeDelFile(const QString &percorso)
{
    const qsizetype barra =
        std::max(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    return percorso.mid(barra + 1);
}

// The texts of a notice are UTF-8 unless its declaration names another encoding; the reader
// hands them over byte for byte as code page 1252.
bool testiUtf8(const TXMLNode &documento)
{
    // Only the first declaration counts; no declaration, or one without an encoding, means UTF-8.
    for (const auto &figlio : documento.Children) {
        if (figlio->Kind != TXMLNode::KindDeclaration)
            continue;
        const TXMLNode *codifica = figlio->FindChild(QStringLiteral("encoding"));
        return !codifica || codifica->Text.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    }
    return true;
}

// Undoes the reader's byte-for-byte reading: the text goes back to its code page 1252 bytes and is
// decoded as UTF-8, so the two characters read for one accented letter become that letter again. A
// null node gives an empty text.
class LettoreTesti
{
  public:
    explicit LettoreTesti(bool utf8) : m_utf8(utf8) {}
    QString operator()(const TXMLNode *nodo, const QString &figlio) const
    {
        QString testo;
        if (nodo)
            nodo->GetChildText(figlio, testo);
        return m_utf8 ? QString::fromUtf8(codepage::toWindows1252(testo)) : testo;
    }

  private:
    bool m_utf8;
};

QString dataOraStampata(const QDateTime &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Accepts only a whole number from 0 to 65535; anything else throws ErroreConversione quoting the
// part and the whole text, so a year of 70000 fails here rather than in QDate.
int componente(const QString &testo, const QString &data)
{
    bool ok = false;
    const qlonglong v = testo.toLongLong(&ok);
    if (!ok)
        throw ErroreConversione(testo,
                                QStringLiteral("'%1' non è un numero intero valido (%2)").arg(testo, data));
    if (v < 0 || v > 65535)
        throw ErroreConversione(testo,
                                QStringLiteral("%1 è fuori dall'intervallo ammesso (%2)").arg(testo, data));
    return int(v);
}

// Year, month and day as the routine cuts them: before the first "-", between the first and the
// second, and from the second up to "T" (or the end).
QDate dataDa(const QString &testo)
{
    // Fewer than two hyphens throws at once; the day runs to the first T, or to the end when mid
    // gets -1.
    const qsizetype primo = testo.indexOf(QLatin1Char('-'));
    const qsizetype secondo = primo < 0 ? -1 : testo.indexOf(QLatin1Char('-'), primo + 1);
    if (secondo < 0)
        throw ErroreConversione(testo, QStringLiteral("'%1' non è una data valida").arg(testo));
    const qsizetype t = testo.indexOf(QLatin1Char('T'));
    const int anno = componente(testo.left(primo), testo);
    const int mese = componente(testo.mid(primo + 1, secondo - primo - 1), testo);
    const int giorno = componente(testo.mid(secondo + 1, t < 0 ? -1 : t - secondo - 1), testo);
    // Parts that parse but make no calendar date, such as month 13 or day 31 of a 30-day month,
    // throw here.
    const QDate data(anno, mese, giorno);
    if (!data.isValid())
        throw ErroreConversione(testo, QStringLiteral("'%1' non è una data valida").arg(testo));
    return data;
}

// A local folder's entry whose name equals nome ignoring case.
QString voceIgnorandoMaiuscole(const QString &cartella, const QString &nome, QDir::Filters filtro)
{
    // An empty folder or name gives an empty result; the exact path is tried first, so the folder
    // is listed only on a case mismatch, and the first listed match wins.
    if (cartella.isEmpty() || nome.isEmpty())
        return QString();
    const QDir dir(cartella);
    const QString esatto = dir.filePath(nome);
    if (QFileInfo::exists(esatto))
        return esatto;
    // Regular files and folders only (links to them too): no pipe, device or socket.
    for (const QString &voce : dir.entryList(filtro | QDir::Hidden))
        if (voce.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(voce);
    return QString();
}

// Progressives compare by their text right-aligned on five characters, ignoring case.
QString chiaveProgressivo(const QString &link)
{
    // Only a final "_" with one to five letters or digits before ".xml" counts; it is upper-cased
    // and zero-padded, so "_9.xml" gives "00009" and "_002.xml" gives "00002", which then compare
    // as text. No match gives an empty key, below every other.
    static const QRegularExpression progressivo(QStringLiteral("_([A-Za-z0-9]{1,5})\\.xml$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = progressivo.match(nomeDelFile(link));
    return m.hasMatch() ? m.captured(1).toUpper().rightJustified(5, QLatin1Char('0')) : QString();
}

// Compared exactly, case included, with the root's namespace attribute.
const QString kSpazioNomiSdi = QStringLiteral("http://www.fatturapa.gov.it/sdi/messaggi/v1.0");

// A receipt is a few kilobytes; anything much larger is not one.
constexpr qint64 kMaxByteRicevuta = 10LL * 1024 * 1024;

// A receipt read and checked: its root element in the exchange system's namespace, nothing but
// blanks, comments and instructions after it.
struct RicevutaLetta {
    // Owns the tree that nodo points into, so nodo is valid only while documento lives; numero
    // stays 0 and parola empty when no node name holds a kind word.
    std::unique_ptr<TXMLNode> documento;
    const TXMLNode *nodo = nullptr; // the element that tells the kind; null when none does
    int numero = 0;
    QString parola;
    bool utf8 = true;
    // Time spent parsing only, not reading the file.
    double millisecondi = 0;
};

// UTF-16 text (with its byte-order mark, or told by its first characters "<?") as UTF-8 bytes,
// UTF-8 text with its byte-order mark without the mark; other bytes as they are. utf8 tells
// whether the bytes are UTF-8 whatever their declaration says (a mark said so).
QByteArray comeUtf8(const QByteArray &dati, bool &utf8)
{
    utf8 = dati.startsWith("\xEF\xBB\xBF");
    if (utf8)
        return dati.mid(3);
    std::optional<QStringConverter::Encoding> codifica;
    // Without a mark, "<" then a zero byte means little-endian and a zero byte then "<" means
    // big-endian; the size check keeps the index reads inside short input.
    if (dati.startsWith("\xFF\xFE") ||
        (dati.size() >= 4 && dati[0] == '<' && dati[1] == '\0' && dati[2] != '\0'))
        codifica = QStringConverter::Utf16LE;
    else if (dati.startsWith("\xFE\xFF") || (dati.size() >= 4 && dati[0] == '\0' && dati[1] == '<'))
        codifica = QStringConverter::Utf16BE;
    // Becomes true only when a UTF-16 form was found; plain bytes keep whatever encoding their
    // declaration names.
    utf8 = codifica.has_value();
    if (!utf8)
        return dati;
    QStringDecoder decodifica(*codifica); // the byte-order mark is dropped
    const QString testo = decodifica(dati);
    // Malformed UTF-16 throws XMLError instead of passing replacement characters to the parser.
    if (decodifica.hasError())
        throw XMLError(QStringLiteral("Testo UTF-16 non valido"));
    return testo.toUtf8();
}

RicevutaLetta leggiRicevuta(const QString &fileRicevuta)
{
    QByteArray grezzi;
    QString motivo;
    // PERCORSO_LOCALE maps the name to a local path; a read failure throws runtime_error carrying
    // readFile's reason.
    if (!files::readFile(PERCORSO_LOCALE(fileRicevuta), kMaxByteRicevuta, grezzi, &motivo))
        throw std::runtime_error(
            QStringLiteral("Impossibile aprire il file %1: %2").arg(fileRicevuta, motivo).toStdString());
    if (grezzi.size() > kMaxByteRicevuta)
        throw XMLError(QStringLiteral("Il file %1 supera i 10 MB: non è una ricevuta.").arg(fileRicevuta));
    bool utf8 = false;
    const QByteArray dati = comeUtf8(grezzi, utf8);
    RicevutaLetta r;
    QElapsedTimer cronometro;
    cronometro.start();
    TXMLStringReader lettore(dati);
    r.documento = lettore.ReadDocument();
    r.millisecondi = double(cronometro.nsecsElapsed()) / 1e6;
    const TXMLNode *radice = nullptr;
    // The last element among the document's children is taken as the root.
    for (const auto &figlio : r.documento->Children)
        if (figlio->Kind == TXMLNode::KindElement)
            radice = figlio.get();
    // A nonzero current character after ReadDocument means text was left after the root element;
    // the error gives the reader's line and the root's name.
    if (lettore.Ch != 0)
        throw XMLError(QStringLiteral("Riga %1: contenuto dopo la fine dell'elemento radice \"%2\"")
                           .arg(lettore.LineNumber())
                           .arg(radice->Name));
    // The encoding the declaration names does not hold for text a byte-order mark tells.
    r.utf8 = utf8 || testiUtf8(*r.documento);

    // A prefixed root such as "p:Root" needs an attribute "xmlns:p", an unprefixed one "xmlns";
    // the attribute must hold exactly kSpazioNomiSdi, or the file is refused as not an
    // exchange-system message.
    const qsizetype duePunti = radice ? radice->Name.indexOf(QLatin1Char(':')) : -1;
    const QString dichiarazione =
        duePunti < 0 ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + radice->Name.left(duePunti);
    const TXMLNode *spazio = radice ? radice->FindChild(dichiarazione) : nullptr;
    if (!spazio || spazio->Kind != TXMLNode::KindAttribute || spazio->Text != kSpazioNomiSdi)
        throw XMLError(QStringLiteral("Il file %1 non è un messaggio del Sistema di Interscambio: "
                                      "spazio dei nomi %2 mancante.")
                           .arg(nomeDelFile(fileRicevuta), kSpazioNomiSdi));

    // The first top-level child whose name holds a kind word is kept and the scan stops; within
    // that name the table's later matches override earlier ones.
    for (const auto &figlio : r.documento->Children) {
        for (const TipoMessaggio &t : kTipi)
            if (figlio->Name.contains(QLatin1String(t.parola))) {
                r.numero = t.numero;
                r.parola = QLatin1String(t.parola);
            }
        if (r.numero != 0) {
            r.nodo = figlio.get();
            break;
        }
    }
    return r;
}

// The invoice file a receipt names, without ".p7m".
QString nomeFileRicevuta(const LettoreTesti &testo, const TXMLNode *nodo)
{
    QString n = testo(nodo, QStringLiteral("NomeFile"));
    // Cut at the first ".p7m", so "a.xml.p7m" gives "a.xml".
    const qsizetype p7m = n.indexOf(QLatin1String(".p7m"));
    return p7m < 0 ? n : n.left(p7m);
}

// True when the receipt of that kind can be read and names the invoice file (its name up to the
// first "."): a receipt cut short, of another kind or about another invoice is no receipt of it.
bool ricevutaDellaFattura(const QString &ricevuta, int numero, const QString &nomeBase,
                          QString *esito = nullptr)
{
    // Any std::exception while reading, such as an unreadable file or a foreign namespace, means
    // no receipt of this invoice.
    try {
        const RicevutaLetta r = leggiRicevuta(ricevuta);
        if (r.numero != numero || !r.nodo)
            return false;
        const LettoreTesti testo(r.utf8);
        QString nome = nomeFileRicevuta(testo, r.nodo);
        // The named file is cut at its first dot and compared ignoring case, as
        // VERIFICA_CONSEGNA_SDI cuts its own base name.
        if (const qsizetype punto = nome.indexOf(QLatin1Char('.')); punto >= 0)
            nome.truncate(punto);
        if (nome.compare(nomeBase, Qt::CaseInsensitive) != 0)
            return false;
        if (esito)
            *esito = testo(r.nodo->FindChild(QStringLiteral("EsitoCommittente")), QStringLiteral("Esito"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString TROVA_FILE_IGNORANDO_MAIUSCOLE(const QString &cartella, const QString &nome)
{
    return voceIgnorandoMaiuscole(cartella, nome, QDir::Files);
}

QString CARTELLA_RICEVUTE_SDI(QString *errore)
{
    // Cleared first so it never carries an earlier call's text.
    if (errore)
        errore->clear();
    if (IMPOSTAZIONI.PA_DOCUMENTI_IN.trimmed().isEmpty()) {
        if (errore)
            *errore = QStringLiteral("Cartella delle ricevute SDI (PA_DOCUMENTI_IN) non impostata.");
        return QString();
    }
    const QString cartella = PERCORSO_LOCALE(IMPOSTAZIONI.PA_DOCUMENTI_IN.trimmed(), errore);
    if (cartella.isEmpty())
        return QString();
    // The BACKUP subfolder is looked up ignoring case; when none exists the path with "BACKUP"
    // appended is returned anyway, so callers must check that it is a folder.
    const QString backup = voceIgnorandoMaiuscole(cartella, QStringLiteral("BACKUP"), QDir::Dirs);
    return backup.isEmpty() ? QDir(cartella).filePath(QStringLiteral("BACKUP")) : backup;
}

void LEGGI_RICEVUTA_SDI(const QString &fileRicevuta, QStringList &righe, QString &tempoLettura, QString &tipo,
                        QString &esito)
{
    esito.clear();
    // Only names holding _RC_, _NS_, _MT_, _MC_ or _NE_ in any case are read; any other file, DT
    // included, returns with esito cleared and righe, tipo and tempoLettura untouched.
    const QString nome = nomeDelFile(fileRicevuta).toUpper();
    bool riconosciuto = false;
    for (const char *parte : {"_RC_", "_NS_", "_MT_", "_MC_", "_NE_"})
        riconosciuto = riconosciuto || nome.contains(QLatin1String(parte));
    if (!riconosciuto)
        return;

    // Errors from leggiRicevuta reach the caller.
    const RicevutaLetta letta = leggiRicevuta(fileRicevuta);
    // Italian locale: 1.5 ms prints as "1,500 ms".
    tempoLettura = QLocale(QLocale::Italian, QLocale::Italy).toString(letta.millisecondi, 'f', 3) +
                   QStringLiteral(" ms");
    const int numero = letta.numero;
    const QString &parola = letta.parola;
    const TXMLNode *nodo = letta.nodo;

    const LettoreTesti testo(letta.utf8);
    MESSAGGIO_SDI messaggio;
    const auto nomeFile = [&] { return nomeFileRicevuta(testo, nodo); };
    // A kind other than 0 means leggiRicevuta set nodo, so the cases that read nodo always have a
    // node.
    switch (numero) {
    case 1:
        messaggio.IdentificativoSdI = testo(nodo, QStringLiteral("IdentificativoSdI"));
        messaggio.NomeFile = nomeFile();
        messaggio.DataOraRicezione = DATAORA_DA_ISO(testo(nodo, QStringLiteral("DataOraRicezione")));
        messaggio.DataOraConsegna = DATAORA_DA_ISO(testo(nodo, QStringLiteral("DataOraConsegna")));
        righe << QStringLiteral("DataOraRicezione : ") + dataOraStampata(messaggio.DataOraRicezione)
              << QStringLiteral("DataOraConsegna : ") + dataOraStampata(messaggio.DataOraConsegna);
        break;
    case 2: {
        messaggio.IdentificativoSdI = testo(nodo, QStringLiteral("IdentificativoSdI"));
        messaggio.NomeFile = nomeFile();
        // The rejection's time is read as a date only and set to the start of that day.
        messaggio.DataOraRicezione =
            DATA_DA_ISO(testo(nodo, QStringLiteral("DataOraRicezione"))).startOfDay();
        const TXMLNode *errori = nodo->FindChild(QStringLiteral("ListaErrori"));
        if (!errori)
            break;
        for (const auto &errore : errori->Children) {
            // Only Errore elements give lines; a Suggerimento line follows only when it is not
            // empty.
            if (errore->Kind != TXMLNode::KindElement || errore->Name != QLatin1String("Errore"))
                continue;
            righe << QStringLiteral("CODICE : ") + testo(errore.get(), QStringLiteral("Codice"))
                  << QStringLiteral("DESCRIZIONE : ") + testo(errore.get(), QStringLiteral("Descrizione"));
            const QString suggerimento = testo(errore.get(), QStringLiteral("Suggerimento"));
            if (!suggerimento.isEmpty())
                righe << QStringLiteral("Suggerimento : ") + suggerimento;
        }
        break;
    }
    case 6:
        messaggio.IdentificativoSdI = testo(nodo, QStringLiteral("IdentificativoSdI"));
        messaggio.NomeFile = nomeFile();
        esito = testo(nodo->FindChild(QStringLiteral("EsitoCommittente")), QStringLiteral("Esito"));
        // Accepted (EC01) or refused (EC02): a notice without either says nothing of the invoice.
        if (esito != QLatin1String("EC01") && esito != QLatin1String("EC02")) {
            // esito is emptied before throwing so the caller never keeps an outcome other than
            // EC01 or EC02.
            esito.clear();
            throw XMLError(QStringLiteral("Il file %1 non è leggibile: la notifica di esito non contiene "
                                          "l'esito del committente (EC01 o EC02).")
                               .arg(nomeDelFile(fileRicevuta)));
        }
        righe << QStringLiteral("Esito : ") + esito +
                     (esito == QLatin1String("EC01") ? QStringLiteral(" [ Esito Positivo ]")
                                                     : QStringLiteral(" [ Esito Negativo ]"));
        break;
    default:
        break; // kinds 4, 5 and 7: presence only
    }
    // For kind 1 read in 1.5 ms this gives "[01]RicevutaConsegna : 1,500 ms"; unrecognised content
    // gives "[00] : ..." with an empty word.
    tipo = QStringLiteral("[%1]").arg(numero, 2, 10, QLatin1Char('0')) + parola + QStringLiteral(" : ") +
           tempoLettura;
}

bool CERCA_RICEVUTA_SDI(const QString &nomeBase, const QString &tipo, QString &trovato)
{
    trovato.clear();
    const QString cartella = CARTELLA_RICEVUTE_SDI();
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return false;
    // Tries counters 000 to 005, as in "base_RC_000.xml", ignoring case; the lowest existing one
    // wins and trovato stays empty when none exists.
    for (int n = 0; n <= 5; ++n) {
        const QString nome = nomeBase + QLatin1Char('_') + tipo + QLatin1Char('_') +
                             QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QStringLiteral(".xml");
        trovato = TROVA_FILE_IGNORANDO_MAIUSCOLE(cartella, nome);
        if (!trovato.isEmpty())
            return true;
    }
    return false;
}

bool VERIFICA_CONSEGNA_SDI(const QString &fileFattura, int modo)
{
    QString nomeBase = nomeDelFile(fileFattura);
    // The base stops at the first dot: "a_b.xml.p7m" gives "a_b".
    const qsizetype punto = nomeBase.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        nomeBase.truncate(punto);
    // Each receipt counts only when it can be read, is of its kind and names this invoice file.
    QString rc, mc, ne, dt;
    // Both the delivery and the failed-delivery receipts are looked up before modo is checked.
    const bool consegnata =
        CERCA_RICEVUTA_SDI(nomeBase, QStringLiteral("RC"), rc) && ricevutaDellaFattura(rc, 1, nomeBase);
    const bool mancata =
        CERCA_RICEVUTA_SDI(nomeBase, QStringLiteral("MC"), mc) && ricevutaDellaFattura(mc, 4, nomeBase);
    if (modo != 1)
        return consegnata || mancata;
    // A public body: accepted by its outcome notice after delivery, or by the lapse of terms; a
    // failed delivery alone is not a delivery.
    if (consegnata && CERCA_RICEVUTA_SDI(nomeBase, QStringLiteral("NE"), ne)) {
        QString esito;
        return ricevutaDellaFattura(ne, 6, nomeBase, &esito) && esito == QLatin1String("EC01");
    }
    return CERCA_RICEVUTA_SDI(nomeBase, QStringLiteral("DT"), dt) && ricevutaDellaFattura(dt, 7, nomeBase);
}

QStringList ELENCO_RICEVUTE_SDI(const QStringList &link)
{
    QStringList trovate;
    const QString cartella = CARTELLA_RICEVUTE_SDI();
    if (cartella.isEmpty())
        return trovate;
    const QStringList file = QDir(cartella).entryList(QDir::Files, QDir::Name);
    // Each link's file name is cut at its first ".xml" in any case; every XML file in the folder
    // starting with that text is listed once, and the list is sorted ignoring case.
    for (const QString &l : link) {
        QString nome = nomeDelFile(l);
        const qsizetype xml = nome.indexOf(QLatin1String(".xml"), 0, Qt::CaseInsensitive);
        if (xml >= 0)
            nome.truncate(xml);
        if (nome.isEmpty())
            continue;
        for (const QString &f : file)
            if (f.startsWith(nome, Qt::CaseInsensitive) &&
                f.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && !trovate.contains(f))
                trovate << f;
    }
    trovate.sort(Qt::CaseInsensitive);
    return trovate;
}

void LEGGI_XML_COLLEGATO_DOCUMENTO(int codiceDocumento, QString &link)
{
    link.clear();
    QString migliore;
    bound::Rows righe(
        archivio(),
        QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? "
                       "ORDER BY LINK_DOCUMENTO"),
        {codiceDocumento});
    // Keeps the linked XML with the highest progressive key; equal keys keep the earlier row in
    // LINK_DOCUMENTO order because the comparison is strict. link holds the row untrimmed and
    // stays empty with no XML row.
    while (righe.next()) {
        const QString l = righe.text(0);
        if (!l.trimmed().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        const QString chiave = chiaveProgressivo(l.trimmed());
        if (link.isEmpty() || chiave > migliore) {
            link = l;
            migliore = chiave;
        }
    }
}

QString PERCORSO_IN_BACKUP(const QString &percorso)
{
    // A path already holding BACKUP anywhere, in any case, gives an empty result.
    if (percorso.toUpper().contains(QLatin1String("BACKUP")))
        return QString();
    const QString cartella = ESTRAI_CARTELLA(percorso);
    // The separator after BACKUP is '/' when the folder ends with one, or when there is no folder
    // and the path has no backslash; otherwise a backslash.
    const QChar separatore =
        cartella.endsWith(QLatin1Char('/')) || (cartella.isEmpty() && !percorso.contains(QLatin1Char('\\')))
            ? QLatin1Char('/')
            : QLatin1Char('\\');
    return cartella + QStringLiteral("BACKUP") + separatore + nomeDelFile(percorso);
}

void CERCA_FILE_IN_BACKUP(const QString &percorso, QString &nomeFile, RECORD_DATA_GMA &data)
{
    // nomeFile is the bare name whether or not the file exists, and data is reset before
    // ESISTE_FILE is asked to fill it for the local path.
    nomeFile = nomeDelFile(percorso);
    data = RECORD_DATA_GMA();
    // A path already in BACKUP is used as is; any other is moved into its folder's BACKUP.
    const QString cercato =
        percorso.toUpper().contains(QLatin1String("BACKUP")) ? percorso : PERCORSO_IN_BACKUP(percorso);
    const QString locale = PERCORSO_LOCALE(cercato);
    if (!locale.isEmpty())
        ESISTE_FILE(locale, data);
}

QDate DATA_DA_ISO(const QString &testo)
{
    return dataDa(testo);
}

QDateTime DATAORA_DA_ISO(const QString &testo)
{
    const QDate data = dataDa(testo);
    const qsizetype t = testo.indexOf(QLatin1Char('T'));
    // Needs a T and a colon: the hour lies between them, the minutes run to the next colon or the
    // end, and seconds are dropped, so "...T10:15:30" gives 10:15:00.
    const qsizetype duePunti = testo.indexOf(QLatin1Char(':'));
    if (t < 0 || duePunti < 0)
        throw ErroreConversione(testo, QStringLiteral("'%1' non è una data e ora valida").arg(testo));
    const qsizetype fineMinuti = testo.indexOf(QLatin1Char(':'), duePunti + 1);
    const int ora = componente(testo.mid(t + 1, duePunti - t - 1), testo);
    const int minuti =
        componente(testo.mid(duePunti + 1, fineMinuti < 0 ? -1 : fineMinuti - duePunti - 1), testo);
    const QTime tempo(ora, minuti, 0);
    // An hour above 23 or minutes above 59 make QTime invalid and throw.
    if (!tempo.isValid())
        throw ErroreConversione(testo, QStringLiteral("'%1' non è una data e ora valida").arg(testo));
    return QDateTime(data, tempo);
}

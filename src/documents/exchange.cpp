/*
 * Moves documents between installations as XML files in a shared transfer folder. Export reads a
 * document's header, lines and articles and writes a DOCUMENTO tree with the related account
 * sections, plus a .DIF file of delivery-note links for deferred invoices. Import lists the
 * folder's files for the current company, checks each file's values, then in one transaction
 * retried on deadlock matches or creates accounts, inserts the header and lines unless the
 * document is already present, stores the DIF links and posts invoices. The members
 * DIR_TRASFERIMENTO, DOCUMENTO_DA_ESPORTARE, TIPO_DOCUMENTO_ESPORTAZIONE, CONTROLLO,
 * TEMPO_ANALISI_MS, ARTICOLI_TROVATI and m_articoli carry state between these calls. Installation
 * variants change number and date formats, file names, account matching and company codes.
 */
#include "documents/exchange.h"

#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/xml.h"
#include "documents/line_values.h"
#include "documents/model.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace
{

// The installation variants of the document exchange, one row each.
enum class VarianteScambio {
    FormatoEsterno, // files of another program: decimal points, ISO dates, default line kind, no export link
    NomeDaDocumentoOrigine, // file named after the source document's number
    SoloNonEsportati,       // only documents not yet exported
    NumeroSenzaNumerazione, // number without the company's numbering
    Ditta3ComeDitta1,       // company 3 exported as company 1
    DittaDue,               // documents belong to company 2
    AnagraficaPerPiva,      // accounts matched by VAT number first
    ScambioCompleto,        // accounts, destinations, source documents and articles matched by their details
    SpedizioniDitta2,       // shipments of company 1 imported to company 2
};

// Each variant is listed with the installation entries that switch it on. DittaDue and
// AnagraficaPerPiva share the same entry, so they switch together, and FormatoEsterno lists two
// entries.
const installazione::Varianti<VarianteScambio> &variantiScambio()
{
    // A function-local static is built once, on first use, and C++ makes that first initialisation
    // thread-safe.
    static const installazione::Varianti<VarianteScambio> tabella{
        {VarianteScambio::FormatoEsterno, {1129, 1131}}, {VarianteScambio::NomeDaDocumentoOrigine, {1061}},
        {VarianteScambio::SoloNonEsportati, {1070}},     {VarianteScambio::NumeroSenzaNumerazione, {1058}},
        {VarianteScambio::Ditta3ComeDitta1, {1012}},     {VarianteScambio::DittaDue, {1046}},
        {VarianteScambio::AnagraficaPerPiva, {1046}},    {VarianteScambio::ScambioCompleto, {1111}},
        {VarianteScambio::SpedizioniDitta2, {1054}},
    };
    return tabella;
}

} // namespace

namespace scambio
{

namespace
{

// The account table's name, used both for column lookups and for the INSERT of new accounts.
const QString TB_ANAGRAFICA = QStringLiteral("TB_ANAGRAFICA");

// A document file is small; anything much larger is not one.
constexpr qint64 MAX_BYTE_FILE = 64LL * 1024 * 1024;

// The archive database behind every query and insert here.
db::Database &d()
{
    return archivio();
}

// Yes/no values travel as "S" or "N". flagFiglio reads them back, treating only "S" as true.
QString flag(bool valore)
{
    return valore ? QStringLiteral("S") : QStringLiteral("N");
}

// A stored number as a text field shows it: shortest form, decimal comma; empty for null.
QString testoNumero(const QVariant &valore)
{
    if (valore.isNull())
        return QString();
    // The 'g' format with 15 significant digits drops trailing zeros. For example, 12.5 becomes
    // "12,5" and 3.0 becomes "3". Only PESO is written this way; every other number goes through
    // WriteFloatElement.
    return QString::number(valore.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QDateTime dataOra(const QDate &data)
{
    // A midnight time is attached because the writer takes date-times. An invalid date gives a
    // null QDateTime.
    return data.isValid() ? QDateTime(data, QTime(0, 0)) : QDateTime();
}

QString testoFiglio(const TXMLNode &nodo, const QString &nome)
{
    // Starts from an empty string, which is what comes back unless GetChildText fills it.
    QString t;
    nodo.GetChildText(nome, t);
    return t;
}

int interoFiglio(const TXMLNode &nodo, const QString &nome)
{
    // Starts at 0, so a child the reader does not fill yields 0.
    int v = 0;
    nodo.GetChildInteger(nome, v);
    return v;
}

double numeroFiglio(const TXMLNode &nodo, const QString &nome)
{
    double v = 0;
    // Under FormatoEsterno the child's text is copied into a throwaway node with '.' turned into
    // ','. The same float parser then reads both formats. For example, "12.50" is parsed as
    // "12,50".
    if (variantiScambio().attiva(VarianteScambio::FormatoEsterno) && nodo.FindChild(nome)) {
        // A decimal point is taken as the comma.
        TXMLNode copia;
        copia.AddChild(
            std::make_unique<TXMLNode>(TXMLNode::KindElement, nome,
                                       testoFiglio(nodo, nome).replace(QLatin1Char('.'), QLatin1Char(','))));
        copia.GetChildFloat(nome, v);
        return v;
    }
    // Default format: the reader's own float parsing of the child.
    nodo.GetChildFloat(nome, v);
    return v;
}

bool flagFiglio(const TXMLNode &nodo, const QString &nome)
{
    // The comparison is exact. "s", "Y", an empty string or a missing child all read as false.
    return testoFiglio(nodo, nome) == QLatin1String("S");
}

QDate dataFiglio(const TXMLNode &nodo, const QString &nome)
{
    // Under FormatoEsterno the text is cut at fixed positions: year 0-3, month 5-6, day 8-9.
    // Anything after position 10 is ignored. A non-numeric part converts to 0 and makes the date
    // invalid.
    if (variantiScambio().attiva(VarianteScambio::FormatoEsterno)) {
        // "yyyy-mm-dd" text.
        const QString t = testoFiglio(nodo, nome);
        if (t.isEmpty())
            return QDate();
        const QDate data(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
        if (!data.isValid())
            throw XMLError(QStringLiteral("'%1' non è una data valida").arg(t));
        return data;
    }
    QDateTime v;
    // Default format: the reader's date-time parser, keeping only the date.
    nodo.GetChildDateTime(nome, v);
    return v.isValid() ? v.date() : QDate();
}

QVariant testoONull(const QString &t)
{
    // An empty text becomes a null value, so the column stores NULL rather than an empty string.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant giorno(const QDate &data)
{
    // An invalid date binds as NULL.
    return data.isValid() ? bound::day(data) : QVariant();
}

// Refuses a value that does not fit its column, with the column's name.
void controlla(const QString &tabella, const QString &colonna, const QVariant &valore)
{
    // A column the database does not describe is not checked at all.
    if (const db::ColumnInfo *c = d().column(tabella, colonna))
        db::checkColumnValue(*c, valore, colonna);
}

// INSERT of the named columns with their values, each checked against its column first.
void inserisci(const QString &tabella, const QStringList &colonne, const QVariantList &valori)
{
    // colonne and valori are paired by index and must be the same length. Every value is checked
    // before any SQL runs.
    for (int i = 0; i < colonne.size(); ++i)
        controlla(tabella, colonne[i], valori[i]);
    // One placeholder per column, so three columns give "?, ?, ?". Column names are joined into
    // the SQL text, while values are always bound.
    QString segni = QStringLiteral("?");
    for (int i = 1; i < colonne.size(); ++i)
        segni += QStringLiteral(", ?");
    bound::exec(d(),
                QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") +
                    colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + segni +
                    QLatin1Char(')'),
                valori);
}

// Writes a file through the writer; nothing appears in the folder unless it was written whole.
void scriviFile(const QString &file, const std::function<void(TXMLWriter &)> &contenuto)
{
    // Customers' names and addresses: never readable by others, not even while being written.
    files::NewFile f(file);
    // The target is opened through NewFile; the final file exists only after the commit below.
    if (!f.open())
        throw ErroreScambio(QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, f.reason()));
    try {
        // Writer errors inside the callback are rethrown with the file name. Other exceptions,
        // such as database errors from queries run by the callback, pass through unchanged, and
        // the file is not committed.
        TXMLStreamWriter writer(f.device(), true, false);
        contenuto(writer);
        writer.Flush();
    } catch (const XMLError &e) {
        throw ErroreScambio(QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, e.message()));
    }
    // Only a successful commit makes the file appear under its name.
    if (!f.commit())
        throw ErroreScambio(QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, f.reason()));
}

// The header columns of an exported document.
const QString SELECT_TESTATA = QStringLiteral(
    "SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.COD_AGENTE, "
    "TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.COD_ANAG, TB_DOCUMENTI.IVA_ICLESC, TB_DOCUMENTI.PAGATO, "
    "TB_DOCUMENTI.COD_PAGAMENTO, TB_DOCUMENTI.COD_VETTORE, TB_DOCUMENTI.COD_DITTA, TB_DOCUMENTI.N_COLLI, "
    "TB_DOCUMENTI.PESO, TB_DOCUMENTI.CAUS_TRASP, TB_DOCUMENTI.ASPETTO, TB_DOCUMENTI.COD_DOCUMENTO_PROV, "
    "TB_DOCUMENTI.COD_DESTMERCE, TB_DOCUMENTI.ORA, TB_DOCUMENTI.MINUTI, TB_DOCUMENTI.SP_TRASPORTO, "
    "TB_DOCUMENTI.SP_INCASSO, TB_DOCUMENTI.SP_TRASPORTO_IVA, TB_DOCUMENTI.PAGAMENTO, TB_TIPIDOC.DESCRIZONE, "
    "TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.COD_TIPO AS TIPO_ANAGRAFICA, TB_ANAGRAFICA.COGNOME, "
    "TB_ANAGRAFICA.NOME "
    "FROM TB_DOCUMENTI "
    "INNER JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO "
    "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG ");

// Positions in the SELECT_TESTATA result: the 28 enumerators follow the 28 selected columns in
// order. A column added to the query needs an enumerator at the same place. Because of the inner
// joins, a document whose type or account row is missing returns no row.
enum ColonnaTestata {
    T_CODICE,
    T_MOVIM_DATA,
    T_MOVIM_NUM,
    T_COD_AGENTE,
    T_COD_TIPO,
    T_COD_ANAG,
    T_IVA_ICLESC,
    T_PAGATO,
    T_COD_PAGAMENTO,
    T_COD_VETTORE,
    T_COD_DITTA,
    T_N_COLLI,
    T_PESO,
    T_CAUS_TRASP,
    T_ASPETTO,
    T_COD_DOCUMENTO_PROV,
    T_COD_DESTMERCE,
    T_ORA,
    T_MINUTI,
    T_SP_TRASPORTO,
    T_SP_INCASSO,
    T_SP_TRASPORTO_IVA,
    T_PAGAMENTO,
    T_DESCRIZONE,
    T_RAGSOC,
    T_TIPO_ANAGRAFICA,
    T_COGNOME,
    T_NOME,
};

// The lines in position order; a line whose currency is unknown is written too.
const QString SELECT_RIGHE = QStringLiteral(
    "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.PREZZO, "
    "TB_MOVIMENTO.COD_MONETA, TB_MOVIMENTO.IVA, TB_MOVIMENTO.CODICE_IVA, TB_MOVIMENTO.IVAINCLUSA, "
    "TB_MOVIMENTO.QTA, TB_MOVIMENTO.TIPO, TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.SC1, TB_MOVIMENTO.SC2, "
    "TB_MOVIMENTO.SC3, TB_MOVIMENTO.PEZZO, TB_MOVIMENTO.DATA_CONSEGNA, TB_MOVIMENTO.LOTTO, "
    "TB_MOVIMENTO.N_COLLI, TB_MOVIMENTO.OMAGGIO, TB_MOVIMENTO.ORDINE_2, TB_MONETE.DESCRIZIONE AS DMONETA "
    "FROM TB_MOVIMENTO LEFT JOIN TB_MONETE ON TB_MONETE.CODICE = TB_MOVIMENTO.COD_MONETA "
    "WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? ORDER BY TB_MOVIMENTO.ORDINE_2");

// The articles of a document's lines, read once for the whole document.
const QString SELECT_ARTICOLI = QStringLiteral(
    "SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.MARCA, TB_ARTICOLO.SUBCATEGORIA, TB_ARTICOLO.CATEGORIA, "
    "TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.LINEA, TB_ARTICOLO.COD_IVA, TB_ARTICOLO.FORMATO, "
    "TB_ARTICOLO.PREZZO, "
    "TB_ARTICOLO.PREZZO_ACQ, TB_ARTICOLO.PEZZO, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.CODBAR_CONFEZIO, "
    "TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.IVAINCLUSA, TB_ARTICOLO.COD_VALUTA "
    "FROM TB_ARTICOLO WHERE TB_ARTICOLO.CODICE IN "
    "(SELECT TB_MOVIMENTO.COD_ARTICOLO FROM TB_MOVIMENTO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ?)");

struct Articolo {
    QVariantList valori;
};

// a holds the 16 SELECT_ARTICOLI values in query order, as collected in SCRIVI_XML_DOCUMENTO.
// Index 14 (IVAINCLUSA) is written as an S/N flag; the numeric indices go out as integers or
// five-decimal floats.
void scriviArticolo(TXMLWriter &w, const QVariantList &a)
{
    w.WriteTag(QStringLiteral("ARTICOLO"), TXMLWriter::TagStart);
    w.WriteIntegerElement(QStringLiteral("CODICE"), a[0].toInt());
    w.WriteIntegerElement(QStringLiteral("MARCA"), a[1].toInt());
    w.WriteIntegerElement(QStringLiteral("SUBCATEGORIA"), a[2].toInt());
    w.WriteIntegerElement(QStringLiteral("CATEGORIA"), a[3].toInt());
    w.WriteElement(QStringLiteral("DESCRIZIONE"), a[4].toString());
    w.WriteElement(QStringLiteral("LINEA"), a[5].toString());
    w.WriteIntegerElement(QStringLiteral("COD_IVA"), a[6].toInt());
    w.WriteElement(QStringLiteral("FORMATO"), a[7].toString());
    w.WriteFloatElement(QStringLiteral("PREZZO"), 5, a[8].toDouble());
    w.WriteFloatElement(QStringLiteral("PREZZO_ACQ"), 5, a[9].toDouble());
    w.WriteElement(QStringLiteral("PEZZO"), a[10].toString());
    w.WriteElement(QStringLiteral("CODBAR_UNITARIO"), a[11].toString());
    w.WriteElement(QStringLiteral("CODBAR_CONFEZIO"), a[12].toString());
    w.WriteElement(QStringLiteral("COD_INTERNO"), a[13].toString());
    w.WriteElement(QStringLiteral("IVAINCLUSA"), flag(a[14].toInt() != 0));
    w.WriteIntegerElement(QStringLiteral("COD_VALUTA"), a[15].toInt());
    w.WriteTag(QStringLiteral("ARTICOLO"), TXMLWriter::TagEnd);
}

// The company's suffix of document numbers.
QString numerazioneDitta()
{
    // A missing company row gives a null value, which becomes an empty suffix.
    return bound::scalar(d(), QStringLiteral("SELECT NUMERAZIONE FROM TB_DITTA WHERE CODICE = ?"),
                         {IMPOSTAZIONI.CODICEDITTA})
        .toString();
}

QString nomeConto(const QString &ragsoc, const QString &cognome, const QString &nome)
{
    // The company name, or otherwise "surname name". For example, an empty RAGSOC with COGNOME "A"
    // and NOME "B" gives "A B".
    return ragsoc.isEmpty() ? cognome + QLatin1Char(' ') + nome : ragsoc;
}

// A local account's name, empty when it does not exist.
QString nomeAnagrafica(int codice)
{
    bound::Rows r(d(), QStringLiteral("SELECT RAGSOC, COGNOME, NOME FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {codice});
    // Empty when no account has that code.
    return r.next() ? nomeConto(r.text(0), r.text(1), r.text(2)) : QString();
}

bool anagraficaEsiste(int codice)
{
    // Codes of 0 or below return false without a query. Otherwise the account exists when its
    // CODICE comes back non-null.
    return codice > 0 &&
           !bound::scalar(d(), QStringLiteral("SELECT CODICE FROM TB_ANAGRAFICA WHERE CODICE = ?"), {codice})
                .isNull();
}

// The value of an account element's child as its local column holds it.
QVariant valoreColonna(const TXMLNode &elemento, const db::ColumnInfo &c, bool siNo)
{
    // A missing child gives null, which IMPORTA_ANAGRAFICA skips so the column keeps its default.
    if (!elemento.FindChild(c.name))
        return QVariant();
    switch (c.kind) {
    case db::ColumnInfo::Kind::Text:
        return testoONull(testoFiglio(elemento, c.name));
    case db::ColumnInfo::Kind::Integer:
        // siNo marks integer columns that hold yes/no values: "S" stores 1 and anything else
        // stores 0.
        if (siNo)
            return flagFiglio(elemento, c.name) ? 1 : 0;
        return interoFiglio(elemento, c.name);
    case db::ColumnInfo::Kind::Real:
    case db::ColumnInfo::Kind::Decimal:
        return numeroFiglio(elemento, c.name);
    case db::ColumnInfo::Kind::DateTime:
        // Dates go through dataFiglio, so under FormatoEsterno they must be "yyyy-mm-dd" text or
        // the import fails.
        return giorno(dataFiglio(elemento, c.name));
    // Column kinds not listed above are never copied.
    default:
        return QVariant();
    }
}

} // namespace

// The message is kept as a QString as well, so Italian text is returned intact by messaggio()
// instead of going through what().
ErroreScambio::ErroreScambio(const QString &messaggio)
    : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio)
{
}

// The folder is read from the installation's registry key. The value starts as an empty string, so
// an empty path is returned unless the registry supplies one.
QString LEGGI_DIR_TRASFERIMENTO()
{
    QVariant v = QString();
    LEGGI_REGISTRO(CHIAVE_INSTALLAZIONE(), QStringLiteral("DIR_TRASFERIMENTO"), REG_TESTO, v);
    return v.toString();
}

void SCRIVI_DIR_TRASFERIMENTO(const QString &cartella)
{
    SCRIVI_REGISTRO(CHIAVE_INSTALLAZIONE(), QStringLiteral("DIR_TRASFERIMENTO"), REG_TESTO, cartella);
}

QString NOME_FILE_DOCUMENTO(int ditta, int codice)
{
    // Three-digit company plus ten-digit code, both zero-padded. For example, company 1 and
    // document 42 give "0010000000042.XML". IMPORTA_TUTTO reads the company back from the first
    // three characters.
    return QStringLiteral("%1%2.XML")
        .arg(ditta, 3, 10, QLatin1Char('0'))
        .arg(codice, 10, 10, QLatin1Char('0'));
}

QString NOME_FILE_DIF(const QString &fileDocumento)
{
    // The last three characters are replaced, so "0010000000042.XML" becomes "0010000000042.DIF".
    // A lower-case ".xml" name works the same way.
    return fileDocumento.left(fileDocumento.size() - 3) + QStringLiteral("DIF");
}

QList<QPair<int, QString>> TIPI_DOCUMENTO()
{
    // Pairs of code and description, ordered by code.
    QList<QPair<int, QString>> tipi;
    for (bound::Rows r(d(), QStringLiteral("SELECT CODICE, DESCRIZONE FROM TB_TIPIDOC ORDER BY CODICE"));
         r.next();)
        tipi.append({r.integer(0), r.text(1)});
    return tipi;
}

// The posting function is taken from the service registry when the object is built. If it is
// empty, importing an invoice fails before commit.
EsportazioneDocumenti::EsportazioneDocumenti() : contabilizza(SERVIZI().contabilizzaComeNuovo) {}

// ---------------------------------------------------------------------------------------------
// Export

QString EsportazioneDocumenti::ESPORTA_DOCUMENTO(int codice)
{
    // Codes of 0 or below and unknown documents give an empty result, and no file is written.
    if (codice <= 0)
        return QString();
    // Refreshed from the registry, so a folder set on the member before this call is replaced.
    DIR_TRASFERIMENTO = LEGGI_DIR_TRASFERIMENTO();
    bound::Rows t(
        d(),
        QStringLiteral("SELECT TB_DOCUMENTI.COD_DITTA, TB_DOCUMENTI.COD_DOCUMENTO_PROV FROM TB_DOCUMENTI "
                       "WHERE TB_DOCUMENTI.CODICE = ?"),
        {codice});
    if (!t.next())
        return QString();
    QString nome = NOME_FILE_DOCUMENTO(t.integer(0), codice);
    // Under NomeDaDocumentoOrigine the file takes the source document's MOVIM_NUM, passed through
    // NOME_FILE_SICURO, plus ".XML".
    if (variantiScambio().attiva(VarianteScambio::NomeDaDocumentoOrigine)) {
        // Named after the source document's number.
        nome = QString();
        // The number names a file of the folder, never another folder.
        if (t.integer(1) > 0)
            nome = NOME_FILE_SICURO(
                bound::scalar(d(), QStringLiteral("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"),
                              {t.integer(1)})
                    .toString() +
                QStringLiteral(".XML"));
    }
    // SCRIVI_XML_DOCUMENTO reads the document to write from this member.
    DOCUMENTO_DA_ESPORTARE = codice;
    const QString file = QDir(DIR_TRASFERIMENTO).filePath(nome);
    // Returns the full path on success. Errors from writing or from the database propagate to the
    // caller.
    return SCRIVI_XML_DOCUMENTO(file) ? file : QString();
}

int EsportazioneDocumenti::ESPORTA_TUTTO(QStringList *errori)
{
    // Starts a fresh "Controllo" list; each document written appends to it.
    CONTROLLO.clear();
    // SoloNonEsportati takes only documents with ESPORTA 0 or NULL. Otherwise documents with
    // ESPORTA 2 are taken as well.
    const QString esporta = variantiScambio().attiva(VarianteScambio::SoloNonEsportati)
                                ? QStringLiteral("(ESPORTA = 0 OR ESPORTA IS NULL)")
                                : QStringLiteral("(ESPORTA IN (0, 2) OR ESPORTA IS NULL)");
    // Only the current company's documents of type TIPO_DOCUMENTO_ESPORTAZIONE, which must be set
    // before the call, in code order.
    bound::Rows documenti(d(),
                          QStringLiteral("SELECT CODICE, COD_DITTA FROM TB_DOCUMENTI WHERE COD_DITTA = ? AND "
                                         "COD_TIPO = ? AND ") +
                              esporta + QStringLiteral(" ORDER BY CODICE"),
                          {IMPOSTAZIONI.CODICEDITTA, TIPO_DOCUMENTO_ESPORTAZIONE});
    // The folder held in DIR_TRASFERIMENTO is saved to the registry for later runs.
    SCRIVI_DIR_TRASFERIMENTO(DIR_TRASFERIMENTO);
    int esportati = 0;
    while (documenti.next()) {
        DOCUMENTO_DA_ESPORTARE = documenti.integer(0);
        // The name uses the document's stored company, not the company remapped inside the file by
        // the variants.
        const QString file = QDir(DIR_TRASFERIMENTO)
                                 .filePath(NOME_FILE_DOCUMENTO(documenti.integer(1), DOCUMENTO_DA_ESPORTARE));
        try {
            // A document whose header query finds nothing is skipped: it is neither counted nor
            // marked.
            if (!SCRIVI_XML_DOCUMENTO(file))
                continue;
            // Deferred invoices also get a DIF file; SCRIVI_DIF writes nothing when there are no
            // links.
            if (TIPO_DOCUMENTO_ESPORTAZIONE == documenti::tipo::FATTURA_DIFFERITA)
                SCRIVI_DIF(NOME_FILE_DIF(file));
            // The document is marked as exported only after its files are written. If writing
            // fails it stays unmarked and is picked up again on the next run.
            bound::exec(d(), QStringLiteral("UPDATE TB_DOCUMENTI SET ESPORTA = ? WHERE CODICE = ?"),
                        {documenti::esporta::ESPORTATO, DOCUMENTO_DA_ESPORTARE});
            ++esportati;
        } catch (const ErroreScambio &e) {
            if (errori)
                errori->append(e.messaggio());
        } catch (const db::DbError &e) {
            if (errori)
                errori->append(e.message());
        }
    }
    return esportati;
}

bool EsportazioneDocumenti::SCRIVI_XML_DOCUMENTO(const QString &file)
{
    // The header row, joined with the document type and the account.
    bound::Rows t(d(), SELECT_TESTATA + QStringLiteral("WHERE TB_DOCUMENTI.CODICE = ?"),
                  {DOCUMENTO_DA_ESPORTARE});
    if (!t.next())
        return false;
    // Lines and articles are queried before writing, and the lines are consumed inside the writer
    // callback.
    bound::Rows righe(d(), SELECT_RIGHE, {DOCUMENTO_DA_ESPORTARE});
    QHash<int, QVariantList> articoli;
    // Articles are keyed by code, so a line can find its article in one lookup. Each entry holds
    // the 16 columns scriviArticolo expects.
    for (bound::Rows a(d(), SELECT_ARTICOLI, {DOCUMENTO_DA_ESPORTARE}); a.next();) {
        QVariantList valori;
        for (int i = 0; i < 16; ++i)
            valori.append(a.value(i));
        articoli.insert(a.integer(0), valori);
    }

    // Unless NumeroSenzaNumerazione is active, the company's numbering suffix is appended after a
    // space. For example, "15" with suffix "A" becomes "15 A".
    QString numero = t.text(T_MOVIM_NUM);
    if (!variantiScambio().attiva(VarianteScambio::NumeroSenzaNumerazione)) {
        const QString numerazione = numerazioneDitta();
        if (!numerazione.isEmpty())
            numero += QLatin1Char(' ') + numerazione;
    }
    // Ditta3ComeDitta1 turns company 3 into 1. DittaDue then turns any company into 2, so it wins
    // when both are active.
    int ditta = t.integer(T_COD_DITTA);
    if (variantiScambio().attiva(VarianteScambio::Ditta3ComeDitta1) && ditta == 3)
        ditta = 1;
    if (variantiScambio().attiva(VarianteScambio::DittaDue))
        ditta = 2;
    const int destinazione = t.integer(T_COD_DESTMERCE);
    const int documentoProv = t.integer(T_COD_DOCUMENTO_PROV);
    // The code fields below always carry the raw codes. The extra account sections are written
    // only for codes that exist locally, and the provenance section only under ScambioCompleto.
    const bool conDestinazione = destinazione > 0 && anagraficaEsiste(destinazione);
    const bool conProvenienza = variantiScambio().attiva(VarianteScambio::ScambioCompleto) &&
                                documentoProv > 0 && anagraficaEsiste(documentoProv);

    // The whole tree is produced inside scriviFile. If any step throws, the document leaves no
    // file.
    scriviFile(file, [&](TXMLWriter &w) {
        w.WriteProlog();
        w.WriteTag(QStringLiteral("DOCUMENTO"), TXMLWriter::TagStart);
        w.WriteTag(QStringLiteral("DATI_DOCUMENTO"), TXMLWriter::TagStart);
        w.WriteIntegerElement(QStringLiteral("CODICE"), t.integer(T_CODICE));
        w.WriteDateTimeElement(QStringLiteral("MOVIM_DATA"), dataOra(t.date(T_MOVIM_DATA)));
        w.WriteElement(QStringLiteral("MOVIM_NUM"), numero);
        w.WriteIntegerElement(QStringLiteral("COD_TIPO"), t.integer(T_COD_TIPO));
        w.WriteIntegerElement(QStringLiteral("COD_PAGAMENTO"), t.integer(T_COD_PAGAMENTO));
        w.WriteIntegerElement(QStringLiteral("COD_DITTA"), ditta);
        w.WriteIntegerElement(QStringLiteral("COD_DESTMERCE"), destinazione);
        w.WriteIntegerElement(QStringLiteral("COD_DOCUMENTO_PROV"), documentoProv);
        w.WriteIntegerElement(QStringLiteral("COD_AGENTE"), t.integer(T_COD_AGENTE));
        w.WriteIntegerElement(QStringLiteral("COD_VETTORE"), t.integer(T_COD_VETTORE));
        w.WriteIntegerElement(QStringLiteral("COD_ANAG"), t.integer(T_COD_ANAG));
        // The document's own code travels here, and the importer stores it. LEGGI_DIF later maps
        // the sender's DIF codes to local documents through it.
        w.WriteIntegerElement(QStringLiteral("COD_DOCUMENTO_ESPORTA"), t.integer(T_CODICE));
        w.WriteElement(QStringLiteral("DESCRIZIONE_DOC"), t.text(T_DESCRIZONE));
        w.WriteElement(QStringLiteral("RAGSOC"), t.text(T_RAGSOC));
        w.WriteElement(QStringLiteral("PAGAMENTO"), t.text(T_PAGAMENTO));
        w.WriteElement(QStringLiteral("ASPETTO"), t.text(T_ASPETTO));
        // PESO is written as comma text, unlike the other numbers, which use WriteFloatElement.
        w.WriteElement(QStringLiteral("PESO"), testoNumero(t.value(T_PESO)));
        w.WriteElement(QStringLiteral("CAUS_TRASP"), t.text(T_CAUS_TRASP));
        w.WriteIntegerElement(QStringLiteral("N_COLLI"), t.integer(T_N_COLLI));
        w.WriteIntegerElement(QStringLiteral("ORA"), t.integer(T_ORA));
        w.WriteIntegerElement(QStringLiteral("MINUTI"), t.integer(T_MINUTI));
        w.WriteFloatElement(QStringLiteral("SP_TRASPORTO"), 5, t.number(T_SP_TRASPORTO));
        w.WriteFloatElement(QStringLiteral("SP_INCASSO"), 5, t.number(T_SP_INCASSO));
        w.WriteElement(QStringLiteral("SP_TRASPORTO_IVA"), flag(t.integer(T_SP_TRASPORTO_IVA) != 0));
        w.WriteElement(QStringLiteral("TIPO_ANAGRAFICA"), t.text(T_TIPO_ANAGRAFICA));
        w.WriteElement(QStringLiteral("IVA_ICLESC"), flag(t.integer(T_IVA_ICLESC) != 0));
        w.WriteElement(QStringLiteral("PAGATO"), flag(t.integer(T_PAGATO) != 0));
        w.WriteTag(QStringLiteral("DATI_DOCUMENTO"), TXMLWriter::TagEnd);

        w.WriteTag(QStringLiteral("ANAGRAFICA"), TXMLWriter::TagStart);
        // Writes every column of the document's account (see SCRIVI_CAMPI_XML).
        SCRIVI_CAMPI_XML(t.integer(T_COD_ANAG), w);
        w.WriteTag(QStringLiteral("ANAGRAFICA"), TXMLWriter::TagEnd);
        if (conDestinazione) {
            w.WriteTag(QStringLiteral("ANAGRAFICA_DESTMERCE"), TXMLWriter::TagStart);
            SCRIVI_CAMPI_XML(destinazione, w);
            w.WriteTag(QStringLiteral("ANAGRAFICA_DESTMERCE"), TXMLWriter::TagEnd);
        }
        if (conProvenienza) {
            w.WriteTag(QStringLiteral("ANAGRAFICA_DOCUMENTO_PROV"), TXMLWriter::TagStart);
            SCRIVI_CAMPI_XML(documentoProv, w);
            w.WriteTag(QStringLiteral("ANAGRAFICA_DOCUMENTO_PROV"), TXMLWriter::TagEnd);
        }

        w.WriteTag(QStringLiteral("DETTAGLI_DOCUMENTO"), TXMLWriter::TagStart);
        while (righe.next()) {
            w.WriteTag(QStringLiteral("MOVIMENTO"), TXMLWriter::TagStart);
            // Line columns are read by their position in SELECT_RIGHE: 16 N_COLLI, 17 OMAGGIO, 18
            // ORDINE_2, 19 DMONETA.
            w.WriteIntegerElement(QStringLiteral("COD_ARTICOLO"), righe.integer(0));
            w.WriteElement(QStringLiteral("DESCRIZIONE"), righe.text(1));
            w.WriteFloatElement(QStringLiteral("PREZZO"), 5, righe.number(2));
            w.WriteIntegerElement(QStringLiteral("COD_MONETA"), righe.integer(3));
            w.WriteFloatElement(QStringLiteral("IVA"), 5, righe.number(4));
            w.WriteIntegerElement(QStringLiteral("CODICE_IVA"), righe.integer(5));
            w.WriteElement(QStringLiteral("IVAINCLUSA"), flag(righe.integer(6) != 0));
            w.WriteElement(QStringLiteral("OMAGGIO"), flag(righe.integer(17) != 0));
            w.WriteFloatElement(QStringLiteral("QTA"), 5, righe.number(7));
            w.WriteFloatElement(QStringLiteral("N_COLLI"), 5, righe.number(16));
            w.WriteElement(QStringLiteral("TIPO"), righe.text(8));
            w.WriteIntegerElement(QStringLiteral("COD_DOCUMENTO"), righe.integer(9));
            w.WriteFloatElement(QStringLiteral("SC1"), 5, righe.number(10));
            w.WriteFloatElement(QStringLiteral("SC2"), 5, righe.number(11));
            w.WriteFloatElement(QStringLiteral("SC3"), 5, righe.number(12));
            w.WriteElement(QStringLiteral("PEZZO"), righe.text(13));
            w.WriteDateTimeElement(QStringLiteral("DATA_CONSEGNA"), dataOra(righe.date(14)));
            w.WriteElement(QStringLiteral("DMONETA"), righe.text(19));
            w.WriteElement(QStringLiteral("LOTTO"), righe.text(15));
            w.WriteIntegerElement(QStringLiteral("ORDINE_2"), righe.integer(18));
            // An ARTICOLO element is nested only when the line's article exists locally. The
            // importer uses it to match articles under ScambioCompleto.
            const auto a = articoli.constFind(righe.integer(0));
            if (a != articoli.cend())
                scriviArticolo(w, *a);
            w.WriteTag(QStringLiteral("MOVIMENTO"), TXMLWriter::TagEnd);
        }
        w.WriteTag(QStringLiteral("DETTAGLI_DOCUMENTO"), TXMLWriter::TagEnd);
        w.WriteTag(QStringLiteral("DOCUMENTO"), TXMLWriter::TagEnd);
    });

    // The "Controllo" list.
    CONTROLLO.append(t.text(T_DESCRIZONE) + QStringLiteral(" Num: ") + t.text(T_MOVIM_NUM) +
                     QStringLiteral(" del ") + t.date(T_MOVIM_DATA).toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(", ") + nomeConto(t.text(T_RAGSOC), t.text(T_COGNOME), t.text(T_NOME)));
    // The destination's name, and then the provenance's, follow the document's entry in the
    // "Controllo" list.
    if (conDestinazione)
        CONTROLLO.append(QStringLiteral(", ") + nomeAnagrafica(destinazione));
    if (conProvenienza)
        CONTROLLO.append(QStringLiteral(", ") + nomeAnagrafica(documentoProv));
    return true;
}

void EsportazioneDocumenti::SCRIVI_CAMPI_XML(int anagrafica, TXMLWriter &w)
{
    // Columns are discovered at run time, so a new account column is exported without code
    // changes. Element names are the column names, which IMPORTA_ANAGRAFICA reads back.
    const QVector<db::ColumnInfo> colonne = d().columnInfo(TB_ANAGRAFICA);
    const QSet<QString> siNo = d().yesNoColumns();
    QStringList nomi;
    for (const db::ColumnInfo &c : colonne)
        nomi.append(c.name);
    bound::Rows r(d(),
                  QStringLiteral("SELECT ") + nomi.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {anagrafica});
    // An account that does not exist leaves its section empty.
    if (!r.next())
        return;
    for (int i = 0; i < colonne.size(); ++i) {
        const db::ColumnInfo &c = colonne[i];
        switch (c.kind) {
        case db::ColumnInfo::Kind::Text:
            w.WriteElement(c.name, r.text(i));
            break;
        case db::ColumnInfo::Kind::Integer:
            // Yes/no columns are listed by upper-case name and go out as S/N rather than numbers.
            if (siNo.contains(c.name.toUpper()))
                w.WriteElement(c.name, flag(r.integer(i) != 0));
            else
                w.WriteIntegerElement(c.name, r.integer(i));
            break;
        case db::ColumnInfo::Kind::Real:
        case db::ColumnInfo::Kind::Decimal:
            w.WriteFloatElement(c.name, 5, r.number(i));
            break;
        case db::ColumnInfo::Kind::DateTime:
            w.WriteDateTimeElement(c.name, dataOra(r.date(i)));
            break;
        // Column kinds not handled above are left out of the file.
        default:
            break;
        }
    }
}

bool EsportazioneDocumenti::SCRIVI_DIF(const QString &file)
{
    // The links stored for this invoice, each pairing the invoice with one delivery note. The
    // codes are the sender's local codes.
    bound::Rows l(
        d(), QStringLiteral("SELECT COD_DOCFATTURA, COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"),
        {DOCUMENTO_DA_ESPORTARE});
    // No links means no DIF file and a false result.
    if (l.size() == 0)
        return false;
    scriviFile(file, [&](TXMLWriter &w) {
        w.WriteProlog();
        w.WriteTag(QStringLiteral("DIFFERITO"), TXMLWriter::TagStart);
        while (l.next()) {
            w.WriteTag(QStringLiteral("COLLEGAMENTO"), TXMLWriter::TagStart);
            w.WriteIntegerElement(QStringLiteral("COD_DOCFATTURA"), l.integer(0));
            w.WriteIntegerElement(QStringLiteral("COD_DOCDDT"), l.integer(1));
            w.WriteTag(QStringLiteral("COLLEGAMENTO"), TXMLWriter::TagEnd);
        }
        w.WriteTag(QStringLiteral("DIFFERITO"), TXMLWriter::TagEnd);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Import

namespace
{

// Reads and parses a whole file; throws ErroreScambio.
std::unique_ptr<TXMLNode> leggiXml(const QString &file, double &millisecondi)
{
    QByteArray dati;
    QString motivo;
    // The read is capped at MAX_BYTE_FILE, and the size is checked again below, so an oversized
    // file is refused before parsing.
    if (!files::readFile(file, MAX_BYTE_FILE, dati, &motivo))
        throw ErroreScambio(QStringLiteral("Impossibile aprire il file %1: %2").arg(file, motivo));
    if (dati.size() > MAX_BYTE_FILE)
        throw ErroreScambio(QStringLiteral("Il file %1 è troppo grande per essere un documento.").arg(file));
    // Only the parse is timed, not the disk read. The result goes to the caller's variable.
    QElapsedTimer tempo;
    tempo.start();
    TXMLStringReader lettore(dati);
    // Parse errors surface as XMLError, which IMPORTA_DOCUMENTO wraps with the file name.
    auto documento = lettore.ReadDocument();
    millisecondi = double(tempo.nsecsElapsed()) / 1e6;
    return documento;
}

// Refuses, before anything is stored, a value no document can hold, naming its line and field.
void controllaValori(const QString &nome, const TXMLNode &testata, const TXMLNode *dettagli)
{
    // Throws on the first non-empty reason. dove is empty for the header and "riga N, " for lines,
    // so a message reads "…: riga 2, il valore del campo QTA …".
    const auto controlla = [&](const QString &dove, const QString &campo, const QString &motivo) {
        if (!motivo.isEmpty())
            throw ErroreScambio(QStringLiteral("Il file %1 non è stato importato: %2il valore del campo %3 "
                                               "non è valido: %4.")
                                    .arg(nome, dove, campo, motivo));
    };
    // Header charges are checked whether or not the file has any lines.
    for (const char *campo : {"SP_TRASPORTO", "SP_INCASSO"})
        controlla(QString(), QLatin1String(campo),
                  documenti::motivoImporto(numeroFiglio(testata, QLatin1String(campo))));
    if (!dettagli)
        return;
    int numero = 0;
    // Only element children count as lines, which gives the same numbering as the posizione used
    // by IMPORTA_DOCUMENTO.
    for (const auto &riga : dettagli->Children) {
        if (riga->Kind != TXMLNode::KindElement)
            continue;
        const QString dove = QStringLiteral("riga %1, ").arg(++numero);
        const double prezzo = numeroFiglio(*riga, QStringLiteral("PREZZO"));
        const double quantita = numeroFiglio(*riga, QStringLiteral("QTA"));
        controlla(dove, QStringLiteral("PREZZO"), documenti::motivoImporto(prezzo));
        controlla(dove, QStringLiteral("QTA"), documenti::motivoQuantita(quantita));
        controlla(dove, QStringLiteral("N_COLLI"),
                  documenti::motivoQuantita(numeroFiglio(*riga, QStringLiteral("N_COLLI"))));
        for (const char *campo : {"SC1", "SC2", "SC3"})
            controlla(dove, QLatin1String(campo),
                      documenti::motivoSconto(numeroFiglio(*riga, QLatin1String(campo))));
        // Price and quantity are checked together, and the result is reported under QTA.
        controlla(dove, QStringLiteral("QTA"), documenti::motivoImportoRiga(prezzo, quantita));
    }
}

} // namespace

EsportazioneDocumenti::EsitoImportazione EsportazioneDocumenti::IMPORTA_TUTTO()
{
    EsitoImportazione esito;
    // The folder in DIR_TRASFERIMENTO is saved to the registry before scanning.
    SCRIVI_DIR_TRASFERIMENTO(DIR_TRASFERIMENTO);
    QDir cartella(DIR_TRASFERIMENTO);
    // Upper-case ".XML" files are listed case-sensitively, then ".xml" matches are added without
    // duplicates, so each file is taken once on any file system.
    QStringList files = cartella.entryList({QStringLiteral("*.XML")}, QDir::Files | QDir::CaseSensitive);
    for (const QString &f : cartella.entryList({QStringLiteral("*.xml")}, QDir::Files))
        if (!files.contains(f))
            files.append(f);
    // Sorted by name, so files named by NOME_FILE_DOCUMENTO import in company, then document-code,
    // order.
    files.sort();
    for (const QString &nome : std::as_const(files)) {
        bool ok = false;
        // The first three characters must parse as a number, so "0010000000042.XML" gives company
        // 1. Files whose names do not start with a number are skipped and left in place.
        int ditta = nome.left(3).toInt(&ok);
        if (!ok)
            continue;
        // Under DittaDue, company 1's files are taken as company 2, the reverse of the export
        // mapping.
        if (variantiScambio().attiva(VarianteScambio::DittaDue) && ditta == 1)
            ditta = 2;
        if (ditta != IMPOSTAZIONI.CODICEDITTA)
            continue;
        const QString percorso = cartella.filePath(nome);
        try {
            // A failing file records its message and stays in the folder for a later run. Only
            // ErroreScambio is caught here.
            IMPORTA_DOCUMENTO(percorso);
        } catch (const ErroreScambio &e) {
            esito.errori.append(e.messaggio());
            continue;
        }
        ++esito.importati;
        // A successful import deletes the file and its DIF. This includes a document already
        // present, which imports without error.
        QFile::remove(percorso);
        const QString dif = NOME_FILE_DIF(percorso);
        if (QFile::exists(dif))
            QFile::remove(dif);
    }
    return esito;
}

int EsportazioneDocumenti::IMPORTA_DOCUMENTO(const QString &file)
{
    const QString nome = QFileInfo(file).fileName();
    try {
        // TEMPO_ANALISI_MS is reset to this file's parse time; LEGGI_DIF adds its own.
        const auto xml = leggiXml(file, TEMPO_ANALISI_MS);
        const TXMLNode *radice = xml->FindChild(QStringLiteral("DOCUMENTO"));
        const TXMLNode *testata = radice ? radice->FindChild(QStringLiteral("DATI_DOCUMENTO")) : nullptr;
        if (!testata)
            throw ErroreScambio(QStringLiteral("Il file %1 non contiene un documento.").arg(nome));
        // All values are checked before the transaction, so a bad file stores nothing.
        controllaValori(nome, *testata, radice->FindChild(QStringLiteral("DETTAGLI_DOCUMENTO")));

        // retryOnDeadlock may run the lambda again, so per-attempt state is reset at its start.
        return db::retryOnDeadlock(d(), [&] {
            db::Transaction tr(d());
            ARTICOLI_TROVATI = 0;
            m_articoli.clear();
            // The file's account code is used unless IMPORTA_ANAGRAFICA returns a local code. It
            // returns 0 when there is no section or when the exported code already names the same
            // account.
            int anagrafica = interoFiglio(*testata, QStringLiteral("COD_ANAG"));
            if (const int locale = IMPORTA_ANAGRAFICA(radice->FindChild(QStringLiteral("ANAGRAFICA")));
                locale > 0)
                anagrafica = locale;
            const int destinazione =
                IMPORTA_ANAGRAFICA(radice->FindChild(QStringLiteral("ANAGRAFICA_DESTMERCE")));
            int documentoProv = 0;
            if (variantiScambio().attiva(VarianteScambio::ScambioCompleto))
                documentoProv =
                    IMPORTA_ANAGRAFICA(radice->FindChild(QStringLiteral("ANAGRAFICA_DOCUMENTO_PROV")));

            int codice = 0;
            int tipo = 0;
            // nuovo is false for a document already present. It then gets no lines and no posting,
            // but its DIF links are still read.
            const bool nuovo =
                IMPORTA_TESTATA(*testata, codice, anagrafica, tipo, destinazione, documentoProv);
            if (nuovo) {
                if (const TXMLNode *dettagli = radice->FindChild(QStringLiteral("DETTAGLI_DOCUMENTO"))) {
                    int posizione = 0;
                    for (const auto &riga : dettagli->Children) {
                        if (riga->Kind != TXMLNode::KindElement)
                            continue;
                        bool trovato = false;
                        // Positions count element children from 1, so lines get ORDINE_2 values 1,
                        // 2, 3 in file order.
                        IMPORTA_RIGA(*riga, codice, ++posizione, trovato);
                        if (trovato)
                            ++ARTICOLI_TROVATI;
                    }
                }
            }
            // The imported type is left in the member that ESPORTA_TUTTO filters on.
            TIPO_DOCUMENTO_ESPORTAZIONE = tipo;
            // Credit notes and deferred invoices read their links inside the transaction, so a
            // failure there undoes the whole document.
            if (tipo == documenti::tipo::NOTA_CREDITO || tipo == documenti::tipo::FATTURA_DIFFERITA)
                LEGGI_DIF(NOME_FILE_DIF(file));
            // A document already present keeps its card as it is.
            if (nuovo && (tipo == documenti::tipo::FATTURA || tipo == documenti::tipo::NOTA_CREDITO ||
                          tipo == documenti::tipo::FATTURA_DIFFERITA)) {
                // Only new invoices and credit notes are posted. A missing posting function throws
                // before commit, so nothing is kept.
                if (!contabilizza)
                    throw ErroreScambio(QStringLiteral("Contabilizzazione dei documenti non disponibile."));
                contabilizza(codice, tipo);
            }
            tr.commit();
            // The result is the local code of the document, new or found.
            return codice;
        });
    } catch (const ErroreScambio &) {
        throw;
    } catch (const XMLError &e) {
        throw ErroreScambio(
            QStringLiteral("Il file %1 non è un documento valido: %2").arg(nome, e.message()));
    } catch (const db::DbError &e) {
        throw ErroreScambio(QStringLiteral("Il file %1 non è stato importato: %2").arg(nome, e.message()));
    }
}

int EsportazioneDocumenti::IMPORTA_ANAGRAFICA(const TXMLNode *e)
{
    // No section gives 0, and the caller keeps the code from the header.
    if (!e)
        return 0;
    const QString tipo = testoFiglio(*e, QStringLiteral("COD_TIPO"));
    const QString piva = testoFiglio(*e, QStringLiteral("PIVA"));
    const QString cf = testoFiglio(*e, QStringLiteral("CF"));
    const int codiceEsportato = interoFiglio(*e, QStringLiteral("CODICE"));
    QString codInterno = testoFiglio(*e, QStringLiteral("COD_INTERNO"));

    // AnagraficaPerPiva returns the lowest local code with the same VAT number, whatever its kind.
    if (variantiScambio().attiva(VarianteScambio::AnagraficaPerPiva)) {
        const QVariant c = bound::scalar(
            d(), QStringLiteral("SELECT MIN(CODICE) FROM TB_ANAGRAFICA WHERE PIVA = ?"), {piva});
        if (!c.isNull())
            return c.toInt();
    } else if (variantiScambio().attiva(VarianteScambio::ScambioCompleto)) {
        // Under ScambioCompleto a customer ("C") is identified by its exported code zero-padded to
        // three digits (7 becomes "007"). Other kinds use their COD_INTERNO. Either way the match
        // is on kind plus internal code.
        if (tipo == QLatin1String("C"))
            codInterno = QStringLiteral("%1").arg(codiceEsportato, 3, 10, QLatin1Char('0'));
        const QVariant c = bound::scalar(
            d(),
            QStringLiteral("SELECT MIN(CODICE) FROM TB_ANAGRAFICA WHERE COD_TIPO = ? AND COD_INTERNO = ?"),
            {tipo, codInterno});
        if (!c.isNull())
            return c.toInt();
    } else {
        // The same account only by a non-empty VAT number, else fiscal code: the exported code stays.
        const bool conPiva = !piva.trimmed().isEmpty();
        if (conPiva || !cf.trimmed().isEmpty()) {
            bound::Rows r(d(), QStringLiteral("SELECT PIVA, CF FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                          {codiceEsportato});
            // Returning 0 tells the caller to keep the exported code.
            if (r.next() && (conPiva ? r.text(0) == piva : r.text(1) == cf))
                return 0;
        }
    }

    // An account of the same kind with the same VAT number, else fiscal code.
    for (const auto &[colonna, valore] :
         {std::pair{QStringLiteral("PIVA"), piva}, std::pair{QStringLiteral("CF"), cf}}) {
        if (valore.trimmed().isEmpty())
            continue;
        const QVariant c =
            bound::scalar(d(),
                          QStringLiteral("SELECT MIN(CODICE) FROM TB_ANAGRAFICA WHERE COD_TIPO = ? AND ") +
                              colonna + QStringLiteral(" = ?"),
                          {tipo, valore});
        if (!c.isNull())
            return c.toInt();
    }

    // The only fields copied when a new account has to be created.
    static const QStringList copiate{
        QStringLiteral("RAGSOC"),
        QStringLiteral("RAGSOC2"),
        QStringLiteral("COGNOME"),
        QStringLiteral("NOME"),
        QStringLiteral("FISC_VIA"),
        QStringLiteral("FISC_LOCALITA"),
        QStringLiteral("FISC_PROV"),
        QStringLiteral("FISC_NCIV"),
        QStringLiteral("COD_TIPO"),
        QStringLiteral("TEL"),
        QStringLiteral("FAX"),
        QStringLiteral("CEL"),
        QStringLiteral("PIVA"),
        QStringLiteral("CF"),
        QStringLiteral("CAP"),
        QStringLiteral("CONDIZ_PAGA"),
        QStringLiteral("COD_SUBCATCLI"),
        QStringLiteral("COD_NAZIONE"),
        QStringLiteral("COD_BANCA"),
        QStringLiteral("LISTINO_DEFAULT"),
        QStringLiteral("COD_AGENTE"),
        QStringLiteral("OPZ_VALORIZZATO"),
        QStringLiteral("COD_BANCA_PRESENTAZIONE"),
        QStringLiteral("E_MAIL"),
        QStringLiteral("E_MAIL_CC"),
        QStringLiteral("INDIRIZZO_WEB"),
    };
    const QSet<QString> siNo = d().yesNoColumns();
    // A fresh code, used as the new account's CODICE.
    const int codice = GENERA_CODICE(TB_ANAGRAFICA);
    QStringList colonne{QStringLiteral("CODICE")};
    QVariantList valori{codice};
    for (const QString &nome : copiate) {
        // Fields the local table lacks are skipped, as are null values, so those columns keep
        // their defaults.
        const db::ColumnInfo *c = d().column(TB_ANAGRAFICA, nome);
        if (!c)
            continue;
        const QVariant v = valoreColonna(*e, *c, siNo.contains(nome));
        if (v.isNull())
            continue;
        colonne.append(nome);
        valori.append(v);
    }
    // COD_INTERNO is written from codInterno, not from the list above. Under ScambioCompleto a
    // customer stores its padded code, so a later import finds it.
    if (d().column(TB_ANAGRAFICA, QStringLiteral("COD_INTERNO"))) {
        colonne.append(QStringLiteral("COD_INTERNO"));
        valori.append(testoONull(codInterno));
    }
    // Each value is checked against its column before the insert.
    inserisci(TB_ANAGRAFICA, colonne, valori);
    return codice;
}

bool EsportazioneDocumenti::IMPORTA_TESTATA(const TXMLNode &t, int &codice, int &anagrafica, int &tipo,
                                            int destinazione, int documentoProv)
{
    const QDate data = dataFiglio(t, QStringLiteral("MOVIM_DATA"));
    const QString numero = testoFiglio(t, QStringLiteral("MOVIM_NUM"));
    tipo = interoFiglio(t, QStringLiteral("COD_TIPO"));
    // Zero means the caller found no local account, so the file's own code is used.
    if (anagrafica == 0)
        anagrafica = interoFiglio(t, QStringLiteral("COD_ANAG"));
    const int esportato = interoFiglio(t, QStringLiteral("COD_DOCUMENTO_ESPORTA"));
    int ditta = interoFiglio(t, QStringLiteral("COD_DITTA"));
    // A missing company is read as company 1.
    if (ditta == 0)
        ditta = 1;
    // Under SpedizioniDitta2, shipments of company 1 are stored under company 2.
    if (variantiScambio().attiva(VarianteScambio::SpedizioniDitta2) && ditta == 1 &&
        tipo == documenti::tipo::SPEDIZIONE)
        ditta = 2;

    // The same number, date, party and type: already imported.
    bound::Rows presente(
        d(),
        QStringLiteral("SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_NUM = ? AND MOVIM_DATA = ? AND "
                       "COD_ANAG = ? AND COD_TIPO = ?"),
        {numero, giorno(data), anagrafica, tipo});
    // A match keeps the existing document. Its export link is refreshed except under
    // FormatoEsterno, and false tells the caller to skip lines and posting.
    if (presente.next()) {
        codice = presente.integer(0);
        if (!variantiScambio().attiva(VarianteScambio::FormatoEsterno))
            bound::exec(d(),
                        QStringLiteral("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_ESPORTA = ? WHERE CODICE = ?"),
                        {esportato, codice});
        return false;
    }

    const bool i1111 = variantiScambio().attiva(VarianteScambio::ScambioCompleto);
    documenti::TestataDocumento h;
    h.MOVIM_DATA = data;
    h.MOVIM_NUM = numero;
    h.COD_TIPO = tipo;
    h.COD_ANAG = anagrafica;
    h.QUADRATURA = 0;
    h.COD_PAGAMENTO = interoFiglio(t, QStringLiteral("COD_PAGAMENTO"));
    h.COD_DITTA = ditta;
    h.COD_VETTORE = interoFiglio(t, QStringLiteral("COD_VETTORE"));
    h.IVA_ICLESC = flagFiglio(t, QStringLiteral("IVA_ICLESC"));
    h.PAGATO = flagFiglio(t, QStringLiteral("PAGATO"));
    h.N_COLLI = interoFiglio(t, QStringLiteral("N_COLLI"));
    // Under ScambioCompleto, imported documents are queued for export again. Otherwise the file's
    // PESPORTA is used; the exporter here writes no such element, so those files give 0.
    h.ESPORTA = i1111 ? documenti::esporta::DA_ESPORTARE_2 : interoFiglio(t, QStringLiteral("PESPORTA"));
    h.COD_AGENTE = interoFiglio(t, QStringLiteral("COD_AGENTE"));
    h.COD_DOCUMENTO_ESPORTA = esportato;
    h.ORA = interoFiglio(t, QStringLiteral("ORA"));
    h.MINUTI = interoFiglio(t, QStringLiteral("MINUTI"));
    h.RESA = false;
    h.CAUS_TRASP = testoONull(testoFiglio(t, QStringLiteral("CAUS_TRASP"))).toString();
    h.ASPETTO = testoONull(testoFiglio(t, QStringLiteral("ASPETTO"))).toString();
    h.SP_TRASPORTO = numeroFiglio(t, QStringLiteral("SP_TRASPORTO"));
    h.SP_INCASSO = numeroFiglio(t, QStringLiteral("SP_INCASSO"));
    h.SP_TRASPORTO_IVA = flagFiglio(t, QStringLiteral("SP_TRASPORTO_IVA"));
    // Destination and provenance accounts are stored only under ScambioCompleto.
    h.COD_DESTMERCE = i1111 ? destinazione : 0;
    h.COD_DOCUMENTO_PROV = i1111 ? documentoProv : 0;
    h.STATO_STAMPA = 0;
    h.PAGAMENTO = testoONull(testoFiglio(t, QStringLiteral("PAGAMENTO"))).toString();
    // The new document's code comes back through codice.
    codice = documenti::inserisciTestata(d(), h);
    return true;
}

void EsportazioneDocumenti::IMPORTA_RIGA(const TXMLNode &r, int documento, int posizione, bool &trovato)
{
    // trovato turns true only under ScambioCompleto, when the nested article's internal code
    // matches a local article.
    trovato = false;
    int articolo = interoFiglio(r, QStringLiteral("COD_ARTICOLO"));
    if (variantiScambio().attiva(VarianteScambio::ScambioCompleto)) {
        if (const int locale = TROVA_ARTICOLO_XML(r.FindChild(QStringLiteral("ARTICOLO"))); locale > 0) {
            articolo = locale;
            trovato = true;
        }
    }
    // The local article gives the description and VAT code the line leaves empty.
    auto locale = m_articoli.constFind(articolo);
    if (locale == m_articoli.cend()) {
        bound::Rows a(d(), QStringLiteral("SELECT DESCRIZIONE, COD_IVA FROM TB_ARTICOLO WHERE CODICE = ?"),
                      {articolo});
        locale = m_articoli.insert(articolo,
                                   a.next() ? std::pair{a.text(0), a.integer(1)} : std::pair{QString(), 0});
    }
    const auto &[descrizioneArticolo, ivaArticolo] = *locale;
    QString descrizione = testoFiglio(r, QStringLiteral("DESCRIZIONE"));
    // An empty description takes the local article's. A VAT code of 0 takes the article's code
    // below.
    if (descrizione.isEmpty())
        descrizione = descrizioneArticolo;
    int codiceIva = interoFiglio(r, QStringLiteral("CODICE_IVA"));
    if (codiceIva == 0)
        codiceIva = ivaArticolo;
    QString tipoRiga = testoFiglio(r, QStringLiteral("TIPO"));
    // FormatoEsterno lines without a kind become order lines.
    if (tipoRiga.isEmpty() && variantiScambio().attiva(VarianteScambio::FormatoEsterno))
        tipoRiga = documenti::riga::ORDINE;

    documenti::RigaDocumento riga;
    riga.COD_ARTICOLO = articolo;
    riga.DESCRIZIONE = testoONull(descrizione).toString();
    riga.PREZZO = numeroFiglio(r, QStringLiteral("PREZZO"));
    riga.COD_MONETA = interoFiglio(r, QStringLiteral("COD_MONETA"));
    riga.IVA = numeroFiglio(r, QStringLiteral("IVA"));
    riga.QTA = numeroFiglio(r, QStringLiteral("QTA"));
    riga.TIPO = testoONull(tipoRiga).toString();
    riga.COD_DOCUMENTO = documento;
    riga.SC1 = numeroFiglio(r, QStringLiteral("SC1"));
    riga.SC2 = numeroFiglio(r, QStringLiteral("SC2"));
    riga.SC3 = numeroFiglio(r, QStringLiteral("SC3"));
    riga.PEZZO = testoONull(testoFiglio(r, QStringLiteral("PEZZO"))).toString();
    // The number of parcels is truncated, so 2.9 stores 2.
    riga.N_COLLI = int(numeroFiglio(r, QStringLiteral("N_COLLI")));
    riga.IVAINCLUSA = flagFiglio(r, QStringLiteral("IVAINCLUSA"));
    riga.OMAGGIO = flagFiglio(r, QStringLiteral("OMAGGIO"));
    riga.CODICE_IVA = codiceIva;
    riga.LOTTO = testoONull(testoFiglio(r, QStringLiteral("LOTTO"))).toString();
    // The position in the file replaces the exported ORDINE_2.
    riga.ORDINE_2 = posizione;
    riga.STATO = documenti::statoRiga::APERTA;
    riga.DATA_CONSEGNA = dataFiglio(r, QStringLiteral("DATA_CONSEGNA"));
    documenti::inserisciRiga(d(), riga);
}

int EsportazioneDocumenti::TROVA_ARTICOLO_XML(const TXMLNode *articolo)
{
    // No article element or no internal code gives 0, and the line keeps its exported code.
    if (!articolo)
        return 0;
    const QString codInterno = testoFiglio(*articolo, QStringLiteral("COD_INTERNO"));
    if (codInterno.isEmpty())
        return 0;
    // MIN of no rows is NULL, which converts to 0.
    return bound::scalar(d(), QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE COD_INTERNO = ?"),
                         {codInterno})
        .toInt();
}

void EsportazioneDocumenti::LEGGI_DIF(const QString &file)
{
    // A document without a DIF file simply has no links to store.
    if (!QFileInfo::exists(file))
        return; // no links
    double ms = 0;
    const auto xml = leggiXml(file, ms);
    TEMPO_ANALISI_MS += ms;
    const TXMLNode *radice = xml->FindChild(QStringLiteral("DIFFERITO"));
    if (!radice)
        throw ErroreScambio(QStringLiteral("Il file %1 non contiene i collegamenti della fattura.")
                                .arg(QFileInfo(file).fileName()));
    // A sender's code as the latest local document imported from it.
    const auto locale = [](int esportato) {
        return bound::scalar(
                   d(),
                   QStringLiteral("SELECT MAX(CODICE) FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_ESPORTA = ?"),
                   {esportato})
            .toInt();
    };
    for (const auto &c : radice->Children) {
        if (c->Kind != TXMLNode::KindElement)
            continue;
        const int fattura = locale(interoFiglio(*c, QStringLiteral("COD_DOCFATTURA")));
        const int ddt = locale(interoFiglio(*c, QStringLiteral("COD_DOCDDT")));
        // A link is dropped when either end has no local document.
        if (fattura <= 0 || ddt <= 0)
            continue;
        // An existing link is not inserted again, so re-reading a DIF adds no duplicates.
        const bool esiste = !bound::scalar(d(),
                                           QStringLiteral("SELECT COD_DOCFATTURA FROM TB_DIFFERITI WHERE "
                                                          "COD_DOCFATTURA = ? AND COD_DOCDDT = ?"),
                                           {fattura, ddt})
                                 .isNull();
        if (!esiste)
            bound::exec(d(),
                        QStringLiteral("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT) VALUES (?, ?)"),
                        {fattura, ddt});
    }
}

} // namespace scambio

/*
 * Writes one class to an XML file and reads such a file back into the database. The export joins
 * the class with its course, its school and its list rows, together with their titles, publishers,
 * categories and subjects. It writes them under S_CLASSE in the order SCUOLA, CLASSE,
 * SCUO_LISTALIBRI. The import reads and re-encodes the file. Then, in one transaction, it finds or
 * creates the school by ministry code, then the course and the class, clears the class's list and
 * adds one row per ADOZIONE element, creating titles and their lookup rows when none matches. The
 * source file is deleted only after the commit.
 */
#include "schools/adoption_xml.h"

#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/xml.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

namespace
{

// A stored note equal to these twenty spaces is treated as empty and left out of the export.
const QString kNotaVuota = QString(20, QLatin1Char(' '));

// A null value gives an empty string. A double with no fractional part is written as an integer,
// so 3.0 becomes "3", while 3.5 is left to toString.
QString testo(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == qint64(d))
            return QString::number(qint64(d));
    }
    return v.toString();
}

QString prezzo(const QVariant &v)
{
    return formattaConMaschera(QStringLiteral("#,###0.00"), v.toDouble());
}

QString figlio(const TXMLNode &n, const char *nome)
{
    // The result starts empty and is returned as GetChildText leaves it.
    QString t;
    n.GetChildText(QLatin1String(nome), t);
    return t;
}

int intero(const TXMLNode &n, const char *nome)
{
    // The result starts at 0 and is returned as GetChildInteger leaves it.
    int v = 0;
    n.GetChildInteger(QLatin1String(nome), v);
    return v;
}

QVariant decimale(const TXMLNode &n)
{
    double v = 0;
    // A conversion error is turned into NaN, so unreadable text and infinite or NaN results take
    // the same path: the node refuses them, quoting the text.
    try {
        v = CONVERTI_IN_DECIMALE(n.Text);
    } catch (const ErroreConversione &) {
        v = NAN;
    }
    if (!std::isfinite(v))
        n.Refuse(QStringLiteral("prezzo non valido \"%1\"").arg(n.Text));
    return v;
}

// The file's bytes as the reader takes them (code page 1252): a file that is valid UTF-8 and
// not plain ASCII, with a byte-order mark or not, is UTF-8; any other is already 1252.
QByteArray testoDelFile(QByteArray bytes)
{
    // The mark is stripped first so that the ASCII and UTF-8 checks see only content bytes.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    bool ascii = true;
    for (const char c : std::as_const(bytes))
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII bytes are identical in both encodings, so they pass unchanged, without the mark.
    if (ascii)
        return bytes;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString testo = utf8(bytes);
    // Bytes that are not valid UTF-8 are returned as they came, mark restored, and read as 1252.
    if (utf8.hasError())
        return bom ? QByteArray("\xEF\xBB\xBF") + bytes : bytes;
    return codepage::toWindows1252(testo);
}

// The code of the row whose column equals the text, or a new row made with `crea`.
int trovaOCrea(db::Database &db, const QString &tabella, const QString &colonna, const QString &valore,
               const std::function<void(int codice)> &crea)
{
    // MIN picks the lowest code when several rows share the text. When no row matches the result
    // is null, and crea inserts a row with the code that INSERISCI_CON_NUOVO_CODICE supplies.
    const QVariant trovato = bound::scalar(
        db, QStringLiteral("SELECT MIN(CODICE) FROM %1 WHERE %2 = ?").arg(tabella, colonna), {valore});
    if (!trovato.isNull())
        return trovato.toInt();
    return INSERISCI_CON_NUOVO_CODICE(tabella, crea);
}

int importaScuola(db::Database &db, const TXMLNode &scuola, const QString &ministeriale)
{
    const QVariant trovata = bound::scalar(
        db, QStringLiteral("SELECT MIN(CODICE) FROM SCUO_SCUOLA WHERE COD_MINISTERIALE = ?"), {ministeriale});
    // A school already stored under this ministry code is returned as is; the file's other school
    // fields are not applied to it.
    if (!trovata.isNull())
        return trovata.toInt();
    const int codice = GENERA_CODICE(QStringLiteral("SCUO_SCUOLA"));
    QStringList colonne{QStringLiteral("CODICE")};
    QVariantList valori{codice};
    // Only non-empty elements become columns. For example, with only COD_MINISTERIALE and
    // NOMINATIVO present, the insert has three columns and three placeholders.
    for (const char *c : {"COD_MINISTERIALE", "NOMINATIVO", "TIPO", "INDIRIZZO", "COMUNE", "PROVINCIA",
                          "N_CIV", "CAP", "TEL"}) {
        const QString t = figlio(scuola, c);
        if (!t.isEmpty()) {
            colonne << QLatin1String(c);
            valori << t;
        }
    }
    bound::exec(db,
                QStringLiteral("INSERT INTO SCUO_SCUOLA (%1) VALUES (%2)")
                    .arg(colonne.join(QStringLiteral(", ")),
                         QStringList(colonne.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                valori);
    return codice;
}

int importaClasse(db::Database &db, const TXMLNode &classe, int scuola)
{
    const QString nomeCorso = figlio(classe, "MATERIA");
    // The course is matched on its exact description; an empty MATERIA is matched or created like
    // any other text.
    const int corso = trovaOCrea(
        db, QStringLiteral("SCUO_SPECIALIZZA"), QStringLiteral("SPECIALIZZA"), nomeCorso, [&](int c) {
            bound::exec(db,
                        QStringLiteral("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (?, ?)"),
                        {c, nomeCorso});
        });
    const int anno = intero(classe, "CLASSE");
    const QString sezione = figlio(classe, "SEZIONE");
    // A class matches when school, year, section and course are all equal; COALESCE makes a null
    // section equal to an empty one.
    const QVariant trovata = bound::scalar(
        db,
        QStringLiteral("SELECT MIN(CODICE) FROM SCUO_CLASSE WHERE SCUOLA = ? AND CLASSE = ? AND "
                       "COALESCE(SEZIONE, '') = COALESCE(?, '') AND MATERIA = ?"),
        {scuola, anno, sezione, corso});
    if (!trovata.isNull()) {
        // An existing class only gets FLAG_IMPORTA set; its pupil count and update date stay as
        // stored.
        bound::exec(db, QStringLiteral("UPDATE SCUO_CLASSE SET FLAG_IMPORTA = 1 WHERE CODICE = ?"),
                    {trovata});
        return trovata.toInt();
    }
    const int alunni = intero(classe, "NUM_ALUNNI");
    QDateTime aggiornata;
    // The date is parsed only when AGG_DATA has text; otherwise a typed null QDateTime is bound.
    if (!figlio(classe, "AGG_DATA").isEmpty())
        classe.GetChildDateTime(QStringLiteral("AGG_DATA"), aggiornata);
    const int codice = GENERA_CODICE(QStringLiteral("SCUO_CLASSE"));
    bound::exec(
        db,
        QStringLiteral("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, "
                       "AGG_DATA, FLAG_IMPORTA) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
        {codice, scuola, anno, sezione, corso, alunni,
         aggiornata.isValid() ? QVariant(aggiornata) : QVariant(QMetaType(QMetaType::QDateTime))});
    return codice;
}

// A title by its barcode; an empty barcode matches a title without one of the same description.
QVariant titoloEsistente(db::Database &db, const QString &barre, const QString &descrizione)
{
    // With a barcode the match uses the barcode alone, whatever the description.
    if (!barre.isEmpty())
        return bound::scalar(
            db, QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"), {barre});
    // Without a barcode, only rows with CODICE above 0, other than 99999, and with no barcode are
    // matched, and then by exact description.
    return bound::scalar(
        db,
        QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODICE > 0 AND CODICE <> 99999 "
                       "AND COALESCE(CODBAR_UNITARIO, '') = '' AND DESCRIZIONE = ?"),
        {descrizione});
}

int importaAdozione(db::Database &db, const TXMLNode &adozione, int classe, int &creati)
{
    const QString barre = figlio(adozione, "CODBAR_UNITARIO");
    const QVariant esistente = titoloEsistente(db, barre, figlio(adozione, "DESCRIZIONE"));
    int libro = esistente.toInt();
    // Lookups, creation and price parsing happen only for a new title; an existing title keeps its
    // publisher, category, subject and prices.
    if (esistente.isNull()) {
        libro = GENERA_CODICE(QStringLiteral("TB_ARTICOLO"));
        int marca = 0, categoria = 0, materia = 0;
        const QString nomeMarca = figlio(adozione, "MARCA");
        // An empty name leaves the code at 0 instead of creating an empty row; category and
        // subject follow the same rule.
        if (!nomeMarca.isEmpty())
            marca = trovaOCrea(
                db, QStringLiteral("TB_MARCA"), QStringLiteral("DESCRIZIONE"), nomeMarca, [&](int c) {
                    // The reference is read only when a new publisher is created, and an empty one
                    // is stored as a typed null.
                    const QString rif = figlio(adozione, "MARCA_RIF_VESPRA");
                    bound::exec(
                        db,
                        QStringLiteral(
                            "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES (?, ?, ?)"),
                        {c, nomeMarca,
                         rif.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(rif)});
                });
        const QString nomeCategoria = figlio(adozione, "CATEGORIA");
        if (!nomeCategoria.isEmpty())
            categoria = trovaOCrea(
                db, QStringLiteral("TB_CATEGORIA"), QStringLiteral("DESCRIZIONE"), nomeCategoria, [&](int c) {
                    bound::exec(db,
                                QStringLiteral("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) "
                                               "VALUES (?, ?)"),
                                {c, nomeCategoria});
                });
        const QString nomeMateria = figlio(adozione, "MATERIA");
        if (!nomeMateria.isEmpty())
            materia = trovaOCrea(
                db, QStringLiteral("TB_SUBCATEG"), QStringLiteral("DESCRSUBCAT"), nomeMateria, [&](int c) {
                    const QString rif = figlio(adozione, "MATERIA_RIF_VESPRA");
                    bound::exec(db,
                                QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT, "
                                               "RIF_VESPRA) VALUES (?, ?, ?)"),
                                {c, nomeMateria,
                                 rif.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(rif)});
                });
        // These six columns are always written, ISBN and barcode even when empty; the columns
        // added below appear only when the file has them.
        QStringList colonne{QStringLiteral("CODICE"),          QStringLiteral("L_ISBN"),
                            QStringLiteral("CODBAR_UNITARIO"), QStringLiteral("MARCA"),
                            QStringLiteral("CATEGORIA"),       QStringLiteral("SUBCATEGORIA")};
        QVariantList valori{libro, figlio(adozione, "L_ISBN"), barre, marca, categoria, materia};
        for (const char *c : {"COD_INTERNO", "L_CODVESP", "DESCRIZIONE", "LINEA"}) {
            const QString t = figlio(adozione, c);
            if (!t.isEmpty()) {
                colonne << QLatin1String(c);
                valori << t;
            }
        }
        // A price element that is absent or empty is omitted; decimale refuses a price that is not
        // a finite number.
        for (const char *c : {"PREZZO", "PREZZO_ACQ"}) {
            const TXMLNode *prezzo = adozione.FindChild(QLatin1String(c));
            if (prezzo && !prezzo->Text.isEmpty()) {
                colonne << QLatin1String(c);
                valori << decimale(*prezzo);
            }
        }
        bound::exec(db,
                    QStringLiteral("INSERT INTO TB_ARTICOLO (%1) VALUES (%2)")
                        .arg(colonne.join(QStringLiteral(", ")),
                             QStringList(colonne.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    valori);
        // Counts only titles inserted here, for the caller's report.
        ++creati;
    }
    const int a = intero(adozione, "A");
    const int b = intero(adozione, "B");
    // The class's list was cleared before the elements are read, so this only catches a title
    // reached twice within the same file; the first occurrence keeps its A, B and note.
    if (bound::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = ? AND CLASSE = ?"),
                      {libro, classe})
            .toInt() > 0)
        return libro;
    // The note is cut to 20 characters, and an empty note is stored as null.
    const QString nota = figlio(adozione, "NOTA").left(20);
    INSERISCI_CON_NUOVO_CODICE(QStringLiteral("SCUO_LISTALIBRI"), [&](int codice) {
        bound::exec(
            db,
            QStringLiteral(
                "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, ?, ?)"),
            {codice, classe, libro, a, b,
             nota.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(nota)});
    });
    return libro;
}

} // namespace

QString NOME_FILE_CLASSE_XML(const QString &cartella, int anno, int classe)
{
    // An empty folder means the home directory; any other name is resolved through
    // CARTELLA_CONFIGURATA.
    const QString dir = cartella.isEmpty() ? QDir::homePath() : CARTELLA_CONFIGURATA(cartella);
    // Year 5 and class 12 give 00050012.XML; rightJustified pads but never truncates, so longer
    // numbers appear whole.
    return QDir(dir).filePath(QString::number(anno).rightJustified(4, QLatin1Char('0')) +
                              QString::number(classe).rightJustified(4, QLatin1Char('0')) +
                              QStringLiteral(".XML"));
}

QString ESPORTA_CLASSE_XML(db::Database &db, int classe, const QString &cartella, int anno)
{
    bound::Rows c(
        db,
        QStringLiteral("SELECT SCUO_CLASSE.SCUOLA, SCUO_CLASSE.AGG_DATA, SCUO_SPECIALIZZA.SPECIALIZZA, "
                       "SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, SCUO_CLASSE.NCAR, SCUO_CLASSE.NUM_ALUNNI "
                       "FROM SCUO_CLASSE LEFT JOIN SCUO_SPECIALIZZA ON SCUO_SPECIALIZZA.CODICE = "
                       "SCUO_CLASSE.MATERIA WHERE SCUO_CLASSE.CODICE = ?"),
        {classe});
    // For an unknown class code, nothing is created and an empty name is returned.
    if (!c.next())
        return QString();
    bound::Rows s(
        db,
        QStringLiteral("SELECT COD_MINISTERIALE, COD_RIF_ISTITUTO, TIPO, NOMINATIVO, INDIRIZZO, COMUNE, "
                       "PROVINCIA, N_CIV, CAP, TEL, FAX FROM SCUO_SCUOLA WHERE CODICE = ?"),
        {c.value(0)});
    // A class whose school row is missing still exports, with every SCUOLA element empty.
    const bool scuolaTrovata = s.next();
    bound::Rows l(
        db,
        QStringLiteral("SELECT TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.L_ISBN, TB_ARTICOLO.L_CODVESP, "
                       "TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.LINEA, "
                       "TB_MARCA.DESCRIZIONE, TB_MARCA.RIF_VESPRA, TB_CATEGORIA.DESCRIZIONE, "
                       "TB_SUBCATEG.DESCRSUBCAT, TB_SUBCATEG.RIF_VESPRA, TB_ARTICOLO.PREZZO, "
                       "TB_ARTICOLO.PREZZO_ACQ, SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.B, SCUO_LISTALIBRI.NOTA "
                       "FROM (((SCUO_LISTALIBRI INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                       "SCUO_LISTALIBRI.LIBRO) LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
                       "LEFT JOIN TB_CATEGORIA ON TB_CATEGORIA.CODICE = TB_ARTICOLO.CATEGORIA) "
                       "LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA "
                       "WHERE SCUO_LISTALIBRI.CLASSE = ? ORDER BY SCUO_LISTALIBRI.CODICE"),
        {classe});

    const QString nome = NOME_FILE_CLASSE_XML(cartella, anno, classe);
    // The school's and the class's data: with the folder's file mode before any is written.
    files::NewFile file(nome);
    if (!file.open())
        throw XMLError(QStringLiteral("Impossibile creare il file %1 : %2").arg(nome, file.reason()));
    TXMLStreamWriter w(file.device(), true, false);
    w.Reset();
    w.WriteProlog();
    w.WriteTag(QStringLiteral("S_CLASSE"), TXMLWriter::TagStart);
    w.WriteTag(QStringLiteral("SCUOLA"), TXMLWriter::TagStart);
    const char *colonneScuola[] = {"COD_MINISTERIALE",
                                   "COD_RIF_ISTITUTO",
                                   "TIPO",
                                   "NOMINATIVO",
                                   "INDIRIZZO",
                                   "COMUNE",
                                   "PROVINCIA",
                                   "N_CIV",
                                   "CAP",
                                   "TEL",
                                   "FAX"};
    for (int i = 0; i < 11; ++i)
        w.WriteElement(QLatin1String(colonneScuola[i]), scuolaTrovata ? testo(s.value(i)) : QString());
    w.WriteTag(QStringLiteral("SCUOLA"), TXMLWriter::TagEnd);
    w.WriteTag(QStringLiteral("CLASSE"), TXMLWriter::TagStart);
    // Only the date part is written, as day/month/year; a null date gives an empty element.
    w.WriteElement(QStringLiteral("AGG_DATA"),
                   c.isNull(1) ? QString()
                               : c.value(1).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    w.WriteElement(QStringLiteral("MATERIA"), testo(c.value(2)));
    w.WriteIntegerElement(QStringLiteral("CLASSE"), c.integer(3));
    w.WriteElement(QStringLiteral("SEZIONE"), testo(c.value(4)));
    w.WriteElement(QStringLiteral("NCAR"), testo(c.value(5)));
    w.WriteIntegerElement(QStringLiteral("NUM_ALUNNI"), c.integer(6));
    w.WriteTag(QStringLiteral("CLASSE"), TXMLWriter::TagEnd);
    w.WriteTag(QStringLiteral("SCUO_LISTALIBRI"), TXMLWriter::TagStart);
    const char *colonneTitolo[] = {
        "CODBAR_UNITARIO", "L_ISBN",           "L_CODVESP", "COD_INTERNO", "DESCRIZIONE",       "LINEA",
        "MARCA",           "MARCA_RIF_VESPRA", "CATEGORIA", "MATERIA",     "MATERIA_RIF_VESPRA"};
    while (l.next()) {
        w.WriteTag(QStringLiteral("ADOZIONE"), TXMLWriter::TagStart);
        // The first eleven query columns map in order to these names; MARCA, CATEGORIA and MATERIA
        // carry descriptions, not codes, which is how the import matches them.
        for (int i = 0; i < 11; ++i)
            w.WriteElement(QLatin1String(colonneTitolo[i]), testo(l.value(i)));
        w.WriteElement(QStringLiteral("PREZZO"), prezzo(l.value(11)));
        w.WriteElement(QStringLiteral("PREZZO_ACQ"), prezzo(l.value(12)));
        w.WriteIntegerElement(QStringLiteral("A"), l.integer(13));
        w.WriteIntegerElement(QStringLiteral("B"), l.integer(14));
        const QString nota = l.text(15);
        // Only a note of exactly twenty spaces is left out.
        if (nota != kNotaVuota)
            w.WriteElement(QStringLiteral("NOTA"), nota);
        w.WriteTag(QStringLiteral("ADOZIONE"), TXMLWriter::TagEnd);
    }
    w.WriteTag(QStringLiteral("SCUO_LISTALIBRI"), TXMLWriter::TagEnd);
    w.WriteTag(QStringLiteral("S_CLASSE"), TXMLWriter::TagEnd);
    w.Flush();
    // A failed commit throws, just like a failed open.
    if (!file.commit())
        throw XMLError(QStringLiteral("Impossibile scrivere il file %1 : %2").arg(nome, file.reason()));
    return nome;
}

ESITO_IMPORTA_XML IMPORTA_CLASSE_XML_FILE(db::Database &db, const QString &file)
{
    ESITO_IMPORTA_XML esito;
    QElapsedTimer tempo;
    tempo.start();
    QByteArray dati;
    QString motivo;
    // readFile gets the 10 MB cap, and the size is checked again afterwards; either failure
    // returns a reason before the database is touched.
    if (!files::readFile(file, MAX_BYTE_XML, dati, &motivo)) {
        esito.messaggio = QStringLiteral("Impossibile leggere il file %1 : %2").arg(file, motivo);
        return esito;
    }
    if (dati.size() > MAX_BYTE_XML) {
        esito.messaggio = QStringLiteral("Il file %1 supera i 10 MB: importazione rifiutata.").arg(file);
        return esito;
    }
    std::unique_ptr<TXMLNode> documento;
    try {
        // The bytes are brought to code page 1252 before parsing; a parse error becomes the
        // message.
        TXMLStringReader lettore(testoDelFile(std::move(dati)));
        documento = lettore.ReadDocument();
    } catch (const XMLError &e) {
        esito.messaggio = e.message();
        return esito;
    }
    // The time covers only reading and parsing, measured before any database work.
    esito.msLettura = double(tempo.nsecsElapsed()) / 1e6;

    const TXMLNode *radice = documento->FindChild(QStringLiteral("S_CLASSE"));
    const TXMLNode *scuola = radice ? radice->FindChild(QStringLiteral("SCUOLA")) : nullptr;
    const QString ministeriale = scuola ? figlio(*scuola, "COD_MINISTERIALE") : QString();
    // A file with no root, no SCUOLA or an empty ministry code ends here with importata false and
    // an empty message.
    if (ministeriale.isEmpty())
        return esito;
    try {
        // Everything up to commit is one transaction, so an exception before it leaves nothing
        // written.
        db::Transaction tr(db);
        esito.scuola = importaScuola(db, *scuola, ministeriale);
        const TXMLNode *classe = radice->FindChild(QStringLiteral("CLASSE"));
        if (!classe)
            radice->Refuse(QStringLiteral("manca l'elemento \"CLASSE\""));
        esito.classe = importaClasse(db, *classe, esito.scuola);
        // The class's whole list is replaced: the old rows are removed before the file's rows are
        // added.
        bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = ?"), {esito.classe});
        if (const TXMLNode *lista = radice->FindChild(QStringLiteral("SCUO_LISTALIBRI")))
            for (int i = 0, n = 0; i < lista->GetChildCount(); ++i) {
                const TXMLNode *adozione = lista->GetChild(i);
                if (adozione->Kind != TXMLNode::KindElement)
                    continue;
                ++n;
                try {
                    importaAdozione(db, *adozione, esito.classe, esito.titoliCreati);
                } catch (const XMLError &e) {
                    throw XMLError(QStringLiteral("Adozione %1 (%2) : %3")
                                       .arg(n)
                                       .arg(figlio(*adozione, "CODBAR_UNITARIO"), e.message()));
                }
            }
        tr.commit();
    } catch (const XMLError &e) {
        // The result is reset so that no school or class code from a refused file is reported.
        esito = ESITO_IMPORTA_XML();
        esito.messaggio = e.message();
        return esito;
    } catch (const db::DbError &e) {
        // A value that does not fit its column: the file is refused, nothing stored.
        if (!e.isInvalidValue())
            throw;
        esito = ESITO_IMPORTA_XML();
        esito.messaggio = e.message();
        return esito;
    }
    esito.importata = true;
    // The source file is removed only after a successful commit.
    QFile::remove(file);
    return esito;
}

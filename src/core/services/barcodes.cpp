/*
 * Builds and checks EAN-13 and ISBN codes, gives articles internal barcodes and writes article
 * labels. A label goes from STAMPA_ETICHETTA_ARTICOLO, which reads the article joined to its
 * lookup tables into a DatiEtichetta, through COMPONI_ETICHETTA, which turns it into six text
 * lines, to an UscitaEtichette opened beforehand by APRI_FILE_ETICHETTE or
 * APRI_STAMPANTE_ETICHETTE. The caller writes any number of labels on one output and then calls
 * Chiudi; the file output keeps its lines until that call commits them. ASSEGNA_CODBAR_MANCANTI
 * and GENERA_EAN_MARCA write their results back to the article and brand tables.
 */
#include "core/services/barcodes.h"
#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/data/archive.h"

#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace
{

// The installation variants of the barcodes, one row each.
enum class VarianteCodiciABarre {
    SenzaCifraControllo, // codes without a check digit
};

// A function-local static, built on the first call, so the table exists whenever
// GENERA_CODBAR_INTERNO first asks whether a variant is active.
const installazione::Varianti<VarianteCodiciABarre> &variantiCodiciABarre()
{
    static const installazione::Varianti<VarianteCodiciABarre> tabella{
        {VarianteCodiciABarre::SenzaCifraControllo, {1015}},
    };
    return tabella;
}

} // namespace

namespace
{

// The installation whose internal barcodes have no check digit.

bool isAsciiDigit(QChar c)
{
    // Only ASCII digits count: the check-digit sum subtracts '0' from the character code, which
    // gives a wrong value for digits of other scripts that QChar::isDigit would accept.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// False when the code is shorter than quanti; characters after the first quanti are not looked at.
bool primiCaratteriCifre(const QString &codice, int quanti)
{
    if (codice.size() < quanti)
        return false;
    for (int i = 0; i < quanti; ++i)
        if (!isAsciiDigit(codice.at(i)))
            return false;
    return true;
}

} // namespace

int CALCOLA_CIFRA_CONTROLLO_EAN(const QString &codice)
{
    // This guard means the subtraction below only ever sees '0' to '9'; a thirteenth character, if
    // present, may be anything.
    if (!primiCaratteriCifre(codice, 12))
        throw std::invalid_argument(
            QStringLiteral("'%1' non è un codice EAN valido").arg(codice).toStdString());
    int totale = 0;
    // Example: for 978030640615 the odd indices hold 7,0,0,4,6,5 (22, times 3 is 66) and the even
    // ones 9,8,3,6,0,1 (27), so the total is 93.
    for (int i = 0; i < 12; ++i) {
        const int cifra = codice.at(i).unicode() - '0';
        totale += (i % 2 == 1) ? 3 * cifra : cifra; // positions 2, 4, ... 12 weigh 3
    }
    // With total 93 the remainder is 3 and the check digit 10 - 3 = 7; a remainder of 0 gives 0,
    // not 10.
    return totale % 10 == 0 ? 0 : 10 - totale % 10;
}

bool VERIFICA_ISBN(const QString &codice, QString &messaggio)
{
    // The success message is set first, so every return that does not overwrite it reports a
    // correct code, including the empty one.
    messaggio = QStringLiteral("ISBN Corretto !");
    if (codice.isEmpty())
        return true;
    if (codice.size() != 13) {
        messaggio = QStringLiteral("Lunghezza ISBN ERRATA !");
        return false;
    }
    // Length, then prefix, then digits and check digit: the first failing test decides the
    // message, so a 979 code is refused as not a book whatever its digits.
    if (!codice.startsWith(QLatin1String("978"))) {
        messaggio = QStringLiteral("ISBN non identifica un libro !");
        return false;
    }
    // A typed letter is a wrong ISBN, not a conversion error.
    if (!primiCaratteriCifre(codice, 12) ||
        codice.at(12) != QLatin1Char(char('0' + CALCOLA_CIFRA_CONTROLLO_EAN(codice)))) {
        messaggio = QStringLiteral("ISBN errato !");
        return false;
    }
    return true;
}

QString CONVERTI_ISBN13_IN_ISBN10(const QString &codice)
{
    // Example: 9780306406157 becomes 0306406157, the last character being the EAN check digit
    // carried over.
    if (codice.size() != 13 || !primiCaratteriCifre(codice, 13) || !codice.startsWith(QLatin1String("978")))
        return QString();
    return codice.mid(3);
}

QString CONVERTI_ISBN10_IN_EAN13(const QString &codice)
{
    // The tenth character, the ISBN-10's own check, is dropped and recomputed as an EAN digit:
    // 0306406152 and 030640615 both give 9780306406157.
    if ((codice.size() != 9 && codice.size() != 10) || !primiCaratteriCifre(codice, 9))
        return codice;
    QString ean = QStringLiteral("978") + (codice.size() == 10 ? codice.left(9) : codice);
    return ean + QString::number(CALCOLA_CIFRA_CONTROLLO_EAN(ean));
}

QString GENERA_CODBAR_INTERNO(int marca, int articolo)
{
    // Seven plus five zero-filled digits make the twelve the check digit needs; numbers wider than
    // their field are not cut, and only the first twelve characters enter the check digit.
    const QString codice = RIEMPI_NUMERO_A_SINISTRA(marca, 7, QStringLiteral("0")) +
                           RIEMPI_NUMERO_A_SINISTRA(articolo, 5, QStringLiteral("0"));
    if (variantiCodiciABarre().attiva(VarianteCodiciABarre::SenzaCifraControllo))
        return codice;
    // Example: brand 12 and article 345 give 000001200345, whose weighted total is 33, so the code
    // is 0000012003457.
    return codice + QString::number(CALCOLA_CIFRA_CONTROLLO_EAN(codice));
}

QString PREFISSO_EAN_MARCA(const QString &codice, const QString &tipoCodice)
{
    // Characters four to eight: for 9780306406157 the prefix is 03064.
    if (tipoCodice == QLatin1String("ISBN") || tipoCodice == QLatin1String("ISSN"))
        return codice.mid(3, 5);
    return codice;
}

QString RIEMPI_STRINGA_A_SINISTRA(const QString &testo, int larghezza, const QString &riempimento)
{
    // Text already as wide or wider is returned uncut; the filler is repeated whole, so a
    // two-character filler can overshoot the width and an empty one adds nothing.
    if (testo.size() >= larghezza)
        return testo;
    return riempimento.repeated(larghezza - testo.size()) + testo;
}

QString RIEMPI_NUMERO_A_SINISTRA(qint64 valore, int larghezza, const QString &riempimento)
{
    return RIEMPI_STRINGA_A_SINISTRA(QString::number(valore), larghezza, riempimento);
}

QString ESTRAI_TESTO_DOPO_PUNTO(const QString &testo)
{
    const qsizetype punto = testo.indexOf(QLatin1Char('.'));
    // Example: "12. Rossi " gives "Rossi"; only the first dot splits, so later dots stay in the
    // result.
    return (punto < 0 ? testo : testo.mid(punto + 1)).trimmed();
}

Etichetta COMPONI_ETICHETTA(const DatiEtichetta &dati)
{
    // The Italian locale groups thousands with "." and uses "," for decimals, so 1234.5 is printed
    // as "1.234,50".
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    Etichetta e;
    e.Ditta = dati.RagSoc;
    // The blank is added even when the brand is empty, which leaves the description starting with
    // a blank.
    e.Descrizione = dati.DESCR_MARCA + QLatin1Char(' ') + dati.DESRC_ARTICOLO;
    e.Dettagli =
        dati.DESCR_SCATEG + QStringLiteral(", ") + dati.DESCR_COLORE + QStringLiteral(", ") + dati.DSESSO;
    // Without a size the Taglia line stays empty but is still written, so every label keeps six
    // lines.
    if (!dati.TAGLIA.isEmpty())
        e.Taglia = QStringLiteral("  Taglia ") + dati.TAGLIA;
    e.Prezzo = QStringLiteral("  EUR ") + italiano.toString(dati.PREZZO, 'f', 2); // "#,##0.00"
    e.CodiceBarre = dati.CODBAR_UNITARIO;
    return e;
}

namespace
{

// The labels file read by the label program: code page 1252, CRLF.
class FileEtichette : public UscitaEtichette
{
  public:
    explicit FileEtichette(const QString &nome) : m_file(nome) {}

    bool apri()
    {
        // On failure the message carries the file layer's reason; APRI_FILE_ETICHETTE shows it
        // through Errore.
        if (m_file.open())
            return true;
        m_errore = QStringLiteral("Impossibile creare il file delle etichette %1: %2")
                       .arg(m_file.fileName(), m_file.reason());
        return false;
    }

    bool Scrivi(const Etichetta &etichetta) override
    {
        // Each field stays on its own line, so every label keeps its six lines.
        static const QRegularExpression aCapo(QStringLiteral("\r\n|[\r\n]"));
        QByteArray dati;
        // The line is taken by value so replace can change the copy without touching the label.
        for (QString riga : etichetta.righe())
            dati += codepage::toWindows1252(riga.replace(aCapo, QStringLiteral(" "))) + "\r\n";
        // A failed write leaves the message for Errore; the caller decides whether to go on or
        // stop.
        if (m_file.write(dati))
            return true;
        m_errore = QStringLiteral("Errore di scrittura nel file delle etichette ") + m_file.fileName();
        return false;
    }

    bool Chiudi() override { return m_file.commit(); }

  private:
    // Written whole at the close, never through a link at its name.
    files::NewFile m_file;
};

// The folder of a stored path, with either separator; empty when it has none. A Linux folder that
// exists as written is used as written (a "\" is then a character of its name).
QString cartellaDi(const QString &percorso)
{
    // Example: "/data/db/x.fdb" gives "/data/db/" when that folder exists; "C:\dati\x.fdb" has no
    // "/" and falls through to give "C:/dati/".
    const QString scritta = percorso.left(percorso.lastIndexOf(QLatin1Char('/')) + 1);
    if (scritta.startsWith(QLatin1Char('/')) && QFileInfo(scritta).isDir())
        return scritta;
    // The later of the two separators ends the folder; with neither, fine is -1 and the result is
    // empty.
    const qsizetype fine =
        std::max(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    QString cartella = percorso.left(fine + 1);
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return cartella;
}

} // namespace

std::unique_ptr<UscitaEtichette> APRI_FILE_ETICHETTE()
{
    // With an empty folder the path is the bare file name, which Qt resolves against the current
    // working directory.
    auto file = std::make_unique<FileEtichette>(cartellaDi(IMPOSTAZIONI.DB_Principale) + NOME_FILE_ETICHETTE);
    if (!file->apri()) {
        NOTIFICA().error(file->Errore());
        return nullptr;
    }
    return file;
}

std::unique_ptr<UscitaEtichette> APRI_STAMPANTE_ETICHETTE()
{
    // The factory is copied and checked for emptiness before the call, since an empty
    // std::function would throw when called.
    const auto apri = SERVIZI().stampanteEtichette;
    if (!apri) {
        NOTIFICA().error(QStringLiteral("Nessuna stampante disponibile per le etichette"));
        return nullptr;
    }
    return apri();
}

// --- Routines on the database -----------------------------------------------------------------

namespace
{

// The first column of a one-line look-up by code; empty when there is no row.
QString leggiTesto(const QString &select, const QString &where, const QVariant &codice)
{
    QueryTempo q;
    q->SQL << select << where;
    q->SetParam(QStringLiteral("CODICE"), codice);
    OPEN_SQL(*q);
    // Only the first row is read, so a code matching several rows yields the first one the
    // database returns.
    return q->IsEmpty() ? QString() : q->Fields(0).AsString();
}

} // namespace

void ASSEGNA_CODBAR_MANCANTI()
{
    CursoreAttesa clessidra;
    QueryTempo q(ARCHIVIO_DATI, true);
    q->SQL << QStringLiteral(
        "SELECT CODICE, MARCA, CODBAR_UNITARIO FROM TB_ARTICOLO WHERE CODBAR_UNITARIO='' OR "
        "CODBAR_UNITARIO IS NULL");
    OPEN_SQL(*q);
    // Each row is edited and posted in turn, its code built from the MARCA and CODICE of that same
    // row.
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(QStringLiteral("CODBAR_UNITARIO"))
            .SetAsString(GENERA_CODBAR_INTERNO(q->FieldByName(QStringLiteral("MARCA")).AsInteger(),
                                               q->FieldByName(QStringLiteral("CODICE")).AsInteger()));
        q->Post();
    }
}

QString GENERA_EAN_MARCA(int modo, int marca, const QString &codice, const QString &tipoCodice)
{
    // The prefix is computed before the mode is looked at, so every mode returns it, whether or
    // not it was stored.
    const QString prefisso = PREFISSO_EAN_MARCA(codice, tipoCodice);
    if (modo == 0)
        return prefisso;
    bool salvato = false;
    if (modo == 1) { // any other mode has no statement to run, which fails
        QueryTempo q;
        q->SQL << QStringLiteral("UPDATE TB_MARCA SET CODICE_EAN=:PREFISSO ")
               << QStringLiteral("WHERE CODICE = :MARCA");
        q->SetParam(QStringLiteral("PREFISSO"), prefisso);
        q->SetParam(QStringLiteral("MARCA"), marca);
        R_ERRORE errore;
        EXEC_SQL_CON_ERRORE(*q, false, errore);
        // ESEGUITO false, or a mode other than 1 leaving salvato false, shows the error below.
        salvato = errore.ESEGUITO;
    }
    if (!salvato)
        NOTIFICA().error(QStringLiteral("ERRORE GENERAZIONE EAN Casa Editrice/Marca"));
    return prefisso;
}

bool STAMPA_ETICHETTA_ARTICOLO(db::Query &query, UscitaEtichette &uscita, int codiceArticolo)
{
    // Plain columns: the texts are composed here, the same on every backend.
    if (query.Active())
        query.Close();
    // The query may come back with an earlier article's parameters, so they are cleared before the
    // new statement is set.
    query.ClearParams();
    // The lookup tables are joined in WHERE, so an article whose size, subcategory, brand or
    // colour code has no row in its table returns no row, even for code 0.
    query.SQL = QStringList{
        QStringLiteral("SELECT TB_ARTICOLO.PREZZO, TB_ARTICOLO.COD_SESSO, TB_ARTICOLO.CODBAR_UNITARIO, "
                       "TB_ARTICOLO.DESCRIZIONE AS DESRC_ARTICOLO, "),
        QStringLiteral(
            "TB_ARTICOLO.COD_TAGLIA, TB_TAGLIE.VAL_01, TB_ARTICOLO.COD_COLORE, TB_COLORE.COLORE, "),
        QStringLiteral("TB_ARTICOLO.MARCA, TB_MARCA.DESCRIZIONE AS DESCR_MARCA, "
                       "TB_ARTICOLO.SUBCATEGORIA, TB_SUBCATEG.DESCRSUBCAT "),
        QStringLiteral("FROM TB_TAGLIE, TB_SUBCATEG, TB_MARCA, TB_COLORE, TB_ARTICOLO "),
        QStringLiteral("WHERE TB_ARTICOLO.CODICE = :PCODICE AND TB_TAGLIE.CODICE = TB_ARTICOLO.COD_TAGLIA "),
        QStringLiteral(
            "AND TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA AND TB_MARCA.CODICE = TB_ARTICOLO.MARCA "),
        QStringLiteral("AND TB_COLORE.CODICE = TB_ARTICOLO.COD_COLORE"),
    };
    query.SetParam(QStringLiteral("PCODICE"), codiceArticolo);
    OPEN_SQL(query);
    // Returning here means nothing was written to the output for this article.
    if (query.IsEmpty())
        return false;

    const auto testo = [&query](const char *campo) {
        return query.FieldByName(QLatin1String(campo)).AsString();
    };
    // A blank and the lookup text, or nothing when the article's code for it is 0.
    const auto attributo = [&query, &testo](const char *codice, const char *campo) {
        // Example: colour code 3 with COLORE "ROSSO" gives " ROSSO"; code 0 gives an empty text.
        return query.FieldByName(QLatin1String(codice)).AsInteger() == 0 ? QString()
                                                                         : QLatin1Char(' ') + testo(campo);
    };
    DatiEtichetta dati;
    // The current company's name, as the letterhead query holds it.
    dati.RagSoc = leggiTesto(QStringLiteral("SELECT RAGSOC FROM TB_DITTA"),
                             QStringLiteral("WHERE CODICE = :CODICE"), IMPOSTAZIONI.CODICEDITTA);
    // No leading blank here, unlike the attributes: COMPONI_ETICHETTA inserts the blank between
    // brand and article.
    dati.DESCR_MARCA =
        query.FieldByName(QStringLiteral("MARCA")).AsInteger() == 0 ? QString() : testo("DESCR_MARCA");
    dati.DESRC_ARTICOLO = testo("DESRC_ARTICOLO");
    dati.DESCR_SCATEG = attributo("SUBCATEGORIA", "DESCRSUBCAT");
    dati.DESCR_COLORE = attributo("COD_COLORE", "COLORE");
    // The sex is read by its own query rather than joined, so a missing sex row gives an empty
    // text instead of dropping the article.
    dati.DSESSO =
        leggiTesto(QStringLiteral("SELECT DSESSO FROM TB_SESSO"), QStringLiteral("WHERE CODICE = :CODICE"),
                   query.FieldByName(QStringLiteral("COD_SESSO")).Value());
    dati.TAGLIA = attributo("COD_TAGLIA", "VAL_01");
    dati.PREZZO = query.FieldByName(QStringLiteral("PREZZO")).AsFloat();
    dati.CODBAR_UNITARIO = testo("CODBAR_UNITARIO");
    // The result is the output's own: false when it could not write the label.
    return uscita.Scrivi(COMPONI_ETICHETTA(dati));
}

/*
 * Keeps the files linked to a record (TB_DOCUMENTI_COLLEGATI) in a live query filtered by one key
 * code, checks values against the column sizes, and opens a linked file with a viewer chosen from
 * its extension. The caller sets the COD_ fields of ElencoDocumentiEsterni, then calls APRI.
 * NUOVA, ALLEGA, SALVA, ELIMINA and ANNULLA then work on the current row, while calcola fills the
 * shown texts of each row from document titles cached until the next APRI. The viewer is started
 * by a hook set with IMPOSTA_AVVIO_VISUALIZZATORE, or else by a PATH search.
 */
#include "output/attachments.h"

#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/schema/column_sizes.h"
#include "documents/document_store.h"
#include "output/sdi_receipts.h"
#include "platform/process/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace
{

const QString kTabella = QStringLiteral("TB_DOCUMENTI_COLLEGATI");

// There is one hook for the whole process; while it is empty, APRI_FILE_COLLEGATO uses
// avvioPredefinito.
AvvioVisualizzatore &avvioImpostato()
{
    static AvvioVisualizzatore avvio;
    return avvio;
}

// A program on the PATH, looked up as named, without ".exe", then ignoring case.
QString programmaNelPercorso(const QString &nome)
{
    // PATH is split on ':' with empty entries skipped; the first folder where findProgram finds
    // the name wins.
    for (const QString &cartella : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString trovato = process::findProgram(cartella, nome);
        if (!trovato.isEmpty())
            return trovato;
    }
    return QString();
}

bool avvioPredefinito(const QString &programma, const QStringList &argomenti)
{
    QString eseguibile = programmaNelPercorso(programma);
    if (eseguibile.isEmpty())
        eseguibile = programmaNelPercorso(QStringLiteral("xdg-open")); // the desktop's program for the file
    return !eseguibile.isEmpty() && QProcess::startDetached(eseguibile, argomenti);
}

// These are the labels named in the length message of CONTROLLA_VALORE_ALLEGATO; any other column
// is shown by its own name.
QString etichettaColonna(const QString &colonna)
{
    if (colonna == QLatin1String("DESCRIZIONE"))
        return ETICHETTA_DESCRIZIONE_ALLEGATO;
    if (colonna == QLatin1String("LINK_DOCUMENTO"))
        return ETICHETTA_LINK_ALLEGATO;
    if (colonna == QLatin1String("IDENTIFICATIVOSDI"))
        return ETICHETTA_IDENTIFICATIVO_SDI;
    return colonna;
}

} // namespace

ElencoDocumentiEsterni::ElencoDocumentiEsterni(QObject *parent) : QObject(parent)
{
    Q_ELENCO_DOCUMENTI.SetName(QStringLiteral("Q_ELENCO_DOCUMENTI"));
    Q_ELENCO_DOCUMENTI.RequestLive = true;
    Q_ELENCO_DOCUMENTI.AddCalcField(QStringLiteral("ST_DESCRIZIONE"));
    Q_ELENCO_DOCUMENTI.AddCalcField(QStringLiteral("ST_DATI_DOCUMENTO"));
    Q_ELENCO_DOCUMENTI.OnCalcFields = [this](db::DataSet &ds) { calcola(ds); };
    // A new row takes all five keys as the fields hold them at insert time, so they must be set
    // before NUOVA or ALLEGA.
    Q_ELENCO_DOCUMENTI.AfterInsert = [this](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("COD_DOCUMENTO")).SetAsInteger(COD_DOCUMENTO);
        ds.FieldByName(QStringLiteral("COD_ANAGRAFICA")).SetAsInteger(COD_ANAGRAFICA);
        ds.FieldByName(QStringLiteral("COD_SCHEDARIO")).SetAsInteger(COD_SCHEDARIO);
        ds.FieldByName(QStringLiteral("COD_ARTICOLO")).SetAsInteger(COD_ARTICOLO);
        ds.FieldByName(QStringLiteral("COD_PRIMANOTA")).SetAsInteger(COD_PRIMANOTA);
    };
    // Every post rewrites COD_ANAGRAFICA, including the value APRI read from the first row under
    // an article key.
    Q_ELENCO_DOCUMENTI.BeforePost = [this](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("COD_ANAGRAFICA")).SetAsInteger(COD_ANAGRAFICA);
    };
}

void ElencoDocumentiEsterni::calcola(db::DataSet &ds)
{
    const int documento = ds.FieldByName(QStringLiteral("COD_DOCUMENTO")).AsInteger();
    QString titolo;
    // Titles are cached per document code and cleared by APRI. The shown description falls back
    // from the title to DESCRIZIONE to LINK_DOCUMENTO: a row with COD_DOCUMENTO 0 and an empty
    // DESCRIZIONE shows its link.
    if (documento > 0) {
        auto it = m_titoli.constFind(documento);
        if (it == m_titoli.constEnd()) {
            it = m_titoli.insert(documento, documenti::titoloDocumento(archivio(), documento));
        }
        titolo = *it;
    }
    ds.FieldByName(QStringLiteral("ST_DATI_DOCUMENTO")).SetValue(titolo);
    QString descrizione = titolo;
    if (descrizione.isEmpty())
        descrizione = ds.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
    if (descrizione.isEmpty())
        descrizione = ds.FieldByName(QStringLiteral("LINK_DOCUMENTO")).AsString();
    ds.FieldByName(QStringLiteral("ST_DESCRIZIONE")).SetValue(descrizione);
}

ElencoDocumentiEsterni::Chiave ElencoDocumentiEsterni::APRI()
{
    Chiave chiave = Chiave::Nessuna;
    QString colonna;
    int valore = 0;
    // The first key that is 1 or more wins, in this order. With COD_DOCUMENTO 5 and COD_ANAGRAFICA
    // 7, the list is filtered by COD_DOCUMENTO = 5.
    if (COD_PRIMANOTA >= 1) {
        chiave = Chiave::PrimaNota;
        colonna = QStringLiteral("COD_PRIMANOTA");
        valore = COD_PRIMANOTA;
    } else if (COD_SCHEDARIO >= 1) {
        chiave = Chiave::Schedario;
        colonna = QStringLiteral("COD_SCHEDARIO");
        valore = COD_SCHEDARIO;
    } else if (COD_DOCUMENTO >= 1) {
        chiave = Chiave::Documento;
        colonna = QStringLiteral("COD_DOCUMENTO");
        valore = COD_DOCUMENTO;
    } else if (COD_ANAGRAFICA >= 1) {
        chiave = Chiave::Anagrafica;
        colonna = QStringLiteral("COD_ANAGRAFICA");
        valore = COD_ANAGRAFICA;
    } else if (COD_ARTICOLO >= 1) {
        chiave = Chiave::Articolo;
        colonna = QStringLiteral("COD_ARTICOLO");
        valore = COD_ARTICOLO;
    }
    // The old parameters are cleared before the SQL is rebuilt, so no CHIAVE stays bound when
    // there is no key.
    m_titoli.clear();
    Q_ELENCO_DOCUMENTI.Close();
    Q_ELENCO_DOCUMENTI.ClearParams();
    Q_ELENCO_DOCUMENTI.SQL = QStringList{QStringLiteral("SELECT * FROM TB_DOCUMENTI_COLLEGATI")};
    // Without a key the list stays empty: a new row would belong to nothing.
    Q_ELENCO_DOCUMENTI.SQL << (colonna.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                                 : QStringLiteral("WHERE %1 = :CHIAVE").arg(colonna))
                           << QStringLiteral("ORDER BY LINK_DOCUMENTO");
    if (!colonna.isEmpty())
        Q_ELENCO_DOCUMENTI.SetParam(QStringLiteral("CHIAVE"), valore);
    Q_ELENCO_DOCUMENTI.Open();
    // Under an article key, COD_ANAGRAFICA becomes that of the first row by LINK_DOCUMENTO; an
    // empty list leaves it as set.
    if (chiave == Chiave::Articolo && !Q_ELENCO_DOCUMENTI.IsEmpty()) {
        Q_ELENCO_DOCUMENTI.First();
        COD_ANAGRAFICA = Q_ELENCO_DOCUMENTI.FieldByName(QStringLiteral("COD_ANAGRAFICA")).AsInteger();
    }
    return chiave;
}

bool ElencoDocumentiEsterni::IN_MODIFICA() const
{
    return Q_ELENCO_DOCUMENTI.State() == db::DataSetState::Edit ||
           Q_ELENCO_DOCUMENTI.State() == db::DataSetState::Insert;
}

bool ElencoDocumentiEsterni::HA_RIGA()
{
    // A pending insert counts as a row even when the query has no stored rows; a closed query
    // never has one.
    return Q_ELENCO_DOCUMENTI.Active() &&
           (Q_ELENCO_DOCUMENTI.State() == db::DataSetState::Insert || !Q_ELENCO_DOCUMENTI.IsEmpty());
}

void ElencoDocumentiEsterni::NUOVA()
{
    if (!Q_ELENCO_DOCUMENTI.Active())
        APRI();
    Q_ELENCO_DOCUMENTI.Append();
}

bool ElencoDocumentiEsterni::SALVA(const QVariantMap &valori)
{
    // With no row there is nothing to save, and that is reported as success.
    if (!HA_RIGA())
        return true;
    // All values are checked before any is written, so a refusal leaves the row and its edit state
    // untouched.
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it) {
        const QString rifiuto = CONTROLLA_VALORE_ALLEGATO(it.key(), it.value().toString());
        if (!rifiuto.isEmpty()) {
            NOTIFICA().warning(rifiuto);
            return false;
        }
    }
    // Edit is called only when no edit is under way, so a pending insert stays an insert.
    if (!IN_MODIFICA())
        Q_ELENCO_DOCUMENTI.Edit();
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        Q_ELENCO_DOCUMENTI.FieldByName(it.key()).SetValue(it.value());
    Q_ELENCO_DOCUMENTI.Post();
    return true;
}

void ElencoDocumentiEsterni::ELIMINA()
{
    // During an edit the delete is silently skipped.
    if (HA_RIGA() && !IN_MODIFICA())
        Q_ELENCO_DOCUMENTI.Delete();
}

void ElencoDocumentiEsterni::ANNULLA()
{
    if (IN_MODIFICA())
        Q_ELENCO_DOCUMENTI.Cancel();
}

bool ElencoDocumentiEsterni::ALLEGA(const QString &file)
{
    const QString rifiuto = CONTROLLA_VALORE_ALLEGATO(QStringLiteral("LINK_DOCUMENTO"), file);
    if (!rifiuto.isEmpty()) {
        NOTIFICA().warning(rifiuto);
        return false;
    }
    if (!Q_ELENCO_DOCUMENTI.Active())
        APRI();
    // On an empty list a row is inserted; otherwise the current row's link is overwritten. Nothing
    // is posted here; SALVA or ANNULLA ends the edit.
    if (!IN_MODIFICA()) {
        if (Q_ELENCO_DOCUMENTI.IsEmpty())
            Q_ELENCO_DOCUMENTI.Insert();
        else
            Q_ELENCO_DOCUMENTI.Edit();
    }
    Q_ELENCO_DOCUMENTI.FieldByName(QStringLiteral("LINK_DOCUMENTO")).SetAsString(file);
    return true;
}

QString CONTROLLA_VALORE_ALLEGATO(const QString &colonna, const QString &valore)
{
    const int massimo = schema::DIMENSIONE_COLONNA(kTabella, colonna);
    // A size of 0 or less means no known limit, so any value passes. With a limit of 100, a
    // 101-character value is refused.
    if (massimo <= 0 || valore.size() <= massimo)
        return QString();
    return QStringLiteral("Il valore del campo %1 non è valido: al massimo %2 caratteri.")
        .arg(etichettaColonna(colonna))
        .arg(massimo);
}

QString VISUALIZZATORE_FILE(const QString &link)
{
    // The extension is matched anywhere in the upper-cased path and in this order: ".docx" matches
    // ".DOC", and "a.pdf.xml" picks the PDF viewer.
    const QString percorso = link.toUpper();
    if (percorso.contains(QLatin1String(".PDF")))
        return QStringLiteral("AcroRd32.exe");
    if (percorso.contains(QLatin1String(".XLS")))
        return QStringLiteral("Excel.exe");
    if (percorso.contains(QLatin1String(".DOC")))
        return QStringLiteral("WinWord.exe");
    if (percorso.contains(QLatin1String(".XML")))
        return QStringLiteral("NotePad.exe");
    return QString();
}

int GLIFO_TIPO_FILE(const QString &link)
{
    const QString percorso = link.trimmed().toUpper();
    // Here XML is tested first, so "a.xml.p7m" takes the XML glyph; -1 means no glyph.
    if (percorso.contains(QLatin1String(".XML")))
        return 60;
    if (percorso.contains(QLatin1String(".PDF")))
        return 36;
    if (percorso.contains(QLatin1String(".XLS")))
        return 38;
    if (percorso.contains(QLatin1String(".DOC")))
        return 42;
    return -1;
}

void IMPOSTA_AVVIO_VISUALIZZATORE(AvvioVisualizzatore avvio)
{
    // Passing an empty hook brings back the PATH search.
    avvioImpostato() = std::move(avvio);
}

bool APRI_FILE_COLLEGATO(const QString &link)
{
    const QString programma = VISUALIZZATORE_FILE(link);
    // An unknown extension returns false with no message.
    if (programma.isEmpty())
        return false;
    QString errore;
    // A link that cannot be turned into a local path is reported with the error text
    // PERCORSO_LOCALE gives.
    const QString locale = PERCORSO_LOCALE(link.trimmed(), &errore);
    if (locale.isEmpty()) {
        NOTIFICA().error(errore);
        return false;
    }
    // An absolute path: a link starting with "-" never reaches the viewer as an option.
    const QString file = QFileInfo(locale).absoluteFilePath();
    const bool avviato =
        avvioImpostato() ? avvioImpostato()(programma, {file}) : avvioPredefinito(programma, {file});
    if (!avviato)
        NOTIFICA().error(QStringLiteral("Impossibile aprire il file %1 con %2").arg(locale, programma));
    return avviato;
}

PASSI_FATTURA_ELETTRONICA STATO_PASSI_FATTURA(const QString &link)
{
    PASSI_FATTURA_ELETTRONICA passi;
    // Only XML links are checked; any other link, or one without a local path, returns the steps
    // as constructed.
    if (!link.trimmed().toUpper().contains(QLatin1String(".XML")))
        return passi;
    const QString locale = PERCORSO_LOCALE(link.trimmed());
    if (locale.isEmpty())
        return passi;
    const QFileInfo file(locale);
    // The file counts as generated when it exists in its folder, ignoring case, and as signed when
    // the same name plus ".p7m" exists beside it.
    passi.generato = !TROVA_FILE_IGNORANDO_MAIUSCOLE(file.path(), file.fileName()).isEmpty();
    passi.firmato =
        !TROVA_FILE_IGNORANDO_MAIUSCOLE(file.path(), file.fileName() + QStringLiteral(".p7m")).isEmpty();
    return passi;
}

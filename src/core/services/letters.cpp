/*
 * Fills .docx templates from query rows. TROVA_SEGNAPOSTO finds the next "%%NAME%%" in the
 * document text, and valoreSegnaposto turns the current row's column into text.
 * STAMPA_LETTERA_WORD reopens the template for each row, replaces its placeholders one by one, and
 * saves each result under a fresh nomeLettera name in CARTELLA_LETTERE.
 */
#include "core/services/letters.h"
#include "core/base/busy_cursor.h"
#include "core/base/file_modes.h"

#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "platform/dates/dates.h"
#include "platform/letters/docx.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

namespace
{

const QString kMarcatore = QStringLiteral("%%");

// A date column as shown: the stored form "yyyymmdd" through DateAnsiToChar; a date-time
// column (or its ISO text) as day/month/year.
QString dataVisualizzata(const QVariant &valore)
{
    if (valore.typeId() == QMetaType::QDateTime || valore.typeId() == QMetaType::QDate)
        return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString testo = valore.toString();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    // Only the leading ten characters are parsed, so any time part after the date is dropped.
    if (iso.match(testo).hasMatch())
        return QDate::fromString(testo.left(10), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    QString risultato;
    DateAnsiToChar(risultato, testo, 0);
    return risultato;
}

// The value of the placeholder's column in the current row; false when there is no column.
bool valoreSegnaposto(db::DataSet &query, const QString &nome, const QString &campiData, QString &valore)
{
    if (nome.isEmpty())
        return false;
    const int indice = query.FieldIndex(nome);
    if (indice < 0)
        return false;
    const QVariant v = query.value(indice);
    // A null value gives empty text. The date test is a substring check on campiData, so a name
    // contained in a longer listed name also counts as a date column.
    valore = v.isNull() ? QString() : campiData.contains(nome) ? dataVisualizzata(v) : v.toString();
    if (valore.isEmpty())
        valore = QStringLiteral(" ");
    // Line breaks become LF: CR LF pairs first, then any lone CR.
    valore.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return true;
}

// Uses the template's base name, the current time to the millisecond and the row counter; the
// counter keeps apart two rows written within the same millisecond.
QString nomeLettera(const QString &modello, int riga)
{
    return QDir(CARTELLA_LETTERE())
        .filePath(QStringLiteral("%1_%2_%3.docx")
                      .arg(QFileInfo(modello).completeBaseName(),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz")))
                      .arg(riga));
}

} // namespace

TStringa TROVA_SEGNAPOSTO(const QString &testo, int da)
{
    TStringa s;
    // Example: in "Caro %%NOME%%," the markers sit at 5 and 11, giving NOME "NOME", INIZIO 5 and
    // LUNGHEZZA 11 + 2 - 5 = 8. An opening marker with no closing one returns LUNGHEZZA 0, which
    // ends the caller's loop.
    const qsizetype apre = testo.indexOf(kMarcatore, da);
    if (apre < 0)
        return s;
    const qsizetype chiude = testo.indexOf(kMarcatore, apre + 2);
    if (chiude < 0)
        return s;
    s.INIZIO = int(apre);
    s.NOME = testo.mid(apre + 2, chiude - apre - 2);
    s.LUNGHEZZA = int(chiude + 2 - apre);
    return s;
}

QString CARTELLA_LETTERE()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("zup_lettere"));
}

QStringList STAMPA_LETTERA_WORD(const QString &modello, db::DataSet &query, const QString &campiData)
{
    QStringList lettere;
    const QString file =
        QString(modello).replace(QLatin1Char('\\'), QLatin1Char('/')); // paths stored on Windows
    CursoreAttesa attesa;
    CREA_CARTELLA_PRIVATA(CARTELLA_LETTERE()); // letters hold pupils' data
    int riga = 0;
    // The template is opened anew for every row, so each letter starts from the unchanged
    // template. Any break below stops all later rows but still returns the letters already
    // written.
    for (query.First(); !query.Eof(); query.Next()) {
        letters::WordDocument documento;
        if (!documento.open(file)) {
            // Only Word's .docx package is read: a .doc, .odt or .rtf template says so.
            if (QFileInfo::exists(file) &&
                QFileInfo(file).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) != 0) {
                NOTIFICA().error(MESSAGGIO_MODELLO_NON_DOCX.arg(modello));
                break;
            }
            NOTIFICA().error(QStringLiteral("Impossibile aprire il file ") + modello + QStringLiteral(": ") +
                             documento.error());
            break;
        }
        QString testo = documento.text();
        for (TStringa s = TROVA_SEGNAPOSTO(testo, 0); s.LUNGHEZZA > 0;) {
            QString valore;
            int dopo = s.INIZIO + s.LUNGHEZZA; // a placeholder that cannot be filled stays
            if (valoreSegnaposto(query, s.NOME, campiData, valore) &&
                documento.replace(s.INIZIO, s.LUNGHEZZA, valore)) {
                // The text is read again after each replacement because the positions after it
                // have moved. Scanning resumes right after the inserted value, so a value holding
                // "%%" is never taken as a placeholder.
                testo = documento.text();
                dopo = s.INIZIO + int(valore.size());
            }
            s = TROVA_SEGNAPOSTO(testo, dopo);
        }
        const QString lettera = nomeLettera(modello, ++riga);
        if (!documento.saveAs(lettera)) {
            NOTIFICA().error(QStringLiteral("Impossibile scrivere il file ") + lettera);
            break;
        }
        lettere << lettera;
        // Opening is optional: when no apriLettera service is registered, the letter is only
        // written.
        if (const auto apri = SERVIZI().apriLettera)
            apri(lettera);
    }
    return lettere;
}

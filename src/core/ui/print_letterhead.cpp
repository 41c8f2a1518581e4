/*
 * Builds the letterhead from the current company's data columns. Each line is a caption plus a
 * value, and the line is printed only when the value is non-empty.
 */
#include "core/ui/print_letterhead.h"

#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"

report::Letterhead INTESTAZIONE_STAMPA(const char *nome, std::initializer_list<const char *> righe,
                                       bool conLogo)
{
    const QHash<QString, QString> dati = LEGGI_DATI_DITTA(IMPOSTAZIONI.CODICEDITTA);
    report::Letterhead intestazione;
    intestazione.Name = dati.value(QLatin1String(nome)).trimmed();
    for (const char *riga : righe) {
        const QString colonna = QString::fromUtf8(riga);
        // The column name follows the last space. For example, "Tel. : TEL" reads key "TEL" with
        // caption "Tel. : ". With no space, dopo is -1, so the whole text is the key and there is
        // no caption.
        const qsizetype dopo = colonna.lastIndexOf(QLatin1Char(' '));
        // "Didascalia : COLONNA": the caption only with a value.
        const QString valore = dati.value(colonna.mid(dopo + 1)).trimmed();
        if (!valore.isEmpty())
            intestazione.Lines << colonna.left(dopo + 1) + valore;
    }
    if (conLogo)
        intestazione.Logo = dati.value(QStringLiteral("LOGO")).trimmed();
    return intestazione;
}

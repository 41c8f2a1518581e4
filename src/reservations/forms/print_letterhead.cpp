/*
 * Reads the current company's letterhead and lays it out on a report band.
 * LEGGI_INTESTAZIONE_DITTA fills an INTESTAZIONE_DITTA from the company query.
 * STAMPA_INTESTAZIONE_DITTA prints that struct as a bold name, smaller text lines and an optional
 * logo, and returns the height used so the caller can place what follows below it.
 */
#include "reservations/forms/print_letterhead.h"

#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "platform/db/dataset.h"

#include <QFileInfo>

using report::mm;

INTESTAZIONE_DITTA LEGGI_INTESTAZIONE_DITTA()
{
    INTESTAZIONE_DITTA d;
    db::Query q;
    // A query that fails to open, throws or finds no company row all give the same empty
    // letterhead.
    try {
        if (!APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) || q.IsEmpty())
            return d;
    } catch (const std::exception &) {
        return d;
    }
    const auto campo = [&q](const char *nome) {
        return q.HasField(QLatin1String(nome)) ? q.FieldByName(QLatin1String(nome)).AsString().trimmed()
                                               : QString();
    };
    d.RAGSOC = campo("RAGSOC");
    d.RAGSOC2 = campo("RAGSOC2");
    d.FINDIRIZZO = campo("FINDIRIZZO");
    d.FISC_02 = campo("FISC_02");
    d.S_TFX = campo("S_TFX");
    d.CF = campo("CF");
    d.P_PIVA = campo("P_PIVA");
    d.EMAIL = campo("EMAIL");
    // Backslashes become slashes: C:\loghi\a.png becomes C:/loghi/a.png.
    d.LOGO = campo("LOGO").replace(QLatin1Char('\\'), QLatin1Char('/'));
    return d;
}

double STAMPA_INTESTAZIONE_DITTA(report::Band &band, const INTESTAZIONE_DITTA &ditta, double larghezza,
                                 bool conLogo)
{
    // The text takes the left 60% of the width and the logo 28% starting at 72%: a width of 180
    // gives 108 of text and a logo from 129.6 to 180.
    const double testo = larghezza * 0.6;
    report::Label &nome = band.AddLabel(0, 0, testo, mm(7), ditta.RAGSOC);
    nome.Font = report::defaultFont();
    nome.Font.setPointSizeF(13);
    nome.Font.setBold(true);
    double y = mm(7);
    QStringList righe;
    if (!ditta.RAGSOC2.isEmpty())
        righe << ditta.RAGSOC2;
    // Street, town and phone lines are added even when empty, so each still takes its line of
    // height.
    righe << ditta.FINDIRIZZO << ditta.FISC_02 << ditta.S_TFX;
    if (!ditta.CF.isEmpty())
        righe << QStringLiteral("Cod. Fisc. : ") + ditta.CF;
    for (const QString &r : {ditta.P_PIVA, ditta.EMAIL})
        if (!r.trimmed().isEmpty())
            righe << r.trimmed();
    for (const QString &r : std::as_const(righe)) {
        report::Label &l = band.AddLabel(0, y, testo, mm(4.5), r);
        l.Font = report::defaultFont();
        l.Font.setPointSizeF(9);
        y += mm(4.5);
    }
    // A logo that does not load prints nothing.
    if (conLogo && !ditta.LOGO.isEmpty() && QFileInfo::exists(ditta.LOGO)) {
        report::Picture &logo = band.AddPicture(larghezza * 0.72, 0, larghezza * 0.28, mm(22));
        logo.Stretch = true;
        logo.LoadFromFile(ditta.LOGO);
        // The height is mm(7) plus mm(4.5) per line, and at least mm(22) when a logo is printed.
        y = std::max(y, mm(22));
    }
    return y;
}

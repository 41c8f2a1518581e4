// The note window of the document editor on a formatted note of a line.

#include "screenshots.h"

#include "core/base/settings.h"
#include "documents/editor/line_notes.h"
#include "documents/forms/note_window.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace screenshots
{

namespace
{

// Builds one formatted note, stores it for row 3 and grabs the note window opened on that row. A
// copy of the global settings is taken first and put back at the end, so later shots see the
// settings they had before.
QImage nota()
{
    namespace R = rtf;
    QTemporaryDir cartella;
    const ZUP_Setting salvate = IMPOSTAZIONI;
    // The log path points into a temporary folder that is removed when the function returns.
    IMPOSTAZIONI.SENTIERO_LOG = cartella.path() + QLatin1Char('/');
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("ANNA");
    // The note store is cleared with cancellaTutte before returning, so nothing written here is
    // left behind for other shots.
    const documenti::NoteRighe note(QStringLiteral("0000"));
    R::Nota n;
    R::Paragrafo titolo;
    // The title is centred and its run is bold at size 14, so it stands apart from the size 10
    // body text.
    titolo.allineamento = R::Allineamento::Centro;
    titolo.tratti = {
        R::Tratto{QStringLiteral("Consegna alla segreteria"), QStringLiteral("Liberation Sans"), 14, true}};
    R::Paragrafo testo;
    testo.tratti = {
        R::Tratto{QStringLiteral("Ritirare entro "), QStringLiteral("Liberation Sans"), 10},
        R::Tratto{QStringLiteral("venerdì 12"), QStringLiteral("Liberation Sans"), 10, true, false, true},
        R::Tratto{QStringLiteral(", copie per le classi:"), QStringLiteral("Liberation Sans"), 10}};
    R::Paragrafo p1, p2;
    // Both bullet lines share the list flag and the same left indent, so they line up under the
    // body text.
    p1.elenco = p2.elenco = true;
    p1.rientroSinistro = p2.rientroSinistro = 360;
    p1.tratti = {
        R::Tratto{QStringLiteral("1ª A - 24 copie"), QStringLiteral("Liberation Serif"), 11, false, true}};
    p2.tratti = {
        R::Tratto{QStringLiteral("1ª B - 22 copie"), QStringLiteral("Liberation Serif"), 11, false, true}};
    n.paragrafi = {titolo, testo, p1, p2};
    // The note is serialised with rtf::scrivi and stored under row 3, which is the row apriRiga
    // opens below.
    note.scrivi(3, R::scrivi(n));
    TFRM_SELEZIONE_TESTO finestra(note, nullptr);
    finestra.resize(620, 300);
    finestra.apriRiga(3);
    QImage img;
    // If the window is never exposed, img stays null, and main then reports the file as not saved.
    if (QTest::qWaitForWindowExposed(&finestra)) {
        QApplication::processEvents();
        img = finestra.grab().toImage();
    }
    // Cleanup runs whether or not the grab happened.
    finestra.hide();
    note.cancellaTutte();
    IMPOSTAZIONI = salvate;
    return img;
}

void registerLineNotes(Shots &shots)
{
    shots.push_back({QStringLiteral("line-note.png"), nota});
}

} // namespace

} // namespace screenshots

namespace
{
// Order 111 puts this shot after the master-data shots (30) and before the print-outs (120) when
// registeredShots sorts them.
const screenshots::Registration registration(111, screenshots::registerLineNotes);
} // namespace

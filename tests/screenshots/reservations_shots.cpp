// The booking situation with its pie chart of copies per state, on a small sample archive.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "reservations/forms/booking_situation_form.h"

#include "support/upgraded_archive.h"

#include <QApplication>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

QImage situazione()
{
    // Settings and notifier are set directly, with no environment struct; archivio is declared
    // before the form, so it is destroyed after it.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    db::Database &d = archivio->db();
    const char *titoli[] = {"Matematica.blu 2.0 vol. 1", "Grammatica viva", "English Plus 2",
                            "Storia e geografia 1"};
    const double prezzi[] = {29.9, 24.5, 31.2, 27.0};
    // Titles get codes 1 to 4, matching the LIBRO values t used below.
    for (int t = 0; t < 4; ++t)
        bound::exec(
            d,
            QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, MARCA) VALUES (?, ?, "
                           "0, ?, 0)"),
            {t + 1, QString::fromUtf8(titoli[t]), prezzi[t]});
    // 30 pupils, each with the four titles in states spread as late August finds them.
    for (int a = 1; a <= 30; ++a) {
        // Pupils get codes 101 to 130. SCU_ACCONTO_L is 20 for every third pupil (3, 6, …, 30),
        // and FLAG_PAUSA_ORDINI is 1 only for pupils 11 and 22.
        bound::exec(
            d,
            QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
                           "SCU_ACCONTO_L, FLAG_PAUSA_ORDINI) VALUES (?, 'C', ?, ?, ?, 'Nome', ?, ?)"),
            {100 + a, QString::number(a), QStringLiteral("Alunno %1").arg(a),
             QStringLiteral("Cognome%1").arg(a), a % 3 == 0 ? 20.0 : 0.0, a % 11 == 0 ? 1 : 0});
        for (int t = 1; t <= 4; ++t) {
            // For pupil 1, titles 1 to 4 give remainders 0, 3, 6 and 9. The first two are below 4
            // and give 0; for the last two (1+t) % 3 is not 0, so they give 3. Pupil 2 with title
            // 1 gives 2, since 17 % 10 = 7 and 3 % 3 = 0.
            const int stato = (a * 7 + t * 3) % 10 < 4   ? 0
                              : (a * 7 + t * 3) % 10 < 6 ? 1
                              : (a + t) % 3 == 0         ? 2
                                                         : 3;
            // The day 1 + a % 28 stays between 1 and 28, so every June date is valid; pupil 28
            // books on the 1st.
            bound::exec(d,
                        QStringLiteral(
                            "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, COD_DITTA, DATA_PRENOT, "
                            "QTA, QTA_RIT, STATO) VALUES (?, ?, 0, 1, ?, 1, 0, ?)"),
                        {100 + a, t, bound::day(QDate(2026, 6, 1 + a % 28)), stato});
        }
    }
    TFRM_SITUAZIONEGENERALE f;
    f.MODO = 0;
    f.resize(QSize(1120, 620));
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    // Lets timers and pending events run before the grab.
    QTest::qWait(200);
    QApplication::processEvents();
    const QImage immagine = f.grab().toImage();
    // Hidden after the grab, before the form and archive are destroyed.
    f.hide();
    return immagine;
}

} // namespace

void registerReservations(Shots &shots)
{
    shots.push_back({QStringLiteral("booking-situation.png"), situazione});
}

} // namespace screenshots

namespace
{
// Order 90: after the reservation card (80) and before the desk (100).
const screenshots::Registration registration(90, screenshots::registerReservations);
} // namespace

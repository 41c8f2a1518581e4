// The booking situation with its pie chart of copies per state, and the specimen print-out in
// its preview, on small sample archives.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "platform/report/preview.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/forms/specimen_print.h"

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
    for (int t = 0; t < 4; ++t)
        bound::exec(
            d,
            QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, MARCA) VALUES (?, ?, "
                           "0, ?, 0)"),
            {t + 1, QString::fromUtf8(titoli[t]), prezzi[t]});
    // 30 pupils, each with the four titles in states spread as late August finds them.
    for (int a = 1; a <= 30; ++a) {
        bound::exec(
            d,
            QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
                           "SCU_ACCONTO_L, FLAG_PAUSA_ORDINI) VALUES (?, 'C', ?, ?, ?, 'Nome', ?, ?)"),
            {100 + a, QString::number(a), QStringLiteral("Alunno %1").arg(a),
             QStringLiteral("Cognome%1").arg(a), a % 3 == 0 ? 20.0 : 0.0, a % 11 == 0 ? 1 : 0});
        for (int t = 1; t <= 4; ++t) {
            const int stato = (a * 7 + t * 3) % 10 < 4   ? 0
                              : (a * 7 + t * 3) % 10 < 6 ? 1
                              : (a + t) % 3 == 0         ? 2
                                                         : 3;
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
    QTest::qWait(200);
    QApplication::processEvents();
    const QImage immagine = f.grab().toImage();
    f.hide();
    return immagine;
}

QImage saggio()
{
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    db::Database &d = archivio->db();
    const auto esegui = [&d](const char *sql, const QVariantList &v = {}) {
        bound::exec(d, QString::fromUtf8(sql), v);
    };
    esegui("DELETE FROM TB_DITTA");
    esegui("INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
           "PIVA, "
           "TEL, FAX, E_MAIL) VALUES (1, 'Libreria Scolastica Esempio S.r.l.', 'Via Roma', '1', '00100', "
           "'Roma', "
           "'RM', '01234567890', '06 1234567', '06 7654321', 'info@esempio.it')");
    esegui("DELETE FROM TB_TIPIDOC WHERE CODICE = 31");
    esegui("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (31, 'Copie saggio', 'SG')");
    esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME, FISC_VIA, FISC_NCIV, CAP, "
           "FISC_LOCALITA, FISC_PROV) VALUES (700, 'C', 'Istituto Comprensivo G. Verdi', 'Bianchi', 'Anna', "
           "'Via Verdi', '7', '40100', 'Bologna', 'BO')");
    esegui("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, RESA, "
           "PAGATO, QUADRATURA, STATO_STAMPA) VALUES (500, 31, 700, 1, '12', ?, 0, 1, 0, 0)",
           {bound::day(QDate(2026, 9, 12))});
    const char *titoli[] = {"Matematica.blu 2.0 vol. 1", "Grammatica viva", "English Plus 2",
                            "Storia e geografia 1"};
    const double prezzi[] = {29.9, 24.5, 31.2, 27.0};
    for (int t = 0; t < 4; ++t) {
        esegui("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, MARCA, CODBAR_UNITARIO) VALUES "
               "(?, ?, "
               "0, ?, 0, ?)",
               {t + 1, QString::fromUtf8(titoli[t]), prezzi[t],
                QStringLiteral("97888080%1").arg(1000 + t * 37)});
        esegui("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
               "COD_MONETA, "
               "STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (500, ?, ?, 'S', ?, ?, 1, 0, 0, ?, 0)",
               {t + 1, QString::fromUtf8(titoli[t]), 1 + t % 2, prezzi[t], t + 1});
    }
    TFRM_STAMPA006 stampa;
    stampa.COD_DOCUMENTO_STAMPA = 500;
    report::PreviewWindow window(stampa.QR_STAMPA002().Prepare(), report::PrinterSettings());
    window.resize(1000, 760);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QImage();
    return window.grab().toImage();
}

} // namespace

void registerReservations(Shots &shots)
{
    shots.push_back({QStringLiteral("booking-situation.png"), situazione});
    shots.push_back({QStringLiteral("report-specimen.png"), saggio});
}

} // namespace screenshots

namespace
{
const screenshots::Registration registration(90, screenshots::registerReservations);
} // namespace

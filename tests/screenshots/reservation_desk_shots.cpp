// The reservation desk on a few pupils (one with copies to collect and a deposit, one in pause), and the list
// of the reservations waiting at the counter.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "reservations/engine.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_desk_form.h"

#include "support/service_override.h"
#include "support/upgraded_archive.h"

#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// Same setup as the card's Ambiente, with ANNO_CORRENTE fixed at 2025. It writes two classes of
// school 12, four pupils, one payment for pupil 1 and six reservations.
struct AmbienteBanco {
    std::unique_ptr<testdb::TestDatabase> archivio;
    AmbienteBanco()
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        testservizi::FERMA_OROLOGIO(QDate(2025, 9, 12));
        archivio = testdb::UpgradedArchive::copyFor();
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        db::Database &d = archivio->db();
        // Cleared so that speciality 1 below is the table's only row.
        d.exec(QStringLiteral("DELETE FROM SCUO_SPECIALIZZA"));
        const QStringList righe = {
            QStringLiteral(
                "INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Liceo scientifico')"),
            QStringLiteral(
                "INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA) VALUES (12, 'Liceo G. "
                "Galilei', 'Pisa', 'PI')"),
            QStringLiteral("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (40, "
                           "12, 2, 'B', 1)"),
            QStringLiteral("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (41, "
                           "12, 3, 'A', 1)"),
        };
        for (const QString &r : righe)
            d.exec(r);
        // Emptied so that pupil 1's 12.50 on 5 September 2025 is the only row of SCUO_ACCONTI.
        d.exec(QStringLiteral("DELETE FROM SCUO_ACCONTI"));
        d.exec(QStringLiteral(
                   "INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO, FLAG) "
                   "VALUES (1, 1, :D, 12.5, 0)"),
               {{QStringLiteral("D"), QDateTime(QDate(2025, 9, 5), QTime(0, 0))}});
        // Four pupils, codes 1 to 4; pausa is 1 only for Rossi Sara (code 3), and Verdi Luca has
        // an empty phone.
        const struct {
            int codice;
            const char *cognome, *nome, *interno, *tel;
            int pausa;
        } alunni[] = {{1, "Bianchi", "Giulia", "001", "050 123456", 0},
                      {2, "D'Angelo", "Marco", "002", "050 654321", 0},
                      {3, "Rossi", "Sara", "003", "347 1112223", 1},
                      {4, "Verdi", "Luca", "004", "", 0}};
        // RAGSOC is surname, space, name, for example 'Bianchi Giulia'. Every pupil gets RIF_LISTA
        // 40 and SCU_ACCONTO_L 20.
        for (const auto &a : alunni)
            d.exec(QStringLiteral(
                       "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, COD_INTERNO, RAGSOC, "
                       "COGNOME, NOME, TEL, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, RIF_LISTA, ANNULLATO, "
                       "SCU_ACCONTO_L) VALUES (:C, 'C', 1, :I, :R, :CO, :N, :T, :P, 0, 40, 0, 20)"),
                   {{QStringLiteral("C"), a.codice},
                    {QStringLiteral("I"), QString::fromUtf8(a.interno)},
                    {QStringLiteral("R"),
                     QString::fromUtf8(a.cognome) + QLatin1Char(' ') + QString::fromUtf8(a.nome)},
                    {QStringLiteral("CO"), QString::fromUtf8(a.cognome)},
                    {QStringLiteral("N"), QString::fromUtf8(a.nome)},
                    {QStringLiteral("T"), QString::fromUtf8(a.tel)},
                    {QStringLiteral("P"), a.pausa}});
        // Each row is {pupil, title, STATO, RIF_LISTA, days after 1 September}. For example, {2,
        // 104, 2, 41, 4} is booked on 5 September 2025.
        const int righePren[][5] = {{1, 101, 2, 40, 1}, {1, 102, 2, 40, 1}, {1, 103, 1, 40, 2},
                                    {2, 101, 3, 41, 3}, {2, 104, 2, 41, 4}, {3, 102, 0, 40, 5}};
        for (const auto &p : righePren) {
            // Titles recur (101 twice, 102 three times), so the article is deleted before each
            // insert. Each code ends as one TB_ARTICOLO row, 'Titolo <code>' at 24.50, replacing
            // any row of that code in the copied archive.
            d.exec(QStringLiteral("DELETE FROM TB_ARTICOLO WHERE CODICE = :L"),
                   {{QStringLiteral("L"), p[1]}});
            d.exec(
                QStringLiteral(
                    "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, PREZZO, QTA) VALUES (:L, :D, 24.5, 0)"),
                {{QStringLiteral("L"), p[1]}, {QStringLiteral("D"), QStringLiteral("Titolo %1").arg(p[1])}});
            d.exec(
                QStringLiteral(
                    "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, STATO, RIF_LISTA, COD_DITTA, QTA, "
                    "DATA_PRENOT, FLAG_PAUSA_ORDINI, FLAG_COLIBRI) VALUES (:C, :L, :S, :R, 1, 1, :D, 0, 0)"),
                {{QStringLiteral("C"), p[0]},
                 {QStringLiteral("L"), p[1]},
                 {QStringLiteral("S"), p[2]},
                 {QStringLiteral("R"), p[3]},
                 {QStringLiteral("D"), QDateTime(QDate(2025, 9, 1).addDays(p[4]), QTime(0, 0))}});
        }
    }
    // archivio is released only after this body runs.
    ~AmbienteBanco()
    {
        testservizi::FERMA_OROLOGIO(QDate());
        IMPOSTA_NOTIFICA(nullptr);
    }
};

QImage banco()
{
    // Declared first so the archive outlives the form.
    AmbienteBanco ambiente;
    TFRM_PRENOTAZIONI f;
    // Turned off so that closing this form, which lives on the stack, never schedules its
    // deletion.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.resize(1200, 700);
    // AVVIO runs before show, on the archive filled by AmbienteBanco.
    f.AVVIO();
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    return f.grab().toImage();
}

QImage daRitirare()
{
    AmbienteBanco ambiente;
    TFRM_ELENCOPRENOTAZIONI f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    // ADESSO is 10:00 on the same day the clock is frozen at.
    f.ADESSO = QDateTime(QDate(2025, 9, 12), QTime(10, 0));
    f.resize(820, 420);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    return f.grab().toImage();
}

} // namespace

void registerReservationDesk(Shots &shots)
{
    // Two pictures, each building its own AmbienteBanco and so making its own call of copyFor.
    shots.push_back({QStringLiteral("reservation-desk.png"), banco});
    shots.push_back({QStringLiteral("reservations-to-collect.png"), daRitirare});
}

} // namespace screenshots

namespace
{
// Order 100, the highest among these files, so these pictures come last of them.
const screenshots::Registration registration(100, screenshots::registerReservationDesk);
} // namespace

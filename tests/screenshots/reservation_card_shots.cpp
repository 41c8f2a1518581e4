// The reservation card of one pupil with a mixed list: titles booked, ordered, arrived and
// collected, one delivered now, the totals beside it; and the reassignment window.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "reservations/engine.h"
#include "reservations/forms/reassignment_form.h"
#include "reservations/forms/reservation_card_form.h"

#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

namespace screenshots
{

namespace
{

// Clears three lookup tables of the copied archive so the codes inserted below are their only
// rows; the other tables get rows added without being cleared.
void archivioDimostrativo(db::Database &d)
{
    for (const char *tabella : {"TB_SUBCATEG", "TB_MARCA", "SCUO_SPECIALIZZA"})
        d.exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
    // School 12 and its class 40, which the book list and the reservations point to; pupil 1, whom
    // the card opens on; and the 'F' record 90 that the delivery note below is written for.
    const QStringList righe = {
        QStringLiteral("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Liceo scientifico')"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, TIPO) "
                       "VALUES (12, 'Liceo G. Galilei', 'Pisa', 'PI', 'Liceo')"),
        QStringLiteral(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (40, 12, 2, 'B', 1)"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'Zanichelli')"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'Laterza')"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'Mondadori Scuola')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (1, 'Matematica')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (2, 'Storia')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (3, 'Italiano')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (4, 'Inglese')"),
        QStringLiteral(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO, TEL, SCU_ACCONTO_L) "
            "VALUES (1, 'C', 'Bianchi', 'Giulia', '001', '050 123456', 50)"),
        QStringLiteral(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (90, 'F', 'Distributore')"),
    };
    for (const QString &r : righe)
        d.exec(r);
    // Six titles, 101 to 106, whose brand and subject codes refer to the rows just inserted; each
    // starts with QTA 0.
    const struct {
        int codice;
        const char *titolo, *autore, *barre;
        int marca, materia;
        double prezzo;
    } libri[] = {{101, "Matematica.blu 2.0", "Bergamini", "9788808123450", 1, 1, 32.9},
                 {102, "Storia e storiografia", "Desideri", "9788842112346", 2, 2, 28.5},
                 {103, "I promessi sposi", "Manzoni", "9788824712347", 3, 3, 14.9},
                 {104, "Performer B2", "Spiazzi", "9788808223458", 1, 4, 31.4},
                 {105, "Antologia del Novecento", "Rossi", "9788824712354", 3, 3, 22.0},
                 {106, "Dizionario di latino", "Castiglioni", "9788858312347", 3, 3, 79.0}};
    for (const auto &l : libri)
        d.exec(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, LINEA, CODBAR_UNITARIO, MARCA, "
                              "SUBCATEGORIA, PREZZO, QTA) VALUES (:C, :D, :L, :B, :M, :S, :P, 0)"),
               {{QStringLiteral("C"), l.codice},
                {QStringLiteral("D"), QString::fromUtf8(l.titolo)},
                {QStringLiteral("L"), QString::fromUtf8(l.autore)},
                {QStringLiteral("B"), QString::fromUtf8(l.barre)},
                {QStringLiteral("M"), l.marca},
                {QStringLiteral("S"), l.materia},
                {QStringLiteral("P"), l.prezzo}});
    // Book list of class 40 as {code, title, value of A}: 103 is on the list but gets no
    // reservation below, and 106 is not on the list at all.
    const int lista[][4] = {{1, 101, 0, 0}, {2, 102, 0, 0}, {3, 103, 1, 0}, {4, 104, 0, 0}, {5, 105, 2, 0}};
    for (const auto &r : lista)
        d.exec(QStringLiteral(
                   "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (:C, 40, :L, :A, 0)"),
               {{QStringLiteral("C"), r[0]}, {QStringLiteral("L"), r[1]}, {QStringLiteral("A"), r[2]}});
    // Copies loaded for 101 and 102 (arrived) by a delivery note of the summer.
    provadoc::scriviDocumento(
        d, {.tipo = 3, .anagrafica = 90, .data = QDate(2025, 8, 1)},
        {{.tipo = QStringLiteral("C"), .articolo = 101, .descrizione = QStringLiteral("Libro")},
         {.tipo = QStringLiteral("C"), .articolo = 102, .descrizione = QStringLiteral("Libro")}},
        1);
    // 101 and 102 arrived, 104 ordered, 105 collected earlier, 106 booked outside the list.
    const int prenotazioni[][4] = {
        {101, 2, 40, 0}, {102, 2, 40, 0}, {104, 1, 40, 0}, {105, 3, 40, 0}, {106, 0, 0, 40}};
    // Each row is {title, state, RIF_LISTA, EXTRA_LISTA}. QTA_RIT and STATO_PRENOTAZIONE are 1
    // only for state 3, and FLAG_COLIBRI only for 102. So {105, 3, 40, 0} binds Q=1, S=3, P=1,
    // F=0, while {106, 0, 0, 40} ties its title through EXTRA_LISTA instead of RIF_LISTA.
    for (const auto &p : prenotazioni)
        d.exec(QStringLiteral(
                   "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                   "DATA_PRENOT, QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, "
                   "QTA_ARRIVATA, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES (1, :L, :R, "
                   ":E, 1, '2025-06-03 00:00:00', 1, :Q, :S, :P, 0, 0, 0, 0, :F, 0, 0)"),
               {{QStringLiteral("L"), p[0]},
                {QStringLiteral("R"), p[2]},
                {QStringLiteral("E"), p[3]},
                {QStringLiteral("Q"), p[1] == 3 ? 1 : 0},
                {QStringLiteral("S"), p[1]},
                {QStringLiteral("P"), p[1] == 3 ? 1 : 0},
                {QStringLiteral("F"), p[0] == 102 ? 1 : 0}});
}

// Resets the global settings, notifier and clock, then copies the archive and fills it. The log
// path is set only after the copy because it uses the copy's temporary folder.
struct Ambiente {
    std::unique_ptr<testdb::TestDatabase> archivio;
    Ambiente()
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        FORMATO_IMPORTI = QStringLiteral("#,##0.00");
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        // The frozen day, 12 September 2025, falls after every reservation and delivery date
        // written by archivioDimostrativo.
        testservizi::FERMA_OROLOGIO(QDate(2025, 9, 12));
        archivio = testdb::UpgradedArchive::copyFor();
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        archivioDimostrativo(archivio->db());
    }
    // Passes an invalid date and a null notifier, the counterparts of the constructor's calls;
    // archivio is released after this body runs.
    ~Ambiente()
    {
        testservizi::FERMA_OROLOGIO(QDate());
        IMPOSTA_NOTIFICA(nullptr);
    }
};

QImage schedaPrenotazione()
{
    // Declared before the form, so the archive and settings outlive it, because locals are
    // destroyed in reverse order.
    Ambiente ambiente;
    TFRM_PRENOTAZIONE f;
    // Pupil 1 and class 40 match the rows written by archivioDimostrativo.
    f.CODICE_ALUNNO = 1;
    f.CLASSE = 40;
    f.resize(1100, 520);
    f.show();
    f.APRI_PRENOTAZIONE();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    // 101 delivered now.
    auto *g = f.findChild<QTableView *>(QStringLiteral("SG_LIBRI"));
    // Rows are matched by the text of column 0. The loop does not stop at the first match, so
    // every row reading 101 gets F7 with the cursor on its column 1.
    QAbstractItemModel *m = g->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == QLatin1String("101")) {
            g->setCurrentIndex(m->index(r, 1));
            f.SG_LIBRIKey(Qt::Key_F7);
        }
    // The cursor on the title not booked, so every state shows its colour.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == QLatin1String("103"))
            g->setCurrentIndex(m->index(r, 1));
    f.BT_TOTALIClick();
    QWidget *totali = f.findChild<QWidget *>(QStringLiteral("TW_TOTALI"));
    QImage card = f.grab().toImage();
    const QImage tot = totali->grab().toImage();
    // The totals window beside the card, in one picture.
    QImage out(card.width() + tot.width() + 8, std::max(card.height(), tot.height()), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, card);
    p.drawImage(card.width() + 8, 0, tot);
    p.end();
    // BT_TOTALIClick is called again only after both grabs; SALVATA is set before f is destroyed
    // on return.
    f.BT_TOTALIClick();
    f.SALVATA = true;
    return out;
}

} // namespace

void registerReservationCard(Shots &shots)
{
    // The function is passed by name and builds its own Ambiente on each call.
    shots.push_back({QStringLiteral("reservation-card.png"), schedaPrenotazione});
}

} // namespace screenshots

namespace
{
// Order 80: after the school pictures (70) and before the booking situation (90).
const screenshots::Registration registration(80, screenshots::registerReservationCard);
} // namespace

// The class card with its adoption list (adopted, owned and optional titles, a search done)
// and the members of the class, on a small demo archive.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "schools/forms/class_form.h"
#include "schools/forms/class_members_form.h"
#include "schools/school_data_module.h"

#include "support/upgraded_archive.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// Fills the archive with a demo: one school, class 40 of school 12, three publishers, four
// subjects plus an empty subject 0, six books, an adoption list of five lines, and three pupils
// who each reserve three books.
void archivioDimostrativo(db::Database &d)
{
    // Only these three tables are emptied; the other tables receive their rows on top of what the
    // upgraded archive holds.
    for (const char *tabella : {"TB_SUBCATEG", "TB_MARCA", "SCUO_SPECIALIZZA"})
        d.exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
    // Subject 0 with an empty description goes in alongside the four named subjects.
    const QStringList righe = {
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (0, '')"),
        QStringLiteral("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Liceo scientifico')"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA) "
                       "VALUES (12, 'Liceo G. Galilei', 'Pisa', 'PI')"),
        QStringLiteral(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, AGG_DATA) "
            "VALUES (40, 12, 2, 'B', 1, 24, '2025-05-20 00:00:00')"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'Zanichelli')"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'Laterza')"),
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'Mondadori Scuola')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (1, 'Matematica')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (2, 'Storia')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (3, 'Italiano')"),
        QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (4, 'Inglese')"),
    };
    for (const QString &r : righe)
        d.exec(r);
    // Each book holds code, title, author, barcode, publisher, subject and price. Book 106 is the
    // only one left off the adoption list below.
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
                 {106, "Storia antica", "Giardina", "9788842112360", 2, 2, 26.0}};
    // L_ISBN is the barcode with its first three characters dropped, so "9788808123450" becomes
    // "8808123450". The author goes into LINEA.
    for (const auto &l : libri)
        d.exec(QStringLiteral(
                   "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, LINEA, CODBAR_UNITARIO, L_ISBN, MARCA, "
                   "SUBCATEGORIA, PREZZO) VALUES (:C, :D, :L, :B, :I, :M, :S, :P)"),
               {{QStringLiteral("C"), l.codice},
                {QStringLiteral("D"), QString::fromUtf8(l.titolo)},
                {QStringLiteral("L"), QString::fromUtf8(l.autore)},
                {QStringLiteral("B"), QString::fromUtf8(l.barre)},
                {QStringLiteral("I"), QString::fromUtf8(l.barre).mid(3)},
                {QStringLiteral("M"), l.marca},
                {QStringLiteral("S"), l.materia},
                {QStringLiteral("P"), l.prezzo}});
    // Each list row holds code, book, the value for column A, and an unused zero; column B is
    // always 0. Column A is 1 for book 103, 2 for book 105 and 0 for the rest. Only book 104 gets
    // a note.
    const int lista[][4] = {{1, 101, 0, 0}, {2, 102, 0, 0}, {3, 103, 1, 0}, {4, 104, 0, 0}, {5, 105, 2, 0}};
    for (const auto &r : lista)
        d.exec(QStringLiteral("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (:C, "
                              "40, :L, :A, 0, :N)"),
               {{QStringLiteral("C"), r[0]},
                {QStringLiteral("L"), r[1]},
                {QStringLiteral("A"), r[2]},
                {QStringLiteral("N"), r[1] == 104 ? QStringLiteral("con eserciziario") : QString()}});
    // Pupils get codes 1 to 3, with names taken from the lists at index k-1. COD_INTERNO is
    // zero-padded to three digits, so k=2 gives "002".
    for (int k = 1; k <= 3; ++k) {
        d.exec(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO) "
                              "VALUES (:C, 'C', :S, :N, :I)"),
               {{QStringLiteral("C"), k},
                {QStringLiteral("S"), QStringList{QStringLiteral("Bianchi"), QStringLiteral("Russo"),
                                                  QStringLiteral("Ferrari")}[k - 1]},
                {QStringLiteral("N"), QStringList{QStringLiteral("Giulia"), QStringLiteral("Marco"),
                                                  QStringLiteral("Sara")}[k - 1]},
                {QStringLiteral("I"), QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))}});
        // Each pupil reserves books 101, 102 and 104 against list 40 for company 1, with quantity
        // 1 and state 0. The day of June is k, so pupil 3's reservations are dated '2025-06-03'.
        for (int libro : {101, 102, 104})
            d.exec(QStringLiteral(
                       "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                       "DATA_PRENOT, QTA, STATO) VALUES (:C, :L, 40, 0, 1, '2025-06-0%1 00:00:00', 1, 0)")
                       .arg(k),
                   {{QStringLiteral("C"), k}, {QStringLiteral("L"), libro}});
    }
}

// Sets up the global state for one shot in this order: settings, notifier, archive, log path, demo
// data, then ACCESSO_DATIS last, once the data is in. The destructor deletes ACCESSO_DATIS and
// removes the notifier but leaves IMPOSTAZIONI; the archive member is destroyed only after the
// body.
struct Ambiente {
    std::unique_ptr<testdb::TestDatabase> archivio;
    Ambiente()
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        archivio = testdb::UpgradedArchive::copyFor();
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        archivioDimostrativo(archivio->db());
        ACCESSO_DATIS = new TACCESSO_DATIS;
    }
    ~Ambiente()
    {
        delete ACCESSO_DATIS;
        ACCESSO_DATIS = nullptr;
        IMPOSTA_NOTIFICA(nullptr);
    }
};

// Opens class 40 of school 12 in MODO 1. Once the form is shown, "storia" is typed into E_TITOLO
// and Return is pressed, so the search runs before the grab. Two demo titles, 102 and 106, begin
// with "Storia", and 106 is not on the list.
QImage schedaClasse()
{
    Ambiente ambiente;
    TFRM_CLASSE f;
    f.MODO = 1;
    f.CODICE_CLASSE = 40;
    f.CODICE_SCUOLA = 12;
    f.NOME_SCUOLA = QStringLiteral("Liceo G. Galilei");
    f.resize(900, 640);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    auto *titolo = f.findChild<QLineEdit *>(QStringLiteral("E_TITOLO"));
    titolo->setText(QStringLiteral("storia"));
    QTest::keyClick(titolo, Qt::Key_Return);
    return f.grab().toImage();
}

// The members form of class 40 at its default size.
QImage componentiClasse()
{
    Ambiente ambiente;
    TFRM_COMPOS_CLASSE f;
    f.CODICE_CLASSE = 40;
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    return f.grab().toImage();
}

} // namespace

// Two shots, each building its own Ambiente.
void registerClassCard(Shots &shots)
{
    shots.push_back({QStringLiteral("class-card.png"), schedaClasse});
    shots.push_back({QStringLiteral("class-members.png"), componentiClasse});
}

} // namespace screenshots

namespace
{
// Passes registerClassCard to the screenshot runner along with the value 40.
const screenshots::Registration registration(40, screenshots::registerClassCard);
} // namespace

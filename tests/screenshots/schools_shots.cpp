// The school list, the classes of a school with their totals, and one title's adoptions and
// reservations, on a small sample archive.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "schools/forms/book_catalogue_form.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/schools_form.h"
#include "schools/forms/title_adoptions.h"

#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// A sample archive of three schools, their classes, a title adopted by four classes and the
// reservations of eight pupils; kept while the pictures are taken.
std::unique_ptr<testdb::TestDatabase> archivioScuole()
{
    // Settings and notifier are set before the archive is copied. The caller must keep the
    // returned pointer while a form is open, since the archive belongs to it.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    db::Database &d = archivio->db();
    // Categories above 0 are cleared and three are added. Four schools, all in Bergamo, get
    // COD_TIPO values pointing at those categories. Article 7, with QTA 0, is the title the
    // classes adopt below.
    const QStringList righe = {
        QStringLiteral("DELETE FROM SCUO_CATEGORIA WHERE CODICE > 0"),
        QStringLiteral("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Liceo')"),
        QStringLiteral("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (2, 'Istituto tecnico')"),
        QStringLiteral("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (3, 'Scuola media')"),
        QStringLiteral("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"),
        QStringLiteral("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (2, 'Classico')"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA, TEL, COD_TIPO) "
                       "VALUES (1, 'Liceo', 'Galileo Galilei', 'Bergamo', 'BG', '035 221100', 1)"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA, TEL, COD_TIPO) "
                       "VALUES (2, 'ITC', 'Vittorio Emanuele II', 'Bergamo', 'BG', '035 237400', 2)"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA, TEL, COD_TIPO) "
                       "VALUES (3, 'Scuola media', 'Donadoni', 'Bergamo', 'BG', '035 239010', 3)"),
        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA, TEL, COD_TIPO) "
                       "VALUES (4, 'Liceo', 'Lorenzo Mascheroni', 'Bergamo', 'BG', '035 237076', 1)"),
        QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, MARCA, CATEGORIA) "
                       "VALUES (7, 'Matematica.blu 2.0 vol. 1', 0, 29.9, 0, 1)"),
        // Three copies loaded from a supplier.
        QStringLiteral(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (50, 'F', 'Distributore Nord')"),
    };
    // Run in list order, so supplier 50 exists before the document below names it.
    for (const QString &sql : righe)
        d.exec(sql);
    // One document for supplier 50, with a single line of three copies of article 7.
    provadoc::scriviDocumento(d, {.tipo = 3, .anagrafica = 50, .data = QDate(2025, 9, 1)},
                              {{.qta = 3,
                                .tipo = QStringLiteral("C"),
                                .articolo = 7,
                                .descrizione = QStringLiteral("Matematica.blu 2.0 vol. 1")}},
                              1);
    // Each class is {codice, classe, sezione, materia, alunni, importata}, and all belong to
    // school 1; class 14 has no pupils.
    const struct {
        int codice, classe;
        const char *sezione;
        int materia, alunni, importata;
    } classi[] = {{10, 1, "A", 1, 26, 0}, {11, 1, "B", 1, 24, 0}, {12, 2, "A", 1, 25, 1},
                  {13, 2, "B", 2, 22, 0}, {14, 3, "A", 2, 0, 0},  {15, 4, "C", 1, 27, 1}};
    // Book-list codes start at 100 and grow only when a row is written.
    int riga = 100;
    for (const auto &c : classi) {
        d.exec(QStringLiteral("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, "
                              "NUM_ALUNNI, FLAG_IMPORTA, "
                              "AGG_DATA) VALUES (:C, 1, :A, :S, :M, :N, :I, :D)"),
               {{QStringLiteral("C"), c.codice},
                {QStringLiteral("A"), c.classe},
                {QStringLiteral("S"), QString::fromLatin1(c.sezione)},
                {QStringLiteral("M"), c.materia},
                {QStringLiteral("N"), c.alunni},
                {QStringLiteral("I"), c.importata},
                {QStringLiteral("D"), QDateTime(QDate(2025, 5, 20), QTime(0, 0))}});
        // Only classes of year 1 or 2 (codes 10 to 13) adopt article 7, under list codes 100 to
        // 103; column A is 2 for class 13 and 0 for the others.
        if (c.classe == 1 || c.classe == 2)
            d.exec(QStringLiteral(
                       "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (:R, :C, 7, :A, 0)"),
                   {{QStringLiteral("R"), riga++},
                    {QStringLiteral("C"), c.codice},
                    {QStringLiteral("A"), c.codice == 13 ? 2 : 0}});
    }
    // Eight pupils, 500 to 507, each with one reservation of article 7 tied to a class by
    // RIF_LISTA. giorno is the June day of booking, and pausa is written to both the pupil and the
    // reservation.
    const struct {
        int codice;
        const char *cognome, *nome, *interno;
        int stato, classe, giorno, pausa;
    } alunni[] = {
        {500, "Rossi", "Giulia", "101", 0, 10, 3, 0},  {501, "Bianchi", "Marco", "102", 0, 10, 4, 1},
        {502, "Colombo", "Sara", "103", 1, 11, 2, 0},  {503, "Ferrari", "Luca", "104", 1, 11, 5, 0},
        {504, "Esposito", "Anna", "105", 2, 12, 1, 0}, {505, "Ricci", "Paolo", "106", 2, 12, 6, 0},
        {506, "Marino", "Elena", "107", 3, 13, 2, 0},  {507, "Greco", "Davide", "108", 0, 13, 7, 0}};
    for (const auto &a : alunni) {
        d.exec(QStringLiteral(
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO, FISC_LOCALITA, "
                   "FISC_PROV, TEL, FLAG_PAUSA_ORDINI) VALUES (:C, 'C', :CO, :NO, :I, 'Bergamo', 'BG', '347 "
                   "000', :P)"),
               {{QStringLiteral("C"), a.codice},
                {QStringLiteral("CO"), QString::fromLatin1(a.cognome)},
                {QStringLiteral("NO"), QString::fromLatin1(a.nome)},
                {QStringLiteral("I"), QString::fromLatin1(a.interno)},
                {QStringLiteral("P"), a.pausa}});
        // DATA_CONSEGNA is a date only for state 3, Marino Elena (506), on 10 September 2025; the
        // other rows bind a null QVariant.
        d.exec(QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, "
                              "COD_DITTA, DATA_PRENOT, QTA, "
                              "QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, "
                              "FLAG_PAUSA_ORDINI, "
                              "FLAG_COLIBRI, FLAG_01, STATO_STAMPA, DATA_CONSEGNA) VALUES (:C, 7, :L, 0, 1, "
                              ":D, 1, 0, :S, 0, 0, 0, "
                              "0, :P, 0, 0, 0, :K)"),
               {{QStringLiteral("C"), a.codice},
                {QStringLiteral("L"), a.classe},
                {QStringLiteral("D"), QDateTime(QDate(2025, 6, a.giorno), QTime(0, 0))},
                {QStringLiteral("S"), a.stato},
                {QStringLiteral("P"), a.pausa},
                {QStringLiteral("K"),
                 a.stato == 3 ? QVariant(QDateTime(QDate(2025, 9, 10), QTime(0, 0))) : QVariant()}});
    }
    return archivio;
}

QImage elencoScuole()
{
    // Declared before the form, so the archive is destroyed after it; the same holds in each
    // picture below.
    const auto archivio = archivioScuole();
    TFRM_SCUOLE f;
    f.resize(900, 520);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    // The filter is set after the window is exposed and typed in lower case, while the schools are
    // stored as 'Bergamo'.
    f.findChild<QLineEdit *>(QStringLiteral("Edit_LOCALITA"))->setText(QStringLiteral("bergamo"));
    f.CERCA_SCUOLEClick();
    return f.grab().toImage();
}

QImage elencoClassi()
{
    const auto archivio = archivioScuole();
    TFRM_CLASSI f;
    // Code 1 is Galileo Galilei, the school all six sample classes belong to; they are loaded
    // before the form is shown.
    f.NOME_SCUOLA = QStringLiteral("Galileo Galilei");
    f.CARICA_CLASSI(1);
    f.resize(760, 420);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    f.abcPicSpeedBtn6Click();
    // TW_TOTALI is looked up after abcPicSpeedBtn6Click and resized to 460x300 before the picture
    // is sized.
    QWidget *totali = f.findChild<QWidget *>(QStringLiteral("TW_TOTALI"));
    totali->resize(460, 300);
    // Form and totals sit side by side with a 10-pixel gap. A 760x420 form gives 1230x420, as the
    // totals are the lower of the two.
    QImage immagine(f.width() + totali->width() + 10, std::max(f.height(), totali->height()),
                    QImage::Format_RGB32);
    immagine.fill(Qt::white);
    QPainter p(&immagine);
    p.drawImage(0, 0, f.grab().toImage());
    p.drawImage(f.width() + 10, 0, totali->grab().toImage());
    p.end();
    return immagine;
}

QImage situazioneTitolo()
{
    const auto archivio = archivioScuole();
    TFRM_SITUAZIONESCUOLA f;
    // The article code is set before show; index 1 selects the second page of PageControl1.
    f.CODICE_ARTICOLO = 7;
    f.resize(980, 560);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    f.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    return f.grab().toImage();
}

// More titles of two publishers for the catalogue and the class list.
void altriTitoli(db::Database &d)
{
    // Brands 5 and 6 and subjects 21 and 22 are new codes, which article 7 and the titles below
    // refer to.
    d.exec(QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')"));
    d.exec(QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (6, 'Mondadori Education')"));
    d.exec(QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (21, 'Matematica')"));
    d.exec(QStringLiteral("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (22, 'Storia')"));
    // Article 7 gets a brand, subject, barcode, internal code and authors like the new titles.
    d.exec(QStringLiteral(
        "UPDATE TB_ARTICOLO SET MARCA = 5, SUBCATEGORIA = 21, CODBAR_UNITARIO = '9788808220851', "
        "COD_INTERNO = 'ZA-0851', LINEA = 'Bergamini, Barozzi' WHERE CODICE = 7"));
    // Titles 8 to 11, each with volume, price and quantity; all take CATEGORIA 1, like article 7.
    const struct {
        int codice;
        const char *titolo, *barre, *interno, *autore;
        int marca, materia, volume;
        double prezzo, qta;
    } titoli[] = {
        {8, "Matematica.blu 2.0 vol. 2", "9788808320858", "ZA-0858", "Bergamini, Barozzi", 5, 21, 2, 31.2, 4},
        {9, "Storia e storiografia 1", "9788824745123", "MO-5123", "Desideri, Codovini", 6, 22, 1, 27.5, 0},
        {10, "Storia e storiografia 2", "9788824745130", "MO-5130", "Desideri, Codovini", 6, 22, 2, 27.5, 2},
        {11, "Atlante storico", "9788808999990", "ZA-9999", "AA.VV.", 5, 22, 99, 14.9, 1},
    };
    for (const auto &t : titoli)
        d.exec(QStringLiteral(
                   "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, COD_INTERNO, LINEA, "
                   "MARCA, SUBCATEGORIA, L_VOLUME, PREZZO, QTA, CATEGORIA) VALUES (:C, :T, :B, :I, :A, "
                   ":M, :S, :V, :P, :Q, 1)"),
               {{QStringLiteral("C"), t.codice},
                {QStringLiteral("T"), QString::fromUtf8(t.titolo)},
                {QStringLiteral("B"), QString::fromUtf8(t.barre)},
                {QStringLiteral("I"), QString::fromUtf8(t.interno)},
                {QStringLiteral("A"), QString::fromUtf8(t.autore)},
                {QStringLiteral("M"), t.marca},
                {QStringLiteral("S"), t.materia},
                {QStringLiteral("V"), t.volume},
                {QStringLiteral("P"), t.prezzo},
                {QStringLiteral("Q"), t.qta}});
    int riga = 200;
    // Class 10 gets titles 9, 11 and 8, with A values 0, 2 and 1, under list codes 200 to 202.
    // With its row for article 7 it ends with four titles.
    for (const auto &[libro, stato] : {std::pair{9, 0}, std::pair{11, 2}, std::pair{8, 1}})
        d.exec(QStringLiteral(
                   "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (:R, 10, :L, :A, 0)"),
               {{QStringLiteral("R"), riga++}, {QStringLiteral("L"), libro}, {QStringLiteral("A"), stato}});
}

QImage schedarioLibri()
{
    // altriTitoli runs on the archive from archivioScuole, so this picture has titles 7 to 11.
    const auto archivio = archivioScuole();
    altriTitoli(archivio->db());
    TFRM_MAGAZZINO_SCUOLA f;
    f.resize(1000, 520);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    // Row count 4 and description 'a' are typed after the window is exposed, and then the search
    // runs.
    f.findChild<QLineEdit *>(QStringLiteral("N_RIGHE"))->setText(QStringLiteral("4"));
    f.findChild<QLineEdit *>(QStringLiteral("E_DESCR"))->setText(QStringLiteral("a"));
    f.SB_CERCAClick();
    return f.grab().toImage();
}

} // namespace

void registerSchools(Shots &shots)
{
    // Four pictures, each rebuilding the sample archive through its own archivioScuole call.
    shots.push_back({QStringLiteral("elenco-scuole.png"), elencoScuole});
    shots.push_back({QStringLiteral("elenco-classi.png"), elencoClassi});
    shots.push_back({QStringLiteral("situazione-scuole-adozioni.png"), situazioneTitolo});
    shots.push_back({QStringLiteral("schedario-libri.png"), schedarioLibri});
}

} // namespace screenshots

namespace
{
// Order 70: after the report (20) and before the reservation card (80).
const screenshots::Registration registration(70, screenshots::registerSchools);
} // namespace

// Every print-out of the program rendered to PDF from one bookshop with long values (60-character
// titles, publisher, supplier and school names as long as their columns hold, 13-digit codes,
// amounts over 1.000,00, three pages and more) and read back word by word: no word printed over
// another, every word inside the box its print-out gave it, no text shortened, and the running totals at the
// foot of each page equal to the rows printed up to that page.

#include "reservations/archive_fixture.h"

#include "core/schema/column_sizes.h"
#include "masterdata/forms/distribution_print.h"
#include "masterdata/forms/other_documents_print.h"
#include "output/forms/specimen_print.h"
#include "output/forms/supplier_order_print.h"
#include "platform/report/report_pdf.h"
#include "reservations/forms/arrivals_print.h"
#include "reservations/forms/reservation_slips_print.h"
#include "schools/forms/school_print_forms.h"
#include "stock/forms/stock_print_forms.h"
#include "support/test_main_forms.h"

#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace
{

using fixture::s;

constexpr int TITOLI = 90;
constexpr int MARCHE = 30;
constexpr int ALUNNI = 30;
constexpr int CLASSE = 10;     // the class whose list holds every title
constexpr int ORDINE = 500;    // the supplier order
constexpr int SAGGIO = 600;    // the specimen document
constexpr int DOCENTE = 700;   // its recipient
constexpr int FORNITORE = 300; // suppliers 300..302

// Words repeated up to `size` characters (255 for a column of no size).
QString lungo(const QString &parole, int size)
{
    // A size of zero or below stands for a column with no size, so the text is filled to 255
    // characters.
    size = size > 0 ? size : 255;
    QString testo = parole;
    while (testo.size() < size)
        testo += QLatin1Char(' ') + parole;
    // The cut can fall just after a space, and trimming then leaves one character fewer than
    // asked. For example, "ab" at size 3 grows to "ab ab", is cut to "ab " and comes back as "ab".
    testo.truncate(size);
    return testo.trimmed();
}

// As long as the column holds, ending with `fine` (a number telling rows apart).
QString pieno(const char *tabella, const char *colonna, const QString &parole, const QString &fine = {})
{
    // The length comes from the schema, so each value fills its column exactly, whatever size the
    // schema gives.
    const int size = schema::DIMENSIONE_COLONNA(s(tabella), s(colonna));
    if (fine.isEmpty())
        return lungo(parole, size);
    // Room is kept for the space and the suffix, so the result stays within the column. With size
    // 40 and `fine` "12", the words fill 37 characters and " 12" brings the total to 40. For a
    // column with no size the subtraction goes negative, lungo falls back to 255, and the suffix
    // is added on top of that.
    return lungo(parole, size - int(fine.size()) - 1) + QLatin1Char(' ') + fine;
}

// A valid EAN-13 of twelve digits and its check digit.
QString ean13(const QString &dodici)
{
    // The twelve digits are weighted 1, 3, 1, 3… from the left. `dodici` must hold at least twelve
    // digits.
    int somma = 0;
    for (int i = 0; i < 12; ++i)
        somma += dodici.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer % 10 turns a sum that is already a multiple of ten into check digit 0 rather than
    // 10. For t = 1 the catalogue passes "978880000001": its weighted sum is 73, so the check
    // digit is 7.
    return dodici + QString::number((10 - somma % 10) % 10);
}

QString codiceInterno(int titolo)
{
    // Builds a 13-character code, unique per title, for example "8000000000005" for title 5. The
    // page totals find a title's rows by this code.
    return s("8%1").arg(titolo, 12, 10, QLatin1Char('0'));
}
QString isbn(int titolo)
{
    // Builds "88" and then 5100000 + t padded to eight digits, for example "8805100007" for title
    // 7. The running total of the deliveries print-out finds rows by this code.
    return s("88%1").arg(5100000 + titolo, 8, 10, QLatin1Char('0'));
}
double prezzo(int titolo)
{
    // Every third title costs over a thousand, so amounts need thousands separators. Title 3 costs
    // 1237.56; title 1 costs 19.90.
    return titolo % 3 == 0 ? 1234.56 + titolo : 18.9 + titolo;
}
double copie(int titolo)
{
    // Title 1 gets 999 copies so that at least one quantity has three digits. All other titles get
    // 1 to 7 copies: title 7 gets 1, title 6 gets 7.
    return titolo == 1 ? 999 : 1 + titolo % 7;
}

// A text the page painted: its page, its box in points and the text.
struct Scritta {
    int page;
    // The box is in points, converted by esporta, so it can be compared directly with the word
    // boxes read back from the PDF.
    QRectF box;
    QString text;
};

// A word of pdftotext's page as printed (its XML entities read).
QString testoParola(QString testo)
{
    testo.replace(s("&lt;"), s("<")).replace(s("&gt;"), s(">")).replace(s("&quot;"), s("\""));
    // &amp; is replaced last, so "&amp;lt;" becomes the literal "&lt;" instead of being read twice
    // and turned into "<".
    return testo.replace(s("&apos;"), s("'")).replace(s("&amp;"), s("&"));
}

// The words that lie outside every box of their page holding their text, as "page: word".
QStringList paroleFuoriDalRiquadro(const QVector<reportpdf::Word> &parole, const QVector<Scritta> &scritte,
                                   double tolleranza = 0.6)
{
    QStringList fuori;
    for (const reportpdf::Word &w : parole) {
        const QString &testo = w.text;
        const QRectF parola(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax));
        // A word passes when some text painted on the same page contains it and that text's box,
        // widened by `tolleranza` points on every side, holds the word's whole box. The match is
        // by substring, so a short word such as "1" can be covered by any text that contains it.
        const bool dentro = std::any_of(scritte.begin(), scritte.end(), [&](const Scritta &sc) {
            return sc.page == w.page && sc.text.contains(testo) &&
                   sc.box.adjusted(-tolleranza, -tolleranza, tolleranza, tolleranza).contains(parola);
        });
        if (dentro)
            continue;
        // Where the text was meant to go: the first box of the page that holds it.
        QString riquadro = s("none");
        // The box named in the message is only a hint for the reader; the pass or fail decision
        // was already made above.
        for (const Scritta &sc : scritte)
            if (sc.page == w.page && sc.text.contains(testo)) {
                riquadro = s("%1, %2 - %3, %4")
                               .arg(sc.box.left(), 0, 'f', 1)
                               .arg(sc.box.top(), 0, 'f', 1)
                               .arg(sc.box.right(), 0, 'f', 1)
                               .arg(sc.box.bottom(), 0, 'f', 1);
                break;
            }
        // Each entry names the page, the word, its box and the intended box, so a failing
        // expectation shows where the text went.
        fuori << s("%1: %2 (%3, %4 - %5, %6 in %7)")
                     .arg(w.page)
                     .arg(testo)
                     .arg(w.xMin, 0, 'f', 1)
                     .arg(w.yMin, 0, 'f', 1)
                     .arg(w.xMax, 0, 'f', 1)
                     .arg(w.yMax, 0, 'f', 1)
                     .arg(riquadro);
    }
    return fuori;
}

// The number printed after the word `didascalia` on its line (the first such word of the page).
std::optional<double> numeroDopo(const QVector<reportpdf::Word> &pagina, const QString &didascalia)
{
    // Only words whose text equals the caption exactly are tried. If the first such caption has no
    // number beside it, the next one on the page is tried.
    for (const reportpdf::Word &d : pagina) {
        if (d.text != didascalia)
            continue;
        const reportpdf::Word *vicino = nullptr;
        // "On its line" means the word's top lies within one point of the caption's top. The word
        // must start right of the caption and consist only of digits, dots and commas. Of those,
        // the leftmost one wins.
        for (const reportpdf::Word &w : pagina)
            if (std::abs(w.yMin - d.yMin) < 1 && w.xMin > d.xMax &&
                w.text.contains(QRegularExpression(s("^[0-9.,]+$"))) && (!vicino || w.xMin < vicino->xMin))
                vicino = &w;
        if (vicino)
            return reportpdf::italianNumber(vicino->text);
    }
    return std::nullopt;
}

// A running total at the foot of the pages: after `didascalia`, the sum over the rows printed
// so far of what `righe` reads from each page's rows.
struct Progressivo {
    // The caption that the foot of each page prints before its running total.
    QString didascalia;
    // Gives the part of the total that the rows of one page contribute. The test adds these parts
    // page by page.
    std::function<double(const QVector<reportpdf::Word> &pagina)> righe;
    std::optional<double> tutto; // what the last page shows: every row's
};

// One print-out under test. `esporta` writes the PDF and returns success. `pagineMinime` is the
// fewest pages the long data must produce. An empty `progressivi` means no totals are checked.
struct Stampa {
    const char *nome;
    std::function<bool(const QString &pdf)> esporta;
    int pagineMinime = 1;
    std::vector<Progressivo> progressivi;
};

class TutteLeStampe : public fixture::ArchivioTest
{
  protected:
    // The builders run in a fixed order because each reads rows from the ones before. The lists
    // and reservations need the titles and classes, and the specimen movements read the article
    // descriptions back with a SELECT.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Two decimals make the 0.005 tolerance of the total checks half a cent.
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.SCUO_BARCODE = s("S");
        // These tables are emptied so that the print-outs show only the rows inserted below.
        for (const char *t : {"TB_DITTA", "TB_TIPIDOC", "TB_SUBCATEGCLI", "TB_SUBCATEG", "TB_CATEGORIA",
                              "SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ASSOCIA", "SCUO_ACCONTI"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        ditta();
        catalogo();
        scuola();
        prenotazioni();
        documenti();
    }
    void TearDown() override
    {
        // The observer is cleared again so that no callback capturing `this` outlives the fixture.
        report::setTextObserver({});
        ArchivioTest::TearDown();
    }

    void ditta()
    {
        // Draws a wide, solid logo so the letterhead has an image to lay out next to the long
        // company lines.
        QImage logo(900, 300, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.fillRect(20, 20, 860, 260, Qt::darkBlue);
        p.end();
        m_logo = m_dir + s("/logo.png");
        ASSERT_TRUE(logo.save(m_logo));
        // The e-mail address is filled to its column, its last three characters are dropped and
        // ".it" is appended. It keeps the column's length and still ends in a domain.
        esegui(
            s("INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, RAGSOC2, FISC_VIA, FISC_NCIV, FISC_CAP, "
              "FISC_LOCALITA, FISC_PROV, PIVA, CF, TEL, FAX, E_MAIL, SITO, Logo) VALUES (1, 1000, ?, ?, ?, "
              "'1234/B', '00184', ?, 'RM', '01234567890', 'RSSMRA80A01H501U', ?, ?, ?, ?, ?)"),
            {pieno("TB_DITTA", "RAGSOC", s("Libreria Internazionale Scolastica e Universitaria Àncora")),
             pieno("TB_DITTA", "RAGSOC2", s("di Mario Rossi & Figli Società in accomandita semplice")),
             pieno("TB_DITTA", "FISC_VIA", s("Via della Conciliazione e dei Santi Pietro e Paolo")),
             pieno("TB_DITTA", "FISC_LOCALITA", s("San Giovanni in Fiore della Valle")),
             pieno("TB_DITTA", "TEL", s("+39 06 1234567 / +39 335 1234567")), s("+39 06 7654321"),
             pieno("TB_DITTA", "E_MAIL", s("amministrazione.ordini.scolastici@libreriaancora")).chopped(3) +
                 s(".it"),
             s("https://www.libreria-internazionale-ancora.it/scolastica/prenotazioni"), m_logo});
    }

    void catalogo()
    {
        // Odd titles go under category 10 and even titles under category 20.
        esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (10, ?), (20, ?)"),
               {pieno("TB_CATEGORIA", "DESCRIZIONE", s("Narrativa italiana e straniera contemporanea")),
                pieno("TB_CATEGORIA", "DESCRIZIONE", s("Scolastica secondaria di secondo grado"))});
        for (int m = 1; m <= 5; ++m)
            esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (?, ?)"),
                   {m, pieno("TB_SUBCATEG", "DESCRSUBCAT",
                             s("Lingua e letteratura italiana, storia e geografia"), QString::number(m))});
        // There are thirty publishers, numbered with a suffix; title t belongs to publisher 1 + t
        // % 30.
        for (int m = 1; m <= MARCHE; ++m)
            esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES (?, ?, 'V')"),
                   {m, pieno("TB_MARCA", "DESCRIZIONE", s("Casa Editrice Giuseppe Principato Milano"),
                             QString::number(m))});
        // Suppliers 300, 301 and 302 are each linked to every publisher, so each publisher has
        // three suppliers.
        for (int f = 0; f < 3; ++f) {
            esegui(
                s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, FISC_NCIV, CAP, "
                  "FISC_LOCALITA, FISC_PROV, E_MAIL, PIVA, TEL, FAX) VALUES (?, 'F', ?, ?, '1200', '20121', "
                  "?, "
                  "'MI', ?, '09876543210', '+39 02 12345678', '+39 02 87654321')"),
                {FORNITORE + f,
                 pieno("TB_ANAGRAFICA", "RAGSOC",
                       s("Distribuzione Libri Scolastici e Universitari dell'Italia Settentrionale"),
                       QString::number(f)),
                 pieno("TB_ANAGRAFICA", "FISC_VIA", s("Viale Giovanni Battista Pergolesi angolo")),
                 pieno("TB_ANAGRAFICA", "FISC_LOCALITA", s("Cassina de' Pecchi Sant'Agata")),
                 pieno("TB_ANAGRAFICA", "E_MAIL", s("ordini.scolastica.distribuzione@esempio")).chopped(3) +
                     s(".it")});
            for (int m = 1; m <= MARCHE; ++m)
                esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, 1)"),
                       {m, FORNITORE + f});
        }
        for (int t = 1; t <= TITOLI; ++t) {
            // Every title is exactly 60 characters: 57 characters of words, a space and the
            // title's two-digit number. Title 5, for example, ends in " 05".
            const QString titolo =
                lungo(s("Nuovo corso di lingua e letteratura italiana per i licei %1").arg(t), 60).left(57) +
                s(" %1").arg(t, 2, 10, QLatin1Char('0'));
            // The volume is t % 4, with multiples of four given 99, so some rows carry a two-digit
            // value.
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, CATEGORIA, "
                     "SUBCATEGORIA, "
                     "LINEA, COD_IVA, PREZZO, PREZZO_ACQ, QTA, QTA_TMP, CODBAR_UNITARIO, L_ISBN, L_VOLUME, "
                     "L_EDIZIONE, ANNULLATO) VALUES (?, ?, ?, ?, ?, ?, ?, 4, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                   {t, codiceInterno(t), titolo, 1 + t % MARCHE, t % 2 ? 10 : 20, 1 + t % 5,
                    s("Giovanni Battista Dell'Acqua, Maria Teresa Sant'Ambrogio"), prezzo(t), prezzo(t) * 0.7,
                    copie(t) + 1, copie(t) * 3, ean13(s("97888%1").arg(t, 7, 10, QLatin1Char('0'))), isbn(t),
                    t % 4 == 0 ? 99 : t % 4, s("Ediz. aggiornata")});
            // The inventory date matches the DATA_STAMPA that the inventory print-outs below are
            // given.
            esegui(
                s("INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, PREZZO_ACQUISTO, "
                  "PREZZO_VENDITA) VALUES (?, '20240701', ?, ?, ?)"),
                {t, copie(t), prezzo(t) * 0.7, prezzo(t)});
        }
    }

    void scuola()
    {
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, ?)"),
               {pieno("SCUO_SPECIALIZZA", "SPECIALIZZA", s("Scientifico opzione scienze applicate"))});
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, "
                 "COD_MINISTERIALE) VALUES (1, ?, ?, ?, '1234/B', ?, 'RM', 'RMIS01200X')"),
               {pieno("SCUO_SCUOLA", "TIPO", s("Istituto di Istruzione Superiore Statale")),
                pieno("SCUO_SCUOLA", "NOMINATIVO", s("Leonardo da Vinci Galileo Galilei Maria Montessori")),
                pieno("SCUO_SCUOLA", "INDIRIZZO", s("Via dei Quattro Cantoni e delle Sette Chiese")),
                pieno("SCUO_SCUOLA", "COMUNE", s("San Giovanni in Fiore della Valle"))});
        // Creates classes 10 to 14 of school 1, with 28 to 32 pupils and the long section name.
        for (int c = 0; c < 5; ++c)
            esegui(
                s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, AGG_DATA) "
                  "VALUES (?, 1, ?, ?, 3, ?, ?)"),
                {CLASSE + c, 1 + c, pieno("SCUO_CLASSE", "SEZIONE", s("B sperimentale bilingue")), 28 + c,
                 QDateTime(QDate(2024, 9, 2), QTime(0, 0))});
        // One counter numbers the rows of both loops, so list codes never repeat across classes.
        int riga = 1;
        for (int t = 1; t <= TITOLI; ++t)
            esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, ?, 0)"),
                   {riga++, CLASSE, t, t % 3});
        // Each of classes 11 to 14 lists every ninth title, starting from its own number. Class
        // 11, for example, lists titles 1, 10, …, 82, ten titles in all.
        for (int c = 1; c < 5; ++c)
            for (int t = c; t <= TITOLI; t += 9)
                esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, 0, 0)"),
                       {riga++, CLASSE + c, t});
    }

    void prenotazioni()
    {
        for (int a = 0; a < ALUNNI; ++a) {
            esegui(
                s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, TEL, "
                  "FLAG_PAUSA_ORDINI) VALUES (?, 'C', ?, ?, ?, ?, ?, 0)"),
                {1000 + a, s("%1").arg(1000 + a), s("Alunno %1").arg(a),
                 pieno("TB_ANAGRAFICA", "COGNOME", s("Dell'Acqua Santangelo Buonarroti"), QString::number(a)),
                 pieno("TB_ANAGRAFICA", "NOME", s("Niccolò Maria Àlvaro Giuseppe")),
                 pieno("TB_ANAGRAFICA", "TEL", s("+39 335 1234567 / 06 7654321"))});
            for (int k = 0; k < 3; ++k) {
                fixture::Riga r;
                r.cliente = 1000 + a;
                // Pupil a books titles 3a+1 to 3a+3. Pupil 0 takes titles 1 to 3 and pupil 29
                // takes 88 to 90, so each title is booked once across the thirty pupils. Title 1
                // is booked with its 999 copies.
                r.libro = 1 + (a * 3 + k) % TITOLI;
                r.rifLista = CLASSE + a % 5;
                r.data = QDate(2024, 9, 1).addDays(a % 20);
                r.qta = copie(r.libro);
                r.stato = 2;
                prenota(r);
            }
        }
        // The pupil of the reservation sheet books sixty titles more.
        for (int t = 4; t <= 63; ++t) {
            // These rows give pupil 1000 each of titles 1 to 63 once. The loop runs over titles 4
            // to 63: odd titles get STATO 2, so they count among the "arrivate" summed in the
            // test, and even titles get STATO 1.
            fixture::Riga r;
            r.cliente = 1000;
            r.libro = t;
            r.rifLista = CLASSE;
            r.qta = copie(t);
            r.stato = t % 2 ? 2 : 1;
            prenota(r);
        }
        // Three payments of 1234.50, 2469.00 and 3703.50 are recorded for pupil 1000.
        for (int i = 0; i < 3; ++i)
            esegui(s("INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO) VALUES (?, "
                     "1000, "
                     "?, ?)"),
                   {i + 1, QDateTime(QDate(2024, 9, 1 + i), QTime(0, 0)), 1234.5 * (i + 1)});
    }

    void documenti()
    {
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, ?, 'ORDF'), (31, ?, "
                 "'SAGG')"),
               {pieno("TB_TIPIDOC", "DESCRIZONE", s("Ordine a fornitore per la scolastica")),
                pieno("TB_TIPIDOC", "DESCRIZONE", s("Copie saggio per docenti e scuole"))});
        esegui(s("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (4, ?)"),
               {pieno("TB_SUBCATEGCLI", "DESCR_SUBCATCLI", s("Docenti delle scuole secondarie"))});
        // The teacher's long address appears twice, once in the fiscal columns and once in the
        // MERCE_ columns, so both blocks of the specimen document are filled.
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, RAGSOC2, COGNOME, NOME, "
              "FISC_VIA, FISC_NCIV, CAP, FISC_LOCALITA, FISC_PROV, PIVA, CF, MERCE_VIA, MERCE_NCIV, "
              "MERCE_CAP, MERCE_LOCALITA, MERCE_PROV) VALUES (?, 'C', 4, ?, ?, 'Sant''Ambrogio', "
              "'Maria Teresa', ?, '1234/B', '40100', ?, 'BO', '01234567890', 'SNTMTR70A41A944K', ?, '12', "
              "'40100', ?, 'BO')"),
            {DOCENTE, pieno("TB_ANAGRAFICA", "RAGSOC", s("Prof.ssa Maria Teresa Sant'Ambrogio Buonarroti")),
             pieno("TB_ANAGRAFICA", "RAGSOC2", s("Dipartimento di lettere classiche e moderne")),
             pieno("TB_ANAGRAFICA", "FISC_VIA", s("Via dei Quattro Cantoni e delle Sette Chiese")),
             pieno("TB_ANAGRAFICA", "FISC_LOCALITA", s("San Lazzaro di Savena Castel")),
             pieno("TB_ANAGRAFICA", "MERCE_VIA", s("Piazza di Porta Ravegnana e delle Due Torri")),
             pieno("TB_ANAGRAFICA", "MERCE_LOCALITA", s("Casalecchio di Reno Ceretolo"))});
        documento(ORDINE, 10, FORNITORE, QDate(2024, 9, 10));
        documento(SAGGIO, 31, DOCENTE, QDate(2024, 9, 12));
        // Each title gets one movement in the order and one in the specimen document. ORDINE_2 is
        // set to the title number. The specimen rows copy the article's 60-character description.
        for (int t = 1; t <= TITOLI; ++t) {
            esegui(
                s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
                  "COD_MONETA, STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, ?, ?, ?, ?, ?, 1, 0, 0, ?, 0)"),
                {ORDINE, t, s("Titolo %1").arg(t), s("O"), copie(t), prezzo(t), t});
            esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
                     "COD_MONETA, STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, ?, ?, 'S', ?, ?, 1, 0, 0, "
                     "?, 0)"),
                   {SAGGIO, t, valore(s("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = ?"), {t}),
                    copie(t), prezzo(t), t});
        }
        // The movements of title 1 behind the article situation: one document for each pupil.
        for (int a = 0; a < ALUNNI; ++a) {
            // Thirty documents of type 31, numbered 800 to 829, each hold one movement of title 1
            // with 1 to 4 pieces. These documents are what the "altri documenti" print-out lists.
            documento(800 + a, 31, 1000 + a, QDate(2024, 9, 1).addDays(a));
            esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
                     "N_COLLI, STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, 1, 'Titolo 1', 'S', ?, ?, 2, "
                     "0, 0, "
                     "1, 0)"),
                   {800 + a, 1 + a % 4, prezzo(1)});
        }
    }

    // Exports one print-out, noting the box of every text it paints.
    bool esporta(const Stampa &stampa, const QString &pdf)
    {
        // The noted boxes start empty for each export, so every check sees only this print-out's
        // texts.
        m_scritte.clear();
        report::setTextObserver([this](int page, const QRectF &box, const QString &text) {
            // Boxes arrive in report units and are scaled to points to match the word boxes read
            // from the PDF.
            const double pt = reportpdf::POINTS_PER_UNIT;
            // Line separators and newlines become spaces, so a word from a wrapped line is still
            // found by `contains`.
            m_scritte.append({page, QRectF(box.topLeft() * pt, box.size() * pt),
                              QString(text)
                                  .replace(QChar::LineSeparator, QLatin1Char(' '))
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '))});
        });
        const bool ok = stampa.esporta(pdf);
        // The observer is removed once the export ends, so later renders do not append to
        // `m_scritte`.
        report::setTextObserver({});
        return ok;
    }

    QString m_logo;
    QVector<Scritta> m_scritte;
};

// The rows of a page known by their code: `codice(t)` of each title t printed adds `valore(t)`.
std::function<double(const QVector<reportpdf::Word> &)> perCodice(std::function<QString(int)> codice,
                                                                  std::function<double(int)> valore)
{
    // A word adds a value only when its whole text equals a title's code, and a code printed twice
    // on a page counts twice. A page showing the codes of titles 6 and 7 adds 7 + 1 = 8 copies.
    return [codice, valore](const QVector<reportpdf::Word> &pagina) {
        QHash<QString, double> valori;
        for (int t = 1; t <= TITOLI; ++t)
            valori.insert(codice(t), valore(t));
        double somma = 0;
        for (const reportpdf::Word &w : pagina)
            somma += valori.value(w.text);
        return somma;
    };
}

// The numbers of a page's rows printed just before (or after) the word `accanto` on its line.
std::function<double(const QVector<reportpdf::Word> &)> numeriAccanto(const QString &accanto, bool dopo)
{
    // For each `accanto` word, the number is taken from the nearest word on the same line, to its
    // right when `dopo` is set and to its left otherwise. For a row printed as "3 x 19,90 =
    // 59,70", "x" with `dopo` false reads 3, and "=" with `dopo` true reads 59,70.
    return [accanto, dopo](const QVector<reportpdf::Word> &pagina) {
        double somma = 0;
        for (const reportpdf::Word &a : pagina) {
            if (a.text != accanto)
                continue;
            const reportpdf::Word *vicino = nullptr;
            for (const reportpdf::Word &w : pagina)
                if (std::abs(w.yMin - a.yMin) < 1 && (dopo ? w.xMin > a.xMax : w.xMax < a.xMin) &&
                    (!vicino || (dopo ? w.xMin < vicino->xMin : w.xMax > vicino->xMax)))
                    vicino = &w;
            if (vicino)
                somma += reportpdf::italianNumber(vicino->text);
        }
        return somma;
    };
}

TEST_P(TutteLeStampe, NothingOverAnythingEveryWordInItsBoxAndPageTotalsAddUp)
{
    // The deliveries print-out is sorted by the radio button checked before the export.
    const auto arrivi = [](bool perScuola) {
        return [perScuola](const QString &pdf) {
            TFRM_STCONSEGNE f;
            f.findChild<QRadioButton *>(s(perScuola ? "RB_SCUOLA" : "RB_CODICE"))->setChecked(true);
            return f.QR_CONSEGNE().ExportPdf(pdf);
        };
    };
    // `valori` chooses the valued subclass. `modo` is set before the export, and the entries below
    // name its values 0, 1 and 2.
    const auto adozioni = [](int modo, bool valori) {
        return [modo, valori](const QString &pdf) {
            std::unique_ptr<TFRM_STAMPA_ADOZIONI> f = valori ? std::make_unique<TFRM_STAMPA_ADOZIONI_VALORI>()
                                                             : std::make_unique<TFRM_STAMPA_ADOZIONI>();
            f->CODICE_SCUOLA = 1;
            f->MODO = modo;
            return f->ExportPdf(pdf);
        };
    };
    const auto foglio = [](bool consegna, int installazione) {
        return [consegna, installazione](const QString &pdf) {
            // The entry named "con numero di servizio" passes 1100. Afterwards the value is set
            // back to 1000, the company row's ZUPCOD, for the print-outs that follow.
            IMPOSTAZIONI.ZUPCOD = installazione;
            TFRM_STPRENOTAZIONE f(consegna);
            f.COD_ALUNNO = 1000;
            f.CLASSE_PRENOTAZIONE = CLASSE;
            f.INTESTAZIONE = s("Dell'Acqua Santangelo Buonarroti 0 Niccolò Maria Àlvaro Giuseppe");
            f.ACCONTO = 1500;
            const bool ok = f.ExportPdf(pdf);
            IMPOSTAZIONI.ZUPCOD = 1000;
            return ok;
        };
    };
    const auto inventario = [this](int categoria, bool importi) {
        return [this, categoria, importi](const QString &pdf) {
            TFRM_STAMPA_INVENTARIO_03 f;
            f.DATA_STAMPA = s("20240701");
            f.CATEGORIA_STAMPA = categoria;
            // The value of `importi` is placed in `messaggi->answers` before the export. The entry
            // names tie true to the print-out with amounts.
            messaggi->answers = {importi};
            return f.ExportPdf(pdf);
        };
    };
    const auto copieOrdinate = perCodice(codiceInterno, copie);
    // These are the grand totals over all ninety titles, for example copies 999 + the sum of 1 + t
    // % 7 for t = 2 to 90. The document print-outs' final totals must equal them.
    double tutteLeCopie = 0, tuttoIlValore = 0;
    for (int t = 1; t <= TITOLI; ++t) {
        tutteLeCopie += copie(t);
        tuttoIlValore += copie(t) * prezzo(t);
    }
    // The total of arrivals is read from the database rather than worked out. It includes the
    // pupils' rows and the odd titles that pupil 1000 booked later.
    const double arrivate = valore(s("SELECT SUM(QTA) FROM TB_PRENOTAZIONI WHERE STATO = 2")).toDouble();
    // Each entry gives a name, an export, the fewest pages expected and the running totals to
    // check.
    const std::vector<Stampa> stampe{
        {"distribuzione", [](const QString &pdf) { return TFRM_STAMPA_DISTRIBUZIONE().ExportPdf(pdf); }, 2},
        {"altri documenti",
         [](const QString &pdf) {
             TFRM_STAMPA_ALTRIDOC f;
             f.CODICE_ARTICOLO = 1;
             f.TITOLO = s("Situazione documenti dell'articolo");
             // The condition limits the listed documents to type 31, which the thirty pupil
             // documents and the specimen use.
             f.CONDIZIONE = s(" TB_DOCUMENTI.COD_TIPO = 31");
             return f.ExportPdf(pdf);
         },
         2},
        {"consegne per cognome",
         arrivi(false),
         3,
         {{s("arrivati"), perCodice([](int t) { return isbn(t); }, copie), arrivate}}},
        {"consegne per scuola", arrivi(true), 3},
        {"foglio di prenotazione", foglio(false, 1000), 3},
        {"foglio di prenotazione con numero di servizio", foglio(false, 1100), 3},
        {"foglio di consegna", foglio(true, 1000), 2},
        {"saggio",
         [](const QString &pdf) {
             TFRM_STAMPA006 f;
             f.COD_DOCUMENTO_STAMPA = SAGGIO;
             return f.ExportPdf(pdf);
         },
         3,
         {{s("QUANTITA'"), copieOrdinate, tutteLeCopie},
          {s("COMPLESSIVO"), perCodice(codiceInterno, [](int t) { return copie(t) * prezzo(t); }),
           tuttoIlValore}}},
        {"ordine a fornitore",
         [](const QString &pdf) {
             TFRM_STORDINE f;
             f.COD_DOCUMENTO_STAMPA = ORDINE;
             return f.ExportPdf(pdf);
         },
         3,
         {{s("ordinare"), copieOrdinate, tutteLeCopie}}},
        {"alunni della classe",
         [](const QString &pdf) {
             TFRM_STAMPALUNNI f;
             f.CODICE_CLASSE = CLASSE;
             return f.ExportPdf(pdf);
         }},
        {"alunni della scuola con i titoli",
         [](const QString &pdf) {
             TFRM_STAMPAALUNNI_02 f;
             f.CODICE_SCUOLA = 1;
             return f.ExportPdf(pdf);
         },
         3},
        {"lista della classe",
         [](const QString &pdf) {
             TFRM_STLISTA f;
             f.CODICE_CLASSE = CLASSE;
             return f.ExportPdf(pdf);
         },
         3},
        {"adozioni per fornitore", adozioni(0, false), 3},
        {"adozioni per editore", adozioni(1, false), 3},
        {"adozioni per fornitore di seguito", adozioni(2, false), 3},
        {"adozioni valorizzate",
         adozioni(2, true),
         3,
         {{s("copie"), numeriAccanto(s("x"), false)}, {s("valore"), numeriAccanto(s("="), true)}}},
        {"adozioni per classe",
         [](const QString &pdf) {
             TFRM_STAMPA_ADOZIONI_2 f;
             f.CODICE_SCUOLA = 1;
             return f.ExportPdf(pdf);
         },
         3},
        {"inventario in corso",
         [](const QString &pdf) {
             TFRM_STAMPA_INVENTARIO_01 f;
             f.SQL_INVENTARIO.FORNITORE = FORNITORE;
             f.SQL_INVENTARIO.ORDINAMENTO = 1;
             f.FORNITORE_INVENTARIO = FORNITORE;
             f.ORDINAMENTO_INVENTARIO = s("[1] : Ordine Cod. Interno");
             return f.ExportPdf(pdf);
         },
         3},
        {"inventario con valori d'acquisto",
         [](const QString &pdf) {
             TFRM_STAMPA_INVENTARIO_02 f;
             f.DATA_STAMPA = s("20240701");
             return f.ExportPdf(pdf);
         },
         3},
        {"inventario per categoria con importi", inventario(0, true), 3},
        {"inventario di una categoria", inventario(20, false), 2},
    };
    for (const Stampa &stampa : stampe) {
        SCOPED_TRACE(stampa.nome);
        // The name, with spaces turned into underscores, becomes the file name, for example
        // "consegne_per_scuola.pdf".
        const QString pdf =
            m_dir +
            s("/%1.pdf").arg(QString::fromUtf8(stampa.nome).replace(QLatin1Char(' '), QLatin1Char('_')));
        ASSERT_TRUE(esporta(stampa, pdf));
        QVector<reportpdf::Word> parole = reportpdf::pdfWords(pdf);
        // Entities are decoded before any comparison, so the texts match what the report painted.
        for (reportpdf::Word &w : parole)
            w.text = testoParola(w.text);
        // The page count is taken from the last word read, and no words gives 0, which fails the
        // minimum-pages check.
        const int pagine = parole.isEmpty() ? 0 : parole.last().page;
        EXPECT_GE(pagine, stampa.pagineMinime);
        // Each check returns the words at fault, so an empty list passes and a failure lists them.
        EXPECT_EQ(reportpdf::overlappingWords(parole), QStringList());
        EXPECT_EQ(reportpdf::wordsOutside(parole, 10), QStringList());
        EXPECT_EQ(paroleFuoriDalRiquadro(parole, m_scritte), QStringList());
        // Nothing cut in the print-outs of the catalogue, schools, reservations and stock: no
        // name, title or publisher shortened with "…" (the documents' print-outs keep theirs).
        const bool documento = stampa.nome == std::string_view("saggio") ||
                               stampa.nome == std::string_view("ordine a fornitore");
        // U+2026 is the ellipsis character; finding it in a word means a text was shortened.
        QStringList accorciate;
        for (const reportpdf::Word &w : parole)
            if (!documento && w.text.contains(QChar(0x2026)))
                accorciate << w.text;
        EXPECT_EQ(accorciate, QStringList());

        for (const Progressivo &p : stampa.progressivi) {
            SCOPED_TRACE(p.didascalia.toStdString());
            double finora = 0;
            // The running total adds each page's rows before that page's footer is read. So page
            // 2's footer must equal the rows of pages 1 and 2 together.
            for (int pagina = 1; pagina <= pagine; ++pagina) {
                const QVector<reportpdf::Word> sue = reportpdf::pageWords(parole, pagina);
                finora += p.righe(sue);
                const std::optional<double> piede = numeroDopo(sue, p.didascalia);
                // A missing footer ends the whole test, because ASSERT returns from the test body.
                ASSERT_TRUE(piede.has_value()) << pagina;
                EXPECT_NEAR(*piede, finora, 0.005) << pagina;
            }
            // Requiring a positive total makes sure rows were actually recognised; otherwise
            // footers showing zero would match an empty sum on every page.
            EXPECT_GT(finora, 0);
            if (p.tutto)
                EXPECT_NEAR(finora, *p.tutto, 0.005);
        }
    }
}

// The class list has the letterhead on its first page only: there the school and class lines
// follow it, on later pages they open the page.
TEST_P(TutteLeStampe, ClassListLetterheadOnTheFirstPageAboveTheSchool)
{
    TFRM_STLISTA f;
    f.CODICE_CLASSE = CLASSE;
    const QString pdf = m_dir + s("/lista.pdf");
    ASSERT_TRUE(f.ExportPdf(pdf));
    const QVector<reportpdf::Word> parole = reportpdf::pdfWords(pdf);
    // Gives the top of the first word on the page equal to `testo`, or -1 when there is none. A
    // larger value lies lower on the page.
    const auto primo = [&](int pagina, const QString &testo) {
        for (const reportpdf::Word &w : reportpdf::pageWords(parole, pagina))
            if (w.text == testo)
                return w.yMin;
        return -1.0;
    };
    // "Libreria" opens the company name, so finding it means the letterhead is printed.
    ASSERT_GT(primo(1, s("Libreria")), 0);
    EXPECT_GT(primo(1, s("Scuola")), primo(1, s("Libreria")));
    EXPECT_GT(primo(1, s("Materia")), primo(1, s("Scuola")));
    // On page 2 the company name is absent, while the school and subject lines are still printed
    // in order.
    EXPECT_LT(primo(2, s("Libreria")), 0);
    EXPECT_GT(primo(2, s("Scuola")), 0);
    EXPECT_GT(primo(2, s("Materia")), primo(2, s("Scuola")));
}

// The suite runs on the SQLite backend only.
INSTANTIATE_TEST_SUITE_P(SQLite, TutteLeStampe, ::testing::Values(db::Backend::SQLite));

} // namespace

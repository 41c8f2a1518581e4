// Page 1 of every print-out, on one sample bookshop: its letterhead and logo, three publishers
// with their suppliers, a school with three classes and their lists, six pupils with their
// reservations, a supplier order, a specimen document and a stock-taking.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "masterdata/forms/distribution_print.h"
#include "masterdata/forms/other_documents_print.h"
#include "output/forms/specimen_print.h"
#include "output/forms/supplier_order_print.h"
#include "reservations/forms/arrivals_print.h"
#include "reservations/forms/reservation_slips_print.h"
#include "schools/forms/school_print_forms.h"
#include "stock/forms/stock_print_forms.h"

#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace screenshots
{

namespace
{

// Converts from UTF-8 because several literals contain accented letters.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// One sample title. marca is a publisher code from 1 to 3, and materia is a subject code from 1 to
// 5. volume 2 limits a title to the third class. copie gives both the stock, as a quarter, and the
// supplier-order quantity.
struct Titolo {
    int codice;
    const char *titolo, *barre, *interno, *autore;
    int marca, materia, volume;
    double prezzo, copie;
};

// Ten titles. Their codice values 1 to 10 are used directly as article codes, list rows and
// reservation books.
const Titolo kTitoli[] = {
    {1, "Matematica.blu 2.0 vol. 1 con Tutor", "9788808320841", "ZA-0841", "Bergamini, Barozzi, Trifone", 1,
     1, 1, 31.2, 24},
    {2, "Matematica.blu 2.0 vol. 2 con Tutor", "9788808320858", "ZA-0858", "Bergamini, Barozzi, Trifone", 1,
     1, 2, 31.2, 22},
    {3, "L'Amaldi per i licei scientifici.blu vol. 1", "9788808537003", "ZA-7003", "Ugo Amaldi", 1, 4, 1,
     36.9, 18},
    {4, "Grammatica viva, edizione con esercizi", "9788839302212", "MO-2212", "Marcello Sensini", 2, 2, 99,
     24.5, 26},
    {5, "Storia e storiografia 1, dalla preistoria", "9788824745123", "MO-5123", "Desideri, Codovini", 2, 3,
     1, 27.5, 25},
    {6, "Storia e storiografia 2, dall'impero romano", "9788824745130", "MO-5130", "Desideri, Codovini", 2, 3,
     2, 27.5, 25},
    {7, "English Plus Intermediate Student's Book", "9780194200394", "OX-0394", "Wetz, Pye", 3, 5, 0, 31.9,
     21},
    {8, "Performer B2 Updated, Student's Book", "9788808420121", "ZA-0121", "Spiazzi, Tavella, Layton", 1, 5,
     0, 34.6, 19},
    {9, "Atlante storico, nuova edizione", "9788808999990", "ZA-9999", "AA.VV.", 1, 3, 99, 14.9, 12},
    {10, "Il nuovo Rocci, vocabolario greco-italiano", "9788820133160", "MO-3160", "Lorenzo Rocci", 2, 2, 99,
     118.0, 6},
};

// Each ? in the SQL is bound, in order, to the next value in v.
void esegui(db::Database &d, const char *sql, const QVariantList &v = {})
{
    bound::exec(d, u(sql), v);
}

void riempi(db::Database &d, const QString &logo)
{
    // Empties these tables so the fixed codes inserted below are the only rows in them.
    for (const char *t : {"TB_DITTA", "TB_TIPIDOC", "TB_SUBCATEG", "TB_CATEGORIA", "SCUO_SCUOLA",
                          "SCUO_SPECIALIZZA", "SCUO_ASSOCIA", "SCUO_ACCONTI", "TB_SUBCATEGCLI"})
        bound::exec(d, u("DELETE FROM ") + QLatin1String(t));
    esegui(d,
           "INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
           "FISC_PROV, PIVA, CF, TEL, FAX, E_MAIL, SITO, Logo) VALUES (1, 1000, 'Libreria Scolastica Àncora "
           "S.r.l.', 'Via Roma', '12', '24121', 'Bergamo', 'BG', '01234567890', '01234567890', '035 123456', "
           "'035 654321', 'ordini@libreria-ancora.it', 'www.libreria-ancora.it', ?)",
           {logo});
    esegui(d, "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (20, 'Scolastica')");
    const char *materie[] = {"Matematica", "Italiano", "Storia", "Fisica", "Inglese"};
    for (int m = 0; m < 5; ++m)
        esegui(d, "INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (?, ?)", {m + 1, u(materie[m])});
    const char *marche[] = {"Zanichelli", "Mondadori Education", "Oxford University Press"};
    for (int m = 0; m < 3; ++m)
        esegui(d, "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES (?, ?, 'V')",
               {m + 1, u(marche[m])});
    esegui(d, "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, FISC_NCIV, CAP, FISC_LOCALITA, "
              "FISC_PROV, E_MAIL, PIVA, TEL, FAX) VALUES (300, 'F', 'Distribuzione Libri Lombardia S.p.A.', "
              "'Viale Monza', '120', '20127', 'Milano', 'MI', 'ordini@dll.it', '09876543210', '02 1234567', "
              "'02 7654321'), (301, 'F', 'Messaggerie Scolastiche S.r.l.', 'Via Emilia', '4', '40100', "
              "'Bologna', 'BO', 'scuola@messaggerie.it', '05678901234', '051 123456', '051 654321')");
    // Publishers 1 and 2 go to supplier 300 and publisher 3 goes to supplier 301.
    for (int m = 1; m <= 3; ++m)
        esegui(d, "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, 1)",
               {m, m == 3 ? 301 : 300});
    // The purchase price is 75% of the list price. Stock is copie / 4 with integer division, so 24
    // gives 6 and 26 also gives 6. The ISBN is the barcode with its first three digits dropped,
    // keeping ten.
    for (const Titolo &t : kTitoli) {
        esegui(
            d,
            "INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, CATEGORIA, SUBCATEGORIA, "
            "LINEA, "
            "COD_IVA, PREZZO, PREZZO_ACQ, QTA, QTA_TMP, CODBAR_UNITARIO, L_ISBN, L_VOLUME, ANNULLATO) VALUES "
            "(?, ?, ?, ?, 20, ?, ?, 4, ?, ?, ?, ?, ?, ?, ?, 0)",
            {t.codice, u(t.interno), u(t.titolo), t.marca, t.materia, u(t.autore), t.prezzo, t.prezzo * 0.75,
             double(int(t.copie) / 4), double(int(t.copie) / 4), u(t.barre), u(t.barre).mid(3, 10),
             t.volume});
        // The inventory date 20260701 matches the DATA_STAMPA of the two stocktaking prints.
        esegui(d,
               "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, PREZZO_ACQUISTO, "
               "PREZZO_VENDITA) VALUES (?, '20260701', ?, ?, ?)",
               {t.codice, double(int(t.copie) / 4), t.prezzo * 0.75, t.prezzo});
    }

    esegui(d, "INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')");
    esegui(d, "INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, "
              "COD_MINISTERIALE) VALUES (1, 'Liceo Scientifico', 'Filippo Lussana', 'Via Angelo Maj', '1', "
              "'Bergamo', 'BG', 'BGPS02000G')");
    // The loop gives class 10 as year 1 A with 24 pupils, class 11 as year 1 B with 25, and class
    // 12 as year 2 A with 26.
    for (int c = 0; c < 3; ++c)
        esegui(
            d,
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, AGG_DATA) VALUES "
            "(?, 1, ?, ?, 3, ?, ?)",
            {10 + c, 1 + c / 2, c % 2 ? u("B") : u("A"), 24 + c, bound::day(QDate(2026, 6, 10))});
    // Titles 2 and 6 (volume 2) appear only in class 12. Classes 10 and 11 get 8 rows each and
    // class 12 gets 10, for 26 rows in all. Column A is 2 for title 9, 1 for title 10 and 0
    // otherwise.
    int riga = 1;
    for (int c = 0; c < 3; ++c)
        for (const Titolo &t : kTitoli)
            if (t.volume != 2 || c == 2)
                esegui(d, "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, ?, 0)",
                       {riga++, 10 + c, t.codice, t.codice == 9 ? 2 : (t.codice == 10 ? 1 : 0)});

    const char *alunni[][2] = {{"Rossi", "Giulia"},    {"Bianchi", "Luca"},  {"Colombo", "Sofia"},
                               {"Ferrari", "Niccolò"}, {"Esposito", "Anna"}, {"Ricci", "Matteo"}};
    // Pupils get codes 1000 to 1005 and internal codes 101 to 106. Their phone suffix is a
    // two-digit index, 00 to 05.
    for (int a = 0; a < 6; ++a) {
        esegui(d,
               "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, TEL, "
               "FLAG_PAUSA_ORDINI) VALUES (?, 'C', ?, ?, ?, ?, ?, 0)",
               {1000 + a, QString::number(101 + a), u(alunni[a][0]) + QLatin1Char(' ') + u(alunni[a][1]),
                u(alunni[a][0]), u(alunni[a][1]),
                QStringLiteral("333 12345%1").arg(a, 2, 10, QLatin1Char('0'))});
        for (const Titolo &t : kTitoli) {
            // Skips a title when (codice + a) % 3 == 0. For pupil 0 that drops titles 3, 6 and 9,
            // leaving seven reservations.
            if ((t.codice + a) % 3 == 0)
                continue;
            // State 3 wins when (codice + a) % 4 == 0. Otherwise the state is 2 when (2·codice +
            // a) % 3 == 0, and 1 in any other case. For pupil 1 and title 1: 2 % 4 is not 0, but 3
            // % 3 is, so the state is 2. Pupil 0 never gets state 2, because those titles are the
            // ones skipped.
            const int stato = (t.codice + a) % 4 == 0 ? 3 : ((t.codice * 2 + a) % 3 == 0 ? 2 : 1);
            // Each pupil reserves for class 10 + a % 3. QTA_RIT is 1 only in state 3, and
            // FLAG_COLIBRI is set only for titles 5 and 10.
            esegui(d,
                   "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                   "DATA_PRENOT, "
                   "QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, "
                   "FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES (?, ?, ?, 0, 1, ?, 1, ?, "
                   "?, 0, "
                   "0, 0, 0, 0, ?, 0, 0)",
                   {1000 + a, t.codice, 10 + a % 3, bound::day(QDate(2026, 6, 15 + a)), stato == 3 ? 1 : 0,
                    stato, t.codice % 5 == 0 ? 1 : 0});
        }
    }
    // Pupil 1000 gets a deposit of 50 on the date of the first reservation.
    esegui(
        d,
        "INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO) VALUES (1, 1000, ?, 50)",
        {bound::day(QDate(2026, 6, 15))});

    esegui(d,
           "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine a fornitore', 'ORDF'), "
           "(31, 'Copie saggio', 'SG')");
    esegui(d, "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (4, 'Docenti')");
    // Customer 700 is in subcategory 4 and receives the specimen document.
    esegui(
        d,
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COGNOME, NOME, FISC_VIA, "
        "FISC_NCIV, CAP, FISC_LOCALITA, FISC_PROV) VALUES (700, 'C', 4, 'Prof.ssa Anna Bianchi', 'Bianchi', "
        "'Anna', 'Via Verdi', '7', '24121', 'Bergamo', 'BG')");
    int documento = 500;
    // Builds two documents. Code 500 is the type 10 order to supplier 300, numbered 12 (500 −
    // 488). Code 501 is the type 31 specimen for customer 700, numbered 13.
    for (const auto &[tipo, conto] : {std::pair{10, 300}, std::pair{31, 700}}) {
        provadoc::scriviDocumento(d,
                                  {.tipo = tipo,
                                   .anagrafica = conto,
                                   .data = QDate(2026, 6, 20),
                                   .numero = QString::number(documento - 488)},
                                  {}, documento);
        // The order gets all ten titles, with quantity copie and TIPO O. The specimen gets only
        // titles 1 to 4, one copy each, with TIPO S. ORDINE_2 holds the title code.
        for (const Titolo &t : kTitoli)
            if (tipo == 10 || t.codice <= 4)
                esegui(
                    d,
                    "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
                    "N_COLLI, COD_MONETA, STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, ?, ?, ?, ?, ?, 1, "
                    "1, 0, "
                    "0, ?, 0)",
                    {documento, t.codice, u(t.titolo), tipo == 10 ? u("O") : u("S"),
                     tipo == 10 ? t.copie : 1.0, t.prezzo, t.codice});
        ++documento;
    }
}

// Every print-out's page 1, made once.
const QMap<QString, QImage> &pagine()
{
    // The first call builds every page and later calls return the same map, so the archive and the
    // PDFs are made once per run. If every export failed, the map stays empty and the next call
    // rebuilds everything.
    static QMap<QString, QImage> fatte;
    if (!fatte.isEmpty())
        return fatte;
    IMPOSTAZIONI = ZUP_Setting();
    // ZUPCOD 1000 is the value given to the firm row that riempi inserts.
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.SCUO_BARCODE = QStringLiteral("S");
    auto notifica = std::make_unique<RecordingNotifier>();
    // A raw pointer is kept so a later export can set answers, after ownership has moved into
    // IMPOSTA_NOTIFICA.
    RecordingNotifier *messaggi = notifica.get();
    IMPOSTA_NOTIFICA(std::move(notifica));
    // The archive copy and the folder of PDFs live only until this function returns. The pages are
    // loaded into memory before that.
    auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    QTemporaryDir dir;
    // Draws a 600×240 logo: a blue disc with the firm's name beside it. It is saved as a PNG whose
    // path goes into TB_DITTA.
    QImage logo(600, 240, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        QPainter p(&logo);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 70, 140));
        p.drawEllipse(QRect(20, 20, 200, 200));
        p.setPen(QColor(0, 70, 140));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(90);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(240, 0, 360, 240), Qt::AlignVCenter, QStringLiteral("Àncora"));
    }
    const QString fileLogo = dir.filePath(QStringLiteral("logo.png"));
    logo.save(fileLogo);
    riempi(archivio->db(), fileLogo);

    // Exports one print to PDF. If the export reports failure, nothing is stored, so the lookup in
    // registerPrintOuts yields a null image.
    const auto pagina1 = [&dir](const QString &nome, const std::function<bool(const QString &)> &esporta) {
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        if (!esporta(pdf))
            return;
        // pdftoppm renders only page 1 at 80 dpi. With -singlefile, it writes nome.png with no
        // page-number suffix. If the tool is missing or fails, the loaded QImage is null but is
        // still stored.
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                           dir.filePath(nome)});
        fatte.insert(nome, QImage(dir.filePath(nome + QStringLiteral(".png"))));
    };
    pagina1(QStringLiteral("print-distribution"),
            [](const QString &pdf) { return TFRM_STAMPA_DISTRIBUZIONE().ExportPdf(pdf); });
    pagina1(QStringLiteral("print-article-documents"), [](const QString &pdf) {
        TFRM_STAMPA_ALTRIDOC f;
        // Article 1 appears in both document 500 and document 501, and the condition keeps both
        // types 10 and 31.
        f.CODICE_ARTICOLO = 1;
        f.TITOLO = QStringLiteral("Documenti dell'articolo");
        f.CONDIZIONE = QStringLiteral(" TB_DOCUMENTI.COD_TIPO IN (10, 31)");
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-arrivals"), [](const QString &pdf) {
        TFRM_STCONSEGNE f;
        return f.QR_CONSEGNE().ExportPdf(pdf);
    });
    // false produces the reservation sheet and true the delivery sheet, both for pupil 1000 in
    // class 10.
    for (const bool consegna : {false, true})
        pagina1(consegna ? QStringLiteral("print-delivery-sheet") : QStringLiteral("print-reservation-sheet"),
                [consegna](const QString &pdf) {
                    TFRM_STPRENOTAZIONE f(consegna);
                    f.COD_ALUNNO = 1000;
                    f.CLASSE_PRENOTAZIONE = 10;
                    f.INTESTAZIONE = QStringLiteral("Rossi Giulia");
                    return f.ExportPdf(pdf);
                });
    pagina1(QStringLiteral("print-specimen"), [](const QString &pdf) {
        TFRM_STAMPA006 f;
        // 501 is the specimen document that riempi writes.
        f.COD_DOCUMENTO_STAMPA = 501;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-supplier-order"), [](const QString &pdf) {
        TFRM_STORDINE f;
        // 500 is the supplier order that riempi writes.
        f.COD_DOCUMENTO_STAMPA = 500;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-class-pupils"), [](const QString &pdf) {
        TFRM_STAMPALUNNI f;
        // Class 10 is year 1 A, the class with 24 pupils.
        f.CODICE_CLASSE = 10;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-school-pupils-titles"), [](const QString &pdf) {
        TFRM_STAMPAALUNNI_02 f;
        f.CODICE_SCUOLA = 1;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-class-list"), [](const QString &pdf) {
        TFRM_STLISTA f;
        f.CODICE_CLASSE = 10;
        return f.ExportPdf(pdf);
    });
    // Mode 0 is the supplier view and mode 1 the publisher view of the same school's adoptions.
    for (const int modo : {0, 1})
        pagina1(modo == 0 ? QStringLiteral("print-adoptions-by-supplier")
                          : QStringLiteral("print-adoptions-by-publisher"),
                [modo](const QString &pdf) {
                    TFRM_STAMPA_ADOZIONI f;
                    f.CODICE_SCUOLA = 1;
                    f.MODO = modo;
                    return f.ExportPdf(pdf);
                });
    pagina1(QStringLiteral("print-adoptions-valued"), [](const QString &pdf) {
        TFRM_STAMPA_ADOZIONI_VALORI f;
        f.CODICE_SCUOLA = 1;
        f.MODO = 2;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-adoptions-by-class"), [](const QString &pdf) {
        TFRM_STAMPA_ADOZIONI_2 f;
        f.CODICE_SCUOLA = 1;
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-stock-count"), [](const QString &pdf) {
        TFRM_STAMPA_INVENTARIO_01 f;
        // Supplier 300 carries publishers 1 and 2, so titles from publisher 3 are left out.
        f.SQL_INVENTARIO.FORNITORE = 300;
        f.SQL_INVENTARIO.ORDINAMENTO = 1;
        f.FORNITORE_INVENTARIO = 300;
        f.ORDINAMENTO_INVENTARIO = QStringLiteral("[1] : Ordine Cod. Interno");
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-stocktaking"), [](const QString &pdf) {
        TFRM_STAMPA_INVENTARIO_02 f;
        // The date matches the inventory rows that riempi writes.
        f.DATA_STAMPA = QStringLiteral("20260701");
        return f.ExportPdf(pdf);
    });
    pagina1(QStringLiteral("print-stocktaking-by-category"), [messaggi](const QString &pdf) {
        TFRM_STAMPA_INVENTARIO_03 f;
        f.DATA_STAMPA = QStringLiteral("20260701");
        // The recording notifier is given one true answer to return before this export runs.
        messaggi->answers = {true};
        return f.ExportPdf(pdf);
    });
    // The notifier is removed only after the last export, since the lambda above still uses
    // messaggi.
    IMPOSTA_NOTIFICA(nullptr);
    return fatte;
}

} // namespace

void registerPrintOuts(Shots &shots)
{
    // These names must match the ones passed to pagina1. Any other name yields a null image, which
    // main reports as not saved.
    for (const char *nome :
         {"print-distribution", "print-article-documents", "print-arrivals", "print-reservation-sheet",
          "print-delivery-sheet", "print-specimen", "print-supplier-order", "print-class-pupils",
          "print-school-pupils-titles", "print-class-list", "print-adoptions-by-supplier",
          "print-adoptions-by-publisher", "print-adoptions-valued", "print-adoptions-by-class",
          "print-stock-count", "print-stocktaking", "print-stocktaking-by-category"})
        shots.push_back({QString::fromUtf8(nome) + QStringLiteral(".png"),
                         [nome = QString::fromUtf8(nome)] { return pagine().value(nome); }});
}

} // namespace screenshots

namespace
{
// Order 120 is the highest of the three registrations shown, so the print-outs are taken last.
const screenshots::Registration registration(120, screenshots::registerPrintOuts);
} // namespace

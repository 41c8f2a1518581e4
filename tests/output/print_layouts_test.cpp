// The invoice, fee-note, deferred-invoice and delivery-note layouts that change with the installation or with
// the document's company, read back from their PDF: the note of a line without description at the top of its
// row and lines with nothing to show left out, the code column and the left margin, the 1999 faces and sizes,
// each company's letterhead: every word inside the box it was given, none over the logo, the logo printed;
// the deferred invoice's company lines shown only when known. Layout only: the documents' queries run on
// every backend in the invoice and delivery-note tests.

#include "print_fixture.h"

#include "output/forms/delivery_print.h"
#include "output/forms/invoice_print.h"
#include "output/forms/letterhead_layouts.h"
#include "platform/report/document.h"
#include "support/test_main_forms.h"

#include <QImage>
#include <QPainter>

namespace
{

using stampe::s;
using namespace reportpdf;

struct Scritta {
    int page;
    QRectF box;
    QString text;
};

double punti(double mm)
{
    return mm * 72 / 25.4;
}

// The words lying outside every box of their page that holds their text, as "page: word".
QStringList paroleFuoriDalRiquadro(const QVector<Word> &parole, const QVector<Scritta> &scritte)
{
    QStringList fuori;
    for (const Word &w : parole) {
        const QString testo = QString(w.text).replace(s("&apos;"), s("'")).replace(s("&amp;"), s("&"));
        const QRectF parola(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax));
        if (!std::any_of(scritte.begin(), scritte.end(), [&](const Scritta &sc) {
                return sc.page == w.page && sc.text.contains(testo) &&
                       sc.box.adjusted(-0.6, -0.6, 0.6, 0.6).contains(parola);
            }))
            fuori << s("%1: %2").arg(w.page).arg(testo);
    }
    return fuori;
}

// The first word of a page with this text.
const Word *parola(const QVector<Word> &parole, const QString &testo)
{
    for (const Word &w : parole)
        if (w.text == testo)
            return &w;
    return nullptr;
}

class Impaginazioni : public stampe::ArchivioStampe
{
  protected:
    void SetUp() override
    {
        ArchivioStampe::SetUp();
        QImage logo(600, 200, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.fillRect(10, 10, 580, 180, Qt::darkGreen);
        p.end();
        m_logo = pdf(s("logo.png"));
        ASSERT_TRUE(logo.save(m_logo));
        esegui(s("UPDATE TB_DITTA SET RAGSOC2 = 'Cartoleria, articoli per la scuola e per l''ufficio', "
                 "NCCIAA = 'PG-123456', NTRIBUNALE = 'Perugia 4567', SITO = 'www.ancora-libri.it', "
                 "E_MAIL_PEC = 'ancora@pec.it', "
                 "LOGO = ?"),
               {m_logo});
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO) VALUES (801, "
                 "'Quaderno', "
                 "'Q-801', 'Q-801')"));
    }
    void TearDown() override
    {
        report::setTextObserver({});
        ArchivioStampe::TearDown();
    }

    // A document of type `tipo`: a catalogue line, a free line without description with a note,
    // a free line with neither description nor note nor amount.
    int documentoConNote(int tipo = 1)
    {
        soldi::Testata t;
        t.tipo = tipo;
        const int doc = documento(
            t, {{.prezzo = 12, .qta = 2, .articolo = 801, .descrizione = s("Quaderno a righe")},
                {.prezzo = 5, .qta = 1, .descrizione = QString(), .nota = s("Consegna al piano terra")},
                {.qta = 7, .descrizione = QString()}});
        return doc;
    }

    // Prints the document, noting the box of every text painted; the words of page 1.
    QVector<Word> stampa(int doc, stampa::Modulo modulo, TFRM_STAMPA001 *fattura = nullptr,
                         TFRM_STAMPA002 *ddt = nullptr)
    {
        m_scritte.clear();
        report::setTextObserver([this](int page, const QRectF &box, const QString &text) {
            m_scritte.append({page, QRectF(box.topLeft() * POINTS_PER_UNIT, box.size() * POINTS_PER_UNIT),
                              QString(text)
                                  .replace(QChar::LineSeparator, QLatin1Char(' '))
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '))});
        });
        bool ok = false;
        if (modulo == stampa::Modulo::Ddt) {
            TFRM_STAMPA002 proprio;
            TFRM_STAMPA002 &f = ddt ? *ddt : proprio;
            f.COD_DOCUMENTO_STAMPA = doc;
            ok = f.ExportPdf(pdf(s("stampa.pdf")));
        } else if (modulo == stampa::Modulo::Differita) {
            TFRM_STAMPA004 f;
            f.COD_DOCUMENTO_STAMPA = doc;
            ok = f.ExportPdf(pdf(s("stampa.pdf")));
        } else {
            TFRM_STAMPA001 proprio(modulo == stampa::Modulo::Parcella);
            TFRM_STAMPA001 &f = fattura ? *fattura : proprio;
            f.COD_DOCUMENTO_STAMPA = doc;
            ok = f.ExportPdf(pdf(s("stampa.pdf")));
        }
        report::setTextObserver({});
        EXPECT_TRUE(ok);
        m_testo = pdfText(pdf(s("stampa.pdf")));
        return pageWords(pdfWords(pdf(s("stampa.pdf"))), 1);
    }

    QString m_logo;
    QString m_testo;
    QVector<Scritta> m_scritte;
};

TEST_P(Impaginazioni, NotaInCimaRigheVuoteCodiceEMargine)
{
    const int fattura = documentoConNote();
    const int ddt = documentoConNote(3);
    esegui(s("UPDATE TB_ANAGRAFICA SET MRAGSOC = 'Magazzino di via Roma' WHERE CODICE = 1"));
    const struct {
        stampa::Modulo modulo;
        int installazione, ditta;
        bool codice;     // the code column and its caption
        bool notaInCima; // the note on its line's row, else under it (the delivery note: or none)
        bool rigaVuota;  // the line with nothing but its quantity prints
        double margine;  // millimetres
        bool destinazione;
        bool quantita; // the total quantity
    } casi[] = {
        {stampa::Modulo::Fattura, 1000, 0, true, false, true, 10, true, true},
        {stampa::Modulo::Fattura, 1031, 0, false, true, false, 10, true, true},
        {stampa::Modulo::Fattura, 1053, 1053, false, true, false, 20, true, false},
        {stampa::Modulo::Fattura, 1000, 1031, false, false, true, 20, true, false},
        {stampa::Modulo::Fattura, 1000, 1035, false, false, true, 10, true, false},
        {stampa::Modulo::Parcella, 1031, 0, false, true, false, 10, true, false},
        {stampa::Modulo::Ddt, 1000, 0, true, false, true, 10, true, true},
        {stampa::Modulo::Ddt, 1031, 0, false, true, true, 10, false, false},
        {stampa::Modulo::Ddt, 1000, 1053, false, false, true, 20, true, true},
        {stampa::Modulo::Ddt, 1029, 0, true, false, true, 10, true, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << int(c.modulo) << " " << c.installazione << " " << c.ditta);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        esegui(s("UPDATE TB_DITTA SET ZUPCOD = ?"), {c.ditta});
        const QVector<Word> parole = stampa(c.modulo == stampa::Modulo::Ddt ? ddt : fattura, c.modulo);
        if (c.modulo != stampa::Modulo::Parcella) {
            EXPECT_EQ(m_testo.contains(s("Codice")), c.codice);
            EXPECT_EQ(m_testo.contains(s("Q-801")), c.codice);
        }
        const Word *nota = parola(parole, s("Consegna"));
        const bool notaStampata = c.modulo != stampa::Modulo::Ddt || c.notaInCima;
        ASSERT_EQ(nota != nullptr, notaStampata);
        if (nota) {
            // On the row of its line's own figure (the amount 5,00; the delivery note's quantity 1).
            const QString cifra = c.modulo == stampa::Modulo::Ddt ? s("1") : s("5,00");
            EXPECT_EQ(std::any_of(parole.begin(), parole.end(),
                                  [&](const Word &w) {
                                      return w.text == cifra && std::abs(w.yMin - nota->yMin) < 1.5;
                                  }),
                      c.notaInCima);
        }
        if (c.modulo != stampa::Modulo::Parcella) {
            EXPECT_EQ(parola(parole, c.modulo == stampa::Modulo::Ddt ? s("7") : s("7,00")) != nullptr,
                      c.rigaVuota);
        }
        double sinistra = 1000;
        for (const Word &w : parole)
            sinistra = std::min(sinistra, w.xMin);
        EXPECT_GE(sinistra, punti(c.margine) - 0.5);
        EXPECT_LT(sinistra, punti(c.margine) + 3);
        EXPECT_EQ(overlappingWords(parole), QStringList());
        EXPECT_EQ(paroleFuoriDalRiquadro(parole, m_scritte), QStringList());
        if (c.modulo == stampa::Modulo::Ddt) {
            EXPECT_EQ(m_testo.contains(s("LUOGO DI DESTINAZIONE")), c.destinazione);
        }
        EXPECT_EQ(m_testo.contains(s("QUANTITA'")) || m_testo.contains(s("Q.tà complessiva")), c.quantita);
    }
}

TEST_P(Impaginazioni, Installazione1999)
{
    const int doc = documentoConNote();
    esegui(s("UPDATE TB_ANAGRAFICA SET NOTA_DOCUMENTO = 'Consegnare entro fine mese' WHERE CODICE = 1"));
    esegui(s("UPDATE TB_DITTA SET E_MAIL = 'info@ancora.it'"));
    // Lines in their second order first.
    esegui(s("UPDATE TB_MOVIMENTO SET ORDINE_1 = 10 - ORDINE_2 WHERE COD_DOCUMENTO = ?"), {doc});
    TFRM_STAMPA001 normale;
    stampa(doc, stampa::Modulo::Fattura, &normale);
    const double prezzoNormale = normale.Colonne().at(normale.ColonneNomi().indexOf(s("Prezzo"))).Width;
    EXPECT_TRUE(m_testo.contains(s("Contributo CONAI assolto ove dovuto")));
    EXPECT_LT(m_testo.indexOf(s("Consegna al")), m_testo.indexOf(s("Quaderno a righe")));

    IMPOSTAZIONI.ZUPCOD = 1999;
    esegui(s("UPDATE TB_DITTA SET ZUPCOD = 1999"));
    TFRM_STAMPA001 f;
    const QVector<Word> parole = stampa(doc, stampa::Modulo::Fattura, &f);
    EXPECT_GT(f.Colonne().at(f.ColonneNomi().indexOf(s("Prezzo"))).Width, prezzoNormale);
    EXPECT_FALSE(m_testo.contains(s("CONAI")));
    EXPECT_LT(m_testo.indexOf(s("Quaderno a righe")), m_testo.indexOf(s("Consegna al")));
    // The document note in 5 points, the letterhead lines in 8.
    const Word *nota = parola(parole, s("Consegnare"));
    const Word *indirizzo = parola(parole, s("Castello"));
    ASSERT_TRUE(nota && indirizzo);
    EXPECT_NEAR((nota->yMax - nota->yMin) / (indirizzo->yMax - indirizzo->yMin), 5.0 / 8, 0.08);
    // E-mail and web in the wide face in place of Eurostile, embedded like every other.
    EXPECT_TRUE(m_testo.contains(s("web : www.ancora-libri.it")));
    const QString fonts = run(s("pdffonts"), {pdf(s("stampa.pdf"))});
    EXPECT_TRUE(fonts.contains(s("DejaVuSans"))) << qPrintable(fonts);
    for (const QString &riga : fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList colonne = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(colonne.value(colonne.size() - 5), s("yes")) << qPrintable(riga);
    }
    EXPECT_EQ(paroleFuoriDalRiquadro(parole, m_scritte), QStringList());
    EXPECT_EQ(overlappingWords(parole), QStringList());

    // The delivery note keeps its faces.
    stampa(documentoConNote(3), stampa::Modulo::Ddt);
    EXPECT_FALSE(run(s("pdffonts"), {pdf(s("stampa.pdf"))}).contains(s("DejaVuSans")));
}

// Each company's letterhead on each print-out: inside its boxes, clear of the logo, the logo drawn.
TEST_P(Impaginazioni, IntestazioniPerDitta)
{
    const int fattura = documentoConNote();
    const int ddt = documentoConNote(3);
    for (const int ditta : {0, 1012, 1016, 1029, 1031, 1033, 1041, 1053, 1070, 1101, 1113, 1116})
        for (const stampa::Modulo modulo : {stampa::Modulo::Fattura, stampa::Modulo::Parcella,
                                            stampa::Modulo::Differita, stampa::Modulo::Ddt}) {
            SCOPED_TRACE(testing::Message() << ditta << " " << int(modulo));
            IMPOSTAZIONI.ZUPCOD = ditta == 1012 ? 1012 : 1000;
            esegui(s("UPDATE TB_DITTA SET ZUPCOD = ?"), {ditta});
            const QVector<Word> parole = stampa(modulo == stampa::Modulo::Ddt ? ddt : fattura, modulo);
            EXPECT_EQ(pdfImageCount(pdf(s("stampa.pdf"))), 1);
            EXPECT_EQ(paroleFuoriDalRiquadro(parole, m_scritte), QStringList());
            EXPECT_EQ(overlappingWords(parole), QStringList());
            EXPECT_EQ(wordsOutside(parole, 10), QStringList());
            EXPECT_TRUE(m_testo.contains(s("Libreria Àncora di Niccolò Pietà")));
            const stampa::Impaginazione imp = stampa::IMPAGINAZIONE_INTESTAZIONE(ditta, modulo);
            EXPECT_EQ(m_testo.contains(s("Cartoleria, articoli")),
                      imp.voci.contains(stampa::VoceDitta::RagSoc2));
            EXPECT_EQ(m_testo.contains(s("PG-123456")), imp.voci.contains(stampa::VoceDitta::Cciaa));
            EXPECT_EQ(m_testo.contains(s("Perugia 4567")), imp.voci.contains(stampa::VoceDitta::Tribunale));
            EXPECT_EQ(m_testo.contains(s("Altri dati fiscali")),
                      imp.voci.contains(stampa::VoceDitta::AltriDatiFiscali));
            // The logo's box, and no word in it.
            const double larghezza = 210 - imp.margineSinistro - 10;
            double x = imp.margineSinistro + larghezza - imp.logoLarghezza;
            if (imp.logo == report::LogoPlace::Left)
                x = imp.margineSinistro;
            else if (imp.logo == report::LogoPlace::Above)
                x = imp.allineamento & Qt::AlignHCenter
                        ? imp.margineSinistro + (larghezza - imp.logoLarghezza) / 2
                        : imp.margineSinistro;
            const QRectF logo(punti(x), punti(10), punti(imp.logoLarghezza), punti(imp.logoAltezza));
            for (const Word &w : parole)
                EXPECT_FALSE(logo.adjusted(0.5, 0.5, -0.5, -0.5)
                                 .intersects(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))))
                    << qPrintable(w.text);
        }
    // Company 1012's own layout needs the installation to be 1012 too.
    IMPOSTAZIONI.ZUPCOD = 1000;
    EXPECT_EQ(stampa::IMPAGINAZIONE_INTESTAZIONE(1012, stampa::Modulo::Fattura).logo,
              report::LogoPlace::Right);
    IMPOSTAZIONI.ZUPCOD = 1012;
    EXPECT_EQ(stampa::IMPAGINAZIONE_INTESTAZIONE(1012, stampa::Modulo::Fattura).logo,
              report::LogoPlace::Left);
    // Company 1011: no letterhead, no logo.
    IMPOSTAZIONI.ZUPCOD = 1000;
    esegui(s("UPDATE TB_DITTA SET ZUPCOD = 1011"));
    stampa(fattura, stampa::Modulo::Fattura);
    EXPECT_EQ(pdfImageCount(pdf(s("stampa.pdf"))), 0);
    EXPECT_FALSE(m_testo.contains(s("Niccolò")));
}

// The deferred invoice's company lines, each only when its column is filled in; the fiscal
// caption only with both register numbers.
TEST_P(Impaginazioni, RigheDittaDellaDifferita)
{
    const int doc = documentoConNote();
    const struct {
        const char *sito, *email, *tribunale, *cciaa;
    } casi[] = {
        {"www.ancora-libri.it", "info@ancora.it", "Perugia 4567", "PG-123456"},
        {"", "", "", ""},
        {"www.ancora-libri.it", "", "Perugia 4567", ""},
        {"", "info@ancora.it", "", "PG-123456"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.sito << " " << c.email << " " << c.tribunale << " " << c.cciaa);
        esegui(s("UPDATE TB_DITTA SET ZUPCOD = 0, SITO = ?, E_MAIL = ?, NTRIBUNALE = ?, NCCIAA = ?"),
               {s(c.sito), s(c.email), s(c.tribunale), s(c.cciaa)});
        const QVector<Word> parole = stampa(doc, stampa::Modulo::Differita);
        const auto riga = [this](const char *didascalia, const char *valore) {
            return m_testo.contains(s(didascalia) + s(valore));
        };
        EXPECT_EQ(riga("web : ", c.sito), *c.sito != 0);
        EXPECT_EQ(riga("e-mail : ", c.email), *c.email != 0);
        EXPECT_EQ(riga("N° trib. : ", c.tribunale), *c.tribunale != 0);
        EXPECT_EQ(riga("C.C.I.A.A. : ", c.cciaa), *c.cciaa != 0);
        EXPECT_EQ(m_testo.contains(s("Altri dati fiscali :")), *c.tribunale != 0 && *c.cciaa != 0);
        EXPECT_FALSE(m_testo.contains(s("@e-mail")));
        EXPECT_EQ(paroleFuoriDalRiquadro(parole, m_scritte), QStringList());
        EXPECT_EQ(overlappingWords(parole), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, Impaginazioni, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace

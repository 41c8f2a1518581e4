// Typed dates and numbers are read whole or refused, never turned into another value: the one
// reading of each, the date field, and the windows a new user types into (the document editor's
// "Data" and price cell, the header card's numbers and date, the accounting card typed by hand),
// on every backend where they save.

#include "accounts/editor_services.h"
#include "accounts/forms/accounting_card_form.h"
#include "core/base/date_text.h"
#include "core/base/numbers.h"
#include "core/ui/date_fields.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/header_card_form.h"
#include "documents/forms/line_grid.h"
#include "documents/model.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <optional>

namespace
{

using namespace soldi;

// %1 is filled with the field's label without its trailing " :"; the leggiCampoData check below
// shows "Data :" giving "Data".
const QString kDataNonValida =
    QStringLiteral("Il valore del campo %1 non è valido: non è una data (gg/mm/aaaa).");

// Days and months may have one digit, but all separators must be the same one of '/', '.' or '-',
// or the date is eight bare digits. The year needs four digits and outer blanks are trimmed. An
// impossible day gives nullopt rather than a nearby date.
TEST(LetturaDigitata, DatesAreReadWholeOrRefused)
{
    const struct {
        const char *testo;
        QDate attesa; // invalid: refused
    } casi[] = {
        {"28/02/2026", QDate(2026, 2, 28)},
        {"1/2/2026", QDate(2026, 2, 1)},
        {"01.02.2026", QDate(2026, 2, 1)},
        {"01-02-2026", QDate(2026, 2, 1)},
        {"01022026", QDate(2026, 2, 1)},
        {" 31/12/2025 ", QDate(2025, 12, 31)},
        {"29/02/2024", QDate(2024, 2, 29)},
        // impossible dates: never the nearest one
        {"31/02/2026", {}},
        {"29/02/2025", {}},
        {"31/04/2026", {}},
        {"00/01/2026", {}},
        {"12/13/2026", {}},
        {"31022026", {}},
        {"00/00/0000", {}},
        // letters, short or mixed forms: never the digits around them
        {"3x/02/2026", {}},
        {"31/O2/2026", {}},
        {"31/02", {}},
        {"1/2/26", {}},
        {"01/02-2026", {}},
        {"2026-02-01", {}},
        {"010220261", {}},
        {"01/02/0999", {}},
        {"1e308", {}},
        {"", {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        // has_value must match the expected date's validity, so a refusal is an empty optional,
        // never an invalid QDate inside one.
        const std::optional<QDate> d = leggiData(QString::fromUtf8(c.testo));
        EXPECT_EQ(d.has_value(), c.attesa.isValid());
        if (d) {
            EXPECT_EQ(*d, c.attesa);
        }
    }
    // leggiCampoData throws instead of returning empty. The exception carries the message with the
    // bare label and also the original text.
    try {
        leggiCampoData(QStringLiteral("31/02/2026"), QStringLiteral("Data :"));
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const ErroreConversione &e) {
        EXPECT_EQ(e.messaggio(), kDataNonValida.arg(QStringLiteral("Data")));
        EXPECT_EQ(e.testo(), QStringLiteral("31/02/2026"));
    }
}

// The comma is the decimal mark and dots group thousands. "1.50" reads as 1.5 and "0.125" as
// 0.125, but "1.500" reads as 1500, and "1,234,50" takes its last comma as the decimal mark.
// Exponents, hex, inf, nan, inner letters or blanks, repeated signs and a dot after a comma are
// all refused.
TEST(LetturaDigitata, NumbersAreReadWholeOrRefused)
{
    const struct {
        const char *testo;
        std::optional<double> atteso; // nullopt: refused
    } decimali[] = {
        {"1,5", 1.5},
        {"1.50", 1.5},
        {"1.500", 1500},
        {"0.125", 0.125},
        {"1.234,50", 1234.5},
        {"1,234,50", 1234.5},
        {"1.234.567,89", 1234567.89},
        {"+1,5", 1.5},
        {"-2", -2},
        // exponents, letters inside digits, both separators the other way round
        {"1e308", std::nullopt},
        {"1E5", std::nullopt},
        {"1,5e3", std::nullopt},
        {"12a3", std::nullopt},
        {"l2", std::nullopt},
        {"1,234.50", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,2.3", std::nullopt},
        {"1 000", std::nullopt},
        {"--1", std::nullopt},
        {"0x1A", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1/2", std::nullopt},
    };
    for (const auto &c : decimali) {
        SCOPED_TRACE(c.testo);
        const std::optional<double> v = leggiDecimale(QString::fromUtf8(c.testo));
        EXPECT_EQ(v.has_value(), c.atteso.has_value());
        if (v && c.atteso) {
            EXPECT_DOUBLE_EQ(*v, *c.atteso);
        }
    }
    // Four hundred nines overflow a double and are refused.
    EXPECT_FALSE(leggiDecimale(QString(400, QLatin1Char('9'))).has_value()); // beyond a double

    const struct {
        const char *testo;
        std::optional<int> atteso;
    } interi[] = {
        {"12", 12},
        {" 7 ", 7},
        {"-3", -3},
        {"12a", std::nullopt},
        {"1,5", std::nullopt},
        {"1.000", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999", std::nullopt},
        {"-", std::nullopt},
    };
    // leggiCampoIntero throws ErroreConversione for refused text, so only valid cases reach the
    // ASSERT in the try branch. 99999999999 is beyond an int and is refused too.
    for (const auto &c : interi) {
        SCOPED_TRACE(c.testo);
        try {
            const std::optional<int> v =
                leggiCampoIntero(QString::fromUtf8(c.testo), QStringLiteral("N° colli :"));
            ASSERT_TRUE(c.atteso.has_value());
            EXPECT_EQ(v, c.atteso);
        } catch (const ErroreConversione &e) {
            EXPECT_FALSE(c.atteso.has_value());
            EXPECT_EQ(e.messaggio(),
                      QStringLiteral("Il valore del campo N° colli non è valido: non è un numero intero."));
        }
    }
    // A blank field is no value but no error either: nullopt comes back without a throw.
    EXPECT_FALSE(leggiCampoIntero(QStringLiteral("  "), QStringLiteral("N° colli")).has_value());
}

TEST(CampoDataDigitato, TheTextTypedIsReadWholeOrRefusedAndStaysForCorrection)
{
    QWidget finestra;
    auto *riga = new QHBoxLayout(&finestra);
    riga->addWidget(new QLabel(QStringLiteral("Data consegna :")));
    // The label placed before the field in the same layout supplies "Data consegna" for the
    // field's messages.
    CampoData *campo = CAMPO_DATA(&finestra, QStringLiteral("DT_PROVA"));
    riga->addWidget(campo);
    finestra.show();
    // setDate writes the date as day/month/four-digit year, e.g. 15/12/2025.
    campo->setDate(QDate(2025, 12, 15));
    EXPECT_EQ(campo->text(), QStringLiteral("15/12/2025"));

    const struct {
        const char *digitato;
        QDate attesa; // invalid: refused
    } casi[] = {
        {"31/02/2026", {}}, {"28/02/2026", QDate(2026, 2, 28)},
        {"3x/02/2026", {}}, {"1/2/2026", QDate(2026, 2, 1)},
        {"29/02/2025", {}}, {"31122025", QDate(2025, 12, 31)},
        {"1/2/26", {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.digitato);
        // Each case restarts from a valid date and selects all of it, so the typed keys replace
        // the whole text.
        campo->setDate(QDate(2025, 12, 15));
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromUtf8(c.digitato));
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.digitato));
        // dataValida answers without throwing, while date() throws for the same refused text. So
        // the try block checks the accepted cases and the catch block the refused ones.
        EXPECT_EQ(campo->dataValida(), c.attesa.isValid());
        try {
            EXPECT_EQ(campo->date(), c.attesa);
            EXPECT_TRUE(c.attesa.isValid());
        } catch (const ErroreConversione &e) {
            EXPECT_FALSE(c.attesa.isValid());
            EXPECT_EQ(e.messaggio(), kDataNonValida.arg(QStringLiteral("Data consegna")));
        }
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.digitato)); // never rewritten
    }

    // empty: refused where a date is needed, no date where the field may be empty
    campo->clear();
    // The field is not yet optional, so an empty field throws like an invalid one; after
    // setFacoltativa(true) it returns an invalid QDate instead.
    EXPECT_THROW(campo->date(), ErroreConversione);
    campo->setFacoltativa(true);
    EXPECT_FALSE(campo->date().isValid());

    // the calendar picks a date as the user's own
    QSignalSpy scelte(campo, &CampoData::userDateChanged);
    campo->mostraCalendario();
    auto *calendario = campo->findChild<QCalendarWidget *>();
    ASSERT_NE(calendario, nullptr);
    calendario->setSelectedDate(QDate(2026, 3, 2));
    // Emitting clicked acts as the user's pick. The field rewrites its text and emits
    // userDateChanged exactly once, with the picked date.
    emit calendario->clicked(QDate(2026, 3, 2));
    EXPECT_EQ(campo->text(), QStringLiteral("02/03/2026"));
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte.at(0).at(0).toDate(), QDate(2026, 3, 2));
}

// Archivio is parameterised by backend. SetUp gives every account payment terms 3 (a paid cash
// entry), no price list and no surcharge, gives type 1 the short code FT, and adds article 8
// priced 0.8 with the barcode the editor test scans.
class FinestraDigitata : public Archivio
{
  protected:
    ServiziSalvati servizi;
    void SetUp() override
    {
        Archivio::SetUp();
        INSTALLA_SERVIZI_CASCATA();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 3, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (3, 'Contanti', 1)"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'FT' WHERE CODICE = 1"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "SC_VENDITA, CODBAR_UNITARIO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) VALUES "
                 "(8, 'Matita HB', 'MT1', 1, 0.8, 0.3, 0, '8001234567897', 0, 0, 'Pz.', 1, 0)"));
    }
    // Types into an edit as the user does, replacing what it holds.
    static void digita(QLineEdit *edit, const QString &testo)
    {
        edit->setFocus();
        edit->selectAll();
        // Delete after selectAll empties the edit before typing, so nothing of the old text
        // survives.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, testo);
    }
};

TEST_P(FinestraDigitata, EditorRefusesAnImpossibleDateAndAPriceWithAnExponentKeepingTheText)
{
    // A new type 1 document with FLAG_MODIFICA 0; APRI_DOCUMENTO(0) must succeed before the window
    // is shown.
    auto f = std::make_unique<TFRM_001_DOCUMENTO>(1);
    f->FLAG_MODIFICA = 0;
    f->TIPO_DOCUMENTO = 1;
    ASSERT_TRUE(f->APRI_DOCUMENTO(0));
    f->show();
    f->activateWindow();
    // The window must be active so the key clicks reach its widgets.
    EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto *cb = w<QLineEdit>(f.get(), "E_CB");
    cb->setText(s("8001234567897"));
    // Return in the barcode edit adds article 8 as the single row, at its price 0.8.
    QTest::keyClick(cb, Qt::Key_Return);
    documenti::ModelloRighe &m = f->modelloRighe();
    ASSERT_EQ(m.rowCount(), 1);

    // the price cell: an exponent, letters inside digits, both separators: refused as typed
    auto *griglia = w<QTableView>(f.get(), "SG_INSERISCO");
    const QString prezzoNonValido = s("Il valore del campo Prezzo unit. non è valido: non è un numero.");
    // Each text is refused with exactly one message, and the stored price stays 0.8. The cell
    // editor stays open with the typed text, dots shown as commas, so "1.2.3" appears as "1,2,3".
    for (const char *testo : {"1e308", "12a3", "1,5,0", "1.2.3"}) {
        SCOPED_TRACE(testo);
        messaggi->messages.clear();
        digitazione::scriviCella(griglia, 0, documenti::colonna::PREZZO, s(testo));
        EXPECT_EQ(messaggi->messages, QStringList{prezzoNonValido});
        EXPECT_DOUBLE_EQ(f->documento().righe()[0].prezzo, 0.8);
        ASSERT_NE(digitazione::editorAperto(griglia), nullptr);
        EXPECT_EQ(digitazione::editorAperto(griglia)->text(), s(testo).replace(u'.', u','));
    }
    // a save while the refused text waits in its cell stores nothing
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    // After the cell wait, the save has stored no document and the window is still open.
    digitazione::attendiCella();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 0);
    EXPECT_TRUE(f->isVisible());
    messaggi->messages.clear();
    // The grouped form reads as 1234.5 and replaces the price without any message.
    digitazione::scriviCella(griglia, 0, documenti::colonna::PREZZO, s("1.234,5"));
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(f->documento().righe()[0].prezzo, 1234.5);

    // "Data": an impossible day is refused at the save, nothing stored, the text kept
    auto *data = w<CampoData>(f.get(), "DE_MOVIMENTO");
    // None of these can be read as a date: two impossible days, a letter in the day and a
    // two-digit year. Each save gives only the Data message, stores nothing and leaves the text as
    // typed.
    for (const char *testo : {"31/02/2025", "29/02/2025", "3l/01/2025", "1/2/25"}) {
        SCOPED_TRACE(testo);
        messaggi->messages.clear();
        digita(data, s(testo));
        QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
        EXPECT_EQ(messaggi->messages, QStringList{kDataNonValida.arg(s("Data"))});
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 0);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(data->text(), s(testo));
    }
    messaggi->messages.clear();
    // Once the date is valid, the save stores one document whose MOVIM_DATA starts 2025-02-28, and
    // its row keeps the price 1234.5 typed earlier.
    digita(data, s("28/02/2025"));
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT MOVIM_DATA FROM TB_DOCUMENTI")).toString().left(10), s("2025-02-28"));
    EXPECT_DOUBLE_EQ(numero(s("SELECT PREZZO FROM TB_MOVIMENTO")), 1234.5);
}

// A delivery note (type 3, number 4) with one row is the document each card opens. Each case opens
// a new card, so one case's typed text never carries into the next.
TEST_P(FinestraDigitata, HeaderCardStoresEachTypedValueWholeOrRefusesIt)
{
    Testata t;
    t.tipo = 3;
    t.numero = s("4");
    const int ddt = documento(t);
    riga(ddt, Riga{10, 2});
    // Besides non-numbers, the discount is refused outside 0 to 100 and the hour outside 0 to 23,
    // each with its own message.
    const struct {
        const char *campo;   // the edit
        const char *colonna; // of TB_DOCUMENTI
        const char *digitato;
        const char *salvato; // the column read back; null: refused with `messaggio`
        const char *messaggio;
    } casi[] = {
        {"SCONTO_INCONDIZIONATO", "SCONTO_INCONDIZIONATO", "1.5", "1.5", nullptr},
        {"SCONTO_INCONDIZIONATO", "SCONTO_INCONDIZIONATO", "1e308", nullptr,
         "Il valore del campo Sconto incondizionato sul documento in oggetto non è valido: non è un numero."},
        {"SCONTO_INCONDIZIONATO", "SCONTO_INCONDIZIONATO", "150", nullptr,
         "Il valore del campo Sconto incondizionato sul documento in oggetto non è valido: deve essere tra 0 "
         "e "
         "100."},
        {"SP_TRASPORTO", "SP_TRASPORTO", "1.234,50", "1234.5", nullptr},
        {"SP_TRASPORTO", "SP_TRASPORTO", "1.5.0", nullptr,
         "Il valore del campo Spese di spedizione non è valido: non è un numero."},
        {"SP_TRASPORTO", "SP_TRASPORTO", "7a5", nullptr,
         "Il valore del campo Spese di spedizione non è valido: non è un numero."},
        {"N_COLLI", "N_COLLI", "12", "12", nullptr},
        {"N_COLLI", "N_COLLI", "3x", nullptr,
         "Il valore del campo N° Colli non è valido: non è un numero intero."},
        {"N_COLLI", "N_COLLI", "1,5", nullptr,
         "Il valore del campo N° Colli non è valido: non è un numero intero."},
        {"ORA", "ORA", "9", "9", nullptr},
        {"ORA", "ORA", "25", nullptr,
         "Il valore del campo Ora del trasporto non è valido: deve essere tra 0 e 23."},
        {"MOVIM_DATA", "MOVIM_DATA", "28/02/2025", "2025-02-28", nullptr},
        {"MOVIM_DATA", "MOVIM_DATA", "31/02/2025", nullptr,
         "Il valore del campo Data non è valido: non è una data (gg/mm/aaaa)."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitato);
        // The column is read before and after the save, so a refusal can be shown to leave it
        // untouched.
        const QString sql = s("SELECT %1 FROM TB_DOCUMENTI WHERE CODICE = ?").arg(QLatin1String(c.colonna));
        const QVariant prima = valore(sql, {ddt});
        messaggi->messages.clear();
        TFRM_SCHEDA_005 f;
        f.CODICE_DOCUMENTO = ddt;
        f.show();
        auto *edit = w<QLineEdit>(&f, c.campo);
        ASSERT_NE(edit, nullptr);
        digita(edit, s(c.digitato));
        w<QPushButton>(&f, "BT_SALVA")->click();
        const QVariant dopo = valore(sql, {ddt});
        if (c.salvato) {
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
            // Dates come back from the backends as text and only the first ten characters are
            // compared. Numbers compare as doubles, e.g. "1.234,50" stored as 1234.5.
            if (QLatin1String(c.colonna) == QLatin1String("MOVIM_DATA"))
                EXPECT_EQ(dopo.toString().left(10), s(c.salvato));
            else
                EXPECT_DOUBLE_EQ(dopo.toDouble(), s(c.salvato).toDouble());
        } else {
            EXPECT_EQ(messaggi->messages, QStringList{s(c.messaggio)});
            EXPECT_EQ(dopo, prima);
            // The refused text stays in the edit for correction, with its dots shown as commas.
            EXPECT_EQ(edit->text(), s(c.digitato).replace(u'.', u','));
        }
    }
}

// Each case prepares a fresh new card for account 50 as a supplier, fills a description and a
// taxable total of 250, then overwrites the field under test. The taxable-total cases therefore
// replace the 250 with the refused text.
TEST_P(FinestraDigitata, AccountingCardTypedByHandStoresNothingItRefuses)
{
    const struct {
        const char *campo;
        const char *digitato;
        const char *messaggio; // null: stored
    } casi[] = {
        {"E_DATA_MOVIMENTO", "31/02/2025",
         "Il valore del campo Data non è valido: non è una data (gg/mm/aaaa)."},
        {"E_DATA_MOVIMENTO", "29/02/2025",
         "Il valore del campo Data non è valido: non è una data (gg/mm/aaaa)."},
        {"E_TOTALE_IMPONIBILE", "1e308",
         "Il valore del campo Tot. IMPONIBILE non è valido: non è un numero."},
        {"E_TOTALE_IMPONIBILE", "25o", "Il valore del campo Tot. IMPONIBILE non è valido: non è un numero."},
        {"E_DATA_MOVIMENTO", "28/02/2025", nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitato);
        messaggi->messages.clear();
        TFRM_SCHEDA_003 f;
        f.ANAGRAFICA_NUOVA_SCHEDA = 50;
        f.NOMINATIVO_NUOVA_SCHEDA = s("EDITORE");
        f.TIPO_NUOVA_SCHEDA = s("F");
        f.PREPARA_NUOVA_SCHEDA();
        f.show();
        QTest::keyClicks(w<QLineEdit>(f, "E_DESCRIZIONE"), s("Spese d'ufficio"));
        digita(w<QLineEdit>(f, "E_TOTALE_IMPONIBILE"), s("250"));
        auto *edit = w<QLineEdit>(f, c.campo);
        digita(edit, s(c.digitato));
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        // Counting by account means only cards for account 50 count; a refusal must leave zero
        // rows.
        const int schede = valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 50")).toInt();
        if (c.messaggio) {
            EXPECT_EQ(messaggi->messages, QStringList{s(c.messaggio)});
            EXPECT_EQ(schede, 0);
            EXPECT_EQ(edit->text(), s(c.digitato));
        } else {
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
            ASSERT_EQ(schede, 1);
            EXPECT_EQ(valore(s("SELECT DATA_MOVIMENTO FROM TB_SCHEDARIO WHERE ANAGRAFICA = 50"))
                          .toString()
                          .left(10),
                      s("2025-02-28"));
            // The valid case stores both the date and the 250 typed before it.
            EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE ANAGRAFICA = 50")),
                             250);
        }
    }
}

// The three window tests run on each backend that testdb::availableBackends reports.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraDigitata, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

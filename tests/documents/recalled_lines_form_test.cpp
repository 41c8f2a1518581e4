// The editor's recall (F8) offscreen on every backend: a supplier delivery note takes a whole order
// from the recall window; closed without saving it leaves the order as it was, saved it closes it;
// a pupil's delivery note takes the arrived books and says "Fine".

#include "accounts/editor_services.h"
#include "core/data/bound_sql.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/order_recall_form.h"
#include "support/money_archive.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

namespace
{

using namespace soldi;
using namespace documenti;

// Each test starts from the base archive plus article 7, which has no stock, and an open supplier
// order, document 900. That order is for 10 copies of article 7 at 14, for account 50, and the
// recall tests carry it into new delivery notes.
class RichiamoFinestra : public Archivio
{
  protected:
    // A member, so it lives from SetUp until the fixture is destroyed, for the whole test.
    ServiziSalvati servizi;
    void SetUp() override
    {
        Archivio::SetUp();
        INSTALLA_SERVIZI_CASCATA(); // what follows a save, as in the program
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        // Clears the payment terms, default price list and surcharge percentage on every account,
        // so no account setting changes the documents the tests open.
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (7, 'Storia antica', 'ST1', 4, 21.5, 14, 0, 0, 0, 'Pz.', 1, 0)"));
        // The order is type 10, its single line has type "O", and it is stored under code 900, the
        // code that statiOrdine reads.
        provadoc::scriviDocumento(d(),
                                  {.tipo = 10, .anagrafica = 50, .data = QDate(2024, 8, 1), .numero = s("4")},
                                  {{.prezzo = 14,
                                    .qta = 10,
                                    .codiceIva = 4,
                                    .aliquota = 0,
                                    .tipo = s("O"),
                                    .pezzo = QString(),
                                    .articolo = 7,
                                    .descrizione = s("Storia antica")}},
                                  900);
    }
    // Returns a shown window for account 50 holding a new, empty document of type 3. EXPECT_TRUE
    // rather than ASSERT_TRUE is needed here because the function returns a value.
    std::unique_ptr<TFRM_001_DOCUMENTO> bolla()
    {
        auto f = std::make_unique<TFRM_001_DOCUMENTO>(50);
        f->TIPO_DOCUMENTO = 3;
        EXPECT_TRUE(f->APRI_DOCUMENTO(0));
        f->show();
        return f;
    }
    // F8: the recall window takes the first order whole.
    void richiamaOrdineIntero(TFRM_001_DOCUMENTO *f)
    {
        // The handler is registered before richiamoOrdiniClick opens the recall window. When the
        // window appears, the handler selects the first row and double-clicks it, which takes that
        // order.
        sulDialogo<TFRM_RICHIAMO_ORDINI>([](TFRM_RICHIAMO_ORDINI &finestra) {
            auto *r = &finestra;
            r->findChild<QListWidget *>(s("LB_Commissione"))->setCurrentRow(0);
            r->LB_CommissioneDblClick();
        });
        f->richiamoOrdiniClick();
    }
    // Joins the order header's STATO_STAMPA with its one line's STATO. It reads "0 0" while the
    // order is open and "11 11" once a saved note has closed it.
    QString statiOrdine()
    {
        return valore(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = 900")).toString() +
               QLatin1Char(' ') +
               valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 900")).toString();
    }
};

TEST_P(RichiamoFinestra, OrdineInteroChiusoSenzaSalvareOSalvato)
{
    auto f = bolla();
    // Queues one true answer for the next confirmation box the recall raises.
    messaggi->answers = {true};
    richiamaOrdineIntero(f.get());
    ASSERT_EQ(f->documento().righe().size(), 1);
    EXPECT_EQ(f->documento().righe().at(0).quantita, 10);
    // The carried line keeps the order's full 10 copies and points back to document 900 through
    // provenienza.
    EXPECT_EQ(f->documento().righe().at(0).provenienza, 900);
    messaggi->answers = {false}; // "Vuoi salvarlo ora ?" No
    // After the "No", the unsaved note is dropped and the window closes.
    EXPECT_TRUE(f->close());
    // Closing without saving leaves both order marks at 0.
    EXPECT_EQ(statiOrdine(), s("0 0"));

    auto g = bolla();
    messaggi->answers = {true};
    richiamaOrdineIntero(g.get());
    // The note gets a number before it is saved.
    g->documento().modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B7"); });
    g->salvaClick();
    EXPECT_EQ(statiOrdine(), s("11 11"));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 900")).toInt(), 11);
}

// Account 1 has no pupil code here. Each type must produce exactly one message whose text contains
// the case's reason, and must leave nothing recalled.
TEST_P(RichiamoFinestra, UnRichiamoSenzaNullaDaAprireDiceIlPerche)
{
    const struct {
        int tipo;
        const char *messaggio;
    } casi[] = {{3, "non è un alunno (la sua scheda non ha il codice alunno)"},
                {1, "non è un alunno (la sua scheda non ha il codice alunno)"},
                {10, "Il cliente non ha preventivi aperti da richiamare."},
                {7, "non ha nulla da richiamare in un documento di questo tipo"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.tipo);
        messaggi->messages.clear();
        TFRM_001_DOCUMENTO f(1);
        f.TIPO_DOCUMENTO = c.tipo;
        ASSERT_TRUE(f.APRI_DOCUMENTO(0));
        f.richiamoOrdiniClick();
        // On failure, every message shown is printed, joined with "|".
        ASSERT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messaggi->messages.at(0).contains(QString::fromUtf8(c.messaggio)))
            << messaggi->messages.at(0).toStdString();
        // An empty grid and a grid holding a single blank line (article 0) both count as nothing
        // recalled.
        EXPECT_TRUE(f.documento().righe().isEmpty() ||
                    (f.documento().righe().size() == 1 && f.documento().righe().at(0).articolo == 0));
        f.CONTATORE_CHIUSURA = 1;
    }
}

TEST_P(RichiamoFinestra, LibriArrivatiDellAlunno)
{
    // Gives account 1 pupil code 501, the CLIENTE value of the reservation below.
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_INTERNO = '501' WHERE CODICE = 1"));
    // Document 800 loads 5 copies of article 7, giving the stock the delivery needs.
    provadoc::scriviDocumento(d(), {.tipo = 3, .anagrafica = 50, .data = QDate(2024, 8, 1), .numero = s("8")},
                              {{.qta = 5,
                                .codiceIva = 0,
                                .aliquota = 0,
                                .tipo = s("C"),
                                .pezzo = QString(),
                                .articolo = 7,
                                .descrizione = s("Storia antica")}},
                              800);
    // One copy of book 7 reserved for pupil 501, with STATO 2.
    esegui(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, STATO, QTA_ARRIVATA) VALUES (501, 7, 1, 2, 0)"));
    TFRM_001_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 3;
    ASSERT_TRUE(f.APRI_DOCUMENTO(0));
    // For a pupil there is no window to pick from. The arrived book becomes a line directly, and
    // "Fine" is shown.
    f.richiamoOrdiniClick();
    ASSERT_EQ(f.documento().righe().size(), 1);
    EXPECT_EQ(f.documento().righe().at(0).articolo, 7);
    EXPECT_TRUE(messaggi->messages.contains(s("Fine")));
    f.CONTATORE_CHIUSURA = 1;
}

// Runs every test once for each backend that testdb::availableBackends returns.
INSTANTIATE_TEST_SUITE_P(Backend, RichiamoFinestra, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

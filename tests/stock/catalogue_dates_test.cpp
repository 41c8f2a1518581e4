// A date typed into a catalogue table page ("Data ultimo inventario" of a publisher) is stored
// as typed or refused with its field's name, the text left for correction: an impossible day is
// never stored as no date.

#include "stock_fixture.h"

#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "masterdata/forms/table_page.h"
#include "stock/forms/catalogue_tables_form.h"
#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace stock_test;

namespace
{

TEST(TabelleCatalogo, PublishersInventoryDateTypedWholeOrRefused)
{
    Negozio n{db::Backend::SQLite};
    // The global data module and its company query must be in place before the form opens; they
    // are deleted only after the form's block ends.
    Accesso_dati = new TAccesso_dati;
    APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    // Stored as yyyymmdd, the date is expected to show as 01/09/2024.
    n.esegui("UPDATE TB_MARCA SET DATA_UINVENTARIO = '20240901' WHERE CODICE = 1");
    const auto memorizzata = [&] {
        return n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = 1")).toString();
    };
    {
        // The form lives in its own block, so it is destroyed before Accesso_dati is deleted.
        TFRM_TABELLE t;
        t.show();
        TablePage *marche = t.PAGINA(s("TB_MARCA"));
        ASSERT_NE(marche, nullptr);
        ASSERT_TRUE(marche->PAGINA().Q_TABELLA.Locate({s("CODICE")}, {1}));
        marche->MOSTRA_RIGA();
        auto *data = qobject_cast<QLineEdit *>(marche->EDITORE(s("DATA_UINVENTARIO")));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), s("01/09/2024"));
        // Refused cases: 31 February, 29 February of the non-leap year 2025, a letter l in place
        // of a 1, and the short 1/2/25. Only 28/02/2025 is stored, as 20250228.
        const struct {
            const char *digitato;
            const char *memorizzata; // null: refused
        } casi[] = {
            {"31/02/2025", nullptr}, {"29/02/2025", nullptr},    {"3l/01/2025", nullptr},
            {"1/2/25", nullptr},     {"28/02/2025", "20250228"},
        };
        for (const auto &c : casi) {
            SCOPED_TRACE(c.digitato);
            // The value stored before this case is what a refusal must leave in place.
            const QString prima = memorizzata();
            // Clearing the messages lets each case see only its own message.
            n.messaggi->messages.clear();
            data->setFocus();
            // Selecting all first makes the typed text replace what the field held.
            data->selectAll();
            QTest::keyClicks(data, s(c.digitato));
            w<QPushButton>(*marche, "SB_SALVA")->click();
            if (c.memorizzata) {
                EXPECT_TRUE(n.messaggi->messages.isEmpty()) << n.messaggi->messages.join(u'|').toStdString();
                EXPECT_EQ(memorizzata(), s(c.memorizzata));
            } else {
                EXPECT_EQ(
                    n.messaggi->messages,
                    QStringList{s("Il valore del campo Data ultimo inventario non è valido: non è una data "
                                  "(gg/mm/aaaa).")});
                EXPECT_EQ(memorizzata(), prima);
                EXPECT_EQ(data->text(), s(c.digitato));
            }
        }
    }
    delete Accesso_dati;
    Accesso_dati = nullptr;
}

} // namespace

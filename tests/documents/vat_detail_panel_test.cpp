// The VAT detail panel: a pair of labels per VAT code, sized to the rows, hidden without rows.

#include "documents/forms/vat_detail_panel.h"
#include "support/money_archive.h"

#include "support/test_main_forms.h"

#include <QLabel>
#include <QWidget>

namespace
{

using namespace soldi;

class PannelloIva : public Archivio
{
};

TEST_P(PannelloIva, UnaCoppiaPerCodiceIva)
{
    const int doc = documento({}, {{.prezzo = 1000}, {.prezzo = 50, .codiceIva = 2, .aliquota = 10}});
    QWidget pannello;
    RECORD_CALCOLO_RIGA riga;
    INSIEME_IVA insieme;
    documenti::MOSTRA_DETTAGLIO_IVA_DOCUMENTO(doc, &pannello, riga, insieme);
    ASSERT_EQ(insieme.size(), 2); // 22 % (with the collection costs) and 10 %
    EXPECT_EQ(riga.IVA, 10);
    EXPECT_EQ(pannello.height(), 34 + 16 * 2 + 2);
    EXPECT_FALSE(pannello.isHidden());
    const auto *imponibile = pannello.findChild<QLabel *>(s("VALOREDETTIVA_000_DETTIVA_IMP_00000001"));
    ASSERT_NE(imponibile, nullptr);
    EXPECT_EQ(imponibile->text(), s("1.000,00"));
    const auto *iva = pannello.findChild<QLabel *>(s("VALOREDETTIVA_001_DETTIVA_IVA_00100002"));
    ASSERT_NE(iva, nullptr);
    EXPECT_EQ(iva->text(), s("5,00"));

    // Shown again: the labels are replaced, not added; a missing document hides the panel.
    documenti::MOSTRA_DETTAGLIO_IVA_DOCUMENTO(doc, &pannello, riga, insieme);
    EXPECT_EQ(pannello.findChildren<QLabel *>(s("VALOREDETTIVA_000_DETTIVA_IMP_00000001")).size(), 1);
    documenti::MOSTRA_DETTAGLIO_IVA_DOCUMENTO(4242, &pannello, riga, insieme);
    EXPECT_TRUE(insieme.isEmpty());
    EXPECT_TRUE(pannello.isHidden());
}

INSTANTIATE_TEST_SUITE_P(Backend, PannelloIva, ::testing::Values(db::Backend::SQLite), testdb::BackendName());

} // namespace

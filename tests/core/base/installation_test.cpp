// Installation variants: lists, the shared company rule, per-installation tables and named variants.

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "support/test_main.h"

#include <QString>

namespace
{

// Settings are reset before and after each test, so a ZUPCOD set here does not reach other tests.
class Installazione : public ::testing::Test
{
  protected:
    void SetUp() override { IMPOSTAZIONI = ZUP_Setting(); }
    void TearDown() override { IMPOSTAZIONI = ZUP_Setting(); }
};

// Each named rule follows the current code: 1076 and 1100 filter by company, 1034 allows multiple
// bookings, and code 0 matches no list. The two-argument form gives the same answer for an
// explicit code, and an empty list never matches.
TEST_F(Installazione, ListsAndNamedRulesFollowTheCurrentCode)
{
    struct Caso {
        int codice;
        bool in1001o1006, perDitta, multiple;
    };
    const Caso casi[] = {
        {1001, true, false, false}, {1006, true, false, false}, {1076, false, true, false},
        {1100, false, true, false}, {1034, false, false, true}, {0, false, false, false},
    };
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.codice;
        EXPECT_EQ(installazione::codice(), c.codice);
        EXPECT_EQ(installazione::in({1001, 1006}), c.in1001o1006) << c.codice;
        EXPECT_EQ(installazione::filtraPerDitta(), c.perDitta) << c.codice;
        EXPECT_EQ(installazione::prenotazioniMultiple(), c.multiple) << c.codice;
        EXPECT_EQ(installazione::in(c.codice, {1001, 1006}), c.in1001o1006) << c.codice;
    }
    EXPECT_FALSE(installazione::in({}));
}

TEST_F(Installazione, TablesGiveTheFirstRowListingTheCodeOrTheDefault)
{
    // 1048 appears in both rows; the first row listing it wins, and a code in no row gets the
    // default.
    const installazione::Tabella<QString> tabella{
        {{{1012, 1048}, QStringLiteral("a")}, {{1048, 1075}, QStringLiteral("b")}}, QStringLiteral("-")};
    IMPOSTAZIONI.ZUPCOD = 1048;
    EXPECT_EQ(tabella.valore(), QStringLiteral("a"));
    EXPECT_EQ(tabella.valore(1075), QStringLiteral("b"));
    EXPECT_EQ(tabella.valore(1999), QStringLiteral("-"));

    enum class Variante { Taglie, Corsi, Nessuna };
    // A variant is active when its list holds the code; a variant with no entry is never active,
    // and an explicit code replaces the current one.
    const installazione::Varianti<Variante> varianti{{Variante::Taglie, {1062, 1068}},
                                                     {Variante::Corsi, {1068}}};
    IMPOSTAZIONI.ZUPCOD = 1068;
    EXPECT_TRUE(varianti.attiva(Variante::Taglie));
    EXPECT_TRUE(varianti.attiva(Variante::Corsi));
    EXPECT_FALSE(varianti.attiva(Variante::Nessuna));
    EXPECT_FALSE(varianti.attiva(Variante::Corsi, 1062));
}

} // namespace

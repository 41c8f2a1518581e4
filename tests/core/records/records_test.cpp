// Shared records: clearing, whole copies, composed address lines.

#include "core/base/settings.h"
#include "core/records/records_documents.h"

#include "support/test_main.h"
#include "support/text.h"

#include <gtest/gtest.h>

// INIZIALIZZA_SCH_ARTICOLO must reset the nested records MARCA and CATEGORIA as well as the scalar
// fields. Each field is first given a non-default value, so a reset that skipped any of them would
// fail its check.
TEST(Records, ClearingEmptiesEveryFieldAndNestedRecord)
{
    SCH_ARTICOLO a;
    a.CODICE = 7;
    a.DESCRIZIONE = s("Grammatica");
    a.MARCA.CODICE = 3;
    a.MARCA.TROVATA = true;
    a.CATEGORIA.DESCRIZIONE = s("Libri");
    a.PRESENZA_INTERNET = true;
    INIZIALIZZA_SCH_ARTICOLO(a);
    EXPECT_EQ(a.CODICE, 0);
    EXPECT_TRUE(a.DESCRIZIONE.isEmpty());
    EXPECT_EQ(a.MARCA.CODICE, 0);
    EXPECT_FALSE(a.MARCA.TROVATA);
    EXPECT_TRUE(a.CATEGORIA.DESCRIZIONE.isEmpty());
    EXPECT_FALSE(a.PRESENZA_INTERNET);

    SCH_ANAGRAFICA c;
    // A payment-days list with one entry checks that lists are emptied too, not only numbers and
    // strings.
    c.PAGAMENTI.GIORNI.append({1, 30});
    c.SUBCATEGCLI.CODICE = 200;
    c.SUBCATEGCLI.DESCR_SUBCATCLI = s("MULTIPLA");
    INIZIALIZZA_SCH_ANAGRAFICA(c);
    EXPECT_TRUE(c.PAGAMENTI.GIORNI.isEmpty());
    EXPECT_EQ(c.SUBCATEGCLI.CODICE, 0);
    EXPECT_TRUE(c.SUBCATEGCLI.DESCR_SUBCATCLI.isEmpty());
}

TEST(Records, TownLineShowsOnlyTheFilledParts)
{
    // Each row holds CAP, locality, province and the expected line. The CAP is followed by " - "
    // and the province goes in brackets, so 20100, MILANO, MI gives "20100 - MILANO (MI)". An
    // empty part drops its separator with it.
    const struct {
        const char *cap, *localita, *provincia, *atteso;
    } casi[] = {
        {"20100", "MILANO", "MI", "20100 - MILANO (MI)"},
        {"20100", "MILANO", "", "20100 - MILANO"},
        {"", "MILANO", "", "MILANO"},
        {"", "MILANO", "MI", "MILANO (MI)"},
        {"", "", "", ""},
    };
    // The expected text is streamed into the failure message so a failing row can be told apart
    // from the others.
    for (const auto &c : casi)
        EXPECT_EQ(componiRigaLocalita(s(c.cap), s(c.localita), s(c.provincia)), s(c.atteso)) << c.atteso;
}

TEST(Records, AddressLinesOfAnAccount)
{
    // The civic number follows " n° ". A null number leaves the street alone, with no trailing
    // separator.
    EXPECT_EQ(componiRigaIndirizzo(s("Via Roma"), s("12")), s("Via Roma n° 12"));
    EXPECT_EQ(componiRigaIndirizzo(s("Via Roma"), QString()), s("Via Roma"));

    // The expected strings pin the exact output, including the spacing left when the country
    // appears twice and the trimming of outer spaces.
    EXPECT_EQ(pulisciLocalitaMerce(s("Torino - ITALIA")), s("Torino"));
    EXPECT_EQ(pulisciLocalitaMerce(s("Bra - Italia - Italia")), s("Bra   - Italia"));
    EXPECT_EQ(pulisciLocalitaMerce(s(" Parigi ")), s("Parigi"));

    SCH_ANAGRAFICA a;
    a.FISC_VIA = s("Corso Francia");
    a.FISC_NCIV = s("3");
    a.CAP = s("10100");
    a.FISC_LOCALITA = s("TORINO");
    a.FISC_PROV = s("TO");
    a.MERCE_VIA = s("Via Po");
    a.MERCE_LOCALITA = s("Asti");
    // componiRigheIndirizzo fills the four *_RIGA fields from the fiscal and goods parts. The
    // goods town line shows no CAP even though CAP is set.
    componiRigheIndirizzo(a);
    EXPECT_EQ(a.FISC_INDIRIZZO_RIGA, s("Corso Francia n° 3"));
    EXPECT_EQ(a.FISC_LOCALITA_RIGA, s("10100 - TORINO (TO)"));
    EXPECT_EQ(a.MERCE_INDIRIZZO_RIGA, s("Via Po"));
    EXPECT_EQ(a.MERCE_LOCALITA_RIGA, s("Asti"));
}

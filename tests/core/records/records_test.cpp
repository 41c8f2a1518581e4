// Shared records: clearing, whole copies, composed address lines.

#include "core/base/settings.h"
#include "core/records/records_documents.h"

#include "support/test_main.h"
#include "support/text.h"

#include <gtest/gtest.h>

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
    c.PAGAMENTI.GIORNI.append({1, 30});
    c.SUBCATEGCLI.CODICE = 200;
    c.SUBCATEGCLI.DESCR_SUBCATCLI = s("MULTIPLA");
    INIZIALIZZA_SCH_ANAGRAFICA(c);
    EXPECT_TRUE(c.PAGAMENTI.GIORNI.isEmpty());
    EXPECT_EQ(c.SUBCATEGCLI.CODICE, 0);
    EXPECT_TRUE(c.SUBCATEGCLI.DESCR_SUBCATCLI.isEmpty());

    SCH_MOVIMENTO m;
    m.TESTI << s("riga");
    m.ARTICOLO.CODICE = 5;
    INIZIALIZZA_SCH_MOVIMENTO(m);
    EXPECT_TRUE(m.TESTI.isEmpty());
    EXPECT_EQ(m.ARTICOLO.CODICE, 0);
}

TEST(Records, ClearedDocumentTakesTransportVatFromSettingExactly)
{
    const ZUP_Setting salvate = IMPOSTAZIONI;
    const struct {
        const char *valore;
        bool atteso;
    } casi[] = {{"S", true}, {"s", false}, {"SI", false}, {"", false}, {"N", false}};
    for (const auto &caso : casi) {
        IMPOSTAZIONI.IVA_SPEDIZIONE = s(caso.valore);
        SCH_DOCUMENTO d;
        d.CODICE = 9;
        d.PA.CIG = s("X");
        d.TIPO_DOC.DESCRIZONE = s("Fattura");
        INIZIALIZZA_SCH_DOCUMENTO(d);
        EXPECT_EQ(d.SP_TRASPORTO_IVA, caso.atteso) << caso.valore;
        EXPECT_EQ(d.CODICE, 0);
        EXPECT_TRUE(d.PA.CIG.isEmpty());
        EXPECT_TRUE(d.TIPO_DOC.DESCRIZONE.isEmpty());
    }
    IMPOSTAZIONI = salvate;
}

TEST(Records, CopyIsWholeAndIndependent)
{
    SCH_DOCUMENTO originale;
    originale.MOVIM_NUM = s("12");
    originale.PAGAMENTI.GIORNI.append({4, 30});
    originale.PA.CUP = s("CUP1");
    SCH_DOCUMENTO copia = originale;
    copia.MOVIM_NUM += s("/A");
    copia.PAGAMENTI.GIORNI.append({4, 60});
    copia.PA.CUP = s("CUP2");
    EXPECT_EQ(originale.MOVIM_NUM, s("12"));
    EXPECT_EQ(originale.PAGAMENTI.GIORNI.size(), 1);
    EXPECT_EQ(originale.PA.CUP, s("CUP1"));
    EXPECT_EQ(copia.PAGAMENTI.GIORNI.size(), 2);

    ElencoArticoli righe(1);
    righe[0].ARTICOLO.MARCA.DESCRIZIONE = s("Zanichelli");
    ElencoArticoli altre = righe;
    altre[0].ARTICOLO.MARCA.DESCRIZIONE = s("Loescher");
    EXPECT_EQ(righe[0].ARTICOLO.MARCA.DESCRIZIONE, s("Zanichelli"));
}

TEST(Records, TownLineShowsOnlyTheFilledParts)
{
    const struct {
        const char *cap, *localita, *provincia, *atteso;
    } casi[] = {
        {"20100", "MILANO", "MI", "20100 - MILANO (MI)"},
        {"20100", "MILANO", "", "20100 - MILANO"},
        {"", "MILANO", "", "MILANO"},
        {"", "MILANO", "MI", "MILANO (MI)"},
        {"", "", "", ""},
    };
    for (const auto &c : casi)
        EXPECT_EQ(componiRigaLocalita(s(c.cap), s(c.localita), s(c.provincia)), s(c.atteso)) << c.atteso;
}

TEST(Records, AddressLinesOfAnAccount)
{
    EXPECT_EQ(componiRigaIndirizzo(s("Via Roma"), s("12")), s("Via Roma n° 12"));
    EXPECT_EQ(componiRigaIndirizzo(s("Via Roma"), QString()), s("Via Roma"));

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
    componiRigheIndirizzo(a);
    EXPECT_EQ(a.FISC_INDIRIZZO_RIGA, s("Corso Francia n° 3"));
    EXPECT_EQ(a.FISC_LOCALITA_RIGA, s("10100 - TORINO (TO)"));
    EXPECT_EQ(a.MERCE_INDIRIZZO_RIGA, s("Via Po"));
    EXPECT_EQ(a.MERCE_LOCALITA_RIGA, s("Asti"));
}

// The quick product search on a real archive: the filters as one table of cases, literal typed
// text, the price a customer pays and the installation variants of price and description.

#include "documents/quick_search.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

// Brands, one volume and six articles: article 4 is cancelled, article 2's price includes VAT,
// article 5's description holds a literal %, and 99999 is present so that it can be left out.
class RicercaVeloce : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        // The table is emptied first so vociTabellaArticoli returns exactly these three brands.
        esegui(s("DELETE FROM TB_MARCA"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (0, '(Nessuno)')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'ZANICHELLI')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (4, 'MONDADORI')"));
        esegui(s("INSERT INTO TB_VOLUMI (CODICE, VOLUME) VALUES (2, '2')"));
        articolo(1, "A120", "Storia antica volume primo", "800001", 10, false, 3, 0);
        articolo(2, "12B", "Storia moderna", "800002", 10, true, 4, 0);
        articolo(3, "X9", "Geografia antica", "800003", 20, false, 3, 0);
        articolo(4, "A121", "Storia antica annullata", "800004", 10, false, 3, 1);
        articolo(5, "Z5", "Sconto 50% sul libro", "800005", 5, false, 0, 0);
        // 99999 has 'Storia' in its description yet never appears in a result, not even for
        // 'storia'.
        articolo(99999, "99999", "Storia libera", "", 0, false, 0, 0);
        // The volume is shown only under installation 1027, where it follows the description.
        esegui(s("UPDATE TB_ARTICOLO SET L_VOLUME = 2 WHERE CODICE = 1"));
    }
    // Every article has purchase price 6, VAT code 1 and currency 1; ivaInclusa is stored as
    // IVAINCLUSA 1 or 0.
    void articolo(int codice, const char *interno, const char *descrizione, const char *barre, double prezzo,
                  bool ivaInclusa, int marca, int annullato)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, CODBAR_UNITARIO, PREZZO, "
                 "PREZZO_ACQ, "
                 "IVAINCLUSA, COD_IVA, MARCA, CATEGORIA, SUBCATEGORIA, COD_VALUTA, ANNULLATO) "
                 "VALUES (?, ?, ?, ?, ?, 6, ?, 1, ?, 0, 0, 1, ?)"),
               {codice, s(interno), s(descrizione), s(barre), prezzo, ivaInclusa ? 1 : 0, marca, annullato});
    }
    // Codes come in the order TROVA_ARTICOLI returns them, so each case checks the order as well
    // as which articles match.
    QList<int> codici(const FiltroRicercaVeloce &f)
    {
        QList<int> c;
        for (const ArticoloRicerca &a : TROVA_ARTICOLI(d(), f))
            c << a.CODICE;
        return c;
    }
};

TEST_P(RicercaVeloce, Filtri)
{
    struct Caso {
        const char *nome;
        FiltroRicercaVeloce filtro;
        QList<int> attesi; // by description
    };
    // Traced: 'antica storia' needs both words in any order, so 1 matches and cancelled 4 does
    // not; 'antica' gives Geografia (3) before Storia (1); '12' is found inside A120 and 12B; a
    // barcode must match whole; % and * match only themselves, and only 5's description holds a %.
    const Caso casi[] = {
        {"due parole, entrambe presenti", {s("antica storia"), {}, {}, 0, 0, 0}, {1}},
        {"una parola", {s("antica"), {}, {}, 0, 0, 0}, {3, 1}},
        {"codice interno ovunque", {{}, s("12"), {}, 0, 0, 0}, {1, 2}},
        {"codice a barre esatto", {{}, {}, s("800002"), 0, 0, 0}, {2}},
        {"codice a barre parziale", {{}, {}, s("80000"), 0, 0, 0}, {}},
        {"marca", {s("storia"), {}, {}, 4, 0, 0}, {2}},
        {"testo letterale con %", {s("50%"), {}, {}, 0, 0, 0}, {5}},
        {"% non e' un jolly", {s("%"), {}, {}, 0, 0, 0}, {5}},
        {"asterisco letterale", {s("*"), {}, {}, 0, 0, 0}, {}},
        {"nessun filtro: tutti tranne annullati e 99999", {}, {3, 5, 1, 2}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(codici(c.filtro), c.attesi) << c.nome;
}

TEST_P(RicercaVeloce, PrezzoEDescrizioneMostrati)
{
    FiltroRicercaVeloce f;
    f.descrizione = s("storia");
    QList<ArticoloRicerca> r = TROVA_ARTICOLI(d(), f);
    ASSERT_EQ(r.size(), 2);
    // 10 without VAT at 22 %: 12,20; with VAT included: 10.
    EXPECT_DOUBLE_EQ(r.at(0).PREZZO_FINALE, 12.2);
    EXPECT_EQ(r.at(0).TPREZZO, s("12,20"));
    EXPECT_EQ(r.at(0).StDescrizione, s("Storia antica volume primo"));
    EXPECT_EQ(r.at(0).MARCA, s("ZANICHELLI"));
    // Article 2 has VAT in its price, so its 10 is shown unchanged.
    EXPECT_DOUBLE_EQ(r.at(1).PREZZO_FINALE, 10);

    IMPOSTAZIONI.ZUPCOD = 1027; // the volume follows the description
    EXPECT_EQ(TROVA_ARTICOLI(d(), f).at(0).StDescrizione, s("Storia antica volume primo vol. 2"));
    IMPOSTAZIONI.ZUPCOD = 1076; // the price as stored
    EXPECT_DOUBLE_EQ(TROVA_ARTICOLI(d(), f).at(0).PREZZO_FINALE, 10);
    IMPOSTAZIONI.ZUPCOD = 1004; // no list of a flagged kind: no price, an empty text
    EXPECT_EQ(TROVA_ARTICOLI(d(), f).at(0).TPREZZO, QString());
    esegui(s("INSERT INTO TB_TIPOLISTINO (CODICE, TIPO_LISTINO, FLAG) VALUES (7, 'Scuole', 1)"));
    esegui(
        s("INSERT INTO TB_LISTINI (CODICE, COD_LISTINO, TIPO_LISTINO, PERCENTUALE) VALUES (70, 70, 7, 50)"));
    // Article 1's row on list 70 holds 0, yet the result is 6 × 1.5 = 9, then × 1.22 = 10.98, so
    // the figure is worked from the purchase price.
    esegui(s("INSERT INTO TB_PREZZI (COD_ARTICOLO, COD_LISTINO, PREZZO) VALUES (1, 70, 0)"));
    // Purchase 6 marked up by 50 %, then 22 % VAT.
    EXPECT_DOUBLE_EQ(TROVA_ARTICOLI(d(), f).at(0).PREZZO_FINALE, 10.98);

    // Brands come in description order, not code order: by code, ZANICHELLI (3) would come before
    // MONDADORI (4).
    const QList<std::pair<int, QString>> marche = vociTabellaArticoli(d(), TabellaArticoli::Marca);
    ASSERT_EQ(marche.size(), 3);
    EXPECT_EQ(marche.at(0), (std::pair<int, QString>{0, s("(Nessuno)")}));
    EXPECT_EQ(marche.at(1).second, s("MONDADORI"));
}

INSTANTIATE_TEST_SUITE_P(Backend, RicercaVeloce, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

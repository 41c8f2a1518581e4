// Archive maintenance on every backend: barcode and short ISBN repair, articles merged by
// barcode (and a merge that fails half way), unused publishers, categories folded into their
// subcategory, documents posted again, documents recovered from an old SQLite archive, the
// customers' yearly recomputation, orphan reservations, supplier orders, and the yearly resets.

#include "accounts/cash_book.h"
#include "accounts/maintenance_services.h"
#include "accounts/payment_store.h"
#include "core/admin/archive_maintenance.h"
#include "core/records/codes.h"
#include "core/schema/schema_upgrade.h"
#include "reservations/maintenance_services.h"
#include "support/money_archive.h"
#include "support/service_override.h"
#include "support/test_main.h"
#include "support/upgraded_archive.h"

namespace
{

using namespace soldi;

// Each case gives a barcode and ISBN going in, whether the article's category is the 978 one, the
// pair expected back and whether CORREGGI_CODICI_ARTICOLO reports a change.
TEST(CodiciArticolo, RegoleDiCorrezione)
{
    struct Caso {
        const char *nome;
        const char *cb, *isbn;
        bool cat978;
        const char *cbAtteso, *isbnAtteso;
        bool cambiato;
    };
    // Worked cases: the twelve digits "978880815310" become "9788808153104" with ISBN
    // "8808153104"; the nine characters "880815310" are completed only with cat978 or a barcode
    // beside them, while "12345" stays as it is; for "ABC123456789" the barcode is kept and the
    // ISBN becomes its last nine characters.
    const Caso casi[] = {
        {"dodici cifre senza isbn", "978880815310", "", false, "9788808153104", "8808153104", true},
        {"isbn10 senza codice", "", "880815310X", false, "9788808153104", "8808153104", true},
        {"isbn di nove senza codice, categoria 978", "", "880815310", true, "9788808153104", "8808153104",
         true},
        {"isbn di nove con codice, categoria 978", "9788808153104", "880815310", true, "9788808153104",
         "8808153104", true},
        {"isbn diverso dal codice", "9788808153104", "880815310", false, "9788808153104", "8808153104", true},
        {"gia corretto", "9788808153104", "8808153104", false, "9788808153104", "8808153104", false},
        {"vuoto", "", "", true, "", "", false},
        {"isbn corto senza codice resta", "", "12345", true, "", "12345", false},
        {"dodici caratteri non cifre", "ABC123456789", "", false, "ABC123456789", "123456789", true},
    };
    // Each failure is reported with the case's name, so one broken rule does not hide the others.
    for (const Caso &c : casi) {
        // The codes are corrected in place; the return value only says whether anything changed.
        CodiciArticolo codici{s(c.cb), s(c.isbn)};
        EXPECT_EQ(CORREGGI_CODICI_ARTICOLO(codici, c.cat978), c.cambiato) << c.nome;
        EXPECT_EQ(codici.CODBAR_UNITARIO, s(c.cbAtteso)) << c.nome;
        EXPECT_EQ(codici.L_ISBN, s(c.isbnAtteso)) << c.nome;
    }
}

// Runs on each backend over the upgraded archive: SetUp empties the tables the tools touch, adds
// publisher 0 and category 1 with EAN "978", and installs the maintenance services.
class Manutenzione : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // Emptied first so every count in a test comes only from the rows that test inserts.
        for (const char *sql :
             {"DELETE FROM TB_PRENOTAZIONI", "DELETE FROM SCUO_LISTALIBRI", "DELETE FROM TB_VENDETTAGLIO",
              "DELETE FROM TB_MARCA", "DELETE FROM SCUO_ASSOCIA", "DELETE FROM TB_CATEGORIA",
              "DELETE FROM TB_SUBCATEG", "DELETE FROM TBU_CATEG"})
            esegui(s(sql));
        // Publisher 0 has no article in any test, yet ELIMINA_MARCHE_NON_USATE keeps it.
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (0, '(Nessuno)')"));
        // Category 1 is the one with EAN "978"; an article placed in it takes the cat978 rule.
        esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (1, 'LIBRI', '978')"));
        // Any maintenance services already present are removed before both sets are installed.
        testservizi::TOGLI_SERVIZI_MANUTENZIONE();
        INSTALLA_QUADRATURA_MANUTENZIONE();
        INSTALLA_SERVIZI_PRENOTAZIONI_MANUTENZIONE();
    }
    void TearDown() override
    {
        // Services go before the archive does, so none of them is left for the next test.
        testservizi::TOGLI_SERVIZI_MANUTENZIONE();
        Archivio::TearDown();
    }

    // Each call makes a new tool whose label callback stores the last text per label number, so
    // tests can read the progress counters it shows.
    SistemazioneArchivi strumenti()
    {
        return SistemazioneArchivi(
            [this](int etichetta, const QString &testo) { etichette[etichetta] = testo; });
    }
    // A null QVariant writes NULL, which the tests keep apart from an empty string; defaults are
    // category 2, publisher 0, quantity 0 and subcategory 0.
    void articolo(int codice, const char *descrizione, const QVariant &cb = {}, const QVariant &isbn = {},
                  int categoria = 2, int marca = 0, double qta = 0)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, L_ISBN, CATEGORIA, "
                 "SUBCATEGORIA, MARCA, QTA) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
               {codice, s(descrizione), cb, isbn, categoria, marca, qta});
    }
    void prenota(int cliente, int libro)
    {
        esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, QTA, STATO, COD_DITTA) VALUES "
                 "(?, ?, 0, 1, 0, 1)"),
               {cliente, libro});
    }
    void adozione(int codice, int libro)
    {
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, 1, ?, 0, 0)"),
               {codice, libro});
    }
    void vendita(int codice, int libro)
    {
        esegui(s("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, QTA) VALUES (?, ?, 1)"),
               {codice, libro});
    }
    // First column of the first row, read as an integer.
    int conta(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toInt(); }
    // Every reference to an article, as "reservations/lists/lines/sales".
    QString riferimenti(int libro)
    {
        return s("%1/%2/%3/%4")
            .arg(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = ?"), {libro}))
            .arg(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = ?"), {libro}))
            .arg(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ?"), {libro}))
            .arg(conta(s("SELECT COUNT(*) FROM TB_VENDETTAGLIO WHERE COD_ARTICOLO = ?"), {libro}));
    }
    // A statement on a table that fails when the condition (on NEW or OLD) holds.
    void guasto(const char *evento, const char *tabella, const char *condizione)
    {
        if (GetParam() == db::Backend::SQLite)
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                     "'guasto'); END")
                       .arg(s(evento), s(tabella), s(condizione)));
        else
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE %1 ON %2 FOR EACH ROW IF %3 THEN SIGNAL SQLSTATE "
                     "'45000' "
                     "SET MESSAGE_TEXT = 'guasto'; END IF")
                       .arg(s(evento), s(tabella), s(condizione)));
    }
    void senzaGuasto() { esegui(s("DROP TRIGGER GUASTO_PROVA")); }
    QString codici(int articolo)
    {
        // Gives "-" for a missing article; a NULL column reads as empty, so a NULL ISBN shows as
        // "978880815310/".
        bound::Rows r(d(), s("SELECT CODBAR_UNITARIO, L_ISBN FROM TB_ARTICOLO WHERE CODICE = ?"), {articolo});
        return r.next() ? r.text(0) + QLatin1Char('/') + r.text(1) : s("-");
    }

    QMap<int, QString> etichette;
};

// Articles 1, 2 and 4 are corrected, 3 is already right and 5's write fails, so the count is 3;
// the failure is a message, not an exception, and label 1 ends at "00000005", zero-filled to eight
// digits.
TEST_P(Manutenzione, CodiciArticoliScrittiEConteggiati)
{
    // Category 2 has an empty EAN, so only article 4, in category 1, gets the cat978 rule.
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (2, 'VARI', '')"));
    articolo(1, "uno", s("978880815310"), QVariant(), 2);
    articolo(2, "due", QVariant(), s("880815310X"), 2);
    articolo(3, "tre", s("9788808153104"), s("8808153104"), 2); // already right
    articolo(4, "quattro", QVariant(), s("880815310"), 1);      // category 978, no barcode
    articolo(5, "cinque", s("978880815310"), QVariant(), 2);    // its write fails
    guasto("UPDATE", "TB_ARTICOLO", "NEW.CODICE = 5");
    EXPECT_EQ(strumenti().SISTEMA_CODICI_ARTICOLI(), 3);
    senzaGuasto();
    EXPECT_EQ(codici(1), s("9788808153104/8808153104"));
    EXPECT_EQ(codici(2), s("9788808153104/8808153104"));
    EXPECT_EQ(codici(3), s("9788808153104/8808153104"));
    EXPECT_EQ(codici(4), s("9788808153104/8808153104"));
    // Article 5 keeps its twelve-digit barcode and its NULL ISBN: the failed write left it
    // untouched.
    EXPECT_EQ(codici(5), s("978880815310/"));
    EXPECT_EQ(messaggi->messages,
              QStringList({s("Errore Aggiornamento scheda "), s("Schede articoli aggiornate n° 00003")}));
    EXPECT_EQ(etichette[1], s("00000005"));
}

// Three articles share "111": "Beta" 11, "Zeta" 12 and "alfa" 13. The survivor is 12, so
// descriptions are compared without case ("alfa" would sort after "Zeta" by code point); 11 and 13
// are removed, giving the count 2.
TEST_P(Manutenzione, DoppiUnitiNellArticoloDallaDescrizioneUltima)
{
    articolo(11, "Beta", s("111"));
    articolo(12, "Zeta", s("111"));
    articolo(13, "alfa", s("111"));
    articolo(14, "Senza codice", s(""));
    articolo(15, "Senza codice bis", s(""));
    articolo(16, "Nullo");
    articolo(17, "Nullo bis");
    articolo(18, "Unico", s("222"));
    // Only 11 and 13 get references, so every reference found on 12 afterwards was moved there.
    for (int libro : {11, 13}) {
        prenota(1, libro);
        adozione(libro, libro);
        riga(documento({}), {.prezzo = 1, .articolo = libro});
        vendita(libro, libro);
    }
    EXPECT_EQ(strumenti().UNISCI_ARTICOLI_DOPPI(), 2);
    EXPECT_EQ(riferimenti(12), s("2/2/2/2"));
    EXPECT_EQ(riferimenti(11), s("0/0/0/0"));
    EXPECT_EQ(riferimenti(13), s("0/0/0/0"));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE IN (11, 13)")), 0);
    // Empty and missing barcodes are not a barcode in common.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE IN (12, 14, 15, 16, 17, 18)")), 6);
    EXPECT_EQ(messaggi->messages, QStringList({s("Termine elaborazione")}));
}

// Each barcode is merged in its own transaction: "111" stays merged into 13 ("C", the last
// description), while the failure in "222" rolls back only that group, leaving 21 and 22 as they
// were.
TEST_P(Manutenzione, UnioneCheFallisceAMetaLasciaLArticoloComEra)
{
    // Three articles of "111" are merged first, then the two of "222", whose lines fail.
    articolo(11, "A", s("111"));
    articolo(12, "B", s("111"));
    articolo(13, "C", s("111"));
    articolo(21, "A", s("222"));
    articolo(22, "B", s("222"));
    for (int libro : {11, 12, 21}) {
        prenota(1, libro);
        adozione(libro, libro);
        riga(documento({}), {.prezzo = 1, .articolo = libro});
        vendita(libro, libro);
    }
    // The trigger fails when the lines of article 21 are moved, after the "111" group is finished.
    guasto("UPDATE", "TB_MOVIMENTO", "OLD.COD_ARTICOLO = 21");
    EXPECT_THROW(strumenti().UNISCI_ARTICOLI_DOPPI(), db::DbError);
    senzaGuasto();
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(riferimenti(21), s("1/1/1/1"));
    EXPECT_EQ(riferimenti(22), s("0/0/0/0"));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE IN (21, 22)")), 2);
    EXPECT_EQ(riferimenti(13), s("2/2/2/2"));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE IN (11, 12, 13)")), 1);
    // Run again, the merge left over completes.
    EXPECT_EQ(strumenti().UNISCI_ARTICOLI_DOPPI(), 1);
    EXPECT_EQ(riferimenti(22), s("1/1/1/1"));
}

// Publisher 5 has an article, 6 only an association and 7 nothing, so 6 and 7 go and the count is
// 2; the association (6, 50) goes with its publisher.
TEST_P(Manutenzione, MarcheSenzaArticoliEAssociazioniOrfane)
{
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'USATA')"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (6, 'NON USATA')"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (7, 'NEMMENO')"));
    articolo(1, "libro", s("1"), QVariant(), 2, 5);
    for (const auto &[marca, fornitore] : {std::pair{5, 50}, std::pair{5, 99}, std::pair{6, 50}})
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, 1)"),
               {marca, fornitore});
    EXPECT_EQ(strumenti().ELIMINA_MARCHE_NON_USATE(), 2);
    bound::Rows m(d(), s("SELECT CODICE FROM TB_MARCA ORDER BY CODICE"));
    QStringList marche;
    while (m.next())
        marche << m.text(0);
    EXPECT_EQ(marche, QStringList({s("0"), s("5")}));
    // The association with the missing supplier 99 goes too.
    bound::Rows a(d(), s("SELECT COD_MARCA, COD_FORNITORE FROM SCUO_ASSOCIA"));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.integer(0), 5);
    EXPECT_EQ(a.integer(1), 50);
    EXPECT_FALSE(a.next());
    EXPECT_EQ(messaggi->messages, QStringList({s("Fine. N° Case editrici eliminate perchè non usate : 2")}));
}

// Categories whose description matches a subcategory are folded into it: 3 NARRATIVA into 7, and 4
// L'ARTE into 8 "L ARTE", with the apostrophe matching the space; 6 POESIA matches 9, but 9 is
// linked to no other category, so 6 stays and the count is 2.
TEST_P(Manutenzione, CategorieUniteNellaSottocategoria)
{
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (2, 'SCOLASTICA')"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (3, 'NARRATIVA')"));
    // The doubled quote stores "L'ARTE".
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (4, 'L''ARTE')"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (6, 'POESIA')"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (7, 'NARRATIVA')"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (8, 'L ARTE')"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (9, 'POESIA')"));
    for (const auto &[categoria, sotto] :
         {std::pair{2, 7}, std::pair{3, 7}, std::pair{2, 8}, std::pair{6, 9}})
        esegui(s("INSERT INTO TBU_CATEG (COD_CATEGORIA, COD_SOTTOCATEGORIA) VALUES (?, ?)"),
               {categoria, sotto});
    articolo(1, "romanzo", s("1"), QVariant(), 3);
    articolo(2, "quadro", s("2"), QVariant(), 4);
    articolo(3, "versi", s("3"), QVariant(), 6);
    EXPECT_EQ(strumenti().UNISCI_CATEGORIE(), 2);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE IN (3, 4)")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = 3")), 0);
    // Article 1 moves to category 2, the other category linked to subcategory 7, and takes
    // subcategory 7.
    EXPECT_EQ(valore(s("SELECT CATEGORIA FROM TB_ARTICOLO WHERE CODICE = 1")).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT SUBCATEGORIA FROM TB_ARTICOLO WHERE CODICE = 1")).toInt(), 7);
    EXPECT_EQ(valore(s("SELECT SUBCATEGORIA FROM TB_ARTICOLO WHERE CODICE = 2")).toInt(), 8);
    // Linked only to itself: kept with its articles.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE = 6")), 1);
    EXPECT_EQ(valore(s("SELECT CATEGORIA FROM TB_ARTICOLO WHERE CODICE = 3")).toInt(), 6);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = 6")), 1);
    // The tool shows no message, not even at the end.
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

// Four documents: an invoice and a credit note (type 4) with no card, a delivery note (type 3),
// and an invoice that already has card 900. Only the first two get a card, hence 2.
TEST_P(Manutenzione, DocumentiSenzaSchedaContabilizzati)
{
    pagamento(1, s("DF"), {30});
    Testata fattura;
    fattura.pagamento = 1;
    const int senza = documento(fattura, {{.prezzo = 100}});
    Testata nota = fattura;
    nota.tipo = 4;
    const int notaSenza = documento(nota, {{.prezzo = 10}});
    Testata ddt = fattura;
    ddt.tipo = 3;
    const int bolla = documento(ddt, {{.prezzo = 5}});
    const int conScheda = documento(fattura, {{.prezzo = 50}});
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, TOTALE_IMPONIBILE) VALUES (900, ?, 1)"),
           {conScheda});
    // QUADRATURA is set to 7 on every document as a marker: the delivery note and the invoice with
    // a card must still hold it afterwards.
    esegui(s("UPDATE TB_DOCUMENTI SET QUADRATURA = 7"));

    EXPECT_EQ(strumenti().RICONTABILIZZA_DOCUMENTI(), 2);
    EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {senza}),
                     100);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {notaSenza}), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {bolla}), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {conScheda}), 1);
    // Card 900 keeps its total of 1 rather than the 50 of its document: existing cards are not
    // rewritten.
    EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE CODICE = 900")), 1);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {bolla}).toInt(), 7);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {conScheda}).toInt(), 7);
    EXPECT_FALSE(d().inTransaction());

    // Without the posting installed the tool says so and changes nothing.
    SERVIZI().contabilizzaComeNuovo = nullptr;
    // A new document without a card, so there would be work to do.
    documento(fattura, {{.prezzo = 1}});
    messaggi->messages.clear();
    EXPECT_EQ(strumenti().RICONTABILIZZA_DOCUMENTI(), 0);
    EXPECT_EQ(messaggi->messages, QStringList({s("Funzione non disponibile in questa installazione.")}));
}

// The old archive is a SQLite copy of the upgraded template holding accounts 1 and 7 and documents
// 100, 102, 103 and 104; the registry points the tool at it by file.
class Recupero : public Manutenzione
{
  protected:
    void SetUp() override
    {
        Manutenzione::SetUp();
        // A copy of the template file, so it has the same tables as the archive under test.
        vecchio = archivio->tempDir() + s("/Archivio_2000.db");
        ASSERT_TRUE(testdb::UpgradedArchive::copyFileTo(vecchio));
        db::ConnectionParams p;
        p.file = vecchio;
        // Opened under its own connection name and closed again before any test runs the tool.
        db::Database &v = db::Database::open(s("VECCHIO"), p);
        for (const char *sql :
             {"DELETE FROM TB_DOCUMENTI", "DELETE FROM TB_MOVIMENTO", "DELETE FROM TB_ANAGRAFICA"})
            bound::exec(v, s(sql));
        // Accounts 1 (also here) and 7 (only there); 8 is nowhere.
        bound::exec(
            v, s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (1, 'C', 'ROSSI VECCHIO')"));
        bound::exec(
            v,
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CF) VALUES (7, 'F', 'VERDI', 'VRDXX')"));
        // Each tuple is (code, account, type). The date is 2024-05-(code − 98) and the number is
        // code − 100, so 102 is dated 2024-05-04 with number 2; each document has two lines worth
        // 2.5 and 5.
        const std::tuple<int, int, int> documenti[] = {{100, 1, 1}, {102, 1, 3}, {103, 7, 1}, {104, 8, 10}};
        for (const auto &[codice, anag, tipo] : documenti)
            provadoc::scriviDocumento(v,
                                      {.tipo = tipo,
                                       .anagrafica = anag,
                                       .data = QDate(2024, 5, codice - 98),
                                       .numero = QString::number(codice - 100),
                                       .quadratura = 1},
                                      {{.prezzo = 2.5, .qta = 1, .descrizione = s("riga 1")},
                                       {.prezzo = 2.5, .qta = 2, .descrizione = s("riga 2")}},
                                      codice);
        db::Database::close(s("VECCHIO"));
        // Type "0" takes the path in ARCHIVIO_2000_FILE; another test sets "1" to use
        // ARCHIVIO_2000_ODBC instead.
        SCRIVI_REGISTRO(RegKeys::Cliente, s("ARCHIVIO_2000_TIPO"), REG_TESTO, s("0"));
        SCRIVI_REGISTRO(RegKeys::Cliente, s("ARCHIVIO_2000_FILE"), REG_TESTO, vecchio);
        // Here the last document is 101.
        documento({}, {{.prezzo = 1}});
    }
    QString vecchio;
};

TEST_P(Recupero, DocumentiCopiatiConAnagraficaERighe)
{
    // Documents 102, 103 and 104 are copied with their codes, numbers, dates and types, while
    // their QUADRATURA of 1 becomes 0.
    EXPECT_EQ(strumenti().RECUPERA_ARCHIVIO_2000(), 3);
    // The connection to the old archive is not left open after the run.
    EXPECT_FALSE(db::Database::exists(SistemazioneArchivi::NOME_DB_2000));
    // 100 is below the next free code (102); 101 is this archive's own.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = 100")), 0);
    // Label 3 shows the number of documents copied.
    EXPECT_EQ(etichette[3], s("3"));
    bound::Rows r(d(),
                  s("SELECT CODICE, COD_ANAG, MOVIM_NUM, MOVIM_DATA, QUADRATURA, COD_TIPO FROM TB_DOCUMENTI "
                    "WHERE CODICE > 101 ORDER BY CODICE"));
    QStringList documenti;
    while (r.next())
        documenti << s("%1 %2 %3 %4 %5 %6")
                         .arg(r.text(0), r.text(1), r.text(2), r.date(3).toString(Qt::ISODate), r.text(4),
                              r.text(5));
    EXPECT_EQ(documenti, QStringList({s("102 1 2 2024-05-04 0 3"), s("103 7 3 2024-05-05 0 1"),
                                      s("104 8 4 2024-05-06 0 10")}));
    // Three documents with two lines each; document 103 totals 2.5 × 1 + 2.5 × 2 = 7.5.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO IN (102, 103, 104)")), 6);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(QTA * PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 103")), 7.5);
    // The account here stays; the one of the old archive is copied; a missing one is made.
    EXPECT_EQ(valore(s("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = 1")).toString(), s("ROSSI"));
    EXPECT_EQ(valore(s("SELECT CF FROM TB_ANAGRAFICA WHERE CODICE = 7")).toString(), s("VRDXX"));
    EXPECT_EQ(valore(s("SELECT COD_TIPO FROM TB_ANAGRAFICA WHERE CODICE = 7")).toString(), s("F"));
    bound::Rows n(
        d(), s("SELECT RAGSOC, CONDIZ_PAGA, COD_TIPO, COD_SUBCATCLI FROM TB_ANAGRAFICA WHERE CODICE = 8"));
    ASSERT_TRUE(n.next());
    // Account 8 is made with its code as name, payment term 0, type "C" and subcategory 0.
    EXPECT_EQ(s("%1 %2 %3 %4").arg(n.text(0), n.text(1), n.text(2), n.text(3)), s("8 0 C 0"));
    // Run again: nothing new to copy.
    EXPECT_EQ(strumenti().RECUPERA_ARCHIVIO_2000(), 0);
}

// Each document is copied in its own transaction: 102 stays whole, while the failure on 103's
// second line takes back its header, its first line and account 7, copied for it.
TEST_P(Recupero, DocumentoCheFallisceNonLasciaNullaDiSe)
{
    guasto("INSERT", "TB_MOVIMENTO", "NEW.COD_DOCUMENTO = 103 AND NEW.ORDINE_2 = 2");
    EXPECT_THROW(strumenti().RECUPERA_ARCHIVIO_2000(), db::DbError);
    senzaGuasto();
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = 102")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 102")), 2);
    // Document 103 with its account and first line: none of it.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = 103")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 103")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE = 7")), 0);
}

// After the "not found" message the file must still be missing: looking for the archive did not
// create an empty one in its place.
TEST_P(Recupero, ArchivioMancanteOIrraggiungibile)
{
    QFile::remove(vecchio);
    EXPECT_EQ(strumenti().RECUPERA_ARCHIVIO_2000(), 0);
    EXPECT_FALSE(QFile::exists(vecchio));
    EXPECT_EQ(messaggi->messages, QStringList({s("Archivio da recuperare non trovato: ") + vecchio}));
    // An ODBC source that does not exist.
    SCRIVI_REGISTRO(RegKeys::Cliente, s("ARCHIVIO_2000_TIPO"), REG_TESTO, s("1"));
    SCRIVI_REGISTRO(RegKeys::Cliente, s("ARCHIVIO_2000_ODBC"), REG_TESTO, s("NESSUNA_FONTE_2000"));
    messaggi->messages.clear();
    EXPECT_EQ(strumenti().RECUPERA_ARCHIVIO_2000(), 0);
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages.first().startsWith(s("Impossibile aprire l'archivio da recuperare: ")));
    // A failed opening leaves no connection under the tool's name either.
    EXPECT_FALSE(db::Database::exists(SistemazioneArchivi::NOME_DB_2000));
}

// With reservations the reset needs the tick; without reservations it runs anyway. Account 1,
// which holds the reservation, ends with ANNULLATO non-zero in both reservation cases and zero
// otherwise; the reset clears the fields of three accounts.
TEST_P(Manutenzione, AnagraficheAnnueConESenzaAzzeramento)
{
    struct Caso {
        const char *nome;
        bool prenotazioni;
        bool azzera;
        bool azzerate;
    };
    const Caso casi[] = {
        {"prenotazioni presenti, senza spunta", true, false, false},
        {"prenotazioni presenti, con spunta", true, true, true},
        {"nessuna prenotazione", false, false, true},
    };
    for (const Caso &c : casi) {
        esegui(s("DELETE FROM TB_PRENOTAZIONI"));
        // Every account is given the values the reset clears, so each case starts from the same
        // state.
        esegui(s("UPDATE TB_ANAGRAFICA SET ANNULLATO = 0, RIF_LISTA = 4, DATA_PRENOTAZIONE = ?, "
                 "FLAG_PAUSA_ORDINI = 1, SCU_ACCONTO_L = 5, SCU_SACCONTO_E = 6"),
               {bound::day(QDate(2024, 9, 1))});
        if (c.prenotazioni)
            prenota(1, 99999);
        messaggi->messages.clear();
        strumenti().ELABORA_ANAGRAFICHE_ANNUE(c.azzera);
        EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 1")).toInt() != 0,
                  c.prenotazioni)
            << c.nome;
        EXPECT_EQ(
            conta(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE RIF_LISTA IS NULL AND DATA_PRENOTAZIONE IS "
                    "NULL AND FLAG_PAUSA_ORDINI = 0 AND SCU_ACCONTO_L = 0 AND SCU_SACCONTO_E = 0")),
            c.azzerate ? 3 : 0)
            << c.nome;
        EXPECT_EQ(messaggi->messages, QStringList({s("Termine Elaborazione")})) << c.nome;
    }
}

// Customers 40 and 41 have no account. Their three rows go, but the count is 2, one per customer;
// customer 1's reservation stays.
TEST_P(Manutenzione, PrenotazioniDiAlunniScomparsi)
{
    prenota(1, 5);
    prenota(40, 5);
    prenota(40, 6);
    prenota(41, 5);
    EXPECT_EQ(strumenti().PULISCI_PRENOTAZIONI(), 2);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 1")), 1);
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

// The order (type 10) asks 2 of article 7 on an "O" line; a delivery note from the same supplier
// with 2 of it on a "C" line closes it, setting both the line's STATO and the order's QUADRATURA
// to 11.
TEST_P(Manutenzione, OrdiniFornitoreChiusiDaiDocumentiSeguenti)
{
    Testata ordine;
    ordine.tipo = 10;
    ordine.anagrafica = 50;
    const int o = documento(ordine, {{.prezzo = 1, .qta = 2, .tipo = s("O"), .articolo = 7}});
    Testata bolla = ordine;
    bolla.tipo = 3;
    documento(bolla, {{.prezzo = 1, .qta = 2, .tipo = s("C"), .articolo = 7}});
    strumenti().VERIFICA_ORDINI_FORNITORE();
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {o}).toInt(), 11);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {o}).toInt(), 11);
    EXPECT_EQ(messaggi->messages, QStringList({s("Termine Elaborazione")}));
}

// Each command asks its own question and returns the answer: No leaves both adoption lines and
// shows only the question, Yes empties them and adds a closing message.
TEST_P(Manutenzione, AzzeramentoAdozioniSoloSeConfermato)
{
    struct Caso {
        const char *nome;
        bool (SistemazioneArchivi::*comando)();
        bool risposta;
        QStringList messaggi;
    };
    const Caso casi[] = {
        {"strumento 10, No",
         &SistemazioneArchivi::AZZERA_ADOZIONI,
         false,
         {s("Vuoi azzerare le adozioni ?")}},
        {"strumento 10, Sì",
         &SistemazioneArchivi::AZZERA_ADOZIONI,
         true,
         {s("Vuoi azzerare le adozioni ?"), s("Cancellazione effettuata !")}},
        {"menu, No",
         &SistemazioneArchivi::INIZIALIZZAZIONE_ADOZIONI,
         false,
         {s("Vuoi procedere con l'INIZIALIZZAZIONE annua delle ADOZIONI?")}},
        {"menu, Sì",
         &SistemazioneArchivi::INIZIALIZZAZIONE_ADOZIONI,
         true,
         {s("Vuoi procedere con l'INIZIALIZZAZIONE annua delle ADOZIONI?"), s("Termine inizializzazione .")}},
    };
    for (const Caso &c : casi) {
        esegui(s("DELETE FROM SCUO_LISTALIBRI"));
        adozione(1, 5);
        adozione(2, 6);
        messaggi->messages.clear();
        messaggi->answers = {c.risposta};
        SistemazioneArchivi strumento = strumenti();
        EXPECT_EQ((strumento.*c.comando)(), c.risposta) << c.nome;
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")), c.risposta ? 0 : 2) << c.nome;
        EXPECT_EQ(messaggi->messages, c.messaggi) << c.nome;
    }
}

// Sets up one invoice for article 5 (quantity 3) with card 900, its instalment, a reservation, an
// adoption, school 3 with class 4 and account fields to reset, plus rows in every table the yearly
// reset may touch.
class InizializzazioneAnnua : public Manutenzione
{
  protected:
    void SetUp() override
    {
        Manutenzione::SetUp();
        pagamento(1, s("DF"), {30});
        Testata t;
        t.pagamento = 1;
        articolo(5, "libro", s("5"), QVariant(), 2, 0, 3);
        articolo(6, "libro esaurito", s("6"));
        const int doc = documento(t, {{.prezzo = 100, .articolo = 5}});
        collega(doc, {doc});
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO) VALUES (900, ?)"), {doc});
        // COD_DOCUMENTO here holds 900, the card's code, so this row goes with the card.
        esegui(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, IMPORTO) VALUES (900, 1, 10)"));
        prenota(1, 5);
        adozione(1, 5);
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE) VALUES (3)"));
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA) VALUES (4, 3)"));
        esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 5, SCU_SACCONTO_E = 6, RIF_LISTA = 4, "
                 "DATA_PRENOTAZIONE = ?, FLAG_COLIBRI = 1"),
               {bound::day(QDate(2024, 9, 1))});
        // Rows keyed by the document or its card, and rows beside them that name neither.
        for (const char *tabella :
             {"TB_MOVIMENTO_NOTA", "TB_LOTTI", "TB_DOCUMENTI_ORDINI", "TB_DOCUMENTI_IVA", "TB_DOCUMENTI_NOTA",
              "TB_DOCUMENTI_NOTADATA", "TB_DOCUMENTI_AGENTE", "TB_PROVVIGIONI", "TB_DOCUMENTI_CORRIERE",
              "TB_DOCUMENTI_SPEDIZIONI"})
            esegui(s("INSERT INTO %1 (COD_DOCUMENTO) VALUES (?)").arg(s(tabella)), {doc});
        // Three attachments: one keyed by the document, one by card 900, and one naming only
        // account 1, which is the one expected to survive.
        esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES "
                 "(?, 0, 0)"),
               {doc});
        esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES "
                 "(0, 900, 0)"));
        esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES "
                 "(0, 0, 1)"));
        esegui(s("INSERT INTO TB_CONTABILITA_DETTAGLIO (CODICE, COD_SCHEDARIO) VALUES (1, 900)"));
        esegui(
            s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE, CODICE_COLLEGATO, TB_COLLEGATO) VALUES (1, 900, "
              "'TB_SCHEDARIO')"));
        // The agenda follows the same pattern: row 1 by document, row 2 by card, and row 3 by
        // account only, which stays.
        esegui(s("INSERT INTO TB_AGENDA (CODICE, COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES (1, ?, "
                 "0, 1)"),
               {doc});
        esegui(s("INSERT INTO TB_AGENDA (CODICE, COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES (2, 0, "
                 "900, 1)"));
        esegui(s("INSERT INTO TB_AGENDA (CODICE, COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA) VALUES (3, 0, "
                 "0, 1)"));
        vendita(1, 5);
    }
    // Rows of every table the reset may touch, as "table=count".
    QStringList righe()
    {
        QStringList out;
        for (const char *t : {"TB_MOVIMENTO",
                              "TB_DOCUMENTI",
                              "TB_SCADENZIARIO",
                              "TB_SCHEDARIO",
                              "TB_DIFFERITI",
                              "TB_PRENOTAZIONI",
                              "TB_MOVIMENTO_NOTA",
                              "TB_LOTTI",
                              "TB_DOCUMENTI_ORDINI",
                              "TB_DOCUMENTI_IVA",
                              "TB_DOCUMENTI_NOTA",
                              "TB_DOCUMENTI_NOTADATA",
                              "TB_DOCUMENTI_AGENTE",
                              "TB_PROVVIGIONI",
                              "TB_DOCUMENTI_CORRIERE",
                              "TB_DOCUMENTI_SPEDIZIONI",
                              "TB_DOCUMENTI_COLLEGATI",
                              "TB_CONTABILITA_DETTAGLIO",
                              "TB_SCHEDARIO_PAGAMENTO",
                              "TB_AGENDA",
                              "TB_ANAGRAFICA",
                              "TB_ARTICOLO",
                              "SCUO_SCUOLA",
                              "SCUO_CLASSE",
                              "SCUO_LISTALIBRI",
                              "TB_VENDETTAGLIO",
                              "TB_PAGAMENTI"})
            out << s("%1=%2").arg(s(t)).arg(conta(s("SELECT COUNT(*) FROM %1").arg(s(t))));
        return out;
    }
};

TEST_P(InizializzazioneAnnua, ConSiSvuotaDocumentiESchedeETieneIlResto)
{
    const QStringList prima = righe();
    messaggi->answers = {true};
    EXPECT_TRUE(strumenti().INIZIALIZZAZIONE_ANNUA());
    EXPECT_FALSE(d().inTransaction());
    // Emptied: documents, cards and what is keyed by them; the attachment and the agenda row of
    // the account stay; accounts, articles, schools, classes, lists, sales and terms stay whole.
    QStringList attese;
    for (const QString &riga : prima) {
        const QString tabella = riga.section(QLatin1Char('='), 0, 0);
        // Both tables keep exactly one row: the one that names only the account.
        if (tabella == s("TB_DOCUMENTI_COLLEGATI") || tabella == s("TB_AGENDA"))
            attese << tabella + s("=1");
        else if (tabella.startsWith(s("TB_DOCUMENTI")) || tabella.startsWith(s("TB_MOVIMENTO")) ||
                 tabella.startsWith(s("TB_SCHEDARIO")) ||
                 QStringList({s("TB_SCADENZIARIO"), s("TB_DIFFERITI"), s("TB_PRENOTAZIONI"), s("TB_LOTTI"),
                              s("TB_PROVVIGIONI"), s("TB_CONTABILITA_DETTAGLIO")})
                     .contains(tabella))
            attese << tabella + s("=0");
        else
            attese << riga;
    }
    EXPECT_EQ(righe(), attese);
    // Without this, a table that was already empty would pass as emptied.
    EXPECT_EQ(prima.filter(s("=0")), QStringList()) << "every table holds rows before";
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE QTA <> 0")), 0);
    // Three accounts have their payments, list, reservation date and FLAG_COLIBRI cleared.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE SCU_ACCONTO_L = 0 AND SCU_SACCONTO_E = 0 AND "
                      "RIF_LISTA IS NULL AND DATA_PRENOTAZIONE IS NULL AND FLAG_COLIBRI = 0")),
              3);
    EXPECT_EQ(messaggi->messages, QStringList({s("Vuoi procedere con l'INIZIALIZZAZIONE annua ?"),
                                               s("Termine inizializzazione .")}));
}

TEST_P(InizializzazioneAnnua, ConNoNonCambiaNulla)
{
    const QStringList prima = righe();
    messaggi->answers = {false};
    EXPECT_FALSE(strumenti().INIZIALIZZAZIONE_ANNUA());
    EXPECT_EQ(righe(), prima);
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 5")), 3);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE FLAG_COLIBRI = 1")), 3);
}

// The failing article update makes the whole reset throw and every table stays as it was, so the
// deletions and the updates are rolled back together.
TEST_P(InizializzazioneAnnua, UnGuastoNonLasciaMezzoAzzeramento)
{
    const QStringList prima = righe();
    guasto("UPDATE", "TB_ARTICOLO", "NEW.CODICE = 5");
    messaggi->answers = {true};
    EXPECT_THROW(strumenti().INIZIALIZZAZIONE_ANNUA(), db::DbError);
    senzaGuasto();
    EXPECT_EQ(righe(), prima);
}

// After the reset, new codes must stay above last year's: otherwise the new card could reuse code
// 1 and look as if entry 1 already recorded it.
TEST_P(InizializzazioneAnnua, ICodiciProseguonoDopoLAzzeramento)
{
    // Last year's invoice 1 with card 1 and its entry 1, in an archive written before the table of
    // the highest codes handed out: the upgrade fills it, and no code has been taken since.
    ultimoDocumento = 0;
    Testata t;
    t.pagamento = 1;
    const int vecchio = documento(t, {{.prezzo = 10, .articolo = 5}});
    ASSERT_EQ(vecchio, 1);
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, ANAGRAFICA, PAGATO) VALUES (1, 1, 1, 1)"));
    esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, COD_SCHEDARIO, COD_ANAGRAFICA, IMPORTO_IMPONIBILE, MOV_DATA, "
             "TB_PROVENIENZA) VALUES (1, 1, 1, 12.2, ?, 'TB_SCHEDARIO')"),
           {bound::day(QDate(2024, 5, 2))});
    esegui(s("DROP TABLE TB_ULTIMI_CODICI"));
    // Invalidated after the DROP and before AGGIORNA_STRUTTURA_DATABASE, which must recreate
    // TB_ULTIMI_CODICI and fill it from the current highest codes, as the reads below show.
    d().invalidateStructure();
    AGGIORNA_STRUTTURA_DATABASE();
    const int ultimaScheda = conta(s("SELECT MAX(CODICE) FROM TB_SCHEDARIO"));
    const int ultimoDoc = conta(s("SELECT MAX(CODICE) FROM TB_DOCUMENTI"));
    {
        db::Transaction tr(d());
        EXPECT_EQ(ultimoCodiceDato(s("TB_SCHEDARIO")), ultimaScheda);
        EXPECT_EQ(ultimoCodiceDato(s("TB_DOCUMENTI")), ultimoDoc);
        // The one entry was inserted by hand with code 1, and that is the highest recorded.
        EXPECT_EQ(ultimoCodiceDato(s("TB_MOVIMENTI")), 1);
    }

    messaggi->answers = {true};
    ASSERT_TRUE(strumenti().INIZIALIZZAZIONE_ANNUA());
    ASSERT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO")), 0);

    // The new year's invoice, posted and paid.
    const int nuovo =
        provadoc::scriviDocumento(d(), t, {{.prezzo = 50, .articolo = 5}}, GENERA_CODICE(s("TB_DOCUMENTI")));
    EXPECT_GT(nuovo, ultimoDoc);
    ASSERT_EQ(strumenti().RICONTABILIZZA_DOCUMENTI(), 1);
    const int scheda = conta(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {nuovo});
    EXPECT_GT(scheda, ultimaScheda);
    esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda});
    // A paid entry of 61 for the new card, with VERSO 2; APRI must see it as new.
    contabilita::RegistrazionePrimaNota r;
    r.richiesta.CODICE_SCHEDA_CONTABILE = scheda;
    r.richiesta.TABELLA_PROVENIENZA = contabilita::TABELLA_SCHEDARIO;
    r.richiesta.REGISTRAZIONE_PAGATA = true;
    r.richiesta.IMPORTO_REGISTRAZIONE = 61;
    r.richiesta.VERSO = 2;
    ASSERT_EQ(r.APRI(), contabilita::RegistrazionePrimaNota::Esito::Nuova);
    EXPECT_EQ(r.GIA_IN_PRIMA_NOTA(), QStringList()); // none of last year's entries
    r.SALVA();
    EXPECT_GT(r.richiesta.CODICE_REGISTRAZIONE, 1);
    // Entry 1 still names card 1, and the new card has exactly one entry of its own.
    EXPECT_EQ(conta(s("SELECT COD_SCHEDARIO FROM TB_MOVIMENTI WHERE CODICE = 1")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ?"), {scheda}), 1);
}

// On the server, with the answer wait of 2 s and the lock wait of 1 s: a whole-table statement
// longer than the wait (a trigger that sleeps for each row deleted) does not cut the yearly resets,
// and the connection waits 2 s again afterwards. A workstation that dies half-way through the
// yearly reset leaves the archive as it was.
TEST_P(InizializzazioneAnnua, UnaCancellazionePiuLungaDellAttesaNonLaInterrompe)
{
    // Only the server has an answer wait to exceed.
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "l'attesa della risposta è dei server";
    db::ConnectionParams p = d().params();
    p.readTimeoutSeconds = 2;
    p.lockWaitSeconds = 1;
    // The connection is reopened with a 2 s answer wait and a 1 s lock wait.
    archivio->reopen(p);
    // With the fixture's reservation there are six, so deleting them takes 6 × 0.8 = 4.8 s; the
    // three adoption lines take 2.4 s; both are longer than the 2 s wait.
    for (int cliente = 2; cliente <= 6; ++cliente)
        prenota(cliente, 6);
    adozione(2, 6);
    adozione(3, 6);
    for (const char *tabella : {"TB_PRENOTAZIONI", "SCUO_LISTALIBRI"})
        esegui(s("CREATE TRIGGER LENTO_%1 BEFORE DELETE ON %1 FOR EACH ROW SET @attesa = SLEEP(0.8)")
                   .arg(s(tabella)));
    // Its destructor clears the hook and drops the slow triggers even when an assertion ends the
    // test early.
    struct Togli {
        db::Database &archivio;
        ~Togli()
        {
            db::Database::setStatementHook({});
            for (const char *tabella : {"TB_PRENOTAZIONI", "SCUO_LISTALIBRI"})
                bound::exec(archivio, s("DROP TRIGGER IF EXISTS LENTO_%1").arg(s(tabella)));
        }
    } togli{d()};

    // Killed half-way (the server ends its connection, as when the workstation stops): nothing of
    // the reset is stored.
    const QStringList prima = righe();
    db::Database &altra = db::Database::open(s("ALTRA_POSTAZIONE"), p);
    db::Database::setStatementHook([&](db::Database &su, const QString &istruzione) {
        // The KILL is sent from the other connection, and the check on it keeps the KILL itself
        // from starting the hook again.
        if (&su != &altra && istruzione.startsWith(s("DELETE FROM TB_DIFFERITI")))
            altra.exec(s("KILL CONNECTION %1").arg(su.serverThread()));
    });
    messaggi->answers = {true};
    EXPECT_THROW(strumenti().INIZIALIZZAZIONE_ANNUA(), db::DbError);
    db::Database::setStatementHook({});
    db::Database::close(s("ALTRA_POSTAZIONE"));
    // The killed connection left nothing stored: the snapshot is as before.
    EXPECT_EQ(righe(), prima);

    messaggi->answers = {true};
    EXPECT_TRUE(strumenti().INIZIALIZZAZIONE_ANNUA());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), 0);
    // The longer wait used during the reset is not kept on the connection.
    EXPECT_EQ(d().params().readTimeoutSeconds, 2);
    for (auto comando :
         {&SistemazioneArchivi::INIZIALIZZAZIONE_ADOZIONI, &SistemazioneArchivi::AZZERA_ADOZIONI}) {
        // The yearly reset keeps the adoption lists: the adoptions' own resets empty them.
        if (conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")) == 0) {
            adozione(1, 5);
            adozione(2, 6);
            adozione(3, 6);
        }
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")), 3);
        messaggi->answers = {true};
        SistemazioneArchivi strumento = strumenti();
        EXPECT_TRUE((strumento.*comando)());
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")), 0);
        EXPECT_EQ(d().params().readTimeoutSeconds, 2);
    }
    // The ordinary wait is back: the same statement outside the jobs is given up on, and stopped.
    adozione(1, 5);
    adozione(2, 6);
    adozione(3, 6);
    // Outside the tools the same 2.4 s delete exceeds the 2 s wait; the error says the data were
    // not saved, and all three rows remain.
    try {
        esegui(s("DELETE FROM SCUO_LISTALIBRI"));
        ADD_FAILURE() << "non interrotta";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(s("i dati non sono stati salvati"))) << e.message().toStdString();
    }
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")), 3);
}

// Each fixture runs once for every backend in testdb::availableBackends(), named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, Manutenzione, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, Recupero, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, InizializzazioneAnnua, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// The books of the distributors on every backend: the list of a supplier against a hand
// computation (booked, stock, ordered, to-order, paused), the to-order flag of an account, the
// goods-in by barcode reaching the pupil the arrival serves first, and the re-alignment when
// the browser closes.

#include "masterdata/forms/account_browser_form.h"
#include "reservations/distributor_books.h"

#include "core/shell/commands.h"
#include "masterdata/register.h"
#include "reservations/archive_fixture.h"

#include "support/test_main_forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace
{

using fixture::Riga;
using fixture::s;

constexpr int kFornitore = 500;
constexpr int kAltro = 501;
constexpr int kSenzaLibri = 502;

class LibriDistributore : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *t : {"SCUO_ASSOCIA", "TB_DESTINAZIONI", "TB_DITTA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        ELENCO_LIBRI.clear();
        esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, COLORE) VALUES (1, 'LIBRERIA CENTRALE', 8454143)"));
        anagrafica(kFornitore, "F");
        anagrafica(kAltro, "F");
        anagrafica(kSenzaLibri, "F");
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (7, 'EDITRICE SCUOLA', "
                 "'')"));
        esegui(s(
            "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (8, 'ALTRA EDITRICE', '')"));
        // The same pair kept for two companies counts once.
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (7, 500, 1)"));
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (7, 500, 2)"));
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (8, 501, 1)"));
        libro(1001, 7, 10.5);
        libro(1002, 7, 20);
        libro(1003, 7, 8);
        libro(1004, 8, 5);
        libro(1005, 7, 4);
        for (int a = 11; a <= 19; ++a)
            alunno(a, QString::number(a));
        esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 1 WHERE CODICE = 13"));
        // 1001: three booked, one paused, one copy in stock.
        prenota(riga(11, 1001, QDate(2024, 9, 1), 0, 0, 0));
        prenota(riga(12, 1001, QDate(2024, 9, 2), 0, 0, 0));
        prenota(riga(13, 1001, QDate(2024, 9, 3), 0, 1, 0));
        carico(900, kFornitore, 1001, 1);
        // 1002: two ordered, covered by an open order of two.
        prenota(riga(14, 1002, QDate(2024, 9, 1), 1, 0, 910));
        prenota(riga(15, 1002, QDate(2024, 9, 1), 1, 0, 910));
        documento(910, 10, kFornitore, QDate(2024, 9, 5));
        rigaDoc(910, 1002, "O", 2);
        // 1003: one booked, nothing in stock or on order.
        prenota(riga(16, 1003, QDate(2024, 9, 1), 0, 0, 0));
        // 1004: another supplier's book.
        prenota(riga(17, 1004, QDate(2024, 9, 1), 0, 0, 0));
        // 1005: three pupils booked on different days.
        prenota(riga(17, 1005, QDate(2024, 9, 1), 0, 0, 0));
        prenota(riga(18, 1005, QDate(2024, 9, 3), 0, 0, 0));
        prenota(riga(19, 1005, QDate(2024, 9, 2), 0, 0, 0));
    }

    static Riga riga(int cliente, int libro, QDate data, int stato, int pausa, int ordine)
    {
        Riga r;
        r.cliente = cliente;
        r.libro = libro;
        r.data = data;
        r.stato = stato;
        r.pausa = pausa;
        r.codOrdine = ordine;
        if (ordine)
            r.dataOrdine = QDate(2024, 9, 5);
        return r;
    }
    void libro(int codice, int marca, double prezzo)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, QTA, PREZZO, PREZZO_ACQ, "
                 "COD_IVA, MARCA, "
                 "LINEA, CATEGORIA) VALUES (?, ?, ?, 0, ?, 5, 4, ?, 'AUTORE', 1)"),
               {codice, s("Libro %1").arg(codice), s("978880000%1").arg(codice), prezzo, marca});
    }
    const LIBRO_STATO &stato(int libro)
    {
        const LIBRO_STATO *l = STATO_LIBRO(libro);
        EXPECT_NE(l, nullptr) << libro;
        static LIBRO_STATO vuoto;
        return l ? *l : vuoto;
    }
};

} // namespace

TEST_P(LibriDistributore, ListOfASupplierMatchesTheHandComputation)
{
    db::Query libri;
    const TOTALI_LIBRI totali = CALCOLA_LIBRI_DISTRIBUTORE(d(), libri, kFornitore);
    ASSERT_EQ(totali.LIBRI, 4); // 1001, 1002, 1003, 1005; 1004 belongs to the other supplier
    ASSERT_EQ(ELENCO_LIBRI.size(), 4);
    struct Atteso {
        int libro;
        double prenotati, giacenza, ordinati, daOrdinare, pausa;
    };
    // 1001: need 3 - 1 = 2, stock 1 -> 1. 1002: need 2, stock 0, ordered 2 -> |2 - 2| = 0.
    // 1003: need 1 -> 1. 1005: need 3 -> 3.
    const Atteso attesi[] = {
        {1001, 3, 1, 0, 1, 1}, {1002, 2, 0, 2, 0, 0}, {1003, 1, 0, 0, 1, 0}, {1005, 3, 0, 0, 3, 0}};
    for (const Atteso &a : attesi) {
        const LIBRO_STATO &l = stato(a.libro);
        EXPECT_EQ(l.PRENOTATI, a.prenotati) << a.libro;
        EXPECT_EQ(l.GIACENZA, a.giacenza) << a.libro;
        EXPECT_EQ(l.ORDINATI, a.ordinati) << a.libro;
        EXPECT_EQ(l.DA_ORDINARE, a.daOrdinare) << a.libro;
        EXPECT_EQ(l.IN_PAUSA, a.pausa) << a.libro;
    }
    EXPECT_EQ(totali.PRENOTATI, 9);
    EXPECT_EQ(totali.DA_ORDINARE, 5);
    EXPECT_DOUBLE_EQ(totali.IMPORTO, 1 * 10.5 + 1 * 8 + 3 * 4);
    // The copy in stock went to the first unpaused pupil through the engine.
    EXPECT_EQ(stati(1001), s("11=2 12=0 13=0"));
    EXPECT_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 1001")).toDouble(), 1);

    // Every distributor: the other supplier's book too.
    EXPECT_EQ(CALCOLA_LIBRI_DISTRIBUTORE(d(), libri, 0).LIBRI, 5);
    EXPECT_NE(STATO_LIBRO(1004), nullptr);

    // No reservation waiting: totals 0 and the last list kept.
    const TOTALI_LIBRI nessuno = CALCOLA_LIBRI_DISTRIBUTORE(d(), libri, kSenzaLibri);
    EXPECT_EQ(nessuno.LIBRI, 0);
    EXPECT_EQ(nessuno.PRENOTATI, 0);
    EXPECT_EQ(ELENCO_LIBRI.size(), 5);
}

TEST_P(LibriDistributore, ToOrderFlagOfAnAccount)
{
    EXPECT_EQ(QTA_DA_ORDINARE_DISTRIBUTORE(d(), kFornitore), 1); // its first book, 1001
    EXPECT_EQ(QTA_DA_ORDINARE_DISTRIBUTORE(d(), kAltro), 1);
    EXPECT_EQ(QTA_DA_ORDINARE_DISTRIBUTORE(d(), kSenzaLibri), 0);
    EXPECT_EQ(QTA_DA_ORDINARE_DISTRIBUTORE(d(), 11), 0); // a pupil distributes nothing
    EXPECT_EQ(QTA_IN_PAUSA_LIBRO(d(), 1001), 1);
    EXPECT_EQ(QTA_IN_PAUSA_LIBRO(d(), 1003), 0);
}

TEST_P(LibriDistributore, SuppliersBrowserMarksTheDistributorsWithBooksToOrder)
{
    IMPOSTAZIONI.ZUPCOD = 1010;
    registerMasterdataCommands();
    messaggi->answers << false;
    ASSERT_TRUE(ESEGUI_COMANDO(Comandi::DISTRIBUTORI));
    ASSERT_NE(FRM_ANAGRAFICA, nullptr);
    QPointer<TFRM_ANAGRAFICA> form = FRM_ANAGRAFICA;
    auto *griglia = form->findChild<QTableView *>(s("DBG_ANAGRAFICHE"));
    ASSERT_EQ(griglia->model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        form->Q_ANAGRAFICHE.SetRecNo(r);
        const int codice = form->Q_ANAGRAFICHE.FieldByName(s("CODICE")).AsInteger();
        const QVariant sfondo = griglia->model()->index(r, 0).data(Qt::BackgroundRole);
        EXPECT_EQ(sfondo.isValid(), codice != kSenzaLibri) << codice;
        if (sfondo.isValid()) {
            EXPECT_EQ(sfondo.value<QColor>(), QColor(0xFF, 0xFF, 0x80));
        }
    }
    form->close();
    delete form;
}

TEST_P(LibriDistributore, GoodsInReachesThePupilTheArrivalServesAndCloseRealigns)
{
    IMPOSTAZIONI.ZUPCOD = 1010;
    registerMasterdataCommands();
    messaggi->answers << false;
    ASSERT_TRUE(ESEGUI_COMANDO(Comandi::DISTRIBUTORI));
    QPointer<TFRM_ANAGRAFICA> form = FRM_ANAGRAFICA;
    ASSERT_TRUE(form);
    auto *schede = form->findChild<QTabWidget *>(s("PC_ANAGRAFICA"));
    ASSERT_TRUE(schede->isTabVisible(1));
    // The supplier 500 highlighted, its tab built.
    auto *griglia = form->findChild<QTableView *>(s("DBG_ANAGRAFICHE"));
    for (int r = 0; r < griglia->model()->rowCount(); ++r) {
        form->Q_ANAGRAFICHE.SetRecNo(r);
        if (form->Q_ANAGRAFICHE.FieldByName(s("CODICE")).AsInteger() == kFornitore)
            griglia->setCurrentIndex(griglia->model()->index(r, 0));
    }
    ASSERT_EQ(ANAGRAFICA_CORRENTE.CODICE, kFornitore);
    schede->setCurrentIndex(1);
    // The grid's to-order flag already gave 1001's copy in stock to pupil 11: 8 still booked.
    EXPECT_EQ(form->findChild<QLabel *>(s("L_TOT_PRENOTATE"))->text(), s("8"));
    EXPECT_EQ(form->findChild<QLabel *>(s("L_TOT_DA_ORDINARE"))->text(), s("5"));
    EXPECT_EQ(form->findChild<QLabel *>(s("L_IMPORTO"))->text(), s("30,50 €"));
    auto *libri = form->findChild<QTableView *>(s("DBG_LIBRI"));
    ASSERT_EQ(libri->model()->rowCount(), 4);
    // 1002 is on order (ordered = booked), 1003 to order.
    EXPECT_EQ(libri->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0x80, 0xFF, 0xFF));
    EXPECT_EQ(libri->model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(libri->model()->index(2, 7).data().toString(), s("1"));

    form->findChild<QPushButton *>(s("BT_CARICO_ARRIVI"))->click();
    auto *ean = form->findChild<QLineEdit *>(s("E_EAN"));
    auto *qta = form->findChild<QLineEdit *>(s("E_QTA"));
    const auto scansiona = [&](const QString &codice, const QString &quantita) {
        ean->setText(codice);
        QTest::keyClick(ean, Qt::Key_Return);
        EXPECT_EQ(qta->text(), s("1"));
        qta->setText(quantita);
        QTest::keyClick(qta, Qt::Key_Return);
    };
    const auto testo = [&](const char *nome) {
        return form->findChild<QLabel *>(QLatin1String(nome))->text();
    };

    // A code not in the list books nothing.
    scansiona(s("9780000000000"), s("1"));
    EXPECT_FALSE(testo("L_MESSAGGIO_ARRIVO").isEmpty());
    EXPECT_TRUE(form->ELENCO_ARRIVI.isEmpty());

    // Three copies of 1005: the newest booking first, as the arrival serves them.
    scansiona(s("9788800001005"), s("3"));
    ASSERT_EQ(form->ELENCO_ARRIVI.size(), 3);
    EXPECT_EQ(testo("L_NOMINATIVO"), s("Cognome18 Nome"));
    EXPECT_EQ(testo("L_CODICE"), s("18"));
    EXPECT_EQ(testo("L_COPERTINARE"), s("No"));
    EXPECT_EQ(testo("L_DITTA"), s("LIBRERIA CENTRALE"));
    EXPECT_EQ(stati(1005), s("17=2 18=2 19=2"));
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND COD_ANAG = 500 AND CODICE <> 900"))
            .toInt(),
        1);
    EXPECT_TRUE(ean->text().isEmpty());
    auto *successivo = form->findChild<QPushButton *>(s("BT_SUCCESSIVO"));
    auto *precedente = form->findChild<QPushButton *>(s("BT_PRECEDENTE"));
    EXPECT_TRUE(successivo->isVisible());
    successivo->click();
    EXPECT_EQ(testo("L_NOMINATIVO"), s("Cognome19 Nome"));
    successivo->click();
    successivo->click();
    EXPECT_EQ(testo("L_NOMINATIVO"), s("Cognome17 Nome"));
    EXPECT_EQ(form->INDICE_ARRIVO, 2);
    for (int i = 0; i < 3; ++i)
        precedente->click();
    EXPECT_EQ(form->INDICE_ARRIVO, 0);

    // A book whose reservations are all served: the arrival says so, no pupil shown.
    messaggi->messages.clear();
    scansiona(s("9788800001005"), s("1"));
    EXPECT_TRUE(form->ELENCO_ARRIVI.isEmpty());
    EXPECT_TRUE(messaggi->messages.contains(s("Non sono presenti altre prenotazioni da assegnare!")));
    EXPECT_TRUE(testo("L_NOMINATIVO").isEmpty());

    // Closing re-aligns the books of the last list: the order of 1002 was closed meanwhile.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = 910"));
    form->close();
    delete form;
    EXPECT_EQ(stati(1002), s("14=0 15=0"));
}

INSTANTIATE_TEST_SUITE_P(Backend, LibriDistributore, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

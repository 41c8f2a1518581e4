// The windows of a card's payments, offscreen: the cash-book entry proposed, saved and deleted
// at opening; the due dates ticked paid; the payments register typed and saved.

#include "accounts/cash_book.h"
#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/forms/due_dates_form.h"
#include "accounts/forms/margins_form.h"
#include "accounts/forms/payments_form.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "support/form_windows.h"
#include "support/money_archive.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

using namespace soldi;
using namespace contabilita;

// Fixture for the payment windows, run offscreen: one invoice with payment term 3 and its
// accounting card, whose code each test opens in the due-date, cash-book, payments or
// accounting-card windows.
class FinestrePagamenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // Payment term 3 has three due dates, at 30, 60 and 90 days, so the card's due-date grid
        // holds three rows.
        pagamento(3, s("DF"), {30, 60, 90});
        Testata t;
        t.pagamento = 3;
        t.numero = s("7");
        documentoFattura = documento(t, {Riga{1000}});
        Quadrature q;
        q.CODICE_DOCUMENTO = documentoFattura;
        // The invoice is posted as type 1, and the returned code is the card every test works on.
        scheda = q.QUADRA_DOCUMENTO(1);
        // The cash-book confirmation registers the proposed entry without showing a window, so
        // ticking a due date paid and saving writes an entry straight away.
        SERVIZI().confermaPrimaNota = ConfermaPrimaNota(REGISTRA_SENZA_FINESTRA);
    }
    // The card's due dates shown in the window; returns its grid.
    QTableView *apriScadenze(TFRM_SCHEDA_004 &f)
    {
        // The card, side and company codes must be set before CARICA_SCADENZE reads the due dates;
        // showing the window afterwards displays what was loaded.
        f.CODICE_SCHEDA_SCADENZE = scheda;
        f.DAREAVERE_SCADENZE = 1;
        f.DITTA_SCADENZE = 1;
        f.CARICA_SCADENZE();
        f.show();
        return w<QTableView>(f, "DBGrid1");
    }
    ServiziSalvati servizi;
    int documentoFattura = 0;
    int scheda = 0;
};

// Opening the cash-book window for a paid card proposes the entry, and saving it stores it.
// Reopening with the same code while the payment is no longer flagged paid deletes that entry at
// opening.
TEST_P(FinestrePagamenti, PrimaNotaPropostaSalvataEPoiCancellataAllApertura)
{
    // the card saved paid as a whole: its payment's window
    esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda});
    TFRM_REGISTRAZIONE f;
    f.CODICE_SCHEDA_CONTABILE = scheda;
    f.TABELLA_PROVENIENZA = s("TB_SCHEDARIO");
    // -1 means no stored entry yet, so the window proposes a new one from the card.
    f.CODICE_REGISTRAZIONE = -1;
    f.VERSO = 2;
    f.REGISTRAZIONE_PAGATA = true;
    f.IMPORTO_REGISTRAZIONE = 1220;
    f.DATA_REGISTRAZIONE = s("20250301");
    f.show();
    // The 1220 paid is shown split into the card's taxable 1000 and VAT 220.
    EXPECT_EQ(w<QLineEdit>(f, "E_IMPONIBILE")->text(), s("1.000,00"));
    EXPECT_EQ(w<QLineEdit>(f, "E_IVA")->text(), s("220,00"));
    EXPECT_EQ(w<QLineEdit>(f, "E_N_FATTURA")->text(), s("7"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 0); // not saved until "&Salva"
    QTest::keyClicks(w<QLineEdit>(f, "E_N_ASSEGNO"), s("CH-123"));
    // The status label stays empty until the entry is stored.
    EXPECT_TRUE(w<QLabel>(f, "LBL_STATO")->text().isEmpty());
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    // Saving gives the entry a positive code and writes it back into the window.
    ASSERT_GT(f.CODICE_REGISTRAZIONE, 0);
    // the sign that the entry is stored
    EXPECT_EQ(w<QLabel>(f, "LBL_STATO")->text(), s("Registrazione salvata in prima nota."));
    EXPECT_EQ(
        valore(s("SELECT N_ASSEGNO FROM TB_MOVIMENTI WHERE CODICE = ?"), {f.CODICE_REGISTRAZIONE}).toString(),
        s("CH-123"));
    // The card's pointer now names the new entry, which is what the second window finds and
    // deletes.
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(),
              f.CODICE_REGISTRAZIONE);
    f.close();

    TFRM_REGISTRAZIONE g;
    g.CODICE_SCHEDA_CONTABILE = scheda;
    g.TABELLA_PROVENIENZA = s("TB_SCHEDARIO");
    g.CODICE_REGISTRAZIONE = f.CODICE_REGISTRAZIONE;
    g.VERSO = 2;
    // The same entry code is given, but the payment is not flagged paid: the window deletes the
    // entry instead of showing it.
    g.REGISTRAZIONE_PAGATA = false;
    g.show();
    // After the deletion only the message panel shows, the data panel is hidden, and the code is
    // reset to 0.
    EXPECT_TRUE(w<QLabel>(g, "PANNELLO_MESSAGGIO")->isVisible());
    EXPECT_FALSE(w<QWidget>(g, "PANNELLO_DATI")->isVisible());
    EXPECT_EQ(g.CODICE_REGISTRAZIONE, 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 0);
    // The card's pointer is cleared along with the entry.
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(), 0);
    EXPECT_TRUE(messaggi->messages.isEmpty()); // deleted without any question
}

// Ticking the second due date paid in the grid and saving registers an entry for that instalment
// alone and stores its note.
TEST_P(FinestrePagamenti, ScadenzaSpuntataPagataDallaGriglia)
{
    TFRM_SCHEDA_004 f;
    auto *griglia = apriScadenze(f);
    ASSERT_EQ(griglia->model()->rowCount(), 3);
    EXPECT_FALSE(w<QLabel>(f, "L_NESSUNA_SCADENZA")->isVisible());
    // Row 1 is the due date with ORDINE 2; selecting it fills the editor fields below the grid.
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    EXPECT_EQ(w<QLineEdit>(f, "E_IMPORTO")->text(), s("406,00"));
    w<QCheckBox>(f, "CK_STATO")->setChecked(true);
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("bonifico"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    // Column 3 is the paid column and reads "Sì" after the save.
    EXPECT_EQ(griglia->model()->index(1, 3).data().toString(), s("Sì"));
    // The card's pointer names the instalment's entry, whose taxable plus VAT is the 406 shown.
    const int entry = valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
    ASSERT_GT(entry, 0);
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO_IMPONIBILE + IMPORTO_IVA FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}),
        406);
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {scheda})
                  .toString(),
              s("bonifico"));
}

// Another workstation changed the due date's note after this window read it: ticking it paid and
// saving pays it (the tick is still as this window read it) and keeps the other's note; a note
// typed here over the other's is refused, re-applied with the tick, and stored with "Salva".
TEST_P(FinestrePagamenti, ScadenzaCambiataAltroveRiapplicataESalvata)
{
    TFRM_SCHEDA_004 f;
    auto *griglia = apriScadenze(f);
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    // The note is changed in the database after the window has read the row, as another
    // workstation would.
    esegui(s("UPDATE TB_SCADENZIARIO SET NOTA = 'altrove' WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {scheda});
    w<QCheckBox>(f, "CK_STATO")->setChecked(true);
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    // The tick still matched what the window had read, so the instalment is paid with one entry.
    // The other workstation's note is loaded back into the editor.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 1);
    EXPECT_EQ(w<QLineEdit>(f, "E_NOTA")->text(), s("altrove"));
    EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());

    // Row 2 is ORDINE 3, changed elsewhere in the same way before a different note is typed here.
    griglia->setCurrentIndex(griglia->model()->index(2, 0));
    esegui(s("UPDATE TB_SCADENZIARIO SET NOTA = 'di nuovo' WHERE COD_DOCUMENTO = ? AND ORDINE = 3"),
           {scheda});
    w<QCheckBox>(f, "CK_STATO")->setChecked(true);
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("qui"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    // The typed note would overwrite the other's, so the save is refused with a message and no
    // entry is written.
    EXPECT_FALSE(messaggi->messages.isEmpty());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 1);
    EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());
    // The tick was kept after the refusal, so a second "Salva" stores the payment.
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    bound::Rows r(
        d(), s("SELECT STATO, COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 3"),
        {scheda});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.integer(0), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 2);
    // The card's pointer follows the latest instalment entry.
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(),
              r.integer(1));
}

TEST_P(FinestrePagamenti, NessunaScadenzaENuovoPagamento)
{
    // With every due date removed, the window shows the "no due dates" label in place of the grid.
    esegui(s("DELETE FROM TB_SCADENZIARIO"));
    TFRM_SCHEDA_004 f;
    // Only the card code is set here; the side and company codes are left unset.
    f.CODICE_SCHEDA_SCADENZE = scheda;
    f.CARICA_SCADENZE();
    f.show();
    EXPECT_TRUE(w<QLabel>(f, "L_NESSUNA_SCADENZA")->isVisible());
    EXPECT_FALSE(w<QTableView>(f, "DBGrid1")->isVisible());

    TFRM_REGISTRA_PAGAMENTI p;
    p.SCHEDA_PAGAMENTI = scheda;
    p.ANAGRAFICA_PAGAMENTI.COD_TIPO = s("C");
    p.ANAGRAFICA_PAGAMENTI.NOMINATIVO = s("ROSSI");
    p.show();
    // The party line is the type code in brackets followed by the name.
    EXPECT_EQ(w<QLabel>(p, "L_ANAGRAFICA")->text(), s("[C] ROSSI"));
    EXPECT_EQ(w<QTableView>(p, "GRIGLIA_PAGAMENTI")->model()->rowCount(), 0);
    QTest::mouseClick(w<QPushButton>(p, "SB_NUOVA"), Qt::LeftButton);
    auto *importo = w<QLineEdit>(p, "E_IMPORTO");
    // The field is cleared so the typed amount replaces whatever the new row starts with.
    importo->clear();
    // The amount typed with a dot is stored as 12.5.
    QTest::keyClicks(importo, s("12.5"));
    QTest::mouseClick(w<QPushButton>(p, "SB_SALVA"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ?"), {scheda}), 12.5);
    // After saving, the grid lists the new payment.
    EXPECT_EQ(w<QTableView>(p, "GRIGLIA_PAGAMENTI")->model()->rowCount(), 1);
}

// A cash invoice paid as a whole (the document editor's save): its due dates show paid, none is
// unticked on its own; the card's untick takes its entry and their ticks, and says where to
// register what was received.
TEST_P(FinestrePagamenti, SchedaPagataPerInteroPortaLeScadenze)
{
    esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda});
    // The request built for the whole card is registered without a window, and voce is its entry.
    RichiestaPrimaNota r = RICHIESTA_PAGAMENTO_INTERO(d(), scheda);
    r.VERSO = 2;
    r.DATA_REGISTRAZIONE = s("20250301");
    const int voce = REGISTRA_SENZA_FINESTRA(r);
    ASSERT_GT(voce, 0);
    const auto stati = [&] {
        QList<int> v;
        bound::Rows q(d(), s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
                      {scheda});
        while (q.next())
            v << q.integer(0);
        return v;
    };
    // Registering the whole card ticks all three due dates.
    EXPECT_EQ(stati(), (QList<int>{1, 1, 1}));

    {
        TFRM_SCHEDA_004 f;
        auto *griglia = apriScadenze(f);
        EXPECT_EQ(griglia->model()->index(0, 3).data().toString(), s("Sì"));
        griglia->setCurrentIndex(griglia->model()->index(0, 0));
        w<QCheckBox>(f, "CK_STATO")->setChecked(false);
        QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("telefonato"));
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        // The untick is refused with a message naming the card's whole entry. The checkbox goes
        // back to the stored tick, while the typed note stays in the editor.
        EXPECT_EQ(messaggi->messages, QStringList{MSG_SCHEDA_PAGATA_PER_INTERO.arg(voce)});
        EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());         // as stored
        EXPECT_EQ(w<QLineEdit>(f, "E_NOTA")->text(), s("telefonato")); // as typed
        EXPECT_EQ(stati(), (QList<int>{1, 1, 1}));
        // Nothing is written, not even the note typed with the refused untick.
        EXPECT_TRUE(
            valore(s("SELECT NOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                .toString()
                .isEmpty());
        f.close();
    }
    // Messages are cleared so the next check sees only what the accounting card says.
    messaggi->messages.clear();

    TFRM_SCHEDA_003 c;
    ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
    c.show();
    EXPECT_TRUE(w<QCheckBox>(c, "CK_PAGATO")->isChecked());
    // Unticking on the card itself deletes the whole entry and unticks all three due dates, with a
    // message naming that entry.
    w<QCheckBox>(c, "CK_PAGATO")->setChecked(false);
    QTest::mouseClick(w<QPushButton>(c, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_PAGAMENTO_DA_SCADENZIARIO.arg(voce)});
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 0);
    EXPECT_EQ(stati(), (QList<int>{0, 0, 0}));
    c.close();

    TFRM_SCHEDA_004 g;
    auto *griglia = apriScadenze(g);
    // A newly opened grid shows every due date unpaid.
    for (int riga = 0; riga < 3; ++riga)
        EXPECT_EQ(griglia->model()->index(riga, 3).data().toString(), s("No"));
}

// The margin analysis of a document with one article line fills its grid, and a document without
// lines hides the grid but keeps the totals panel.
TEST_P(FinestrePagamenti, AnalisiMarginiConESenzaRighe)
{
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'ZANICHELLI')"));
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, PREZZO_ACQ) VALUES (10, 'Atlante', 1, 8)"));
    Riga r{16, 2};
    r.articolo = 10;
    TFRM_AnalisiFattura f;
    f.DOCUMENTO_ANALISI = documento(Testata{}, {r});
    f.show();
    auto *griglia = w<QTableView>(f, "DBGrid1");
    EXPECT_TRUE(griglia->isVisible());
    ASSERT_EQ(griglia->model()->rowCount(), 1);
    // Column 4 is the margin column; with purchase price 8 and revenue 16,00 it reads 100,00 %.
    EXPECT_EQ(griglia->model()->index(0, 4).data().toString(), s("100,00 %"));
    EXPECT_EQ(w<QLabel>(f, "L_RICAVO")->text(), s("16,00"));

    TFRM_AnalisiFattura vuota;
    vuota.DOCUMENTO_ANALISI = documento(Testata{});
    vuota.show();
    // A document without lines hides the grid but still shows the totals panel.
    EXPECT_FALSE(w<QTableView>(vuota, "DBGrid1")->isVisible());
    EXPECT_TRUE(w<QWidget>(vuota, "PANNELLO_TOTALI")->isVisible());
}

// These window tests run on the SQLite backend only.
INSTANTIATE_TEST_SUITE_P(Backend, FinestrePagamenti, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace

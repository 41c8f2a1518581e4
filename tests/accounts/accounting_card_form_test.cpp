// The accounting card window offscreen: an invoice's card opened, noted and saved without
// touching its due dates; the document's fields, term and reference documents typed on the card; a
// card entered by hand typed and saved; the re-send of a rejected
// invoice; the deletion from the window; the linking and products windows opened from the card;
// courier parcels, containers and the events panel.

#include "accounts/editor_services.h"
#include "accounts/forms/accounting_card_form.h"
#include "accounts/posting.h"
#include "core/services/siblings.h"
#include "core/ui/combo_loaders.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/products_list_form.h"
#include "documents/printing.h"
#include "support/form_windows.h"
#include "support/money_archive.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace
{

using namespace soldi;
using namespace contabilita;

class FinestraScheda : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(3, s("DF"), {30, 60, 90});
        Testata t;
        t.pagamento = 3;
        t.numero = s("12");
        doc = documento(t, {Riga{1000}});
        Quadrature q;
        q.CODICE_DOCUMENTO = doc;
        scheda = q.QUADRA_DOCUMENTO(1);
    }
    int doc = 0;
    int scheda = 0;
};

TEST_P(FinestraScheda, NotaSalvataSenzaToccareLeScadenze)
{
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1, NOTA = 'pagata' WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
           {scheda});
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
    f.show();
    EXPECT_TRUE(f.windowTitle().startsWith(s("Scheda contabile : "))) << f.windowTitle().toStdString();
    EXPECT_EQ(w<QLabel>(f, "L_TIPO_ANAGRAFICA")->text(), s("CLIENTE"));
    EXPECT_EQ(w<QLineEdit>(f, "E_TOTALE_IMPONIBILE")->text(), s("1000,00"));
    EXPECT_EQ(w<QLabel>(f, "L_TOTALE_DOCUMENTO")->text(), s("1.220,00"));
    EXPECT_TRUE(w<QPushButton>(f, "PSB_STAMPA")->isVisible());
    QTest::keyClicks(w<QPlainTextEdit>(f, "E_NOTA"), s("sollecitare"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(),
              s("sollecitare"));
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 1 AND NOTA = "
                 "'pagata'"),
               {scheda})
            .toInt(),
        1);
    EXPECT_FALSE(w<QFrame>(f, "PANNELLO_RICEVUTA")->isVisible());

    // a linked receipt of the exchange system shows its identifier and delivery date
    esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, LINK_DOCUMENTO, "
             "IDENTIFICATIVOSDI, "
             "DATAORARICEZIONE_SDI) VALUES (?, ?, 'fe.xml', '123456789', ?)"),
           {doc, scheda, bound::day(QDate(2025, 1, 20))});
    f.APRI_SCHEDA_CONTABILE(scheda, false);
    EXPECT_TRUE(w<QFrame>(f, "PANNELLO_RICEVUTA")->isVisible());
    EXPECT_EQ(w<QLabel>(f, "L_IDENTIFICATIVO_SDI")->text(), s("123456789"));
    EXPECT_EQ(w<QLabel>(f, "L_DATA_CONSEGNA")->text(), s("20/01/2025"));
    EXPECT_FALSE(f.APRI_SCHEDA_CONTABILE(424242, false));
}

// Another workstation changes the card while it is open here: "Salva" writes nothing, the card
// shows it as stored with what was typed here on it (the field both changed as answered, the one
// only the other changed as stored), and the next "Salva" stores that.
TEST_P(FinestraScheda, ModificaDiUnAltraPostazioneRiapplicataSullaScheda)
{
    for (const Notifier::Versione v : {Notifier::Versione::Altrui, Notifier::Versione::Propria}) {
        SCOPED_TRACE(v == Notifier::Versione::Propria ? "propria" : "altrui");
        esegui(s("UPDATE TB_SCHEDARIO SET NOTA = 'letta', NUM_MOVIMENTO = '12' WHERE CODICE = ?"), {scheda});
        TFRM_SCHEDA_003 f;
        ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
        f.show();
        auto *nota = w<QPlainTextEdit>(f, "E_NOTA");
        nota->clear();
        QTest::keyClicks(nota, s("da qui"));
        esegui(s("UPDATE TB_SCHEDARIO SET NOTA = 'altra', NUM_MOVIMENTO = '99' WHERE CODICE = ?"), {scheda});
        messaggi->messages.clear();
        messaggi->versionAnswers = {v};
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        const QStringList domande = messaggi->messages.filter(s("Quale versione tenere?"));
        ASSERT_EQ(domande.size(), 1) << messaggi->messages.join(s("|")).toStdString();
        // the field by the caption the card shows
        EXPECT_TRUE(domande[0].contains(s("(scheda: Nota)"))) << domande[0].toStdString();
        EXPECT_TRUE(messaggi->messages.contains(v == Notifier::Versione::Propria
                                                    ? db::reappliedConflictMessage()
                                                    : db::reappliedKeepingTheirsConflictMessage()))
            << messaggi->messages.join(s("|")).toStdString();
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(),
                  s("altra"));
        const QString attesa = v == Notifier::Versione::Propria ? s("da qui") : s("altra");
        EXPECT_EQ(nota->toPlainText(), attesa);
        EXPECT_EQ(w<QLineEdit>(f, "E_NUM_MOVIMENTO")->text(), s("99"));
        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(messaggi->messages.contains(db::reappliedConflictMessage()));
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), attesa);
        EXPECT_EQ(valore(s("SELECT NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(),
                  s("99"));
    }
}

TEST_P(FinestraScheda, RieditaApreIlDocumentoUsabileSopraLaScheda)
{
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    QTest::mouseClick(w<QPushButton>(f, "Riedita"), Qt::LeftButton);
    // The editor takes the input, not the modal card that opened it.
    QWidget *attiva = QApplication::activeModalWidget();
    auto *editor = qobject_cast<TFRM_001_DOCUMENTO *>(attiva);
    ASSERT_NE(editor, nullptr) << (attiva ? attiva->metaObject()->className() : "nessuna");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->documento().codice(), doc);
    editor->close();
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
}

// "Nuovo" with a note typed asks as closing does: No drops the note and starts the new card,
// Annulla stays on the card as typed, Sì stores the note first.
TEST_P(FinestraScheda, NuovoConUnaNotaDigitataChiede)
{
    using R = Notifier::Salvataggio;
    for (const R risposta : {R::NonSalvare, R::Annulla, R::Salva}) {
        SCOPED_TRACE(int(risposta));
        esegui(s("UPDATE TB_SCHEDARIO SET NOTA = NULL WHERE CODICE = ?"), {scheda});
        TFRM_SCHEDA_003 f;
        ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
        f.show();
        auto *nota = w<QPlainTextEdit>(f, "E_NOTA");
        QTest::keyClicks(nota, s("sollecitare"));
        messaggi->messages.clear();
        messaggi->saveAnswers = {risposta};
        QTest::mouseClick(w<QPushButton>(f, "SB_NUOVO"), Qt::LeftButton);
        EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(),
                  risposta == R::Salva ? s("sollecitare") : QString());
        EXPECT_EQ(f.scheda().NUOVA_IN_CORSO(), risposta != R::Annulla);
        EXPECT_EQ(nota->toPlainText(), risposta == R::Annulla ? s("sollecitare") : QString());
        f.scheda().ANNULLA();
    }
}

// An invoice without lines re-edited from its card: the editor opens on its header's costs, and
// closed with nothing typed it asks nothing.
TEST_P(FinestraScheda, RieditaDiUnaFatturaSenzaRighe)
{
    Testata t;
    t.pagamento = 3;
    t.numero = s("13");
    t.trasporto = 10;
    Quadrature q;
    q.CODICE_DOCUMENTO = documento(t);
    const int senzaRighe = q.QUADRA_DOCUMENTO(1);
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(senzaRighe, false));
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f, "Riedita"), Qt::LeftButton);
    auto *editor = qobject_cast<TFRM_001_DOCUMENTO *>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_EQ(w<QLabel>(editor, "LBL_TOTALE")->text(), s("12,20"));
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
}

// A re-edit saved while a note is typed on the card: the card shows the document's new total as
// stored and keeps the note, which its own "Salva" then stores without a conflict.
TEST_P(FinestraScheda, RieditaSalvataAggiornaLaSchedaETieneLaNota)
{
    ServiziSalvati servizi;
    INSTALLA_SERVIZI_CASCATA();
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    auto *nota = w<QPlainTextEdit>(f, "E_NOTA");
    QTest::keyClicks(nota, s("da qui"));
    QTest::mouseClick(w<QPushButton>(f, "Riedita"), Qt::LeftButton);
    auto *editor = qobject_cast<TFRM_001_DOCUMENTO *>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    auto *trasporto = w<QLineEdit>(editor, "E_SP_TRASPORTO");
    trasporto->clear();
    QTest::keyClicks(trasporto, s("10"));
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(editor, "BT_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}),
        1232.2);
    EXPECT_EQ(w<QLabel>(f, "L_TOTALE_DOCUMENTO")->text(), s("1.232,20"));
    EXPECT_EQ(nota->toPlainText(), s("da qui"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("da qui"));
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}),
        1232.2);
}

TEST_P(FinestraScheda, SchedaManualeDigitata)
{
    TFRM_SCHEDA_003 f;
    f.ANAGRAFICA_NUOVA_SCHEDA = 50;
    f.NOMINATIVO_NUOVA_SCHEDA = s("EDITORE");
    f.TIPO_NUOVA_SCHEDA = s("F");
    f.PREPARA_NUOVA_SCHEDA();
    f.show();
    EXPECT_EQ(w<QLabel>(f, "L_TIPO_ANAGRAFICA")->text(), s("FORNITORE"));
    EXPECT_FALSE(w<QPushButton>(f, "PSB_STAMPA")->isVisible()); // no document
    QTest::keyClicks(w<QLineEdit>(f, "E_DESCRIZIONE"), s("Spese l'ufficio"));
    auto *imponibile = w<QLineEdit>(f, "E_TOTALE_IMPONIBILE");
    imponibile->clear();
    QTest::keyClicks(imponibile, s("250.5"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    bound::Rows r(d(), s("SELECT TOTALE_IMPONIBILE, DESCRIZIONE, CLI_FOR, DAREAVERE FROM TB_SCHEDARIO WHERE "
                         "ANAGRAFICA = 50"));
    ASSERT_TRUE(r.next());
    EXPECT_DOUBLE_EQ(r.number(0), 250.5);
    EXPECT_EQ(r.text(1), s("Spese l'ufficio"));
    EXPECT_EQ(r.text(2), s("F"));
    EXPECT_EQ(r.integer(3), 3);
}

// The document's own fields typed on the card reach it through the document store: collection
// charges typed by hand, a term chosen on the card (whose charges follow it), and the reference
// documents the e-invoice quotes, added and deleted.
TEST_P(FinestraScheda, DocumentoETermineDallaScheda)
{
    pagamento(4, s("DF"), {30, 60}, 2.5);
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(scheda, false));
    f.show();
    auto *incasso = w<QLineEdit>(f, "E_SP_INCASSO");
    incasso->clear();
    QTest::keyClicks(incasso, s("3,5"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s("|")).toStdString();
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_INCASSO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}), 3.5);

    // the charges typed by hand stay when the term changes; the term reaches the document
    auto *termine = w<QComboBox>(f, "CB_PAGAMENTO");
    termine->setCurrentIndex(termine->findData(s("4"), RUOLO_CODICE));
    emit termine->activated(termine->currentIndex());
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT COD_PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toInt(), 4);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_INCASSO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}), 3.5);

    // a reference document quoted by the electronic invoice, added and deleted
    auto *pagine = w<QTabWidget>(f, "PageControl1");
    pagine->setCurrentIndex(pagine->count() - 1);
    QTest::mouseClick(w<QPushButton>(f, "SB_NUOVA_PA"), Qt::LeftButton);
    QTest::keyClicks(w<QLineEdit>(f, "E_NUMERO_PA"), s("ORD/9"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA_PA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_PROV = ? AND MOVIM_NUM = "
                       "'ORD/9'"),
                     {doc})
                  .toInt(),
              1);
    EXPECT_EQ(w<QTableView>(f, "GRIGLIA_DOCUMENTI_PA")->model()->rowCount(), 1);
    QTest::mouseClick(w<QPushButton>(f, "SB_ELIMINA_PA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_PROV = ?"), {doc}).toInt(), 0);
    EXPECT_EQ(w<QTableView>(f, "GRIGLIA_DOCUMENTI_PA")->model()->rowCount(), 0);
}

TEST_P(FinestraScheda, ReinvioEdEliminazione)
{
    esegui(s("UPDATE TB_SCHEDARIO SET ESPORTA_SDI = 3 WHERE CODICE = ?"), {scheda});
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, PROGRESSIVO_INVIO) VALUES (?, "
             "1, 5)"),
           {doc});
    TFRM_SCHEDA_003 f;
    f.APRI_SCHEDA_CONTABILE(scheda, false);
    f.show();
    auto *inviato = w<QPushButton>(f, "SB_STATO_INVIATA");
    EXPECT_EQ(inviato->text(), s("RINVIARE"));
    EXPECT_TRUE(w<QPushButton>(f, "SB_STATO_SCARTATA")->isVisible());
    QTest::mouseClick(inviato, Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.contains(DOMANDA_REINVIO_SDI));
    EXPECT_EQ(valore(s("SELECT ESPORTA_SDI FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(), 0);
    EXPECT_EQ(
        valore(s("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {doc}).toInt(),
        6);
    EXPECT_EQ(w<QLineEdit>(f, "E_PROGRESSIVO_INVIO")->text(), s("6"));

    QTest::mouseClick(w<QPushButton>(f, "SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.contains(DOMANDA_ELIMINA_SCHEDA));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toInt(), 0);
    EXPECT_FALSE(f.isVisible());
}

// Mail: the request names the PDF printed for it; a type that is not printed, or a print that
// wrote no PDF, gets a message and no request.
TEST_P(FinestraScheda, MailSoloConIlPdfStampato)
{
    QTemporaryDir cartella;
    IMPOSTAZIONI.DIR_TRASFERIMENTO = cartella.path();
    IMPOSTAZIONI.DB_Secondario = cartella.filePath(s("archivio.db"));
    IMPOSTAZIONI.STAMPANTE_PDF = s("0");
    const QString visto = cartella.filePath(s("visto.txt"));
    QFile mailer(cartella.filePath(s("ZUP_BATCH_MAIL")));
    ASSERT_TRUE(mailer.open(QIODevice::WriteOnly));
    mailer.write(
        QStringLiteral("#!/bin/sh\ncat %1/DOCUMENTO_*.TXT >> %2\n").arg(cartella.path(), visto).toUtf8());
    mailer.close();
    mailer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    esegui(s("UPDATE TB_ANAGRAFICA SET E_MAIL = 'rossi@example.it' WHERE CODICE = 1"));
    bool scrive = true;
    SERVIZI().stampaDocumento = [&scrive](int, int, int, const QString &) {
        QFile pdf(FILE_PDF_IMPOSTATO());
        if (scrive && !FILE_PDF_IMPOSTATO().isEmpty() && pdf.open(QIODevice::WriteOnly))
            pdf.write("%PDF-1.4");
        return true;
    };
    {
        TFRM_SCHEDA_003 f;
        f.APRI_SCHEDA_CONTABILE(scheda, false);
        f.SB_PDFClick();
    }
    const QString pdf = cartella.filePath(s("Fattura_20250115_12.pdf"));
    EXPECT_TRUE(QFile::exists(pdf));
    QFile richiesta(visto);
    ASSERT_TRUE(richiesta.open(QIODevice::ReadOnly));
    const QByteArray testo = richiesta.readAll();
    EXPECT_TRUE(testo.contains(pdf.toLatin1())) << testo.toStdString();
    EXPECT_TRUE(testo.contains("rossi@example.it"));
    richiesta.close();
    QFile::remove(visto);

    // the print wrote no PDF: said, no request
    scrive = false;
    QFile::remove(pdf);
    {
        TFRM_SCHEDA_003 f;
        f.APRI_SCHEDA_CONTABILE(scheda, false);
        f.SB_PDFClick();
    }
    EXPECT_TRUE(messaggi->messages.contains(MSG_MAIL_NON_STAMPATO));
    EXPECT_FALSE(QFile::exists(visto));

    // a type that is not printed: said, no request
    esegui(s("UPDATE TB_SCHEDARIO SET COD_TIPO = 6 WHERE CODICE = ?"), {scheda});
    {
        TFRM_SCHEDA_003 f;
        f.APRI_SCHEDA_CONTABILE(scheda, false);
        f.SB_PDFClick();
    }
    EXPECT_TRUE(messaggi->messages.contains(MSG_MAIL_TIPO_NON_STAMPATO));
    EXPECT_FALSE(QFile::exists(visto));
    SERVIZI().stampaDocumento = nullptr;
}

// The mail's PDF is named from the card's number as typed: whatever the number holds, the file is
// one file of the transfer folder, written where the request says.
TEST_P(FinestraScheda, PdfDellaMailNellaCartellaQualunqueSiaIlNumero)
{
    QTemporaryDir radice;
    const QString cartella = radice.filePath(s("a/b/c"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    IMPOSTAZIONI.DIR_TRASFERIMENTO = cartella;
    IMPOSTAZIONI.DB_Secondario = radice.filePath(s("archivio.db"));
    IMPOSTAZIONI.STAMPANTE_PDF = s("0");
    esegui(s("UPDATE TB_ANAGRAFICA SET E_MAIL = 'rossi@example.it' WHERE CODICE = 1"));
    QStringList scritti;
    SERVIZI().stampaDocumento = [&scritti](int, int, int, const QString &) {
        QFile pdf(FILE_PDF_IMPOSTATO());
        if (pdf.open(QIODevice::WriteOnly))
            scritti << pdf.fileName();
        return true;
    };
    const struct {
        const char *numero, *file;
    } casi[] = {
        {"12/A", "Fattura_20250115_12_A.pdf"},
        {"a/../../../fuori", "Fattura_20250115_a_.._.._.._fuori.pdf"},
        {"..\\..\\x:y*?", "Fattura_20250115_.._.._x_y__.pdf"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.numero);
        scritti.clear();
        esegui(s("UPDATE TB_SCHEDARIO SET NUM_MOVIMENTO = ? WHERE CODICE = ?"), {s(c.numero), scheda});
        {
            TFRM_SCHEDA_003 f;
            f.APRI_SCHEDA_CONTABILE(scheda, false);
            f.SB_PDFClick();
        }
        EXPECT_EQ(scritti, QStringList{QDir(cartella).filePath(QLatin1String(c.file))});
        EXPECT_FALSE(messaggi->messages.contains(MSG_MAIL_NON_STAMPATO));
    }
    // Nothing outside the folder.
    QStringList fuori;
    QDirIterator it(radice.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(s(".pdf")) && QFileInfo(f).absolutePath() != cartella)
            fuori << f;
    }
    EXPECT_TRUE(fuori.isEmpty()) << fuori.join(u' ').toStdString();
    SERVIZI().stampaDocumento = nullptr;
}

// A deferred invoice's card relinks its delivery notes through the linking window: the links are
// written, the invoice posted again, and the card (cancelled from its edit) shows the new total.
// The link command by type, and "&MAGAZZINO" opening the document's products.
TEST_P(FinestraScheda, CollegamentiEMagazzinoDallaScheda)
{
    Testata n;
    n.tipo = 3;
    const int ddt1 = documento(n, {Riga{1000}});
    const int ddt2 = documento(n, {Riga{500}});
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 0 WHERE CODICE = ?"), {ddt2});
    Testata ft;
    ft.tipo = 5;
    const int fattura = documento(ft);
    collega(fattura, {ddt1});
    Quadrature q;
    q.CODICE_DOCUMENTO = fattura;
    const int differita = q.QUADRA_DOCUMENTO(5);
    ASSERT_GT(differita, 0);
    const auto totale = [&] {
        return valore(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE CODICE = ?"), {differita})
            .toDouble();
    };
    ASSERT_DOUBLE_EQ(totale(), 1000);

    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(differita, false));
    f.show();
    auto *collegaDdt = w<QPushButton>(f, "DdtCollega");
    EXPECT_TRUE(collegaDdt->isVisible());
    EXPECT_EQ(collegaDdt->text(), s("Ddt Collegati"));
    EXPECT_FALSE(w<QPushButton>(f, "SB_FATTURE_COLLEGATE")->isVisible());
    QTest::keyClicks(w<QPlainTextEdit>(f, "E_NOTA"), s("non salvata"));
    ASSERT_TRUE(f.scheda().IN_MODIFICA());
    EXPECT_TRUE(suModale<TFRM_COLLEGADDT>(
        [&] { QTest::mouseClick(collegaDdt, Qt::LeftButton); },
        [this](TFRM_COLLEGADDT *c) {
            EXPECT_EQ(c->findChild<QListWidget *>(s("LB_DX"))->count(), 1);
            QTest::mouseClick(c->findChild<QPushButton *>(s("DDX")), Qt::LeftButton);
            messaggi->answers = {true};
            QTest::mouseClick(c->findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
        }));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {fattura}).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt2}).toInt(), 2);
    EXPECT_DOUBLE_EQ(totale(), 1500);
    EXPECT_FALSE(f.scheda().IN_MODIFICA());
    EXPECT_EQ(w<QLineEdit>(f, "E_TOTALE_IMPONIBILE")->text(), s("1500,00"));
    EXPECT_TRUE(w<QPlainTextEdit>(f, "E_NOTA")->toPlainText().isEmpty());
    EXPECT_TRUE(
        valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {differita}).toString().isEmpty());

    int prodotti = 0;
    EXPECT_TRUE(suModale<TFRM_ELENCOPRODOTTIDOCUMENTO>(
        [&] { QTest::mouseClick(w<QPushButton>(f, "SB_QUADRAMAGAZZINO"), Qt::LeftButton); },
        [&prodotti](TFRM_ELENCOPRODOTTIDOCUMENTO *e) {
            prodotti = e->COD_DOCUMENTO;
            e->reject();
        }));
    EXPECT_EQ(prodotti, fattura);

    // the link command by the card's type
    struct Caso {
        int tipo;
        bool ddt;
        const char *testo;
        bool fatture;
    };
    for (const Caso &c : {Caso{1, false, "", true}, Caso{4, true, "Rif. Fatture", false},
                          Caso{15, true, "Ddt Collegati", false}, Caso{3, false, "", false}}) {
        esegui(s("UPDATE TB_SCHEDARIO SET COD_TIPO = ? WHERE CODICE = ?"), {c.tipo, differita});
        f.APRI_SCHEDA_CONTABILE(differita, false);
        EXPECT_EQ(collegaDdt->isVisible(), c.ddt) << c.tipo;
        if (c.ddt) {
            EXPECT_EQ(collegaDdt->text(), QString::fromUtf8(c.testo)) << c.tipo;
        }
        EXPECT_EQ(w<QPushButton>(f, "SB_FATTURE_COLLEGATE")->isVisible(), c.fatture) << c.tipo;
    }
    // a card entered by hand has no document to link or list
    TFRM_SCHEDA_003 manuale;
    manuale.ANAGRAFICA_NUOVA_SCHEDA = 1;
    manuale.TIPO_NUOVA_SCHEDA = s("C");
    manuale.PREPARA_NUOVA_SCHEDA();
    manuale.show();
    for (const char *nome : {"DdtCollega", "SB_FATTURE_COLLEGATE", "SB_QUADRAMAGAZZINO"})
        EXPECT_FALSE(w<QPushButton>(manuale, nome)->isVisible()) << nome;
}

// Installation 1061 lists the document's courier parcels and deletes them on request;
// installation 1118 keeps the containers' amounts on the card and toggles the document's flag,
// never over another workstation's change. The events panel leaves the card as it is.
TEST_P(FinestraScheda, SegnacolliVuotiEdEventi)
{
    IMPOSTAZIONI.ZUPCOD = 1061;
    for (int collo : {45, 46})
        esegui(s("INSERT INTO TB_DOCUMENTI_CORRIERE (COD_DOCUMENTO, SPEDITO, VABLNP, VABLNA, VABNRS, VABNSP, "
                 "VABZNC) VALUES (?, 0, 1, 2, 3, ?, 6)"),
               {doc, collo});
    {
        TFRM_SCHEDA_003 f;
        f.APRI_SCHEDA_CONTABILE(scheda, false);
        f.show();
        auto *memo = w<QPlainTextEdit>(f, "MEMO_SEGNACOLLI");
        auto *cancella = w<QPushButton>(f, "abcPicSpeedBtn5");
        EXPECT_EQ(memo->toPlainText(), s("Elenco Segnacolli BARTOLINI \n1.2.3.0000045.6\n1.2.3.0000046.6"));
        EXPECT_FALSE(w<QFrame>(f, "PANNELLO_VUOTI")->isVisibleTo(&f));
        w<QTabWidget>(f, "PageControl1")->setCurrentIndex(2);
        EXPECT_TRUE(memo->isVisible());
        QTest::mouseClick(cancella, Qt::LeftButton);
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_CORRIERE WHERE COD_DOCUMENTO = ?"), {doc}).toInt(),
            0);
        EXPECT_FALSE(memo->isVisible());
        EXPECT_FALSE(cancella->isVisible());
    }

    IMPOSTAZIONI.ZUPCOD = 1118;
    esegui(s("UPDATE TB_DOCUMENTI SET FLAG_VUOTI = 0 WHERE CODICE = ?"), {doc});
    TFRM_SCHEDA_003 f;
    f.APRI_SCHEDA_CONTABILE(scheda, false);
    f.show();
    EXPECT_TRUE(w<QFrame>(f, "PANNELLO_VUOTI")->isVisible());
    EXPECT_FALSE(w<QPlainTextEdit>(f, "MEMO_SEGNACOLLI")->isVisibleTo(&f));
    auto *cauzione = w<QLineEdit>(f, "E_V_CAUZIONE");
    auto *reso = w<QLineEdit>(f, "E_V_RESO");
    cauzione->clear();
    QTest::keyClicks(cauzione, s("30"));
    reso->clear();
    QTest::keyClicks(reso, s("12.5"));
    EXPECT_EQ(w<QLabel>(f, "L_DIFFERENZA_VUOTI")->text(), s("17,50"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    bound::Rows r(d(), s("SELECT V_CAUZIONE, V_RESO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda});
    ASSERT_TRUE(r.next());
    EXPECT_DOUBLE_EQ(r.number(0), 30);
    EXPECT_DOUBLE_EQ(r.number(1), 12.5);

    const auto vuoti = [&] {
        return valore(s("SELECT FLAG_VUOTI FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toInt();
    };
    auto *flag = w<QPushButton>(f, "SB_FLAG_STATO_02");
    EXPECT_FALSE(flag->isChecked());
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_EQ(vuoti(), 1);
    EXPECT_TRUE(flag->isChecked());
    // another workstation clears the flag meanwhile: this click writes nothing and shows the archive
    esegui(s("UPDATE TB_DOCUMENTI SET FLAG_VUOTI = 0 WHERE CODICE = ?"), {doc});
    messaggi->messages.clear();
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.contains(db::conflictMessage()));
    EXPECT_EQ(vuoti(), 0);
    EXPECT_FALSE(flag->isChecked());

    // the events panel is shown and stores nothing
    w<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
    EXPECT_TRUE(w<QFrame>(f, "PANNELLO_EVENTI")->isVisible());
    EXPECT_EQ(w<CampoData>(f, "DT_MAIL_PEC")->text(), QString());
    QTest::mouseClick(w<QCheckBox>(f, "CK_MAIL_PEC"), Qt::LeftButton);
    EXPECT_FALSE(f.scheda().IN_MODIFICA());
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraScheda, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace

// The reservation desk offscreen, reached through the main window's command: pupils found by
// name (quotes and LIKE wildcards typed as text), by card barcode and by serving number (padded
// where the installation pads it); one result opens the card; a pupil without class goes to the
// school list; an earlier year read from its yearly archive and cached; a pupil paused and
// resumed, at the desk and in the paused list; the ready-to-collect list; the pupil's subjects
// and deposits; the reservation sheet, one or the whole list; the class members window followed;
// Enter and Esc in the pupil's fields; the company move; the covering list.

#include "archive_fixture.h"
#include "core/shell/commands.h"
#include "reservations/forms/paused_list_form.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "reservations/forms/reservation_slips_print.h"
#include "reservations/register.h"
#include "reservations/reservation_card.h"
#include "schools/forms/class_members_form.h"
#include "schools/register.h"

#include "platform/report/report_pdf.h"
#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace
{

using fixture::s;

// The menu command of the desk with that text (nullptr when not offered).
QAction *voce(QWidget *banco, const char *testo)
{
    for (QAction *a : banco->findChildren<QAction *>())
        if (a->text() == s(testo) && a->isVisible())
            return a;
    return nullptr;
}

class FormBanco : public fixture::ArchivioTest
{
  protected:
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *t :
             {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ACCONTI", "TB_ANAGRAFICA_PRENOTAZIONI_ANNI",
              "TB_ANAGRAFICA_PRENOTAZIONI", "TB_SUBCATEG", "TB_DITTA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        IMPOSTAZIONI.ANNO_CORRENTE = 2024;
        IMPOSTAZIONI.DB_Principale = m_dir + s("/archivio.db");
        IMPOSTAZIONI.DB_Secondario = m_dir + s("/archivio.db");
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(
            s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA) VALUES (1, 'Liceo Galilei', "
              "'Padova', 'PD')"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 1, 'A', 1)"));
        banco("D'Amico", "Anna", 1, "007");
        banco("Rossi", "Marco", 2, "012");
        banco("50% Bianchi", "Luca", 3, "013");
        banco("Rossini", "Paolo", 4, "020");
        alunno(9, s("900")); // a customer not made at the desk
        libro(7);
        libro(8);
        REGISTRA_FINESTRE_PRENOTAZIONI();
        REGISTRA_FINESTRE_SCUOLE();
    }
    void TearDown() override
    {
        REGISTRA_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE, {});
        REGISTRA_COMANDO(ComandiScuole::COMPAGNI_CLASSE, {});
        serviziPrima.ripristina();
        IMPOSTA_STAMPANTE_STPRENOTAZIONE({});
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioTest::TearDown();
    }
    void banco(const char *cognome, const char *nome, int codice, const char *codInterno)
    {
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, COD_INTERNO, RAGSOC, COGNOME, "
                 "NOME, "
                 "FLAG_PAUSA_ORDINI, FLAG_COLIBRI, RIF_LISTA, ANNULLATO) VALUES (?, 'C', 1, ?, ?, ?, ?, 0, "
                 "0, 0, 0)"),
               {codice, s(codInterno), s(cognome) + s(" ") + s(nome), s(cognome), s(nome)});
    }
    // The desk found by surname, on its only or first pupil.
    std::unique_ptr<TFRM_PRENOTAZIONI> bancoSu(const char *cognome)
    {
        auto b = std::make_unique<TFRM_PRENOTAZIONI>();
        b->AVVIO();
        figlio<QLineEdit>(b.get(), "ED_COGNOME")->setText(s(cognome));
        suModale<QDialog>([&] { b->CERCA(); });
        return b;
    }
    QStringList righe(QAbstractItemView *g)
    {
        const QAbstractItemModel *m = g->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celle;
            for (int c = 0; c < m->columnCount(); ++c)
                celle << m->index(r, c).data().toString();
            out << celle.join(QLatin1Char('|'));
        }
        return out;
    }
    // The desk as the main window's command opens it.
    TFRM_PRENOTAZIONI *apriBanco()
    {
        // A desk closed by an earlier test is freed first (one instance).
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ESEGUI_COMANDO(Comandi::PRENOTAZIONI));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TFRM_PRENOTAZIONI *>(w))
                return b;
        ADD_FAILURE() << "desk not open";
        return nullptr;
    }
    QStringList trovati(TFRM_PRENOTAZIONI *b)
    {
        QStringList nomi;
        for (const RIGA_PRENOTANTE &r : b->prenotanti())
            nomi << r.Nominativo();
        return nomi;
    }
    // Types the search and presses "&Trova"; true when a modal window (the card) opened.
    bool cerca(TFRM_PRENOTAZIONI *b, const QString &cognome, const QString &codice = {},
               const QString &barcode = {})
    {
        figlio<QLineEdit>(b, "ED_COGNOME")->setText(cognome);
        figlio<QLineEdit>(b, "ED_CODSERVIZIO")->setText(codice);
        figlio<QLineEdit>(b, "ED_BARCODE")->setText(barcode);
        return suModale<QDialog>([&] { b->CERCA(); });
    }
};

TEST_P(FormBanco, RicercheNomeBarcodeCodiceDiServizio)
{
    IMPOSTAZIONI.ZUPCOD = 1100; // pads serving numbers to 3 digits and shows the serving-number search
    IMPOSTAZIONI.SCUO_BARCODE = s("S");
    messaggi->answers = {false, false, false, false, false, false, false};
    TFRM_PRENOTAZIONI *b = apriBanco();
    ASSERT_NE(b, nullptr);
    // The start's search lists every desk pupil, not other customers.
    EXPECT_EQ(trovati(b),
              QStringList({s("50% Bianchi Luca"), s("D'Amico Anna"), s("Rossi Marco"), s("Rossini Paolo")}));
    const struct {
        const char *cognome, *codice, *barcode;
        QStringList attesi;
        bool scheda; // one result opens the pupil (no class, no reservation: the school list)
    } casi[] = {
        {"Rossi", "", "", {s("Rossi Marco"), s("Rossini Paolo")}, false},
        {"d'am", "", "", {s("D'Amico Anna")}, true},
        {"50%", "", "", {s("50% Bianchi Luca")}, true},
        {"%", "", "", {s("50% Bianchi Luca")}, true},
        {"_", "", "", {}, false},
        {"", "7", "", {s("D'Amico Anna")}, true},
        {"", "012", "", {s("Rossi Marco")}, true},
        {"", "", "", {s("50% Bianchi Luca"), s("D'Amico Anna"), s("Rossi Marco"), s("Rossini Paolo")}, false},
    };
    int scuole = 0;
    REGISTRA_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE, [&](QWidget *, int, int modo, int, int) {
        EXPECT_EQ(modo, 1);
        ++scuole;
        return false;
    });
    for (const auto &c : casi) {
        const int prima = scuole;
        cerca(b, s(c.cognome), s(c.codice), s(c.barcode));
        EXPECT_EQ(trovati(b), c.attesi) << c.cognome << "/" << c.codice;
        EXPECT_EQ(scuole - prima, c.scheda ? 1 : 0) << c.cognome << "/" << c.codice;
        // Nothing found: the message, and the offer of a new pupil (declined).
        EXPECT_EQ(figlio<QLabel>(b, "LBL_NESSUNA")->isVisible(), c.attesi.isEmpty()) << c.cognome;
    }
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE COD_SUBCATCLI = 1")).toInt(), 4);

    // A card barcode of 13 characters: company, installation, pupil code, check digit; the one
    // pupil found is opened at once (no class yet: the school list), the edit is cleared.
    const QString codice = CODICE_BARRE_ALUNNO(1, 1100, 2) + s("5");
    ASSERT_EQ(codice.size(), 13);
    int aperto = 0;
    REGISTRA_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE, [&](QWidget *, int alunno, int, int, int) {
        aperto = alunno;
        return false;
    });
    cerca(b, {}, {}, codice);
    EXPECT_EQ(aperto, 2);
    EXPECT_EQ(trovati(b), QStringList({s("Rossi Marco")}));
    EXPECT_TRUE(figlio<QLineEdit>(b, "ED_BARCODE")->text().isEmpty());
    b->close();
}

TEST_P(FormBanco, NuovoAlunnoQuandoNonSiTrovaNulla)
{
    IMPOSTAZIONI.ZUPCOD = 1018; // new pupils get the next serving number, 3 digits
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 1), .rifLista = 10});
    messaggi->answers = {true};
    TFRM_PRENOTAZIONI b;
    b.AVVIO();
    figlio<QLineEdit>(&b, "ED_COGNOME")->setText(s("Verdi"));
    figlio<QLineEdit>(&b, "ED_NOME")->setText(s("Ugo"));
    b.CERCA();
    ASSERT_EQ(trovati(&b), QStringList({s("Verdi Ugo")}));
    EXPECT_EQ(valore(s("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE COGNOME = 'Verdi'")).toString(),
              s("013"));
    EXPECT_EQ(valore(s("SELECT COD_SUBCATCLI FROM TB_ANAGRAFICA WHERE COGNOME = 'Verdi'")).toInt(), 1);
    // Saving the pupil's data: bad data refused with a message, nothing written.
    figlio<QLineEdit>(&b, "DB_DATA_PRENOTAZIONE")->setText(s("31/02/2024"));
    figlio<QLineEdit>(&b, "DB_TEL")->setText(s("049 123"));
    b.SALVA_PRENOTANTE();
    EXPECT_EQ(messaggi->messages.last(), s("Data prenotazione non valida."));
    EXPECT_TRUE(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE COGNOME = 'Verdi'")).toString().isEmpty());
    figlio<QLineEdit>(&b, "DB_DATA_PRENOTAZIONE")->setText(s("02/09/2024"));
    // The list's row follows the save in place: the list is not filled again.
    auto *elenco = figlio<QTableView>(&b, "DBG_CLIENTI");
    QSignalSpy ripartito(elenco->model(), &QAbstractItemModel::modelReset);
    QSignalSpy cambiato(elenco->model(), &QAbstractItemModel::dataChanged);
    b.SALVA_PRENOTANTE();
    EXPECT_EQ(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE COGNOME = 'Verdi'")).toString(), s("049 123"));
    EXPECT_EQ(ripartito.count(), 0);
    EXPECT_EQ(cambiato.count(), 1);
    EXPECT_EQ(righe(elenco), QStringList({s("013|Verdi Ugo|049 123|||")}));
}

TEST_P(FormBanco, AnniPrecedentiDagliArchiviAnnuali)
{
    // 2021's archive has the pupil, 2022's has not, the other years have no archive.
    const auto archivioAnno = [&](int anno, bool conAlunno) {
        const QString file = FILE_ARCHIVIO_ANNO(anno);
        EXPECT_EQ(file, m_dir + s("/archivio_%1.db").arg(anno));
        QFile::remove(file);
        db::ConnectionParams p;
        p.file = file;
        db::Database &a = db::Database::open(s("ANNO_PROVA"), p);
        a.exec(s("CREATE TABLE TB_PRENOTAZIONI (CLIENTE INTEGER, LIBRO INTEGER, RIF_LISTA INTEGER)"));
        a.exec(s("CREATE TABLE SCUO_CLASSE (CODICE INTEGER, SCUOLA INTEGER, CLASSE INTEGER, SEZIONE TEXT)"));
        a.exec(s("CREATE TABLE SCUO_SCUOLA (CODICE INTEGER, NOMINATIVO TEXT)"));
        a.exec(s("INSERT INTO SCUO_CLASSE VALUES (10, 1, 1, 'A')"));
        a.exec(s("INSERT INTO SCUO_SCUOLA VALUES (1, 'Media Dante')"));
        if (conAlunno) {
            a.exec(s("INSERT INTO TB_PRENOTAZIONI VALUES (1, 7, 10)"));
            a.exec(s("INSERT INTO TB_PRENOTAZIONI VALUES (1, 8, 10)"));
        }
        db::Database::close(s("ANNO_PROVA"));
    };
    archivioAnno(2021, true);
    archivioAnno(2022, false);
    TFRM_PRENOTAZIONI b;
    b.AVVIO();
    figlio<QLineEdit>(&b, "ED_COGNOME")->setText(s("Amico"));
    REGISTRA_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE,
                     [&](QWidget *, int alunno, int modo, int scuola, int classe) {
                         EXPECT_EQ(alunno, 1);
                         EXPECT_EQ(modo, 1);
                         EXPECT_EQ(scuola, 1); // the school and class of the latest earlier year
                         EXPECT_EQ(classe, 10);
                         return false;
                     });
    b.CERCA();
    ASSERT_EQ(b.anniPrecedenti().size(), 1);
    EXPECT_EQ(b.anniPrecedenti()[0].ANNO, 2021);
    auto *bottone = figlio<QPushButton>(&b, "BT_ANNO_1");
    EXPECT_EQ(bottone->text(), s("2021"));
    EXPECT_FALSE(figlio<QPushButton>(&b, "BT_ANNO_2")->isVisibleTo(&b));
    // The scan is cached: a row per archive found, STATO 1 only where the pupil was.
    bound::Rows r(
        d(), s("SELECT ANNO, STATO, RIF_LISTA FROM TB_ANAGRAFICA_PRENOTAZIONI_ANNI WHERE COD_ANAGRAFICA = 1 "
               "ORDER BY ANNO"));
    QStringList cache;
    while (r.next())
        cache << s("%1=%2/%3").arg(r.integer(0)).arg(r.integer(1)).arg(r.integer(2));
    EXPECT_EQ(cache, QStringList({s("2021=1/10"), s("2022=0/0")}));
    // The cache answers from now on, even with the archive gone.
    QFile::remove(FILE_ARCHIVIO_ANNO(2021));
    b.CERCA();
    EXPECT_EQ(figlio<QPushButton>(&b, "BT_ANNO_1")->text(), s("2021"));
    // The year's list reads its archive.
    archivioAnno(2021, true);
    EXPECT_TRUE(suModale<QDialog>(
        [&] { bottone->click(); },
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), s("Elenco libri acquistati nel 2021"));
            EXPECT_EQ(d->findChild<QPlainTextEdit *>(s("MEMO_LIBRI"))->toPlainText(), s("Libro 7\nLibro 8"));
            QStringList testi;
            for (QLabel *l : d->findChildren<QLabel *>())
                testi << l->text();
            EXPECT_TRUE(testi.contains(s("Scuola : Media Dante")));
            EXPECT_TRUE(testi.contains(s("Classe : 1 sez. : A")));
        }));
}

TEST_P(FormBanco, PausaERipresaDallaSchedaEDallElenco)
{
    // Pupil 2: one waiting, one delivered reservation; one copy of 7 in stock.
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 7"));
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 1), .stato = 0, .rifLista = 10});
    prenota({.cliente = 2, .libro = 8, .data = QDate(2024, 9, 1), .stato = 3, .rifLista = 10});
    prenota({.cliente = 4, .libro = 7, .data = QDate(2024, 9, 2), .stato = 0, .rifLista = 10});
    TFRM_PRENOTAZIONI b;
    b.AVVIO();
    figlio<QLineEdit>(&b, "ED_COGNOME")->setText(s("Rossi"));
    b.CERCA();
    ASSERT_EQ(b.alunnoCorrente(), 2);
    auto *pausa = figlio<QCheckBox>(&b, "DB_FLAG_PAUSA_ORDINI");
    pausa->click();
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND FLAG_PAUSA_ORDINI = 1")).toInt(),
        2);
    EXPECT_EQ(valore(s("SELECT FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA WHERE CODICE = 2")).toInt(), 1);
    // The free copy went to the next unpaused pupil.
    EXPECT_EQ(stati(7), s("2=0 4=2"));
    // One pupil found: its card opens at once, on the class of its reservations.
    int scheda = 0;
    EXPECT_TRUE(suModale<TFRM_PRENOTAZIONE>(
        [&] { figlio<QCheckBox>(&b, "CB_SOLOPAUSA")->click(); },
        [&](TFRM_PRENOTAZIONE *c) { scheda = c->CODICE_ALUNNO * 100 + c->CLASSE; }));
    EXPECT_EQ(scheda, 210);
    EXPECT_EQ(trovati(&b), QStringList({s("Rossi Marco")}));
    figlio<QCheckBox>(&b, "CB_SOLOPAUSA")->click();

    // The paused list: nothing ticked changes nothing, then the pupil is taken out of pause.
    esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 1 WHERE CODICE IN (1, 9)"));
    TFRM_ELENCO_PAUSA elenco;
    auto *lista = figlio<QListWidget>(&elenco, "CLB_ELENCO");
    ASSERT_EQ(lista->count(), 2); // desk pupils only, by surname and name
    EXPECT_EQ(lista->item(0)->text(), s("D'Amico Anna"));
    EXPECT_EQ(lista->item(1)->text(), s("Rossi Marco"));
    EXPECT_EQ(figlio<QLabel>(&elenco, "LBL_CONTEGGIO")->text(), s("N° prenotazioni in pausa : 2"));
    messaggi->messages.clear();
    elenco.BT_SALVAClick();
    EXPECT_EQ(messaggi->messages, QStringList({s(" Termine riattivazione ")}));
    EXPECT_EQ(lista->count(), 2);
    lista->item(1)->setCheckState(Qt::Checked);
    elenco.BT_SALVAClick();
    EXPECT_EQ(lista->count(), 1);
    EXPECT_EQ(figlio<QLabel>(&elenco, "LBL_CONTEGGIO")->text(), s("N° prenotazioni in pausa : 1"));
    EXPECT_EQ(valore(s("SELECT FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA WHERE CODICE = 2")).toInt(), 0);
    // Its reservations keep their flag until the automatic orders copy it.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND FLAG_PAUSA_ORDINI = 1")).toInt(),
        2);
    figlio<QCheckBox>(&elenco, "CB_TUTTI")->click();
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Checked);

    // Resumed at the desk: every row loses the flag.
    b.CERCA();
    pausa->setChecked(true);
    pausa->click();
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND FLAG_PAUSA_ORDINI = 1")).toInt(),
        0);

    // Taken out of pause from the desk's list while shown: its box follows, and saving the
    // pupil keeps it out of pause.
    esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 1 WHERE CODICE = 2"));
    b.CERCA();
    ASSERT_EQ(b.alunnoCorrente(), 2);
    ASSERT_TRUE(pausa->isChecked());
    EXPECT_TRUE(suModale<TFRM_ELENCO_PAUSA>([&] { voce(&b, "Elenco prenotazioni in pausa")->trigger(); },
                                            [&](TFRM_ELENCO_PAUSA *e) {
                                                auto *l = figlio<QListWidget>(e, "CLB_ELENCO");
                                                for (int i = 0; i < l->count(); ++i)
                                                    l->item(i)->setCheckState(Qt::Checked);
                                                e->BT_SALVAClick();
                                            }));
    EXPECT_FALSE(pausa->isChecked());
    b.SALVA_PRENOTANTE();
    EXPECT_EQ(valore(s("SELECT FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA WHERE CODICE = 2")).toInt(), 0);
}

TEST_P(FormBanco, ElencoDaRitirarePerAlunnoClasseEData)
{
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (11, 1, 2, 'B', 1)"));
    {
        TFRM_ELENCOPRENOTAZIONI vuoto;
        vuoto.show();
        EXPECT_EQ(figlio<QLabel>(&vuoto, "Label1")->text(), s("Prenotazioni trovate : 0"));
        EXPECT_FALSE(figlio<QWidget>(&vuoto, "P_PRENOTAZIONI")->isVisible());
    }
    // Pupil 2: two titles booked the same day on class 10, one on class 11, one on a later
    // day; pupil 1 booked today; a collected and a future row.
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 1), .stato = 2, .rifLista = 10});
    prenota({.cliente = 2, .libro = 8, .data = QDate(2024, 9, 1), .qta = 2, .stato = 2, .rifLista = 10});
    prenota({.cliente = 2, .libro = 9, .data = QDate(2024, 9, 1), .stato = 2, .rifLista = 11});
    prenota({.cliente = 2, .libro = 6, .data = QDate(2024, 9, 5), .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .data = QDate(2024, 9, 20), .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 8, .data = QDate(2024, 9, 2), .stato = 3, .rifLista = 10});
    prenota({.cliente = 4, .libro = 8, .data = QDate(2024, 9, 21), .stato = 2, .rifLista = 0});
    TFRM_ELENCOPRENOTAZIONI f;
    f.ADESSO = QDateTime(QDate(2024, 9, 20), QTime(10, 0));
    f.resize(800, 500);
    f.show();
    EXPECT_EQ(figlio<QLabel>(&f, "Label1")->text(), s("Prenotazioni trovate : 5"));
    EXPECT_EQ(figlio<QLabel>(&f, "Label4")->text(),
              s(" > Elenco delle prenotazioni che hanno libri da ritirare"));
    auto *elenco = figlio<QWidget>(&f, "P_PRENOTAZIONI");
    EXPECT_TRUE(elenco->isVisible());
    QList<QWidget *> righe;
    for (QWidget *w : elenco->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        righe << w;
    std::sort(righe.begin(), righe.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList visti;
    for (QWidget *r : righe) {
        const auto testo = [r](const char *n) { return r->findChild<QLabel *>(s(n))->text(); };
        visti << r->objectName() + s("|") + testo("ETICHETTA_01") + s("|") +
                     testo("ETICHETTA_02").section(QLatin1Char(','), 0, 0) + s("|") + testo("ETICHETTA_03") +
                     s("|") + testo("ETICHETTA_04") + s("|") + testo("ETICHETTA_05");
    }
    EXPECT_EQ(visti, QStringList({
                         s("PRENOTAZIONE_00000002|Rossi Marco|Liceo Galilei| 3|20|01/09/24"),
                         s("PRENOTAZIONE_00000002|Rossi Marco|Liceo Galilei| 1|20|01/09/24"),
                         s("PRENOTAZIONE_00000002|Rossi Marco|Liceo Galilei| 1|16|05/09/24"),
                         s("PRENOTAZIONE_00000001|D'Amico Anna|Liceo Galilei| 1|1|20/09/24"),
                         s("PRENOTAZIONE_00000004|Rossini Paolo|| 1|0|21/09/24"),
                     }));
    EXPECT_EQ(righe[0]->y(), 3);
    EXPECT_EQ(righe[1]->y(), 3 + TFRM_ELENCOPRENOTAZIONI::ALTEZZA_RIGA);
    // Scrolling moves the list panel a row at a time, without bound.
    const int top = elenco->y();
    f.SB_DOWNClick();
    f.SB_DOWNClick();
    f.SB_UPClick();
    EXPECT_EQ(elenco->y(), top - TFRM_ELENCOPRENOTAZIONI::ALTEZZA_RIGA);
    // The row under the mouse is the remembered pupil; "Prenotazione" opens its card.
    QTest::mouseMove(righe[3], QPoint(100, 10));
    QMouseEvent movimento(QEvent::MouseMove, QPointF(100, 10), QPointF(100, 10), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(righe[3], &movimento);
    EXPECT_EQ(ALUNNO_ELENCO_PRENOTAZIONI(), 1);
    EXPECT_EQ(figlio<QLabel>(&f, "Label2")->text(), s("PRENOTAZIONE_00000001"));
    bool scheda = false;
    sulDialogo<TFRM_PRENOTAZIONE>([&](TFRM_PRENOTAZIONE &c) {
        scheda = c.CODICE_ALUNNO == 1 && !c.NUOVA;
        c.close();
    });
    f.PRENOTAZIONEClick();
    EXPECT_TRUE(scheda);
}

TEST_P(FormBanco, MaterieDellAlunnoSullaSecondaPagina)
{
    esegui(
        s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT, FLAG_01) VALUES (1, 'Storia', 1), (2, 'Arte', 1), "
          "(3, 'Cancelleria', 0)"));
    esegui(s("INSERT INTO TB_ANAGRAFICA_PRENOTAZIONI (COD_ANAGRAFICA, COD_MATERIA) VALUES (4, 1)"));
    auto b = bancoSu("Rossi");
    ASSERT_EQ(b->alunnoCorrente(), 2);
    auto *scelta = figlio<QComboBox>(b.get(), "CB_MATERIA");
    auto *materie = figlio<QTableView>(b.get(), "DBG_MATERIA");
    // Only the subcategories marked as subjects, by description.
    ASSERT_EQ(scelta->count(), 2);
    EXPECT_EQ(scelta->itemText(0), s("Arte"));
    EXPECT_EQ(scelta->itemText(1), s("Storia"));
    EXPECT_TRUE(righe(materie).isEmpty()); // pupil 4's subject is not pupil 2's
    scelta->setCurrentIndex(1);
    figlio<QPushButton>(b.get(), "BT_AGGIUNGI_MATERIA")->click();
    scelta->setCurrentIndex(0);
    figlio<QPushButton>(b.get(), "BT_AGGIUNGI_MATERIA")->click();
    EXPECT_EQ(righe(materie), QStringList({s("Arte"), s("Storia")}));
    // The same subject twice: refused with a message, nothing written.
    figlio<QPushButton>(b.get(), "BT_AGGIUNGI_MATERIA")->click();
    EXPECT_EQ(messaggi->messages.last(), s("Materia già presente per l'alunno."));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA_PRENOTAZIONI WHERE COD_ANAGRAFICA = 2")).toInt(),
              2);
    // Deleting asks first; declined keeps the row.
    materie->setCurrentIndex(materie->model()->index(1, 0));
    messaggi->answers = {false, true};
    figlio<QPushButton>(b.get(), "BT_ELIMINA_MATERIA")->click();
    EXPECT_EQ(messaggi->messages.last(), s("Eliminazione Storia ?"));
    EXPECT_EQ(righe(materie).size(), 2);
    figlio<QPushButton>(b.get(), "BT_ELIMINA_MATERIA")->click();
    EXPECT_EQ(righe(materie), QStringList({s("Arte")}));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA_PRENOTAZIONI WHERE COD_MATERIA = 1")).toInt(), 1);
    // The list moves to another pupil: its own subjects.
    auto *elenco = figlio<QTableView>(b.get(), "DBG_CLIENTI");
    elenco->setCurrentIndex(elenco->model()->index(1, 1));
    EXPECT_EQ(righe(materie), QStringList({s("Storia")}));
}

TEST_P(FormBanco, AccontiConIlNavigatore)
{
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 100 WHERE CODICE = 2"));
    esegui(s("INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO, FLAG) VALUES "
             "(1, 2, ?, 30, 0), (2, 4, ?, 5, 0)"),
           {bound::day(QDate(2024, 9, 1)), bound::day(QDate(2024, 9, 2))});
    auto b = bancoSu("Rossi");
    ASSERT_EQ(b->alunnoCorrente(), 2);
    auto *g = figlio<QTableView>(b.get(), "DBG_ACCONTI");
    auto *saldo = figlio<QLabel>(b.get(), "LBL_SALDO_ACCONTO");
    const auto bottone = [&](const char *n) { figlio<QPushButton>(b.get(), n)->click(); };
    const auto stored = [&] {
        bound::Rows r(d(), s("SELECT DATA_VERSAMENTO, IMPORTO FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = 2 "
                             "ORDER BY DATA_VERSAMENTO"));
        QStringList out;
        while (r.next())
            out << r.date(0).toString(s("dd/MM")) + s("=") + QString::number(r.number(1));
        return out;
    };
    const auto scrivi = [&](int riga, int colonna, const char *testo, bool incolla = false) {
        digitazione::scriviCella(g, riga, colonna, s(testo), incolla);
    };
    EXPECT_TRUE(g->isVisibleTo(b.get()));
    EXPECT_EQ(righe(g), QStringList({s("01/09/2024|30,00")}));
    EXPECT_EQ(saldo->text(), s("Acconto a SALDO : 70,00"));

    // A new row, on top with today's date, its amount open for typing. A text that is no date
    // or no number is refused as typed, naming the column; rows the save refuses store nothing.
    bottone("BT_NUOVO_ACCONTO");
    ASSERT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(g->model()->index(0, 0).data().toString(), s("20/09/2024"));
    for (const bool incolla : {false, true}) { // typed or pasted, letters are refused whole
        messaggi->messages.clear();
        scrivi(0, 1, "dieci", incolla);
        EXPECT_EQ(messaggi->messages,
                  QStringList{s("Il valore del campo Importo non è valido: non è un numero.")});
        ASSERT_NE(digitazione::editorAperto(g), nullptr);
        EXPECT_EQ(digitazione::editorAperto(g)->text(), s("dieci"));
    }
    scrivi(0, 0, "31/09/2024");
    EXPECT_EQ(messaggi->messages.last(),
              s("Il valore del campo Data non è valido: non è una data (gg/mm/aaaa)."));
    digitazione::abbandonaCella(g);
    EXPECT_EQ(righe(g).first(), s("20/09/2024|"));
    const struct {
        const char *data, *importo, *messaggio;
    } errati[] = {
        {"20/09/2024", "", "Importo dell'acconto non valido."},
        {"20/09/2024", "0", "Importo dell'acconto non valido."},
        {"", "10", "Data del versamento non valida (gg/mm/aaaa)."},
    };
    for (const auto &e : errati) {
        scrivi(0, 0, e.data);
        scrivi(0, 1, e.importo);
        bottone("BT_SALVA_ACCONTO");
        EXPECT_EQ(messaggi->messages.last(), s(e.messaggio)) << e.data << "/" << e.importo;
        EXPECT_EQ(stored(), QStringList({s("01/09=30")}));
    }
    scrivi(0, 0, "20/09/2024");
    scrivi(0, 1, "20.50"); // the key "." types the decimal comma
    bottone("BT_SALVA_ACCONTO");
    EXPECT_EQ(stored(), QStringList({s("01/09=30"), s("20/09=20.5")}));
    EXPECT_EQ(righe(g), QStringList({s("20/09/2024|20,50"), s("01/09/2024|30,00")}));
    EXPECT_EQ(saldo->text(), s("Acconto a SALDO : 49,50"));

    // A stored row changed; "Annulla operazione" drops a change not saved.
    scrivi(1, 1, "25");
    bottone("BT_SALVA_ACCONTO");
    EXPECT_EQ(stored(), QStringList({s("01/09=25"), s("20/09=20.5")}));
    scrivi(1, 1, "99");
    bottone("BT_NUOVO_ACCONTO");
    bottone("BT_ANNULLA_ACCONTO");
    EXPECT_EQ(righe(g), QStringList({s("20/09/2024|20,50"), s("01/09/2024|25,00")}));
    EXPECT_EQ(saldo->text(), s("Acconto a SALDO : 54,50"));

    // Deleting asks first; the other pupil's deposit stays.
    g->setCurrentIndex(g->model()->index(0, 0));
    messaggi->answers = {false, true, true};
    bottone("BT_ELIMINA_ACCONTO");
    EXPECT_EQ(messaggi->messages.last(), s("Vuoi eliminare l'acconto del 20/09/2024 ?"));
    EXPECT_EQ(stored().size(), 2);
    bottone("BT_ELIMINA_ACCONTO");
    g->setCurrentIndex(g->model()->index(0, 0));
    bottone("BT_ELIMINA_ACCONTO");
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = 4")).toInt(), 1);
    // No rows: the grid and the balance are hidden, the navigator stays for a new one.
    EXPECT_FALSE(g->isVisibleTo(b.get()));
    EXPECT_FALSE(saldo->isVisibleTo(b.get()));
    EXPECT_TRUE(figlio<QPushButton>(b.get(), "BT_NUOVO_ACCONTO")->isVisibleTo(b.get()));
}

TEST_P(FormBanco, StampaPrenotazioneEStampaComplessiva)
{
    FORMATO_IMPORTI = s("#,##0.00");
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 50, TEL = '049 55' WHERE CODICE = 2"));
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 3), .rifLista = 10});
    prenota({.cliente = 2, .libro = 8, .data = QDate(2024, 9, 1), .rifLista = 10});
    prenota({.cliente = 4, .libro = 8, .data = QDate(2024, 9, 2), .rifLista = 10});
    QStringList anteprime, stampe;
    SERVIZI().stampaReport = testservizi::STAMPE_A([&](report::Report &r) {
        anteprime << m_dir + s("/anteprima%1.pdf").arg(anteprime.size());
        ASSERT_TRUE(r.ExportPdf(anteprime.last()));
    });
    IMPOSTA_STAMPANTE_STPRENOTAZIONE([&](report::PrinterSettings &p) {
        stampe << m_dir + s("/stampa%1.pdf").arg(stampe.size());
        p.OutputFileName = stampe.last();
    });
    {
        // Not installation 1100: no printing of the whole list.
        auto b = bancoSu("Rossi");
        EXPECT_EQ(voce(b.get(), "Stampa complessiva delle schede prenotazioni"), nullptr);
        // The current pupil's sheet, previewed: header as the card builds it, the first booking's date.
        figlio<QPushButton>(b.get(), "BT_STAMPA")->click();
        ASSERT_EQ(anteprime.size(), 1);
        const QString testo = reportpdf::pdfText(anteprime[0]).simplified();
        EXPECT_TRUE(
            testo.contains(s("Nominativo prenotante : Rossi Marco, Acconto : 50,00 [ Tel. 049 55 ] data "
                             "prenotazione : 01/09/2024")))
            << testo.toStdString();
        EXPECT_TRUE(testo.contains(s("Liceo Galilei"))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(s("Libro 7")) && testo.contains(s("Libro 8"))) << testo.toStdString();
    }
    IMPOSTAZIONI.ZUPCOD = 1100;
    auto b = bancoSu("Rossi");
    QAction *tutte = voce(b.get(), "Stampa complessiva delle schede prenotazioni");
    ASSERT_NE(tutte, nullptr);
    messaggi->answers = {false};
    tutte->trigger();
    EXPECT_EQ(messaggi->messages.last(), s("Vuoi stampare le schede prenotazioni della selezione ?"));
    EXPECT_TRUE(stampe.isEmpty());
    // Every pupil of the list, straight to the printer (no preview), each with its own values.
    tutte->trigger();
    EXPECT_EQ(anteprime.size(), 1);
    ASSERT_EQ(stampe.size(), 2);
    const QString primo = reportpdf::pdfText(stampe[0]).simplified(),
                  secondo = reportpdf::pdfText(stampe[1]).simplified();
    EXPECT_TRUE(primo.contains(s("Rossi Marco, Acconto : 50,00"))) << primo.toStdString();
    EXPECT_TRUE(secondo.contains(s("Rossini Paolo data prenotazione : 02/09/2024"))) << secondo.toStdString();
    EXPECT_FALSE(secondo.contains(s("Libro 7"))) << secondo.toStdString();
    // A printer that fails stops the run with a message.
    stampe.clear();
    IMPOSTA_STAMPANTE_STPRENOTAZIONE([&](report::PrinterSettings &p) {
        stampe << s("x");
        p.OutputFileName = m_dir + s("/cartella-mancante/stampa.pdf");
    });
    tutte->trigger();
    EXPECT_EQ(stampe.size(), 1);
    EXPECT_EQ(messaggi->messages.last(),
              s("Stampa non riuscita: scheda di Rossi Marco e seguenti non stampate."));
}

TEST_P(FormBanco, CompagniPresentiSeguitiDalTimer)
{
    prenota({.cliente = 2, .libro = 7, .rifLista = 10});
    prenota({.cliente = 4, .libro = 7, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .rifLista = 10});
    TFRM_PRENOTAZIONI *b = apriBanco(); // through the command: the desk opens on its first pupil
    ASSERT_NE(b, nullptr);
    figlio<QLineEdit>(b, "ED_COGNOME")->setText(s("Rossi"));
    b->CERCA();
    ASSERT_EQ(b->alunnoCorrente(), 2);
    auto *timer = b->findChild<QTimer *>(s("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    figlio<QPushButton>(b, "BT_COMPAGNI")->click();
    QPointer<TFRM_COMPOS_CLASSE> compagni = FRM_COMPOS_CLASSE;
    ASSERT_NE(compagni, nullptr);
    EXPECT_TRUE(compagni->isVisible());
    EXPECT_FALSE(compagni->isModal());
    EXPECT_EQ(compagni->MODO, 1);
    EXPECT_EQ(compagni->CODICE_CLASSE, 10);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // Nothing chosen yet: the desk stays.
    b->Timer1Timer();
    EXPECT_EQ(b->alunnoCorrente(), 2);
    // A classmate chosen: the desk searches its name; the one pupil found opens (its card).
    auto *g = compagni->findChild<QTableView *>(s("DBGrid1"));
    int riga = -1;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->model()->index(r, 0).data().toString().contains(s("Rossini")))
            riga = r;
    ASSERT_GE(riga, 0);
    g->setCurrentIndex(g->model()->index(riga, 0));
    compagni->DBGrid1DblClick();
    int scheda = 0;
    EXPECT_TRUE(suModale<TFRM_PRENOTAZIONE>([&] { b->Timer1Timer(); },
                                            [&](TFRM_PRENOTAZIONE *c) { scheda = c->CODICE_ALUNNO; }));
    EXPECT_EQ(scheda, 4);
    EXPECT_EQ(figlio<QLineEdit>(b, "ED_COGNOME")->text(), s("Rossini"));
    EXPECT_EQ(figlio<QLineEdit>(b, "ED_NOME")->text(), s("Paolo"));
    EXPECT_EQ(b->alunnoCorrente(), 4);
    // The same choice is followed once, even after the desk moved on.
    figlio<QLineEdit>(b, "ED_COGNOME")->setText(s("Rossi"));
    figlio<QLineEdit>(b, "ED_NOME")->clear();
    b->CERCA();
    EXPECT_FALSE(suModale<QDialog>([&] { b->Timer1Timer(); }));
    EXPECT_EQ(b->alunnoCorrente(), 2);
    // The window gone: the timer stops.
    compagni->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(compagni.isNull());
    b->Timer1Timer();
    EXPECT_FALSE(timer->isActive());
    b->close();
}

TEST_P(FormBanco, InvioPassaAlCampoSuccessivoEscChiudeSenzaSalvare)
{
    TFRM_PRENOTAZIONI *b = apriBanco();
    ASSERT_NE(b, nullptr);
    QApplication::setActiveWindow(b);
    QPointer<TFRM_PRENOTAZIONI> banco(b);
    figlio<QLineEdit>(b, "ED_COGNOME")->setText(s("Rossi"));
    b->CERCA();
    ASSERT_EQ(b->alunnoCorrente(), 2);
    const struct {
        const char *da, *a;
    } passi[] = {
        {"DB_COGNOME", "DB_NOME"}, {"DB_E_MAIL", "DB_COD_INTERNO"}, {"DB_SCU_ACCONTO_L", "DB_FLAG_COLIBRI"}};
    for (const auto &p : passi) {
        auto *da = figlio<QWidget>(b, p.da);
        da->setFocus();
        QTest::keyClick(da, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), figlio<QWidget>(b, p.a)) << p.da;
    }
    // Esc is the field's even where the window has an Esc shortcut (the main window's "Esci").
    bool esci = false;
    auto *scorciatoia = new QShortcut(QKeySequence(Qt::Key_Escape), b);
    QObject::connect(scorciatoia, &QShortcut::activated, [&] { esci = true; });
    auto *tel = figlio<QLineEdit>(b, "DB_TEL");
    tel->setFocus();
    tel->setText(s("333 1"));
    messaggi->messages.clear();
    messaggi->saveAnswers = {Notifier::Salvataggio::NonSalvare};
    QTest::keyClick(tel, Qt::Key_Escape);
    EXPECT_FALSE(esci);
    EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(banco.isNull());
    EXPECT_TRUE(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE CODICE = 2")).toString().isEmpty());
}

TEST_P(FormBanco, LaSchedaDigitataNonSiPerdeCambiandoAlunnoOCercando)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        const char *tel;
        int alunno; // the pupil shown afterwards
    } casi[] = {{S::Annulla, "", 2}, {S::NonSalvare, "", 4}, {S::Salva, "333 1", 4}};
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        esegui(s("UPDATE TB_ANAGRAFICA SET TEL = NULL WHERE CODICE = 2"));
        auto b = bancoSu("Ross");
        b->show();
        auto *g = figlio<QTableView>(b.get(), "DBG_CLIENTI");
        ASSERT_EQ(trovati(b.get()).size(), 2);
        for (int r = 0; r < g->model()->rowCount() && b->alunnoCorrente() != 2; ++r)
            g->setCurrentIndex(g->model()->index(r, 1));
        ASSERT_EQ(b->alunnoCorrente(), 2);
        auto *tel = figlio<QLineEdit>(b.get(), "DB_TEL");
        tel->setText(s("333 1"));
        messaggi->messages.clear();
        messaggi->saveAnswers = {c.risposta};
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (b->prenotanti().at(r).CODICE == 4)
                g->setCurrentIndex(g->model()->index(r, 1));
        EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(b->alunnoCorrente(), c.alunno);
        EXPECT_EQ(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE CODICE = 2")).toString(), s(c.tel));
        if (c.alunno == 2) {
            EXPECT_EQ(tel->text(), s("333 1"));
            // a new search asks too, once though the pupil is listed again; No drops the text
            messaggi->messages.clear();
            messaggi->saveAnswers = {S::NonSalvare};
            cerca(b.get(), s("Ross"));
            EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
            EXPECT_EQ(trovati(b.get()).size(), 2);
            EXPECT_TRUE(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE CODICE = 2")).toString().isEmpty());
        }
    }
}

TEST_P(FormBanco, SalvaDittaInMultiDitta)
{
    IMPOSTAZIONI.MULTIDITTA = s("S");
    esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'Libreria Centro'), (2, 'Libreria Ovest')"));
    prenota({.cliente = 2, .libro = 7, .ditta = 1, .rifLista = 10});
    prenota({.cliente = 2, .libro = 8, .ditta = 1, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .ditta = 2, .rifLista = 10});
    esegui(s("UPDATE TB_ANAGRAFICA SET COD_INTERNO = '041' WHERE CODICE = 1"));
    TFRM_PRENOTAZIONI b;
    // The first attempt finds the pupils booked with this company only (one: its card opens).
    EXPECT_TRUE(suModale<TFRM_PRENOTAZIONE>([&] { b.AVVIO(); }));
    EXPECT_EQ(trovati(&b), QStringList({s("Rossi Marco")}));
    auto *ditte = figlio<QComboBox>(&b, "CB_DITTA");
    ASSERT_EQ(ditte->count(), 2);
    EXPECT_EQ(ditte->currentData().toInt(), 1);
    // The same company: nothing moves, nothing said.
    messaggi->messages.clear();
    figlio<QPushButton>(&b, "BT_SALVADITTA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty());
    ditte->setCurrentIndex(ditte->findData(2));
    figlio<QPushButton>(&b, "BT_SALVADITTA")->click();
    EXPECT_EQ(messaggi->messages.last(), s("Aggiornato"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 2 AND COD_DITTA = 2")).toInt(),
              2);
    // The next serving number of the new company (padded only where new pupils get 3 digits).
    EXPECT_EQ(valore(s("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE CODICE = 2")).toString(), s("42"));
    EXPECT_EQ(ditte->currentData().toInt(), 2);
    EXPECT_EQ(b.prenotanti()[0].COD_INTERNO, s("42"));
    // This company has no booked pupil left: the second attempt lists those with no reservation.
    messaggi->answers = {false};
    b.CERCA();
    EXPECT_EQ(trovati(&b), QStringList({s("50% Bianchi Luca"), s("Rossini Paolo")}));
}

TEST_P(FormBanco, ElencoLibriDaCopertinare)
{
    // The print program beside the secondary archive writes the arguments it got.
    const QString programma = m_dir + s("/ZUP_STAMPA_TREVANDOLA_003");
    QFile f(programma);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(s("#!/bin/sh\necho \"$@\" > \"%1/copertine.txt\"\n").arg(m_dir).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_COLIBRI = 1 WHERE CODICE = 2"));
    prenota({.cliente = 2, .libro = 6, .stato = 1, .rifLista = 10});
    prenota({.cliente = 2, .libro = 7, .stato = 2, .rifLista = 10});
    prenota({.cliente = 2, .libro = 8, .stato = 2, .rifLista = 10});
    prenota({.cliente = 4, .libro = 7, .stato = 2, .rifLista = 10});
    esegui(s("UPDATE TB_PRENOTAZIONI SET FLAG_COLIBRI = 2 WHERE CLIENTE = 2 AND LIBRO = 8"));
    const auto colibri = [&] {
        bound::Rows r(d(),
                      s("SELECT CLIENTE, LIBRO, FLAG_COLIBRI FROM TB_PRENOTAZIONI ORDER BY CLIENTE, LIBRO"));
        QStringList out;
        while (r.next())
            out << s("%1/%2=%3").arg(r.integer(0)).arg(r.integer(1)).arg(r.integer(2));
        return out.join(QLatin1Char(' '));
    };
    for (const bool smarca : {false, true}) {
        auto b = bancoSu("Rossi");
        QAction *copertine = voce(b.get(), "Stampa elenco libri da copertinare");
        ASSERT_NE(copertine, nullptr);
        QFile::remove(m_dir + s("/copertine.txt"));
        messaggi->answers = {smarca};
        copertine->trigger();
        EXPECT_TRUE(QFile::exists(m_dir + s("/copertine.txt")));
        EXPECT_EQ(messaggi->messages.last(), s("Vuoi smarcare i libri già copertinati ?"));
        // Marked for covering: the pupil asking for it, except books already covered; then, when
        // told so, the collected ones count as covered.
        EXPECT_EQ(colibri(), smarca ? s("2/6=1 2/7=2 2/8=2 4/7=0") : s("2/6=1 2/7=1 2/8=2 4/7=0")) << smarca;
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, FormBanco, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// The reservation desk offscreen, reached through the main window's command: pupils found by
// name (quotes and LIKE wildcards typed as text), by card barcode and by serving number (padded
// where the installation pads it); one result opens the card; a pupil without class goes to the
// school list; an earlier year read from its yearly archive and cached; a pupil paused and
// resumed, at the desk and in the paused list; the ready-to-collect list.

#include "archive_fixture.h"
#include "core/shell/commands.h"
#include "reservations/forms/paused_list_form.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "reservations/register.h"
#include "reservations/reservation_card.h"

#include "support/test_main_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace
{

using fixture::s;

template <class T = QWidget> T *figlio(QWidget *form, const char *nome)
{
    T *w = form->findChild<T *>(s(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Runs `azione` on the modal dialog that `apri` shows (closing it when the action did not).
template <class Dialogo>
bool suModale(const std::function<void()> &apri, const std::function<void(Dialogo *)> &azione = {})
{
    // A timer of this call only: gone when no window opened.
    bool visto = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<Dialogo *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer.stop();
        visto = true;
        if (azione)
            azione(d);
        if (d->isVisible())
            d->close();
    });
    timer.start();
    apri();
    return visto;
}

class FormBanco : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *t :
             {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ACCONTI", "TB_ANAGRAFICA_PRENOTAZIONI_ANNI"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        IMPOSTA_OGGI_PRENOTAZIONI([] { return QDate(2024, 9, 20); });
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
    }
    void TearDown() override
    {
        IMPOSTA_APRI_SCUOLE_PRENOTANTE({});
        IMPOSTA_OGGI_PRENOTAZIONI(nullptr);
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
    // The desk as the main window's command opens it.
    TFRM_PRENOTAZIONI *apriBanco()
    {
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
    IMPOSTA_APRI_SCUOLE_PRENOTANTE([&](QWidget *, int, int modo, int, int) {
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
    IMPOSTA_APRI_SCUOLE_PRENOTANTE([&](QWidget *, int alunno, int, int, int) {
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
    b.SALVA_PRENOTANTE();
    EXPECT_EQ(valore(s("SELECT TEL FROM TB_ANAGRAFICA WHERE COGNOME = 'Verdi'")).toString(), s("049 123"));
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
    IMPOSTA_APRI_SCUOLE_PRENOTANTE([&](QWidget *, int alunno, int modo, int scuola, int classe) {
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
    QTimer::singleShot(0, [&] {
        auto *c = qobject_cast<TFRM_PRENOTAZIONE *>(QApplication::activeModalWidget());
        if (c) {
            scheda = c->CODICE_ALUNNO == 1 && !c->NUOVA;
            c->close();
        }
    });
    f.PRENOTAZIONEClick();
    EXPECT_TRUE(scheda);
}

INSTANTIATE_TEST_SUITE_P(Backend, FormBanco, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

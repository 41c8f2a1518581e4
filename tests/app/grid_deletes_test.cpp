// The windows that delete a row of a grid bound to a live data set. Of three rows the middle one is
// deleted: the archive loses that row only, the window then shows a row that exists (the grid's
// current row and the fields below it are that row's), and what is typed into it and saved is
// written onto that row only. The row shown deleted by another workstation (this program run
// again, --elimina) is never saved onto another, nor another deleted in its place: the window
// shows it empty. On every backend.

#include "accounts/forms/due_dates_form.h"
#include "accounts/forms/payments_form.h"
#include "accounts/posting.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/users_window.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/municipalities.h"
#include "masterdata/forms/table_page.h"
#include "output/forms/attachments_form.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/helper_process.h"
#include "support/test_main_forms.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace
{

using namespace soldi;
using contabilita::Quadrature;

// The other workstation: deletes the rows of args[5] whose column args[6] holds args[7], and
// prints how many it deleted.
int eliminaAltrove(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    db::Database &d = db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                                         testdb::connectionParams(backend, args.value(3), 30));
    const int n =
        d.execPrepared(s("DELETE FROM %1 WHERE %2 = ?").arg(args.value(5), args.value(6)), {args.value(7)});
    testmain::writeLine(QByteArray::number(n));
    return 0;
}

const testmain::HelperProcess kEliminaAltrove("--elimina", eliminaAltrove);

void premi(QWidget *f, const char *bottone)
{
    auto *b = figlio<QAbstractButton>(f, bottone);
    ASSERT_NE(b, nullptr) << bottone;
    b->click();
}

struct Finestra {
    const char *nome;
    QStringList prepara;             // three rows whose column `colonna` reads "UNO", "DUE" and "TRE"
    const char *righe;               // the rows the window shows, every column
    const char *colonna;             // its column typed into
    std::function<QDialog *()> apri; // the window, showing the three rows
    const char *griglia;
    int colonnaGriglia;  // the grid's column that shows `colonna`
    const char *campo;   // the field below the grid that edits it; none: edited in the grid
    const char *elimina; // the button that deletes
    const char *salva;   // the button that saves
    // Where the grid, the field and the buttons are (none: the window).
    std::function<QWidget *(QDialog *)> parte = {};
};

QDialog *scadenze(int scheda)
{
    auto *f = new TFRM_SCHEDA_004;
    f->CODICE_SCHEDA_SCADENZE = scheda;
    f->DAREAVERE_SCADENZE = 1;
    f->DITTA_SCADENZE = 1;
    f->CARICA_SCADENZE();
    return f;
}

QDialog *banche()
{
    auto *f = new TFRM_SCHBANCHE;
    f->SB_TROVAClick();
    return f;
}

QDialog *localita()
{
    auto *f = new TFRM_CAP;
    figlio<QLineEdit>(f, "RIC_LOCALITA")->setText(s("zz"));
    f->SB_TROVAClick();
    return f;
}

QDialog *province()
{
    auto *f = new TFRM_CAP;
    f->GESTIONE_PROVINCIEClick();
    return f;
}

QDialog *bancheDitta()
{
    auto *f = new TFRM_DITTA;
    f->APRI_DITTA(60);
    figlio<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
    return f;
}

QDialog *zone()
{
    auto *f = new TFRM_TABELLE_A;
    f->show();
    figlio<QTabWidget>(f, "PageControl1")->setCurrentWidget(f->PAGINA(s("TB_ZONE")));
    return f;
}

QDialog *paginaPagamenti()
{
    auto *f = new TFRM_TABELLE_A;
    f->show();
    figlio<QTabWidget>(f, "PageControl1")->setCurrentWidget(f->PAGINA(s("TB_PAGAMENTI")));
    return f;
}

QDialog *utenti()
{
    IMPOSTAZIONI.UTENTE_CORRENTE = s("UNO");
    return new TFRM_UTENTI;
}

QDialog *allegati()
{
    auto *f = new TFRM_ELENCO_DOCUMENTI_ESTERNI;
    f->ANAGRAFICA.CODICE = 2;
    return f;
}

QDialog *pagamenti(int scheda)
{
    auto *f = new TFRM_REGISTRA_PAGAMENTI;
    f->SCHEDA_PAGAMENTI = scheda;
    f->TABELLA_PAGAMENTI = s("TB_SCHEDARIO");
    return f;
}

class EliminazioneInGriglia : public Archivio
{
  protected:
    // The rows of the table the window shows, each as the text of all its columns.
    QStringList righe(const QString &sql)
    {
        db::Query q;
        q.SQL << sql;
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campi;
            for (int i = 0; i < q.FieldCount(); ++i)
                campi << q.Fields(i).AsString();
            r << campi.join(u'|');
        }
        r.sort();
        return r;
    }
    // The windows, over three rows each; the due dates and the payments are of a card made here.
    QList<Finestra> finestre()
    {
        pagamento(3, s("DF"), {30, 60, 90});
        Testata t;
        t.pagamento = 3;
        Quadrature q;
        q.CODICE_DOCUMENTO = documento(t, {Riga{1000}});
        const int scheda = q.QUADRA_DOCUMENTO(1);
        const QString sch = QString::number(scheda);

        return {
            {"scadenze",
             {s("UPDATE TB_SCADENZIARIO SET NOTA = 'UNO' WHERE ORDINE = 1"),
              s("UPDATE TB_SCADENZIARIO SET NOTA = 'DUE' WHERE ORDINE = 2"),
              s("UPDATE TB_SCADENZIARIO SET NOTA = 'TRE' WHERE ORDINE = 3")},
             "SELECT * FROM TB_SCADENZIARIO",
             "NOTA",
             [scheda] { return scadenze(scheda); },
             "DBGrid1",
             5,
             "E_NOTA",
             "SB_ELIMINA",
             "SB_SALVA"},
            {"banche",
             {s("DELETE FROM TB_BANCHE"),
              s("INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO) VALUES (71, 'UNO', 'A')"),
              s("INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO) VALUES (72, 'DUE', 'B')"),
              s("INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO) VALUES (73, 'TRE', 'C')")},
             "SELECT * FROM TB_BANCHE",
             "BANCA",
             banche,
             "DBGrid1",
             0,
             "E_BANCA",
             "SB_ELIMINA",
             "SB_SALVA"},
            {"località",
             {s("DELETE FROM Localita"), s("DELETE FROM Province"),
              s("INSERT INTO Province (CODPRO, DESPRO) VALUES ('ZZ', 'PROVA')"), // not filled from the list
              s("INSERT INTO Localita (CODICE, DESCR_LOCALITA, CAP, COD_PROV) VALUES (81, 'ZZ UNO', '10001', "
                "'')"),
              s("INSERT INTO Localita (CODICE, DESCR_LOCALITA, CAP, COD_PROV) VALUES (82, 'ZZ DUE', '10002', "
                "'')"),
              s("INSERT INTO Localita (CODICE, DESCR_LOCALITA, CAP, COD_PROV) VALUES (83, 'ZZ TRE', '10003', "
                "'')")},
             "SELECT * FROM Localita",
             "DESCR_LOCALITA",
             localita,
             "DBGrid1",
             1,
             "E_DESCR_LOCALITA",
             "SB_ELIMINA",
             "SB_SALVA"},
            {"province",
             {s("DELETE FROM Province"), s("INSERT INTO Province (CODPRO, DESPRO) VALUES ('AA', 'UNO')"),
              s("INSERT INTO Province (CODPRO, DESPRO) VALUES ('BB', 'DUE')"),
              s("INSERT INTO Province (CODPRO, DESPRO) VALUES ('CC', 'TRE')")},
             "SELECT * FROM Province",
             "DESPRO",
             province,
             "DBGrid2",
             1,
             "E_DESPRO",
             "SB_PROV_ELIMINA",
             "SB_PROV_SALVA"},
            {"conti della ditta",
             {s("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (60, 'LIBRERIA')"),
              s("INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, CC_BANCA) VALUES (60, 0, 'UNO')"),
              s("INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, CC_BANCA) VALUES (60, 0, 'DUE')"),
              s("INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, CC_BANCA) VALUES (60, 0, 'TRE')")},
             "SELECT * FROM TB_DITTA_BANCA WHERE COD_DITTA = 60",
             "CC_BANCA",
             bancheDitta,
             "DBGrid_BANCHE",
             2,
             nullptr,
             "SB_BANCA_ELIMINA",
             "SB_BANCA_SALVA"},
            {"registro pagamenti",
             {s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO, N_ASSEGNO, "
                "DATA_PAGAMENTO) VALUES (%1, 'TB_SCHEDARIO', 1, 'UNO', '2025-03-01')")
                  .arg(sch),
              s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO, N_ASSEGNO, "
                "DATA_PAGAMENTO) VALUES (%1, 'TB_SCHEDARIO', 2, 'DUE', '2025-03-02')")
                  .arg(sch),
              s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO, N_ASSEGNO, "
                "DATA_PAGAMENTO) VALUES (%1, 'TB_SCHEDARIO', 3, 'TRE', '2025-03-03')")
                  .arg(sch)},
             "SELECT * FROM TB_SCHEDARIO_PAGAMENTO",
             "N_ASSEGNO",
             [scheda] { return pagamenti(scheda); },
             "GRIGLIA_PAGAMENTI",
             -1,
             "E_N_ASSEGNO",
             "SB_ELIMINA",
             "SB_SALVA"},
            {"pagina delle zone",
             {s("DELETE FROM TB_ZONE"), s("INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (1, 'UNO')"),
              s("INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (2, 'DUE')"),
              s("INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (3, 'TRE')")},
             "SELECT * FROM TB_ZONE",
             "DESCRIZIONE",
             zone,
             "DBGrid_TB_ZONE",
             -1,
             "DESCRIZIONE",
             "SB_ELIMINA",
             "SB_SALVA",
             [](QDialog *f) -> QWidget * { return static_cast<TFRM_TABELLE_A *>(f)->PAGINA(s("TB_ZONE")); }},
            {"utenti",
             {s("DELETE FROM TB_UTENTI WHERE UTENTE <> 'admin'"),
              s("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD, TIPO_PERMESSO) VALUES ('UNO', 'x', 'x', "
                "1)"),
              s("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD, TIPO_PERMESSO) VALUES ('DUE', 'x', 'x', "
                "1)"),
              s("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD, TIPO_PERMESSO) VALUES ('TRE', 'x', 'x', "
                "1)")},
             "SELECT * FROM TB_UTENTI WHERE UTENTE <> 'admin'",
             "UTENTE",
             utenti,
             "DBGrid1",
             0,
             nullptr,
             "SB_ELIMINA",
             "SB_SALVA"},
            {"documenti collegati",
             {s("DELETE FROM TB_DOCUMENTI_COLLEGATI"),
              s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                "COD_PRIMANOTA, "
                "COD_ARTICOLO, LINK_DOCUMENTO, DESCRIZIONE) VALUES (0, 0, 2, 0, 0, '/doc/a.pdf', 'UNO')"),
              s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                "COD_PRIMANOTA, "
                "COD_ARTICOLO, LINK_DOCUMENTO, DESCRIZIONE) VALUES (0, 0, 2, 0, 0, '/doc/b.pdf', 'DUE')"),
              s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                "COD_PRIMANOTA, "
                "COD_ARTICOLO, LINK_DOCUMENTO, DESCRIZIONE) VALUES (0, 0, 2, 0, 0, '/doc/c.pdf', 'TRE')")},
             "SELECT * FROM TB_DOCUMENTI_COLLEGATI",
             "DESCRIZIONE",
             allegati,
             "DBGrid1",
             -1,
             "E_DESCRIZIONE",
             "SB_ELIMINA",
             "SB_SALVA"},
            // last: the other windows' rows name the payment made above
            {"pagina dei pagamenti",
             {s("DELETE FROM TB_PAGAMENTI"), s("DELETE FROM TB_PAGAGIORNI"),
              s("DELETE FROM TB_SCADENZIARIO_TIPO"),
              s("INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (1, 'RIMESSA')"),
              s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, COD_TIPOSCADENZA) "
                "VALUES (41, 'UNO', 'DF', 1)"),
              s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, COD_TIPOSCADENZA) "
                "VALUES (42, 'DUE', 'DF', 1)"),
              s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, COD_TIPOSCADENZA) "
                "VALUES (43, 'TRE', 'DF', 1)"),
              s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (43, 30)")},
             "SELECT * FROM TB_PAGAMENTI",
             "PAGA_DESCR",
             paginaPagamenti,
             "DBGrid_TB_PAGAMENTI",
             1,
             "PAGA_DESCR",
             "SB_ELIMINA",
             "SB_SALVA",
             [](QDialog *f) -> QWidget * {
                 return static_cast<TFRM_TABELLE_A *>(f)->PAGINA(s("TB_PAGAMENTI"));
             }},
        };
    }
    // The window of a case opened on its three rows, prepared here, the middle one made current.
    struct Aperta {
        std::unique_ptr<QDialog> f;
        QWidget *parte = nullptr;
        QTableView *griglia = nullptr;
        QLineEdit *campo = nullptr;
    };
    void apri(const Finestra &c, Aperta &a)
    {
        messaggi->saveAnswers.clear();
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        for (const QString &sql : c.prepara)
            esegui(sql);
        ASSERT_EQ(righe(s(c.righe)).size(), 3);
        a.f.reset(c.apri());
        a.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(a.f.get()));
        a.parte = c.parte ? c.parte(a.f.get()) : a.f.get();
        ASSERT_NE(a.parte, nullptr);
        a.griglia = figlio<QTableView>(a.parte, c.griglia);
        ASSERT_NE(a.griglia, nullptr);
        ASSERT_EQ(a.griglia->model()->rowCount(), 3);
        a.campo = c.campo ? figlio<QLineEdit>(a.parte, c.campo) : nullptr;
        a.griglia->setCurrentIndex(a.griglia->model()->index(1, std::max(c.colonnaGriglia, 0)));
    }
    void chiudi(Aperta &a)
    {
        messaggi->saveAnswers << Notifier::Salvataggio::NonSalvare;
        a.f->close();
    }
    // What the window shows of its current row: the field, else the grid's cell.
    static QString mostrato(const Finestra &c, const Aperta &a)
    {
        const QModelIndex i = a.griglia->currentIndex();
        const QString cella = c.colonnaGriglia >= 0
                                  ? a.griglia->model()->index(i.row(), c.colonnaGriglia).data().toString()
                                  : QString();
        if (!a.campo)
            return cella;
        if (c.colonnaGriglia >= 0)
            EXPECT_EQ(a.campo->text(), cella);
        return a.campo->text();
    }
    // The value of the case's column in a row of righe().
    QString valoreDi(const Finestra &c, const QString &riga)
    {
        db::Query q;
        q.SQL << s(c.righe);
        q.Open();
        const int i = q.FieldIndex(s(c.colonna));
        return riga.section(u'|', i, i);
    }
    QString rigaCon(const Finestra &c, const QStringList &tra, const QString &valore)
    {
        for (const QString &r : tra)
            if (valoreDi(c, r) == valore)
                return r;
        return {};
    }
    static void digita(const Aperta &a, const QString &testo)
    {
        a.campo->setFocus();
        a.campo->end(false);
        QTest::keyClicks(a.campo, testo);
    }
    // The row shown, one of `attese` (the rows stored), typed into and saved: it alone changes.
    void salvataSoloQuella(const Finestra &c, const Aperta &a, const QStringList &attese)
    {
        const QString visto = mostrato(c, a);
        const QString rigaVista = rigaCon(c, attese, visto);
        ASSERT_FALSE(rigaVista.isEmpty()) << visto.toStdString();
        messaggi->messages.clear();
        if (a.campo) {
            digita(a, s("+"));
        } else {
            const QModelIndex i =
                a.griglia->model()->index(a.griglia->currentIndex().row(), c.colonnaGriglia);
            ASSERT_TRUE(a.griglia->model()->setData(i, visto + s("+")));
        }
        premi(a.parte, c.salva);
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
        const QStringList dopo = righe(s(c.righe));
        QStringList invariate = attese;
        invariate.removeAll(rigaVista);
        QStringList cambiate;
        for (const QString &r : dopo)
            if (!invariate.contains(r))
                cambiate << r;
        ASSERT_EQ(cambiate.size(), 1) << dopo.join(u'\n').toStdString();
        EXPECT_EQ(valoreDi(c, cambiate[0]), visto + s("+"));
        EXPECT_EQ(dopo.size(), attese.size());
    }
    // The row of the case holding `valore` deleted by another workstation.
    void eliminataAltrove(const Finestra &c, const QString &valore)
    {
        auto altra = testmain::startHelper({s("--elimina"), QString::number(int(GetParam())),
                                            archivio->location(), archivio->tempDir(),
                                            s(c.righe).section(u' ', 3, 3), s(c.colonna), valore});
        ASSERT_TRUE(altra->waitForStarted());
        ASSERT_TRUE(altra->waitForFinished(60000));
        ASSERT_EQ(altra->readAllStandardOutput().trimmed(), QByteArray("1"));
    }
    ServiziSalvati servizi;
};

TEST_P(EliminazioneInGriglia, SiMostraUnaRigaCheEsisteESiSalvaSoloSuQuella)
{
    for (const Finestra &c : finestre()) {
        SCOPED_TRACE(c.nome);
        Aperta a;
        apri(c, a);
        const QString tutte = s(c.righe);
        const QStringList prima = righe(tutte);
        const QString rigaTolta = rigaCon(c, prima, mostrato(c, a));
        ASSERT_FALSE(rigaTolta.isEmpty()) << mostrato(c, a).toStdString();
        messaggi->messages.clear();
        premi(a.parte, c.elimina);
        EXPECT_TRUE(messaggi->messages.filter(s("postazione")).isEmpty())
            << messaggi->messages.join(u'|').toStdString();
        QStringList attese = prima;
        attese.removeAll(rigaTolta);
        EXPECT_EQ(righe(tutte), attese);
        EXPECT_EQ(a.griglia->model()->rowCount(), 2);

        // the row shown exists, as stored; typed into and saved, onto that row only
        salvataSoloQuella(c, a, attese);
        chiudi(a);
    }
}

// The row shown deleted by another workstation, then typed into and saved: nothing is written and
// the window says so, then shows the row empty (no row of the grid current, nothing of another row
// in the field); saved again, nothing is written. A row picked then, even the one the data set
// stands on, is shown and saved as usual.
TEST_P(EliminazioneInGriglia, LaRigaEliminataAltroveNonSiSalvaSuUnAltra)
{
    for (const Finestra &c : finestre()) {
        if (!c.campo)
            continue; // edited in the grid: each cell is saved as it is typed
        SCOPED_TRACE(c.nome);
        Aperta a;
        apri(c, a);
        const QString tutte = s(c.righe);
        const QString tolto = mostrato(c, a);
        esegui(s("DELETE FROM %1 WHERE %2 = ?").arg(tutte.section(u' ', 3, 3), s(c.colonna)), {tolto});
        const QStringList attese = righe(tutte);
        ASSERT_EQ(attese.size(), 2);
        digita(a, s("+"));
        messaggi->messages.clear();
        premi(a.parte, c.salva);
        EXPECT_EQ(messaggi->messages.filter(s("postazione")).size(), 1)
            << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(righe(tutte), attese);
        EXPECT_FALSE(a.griglia->currentIndex().isValid());
        EXPECT_EQ(a.griglia->model()->rowCount(), 2);
        EXPECT_TRUE(a.campo->text().isEmpty()) << a.campo->text().toStdString();
        messaggi->messages.clear();
        premi(a.parte, c.salva);
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(righe(tutte), attese);

        a.griglia->setCurrentIndex(a.griglia->model()->index(1, std::max(c.colonnaGriglia, 0)));
        EXPECT_FALSE(a.campo->text().isEmpty());
        salvataSoloQuella(c, a, attese);
        chiudi(a);
    }
}

// The row shown deleted by another workstation, then "Elimina" here: nothing is deleted, the
// window asks first where it asks, then says so and shows the row empty (no row of the grid
// current, nothing of another row in the field, no detail rows, none added under it); "Elimina"
// again deletes nothing, asks and says nothing. A row picked then is shown.
TEST_P(EliminazioneInGriglia, LaRigaEliminataAltroveNonNeFaEliminareUnAltra)
{
    for (const Finestra &c : finestre()) {
        SCOPED_TRACE(c.nome);
        Aperta a;
        apri(c, a);
        const QString tutte = s(c.righe);
        eliminataAltrove(c, mostrato(c, a));
        const QStringList attese = righe(tutte);
        ASSERT_EQ(attese.size(), 2);
        messaggi->messages.clear();
        premi(a.parte, c.elimina);
        EXPECT_EQ(messaggi->messages.filter(s("postazione")).size(), 1)
            << messaggi->messages.join(u'|').toStdString();
        ASSERT_FALSE(messaggi->messages.isEmpty());
        EXPECT_TRUE(messaggi->messages.last().contains(s("postazione")))
            << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(righe(tutte), attese);
        EXPECT_FALSE(a.griglia->currentIndex().isValid());
        EXPECT_EQ(a.griglia->model()->rowCount(), 2);
        if (a.campo)
            EXPECT_TRUE(a.campo->text().isEmpty()) << a.campo->text().toStdString();
        if (auto *pagina = qobject_cast<TablePage *>(a.parte); pagina && pagina->DETTAGLIO()) {
            TablePage *dettaglio = pagina->DETTAGLIO();
            EXPECT_EQ(dettaglio->GRIGLIA()->model()->rowCount(), 0);
            const QString dettagli = s("SELECT * FROM ") + dettaglio->PAGINA().DEFINIZIONE().tabella;
            const QStringList righeDettaglio = righe(dettagli);
            premi(dettaglio, "SB_NUOVO");
            auto *giorni = qobject_cast<QLineEdit *>(dettaglio->EDITORE(s("GIORNI")));
            ASSERT_NE(giorni, nullptr);
            QTest::keyClicks(giorni, s("60"));
            premi(dettaglio, "SB_SALVA");
            EXPECT_EQ(righe(dettagli), righeDettaglio);
        }

        messaggi->messages.clear();
        premi(a.parte, c.elimina);
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(righe(tutte), attese);

        a.griglia->setCurrentIndex(a.griglia->model()->index(1, std::max(c.colonnaGriglia, 0)));
        EXPECT_FALSE(rigaCon(c, attese, mostrato(c, a)).isEmpty()) << mostrato(c, a).toStdString();
        chiudi(a);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, EliminazioneInGriglia, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

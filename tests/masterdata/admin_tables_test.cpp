// The administrative tables on the table-page component: the account card's nations page,
// new nations with their code (retried when taken), currency and kind lists.

#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/table_page.h"

#include "accounts_fixture.h"
#include "support/decimal_typing.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace accounts_test;

TEST(TabelleAmministrative, NationsPageAddsANationWithItsCodeAndCurrency)
{
    Archivio a;
    a.esegui({"INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (7, 'Franco svizzero')"});
    // Row count before the page opens, compared with the grid below.
    const int prima = a.valore(QStringLiteral("SELECT Count(*) FROM TB_NAZIONI")).toInt();
    TFRM_TABELLE_A tabelle;
    // Page 3 is the nations page, as the label check confirms.
    tabelle.PAGINA_INIZIALE = 3;
    tabelle.show();
    EXPECT_EQ(w<QLabel>(tabelle, "L_TABELLA")->text(), QStringLiteral("Tabella : Elenco Nazioni"));
    TablePage *nazioni = tabelle.PAGINA(QStringLiteral("TB_NAZIONI"));
    ASSERT_NE(nazioni, nullptr);
    EXPECT_EQ(w<QTabWidget>(tabelle, "PageControl1")->currentWidget(), nazioni);
    EXPECT_EQ(w<QTableView>(*nazioni, "DBGrid_TB_NAZIONI")->model()->rowCount(), prima);

    w<QPushButton>(*nazioni, "SB_NUOVO")->click();
    // New proposes a positive code before anything is typed.
    const int codice = static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("CODICE")))->text().toInt();
    EXPECT_GT(codice, 0);
    static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("NAZIONE")))
        ->setText(QStringLiteral("Svizzera"));
    static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("SIGLA")))->setText(QStringLiteral("CH"));
    // The combo index is stored as TIPO_NAZIONE, which reads back as 2.
    static_cast<QComboBox *>(nazioni->EDITORE(QStringLiteral("TIPO_NAZIONE")))->setCurrentIndex(2);
    scegli(static_cast<QComboBox *>(nazioni->EDITORE(QStringLiteral("COD_VALUTA"))),
           QStringLiteral("Franco svizzero"));
    // another workstation takes the code first
    a.archivio.db().exec(QStringLiteral("INSERT INTO TB_NAZIONI (CODICE, NAZIONE) VALUES (:C, 'Altra')"),
                         {{QStringLiteral("C"), codice}});
    w<QPushButton>(*nazioni, "SB_SALVA")->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
    const QString sql = QStringLiteral("SELECT %1 FROM TB_NAZIONI WHERE NAZIONE = 'Svizzera'");
    // The row is saved under a different code, and no message is shown for the retry.
    EXPECT_NE(a.valore(sql.arg(QStringLiteral("CODICE"))).toInt(), codice);
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("SIGLA"))).toString(), QStringLiteral("CH"));
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("TIPO_NAZIONE"))).toInt(), 2);
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("COD_VALUTA"))).toInt(), 7);
}

namespace
{

// Casts the column's editor to QLineEdit, so it is only valid for columns edited as text.
QLineEdit *testo(TablePage *p, const char *colonna)
{
    return static_cast<QLineEdit *>(p->EDITORE(QString::fromUtf8(colonna)));
}

} // namespace

TEST(TabelleAmministrative, PaymentTermsStartClearedAndFollowTheRibaRule)
{
    Archivio a;
    // Type 2 is Riba, and the only existing term, RIMESSA, uses it.
    a.esegui({"DELETE FROM TB_PAGAMENTI",
              "INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (1, 'Bonifico')",
              "INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (2, 'Riba')",
              "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, COD_TIPOSCADENZA, RIBA) VALUES (1, 'RIMESSA', "
              "2, 1)"});
    TFRM_TABELLE_A tabelle;
    // Page 0 is payment terms.
    tabelle.PAGINA_INIZIALE = 0;
    tabelle.show();
    EXPECT_EQ(w<QLabel>(tabelle, "L_TABELLA")->text(), QStringLiteral("Tabella : Pagamenti"));
    TablePage *p = tabelle.PAGINA(QStringLiteral("TB_PAGAMENTI"));
    auto *tipo = static_cast<QComboBox *>(p->EDITORE(QStringLiteral("COD_TIPOSCADENZA")));
    EXPECT_EQ(tipo->currentText(), QStringLiteral("Riba"));

    // a new term: every flag false, collection cost 0, the kind shown before kept
    w<QPushButton>(*p, "SB_NUOVO")->click();
    EXPECT_EQ(tipo->currentText(), QStringLiteral("Riba"));
    for (const char *flag : {"PAGATO", "RIBA", "FLAG_SP", "FLAG_FCI", "PRIMA_RATA_IVA"})
        EXPECT_FALSE(static_cast<QCheckBox *>(p->EDITORE(QString::fromUtf8(flag)))->isChecked()) << flag;
    // The collection cost starts as the text "0".
    EXPECT_EQ(testo(p, "SP_INCASSO")->text(), QStringLiteral("0"));
    testo(p, "PAGA_DESCR")->setText(QStringLiteral("RIBA 30 GG"));
    // Typed with a decimal comma; the FLAG_SP rule below still stores 0.
    testo(p, "SP_INCASSO")->setText(QStringLiteral("2,5"));
    // "RIBA senza spese": the collection cost is disabled and stored as 0
    auto *senzaSpese = static_cast<QCheckBox *>(p->EDITORE(QStringLiteral("FLAG_SP")));
    senzaSpese->click();
    EXPECT_FALSE(testo(p, "SP_INCASSO")->isEnabled());
    w<QPushButton>(*p, "SB_SALVA")->click();
    const QString sql = QStringLiteral("SELECT %1 FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'RIBA 30 GG'");
    // The stored cost is 0 even though 2,5 was typed.
    EXPECT_DOUBLE_EQ(a.valore(sql.arg(QStringLiteral("SP_INCASSO"))).toDouble(), 0);
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("COD_TIPOSCADENZA"))).toInt(), 2);
    // The flag is only required to be nonzero.
    EXPECT_NE(a.valore(sql.arg(QStringLiteral("FLAG_SP"))).toInt(), 0);

    // the instalment days belong to the current term
    TablePage *giorni = p->DETTAGLIO();
    ASSERT_NE(giorni, nullptr);
    w<QPushButton>(*giorni, "SB_NUOVO")->click();
    testo(giorni, "GIORNI")->setText(QStringLiteral("30"));
    w<QPushButton>(*giorni, "SB_SALVA")->click();
    const int termine = a.valore(sql.arg(QStringLiteral("CODICE"))).toInt();
    // The new day row is linked to the term just saved.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COD_PAGAMENTO FROM TB_PAGAGIORNI WHERE GIORNI = 30")).toInt(),
              termine);
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST(TabelleAmministrative, AListCodeMustBeChosenAndAnEmptyListNamesTheTableToFill)
{
    const struct {
        // Per table: its description and list columns, the statement that empties the list's
        // source, and the two expected messages.
        const char *tabella, *descrizione, *lista, *svuota, *messaggio, *messaggioVuota;
    } casi[] = {
        {"TB_PAGAMENTI", "PAGA_DESCR", "COD_TIPOSCADENZA", "DELETE FROM TB_SCADENZIARIO_TIPO",
         "Il campo \"Tipo Pagamento\" è obbligatorio: sceglierne una voce.",
         "Il campo \"Tipo Pagamento\" è obbligatorio: riempire prima la tabella \"Tipo pagamenti\"."},
        {"TB_NAZIONI", "NAZIONE", "COD_VALUTA", "DELETE FROM TB_MONETE",
         "Il campo \"Valuta\" è obbligatorio: sceglierne una voce.",
         "Il campo \"Valuta\" è obbligatorio: riempire prima la tabella \"Valute\"."},
    };
    for (const auto &c : casi)
        for (const bool vuota : {false, true}) {
            SCOPED_TRACE(std::string(c.tabella) + (vuota ? " lista vuota" : ""));
            Archivio a;
            // Payment kind, term and currency all use code 901, so the second half can pick 901 by
            // its item data.
            a.esegui({"DELETE FROM TB_PAGAMENTI",
                      "INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA, COD_PAGAMENTO) VALUES (901, "
                      "'Bonifico', 901)",
                      "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, COD_TIPOSCADENZA) VALUES (901, "
                      "'RIMESSA', 901)",
                      "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (901, 'Euro')"});
            if (vuota)
                a.esegui({c.svuota});
            TFRM_TABELLE_A tabelle;
            tabelle.show();
            TablePage *p = tabelle.PAGINA(QString::fromUtf8(c.tabella));
            w<QTabWidget>(tabelle, "PageControl1")->setCurrentWidget(p);
            w<QPushButton>(*p, "SB_NUOVO")->click();
            testo(p, c.descrizione)->setText(QStringLiteral("Nuova voce"));
            auto *lista = static_cast<QComboBox *>(p->EDITORE(QString::fromUtf8(c.lista)));
            // Index -1 leaves the required list with no choice.
            lista->setCurrentIndex(-1);
            w<QPushButton>(*p, "SB_SALVA")->click();
            // Exactly one message, whose wording depends on whether the list is empty.
            EXPECT_EQ(a.messaggi->messages,
                      QStringList{QString::fromUtf8(vuota ? c.messaggioVuota : c.messaggio)});
            const QString contati = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Nuova voce'")
                                        .arg(QString::fromUtf8(c.tabella), QString::fromUtf8(c.descrizione));
            // The failed save leaves no row behind.
            EXPECT_EQ(a.valore(contati).toInt(), 0);
            if (vuota)
                continue;
            // an entry chosen: saved with its code
            a.messaggi->messages.clear();
            // Items carry their code as data, so 901 must be present.
            ASSERT_GE(lista->findData(901), 0);
            lista->setCurrentIndex(lista->findData(901));
            w<QPushButton>(*p, "SB_SALVA")->click();
            EXPECT_TRUE(a.messaggi->messages.isEmpty())
                << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(a.valore(contati).toInt(), 1);
            EXPECT_EQ(a.valore(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'Nuova voce'")
                                   .arg(QString::fromUtf8(c.lista), QString::fromUtf8(c.tabella),
                                        QString::fromUtf8(c.descrizione)))
                          .toInt(),
                      901);
        }
}

TEST(TabelleAmministrative, ATabSwitchOrTheClosingAsksBeforeAnUnsavedRowIsLeft)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        // Answer to the save question, whether the dialog is closed instead of switching tab,
        // whether the row is saved, and whether the page is left.
        bool chiusura, salvata, lasciata;
    } casi[] = {{S::Salva, false, true, true},      {S::NonSalvare, false, false, true},
                {S::Annulla, false, false, false},  {S::Salva, true, true, true},
                {S::NonSalvare, true, false, true}, {S::Annulla, true, false, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(int(c.risposta)) + (c.chiusura ? " chiusura" : " scheda"));
        Archivio a;
        a.esegui({"INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (7, 'Franco svizzero')"});
        TFRM_TABELLE_A tabelle;
        tabelle.PAGINA_INIZIALE = 3;
        tabelle.show();
        auto *pagine = w<QTabWidget>(tabelle, "PageControl1");
        TablePage *nazioni = tabelle.PAGINA(QStringLiteral("TB_NAZIONI"));
        // untouched: no question
        pagine->setCurrentWidget(tabelle.PAGINA(QStringLiteral("TB_ZONE")));
        pagine->setCurrentWidget(nazioni);
        EXPECT_TRUE(a.messaggi->messages.isEmpty());

        w<QPushButton>(*nazioni, "SB_NUOVO")->click();
        testo(nazioni, "NAZIONE")->setText(QStringLiteral("Svizzera"));
        scegli(static_cast<QComboBox *>(nazioni->EDITORE(QStringLiteral("COD_VALUTA"))),
               QStringLiteral("Franco svizzero"));
        // The answer the notifier returns to the next save question.
        a.messaggi->saveAnswers = {c.risposta};
        if (c.chiusura)
            tabelle.reject();
        else
            pagine->setCurrentWidget(tabelle.PAGINA(QStringLiteral("TB_ZONE")));
        // One question in both paths, whatever the answer.
        EXPECT_EQ(a.messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(
            a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_NAZIONI WHERE NAZIONE = 'Svizzera'")).toInt(),
            c.salvata ? 1 : 0);
        if (c.chiusura)
            EXPECT_EQ(tabelle.isVisible(), !c.lasciata);
        else
            EXPECT_EQ(pagine->currentWidget() == nazioni, !c.lasciata);
        if (!c.lasciata) {
            // what was typed is still there
            EXPECT_TRUE(nazioni->PAGINA().IN_MODIFICA());
            EXPECT_EQ(testo(nazioni, "NAZIONE")->text(), QStringLiteral("Svizzera"));
            EXPECT_EQ(w<QLabel>(tabelle, "L_TABELLA")->text(), QStringLiteral("Tabella : Elenco Nazioni"));
        }
    }
}

TEST(TabelleAmministrative, TablesAndColumnsShowTheirNamesNotTheArchives)
{
    Archivio a;
    TFRM_TABELLE_A tabelle;
    tabelle.PAGINA_INIZIALE = 0;
    tabelle.show();
    EXPECT_EQ(w<QLabel>(tabelle, "L_TABELLA")->text(), QStringLiteral("Tabella : Pagamenti"));
    TablePage *p = tabelle.PAGINA(QStringLiteral("TB_PAGAMENTI"));
    QAbstractItemModel *m = w<QTableView>(*p, "DBGrid_TB_PAGAMENTI")->model();
    // Payments grid shows two columns with readable headings.
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Codice"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pagamento"));
    // every page: no archive name in its label or its headings
    auto *pagine = w<QTabWidget>(tabelle, "PageControl1");
    for (int i = 0; i < pagine->count(); ++i) {
        pagine->setCurrentIndex(i);
        const QString etichetta = w<QLabel>(tabelle, "L_TABELLA")->text();
        EXPECT_FALSE(etichetta.contains(QStringLiteral("TB_"))) << etichetta.toStdString();
        auto *pagina = static_cast<TablePage *>(pagine->widget(i));
        QAbstractItemModel *griglia = pagina->GRIGLIA()->model();
        for (int c = 0; c < griglia->columnCount(); ++c) {
            const QString titolo = griglia->headerData(c, Qt::Horizontal).toString();
            // A heading equal to its upper-case form fails, so "CODICE" would fail. A heading with
            // no letters would fail too.
            EXPECT_NE(titolo, titolo.toUpper()) << etichetta.toStdString() << ": " << titolo.toStdString();
        }
    }
    // the start of the due-date count says its values
    QWidget *inizio = p->EDITORE(QStringLiteral("TIPOSCADENZA"));
    EXPECT_TRUE(inizio->toolTip().contains(QStringLiteral("FM dalla fine del mese")));
    bool spiegati = false;
    // At least one label on the page must spell out the values.
    for (QLabel *l : p->findChildren<QLabel *>())
        spiegati = spiegati || l->text().contains(QStringLiteral("FM fine mese, DF data fattura"));
    EXPECT_TRUE(spiegati);
}

TEST(TabelleAmministrative, UnitsHideCodeZeroAndConversionsTakeTheirUnit)
{
    Archivio a;
    a.esegui({"DELETE FROM TB_UNITAMISURA", "DELETE FROM TB_UNITACAMBIO",
              "INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA) VALUES (0, 'NESSUNA')",
              "INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA) VALUES (1, 'PZ')",
              "INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA) VALUES (2, 'CF')"});
    TFRM_TABELLE_A tabelle;
    tabelle.show();
    TablePage *p = tabelle.PAGINA(QStringLiteral("TB_UNITAMISURA"));
    w<QTabWidget>(tabelle, "PageControl1")->setCurrentWidget(p);
    // Three units exist, but code 0 (NESSUNA) is hidden, leaving two rows.
    EXPECT_EQ(w<QTableView>(*p, "DBGrid_TB_UNITAMISURA")->model()->rowCount(), 2);
    TablePage *cambi = p->DETTAGLIO();
    auto *misura = static_cast<QComboBox *>(cambi->EDITORE(QStringLiteral("VALUTA_2")));
    // The conversion's unit list does not offer NESSUNA either.
    EXPECT_EQ(misura->findText(QStringLiteral("NESSUNA")), -1);
    w<QPushButton>(*cambi, "SB_NUOVO")->click();
    scegli(misura, QStringLiteral("CF"));
    testo(cambi, "VALORE_2")->setText(QStringLiteral("12"));
    w<QPushButton>(*cambi, "SB_SALVA")->click();
    // VALUTA_1 comes from the master page's current unit, PZ (code 1) here. VALORE_1 defaults to 1
    // and VALORE_2 keeps the typed 12.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT VALUTA_1 FROM TB_UNITACAMBIO WHERE VALUTA_2 = 2")).toInt(), 1);
    EXPECT_DOUBLE_EQ(
        a.valore(QStringLiteral("SELECT VALORE_1 FROM TB_UNITACAMBIO WHERE VALUTA_2 = 2")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(
        a.valore(QStringLiteral("SELECT VALORE_2 FROM TB_UNITACAMBIO WHERE VALUTA_2 = 2")).toDouble(), 12);
}

TEST(TabelleAmministrative, TypedCodesDeletionsAndTheVatMove)
{
    Archivio a;
    a.esegui({"DELETE FROM TB_ZONE", "INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (1, 'NORD')",
              "INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (2, 'SUD')",
              "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (81, 'Iva A', 4)",
              "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (82, 'Iva B', 22)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_IVA) VALUES (1, 'LIBRO', 81)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_IVA) VALUES (2, 'PENNA', 82)"});
    TFRM_TABELLE_A tabelle;
    tabelle.show();
    auto *pagine = w<QTabWidget>(tabelle, "PageControl1");

    // a document type takes the code typed; no accounting entry shown stores 0
    TablePage *tipi = tabelle.PAGINA(QStringLiteral("TB_TIPIDOC"));
    pagine->setCurrentWidget(tipi);
    w<QPushButton>(*tipi, "SB_NUOVO")->click();
    // A document type keeps the code typed rather than a generated one.
    testo(tipi, "CODICE")->setText(QStringLiteral("77"));
    // The column is spelled DESCRIZONE in the table, and the editor lookup uses that name.
    testo(tipi, "DESCRIZONE")->setText(QStringLiteral("RICEVUTA"));
    // No choice in FLAG_CONTABILIZZATO is stored as 0; FLAG_PA, left untouched, is 0 too.
    static_cast<QComboBox *>(tipi->EDITORE(QStringLiteral("FLAG_CONTABILIZZATO")))->setCurrentIndex(-1);
    w<QPushButton>(*tipi, "SB_SALVA")->click();
    EXPECT_EQ(a.valore(QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = 77")).toString(),
              QStringLiteral("RICEVUTA"));
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT FLAG_CONTABILIZZATO FROM TB_TIPIDOC WHERE CODICE = 77")).toInt(), 0);
    EXPECT_EQ(a.valore(QStringLiteral("SELECT FLAG_PA FROM TB_TIPIDOC WHERE CODICE = 77")).toInt(), 0);

    // deleting the current zone deletes that one only
    TablePage *zone = tabelle.PAGINA(QStringLiteral("TB_ZONE"));
    pagine->setCurrentWidget(zone);
    w<QPushButton>(*zone, "SB_ELIMINA")->click();
    // Only SUD remains, so the current row at the page's opening was NORD and only that row went.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT DESCRIZIONE FROM TB_ZONE")).toString(), QStringLiteral("SUD"));

    // "Aggiorna schedario prodotti" moves the articles of the current VAT code to the chosen one
    TablePage *iva = tabelle.PAGINA(QStringLiteral("TB_IVA"));
    pagine->setCurrentWidget(iva);
    auto *griglia = w<QTableView>(*iva, "DBGrid_TB_IVA");
    // Makes code 81 the current VAT row, so its articles are the ones moved.
    for (int i = 0; i < griglia->model()->rowCount(); ++i)
        if (griglia->model()->index(i, 0).data().toInt() == 81)
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
    w<QPushButton>(*iva, "SB_AVANZATE")->click();
    scegli(w<QComboBox>(*iva, "CB_NUOVAIVA"), QStringLiteral("Iva B"));
    w<QPushButton>(*iva, "SB_AGGIORNA_IVA")->click();
    // LIBRO moves from 81 to 82, joining PENNA: two articles.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE COD_IVA = 82")).toInt(), 2);
    // The first message announces the update before it starts.
    EXPECT_TRUE(a.messaggi->messages.first().startsWith(QStringLiteral("Stà per essere avviata")));
}

TEST(TabelleAmministrative, DecimalFieldsTypedAndPasted)
{
    Archivio a;
    a.esegui({"DELETE FROM TB_PAGAMENTI",
              "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (81, 'Iva A', 4)",
              "INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (1, 'Rimessa')",
              "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, SP_INCASSO, COD_TIPOSCADENZA) VALUES (1, "
              "'RIMESSA', 0, "
              "1)"});
    TFRM_TABELLE_A tabelle;
    tabelle.show();
    // The dialog is made the active window so typed keys reach its editors.
    QApplication::setActiveWindow(&tabelle);
    auto *pagine = w<QTabWidget>(tabelle, "PageControl1");
    // Runs the shared decimal-typing cases on one column, with the expected message for a
    // non-number. The first lambda cancels pending edits and reselects the row by its code, so
    // each case starts from the stored row. The second saves, and the third reads back the stored
    // value.
    const auto prova = [&](const char *tabella, const char *colonna, int codice, const char *etichetta) {
        TablePage *p = tabelle.PAGINA(QString::fromUtf8(tabella));
        pagine->setCurrentWidget(p);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE CODICE = %3")
                                .arg(QString::fromUtf8(colonna), QString::fromUtf8(tabella))
                                .arg(codice);
        digitazione::provaCasi(
            a.messaggi,
            QStringLiteral("Il valore del campo %1 non è valido: non è un numero.")
                .arg(QString::fromUtf8(etichetta)),
            QVariant(),
            [&] {
                w<QPushButton>(*p, "SB_ANNULLA")->click();
                auto *griglia = p->GRIGLIA();
                for (int i = 0; i < griglia->model()->rowCount(); ++i)
                    if (griglia->model()->index(i, 0).data().toInt() == codice)
                        griglia->setCurrentIndex(griglia->model()->index(i, 1));
                return testo(p, colonna);
            },
            [&] { w<QPushButton>(*p, "SB_SALVA")->click(); }, [&] { return a.valore(sql); });
    };
    prova("TB_IVA", "VALORE", 81, "Aliquota %");
    prova("TB_PAGAMENTI", "SP_INCASSO", 1, "Importo spesa incasso");
    // shown back in Italian form
    TablePage *iva = tabelle.PAGINA(QStringLiteral("TB_IVA"));
    pagine->setCurrentWidget(iva);
    w<QPushButton>(*iva, "SB_ANNULLA")->click();
    // Saved as 5.5 and shown again with the decimal comma.
    testo(iva, "VALORE")->setText(QStringLiteral("5,5"));
    w<QPushButton>(*iva, "SB_SALVA")->click();
    EXPECT_EQ(testo(iva, "VALORE")->text(), QStringLiteral("5,5"));
}

// The administrative tables on the table-page component: the account card's nations page,
// new nations with their code (retried when taken), currency and kind lists.

#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/table_page.h"

#include "accounts_fixture.h"
#include "support/test_main_forms.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace accounts_test;

TEST(TabelleAmministrative, NationsPageAddsANationWithItsCodeAndCurrency)
{
    Archivio a;
    a.esegui({"INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (7, 'Franco svizzero')"});
    const int prima = a.valore(QStringLiteral("SELECT Count(*) FROM TB_NAZIONI")).toInt();
    TFRM_TABELLE_A tabelle;
    tabelle.PAGINA_INIZIALE = 3;
    tabelle.show();
    EXPECT_EQ(w<QLabel>(tabelle, "L_TABELLA")->text(), QStringLiteral("Tabella : TB_NAZIONI"));
    TablePage *nazioni = tabelle.PAGINA(QStringLiteral("TB_NAZIONI"));
    ASSERT_NE(nazioni, nullptr);
    EXPECT_EQ(w<QTabWidget>(tabelle, "PageControl1")->currentWidget(), nazioni);
    EXPECT_EQ(w<QTableView>(*nazioni, "DBGrid_TB_NAZIONI")->model()->rowCount(), prima);

    w<QPushButton>(*nazioni, "SB_NUOVO")->click();
    const int codice = static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("CODICE")))->text().toInt();
    EXPECT_GT(codice, 0);
    static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("NAZIONE")))->setText(QStringLiteral("Svizzera"));
    static_cast<QLineEdit *>(nazioni->EDITORE(QStringLiteral("SIGLA")))->setText(QStringLiteral("CH"));
    static_cast<QComboBox *>(nazioni->EDITORE(QStringLiteral("TIPO_NAZIONE")))->setCurrentIndex(2);
    scegli(static_cast<QComboBox *>(nazioni->EDITORE(QStringLiteral("COD_VALUTA"))), QStringLiteral("Franco svizzero"));
    // another workstation takes the code first
    a.archivio.db().exec(QStringLiteral("INSERT INTO TB_NAZIONI (CODICE, NAZIONE) VALUES (:C, 'Altra')"),
                         {{QStringLiteral("C"), codice}});
    w<QPushButton>(*nazioni, "SB_SALVA")->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
    const QString sql = QStringLiteral("SELECT %1 FROM TB_NAZIONI WHERE NAZIONE = 'Svizzera'");
    EXPECT_NE(a.valore(sql.arg(QStringLiteral("CODICE"))).toInt(), codice);
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("SIGLA"))).toString(), QStringLiteral("CH"));
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("TIPO_NAZIONE"))).toInt(), 2);
    EXPECT_EQ(a.valore(sql.arg(QStringLiteral("COD_VALUTA"))).toInt(), 7);
}

// Settings dialogs: what the general settings show and what "Applica" writes (registry and
// system-options row), the admin-only page, the VAT-code update of the documents, and the
// other settings (FTP, mail, courier codes, label printer).

#include "core/admin/forms/settings_dialogs_general.h"
#include "core/admin/forms/settings_dialogs_other.h"
#include "core/admin/settings_dialogs_logic.h"
#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "platform/registry/registry.h"

#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/upgraded_archive.h"

#include "core/ui/date_fields.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Each test starts as admin on installation 1000, with three fake printers, an empty
// TB_OPZIONI_SISTEMA, and VAT codes, currencies, a price list, two carriers (one cancelled), an
// agent and two stock counts to fill the lists.
class Impostazioni : public ::testing::Test
{
  protected:
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // Printers are stored by their position in this list: 0 Laser, 1 Etichette, 2 PDF Writer,
        // so STAMPANTE_PDF "2" shows PDF Writer.
        SERVIZI().stampantiDisponibili = [] {
            return QStringList{QStringLiteral("Laser"), QStringLiteral("Etichette"),
                               QStringLiteral("PDF Writer")};
        };
        archivio = testdb::UpgradedArchive::copyFor();
        Registry::setCurrentUserFile(archivio->tempDir() + QStringLiteral("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir();
        // With the options table emptied, opening the dialog has to create row 0 itself.
        for (const char *i :
             {"DELETE FROM TB_OPZIONI_SISTEMA",
              "INSERT INTO TB_IVA (CODICE, DESCRIZIONE) VALUES (22, 'Iva 22%')",
              "INSERT INTO TB_IVA (CODICE, DESCRIZIONE) VALUES (4, 'Iva 4%')",
              "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, SIMBOLO) VALUES (2, 'Euro', 'EUR')",
              "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, SIMBOLO) VALUES (3, 'Dollaro', 'USD')",
              "INSERT INTO LISTINO_DOCUMENTI (CODICE, NOME_LISTINO) VALUES (1, 'Dettaglio')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (50, 'V', 'CORRIERE "
              "ESPRESSO', 0)",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (51, 'V', 'CORRIERE "
              "CHIUSO', 1)",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (60, 'A', 'AGENTE BIANCHI')",
              "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO) VALUES (1, '20230115')",
              "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO) VALUES (2, '20240301')"})
            archivio->db().exec(QString::fromUtf8(i));
        messaggi->messages.clear();
    }
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // Returns null when no child has that name; the tests use the pointer directly.
    template <class T> static T *w(QWidget &form, const QString &nome) { return form.findChild<T *>(nome); }
    static void scegli(QComboBox *combo, const QString &testo)
    {
        combo->setCurrentIndex(combo->findText(testo));
        emit combo->activated(combo->currentIndex());
    }
    static QString registro(const QString &chiave, const QString &nome)
    {
        // An absent value reads as "<manca>", so a test can tell that a key was never written.
        return Registry::currentUser().readString(chiave, nome).value_or(QStringLiteral("<manca>"));
    }
    QVariant valore(const QString &sql) { return archivio->db().scalar(sql); }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
};

} // namespace

TEST_F(Impostazioni, GeneralSettingsShowFieldsListsAndTheLastStockCount)
{
    ZUP_Setting &s = IMPOSTAZIONI;
    s.PREZZO_IVA = QStringLiteral("S");
    s.PREZZOA_IVA = QStringLiteral("N");
    s.ANNO_CORRENTE = 2024;
    s.IP_SERVER = QStringLiteral("10.0.0.1");
    // The article currency is stored as a code: 3 selects "Dollaro", and its symbol USD goes into
    // L_SIMBOLO.
    s.VALUTA_ARTICOLO = QStringLiteral("3");
    s.COD_IVA_DEFAULT = 22;
    s.COD_IVA_INCASSO = 4;
    s.COD_IVA_SPEDIZIONE = 99; // no such VAT row: the first item
    s.STAMPANTE_PDF = QStringLiteral("2");
    s.MAGAZZINO_DAL = QStringLiteral("01/09/2023");
    s.CODAGENTE_PREDEFINITO = 60;
    s.FLAG_ARROTONDAMENTO = QStringLiteral("S");

    TFRM_CONFGENERALE f;
    EXPECT_TRUE(w<QCheckBox>(f, QStringLiteral("CK_PREZZO_IVA"))->isChecked());
    EXPECT_FALSE(w<QCheckBox>(f, QStringLiteral("CK_PREZZOA_IVA"))->isChecked());
    EXPECT_TRUE(w<QCheckBox>(f, QStringLiteral("CK_FLAG_ARROTONDAMENTO"))->isChecked());
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_ANNO_CORRENTE"))->text(), QStringLiteral("2024"));
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_IP_SERVER"))->text(), QStringLiteral("10.0.0.1"));
    // The main database path is shown but cannot be edited.
    EXPECT_FALSE(w<QLineEdit>(f, QStringLiteral("E_DB_Principale"))->isEnabled());
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_VALUTA_ARTICOLO"))->currentText(),
              QStringLiteral("Dollaro"));
    EXPECT_EQ(w<QLabel>(f, QStringLiteral("L_SIMBOLO"))->text(), QStringLiteral("USD"));
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_COD_IVA_DEFAULT"))->currentText(),
              QStringLiteral("Iva 22%"));
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_COD_IVA_INCASSO"))->currentText(), QStringLiteral("Iva 4%"));
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_COD_IVA_SPEDIZIONE"))->currentIndex(), 0);
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_STAMPANTE_PDF"))->currentText(),
              QStringLiteral("PDF Writer"));
    // With no label printer stored, the combo has no selection (-1).
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_STAMPANTE_ETICHETTE"))->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>(f, QStringLiteral("CB_AGENTE"))->currentText(), QStringLiteral("AGENTE BIANCHI"));
    EXPECT_EQ(w<CampoData>(f, QStringLiteral("DT_MAGAZZINO_DAL"))->date(), QDate(2023, 9, 1));
    // Carriers cancelled are not offered.
    auto *vettori = w<QComboBox>(f, QStringLiteral("CB_VETTORE"));
    EXPECT_NE(vettori->findText(QStringLiteral("CORRIERE ESPRESSO")), -1);
    EXPECT_EQ(vettori->findText(QStringLiteral("CORRIERE CHIUSO")), -1);
    EXPECT_TRUE(vettori->currentText().isEmpty());
    // The later of the two stock counts is taken: 20240301 is shown as 01/03/2024 and kept in the
    // settings as yyyyMMdd.
    EXPECT_EQ(w<QLabel>(f, QStringLiteral("L_DATA_ULTIMO_INVENTARIO"))->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(s.DATA_ULTIMO_INVENTARIO, QStringLiteral("20240301"));
    EXPECT_TRUE(w<QLabel>(f, QStringLiteral("L_MAIL_SISTEMA"))->isHidden());
    EXPECT_TRUE(w<QPushButton>(f, QStringLiteral("SB_AVANZATE"))->isHidden());
    // The missing system-options row is made on opening.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0 AND "
                                    "ATTIVAZIONE_CONTABILITA = 0 AND ATTIVAZIONE_PRIMANOTA = 0"))
                  .toInt(),
              1);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(Impostazioni, AccountingPageOnlyForAdminAndAdvancedOnlyWithTheMailer)
{
    QTemporaryDir programmi;
    // An empty file named as the mail program is made in a temporary folder, and DB_Secondario
    // points to a file in that same folder.
    QFile(programmi.filePath(QStringLiteral("ZUP_BATCH_MAIL.exe"))).open(QIODevice::WriteOnly);
    IMPOSTAZIONI.DB_Secondario = programmi.filePath(QStringLiteral("x.exe"));
    const auto paginaContabilita = [](TFRM_CONFGENERALE &f) {
        auto *pagine = w<QTabWidget>(f, QStringLiteral("PageControl1"));
        return pagine->isTabVisible(pagine->indexOf(w<QWidget>(f, QStringLiteral("TS_CONTABILITA"))));
    };
    TFRM_CONFGENERALE comeAdmin;
    EXPECT_TRUE(paginaContabilita(comeAdmin));
    EXPECT_FALSE(w<QPushButton>(comeAdmin, QStringLiteral("SB_AVANZATE"))->isHidden());
    // Any user other than "admin" loses the accounting page; "Admin" shows the check is
    // case-sensitive.
    for (const char *utente : {"mario", "Admin"}) {
        IMPOSTAZIONI.UTENTE_CORRENTE = QString::fromUtf8(utente);
        TFRM_CONFGENERALE altro;
        EXPECT_FALSE(paginaContabilita(altro)) << utente;
    }
}

TEST_F(Impostazioni, ApplyWritesSettingsUnderTheNewInstallationAndTheOptionsRow)
{
    TFRM_CONFGENERALE f;
    // The installation code is changed on the same form, so the per-installation values must land
    // under the key for the new code 1048, not 1000.
    w<QLineEdit>(f, QStringLiteral("E_ZUPCOD"))->setText(QStringLiteral("1048"));
    w<QLineEdit>(f, QStringLiteral("E_ANNO_CORRENTE"))->setText(QStringLiteral("2025"));
    w<QLineEdit>(f, QStringLiteral("E_NCOPIE_1"))->setText(QStringLiteral("3"));
    w<QCheckBox>(f, QStringLiteral("CK_MULTIDITTA"))->setChecked(true);
    w<QCheckBox>(f, QStringLiteral("CK_FLAG_ARROTONDAMENTO"))->setChecked(true);
    w<CampoData>(f, QStringLiteral("DT_MAGAZZINO_AL"))->setDate(QDate(2025, 6, 30));
    scegli(w<QComboBox>(f, QStringLiteral("CB_VALUTA_ARTICOLO")), QStringLiteral("Euro"));
    scegli(w<QComboBox>(f, QStringLiteral("CB_COD_IVA_INCASSO")), QStringLiteral("Iva 22%"));
    scegli(w<QComboBox>(f, QStringLiteral("CB_STAMPANTE_ETICHETTE")), QStringLiteral("Etichette"));
    scegli(w<QComboBox>(f, QStringLiteral("CB_AGENTE")), QStringLiteral("AGENTE BIANCHI"));
    scegli(w<QComboBox>(f, QStringLiteral("CB_VETTORE")), QStringLiteral("CORRIERE ESPRESSO"));
    scegli(w<QComboBox>(f, QStringLiteral("CB_LISTINO_DETTAGLIO")), QStringLiteral("Dettaglio"));
    // click() toggles FIND_CODICE from 0 to 1, and the radio button selects exchange type 2.
    w<QCheckBox>(f, QStringLiteral("CK_FIND_CODICE"))->click();
    w<QRadioButton>(f, QStringLiteral("RB_WEB_TIPOSCAMBIO_2"))->click();
    QTest::keyClicks(w<QLineEdit>(f, QStringLiteral("E_WEB_ARCHIVIO")), QStringLiteral("Libri"));
    w<QPushButton>(f, QStringLiteral("SB_APPLICA"))->click();

    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // General values go under RegKeys::Generale; per-installation values go under RegKeys::Cliente
    // followed by the installation code.
    const QString cliente = RegKeys::Cliente + QStringLiteral("1048");
    EXPECT_EQ(registro(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1048"));
    // The currency is stored as its code, 2 for "Euro".
    EXPECT_EQ(registro(RegKeys::Generale, QStringLiteral("VALUTA_ARTICOLO")), QStringLiteral("2"));
    EXPECT_EQ(registro(RegKeys::Generale, QStringLiteral("MULTIDITTA")), QStringLiteral("S"));
    EXPECT_EQ(registro(RegKeys::Generale, QStringLiteral("NCOPIE_1")), QStringLiteral("3"));
    EXPECT_EQ(registro(cliente, QStringLiteral("ANNO_CORRENTE")), QStringLiteral("2025"));
    EXPECT_EQ(registro(cliente, QStringLiteral("MAGAZZINO_AL")), QStringLiteral("30/06/2025"));
    EXPECT_EQ(registro(cliente, QStringLiteral("COD_IVA_INCASSO")), QStringLiteral("22"));
    // The label printer is stored by list position, 1 for "Etichette"; the untouched PDF printer
    // is written as -1.
    EXPECT_EQ(registro(cliente, QStringLiteral("STAMPANTE_ETICHETTE")), QStringLiteral("1"));
    EXPECT_EQ(registro(cliente, QStringLiteral("STAMPANTE_PDF")), QStringLiteral("-1"));
    EXPECT_EQ(registro(cliente, QStringLiteral("FLAG_ARROTONDAMENTO")), QStringLiteral("S"));
    EXPECT_EQ(registro(cliente, QStringLiteral("CODAGENTE_PREDEFINITO")), QStringLiteral("60"));

    IMPOSTAZIONI = ZUP_Setting();
    CARICA_IMPOSTAZIONI();
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1048); // the next start opens that installation
    EXPECT_EQ(IMPOSTAZIONI.ANNO_CORRENTE, 2025);

    // Reads one column of options row 0.
    const auto opzione = [this](const char *colonna) {
        return valore(
            QStringLiteral("SELECT %1 FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0").arg(QLatin1String(colonna)));
    };
    EXPECT_EQ(opzione("FIND_CODICE").toInt(), 1);
    EXPECT_EQ(opzione("WEB_TIPOSCAMBIO").toInt(), 2);
    EXPECT_EQ(opzione("WEB_ARCHIVIO").toString(), QStringLiteral("Libri"));
    EXPECT_EQ(opzione("COD_VETTORE_DEFAULT").toInt(), 50);
    EXPECT_EQ(opzione("COD_LISTINO_DETTAGLIO").toInt(), 1);
}

TEST_F(Impostazioni, IntegerThatIsNotANumberStopsBeforeAnythingIsSaved)
{
    IMPOSTAZIONI.IP_SERVER = QStringLiteral("vecchio");
    TFRM_CONFGENERALE f;
    w<QLineEdit>(f, QStringLiteral("E_IP_SERVER"))->setText(QStringLiteral("nuovo"));
    // "2x" is not a number, so Apply stops at validation: the IP in memory, the registry and the
    // options row all keep their old values.
    w<QLineEdit>(f, QStringLiteral("E_CIFRE_DECIMALI"))->setText(QStringLiteral("2x"));
    w<QCheckBox>(f, QStringLiteral("CK_FIND_CODICE"))->click();
    w<QPushButton>(f, QStringLiteral("SB_APPLICA"))->click();
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("'2x' non è un valore numerico valido")});
    EXPECT_EQ(IMPOSTAZIONI.IP_SERVER, QStringLiteral("vecchio"));
    EXPECT_EQ(registro(RegKeys::Generale, QStringLiteral("IP_SERVER")), QStringLiteral("<manca>"));
    EXPECT_EQ(valore(QStringLiteral("SELECT FIND_CODICE FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0")).toInt(),
              0);
    // "Annulla" leaves everything as it was.
    w<QPushButton>(f, QStringLiteral("SB_ANNULLA"))->click();
    EXPECT_EQ(valore(QStringLiteral("SELECT FIND_CODICE FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0")).toInt(),
              0);
}

TEST_F(Impostazioni, VatUpdateSplitsDocumentsAroundTheSeventeenthOfSeptember2011)
{
    // Documents 1, 2 and 3 are dated 16, 17 and 18 September 2011, each with VAT code 20 for
    // shipping and collection.
    for (int giorno : {16, 17, 18})
        provadoc::scriviDocumento(archivio->db(),
                                  {.data = QDate(2011, 9, giorno), .ivaTrasporto = 20, .ivaIncasso = 20}, {},
                                  giorno - 15);
    // These current codes are what documents after the cutoff are expected to take.
    IMPOSTAZIONI.COD_IVA_INCASSO = 22;
    IMPOSTAZIONI.COD_IVA_SPEDIZIONE = 22;
    TFRM_CONFGENERALE f;
    // Aggiornamento1 is the menu action that updates the VAT codes on the documents.
    f.findChild<QAction *>(QStringLiteral("Aggiornamento1"))->trigger();
    const auto codici = [this](int documento) {
        return valore(QStringLiteral(
                          "SELECT COD_IVA_SP_INCASSO || '/' || COD_IVA_SP_TRASPORTO FROM TB_DOCUMENTI "
                          "WHERE CODICE = %1")
                          .arg(documento))
            .toString();
    };
    // The document before the 17th becomes 1/1, the one on the 17th keeps 20/20, and the one after
    // takes 22/22 from the current settings.
    EXPECT_EQ(codici(1), QStringLiteral("1/1"));
    EXPECT_EQ(codici(2), QStringLiteral("20/20"));
    EXPECT_EQ(codici(3), QStringLiteral("22/22"));
}

TEST_F(Impostazioni, OtherSettingsReadAndWriteTheirRegistryValues)
{
    IMPOSTAZIONI.ZUPCOD = 1048;
    const QString cliente = RegKeys::Cliente + QStringLiteral("1048");
    // A per-company key separate from the installation key; the sender code is read from and
    // written to this key only.
    const QString ditta = RegKeys::Base + QStringLiteral("01_CLIENTE_1048");
    Registry::currentUser().writeString(cliente, QStringLiteral("FFTP_HOSTNAME"),
                                        QStringLiteral("ftp.libreria.it"));
    Registry::currentUser().writeString(cliente, QStringLiteral("MAIL_PWD"), QStringLiteral("s3greta"));
    Registry::currentUser().writeString(ditta, QStringLiteral("CODICE_MITTENTE"), QStringLiteral("0123"));

    TFRM_CONFALTRE f;
    // Showing the dialog loads its fields, and opening also copies the sender code into the global
    // courier settings.
    f.show();
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_FFTP_HOSTNAME"))->text(), QStringLiteral("ftp.libreria.it"));
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_CODICE_MITTENTE"))->text(), QStringLiteral("0123"));
    EXPECT_EQ(S_BARTOLINI.CODICE_MITTENTE, QStringLiteral("0123"));
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_MAIL_PWD"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w<QLineEdit>(f, QStringLiteral("E_FFTP_PASSWORD"))->echoMode(), QLineEdit::Password);
    // The dotted text stands for no label printer chosen yet.
    EXPECT_EQ(w<QLabel>(f, QStringLiteral("L_STAMPANTE_ETICHETTE"))->text(),
              QStringLiteral("..................."));

    // A printer double-clicked is written at once.
    auto *stampanti = w<QListWidget>(f, QStringLiteral("LB_STAMPANTI"));
    ASSERT_EQ(stampanti->count(), 3);
    // Double-clicking writes the printer's list position to the registry at once, before Conferma,
    // and shows its name in the label.
    stampanti->setCurrentRow(1);
    emit stampanti->itemDoubleClicked(stampanti->item(1));
    EXPECT_EQ(registro(cliente, QStringLiteral("STAMPANTE_PLUVEN")), QStringLiteral("1"));
    EXPECT_EQ(w<QLabel>(f, QStringLiteral("L_STAMPANTE_ETICHETTE"))->text(), QStringLiteral("Etichette"));

    w<QLineEdit>(f, QStringLiteral("E_CODICE_MITTENTE"))->setText(QStringLiteral("0456"));
    w<QLineEdit>(f, QStringLiteral("E_VABCTM"))->setText(QStringLiteral("TM"));
    w<QLineEdit>(f, QStringLiteral("E_MAIL_SISTEMA"))->setText(QStringLiteral("info@libreria.it"));
    // The map is a ';'-separated list of "Windows prefix=local folder" pairs.
    w<QLineEdit>(f, QStringLiteral("E_MAPPA_PERCORSI"))
        ->setText(QStringLiteral("C:\\Archivio=/srv/archivio; \\\\server\\dati=/mnt/dati"));
    w<QPushButton>(f, QStringLiteral("SB_CONFERMA"))->click();
    // a stored Windows path is read through the map; one it does not cover is named
    EXPECT_EQ(PERCORSO_LOCALE(QStringLiteral("c:\\ARCHIVIO\\Doc\\a.pdf")),
              QStringLiteral("/srv/archivio/Doc/a.pdf"));
    QString errore;
    // A path that no pair covers gives an empty result and an error naming that path.
    EXPECT_EQ(PERCORSO_LOCALE(QStringLiteral("D:\\Altro\\b.pdf"), &errore), QString());
    EXPECT_TRUE(errore.contains(QStringLiteral("D:\\Altro\\b.pdf"))) << errore.toStdString();
    // The sender code goes under the per-company key and never under the installation key.
    EXPECT_EQ(registro(ditta, QStringLiteral("CODICE_MITTENTE")), QStringLiteral("0456"));
    EXPECT_EQ(registro(cliente, QStringLiteral("CODICE_MITTENTE")), QStringLiteral("<manca>"));
    EXPECT_EQ(registro(cliente, QStringLiteral("VABCTM")), QStringLiteral("TM"));
    EXPECT_EQ(registro(cliente, QStringLiteral("MAIL_SISTEMA")), QStringLiteral("info@libreria.it"));
    // The password field was left as loaded, so its stored value is written back unchanged.
    EXPECT_EQ(registro(cliente, QStringLiteral("MAIL_PWD")), QStringLiteral("s3greta"));
    // Confirming also updates the courier settings in memory straight away.
    EXPECT_EQ(S_BARTOLINI.CODICE_MITTENTE, QStringLiteral("0456"));
    EXPECT_EQ(S_BARTOLINI.VABCTM, QStringLiteral("TM"));
    EXPECT_TRUE(IMPOSTAZIONI.MAIL_SISTEMA.isEmpty()); // in force from the next start

    // With installation 1111 the courier and miscellaneous pages are hidden, while the FTP page is
    // still shown.
    IMPOSTAZIONI.ZUPCOD = 1111;
    TFRM_CONFALTRE ridotta;
    auto *pagine = w<QTabWidget>(ridotta, QStringLiteral("PageControl1"));
    EXPECT_FALSE(pagine->isTabVisible(pagine->indexOf(w<QWidget>(ridotta, QStringLiteral("TS_BARTOLINI")))));
    EXPECT_FALSE(pagine->isTabVisible(pagine->indexOf(w<QWidget>(ridotta, QStringLiteral("TS_VARIE")))));
    EXPECT_TRUE(pagine->isTabVisible(pagine->indexOf(w<QWidget>(ridotta, QStringLiteral("TS_FTP")))));
}

// The account browser over a few hundred generated accounts on every backend: searches by name,
// street, province, locality and "Solo ATTIVE" find exactly the rows a plain filter of the
// generated data expects, typed quotes and wildcards are literal; the window opened by its main
// window command follows the highlighted account, asks before creating one when nothing is
// found, narrows to the pinned category, exports the list and merges with F4; its Word letter
// (F11) writes the account's or its schools' addresses, and its print window offers the print
// programs present (stand-ins that record how they were called) and runs the chosen one.

#include "masterdata/account_browser.h"
#include "masterdata/forms/account_browser_form.h"
#include "platform/db/database.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/records.h"
#include "core/services/letters.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/register.h"
#include "platform/registry/registry.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace
{

// annullato 0 is active, while 1 and -1 both count as archived for SOLO_ATTIVE.
struct Conto {
    int codice;
    QString ragsoc, cognome, nome, via, prov, localita;
    int annullato;
};

// 300 customers: companies and persons, some archived (a few as a migrated True, -1), with
// names, streets and towns that hold quotes and LIKE wildcards.
QVector<Conto> generaConti()
{
    const char *cognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ROSSINI", "D'ANGELO"};
    const char *nomi[] = {"MARIO", "LUCA", "ANNA", "MARIA"};
    const char *vie[] = {"VIA ROMA",       "VIA GARIBALDI", "PIAZZA DELL'ORSO",
                         "VIA 50% SCONTO", "VIA A_B",       "CORSO ITALIA"};
    const char *province[] = {"MI", "RM", "TO", "NA"};
    const char *localita[] = {"Milano", "Roma", "Torino", "Napoli"};
    const char *speciali[] = {"L'ARTE DEL LIBRO",        "SCONTO 50% SRL", "STELLA * ROSSA", "A_B SNC",
                              "CARTOLERIA \"IL PUNTO\"", "ROSSI & FIGLI",  "LARTE SRL"};
    QVector<Conto> conti;
    // Codes run from 101 to 400. The first seven accounts get the names with quotes, wildcards and
    // symbols. After them, an i not divisible by 3 gets "DITTA <surname> i", and a multiple of 3
    // keeps an empty company name. For example, i=1 gives code 101: L'ARTE DEL LIBRO, ROSSI LUCA,
    // VIA GARIBALDI, RM, Milano.
    for (int i = 1; i <= 300; ++i) {
        Conto c;
        c.codice = 100 + i;
        if (i <= 7)
            c.ragsoc = s(speciali[i - 1]);
        else if (i % 3 != 0)
            c.ragsoc = s("DITTA %1 %2").arg(s(cognomi[i % 5])).arg(i);
        c.cognome = s(cognomi[(i / 2) % 5]);
        c.nome = s(nomi[i % 4]);
        c.via = s(vie[i % 6]);
        c.prov = s(province[i % 4]);
        c.localita = s(localita[(i / 4) % 4]);
        // Multiples of 10 are archived with 1, and the remaining multiples of 25 (25, 75, 125,
        // ...) with -1; 50 and 100 take 1.
        c.annullato = i % 10 == 0 ? 1 : (i % 25 == 0 ? -1 : 0);
        conti << c;
    }
    return conti;
}

// A case-insensitive substring match. A '%' or '_' here is an ordinary character, which is what
// the searches must reproduce.
bool contiene(const QString &testo, const QString &parte)
{
    return testo.contains(parte, Qt::CaseInsensitive);
}

// What the search must find, written over the generated data.
QList<int> attesi(const QVector<Conto> &conti, const RICERCA_ANAGRAFICA &r)
{
    QList<int> codici;
    // simplified() collapses doubled blanks, so "  rossi   mario " gives the same two words as
    // "rossi mario".
    const QStringList parole = r.RAGSOC.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Conto &c : conti) {
        if (r.SOLO_ATTIVE && c.annullato != 0)
            continue;
        const QString persona = c.cognome + QLatin1Char(' ') + c.nome;
        // Outside advanced mode, an account matches when any word is in its company name or all
        // words are in "surname name". So "rossi mario" finds the DITTA ROSSI companies and the
        // person ROSSI MARIO. In advanced mode only the company name counts, and COGNOME and NOME
        // are checked on their own below.
        if (!parole.isEmpty()) {
            const bool azienda = std::any_of(parole.begin(), parole.end(),
                                             [&](const QString &p) { return contiene(c.ragsoc, p); });
            const bool nome = std::all_of(parole.begin(), parole.end(),
                                          [&](const QString &p) { return contiene(persona, p); });
            if (r.AVANZATA ? !azienda : !(azienda || nome))
                continue;
        }
        if (!r.COGNOME.isEmpty() && !contiene(c.cognome, r.COGNOME))
            continue;
        if (!r.NOME.isEmpty() && !contiene(c.nome, r.NOME))
            continue;
        if (!r.VIA.isEmpty() && !contiene(c.via, r.VIA))
            continue;
        // Province and locality must match whole (ignoring case), while street, surname and name
        // match as substrings.
        if (!r.PROVINCIA.isEmpty() && c.prov.compare(r.PROVINCIA, Qt::CaseInsensitive) != 0)
            continue;
        if (!r.LOCALITA.isEmpty() && c.localita.compare(r.LOCALITA, Qt::CaseInsensitive) != 0)
            continue;
        codici << c.codice;
    }
    return codici;
}

// An inactive dataset gives an empty list. The codes are sorted so they compare with the sorted
// expectation whatever order the query used.
QList<int> codici(db::DataSet &q)
{
    QList<int> r;
    if (q.Active())
        for (int i = 0; i < q.RecordCount(); ++i)
            r << q.value(i, q.FieldIndex(s("CODICE"))).toInt();
    std::sort(r.begin(), r.end());
    return r;
}

// A Word template whose paragraphs are the lines of `righe`.
void scriviModello(const QString &file, const QStringList &righe)
{
    QString corpo;
    for (const QString &r : righe)
        corpo += s("<w:p><w:r><w:t xml:space=\"preserve\">") + r + s("</w:t></w:r></w:p>");
    // These four parts let the letter code find word/document.xml. Each body paragraph keeps
    // xml:space preserve, so the blanks between placeholders survive.
    const QList<QPair<QString, QByteArray>> voci = {
        {s("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
         "Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {s("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {s("word/document.xml"),
         (s("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") +
          corpo + s("<w:sectPr/></w:body></w:document>"))
             .toUtf8()},
        {s("word/styles.xml"), "<?xml version=\"1.0\"?><w:styles xmlns:w=\"x\"/>"},
    };
    // ASSERT_TRUE in a void helper ends only this helper, so the calling test goes on and fails
    // later on the missing template.
    QuaZip zip(file);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &v : voci) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(v.first)));
        f.write(v.second);
    }
}

// The paragraphs of a letter, joined by "|".
QString testoLettera(const QString &file)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(s("word/document.xml")))
        return QString();
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The text of every t element is appended to the current line until its paragraph closes. A
    // paragraph with no text gives an empty part between two '|'.
    QXmlStreamReader xml(f.readAll());
    QStringList paragrafi;
    QString riga;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            riga += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1String("p"))
            paragrafi << std::exchange(riga, QString());
    }
    return paragrafi.join(QLatin1Char('|'));
}

// Maps the backend to the TIPO_DATABASE value the program reads: SQLite 0, ODBC 1, any other 2.
int tipoDatabase(db::Backend b)
{
    return b == db::Backend::SQLite ? 0 : (b == db::Backend::ODBC ? 1 : 2);
}

class ElencoAnagrafiche : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // Installation 1001, firm 1 and user admin. The notifier is kept in messaggi so the tests can
    // read its messages and queue answers and inputs.
    void SetUp() override
    {
        salvate = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1001;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor(GetParam());
        messaggi->messages.clear();
        // A search that finds nothing is never answered Yes here (the card would wait modally).
        for (int i = 0; i < 10; ++i)
            messaggi->answers << false;
        // The registry file, the log folder and the main database path all point into the
        // archive's temporary folder.
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        IMPOSTAZIONI.DB_Principale = archivio->tempDir() + s("/ARCHIVIO.db");
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(GetParam());
        // Only categories C and F remain, and all accounts and sub-category links are removed, so
        // the searches see only the generated rows.
        for (const char *sql :
             {"DELETE FROM TB_TIPOANAGRAFICA", "DELETE FROM TB_ANAGRAFICA", "DELETE FROM TBU_SUBCATGCLI",
              "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
              "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')"})
            archivio->db().exec(s(sql));
        conti = generaConti();
        for (const Conto &c : conti)
            archivio->db().exec(
                s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, FISC_VIA, "
                  "FISC_NCIV, FISC_PROV, FISC_LOCALITA, CAP, TEL, E_MAIL, ANNULLATO, COD_SUBCATCLI) "
                  "VALUES (:C, 'C', :R, '', :CO, :N, :V, '1', :P, :L, '20100', '02 1234', 'a@b.it', :A, 0)"),
                {{s("C"), c.codice},
                 {s("R"), c.ragsoc},
                 {s("CO"), c.cognome},
                 {s("N"), c.nome},
                 {s("V"), c.via},
                 {s("P"), c.prov},
                 {s("L"), c.localita},
                 {s("A"), c.annullato}});
        // The one supplier, code 900, also matches "rossi", so the customer searches show they
        // never return another type. It is the only row the suppliers browser shows.
        archivio->db().exec(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (900, "
                              "'F', 'ROSSI FORNITORE', 0)"));
    }
    void TearDown() override
    {
        // FRM_ANAGRAFICA is the global that the opening command fills; deleting it here closes any
        // browser a test left open.
        if (FRM_ANAGRAFICA)
            delete FRM_ANAGRAFICA;
        IMPOSTA_NOTIFICA(nullptr);
        archivio.reset();
        IMPOSTAZIONI = salvate;
    }

    // The command opens the customers browser; the result is read from the FRM_ANAGRAFICA global
    // and is null if nothing was opened.
    TFRM_ANAGRAFICA *apri()
    {
        registerMasterdataCommands();
        EXPECT_TRUE(ESEGUI_COMANDO(Comandi::PRENOTAZIONI_MULTIPLE));
        return FRM_ANAGRAFICA;
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
    QVector<Conto> conti;
    ZUP_Setting salvate;
};

} // namespace

// Each case is run through CERCA_ANAGRAFICHE_ELENCO and compared, as sorted codes, with attesi
// over the generated data. Every case must also find something, so an empty pair can't pass.
TEST_P(ElencoAnagrafiche, SearchesFindExactlyTheExpectedAccounts)
{
    struct Caso {
        const char *nome;
        RICERCA_ANAGRAFICA r;
    };
    const auto caso = [](const char *ragsoc, const char *via = "", const char *prov = "",
                         bool attive = true) {
        RICERCA_ANAGRAFICA r;
        r.TIPO = s("C");
        r.RAGSOC = s(ragsoc);
        r.VIA = s(via);
        r.PROVINCIA = s(prov);
        r.SOLO_ATTIVE = attive;
        return r;
    };
    std::vector<Caso> casi = {
        {"all active", caso("")},
        {"all", caso("", "", "", false)},
        {"company word or whole person", caso("rossi mario")},
        {"apostrophe", caso("l'arte")},
        {"percent", caso("50%")},
        {"asterisk", caso("*")},
        {"underscore", caso("a_b")},
        {"double quotes", caso("\"il punto\"")},
        {"ampersand", caso("&")},
        {"apostrophe in surname", caso("d'angelo")},
        {"doubled blanks", caso("  rossi   mario ")},
        {"street", caso("", "garibaldi")},
        {"street with apostrophe", caso("", "dell'orso")},
        {"street with percent", caso("", "50%")},
        {"street with underscore", caso("", "a_b")},
        {"province", caso("", "", "MI")},
        {"province lower case", caso("", "", "rm")},
        {"name, province, archived too", caso("ditta", "", "TO", false)},
        {"nessuno", caso("", "", "(Nessuno)")},
    };
    RICERCA_ANAGRAFICA localita = caso("");
    localita.LOCALITA = s("Torino");
    casi.push_back({"locality", localita});
    RICERCA_ANAGRAFICA avanzata = caso("ditta");
    avanzata.AVANZATA = true;
    avanzata.COGNOME = s("rossi");
    casi.push_back({"advanced: company and surname", avanzata});
    RICERCA_ANAGRAFICA nome = caso("");
    nome.AVANZATA = true;
    nome.NOME = s("mari");
    nome.VIA = s("roma");
    casi.push_back({"advanced: first name and street", nome});

    db::Query q;
    for (const Caso &c : casi) {
        CERCA_ANAGRAFICHE_ELENCO(q, c.r);
        // "(Nessuno)" as province means no province filter, so its expectation is the plain
        // all-active search.
        QList<int> a = attesi(conti, c.r.PROVINCIA == QLatin1String("(Nessuno)") ? caso("") : c.r);
        std::sort(a.begin(), a.end());
        EXPECT_EQ(codici(q), a) << c.nome;
        EXPECT_FALSE(a.isEmpty()) << c.nome;
    }
    // The order: the company name, or the surname of a person.
    CERCA_ANAGRAFICHE_ELENCO(q, caso("rossi"));
    QStringList chiavi;
    for (int i = 0; i < q.RecordCount(); ++i) {
        const QString ragsoc = q.value(i, q.FieldIndex(s("RAGSOC"))).toString();
        chiavi << (ragsoc.isEmpty() ? q.value(i, q.FieldIndex(s("COGNOME"))).toString() : ragsoc).toUpper();
    }
    // The keys are upper-cased and compared with localeAwareCompare; equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(chiavi.begin(), chiavi.end(), [](const QString &x, const QString &y) {
        return QString::localeAwareCompare(x, y) < 0;
    })) << chiavi.join(s(" | ")).toStdString();
}

TEST_P(ElencoAnagrafiche, WindowFromItsCommandSearchesAndFollowsTheRow)
{
    // The command opens with all active customers listed and the first row current.
    TFRM_ANAGRAFICA *form = apri();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), s("Anagrafica Clienti "));
    auto *griglia = form->findChild<QTableView *>(s("DBG_ANAGRAFICHE"));
    RICERCA_ANAGRAFICA tutte;
    tutte.TIPO = s("C");
    EXPECT_EQ(codici(form->Q_ANAGRAFICHE).size(), attesi(conti, tutte).size());
    EXPECT_TRUE(griglia->isVisible());
    // The highlighted row is the current account.
    EXPECT_EQ(ANAGRAFICA_CORRENTE.CODICE,
              form->Q_ANAGRAFICHE.value(0, form->Q_ANAGRAFICHE.FieldIndex(s("CODICE"))).toInt());
    // Moving the current index updates ANAGRAFICA_CORRENTE to row 3's code and name.
    griglia->setCurrentIndex(griglia->model()->index(3, 0));
    const int codice = form->Q_ANAGRAFICHE.value(3, form->Q_ANAGRAFICHE.FieldIndex(s("CODICE"))).toInt();
    EXPECT_EQ(ANAGRAFICA_CORRENTE.CODICE, codice);
    EXPECT_EQ(ANAGRAFICA_CORRENTE.RAGSOC, griglia->model()->index(3, 0).data().toString());

    // Name, street and province typed, archived accounts too, Enter in a search field.
    auto *attive = form->findChild<QCheckBox *>(s("CB_SOLO_ATTIVE"));
    // Clicking the check box switches from active accounts only to all accounts, and its caption
    // becomes TUTTE.
    attive->click();
    EXPECT_EQ(attive->text(), s("TUTTE"));
    form->findChild<QLineEdit *>(s("RIC_RAGSOC"))->setText(s("ditta"));
    form->findChild<QLineEdit *>(s("RIC_VIA"))->setText(s("garibaldi"));
    form->findChild<QComboBox *>(s("DBProvincie"))->setCurrentText(s("RM"));
    // Enter in the name field runs the search with all three filters, including archived accounts.
    QTest::keyClick(form->findChild<QLineEdit *>(s("RIC_RAGSOC")), Qt::Key_Return);
    RICERCA_ANAGRAFICA r;
    r.TIPO = s("C");
    r.SOLO_ATTIVE = false;
    r.RAGSOC = s("ditta");
    r.VIA = s("garibaldi");
    r.PROVINCIA = s("RM");
    QList<int> a = attesi(conti, r);
    std::sort(a.begin(), a.end());
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(codici(form->Q_ANAGRAFICHE), a);
    EXPECT_EQ(griglia->model()->rowCount(), a.size());

    // Nothing found: the question, answered No, and the grid hidden.
    messaggi->answers << false;
    form->findChild<QLineEdit *>(s("RIC_RAGSOC"))->setText(s("nessuno così"));
    form->SB_TROVAClick();
    EXPECT_TRUE(
        messaggi->messages.contains(s("Nessuna anagrafica \"Clienti\" trovata: vuoi inserirne una nuova ?")));
    // When nothing is found and the answer is No, the grid is hidden.
    EXPECT_FALSE(griglia->isVisible());

    // The spreadsheet of the list.
    form->findChild<QLineEdit *>(s("RIC_RAGSOC"))->setText(s("l'arte"));
    form->SB_TROVAClick();
    // The export writes FILE_ELENCO_ANAGRAFICHE for type C and ends with a message naming the
    // file.
    form->Esporta_xls();
    const QString file = FILE_ELENCO_ANAGRAFICHE(s("C"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(messaggi->messages.contains(s("Termine esportazione  [") + file + QLatin1Char(']')));
    // names and phones: no rights for others
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOwner);

    // F4 merges the highlighted account into the typed one; the grid returns to a code that still exists.
    messaggi->inputs << s("102");
    messaggi->answers << false; // the merged account's search finds nothing: no new account
    griglia->setFocus();
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    ASSERT_EQ(ANAGRAFICA_CORRENTE.CODICE, 101);
    QTest::keyClick(griglia, Qt::Key_F4);
    // After F4, account 101 is gone from the archive and from the refreshed list.
    EXPECT_EQ(archivio->db().scalar(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE = 101")).toInt(), 0);
    EXPECT_FALSE(codici(form->Q_ANAGRAFICHE).contains(101));
}

// A search that failed (the server out of reach) shows its error and never reads as "nothing
// found": no offer of a new customer, which would be a duplicate.
TEST_P(ElencoAnagrafiche, FailedSearchIsNeverNothingFound)
{
    TFRM_ANAGRAFICA *form = apri();
    ASSERT_NE(form, nullptr);
    messaggi->messages.clear();
    const QSqlError persa(s("Lost connection to server during query"), QString(), QSqlError::ConnectionError,
                          s("2013"));
    // The hook throws a connection-lost error for every statement reading TB_ANAGRAFICA, so the
    // search fails before returning rows. It is cleared straight after, so the retry runs
    // normally.
    db::Database::setStatementHook([&persa](db::Database &, const QString &sql) {
        if (sql.contains(s("FROM TB_ANAGRAFICA")))
            throw db::DbError::connectionLost(s("Il server dell'archivio non è raggiungibile."), persa, sql);
    });
    form->SB_TROVAClick();
    db::Database::setStatementHook({});
    // Exactly one message: the error, with no question about inserting a new account.
    ASSERT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_TRUE(messaggi->messages.first().startsWith(s("Il server dell'archivio non è raggiungibile.")));
    // The driver's text goes to the log, not on the screen.
    EXPECT_FALSE(messaggi->messages.first().contains(s("Lost connection")));

    // The server back: the same search finds the customers.
    messaggi->messages.clear();
    form->SB_TROVAClick();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_GT(form->Q_ANAGRAFICHE.RecordCount(), 0);
}

TEST_P(ElencoAnagrafiche, PinnedCategoryNarrowsTheFirstSearchUntilCleared)
{
    // Sub-category 200 MULTIPLA is tied to category C and given to accounts 101, 102, 103 and 110.
    // The browser opens with it chosen and lists only those of the four that are active.
    archivio->db().exec(s("DELETE FROM TB_SUBCATEGCLI WHERE CODICE = 200"));
    archivio->db().exec(s("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (200, 'MULTIPLA')"));
    archivio->db().exec(s("INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 200)"));
    archivio->db().exec(
        s("UPDATE TB_ANAGRAFICA SET COD_SUBCATCLI = 200 WHERE CODICE IN (101, 102, 103, 110)"));
    TFRM_ANAGRAFICA *form = apri();
    ASSERT_NE(form, nullptr);
    auto *categoria = form->findChild<QComboBox *>(s("CB_CATEGORIA"));
    EXPECT_EQ(categoria->currentText(), s("MULTIPLA"));
    EXPECT_EQ(codici(form->Q_ANAGRAFICHE), (QList<int>{101, 102, 103})); // 110 is archived
    // Clearing the combo and searching again lifts the narrowing, back to every active customer.
    categoria->setCurrentText(QString());
    form->SB_TROVAClick();
    RICERCA_ANAGRAFICA tutte;
    tutte.TIPO = s("C");
    EXPECT_EQ(codici(form->Q_ANAGRAFICHE).size(), attesi(conti, tutte).size());
}

TEST_P(ElencoAnagrafiche, MainWindowSideBarOpensOneSuppliersBrowser)
{
    // The main window is given a firm row and a loaded Q_DITTA before it is built. The inner block
    // destroys the window before Accesso_dati is deleted.
    archivio->db().exec(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1001)"));
    Accesso_dati = new TAccesso_dati;
    APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    {
        TFRM_MAIN finestra;
        registerMasterdataCommands();
        finestra.resize(1280, 800);
        finestra.show();
        auto *distributori = finestra.findChild<QToolButton *>(s("BL_DISTRIBUTORI"));
        ASSERT_NE(distributori, nullptr);
        ASSERT_TRUE(distributori->isEnabled());
        // The side button opens the browser for suppliers (type F), where only account 900 exists.
        distributori->click();
        ASSERT_NE(FRM_ANAGRAFICA, nullptr);
        EXPECT_EQ(FRM_ANAGRAFICA->TIPO_ANAGRAFICA, s("F"));
        EXPECT_EQ(FRM_ANAGRAFICA->windowTitle(), s("Anagrafica Fornitori "));
        EXPECT_EQ(codici(FRM_ANAGRAFICA->Q_ANAGRAFICHE), QList<int>{900});
        // One instance: the command shows the same window.
        distributori->click();
        ASSERT_EQ(finestra.AREA_FIGLI()->subWindowList().size(), 1);
        finestra.AREA_FIGLI()->subWindowList().constFirst()->close();
        // The closed sub-window is deleted on the deferred-delete pass, and after it
        // FRM_ANAGRAFICA is null again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FRM_ANAGRAFICA, nullptr);
    }
    delete Accesso_dati;
    Accesso_dati = nullptr;
}

TEST_P(ElencoAnagrafiche, WordLetterWritesTheAccountsAddressOrOneLetterPerSchool)
{
    QTemporaryDir cartella;
    // The template's placeholders such as %%NOME%% are filled from the account, or from each
    // school for %%N_SCUOLA%% and the address.
    IMPOSTAZIONI.DOCUMENTO_001 = cartella.filePath(s("lettera.docx"));
    scriviModello(IMPOSTAZIONI.DOCUMENTO_001,
                  {s("%%NOME%% %%COGNOME%%"), s("%%N_SCUOLA%%"), s("%%FISC_VIA%% %%FISC_NCIV%%"),
                   s("%%CAP%% %%FISC_LOCALITA%% (%%FISC_PROV%%)")});
    QStringList aperte;
    // Written letters are recorded in aperte instead of being opened.
    ServizioSostituito<void(const QString &)> apertura(SERVIZI().apriLettera,
                                                       [&](const QString &file) { aperte << file; });
    // Account 101 teaches in both schools; 102 teaches in none.
    archivio->db().exec(
        s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, CAP) VALUES "
          "(1, 'LICEO VOLTA', 'VIA DANTE', '3', 'Como', 'CO', '22100'), "
          "(2, 'ISTITUTO FERMI', 'VIA PO', '9', 'Lecco', 'LC', '23900')"));
    archivio->db().exec(
        s("INSERT INTO SCUO_INSEGNANTI (COD_ANAGRAFICA, COD_SCUOLA) VALUES (101, 1), (101, 2)"));

    TFRM_ANAGRAFICA *form = apri();
    ASSERT_NE(form, nullptr);
    auto *griglia = form->findChild<QTableView *>(s("DBG_ANAGRAFICHE"));
    form->findChild<QLineEdit *>(s("RIC_RAGSOC"))->setText(s("l'arte"));
    form->SB_TROVAClick();
    griglia->setFocus();
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    ASSERT_EQ(ANAGRAFICA_CORRENTE.CODICE, 101);
    // Each call clears the recorded files, answers and messages, queues one answer to the
    // school-address question, presses F11 and returns the sorted texts of the letters written.
    const auto lettere = [&](bool scuola) {
        aperte.clear();
        messaggi->answers.clear();
        messaggi->answers << scuola;
        messaggi->messages.clear();
        QTest::keyClick(griglia, Qt::Key_F11);
        EXPECT_TRUE(messaggi->messages.contains(s("Vuoi stampare l'indirizzo della scuola ?")));
        QStringList testi;
        for (const QString &f : aperte)
            testi << testoLettera(f);
        testi.sort();
        return testi;
    };
    // No: one letter to the account's own address.
    EXPECT_EQ(lettere(false),
              QStringList{s("LUCA ROSSI| |VIA GARIBALDI 1|20100 Milano (RM)")}); // an empty value is a blank
    // Yes: one letter for each school where it teaches, with the school's address.
    EXPECT_EQ(lettere(true), (QStringList{s("LUCA ROSSI|ISTITUTO FERMI|VIA PO 9|23900 Lecco (LC)"),
                                          s("LUCA ROSSI|LICEO VOLTA|VIA DANTE 3|22100 Como (CO)")}));
    // An account that teaches nowhere: no letter, nothing said.
    form->findChild<QLineEdit *>(s("RIC_RAGSOC"))->setText(s("sconto"));
    form->SB_TROVAClick();
    griglia->setFocus();
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    ASSERT_EQ(ANAGRAFICA_CORRENTE.CODICE, 102);
    EXPECT_TRUE(lettere(true).isEmpty());
    // The question is the only message, so nothing else was said about the empty result.
    EXPECT_EQ(messaggi->messages.size(), 1);
}

TEST_P(ElencoAnagrafiche, PrintWindowOffersThePresentProgramsAndRunsTheChosenOneWithItsArguments)
{
    // Each of the eight names gets a copy of the fixture executable with owner-only rights; the
    // offered list below is what these eight files produce.
    QTemporaryDir programmi;
    const QString registro = programmi.filePath(s("stampe.txt"));
    for (const char *nome :
         {"ZUP_STAMPA_001", "ZUP_STAMPA_003", "ZUP_STAMPA_SAGGI", "ZUP_STAMPA_IVA", "ZUP_STAMPA_007_CDS_22",
          "ZUP_STAMPA_INSOLUTI", "ZUP_STAMPA_001_ETICHETTE", "ZUP_STAMPA_001_ETICHETTE_1092"}) {
        const QString file = programmi.filePath(s(nome));
        ASSERT_TRUE(QFile::copy(s(ZUP_FIXTURES_DIR "/masterdata/ZUP_STAMPA_SOSTITUTO"), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // DB_Secondario points into the folder that holds the copied programs.
    IMPOSTAZIONI.DB_Secondario = programmi.filePath(s("ARCHIVIO.mdb"));
    // The variable names the file from which each call is read back: the program name followed by
    // its arguments, separated by '|'.
    qputenv("ZUP_TEST_STAMPE", registro.toUtf8());

    TFRM_ANAGRAFICA *form = apri();
    ASSERT_NE(form, nullptr);
    const int codice = ANAGRAFICA_CORRENTE.CODICE;
    ASSERT_GT(codice, 0);
    // Province RM and an empty locality reach the list and labels programs as "RM" and
    // "(Nessuno)".
    form->findChild<QComboBox *>(s("DBProvincie"))->setCurrentText(s("RM"));
    form->findChild<QComboBox *>(s("CB_LOCALITA"))->setCurrentText(QString());
    form->SB_STAMPEClick();
    auto *voci = form->findChild<QComboBox *>(s("CB_TIPO_STAMPA"));
    QStringList elenco;
    for (int i = 0; i < voci->count(); ++i)
        elenco << voci->itemText(i);
    // The agents' unpaid list only for agents; the deliveries print always.
    EXPECT_EQ(elenco,
              (QStringList{s("Stampa elenco Anagrafiche"), s("Stampa Etichette"), s("2   - Stampa ADOZIONI"),
                           s("4   - Stampa elenco SAGGI"), s("6   - Stampa Consegnato"),
                           s("Stampa distinta IVA"), s("Stampa Situazione Conti Deposito (22)")}));
    EXPECT_EQ(voci->currentIndex(), 0);

    const QString db = IMPOSTAZIONI.DB_Principale, c = QString::number(codice);
    struct Caso {
        const char *voce;
        int installazione;
        QStringList chiamata;
    };
    // Under installation 1092 the labels entry runs its _1092 program. The adoptions, samples and
    // deposit programs get the current account's code last; the samples one has two "00000000"
    // arguments before it. The VAT list gets only the database.
    const Caso casi[] = {
        {"Stampa elenco Anagrafiche",
         1001,
         {s("ZUP_STAMPA_001"), db, s("C"), s("(Nessuno)"), s("RM"), s("(Nessuno)")}},
        {"Stampa Etichette",
         1001,
         {s("ZUP_STAMPA_001_ETICHETTE"), db, s("C"), s("(Nessuno)"), s("RM"), s("(Nessuno)")}},
        {"Stampa Etichette",
         1092,
         {s("ZUP_STAMPA_001_ETICHETTE_1092"), db, s("C"), s("(Nessuno)"), s("RM"), s("(Nessuno)")}},
        {"2   - Stampa ADOZIONI", 1001, {s("ZUP_STAMPA_003"), db, c}},
        {"4   - Stampa elenco SAGGI", 1001, {s("ZUP_STAMPA_SAGGI"), db, s("00000000"), s("00000000"), c}},
        {"Stampa distinta IVA", 1001, {s("ZUP_STAMPA_IVA"), db}},
        {"Stampa Situazione Conti Deposito (22)", 1001, {s("ZUP_STAMPA_007_CDS_22"), db, s("0"), s("0"), c}},
    };
    for (const Caso &caso : casi) {
        // The record file is removed before each run, so a call that never happened fails the open
        // instead of reading the previous call.
        QFile::remove(registro);
        IMPOSTAZIONI.ZUPCOD = caso.installazione;
        voci->setCurrentIndex(voci->findText(s(caso.voce)));
        form->findChild<QPushButton *>(s("BT_STAMPA"))->click();
        QFile f(registro);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caso.voce;
        EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('|')), caso.chiamata)
            << caso.voce;
    }
    IMPOSTAZIONI.ZUPCOD = 1001;
    // The environment variable is not part of the saved settings, so it is removed here.
    qunsetenv("ZUP_TEST_STAMPE");
}

// Every test of the suite runs on each backend that testdb::availableBackends reports.
INSTANTIATE_TEST_SUITE_P(Backend, ElencoAnagrafiche, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

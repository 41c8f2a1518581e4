// The article card, the article situation, the publisher-supplier association, the article
// quick search, the account card and the municipalities dialog, on a small demo archive.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "masterdata/forms/account_screenshots.h"
#include "masterdata/forms/article_screenshots.h"
#include "masterdata/forms/article_search.h"
#include "masterdata/municipalities.h"

#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// A copy of a new archive open as "ARCHIVIO_DATI" with the settings of an installation, for as
// long as it lives.
class ArchivioDemo
{
  public:
    // First resets the settings to defaults, so values left by earlier shots cannot leak in. It
    // also installs a RecordingNotifier, which the destructor removes.
    explicit ArchivioDemo(int zupcod)
    {
        IMPOSTAZIONI = ZUP_Setting();
        // The copy is made while ZUPCOD is 1048, whatever the caller asks for. The requested
        // zupcod takes effect only afterwards, for the forms run on this archive.
        IMPOSTAZIONI.ZUPCOD = 1048;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        m_archivio = testdb::UpgradedArchive::copyFor();
        IMPOSTAZIONI.ZUPCOD = zupcod;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        // The log path and the main database both point at the copy, so forms opened while this
        // object lives read and write the copy.
        IMPOSTAZIONI.SENTIERO_LOG = m_archivio->tempDir() + QLatin1Char('/');
        IMPOSTAZIONI.DB_Principale = m_archivio->location();
        // The March 2024 stock range contains the invoice that libroDemo dates 4 March 2024.
        IMPOSTAZIONI.MAGAZZINO_DAL = QStringLiteral("01/03/2024");
        IMPOSTAZIONI.MAGAZZINO_AL = QStringLiteral("31/03/2024");
        OPZIONI_GENERALI = Parametri_Generali();
        // Account type C gets subcategory 5. The account inserted by anagrafiche uses it through
        // COD_SUBCATCLI 5.
        esegui({"DELETE FROM TB_TIPOANAGRAFICA",
                "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
                "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')",
                "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (5, 'PRIVATI')",
                "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 5)",
                "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'LIBRERIA ALFA')"});
    }
    // The archive is dropped first. Then the notifier is removed and the settings are reset to
    // defaults, not to the values they had before the constructor.
    ~ArchivioDemo()
    {
        m_archivio.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }
    // Statements run in the order given, and their results are not checked.
    void esegui(std::initializer_list<const char *> istruzioni) const
    {
        for (const char *i : istruzioni)
            m_archivio->db().exec(QString::fromUtf8(i));
    }
    db::Database &db() const { return m_archivio->db(); }

  private:
    // Owns the archive copy. Resetting it ends the copy's lifetime.
    std::unique_ptr<testdb::TestDatabase> m_archivio;
};

// A school book with its publisher, distributor, a stock count and a March invoice.
void libroDemo(const ArchivioDemo &demo)
{
    // Article 10 is listed at 22.5 with QTA 4 and has a 1 January inventory of 6. Article 11 has
    // no stock. Publishers 1 and 2 are tied to supplier 20, while publisher 3 has no supplier.
    demo.esegui(
        {"INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 4% editoria', 4, 0)",
         "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, COD_MONETA, SIMBOLO) VALUES (1, 'Euro', 'EUR', '€')",
         "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_SOTTOCATEG, TIT_LINEA, RIFERI_EAN) "
         "VALUES (1, 'LIBRI SCOLASTICI', 'Materia', 'Autore', 'ISBN')",
         "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (1, 'ZANICHELLI', '88081')",
         "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'MONDADORI EDUCATION')",
         "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'LATERZA')",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV, TEL) "
         "VALUES (20, 'F', 'ALFA DISTRIBUZIONE LIBRI', 'Treviso', 'TV', '0422 123456')",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME) VALUES (21, 'C', '', 'ROSSI', "
         "'MARIO')",
         "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 20, 1)",
         "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (2, 20, 1)",
         "INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, CODBAR_UNITARIO, L_ISBN, CATEGORIA, SUBCATEGORIA, "
         "MARCA, "
         "DESCRIZIONE, LINEA, L_PAGINE, L_EDIZIONE, PREZZO, PREZZO_ACQ, COD_IVA, COD_VALUTA, QTA, QTA_MIN, "
         "SC_VENDITA, "
         "IVAINCLUSA, IVAINCLUSAA) VALUES (10, 'MAT1', '9788808123459', '8808123459', 1, 0, 1, 'MATEMATICA "
         "INSIEME 1', "
         "'Bianchi, Verdi', 320, '2', 22.5, 18, 1, 1, 4, 0, 0, 1, 0)",
         "INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, CATEGORIA, MARCA, DESCRIZIONE, PREZZO, COD_IVA, "
         "COD_VALUTA, QTA) "
         "VALUES (11, 'MAT2', 1, 1, 'MATEMATICA INSIEME 2', 23.9, 1, 1, 0)",
         "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) VALUES (10, "
         "'20240101', 6, 1)",
         "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (1, 'Fattura', 'FT')"});
    // Customer 21 buys 2 copies of article 10 at 22.5 on a paid document of type 1, with IVA at 4%
    // included in the price.
    provadoc::scriviDocumento(demo.db(),
                              {.tipo = 1,
                               .anagrafica = 21,
                               .data = QDate(2024, 3, 4),
                               .numero = QStringLiteral("12"),
                               .pagato = true},
                              {{.prezzo = 22.5,
                                .qta = 2,
                                .codiceIva = 1,
                                .aliquota = 4,
                                .ivaInclusa = true,
                                .articolo = 10,
                                .qtaVendita = 2,
                                .descrizione = QStringLiteral("MATEMATICA INSIEME 1")}},
                              1);
}

// The pictures a save function writes into a folder, taken on the demo archive; `file` of them.
QImage dallaCartella(const QString &file,
                     const std::function<void(const ArchivioDemo &, const QString &)> &salva, int zupcod)
{
    // The folder is declared outside the inner scope, so the pictures are still on disk when they
    // are read. The demo archive and its settings are torn down before the read.
    QTemporaryDir cartella;
    {
        ArchivioDemo demo(zupcod);
        salva(demo, cartella.path());
    }
    // If the save function did not write this file, the result is a null QImage.
    return QImage(QDir(cartella.path()).filePath(file));
}

// Called once for each of the three article pictures. Each call rebuilds the demo archive and
// reruns saveArticleScreenshots, then loads only the file asked for.
QImage articoli(const QString &file)
{
    return dallaCartella(
        file,
        [](const ArchivioDemo &demo, const QString &cartella) {
            libroDemo(demo);
            // Uses article 10, the book that libroDemo gives stock, an inventory and an invoice.
            saveArticleScreenshots(cartella, 10);
        },
        1048);
}

// Types "matematica" into the title field and presses Return. Both demo articles have that word in
// their description, so the grab shows two results. Returns a null image if the window is never
// exposed.
QImage ricercaArticoli()
{
    ArchivioDemo demo(1048);
    libroDemo(demo);
    TFRM_RICARTVELOCE form;
    form.resize(900, 520);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return QImage();
    // Assumes the form has a QLineEdit named E_DESCRIZIONE.
    auto *titolo = form.findChild<QLineEdit *>(QStringLiteral("E_DESCRIZIONE"));
    QTest::keyClicks(titolo, QStringLiteral("matematica"));
    QTest::keyClick(titolo, Qt::Key_Return);
    return form.grab().toImage();
}

// Runs with zupcod 1001, unlike the article pictures, which use 1048.
QImage anagrafiche(const QString &file)
{
    return dallaCartella(
        file,
        [](const ArchivioDemo &demo, const QString &cartella) {
            // The municipalities are filled first. The UPDATE then gives Treviso the same CAP
            // 31100 as the account's address.
            RIEMPI_PROVINCE_E_COMUNI();
            demo.esegui(
                {"UPDATE Localita SET CAP = '31100' WHERE DESCR_LOCALITA = 'Treviso'",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COGNOME, NOME, PIVA, "
                 "CF, "
                 "FISC_VIA, FISC_NCIV, FISC_LOCALITA, FISC_PROV, CAP, TEL, E_MAIL, ANNULLATO, COD_NAZIONE) "
                 "VALUES (12, 'C', 5, '', 'ROSSI', 'MARIO', '', 'RSSMRA80C15A074J', 'Via Roma', '5', "
                 "'Treviso', "
                 "'TV', '31100', '0422 123456', 'mario.rossi@esempio.it', 0, 1)"});
            saveAccountScreenshots(cartella);
        },
        1001);
}

} // namespace

void registerMasterdata(Shots &shots)
{
    // Each lambda captures the literal's pointer, which stays valid because string literals have
    // static storage.
    for (const char *file : {"article-card.png", "article-situation.png", "association.png"})
        shots.push_back({QString::fromLatin1(file), [file] { return articoli(QString::fromLatin1(file)); }});
    shots.push_back({QStringLiteral("article-search.png"), ricercaArticoli});
    for (const char *file : {"scheda-anagrafica.png", "comuni-cap.png"})
        shots.push_back(
            {QString::fromLatin1(file), [file] { return anagrafiche(QString::fromLatin1(file)); }});
}

} // namespace screenshots

namespace
{
// Order 30 is the lowest of the three registrations shown, so these shots are taken first.
const screenshots::Registration registration(30, screenshots::registerMasterdata);
} // namespace

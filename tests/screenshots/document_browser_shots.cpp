// The document browser on a publisher's orders of the year (states, lines and their totals) and
// the header card of one of them.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "documents/forms/document_browser_form.h"
#include "documents/forms/header_card_form.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QTest>

namespace screenshots
{

namespace
{

// Four supplier orders of the year with their lines; the archive lives while the picture is taken.
std::unique_ptr<testdb::TestDatabase> archivioOrdini()
{
    // Resets the settings for installation 1000, company 1 and user admin, and installs a
    // recording notifier. It then makes an SQLite copy and points the registry at a file in the
    // copy's directory.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor(db::Backend::SQLite);
    Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
    db::Database &d = archivio->db();
    // Each table is emptied before its rows go in, so the two suppliers (50 and 51) and the two
    // document types (10 and 3) are the only rows.
    for (
        const char *sql : {
            "DELETE FROM TB_TIPOANAGRAFICA",
            "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
            "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')",
            "DELETE FROM TB_ANAGRAFICA",
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) VALUES (50, 'F', "
            "'MONDADORI EDUCATION S.P.A.', 'Milano', 'MI')",
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) VALUES (51, 'F', "
            "'ZANICHELLI EDITORE S.P.A.', 'Bologna', 'BO')",
            "DELETE FROM TB_TIPIDOC",
            "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine fornitore', 'ORD')",
            "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (3, 'D.d.t.', 'DDT')",
            "DELETE FROM TB_DOCUMENTI",
            "DELETE FROM TB_MOVIMENTO",
            "DELETE FROM TB_ARTICOLO",
        })
        bound::exec(d, s(sql));
    const char *titoli[] = {"Matematica blu 2.0 - Volume 1", "Il nuovo Amaldi per i licei scientifici",
                            "Grammatica attiva - Edizione verde", "Storia e geostoria 1",
                            "English File Intermediate"};
    // Articles 101 to 105. COD_INTERNO is "978880" followed by 1000+a, and the barcode is "978880"
    // followed by 1000000+a. The price is 18.9+3a, so article 105 (a=4) costs 30.9.
    for (int a = 0; a < 5; ++a)
        bound::exec(d,
                    s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO, PREZZO, "
                      "MARCA, QTA) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                    {101 + a, s(titoli[a]), s("978880%1").arg(1000 + a), s("978880%1").arg(1000000 + a),
                     18.9 + 3 * a});
    const int anno = QDate::currentDate().year();
    for (int o = 1; o <= 4; ++o) {
        QList<provadoc::Riga> righe;
        for (int r = 0; r < 5; ++r)
            righe.append({.prezzo = 18.9 + 3 * r,
                          .qta = double(5 + 3 * r + o),
                          .codiceIva = 0,
                          .aliquota = 4,
                          .tipo = s("O"),
                          .sc1 = 20,
                          .articolo = 101 + r,
                          .descrizione = s(titoli[r]),
                          .stato = o == 1 ? 12 : (o == 2 && r < 2 ? 12 : 0)});
        provadoc::scriviDocumento(d,
                                  {.tipo = 10,
                                   .anagrafica = o % 2 ? 50 : 51,
                                   .data = QDate(anno, 1, 8).addDays(7 * o),
                                   .numero = QString::number(o)},
                                  righe, o);
    }
    // Only order 4 gets a payment text and three parcels.
    bound::exec(d, s("UPDATE TB_DOCUMENTI SET PAGAMENTO = 'Rimessa diretta 60 gg d.f.', N_COLLI = 3 WHERE "
                     "CODICE = 4"));
    // Returned to the caller, which keeps the archive alive until its picture is taken.
    return archivio;
}

QImage elenco()
{
    auto archivio = archivioOrdini();
    TFRM_DOCUMENTI f;
    f.resize(1180, 640);
    f.show();
    // Selects document type 10 on side "F" after the form is shown.
    f.SELEZIONA_TIPO_DOCUMENTO(10, s("F"));
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    QApplication::processEvents();
    return f.grab().toImage();
}

QImage scheda()
{
    auto archivio = archivioOrdini();
    TFRM_SCHEDA_005 f;
    // The header card of order 4, the one with payment text and parcels; it is closed after the
    // grab.
    f.CODICE_DOCUMENTO = 4;
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    QApplication::processEvents();
    const QImage immagine = f.grab().toImage();
    f.close();
    return immagine;
}

} // namespace

void registerDocumentBrowser(Shots &shots)
{
    shots.push_back({QStringLiteral("document-browser.png"), elenco});
    shots.push_back({QStringLiteral("document-header-card.png"), scheda});
}

} // namespace screenshots

namespace
{
// Passes registerDocumentBrowser to the screenshot runner along with the value 116.
const screenshots::Registration registration(116, screenshots::registerDocumentBrowser);
} // namespace

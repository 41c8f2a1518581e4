// The exchange window after an import of the transfer folder, with the "Controllo" list of an
// export beside it.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "documents/exchange.h"
#include "documents/forms/exchange_form.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace screenshots
{

namespace
{

// Sets up a SQLite archive copy, a registry file and a transfer folder, all in temporary
// locations. It exports every delivery note, then grabs the window with its "Controllo" tool
// window beside it.
QImage esportazione()
{
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor(db::Backend::SQLite);
    Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
    QTemporaryDir cartella;
    scambio::SCRIVI_DIR_TRASFERIMENTO(cartella.path());
    db::Database &d = archivio->db();
    for (const char *sql : {
             "DELETE FROM TB_ANAGRAFICA",
             "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA) VALUES (1, 'C', 'ISTITUTO "
             "COMPRENSIVO "
             "G. MAZZINI', '80012345678')",
             "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA) VALUES (2, 'C', 'LICEO SCIENTIFICO "
             "E. "
             "FERMI', '80087654321')",
             "DELETE FROM TB_TIPIDOC",
             "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (1, 'Fattura')",
             "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (3, 'D.d.t.')",
             "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (5, 'Fattura differita')",
             "DELETE FROM TB_DOCUMENTI",
             "DELETE FROM TB_MOVIMENTO",
         })
        bound::exec(d, s(sql));
    // With anagrafica 1 + i % 2, notes 41 and 43 go to customer 2 and notes 42 and 44 to customer
    // 1. They are dated 11 to 14 September 2025.
    for (int i = 1; i <= 4; ++i)
        provadoc::scriviDocumento(d,
                                  {.tipo = 3,
                                   .anagrafica = 1 + i % 2,
                                   .data = QDate(2025, 9, 10 + i),
                                   .numero = QString::number(40 + i)},
                                  {}, i);
    TFRM_ESPORTA_001 f;
    f.resize(520, 240);
    f.show();
    // Selects the combo entry whose data is 3, the delivery-note type. If no entry had that data,
    // findData would return -1 and the combo would be left with no selection.
    f.TIPO->setCurrentIndex(f.TIPO->findData(3));
    f.EsportaTutto1->trigger();
    f.Controllo->move(f.width() + 20, 0);
    // These labels are overwritten with fixed text, so the image shows the same values on every
    // run.
    f.LB_TEMPO->setText(s("0,412 ms"));
    f.LB_ARTICOLI->setText(s("N° schede articoli aggiunte : 0"));
    if (!QTest::qWaitForWindowExposed(&f))
        return QImage();
    QApplication::processEvents();
    // The window and its tool window side by side.
    const QImage finestra = f.grab().toImage();
    // The tool window is scaled to the main window's height plus 200. The composed image is both
    // widths plus a 10-pixel gap wide, and as tall as the taller part.
    const QImage controllo = f.Controllo->grab().toImage().scaledToHeight(finestra.height() + 200);
    QImage insieme(finestra.width() + controllo.width() + 10, std::max(finestra.height(), controllo.height()),
                   QImage::Format_ARGB32);
    insieme.fill(Qt::white);
    {
        QPainter p(&insieme);
        p.drawImage(0, 0, finestra);
        p.drawImage(finestra.width() + 10, 0, controllo);
    }
    // Closed after both grabs so the tool window does not stay open after the shot.
    f.Controllo->close();
    return insieme;
}

} // namespace

void registerExchange(Shots &shots)
{
    shots.push_back({QStringLiteral("document-exchange.png"), esportazione});
}

} // namespace screenshots

namespace
{
const screenshots::Registration registration(115, screenshots::registerExchange);
} // namespace

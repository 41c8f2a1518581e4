// The catalogue tables, the administrative tables, the stock count after a search and the
// stock-taking situation, on the stock tests' small shop.

#include "screenshots.h"

#include "masterdata/forms/admin_tables.h"
#include "stock/forms/catalogue_tables_form.h"
#include "stock/forms/stock_count_form.h"
#include "stock/forms/stocktaking_form.h"
#include "stock/stock_count.h"
#include "stock/stock_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace screenshots
{

namespace
{

// Returns a null image when the window is never exposed; processEvents lets pending paint run
// before the grab.
QImage foto(QWidget &finestra, const QSize &dimensione)
{
    finestra.resize(dimensione);
    finestra.show();
    if (!QTest::qWaitForWindowExposed(&finestra))
        return QImage();
    QApplication::processEvents();
    return finestra.grab().toImage();
}

// The catalogue tables form is opened on a fresh SQLite shop with no extra rows.
QImage tabelle()
{
    stock_test::Negozio n(db::Backend::SQLite);
    TFRM_TABELLE t;
    return foto(t, QSize(1000, 720));
}

// Payment terms are replaced by one term tied to deadline type 1, whose two TB_PAGAGIORNI rows
// give deadlines at 30 and 60 days. PAGINA_INIZIALE is set to 0 before the grab.
QImage tabelleAmministrative()
{
    stock_test::Negozio n(db::Backend::SQLite);
    n.esegui("INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (1, 'Ricevuta bancaria')");
    n.esegui("DELETE FROM TB_PAGAMENTI");
    n.esegui("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, COD_TIPOSCADENZA, RIBA) "
             "VALUES (1, 'RIBA 30/60 GG FM', 'FM', 1, 1)");
    n.esegui("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (1, 30)");
    n.esegui("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (1, 60)");
    TFRM_TABELLE_A t;
    t.PAGINA_INIZIALE = 0;
    return foto(t, QSize(760, 760));
}

QImage conteggio()
{
    stock_test::Negozio n(db::Backend::SQLite);
    // The answer 3 is queued before the search, so an input asked for during SB_CERCAClick gets it
    // without a dialog.
    n.messaggi->inputs = {QStringLiteral("3")};
    TFRM_INVENTARI f;
    auto *marca = f.findChild<QComboBox *>(QStringLiteral("CB_MARCA"));
    // The publisher is chosen by its shown text, not by its index.
    marca->setCurrentIndex(marca->findText(QStringLiteral("ZANICHELLI")));
    f.SB_CERCAClick();
    return foto(f, QSize(900, 560));
}

QImage situazione()
{
    stock_test::Negozio n(db::Backend::SQLite);
    // Count rows for articles 11 and 13 at 20240614, before the stock-taking of that date is
    // chosen.
    n.conteggio(11, "20240614", 12, 15, 20);
    n.conteggio(13, "20240614", 3, 9.9, 15);
    TFRM_INVENTARIO_01 f;
    f.SCEGLI_INVENTARIO(1, QStringLiteral("20240614"));
    return foto(f, QSize(1100, 600));
}

} // namespace

void registerStock(Shots &shots)
{
    shots.push_back({QStringLiteral("catalogue-tables.png"), tabelle});
    shots.push_back({QStringLiteral("admin-tables.png"), tabelleAmministrative});
    shots.push_back({QStringLiteral("stock-count.png"), conteggio});
    shots.push_back({QStringLiteral("stocktaking-situation.png"), situazione});
}

} // namespace screenshots

namespace
{
// Registers the stock shots during static initialization, with 60 as the first argument.
const screenshots::Registration registration(60, screenshots::registerStock);
} // namespace

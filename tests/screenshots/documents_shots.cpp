// The document editor with a customer invoice of a few school books typed and scanned, the
// order recall window on a publisher's open order and the type chooser of a new document.

#include "screenshots.h"
#include "shop_archive.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "documents/forms/deferred_invoice_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/order_recall_form.h"
#include "documents/forms/type_chooser_form.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace screenshots
{

namespace
{

// A small bookshop: VAT codes, a school customer, a publisher, six titles and an open order.
class Libreria
{
  public:
    // Builds the shared bookshop for one shot. Each shot function creates its own Libreria, so
    // every picture starts from the same rows. The open order is document 900 from supplier 50,
    // and TFRM_RICHIAMO_ORDINI reads it.
    Libreria()
    {
        archivio = archivioNegozio();
        // Each table is emptied and then refilled, so the fixed codes do not collide. Customer 1
        // carries CONDIZ_PAGA 2, the bank-transfer payment.
        for (const char *sql : {
                 "DELETE FROM TB_IVA",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4% editoria', "
                 "4, 1)",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)",
                 "DELETE FROM TB_ANAGRAFICA",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV, CONDIZ_PAGA) "
                 "VALUES (1, 'C', 'ISTITUTO COMPRENSIVO G. MAZZINI', 'RM', 2)",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV) VALUES (50, 'F', "
                 "'ZANICHELLI "
                 "EDITORE SPA', 'BO')",
                 "DELETE FROM TB_PAGAMENTI",
                 "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (1, 'RIMESSA DIRETTA', 1)",
                 "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (2, 'BONIFICO 30 GG DF', 0)",
                 "DELETE FROM TB_TIPIDOC",
                 "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (1, 'Fattura', 'FT')",
                 "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (3, 'D.d.t.', 'DDT')",
                 "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'OR')",
                 "DELETE FROM TB_ARTICOLO",
                 "DELETE FROM TB_DOCUMENTI",
                 "DELETE FROM TB_MOVIMENTO",
             })
            bound::exec(d(), s(sql));
        // The barcodes are what editor() scans and fatturaDifferita() selects by code. Title 6 is
        // the one typed as ZN0066.
        const struct {
            int codice;
            const char *descrizione, *interno, *barre;
            double prezzo;
        } titoli[] = {
            {1, "LA NUOVA MATEMATICA A COLORI 1", "ZN0011", "9788808720011", 24.90},
            {2, "L'ITALIANO PER TUTTI - GRAMMATICA", "ZN0028", "9788808720028", 31.50},
            {3, "STORIA E GEOGRAFIA IN CLASSE 2", "ZN0035", "9788808720035", 27.80},
            {4, "ENGLISH PLUS STUDENT'S BOOK", "OX0042", "9780194720042", 29.40},
            {5, "ATLANTE GEOGRAFICO DE AGOSTINI", "DA0059", "9788851120059", 18.00},
            {6, "DIZIONARIO DI LATINO MINORE", "ZN0066", "9788808720066", 45.60},
        };
        // Every title uses VAT code 4, and its purchase price is 70% of the sale price (24.90
        // gives 17.43). The barcode is stored both as CODBAR_UNITARIO and as L_ISBN.
        for (const auto &t : titoli)
            bound::exec(
                d(),
                s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO, COD_IVA, "
                  "PREZZO, PREZZO_ACQ, PEZZO, COD_VALUTA, IVAINCLUSA, IVAINCLUSAA, QTA, L_ISBN) "
                  "VALUES (?, ?, ?, ?, 4, ?, ?, 'Pz.', 1, 0, 0, 0, ?)"),
                {t.codice, s(t.descrizione), s(t.interno), s(t.barre), t.prezzo, t.prezzo * 0.7, s(t.barre)});
        // righe.size() is read before each append, so row n (from 1) gets a quantity of 10 + 5n,
        // giving 15, 20 … 40. Its delivery date is today plus n days.
        QList<provadoc::Riga> righe;
        for (const auto &t : titoli)
            righe.append({.qta = 10 + 5.0 * (righe.size() + 1),
                          .tipo = s("O"),
                          .articolo = t.codice,
                          .descrizione = s(t.descrizione),
                          .consegna = QDate::currentDate().addDays(righe.size() + 1)});
        // The order is dated twelve days ago, so its delivery dates lie after it.
        provadoc::scriviDocumento(
            d(), {.tipo = 10, .anagrafica = 50, .data = QDate::currentDate().addDays(-12), .numero = s("37")},
            righe, 900);
    }
    // Leaves no notifier and default settings for the next shot.
    ~Libreria()
    {
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }
    // Looks the database up by name on every call; it does not go through `archivio`.
    db::Database &d() const { return db::Database::byName(s("ARCHIVIO_DATI")); }

  private:
    // Owned for the object's lifetime and released when Libreria is destroyed.
    std::unique_ptr<testdb::TestDatabase> archivio;
};

// Returns a null image if the window is never exposed. processEvents runs pending layout and paint
// events so that grab() shows the final state.
QImage foto(QWidget &finestra, const QSize &dimensione)
{
    finestra.resize(dimensione);
    finestra.show();
    if (!QTest::qWaitForWindowExposed(&finestra))
        return QImage();
    QApplication::processEvents();
    return finestra.grab().toImage();
}

// Five titles are scanned through E_CB with Return. The first four rows then get quantities 24,
// 24, 22 and 24, and row 3 gets a 5% discount. Title 6 is then entered by internal code through
// E_CODART, and the window is grabbed.
QImage editor()
{
    Libreria l;
    TFRM_001_DOCUMENTO f(1);
    f.FLAG_MODIFICA = 0;
    f.TIPO_DOCUMENTO = 1;
    // If the document cannot be opened, an empty image is returned instead of an empty window.
    if (!f.APRI_DOCUMENTO(0))
        return QImage();
    f.show();
    auto *cb = f.findChild<QLineEdit *>(s("E_CB"));
    for (const char *barre :
         {"9788808720011", "9788808720028", "9788808720035", "9780194720042", "9788851120059"}) {
        cb->setText(s(barre));
        QTest::keyClick(cb, Qt::Key_Return);
    }
    // There are only four entries for the five scanned rows, so the fifth keeps the quantity the
    // scan gave it.
    const double quantita[] = {24, 24, 22, 24};
    for (int r = 0; r < 4; ++r) {
        documenti::RigaGriglia riga = f.documento().righe().at(r);
        riga.quantita = quantita[r];
        if (r == 3)
            riga.sc1 = 5;
        f.documento().modificaRiga(r, riga, 2);
    }
    // Called after all row edits, before the window is grabbed.
    f.aggiorna();
    auto *codart = f.findChild<QLineEdit *>(s("E_CODART"));
    codart->setText(s("ZN0066"));
    QTest::keyClick(codart, Qt::Key_Return);
    const QImage img = foto(f, QSize(1000, 720));
    f.CONTATORE_CHIUSURA = 1;
    return img;
}

// Loads supplier 50's open orders, which is order 900 from Libreria. It then writes 15 and 8 into
// column 5 of rows 0 and 2 before the grab.
QImage richiamo()
{
    Libreria l;
    TFRM_RICHIAMO_ORDINI r(l.d());
    if (!r.CARICA_ORDINI_APERTI(50))
        return QImage();
    r.righe().setData(r.righe().index(0, 5), 15.0);
    r.righe().setData(r.righe().index(2, 5), 8.0);
    return foto(r, QSize(1000, 420));
}

// The chooser is filled for a customer ('C') by name before it is shown.
QImage sceltaDocumento()
{
    Libreria l;
    TFRM_SELEZIONEDOC f;
    f.TIPO_ANAGRAFICA = s("C");
    f.RAGSOC = s("ISTITUTO COMPRENSIVO G. MAZZINI");
    f.CARICA_TIPI_DOCUMENTO();
    return foto(f, QSize(460, 520));
}

// Writes two delivery notes, 901 and 902. They are dated 5 and 6 days ago and numbered 21 and 22.
QImage fatturaDifferita()
{
    Libreria l;
    bound::exec(l.d(),
                s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (5, 'Fattura differita', "
                  "'FD')"));
    // Two delivery notes of the school, chosen for the invoice.
    QList<int> note;
    for (const int codice : {901, 902}) {
        provadoc::scriviDocumento(l.d(),
                                  {.tipo = 3,
                                   .anagrafica = 1,
                                   .data = QDate::currentDate().addDays(901 - codice - 5),
                                   .numero = QString::number(codice - 880)},
                                  {}, codice);
        // INSERT…SELECT copies the description and price from TB_ARTICOLO. Note 901 gets titles
        // 1–3 with quantities 22, 24, 26; note 902 gets titles 4–6 with 23, 26, 29.
        for (int r = 1; r <= 3; ++r)
            bound::exec(
                l.d(),
                s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, "
                  "QTA, CODICE_IVA, IVA, IVAINCLUSA, TIPO, COD_MONETA, PEZZO, STATO) SELECT ?, ?, CODICE, "
                  "DESCRIZIONE, PREZZO, ?, 4, 4, 0, 'S', 1, 'Pz.', 0 FROM TB_ARTICOLO WHERE CODICE = ?"),
                {codice, r, 20 + r * (codice - 899), r + (codice - 901) * 3});
        // These codes are exactly the notes passed to CARICA_DDT_SELEZIONATI.
        note << codice;
    }
    TFRM_002_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 5;
    // Opened as a deferred invoice before the notes are loaded into it.
    f.APRI_FATTURA_DIFFERITA();
    f.CARICA_DDT_SELEZIONATI(note);
    return foto(f, QSize(820, 620));
}

} // namespace

// Each shot builds its own Libreria when it runs, so the order here does not share state between
// shots.
void registerDocuments(Shots &shots)
{
    shots.push_back({QStringLiteral("deferred-invoice.png"), fatturaDifferita});
    shots.push_back({QStringLiteral("document-editor.png"), editor});
    shots.push_back({QStringLiteral("order-recall.png"), richiamo});
    shots.push_back({QStringLiteral("document-type-chooser.png"), sceltaDocumento});
}

} // namespace screenshots

namespace
{
const screenshots::Registration registration(110, screenshots::registerDocuments);
} // namespace

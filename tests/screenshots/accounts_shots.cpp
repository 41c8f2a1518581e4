// The accounting card of a school's invoice in three instalments, its due dates with the first
// paid, its payments register and the cash-book entry of the payment.

#include "screenshots.h"
#include "shop_archive.h"

#include "accounts/cash_book.h"
#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/forms/due_dates_form.h"
#include "accounts/forms/payments_form.h"
#include "accounts/posting.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QTest>

namespace screenshots
{

namespace
{

// Holds an archive with one school customer, a payment term of three instalments, one invoice type
// and one invoice balanced into the accounts. Each shot makes its own instance, and the destructor
// clears the global state it changed.
class Contabilita
{
  public:
    Contabilita()
    {
        // The archive is kept in a private member, so the database lives as long as the object.
        archivio = archivioNegozio();
        // The invoice is dated today, so its due dates are counted from the day the shots run.
        const QDate oggi = QDate::currentDate();
        // Each table is emptied before its rows go in, so VAT 4, customer 1, payment 3 and
        // document type 1 are the only codes there. Payment 3 has three TB_PAGAGIORNI rows (30, 60
        // and 90 days), and the customer points at it through CONDIZ_PAGA. Document type 1 has
        // FLAG_CONTABILIZZATO set.
        for (const char *sql : {
                 "DELETE FROM TB_IVA",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4% editoria', "
                 "4, 1)",
                 "DELETE FROM TB_ANAGRAFICA",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV, "
                 "CONDIZ_PAGA) "
                 "VALUES (1, 'C', 'ISTITUTO COMPRENSIVO G. MAZZINI', 'ROMA', 'RM', 3)",
                 "DELETE FROM TB_PAGAMENTI",
                 "DELETE FROM TB_PAGAGIORNI",
                 "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
                 "SP_INCASSO, "
                 "PRIMA_RATA_IVA, FLAG_FCI) VALUES (3, 'BONIFICO 30/60/90 GG', 'DF', 0, 0, 1, 0, 0, 0)",
                 "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 30)",
                 "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 60)",
                 "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 90)",
                 "DELETE FROM TB_TIPIDOC",
                 "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, FLAG_CONTABILIZZATO) VALUES (1, "
                 "'Fattura', "
                 "'FT', 1)",
                 "DELETE FROM TB_DOCUMENTI",
                 "DELETE FROM TB_MOVIMENTO",
                 "DELETE FROM TB_SCHEDARIO",
                 "DELETE FROM TB_SCADENZIARIO",
             })
            bound::exec(d(), s(sql));
        // Each title becomes a line of 25 copies at its unit price, with VAT code 4 at 4% and sc1
        // set to 10.
        const std::pair<const char *, double> libri[] = {
            {"MATEMATICA IN AZIONE 1", 24.9}, {"GRAMMATICA ITALIANA", 19.5}, {"ATLANTE DI GEOGRAFIA", 31.0}};
        QList<provadoc::Riga> righe;
        for (const auto &[titolo, prezzo] : libri)
            righe.append({.prezzo = prezzo,
                          .qta = 25,
                          .codiceIva = 4,
                          .aliquota = 4,
                          .sc1 = 10,
                          .descrizione = s(titolo)});
        // Invoice number "27" of type 1 for customer 1 with payment 3, written as document code
        // 10.
        provadoc::scriviDocumento(
            d(), {.tipo = 1, .anagrafica = 1, .data = oggi, .numero = s("27"), .pagamento = 3}, righe, 10);
        contabilita::Quadrature q;
        q.CODICE_DOCUMENTO = 10;
        // QUADRA_DOCUMENTO runs twice for document 10. The first result is kept as the card code;
        // the second call runs with DOCUMENTO_ESISTENTE set, and its result is not used.
        scheda = q.QUADRA_DOCUMENTO(1);
        q.DOCUMENTO_ESISTENTE = true;
        q.QUADRA_DOCUMENTO(1);
        // Cash-book confirmations are set to register without showing a window.
        SERVIZI().confermaPrimaNota = contabilita::ConfermaPrimaNota(contabilita::REGISTRA_SENZA_FINESTRA);
    }
    // Clears the cash-book service, the notifier and the settings in turn; the archive member is
    // released after the body.
    ~Contabilita()
    {
        SERVIZI().confermaPrimaNota = nullptr;
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }
    // Looks the database up by the name "ARCHIVIO_DATI" on every call instead of holding a
    // reference.
    db::Database &d() const { return db::Database::byName(s("ARCHIVIO_DATI")); }
    // Card code returned by the first balancing; 0 until the constructor sets it.
    int scheda = 0;

  private:
    std::unique_ptr<testdb::TestDatabase> archivio;
};

// Resizes, shows and grabs the widget once it is exposed, or returns an empty image if exposure
// fails. processEvents runs pending layout and paint events before the grab.
QImage foto(QWidget &finestra, const QSize &dimensione)
{
    finestra.resize(dimensione);
    finestra.show();
    if (!QTest::qWaitForWindowExposed(&finestra))
        return QImage();
    QApplication::processEvents();
    return finestra.grab().toImage();
}

// The first instalment paid and one payment in the register.
void pagaPrimaRata(Contabilita &c)
{
    // Loads the card's due dates for side 1 and company 1 and takes the first row. That row is
    // marked paid with a note and saved. Then the payment register of the same card is opened, and
    // a new entry of 500 is added and saved. The register's own SCHEDA_PAGAMENTI is set as well as
    // the form's.
    TFRM_SCHEDA_004 s0;
    s0.CODICE_SCHEDA_SCADENZE = c.scheda;
    s0.DAREAVERE_SCADENZE = 1;
    s0.DITTA_SCADENZE = 1;
    s0.CARICA_SCADENZE();
    s0.scadenze().Q_SCADENZE.First();
    contabilita::ValoriScadenza rata = s0.scadenze().valori();
    rata.STATO = true;
    rata.NOTA = s("bonifico ricevuto");
    s0.scadenze().SALVA(rata);
    TFRM_REGISTRA_PAGAMENTI p;
    p.SCHEDA_PAGAMENTI = c.scheda;
    p.registro().SCHEDA_PAGAMENTI = c.scheda;
    p.registro().APRI();
    p.registro().NUOVA();
    contabilita::ValoriPagamento pagamento = p.registro().valori();
    pagamento.IMPORTO = 500;
    pagamento.IBAN = s("IT60X0542811101000000123456");
    p.registro().SALVA(pagamento);
}

QImage scheda()
{
    Contabilita c;
    pagaPrimaRata(c);
    TFRM_SCHEDA_003 f;
    // An empty image if the card cannot be opened.
    if (!f.APRI_SCHEDA_CONTABILE(c.scheda, false))
        return QImage();
    return foto(f, QSize(760, 720));
}

QImage scadenze()
{
    Contabilita c;
    pagaPrimaRata(c);
    // Same due-date loading as in pagaPrimaRata, on a new form after the payment.
    TFRM_SCHEDA_004 f;
    f.CODICE_SCHEDA_SCADENZE = c.scheda;
    f.DAREAVERE_SCADENZE = 1;
    f.DITTA_SCADENZE = 1;
    f.CARICA_SCADENZE();
    return foto(f, QSize(760, 520));
}

QImage pagamenti()
{
    Contabilita c;
    pagaPrimaRata(c);
    TFRM_REGISTRA_PAGAMENTI f;
    f.SCHEDA_PAGAMENTI = c.scheda;
    // The customer's record is loaded into the form's ANAGRAFICA_PAGAMENTI.
    CARICA_ANAGRAFICA_DA_DATABASE(1, true, f.ANAGRAFICA_PAGAMENTI);
    return foto(f, QSize(700, 340));
}

// No payment is made here. The form gets the card code, TB_SCHEDARIO as source table,
// CODICE_REGISTRAZIONE -1, VERSO 2 and the paid flag, with today's date formatted as yyyyMMdd.
QImage primaNota()
{
    Contabilita c;
    TFRM_REGISTRAZIONE f;
    f.CODICE_SCHEDA_CONTABILE = c.scheda;
    f.TABELLA_PROVENIENZA = s("TB_SCHEDARIO");
    f.CODICE_REGISTRAZIONE = -1;
    f.VERSO = 2;
    f.REGISTRAZIONE_PAGATA = true;
    f.DATA_REGISTRAZIONE = QDate::currentDate().toString(s("yyyyMMdd"));
    return foto(f, QSize(540, 380));
}

} // namespace

// Four shots, each building its own Contabilita and so its own archive.
void registerAccounts(Shots &shots)
{
    shots.push_back({QStringLiteral("accounting-card.png"), scheda});
    shots.push_back({QStringLiteral("due-dates.png"), scadenze});
    shots.push_back({QStringLiteral("payments-register.png"), pagamenti});
    shots.push_back({QStringLiteral("cash-book.png"), primaNota});
}

} // namespace screenshots

// Passes registerAccounts to the screenshot runner along with the value 130.
const screenshots::Registration registration(130, screenshots::registerAccounts);

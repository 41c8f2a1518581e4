// The ledger of a customer, its print, the complete movements and the account statement, on a
// small sample year.

#include "screenshots.h"

#include "accounts/forms/ledger_form.h"
#include "accounts/forms/ledger_print.h"
#include "accounts/forms/statement_form.h"
#include "accounts/forms/statement_print.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"

#include "support/upgraded_archive.h"

#include "core/ui/date_fields.h"
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// Binds the values in order to the `?` placeholders; the result of exec is not read.
void esegui(testdb::TestDatabase &a, const QString &sql, const QVariantList &v = {})
{
    QSqlQuery q(a.db().sql());
    q.prepare(sql);
    for (const QVariant &x : v)
        q.addBindValue(x);
    q.exec();
}

// Midnight of the given day, the form the sample stores in its date columns.
QVariant giorno(int anno, int mese, int g)
{
    return QDateTime(QDate(anno, mese, g), QTime(0, 0));
}

// Fills one year for customer 101: five ledger entries, three due dates of the March invoice and
// three cash movements.
void campione(testdb::TestDatabase &a, int anno)
{
    for (const char *sql : {
             "DELETE FROM TB_TIPOANAGRAFICA",
             "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
             "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
             "PIVA) "
             "VALUES (1, 'Libreria Alfa', 'Corso Italia', '12', '20122', 'Milano', 'MI', '01234567890')",
             "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, FISC_NCIV, CAP, FISC_LOCALITA, "
             "FISC_PROV, TEL, FLAG_ARROTONDAMENTO) VALUES (101, 'C', 'ISTITUTO COMPRENSIVO MANZONI', 'Via "
             "Manzoni', "
             "'5', '20121', 'Milano', 'MI', '02 555123', 0)",
             "DELETE FROM TB_PAGAMENTI",
             "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA) VALUES (3, 'Bonifico 30/60/90 gg', "
             "'DF')",
             "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 30)",
             "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 60)",
             "INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, 90)",
         })
        esegui(a, QString::fromUtf8(sql));
    struct Scheda {
        int codice, dareAvere, tipo, mese;
        double imponibile, iva;
        const char *descrizione;
        bool pagato;
        int pagamento, primaNota, acconto;
    };
    // The amounts pair up. Invoice 1 is 480.77 + 19.23 = 500, matching movement 11 (primaNota 11).
    // The 300 advance matches movement 12. The credit note is 96.15 + 3.85 = 100, equal to
    // movement 13.
    const Scheda schede[] = {
        {1, 1, 1, 1, 480.77, 19.23, "Fattura n° 1 del 15/01", true, 0, 11, 0},
        {2, 1, 1, 3, 1250, 50, "Fattura n° 14 del 15/03", false, 3, 0, 0},
        {3, 3, 4, 4, 96.15, 3.85, "Nota di credito n° 2 del 15/04", false, 0, 0, 0},
        {4, 3, 1, 5, 300, 0, "Acconto n° 3 del 15/05", true, 0, 12, 1},
        {5, 1, 1, 9, 2150, 86, "Fattura n° 38 del 15/09", false, 0, 0, 0},
    };
    // COD_DOCUMENTO is 900 + codice (901–905), and every entry is dated the 15th of its month.
    for (const Scheda &s : schede)
        esegui(a,
               QStringLiteral(
                   "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, "
                   "DAREAVERE, DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, "
                   "PAGATO, COD_PRIMANOTA, FLAG_ACCONTO, RA_IMPORTO, COD_DITTA, COD_PAGAMENTO, "
                   "IMPORTO_ARROTONDAMENTO, V_CAUZIONE, V_RESO) VALUES (?, ?, ?, 101, 'C', ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, 0, 1, ?, 0, 0, 0)"),
               {s.codice, 900 + s.codice, s.tipo, s.dareAvere, QString::fromUtf8(s.descrizione),
                giorno(anno, s.mese, 15), QString::number(s.codice), s.imponibile, s.iva, s.pagato ? 1 : 0,
                s.primaNota, s.acconto, s.pagamento});
    // Invoice 2 totals 1250 + 50 = 1300, split as 433.33 + 433.33 + 433.34. The due dates are 14
    // April, May and June, and only the first is marked paid with COD_PRIMANOTA 12.
    for (int r = 1; r <= 3; ++r)
        esegui(
            a,
            QStringLiteral("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO, "
                           "COD_PRIMANOTA) VALUES (2, ?, ?, ?, ?, ?)"),
            {r, giorno(anno, 3 + r, 14), r == 3 ? 433.34 : 433.33, r == 1 ? 1 : 0, r == 1 ? 12 : 0});
    // `verso` chooses the description (2 gives a bank receipt, 1 a credit refund) and is bound to
    // FLAG_EU. All three are dated the 20th of their month.
    for (const auto &[codice, verso, importo, mese] :
         {std::tuple{11, 2, 500.0, 1}, std::tuple{12, 2, 300.0, 5}, std::tuple{13, 1, 100.0, 4}})
        esegui(a,
               QStringLiteral(
                   "INSERT INTO TB_MOVIMENTI (CODICE, COD_ANAGRAFICA, COD_VALUTA, COD_MOVIMENTO, "
                   "TIPO_CLIENTE, IMPORTO_IMPONIBILE, IMPORTO_IVA, DESCRIZIONE, TRASFERITO, FLAG_EU, "
                   "REG_DATA, MOV_DATA, PAGATO, N_FATTURA, COD_SCHEDARIO, COD_DITTA) VALUES (?, 101, 1, 0, "
                   "'C', ?, 0, ?, 0, ?, ?, ?, 1, '', 0, 1)"),
               {codice, importo,
                verso == 2 ? QStringLiteral("Incasso bonifico") : QStringLiteral("Rimborso nota"), verso,
                giorno(anno, mese, 20), giorno(anno, mese, 20)});
}

// Runs take() on the sample archive with the installation set up.
QImage suCampione(const std::function<QImage(int anno)> &take)
{
    // The steps run in a set order: settings, then the archive copy, then the log path, the sample
    // rows, and the customer 101 record loaded into ANAGRAFICA_CORRENTE. take runs only after all
    // of them. The archive is released on return, so take must produce its image before it
    // finishes.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    FORMATO_IMPORTI = QStringLiteral("#,##0.00");
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    const auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    const int anno = QDate::currentDate().year();
    campione(*archivio, anno);
    CARICA_ANAGRAFICA_DA_DATABASE(101, false, ANAGRAFICA_CORRENTE);
    QImage image = take(anno);
    IMPOSTA_NOTIFICA(nullptr);
    return image;
}

// Exports to a temporary PDF and renders its first page at 80 dpi into p.png. If the export fails
// it returns an empty image. The temporary files go when the function returns, after the image is
// loaded.
QImage pagina1(const std::function<bool(const QString &)> &esporta)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    if (!esporta(pdf))
        return {};
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                       dir.filePath(QStringLiteral("p"))});
    return QImage(dir.filePath(QStringLiteral("p.png")));
}

// Sets the date range to the whole sample year and recalculates. The short wait lets pending
// events settle. For the print, a fresh TFRM_STAMPA008 exports while the form is still open.
QImage schedario(bool stampa)
{
    return suCampione([stampa](int anno) {
        TFRM_FATTMOVIMENTI form;
        form.resize(980, 620);
        form.show();
        form.findChild<CampoData *>(QStringLiteral("DTP_DAL"))->setDate(QDate(anno, 1, 1));
        form.findChild<CampoData *>(QStringLiteral("DTP_AL"))->setDate(QDate(anno, 12, 31));
        form.RICALCOLA();
        QTest::qWait(50);
        if (stampa)
            return pagina1([](const QString &pdf) { return TFRM_STAMPA008().ExportPdf(pdf); });
        return form.grab().toImage();
    });
}

// The statement copies the form's totals and rows. The lambda captures form by reference, which
// holds because pagina1 calls it at once, while form is still in scope.
QImage movimenti(bool stampa)
{
    return suCampione([stampa](int) {
        TFRM_MovComplessivi form;
        form.resize(1000, 520);
        form.CODICE_ANAGRAFICA = 101;
        form.IMPOSTA_ANAGRAFICA(1);
        form.show();
        QTest::qWait(50);
        if (stampa)
            return pagina1([&form](const QString &pdf) {
                TFRM_ESTRATTOCONTO estratto;
                estratto.TOTALE_ENTRATA = form.movimenti().entrata;
                estratto.TOTALE_USCITA = form.movimenti().uscita;
                estratto.TOTALE_AVERE = form.movimenti().avere;
                estratto.RIGHE = form.movimenti().righe;
                return estratto.ExportPdf(pdf);
            });
        return form.grab().toImage();
    });
}

} // namespace

// Each shot runs its own suCampione, so the four images come from four separate archive copies.
void registerLedger(Shots &shots)
{
    shots.push_back({QStringLiteral("ledger.png"), [] { return schedario(false); }});
    shots.push_back({QStringLiteral("ledger-print.png"), [] { return schedario(true); }});
    shots.push_back({QStringLiteral("complete-movements.png"), [] { return movimenti(false); }});
    shots.push_back({QStringLiteral("account-statement.png"), [] { return movimenti(true); }});
}

} // namespace screenshots

namespace
{
// A namespace-scope object, so registerLedger is handed to the screenshot registry during static
// initialization.
const screenshots::Registration registration(75, screenshots::registerLedger);
} // namespace

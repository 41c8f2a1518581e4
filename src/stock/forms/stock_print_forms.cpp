#include "stock/forms/stock_print_forms.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/records.h"
#include "platform/dates/dates.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/format.h"
#include "stock/stock_prints.h"

#include <QDate>

using report::mm;

namespace
{

// The company letterhead lines, by the columns asked for.
QStringList intestazione(std::initializer_list<const char *> colonne)
{
    db::Query q;
    try {
        if (!APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) || q.IsEmpty())
            return {};
    } catch (const std::exception &) {
        return {};
    }
    QStringList righe;
    for (const char *c : colonne)
        if (q.HasField(QLatin1String(c)) && !q.FieldByName(QLatin1String(c)).AsString().trimmed().isEmpty())
            righe << q.FieldByName(QLatin1String(c)).AsString();
    return righe;
}

double letterhead(report::Band &testa, const QStringList &righe, double larghezza)
{
    double y = 0;
    for (const QString &riga : righe) {
        testa.AddLabel(0, y, larghezza, mm(5), riga);
        y += mm(5);
    }
    return y;
}

void piede(report::Report &r, const QString &nome)
{
    const double larghezza = r.PageWidth();
    report::Band &p = r.PageFooter();
    p.AddLabel(0, 0, larghezza * 0.4, mm(5), QStringLiteral("Nome stampa : ") + nome);
    p.AddSysData(report::SysDataKind::Date, larghezza * 0.4, 0, larghezza * 0.35, mm(5),
                 QStringLiteral("Data di stampa : "));
    p.AddSysData(report::SysDataKind::PageNumber, larghezza * 0.8, 0, larghezza * 0.2, mm(5),
                 QStringLiteral("Pag."));
}

QString mostrata(const QString &memorizzata)
{
    QString d;
    DateAnsiToChar(d, memorizzata, 0);
    return d;
}

QString importo(double v, const QString &maschera)
{
    return report::formatNumber(v, maschera);
}

report::Label &destra(report::Band &b, double x, double y, double w, double h)
{
    report::Label &l = b.AddLabel(x, y, w, h);
    l.Alignment = Qt::AlignRight;
    return l;
}

template <class Riga>
std::function<bool(int)> alimenta(std::shared_ptr<QList<Riga>> righe, std::shared_ptr<int> corrente)
{
    return [righe, corrente](int riga) {
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };
}

} // namespace

// --- the count in progress -------------------------------------------------------------------

TFRM_STAMPA_INVENTARIO_01::TFRM_STAMPA_INVENTARIO_01() = default;
TFRM_STAMPA_INVENTARIO_01::~TFRM_STAMPA_INVENTARIO_01() = default;

void TFRM_STAMPA_INVENTARIO_01::prepara()
{
    CursoreAttesa attesa;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Stampa inventario");
    auto righe =
        std::make_shared<QList<RIGA_STAMPA_CONTEGGIO>>(RIGHE_STAMPA_CONTEGGIO(archivio(), SQL_INVENTARIO));
    auto corrente = std::make_shared<int>(0);
    const QString fornitore = FORNITORE_STAMPA_CONTEGGIO(archivio(), *righe, FORNITORE_INVENTARIO);
    const double w = r.PageWidth();

    report::Band &testa = r.PageHeader();
    double y = letterhead(testa, intestazione({"RAGSOC_COMPLETA", "FINDIRIZZO_RIGA", "S_TFX", "P_PIVA"}), w);
    testa.AddLabel(0, y + mm(2), w * 0.4, mm(6), QStringLiteral("Stampa inventario"));
    testa.AddLabel(w * 0.4, y + mm(2), w * 0.6, mm(6), fornitore);
    y += mm(9);
    testa.AddLabel(0, y, w * 0.6, mm(5), ORDINAMENTO_INVENTARIO);
    testa.AddLabel(w * 0.6, y, w * 0.4, mm(5), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    y += mm(6);
    const double xs[] = {0, w * 0.18, w * 0.58, w * 0.68, w * 0.78, w * 0.88};
    const char *titoli[] = {"Codice",       "Titolo e volume", "Q.tà Giacenza",
                            "Q.tà Prenot.", "Q.tà disp.",      "Ordinati"};
    for (int i = 0; i < 6; ++i)
        testa.AddLabel(xs[i], y, (i < 5 ? xs[i + 1] : w) - xs[i], mm(5), QString::fromUtf8(titoli[i]));
    testa.Height = y + mm(6);

    report::Group &gruppo =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).COD_MARCA); });
    report::Band &g = gruppo.Header();
    g.Height = mm(7);
    g.AddLabel(0, mm(1), w * 0.2, mm(5), QStringLiteral("Casa Editrice"));
    auto &marca = g.AddLabel(w * 0.2, mm(1), w * 0.8, mm(5));
    g.BeforePrint = [righe, corrente, &marca](report::Band &, bool &) {
        marca.Caption = righe->value(*corrente).MARCA;
    };

    report::Band &d = r.Detail();
    d.Height = mm(5);
    auto &codice = d.AddLabel(xs[0], 0, xs[1] - xs[0], mm(5));
    auto &titolo = d.AddLabel(xs[1], 0, xs[2] - xs[1], mm(5));
    auto &giacenza = d.AddLabel(xs[2], 0, xs[3] - xs[2], mm(5));
    auto &prenotati = d.AddLabel(xs[3], 0, xs[4] - xs[3], mm(5));
    auto &disponibili = d.AddLabel(xs[4], 0, xs[5] - xs[4], mm(5));
    auto &ordinati = d.AddLabel(xs[5], 0, w - xs[5], mm(5));
    d.BeforePrint = [=, &codice, &titolo, &giacenza, &prenotati, &disponibili, &ordinati](report::Band &,
                                                                                          bool &) {
        const RIGA_STAMPA_CONTEGGIO &x = (*righe)[*corrente];
        codice.Caption = x.CODICE;
        titolo.Caption = x.LINEA.isEmpty() ? x.TITOLO : x.TITOLO + QStringLiteral(" - ") + x.LINEA;
        giacenza.Caption = NUMERO_STAMPA(x.GIACENZA);
        prenotati.Caption = x.PRENOTATI;
        disponibili.Caption = x.DISPONIBILI;
        ordinati.Caption = x.ORDINATI;
    };
    r.NeedData = alimenta(righe, corrente);
    piede(r, QStringLiteral("U_STAMPA_INVENTARIO_01"));
}

void TFRM_STAMPA_INVENTARIO_01::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_01::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

// --- one stock-taking with purchase values ---------------------------------------------------

TFRM_STAMPA_INVENTARIO_02::TFRM_STAMPA_INVENTARIO_02() = default;
TFRM_STAMPA_INVENTARIO_02::~TFRM_STAMPA_INVENTARIO_02() = default;

void TFRM_STAMPA_INVENTARIO_02::prepara()
{
    CursoreAttesa attesa;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("STAMPA INVENTARIO");
    auto righe = std::make_shared<QList<RIGA_STAMPA_INVENTARIO>>(
        RIGHE_STAMPA_INVENTARIO(archivio(), MARCA_STAMPA, DATA_STAMPA, SOLO_QTA_POSITIVE == 1));
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();

    report::Band &testa = r.PageHeader();
    double y = letterhead(testa, intestazione({"RAGSOC_COMPLETA", "FINDIRIZZO_RIGA", "S_TFX", "P_PIVA"}), w);
    auto &marca = testa.AddLabel(0, y + mm(2), w * 0.6, mm(6));
    testa.AddLabel(w * 0.6, y + mm(2), w * 0.4, mm(6),
                   QStringLiteral("INVENTARIO DEL : ") + mostrata(DATA_STAMPA));
    y += mm(9);
    const double xs[] = {0, w * 0.15, w * 0.6, w * 0.68, w * 0.76, w * 0.88};
    const char *titoli[] = {"Codice", "Articolo", "U.M.", "Q.tà", "Prezzo acq.", "Totale"};
    for (int i = 0; i < 6; ++i)
        testa.AddLabel(xs[i], y, (i < 5 ? xs[i + 1] : w) - xs[i], mm(5), QString::fromUtf8(titoli[i]));
    testa.Height = y + mm(6);
    testa.BeforePrint = [righe, corrente, &marca](report::Band &, bool &) {
        marca.Caption = righe->isEmpty() ? QString() : righe->value(*corrente).SMARCA;
    };

    report::Band &d = r.Detail();
    d.Height = mm(5);
    auto &codice = d.AddLabel(xs[0], 0, xs[1] - xs[0], mm(5));
    auto &articolo = d.AddLabel(xs[1], 0, xs[2] - xs[1], mm(5));
    auto &um = d.AddLabel(xs[2], 0, xs[3] - xs[2], mm(5));
    auto &qta = destra(d, xs[3], 0, xs[4] - xs[3] - mm(2), mm(5));
    auto &prezzo = destra(d, xs[4], 0, xs[5] - xs[4] - mm(2), mm(5));
    auto &totale = destra(d, xs[5], 0, w - xs[5], mm(5));
    d.BeforePrint = [=, &codice, &articolo, &um, &qta, &prezzo, &totale](report::Band &, bool &) {
        const RIGA_STAMPA_INVENTARIO &x = (*righe)[*corrente];
        codice.Caption = x.CODICE_STAMPA;
        articolo.Caption = x.ARTICOLO;
        um.Caption = x.UNITA_MISURA;
        qta.Caption = NUMERO_STAMPA(x.QTA_PRESENTE);
        prezzo.Caption = importo(x.PREZZO_ACQUISTO, QStringLiteral("#,##0.00"));
        totale.Caption = importo(x.QTA_PRESENTE * x.PREZZO_ACQUISTO, QStringLiteral("#,##0.00"));
    };
    r.NeedData = alimenta(righe, corrente);
    piede(r, QStringLiteral("U_STAMPA_INVENTARIO_02"));
}

void TFRM_STAMPA_INVENTARIO_02::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_02::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

// --- by category and publisher ---------------------------------------------------------------

TFRM_STAMPA_INVENTARIO_03::TFRM_STAMPA_INVENTARIO_03() = default;
TFRM_STAMPA_INVENTARIO_03::~TFRM_STAMPA_INVENTARIO_03() = default;

void TFRM_STAMPA_INVENTARIO_03::prepara()
{
    const bool importi = NOTIFICA().confirm(QStringLiteral("Vuoi la stampa completa con importi ?"));
    CursoreAttesa attesa;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Stampa inventario per categoria");
    auto righe = std::make_shared<QList<RIGA_STAMPA_INVENTARIO>>(RIGHE_STAMPA_CATEGORIE(
        archivio(), MARCA_STAMPA, FORNITORE_STAMPA, CATEGORIA_STAMPA, DATA_STAMPA, SOLO_QTA_POSITIVE == 1));
    auto corrente = std::make_shared<int>(0);
    // Running sums up to each row; the footer shows those of the last row printed.
    struct Somme {
        double acquisto = 0, vendita = 0, qta = 0;
    };
    auto progressive = std::make_shared<QList<Somme>>();
    Somme s;
    for (const RIGA_STAMPA_INVENTARIO &x : *righe) {
        s.acquisto += x.QTA_PRESENTE * x.PREZZO_ACQUISTO;
        s.vendita += x.QTA_PRESENTE * x.PREZZO_VENDITA;
        s.qta += x.QTA_PRESENTE;
        *progressive << s;
    }
    auto stampata = std::make_shared<int>(-1);
    const bool perCategoria = CATEGORIA_STAMPA > 0;
    const bool conVendita = importi && !perCategoria;
    const bool senzaAutore = installazione::in({1118}) || (!perCategoria && installazione::in({1016}));
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    const double w = r.PageWidth();

    report::Band &testa = r.PageHeader();
    double y = letterhead(testa, intestazione({"RAGSOC", "S_TFX", "FISC_02", "P_PIVA"}), w);
    testa.AddLabel(0, y + mm(2), w, mm(6), QStringLiteral("Data inventario : ") + mostrata(DATA_STAMPA));
    testa.Height = y + mm(9);

    // columns: code, author, article, stock, purchase price, purchase total, sale price, sale total
    const double articoloFine = importi ? w * 0.47 : w * 0.85;
    const double xs[] = {
        0, w * 0.09, senzaAutore ? w * 0.09 : w * 0.2, articoloFine, w * 0.55, w * 0.66, w * 0.77, w * 0.88};
    const char *titoli[] = {"Codice",      "Autore/i",  "Titolo, volume", "Giacenza",
                            "Prezzo acq.", "Tot. Acq.", "Prezzo vend.",   "Tot. Vend."};
    // without amounts the stock column closes the line
    auto larghezza = [&](int i) { return (i == 3 && !importi) || i == 7 ? w - xs[i] : xs[i + 1] - xs[i]; };

    report::Group &categoria =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).SCATEGORIA); });
    report::Band &gc = categoria.Header();
    gc.Height = mm(13);
    auto &nomeCategoria = gc.AddLabel(0, mm(1), w, mm(5));
    QList<report::Label *> intestazioni;
    for (int i = 0; i < 8; ++i) {
        if ((i == 1 && senzaAutore) || (i >= 4 && !importi) || ((i == 6 || i == 7) && !conVendita))
            continue;
        QString titolo = QString::fromUtf8(titoli[i]);
        if (i == 2 && installazione::in({1118}))
            titolo = QStringLiteral("Articolo");
        if (i == 1 && !perCategoria && !installazione::in({1014, 1017, 1027}))
            titolo = QStringLiteral("Linea");
        if (i == 2 && !perCategoria && installazione::in({1016}))
            titolo = QStringLiteral("Articolo");
        report::Label &l =
            gc.AddLabel(xs[i], mm(7), i == 2 ? articoloFine - xs[2] : larghezza(i) - mm(1), mm(5), titolo);
        // numbers and their headings close on the right of their column
        if (i >= 3) {
            l.Alignment = Qt::AlignRight;
            l.Font.setPointSizeF(8);
        }
        intestazioni << &l;
    }
    gc.BeforePrint = [righe, corrente, &nomeCategoria](report::Band &, bool &) {
        const RIGA_STAMPA_INVENTARIO &x = righe->value(*corrente);
        nomeCategoria.Caption = QString::number(x.CATEGORIA) + QStringLiteral("  ") + x.SCATEGORIA;
    };

    if (!perCategoria) {
        report::Group &editore =
            r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).SMARCA); });
        report::Band &ge = editore.Header();
        ge.Height = mm(6);
        auto &nomeEditore = ge.AddLabel(0, 0, w, mm(5));
        ge.BeforePrint = [righe, corrente, &nomeEditore](report::Band &, bool &) {
            const RIGA_STAMPA_INVENTARIO &x = righe->value(*corrente);
            nomeEditore.Caption = x.SCATEGORIA + QStringLiteral(" - ") + QString::number(x.MARCA) +
                                  QStringLiteral("  ") + x.SMARCA;
        };
    }

    report::Band &d = r.Detail();
    d.Height = mm(5);
    auto &codice = d.AddLabel(xs[0], 0, larghezza(0), mm(5));
    auto &autore = d.AddLabel(xs[1], 0, larghezza(1), mm(5));
    autore.Enabled = !senzaAutore;
    auto &articolo = d.AddLabel(xs[2], 0, articoloFine - xs[2], mm(5));
    auto &qta = destra(d, xs[3], 0, larghezza(3) - mm(2), mm(5));
    auto &pa = destra(d, xs[4], 0, larghezza(4) - mm(1), mm(5));
    auto &ta = destra(d, xs[5], 0, larghezza(5) - mm(1), mm(5));
    auto &pv = destra(d, xs[6], 0, larghezza(6) - mm(1), mm(5));
    auto &tv = destra(d, xs[7], 0, larghezza(7), mm(5));
    for (report::Label *l : {&pa, &ta})
        l->Enabled = importi;
    for (report::Label *l : {&pv, &tv})
        l->Enabled = conVendita;
    d.BeforePrint = [=, &codice, &autore, &articolo, &qta, &pa, &ta, &pv, &tv](report::Band &, bool &) {
        const RIGA_STAMPA_INVENTARIO &x = (*righe)[*corrente];
        *stampata = std::max(*stampata, *corrente);
        codice.Caption = x.COD_INTERNO;
        autore.Caption = x.LINEA;
        articolo.Caption = x.ARTICOLO;
        qta.Caption = NUMERO_STAMPA(x.QTA_PRESENTE);
        pa.Caption = importo(x.PREZZO_ACQUISTO, maschera);
        ta.Caption = importo(x.QTA_PRESENTE * x.PREZZO_ACQUISTO, maschera);
        pv.Caption = importo(x.PREZZO_VENDITA, maschera);
        tv.Caption = importo(x.QTA_PRESENTE * x.PREZZO_VENDITA, maschera);
    };
    r.NeedData = alimenta(righe, corrente);

    report::Band &p = r.PageFooter();
    auto &sommaQta = destra(p, xs[3], 0, larghezza(3) - mm(2), mm(5));
    auto &sommaAcq = destra(p, xs[5] - mm(10), 0, larghezza(5) + mm(9), mm(5));
    auto &sommaVen = destra(p, xs[7] - mm(10), 0, larghezza(7) + mm(10), mm(5));
    sommaAcq.Enabled = importi;
    sommaVen.Enabled = conVendita;
    p.BeforePrint = [progressive, stampata, &sommaQta, &sommaAcq, &sommaVen](report::Band &, bool &) {
        const Somme x = *stampata >= 0 ? progressive->value(*stampata) : Somme();
        sommaQta.Caption = NUMERO_STAMPA(x.qta);
        sommaAcq.Caption = importo(x.acquisto, QStringLiteral("#,##.00"));
        sommaVen.Caption = importo(x.vendita, QStringLiteral("#,##.00"));
    };
    const double yp = mm(6);
    p.AddLabel(0, yp, w * 0.4, mm(5), QStringLiteral("Nome stampa : U_STAMPA_INVENTARIO_03"));
    p.AddSysData(report::SysDataKind::Date, w * 0.4, yp, w * 0.35, mm(5),
                 QStringLiteral("Data di stampa : "));
    p.AddSysData(report::SysDataKind::PageNumber, w * 0.8, yp, w * 0.2, mm(5), QStringLiteral("Pag."));
}

void TFRM_STAMPA_INVENTARIO_03::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_03::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

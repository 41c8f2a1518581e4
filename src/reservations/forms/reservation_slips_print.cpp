#include "reservations/forms/reservation_slips_print.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/records.h"
#include "platform/db/database.h"
#include "reservations/reservation_card.h"
#include "reservations/reservation_slips.h"

using report::mm;

namespace
{

std::function<void(report::Report &)> &anteprima()
{
    static std::function<void(report::Report &)> a;
    return a;
}

std::function<void(report::PrinterSettings &)> &stampante()
{
    static std::function<void(report::PrinterSettings &)> s;
    return s;
}

// The sheet's code label: the serving number in large type where the installation asks for it.
const installazione::Tabella<bool> kCodiceInterno{{{{1017, 1096, 1100}, true}}, false};

struct Intestazione {
    QString RAGSOC, FINDIRIZZO, FISC_02, S_TFX, logo;
};

Intestazione intestazione()
{
    Intestazione i;
    db::Query q;
    try {
        if (!APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) || q.IsEmpty())
            return i;
    } catch (const std::exception &) {
        return i;
    }
    const auto campo = [&q](const char *nome) {
        return q.HasField(QLatin1String(nome)) ? q.FieldByName(QLatin1String(nome)).AsString() : QString();
    };
    i.RAGSOC = campo("RAGSOC");
    i.FINDIRIZZO = campo("FINDIRIZZO");
    i.FISC_02 = campo("FISC_02");
    i.S_TFX = campo("S_TFX");
    i.logo = campo("LOGO").replace(QLatin1Char('\\'), QLatin1Char('/'));
    return i;
}

QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

QFont carattere(double punti, bool grassetto = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

} // namespace

void IMPOSTA_ANTEPRIMA_STPRENOTAZIONE(std::function<void(report::Report &)> a)
{
    anteprima() = std::move(a);
}

void IMPOSTA_STAMPANTE_STPRENOTAZIONE(std::function<void(report::PrinterSettings &)> s)
{
    stampante() = std::move(s);
}

TFRM_STPRENOTAZIONE::TFRM_STPRENOTAZIONE(bool consegna) : m_consegna(consegna) {}

TFRM_STPRENOTAZIONE::~TFRM_STPRENOTAZIONE() = default;

report::Report &TFRM_STPRENOTAZIONE::QR_STPRENOTAZIONE()
{
    prepara();
    return *m_report;
}

void TFRM_STPRENOTAZIONE::Preview()
{
    prepara();
    if (anteprima())
        anteprima()(*m_report);
    else
        m_report->PreviewModal();
}

bool TFRM_STPRENOTAZIONE::Print()
{
    prepara();
    if (stampante())
        stampante()(m_report->Printer);
    return m_report->Print();
}

bool TFRM_STPRENOTAZIONE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STPRENOTAZIONE::prepara()
{
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = m_consegna ? QStringLiteral("Stampa consegna") : QStringLiteral("Stampa prenotazione");
    db::Database &db = db::Database::byName(db::ARCHIVIO_DATI);
    auto righe =
        std::make_shared<QVector<RIGA_STPRENOTAZIONE>>(RIGHE_STPRENOTAZIONE(db, COD_ALUNNO, m_consegna));
    auto corrente = std::make_shared<int>(0);
    const SCUOLA_STPRENOTAZIONE scuola = LEGGI_SCUOLA_STPRENOTAZIONE(db, CLASSE_PRENOTAZIONE);
    const Intestazione ditta = intestazione();
    const double w = r.PageWidth();
    const bool barre = !m_consegna && IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");

    // Page header: letterhead, pupil, school and class.
    report::Band &testa = r.PageHeader();
    double y = 0;
    auto &ragsoc = testa.AddLabel(0, y, w * 0.7, mm(7), ditta.RAGSOC);
    ragsoc.Font = carattere(14, true);
    y += mm(7);
    if (!m_consegna) {
        for (const QString &riga : {ditta.FINDIRIZZO, ditta.FISC_02, ditta.S_TFX}) {
            testa.AddLabel(0, y, w * 0.7, mm(5), riga);
            y += mm(5);
        }
        if (!ditta.logo.isEmpty())
            testa.AddPicture(w * 0.75, 0, w * 0.25, mm(22)).LoadFromFile(ditta.logo);
        // The missing file is left out: the picture prints nothing.
    }
    y = std::max(y, m_consegna ? mm(8) : mm(23));
    auto &nominativo =
        testa.AddLabel(0, y, w * 0.8, mm(6), QStringLiteral("Nominativo prenotante : ") + INTESTAZIONE);
    nominativo.Font = carattere(10, true);
    if (!m_consegna) {
        if (kCodiceInterno.valore(IMPOSTAZIONI.ZUPCOD)) {
            SCH_ANAGRAFICA alunno;
            CARICA_ANAGRAFICA_DA_DATABASE(COD_ALUNNO, false, alunno);
            const QString interno = alunno.COD_INTERNO;
            auto &codice = testa.AddLabel(567, 14, w - 567, mm(20), interno);
            codice.Font = carattere(55, true);
        } else {
            testa.AddLabel(w * 0.8, y, w * 0.2, mm(6),
                           QStringLiteral("Codice :") + QString::number(COD_ALUNNO));
        }
    }
    y += mm(6);
    testa.AddLabel(0, y, w, mm(5),
                   QStringLiteral("Scuola : ") + scuola.TIPO + QLatin1Char(' ') + scuola.NOMINATIVO +
                       QLatin1Char(' ') + scuola.Luogo);
    y += mm(5);
    testa.AddLabel(0, y, w, mm(5), QStringLiteral("classe : ") + scuola.StClasse);
    testa.Height = y + mm(7);

    // Columns.
    report::Band &colonne = r.ColumnHeader();
    colonne.Height = mm(6);
    const double xTitolo = m_consegna ? 112 : 77, xEditore = w * 0.62;
    const QStringList intestazioni =
        m_consegna
            ? QStringList{QStringLiteral("Codice"), QStringLiteral("Titolo / volume / autore / materia"),
                          QStringLiteral("Editore"), QStringLiteral("Q.tà da ritirare"),
                          QStringLiteral("Prezzo")}
            : QStringList{QStringLiteral("Codice"),  QStringLiteral("Titolo / volume / autore / materia"),
                          QStringLiteral("Editore"), QStringLiteral("QP(*)"),
                          QStringLiteral("QR(*)"),   QStringLiteral("QD(*)"),
                          QStringLiteral("C(*)"),    QStringLiteral("Prezzo")};
    const QList<double> xs =
        m_consegna ? QList<double>{0, xTitolo, xEditore, w * 0.78, w * 0.9}
                   : QList<double>{0, xTitolo, xEditore, w * 0.76, w * 0.8, w * 0.84, w * 0.88, w * 0.91};
    for (int i = 0; i < intestazioni.size(); ++i) {
        auto &l = colonne.AddLabel(xs[i], mm(1), (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], mm(5),
                                   intestazioni[i]);
        l.Font = carattere(8, true);
    }

    // Groups by delivery mark.
    report::Group &gruppo =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).STATO_PRENOTAZIONE); });
    report::Band &g = gruppo.Header();
    g.Height = mm(6);
    auto &stato = g.AddLabel(0, mm(1), w, mm(5));
    stato.Font = carattere(9, true);
    g.BeforePrint = [righe, corrente, &stato](report::Band &, bool &) {
        stato.Caption = (*righe)[*corrente].StStatoPrenot;
    };

    // Detail.
    report::Band &d = r.Detail();
    auto &codice = d.AddLabel(0, 0, 75, 14);
    auto &ean = d.AddBarcode(barcode::Symbology::Ean13, 0, 0, 108, 30);
    auto &titolo = d.AddLabel(77, 0, 250, 14);
    auto &linea = d.AddLabel(325, 0, 185, 14);
    auto &materia = d.AddLabel(xEditore - 90, 0, 88, 14);
    auto &editore = d.AddLabel(xEditore, 0, w * 0.14, 14);
    for (report::Label *l : {&codice, &titolo, &linea, &materia, &editore})
        l->Font = carattere(7), l->AutoSize = false;
    QList<report::Label *> valori;
    for (int i = 3; i < xs.size(); ++i) {
        auto &l = d.AddLabel(xs[i], 0, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], 14);
        l.Font = carattere(7);
        valori << &l;
    }
    auto &separatore = d.AddShape(report::ShapeKind::HorizontalLine, 0, 12, w, 1);
    const bool consegna = m_consegna;
    d.BeforePrint = [=, &codice, &ean, &titolo, &linea, &materia, &editore, &separatore, &d](report::Band &,
                                                                                             bool &) {
        const RIGA_STPRENOTAZIONE &x = (*righe)[*corrente];
        const bool dueRighe = consegna || (barre && !x.CODBAR_UNITARIO.isEmpty());
        codice.Caption = x.StCodice;
        titolo.Caption = x.TITOLO;
        linea.Caption = x.LINEA;
        materia.Caption = x.DMATERIA;
        editore.Caption = x.EDITORE;
        ean.Enabled = !consegna && dueRighe;
        ean.Text = x.CODBAR_UNITARIO;
        if (dueRighe) {
            // The code under the barcode (the delivery sheet has no barcode).
            codice.SetBounds(0, 13, 110, 14);
            codice.Enabled = consegna;
            titolo.SetBounds(112, 0, 337, 14);
            linea.SetBounds(112, 13, 337, 14);
            separatore.Top = 29;
            d.Height = 32;
        } else {
            codice.Enabled = true;
            codice.SetBounds(0, -1, 75, 14);
            titolo.SetBounds(77, 0, 250, 14);
            linea.SetBounds(325, -1, 185, 14);
            separatore.Top = 12;
            d.Height = 16;
        }
        if (consegna) {
            valori[0]->Caption = x.QD;
            valori[1]->Caption = x.StPrezzo;
        } else {
            valori[0]->Caption = QString::number(x.QTA, 'g', 12);
            valori[1]->Caption = x.QR;
            valori[2]->Caption = x.QD;
            valori[3]->Caption = x.FLAG_COLIBRI == 1 || x.FLAG_COLIBRI == 2 ? QStringLiteral("X") : QString();
            valori[4]->Caption = x.StPrezzo;
        }
    };
    r.NeedData = [righe, corrente](int riga) {
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };
    if (m_consegna)
        return; // the delivery sheet's page footer is empty

    // Page footer of the reservation sheet.
    report::Band &piede = r.PageFooter();
    const int alunno = COD_ALUNNO;
    const double accontoDato = ACCONTO;
    auto valorizzata = std::make_shared<bool>(true);
    auto chiesta = std::make_shared<int>(0); // the page the question was asked for
    report::Report *rapporto = &r;
    auto &lPrenotato = piede.AddLabel(0, 0, w * 0.3, mm(5), QStringLiteral("TOTALE PRENOTATO :"));
    auto &vPrenotato = piede.AddLabel(w * 0.3, 0, w * 0.2, mm(5));
    auto &lRitirato = piede.AddLabel(0, mm(5), w * 0.3, mm(5), QStringLiteral("IMPORTO RITIRATO :"));
    auto &vRitirato = piede.AddLabel(w * 0.3, mm(5), w * 0.2, mm(5));
    auto &socio = piede.AddLabel(0, mm(10), w * 0.5, mm(5));
    auto &sconto = piede.AddLabel(w * 0.3, mm(15), w * 0.2, mm(5));
    auto &lPagato = piede.AddLabel(0, mm(20), w * 0.3, mm(5), QStringLiteral("PAGATO :"));
    auto &vPagato = piede.AddLabel(w * 0.3, mm(20), w * 0.2, mm(5));
    auto &lAcconto = piede.AddLabel(0, mm(25), w * 0.3, mm(5), QStringLiteral("ACCONTO :"));
    auto &vAcconto = piede.AddLabel(w * 0.3, mm(25), w * 0.2, mm(5));
    auto &tAcconti = piede.AddLabel(w * 0.52, 0, w * 0.48, mm(5), QStringLiteral("Elenco acconti a scalare"));
    QList<report::Label *> acconti, consegnati;
    for (int i = 0; i < 5; ++i)
        acconti << &piede.AddLabel(w * 0.52, mm(5) * (i + 1), w * 0.48, mm(4));
    auto &tConsegnati =
        piede.AddLabel(w * 0.52, mm(31), w * 0.48, mm(5), QStringLiteral("Totali libri consegnati"));
    for (int i = 0; i < 5; ++i)
        consegnati << &piede.AddLabel(w * 0.52, mm(36) + mm(4) * i, w * 0.48, mm(4));
    double yl = mm(32);
    for (const char *t : {"(*) Legenda :", "[QP]: Quantità prenotata", "[QR]: Quantità ritirata",
                          "[QD]: Quantità da ritirare", "[ C ]: Libri da copertinare"}) {
        piede.AddLabel(0, yl, w * 0.5, mm(4), QString::fromUtf8(t)).Font = carattere(7);
        yl += mm(4);
    }
    piede.AddLabel(0, mm(56), w * 0.3, mm(5), QStringLiteral("FIRMA"));
    auto &barreAlunno = piede.AddBarcode(barcode::Symbology::Ean13, w * 0.35, mm(54), mm(40), mm(14));
    barreAlunno.Enabled = false;
    if (IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S")) {
        // A code longer than its padded field is not printed.
        const QString cifre = CODICE_BARRE_ALUNNO(IMPOSTAZIONI.CODICEDITTA, IMPOSTAZIONI.ZUPCOD, alunno);
        barreAlunno.Enabled = !cifre.isEmpty();
        barreAlunno.Text = cifre;
    }
    auto &p1 = piede.AddLabel(
        0, mm(70), w, mm(4),
        QStringLiteral("LEGGE 196/2003 ART.13 TUTELA DELLA PRIVACY. Vi informiamo che ai sensi della "
                       "suddetta Legge i Vs. dati anagrafici sono"));
    auto &p2 = piede.AddLabel(
        0, mm(74), w, mm(4),
        QStringLiteral("nella ns. banca dati e vengono utilizzati soltanto ai fini amministrativi e "
                       "per gli adempimenti derivanti da obbligo di Legge ."));
    p1.Font = carattere(6);
    p2.Font = carattere(6);
    piede.Height = mm(79);
    piede.BeforePrint = [=, &lPrenotato, &vPrenotato, &lRitirato, &vRitirato, &socio, &sconto, &lPagato,
                         &vPagato, &lAcconto, &vAcconto, &tAcconti, &tConsegnati](report::Band &, bool &) {
        if (IMPOSTAZIONI.ZUPCOD == 1073 && rapporto->PageNumber() != *chiesta) {
            *chiesta = rapporto->PageNumber();
            *valorizzata = NOTIFICA().confirm(QStringLiteral("Vuoi stampare la prenotazione valorizzata ?"));
        }
        const TOTALI_STPRENOTAZIONE t =
            CALCOLA_TOTALI_PRENOTAZIONE(db::Database::byName(db::ARCHIVIO_DATI), alunno);
        vPrenotato.Caption = QString::number(t.copie, 'g', 12) + QStringLiteral("   ") + importo(t.valore);
        lPrenotato.Enabled = vPrenotato.Enabled = *valorizzata;
        vRitirato.Caption =
            importo(t.valoreRitirato) + QStringLiteral("   ") + QString::number(t.copieRitirate, 'g', 12);
        lRitirato.Enabled = vRitirato.Enabled = *valorizzata && t.copieRitirate > 0;
        const double acconto = t.accontoASaldo ? t.ACCONTO : (accontoDato > 0 ? accontoDato : t.ACCONTO);
        lAcconto.Caption = t.accontoASaldo ? QStringLiteral("---------------->   Acconto a SALDO :")
                                           : (*valorizzata ? QStringLiteral("ACCONTO :")
                                                           : QStringLiteral("ACCONTO/CAUZIONE"));
        vAcconto.Caption = acconto > 0 ? importo(acconto) : QStringLiteral("_______________");
        tAcconti.Enabled = !t.acconti.isEmpty();
        for (int i = 0; i < 5; ++i) {
            acconti[i]->Caption = t.acconti.value(i);
            consegnati[i]->Caption = t.consegnati.value(i);
        }
        tConsegnati.Enabled = !t.consegnati.isEmpty();
        socio.Enabled = t.socio;
        socio.Caption = t.rigaSocio;
        const bool conSconto = t.socio && t.sconto > 0;
        sconto.Enabled = vPagato.Enabled = conSconto;
        lPagato.Enabled = t.socio;
        sconto.Caption = importo(t.sconto);
        vPagato.Caption = importo(t.pagato);
    };
}

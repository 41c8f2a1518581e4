#include "reservations/forms/arrivals_print.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_letterhead.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "schools/class_description.h"
#include "ui_arrivals_print.h"

#include <QMenuBar>

using report::mm;

namespace
{

std::function<void(report::Report &)> &anteprima()
{
    static std::function<void(report::Report &)> a;
    return a;
}

QFont carattere(double punti, bool grassetto = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QString numero(double n)
{
    return QString::number(n, 'g', 12);
}

} // namespace

void IMPOSTA_ANTEPRIMA_STCONSEGNE(std::function<void(report::Report &)> a)
{
    anteprima() = std::move(a);
}

TFRM_STCONSEGNE::TFRM_STCONSEGNE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_STCONSEGNE>())
{
    ui->setupUi(this);
    QMenu *utilita = ui->MainMenu1->addMenu(QStringLiteral("Utilità"));
    QAction *complessiva = utilita->addAction(QStringLiteral("Stampa complessiva consegne"));
    complessiva->setObjectName(QStringLiteral("Stampacomplessivaconsegne1"));
    connect(complessiva, &QAction::triggered, this,
            [this] { ESEGUI_PROTETTO([this] { Stampacomplessivaconsegne1Click(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { Button1Click(); }); });
}

TFRM_STCONSEGNE::~TFRM_STCONSEGNE() = default;

ORDINE_STCONSEGNE TFRM_STCONSEGNE::ordine() const
{
    if (ui->RB_CODICE->isChecked())
        return ORDINE_STCONSEGNE::CodicePrenotazione;
    if (ui->RB_SCUOLA->isChecked())
        return ORDINE_STCONSEGNE::ScuolaCognomeNome;
    return ORDINE_STCONSEGNE::CognomeNome;
}

void TFRM_STCONSEGNE::Button1Click()
{
    {
        CursoreAttesa attesa;
        RICALCOLA_GIACENZE_ARRIVI(archivio(), [this](int, int, const QString &testo) {
            ui->Label1->setText(testo);
            ui->Label1->repaint();
        });
    }
    m_nuovi = true;
    stampa();
}

void TFRM_STCONSEGNE::Stampacomplessivaconsegne1Click()
{
    m_nuovi = false;
    stampa();
}

void TFRM_STCONSEGNE::stampa()
{
    QR_CONSEGNE();
    if (anteprima())
        anteprima()(*m_report);
    else
        m_report->PreviewModal();
    // Outside any transaction: the marking runs on its own afterwards.
    if (NOTIFICA().confirm(QStringLiteral("Vuoi annullare questa stampa ?")))
        SEGNA_STCONSEGNE_STAMPATE(archivio());
}

report::Report &TFRM_STCONSEGNE::QR_CONSEGNE()
{
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Stampa consegne nuovi arrivi");
    const ORDINE_STCONSEGNE o = ordine();
    auto righe = std::make_shared<QVector<RIGA_STCONSEGNE>>(RIGHE_STCONSEGNE(archivio(), m_nuovi, o));
    auto corrente = std::make_shared<int>(0);
    auto totale = std::make_shared<double>(0);
    const double w = r.PageWidth();

    QStringList ditta;
    {
        db::Query q;
        try {
            if (APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) && !q.IsEmpty())
                for (const char *c : {"RAGSOC", "S_TFX", "FISC_02", "P_PIVA"})
                    ditta << (q.HasField(QLatin1String(c)) ? q.FieldByName(QLatin1String(c)).AsString()
                                                           : QString());
        } catch (const std::exception &) {
        }
    }
    report::Band &testa = r.PageHeader();
    double y = 0;
    for (int i = 0; i < ditta.size(); ++i) {
        testa.AddLabel(0, y, w * 0.7, mm(i == 0 ? 7 : 5), ditta[i]).Font = carattere(i == 0 ? 13 : 9, i == 0);
        y += mm(i == 0 ? 7 : 5);
    }
    testa.Height = y + mm(2);

    if (o == ORDINE_STCONSEGNE::ScuolaCognomeNome) {
        report::Group &scuola =
            r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).SCUOLA); });
        auto &nome = scuola.Header().AddLabel(0, mm(1), w, mm(6));
        nome.Font = carattere(11, true);
        scuola.Header().Height = mm(8);
        scuola.Header().BeforePrint = [righe, corrente, &nome](report::Band &, bool &) {
            nome.Caption = (*righe)[*corrente].SCUOLA;
        };
    }
    report::Group &alunno =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).CLIENTE); });
    report::Band &ga = alunno.Header();
    auto &chi = ga.AddLabel(0, mm(1), w, mm(5));
    chi.Font = carattere(10, true);
    auto &classe = ga.AddLabel(0, mm(6), w, mm(5));
    classe.Font = carattere(8);
    const QList<double> xs{0, w * 0.16, w * 0.5, w * 0.66, w * 0.82, w * 0.88, w * 0.94};
    const QStringList titoli{QStringLiteral("Codice"),        QStringLiteral("Titolo"),
                             QStringLiteral("Casa Editrice"), QStringLiteral("Autore"),
                             QStringLiteral("Q.P."),          QStringLiteral("Q.tà(*)"),
                             QStringLiteral("Cop.")};
    for (int i = 0; i < titoli.size(); ++i)
        ga.AddLabel(xs[i], mm(11), (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], mm(5), titoli[i]).Font =
            carattere(8, true);
    ga.Height = mm(17);
    ga.BeforePrint = [righe, corrente, &chi, &classe](report::Band &, bool &) {
        const RIGA_STCONSEGNE &x = (*righe)[*corrente];
        chi.Caption = x.COD_PRENOTAZIONE + QStringLiteral("  ") + x.COGNOME + QLatin1Char(' ') + x.NOME +
                      QStringLiteral("  Tel. ") + x.TEL;
        db::Query q;
        QString testo;
        DESCRIVI_CLASSE_ALUNNO(q, x.CLIENTE, testo);
        classe.Caption = testo;
    };

    report::Band &d = r.Detail();
    QList<report::Label *> campi;
    for (int i = 0; i < xs.size(); ++i) {
        auto &l = d.AddLabel(xs[i], 0, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], 14);
        l.Font = carattere(8);
        l.AutoSize = false;
        campi << &l;
    }
    d.Height = 15;
    d.BeforePrint = [=](report::Band &, bool &) {
        const RIGA_STCONSEGNE &x = (*righe)[*corrente];
        *totale += x.QTA;
        campi[0]->Caption = x.StCodice;
        campi[1]->Caption = x.Titolo;
        campi[2]->Caption = x.DEDITORE;
        campi[3]->Caption = x.LINEA;
        campi[4]->Caption = numero(x.QTA);
        campi[5]->Caption = numero(x.QTA_PRESENTE);
        campi[6]->Caption = x.FLAG_COLIBRI == 1 || x.FLAG_COLIBRI == 2 ? QStringLiteral("X") : QString();
    };
    r.NeedData = [righe, corrente, totale](int riga) {
        if (riga == 0)
            *totale = 0;
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };

    report::Band &piede = r.PageFooter();
    auto &tot = piede.AddLabel(0, 0, w * 0.5, mm(5));
    tot.Font = carattere(9, true);
    piede.AddLabel(w * 0.5, 0, w * 0.5, mm(5), QStringLiteral("Nome stampa : U_STCONSEGNE")).Font =
        carattere(7);
    auto &data = piede.AddLabel(0, mm(5), w * 0.5, mm(4));
    data.Font = carattere(7);
    auto &pagina = piede.AddLabel(w * 0.8, mm(5), w * 0.2, mm(4));
    pagina.Font = carattere(7);
    piede
        .AddLabel(
            0, mm(9), w, mm(4),
            QStringLiteral("Nota : (*) Q.tà presente in magazzino dell'articolo [Q.P.] : Q.tà  prenotata "
                           "[Cop.] :Copertinare"))
        .Font = carattere(7);
    piede.Height = mm(14);
    report::Report *rapporto = &r;
    piede.BeforePrint = [totale, rapporto, &tot, &data, &pagina](report::Band &, bool &) {
        tot.Caption = QStringLiteral("Totale titoli arrivati : ") + numero(*totale);
        data.Caption =
            QStringLiteral("Data di stampa : ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        pagina.Caption = QStringLiteral("Pag. ") + QString::number(rapporto->PageNumber());
    };
    return r;
}

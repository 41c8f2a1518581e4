#include "masterdata/forms/distribution_print.h"

#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "masterdata/association.h"
#include "platform/db/dataset.h"

using report::mm;

namespace
{

// The company letterhead lines of the page header.
QStringList intestazione()
{
    db::Query q;
    try {
        if (!APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) || q.IsEmpty())
            return {};
    } catch (const std::exception &) {
        return {};
    }
    QStringList righe;
    for (const char *c : {"RAGSOC_COMPLETA", "FINDIRIZZO_RIGA", "S_TFX", "E_MAIL", "P_PIVA"})
        if (q.HasField(QLatin1String(c)))
            righe << q.FieldByName(QLatin1String(c)).AsString();
    return righe;
}

} // namespace

TFRM_STAMPA_DISTRIBUZIONE::TFRM_STAMPA_DISTRIBUZIONE() : m_report(std::make_unique<report::Report>()) {}

TFRM_STAMPA_DISTRIBUZIONE::~TFRM_STAMPA_DISTRIBUZIONE() = default;

void TFRM_STAMPA_DISTRIBUZIONE::prepara()
{
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Distribuzione case editrici");
    auto righe = std::make_shared<QList<RIGA_DISTRIBUZIONE>>(RIGHE_DISTRIBUZIONE());
    auto corrente = std::make_shared<int>(0);
    const double larghezza = r.PageWidth();

    report::Band &testa = r.PageHeader();
    const QStringList ditta = intestazione();
    double y = 0;
    for (const QString &riga : ditta) {
        testa.AddLabel(0, y, larghezza, mm(5), riga);
        y += mm(5);
    }
    testa.AddLabel(0, y + mm(2), larghezza, mm(6),
                   QStringLiteral("Distribuzione case editrici per fornitore"));
    testa.Height = y + mm(10);

    report::Group &gruppo =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).RAGSOC); });
    report::Band &g = gruppo.Header();
    g.Height = mm(8);
    auto &fornitore = g.AddLabel(0, mm(1), larghezza * 0.6, mm(6));
    auto &provincia = g.AddLabel(larghezza * 0.6, mm(1), larghezza * 0.15, mm(6));
    auto &codiceFornitore = g.AddLabel(larghezza * 0.8, mm(1), larghezza * 0.2, mm(6));
    g.BeforePrint = [righe, corrente, &fornitore, &provincia, &codiceFornitore](report::Band &, bool &) {
        const RIGA_DISTRIBUZIONE &x = (*righe)[*corrente];
        fornitore.Caption = x.RAGSOC;
        provincia.Caption = x.FISC_PROV;
        codiceFornitore.Caption = QString::number(x.COD_FORNITORE);
    };

    report::Band &d = r.Detail();
    d.Height = mm(5);
    // Two columns of the page: the publisher, its code, the supplier's code and the mark.
    auto &marca = d.AddLabel(mm(10), 0, larghezza * 0.5, mm(5));
    auto &codice = d.AddLabel(larghezza * 0.6, 0, larghezza * 0.12, mm(5));
    auto &codForn = d.AddLabel(larghezza * 0.74, 0, larghezza * 0.12, mm(5));
    auto &segno = d.AddLabel(larghezza * 0.88, 0, larghezza * 0.1, mm(5));
    d.BeforePrint = [righe, corrente, &marca, &codice, &codForn, &segno](report::Band &, bool &) {
        const RIGA_DISTRIBUZIONE &x = (*righe)[*corrente];
        marca.Caption = x.DESCRIZIONE;
        codice.Caption = QString::number(x.CODICE);
        codForn.Caption = QString::number(x.COD_FORNITORE);
        segno.Caption = x.RIF_VESPRA.trimmed().isEmpty() ? QString() : QStringLiteral("(R)");
    };
    r.NeedData = [righe, corrente](int riga) {
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };

    report::Band &piede = r.PageFooter();
    piede.AddLabel(0, 0, larghezza * 0.4, mm(5), QStringLiteral("Nome stampa : U_STAMPA_DISTRIBUZIONE"));
    auto &data = piede.AddSysData(report::SysDataKind::Date, larghezza * 0.4, 0, larghezza * 0.35, mm(5),
                                  QStringLiteral("Data di stampa : "));
    Q_UNUSED(data);
    piede.AddSysData(report::SysDataKind::PageNumber, larghezza * 0.8, 0, larghezza * 0.2, mm(5),
                     QStringLiteral("Pag."));
}

void TFRM_STAMPA_DISTRIBUZIONE::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_DISTRIBUZIONE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

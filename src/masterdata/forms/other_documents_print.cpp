#include "masterdata/forms/other_documents_print.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "masterdata/article_situation.h"
#include "platform/db/dataset.h"

using report::mm;

void TFRM_STAMPA_ALTRIDOC::prepara()
{
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = TITOLO;
    auto righe =
        std::make_shared<QList<RIGA_STAMPA_ALTRIDOC>>(RIGHE_STAMPA_ALTRIDOC(CODICE_ARTICOLO, CONDIZIONE));
    auto corrente = std::make_shared<int>(0);
    const double l = r.PageWidth();

    // Page header: the title and the company.
    QStringList ditta;
    db::Query q;
    try {
        if (APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) && !q.IsEmpty())
            for (const char *c : {"RAGSOC", "S_TFX", "FISC_02", "P_PIVA"})
                if (q.HasField(QLatin1String(c)))
                    ditta << q.FieldByName(QLatin1String(c)).AsString();
    } catch (const std::exception &) {
    }
    report::Band &testa = r.PageHeader();
    testa.AddLabel(0, 0, l, mm(6), TITOLO);
    testa.AddLabel(0, mm(7), l, mm(5), ditta.join(QStringLiteral("  ")));
    testa.Height = mm(14);

    report::Group &perArticolo =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).COD_ARTICOLO); });
    auto &articolo = perArticolo.Header().AddLabel(0, 0, l * 0.8, mm(6));
    auto &codiceArticolo = perArticolo.Header().AddLabel(l * 0.8, 0, l * 0.2, mm(6));
    perArticolo.Header().Height = mm(7);
    perArticolo.Header().BeforePrint = [righe, corrente, &articolo, &codiceArticolo](report::Band &, bool &) {
        articolo.Caption = (*righe)[*corrente].articolo;
        codiceArticolo.Caption = (*righe)[*corrente].codiceArticolo;
    };

    report::Group &perConto =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).CODICE); });
    auto &conto = perConto.Header().AddLabel(mm(4), 0, l * 0.7, mm(5));
    auto &telefono = perConto.Header().AddLabel(l * 0.75, 0, l * 0.25, mm(5));
    auto &contatti = perConto.Header().AddLabel(mm(4), mm(5), l - mm(4), mm(5));
    perConto.Header().Height = mm(11);
    perConto.Header().BeforePrint = [righe, corrente, &conto, &telefono, &contatti](report::Band &, bool &) {
        const RIGA_STAMPA_ALTRIDOC &x = (*righe)[*corrente];
        conto.Caption = x.COD_INTERNO + QStringLiteral(" ") + x.nome;
        telefono.Caption = x.TEL;
        contatti.Caption = x.contatti;
    };

    report::Band &d = r.Detail();
    d.Height = mm(5);
    auto &colli = d.AddLabel(mm(8), 0, mm(12), mm(5));
    auto &documento = d.AddLabel(mm(22), 0, l * 0.45, mm(5));
    auto &qta = d.AddLabel(l * 0.55, 0, mm(18), mm(5));
    auto &stato = d.AddLabel(l * 0.55 + mm(20), 0, mm(45), mm(5));
    auto &prezzo = d.AddLabel(l - mm(25), 0, mm(25), mm(5));
    d.BeforePrint = [righe, corrente, &colli, &documento, &qta, &stato, &prezzo](report::Band &, bool &) {
        const RIGA_STAMPA_ALTRIDOC &x = (*righe)[*corrente];
        colli.Caption = formattaConMaschera(QStringLiteral("#,##0"), x.N_COLLI);
        documento.Caption = x.documento;
        qta.Caption = formattaConMaschera(QStringLiteral("#,##0.##"), x.QTA);
        stato.Caption = x.stato;
        prezzo.Caption = formattaConMaschera(QStringLiteral("#,##0.00"), x.PREZZO);
    };
    r.NeedData = [righe, corrente](int riga) {
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };

    report::Band &piede = r.PageFooter();
    piede.AddLabel(0, 0, l * 0.4, mm(5), QStringLiteral("Nome stampa : U_STAMPA_ALTRIDOC"));
    piede.AddSysData(report::SysDataKind::PageNumber, l * 0.45, 0, l * 0.2, mm(5), QStringLiteral("Pag. "));
    piede.AddSysData(report::SysDataKind::Date, l * 0.75, 0, l * 0.25, mm(5));
}

void TFRM_STAMPA_ALTRIDOC::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_ALTRIDOC::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

#include "schools/forms/school_print_forms.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_letterhead.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/format.h"
#include "schools/school_prints.h"

#include <QDate>

using report::mm;

namespace
{

// The company's letterhead columns (empty texts left out unless `tutte`).
QStringList intestazione(std::initializer_list<const char *> colonne, bool tutte = false)
{
    db::Query q;
    try {
        if (!APRI_QUERY_DITTA(q, IMPOSTAZIONI.CODICEDITTA) || q.IsEmpty())
            return {};
    } catch (const std::exception &) {
        return {};
    }
    QStringList righe;
    for (const char *c : colonne) {
        const QString v =
            q.HasField(QLatin1String(c)) ? q.FieldByName(QLatin1String(c)).AsString() : QString();
        if (tutte || !v.trimmed().isEmpty())
            righe << v;
    }
    return righe;
}

double righe(report::Band &b, const QStringList &testi, double larghezza, double y = 0,
             bool grassetto = false)
{
    for (const QString &t : testi) {
        report::Label &l = b.AddLabel(0, y, larghezza, mm(5), t);
        l.Font.setBold(grassetto);
        y += mm(5);
    }
    return y;
}

void piede(report::Report &r, const QString &nome)
{
    const double w = r.PageWidth();
    report::Band &p = r.PageFooter();
    p.AddLabel(0, 0, w * 0.4, mm(5), QStringLiteral("Nome stampa : ") + nome);
    p.AddSysData(report::SysDataKind::Date, w * 0.4, 0, w * 0.35, mm(5), QStringLiteral("Data di stampa : "));
    p.AddSysData(report::SysDataKind::PageNumber, w * 0.85, 0, w * 0.15, mm(5), QStringLiteral("Pag."));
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

void intestazioni(report::Band &b, double y, const QList<double> &xs, double w, const QStringList &titoli)
{
    for (int i = 0; i < titoli.size(); ++i) {
        report::Label &l =
            b.AddLabel(xs[i], y, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], mm(5), titoli[i]);
        l.Font.setBold(true);
    }
}

QString numero(double v, const char *maschera)
{
    return report::formatNumber(v, QLatin1String(maschera));
}

} // namespace

namespace
{
QString &filePdf()
{
    static QString file;
    return file;
}
} // namespace

void IMPOSTA_FILE_PDF_STAMPE_SCUOLA(const QString &file)
{
    filePdf() = file;
}

TFRM_STAMPA_SCUOLA_BASE::~TFRM_STAMPA_SCUOLA_BASE() = default;

void TFRM_STAMPA_SCUOLA_BASE::Preview()
{
    if (!filePdf().isEmpty()) {
        ExportPdf(filePdf());
        return;
    }
    m_report = std::make_unique<report::Report>();
    m_report->Title = m_caption;
    {
        CursoreAttesa attesa;
        prepara(*m_report);
    }
    m_report->PreviewModal();
    m_report.reset(); // closing the preview frees the data
}

bool TFRM_STAMPA_SCUOLA_BASE::ExportPdf(const QString &file)
{
    m_report = std::make_unique<report::Report>();
    m_report->Title = m_caption;
    prepara(*m_report);
    const bool ok = m_report->ExportPdf(file);
    m_report.reset();
    return ok;
}

// --- pupils of a class -----------------------------------------------------------------------

void TFRM_STAMPALUNNI::prepara(report::Report &r)
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    auto alunni = std::make_shared<QList<ALUNNO_CLASSE>>(ALUNNI_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();

    report::Band &testa = r.PageHeader();
    double y = righe(testa, intestazione({"RAGSOC", "FISC_02", "S_TFX", "P_PIVA"}), w);
    y = righe(testa,
              {classe.NOMINATIVO + QStringLiteral("  ") + classe.COD_MINISTERIALE, classe.rigaClasse(),
               classe.rigaLuogo(), RIGA_ANNO_SCOLASTICO(classe.AGG_DATA)},
              w, y + mm(2), true);
    const QList<double> xs{0, w * 0.2, w * 0.55, w * 0.7};
    intestazioni(testa, y + mm(2), xs, w,
                 {QStringLiteral("Data prenotazione"), QStringLiteral("Nominativo"), QStringLiteral("Codice"),
                  QStringLiteral("Tel.")});
    testa.Height = y + mm(8);

    const bool barcode = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    report::Band &d = r.Detail();
    d.Height = barcode ? mm(16) : mm(6);
    auto &data = d.AddLabel(xs[0], 0, xs[1] - xs[0], mm(5));
    auto &nome = d.AddLabel(xs[1], 0, xs[2] - xs[1], mm(5));
    auto &codice = d.AddLabel(xs[2], 0, xs[3] - xs[2], mm(5));
    auto &tel = d.AddLabel(xs[3], 0, w - xs[3], mm(5));
    report::Barcode *barre = nullptr;
    if (barcode) {
        barre = &d.AddBarcode(barcode::Symbology::Ean13, xs[1], mm(5.5), mm(38), mm(10));
        barre->ShowDigits = false;
    }
    d.BeforePrint = [=, &data, &nome, &codice, &tel](report::Band &, bool &) {
        const ALUNNO_CLASSE &a = (*alunni)[*corrente];
        data.Caption = a.DATA_PRENOT.toString(QStringLiteral("dd/MM/yyyy"));
        nome.Caption = a.NOMINATIVO;
        codice.Caption = a.CODICE;
        tel.Caption = a.TEL;
        if (barre) {
            barre->Text = CORPO_BARCODE_ALUNNO(IMPOSTAZIONI.CODICEDITTA, IMPOSTAZIONI.ZUPCOD, a.CLIENTE);
            barre->Enabled = !barre->Text.isEmpty();
        }
    };
    r.NeedData = alimenta(alunni, corrente);
    piede(r, QStringLiteral("U_STAMPALUNNI"));
}

// --- pupils of a school with their titles ----------------------------------------------------

void TFRM_STAMPAALUNNI_02::prepara(report::Report &r)
{
    auto titoli = std::make_shared<QList<TITOLO_ALUNNO>>(ALUNNI_TITOLI_SCUOLA(archivio(), CODICE_SCUOLA));
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();
    const bool soloNomi = installazione::in({1045});

    report::Band &testa = r.PageHeader();
    testa.Height = righe(testa, intestazione({"RAGSOC", "S_TFX", "FISC_02", "P_PIVA"}), w) + mm(2);

    const auto valore = [titoli, corrente](auto campo) {
        return [titoli, corrente, campo] { return QVariant(titoli->value(*corrente).*campo); };
    };
    const auto gruppo = [&](QString TITOLO_ALUNNO::*campo, double rientro, double altezza) {
        report::Group &g = r.AddGroup(valore(campo));
        g.Header().Height = altezza;
        auto &l = g.Header().AddLabel(rientro, mm(1), w - rientro, mm(5));
        l.Font.setBold(true);
        g.Header().BeforePrint = [titoli, corrente, campo, &l](report::Band &, bool &) {
            l.Caption = titoli->value(*corrente).*campo;
        };
    };
    gruppo(&TITOLO_ALUNNO::SCUOLA, 0, mm(8));
    gruppo(&TITOLO_ALUNNO::CLASSE, mm(5), mm(7));
    gruppo(&TITOLO_ALUNNO::ALUNNO, mm(10), mm(6));

    report::Band &d = r.Detail();
    d.Height = mm(5);
    const QList<double> xs{mm(15), w * 0.55, w * 0.72, w * 0.82};
    auto &titolo = d.AddLabel(xs[0], 0, xs[1] - xs[0], mm(5));
    auto &materia = d.AddLabel(xs[1], 0, xs[2] - xs[1], mm(5));
    auto &prezzo = d.AddLabel(xs[2], 0, xs[3] - xs[2], mm(5));
    prezzo.Alignment = Qt::AlignRight;
    auto &isbn = d.AddLabel(xs[3] + mm(2), 0, w - xs[3] - mm(2), mm(5));
    d.BeforePrint = [=, &titolo, &materia, &prezzo, &isbn](report::Band &, bool &stampa) {
        stampa = !soloNomi;
        const TITOLO_ALUNNO &t = (*titoli)[*corrente];
        titolo.Caption = t.TITOLO;
        materia.Caption = t.MATERIA;
        prezzo.Caption = numero(t.PREZZO, "#,##0.00");
        isbn.Caption = t.ISBN;
    };
    r.NeedData = alimenta(titoli, corrente);
    piede(r, QStringLiteral("U_STAMPAALUNNI_02"));
}

// --- the adoption list of a class ------------------------------------------------------------

void TFRM_STLISTA::prepara(report::Report &r)
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    auto lista = std::make_shared<QList<RIGA_LISTA_STAMPA>>(LISTA_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();
    const bool isbn = IMPOSTAZIONI.ISBN_INLISTA != QLatin1String("N");
    const bool variante1041 = installazione::in({1041});

    report::Band &testa = r.TitleBand();
    const QStringList ditta =
        intestazione({"RAGSOC", "FINDIRIZZO", "FISC_02", "S_TFX", "HTTP_SITO", "EMAIL", "LOGO"}, true);
    report::Picture &logo = testa.AddPicture(w - mm(60), 0, mm(60), mm(28));
    logo.Stretch = true;
    if (ditta.size() == 7 && !ditta[6].trimmed().isEmpty())
        logo.LoadFromFile(QString(ditta[6]).replace(QLatin1Char('\\'), QLatin1Char('/')));
    double y = 0;
    if (variante1041) {
        logo.Left = 150;
        logo.Top = 2;
        logo.Width = 310;
        logo.Height = 120;
        testa.AddLabel(0, 124, w, mm(6), QStringLiteral("Testi scolastici nuovi e usati"));
        y = 122 + mm(7);
    } else if (ditta.size() == 7) {
        QString web = ditta[4];
        if (!ditta[4].isEmpty() && !ditta[5].isEmpty())
            web += QStringLiteral("; ");
        web += ditta[5];
        y = righe(testa, {ditta[0], ditta[1], ditta[2], ditta[3], web}, w - mm(62));
        y = std::max(y, mm(29));
    }
    const QString scuola =
        QStringList{classe.TIPO, classe.NOMINATIVO, classe.INDIRIZZO, classe.N_CIV, classe.PROVINCIA}
            .join(QLatin1Char(' '))
            .simplified();
    testa.AddLabel(0, y + mm(2), mm(20), mm(5), QStringLiteral("Scuola"));
    testa.AddLabel(mm(20), y + mm(2), w - mm(20), mm(5), scuola).Font.setBold(true);
    testa.AddLabel(0, y + mm(8), mm(20), mm(5), QStringLiteral("Classe :"));
    testa.AddLabel(mm(20), y + mm(8), w - mm(20), mm(5), classe.rigaClasse()).Font.setBold(true);
    testa.Height = y + mm(15);

    report::Band &colonne = r.ColumnHeader();
    const QList<double> xs{0, w * 0.2, w * 0.62, w * 0.8};
    QStringList titoli{QStringLiteral("Materia"), QStringLiteral("TITOLO/AUTORE"),
                       QStringLiteral("Casa editrice")};
    if (isbn)
        titoli << QStringLiteral("Codice ISBN");
    intestazioni(colonne, 0, xs, w, titoli);
    colonne.Height = mm(6);

    report::Band &d = r.Detail();
    d.Height = mm(10);
    auto &materia = d.AddLabel(xs[0], 0, xs[1] - xs[0], mm(5));
    auto &titolo = d.AddLabel(xs[1], 0, xs[2] - xs[1], mm(5));
    auto &autore = d.AddLabel(xs[1], mm(5), xs[2] - xs[1], mm(5));
    auto &marca = d.AddLabel(xs[2], 0, xs[3] - xs[2], mm(5));
    auto &stato = d.AddLabel(xs[2], mm(5), xs[3] - xs[2], mm(5));
    auto &barre = d.AddLabel(xs[3], 0, w - xs[3], mm(5));
    barre.Enabled = isbn;
    for (report::Label *x : {&materia, &titolo, &autore, &marca, &stato})
        x->AutoSize = false; // clipped to their columns
    d.BeforePrint = [=, &materia, &titolo, &autore, &marca, &stato, &barre](report::Band &, bool &) {
        const RIGA_LISTA_STAMPA &l = (*lista)[*corrente];
        materia.Caption = l.MATERIA;
        titolo.Caption = l.TITOLO;
        autore.Caption = l.AUTORE;
        marca.Caption = l.MARCA;
        stato.Caption = l.A == 1   ? QStringLiteral("Posseduto")
                        : l.A == 2 ? QStringLiteral("Facoltativo")
                                   : QString();
        barre.Caption = l.CODBAR;
        for (report::Label *x : {&materia, &titolo, &marca, &barre})
            x->Font.setBold(l.A == 0);
    };
    r.NeedData = alimenta(lista, corrente);

    report::Band &p = r.PageFooter();
    p.AddSysData(report::SysDataKind::Date, 0, 0, w * 0.3, mm(5), QStringLiteral("Data di stampa "));
    report::Label &avviso =
        p.AddLabel(0, mm(5), w, mm(5),
                   QStringLiteral("I dati contenuti nella presente lista libri possono subire "
                                  "variazioni per motivi non dipendenti dalla Nostra volontà ."));
    avviso.Font.setPointSizeF(7);
}

// --- adoptions of a school by supplier or publisher ----------------------------------------

void TFRM_STAMPA_ADOZIONI::prepara(report::Report &r)
{
    auto righeDati = std::make_shared<QList<ADOZIONE_GRUPPO>>();
    try {
        *righeDati = ADOZIONI_SCUOLA(archivio(), CODICE_SCUOLA, MODO, IMPOSTAZIONI.CODICEDITTA);
    } catch (const db::DbError &e) {
        SCRIVI_LOG_RIGHE({e.statement(), e.message()});
        NOTIFICA().error(e.message());
    }
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();
    const bool valori = m_valori;
    const bool variante1014 = installazione::in({1014});

    report::Band &testa = r.PageHeader();
    {
        bound::Rows q(archivio(),
                      QStringLiteral("SELECT TIPO, NOMINATIVO, COMUNE FROM SCUO_SCUOLA WHERE CODICE = ?"),
                      {CODICE_SCUOLA});
        const QString scuola =
            q.next() ? QStringList{q.text(0), q.text(1), q.text(2)}.join(QLatin1Char(' ')) : QString();
        testa.AddLabel(0, 0, w, mm(6), scuola).Font.setBold(true);
    }
    const QList<double> xs = valori ? QList<double>{0, w * 0.13, w * 0.3, w * 0.6, w * 0.7, w * 0.8}
                                    : QList<double>{0, w * 0.13, w * 0.33, w * 0.7, w * 0.82, w * 0.9};
    QStringList titoli{QStringLiteral("Codice"), QStringLiteral("Autore"), QStringLiteral("Titolo"),
                       QStringLiteral("Classi"), QStringLiteral("Tot. copie")};
    titoli << (valori ? QStringLiteral("x Prezzo = Valore") : QStringLiteral("ISBN"));
    intestazioni(testa, mm(7), xs, w, titoli);
    testa.Height = mm(13);

    report::Group &fornitore =
        r.AddGroup([righeDati, corrente] { return QVariant(righeDati->value(*corrente).GRUPPO); });
    fornitore.ForceNewPage = MODO != 2;
    fornitore.Header().Height = mm(7);
    auto &nomeGruppo = fornitore.Header().AddLabel(0, mm(1), w, mm(5));
    nomeGruppo.Font.setBold(true);

    report::Group &corso = r.AddGroup([righeDati, corrente] {
        const ADOZIONE_GRUPPO &g = righeDati->value(*corrente);
        return QVariant(g.GRUPPO + QLatin1Char('\x1f') + QString::number(g.corso));
    });
    corso.Header().Height = mm(6);
    auto &nomeCorso = corso.Header().AddLabel(mm(4), mm(0.5), w - mm(4), mm(5));
    nomeCorso.Font.setItalic(true);

    // Totals of the group (valued report): summed line by line, reset at each group header.
    auto copieGruppo = std::make_shared<double>(0);
    auto valoreGruppo = std::make_shared<double>(0);
    auto copieTotali = std::make_shared<double>(0);
    auto valoreTotale = std::make_shared<double>(0);
    fornitore.Header().BeforePrint = [=, &nomeGruppo](report::Band &, bool &) {
        nomeGruppo.Caption = righeDati->value(*corrente).GRUPPO;
        *copieGruppo = 0;
        *valoreGruppo = 0;
    };
    corso.Header().BeforePrint = [=, &nomeCorso](report::Band &, bool &) {
        nomeCorso.Caption = righeDati->value(*corrente).CORSO;
    };

    report::Band &d = r.Detail();
    d.Height = mm(5);
    QList<report::Label *> celle;
    for (int i = 0; i < 6; ++i)
        celle << &d.AddLabel(xs[i], 0, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i] - mm(1), mm(5));
    celle[4]->Alignment = Qt::AlignRight;
    d.BeforePrint = [=](report::Band &, bool &) {
        const ADOZIONE_GRUPPO &g = (*righeDati)[*corrente];
        QString codice = g.COD_INTERNO;
        if (valori) {
            const QString isbn = g.L_ISBN.isEmpty() ? QString() : QStringLiteral("978") + g.L_ISBN;
            const QStringList ordine = variante1014 ? QStringList{g.COD_INTERNO, isbn, g.L_CODVESP}
                                                    : QStringList{isbn, g.L_CODVESP, g.COD_INTERNO};
            codice.clear();
            for (const QString &c : ordine)
                if (codice.isEmpty())
                    codice = c;
        }
        celle[0]->Caption = codice;
        celle[1]->Caption = g.AUTORE;
        celle[2]->Caption = g.TITOLO;
        celle[3]->Caption = g.CLASSI;
        celle[4]->Caption = QString::number(g.T_ALUNNI);
        const double valoreRiga = g.T_ALUNNI * g.PREZZO;
        celle[5]->Caption = valori ? QStringLiteral("x %1 = %2")
                                         .arg(numero(g.PREZZO, "#,##0.00"), numero(valoreRiga, "#,##0.00"))
                                   : QStringLiteral("978") + g.L_ISBN;
        if (valori) {
            *copieGruppo += g.T_ALUNNI;
            *valoreGruppo += valoreRiga;
            *copieTotali += g.T_ALUNNI;
            *valoreTotale += valoreRiga;
        }
    };
    r.NeedData = alimenta(righeDati, corrente);

    if (valori) {
        report::Band &totali = fornitore.Footer();
        totali.Height = mm(7);
        totali.AddLabel(xs[2], mm(1), xs[3] - xs[2], mm(5), QStringLiteral("Totali :")).Font.setBold(true);
        auto &copie = totali.AddLabel(xs[3], mm(1), xs[5] - xs[3] - mm(1), mm(5));
        copie.Alignment = Qt::AlignRight;
        auto &valore = totali.AddLabel(xs[5], mm(1), w - xs[5], mm(5));
        totali.BeforePrint = [=, &copie, &valore](report::Band &, bool &) {
            copie.Caption = numero(*copieGruppo, "#,##0");
            valore.Caption = numero(*valoreGruppo, "#,##0.00");
        };
    }
    piede(r, valori ? QStringLiteral("U_STAMPA_ADOZIONI_VALORI") : QStringLiteral("U_STAMPA_ADOZIONI"));
    if (valori) {
        report::Band &p = r.PageFooter();
        auto &progressivi = p.AddLabel(0, mm(5), w, mm(5));
        const auto prima = p.BeforePrint;
        p.BeforePrint = [=, &progressivi](report::Band &b, bool &stampa) {
            if (prima)
                prima(b, stampa);
            progressivi.Caption = QStringLiteral("Progressivo copie : %1   Progressivo valore : %2")
                                      .arg(numero(*copieTotali, "#,##0"), numero(*valoreTotale, "#,##0.00"));
        };
    }
}

// --- adoptions per class ---------------------------------------------------------------------

void TFRM_STAMPA_ADOZIONI_2::prepara(report::Report &r)
{
    auto righeDati = std::make_shared<QList<ADOZIONE_CLASSE>>(ADOZIONI_PER_CLASSE(archivio(), CODICE_SCUOLA));
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();

    report::Band &testa = r.PageHeader();
    testa.Height =
        righe(testa, intestazione({"RAGSOC_COMPLETA", "FINDIRIZZO_RIGA", "S_TFX", "E_MAIL", "P_PIVA"}), w) +
        mm(2);

    report::Group &g =
        r.AddGroup([righeDati, corrente] { return QVariant(righeDati->value(*corrente).CLASSE); });
    g.Header().Height = mm(7);
    auto &classe = g.Header().AddLabel(0, mm(1), w, mm(5));
    classe.Font.setBold(true);
    g.Header().BeforePrint = [=, &classe](report::Band &, bool &) {
        const ADOZIONE_CLASSE &c = righeDati->value(*corrente);
        classe.Caption = QStringLiteral("Classe %1   Alunni %2").arg(c.CLASSE).arg(c.NUM_ALUNNI);
    };
    report::Band &d = r.Detail();
    d.Height = mm(5);
    auto &titolo = d.AddLabel(mm(5), 0, w * 0.6, mm(5));
    auto &marca = d.AddLabel(w * 0.65, 0, w * 0.25, mm(5));
    auto &alunni = d.AddLabel(w * 0.9, 0, w * 0.1, mm(5));
    alunni.Alignment = Qt::AlignRight;
    d.BeforePrint = [=, &titolo, &marca, &alunni](report::Band &, bool &) {
        const ADOZIONE_CLASSE &c = (*righeDati)[*corrente];
        titolo.Caption = c.DESCRIZIONE;
        marca.Caption = c.MARCA;
        alunni.Caption = QString::number(c.NUM_ALUNNI);
    };
    r.NeedData = alimenta(righeDati, corrente);
    piede(r, QStringLiteral("U_STAMPA_ADOZIONI_2"));
}

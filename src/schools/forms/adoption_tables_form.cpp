#include "schools/forms/adoption_tables_form.h"
#include "ui_adoption_tables_form.h"

TFRM_SCUTABELLE::TFRM_SCUTABELLE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCUTABELLE>()), m_tabelle(new TabelleAdozioni(this))
{
    ui->setupUi(this);
    PAGINA_SPECIALIZZAZIONI =
        pagina(m_tabelle->QSpecializza, ui->TabSheet1, QStringLiteral("Descrizione della specializzazione"));
    PAGINA_TIPI_ALUNNI =
        pagina(m_tabelle->QTIPOALUNNI, ui->TabSheet2, QStringLiteral("Descrizione dei tipo alunni"));
    PAGINA_TIPI_ALUNNI->aggiungiCampo(QStringLiteral("PERC_SCONTO"),
                                      QStringLiteral("Percentuale di sconto :"), QStringLiteral("%"));
    PAGINA_COLLANE = pagina(m_tabelle->QCollane, ui->TabSheet3, QStringLiteral("Collana"));
    PAGINA_TIPI_SCUOLA =
        pagina(m_tabelle->Q_TIPOSCUOLA, ui->TabSheet4, QStringLiteral("Descrizione dei Tipo scuola"));
    PAGINA_TIPI_SCUOLA->consentiCodiceManuale(
        [this](int codice) { m_tabelle->IMPOSTA_CODICE_TIPOSCUOLA(codice); });

    // FormCreate
    m_tabelle->FormCreate();
    if (!TabelleAdozioni::TIPI_ALUNNI_VISIBILI())
        ui->PageControl1->removeTab(ui->PageControl1->indexOf(ui->TabSheet2));
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (ui->PageControl1->widget(i) == ui->TabSheet2)
            m_tabelle->TabSheet2Show();
    });
}

TFRM_SCUTABELLE::~TFRM_SCUTABELLE() = default;

QTabWidget *TFRM_SCUTABELLE::PageControl1() const
{
    return ui->PageControl1;
}

PaginaTabellaAdozioni *TFRM_SCUTABELLE::pagina(db::Query &q, QWidget *foglio, const QString &etichetta)
{
    const PAGINA_TABELLA &p = m_tabelle->PAGINA(q);
    auto *pagina = new PaginaTabellaAdozioni(q, p.colonna, p.titoloGriglia, etichetta,
                                             {[this](db::Query &d) { return m_tabelle->SALVA(d); },
                                              [this](db::Query &d) { return m_tabelle->ELIMINA(d); }},
                                             foglio);
    foglio->layout()->addWidget(pagina);
    return pagina;
}

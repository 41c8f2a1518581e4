/*
 * Builds the adoption tables dialog with one TablePage per tab. Each tab change and the closing
 * are guarded by the leaving page's LASCIA: when it returns false, the user stays where they were.
 * Courses, series and school types are shown at creation. The pupil types page is shown each time
 * its tab is selected, and its tab is removed when TIPI_ALUNNI_VISIBILI is false.
 */
#include "schools/forms/adoption_tables_form.h"
#include "ui_adoption_tables_form.h"

#include "masterdata/forms/table_page.h"
#include "schools/adoption_tables.h"

#include <QSignalBlocker>

TFRM_SCUTABELLE::TFRM_SCUTABELLE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCUTABELLE>())
{
    ui->setupUi(this);
    // Each page is created as a child of its tab sheet and added to the sheet's layout, so Qt
    // deletes it with the dialog.
    auto pagina = [](const DefinizionePagina &d, QWidget *foglio) {
        auto *p = new TablePage(d, foglio);
        foglio->layout()->addWidget(p);
        return p;
    };
    PAGINA_SPECIALIZZAZIONI = pagina(::PAGINA_SPECIALIZZAZIONI(), ui->TabSheet1);
    PAGINA_TIPI_ALUNNI = pagina(::PAGINA_TIPI_ALUNNI(), ui->TabSheet2);
    PAGINA_COLLANE = pagina(::PAGINA_COLLANE(), ui->TabSheet3);
    PAGINA_TIPI_SCUOLA = pagina(::PAGINA_TIPI_SCUOLA(), ui->TabSheet4);

    // FormCreate: courses, series and school types open; the pupil types open when shown.
    for (TablePage *p : {PAGINA_SPECIALIZZAZIONI, PAGINA_COLLANE, PAGINA_TIPI_SCUOLA})
        p->MOSTRA_PAGINA();
    if (!TIPI_ALUNNI_VISIBILI())
        ui->PageControl1->removeTab(ui->PageControl1->indexOf(ui->TabSheet2));
    // Taken after the possible removeTab, so the index matches the tabs as they now stand.
    m_schedaCorrente = ui->PageControl1->currentIndex();
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == m_schedaCorrente)
            return;
        if (!paginaDi(ui->PageControl1->widget(m_schedaCorrente)).LASCIA()) {
            // back to the tab whose row is still in edit
            const QSignalBlocker blocco(ui->PageControl1);
            ui->PageControl1->setCurrentIndex(m_schedaCorrente);
            return;
        }
        m_schedaCorrente = i;
        if (ui->PageControl1->widget(i) == ui->TabSheet2)
            PAGINA_TIPI_ALUNNI->MOSTRA_PAGINA();
    });
}

TablePage &TFRM_SCUTABELLE::paginaDi(QWidget *scheda) const
{
    if (scheda == ui->TabSheet2)
        return *PAGINA_TIPI_ALUNNI;
    if (scheda == ui->TabSheet3)
        return *PAGINA_COLLANE;
    if (scheda == ui->TabSheet4)
        return *PAGINA_TIPI_SCUOLA;
    // Any other widget, TabSheet1 included, maps to the courses page.
    return *PAGINA_SPECIALIZZAZIONI;
}

void TFRM_SCUTABELLE::done(int risultato)
{
    if (!paginaDi(ui->PageControl1->currentWidget()).LASCIA())
        return;
    QDialog::done(risultato);
}

TFRM_SCUTABELLE::~TFRM_SCUTABELLE() = default;

QTabWidget *TFRM_SCUTABELLE::PageControl1() const
{
    return ui->PageControl1;
}

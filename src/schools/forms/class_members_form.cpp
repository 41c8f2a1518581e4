/*
 * Lists, in a stay-on-top dialog, the pupils of one class with each one's TOT_QTA, read again from
 * the data archive whenever the program shows the dialog for CODICE_CLASSE. A toolbar action
 * previews the pupils' print for the same class. In mode 1 a double click leaves the chosen
 * pupil's code in CODICE_ALUNNO_SCELTO for the caller to read. FRM_COMPOS_CLASSE points at the
 * latest instance built.
 */
#include "schools/forms/class_members_form.h"
#include "ui_class_members_form.h"

#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "schools/forms/school_print_forms.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

TFRM_COMPOS_CLASSE *FRM_COMPOS_CLASSE = nullptr;

TFRM_COMPOS_CLASSE::TFRM_COMPOS_CLASSE(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TFRM_COMPOS_CLASSE>())
{
    ui->setupUi(this);
    FRM_COMPOS_CLASSE = this;
    abcToolbarButton1 = ui->abcToolbar1->addAction(QStringLiteral("Stampa elenco allievi"));
    // CODICE_CLASSE is read when the action fires, not here, so the caller may set it after
    // building the dialog.
    connect(abcToolbarButton1, &QAction::triggered, this, [this] {
        ESEGUI_PROTETTO([this] {
            TFRM_STAMPALUNNI stampa;
            stampa.CODICE_CLASSE = CODICE_CLASSE;
            stampa.Preview();
        });
    });
    using C = COMPAGNO_CLASSE;
    m_compagni = new griglia::ModelloGriglia<C>(this);
    m_compagni->impostaColonne({
        {QStringLiteral("Cliente"), griglia::Tipo::Testo, [](const C &c) { return QVariant(c.Nominativo); }},
        {QStringLiteral("TOT_QTA"),
         griglia::Tipo::Quantita,
         [](const C &c) { return QVariant(c.TOT_QTA); },
         {},
         {},
         3,
         {},
         [](const C &) { return QColor(255, 255, 204); }}, // pale yellow
    });
    QTableView *g = ui->DBGrid1;
    g->setModel(m_compagni);
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    g->setColumnWidth(1, 60);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true});
    connect(g, &QTableView::doubleClicked, this, &TFRM_COMPOS_CLASSE::DBGrid1DblClick);
}

TFRM_COMPOS_CLASSE::~TFRM_COMPOS_CLASSE()
{
    // A newer instance may have taken the global over, so it is cleared only while it still points
    // here.
    if (FRM_COMPOS_CLASSE == this)
        FRM_COMPOS_CLASSE = nullptr;
}

void TFRM_COMPOS_CLASSE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Shows raised by the window system are skipped, so restoring the window does not reload the
    // list.
    if (!evento->spontaneous())
        ESEGUI_PROTETTO([this] { FormShow(); });
}

void TFRM_COMPOS_CLASSE::FormShow()
{
    resize(300, 380);
    m_compagni->sincronizza(COMPAGNI_CLASSE(db::Database::byName(ARCHIVIO_DATI), CODICE_CLASSE));
}

void TFRM_COMPOS_CLASSE::DBGrid1DblClick()
{
    const int r = ui->DBGrid1->currentIndex().row();
    if (MODO == 1 && r >= 0 && r < m_compagni->rowCount())
        CODICE_ALUNNO_SCELTO = m_compagni->riga(r).CLIENTE;
}

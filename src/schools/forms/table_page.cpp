/*
 * Builds a lookup-table page over a db::Query that the caller owns and keeps alive. The grid shows
 * one column through a DataSetModel, the edits write into the current row's fields as they are
 * typed, and aggiorna copies the current row back into the edits and the code label. Moving to
 * another row, "&Nuovo", saving and deleting all go through the caller's Regole first. When salva
 * refuses, the row stays in edit and the selection returns to it.
 */
#include "schools/forms/table_page.h"

#include "core/base/notifier.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QVBoxLayout>

PaginaTabellaAdozioni::PaginaTabellaAdozioni(db::Query &query, const QString &colonna,
                                             const QString &titoloGriglia, const QString &etichetta,
                                             Regole regole, QWidget *parent)
    : QWidget(parent), m_query(query), m_modello(new db::DataSetModel(&query, this)),
      m_griglia(new QTableView(this)), m_campi(new QFormLayout), m_codice(new QLabel(this)),
      m_editCodice(new QLineEdit(this)), m_regole(std::move(regole))
{
    m_modello->setVisibleFields({colonna});
    m_modello->setHeader(colonna, titoloGriglia);
    m_griglia->setModel(m_modello);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_griglia, 1);
    auto *rigaCodice = new QHBoxLayout;
    rigaCodice->addWidget(new QLabel(QStringLiteral("Codice :"), this));
    rigaCodice->addWidget(m_codice);
    rigaCodice->addWidget(m_editCodice);
    rigaCodice->addStretch();
    m_editCodice->setObjectName(QStringLiteral("EDIT_CODICE"));
    // A manually typed code is limited to 0 through 99999999.
    m_editCodice->setValidator(new QIntValidator(0, 99999999, m_editCodice));
    // The code edit stays hidden until a double click on the code label, which works only after
    // consentiCodiceManuale.
    m_editCodice->hide();
    m_codice->setObjectName(QStringLiteral("DBTEXT_CODICE"));
    m_codice->installEventFilter(this);
    layout->addLayout(rigaCodice);
    layout->addLayout(m_campi);
    // The grid's column is also the page's first edit, so it is the one "&Nuovo" focuses.
    aggiungiCampo(colonna, etichetta);

    auto *navigatore = new QHBoxLayout;
    BT_SALVA = new QPushButton(QStringLiteral("&Salva"), this);
    BT_ELIMINA = new QPushButton(QStringLiteral("&Elimina"), this);
    BT_ANNULLA = new QPushButton(QStringLiteral("&Annulla"), this);
    BT_NUOVO = new QPushButton(QStringLiteral("&Nuovo"), this);
    for (QPushButton *b : {BT_SALVA, BT_ELIMINA, BT_ANNULLA, BT_NUOVO}) {
        // With auto-default off, Enter in an edit does not press a navigator button.
        b->setAutoDefault(false);
        navigatore->addWidget(b);
    }
    navigatore->addStretch();
    layout->addLayout(navigatore);

    connect(BT_SALVA, &QPushButton::clicked, this, [this] {
        if (m_regole.salva(m_query))
            aggiorna();
    });
    connect(BT_ELIMINA, &QPushButton::clicked, this, [this] {
        if (m_regole.elimina(m_query))
            aggiorna();
    });
    // Annulla drops the pending edit or insert and puts the read-only code back in place of the
    // code edit.
    connect(BT_ANNULLA, &QPushButton::clicked, this, [this] {
        m_query.Cancel();
        m_editCodice->hide();
        m_codice->show();
        aggiorna();
    });
    connect(BT_NUOVO, &QPushButton::clicked, this, [this] {
        // A row left in edit is saved first; if the rules refuse, nothing is appended.
        if (m_query.State() != db::DataSetState::Browse && !m_regole.salva(m_query))
            return;
        m_query.Append();
        aggiorna();
        if (!m_edit.isEmpty())
            m_edit.first().second->setFocus();
    });
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Skips the changes aggiorna causes itself (m_aggiornando), invalid indexes and
                // moves to the record that is already current.
                if (m_aggiornando || !i.isValid() || i.row() == m_query.RecNo())
                    return;
                // A refused save keeps the record; aggiorna selects its row in the grid again.
                if (m_query.State() != db::DataSetState::Browse && !m_regole.salva(m_query)) {
                    aggiorna();
                    return;
                }
                m_query.SetRecNo(i.row());
                aggiorna();
            });
    connect(&m_query, &db::DataSet::opened, this, &PaginaTabellaAdozioni::aggiorna);
    // The typed code goes to the caller's setter when the edit is finished and not empty; the edit
    // stays shown until Annulla.
    connect(m_editCodice, &QLineEdit::editingFinished, this, [this] {
        if (m_codiceManuale && !m_editCodice->text().isEmpty())
            m_codiceManuale(m_editCodice->text().toInt());
    });
}

void PaginaTabellaAdozioni::aggiungiCampo(const QString &colonna, const QString &etichetta,
                                          const QString &dopo)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("EDIT_") + colonna);
    m_edit.append({colonna, e});
    if (dopo.isEmpty()) {
        m_campi->addRow(etichetta, e);
    } else {
        auto *riga = new QHBoxLayout;
        riga->addWidget(e);
        riga->addWidget(new QLabel(dopo, this));
        m_campi->addRow(etichetta, riga);
    }
    connect(e, &QLineEdit::textEdited, this, [this, colonna](const QString &t) { scrivi(colonna, t); });
}

void PaginaTabellaAdozioni::consentiCodiceManuale(std::function<void(int)> imposta)
{
    m_codiceManuale = std::move(imposta);
}

QLineEdit *PaginaTabellaAdozioni::edit(const QString &colonna) const
{
    for (const auto &e : m_edit)
        if (e.first == colonna)
            return e.second;
    return nullptr;
}

void PaginaTabellaAdozioni::scrivi(const QString &colonna, const QString &testo)
{
    // The first keystroke on an active query in browse turns it to Edit, or to Append when the
    // table is empty; a query already in edit or insert stays as it is.
    if (!m_query.Active())
        return;
    if (m_query.State() == db::DataSetState::Browse) {
        if (m_query.IsEmpty())
            m_query.Append();
        else
            m_query.Edit();
    }
    m_query.FieldByName(colonna).SetAsString(testo);
}

void PaginaTabellaAdozioni::aggiorna()
{
    m_aggiornando = true;
    // A row is shown when the query has records, or holds a new record in insert; otherwise every
    // edit and the code are cleared.
    const bool riga = m_query.Active() && (!m_query.IsEmpty() || m_query.State() == db::DataSetState::Insert);
    for (const auto &e : m_edit)
        e.second->setText(riga ? m_query.FieldByName(e.first).AsString() : QString());
    m_codice->setText(riga ? m_query.FieldByName(QStringLiteral("CODICE")).AsString() : QString());
    // selectRow fires currentRowChanged, and m_aggiornando keeps that handler from taking it as a
    // move.
    if (riga && m_query.RecNo() >= 0)
        m_griglia->selectRow(m_query.RecNo());
    m_aggiornando = false;
}

bool PaginaTabellaAdozioni::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The edit replaces the label only when a manual-code setter was given; otherwise the double
    // click passes on.
    if (oggetto == m_codice && evento->type() == QEvent::MouseButtonDblClick && m_codiceManuale) {
        m_editCodice->setText(m_codice->text());
        m_codice->hide();
        m_editCodice->show();
        m_editCodice->setFocus();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

/*
 * Builds an editing page for one table from a DefinizionePagina: navigator buttons, a read-only
 * grid, a form with one editor per field, and optionally a nested detail page that follows the
 * current row. PaginaTabella owns the query Q_TABELLA. mostraRiga copies the current row into the
 * editors, user edits put the query in edit, and valori reads the editors back into the map passed
 * to SALVA. Three flags are shared by the handlers: m_caricamento marks fields being filled by
 * code, m_selezionando marks grid moves made by code, and m_rigaVuota marks a row that is no
 * longer stored and is shown blank. MOSTRA_PAGINA must run before any row is shown, because it
 * opens the table.
 */
#include "masterdata/forms/table_page.h"

#include "core/base/conversions.h"
#include "core/base/date_text.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/forms/lookup_combos.h"
#include "platform/dates/dates.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/jpeg/jpeg.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace
{

TablePage::SceltaImmagine &sceltaImmagine()
{
    // A function-local static, so every page shares one image chooser; when it is empty,
    // scegliImmagine falls back to the file dialog.
    static TablePage::SceltaImmagine scelta;
    return scelta;
}

// The rows painted in the colour their colour column stores; the others in the window colour
// with black text.
class ModelloPagina : public db::DataSetModel
{
  public:
    // An empty colonnaColore turns colouring off.
    ModelloPagina(db::DataSet *ds, const QString &colonnaColore, QObject *parent)
        : db::DataSetModel(ds, parent), m_colonna(colonnaColore)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles, invalid indexes, a missing dataset and a dataset without the colour column
        // all get the base model's answer.
        if (m_colonna.isEmpty() || (role != Qt::BackgroundRole && role != Qt::ForegroundRole) ||
            !index.isValid() || !dataSet() || !dataSet()->HasField(m_colonna))
            return db::DataSetModel::data(index, role);
        // A negative result means no colour is stored: the text is black and the background is
        // left to the view. A stored 0xFF0000 gives a red background and the default text colour.
        const int rgb = COLORE_RGB(dataSet()->value(index.row(), dataSet()->FieldIndex(m_colonna)));
        if (role == Qt::ForegroundRole)
            return rgb < 0 ? QVariant(QBrush(Qt::black)) : QVariant();
        return rgb < 0 ? QVariant() : QVariant(QBrush(QColor::fromRgb(QRgb(rgb))));
    }

  private:
    QString m_colonna;
};

} // namespace

void TablePage::IMPOSTA_SCELTA_IMMAGINE(SceltaImmagine scelta)
{
    // Each page reads the chooser at click time, so a replacement applies to pages already built.
    sceltaImmagine() = std::move(scelta);
}

TablePage::TablePage(const DefinizionePagina &definizione, QWidget *parent)
    : QWidget(parent), m_pagina(new PaginaTabella(definizione, this)),
      m_modello(new ModelloPagina(&m_pagina->Q_TABELLA, definizione.colonnaColore, this)),
      m_griglia(new QTableView(this))
{
    // For example, table ARTICOLI gives the widget the name "TS_ARTICOLI".
    setObjectName(QStringLiteral("TS_") + definizione.tabella);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(creaNavigatore());

    creaGriglia(definizione);
    layout->addWidget(m_griglia, 1);

    layout->addLayout(creaCampi(definizione));
    if (definizione.dettaglio) {
        // The detail is a nested TablePage built from the detail definition, with its own grid and
        // fields.
        m_dettaglio = new TablePage(*definizione.dettaglio, this);
        layout->addWidget(m_dettaglio, 1);
        // The detail follows the row shown: none while it is new or shown empty (no longer stored).
        connect(this, &TablePage::rigaCambiata, this, [this] {
            const bool riga = !m_rigaVuota && m_pagina->HA_RIGA() &&
                              m_pagina->Q_TABELLA.State() != db::DataSetState::Insert;
            // The master's CODICE is passed only for a stored row that is not new or blank;
            // otherwise it is null. MOSTRA_PAGINA then reopens the detail's table.
            m_dettaglio->PAGINA().CODICE_MASTER =
                riga ? m_pagina->Q_TABELLA.FieldByName(QStringLiteral("CODICE")).Value() : QVariant();
            m_dettaglio->MOSTRA_PAGINA();
        });
    }
    m_area = new QVBoxLayout;
    layout->addLayout(m_area);
}

// The navigator's buttons, on their handlers.
QHBoxLayout *TablePage::creaNavigatore()
{
    auto *navigatore = new QHBoxLayout;
    // Array order is the index used by the connects below (0 Salva, 1 Elimina, 2 Annulla, 3
    // Nuovo), so reordering it means changing them too.
    const std::pair<const char *, const char *> bottoni[] = {{"SB_SALVA", "&Salva"},
                                                             {"SB_ELIMINA", "&Elimina"},
                                                             {"SB_ANNULLA", "&Annulla"},
                                                             {"SB_NUOVO", "&Nuovo"}};
    QList<QPushButton *> pulsanti;
    for (const auto &[nome, testo] : bottoni) {
        auto *b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        // With autoDefault off, Enter in a field cannot press a navigator button when the page
        // sits in a dialog.
        b->setAutoDefault(false);
        navigatore->addWidget(b);
        pulsanti << b;
    }
    navigatore->addStretch();
    connect(pulsanti[0], &QPushButton::clicked, this, &TablePage::SB_SALVAClick);
    connect(pulsanti[1], &QPushButton::clicked, this, &TablePage::SB_ELIMINAClick);
    connect(pulsanti[2], &QPushButton::clicked, this, &TablePage::SB_ANNULLAClick);
    connect(pulsanti[3], &QPushButton::clicked, this, &TablePage::SB_NUOVOClick);
    return navigatore;
}

// The grid of the rows, its headings taken from the fields' labels where it has none.
void TablePage::creaGriglia(const DefinizionePagina &definizione)
{
    m_griglia->setObjectName(QStringLiteral("DBGrid_") + definizione.tabella);
    m_modello->setVisibleFields(definizione.colonneGriglia);
    for (int i = 0; i < definizione.colonneGriglia.size(); ++i) {
        const QString &colonna = definizione.colonneGriglia.at(i);
        // value(i) gives an empty string when there are fewer headings than columns.
        QString titolo = definizione.titoliGriglia.value(i);
        // without a heading of its own a column takes its field's label, never the column name
        for (const CampoPagina &c : definizione.campi)
            if (titolo.isEmpty() && c.colonna == colonna)
                titolo = c.etichetta.trimmed();
        // Trailing colons, spaces and dots are chopped one at a time: "Cod. :" becomes "Cod".
        while (titolo.endsWith(QLatin1Char(':')) || titolo.endsWith(QLatin1Char(' ')) ||
               titolo.endsWith(QLatin1Char('.')))
            titolo.chop(1);
        // Only CODICE gets a fallback heading; other columns with no title keep the model's
        // default header.
        if (titolo.isEmpty() && colonna == QLatin1String("CODICE"))
            titolo = QStringLiteral("Codice");
        if (!titolo.isEmpty())
            m_modello->setHeader(colonna, titolo);
    }
    m_griglia->setModel(m_modello);
    griglia::solaLettura(m_griglia, {.ultimaEstesa = true});
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Moves made by selezionaRigaCorrente are ignored, and so is a click on the row
                // already shown, unless that row is blank, in which case it is shown again.
                if (m_selezionando || !i.isValid() ||
                    (i.row() == m_pagina->Q_TABELLA.RecNo() && !m_rigaVuota))
                    return;
                // the row in edit is posted before moving; when that fails it stays current
                if (m_pagina->IN_MODIFICA() && !salva()) {
                    // Puts the grid back on the record, so it agrees with the fields still in
                    // edit.
                    selezionaRigaCorrente();
                    return;
                }
                // A grid row number and RecNo are the same index.
                m_pagina->Q_TABELLA.SetRecNo(i.row());
                mostraRiga();
            });
}

// A row of the form for each field, its editor beside its label.
QFormLayout *TablePage::creaCampi(const DefinizionePagina &definizione)
{
    auto *campi = new QFormLayout;
    for (const CampoPagina &c : definizione.campi) {
        QWidget *editore = creaEditore(c);
        editore->setObjectName(c.colonna);
        if (!c.suggerimento.isEmpty())
            editore->setToolTip(c.suggerimento);
        // Every later lookup of an editor goes through this map, keyed by column name.
        m_editori.insert(c.colonna, editore);
        // typing in an editor puts the row in edit
        const QList<QLineEdit *> scritti = qobject_cast<QLineEdit *>(editore)
                                               ? QList<QLineEdit *>{static_cast<QLineEdit *>(editore)}
                                               : editore->findChildren<QLineEdit *>();
        // textEdited fires only on user typing, never on setText, so mostraRiga filling the fields
        // does not start an edit; read-only fields are not connected.
        for (QLineEdit *e : scritti)
            if (!c.solaLettura)
                connect(e, &QLineEdit::textEdited, this, &TablePage::entraInModifica);
        QWidget *riga = editore;
        // The manual code box is only for CODICE when the definition allows it and the editor is a
        // line edit.
        const bool codiceManuale = definizione.codiceManuale && c.colonna == QLatin1String("CODICE") &&
                                   qobject_cast<QLineEdit *>(editore);
        // A wrapper row with zero margins holds the editor plus the code box or the trailing text;
        // the editor is moved into it.
        if (codiceManuale || !c.dopo.isEmpty()) {
            riga = new QWidget(this);
            auto *h = new QHBoxLayout(riga);
            h->setContentsMargins(0, 0, 0, 0);
            editore->setParent(riga);
            h->addWidget(editore);
            if (codiceManuale) {
                creaEditCodice(static_cast<QLineEdit *>(editore));
                m_editCodice->setParent(riga);
                h->addWidget(m_editCodice);
            }
            if (!c.dopo.isEmpty())
                h->addWidget(new QLabel(c.dopo, riga));
            h->addStretch();
        }
        campi->addRow(c.etichetta, riga);
    }
    return campi;
}

// The editor of a field, after its kind; an edit puts the row in edit.
QWidget *TablePage::creaEditore(const CampoPagina &c)
{
    QWidget *editore = nullptr;
    switch (c.tipo) {
    // The value of a Voci field is the position in c.voci, both when shown and when saved.
    case CampoPagina::Tipo::Voci: {
        auto *combo = new QComboBox(this);
        combo->addItems(c.voci);
        // activated fires only on user choice, so setCurrentIndex in mostraRiga does not put the
        // row in edit.
        connect(combo, &QComboBox::activated, this, [this] {
            if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
        });
        editore = combo;
        break;
    }
    // The entries of a Codici combo are filled in later, by MOSTRA_PAGINA.
    case CampoPagina::Tipo::Codici: {
        auto *combo = new QComboBox(this);
        connect(combo, &QComboBox::activated, this, [this] {
            if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
        });
        editore = combo;
        break;
    }
    case CampoPagina::Tipo::Flag: {
        auto *spunta = new QCheckBox(this);
        connect(spunta, &QCheckBox::clicked, this, [this] {
            if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
            // Runs even when no edit is started, so the dependent fields follow the checkbox at
            // once.
            applicaRegole();
        });
        editore = spunta;
        break;
    }
    case CampoPagina::Tipo::File:
        editore = creaEditoreFile(c);
        break;
    case CampoPagina::Tipo::Immagine:
        editore = creaEditoreImmagine(c);
        break;
    default: {
        // Text, date, integer and decimal fields all use a line edit; Decimale also gets decimal
        // handling.
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(c.solaLettura);
        if (c.tipo == CampoPagina::Tipo::Decimale)
            preparaCampoDecimale(edit, c.etichetta);
        editore = edit;
        break;
    }
    }
    return editore;
}

// A file's name, typed or chosen.
QWidget *TablePage::creaEditoreFile(const CampoPagina &c)
{
    auto *riquadro = new QWidget(this);
    auto *riga = new QHBoxLayout(riquadro);
    riga->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(riquadro);
    edit->setObjectName(c.colonna + QStringLiteral("_FILE"));
    auto *sfoglia = new QPushButton(QStringLiteral("..."), riquadro);
    sfoglia->setObjectName(QStringLiteral("SB_") + c.colonna);
    sfoglia->setAutoDefault(false);
    riga->addWidget(edit, 1);
    riga->addWidget(sfoglia);
    connect(sfoglia, &QPushButton::clicked, this, [this, edit] {
        const QString file =
            dialogs::openFileName(this, QStringLiteral("Seleziona il programma per la stampa"), QString(),
                                  QStringLiteral("Programmi (*.exe);;Tutti i file (*)"));
        // A cancelled dialog or a page with no row changes nothing.
        if (file.isEmpty() || !m_pagina->HA_RIGA())
            return;
        // setText emits no textEdited, so the edit is started here before the name is written.
        if (!m_pagina->IN_MODIFICA())
            ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
        edit->setText(file);
    });
    return riquadro;
}

// An image's file, typed or chosen, and the image shown under it.
QWidget *TablePage::creaEditoreImmagine(const CampoPagina &c)
{
    auto *riquadro = new QWidget(this);
    auto *colonna = new QVBoxLayout(riquadro);
    colonna->setContentsMargins(0, 0, 0, 0);
    auto *riga = new QHBoxLayout;
    auto *edit = new QLineEdit(riquadro);
    edit->setObjectName(c.colonna + QStringLiteral("_FILE"));
    auto *sfoglia =
        new QPushButton(c.testoBottone.isEmpty() ? QStringLiteral("...") : c.testoBottone, riquadro);
    sfoglia->setObjectName(QStringLiteral("SB_") + c.colonna);
    sfoglia->setAutoDefault(false);
    riga->addWidget(edit, 1);
    riga->addWidget(sfoglia);
    colonna->addLayout(riga);
    auto *immagine = new QLabel(riquadro);
    immagine->setObjectName(QStringLiteral("IMG_") + c.colonna);
    // A fixed 160×120 box; the image is read at this size and the label stays hidden until one
    // loads.
    immagine->setFixedSize(160, 120);
    immagine->setAlignment(Qt::AlignCenter);
    immagine->hide();
    colonna->addWidget(immagine);
    // c is copied into the lambdas, so they do not depend on the definition outliving the page.
    connect(sfoglia, &QPushButton::clicked, this, [this, c] { scegliImmagine(c); });
    // Typing a path and leaving the field reloads the preview.
    connect(edit, &QLineEdit::editingFinished, this, [this, c] { mostraImmagine(c); });
    return riquadro;
}

void TablePage::creaEditCodice(QLineEdit *codice)
{
    m_editCodice = new QLineEdit(this);
    m_editCodice->setObjectName(QStringLiteral("EDIT_CODICE"));
    // Accepts 0 to 99999999. The box stays hidden until the shown code is double-clicked.
    m_editCodice->setValidator(new QIntValidator(0, 99999999, m_editCodice));
    m_editCodice->hide();
    // The page watches the shown CODICE field to catch its double-click.
    codice->installEventFilter(this);
    // Marks the code as typed, so leaving the box with untouched text does nothing.
    connect(m_editCodice, &QLineEdit::textEdited, this, [this] { m_codiceDigitato = true; });
    connect(m_editCodice, &QLineEdit::editingFinished, this, &TablePage::applicaCodice);
    // Return also fires editingFinished, so applicaCodice can run twice; the second run finds the
    // flag cleared and does nothing.
    connect(m_editCodice, &QLineEdit::returnPressed, this, [this] {
        applicaCodice();
        if (!m_pagina->DEFINIZIONE().invioSalvaCodice)
            return;
        m_editCodice->hide();
        if (QWidget *codice = m_editori.value(QStringLiteral("CODICE")))
            codice->show();
        if (m_pagina->IN_MODIFICA())
            SB_SALVAClick();
    });
}

void TablePage::applicaCodice()
{
    // An empty or untouched box changes nothing.
    if (!m_codiceDigitato || m_editCodice->text().isEmpty())
        return;
    // Cleared before use, so a second trigger for the same typing is a no-op.
    m_codiceDigitato = false;
    const int codice = m_editCodice->text().toInt();
    // The shown CODICE is updated only when IMPOSTA_CODICE succeeded.
    if (ESEGUI_PROTETTO([this, codice] { m_pagina->IMPOSTA_CODICE(codice); }))
        if (auto *mostrato = qobject_cast<QLineEdit *>(m_editori.value(QStringLiteral("CODICE"))))
            mostrato->setText(QString::number(codice));
}

bool TablePage::eventFilter(QObject *oggetto, QEvent *evento)
{
    QWidget *codice = m_editori.value(QStringLiteral("CODICE"));
    if (m_editCodice && oggetto == codice && evento->type() == QEvent::MouseButtonDblClick) {
        // With no row the double-click is swallowed and the shown code stays.
        if (!m_pagina->HA_RIGA())
            return true;
        // Copies the current code into the box, swaps the two widgets and selects the text to
        // overtype.
        m_editCodice->setText(static_cast<QLineEdit *>(codice)->text());
        m_codiceDigitato = false;
        codice->hide();
        m_editCodice->show();
        m_editCodice->setFocus();
        m_editCodice->selectAll();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TablePage::mostraImmagine(const CampoPagina &c)
{
    QWidget *riquadro = m_editori.value(c.colonna);
    auto *immagine = riquadro->findChild<QLabel *>(QStringLiteral("IMG_") + c.colonna);
    // Cleared and hidden first, so an empty or unreadable file leaves no old picture.
    immagine->clear();
    immagine->hide();
    // The first line edit in the frame is the path field; an empty result from FILE_IMMAGINE means
    // no image.
    const QString file = FILE_IMMAGINE(riquadro->findChild<QLineEdit *>()->text());
    if (file.isEmpty())
        return;
    QString motivo;
    const QImage letta = jpeg::readPicture(file, &motivo, immagine->size());
    if (letta.isNull()) {
        // Said where the page asks it; a file refused (a link in a shared folder, a pipe) once.
        static QSet<QString> detti;
        // The set is static and shared by all pages: each unreadable file is reported once, unless
        // the field has immagineIlleggibileSegnalata, which reports it every time.
        if (c.immagineIlleggibileSegnalata || !detti.contains(file))
            NOTIFICA().error(QStringLiteral("Immagine non leggibile : %1 (%2)").arg(file, motivo));
        detti.insert(file);
        return;
    }
    immagine->setPixmap(QPixmap::fromImage(letta).scaled(immagine->size(), Qt::KeepAspectRatio));
    immagine->show();
}

void TablePage::scegliImmagine(const CampoPagina &c)
{
    QString cartella = IMPOSTAZIONI.LINK_FOTO;
    // For example, "C:\foto" becomes "C:/foto".
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file =
        sceltaImmagine() ? sceltaImmagine()(this, cartella)
                         : dialogs::openFileName(this, QStringLiteral("Immagine"), cartella,
                                                 QStringLiteral("Immagini (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (file.isEmpty() || !m_pagina->HA_RIGA())
        return;
    // If entering edit fails, the chosen name is not written.
    if (!m_pagina->IN_MODIFICA() && !ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); }))
        return;
    m_editori.value(c.colonna)->findChild<QLineEdit *>()->setText(NOME_IMMAGINE_RELATIVO(file));
    // setText emits no editingFinished, so the preview is refreshed here.
    mostraImmagine(c);
}

void TablePage::entraInModifica()
{
    // Nothing happens for a blank row, a fill by code, a row already in edit or a closed table.
    if (m_rigaVuota || m_caricamento || m_pagina->IN_MODIFICA() || !m_pagina->Q_TABELLA.Active())
        return;
    if (m_pagina->HA_RIGA()) {
        ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
        return;
    }
    // typing on an empty page starts a new row; what was typed stays
    if (!ESEGUI_PROTETTO([this] { m_pagina->NUOVO(); }))
        return;
    // After NUOVO, only the read-only fields are refilled from the new row; the editable fields
    // keep what was typed.
    m_caricamento = true;
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi)
        if (c.solaLettura)
            if (auto *edit = qobject_cast<QLineEdit *>(m_editori.value(c.colonna)))
                edit->setText(m_pagina->Q_TABELLA.FieldByName(c.colonna).AsString());
    m_caricamento = false;
}

void TablePage::selezionaRigaCorrente()
{
    // Keeps the grid's currentRowChanged handler from acting on this move. A RecNo outside the
    // model, such as -1, leaves the grid as it is.
    m_selezionando = true;
    const int riga = m_pagina->Q_TABELLA.RecNo();
    if (riga >= 0 && riga < m_modello->rowCount())
        m_griglia->setCurrentIndex(m_modello->index(riga, 0));
    m_selezionando = false;
}

void TablePage::MOSTRA_RIGA()
{
    selezionaRigaCorrente();
    mostraRiga();
}

void TablePage::applicaRegole()
{
    // A field whose disabilitatoDa names a checkbox is disabled while that box is checked. In
    // edit, a line edit is then also set to "0".
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        if (c.disabilitatoDa.isEmpty())
            continue;
        auto *spunta = qobject_cast<QCheckBox *>(m_editori.value(c.disabilitatoDa));
        QWidget *w = m_editori.value(c.colonna);
        if (!spunta || !w)
            continue;
        w->setEnabled(!spunta->isChecked());
        if (spunta->isChecked() && m_pagina->IN_MODIFICA())
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->setText(QStringLiteral("0"));
    }
}

void TablePage::MOSTRA_PAGINA()
{
    // The Codici combos are refilled before the table opens, so mostraRiga can select the stored
    // codes. The empty entry is added when voceVuota is set or the codes are numeric.
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi)
        if (c.tipo == CampoPagina::Tipo::Codici)
            riempiComboCodici(static_cast<QComboBox *>(m_editori.value(c.colonna)), LEGGI_VOCI(c.sqlCodici),
                              c.voceVuota || !c.codiciTesto);
    ESEGUI_PROTETTO([this] { m_pagina->APRI(); });
    // The model is bound to the query again after APRI, so the grid shows the reopened rows.
    m_modello->setDataSet(&m_pagina->Q_TABELLA);
    if (m_pagina->HA_RIGA())
        m_griglia->setCurrentIndex(m_modello->index(0, 0));
    // Fills the fields whether or not the grid handler already did so for row 0.
    mostraRiga();
}

namespace
{

QLineEdit *editFile(QWidget *w)
{
    // The path line edit inside a file or image frame.
    return w->findChild<QLineEdit *>();
}

} // namespace

void TablePage::mostraRiga()
{
    // Showing any row clears the blank state.
    m_rigaVuota = false;
    m_caricamento = true;
    // The code box is put away unless a row is in edit.
    if (m_editCodice && m_editCodice->isVisible() && !m_pagina->IN_MODIFICA()) {
        m_editCodice->hide();
        m_editori.value(QStringLiteral("CODICE"))->show();
    }
    const bool riga = m_pagina->HA_RIGA();
    db::Query &q = m_pagina->Q_TABELLA;
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        // With no row, or a column missing from the query, the value is null and is shown as empty
        // or unset.
        const QVariant v = riga && q.HasField(c.colonna) ? q.FieldByName(c.colonna).Value() : QVariant();
        QWidget *w = m_editori.value(c.colonna);
        switch (c.tipo) {
        case CampoPagina::Tipo::Voci:
            // The stored value is the entry's position; null gives -1, with no entry shown.
            static_cast<QComboBox *>(w)->setCurrentIndex(v.isNull() ? -1 : v.toInt());
            break;
        case CampoPagina::Tipo::Codici: {
            auto *combo = static_cast<QComboBox *>(w);
            if (v.isNull()) {
                // a new row keeps the entry shown before
                if (q.State() != db::DataSetState::Insert)
                    combo->setCurrentIndex(c.codiciTesto ? -1 : 0);
            } else if (c.codiciTesto) {
                // Text codes are matched on the item data as strings; with no match the combo is
                // left at -1.
                int trovata = -1;
                for (int i = 0; i < combo->count() && trovata < 0; ++i)
                    if (!combo->itemData(i).isNull() && combo->itemData(i).toString() == v.toString())
                        trovata = i;
                combo->setCurrentIndex(trovata);
            } else {
                selezionaCodiceCombo(combo, v.toInt());
            }
            break;
        }
        case CampoPagina::Tipo::Flag:
            // Any non-zero value checks the box.
            static_cast<QCheckBox *>(w)->setChecked(v.toInt() != 0);
            break;
        case CampoPagina::Tipo::File:
            editFile(w)->setText(v.isNull() ? QString() : v.toString());
            break;
        case CampoPagina::Tipo::Immagine:
            editFile(w)->setText(v.isNull() ? QString() : v.toString());
            mostraImmagine(c);
            break;
        case CampoPagina::Tipo::Data: {
            QString mostrata;
            if (!v.isNull() && !v.toString().trimmed().isEmpty())
                DateAnsiToChar(mostrata, v.toString(), 0);
            // A converted date that is only its separators counts as no date.
            if (mostrata.trimmed() == QLatin1String("/  /"))
                mostrata.clear();
            static_cast<QLineEdit *>(w)->setText(mostrata);
            break;
        }
        case CampoPagina::Tipo::Decimale:
            mostraCampo(static_cast<QLineEdit *>(w), v, 0, 6);
            break;
        default:
            static_cast<QLineEdit *>(w)->setText(v.isNull() ? QString() : v.toString());
            break;
        }
    }
    // Cleared before the rules and the signal, so their handlers see a normal state. The rules
    // follow the loaded checkboxes, and the signal refreshes the detail.
    m_caricamento = false;
    applicaRegole();
    emit rigaCambiata();
}

QVariantMap TablePage::valori() const
{
    QVariantMap valori;
    // Read-only fields are left out, so SALVA gets only editable columns.
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        if (c.solaLettura)
            continue;
        QWidget *w = m_editori.value(c.colonna);
        switch (c.tipo) {
        case CampoPagina::Tipo::Voci: {
            auto *combo = static_cast<QComboBox *>(w);
            // Empty current text counts as no choice; zeroSeVuoto stores 0 instead of null.
            const int i = combo->currentText().isEmpty() ? -1 : combo->currentIndex();
            valori.insert(c.colonna, i >= 0 ? QVariant(i) : (c.zeroSeVuoto ? QVariant(0) : QVariant()));
            break;
        }
        case CampoPagina::Tipo::Codici: {
            if (c.codiciTesto) {
                auto *combo = static_cast<QComboBox *>(w);
                // the empty entry stores an empty code
                if (combo->currentIndex() >= 0)
                    valori.insert(c.colonna, combo->currentData().isNull() ? QString()
                                                                           : combo->currentData().toString());
                break;
            }
            // the empty entry chosen: no code, so a required list refuses the save
            int codice = 0;
            valori.insert(c.colonna,
                          codiceCombo(static_cast<QComboBox *>(w), codice) ? QVariant(codice) : QVariant());
            break;
        }
        case CampoPagina::Tipo::Flag:
            // The checkbox is stored as 1 or 0.
            valori.insert(c.colonna, static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0);
            break;
        case CampoPagina::Tipo::File:
        case CampoPagina::Tipo::Immagine:
            valori.insert(c.colonna, editFile(w)->text());
            break;
        case CampoPagina::Tipo::Data: {
            const std::optional<QDate> d = leggiCampoData(static_cast<QLineEdit *>(w)->text(), c.etichetta);
            // A valid date is stored as eight digits, year, month and day; an unreadable one is
            // stored as an empty string.
            valori.insert(c.colonna, d ? d->toString(QStringLiteral("yyyyMMdd")) : QString());
            break;
        }
        case CampoPagina::Tipo::Intero: {
            // Integer fields go through the decimal reader and are stored as a double, or null
            // when unreadable.
            const std::optional<double> v =
                leggiCampoDecimale(static_cast<QLineEdit *>(w)->text(), c.etichetta);
            valori.insert(c.colonna, v ? QVariant(*v) : QVariant());
            break;
        }
        case CampoPagina::Tipo::Decimale: {
            valori.insert(c.colonna, leggiCampoVariant(static_cast<QLineEdit *>(w)));
            break;
        }
        default:
            valori.insert(c.colonna, static_cast<QLineEdit *>(w)->text());
        }
    }
    return valori;
}

bool TablePage::salva()
{
    // A blank row cannot be saved; false keeps the caller where it is.
    if (m_rigaVuota)
        return false;
    // A code still in the box is applied before the values are read.
    if (m_editCodice && m_editCodice->isVisible())
        applicaCodice();
    bool salvata = false;
    bool riapplicata = false;
    bool sparita = false;
    // The flags are captured by reference, so they survive the rethrow that passes the error on to
    // ESEGUI_PROTETTO. A conflict while still in edit means the row was reloaded; a conflict out
    // of edit means it is gone.
    ESEGUI_PROTETTO([this, &salvata, &riapplicata, &sparita] {
        try {
            salvata = m_pagina->SALVA(valori());
        } catch (const db::DbError &e) {
            riapplicata = e.isConflict() && m_pagina->IN_MODIFICA();
            sparita = e.isConflict() && !riapplicata;
            throw;
        }
    });
    // A save refused by another workstation's change left the row as stored now, with what was
    // typed here on it, in edit: shown for a check before "Salva". A row no longer stored is
    // shown empty, none other in its place.
    if (riapplicata)
        mostraRiga();
    else if (sparita)
        svuotaRiga();
    // True only when SALVA reported success.
    return salvata;
}

void TablePage::svuotaRiga()
{
    // Set first so the handlers treat the page as blank. The fields are cleared under
    // m_caricamento, and the image previews run again so their empty paths hide them.
    m_rigaVuota = true;
    m_caricamento = true;
    SVUOTA_RIGA(m_griglia, m_editori.values());
    m_caricamento = false;
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi)
        if (c.tipo == CampoPagina::Tipo::Immagine)
            mostraImmagine(c);
    // Because m_rigaVuota is set, the detail receives a null master code.
    emit rigaCambiata();
}

void TablePage::SB_SALVAClick()
{
    if (salva()) {
        // The grid is brought to RecNo before the saved row is shown again.
        selezionaRigaCorrente();
        mostraRiga();
    }
}

void TablePage::SB_ELIMINAClick()
{
    if (m_rigaVuota)
        return;
    bool sparita = false;
    ESEGUI_PROTETTO([this, &sparita] {
        try {
            m_pagina->ELIMINA();
        } catch (const db::DbError &e) {
            // A row already deleted elsewhere is shown blank; other failures fall through and the
            // current row is shown again.
            sparita = e.isRowGone();
            throw;
        }
    });
    if (sparita) {
        svuotaRiga();
        return;
    }
    selezionaRigaCorrente();
    mostraRiga();
}

void TablePage::SB_ANNULLAClick()
{
    m_pagina->ANNULLA();
    // Cancelling puts the shown code back in place of the code box.
    if (m_editCodice && m_editCodice->isVisible()) {
        m_editCodice->hide();
        m_editori.value(QStringLiteral("CODICE"))->show();
    }
    selezionaRigaCorrente();
    mostraRiga();
}

bool TablePage::LASCIA()
{
    // The detail is asked first; if it refuses, the master stays where it is.
    if (m_dettaglio && !m_dettaglio->LASCIA())
        return false;
    if (!m_pagina->IN_MODIFICA())
        return true;
    // Returning false from the save branch when salva fails refuses the leave.
    return LASCIA_MODIFICHE(
        [this] {
            if (!salva())
                return false;
            selezionaRigaCorrente();
            mostraRiga();
            return true;
        },
        [this] { SB_ANNULLAClick(); });
}

void TablePage::SB_NUOVOClick()
{
    // a row in edit is posted first
    if (m_pagina->IN_MODIFICA() && !salva())
        return;
    // If NUOVO fails, the page stays as it is.
    if (!ESEGUI_PROTETTO([this] { m_pagina->NUOVO(); }))
        return;
    // In Insert state mostraRiga keeps the Codici entries shown before.
    mostraRiga();
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi)
        if (!c.solaLettura) {
            // Focus goes to the first editable field in the order of the definition.
            m_editori.value(c.colonna)->setFocus();
            break;
        }
}

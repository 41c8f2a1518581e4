/*
 * Edits the formatted note of one document row in a tool window and stores it as RTF through the
 * editor's NoteRighe. notaDaDocumento and documentoDaNota convert between the QTextDocument of the
 * text box and the rtf::Nota model of paragraphs and styled runs, with indents kept in twips.
 * apriRiga loads a row's note, ConfermaClick checks and writes it, and lascia guards unconfirmed
 * typing whenever the row changes or the window closes. EditorSelectionChange keeps the formatting
 * buttons in step with the cursor, under m_aggiornando so that syncing them applies no formats
 * back. A ruler with three draggable markers edits the current paragraph's first-line, left and
 * right indents.
 */
#include "documents/forms/note_window.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/ui/unsaved_input.h"
#include "documents/forms/document_editor_form.h"
#include "ui_note_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <cmath>
#include <stdexcept>

namespace R = rtf;

namespace
{

// Paragraph units are stored as twips at 15 per unit: a left margin of 20 is written as 300 and
// read back as 300/15 = 20, and integer division drops any remainder.
constexpr int kTwipPerUnita = 15;

// The first family of the format, or empty when the format names none.
QString famiglia(const QTextCharFormat &f)
{
    const QStringList famiglie = f.fontFamilies().toStringList();
    return famiglie.isEmpty() ? QString() : famiglie.first();
}

} // namespace

R::Nota notaDaDocumento(const QTextDocument &documento)
{
    R::Nota nota;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        R::Paragrafo p;
        const QTextBlockFormat f = b.blockFormat();
        // Any other alignment leaves the paragraph's default.
        if (f.alignment() & Qt::AlignHCenter)
            p.allineamento = R::Allineamento::Centro;
        else if (f.alignment() & Qt::AlignRight)
            p.allineamento = R::Allineamento::Destra;
        p.elenco = b.textList() != nullptr;
        // Margins are rounded to whole units before conversion.
        p.rientroPrima = int(std::lround(f.textIndent())) * kTwipPerUnita;
        p.rientroSinistro = int(std::lround(f.leftMargin())) * kTwipPerUnita;
        p.rientroDestro = int(std::lround(f.rightMargin())) * kTwipPerUnita;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            const QTextCharFormat c = fr.charFormat();
            R::Tratto t;
            t.testo = fr.text();
            // Soft line breaks inside a paragraph are stored as '\n'; documentoDaNota turns them
            // back.
            t.testo.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
            t.font = famiglia(c);
            t.punti = int(std::lround(c.fontPointSize()));
            // Any weight from Bold up counts as bold, since the model only has on and off.
            t.grassetto = c.fontWeight() >= QFont::Bold;
            t.corsivo = c.fontItalic();
            t.sottolineato = c.fontUnderline();
            // Adjacent fragments of equal style are joined into one run, so format boundaries
            // without a style change add no runs.
            if (!p.tratti.isEmpty() && p.tratti.last().stessoStile(t))
                p.tratti.last().testo += t.testo;
            else
                p.tratti.append(t);
        }
        // Every block becomes a paragraph, empty ones included, so blank lines survive.
        nota.paragrafi.append(p);
    }
    // The box's last empty paragraph is no text of the note.
    if (!nota.paragrafi.isEmpty() && nota.paragrafi.last().tratti.isEmpty() && !nota.paragrafi.last().elenco)
        nota.paragrafi.removeLast();
    // An empty box ends as a note with no paragraphs, which ConfermaClick stores as no note at
    // all.
    return nota;
}

void documentoDaNota(QTextDocument &documento, const R::Nota &nota)
{
    // The cleared document keeps one empty block. The first paragraph takes it over with
    // setBlockFormat, and each later one opens a new block, so no extra empty paragraph is added.
    documento.clear();
    QTextCursor c(&documento);
    bool primo = true;
    for (const R::Paragrafo &p : nota.paragrafi) {
        QTextBlockFormat f;
        f.setAlignment(p.allineamento == R::Allineamento::Centro   ? Qt::AlignHCenter
                       : p.allineamento == R::Allineamento::Destra ? Qt::AlignRight
                                                                   : Qt::AlignLeft);
        // Twips back to units; for example, 300/15 = 20.
        f.setTextIndent(p.rientroPrima / kTwipPerUnita);
        f.setLeftMargin(p.rientroSinistro / kTwipPerUnita);
        f.setRightMargin(p.rientroDestro / kTwipPerUnita);
        if (primo)
            c.setBlockFormat(f);
        else
            c.insertBlock(f);
        primo = false;
        // Each bullet paragraph gets a disc list created at its block.
        if (p.elenco) {
            QTextListFormat l;
            l.setStyle(QTextListFormat::ListDisc);
            c.createList(l);
        }
        for (const R::Tratto &t : p.tratti) {
            QTextCharFormat cf;
            // A missing font or size leaves the format inherited at the cursor in place.
            if (!t.font.isEmpty())
                cf.setFontFamilies({t.font});
            if (t.punti > 0)
                cf.setFontPointSize(t.punti);
            // The style flags are always set explicitly, so a run is never bold, italic or
            // underlined by inheritance.
            cf.setFontWeight(t.grassetto ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(t.corsivo);
            cf.setFontUnderline(t.sottolineato);
            QString testo = t.testo;
            testo.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
            c.insertText(testo, cf);
        }
    }
}

TFRM_SELEZIONE_TESTO::TFRM_SELEZIONE_TESTO(const documenti::NoteRighe &note, QWidget *parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::TFRM_SELEZIONE_TESTO>()), m_note(note)
{
    ui->setupUi(this);
    // An exclusive group, so checking one alignment button unchecks the others;
    // EditorSelectionChange relies on this.
    auto *gruppo = new QButtonGroup(this);
    gruppo->setExclusive(true);
    for (QToolButton *b : {ui->LeftAlign, ui->CenterAlign, ui->RightAlign})
        gruppo->addButton(b);
    // The markers and the ruler are filtered so that eventFilter can handle dragging and resizing.
    for (QLabel *marcatore : {ui->FirstInd, ui->LeftInd, ui->RightInd})
        marcatore->installEventFilter(this);
    ui->Ruler->installEventFilter(this);

    connect(ui->Conferma, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::ConfermaClick);
    connect(ui->CutButton, &QToolButton::clicked, ui->Editor, &QTextEdit::cut);
    connect(ui->CopyButton, &QToolButton::clicked, ui->Editor, &QTextEdit::copy);
    connect(ui->PasteButton, &QToolButton::clicked, ui->Editor, &QTextEdit::paste);
    connect(ui->UndoButton, &QToolButton::clicked, ui->Editor, &QTextEdit::undo);
    // activated fires only on a user choice, while FontSize's valueChanged also fires on a
    // programmatic setValue, which m_aggiornando blocks in impostaFormato.
    connect(ui->FontName, &QComboBox::activated, this, &TFRM_SELEZIONE_TESTO::FontNameChange);
    connect(ui->FontSize, &QSpinBox::valueChanged, this, &TFRM_SELEZIONE_TESTO::FontSizeChange);
    connect(ui->BoldButton, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::BoldButtonClick);
    connect(ui->ItalicButton, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::ItalicButtonClick);
    connect(ui->UnderlineButton, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::UnderlineButtonClick);
    connect(ui->LeftAlign, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::LeftAlignClick);
    connect(ui->CenterAlign, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::CenterAlignClick);
    connect(ui->RightAlign, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::RightAlignClick);
    connect(ui->BulletsButton, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::BulletsButtonClick);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TFRM_SELEZIONE_TESTO::CheckBox1Click);
    connect(ui->Editor, &QTextEdit::textChanged, this, &TFRM_SELEZIONE_TESTO::EditorChange);
    // Both signals refresh the buttons, since the character format can change without the cursor
    // moving.
    connect(ui->Editor, &QTextEdit::cursorPositionChanged, this,
            &TFRM_SELEZIONE_TESTO::EditorSelectionChange);
    connect(ui->Editor, &QTextEdit::currentCharFormatChanged, this,
            &TFRM_SELEZIONE_TESTO::EditorSelectionChange);
}

TFRM_SELEZIONE_TESTO::~TFRM_SELEZIONE_TESTO() = default;

QWidget *TFRM_SELEZIONE_TESTO::righello() const
{
    return ui->Ruler;
}

bool TFRM_SELEZIONE_TESTO::sempreVisibile() const
{
    return ui->CheckBox1->isChecked();
}

bool TFRM_SELEZIONE_TESTO::lascia()
{
    // Unmodified text lets the window go at once. Otherwise LASCIA_MODIFICHE gets two actions. The
    // save action counts as done only when ConfermaClick cleared the modified flag, so a refused
    // or failed write keeps it set. The discard action drops the flag and the status text.
    return !ui->Editor->document()->isModified() || LASCIA_MODIFICHE(
                                                        [this] {
                                                            ConfermaClick();
                                                            return !ui->Editor->document()->isModified();
                                                        },
                                                        [this] {
                                                            ui->Editor->document()->setModified(false);
                                                            EditorChange();
                                                        });
}

void TFRM_SELEZIONE_TESTO::closeEvent(QCloseEvent *evento)
{
    // The user chose to keep the typing, so the window stays open.
    if (!lascia()) {
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

void TFRM_SELEZIONE_TESTO::apriRiga(int riga)
{
    if (ui->Editor->document()->isModified()) {
        // the note typed and not confirmed: shown again as typed, or left as the user says
        if (riga == m_riga || !lascia()) {
            show();
            raise();
            return;
        }
    }
    // The row now shown, which ConfermaClick writes to.
    m_riga = riga;
    // For example, row 7 gives "[007]".
    setWindowTitle(QStringLiteral("Digita il testo. [%1]").arg(riga, 3, 10, QLatin1Char('0')));
    QVariant v;
    // Ticked only when the registry read succeeds and holds a nonzero value.
    ui->CheckBox1->setChecked(
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_TESTO_DOCUMENTO"), REG_INTERO, v) &&
        v.toInt() != 0);
    m_aggiornando = true;
    // The font list is rebuilt, sorted case-insensitively, each time a row is opened.
    QStringList famiglie = QFontDatabase::families();
    famiglie.sort(Qt::CaseInsensitive);
    ui->FontName->clear();
    ui->FontName->addItems(famiglie);
    m_aggiornando = false;
    // The default format for new typing: MS Sans Serif at the application's point size, or 8 when
    // that size isn't given in points.
    QTextCharFormat predefinito;
    predefinito.setFontFamilies({QStringLiteral("MS Sans Serif")});
    predefinito.setFontPointSize(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF()
                                                                       : 8);
    ui->Editor->document()->clear();
    ui->Editor->setCurrentCharFormat(predefinito);
    QString testo;
    // A read failure is reported and the window opens empty.
    try {
        testo = m_note.leggi(riga);
    } catch (const std::runtime_error &e) {
        NOTIFICA().warning(QString::fromStdString(e.what()));
    }
    // Empty text means there is no note, so nothing is parsed; a parse failure is reported and the
    // box stays empty.
    if (!testo.isEmpty()) {
        const R::Lettura l = R::leggi(testo);
        if (l.ok)
            documentoDaNota(*ui->Editor->document(), l.nota);
        else
            NOTIFICA().warning(l.errore);
    }
    // "Annulla" undoes what is typed, never the note as it was opened.
    ui->Editor->document()->clearUndoRedoStacks();
    // Loading set the modified flag; it is cleared so that only typing counts as a change.
    ui->Editor->document()->setModified(false);
    ui->StatusPanel1->clear();
    show();
    raise();
    // Brings the buttons and the ruler in line with the cursor in the freshly loaded text.
    EditorSelectionChange();
    ui->Editor->setFocus();
}

void TFRM_SELEZIONE_TESTO::ConfermaClick()
{
    try {
        // The note is built and turned into RTF before anything stored is touched.
        const R::Nota nota = notaDaDocumento(*ui->Editor->document());
        const R::Scrittura scritta = R::scriviControllata(nota);
        if (!scritta.ok) {
            // The note stays in the window as typed; the one stored is kept.
            NOTIFICA().warning(scritta.errore);
            return;
        }
        // The old note is always removed, and a new one is written only when the box has
        // paragraphs, so an emptied box deletes the row's note.
        m_note.cancella(m_riga);
        if (!nota.paragrafi.isEmpty())
            m_note.scrivi(m_riga, scritta.rtf);
    } catch (const std::runtime_error &e) {
        // A storage error is reported and the text stays modified, so lascia's save action reports
        // failure.
        NOTIFICA().warning(QString::fromStdString(e.what()));
        return;
    }
    // Reached only on success: the flag clears and the window hides.
    ui->Editor->document()->setModified(false);
    EditorChange();
    hide();
}

void TFRM_SELEZIONE_TESTO::EditorChange()
{
    ui->StatusPanel1->setText(ui->Editor->document()->isModified() ? QStringLiteral("Modificata")
                                                                   : QString());
}

void TFRM_SELEZIONE_TESTO::EditorSelectionChange()
{
    // Held for the whole refresh, so the setValue and setChecked calls below don't write formats
    // back through the slots.
    m_aggiornando = true;
    posizionaMarcatori();
    const QTextCursor c = ui->Editor->textCursor();
    // With a selection, the format at the cursor; without one, the format the next typed text
    // gets.
    const QTextCharFormat f = c.hasSelection() ? c.charFormat() : ui->Editor->currentCharFormat();
    ui->BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
    ui->ItalicButton->setChecked(f.fontItalic());
    ui->UnderlineButton->setChecked(f.fontUnderline());
    ui->BulletsButton->setChecked(c.currentList() != nullptr);
    // A format with no point size gives 0, which FontSizeChange ignores.
    ui->FontSize->setValue(int(std::lround(f.fontPointSize())));
    const QString nome = famiglia(f);
    const int i = ui->FontName->findText(nome, Qt::MatchFixedString);
    // For a font not in the list, no entry is selected and the font's name is shown as placeholder
    // text.
    if (i >= 0) {
        ui->FontName->setCurrentIndex(i);
    } else {
        ui->FontName->setEditable(false);
        ui->FontName->setCurrentIndex(-1);
        ui->FontName->setPlaceholderText(nome);
    }
    const Qt::Alignment a = c.blockFormat().alignment();
    (a & Qt::AlignHCenter ? ui->CenterAlign
     : a & Qt::AlignRight ? ui->RightAlign
                          : ui->LeftAlign)
        ->setChecked(true);
    ui->StatusPanel0->setText(
        QString::asprintf("Line: %3d   Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    m_aggiornando = false;
}

void TFRM_SELEZIONE_TESTO::impostaFormato(const std::function<void(QTextCharFormat &)> &cambia)
{
    // Refreshes coming from EditorSelectionChange are ignored.
    if (m_aggiornando)
        return;
    QTextCursor c = ui->Editor->textCursor();
    QTextCharFormat f;
    cambia(f);
    // Applied to the selection, if any, and always to the current format, so the text typed next
    // uses it too.
    if (c.hasSelection())
        c.mergeCharFormat(f);
    ui->Editor->mergeCurrentCharFormat(f);
}

void TFRM_SELEZIONE_TESTO::FontNameChange()
{
    const QString nome = ui->FontName->currentText();
    impostaFormato([&](QTextCharFormat &f) { f.setFontFamilies({nome}); });
}

void TFRM_SELEZIONE_TESTO::FontSizeChange()
{
    const int punti = ui->FontSize->value();
    // A value of 0 or less comes from a format without a size and is not applied.
    if (punti <= 0)
        return;
    impostaFormato([&](QTextCharFormat &f) { f.setFontPointSize(punti); });
}

void TFRM_SELEZIONE_TESTO::BoldButtonClick()
{
    // The button's state after the click decides on or off.
    const bool giu = ui->BoldButton->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontWeight(giu ? QFont::Bold : QFont::Normal); });
}

void TFRM_SELEZIONE_TESTO::ItalicButtonClick()
{
    const bool giu = ui->ItalicButton->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontItalic(giu); });
}

void TFRM_SELEZIONE_TESTO::UnderlineButtonClick()
{
    const bool giu = ui->UnderlineButton->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontUnderline(giu); });
}

void TFRM_SELEZIONE_TESTO::allinea(Qt::Alignment a)
{
    // A refresh checking a button must not realign the paragraph.
    if (m_aggiornando)
        return;
    ui->Editor->setAlignment(a);
}

void TFRM_SELEZIONE_TESTO::LeftAlignClick()
{
    allinea(Qt::AlignLeft);
}

void TFRM_SELEZIONE_TESTO::CenterAlignClick()
{
    allinea(Qt::AlignHCenter);
}

void TFRM_SELEZIONE_TESTO::RightAlignClick()
{
    allinea(Qt::AlignRight);
}

void TFRM_SELEZIONE_TESTO::BulletsButtonClick()
{
    if (m_aggiornando)
        return;
    QTextCursor c = ui->Editor->textCursor();
    // Checked: the block joins a new disc list unless it is already in one. Unchecked: the block
    // leaves its list.
    if (ui->BulletsButton->isChecked()) {
        if (!c.currentList()) {
            QTextListFormat l;
            l.setStyle(QTextListFormat::ListDisc);
            c.createList(l);
        }
    } else if (QTextList *l = c.currentList()) {
        l->remove(c.block());
        QTextBlockFormat f = c.blockFormat();
        // The block indent is reset so the paragraph doesn't stay at the list's indentation.
        f.setIndent(0);
        c.setBlockFormat(f);
    }
}

void TFRM_SELEZIONE_TESTO::CheckBox1Click()
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_TESTO_DOCUMENTO"), REG_INTERO,
                    ui->CheckBox1->isChecked() ? 1 : 0);
}

void TFRM_SELEZIONE_TESTO::moveEvent(QMoveEvent *evento)
{
    QWidget::moveEvent(evento);
    // Only while visible, so the move in APRI_NOTA_RIGA before the first show isn't saved.
    if (!isVisible())
        return;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_TOP"), REG_INTERO, y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_LEFT"), REG_INTERO, x());
}

TFRM_SELEZIONE_TESTO::Rientri TFRM_SELEZIONE_TESTO::rientri() const
{
    // Converts Qt's margins of the current paragraph into ruler terms: prima is the first line's
    // position, and sinistro is how far the other lines sit beyond it. For example, a left margin
    // of 30 and a text indent of -10 give prima 20 and sinistro 10.
    const QTextBlockFormat f = ui->Editor->textCursor().blockFormat();
    Rientri r;
    r.prima = int(std::lround(f.leftMargin() + f.textIndent()));
    r.sinistro = int(std::lround(-f.textIndent()));
    r.destro = int(std::lround(f.rightMargin()));
    return r;
}

void TFRM_SELEZIONE_TESTO::impostaRientri(const Rientri &r)
{
    QTextCursor c = ui->Editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // The inverse of rientri: prima 20 and sinistro 10 give a left margin of 30 and a text indent
    // of -10; negative margins are clamped to 0.
    f.setLeftMargin(std::max(0, r.prima + r.sinistro));
    f.setTextIndent(-r.sinistro);
    f.setRightMargin(std::max(0, r.destro));
    c.setBlockFormat(f);
    ui->Editor->setTextCursor(c);
}

// Ruler: 4/3 of a ruler pixel per paragraph unit, a gutter of 6.
void TFRM_SELEZIONE_TESTO::posizionaMarcatori()
{
    const Rientri r = rientri();
    // Units to pixels; for example, prima 30 gives 30*4/3+2 = 42. The left marker sits at
    // prima+sinistro.
    ui->FirstInd->move(int(r.prima * 4 / 3) + 2, ui->FirstInd->y());
    ui->LeftInd->move(int((r.sinistro + r.prima) * 4 / 3) + 2, ui->LeftInd->y());
    // The right marker is measured from the ruler's right edge; a width of 400 and destro 0 give
    // 400-6-8 = 386.
    ui->RightInd->move(ui->Ruler->contentsRect().width() - 6 - int((r.destro + 6) * 4 / 3),
                       ui->RightInd->y());
}

void TFRM_SELEZIONE_TESTO::rilascia(QWidget *marcatore)
{
    Rientri r = rientri();
    const int larghezza = ui->Ruler->contentsRect().width();
    // x plus m_offset is where the pointer was released. Taking away the gutter and scaling by 3/4
    // gives units again; for example, 36+6 gives (42-6)*3/4 = 27.
    if (marcatore == ui->FirstInd)
        r.prima = int((ui->FirstInd->x() + m_offset - 6) * 3 / 4);
    // sinistro is relative to prima, so moving the first-line marker recomputes it and the left
    // marker keeps its place.
    if (marcatore == ui->FirstInd || marcatore == ui->LeftInd)
        r.sinistro = int((ui->LeftInd->x() + m_offset - 6) * 3 / 4) - r.prima;
    if (marcatore == ui->RightInd)
        r.destro = int((larghezza + m_offset - ui->RightInd->x() - 2) * 3 / 4) - 12;
    impostaRientri(r);
    // The markers snap to the positions the new indents give.
    EditorSelectionChange();
}

bool TFRM_SELEZIONE_TESTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    // On a ruler resize, the line's width keeps equal margins on both sides.
    if (oggetto == ui->Ruler && evento->type() == QEvent::Resize) {
        // RulerResize
        ui->RulerLine->setFixedWidth(std::max(0, ui->Ruler->contentsRect().width() - 2 * ui->RulerLine->x()));
        posizionaMarcatori();
        // Returns false so the ruler handles its resize too.
        return false;
    }
    auto *marcatore = qobject_cast<QWidget *>(oggetto);
    // Events of any other object go to the base class.
    if (marcatore != ui->FirstInd && marcatore != ui->LeftInd && marcatore != ui->RightInd)
        return QWidget::eventFilter(oggetto, evento);
    // Moves the marker so that the pointer sits m_offset from its left edge.
    auto spostaAlPuntatore = [&](QMouseEvent *m) {
        const int x = int(marcatore->mapTo(ui->Ruler, m->position().toPoint()).x());
        marcatore->move(x - m_offset, marcatore->y());
    };
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
        m_trascinato = marcatore;
        // Half the marker's width, so the marker stays centred on the pointer while it is dragged.
        m_offset = marcatore->width() / 2;
        spostaAlPuntatore(static_cast<QMouseEvent *>(evento));
        // Mouse events on the markers are consumed.
        return true;
    case QEvent::MouseMove:
        if (m_trascinato == marcatore)
            spostaAlPuntatore(static_cast<QMouseEvent *>(evento));
        return true;
    case QEvent::MouseButtonRelease:
        // Only the pressed marker applies its position on release.
        if (m_trascinato == marcatore) {
            m_trascinato = nullptr;
            rilascia(marcatore);
        }
        return true;
    default:
        return QWidget::eventFilter(oggetto, evento);
    }
}

void APRI_NOTA_RIGA(TFRM_001_DOCUMENTO *editor, int riga)
{
    // Negative rows are ignored.
    if (riga < 0)
        return;
    // One window per editor, found by object name.
    auto *finestra = editor->findChild<TFRM_SELEZIONE_TESTO *>(QStringLiteral("SelezioneTesto"));
    if (!finestra) {
        finestra = new TFRM_SELEZIONE_TESTO(editor->documento().note(), editor);
        QVariant alto = 200, sinistra = 450;
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_TOP"), REG_INTERO, alto);
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_LEFT"), REG_INTERO, sinistra);
        // The stored position, or 450 and 200 when it is missing; a stored 0 is used as it is.
        finestra->move(sinistra.toInt(), alto.toInt());
        // Up or Down with the box ticked: the note of the row now selected.
        if (auto *griglia = editor->findChild<QTableView *>(QStringLiteral("SG_INSERISCO"));
            griglia && griglia->selectionModel())
            QObject::connect(griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, finestra,
                             [finestra](const QModelIndex &attuale) {
                                 // Acts only with the box ticked; moving to the row already shown
                                 // does nothing.
                                 if (!finestra->sempreVisibile() || !attuale.isValid() ||
                                     attuale.row() + 1 == finestra->riga())
                                     return;
                                 // Hidden first; apriRiga shows it again, for the new row or, if
                                 // the user keeps unconfirmed text, for the old one.
                                 finestra->hide();
                                 finestra->apriRiga(attuale.row() + 1);
                             });
    }
    // The same command toggles the window: an open window hides, keeping any unconfirmed text for
    // the next opening of the same row.
    if (finestra->isVisible()) {
        finestra->hide();
        return;
    }
    // Grid rows count from 0, note rows from 1.
    finestra->apriRiga(riga + 1);
}

#include "documents/forms/note_window.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "documents/forms/document_editor_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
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
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace R = rtf;

namespace
{

constexpr int kTwipPerUnita = 15;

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
        if (f.alignment() & Qt::AlignHCenter)
            p.allineamento = R::Allineamento::Centro;
        else if (f.alignment() & Qt::AlignRight)
            p.allineamento = R::Allineamento::Destra;
        p.elenco = b.textList() != nullptr;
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
            t.testo.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
            t.font = famiglia(c);
            t.punti = int(std::lround(c.fontPointSize()));
            t.grassetto = c.fontWeight() >= QFont::Bold;
            t.corsivo = c.fontItalic();
            t.sottolineato = c.fontUnderline();
            if (!p.tratti.isEmpty() && p.tratti.last().stessoStile(t))
                p.tratti.last().testo += t.testo;
            else
                p.tratti.append(t);
        }
        nota.paragrafi.append(p);
    }
    // The box's last empty paragraph is no text of the note.
    if (!nota.paragrafi.isEmpty() && nota.paragrafi.last().tratti.isEmpty() && !nota.paragrafi.last().elenco)
        nota.paragrafi.removeLast();
    return nota;
}

void documentoDaNota(QTextDocument &documento, const R::Nota &nota)
{
    documento.clear();
    QTextCursor c(&documento);
    bool primo = true;
    for (const R::Paragrafo &p : nota.paragrafi) {
        QTextBlockFormat f;
        f.setAlignment(p.allineamento == R::Allineamento::Centro   ? Qt::AlignHCenter
                       : p.allineamento == R::Allineamento::Destra ? Qt::AlignRight
                                                                   : Qt::AlignLeft);
        f.setTextIndent(p.rientroPrima / kTwipPerUnita);
        f.setLeftMargin(p.rientroSinistro / kTwipPerUnita);
        f.setRightMargin(p.rientroDestro / kTwipPerUnita);
        if (primo)
            c.setBlockFormat(f);
        else
            c.insertBlock(f);
        primo = false;
        if (p.elenco) {
            QTextListFormat l;
            l.setStyle(QTextListFormat::ListDisc);
            c.createList(l);
        }
        for (const R::Tratto &t : p.tratti) {
            QTextCharFormat cf;
            if (!t.font.isEmpty())
                cf.setFontFamilies({t.font});
            if (t.punti > 0)
                cf.setFontPointSize(t.punti);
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
    : QWidget(parent, Qt::Tool), m_note(note)
{
    setObjectName(QStringLiteral("SelezioneTesto"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("Panel1"));
    auto *hp = new QHBoxLayout(pannello);
    hp->setContentsMargins(4, 2, 4, 2);
    m_sempre = new QCheckBox(QStringLiteral("Visibile sembre in primo piano"), pannello);
    m_sempre->setObjectName(QStringLiteral("CheckBox1"));
    hp->addWidget(m_sempre);
    hp->addStretch();
    v->addWidget(pannello);

    auto *barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    auto *hb = new QHBoxLayout(barra);
    hb->setContentsMargins(2, 2, 2, 2);
    hb->setSpacing(1);
    auto pulsante = [&](const QString &nome, const QString &testo, const QString &suggerimento,
                        bool interruttore) {
        auto *b = new QToolButton(barra);
        b->setObjectName(nome);
        b->setText(testo);
        b->setToolTip(suggerimento);
        b->setCheckable(interruttore);
        b->setAutoRaise(true);
        hb->addWidget(b);
        return b;
    };
    auto *conferma =
        pulsante(QStringLiteral("Conferma"), QStringLiteral("Conferma"), QStringLiteral("Conferma"), false);
    auto *taglia =
        pulsante(QStringLiteral("CutButton"), QStringLiteral("Taglia"), QStringLiteral("Taglia"), false);
    auto *copia =
        pulsante(QStringLiteral("CopyButton"), QStringLiteral("Copia"), QStringLiteral("Copia"), false);
    auto *incolla =
        pulsante(QStringLiteral("PasteButton"), QStringLiteral("Incolla"), QStringLiteral("Incolla"), false);
    auto *annulla =
        pulsante(QStringLiteral("UndoButton"), QStringLiteral("Annulla"), QStringLiteral("Annulla"), false);
    m_font = new QComboBox(barra);
    m_font->setObjectName(QStringLiteral("FontName"));
    m_font->setToolTip(QStringLiteral("Font Name|Select font name"));
    m_font->setMinimumWidth(140);
    hb->addWidget(m_font);
    m_dimensione = new QSpinBox(barra);
    m_dimensione->setObjectName(QStringLiteral("FontSize"));
    m_dimensione->setToolTip(QStringLiteral("Font Size|Select font size"));
    m_dimensione->setMinimum(0);
    m_dimensione->setMaximum(1638);
    hb->addWidget(m_dimensione);
    m_grassetto = pulsante(QStringLiteral("BoldButton"), QStringLiteral("G"), QStringLiteral("Bold"), true);
    QFont f = m_grassetto->font();
    f.setBold(true);
    m_grassetto->setFont(f);
    m_corsivo = pulsante(QStringLiteral("ItalicButton"), QStringLiteral("C"), QStringLiteral("Italic"), true);
    f = m_corsivo->font();
    f.setItalic(true);
    m_corsivo->setFont(f);
    m_sottolineato =
        pulsante(QStringLiteral("UnderlineButton"), QStringLiteral("S"), QStringLiteral("Underline"), true);
    f = m_sottolineato->font();
    f.setUnderline(true);
    m_sottolineato->setFont(f);
    m_sinistra =
        pulsante(QStringLiteral("LeftAlign"), QStringLiteral("Sin"), QStringLiteral("Align Left"), true);
    m_centro = pulsante(QStringLiteral("CenterAlign"), QStringLiteral("Cen"), QStringLiteral("Center"), true);
    m_destra =
        pulsante(QStringLiteral("RightAlign"), QStringLiteral("Des"), QStringLiteral("Align Right"), true);
    auto *gruppo = new QButtonGroup(this);
    gruppo->setExclusive(true);
    for (QToolButton *b : {m_sinistra, m_centro, m_destra})
        gruppo->addButton(b);
    m_elenco = pulsante(QStringLiteral("BulletsButton"), QStringLiteral("•"),
                        QStringLiteral("Bullets|Enter bullet mode"), true);
    hb->addStretch();
    v->addWidget(barra);

    auto *righello = new QFrame(this);
    righello->setFrameShape(QFrame::StyledPanel);
    m_righello = righello;
    m_righello->setObjectName(QStringLiteral("Ruler"));
    m_righello->setFixedHeight(26);
    m_lineaRighello = new QFrame(m_righello);
    m_lineaRighello->setObjectName(QStringLiteral("RulerLine"));
    m_lineaRighello->setFrameShape(QFrame::HLine);
    m_lineaRighello->setGeometry(4, 12, 100, 2);
    auto marcatore = [&](const QString &nome, const QString &segno, int y) {
        auto *l = new QLabel(segno, m_righello);
        l->setObjectName(nome);
        l->setFixedSize(10, 9);
        l->setAlignment(Qt::AlignCenter);
        l->move(2, y);
        l->installEventFilter(this);
        l->setCursor(Qt::SizeHorCursor);
        return l;
    };
    m_primo = marcatore(QStringLiteral("FirstInd"), QStringLiteral("▾"), 2);
    m_sinistro = marcatore(QStringLiteral("LeftInd"), QStringLiteral("▴"), 15);
    m_destro = marcatore(QStringLiteral("RightInd"), QStringLiteral("▴"), 15);
    m_righello->installEventFilter(this);
    v->addWidget(m_righello);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setAcceptRichText(true);
    v->addWidget(m_editor, 1);

    auto *stato = new QFrame(this);
    stato->setObjectName(QStringLiteral("StatusBar"));
    auto *hs = new QHBoxLayout(stato);
    hs->setContentsMargins(4, 1, 4, 1);
    m_pannello0 = new QLabel(stato);
    m_pannello0->setObjectName(QStringLiteral("StatusPanel0"));
    m_pannello0->setMinimumWidth(160);
    m_pannello1 = new QLabel(stato);
    m_pannello1->setObjectName(QStringLiteral("StatusPanel1"));
    m_pannello1->setAlignment(Qt::AlignCenter);
    m_pannello1->setMinimumWidth(80);
    auto *pannello2 = new QLabel(stato);
    pannello2->setObjectName(QStringLiteral("StatusPanel2"));
    hs->addWidget(m_pannello0);
    hs->addWidget(m_pannello1);
    hs->addWidget(pannello2, 1);
    v->addWidget(stato);

    resize(560, 300);

    connect(conferma, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::ConfermaClick);
    connect(taglia, &QToolButton::clicked, m_editor, &QTextEdit::cut);
    connect(copia, &QToolButton::clicked, m_editor, &QTextEdit::copy);
    connect(incolla, &QToolButton::clicked, m_editor, &QTextEdit::paste);
    connect(annulla, &QToolButton::clicked, m_editor, &QTextEdit::undo);
    connect(m_font, &QComboBox::activated, this, &TFRM_SELEZIONE_TESTO::FontNameChange);
    connect(m_dimensione, &QSpinBox::valueChanged, this, &TFRM_SELEZIONE_TESTO::FontSizeChange);
    connect(m_grassetto, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::BoldButtonClick);
    connect(m_corsivo, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::ItalicButtonClick);
    connect(m_sottolineato, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::UnderlineButtonClick);
    connect(m_sinistra, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::LeftAlignClick);
    connect(m_centro, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::CenterAlignClick);
    connect(m_destra, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::RightAlignClick);
    connect(m_elenco, &QToolButton::clicked, this, &TFRM_SELEZIONE_TESTO::BulletsButtonClick);
    connect(m_sempre, &QCheckBox::clicked, this, &TFRM_SELEZIONE_TESTO::CheckBox1Click);
    connect(m_editor, &QTextEdit::textChanged, this, &TFRM_SELEZIONE_TESTO::EditorChange);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TFRM_SELEZIONE_TESTO::EditorSelectionChange);
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this,
            &TFRM_SELEZIONE_TESTO::EditorSelectionChange);
}

bool TFRM_SELEZIONE_TESTO::sempreVisibile() const
{
    return m_sempre->isChecked();
}

void TFRM_SELEZIONE_TESTO::apriRiga(int riga)
{
    m_riga = riga;
    setWindowTitle(QStringLiteral("Digita il testo. [%1]").arg(riga, 3, 10, QLatin1Char('0')));
    QVariant v;
    m_sempre->setChecked(
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_TESTO_DOCUMENTO"), REG_INTERO, v) &&
        v.toInt() != 0);
    m_aggiornando = true;
    QStringList famiglie = QFontDatabase::families();
    famiglie.sort(Qt::CaseInsensitive);
    m_font->clear();
    m_font->addItems(famiglie);
    m_aggiornando = false;
    QTextCharFormat predefinito;
    predefinito.setFontFamilies({QStringLiteral("MS Sans Serif")});
    predefinito.setFontPointSize(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF()
                                                                       : 8);
    m_editor->document()->clear();
    m_editor->setCurrentCharFormat(predefinito);
    QString testo;
    try {
        testo = m_note.leggi(riga);
    } catch (const std::runtime_error &e) {
        NOTIFICA().warning(QString::fromStdString(e.what()));
    }
    if (!testo.isEmpty()) {
        const R::Lettura l = R::leggi(testo);
        if (l.ok)
            documentoDaNota(*m_editor->document(), l.nota);
        else
            NOTIFICA().warning(l.errore);
    }
    // "Annulla" undoes what is typed, never the note as it was opened.
    m_editor->document()->clearUndoRedoStacks();
    m_editor->document()->setModified(false);
    m_pannello1->clear();
    show();
    raise();
    EditorSelectionChange();
    m_editor->setFocus();
}

void TFRM_SELEZIONE_TESTO::ConfermaClick()
{
    try {
        const R::Nota nota = notaDaDocumento(*m_editor->document());
        const R::Scrittura scritta = R::scriviControllata(nota);
        if (!scritta.ok) {
            // The note stays in the window as typed; the one stored is kept.
            NOTIFICA().warning(scritta.errore);
            return;
        }
        m_note.cancella(m_riga);
        if (!nota.paragrafi.isEmpty())
            m_note.scrivi(m_riga, scritta.rtf);
    } catch (const std::runtime_error &e) {
        NOTIFICA().warning(QString::fromStdString(e.what()));
        return;
    }
    m_editor->document()->setModified(false);
    EditorChange();
    hide();
}

void TFRM_SELEZIONE_TESTO::EditorChange()
{
    m_pannello1->setText(m_editor->document()->isModified() ? QStringLiteral("Modificata") : QString());
}

void TFRM_SELEZIONE_TESTO::EditorSelectionChange()
{
    m_aggiornando = true;
    posizionaMarcatori();
    const QTextCursor c = m_editor->textCursor();
    const QTextCharFormat f = c.hasSelection() ? c.charFormat() : m_editor->currentCharFormat();
    m_grassetto->setChecked(f.fontWeight() >= QFont::Bold);
    m_corsivo->setChecked(f.fontItalic());
    m_sottolineato->setChecked(f.fontUnderline());
    m_elenco->setChecked(c.currentList() != nullptr);
    m_dimensione->setValue(int(std::lround(f.fontPointSize())));
    const QString nome = famiglia(f);
    const int i = m_font->findText(nome, Qt::MatchFixedString);
    if (i >= 0) {
        m_font->setCurrentIndex(i);
    } else {
        m_font->setEditable(false);
        m_font->setCurrentIndex(-1);
        m_font->setPlaceholderText(nome);
    }
    const Qt::Alignment a = c.blockFormat().alignment();
    (a & Qt::AlignHCenter ? m_centro : a & Qt::AlignRight ? m_destra : m_sinistra)->setChecked(true);
    m_pannello0->setText(
        QString::asprintf("Line: %3d   Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    m_aggiornando = false;
}

void TFRM_SELEZIONE_TESTO::impostaFormato(const std::function<void(QTextCharFormat &)> &cambia)
{
    if (m_aggiornando)
        return;
    QTextCursor c = m_editor->textCursor();
    QTextCharFormat f;
    cambia(f);
    if (c.hasSelection())
        c.mergeCharFormat(f);
    m_editor->mergeCurrentCharFormat(f);
}

void TFRM_SELEZIONE_TESTO::FontNameChange()
{
    const QString nome = m_font->currentText();
    impostaFormato([&](QTextCharFormat &f) { f.setFontFamilies({nome}); });
}

void TFRM_SELEZIONE_TESTO::FontSizeChange()
{
    const int punti = m_dimensione->value();
    if (punti <= 0)
        return;
    impostaFormato([&](QTextCharFormat &f) { f.setFontPointSize(punti); });
}

void TFRM_SELEZIONE_TESTO::BoldButtonClick()
{
    const bool giu = m_grassetto->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontWeight(giu ? QFont::Bold : QFont::Normal); });
}

void TFRM_SELEZIONE_TESTO::ItalicButtonClick()
{
    const bool giu = m_corsivo->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontItalic(giu); });
}

void TFRM_SELEZIONE_TESTO::UnderlineButtonClick()
{
    const bool giu = m_sottolineato->isChecked();
    impostaFormato([&](QTextCharFormat &f) { f.setFontUnderline(giu); });
}

void TFRM_SELEZIONE_TESTO::allinea(Qt::Alignment a)
{
    if (m_aggiornando)
        return;
    m_editor->setAlignment(a);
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
    QTextCursor c = m_editor->textCursor();
    if (m_elenco->isChecked()) {
        if (!c.currentList()) {
            QTextListFormat l;
            l.setStyle(QTextListFormat::ListDisc);
            c.createList(l);
        }
    } else if (QTextList *l = c.currentList()) {
        l->remove(c.block());
        QTextBlockFormat f = c.blockFormat();
        f.setIndent(0);
        c.setBlockFormat(f);
    }
}

void TFRM_SELEZIONE_TESTO::CheckBox1Click()
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_TESTO_DOCUMENTO"), REG_INTERO,
                    m_sempre->isChecked() ? 1 : 0);
}

void TFRM_SELEZIONE_TESTO::moveEvent(QMoveEvent *evento)
{
    QWidget::moveEvent(evento);
    if (!isVisible())
        return;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_TOP"), REG_INTERO, y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_LEFT"), REG_INTERO, x());
}

TFRM_SELEZIONE_TESTO::Rientri TFRM_SELEZIONE_TESTO::rientri() const
{
    const QTextBlockFormat f = m_editor->textCursor().blockFormat();
    Rientri r;
    r.prima = int(std::lround(f.leftMargin() + f.textIndent()));
    r.sinistro = int(std::lround(-f.textIndent()));
    r.destro = int(std::lround(f.rightMargin()));
    return r;
}

void TFRM_SELEZIONE_TESTO::impostaRientri(const Rientri &r)
{
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setLeftMargin(std::max(0, r.prima + r.sinistro));
    f.setTextIndent(-r.sinistro);
    f.setRightMargin(std::max(0, r.destro));
    c.setBlockFormat(f);
    m_editor->setTextCursor(c);
}

// Ruler: 4/3 of a ruler pixel per paragraph unit, a gutter of 6.
void TFRM_SELEZIONE_TESTO::posizionaMarcatori()
{
    const Rientri r = rientri();
    m_primo->move(int(r.prima * 4 / 3) + 2, m_primo->y());
    m_sinistro->move(int((r.sinistro + r.prima) * 4 / 3) + 2, m_sinistro->y());
    m_destro->move(m_righello->contentsRect().width() - 6 - int((r.destro + 6) * 4 / 3), m_destro->y());
}

void TFRM_SELEZIONE_TESTO::rilascia(QWidget *marcatore)
{
    Rientri r = rientri();
    const int larghezza = m_righello->contentsRect().width();
    if (marcatore == m_primo)
        r.prima = int((m_primo->x() + m_offset - 6) * 3 / 4);
    if (marcatore == m_primo || marcatore == m_sinistro)
        r.sinistro = int((m_sinistro->x() + m_offset - 6) * 3 / 4) - r.prima;
    if (marcatore == m_destro)
        r.destro = int((larghezza + m_offset - m_destro->x() - 2) * 3 / 4) - 12;
    impostaRientri(r);
    EditorSelectionChange();
}

bool TFRM_SELEZIONE_TESTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_righello && evento->type() == QEvent::Resize) {
        // RulerResize
        m_lineaRighello->setFixedWidth(
            std::max(0, m_righello->contentsRect().width() - 2 * m_lineaRighello->x()));
        posizionaMarcatori();
        return false;
    }
    auto *marcatore = qobject_cast<QWidget *>(oggetto);
    if (marcatore != m_primo && marcatore != m_sinistro && marcatore != m_destro)
        return QWidget::eventFilter(oggetto, evento);
    auto spostaAlPuntatore = [&](QMouseEvent *m) {
        const int x = int(marcatore->mapTo(m_righello, m->position().toPoint()).x());
        marcatore->move(x - m_offset, marcatore->y());
    };
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
        m_trascinato = marcatore;
        m_offset = marcatore->width() / 2;
        spostaAlPuntatore(static_cast<QMouseEvent *>(evento));
        return true;
    case QEvent::MouseMove:
        if (m_trascinato == marcatore)
            spostaAlPuntatore(static_cast<QMouseEvent *>(evento));
        return true;
    case QEvent::MouseButtonRelease:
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
    if (riga < 0)
        return;
    auto *finestra = editor->findChild<TFRM_SELEZIONE_TESTO *>(QStringLiteral("SelezioneTesto"));
    if (!finestra) {
        finestra = new TFRM_SELEZIONE_TESTO(editor->documento().note(), editor);
        QVariant alto = 200, sinistra = 450;
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_TOP"), REG_INTERO, alto);
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("SELEZIONETESTO_LEFT"), REG_INTERO, sinistra);
        finestra->move(sinistra.toInt(), alto.toInt());
        // Up or Down with the box ticked: the note of the row now selected.
        if (auto *griglia = editor->findChild<QTableView *>(QStringLiteral("SG_INSERISCO"));
            griglia && griglia->selectionModel())
            QObject::connect(griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, finestra,
                             [finestra](const QModelIndex &attuale) {
                                 if (!finestra->sempreVisibile() || !attuale.isValid() ||
                                     attuale.row() + 1 == finestra->riga())
                                     return;
                                 finestra->hide();
                                 finestra->apriRiga(attuale.row() + 1);
                             });
    }
    if (finestra->isVisible()) {
        finestra->hide();
        return;
    }
    finestra->apriRiga(riga + 1);
}

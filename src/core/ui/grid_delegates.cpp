/*
 * Implements the grid's number, date and code delegates and the refusal cycle that the number and
 * date ones share. A text that cannot be read goes to rifiuta, which warns, marks the editor and
 * the view, and on a later turn of the event loop reopens the same cell holding the text.
 * accettato clears the view's mark when a value is stored. chiuso, run from destroyEditor, clears
 * it when a reopened editor closes without being refused again. cellaInCorrezione reads that mark,
 * and installaDelegati picks a delegate from each column's header type.
 */
#include "core/ui/grid_delegates.h"

#include "core/base/conversions.h"
#include "core/base/date_text.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_model.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace griglia
{

// A blank or spaces-only title gives the column's number as text, so an untitled column 3 is named
// "3".
QString nomeColonna(const QModelIndex &index)
{
    const QString titolo = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    return titolo.trimmed().isEmpty() ? QString::number(index.column()) : titolo;
}

DelegatoNumero::DelegatoNumero(QObject *parent, std::optional<double> vuoto, int decimaliTesto)
    : QStyledItemDelegate(parent), m_vuoto(vuoto), m_decimaliTesto(decimaliTesto)
{
}

namespace
{

// A cell of a grid that holds texts (not a kit model's typed value).
bool cellaDiTesto(const QModelIndex &index)
{
    // Any model that is not a ModelloGrigliaBase counts as holding text, so its cells are read and
    // stored as strings.
    return !qobject_cast<const ModelloGrigliaBase *>(index.model());
}

// Marks of a refusal: on the view while a refused text waits for correction, on the editor
// that refused it and on the one reopened with it.
const char *const kInCorrezione = "zupCellaInCorrezione";
const char *const kRifiutato = "zupTestoRifiutato";
const char *const kRiaperto = "zupEditorRiaperto";

// The editor's parent is the view's viewport, whose parent is the view; an editor found elsewhere
// gives null, and the refusal then only warns.
QAbstractItemView *vistaDellEditor(const QWidget *editor)
{
    const QWidget *viewport = editor->parentWidget();
    return viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
}

// A text the cell refuses: the message, then the cell's editor opened again holding the text as
// typed, for correction (the view closes the refused editor after the commit, whichever way the
// user left it: Enter, Tab, a click elsewhere).
void rifiuta(QWidget *editor, const QModelIndex &index, const QString &testo, const QString &messaggio)
{
    NOTIFICA().warning(messaggio);
    // A QPointer, so the deferred call sees null if the view is destroyed before it runs.
    QPointer<QAbstractItemView> vista = vistaDellEditor(editor);
    if (!vista)
        return;
    // The editor's mark keeps chiuso from ending the correction when this refused editor is
    // destroyed; the view's mark stays until a value is stored or the reopened editor is closed.
    editor->setProperty(kRifiutato, true);
    vista->setProperty(kInCorrezione, true);
    const QPersistentModelIndex cella(index);
    // Deferred with a zero timer so it runs after the view has closed the refused editor.
    QTimer::singleShot(0, vista, [vista, cella, testo] {
        if (!vista || !cella.isValid()) {
            if (vista)
                vista->setProperty(kInCorrezione, false);
            return;
        }
        vista->setCurrentIndex(cella);
        // edit is called only when the cell has no editor yet, so an editor still open on it is
        // reused.
        if (!vista->indexWidget(cella))
            vista->edit(cella);
        auto *riaperto = qobject_cast<QLineEdit *>(vista->indexWidget(cella));
        // A cell whose editor is not a QLineEdit cannot take the text back, so the mark is cleared
        // rather than left blocking a save.
        if (!riaperto) {
            vista->setProperty(kInCorrezione, false);
            return;
        }
        // Tells chiuso, when this editor is destroyed, to end the correction unless it was refused
        // in its turn.
        riaperto->setProperty(kRiaperto, true);
        riaperto->setText(testo);
        riaperto->selectAll();
        riaperto->setFocus();
    });
}

// A value stored: no text of the view waits for correction any more.
void accettato(const QWidget *editor)
{
    if (QAbstractItemView *vista = vistaDellEditor(editor))
        vista->setProperty(kInCorrezione, false);
}

// An editor closed: a reopened one left without a new refusal (Esc, or its text stored) ends the
// correction.
void chiuso(const QWidget *editor)
{
    // A first refused editor has kRifiutato but not kRiaperto, so its closing keeps the mark; a
    // reopened one left with Esc has only kRiaperto and clears it.
    if (editor->property(kRiaperto).toBool() && !editor->property(kRifiutato).toBool())
        accettato(editor);
}

} // namespace

QWidget *DelegatoNumero::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    preparaCampoDecimale(edit, nomeColonna(index));
    return edit;
}

void DelegatoNumero::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (cellaDiTesto(index)) {
        static_cast<QLineEdit *>(editor)->setText(v.toString());
        return;
    }
    // Without a decimals role the editor allows 6 decimals; only amounts pass their decimals where
    // other types pass 0.
    const int decimali = index.data(ModelloGrigliaBase::RuoloDecimali).isValid()
                             ? index.data(ModelloGrigliaBase::RuoloDecimali).toInt()
                             : 6;
    const bool importo = index.data(ModelloGrigliaBase::RuoloTipo).toInt() == int(Tipo::Importo);
    mostraCampo(static_cast<QLineEdit *>(editor), v, importo ? decimali : 0, decimali);
}

void DelegatoNumero::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *edit = static_cast<QLineEdit *>(editor);
    try {
        // An ErroreConversione thrown here skips every store below and goes to the refusal; no
        // value (nullopt) stores m_vuoto or a Null value.
        const std::optional<double> v = leggiCampo(edit);
        // A text cell gets the number formatted with m_decimaliTesto decimals, or an empty string;
        // m_vuoto applies only to typed models.
        if (cellaDiTesto(index))
            model->setData(index, v ? mostraDecimale(*v, m_decimaliTesto) : QString());
        else if (v)
            model->setData(index, *v);
        else
            model->setData(index, m_vuoto ? QVariant(*m_vuoto) : QVariant());
        accettato(editor);
    } catch (const ErroreConversione &e) {
        rifiuta(editor, index, edit->text(), e.messaggio());
    }
}

void DelegatoNumero::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // chiuso runs before the base class disposes of the editor, while its marks can still be read.
    chiuso(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

QWidget *DelegatoData::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

void DelegatoData::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(testoValore(Tipo::Data, index.data(Qt::EditRole), 0));
}

void DelegatoData::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString t = static_cast<QLineEdit *>(editor)->text();
    if (t.trimmed().isEmpty()) {
        // A Null QDate rather than an empty QVariant, so the model receives a value of date type.
        model->setData(index, QVariant(QMetaType::fromType<QDate>()));
        accettato(editor);
        return;
    }
    const std::optional<QDate> d = leggiData(t);
    if (!d) {
        // A text such as "31/02/2024" that leggiData cannot read names the column in the warning
        // and reopens the cell holding it.
        rifiuta(editor, index, t, messaggioDataNonValida(nomeColonna(index)));
        return;
    }
    model->setData(index, *d);
    accettato(editor);
}

void DelegatoData::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    chiuso(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

DelegatoCodice::DelegatoCodice(Ricerca ricerca, QString nonTrovato, QObject *parent)
    : QStyledItemDelegate(parent), m_ricerca(std::move(ricerca)), m_nonTrovato(std::move(nonTrovato))
{
}

QWidget *DelegatoCodice::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

void DelegatoCodice::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Display role, so the editor starts from the text the cell shows rather than its stored
    // value.
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void DelegatoCodice::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *edit = qobject_cast<QLineEdit *>(editor);
    const QString t = edit ? edit->text().trimmed() : QString();
    // The text is trimmed first; without a look-up function every code counts as not found.
    const std::optional<QVariant> trovato = m_ricerca ? m_ricerca(t) : std::nullopt;
    if (!trovato) {
        // An unknown code only warns: no correction mark is set and the editor is not reopened.
        NOTIFICA().warning(m_nonTrovato);
        return;
    }
    model->setData(index, *trovato);
}

bool cellaInCorrezione(const QAbstractItemView *vista)
{
    return vista->property(kInCorrezione).toBool();
}

void installaDelegati(QAbstractItemView *vista)
{
    QAbstractItemModel *m = vista->model();
    if (!m)
        return;
    // One number and one date delegate, both parented to the view, are shared by every matching
    // column.
    auto *numero = new DelegatoNumero(vista);
    auto *data = new DelegatoData(vista);
    for (int c = 0; c < m->columnCount(); ++c) {
        const QVariant tipo = m->headerData(c, Qt::Horizontal, ModelloGrigliaBase::RuoloTipo);
        // Columns whose header gives no type, as in a model outside the grid kit, keep the view's
        // delegate.
        if (!tipo.isValid())
            continue;
        switch (Tipo(tipo.toInt())) {
        case Tipo::Importo:
        case Tipo::Quantita:
        case Tipo::Percentuale:
            vista->setItemDelegateForColumn(c, numero);
            break;
        case Tipo::Data:
            vista->setItemDelegateForColumn(c, data);
            break;
        // Testo, Intero and Codice columns keep the default delegate; code columns need the
        // look-up the form supplies.
        default:
            break;
        }
    }
}

} // namespace griglia

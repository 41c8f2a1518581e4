#include "core/ui/grid_delegates.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_model.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>

namespace griglia
{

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
    return !qobject_cast<const ModelloGrigliaBase *>(index.model());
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
        const std::optional<double> v = leggiCampo(edit);
        if (cellaDiTesto(index))
            model->setData(index, v ? mostraDecimale(*v, m_decimaliTesto) : QString());
        else if (v)
            model->setData(index, *v);
        else
            model->setData(index, m_vuoto ? QVariant(*m_vuoto) : QVariant());
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
    }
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
    const QString t = static_cast<QLineEdit *>(editor)->text().trimmed();
    if (t.isEmpty()) {
        model->setData(index, QVariant(QMetaType::fromType<QDate>()));
        return;
    }
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    if (!d.isValid()) {
        NOTIFICA().warning(
            QStringLiteral("Il valore del campo %1 non è valido: non è una data.").arg(nomeColonna(index)));
        return;
    }
    model->setData(index, d);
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
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void DelegatoCodice::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *edit = qobject_cast<QLineEdit *>(editor);
    const QString t = edit ? edit->text().trimmed() : QString();
    const std::optional<QVariant> trovato = m_ricerca ? m_ricerca(t) : std::nullopt;
    if (!trovato) {
        NOTIFICA().warning(m_nonTrovato);
        return;
    }
    model->setData(index, *trovato);
}

void installaDelegati(QAbstractItemView *vista)
{
    QAbstractItemModel *m = vista->model();
    if (!m)
        return;
    auto *numero = new DelegatoNumero(vista);
    auto *data = new DelegatoData(vista);
    for (int c = 0; c < m->columnCount(); ++c) {
        const QVariant tipo = m->headerData(c, Qt::Horizontal, ModelloGrigliaBase::RuoloTipo);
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
        default:
            break;
        }
    }
}

} // namespace griglia

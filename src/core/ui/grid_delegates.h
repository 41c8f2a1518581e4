#pragma once
// Item delegates of the grid kit: amounts, quantities, percentages and rates typed with the
// numeric key filter and read by the one decimal parser; dates read whole as gg/mm/aaaa; codes
// looked up. A refused number or date stores nothing: the message (naming the column) goes to the
// notifier and the cell's editor opens again holding the text as typed.

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QAbstractItemView;

namespace griglia
{

// A number cell: the editor shows the value in Italian form; an empty text stores a Null value
// (or `vuoto` when set). A cell that holds text (a QTableWidget) keeps the number as Italian text
// with `decimaliTesto` decimals.
class DelegatoNumero : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    explicit DelegatoNumero(QObject *parent = nullptr, std::optional<double> vuoto = std::nullopt,
                            int decimaliTesto = 2);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

  private:
    std::optional<double> m_vuoto;
    int m_decimaliTesto;
};

// A date cell typed as gg/mm/aaaa (or ggmmaaaa, see leggiData); an empty text stores a Null date.
class DelegatoData : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
};

// A code cell: the typed text is looked up; a code found stores what the look-up gives, an
// unknown one shows `nonTrovato` and stores nothing.
class DelegatoCodice : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    using Ricerca = std::function<std::optional<QVariant>(const QString &testo)>;
    DelegatoCodice(Ricerca ricerca, QString nonTrovato, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

  private:
    Ricerca m_ricerca;
    QString m_nonTrovato;
};

// The column's header text, the name a refusal gives the field.
QString nomeColonna(const QModelIndex &index);

// True while a number or date the view's cell refused waits, reopened, for correction (until it
// is stored or left with Esc): a save that takes the grid's rows stops there.
bool cellaInCorrezione(const QAbstractItemView *vista);

// Sets on the view, for every column of a grid kit model, the delegate its type asks for
// (numbers and dates); code columns get theirs from the form.
void installaDelegati(QAbstractItemView *vista);

} // namespace griglia

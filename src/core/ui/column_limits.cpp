/*
 * Caps the length of line edits and editable grid cells at the size the schema gives a table
 * column. An edit gets its maximum length set directly. A grid column instead gets a delegate
 * whose line-edit editors receive that maximum. Columns whose size is zero or less are left alone.
 */
#include "core/ui/column_limits.h"

#include "core/schema/column_sizes.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace
{

// The standard cell editor, limited to the column's size.
class DelegatoLimitato : public QStyledItemDelegate
{
  public:
    DelegatoLimitato(int dimensione, QObject *parent) : QStyledItemDelegate(parent), m_dimensione(dimensione)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line-edit editors are capped; editors of any other kind the base delegate makes
        // pass through unchanged.
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setMaxLength(m_dimensione);
        return editor;
    }

  private:
    int m_dimensione;
};

} // namespace

bool LIMITA_A_COLONNA(QLineEdit *edit, const QString &tabella, const QString &colonna)
{
    const int dimensione = schema::DIMENSIONE_COLONNA(tabella, colonna);
    // The size is looked up before the null check; a size of zero or less means no limit and a
    // false result.
    if (!edit || dimensione <= 0)
        return false;
    edit->setMaxLength(dimensione);
    return true;
}

int LIMITA_CAMPI_A_COLONNE(QWidget *form, const QString &tabella, const QString &prefisso)
{
    int limitati = 0;
    if (!form)
        return 0;
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        const QString nome = e->objectName();
        // The column is what follows the prefix: "E_RAGSOC" with prefix "E_" looks up RAGSOC.
        if (nome.startsWith(prefisso) && LIMITA_A_COLONNA(e, tabella, nome.mid(prefisso.size())))
            ++limitati;
    }
    return limitati;
}

int LIMITA_GRIGLIA_A_COLONNE(QAbstractItemView *griglia, const QString &tabella, const QStringList &colonne)
{
    int limitate = 0;
    if (!griglia)
        return 0;
    for (int i = 0; i < colonne.size(); ++i) {
        const int dimensione = schema::DIMENSIONE_COLONNA(tabella, colonne.at(i));
        // Grid column i is matched to colonne[i]; a delegate already set on that column is kept,
        // not replaced.
        if (dimensione <= 0 || griglia->itemDelegateForColumn(i))
            continue;
        // The grid is the delegate's parent, so the delegate is deleted with it.
        griglia->setItemDelegateForColumn(i, new DelegatoLimitato(dimensione, griglia));
        ++limitate;
    }
    return limitate;
}

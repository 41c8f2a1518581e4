/*
 * Passes a DataSetModel through unchanged, except for the read-only columns and how refused writes
 * are handled.
 */
#include "core/ui/protected_grid_model.h"

#include "core/ui/protected_command.h"
#include "platform/db/dataset_model.h"

ModelloGrigliaProtetto::ModelloGrigliaProtetto(db::DataSetModel *origine, QSet<int> colonneSolaLettura,
                                               QObject *parent)
    : QIdentityProxyModel(parent), m_origine(origine), m_solaLettura(std::move(colonneSolaLettura))
{
    setSourceModel(origine);
}

Qt::ItemFlags ModelloGrigliaProtetto::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    // Only the editable flag is removed, so the cell can still be selected.
    if (m_solaLettura.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool ModelloGrigliaProtetto::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool scritto = false;
    // If the write throws, ESEGUI_PROTETTO shows the message and scritto stays false. Cancel then
    // takes the data set out of edit mode.
    if (!ESEGUI_PROTETTO([&] { scritto = QIdentityProxyModel::setData(index, value, role); }) &&
        m_origine->dataSet())
        m_origine->dataSet()->Cancel();
    return scritto;
}

#include "platform/db/dataset_model.h"

namespace db {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataSet;
    if (m_ds) {
        connect(m_ds, &DataSet::opened, this, &DataSetModel::reset);
        connect(m_ds, &DataSet::closed, this, &DataSetModel::reset);
        connect(m_ds, &DataSet::rowInserted, this, &DataSetModel::reset);
        connect(m_ds, &DataSet::rowRemoved, this, &DataSetModel::reset);
        connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

void DataSetModel::setHeader(const QString &field, const QString &title)
{
    m_headers.insert(field.toUpper(), title);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void DataSetModel::setVisibleFields(const QStringList &fields)
{
    beginResetModel();
    m_visible = fields;
    endResetModel();
}

int DataSetModel::fieldIndex(int column) const
{
    if (!m_ds)
        return -1;
    if (m_visible.isEmpty())
        return column;
    return m_ds->FieldIndex(m_visible.value(column));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->Active())
        return 0;
    return m_ds->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_visible.isEmpty() ? m_ds->FieldCount() : m_visible.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid())
        return QVariant();
    const QVariant v = m_ds->value(index.row(), fieldIndex(index.column()));
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    default:
        return v;
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_ds || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_ds->SetRecNo(index.row());
    m_ds->Edit();
    m_ds->Fields(fieldIndex(index.column())).SetValue(value);
    m_ds->Post();
    emit dataChanged(index, index);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = m_visible.isEmpty() ? m_ds->FieldNames().value(section) : m_visible.value(section);
    return m_headers.value(name.toUpper(), name);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && m_ds && m_ds->CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace db

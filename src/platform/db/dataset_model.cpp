#include "platform/db/dataset_model.h"

#include <QDebug>

namespace db
{

namespace
{
std::function<void(const QString &)> &segnalatore()
{
    static std::function<void(const QString &)> r;
    return r;
}

void reporter(const QString &messaggio)
{
    if (segnalatore())
        segnalatore()(messaggio);
    else
        qWarning().noquote() << messaggio;
}
} // namespace

void DataSetModel::setErrorReporter(std::function<void(const QString &)> r)
{
    segnalatore() = std::move(r);
}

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
        connect(m_ds, &DataSet::rowAboutToBeInserted, this, &DataSetModel::aboutToInsert);
        connect(m_ds, &DataSet::rowInserted, this, &DataSetModel::inserted);
        connect(m_ds, &DataSet::rowAboutToBeRemoved, this, &DataSetModel::aboutToRemove);
        connect(m_ds, &DataSet::rowRemoved, this, &DataSetModel::removed);
        connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
            if (row < m_shown)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    reset();
}

void DataSetModel::reset()
{
    m_inserting = m_removing = false;
    m_fetching = true;
    beginResetModel();
    m_shown = 0;
    try {
        m_shown = rowsReadUpTo(kRighePerPagina);
    } catch (const std::exception &e) {
        segnala(e);
    }
    endResetModel();
    m_fetching = false;
}

// The rows read, reading up to `count` of them first.
int DataSetModel::rowsReadUpTo(int count) const
{
    if (!m_ds || !m_ds->Active() || count <= 0)
        return 0;
    m_ds->FetchTo(count - 1);
    return std::min(m_ds->RowsRead(), count);
}

bool DataSetModel::moreRows() const
{
    return m_ds && m_ds->Active() && (m_shown < m_ds->RowsRead() || !m_ds->AllRowsRead());
}

// A row inserted among (or right after) the rows shown is shown; one further on comes with its page.
void DataSetModel::aboutToInsert(int row)
{
    m_inserting = row <= m_shown;
    if (m_inserting)
        beginInsertRows(QModelIndex(), row, row);
}

void DataSetModel::inserted(int)
{
    if (!m_inserting)
        return;
    ++m_shown;
    endInsertRows();
    m_inserting = false;
}

void DataSetModel::aboutToRemove(int row)
{
    m_removing = row < m_shown;
    if (m_removing)
        beginRemoveRows(QModelIndex(), row, row);
}

void DataSetModel::removed(int)
{
    if (!m_removing)
        return;
    --m_shown;
    endRemoveRows();
    m_removing = false;
}

// Not while a change is in flight: a view asking then would get rows twice.
bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_fetching && !m_inserting && !m_removing && moreRows();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    int n = 0;
    try {
        n = rowsReadUpTo(m_shown + kRighePerPagina) - m_shown;
    } catch (const std::exception &e) {
        segnala(e);
        n = m_ds->RowsRead() - m_shown;
    }
    if (n <= 0)
        return;
    m_fetching = true;
    beginInsertRows(QModelIndex(), m_shown, m_shown + n - 1);
    m_shown += n;
    endInsertRows();
    m_fetching = false;
}

void DataSetModel::setHeader(const QString &field, const QString &title)
{
    m_headers.insert(field.toUpper(), title);
    // The column's title names the field in the data set's value checks, as the grid shows it.
    if (m_ds && !title.trimmed().isEmpty())
        m_ds->SetFieldLabel(field, title.trimmed());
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
    return m_shown;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_visible.isEmpty() ? m_ds->FieldCount() : m_visible.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_shown)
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

void DataSetModel::segnala(const std::exception &e)
{
    const auto *errore = dynamic_cast<const DbError *>(&e);
    reporter(errore ? errore->message() : QString::fromUtf8(e.what()));
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_ds || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        m_ds->SetRecNo(index.row());
        m_ds->Edit();
        m_ds->Fields(fieldIndex(index.column())).SetValue(value);
        m_ds->Post();
    } catch (const std::exception &e) {
        m_ds->Cancel();
        const auto *errore = dynamic_cast<const DbError *>(&e);
        reporter(errore ? errore->message() : QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        m_ds->Cancel();
        reporter(QStringLiteral("Errore imprevisto"));
        return false;
    }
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
    if (index.isValid() && m_editable && m_ds && m_ds->CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace db

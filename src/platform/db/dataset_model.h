#pragma once
// A Qt item model over a data set, so that grids and edits show and edit its rows.

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }
    // Column headers by field name; fields not listed keep their name.
    void setHeader(const QString &field, const QString &title);
    // Fields shown, in order (all when empty).
    void setVisibleFields(const QStringList &fields);
    // Grids may edit only when the data set can be modified and this is on.
    void setEditable(bool on) { m_editable = on; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int fieldIndex(int column) const;

private:
    void reset();
    QPointer<DataSet> m_ds;
    QStringList m_visible;
    QHash<QString, QString> m_headers;
    bool m_editable = false;
};

} // namespace db

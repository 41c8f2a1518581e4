#pragma once
// The model of an editable grid whose refused edits are shown and cancelled.

#include <QIdentityProxyModel>
#include <QSet>

namespace db
{
class DataSetModel;
}

// A grid's model over a DataSetModel: the listed columns are read-only, and an edit the data
// set refuses is shown as a message and cancelled instead of leaving the row in edit mode.
class ModelloGrigliaProtetto : public QIdentityProxyModel
{
    Q_OBJECT
  public:
    ModelloGrigliaProtetto(db::DataSetModel *origine, QSet<int> colonneSolaLettura,
                           QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

  private:
    db::DataSetModel *m_origine;
    QSet<int> m_solaLettura;
};

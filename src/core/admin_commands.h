#pragma once
// The administration windows (companies, users, settings, about box): their openers in the
// main window's command registry, and the guard and grid model their commands share.

#include <QIdentityProxyModel>
#include <QSet>
#include <functional>

// Registers the openers of "Dati anagrafici DITTA", "Opzioni", "Gestione Utenti" and
// "Informazioni".
void REGISTRA_FINESTRE_AMMINISTRAZIONE();

// The company dialog of the menu: the chooser when MULTIDITTA is not "N", else the card of the
// current company.
void APRI_DIALOGO_DITTA();

// Runs a command started by the user; a database error or an edit the rules refuse is shown
// with its message and the command stops there. True when it ran to the end.
bool ESEGUI_PROTETTO(const std::function<void()> &comando);

namespace db {
class DataSetModel;
}

// A grid's model over a DataSetModel: the listed columns are read-only, and an edit the data
// set refuses is shown as a message and cancelled instead of leaving the row in edit mode.
class ModelloGrigliaProtetto : public QIdentityProxyModel
{
    Q_OBJECT
public:
    ModelloGrigliaProtetto(db::DataSetModel *origine, QSet<int> colonneSolaLettura, QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    db::DataSetModel *m_origine;
    QSet<int> m_solaLettura;
};

#include "core/admin_commands.h"

#include "core/about_box.h"
#include "core/commands.h"
#include "core/company_card.h"
#include "core/company_list.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/settings_dialogs_general.h"
#include "core/users_window.h"
#include "platform/db/database.h"
#include "platform/db/dataset_model.h"

#include <QApplication>

namespace {

// Modal dialogs open over the active window.
template <class Dialogo> void mostraModale()
{
    Dialogo dialogo(QApplication::activeWindow());
    dialogo.exec();
}

} // namespace

void APRI_DIALOGO_DITTA()
{
    if (IMPOSTAZIONI.MULTIDITTA != QLatin1String("N")) {
        mostraModale<TFRM_ELENCODITTE>();
        return;
    }
    TFRM_DITTA scheda(QApplication::activeWindow());
    scheda.APRI_DITTA(IMPOSTAZIONI.CODICEDITTA);
    scheda.exec();
}

void REGISTRA_FINESTRE_AMMINISTRAZIONE()
{
    REGISTRA_COMANDO(Comandi::DATI_DITTA, APRI_DIALOGO_DITTA);
    REGISTRA_COMANDO(Comandi::OPZIONI, mostraModale<TFRM_CONFGENERALE>);
    REGISTRA_COMANDO(Comandi::GESTIONE_UTENTI, mostraModale<TFRM_UTENTI>);
    REGISTRA_COMANDO(Comandi::INFORMAZIONI, mostraModale<TFRM_INFORMAZIONI>);
}

bool ESEGUI_PROTETTO(const std::function<void()> &comando)
{
    try {
        comando();
        return true;
    } catch (const db::DbError &e) {
        NOTIFICA().error(e.message());
    } catch (const std::exception &e) {
        NOTIFICA().error(QString::fromUtf8(e.what()));
    }
    return false;
}

ModelloGrigliaProtetto::ModelloGrigliaProtetto(db::DataSetModel *origine, QSet<int> colonneSolaLettura, QObject *parent)
    : QIdentityProxyModel(parent), m_origine(origine), m_solaLettura(std::move(colonneSolaLettura))
{
    setSourceModel(origine);
}

Qt::ItemFlags ModelloGrigliaProtetto::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (m_solaLettura.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool ModelloGrigliaProtetto::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool scritto = false;
    if (!ESEGUI_PROTETTO([&] { scritto = QIdentityProxyModel::setData(index, value, role); }) && m_origine->dataSet())
        m_origine->dataSet()->Cancel();
    return scritto;
}

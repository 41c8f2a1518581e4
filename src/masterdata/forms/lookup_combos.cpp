/*
 * Combo and field helpers shared by the account forms; codes live in the items' data and are
 * compared as trimmed text.
 */
#include "masterdata/forms/lookup_combos.h"

#include "core/base/busy_cursor.h"
#include "core/base/log.h"
#include "core/data/dataset_closing.h"
#include "core/data/temporary_query.h"
#include "core/ui/combo_loaders.h"

#include <QComboBox>
#include <QWidget>

void riempiComboCodici(QComboBox *combo, const VOCI_COMBO &voci, bool voceVuota)
{
    // No change signal fires while the combo is cleared and filled.
    const QSignalBlocker blocco(combo);
    combo->clear();
    if (voceVuota)
        combo->addItem(QString(), QVariant());
    for (const VOCE_COMBO &v : voci)
        combo->addItem(v.TESTO, v.CODICE);
}

bool codiceCombo(const QComboBox *combo, int &codice)
{
    // Empty text, such as the blank item, counts as no choice.
    if (combo->currentText().isEmpty() || combo->currentIndex() < 0)
        return false;
    QVariant v = combo->currentData(Qt::UserRole);
    // Falls back to RUOLO_CODICE when the item has no code under Qt::UserRole.
    if (!v.isValid() || v.isNull())
        v = combo->currentData(RUOLO_CODICE);
    bool ok = false;
    // E.g. " 12" gives 12 and true; text that is not a number gives false.
    codice = v.toString().trimmed().toInt(&ok);
    return ok;
}

void selezionaCodiceCombo(QComboBox *combo, int codice)
{
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemData(i).isNull() &&
            combo->itemData(i).toString().trimmed() == QString::number(codice)) {
            combo->setCurrentIndex(i);
            return;
        }
    // With a blank item that is the first one.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void segnaCampo(QWidget *campo, bool errato, const QString &suggerimento)
{
    campo->setProperty("errato", errato);
    campo->setStyleSheet(errato ? QStringLiteral("background-color: red;") : QString());
    if (!suggerimento.isEmpty())
        campo->setToolTip(suggerimento);
}

QString MESSAGGIO_MANCANO_TIPI_ANAGRAFICA()
{
    return QStringLiteral("Nessun tipo di anagrafica in archivio: inserire i tipi (C Clienti, F Fornitori, "
                          "A Agenti, V Vettori) dal menu Tabelle > Tabelle Amministrative, pagina \"Tipo "
                          "anagrafiche\".");
}

QString MESSAGGIO_MANCANO_CATEGORIE_ANAGRAFICA(const QString &tipo)
{
    return QStringLiteral("Nessuna categoria per il tipo di anagrafica \"%1\": inserirla dal menu Tabelle > "
                          "Tabelle Principali, pagina \"Sotto categorie ANAGRAFICHE\", e associarla al tipo.")
        .arg(tipo);
}

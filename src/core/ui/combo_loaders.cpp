/*
 * Fills combo boxes from a query and selects items in them. Each item added by aggiungiVoce
 * carries its code under RUOLO_CODICE and the whole TData under RUOLO_TDATA. datiVoceCombo reads
 * the TData back, and SELEZIONA_COMBO_DA_CODICE relies on it to match codes, while
 * SELEZIONA_COMBO_DA_TABELLA matches by item text.
 */
#include "core/ui/combo_loaders.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"

#include <QComboBox>

namespace
{

void aggiungiVoce(QComboBox *combo, const QString &testo, const TData &dati)
{
    combo->addItem(testo);
    // The new item is the last one, so its index is count - 1.
    const int i = combo->count() - 1;
    combo->setItemData(i, dati.CODICE, RUOLO_CODICE);
    combo->setItemData(i, QVariant::fromValue(dati), RUOLO_TDATA);
}

} // namespace

void CARICA_COMBO_DA_TABELLA(const QString &database, const QString &tabella, const QString &tabellaJoin,
                             const QString &condizioneJoin, const QString &campi, const QString &clausola,
                             const QString &ordine, QComboBox *combo, bool voceVuota, bool mantieniVoci)
{
    if (!mantieniVoci) {
        combo->clear();
        // Also resets the edit text, for an editable combo.
        combo->setCurrentText(QString());
    }
    if (voceVuota)
        aggiungiVoce(combo, QString(), TData());

    // The pieces are joined as given, unquoted: campi "ID, NOME", tabella "T" and ordine "NOME"
    // give "SELECT ID, NOME FROM T ORDER BY NOME".
    QString sql = QStringLiteral("SELECT ") + campi + QStringLiteral(" FROM ") + tabella;
    if (!tabellaJoin.trimmed().isEmpty())
        sql += QStringLiteral(" INNER JOIN  ") + tabellaJoin + QStringLiteral(" ON ") + condizioneJoin +
               QLatin1Char(' ');
    if (!clausola.trimmed().isEmpty())
        sql += QLatin1Char(' ') + clausola;
    sql += QStringLiteral(" ORDER BY ") + ordine;

    QueryTempo q(database);
    q->SQL << sql;
    TRADUCI_SQL(q->SQL);
    if (IMPOSTAZIONI.STATO_VISUALIZZA_QUERY == 1)
        MOSTRA_TEST_QUERY(q->Name(), q->SQL);
    try {
        q->Open();
    } catch (const db::DbError &e) {
        NOTIFICA().information(QStringLiteral("Errore su lettura tabella ") + tabella + QLatin1Char(' ') +
                               e.message());
        // On an open error, whatever was added so far (the empty item, if asked for) stays in the
        // combo.
        return;
    }
    const int colonne = q->FieldCount();
    for (; !q->Eof(); q->Next()) {
        TData dati;
        // The code is trimmed and cut to 240 characters; LUNGHEZZA records its length after the
        // cut.
        dati.CODICE = q->Fields(0).AsString().trimmed().left(240);
        dati.LUNGHEZZA = int(dati.CODICE.size());
        if (colonne > 2)
            dati.TESTO_2 = q->Fields(2).AsString().trimmed();
        // With one column the same value is both text and code; with two or more, column 1 is the
        // text.
        aggiungiVoce(combo, q->Fields(colonne == 1 ? 0 : 1).AsString().trimmed(), dati);
    }
}

QString SELEZIONA_COMBO_DA_TABELLA(QComboBox *combo, const QString &tabella, const QString &campo,
                                   const QString &condizione, QString &risultato)
{
    risultato.clear();
    // An empty condition skips the query and returns empty.
    if (condizione.isEmpty())
        return risultato;
    QueryTempo q(ARCHIVIO_DATI);
    if (!Q_SELEZIONE(*q, tabella, condizione))
        return risultato;
    risultato = q->FieldByName(campo).AsString().trimmed();
    // findText gives -1 when no item has exactly that text, which leaves the combo with no
    // selection.
    if (!risultato.isEmpty())
        combo->setCurrentIndex(combo->findText(risultato, Qt::MatchExactly | Qt::MatchCaseSensitive));
    return risultato;
}

QString SELEZIONA_COMBO_DA_CODICE(db::DataSet *dataSet, int codice, QComboBox *combo, QString &risultato)
{
    risultato.clear();
    if (!dataSet || dataSet->State() != db::DataSetState::Browse)
        return risultato;
    for (int i = 0; i < combo->count(); ++i) {
        // Each item is made current while scanning, so when nothing matches the last item stays
        // selected.
        combo->setCurrentIndex(i);
        const QString codiceVoce = datiVoceCombo(combo, i).CODICE;
        // The empty item of a combo has no code and matches nothing.
        if (!codiceVoce.isEmpty() && CONVERTI_IN_INTERO(codiceVoce) == codice) {
            risultato = combo->currentText();
            break;
        }
    }
    return risultato;
}

TData datiVoceCombo(const QComboBox *combo, int indice)
{
    // An item without TData under that role yields a default-constructed TData.
    return combo->itemData(indice, RUOLO_TDATA).value<TData>();
}

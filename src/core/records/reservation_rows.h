#pragma once
// Reservation rows (TB_PRENOTAZIONI) as every layer reads and writes them: the states with their
// labels and letters, the company filter of the queries and a new row's values.

#include <QDate>
#include <QString>
#include <QVariantList>

// Reservation states (TB_PRENOTAZIONI.STATO).
namespace statoPrenotazione
{
constexpr int PRENOTATO = 0;
constexpr int ORDINATO = 1;
constexpr int ARRIVATO = 2;
constexpr int RITIRATO = 3;
} // namespace statoPrenotazione

// "[P]:PRENOTATO", "[O]:ORDINATO", "[PR]:ARRIVATO da ritirare ", "[TR]:RITIRATO"; empty for any
// other value. With pausa, state 0 reads "[P]: ** PAUSA **".
QString ETICHETTA_STATO_PRENOTAZIONE(int stato, bool pausa = false);
// "P", "O", "PR", "TR"; empty for any other value.
QString LETTERA_STATO_PRENOTAZIONE(int stato);

// " AND <tabella>.COD_DITTA = ?" with the current company appended to the values when
// MULTIDITTA is "S"; empty otherwise.
QString filtroDitta(QVariantList &valori, const QString &tabella = QStringLiteral("TB_PRENOTAZIONI"));

// One reservation to insert (state 0).
struct NUOVA_PRENOTAZIONE {
    int CLIENTE = 0;
    int LIBRO = 0;
    int RIF_LISTA = 0;
    int EXTRA_LISTA = 0;
    int COD_DITTA = 0;
    QDate DATA_PRENOT; // invalid: today
    double QTA = 1;
    int FLAG_COLIBRI = 0;
    int FLAG_PAUSA_ORDINI = 0;
};

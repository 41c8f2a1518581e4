#pragma once
// The quick product search: catalogue articles by description words, internal code, barcode,
// brand, category and subcategory, each with the price a customer pays.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <utility>

namespace documenti
{

struct FiltroRicercaVeloce {
    QString descrizione; // every blank-separated word somewhere in the description
    QString codice;      // anywhere in the internal code
    QString codBarre;    // the unit barcode exactly
    int marca = 0;       // 0: any
    int categoria = 0;
    int subcategoria = 0;
};

// One hit (Q_Ricerca with its calculated fields).
struct ArticoloRicerca {
    int CODICE = 0;
    QString StCodice;
    QString StDescrizione;
    QString MARCA;
    QString CATEGORIA;
    QString St_SubCategoria;
    QString St_UM;
    QString CODBAR_UNITARIO;
    double PREZZO_FINALE = 0;
    QString TPREZZO; // empty for 0

    bool operator==(const ArticoloRicerca &) const = default;
};

// The items of the brand, category and subcategory boxes: code and description by description,
// the "(Nessuno)" item of code 0 first (the tables hold it; it is added when one does not).
enum class TabellaArticoli { Marca, Categoria, Subcategoria };
QList<std::pair<int, QString>> vociTabellaArticoli(db::Database &db, TabellaArticoli tabella);

// TROVA_ARTICOLI: the articles not cancelled that match every filter given, by description.
// The typed texts are matched literally.
QList<ArticoloRicerca> TROVA_ARTICOLI(db::Database &db, const FiltroRicercaVeloce &filtro);

} // namespace documenti

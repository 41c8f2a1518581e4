#pragma once
// The editor's line grid on the grid kit: 23 columns at the numbers other windows address them
// by; the price column shows a zero price as an empty cell when prices are in euro.

#include "core/ui/grid_model.h"
#include "documents/editor/document_editor.h"

namespace documenti
{

// The grid's model, a copy of the editor's rows (the form follows them with sincronizza);
// cellaScritta is told of every cell the user typed once the value is in the model's row.
class ModelloRighe : public griglia::ModelloGriglia<documenti::RigaGriglia>
{
  public:
    using griglia::ModelloGriglia<documenti::RigaGriglia>::ModelloGriglia;
    std::function<void(int riga, int colonna)> cellaScritta;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (!griglia::ModelloGriglia<documenti::RigaGriglia>::setData(index, value, role))
            return false;
        if (cellaScritta)
            cellaScritta(index.row(), index.column());
        return true;
    }
};

// Column numbers.
namespace colonna
{
constexpr int ARTICOLO = 0, PEZZO = 1, QTA = 2, DESCRIZIONE = 3, PREZZO = 4, SC1 = 5, SC2 = 6, SC3 = 7,
              IVA = 8, IMPORTO = 9, CODICE_IVA = 11, IVA_INCLUSA = 12, DATA_CONSEGNA = 13, COD_BARRE = 14,
              OMAGGIO = 15, PROVENIENZA = 17, STATO = 21, LOTTO = 22, NUMERO = 23;
}

// The columns with their titles; editable cells write into the row.
QList<griglia::Colonna<RigaGriglia>> colonneRighe();
// The widths of the columns (0: hidden).
QList<int> larghezzeRighe();
// The price as the cell shows it.
QString testoPrezzo(double prezzo);

} // namespace documenti

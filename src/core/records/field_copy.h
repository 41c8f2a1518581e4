#pragma once
// Copying a data set field into the field of the same name of another, by type.

#include "platform/db/dataset.h"

// Writes the source field's value into the target's field of the same name, by type; a null
// source does nothing; a type it cannot copy shows "Valore non Decodificato : [<name>]".
void COPIA_CAMPO_PER_TIPO(db::DataSet &destinazione, const db::Field &sorgente, int indice = 0);

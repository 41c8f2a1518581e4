#pragma once
// The document model shared by the engine and the document editor: document types, line kinds
// and states, header states; the document's value and store come with it.
// Headers live in TB_DOCUMENTI, lines in TB_MOVIMENTO, types in TB_TIPIDOC, line notes in
// TB_MOVIMENTO_NOTA, delivery-note links in TB_DIFFERITI, lots in TB_LOTTI.

#include "documents/document_store.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <functional>
#include <initializer_list>

namespace documenti
{

// Article code of a free line, never issued by the code generator.
constexpr int ARTICOLO_LIBERO = 99999;

// Document types (TB_DOCUMENTI.COD_TIPO).
namespace tipo
{
constexpr int FATTURA = 1;
constexpr int DDT_2 = 2;
constexpr int DDT = 3;
constexpr int NOTA_CREDITO = 4;
constexpr int FATTURA_DIFFERITA = 5;
constexpr int MOVIMENTO_CLIENTE = 6;
constexpr int MOVIMENTO_CLIENTE_7 = 7;
constexpr int ORDINE = 10;
constexpr int FATTURA_DIFFERITA_15 = 15;
constexpr int FATTURA_DIFFERITA_16 = 16;
constexpr int FATTURA_VARIANTE = 21;
constexpr int DDT_VARIANTE = 22;
constexpr int LOTTO = 26;
constexpr int DOCUMENTO_P = 30;
constexpr int SPEDIZIONE = 31;
constexpr int RESO_CLIENTE = 33;
constexpr int CONTO_LAVORAZIONE = 41;
constexpr int NOTA_DEBITO = 90;
constexpr int PARCELLA = 91;
} // namespace tipo

// True when the type (or any code) is one of the listed ones.
inline bool tra(int v, std::initializer_list<int> valori)
{
    return std::find(valori.begin(), valori.end(), v) != valori.end();
}

// Account kinds (TB_ANAGRAFICA.COD_TIPO).
namespace anagrafica
{
inline const QString CLIENTE = QStringLiteral("C");
inline const QString FORNITORE = QStringLiteral("F");
inline const QString AGENTE = QStringLiteral("A");
inline const QString VETTORE = QStringLiteral("V");
} // namespace anagrafica

// Line kinds (TB_MOVIMENTO.TIPO).
namespace riga
{
inline const QString SCARICO = QStringLiteral("S"); // goods going out of stock
inline const QString CARICO = QStringLiteral("C");  // goods coming in
inline const QString ORDINE = QStringLiteral("O");  // order line, no stock effect
inline const QString V = QStringLiteral("V");
inline const QString P = QStringLiteral("P");
} // namespace riga

// Line states (TB_MOVIMENTO.STATO).
namespace statoRiga
{
constexpr int APERTA = 0;
constexpr int IN_ORDINE = 10;     // held while a supplier order is edited
constexpr int EVASA = 11;         // carried whole, or closed
constexpr int COPERTA = 13;       // customer order line covered by stock
constexpr int COPERTA_PARTE = 14; // covered or carried in part
constexpr int EVASA_PARTE = 22;   // partly carried
} // namespace statoRiga

// Header states.
namespace quadratura
{
constexpr int APERTA = 0;
constexpr int CONTABILIZZATA = 1;
constexpr int CHIUSA = 11;
} // namespace quadratura
namespace statoStampa
{
constexpr int ATTIVO = 0;
constexpr int STAMPATA = 1;
constexpr int FATTURATO = 2;   // delivery note billed by an invoice
constexpr int TRASFERITO = 11; // order transferred whole
} // namespace statoStampa
namespace esporta
{
constexpr int DA_ESPORTARE = 0;
constexpr int ESPORTATO = 1;
constexpr int DA_ESPORTARE_2 = 2;
constexpr int ANNULLATO = 3;
} // namespace esporta

// The line kind of a document type for an account kind, with the return flag; empty for the
// combinations the model gives no kind.
QString TIPO_RIGA(const QString &tipoAnagrafica, int tipoDocumento, bool resa);

// "NUOVO", "DA LAVORARE", "IN LAVORAZIONE", "EVASO" for FLAG_STATO 0 to 3; empty otherwise.
QString DESCRIZIONE_FLAG_STATO(int flagStato);
// "STAMPATA" for STATO_STAMPA 1; empty otherwise.
QString DESCRIZIONE_STATO_STAMPA(int statoStampa);

} // namespace documenti

#pragma once
// Orders to two suppliers written as spreadsheets in the layout each expects: the supplier whose
// name holds "ORMESTINA" and the one whose name holds "TARVO". Every cell is text; a line whose
// article has no internal code is left out. The file is an .xlsx workbook of one sheet.

#include <QString>
#include <stdexcept>

namespace fogli
{

// The file could not be written; the message is for the user.
class ErroreFoglio : public std::runtime_error
{
  public:
    explicit ErroreFoglio(const QString &messaggio);
    QString messaggio() const { return m_messaggio; }

  private:
    QString m_messaggio;
};

enum class Tracciato { Nessuno, Ormestina, Tarvo };
// The layout of a supplier, by its upper-cased name.
Tracciato TRACCIATO_FORNITORE(const QString &ragsoc);

// A sheet name without the characters a workbook forbids, at most 31 characters.
QString NOME_FOGLIO(const QString &nome);

class EsportaFileXls
{
  public:
    int DOCUMENTO_ORDINE = 0;
    int CODICE_FORNITORE_ORDINE = 0;
    QString NOME_FILE; // the "Nome file :" text; empty: the log folder's "ORIDNE_<number>.xlsx"

    // Write the order's file; return its path. Throw ErroreFoglio.
    QString ESPORTA_ORDINE_ORMESTINA(int ordine);
    QString ESPORTA_ORDINE_TARVO(int ordine);

    // The supplier's name (empty when it does not exist).
    QString RAGSOC_FORNITORE() const;
};

} // namespace fogli

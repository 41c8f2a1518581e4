#pragma once
// The VAT nature of a VAT code in the electronic invoice, one rule for lines and summary: the
// TB_PA_NATURA row that names the code in COD_IVA (lowest CODICE first), else the code's own
// SDI_NATURA; a code without either gives "N2.2" (not subject, other cases). A stored generic
// "N2" is written "N2.2"; a generic "N3" or "N6", which the exchange system refuses, stops the
// writer with a message naming the VAT code.

#include "documents/vat_codes.h"
#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <stdexcept>

namespace fatturapa
{

// A stored nature that cannot be written.
class NaturaNonValida : public std::runtime_error
{
  public:
    explicit NaturaNonValida(const QString &messaggio)
        : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio)
    {
    }
    QString messaggio() const { return m_messaggio; }

  private:
    QString m_messaggio;
};

// The natures of the VAT codes, read once for one file.
class NaturePA
{
  public:
    explicit NaturePA(db::Database &db);
    // The codes' own natures taken from codes already read (kept by reference).
    NaturePA(db::Database &db, const documenti::CodiciIva &codici);
    // The nature of a VAT code; throws NaturaNonValida for a stored "N3" or "N6".
    QString natura(int codiceIva) const;
    // The TB_PA_NATURA description of the code's row (empty when the nature came from elsewhere).
    QString descrizione(int codiceIva) const;

  private:
    QHash<int, QPair<QString, QString>> m_tabella;  // VAT code -> (CODICE, NATURA)
    QHash<int, QString> m_sdi;                      // VAT code -> SDI_NATURA
    const documenti::CodiciIva *m_codici = nullptr; // in place of m_sdi
};

} // namespace fatturapa

#pragma once
// The documents an invoice covers: a deferred invoice's delivery notes, or the earlier invoices
// an invoice or a credit note refers to (TB_DIFFERITI). Two lists: the party's documents not
// linked, and those linked with their visibility flag.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <functional>

namespace documenti
{

struct DocumentoCollegabile {
    int codice = 0;
    QString testo;
    int stato = 0; // visibility flag on the invoice (TB_DIFFERITI.STATO)

    bool operator==(const DocumentoCollegabile &) const = default;
};

class CollegamentoDocumenti
{
  public:
    explicit CollegamentoDocumenti(db::Database &db) : m_db(db) {}

    // Set before loading: the invoice (0 while it is not saved) and, without a code, its type.
    int fattura = 0;
    int tipoFattura = 0;
    bool tutteLeDitte = false; // "Elenca i documenti di tutte le Ditte"
    bool tuttiDdt = false;     // "Elenca tutti i DDT"

    QList<DocumentoCollegabile> sinistra; // not linked
    QList<DocumentoCollegabile> destra;   // linked
    QString messaggio;                    // "Non sono presenti documenti ..." when nothing is left

    // CARICA_DOCUMENTI_DA_COLLEGARE: both lists for the party; mode 1 also reads the invoice's
    // links. True when there is something to show (always in installation 1046).
    bool CARICA_DOCUMENTI_DA_COLLEGARE(int anagrafica, int modo);

    void COLLEGA_DOCUMENTO(int i);
    void SCOLLEGA_DOCUMENTO(int i);
    // The visibility flag of a linked document toggled; with a stored invoice it is written at
    // once.
    void cambiaVisibilita(int i);
    static QString testoVisibile(const DocumentoCollegabile &d);
    // The invoice's type as read by the loading.
    int tipo() const { return m_tipo; }

    // Mode 1, on accepting: the documents taken off the invoice lose their billed state, the
    // linked ones take it, the links are written again in the list's order with their flags,
    // and a deferred invoice (types 5, 15, 16) is posted again through `contabilizza`; one
    // transaction, logged. Throws on a database error (nothing written).
    void registraCollegamenti(const std::function<void(int fattura)> &contabilizza);

  private:
    db::Database &m_db;
    int m_tipo = 0;
    QList<int> m_collegatiLetti; // linked when read
    QString testoDocumento(const QString &descrizione, bool resa, const QString &numero, const QVariant &data,
                           bool ivaInclusa) const;
};

} // namespace documenti

#pragma once
// The document types a new document of an account may take (the type chooser): the types of
// TB_TIPIDOC that suit the account's kind and the installation, each with the number a new
// document would get and the label shown, and which window starts the chosen one.

#include <QList>
#include <QString>

namespace documenti
{

// One row of the chooser's list (QTIPODOCUMENTI with its calculated fields).
struct TipoDocumentoScelta {
    int CODICE = 0;
    QString DESCRIZONE;
    QString COD_SINT;
    int INFORMAZIONE = 0;
    QString NUMERO;    // the next number, empty when none is shown
    QString DOCUMENTO; // the label

    bool operator==(const TipoDocumentoScelta &) const = default;
};

// CARICA_TIPI_DOCUMENTO: the types for an account of the kind ("C", "F", ...), in code order.
QList<TipoDocumentoScelta> CARICA_TIPI_DOCUMENTO(const QString &tipoAnagrafica);

// The window that starts a document of the chosen type.
enum class EditoreDocumento { Nessuno, Generale, Provvigioni, Differita };
EditoreDocumento editoreDelTipo(int codice, const QString &codSint);

} // namespace documenti

#pragma once
// The payments register of an accounting card (TB_SCHEDARIO_PAGAMENTO): the payments received or
// made for it, each with amount, date, IBAN, payment term and cheque number. It records the
// payments only: the card's paid flag, due dates and cash book stay as they are.
// TB_SCHEDARIO_PAGAMENTO.CODICE_COLLEGATO is the card (TB_SCHEDARIO.CODICE) when TB_COLLEGATO is
// "TB_SCHEDARIO"; the rows take their CODICE from the database.

#include "platform/db/dataset.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace contabilita
{

// A payment as the register's window edits it.
struct ValoriPagamento {
    double IMPORTO = 0;
    QDateTime DATA_PAGAMENTO;
    QString IBAN;
    int COD_PAGAMENTO = 0; // the payment term; 0 none
    QString N_ASSEGNO;
};

class RegistroPagamenti : public QObject
{
    Q_OBJECT
  public:
    explicit RegistroPagamenti(QObject *parent = nullptr);

    int SCHEDA_PAGAMENTI = 0;
    QString TABELLA_PAGAMENTI = QStringLiteral("TB_SCHEDARIO");

    db::Query Q_PAGAMENTI;

    // The card's payments ordered by date.
    void APRI();
    // A new payment of the card dated now.
    void NUOVA();
    bool IN_MODIFICA() const;
    // The current payment's values (a new one's as proposed).
    ValoriPagamento valori();
    // Writes the values that differ from those the current payment holds (a new one: all) and
    // posts it.
    void SALVA(const ValoriPagamento &valori);
    void ELIMINA();
    void ANNULLA();
};

} // namespace contabilita

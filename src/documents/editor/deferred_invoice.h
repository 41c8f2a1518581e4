#pragma once
// A deferred invoice (types 5, 15, 16) written out of stored delivery notes: the header kept in
// memory until the save, the chosen notes with their totals, and the save. The save writes the
// header with its number, the e-invoice row, the party's causal note and the links in one
// transaction, refusing a note another workstation billed meanwhile; after the commit the accounts
// post the invoice once as stored, and it is previewed where the installation asks.

#include "core/records/records_documents.h"
#include "documents/document.h"
#include "documents/editor/save_cascade.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace documenti
{

// One chosen delivery note, a row of the invoice's grid.
struct DdtScelto {
    int codice = 0;
    QString documento; // type description + " n° " + number + " del " + date
    double quantita = 0;
    double imponibile = 0;
    double iva = 0;
    double totale = 0;
    int riga = 0;      // place in the list, from 1
    int dettaglio = 0; // visibility of its order references on the invoice (TB_DIFFERITI.STATO)
    double trasportoImponibile = 0;
    double trasportoIvato = 0; // "Spediz.": transport with VAT
    QString statoStampa() const
    {
        return dettaglio == 1 ? QStringLiteral("Specifica Sì") : QStringLiteral("Specifica No");
    }
};

struct EsitoFatturaDifferita {
    bool salvato = false;
    QString messaggio; // why nothing was stored
    QString stato;     // the number changed because another workstation took it
    EsitoCascata cascata;
};

class FatturaDifferita
{
  public:
    FatturaDifferita(db::Database &db, int anagrafica);

    int tipo = 5;
    bool autoNumero = true;  // "&Auto"
    bool rivalsa = false;    // "Sì/No" of the surcharge
    QDate data;              // the invoice's date
    QDate ricevimento;       // the date the invoice was received
    QList<DdtScelto> ddt;    // the chosen notes
    double totaleScelti = 0; // the running total of the chosen notes
    QString numeroProposto;  // proposed at opening or on the public-body switch
    QString causale;         // the party's CAUSALE_DOC parameter (type 5)
    RECORD_PA pa;            // the party's public-body data while the box is ticked
    RECORD_TIPO_DOCUMENTO tipoDoc;

    const SCH_ANAGRAFICA &anagrafica() const { return m_anagrafica; }
    int codice() const { return m_codice; }

    // The header being written.
    TestataDocumento &testata() { return m_testata; }
    const TestataDocumento &testata() const { return m_testata; }

    // APRI_FATTURA_DIFFERITA: the new header's defaults, its number and the type. False when the
    // party does not exist.
    bool APRI_FATTURA_DIFFERITA();
    // "[" + COD_SINT + "] " + description.
    QString etichettaTipo() const;

    // CARICA_DDT_SELEZIONATI: the grid holds the chosen notes in the list's order; transport and
    // surcharge follow them.
    void CARICA_DDT_SELEZIONATI(const QList<int> &codici);
    void cambiaDettaglio(int riga);
    // The public-body box: the number proposed again with its flag, automatic numbering off while
    // ticked, the party's public-body data loaded.
    void impostaPA(bool attiva);

    // The collection charges the term of that code puts on this invoice.
    double speseIncassoTermine(int pagamento) const;

    // Saves the invoice and runs the steps after the commit. Nothing is stored when no note is
    // chosen, a value does not fit, or a note was billed meanwhile.
    EsitoFatturaDifferita salva();

  private:
    db::Database &m_db;
    SCH_ANAGRAFICA m_anagrafica;
    TestataDocumento m_testata;
    TestataDocumento m_aperta; // the header as opened, with the charges its term proposed
    int m_codice = 0;

    void calcolaSpese();
    void scrivi(int numero, const QString &numeroScelto);
    EsitoCascata cascata();
};

// Message of a save without notes.
QString messaggioNessunDdt();

} // namespace documenti

#pragma once
// The electronic-invoice writer: one stored document (invoice, credit note, deferred invoice, fee
// note ...) becomes one FatturaPA 1.2 file in the folder PA_DOCUMENTI, named after the company's
// VAT number and the send progressive, linked to the document in TB_DOCUMENTI_COLLEGATI.
//
// The generation is one transaction on the main archive: the document's e-invoice row, the send
// progressive (taken under the numbering lock) and the link. The file is written completely
// before the transaction commits; when anything fails no file and no link are left.
// No window: what the form shows comes back in RisultatoFatturaPA.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace fatturapa
{

inline const QString DESCRIZIONE_LINK = QStringLiteral("Generata fattura P.A.");
inline const QString MSG_DOCUMENTO_NON_TROVATO =
    QStringLiteral("Documento non trovato: fattura elettronica non generata.");
inline const QString MSG_CUU_ASSENTE =
    QStringLiteral("Codice Univoco Ufficio assente: indicarlo nelle note del cliente (CUU=...).");
inline const QString MSG_IVA_ERRATA =
    QStringLiteral("ERRORE CODICE IVA ERRATO NELLA REGISTRAZIONE SUL DOCUMENTO :");

// One summary label of the form.
struct EtichettaPA {
    enum Colore { Normale, Rosso, Verde };
    QString testo;
    Colore colore = Normale;
    bool visibile = true;
};

struct RisultatoFatturaPA {
    bool generata = false;
    QString errore;   // why nothing was written
    QString percorso; // the file written
    QString cartella; // the output folder (status panel 0)
    int documento = 0;
    int progressivo = 0;
    QString formato;            // FPA12 / FPR12
    QString destinatario;       // the recipient code written
    EtichettaPA etichette[10];  // Label1 .. Label9 (index 0 unused)
    QStringList memo;           // Memo1
    QStringList messaggiErrore; // MESSAGGI_ERRORE
    int anagrafica = 0;         // the document's party (the account panel)
};

// Makes sure the document has its e-invoice row (TB_DOCUMENTI_ORDINI) with the chargeability and
// transmission format of its party; returns the document code (0 when it does not exist).
int PREPARA_DOCUMENTO_PA(int documento);

// Writes the file of the document; percorso gets its full path (empty when nothing was written).
RisultatoFatturaPA GENERA_FATTURA_PA(int documento, QString &percorso);

// Tests only: a change made to every built file before it is checked (empty: none).
void impostaAlterazioneFilePA(std::function<void(QByteArray &)> alterazione);
// Tests only: asked before a folder the progressive is judged from is opened (lettura -1) and
// before each read of its names (0, 1, ...); an error number returned fails that step as the
// system would (0: none).
void impostaGuastoCartellePA(std::function<int(const QString &cartella, int lettura)> guasto);

} // namespace fatturapa

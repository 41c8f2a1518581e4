#pragma once
// The header card's logic: one document header (a value read and written through the document
// store) with its agent row, edited field by field outside the editor. A save writes only the
// fields that changed, where the row still holds what was read, in one transaction with its
// follow-ups (line kinds of a return, the source
// document on the lines, the courier row); a type change takes the new type's next number under
// the numbering lock and is refused for a posted document. Duplicate with the lines, deletion
// with every row keyed by the document, the discount written on every line.

#include "core/records/records.h"
#include "documents/document.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace documenti
{

struct VoceScheda {
    int codice = 0;
    QString testo;
};

// What a save did.
struct EsitoScheda {
    bool salvato = false;
    bool tipoCambiato = false; // the document took a new type and number: post it again
    QString messaggio;         // a refusal or the conflict with another workstation
    bool riapplicato = false;  // refused by another workstation's change: testata is the stored
                               // header with the fields typed here on it
};

class SchedaDocumento
{
  public:
    SchedaDocumento();

    int CODICE_DOCUMENTO = 0;
    TestataDocumento DOCUMENTO_SCHEDA;   // code, type and number as shown
    SCH_ANAGRAFICA ANAGRAFICA_DOCUMENTO; // the party; its kind may be switched for the list only
    // The header as the card shows and edits it; the save writes what changed since it was read.
    TestataDocumento testata;
    db::Query Q_DOCUMENTO_AGENTE;
    // The card's captions by column: the question of a save that met another workstation's change
    // names the fields by them.
    QHash<QString, QString> etichette;

    // Reads the document; false (nothing open) when it does not exist. A missing agent row is
    // written with the header's agent and the party's percentage.
    bool apri(int codice);
    // The document's note (empty without one) and whether it has one.
    bool nota(QString &testo) const;
    // The courier's parcels of the document ("Elenco Segnacolli BARTOLINI " first); empty without.
    QStringList segnacolli() const;

    // The parties of a kind with their display name, in name order.
    QList<VoceScheda> CARICA_ANAGRAFICHE(const QString &tipo) const;
    static QList<VoceScheda> tipiDocumento();
    static QList<VoceScheda> pagamenti();
    static QList<VoceScheda> vettori();
    static QList<VoceScheda> agenti();
    static QList<VoceScheda> testiStandard();

    // The number a new type would take (shown until the save fixes it).
    QString numeroProposto(int tipo) const;

    // "&Nuovo": a blank header with a new code, of the current company and dated today, kept in
    // memory until salva() writes it with its type's next number; apri() drops it.
    void nuovo();
    bool nuovoDocumento() const { return m_nuovo; }

    // Writes the pending changes of the header and agent row (see the file's head), through the
    // document store. A new header needs a type and a party; once written, the card is open on it
    // with its agent row. The term's collection charges follow a change of term or type.
    EsitoScheda salva();
    // The header as stored now (after a save: as written).
    const TestataDocumento &letta() const { return m_letta; }
    // The agent row's agent becomes 0 ("Togli Agente"); the header follows at the save.
    void togliAgente();

    // A copy of the header (new code, not printed, not posted) with every line; its code.
    int duplica();
    // Deletes the document and its rows; the refusal, or empty.
    QString elimina();
    // SC1 of every line becomes the percentage and each article's purchase price the line's net
    // unit price; returns the lines changed.
    int scontoSuRighe(double percentuale);

  private:
    TestataDocumento m_letta;
    bool m_nuovo = false;
};

// The types whose "&Genera PDF" prints the document (and may mail it).
bool TIPO_STAMPATO_IN_PDF(int tipo);
// The PDF file of the mail branch and the lines of its message.
QString FILE_PDF_DOCUMENTO(const QString &descrizioneTipo, const QDate &data, const QString &numero);
// The privacy notice that closes every mail the program writes.
QStringList AVVISO_RISERVATEZZA_MAIL();
QStringList MESSAGGIO_MAIL_DOCUMENTO(const QString &nominativo, const QString &descrizioneTipo,
                                     const QString &numero, const QDate &data);

} // namespace documenti

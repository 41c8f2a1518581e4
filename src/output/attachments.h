#pragma once
// Files linked to a document, an accounting card, a cash-book entry, an account or an article
// (TB_DOCUMENTI_COLLEGATI): the list of one object with its new, saved and deleted rows, the
// viewer of a linked file by its extension, and the steps of a linked electronic invoice.

#include "platform/db/dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The labels of the edited columns, as the form shows them (without " :").
inline const QString ETICHETTA_DESCRIZIONE_ALLEGATO =
    QStringLiteral("Descrizione esplicativa del documento allegato");
inline const QString ETICHETTA_LINK_ALLEGATO = QStringLiteral("Link e nome file del documento collegato");
inline const QString ETICHETTA_IDENTIFICATIVO_SDI = QStringLiteral("Codice Identificativo SDI");

// The linked files of one object; a key that does not apply is 0.
class ElencoDocumentiEsterni : public QObject
{
    Q_OBJECT
  public:
    explicit ElencoDocumentiEsterni(QObject *parent = nullptr);

    int COD_PRIMANOTA = 0;
    int COD_SCHEDARIO = 0;
    int COD_DOCUMENTO = 0;
    int COD_ARTICOLO = 0;
    int COD_ANAGRAFICA = 0; // written into every row saved

    // Rows with ST_DESCRIZIONE and ST_DATI_DOCUMENTO, ordered by LINK_DOCUMENTO.
    db::Query Q_ELENCO_DOCUMENTI;

    // The key that chose the rows.
    enum class Chiave { Nessuna, PrimaNota, Schedario, Documento, Anagrafica, Articolo };

    // Chooses the rows by the first key that applies: entry, card, document, the account when
    // document and card are 0, the article. With the article, the account of the first row
    // becomes COD_ANAGRAFICA. No key: no rows.
    Chiave APRI();
    bool IN_MODIFICA() const;
    bool HA_RIGA();
    // A new row with the keys of the list.
    void NUOVA();
    // Writes the values (column -> value) into the row (editing it first) and posts it; false,
    // with the row still in edit and the reason told, when a value does not fit its column.
    bool SALVA(const QVariantMap &valori);
    void ELIMINA();
    void ANNULLA();
    // A chosen file becomes the link of the current row (put in edit, or a new row when the
    // list is empty); false, changing nothing, when the path does not fit (told).
    bool ALLEGA(const QString &file);

  private:
    void calcola(db::DataSet &ds);
    QHash<int, QString> m_titoli;
};

// The reason a value is refused by its column (G12 wording); empty when it fits.
QString CONTROLLA_VALORE_ALLEGATO(const QString &colonna, const QString &valore);

// The program that shows a linked file, by the upper-cased path: ".PDF" "AcroRd32.exe", ".XLS"
// "Excel.exe", ".DOC" "WinWord.exe", ".XML" "NotePad.exe"; empty for any other file.
QString VISUALIZZATORE_FILE(const QString &link);
// The picture of the open button for a link's kind (".XML" 60, ".PDF" 36, ".XLS" 38, ".DOC" 42),
// -1 for any other; the link is trimmed and upper-cased.
int GLIFO_TIPO_FILE(const QString &link);

// Starts a viewer: the program as named (looked up on the PATH as named, without ".exe", then
// ignoring case; else the desktop's program for the file) with the file as its one argument.
using AvvioVisualizzatore = std::function<bool(const QString &programma, const QStringList &argomenti)>;
// Replaces the starter (tests record the calls); none restores the default.
void IMPOSTA_AVVIO_VISUALIZZATORE(AvvioVisualizzatore avvio);
// Opens the linked file with the program of its kind; false, after telling why, when the path
// maps to no local file or no program starts.
bool APRI_FILE_COLLEGATO(const QString &link);

// The two steps of a linked electronic invoice: the file written, and its signed copy (the link
// followed by ".p7m", ignoring case). Both false for a link that is not an XML file.
struct PASSI_FATTURA_ELETTRONICA {
    bool generato = false;
    bool firmato = false;
};
PASSI_FATTURA_ELETTRONICA STATO_PASSI_FATTURA(const QString &link);

#pragma once
// Documents exchanged between installations as XML files in a shared transfer folder: one file
// per document ("<company 3 digits><code 10 digits>.XML": header, party, destination, lines with
// their articles) and, for a deferred invoice, a ".DIF" companion with its delivery-note links.
// The receiving side finds or creates the parties, inserts header and lines, restores the links
// and posts the document; each file is one transaction with its posting, so a file that fails
// leaves nothing behind and stays in the folder.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class TXMLNode;
class TXMLWriter;

namespace scambio
{

// A file that cannot be written or imported; the message is for the user.
class ErroreScambio : public std::runtime_error
{
  public:
    explicit ErroreScambio(const QString &messaggio);
    QString messaggio() const { return m_messaggio; }

  private:
    QString m_messaggio;
};

// The transfer folder of the installation (settings value DIR_TRASFERIMENTO).
QString LEGGI_DIR_TRASFERIMENTO();
void SCRIVI_DIR_TRASFERIMENTO(const QString &cartella);

// "<company in 3 digits><code in 10 digits>.XML".
QString NOME_FILE_DOCUMENTO(int ditta, int codice);
// The ".DIF" companion of a document file (its last three characters replaced).
QString NOME_FILE_DIF(const QString &fileDocumento);

// The document types (code, description) for the choice of the type to export.
QList<QPair<int, QString>> TIPI_DOCUMENTO();

class EsportazioneDocumenti
{
  public:
    EsportazioneDocumenti();

    int TIPO_DOCUMENTO_ESPORTAZIONE = 0; // the type "Esporta Tutto" exports; after an import, its type
    int DOCUMENTO_DA_ESPORTARE = 0;
    QString DIR_TRASFERIMENTO;

    // Posts an imported document (its code and type); by default the posting the accounts
    // install for the archive maintenance.
    std::function<void(int documento, int tipo)> contabilizza;

    // Filled by the runs: the "Controllo" list, the last parse time and matched articles.
    QStringList CONTROLLO;
    double TEMPO_ANALISI_MS = 0;
    int ARTICOLI_TROVATI = 0;

    // Export of one document into the folder (from the settings); the path written, empty when
    // the document does not exist. Throws ErroreScambio when the file cannot be written.
    QString ESPORTA_DOCUMENTO(int codice);
    // Every document of the current company and TIPO_DOCUMENTO_ESPORTAZIONE not yet exported,
    // each marked exported once its files are written. Returns how many; the documents whose
    // files could not be written are left unmarked and named in errori.
    int ESPORTA_TUTTO(QStringList *errori = nullptr);

    // The document file of DOCUMENTO_DA_ESPORTARE; false when the document does not exist.
    bool SCRIVI_XML_DOCUMENTO(const QString &file);
    // The links file of DOCUMENTO_DA_ESPORTARE; false when it has no link (nothing written).
    bool SCRIVI_DIF(const QString &file);
    // One element per column of the account's row, by column type (nothing when none).
    void SCRIVI_CAMPI_XML(int anagrafica, TXMLWriter &writer);

    struct EsitoImportazione {
        int importati = 0;  // files imported (documents inserted or already present)
        QStringList errori; // one Italian message per file left in the folder
    };
    // Every "*.XML" file of the current company in the folder, in the names' order; each file
    // imported is deleted with its ".DIF".
    EsitoImportazione IMPORTA_TUTTO();
    // One document file; returns the local document's code (new, or the one already present).
    // Throws ErroreScambio; nothing of the file is stored then.
    int IMPORTA_DOCUMENTO(const QString &file);

    // Steps of the import, inside its transaction.
    int IMPORTA_ANAGRAFICA(const TXMLNode *elemento);
    // True when a header was inserted (codice: the new code, else the one already present).
    bool IMPORTA_TESTATA(const TXMLNode &testata, int &codice, int &anagrafica, int &tipo, int destinazione,
                         int documentoProv);
    void IMPORTA_RIGA(const TXMLNode &riga, int documento, int posizione, bool &trovato);
    int TROVA_ARTICOLO_XML(const TXMLNode *articolo);
    // The links of a deferred invoice (missing file: no link).
    void LEGGI_DIF(const QString &file);

  private:
    // Description and VAT code of the local articles the lines of one file name.
    QHash<int, std::pair<QString, int>> m_articoli;
};

} // namespace scambio

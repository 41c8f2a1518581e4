#pragma once
// The work file of an unsaved document: the editor's lines mirrored into fixed 280-byte records
// (little-endian, no header) in the log folder, so that they survive a crash and can be reloaded
// into the next new document of the same user in the same month.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

// One record of the file. Bytes not set here keep what the record held before.
class RIGA_FILE_LAVORO
{
  public:
    static constexpr int DIMENSIONE = 280;
    static constexpr int LUNGHEZZA_DESCRIZIONE = 120;

    RIGA_FILE_LAVORO();
    explicit RIGA_FILE_LAVORO(const QByteArray &byte);

    int articolo() const;
    void setArticolo(int v);
    double quantita() const;
    void setQuantita(double v);
    double prezzo() const;
    void setPrezzo(double v);
    double aliquota() const;
    void setAliquota(double v);
    int codiceIva() const;
    void setCodiceIva(int v);
    double scontoMinimo() const;
    void setScontoMinimo(double v);
    double valore72() const;
    void setValore72(double v);
    // Code page 1252; longer texts are cut to 120 characters.
    QString descrizione() const;
    void setDescrizione(const QString &v);
    int indice() const;
    void setIndice(int v);
    int provenienza() const;
    void setProvenienza(int v);

    const QByteArray &byte() const { return m_byte; }

  private:
    QByteArray m_byte;
};

// "<SENTIERO_LOG>/Tmp<yyyy><MM><user><code>.dat"; characters of the user name other than letters,
// digits, "-" and "_" become "_".
QString NOME_FILE_LAVORO(const QString &codiceFileLavoro, const QDate &oggi = QDate::currentDate());

// Appends the record (aggiorna false) or overwrites the first record of the same article
// (aggiorna true; nothing written when there is none). Sets the record's own index. Returns 0;
// throws std::runtime_error with an Italian message when the file cannot be written.
int SCRIVI_RECORD_FILE_LAVORO(RIGA_FILE_LAVORO riga, bool aggiorna, const QString &codiceFileLavoro);

// The update write for a list of records at once (the rewrite of a totals refresh): each record
// overwrites the first record of its article, in order, as SCRIVI_RECORD_FILE_LAVORO would one by
// one; nothing is written when the file does not exist.
void AGGIORNA_RECORD_FILE_LAVORO(const QList<RIGA_FILE_LAVORO> &righe, const QString &codiceFileLavoro);

// The records of the file in order (empty when it does not exist); a trailing part shorter than a
// record is ignored.
QList<RIGA_FILE_LAVORO> LEGGI_FILE_LAVORO(const QString &codiceFileLavoro);
bool ESISTE_FILE_LAVORO(const QString &codiceFileLavoro);
void CANCELLA_FILE_LAVORO(const QString &codiceFileLavoro);

// The code of the work file of one editor: "0000" for the first editor open in this program (the
// file a start after a crash finds), an own number for each further editor open at the same time
// (installation 1028: always an own number). Released when the editor closes.
class CodiceFileLavoro
{
  public:
    CodiceFileLavoro();
    ~CodiceFileLavoro();
    CodiceFileLavoro(const CodiceFileLavoro &) = delete;
    CodiceFileLavoro &operator=(const CodiceFileLavoro &) = delete;
    const QString &testo() const { return m_testo; }

  private:
    int m_numero = 0;
    QString m_testo;
};

} // namespace documenti

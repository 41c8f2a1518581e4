#pragma once
// The notes of an editor's lines: one rich-text file a row in the log folder while the document
// is edited ("TXT_" + user + row number to 4 digits + ".RTF"; a second editor of the same user
// adds its own number to the user's name), rows of TB_MOVIMENTO_NOTA once it is saved.

#include "platform/db/database.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace documenti
{

class NoteRighe
{
  public:
    // codiceEditore: the editor's work-file code ("0000" for the first editor of the program).
    explicit NoteRighe(const QString &codiceEditore);

    // The file of row n (counting from 1).
    QString nomeFile(int riga) const;
    bool esiste(int riga) const;
    // The file's text (empty when there is none). Throws std::runtime_error (Italian) when an
    // existing file cannot be read.
    QString leggi(int riga) const;
    // Writes (or overwrites) the file; an empty text removes it. Throws std::runtime_error.
    void scrivi(int riga, const QString &testo) const;
    void cancella(int riga) const;

    // SCRIVI_NOTA_RIGA_FILE: the stored note of the document's line (its ORDINE_2) to the file of
    // row n, followed by one line end; nothing when the line has no note. Returns 1.
    int SCRIVI_NOTA_RIGA_FILE(db::Database &db, int riga, int documento, int ordine2) const;
    // LEGGI_NOTA_RIGA_FILE: the text lines of row n's file into memo; false without a file.
    bool LEGGI_NOTA_RIGA_FILE(int riga, QStringList &memo) const;

    // Row r (from 1) deleted from a grid of `righe` rows: its file goes, each following row's file
    // moves up by one, never over a name that exists. When a move is refused, the notes not yet
    // moved stay with their rows in memory until the save (a note that cannot be read is said
    // lost, naming its row) and are no longer read by name.
    void rigaEliminata(int riga, int righe) const;
    // Every note file of this editor (the files of its own name, whatever their row).
    void cancellaTutte() const;

    // Inside the save's transaction: the document's stored notes are replaced by the files of
    // its rows; posizioni maps a row (from 0) to the ORDINE_2 its line was stored with. Returns the
    // notes stored (ORDINE_2 -> text).
    QMap<int, QString> salva(db::Database &db, int documento, int righe,
                             const QHash<int, int> &posizioni) const;

    const QString &codiceEditore() const { return m_codice; }

  private:
    QString m_codice;
    // Rows whose note is held here rather than in their file (empty: no note).
    mutable QMap<int, QString> m_tenute;
    bool esisteFile(int riga) const;
    QString prefisso() const;
};

} // namespace documenti

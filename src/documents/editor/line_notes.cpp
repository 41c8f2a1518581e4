/*
 * Keeps each edited line's note in a file of its own, named from the user, the editor's code and
 * the row number, with the text stored as Windows-1252. SCRIVI_NOTA_RIGA_FILE fills a row's file
 * from the saved note, leggi and scrivi serve the note editor, rigaEliminata renumbers the files
 * when a row goes, and salva reads every row back through LEGGI_NOTA_RIGA_FILE. The map m_tenute
 * overrides the file for a row once it holds an entry, where an empty text means no note.
 */
#include "documents/editor/line_notes.h"

#include "documents/document_store.h"

#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

namespace documenti
{

namespace
{

// Every character that is not an ASCII letter or digit, '-' or '_' becomes '_', so "a.b c" gives
// "a_b_c" and the user name cannot bring a separator into the file name.
QString nomeSicuro(const QString &utente)
{
    QString s = utente;
    for (QChar &c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return s;
}

QString cartellaLog()
{
    return CARTELLA_CONFIGURATA(IMPOSTAZIONI.SENTIERO_LOG);
}

// Far above the note editor's largest text.
constexpr qint64 kMaxByteNota = 1024 * 1024;

[[noreturn]] void errore(const QString &cosa, const QString &file, const QString &motivo)
{
    throw std::runtime_error(
        QStringLiteral("Impossibile %1 la nota \"%2\": %3").arg(cosa, file, motivo).toStdString());
}

// The note's bytes; false when there is none. A file refused (a link in a shared folder, a special
// file) sets rifiutato, with the reason; any other failure throws.
bool leggiNota(const QString &nome, QByteArray &testo, QString &motivo, bool &rifiutato)
{
    // The bytes returned are checked against the same 1 MB limit, and a longer text throws instead
    // of being used.
    if (files::readFile(nome, kMaxByteNota, testo, &motivo, files::Links::Follow, &rifiutato)) {
        if (testo.size() > kMaxByteNota)
            errore(QStringLiteral("leggere"), nome, QStringLiteral("supera 1 MB"));
        return true;
    }
    // A missing file (the ENOENT reason) simply means no note; a refusal returns false with
    // rifiutato set for the caller to handle; any other reason throws.
    if (!rifiutato && motivo != files::reason(ENOENT))
        errore(QStringLiteral("leggere"), nome, motivo);
    return false;
}

} // namespace

NoteRighe::NoteRighe(const QString &codiceEditore) : m_codice(codiceEditore) {}

QString NoteRighe::prefisso() const
{
    QString utente = nomeSicuro(IMPOSTAZIONI.UTENTE_CORRENTE);
    // With user "ab" and editor code "0003" the prefix is "TXT_ab0003"; code "0000" or empty gives
    // "TXT_ab".
    if (!m_codice.isEmpty() && m_codice != QLatin1String("0000"))
        utente += m_codice;
    return QStringLiteral("TXT_") + utente;
}

QString NoteRighe::nomeFile(int riga) const
{
    // The row is padded to four digits: row 7 gives the prefix + "0007.RTF".
    return cartellaLog() + prefisso() + QStringLiteral("%1").arg(riga, 4, 10, QLatin1Char('0')) +
           QStringLiteral(".RTF");
}

bool NoteRighe::esisteFile(int riga) const
{
    // What is at the name, never what a link there leads to.
    struct stat st {
    };
    // A dangling link still counts as a file; a directory never does.
    return ::lstat(QFile::encodeName(nomeFile(riga)).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool NoteRighe::esiste(int riga) const
{
    // A held entry decides alone: an empty held text means no note even if a file still sits at
    // the name.
    if (const auto tenuta = m_tenute.constFind(riga); tenuta != m_tenute.cend())
        return !tenuta->isEmpty();
    return esisteFile(riga);
}

QString NoteRighe::leggi(int riga) const
{
    if (const auto tenuta = m_tenute.constFind(riga); tenuta != m_tenute.cend())
        return *tenuta;
    const QString nome = nomeFile(riga);
    QByteArray testo;
    QString motivo;
    bool rifiutato = false;
    // A missing file gives an empty text; a refused one throws here, and other read failures have
    // already thrown inside leggiNota.
    if (!leggiNota(nome, testo, motivo, rifiutato) && rifiutato)
        errore(QStringLiteral("leggere"), nome, motivo);
    return codepage::fromWindows1252(testo);
}

void NoteRighe::scrivi(int riga, const QString &testo) const
{
    // Dropping the held entry first makes the file the row's note again.
    m_tenute.remove(riga);
    if (testo.isEmpty()) {
        cancella(riga);
        return;
    }
    // Private before the note is written; a link at its name is replaced, never followed.
    QString motivo;
    if (!files::writeFile(nomeFile(riga), codepage::toWindows1252(testo), &motivo))
        errore(QStringLiteral("scrivere"), nomeFile(riga), motivo);
}

void NoteRighe::cancella(int riga) const
{
    m_tenute.remove(riga);
    QFile::remove(nomeFile(riga));
}

int NoteRighe::SCRIVI_NOTA_RIGA_FILE(db::Database &db, int riga, int documento, int ordine2) const
{
    bound::Rows r(
        db, QStringLiteral("SELECT TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
        {documento, ordine2});
    if (r.next())
        scrivi(riga, r.text(0) + QStringLiteral("\r\n"));
    return 1;
}

bool NoteRighe::LEGGI_NOTA_RIGA_FILE(int riga, QStringList &memo) const
{
    memo.clear();
    const QString nome = nomeFile(riga);
    QByteArray testo;
    QString motivo;
    bool rifiutato = false;
    if (const auto tenuta = m_tenute.constFind(riga); tenuta != m_tenute.cend()) {
        if (tenuta->isEmpty())
            return false;
        // Held text is re-encoded so that both paths go through the same decoding and line
        // splitting below.
        testo = codepage::toWindows1252(*tenuta);
    } else if (!leggiNota(nome, testo, motivo, rifiutato)) {
        // A file refused: the row goes on without a note, said once for what is at the name.
        static QSet<QString> avvisati;
        struct stat st {
        };
        // When something is at the name, the key adds its inode and change time, so a file
        // replaced at the same name is warned about again; the set lasts for the whole process.
        const QString chiave = ::lstat(QFile::encodeName(nome).constData(), &st) == 0
                                   ? QStringLiteral("%1:%2:%3:%4")
                                         .arg(nome)
                                         .arg(st.st_ino)
                                         .arg(st.st_ctim.tv_sec)
                                         .arg(st.st_ctim.tv_nsec)
                                   : nome;
        if (rifiutato && !avvisati.contains(chiave)) {
            avvisati.insert(chiave);
            NOTIFICA().warning(QStringLiteral("La nota di riga %1 non viene letta (%2): la riga è salvata "
                                              "senza nota.")
                                   .arg(nome, motivo));
        }
        return false;
    }
    QString t = codepage::fromWindows1252(testo);
    // Line ends are normalised and one final newline is dropped, so "a\r\nb\r\n" gives ["a", "b"]
    // and the line end that SCRIVI_NOTA_RIGA_FILE appends adds no empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    memo = t.split(QLatin1Char('\n'));
    return true;
}

void NoteRighe::rigaEliminata(int riga, int righe) const
{
    cancella(riga);
    // The notes kept in memory move up with their rows.
    QMap<int, QString> tenute;
    for (auto it = m_tenute.cbegin(); it != m_tenute.cend(); ++it)
        tenute.insert(it.key() < riga ? it.key() : it.key() - 1, it.value());
    m_tenute = tenute;
    // Deleting row 2 of 4 moves file 3 to 2, then file 4 to 3. A row whose new index is held, or
    // that has no file, needs no move.
    for (int n = riga + 1; n <= righe; ++n) {
        if (m_tenute.contains(n - 1) || !esisteFile(n))
            continue;
        // The target name is cleared first, because the move is never meant to go over an existing
        // name.
        QFile::remove(nomeFile(n - 1));
        QString motivo;
        if (files::move(nomeFile(n), nomeFile(n - 1), &motivo))
            continue;
        // The move refused (another name appeared there): no further note moves by name. Each
        // following row keeps its own note in memory until the save, read once through its
        // descriptor, and no row reads a file by name any more. The user is told which notes stay
        // with their rows and which could not be kept.
        QStringList perse, avvisi;
        for (int m = n; m <= righe; ++m) {
            if (m_tenute.contains(m - 1))
                continue;
            QString testo;
            struct stat st {
            };
            if (esisteFile(m)) {
                QByteArray letto;
                QString perche;
                bool rifiutato = false;
                bool letta = false;
                // leggiNota throws on an unreadable file; the exception is caught so the remaining
                // rows are still gathered, and its text becomes the reason shown.
                try {
                    letta = leggiNota(nomeFile(m), letto, perche, rifiutato);
                } catch (const std::exception &e) {
                    perche = QString::fromStdString(e.what());
                }
                if (letta) {
                    testo = codepage::fromWindows1252(letto);
                } else {
                    perse << QString::number(m - 1);
                    avvisi << QStringLiteral(
                                  "La nota della riga %1 è andata persa (%2): la riga è salvata senza "
                                  "nota.")
                                  .arg(m - 1)
                                  .arg(perche.isEmpty() ? files::reason(ENOENT) : perche);
                }
                QFile::remove(nomeFile(m));
            } else if (::lstat(QFile::encodeName(nomeFile(m)).constData(), &st) == 0) {
                perse << QString::number(m - 1);
                avvisi << QStringLiteral("La nota della riga %1 non si può leggere: al suo nome %2 c'è una "
                                         "cartella, e la riga è salvata senza nota.")
                              .arg(m - 1)
                              .arg(nomeFile(m));
            }
            // Every remaining row gets an entry, empty when it had no readable note, so no later
            // read falls back to a file name.
            m_tenute.insert(m - 1, testo);
        }
        const QString stato =
            perse.isEmpty()
                ? QStringLiteral("le note delle righe dalla %1 in poi restano con le loro righe fino al "
                                 "salvataggio.")
                      .arg(n - 1)
                : QStringLiteral("le note delle righe dalla %1 in poi restano con le loro righe fino al "
                                 "salvataggio, tranne quelle delle righe %2, che restano senza nota.")
                      .arg(n - 1)
                      .arg(perse.join(QStringLiteral(", ")));
        NOTIFICA().warning(QStringLiteral("La nota %1 non si può spostare in %2 (%3): %4")
                               .arg(nomeFile(n), nomeFile(n - 1), motivo, stato));
        for (const QString &avviso : std::as_const(avvisi))
            NOTIFICA().warning(avviso);
        return;
    }
}

void NoteRighe::cancellaTutte() const
{
    m_tenute.clear();
    const QString cartella = cartellaLog();
    QDir d(cartella.isEmpty() ? QStringLiteral(".") : cartella);
    const QString p = prefisso();
    for (const QString &nome : d.entryList({p + QStringLiteral("????.RTF")}, QDir::Files)) {
        bool numero = false;
        nome.mid(p.size(), 4).toInt(&numero);
        if (numero)
            d.remove(nome);
    }
}

QMap<int, QString> NoteRighe::salva(db::Database &db, int documento, int righe,
                                    const QHash<int, int> &posizioni) const
{
    QMap<int, QString> note;
    QStringList memo;
    for (int r = 0; r < righe; ++r)
        if (LEGGI_NOTA_RIGA_FILE(r + 1, memo))
            note.insert(posizioni.value(r, r + 1), memo.join(QStringLiteral("\r\n")));
    sostituisciNote(db, documento, note);
    return note;
}

} // namespace documenti

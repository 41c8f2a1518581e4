/*
 * Keeps an unsaved document's lines in a work file of fixed-size records, one file per user, month
 * and code. RIGA_FILE_LAVORO is a 280-byte buffer read and written at fixed offsets, holding
 * little-endian 32-bit integers and doubles stored as their raw 64 bits. The free functions open,
 * read and patch the file through these records; they refuse links and special files, and drop a
 * file over 16 MB with one warning per name. Each record carries its own index, the slot that the
 * update writes go back to. CodiceFileLavoro hands out the lowest free code from a process-wide
 * set, so editors open at the same time use different files.
 */
#include "documents/editor/work_file.h"

#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace
{

// The installation variants of the work file, one row each.
enum class VarianteFileLavoro {
    CodiciDaUno, // work codes start from 1
};

const installazione::Varianti<VarianteFileLavoro> &variantiFileLavoro()
{
    static const installazione::Varianti<VarianteFileLavoro> tabella{
        {VarianteFileLavoro::CodiciDaUno, {1028}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// Byte offsets inside a record; bytes between the fields are never written here, so they keep what
// the record held.
constexpr int OFF_ARTICOLO = 0;
constexpr int OFF_QTA = 8;
constexpr int OFF_PREZZO = 24;
constexpr int OFF_ALIQUOTA = 32;
constexpr int OFF_CODICE_IVA = 44;
constexpr int OFF_SCONTO = 48;
constexpr int OFF_72 = 72;
// One length byte, then up to 120 text bytes from offset 118: 118 + 120 = 238, ending before
// OFF_INDICE at 252.
constexpr int OFF_LUNGHEZZA = 117;
constexpr int OFF_DESCRIZIONE = 118;
constexpr int OFF_INDICE = 252;
// 272 + 4 = 276, inside the 280-byte record.
constexpr int OFF_PROVENIENZA = 272;

// The offsets fit only because RIGA_FILE_LAVORO keeps its buffer padded to 280 bytes.
int leggiIntero(const QByteArray &b, int off)
{
    return qFromLittleEndian<qint32>(b.constData() + off);
}
void scriviIntero(QByteArray &b, int off, int v)
{
    qToLittleEndian<qint32>(v, b.data() + off);
}
double leggiDouble(const QByteArray &b, int off)
{
    // The bits are read as an integer and then copied into the double with memcpy, so the byte
    // order does not depend on the host.
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
void scriviDouble(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, b.data() + off);
}

// Anything but ASCII letters, digits, "-" and "_" becomes "_": "ana.b" gives "ana_b", and an
// accented letter gives "_" too.
QString nomeUtente(const QString &utente)
{
    QString s = utente;
    for (QChar &c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return s;
}

[[noreturn]] void erroreFileLavoro(const QFile &f, const QString &motivo)
{
    throw std::runtime_error(QStringLiteral("Impossibile scrivere il file di lavoro %1: %2")
                                 .arg(f.fileName(), motivo)
                                 .toStdString());
}

[[noreturn]] void erroreFileLavoro(const QFile &f)
{
    // errno can be 0 after a QFile failure; EIO then still gives the message a reason.
    erroreFileLavoro(f, files::reason(errno ? errno : EIO));
}

// Opens the work file in place, never through a link or a special file left under its name: the
// editor then says so once and works on without it (false). Any other failure is an error.
bool apriFileLavoro(QFile &f, QIODevice::OpenMode modo)
{
    QString motivo;
    bool rifiutato = false;
    // rifiutato separates a refused link or special file from other failures.
    if (files::openInPlace(f, modo, &motivo, &rifiutato))
        return true;
    if (!rifiutato)
        erroreFileLavoro(f, motivo);
    // Names already warned about, kept for the program's life, so a refused file warns once per
    // name.
    static QSet<QString> avvisati;
    if (!avvisati.contains(f.fileName())) {
        avvisati.insert(f.fileName());
        NOTIFICA().warning(
            QStringLiteral("Il file di lavoro %1 non si può scrivere (%2): il documento prosegue "
                           "senza file di lavoro.")
                .arg(f.fileName(), motivo));
    }
    return false;
}

// Far more lines than any document: a longer file is no work file of this program.
constexpr qint64 kMaxByteFileLavoro = 16LL * 1024 * 1024;

// A work file read longer than its bound: dropped, said once.
bool troppoLungo(const QString &nome, QByteArray &tutto)
{
    // At exactly 16 MB the content is kept; one byte more and it is cleared.
    if (tutto.size() <= kMaxByteFileLavoro)
        return false;
    tutto.clear();
    static QSet<QString> avvisati;
    if (!avvisati.contains(nome)) {
        avvisati.insert(nome);
        NOTIFICA().warning(QStringLiteral("Il file di lavoro %1 supera %2 MB: il documento prosegue senza "
                                          "file di lavoro.")
                               .arg(nome)
                               .arg(kMaxByteFileLavoro / (1024 * 1024)));
    }
    return true;
}

// The whole work file open in f, no more than its bound; false when it is longer.
bool leggiFileLavoro(QFile &f, const QString &nome, QByteArray &tutto)
{
    QString motivo;
    if (!files::readOpen(f, kMaxByteFileLavoro, tutto, &motivo))
        erroreFileLavoro(f, motivo);
    return !troppoLungo(nome, tutto);
}

// The numbers held by live CodiceFileLavoro objects, shared across the process.
QSet<int> &codiciInUso()
{
    static QSet<int> codici;
    return codici;
}

} // namespace

// A new record is all zeros.
RIGA_FILE_LAVORO::RIGA_FILE_LAVORO() : m_byte(DIMENSIONE, '\0') {}
// Longer input is cut to 280 bytes and shorter input is padded with zeros, so every accessor reads
// inside the buffer. The 4 bytes passed in AGGIORNA_RECORD_FILE_LAVORO give a record with its
// article set and everything else 0.
RIGA_FILE_LAVORO::RIGA_FILE_LAVORO(const QByteArray &byte) : m_byte(byte.left(DIMENSIONE))
{
    if (m_byte.size() < DIMENSIONE)
        m_byte.append(QByteArray(DIMENSIONE - m_byte.size(), '\0'));
}

int RIGA_FILE_LAVORO::articolo() const
{
    return leggiIntero(m_byte, OFF_ARTICOLO);
}
void RIGA_FILE_LAVORO::setArticolo(int v)
{
    scriviIntero(m_byte, OFF_ARTICOLO, v);
}
double RIGA_FILE_LAVORO::quantita() const
{
    return leggiDouble(m_byte, OFF_QTA);
}
void RIGA_FILE_LAVORO::setQuantita(double v)
{
    scriviDouble(m_byte, OFF_QTA, v);
}
double RIGA_FILE_LAVORO::prezzo() const
{
    return leggiDouble(m_byte, OFF_PREZZO);
}
void RIGA_FILE_LAVORO::setPrezzo(double v)
{
    scriviDouble(m_byte, OFF_PREZZO, v);
}
double RIGA_FILE_LAVORO::aliquota() const
{
    return leggiDouble(m_byte, OFF_ALIQUOTA);
}
void RIGA_FILE_LAVORO::setAliquota(double v)
{
    scriviDouble(m_byte, OFF_ALIQUOTA, v);
}
int RIGA_FILE_LAVORO::codiceIva() const
{
    return leggiIntero(m_byte, OFF_CODICE_IVA);
}
void RIGA_FILE_LAVORO::setCodiceIva(int v)
{
    scriviIntero(m_byte, OFF_CODICE_IVA, v);
}
double RIGA_FILE_LAVORO::scontoMinimo() const
{
    return leggiDouble(m_byte, OFF_SCONTO);
}
void RIGA_FILE_LAVORO::setScontoMinimo(double v)
{
    scriviDouble(m_byte, OFF_SCONTO, v);
}
double RIGA_FILE_LAVORO::valore72() const
{
    return leggiDouble(m_byte, OFF_72);
}
void RIGA_FILE_LAVORO::setValore72(double v)
{
    scriviDouble(m_byte, OFF_72, v);
}
int RIGA_FILE_LAVORO::indice() const
{
    return leggiIntero(m_byte, OFF_INDICE);
}
void RIGA_FILE_LAVORO::setIndice(int v)
{
    scriviIntero(m_byte, OFF_INDICE, v);
}
int RIGA_FILE_LAVORO::provenienza() const
{
    return leggiIntero(m_byte, OFF_PROVENIENZA);
}
void RIGA_FILE_LAVORO::setProvenienza(int v)
{
    scriviIntero(m_byte, OFF_PROVENIENZA, v);
}

QString RIGA_FILE_LAVORO::descrizione() const
{
    // The stored length is capped at 120, so a length byte of 200 reads only 120 bytes.
    const int n = std::min<int>(quint8(m_byte.at(OFF_LUNGHEZZA)), LUNGHEZZA_DESCRIZIONE);
    return codepage::fromWindows1252(m_byte.mid(OFF_DESCRIZIONE, n));
}

void RIGA_FILE_LAVORO::setDescrizione(const QString &v)
{
    // Cut to 120 bytes after encoding. The length byte takes the real size; older text past it
    // stays in the buffer but descrizione ignores it.
    const QByteArray testo = codepage::toWindows1252(v).left(LUNGHEZZA_DESCRIZIONE);
    m_byte[OFF_LUNGHEZZA] = char(quint8(testo.size()));
    std::memcpy(m_byte.data() + OFF_DESCRIZIONE, testo.constData(), size_t(testo.size()));
}

QString NOME_FILE_LAVORO(const QString &codiceFileLavoro, const QDate &oggi)
{
    // The yyyyMM part changes every month, so a file from an earlier month is no longer found.
    return CARTELLA_CONFIGURATA(IMPOSTAZIONI.SENTIERO_LOG) + QStringLiteral("Tmp") +
           oggi.toString(QStringLiteral("yyyyMM")) + nomeUtente(IMPOSTAZIONI.UTENTE_CORRENTE) +
           codiceFileLavoro + QStringLiteral(".dat");
}

int SCRIVI_RECORD_FILE_LAVORO(RIGA_FILE_LAVORO riga, bool aggiorna, const QString &codiceFileLavoro)
{
    // The lines typed: the user's own, from the file's creation.
    QFile f(NOME_FILE_LAVORO(codiceFileLavoro));
    if (!apriFileLavoro(f, QIODevice::ReadWrite))
        return 0;
    // Counts whole records only, so an append lands over a trailing partial record.
    const qint64 record = f.size() / RIGA_FILE_LAVORO::DIMENSIONE;
    // A new file takes the line as its first, updated or not.
    if (!aggiorna || f.size() == 0) {
        // An appended record's index is its slot: the record written to a file of 3 records gets
        // index 3.
        riga.setIndice(int(record));
        if (!f.seek(record * RIGA_FILE_LAVORO::DIMENSIONE) ||
            f.write(riga.byte()) != RIGA_FILE_LAVORO::DIMENSIONE)
            erroreFileLavoro(f);
        return 0;
    }
    QByteArray tutto;
    // The whole file is read into memory to search it.
    if (!f.seek(0) || !leggiFileLavoro(f, NOME_FILE_LAVORO(codiceFileLavoro), tutto))
        return 0;
    // The first record with the same article wins. The new record takes that record's index and is
    // written at the slot the index names, not at i.
    for (qint64 i = 0; i < record; ++i) {
        const RIGA_FILE_LAVORO letta(
            tutto.mid(i * RIGA_FILE_LAVORO::DIMENSIONE, RIGA_FILE_LAVORO::DIMENSIONE));
        if (letta.articolo() != riga.articolo())
            continue;
        riga.setIndice(letta.indice());
        if (!f.seek(qint64(letta.indice()) * RIGA_FILE_LAVORO::DIMENSIONE) ||
            f.write(riga.byte()) != RIGA_FILE_LAVORO::DIMENSIONE)
            erroreFileLavoro(f);
        break;
    }
    return 0;
}

void AGGIORNA_RECORD_FILE_LAVORO(const QList<RIGA_FILE_LAVORO> &righe, const QString &codiceFileLavoro)
{
    if (righe.isEmpty())
        return;
    QFile f(NOME_FILE_LAVORO(codiceFileLavoro));
    // The exists check and ExistingOnly mean that no file is created here.
    if (!QFileInfo::exists(f.fileName()) ||
        !apriFileLavoro(f, QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    QByteArray tutto;
    if (!leggiFileLavoro(f, NOME_FILE_LAVORO(codiceFileLavoro), tutto))
        return;
    const qsizetype record = tutto.size() / RIGA_FILE_LAVORO::DIMENSIONE;
    // The first record of each article (an update never changes a record's article).
    QHash<int, qsizetype> primo;
    // Scanning backwards leaves each article's lowest slot in the map: article 9 at slots 2 and 5
    // maps to 2. Only a record's first 4 bytes are needed to read its article.
    for (qsizetype i = record - 1; i >= 0; --i)
        primo[RIGA_FILE_LAVORO(tutto.mid(i * RIGA_FILE_LAVORO::DIMENSIONE, 4)).articolo()] = i;
    // minimo and massimo bound the slots changed, so a single write covers the span between them.
    qsizetype minimo = record, massimo = -1;
    for (RIGA_FILE_LAVORO riga : righe) {
        const auto it = primo.constFind(riga.articolo());
        if (it == primo.constEnd())
            continue;
        const qsizetype i = *it;
        const RIGA_FILE_LAVORO letta(
            tutto.mid(i * RIGA_FILE_LAVORO::DIMENSIONE, RIGA_FILE_LAVORO::DIMENSIONE));
        riga.setIndice(letta.indice());
        const qsizetype dove = qsizetype(letta.indice()) * RIGA_FILE_LAVORO::DIMENSIONE;
        // An index pointing outside the data read is skipped.
        if (dove < 0 || dove + RIGA_FILE_LAVORO::DIMENSIONE > tutto.size())
            continue;
        tutto.replace(dove, RIGA_FILE_LAVORO::DIMENSIONE, riga.byte());
        minimo = std::min(minimo, qsizetype(letta.indice()));
        massimo = std::max(massimo, qsizetype(letta.indice()));
    }
    // Nothing matched, so nothing is written.
    if (massimo < 0)
        return;
    // For example, with slots 2 and 5 changed the write starts at byte 560 and covers 4 × 280 =
    // 1120 bytes; slots 3 and 4 are rewritten with the bytes just read.
    const qsizetype da = minimo * RIGA_FILE_LAVORO::DIMENSIONE;
    const qsizetype n = (massimo - minimo + 1) * RIGA_FILE_LAVORO::DIMENSIONE;
    if (!f.seek(da) || f.write(tutto.constData() + da, n) != n)
        erroreFileLavoro(f);
}

QList<RIGA_FILE_LAVORO> LEGGI_FILE_LAVORO(const QString &codiceFileLavoro)
{
    QList<RIGA_FILE_LAVORO> righe;
    const QString nome = NOME_FILE_LAVORO(codiceFileLavoro);
    QByteArray tutto;
    // Links are refused. A missing or unreadable file gives an empty list, and so does one over
    // the bound.
    if (!files::readFile(nome, kMaxByteFileLavoro, tutto, nullptr, files::Links::Refuse) ||
        troppoLungo(nome, tutto))
        return righe;
    for (qsizetype off = 0; off + RIGA_FILE_LAVORO::DIMENSIONE <= tutto.size();
         off += RIGA_FILE_LAVORO::DIMENSIONE)
        righe << RIGA_FILE_LAVORO(tutto.mid(off, RIGA_FILE_LAVORO::DIMENSIONE));
    return righe;
}

bool ESISTE_FILE_LAVORO(const QString &codiceFileLavoro)
{
    return QFile::exists(NOME_FILE_LAVORO(codiceFileLavoro));
}

void CANCELLA_FILE_LAVORO(const QString &codiceFileLavoro)
{
    // The result is ignored, so a missing file is no error here.
    QFile::remove(NOME_FILE_LAVORO(codiceFileLavoro));
}

CodiceFileLavoro::CodiceFileLavoro()
{
    QSet<int> &usati = codiciInUso();
    // Takes the lowest free number from 0, or from 1 under the variant: with 0 and 1 in use, the
    // next editor gets 2, text "0002".
    int n = variantiFileLavoro().attiva(VarianteFileLavoro::CodiciDaUno) ? 1 : 0;
    while (usati.contains(n))
        ++n;
    usati.insert(n);
    m_numero = n;
    // Zero-padded to four digits; a number above 9999 keeps all its digits.
    m_testo = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

CodiceFileLavoro::~CodiceFileLavoro()
{
    // Frees the number for the next editor that opens.
    codiciInUso().remove(m_numero);
}

} // namespace documenti

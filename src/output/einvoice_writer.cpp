#include "output/einvoice_writer.h"

#include "accounts/due_dates.h"
#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/records.h"
#include "core/services/xml.h"
#include "output/einvoice_natures.h"
#include "output/einvoice_preflight.h"
#include "output/einvoice_reader.h"
#include "output/einvoice_serializer.h"
#include "output/einvoice_variants.h"
#include "output/sdi_receipts.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fatturapa
{

namespace
{

// The file an e-invoice replaces, kept to be put back: the exchange system takes none over 5 MB.
constexpr qint64 kMaxByteFatturaPrecedente = 64LL * 1024 * 1024;

class Errore : public std::runtime_error
{
  public:
    explicit Errore(const QString &m) : std::runtime_error(m.toStdString()), messaggio(m) {}
    QString messaggio;
};

std::function<void(QByteArray &)> &alterazioneFile()
{
    static std::function<void(QByteArray &)> alterazione;
    return alterazione;
}

// "Fattura n. 12: " for a document the reader could not finish.
QString documentoDaArchivio(db::Database &db, int documento)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT T.DESCRIZONE, D.MOVIM_NUM FROM TB_DOCUMENTI D LEFT JOIN TB_TIPIDOC T ON "
                       "T.CODICE = D.COD_TIPO WHERE D.CODICE = ?"),
        {documento});
    if (!r.next())
        return QString();
    DatiFatturaPA d;
    d.descrizioneTipo = r.text(0).trimmed();
    d.numeroDocumento = r.text(1).trimmed();
    return documentoPA(d) + QStringLiteral(": ");
}

std::function<int(const QString &, int)> &guastoCartelle()
{
    static std::function<int(const QString &, int)> guasto;
    return guasto;
}

// The names in a folder, read whole (no file opened, no link followed). A folder that does not
// exist has none; one that exists but cannot be listed to its end refuses the export, naming it,
// as a progressive judged from part of it could be given twice.
struct Elenco {
    QStringList nomi;
    dev_t dispositivo = 0;
    ino_t nodo = 0;
};

Elenco elencaCartella(const QString &cartella)
{
    Elenco elenco;
    if (cartella.isEmpty())
        return elenco;
    const auto rifiuta = [&](int errore) {
        return Errore(QStringLiteral("La cartella %1 non può essere letta per intero (%2): la fattura "
                                     "elettronica non viene generata, perché il progressivo d'invio si "
                                     "giudica da tutti i file della cartella. Dare a chi usa il programma "
                                     "il permesso di lettura della cartella.")
                          .arg(QDir::toNativeSeparators(cartella), files::reason(errore)));
    };
    const auto guasto = [&](int lettura) {
        return guastoCartelle() ? guastoCartelle()(cartella, lettura) : 0;
    };
    int errore = guasto(-1);
    const int fd =
        errore ? -1 : ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        errore = errore ? errore : errno;
        if (errore == ENOENT)
            return elenco;
        throw rifiuta(errore);
    }
    struct stat st {
    };
    DIR *dir = ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        errore = errno;
        ::close(fd);
        throw rifiuta(errore);
    }
    elenco.dispositivo = st.st_dev;
    elenco.nodo = st.st_ino;
    for (int lettura = 0;; ++lettura) {
        errore = guasto(lettura);
        errno = 0;
        const dirent *voce = errore ? nullptr : ::readdir(dir);
        if (!voce) {
            errore = errore ? errore : errno;
            break;
        }
        elenco.nomi << QFile::decodeName(voce->d_name);
    }
    ::closedir(dir);
    if (errore)
        throw rifiuta(errore);
    return elenco;
}

// mappa: the installation's map of stored paths (read once a file).
bool firmato(const QString &link, const QString &mappa)
{
    const QFileInfo file(MAPPA_PERCORSO(link, mappa) + QStringLiteral(".p7m"));
    if (file.exists())
        return true;
    for (const QString &nome : elencaCartella(file.absolutePath()).nomi)
        if (nome.compare(file.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The mark of the send progressives ever given in the archive: emptied by neither the yearly reset
// nor a card's deletion.
const QString kChiaveProgressivo = QStringLiteral("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO");

// The file name holds five digits.
constexpr int kMassimoProgressivo = 99999;

// The progressive of an e-invoice's file name, of its signed copy or of one of its receipts
// ("IT<code>_<5 characters>" then ".xml", ".xml.p7m" or "_<kind>_<n>.xml", any company's); 0 for any
// other name and for a progressive that is not a number.
int progressivoDelNome(const QString &nome)
{
    static const QRegularExpression forma(
        QStringLiteral("^IT[A-Z0-9]+_([A-Z0-9]{5})(\\.XML|\\.XML\\.P7M|_[A-Z]{2}_[A-Z0-9]+\\.XML)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(nome);
    bool numero = false;
    const int progressivo = m.hasMatch() ? m.captured(1).toInt(&numero) : 0;
    return numero ? progressivo : 0;
}

// The highest progressive named in a folder, read by name only (no file opened, no link
// followed); nome gets the name that holds it.
int progressivoPiuAlto(const QString &cartella, QString &nome)
{
    int piuAlto = 0;
    for (const QString &trovato : elencaCartella(cartella).nomi) {
        const int p = progressivoDelNome(trovato);
        if (p > piuAlto) {
            piuAlto = p;
            nome = QDir(cartella).filePath(trovato);
        }
    }
    return piuAlto;
}

// The folders the progressive is judged from: the e-invoice folder, the receipts' folder and the
// one above it.
QStringList cartelleProgressivo(const QString &cartella)
{
    QStringList cartelle{cartella};
    const QString ricevute = CARTELLA_RICEVUTE_SDI();
    if (!ricevute.isEmpty())
        cartelle << ricevute << QFileInfo(ricevute).absolutePath();
    return cartelle;
}

// Whether a name other than the file just made (nome, in the folder of the given identity) holds
// its progressive in those folders: a signed copy, a receipt, the file in another case.
bool progressivoGiaNominato(const QString &cartella, const QString &nome, const struct stat &sua,
                            int progressivo)
{
    for (const QString &c : cartelleProgressivo(cartella)) {
        const Elenco elenco = elencaCartella(c);
        const bool stessa = elenco.dispositivo == sua.st_dev && elenco.nodo == sua.st_ino;
        for (const QString &trovato : elenco.nomi)
            if (progressivoDelNome(trovato) == progressivo && !(stessa && trovato == nome))
                return true;
    }
    return false;
}

// The progressive of a link's file name (0 when it has none).
int progressivoDelLink(const QString &link)
{
    QString nome = link;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return progressivoDelNome(nome.section(QLatin1Char('/'), -1));
}

Errore oltreIlMassimo(const QString &perche)
{
    return Errore(
        QStringLiteral("Il progressivo d'invio supererebbe 99999, il massimo che il nome del file può "
                       "contenere (%1): fattura elettronica non generata.")
            .arg(perche));
}

// Under the numbering lock: the document's own progressive when its last file is still its own
// (the progressive stored is that file's, and it was not signed), so a re-export overwrites its own
// file; else a new one, never given before: above the archive's mark, the largest stored, and
// every progressive whose file, signed copy or receipt lies in the e-invoice folders. One past
// 99999 is refused before anything is written.
int scegliProgressivo(db::Database &db, const DatiFatturaPA &d, const QString &mappa, const QString &cartella,
                      bool &proprio)
{
    proprio = false;
    bound::Rows link(
        db,
        QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND "
                       "COD_SCHEDARIO = ? AND DESCRIZIONE = ? ORDER BY LINK_DOCUMENTO DESC"),
        {d.documento, d.scheda, DESCRIZIONE_LINK});
    if (link.next() && !firmato(link.text(0), mappa)) {
        const int memorizzato =
            bound::scalar(db,
                          QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI WHERE "
                                         "COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"),
                          {d.documento, d.cliente.codice})
                .toInt();
        if (memorizzato > 0 && memorizzato == progressivoDelLink(link.text(0))) {
            proprio = true;
            return memorizzato;
        }
    }
    const int segnato = ultimoCodiceDato(kChiaveProgressivo);
    const int memorizzato =
        bound::scalar(db, QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI")).toInt();
    QString nome;
    int nellaCartella = 0;
    for (const QString &c : cartelleProgressivo(cartella)) {
        QString trovato;
        const int p = progressivoPiuAlto(c, trovato);
        if (p > nellaCartella) {
            nellaCartella = p;
            nome = trovato;
        }
    }
    const int piuAlto = std::max({segnato, memorizzato, nellaCartella});
    if (piuAlto >= kMassimoProgressivo)
        throw oltreIlMassimo(nellaCartella == piuAlto
                                 ? QStringLiteral("il nome più alto trovato è %1").arg(nome)
                                 : QStringLiteral("il progressivo più alto già dato è %1").arg(piuAlto));
    return piuAlto + 1;
}

// A progressive kept from being given again.
void riservaProgressivo(db::Database &db, int progressivo)
{
    db::Transaction transazione(db, kChiaveProgressivo);
    alzaUltimoCodiceDato(kChiaveProgressivo, progressivo);
    transazione.commit();
}

// The file of the document: read, checked, then the progressive, the bytes and the link. Nothing
// is written and no progressive taken when a check fails. The file of a new progressive is written
// here, its name claimed without replacing anything (reclamato gets it: the caller removes it when
// the rows are not committed); the re-export of the document's own file is left to the caller.
QByteArray genera(db::Database &db, int documento, RisultatoFatturaPA &esito, QString &collegamento,
                  QString &reclamato)
{
    esito.documento = documento;
    esito.cartella = QString();
    QVariant cartellaRegistro;
    if (LEGGI_REGISTRO(CHIAVE_INSTALLAZIONE(), QStringLiteral("PA_DOCUMENTI"), REG_TESTO, cartellaRegistro))
        esito.cartella = cartellaRegistro.toString();
    if (esito.cartella.isEmpty())
        esito.cartella = IMPOSTAZIONI.PA_DOCUMENTI;

    DatiFatturaPA d;
    try {
        d = LEGGI_DATI_FATTURA_PA(db, documento);
    } catch (const NaturaNonValida &e) {
        throw Errore(documentoDaArchivio(db, documento) + e.messaggio());
    }
    if (d.documento == 0)
        throw Errore(MSG_DOCUMENTO_NON_TROVATO);
    if (const QString lire = CONTROLLA_VALUTA_FATTURA_PA(d); !lire.isEmpty())
        throw Errore(lire);
    esito.formato = d.formato;
    esito.anagrafica = d.cliente.codice;
    esito.messaggiErrore << d.avvisi;
    esito.etichette[9].testo = formattaConMaschera(FORMATO_IMPORTI, d.imponibile);
    esito.etichette[9].visibile = d.spese.generali != 0 || d.imponibile > 0;

    // The progressive (reads only, under the numbering lock), then the file with it, checked: the
    // master data, then the file's own figures. Nothing is written when a check fails.
    QVariant mappa;
    LEGGI_REGISTRO(RegKeys::Cliente, CHIAVE_MAPPA_PERCORSI, REG_TESTO, mappa);
    const QString cartella = MAPPA_PERCORSO(esito.cartella, mappa.toString());
    bool proprio = false;
    int progressivo = scegliProgressivo(db, d, mappa.toString(), cartella, proprio);
    const int anno = QDate::currentDate().year();
    const RisultatoFatturaPA letto = esito;
    RisultatoFatturaPA scritto;
    QByteArray bytes;
    QString percorso, link;
    // A new progressive's name found taken (another archive of the company writing into the same
    // folder), or named by another file once claimed, gives the next.
    for (;;) {
        scritto = letto;
        bytes = SERIALIZZA_FATTURA_PA(d, progressivo, anno, scritto);
        if (alterazioneFile())
            alterazioneFile()(bytes);
        QStringList errori = CONTROLLA_DATI_FATTURA_PA(d);
        if (errori.isEmpty())
            errori = CONTROLLA_FILE_FATTURA_PA(d, bytes);
        if (!errori.isEmpty()) {
            // The summary panel still shows what the file would hold (the recipient, the lines).
            std::copy(std::begin(scritto.etichette), std::end(scritto.etichette),
                      std::begin(esito.etichette));
            throw Errore(errori.join(QLatin1Char('\n')));
        }
        static const QRegularExpression pivaFile(QStringLiteral("^[A-Z0-9]{1,28}$"));
        if (!pivaFile.match(d.ditta.piva).hasMatch())
            throw Errore(QStringLiteral("Partita IVA della ditta non valida per il nome del file: \"%1\".")
                             .arg(d.ditta.piva));

        esito.progressivo = progressivo;
        if (cartella.isEmpty()) {
            const QString dove =
                QStringLiteral("in \"File\" > \"Opzioni\", scheda \"4. Stampe e Documenti\", "
                               "alla voce \"Archivio fatture elettroniche emesse\".");
            throw Errore(
                esito.cartella.trimmed().isEmpty()
                    ? QStringLiteral("La cartella delle fatture elettroniche emesse non è impostata: "
                                     "sceglierla ") +
                          dove
                    : QStringLiteral("La cartella delle fatture elettroniche emesse \"%1\" non è "
                                     "raggiungibile: controllarla ")
                              .arg(esito.cartella) +
                          dove);
        }
        const QString separatore =
            esito.cartella.contains(QLatin1Char('\\')) && !esito.cartella.contains(QLatin1Char('/'))
                ? QStringLiteral("\\")
                : QStringLiteral("/");
        QString base = esito.cartella;
        if (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QString nome = nomeFilePA(d.ditta.piva, progressivo);
        link = base + separatore + nome;
        if (link.size() > 255)
            throw Errore(QStringLiteral("Il percorso del file è troppo lungo (al massimo 255 caratteri): %1")
                             .arg(link));
        if (!QDir().mkpath(cartella))
            throw Errore(QStringLiteral("Impossibile creare la cartella delle fatture elettroniche: %1")
                             .arg(cartella));
        percorso = QDir(cartella).filePath(nome);
        if (proprio)
            break;
        files::NewFile file(percorso);
        if (!file.open() || !file.write(bytes) || !file.commit(files::NewFile::Replace::No)) {
            if (!file.taken())
                throw Errore(
                    QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, file.reason()));
        } else {
            reclamato = percorso;
            struct stat sua {
            };
            if (::stat(QFile::encodeName(cartella).constData(), &sua) != 0)
                throw Errore(QStringLiteral("La cartella %1 non può essere letta (%2): fattura elettronica "
                                            "non generata.")
                                 .arg(cartella, files::reason(errno)));
            if (!progressivoGiaNominato(cartella, nome, sua, progressivo))
                break;
            QFile::remove(percorso);
            reclamato.clear();
        }
        if (progressivo >= kMassimoProgressivo)
            throw oltreIlMassimo(QStringLiteral("il nome %1 è già presente").arg(percorso));
        ++progressivo;
    }
    scritto.progressivo = progressivo;
    esito = scritto;
    esito.etichette[7].testo = QStringLiteral("Nome file elaborato : ") + percorso;
    esito.etichette[8].testo = QStringLiteral("- Progressivo Invio : ") +
                               QString::number(progressivo).rightJustified(5, QLatin1Char('0')) +
                               QString::number(anno);

    // The progressive, its mark and the link of the name claimed; the caller commits.
    bound::exec(
        db, QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET PROGRESSIVO_INVIO = ? WHERE COD_DOCUMENTO = ?"),
        {progressivo, documento});
    alzaUltimoCodiceDato(kChiaveProgressivo, progressivo);
    const int esistenti =
        bound::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO "
                                     "= ? AND COD_SCHEDARIO = ? AND LINK_DOCUMENTO = ?"),
                      {documento, d.scheda, link})
            .toInt();
    if (esistenti > 0)
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_DOCUMENTI_COLLEGATI SET DATE_UPDATE = ? WHERE COD_DOCUMENTO = ? AND "
                           "COD_SCHEDARIO = ? AND LINK_DOCUMENTO = ?"),
            {bound::day(QDate::currentDate()), documento, d.scheda, link});
    else
        bound::exec(db,
                    QStringLiteral(
                        "INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                        "LINK_DOCUMENTO, DATE_UPDATE, DESCRIZIONE) VALUES (?, ?, ?, ?, ?, ?)"),
                    {documento, d.scheda, d.cliente.codice, link, bound::day(QDate::currentDate()),
                     DESCRIZIONE_LINK});
    esito.percorso = percorso;
    collegamento = link;
    return bytes;
}

// After a commit the server never confirmed: whether the archive holds the file's progressive and
// link (the next statement opens the connection again). A file not recorded stays in the folder and
// keeps its progressive from being given again.
void dopoCommitIncerto(db::Database &db, RisultatoFatturaPA &esito, const QString &collegamento,
                       const db::DbError &incerto)
{
    const QString file = esito.percorso;
    bool registrata = false;
    try {
        const int progressivo =
            bound::scalar(db,
                          QStringLiteral("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE "
                                         "COD_DOCUMENTO = ?"),
                          {esito.documento})
                .toInt();
        const int link =
            bound::scalar(
                db,
                QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? "
                               "AND LINK_DOCUMENTO = ? AND DESCRIZIONE = ?"),
                {esito.documento, collegamento, DESCRIZIONE_LINK})
                .toInt();
        registrata = progressivo == esito.progressivo && link > 0;
        if (!registrata)
            riservaProgressivo(db, esito.progressivo);
    } catch (const db::DbError &) {
        throw Errore(incerto.message() +
                     QStringLiteral("\nIl file %1 resta nella cartella e il suo progressivo non sarà dato a "
                                    "un'altra fattura.")
                         .arg(file));
    }
    if (!registrata)
        throw Errore(QStringLiteral("Il server dell'archivio non ha confermato il salvataggio e la fattura "
                                    "elettronica non risulta registrata: il file %1 resta nella cartella e "
                                    "il suo progressivo non sarà dato a un'altra fattura. Generare di nuovo "
                                    "la fattura elettronica.")
                         .arg(file));
    esito.messaggiErrore << QStringLiteral("Il server dell'archivio non ha confermato il salvataggio, ma la "
                                           "fattura elettronica risulta registrata: file %1.")
                                .arg(file);
}

} // namespace

int PREPARA_DOCUMENTO_PA(int documento)
{
    db::Database &db = archivio();
    MessaggiDifferiti messaggi;
    db::Transaction transazione(db);
    // The document's party and its e-invoice row, when it has one, in one read.
    bound::Rows r(
        db,
        QStringLiteral("SELECT D.COD_ANAG, A.SDI_PA, O.COD_DOCUMENTO, O.ESIGIBILITAIVA, "
                       "O.FORMATOTRASMISSIONE FROM (TB_DOCUMENTI D LEFT JOIN TB_ANAGRAFICA A ON A.CODICE = "
                       "D.COD_ANAG) LEFT JOIN TB_DOCUMENTI_ORDINI O ON O.COD_DOCUMENTO = D.CODICE WHERE "
                       "D.CODICE = ?"),
        {documento});
    if (documento == 0 || !r.next())
        return 0;
    const int anagrafica = r.integer(0);
    const bool pa = r.integer(1) == 1;
    const QString esigibilita = pa ? QStringLiteral("S") : QStringLiteral("I");
    const QString formato = pa ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
    if (r.value(2).isNull()) {
        bound::exec(
            db,
            QStringLiteral("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA, "
                           "FORMATOTRASMISSIONE) VALUES (?, ?, ?, ?)"),
            {documento, anagrafica, esigibilita, formato});
    } else {
        const bool forza = pa || !variante(Variante::EsigibilitaLibera);
        if (forza && r.text(3).trimmed() != esigibilita) {
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET ESIGIBILITAIVA = ? WHERE COD_DOCUMENTO = ?"),
                {esigibilita, documento});
            contabilita::scadenzeDopoEsigibilita(documento);
        }
        if (r.text(4).trimmed() != formato)
            bound::exec(db,
                        QStringLiteral(
                            "UPDATE TB_DOCUMENTI_ORDINI SET FORMATOTRASMISSIONE = ? WHERE COD_DOCUMENTO = ?"),
                        {formato, documento});
    }
    transazione.commit();
    return documento;
}

void impostaAlterazioneFilePA(std::function<void(QByteArray &)> alterazione)
{
    alterazioneFile() = std::move(alterazione);
}

void impostaGuastoCartellePA(std::function<int(const QString &, int)> guasto)
{
    guastoCartelle() = std::move(guasto);
}

RisultatoFatturaPA GENERA_FATTURA_PA(int documento, QString &percorso)
{
    percorso.clear();
    RisultatoFatturaPA esito;
    esito.documento = documento;
    CursoreAttesa attesa;
    db::Database &db = archivio();
    try {
        std::optional<db::DbError> incerto;
        QString collegamento;
        db::retryOnDeadlock(db, [&] {
            incerto.reset();
            esito = RisultatoFatturaPA();
            esito.documento = documento;
            // The file of a new progressive, once claimed: removed when its rows are not committed,
            // so no file is left without its link.
            QString reclamato;
            try {
                db::Transaction transazione(db, QStringLiteral("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO"));
                if (PREPARA_DOCUMENTO_PA(documento) == 0)
                    throw Errore(MSG_DOCUMENTO_NON_TROVATO);
                const QByteArray bytes = genera(db, documento, esito, collegamento, reclamato);

                // The re-export of the document's own file replaces it, complete before the rows are
                // committed. A commit known to have failed puts back the file it replaced; one whose
                // outcome is unknown leaves it, as the server may hold its link. A link left under
                // the name is replaced, never followed, nor read to be put back.
                QByteArray precedente;
                bool esisteva = false;
                if (reclamato.isEmpty()) {
                    esisteva = files::readFile(esito.percorso, kMaxByteFatturaPrecedente, precedente, nullptr,
                                               files::Links::Refuse) &&
                               precedente.size() <= kMaxByteFatturaPrecedente;
                    QString motivo;
                    if (!files::writeFile(esito.percorso, bytes, &motivo))
                        throw Errore(QStringLiteral("Impossibile scrivere il file %1: %2")
                                         .arg(esito.percorso, motivo));
                }
                try {
                    transazione.commit();
                } catch (const db::DbError &e) {
                    if (!e.isCommitInDoubt()) {
                        if (esisteva)
                            files::writeFile(esito.percorso, precedente);
                        else if (reclamato.isEmpty())
                            QFile::remove(esito.percorso);
                        throw;
                    }
                    incerto = e;
                    reclamato.clear();
                } catch (...) {
                    if (esisteva)
                        files::writeFile(esito.percorso, precedente);
                    else if (reclamato.isEmpty())
                        QFile::remove(esito.percorso);
                    throw;
                }
            } catch (...) {
                if (!reclamato.isEmpty())
                    QFile::remove(reclamato);
                throw;
            }
        });
        if (incerto)
            dopoCommitIncerto(db, esito, collegamento, *incerto);
        esito.generata = true;
        percorso = esito.percorso;
    } catch (const Errore &e) {
        esito.errore = e.messaggio;
    } catch (const NaturaNonValida &e) {
        esito.errore = e.messaggio();
    } catch (const db::DbError &e) {
        esito.errore = e.message();
    } catch (const XMLError &e) {
        esito.errore = e.message();
    }
    if (!esito.generata) {
        esito.percorso.clear();
        esito.progressivo = 0;
    }
    return esito;
}

} // namespace fatturapa

#include "output/einvoice_writer.h"

#include "accounts/due_dates.h"
#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/services/xml.h"
#include "output/einvoice_natures.h"
#include "output/einvoice_preflight.h"
#include "output/einvoice_reader.h"
#include "output/einvoice_serializer.h"
#include "output/einvoice_variants.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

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

// mappa: the installation's map of stored paths (read once a file).
bool firmato(const QString &link, const QString &mappa)
{
    const QFileInfo file(MAPPA_PERCORSO(link, mappa) + QStringLiteral(".p7m"));
    if (file.exists())
        return true;
    const QDir cartella = file.absoluteDir();
    for (const QString &nome : cartella.entryList(QDir::Files))
        if (nome.compare(file.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Under the numbering lock: the progressive of the last file this writer made for the document,
// unless that file was signed (renewed) or none was made (the largest stored plus one).
int scegliProgressivo(db::Database &db, const DatiFatturaPA &d, const QString &mappa)
{
    bound::Rows link(
        db,
        QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND "
                       "COD_SCHEDARIO = ? AND DESCRIZIONE = ? ORDER BY LINK_DOCUMENTO DESC"),
        {d.documento, d.scheda, DESCRIZIONE_LINK});
    int progressivo = 0;
    if (link.next() && !firmato(link.text(0), mappa)) {
        progressivo =
            bound::scalar(db,
                          QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI WHERE "
                                         "COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"),
                          {d.documento, d.cliente.codice})
                .toInt();
    }
    if (progressivo <= 0)
        progressivo =
            bound::scalar(db, QStringLiteral("SELECT Max(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI"))
                .toInt() +
            1;
    return progressivo;
}

// The file of the document: read, checked, then the progressive, the bytes and the link. Nothing
// is written and no progressive taken when a check fails.
QByteArray genera(db::Database &db, int documento, RisultatoFatturaPA &esito)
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
    const int progressivo = scegliProgressivo(db, d, mappa.toString());
    const int anno = QDate::currentDate().year();
    RisultatoFatturaPA scritto = esito;
    QByteArray bytes = SERIALIZZA_FATTURA_PA(d, progressivo, anno, scritto);
    if (alterazioneFile())
        alterazioneFile()(bytes);
    QStringList errori = CONTROLLA_DATI_FATTURA_PA(d);
    if (errori.isEmpty())
        errori = CONTROLLA_FILE_FATTURA_PA(d, bytes);
    if (!errori.isEmpty()) {
        // The summary panel still shows what the file would hold (the recipient, the lines).
        std::copy(std::begin(scritto.etichette), std::end(scritto.etichette), std::begin(esito.etichette));
        throw Errore(errori.join(QLatin1Char('\n')));
    }
    static const QRegularExpression pivaFile(QStringLiteral("^[A-Z0-9]{1,28}$"));
    if (!pivaFile.match(d.ditta.piva).hasMatch())
        throw Errore(QStringLiteral("Partita IVA della ditta non valida per il nome del file: \"%1\".")
                         .arg(d.ditta.piva));

    esito.progressivo = progressivo;
    const QString cartella = MAPPA_PERCORSO(esito.cartella, mappa.toString());
    if (cartella.isEmpty()) {
        const QString dove = QStringLiteral("in \"File\" > \"Opzioni\", scheda \"4. Stampe e Documenti\", "
                                            "alla voce \"Archivio fatture elettroniche emesse\".");
        throw Errore(esito.cartella.trimmed().isEmpty()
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
    const QString link = base + separatore + nome;
    if (link.size() > 255)
        throw Errore(
            QStringLiteral("Il percorso del file è troppo lungo (al massimo 255 caratteri): %1").arg(link));
    if (!QDir().mkpath(cartella))
        throw Errore(
            QStringLiteral("Impossibile creare la cartella delle fatture elettroniche: %1").arg(cartella));
    const QString percorso = QDir(cartella).filePath(nome);
    scritto.progressivo = progressivo;
    esito = scritto;
    esito.etichette[7].testo = QStringLiteral("Nome file elaborato : ") + percorso;
    esito.etichette[8].testo = QStringLiteral("- Progressivo Invio : ") +
                               QString::number(progressivo).rightJustified(5, QLatin1Char('0')) +
                               QString::number(anno);

    // The progressive and the link, then the file; the caller commits.
    bound::exec(
        db, QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI SET PROGRESSIVO_INVIO = ? WHERE COD_DOCUMENTO = ?"),
        {progressivo, documento});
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
    return bytes;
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

RisultatoFatturaPA GENERA_FATTURA_PA(int documento, QString &percorso)
{
    percorso.clear();
    RisultatoFatturaPA esito;
    esito.documento = documento;
    CursoreAttesa attesa;
    db::Database &db = archivio();
    try {
        db::retryOnDeadlock(db, [&] {
            esito = RisultatoFatturaPA();
            esito.documento = documento;
            db::Transaction transazione(db, QStringLiteral("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO"));
            if (PREPARA_DOCUMENTO_PA(documento) == 0)
                throw Errore(MSG_DOCUMENTO_NON_TROVATO);
            const QByteArray bytes = genera(db, documento, esito);

            // The file is complete before the rows are committed; a failed commit removes it (and
            // puts back the file it replaced), so no file is left without its link. A link left
            // under the name is replaced, never followed, nor read to be put back.
            QByteArray precedente;
            const bool esisteva = files::readFile(esito.percorso, kMaxByteFatturaPrecedente, precedente,
                                                  nullptr, files::Links::Refuse) &&
                                  precedente.size() <= kMaxByteFatturaPrecedente;
            QString motivo;
            if (!files::writeFile(esito.percorso, bytes, &motivo))
                throw Errore(
                    QStringLiteral("Impossibile scrivere il file %1: %2").arg(esito.percorso, motivo));
            try {
                transazione.commit();
            } catch (...) {
                if (esisteva)
                    files::writeFile(esito.percorso, precedente);
                else
                    QFile::remove(esito.percorso);
                throw;
            }
        });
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

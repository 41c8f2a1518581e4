/*
 * Fills an article record from two outside sources. The first is the external program from
 * PROGRAMMA_VESPRA, which answers through registry values. The second is a book card read from
 * Libri.html in the log folder after a request through RICHIESTA_AL_CONTROLLO. LEGGI_SCHEDA_LIBRO
 * parses the card's labelled lines, and IMPORTA_LIBRO_DA_WEB copies the values into the article,
 * resolves subject, series and publisher codes with codiceTabella, and updates or inserts
 * TB_ARTICOLO in one transaction. Barcodes whose card lacked a title are remembered for the run,
 * and the last two functions link publishers to a barcode prefix in TB_MARCA.CODICE_EAN.
 */
#include "masterdata/book_catalogue.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/codes.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "platform/db/database.h"
#include "platform/files/safe_files.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <cmath>

namespace
{

// The catalogue's archive is a file of its own, named in the registry.
const installazione::Tabella<bool> kArchivioVespraProprio{{{{1041}, true}}, false};

// Barcodes whose card came without a title, for this run of the program.
QSet<QString> &schedeSenzaTitolo()
{
    // A function-local static, created on first use and kept for the whole run; nothing in this
    // file clears it.
    static QSet<QString> codici;
    return codici;
}

void logCatalogo(const QString &testo)
{
    SCRIVI_LOG(testo, QStringLiteral(".log"));
}

// An integer text of the mailbox; nullopt when missing or not a number.
std::optional<int> interoMailbox(const QString &nome, bool vuotoZero)
{
    // vuotoZero decides what a blank value means: 0 when true (used for COD_ARTICOLO), an invalid
    // answer when false (used for STATO_RICERCA).
    const QString testo = LEGGI_STRINGA_REGISTRO(CHIAVE_COMUNICA_VESPRA, nome).trimmed();
    if (testo.isEmpty())
        return vuotoZero ? std::optional<int>(0) : std::nullopt;
    bool ok = false;
    const int v = testo.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Number of a card value: decimal comma (points group thousands), or a plain number.
std::optional<double> numeroScheda(const QString &testo)
{
    // With a comma present, points are treated as thousands separators: "1.234,50" becomes
    // "1234.50". Without a comma the text is read as is, so "1.234" means 1.234.
    QString t = testo.trimmed();
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    // digits only: "nan", "inf" and exponents are no price
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A value that converts but is not finite is still refused.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The code of the lookup row whose column equals the text; a new row when there is none.
int codiceTabella(db::Database &d, const QString &tabella, const QString &colonna, const QString &testo)
{
    // Looks the text up exactly, and a NULL CODICE counts as not found. A new row gets a code from
    // GENERA_CODICE and only the code and text columns. It runs inside the caller's transaction.
    const QVariant trovato =
        d.scalar(QStringLiteral("SELECT CODICE FROM %1 WHERE %2 = :V").arg(tabella, colonna),
                 {{QStringLiteral("V"), testo}});
    if (trovato.isValid() && !trovato.isNull())
        return trovato.toInt();
    const int codice = GENERA_CODICE(tabella);
    d.exec(QStringLiteral("INSERT INTO %1 (CODICE, %2) VALUES (:C, :V)").arg(tabella, colonna),
           {{QStringLiteral("C"), codice}, {QStringLiteral("V"), testo}});
    return codice;
}

} // namespace

int ATTESA_VESPRA_MS()
{
    // A missing, zero or negative registry value falls back to ATTESA_VESPRA_PREDEFINITA_MS.
    // mid(1) drops the first character of the key constant.
    const auto v = Registry::currentUser().readInteger(RegKeys::Generale, REG_ATTESA_VESPRA_MS.mid(1));
    return v && *v > 0 ? int(*v) : ATTESA_VESPRA_PREDEFINITA_MS;
}

QString ARCHIVIO_VESPRA()
{
    // Only installations set in kArchivioVespraProprio read a separate archive path from the
    // registry, with a fixed default path when that is empty. The others pass the main database.
    if (!kArchivioVespraProprio.valore())
        return IMPOSTAZIONI.DB_Principale;
    const auto v = Registry::currentUser().readString(RegKeys::Generale, REG_ARCHIVIO_VESPRA_1041.mid(1));
    return v && !v->isEmpty() ? *v : QStringLiteral("F:\\Dati\\CONTABILITA.mdb");
}

QString PROGRAMMA_VESPRA()
{
    // The setting is split into a folder and a program name, and the name is searched in that
    // folder, or in "." when there is none. An empty setting means no program.
    const QString percorso = IMPOSTAZIONI.PRG_VESPRA.trimmed();
    if (percorso.isEmpty())
        return QString();
    const QString cartella = ESTRAI_CARTELLA(percorso);
    return process::findProgram(cartella.isEmpty() ? QStringLiteral(".") : cartella,
                                percorso.mid(cartella.size()));
}

bool CERCA_LIBRO_CATALOGO_ESTERNO(SCH_ARTICOLO &articolo)
{
    const QString programma = PROGRAMMA_VESPRA();
    // Needs the program plus at least one of barcode or ISBN.
    if (programma.isEmpty() || (articolo.CODBAR_UNITARIO.isEmpty() && articolo.L_ISBN.isEmpty()))
        return false;
    logCatalogo(QStringLiteral("passo3 . vespra"));
    // Passes the archive path and the quoted barcode and ISBN, and waits until the program ends.
    ExecANDWait(programma,
                {ARCHIVIO_VESPRA(), QLatin1Char('\'') + articolo.CODBAR_UNITARIO + QLatin1Char('\''),
                 QLatin1Char('\'') + articolo.L_ISBN + QLatin1Char('\'')});
    // Cleared so that L_ISBN afterwards holds only a value read back from TB_ARTICOLO.
    articolo.L_ISBN.clear();

    // The program wrote the mailbox into the registry file while it ran.
    Registry::currentUser().sync();
    // A non-numeric STATO_RICERCA or COD_ARTICOLO, or a blank STATO_RICERCA, is an invalid reply
    // and gives false. L_CODVESP has been set even then.
    const auto stato = interoMailbox(QStringLiteral("STATO_RICERCA"), false);
    const auto codice = interoMailbox(QStringLiteral("COD_ARTICOLO"), true);
    articolo.L_CODVESP = LEGGI_STRINGA_REGISTRO(CHIAVE_COMUNICA_VESPRA, QStringLiteral("COD_VESPRA"));
    if (!stato || !codice) {
        logCatalogo(QStringLiteral("VESPRA : RISPOSTA NON VALIDA"));
        return false;
    }
    articolo.CODICE = *codice;

    // The row may not be written yet, so TB_ARTICOLO is polled until it appears or the
    // ATTESA_VESPRA_MS deadline passes. Each sleep is INTERVALLO_ATTESA_VESPRA_MS cut to the time
    // left, with a minimum of 1 ms. Example: with 300 ms left and a 500 ms interval, it sleeps 300
    // ms.
    if (articolo.CODICE != 0) {
        QDeadlineTimer scadenza(ATTESA_VESPRA_MS());
        for (;;) {
            const QVariant isbn =
                archivio().scalar(QStringLiteral("SELECT L_ISBN FROM TB_ARTICOLO WHERE CODICE = :C"),
                                  {{QStringLiteral("C"), articolo.CODICE}});
            // The code treats a valid value as the row being present, even if its L_ISBN is empty.
            if (isbn.isValid()) {
                articolo.L_ISBN = isbn.toString();
                break;
            }
            if (scadenza.hasExpired()) {
                logCatalogo(QStringLiteral("VESPRA : ATTESA SCADUTA"));
                return false;
            }
            QThread::msleep(
                std::min<qint64>(INTERVALLO_ATTESA_VESPRA_MS, std::max<qint64>(1, scadenza.remainingTime())));
            logCatalogo(QStringLiteral("VESPRA : ATTESA SCRITTURA SU ARCHIVIO"));
        }
    }

    // Status 2 is the only success, and with code 0 it skips the wait. Status 1 also tells the
    // user, and any other status returns false without a message.
    if (*stato == 2)
        return true;
    if (*stato == 1) {
        NOTIFICA().information(QStringLiteral("Non Trovato nel Vespra"));
        logCatalogo(QStringLiteral("VESPRA : CODICE NON TROVATO"));
    }
    return false;
}

// Decodes as UTF-8 first. Only when that fails is the whole content re-read byte by byte: bytes
// 0x80-0x9F go through the 32-entry table and every other byte becomes the same code point.
SCHEDA_LIBRO_WEB LEGGI_SCHEDA_LIBRO(const QByteArray &contenuto)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString testo = utf8(contenuto);
    if (utf8.hasError()) {
        // Windows-1252: Latin-1 with the printable characters of 0x80-0x9F.
        static const char16_t cp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        testo.clear();
        testo.reserve(contenuto.size());
        for (const char c : contenuto) {
            const auto b = static_cast<unsigned char>(c);
            testo += (b >= 0x80 && b < 0xA0) ? QChar(cp1252[b - 0x80]) : QChar(char16_t(b));
        }
    }

    static const QStringList etichette = {QStringLiteral("ISBN :"),
                                          QStringLiteral("CODICE :"),
                                          QStringLiteral("TITOLO :"),
                                          QStringLiteral("AUTORE :"),
                                          QStringLiteral("IMMAGINE :"),
                                          QStringLiteral("EDIZIONE :"),
                                          QStringLiteral("PAGINE :"),
                                          QStringLiteral("MATERIA :"),
                                          QStringLiteral("COLLANA :"),
                                          QStringLiteral("CASA EDITRICE :"),
                                          QStringLiteral("PREZZO DI COPERTINA :")};

    SCHEDA_LIBRO_WEB s;
    // Each line is tried against every label in turn. Because riga is replaced by the value just
    // taken, later labels are looked for only inside that value.
    for (QString riga : testo.split(QLatin1Char('\n'))) {
        riga.remove(QLatin1Char('\r'));
        for (int i = 0; i < etichette.size(); ++i) {
            const qsizetype p = riga.indexOf(etichette[i]);
            if (p < 0)
                continue;
            // The value: after the label and one more character, up to the first "<br>".
            QString valore = riga.mid(p + etichette[i].size() + 1);
            const qsizetype br = valore.indexOf(QLatin1String("<br>"));
            if (br >= 0)
                valore.truncate(br);
            valore = valore.trimmed();
            riga = valore;
            // The map key is the label without its trailing " :", so "PREZZO DI COPERTINA :" is
            // stored as "PREZZO DI COPERTINA". A label met again overwrites the earlier value.
            const QString nome = etichette[i].chopped(2);
            s.valori.insert(nome, valore);
            // Index 6 is PAGINE: a blank value leaves haPagine false, and a non-integer adds a
            // warning. Index 10 is the cover price: blank gives 0 with no warning, and an
            // unreadable value gives 0 plus a warning.
            if (i == 6 && !valore.isEmpty()) {
                bool ok = false;
                const int n = valore.toInt(&ok);
                if (ok) {
                    s.haPagine = true;
                    s.PAGINE = n;
                } else {
                    s.avvisi << QStringLiteral("PAGINE non numerico : ") + valore;
                }
            } else if (i == 10) {
                const auto n = valore.isEmpty() ? std::optional<double>(0) : numeroScheda(valore);
                if (!n)
                    s.avvisi << QStringLiteral("PREZZO DI COPERTINA non numerico : ") + valore;
                s.PREZZO = n.value_or(0);
            }
        }
    }
    return s;
}

bool IMPORTA_LIBRO_DA_WEB(SCH_ARTICOLO &articolo, const QString &colonne)
{
    const QString archivioWeb = OPZIONI_GENERALI.WEB_ARCHIVIO;
    // Only barcodes starting with 978 are looked up, and only when a web archive is set. The
    // request text is "barcode:ZUPCOD".
    if (!articolo.CODBAR_UNITARIO.startsWith(QLatin1String("978")) || archivioWeb.isEmpty())
        return false;

    int categoria = 0;
    const QString richiesta =
        articolo.CODBAR_UNITARIO + QLatin1Char(':') + QString::number(IMPOSTAZIONI.ZUPCOD);
    // Libri and Libri_Varia choose the request extension and the CATEGORIA that gets written. Any
    // other name sends no request and leaves categoria 0, but a card already on disk is still
    // read.
    if (archivioWeb == QLatin1String("Libri")) {
        RICHIESTA_AL_CONTROLLO(richiesta, QStringLiteral(".iss"));
        categoria = 1;
    } else if (archivioWeb == QLatin1String("Libri_Varia")) {
        RICHIESTA_AL_CONTROLLO(richiesta, QStringLiteral(".isv"));
        categoria = 2;
    }

    const QString nomeFile = QDir(IMPOSTAZIONI.SENTIERO_LOG).filePath(QStringLiteral("Libri.html"));
    if (!QFileInfo::exists(nomeFile))
        return false;
    QByteArray scheda;
    QString motivo;
    if (!files::readFile(nomeFile, MAX_BYTE_SCHEDA_LIBRO, scheda, &motivo)) {
        logCatalogo(QStringLiteral("Il file %1 non è leggibile: %2.").arg(nomeFile, motivo));
        return false;
    }
    if (scheda.size() > MAX_BYTE_SCHEDA_LIBRO) {
        // refused unread; removed, as a read card is, so the next look-up waits anew
        logCatalogo(QStringLiteral("Il file %1 non è leggibile: oltre i 10 MB.").arg(nomeFile));
        QFile::remove(nomeFile);
        return false;
    }
    const SCHEDA_LIBRO_WEB s = LEGGI_SCHEDA_LIBRO(scheda);
    for (const QString &a : s.avvisi)
        logCatalogo(QStringLiteral("Scheda libro ") + articolo.CODBAR_UNITARIO + QStringLiteral(" : ") + a);

    // Assigns a field only when the card had that label, so the other fields keep the article's
    // own values.
    auto prendi = [&s](const char *etichetta, QString &campo) {
        if (s.ha(QLatin1String(etichetta)))
            campo = s.valore(QLatin1String(etichetta));
    };
    prendi("ISBN", articolo.CODBAR_UNITARIO);
    prendi("CODICE", articolo.COD_INTERNO);
    prendi("TITOLO", articolo.DESCRIZIONE);
    prendi("AUTORE", articolo.LINEA);
    prendi("IMMAGINE", articolo.LINK_FOTO);
    prendi("EDIZIONE", articolo.L_EDIZIONE);
    if (s.haPagine)
        articolo.L_PAGINE = s.PAGINE;
    // A price label present sets both the sale and the purchase price, to 0 when the value was
    // blank.
    if (s.ha(QStringLiteral("PREZZO DI COPERTINA"))) {
        articolo.PREZZO = s.PREZZO;
        articolo.PREZZO_ACQ = s.PREZZO;
    }

    db::Database &d = archivio();
    // A card whose values do not read, or that names no title for a book not yet in the
    // archive, writes nothing: its labels were not the ones expected.
    QString rifiuto;
    if (!s.avvisi.isEmpty())
        rifiuto = QStringLiteral(
                      "La scheda del libro %1 ha valori non leggibili (%2): il libro non è stato scritto.")
                      .arg(articolo.CODBAR_UNITARIO, s.avvisi.join(QStringLiteral("; ")));
    else if (articolo.DESCRIZIONE.trimmed().isEmpty()) {
        // The count on the barcode decides between refusing the insert (no row yet) and quietly
        // skipping an existing book.
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = :B"),
                     {{QStringLiteral("B"), articolo.CODBAR_UNITARIO}})
                .toInt() == 0)
            rifiuto = QStringLiteral(
                          "La scheda del libro %1 non riporta il titolo (riga \"TITOLO :\"): il libro non "
                          "è stato inserito.")
                          .arg(articolo.CODBAR_UNITARIO);
        else {
            // An untitled book of the archive stays as it is; the unattended completion of
            // cards does not ask for it again in this run.
            schedeSenzaTitolo().insert(articolo.CODBAR_UNITARIO);
            logCatalogo(
                QStringLiteral("La scheda del libro %1 non riporta il titolo (riga \"TITOLO :\"): il libro "
                               "non è stato completato.")
                    .arg(articolo.CODBAR_UNITARIO));
            QFile::remove(nomeFile);
            return false;
        }
    }
    // A refusal is logged and shown to the user, and the card is deleted so it is not read again.
    if (!rifiuto.isEmpty()) {
        logCatalogo(rifiuto);
        NOTIFICA().warning(rifiuto);
        QFile::remove(nomeFile);
        return false;
    }
    bool scritto = false;
    {
        // The lookup rows and the article write share one transaction, and commit is reached only
        // if nothing throws.
        db::Transaction tr(d);
        if (s.ha(QStringLiteral("MATERIA")))
            articolo.SUBCATEGORIA.CODICE =
                codiceTabella(d, QStringLiteral("TB_SUBCATEG"), QStringLiteral("DESCRSUBCAT"),
                              s.valore(QStringLiteral("MATERIA")));
        if (s.ha(QStringLiteral("COLLANA")))
            articolo.L_CODCOLLANA = codiceTabella(d, QStringLiteral("TB_COLLANA"), QStringLiteral("COLLANA"),
                                                  s.valore(QStringLiteral("COLLANA")));
        if (s.ha(QStringLiteral("CASA EDITRICE")))
            articolo.MARCA.CODICE =
                codiceTabella(d, QStringLiteral("TB_MARCA"), QStringLiteral("DESCRIZIONE"),
                              s.valore(QStringLiteral("CASA EDITRICE")).trimmed());

        const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // The stored L_ISBN is the barcode converted by CONVERTI_ISBN13_IN_ISBN10.
        const QString isbn = CONVERTI_ISBN13_IN_ISBN10(articolo.CODBAR_UNITARIO);
        const QVariant esistente =
            d.scalar(QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = :B"),
                     {{QStringLiteral("B"), articolo.CODBAR_UNITARIO}});
        // An existing article is updated only when the card gave a title; otherwise nothing is
        // written and scritto stays false.
        if (esistente.isValid() && !esistente.isNull()) {
            if (!articolo.DESCRIZIONE.isEmpty()) {
                const int codice = esistente.toInt();
                QStringList set;
                QVariantMap v{{QStringLiteral("K"), codice}};
                // When colonne is not empty, a filtered column is set only if its name occurs in
                // that text, ignoring case; unfiltered columns are always set. Example: colonne
                // "DESCRIZIONE,LINEA" sets those two plus the unfiltered ones.
                auto imposta = [&](const QString &colonna, const QVariant &valore, bool filtrata) {
                    if (filtrata && !colonne.isEmpty() && !colonne.contains(colonna, Qt::CaseInsensitive))
                        return;
                    set << colonna + QStringLiteral(" = :") + colonna;
                    v.insert(colonna, valore);
                };
                const QVariant prezzi =
                    d.scalar(QStringLiteral("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = :K"),
                             {{QStringLiteral("K"), codice}});
                const QVariant prezziAcq =
                    d.scalar(QStringLiteral("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = :K"),
                             {{QStringLiteral("K"), codice}});
                imposta(QStringLiteral("COD_INTERNO"), articolo.COD_INTERNO, true);
                imposta(QStringLiteral("L_ISBN"), isbn, true);
                imposta(QStringLiteral("DESCRIZIONE"), articolo.DESCRIZIONE, true);
                imposta(QStringLiteral("LINEA"), articolo.LINEA, true);
                imposta(QStringLiteral("CATEGORIA"), categoria, true);
                imposta(QStringLiteral("SUBCATEGORIA"), articolo.SUBCATEGORIA.CODICE, true);
                imposta(QStringLiteral("MARCA"), articolo.MARCA.CODICE, true);
                // Each price is written only when the stored one is 0, so a price already set is
                // kept.
                if (prezzi.toDouble() == 0)
                    imposta(QStringLiteral("PREZZO"), articolo.PREZZO, true);
                if (prezziAcq.toDouble() == 0)
                    imposta(QStringLiteral("PREZZO_ACQ"), articolo.PREZZO_ACQ, true);
                imposta(QStringLiteral("IVAINCLUSA"), 1, true);
                imposta(QStringLiteral("IVAINCLUSAA"), 1, true);
                imposta(QStringLiteral("COD_VALUTA"), 1, false);
                imposta(QStringLiteral("COD_IVA"), 4, false);
                if (articolo.L_CODCOLLANA > 0)
                    imposta(QStringLiteral("L_CODCOLLANA"), articolo.L_CODCOLLANA, false);
                if (!articolo.L_EDIZIONE.isEmpty())
                    imposta(QStringLiteral("L_EDIZIONE"), articolo.L_EDIZIONE, false);
                if (!articolo.LINK_FOTO.isEmpty())
                    imposta(QStringLiteral("LINK_FOTO"), articolo.LINK_FOTO, false);
                if (articolo.L_PAGINE != 0)
                    imposta(QStringLiteral("L_PAGINE"), articolo.L_PAGINE, false);
                // PROVENIENZA holds "WEB:A:" and today's date for an update; an insert uses
                // "WEB:I:".
                imposta(QStringLiteral("PROVENIENZA"), QStringLiteral("WEB:A:") + oggi, false);
                d.exec(QStringLiteral("UPDATE TB_ARTICOLO SET ") + set.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE CODICE = :K"),
                       v);
                articolo.CODICE = codice;
                articolo.L_ISBN = isbn;
                scritto = true;
            }
        } else {
            // Optional columns are added only when they have a value. The column list is built
            // from the map keys, so names and placeholders come out in the same order.
            articolo.CODICE = GENERA_CODICE(QStringLiteral("TB_ARTICOLO"));
            articolo.L_ISBN = isbn;
            QVariantMap v{{QStringLiteral("CODICE"), articolo.CODICE},
                          {QStringLiteral("COD_INTERNO"), articolo.COD_INTERNO},
                          {QStringLiteral("CODBAR_UNITARIO"), articolo.CODBAR_UNITARIO},
                          {QStringLiteral("L_ISBN"), isbn},
                          {QStringLiteral("DESCRIZIONE"), articolo.DESCRIZIONE},
                          {QStringLiteral("LINEA"), articolo.LINEA},
                          {QStringLiteral("CATEGORIA"), categoria},
                          {QStringLiteral("SUBCATEGORIA"), articolo.SUBCATEGORIA.CODICE},
                          {QStringLiteral("MARCA"), articolo.MARCA.CODICE},
                          {QStringLiteral("PREZZO"), articolo.PREZZO},
                          {QStringLiteral("PREZZO_ACQ"), articolo.PREZZO_ACQ},
                          {QStringLiteral("IVAINCLUSA"), 1},
                          {QStringLiteral("IVAINCLUSAA"), 1},
                          {QStringLiteral("COD_VALUTA"), 1},
                          {QStringLiteral("COD_IVA"), 4},
                          {QStringLiteral("LINK_FOTO"), articolo.LINK_FOTO},
                          {QStringLiteral("QTA"), 0},
                          {QStringLiteral("PROVENIENZA"), QStringLiteral("WEB:I:") + oggi}};
            if (articolo.L_CODCOLLANA > 0)
                v.insert(QStringLiteral("L_CODCOLLANA"), articolo.L_CODCOLLANA);
            if (!articolo.L_EDIZIONE.isEmpty())
                v.insert(QStringLiteral("L_EDIZIONE"), articolo.L_EDIZIONE);
            if (articolo.L_PAGINE != 0)
                v.insert(QStringLiteral("L_PAGINE"), articolo.L_PAGINE);
            QStringList nomi = v.keys();
            QStringList segni;
            for (const QString &n : nomi)
                segni << QLatin1Char(':') + n;
            d.exec(QStringLiteral("INSERT INTO TB_ARTICOLO (") + nomi.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   v);
            scritto = true;
        }
        tr.commit();
    }
    // Reached whether or not a row was written; the card is removed either way.
    QFile::remove(nomeFile);
    return scritto;
}

// True only for barcodes of existing articles that received an untitled card earlier in this run.
bool SCHEDA_SENZA_TITOLO(const QString &codiceBarre)
{
    return schedeSenzaTitolo().contains(codiceBarre);
}

// Tries prefixes of 7 down to 4 digits after the "978", and each match overwrites the previous
// one, so the shortest matching prefix wins. Example: 9788804123456 tries 8804123, 880412, 88041
// and 8804.
int CERCA_MARCA_DA_ISBN(const QString &codiceBarre)
{
    if (!codiceBarre.startsWith(QLatin1String("978")))
        return 0;
    int risultato = 0;
    for (int n = 7; n >= 4; --n) {
        const QVariant c =
            archivio().scalar(QStringLiteral("SELECT CODICE FROM TB_MARCA WHERE CODICE_EAN = :P"),
                              {{QStringLiteral("P"), codiceBarre.mid(3, n)}});
        if (c.isValid() && !c.isNull())
            risultato = c.toInt();
    }
    return risultato;
}

// Stores the longest prefix that all of the publisher's barcodes share. For n from 7 down to 4,
// the barcodes are grouped by their first 3 digits and the next n, and the first n giving one
// group is saved. Example: 9788804111111 and 9788804222222 split until n=4, which gives "8804".
void CALCOLA_CODICE_EAN_MARCA(int marca, QString &risultato)
{
    risultato.clear();
    db::Database &d = archivio();
    // An unknown publisher leaves risultato empty.
    if (!d.scalar(QStringLiteral("SELECT CODICE FROM TB_MARCA WHERE CODICE = :M"),
                  {{QStringLiteral("M"), marca}})
             .isValid())
        return;
    // The barcodes of the publisher's books, grouped in code (the groups of the Jet statement).
    QStringList codici;
    {
        db::Query q;
        q.SQL << QStringLiteral("SELECT CODBAR_UNITARIO FROM TB_ARTICOLO WHERE MARCA = :M");
        q.SetParam(QStringLiteral("M"), marca);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString c = q.FieldByName(QStringLiteral("CODBAR_UNITARIO")).AsString();
            // Empty barcodes are skipped so they cannot form a group of their own.
            if (!c.isEmpty())
                codici << c;
        }
    }
    for (int n = 7; n >= 4; --n) {
        QMap<QPair<QString, QString>, int> gruppi;
        for (const QString &c : codici)
            ++gruppi[{c.left(3), c.mid(3, n)}];
        // A publisher with no barcodes gives zero groups at every length, so nothing is stored.
        if (gruppi.size() != 1)
            continue;
        const QString prefisso = gruppi.firstKey().second;
        db::Transaction tr(d);
        d.exec(QStringLiteral("UPDATE TB_MARCA SET CODICE_EAN = :E, CODICE_NAZIONE = :N WHERE CODICE = :M"),
               {{QStringLiteral("E"), prefisso},
                {QStringLiteral("N"), prefisso.left(2).toInt() == 88 ? 1 : 0},
                {QStringLiteral("M"), marca}});
        tr.commit();
        // Produces the first two digits, a dash, then the prefix, e.g. "88-8804"; CODICE_NAZIONE
        // was set to 1 because those digits are 88.
        risultato = prefisso.left(2) + QLatin1Char('-') + prefisso;
        return;
    }
}

// A window open on a row that another workstation deletes, on each backend: a document, an account
// and an article, each read by a workstation of its own (this program run again, --finestra);
// meanwhile the row is deleted here and a new row of the same table is created. The window's save
// and its delete then reach nothing: the user is told as for a row changed elsewhere, and the new
// row, whose code is never the deleted one's, stays as it was.

#include "accounts/editor_services.h"
#include "core/records/codes.h"
#include "documents/document_deletion.h"
#include "documents/editor/document_editor.h"
#include "masterdata/account_card.h"
#include "masterdata/article_card_logic.h"
#include "support/english_text.h"
#include "support/helper_process.h"
#include "support/money_archive.h"
#include "support/test_main.h"

namespace
{

using namespace soldi;

void scrivi(const QString &riga)
{
    testmain::writeLine(riga.toUtf8());
}

// The workstation: opens the row (kind: documento, anagrafica, articolo), prints "letta", waits for
// the file "via" of its folder, then saves a change (salva) or deletes (elimina) and prints what
// it was told ("salvata", "eliminata", "rifiutata <message>") and, for the account card, the code
// of the row it shows afterwards ("mostra <code>", 0 none).
int finestra(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    db::Database &d = db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                                         testdb::connectionParams(backend, args.value(3), 30));
    const QString cartella = args.value(4), tipo = args.value(5), azione = args.value(7);
    const int codice = args.value(6).toInt();
    Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    FORMATO_IMPORTI = s("#,##0.00");
    testservizi::FERMA_OROLOGIO(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    INSTALLA_SERVIZI_CASCATA();
    SERVIZI().stampaDocumento = [](int, int, int, const QString &) { return true; };
    try {
        std::unique_ptr<documenti::EditorDocumento> editor;
        std::unique_ptr<SchedaAnagrafica> scheda;
        QVariantMap letta;
        bool trovata = false;
        if (tipo == QLatin1String("documento")) {
            editor = std::make_unique<documenti::EditorDocumento>(d, 1);
            editor->impostaEsistente(true);
            editor->impostaTipo(3);
            trovata = editor->APRI_DOCUMENTO(codice) && editor->CARICA_RIGHE_DOCUMENTO(codice);
        } else if (tipo == QLatin1String("anagrafica")) {
            scheda = std::make_unique<SchedaAnagrafica>();
            scheda->APRI_ANAGRAFICA(codice, 0, s("C"), false);
            trovata = scheda->HA_RIGA();
        } else {
            letta = CARICA_RIGA_ARTICOLO(codice);
            trovata = !letta.isEmpty();
        }
        scrivi(trovata ? s("letta") : s("manca"));
        if (!testmain::waitForFile(cartella + s("/via"), 120000))
            throw std::runtime_error("attesa scaduta");
        QString errore;
        bool fatto = false;
        try {
            if (tipo == QLatin1String("documento") && azione == QLatin1String("salva")) {
                documenti::RigaGriglia g = editor->righe().at(0);
                g.prezzo = 26;
                editor->modificaRiga(0, g, 4);
                const documenti::EsitoSalvataggio esito = editor->salva(false);
                fatto = esito.salvato;
                errore = esito.messaggio;
            } else if (tipo == QLatin1String("documento")) {
                errore = documenti::ELIMINA_DOCUMENTO_COMPLETO(d, codice);
                fatto = errore.isEmpty();
            } else if (tipo == QLatin1String("anagrafica") && azione == QLatin1String("salva")) {
                scheda->SCRIVI(s("RAGSOC"), s("SCRITTA DA UNA FINESTRA VECCHIA"));
                scheda->SALVA();
                fatto = true;
            } else if (tipo == QLatin1String("anagrafica")) {
                scheda->ELIMINA();
                fatto = true;
            } else if (azione == QLatin1String("salva")) {
                QVariantMap riga = letta;
                riga.insert(s("DESCRIZIONE"), s("SCRITTA DA UNA FINESTRA VECCHIA"));
                fatto = SALVA_RIGA_ARTICOLO(riga, false, errore, letta) == EsitoSalvataggio::Salvato;
            } else {
                fatto = ELIMINA_RIGA_ARTICOLO(codice, errore);
            }
        } catch (const db::DbError &e) {
            if (!e.isConflict())
                throw;
            errore = e.message();
        }
        scrivi(fatto ? (azione == QLatin1String("salva") ? s("salvata") : s("eliminata"))
                     : s("rifiutata ") + errore);
        if (scheda)
            scrivi(s("mostra %1").arg(scheda->HA_RIGA() ? scheda->VALORE(s("CODICE")).toInt() : 0));
    } catch (const std::exception &e) {
        scrivi(s("errore ") + QString::fromUtf8(e.what()));
    }
    return 0;
}

const testmain::HelperProcess kFinestra("--finestra", finestra);

struct Caso {
    const char *tipo;
    const char *tabella;
    const char *colonna; // what the stale window would write over
};

const Caso kCasi[] = {
    {"documento", "TB_DOCUMENTI", "MOVIM_NUM"},
    {"anagrafica", "TB_ANAGRAFICA", "RAGSOC"},
    {"articolo", "TB_ARTICOLO", "DESCRIZIONE"},
};

class FinestreVecchie : public Archivio
{
  protected:
    // A row of the kind, under a code the generator gives (the table's last).
    int nuovaRiga(const Caso &c, const QString &testo)
    {
        const int codice = GENERA_CODICE(s(c.tabella));
        if (qstrcmp(c.tipo, "documento") == 0) {
            Testata t;
            t.tipo = 3;
            t.numero = testo;
            provadoc::scriviDocumento(d(), t, {Riga{25}}, codice);
        } else if (qstrcmp(c.tipo, "anagrafica") == 0) {
            esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (?, 'C', ?)"),
                   {codice, testo});
        } else {
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, QTA) VALUES (?, ?, ?, 0)"),
                   {codice, testo, testo});
        }
        return codice;
    }
    void eliminaRiga(const Caso &c, int codice)
    {
        if (qstrcmp(c.tipo, "documento") == 0)
            ASSERT_EQ(documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), codice), QString());
        else
            esegui(s("DELETE FROM %1 WHERE CODICE = ?").arg(s(c.tabella)), {codice});
    }
};

TEST_P(FinestreVecchie, SalvataggioEdEliminazioneNonRaggiungonoLaRigaNuova)
{
    for (const Caso &c : kCasi) {
        for (const char *azione : {"salva", "elimina"}) {
            SCOPED_TRACE(std::string(c.tipo) + " " + azione);
            const int letta = nuovaRiga(c, s("1"));
            const QString cartella = archivio->tempDir() + s("/%1-%2").arg(s(c.tipo), s(azione));
            QDir().mkpath(cartella);
            auto altra = testmain::startHelper({s("--finestra"), QString::number(int(GetParam())),
                                                archivio->location(), cartella, s(c.tipo),
                                                QString::number(letta), s(azione)});
            ASSERT_TRUE(altra->waitForStarted());
            while (!altra->peek(altra->bytesAvailable()).contains("letta") &&
                   altra->waitForReadyRead(60000)) {
            }
            // Meanwhile deleted here, and the next row created.
            eliminaRiga(c, letta);
            const int nuova = nuovaRiga(c, s("2"));
            EXPECT_NE(nuova, letta);
            QFile(cartella + s("/via")).open(QIODevice::WriteOnly);
            ASSERT_TRUE(altra->waitForFinished(120000));
            const QStringList uscita =
                QString::fromUtf8(altra->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            SCOPED_TRACE(uscita.join(s(" | ")).toStdString());
            std::printf("[ finestra ] %s %s: %s\n", c.tipo, azione, qPrintable(uscita.join(s(" | "))));
            ASSERT_EQ(uscita.value(0), s("letta"));
            const QString detto = uscita.value(1);
            EXPECT_TRUE(detto.startsWith(s("rifiutata ")));
            EXPECT_TRUE(detto.contains(s("da un'altra postazione"))) << detto.toStdString();
            EXPECT_TRUE(testenglish::englishWords(detto.section(u' ', 1)).isEmpty());
            if (qstrcmp(c.tipo, "anagrafica") == 0)
                EXPECT_EQ(uscita.value(2), s("mostra 0"));
            // The new row as created, the deleted one not back.
            EXPECT_EQ(valore(s("SELECT %1 FROM %2 WHERE CODICE = ?").arg(s(c.colonna), s(c.tabella)), {nuova})
                          .toString(),
                      s("2"));
            EXPECT_EQ(
                valore(s("SELECT COUNT(*) FROM %1 WHERE CODICE = ?").arg(s(c.tabella)), {letta}).toInt(), 0);
            if (qstrcmp(c.tipo, "documento") == 0)
                EXPECT_DOUBLE_EQ(
                    numero(s("SELECT SUM(PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {nuova}), 25);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestreVecchie, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

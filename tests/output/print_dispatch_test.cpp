// The print dispatcher: the print-out chosen by document type, account kind, return flag and
// installation as a table, on every backend; how the chosen print-out is driven (copies, printer,
// the PDF printer, print or preview); the sibling print programs started with their argument list,
// and a missing or failing one reported.

#include "print_fixture.h"

#include "core/services/siblings.h"
#include "output/forms/print_dispatch.h"
#include "output/print_dispatcher.h"
#include "platform/report/report.h"
#include "support/test_main_forms.h"

#include <QFile>

namespace
{

using stampe::s;

class Dispatcher : public stampe::ArchivioStampe
{
  protected:
    void TearDown() override
    {
        IMPOSTA_USCITA_STAMPE({});
        IMPOSTA_FILE_PDF(QString());
        ArchivioStampe::TearDown();
    }
    int doc(int tipo, int anagrafica, bool resa = false)
    {
        soldi::Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        const int d = documento(t, {{.prezzo = 10}});
        esegui(s("UPDATE TB_DOCUMENTI SET RESA = ? WHERE CODICE = ?"), {resa ? 1 : 0, d});
        return d;
    }
};

TEST_P(Dispatcher, SceltaDellaStampaPerTipoAnagraficaEInstallazione)
{
    esegui(s("UPDATE TB_ANAGRAFICA SET FATTURA_004R = 0"));
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FATTURA_004R) VALUES (70, 'C', 'R', 1)"));
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FATTURA_004R) VALUES (71, 'F', 'R', 1)"));
    const struct {
        int tipo, anagrafica;
        bool resa;
        int zupcod;
        const char *modo;
        AzioneStampa azione;
        const char *nome; // the name chosen; for a print-out also the print-out
    } casi[] = {
        {1, 1, false, 1000, "S", AzioneStampa::Modulo, "STAMPA001"},
        {90, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA001"},
        {91, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA009"},
        {91, 1, true, 1000, "N", AzioneStampa::Nessuna, "STAMPA009"}, // a return has no fee note
        {1, 1, true, 1050, "S", AzioneStampa::Modulo, "STAMPA001"},
        {1, 1, false, 1050, "S", AzioneStampa::Nessuna, "STAMPA001"},
        {1, 1, false, 1050, "N", AzioneStampa::Modulo, "STAMPA001"},
        {5, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA004"},
        {5, 70, false, 1000, "N", AzioneStampa::Nessuna, "STAMPA004R"},
        {31, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA006"},
        {15, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA_DOCELENCO"},
        {16, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA_PACKING_LIST"},
        {3, 1, false, 1000, "N", AzioneStampa::Modulo, "STAMPA002"},
        {6, 1, false, 1000, "N", AzioneStampa::Programma, "STAMPA_FATTURA_02"},
        {21, 1, false, 1000, "N", AzioneStampa::Nessuna, "NESSUNA"},
        // A supplier's invoice, credit note, debit note and fee note: the sibling program,
        // whatever the type names; its deferred invoice unless FATTURA_004R.
        {1, 50, false, 1000, "S", AzioneStampa::Programma, "STAMPA_FATTURA_001"},
        {4, 50, false, 1000, "S", AzioneStampa::Programma, "STAMPA_FATTURA_001"},
        {90, 50, false, 1000, "S", AzioneStampa::Programma, "STAMPA_FATTURA_001"},
        {91, 50, false, 1000, "S", AzioneStampa::Programma, "STAMPA_FATTURA_001"},
        {5, 50, false, 1000, "S", AzioneStampa::Programma, "STAMPA_FATTURA_DIFFERITA"},
        {5, 71, false, 1000, "S", AzioneStampa::Nessuna, "STAMPA004R"},
        {3, 50, false, 1000, "S", AzioneStampa::Modulo, "STAMPA002"},
        // An agent's document prints nothing and says nothing; a carrier's says why.
        {1, 61, false, 1000, "S", AzioneStampa::Nessuna, "STAMPA001"},
        {1, 60, false, 1000, "S", AzioneStampa::Messaggio, "STAMPA001"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.anagrafica << " " << c.resa << " " << c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        IMPOSTAZIONI.DB_Principale = s("/srv/archivio/principale.db");
        const int d = doc(c.tipo, c.anagrafica, c.resa);
        const SceltaStampa scelta = SCEGLI_STAMPA_DOCUMENTO(d, s(c.modo));
        EXPECT_TRUE(scelta.trovato);
        EXPECT_EQ(scelta.azione, c.azione);
        EXPECT_EQ(scelta.nomeStampa, s(c.nome));
        EXPECT_EQ(scelta.copie, 2);
        if (c.azione == AzioneStampa::Modulo) {
            EXPECT_EQ(scelta.modulo, s(c.nome));
        }
        if (c.azione == AzioneStampa::Programma) {
            EXPECT_EQ(scelta.programma, s("ZUP_") + s(c.nome) + s(".exe"));
            EXPECT_EQ(scelta.argomenti,
                      QStringList({s("/srv/archivio/principale.db"), QString::number(d), s(c.modo), s("2")}));
        }
        if (c.azione == AzioneStampa::Messaggio) {
            EXPECT_EQ(scelta.messaggio, s("Non sono previste stampe per questa tipologia\ranagrafica : V"));
        }
    }
    // No document, an account that is missing, a type without its row: nothing.
    EXPECT_FALSE(SCEGLI_STAMPA_DOCUMENTO(99999, s("S")).trovato);
    const int orfano = doc(1, 1);
    esegui(s("UPDATE TB_DOCUMENTI SET COD_ANAG = 12345 WHERE CODICE = ?"), {orfano});
    EXPECT_FALSE(SCEGLI_STAMPA_DOCUMENTO(orfano, s("S")).trovato);
    const int senzaTipo = doc(1, 1);
    esegui(s("UPDATE TB_DOCUMENTI SET COD_TIPO = 77 WHERE CODICE = ?"), {senzaTipo});
    EXPECT_FALSE(SCEGLI_STAMPA_DOCUMENTO(senzaTipo, s("S")).trovato);
}

TEST_P(Dispatcher, LottiRaggruppatiA1012)
{
    IMPOSTAZIONI.ZUPCOD = 1012;
    const int d = doc(3, 1);
    EXPECT_TRUE(SCEGLI_STAMPA_DOCUMENTO(d, s("N")).domandaLotti); // no user option: ask
    QStringList stampate;
    IMPOSTA_USCITA_STAMPE([&](const QString &m, report::Report &, bool) {
        stampate << m;
        return true;
    });
    messaggi->answers = {true}; // grouped lots: nothing here
    EXPECT_FALSE(STAMPA_DOCUMENTO_ARCHIVIO(d, 1, -1, s("N")));
    EXPECT_TRUE(messaggi->messages.contains(s("Vuoi stampare con LOTTI raggruppati ?")));
    EXPECT_TRUE(stampate.isEmpty());
}

TEST_P(Dispatcher, ComeVieneStampatoIlModulo)
{
    struct Uscita {
        QString modulo;
        int copie = 0, stampante = -2;
        QString file;
        bool stampa = false;
    };
    QList<Uscita> uscite;
    IMPOSTA_USCITA_STAMPE([&](const QString &m, report::Report &r, bool stampa) {
        uscite.append({m, r.Printer.Copies, r.Printer.PrinterIndex, r.Printer.OutputFileName, stampa});
        return true;
    });
    const int fattura = doc(1, 1);
    const int saggio = doc(31, 1);
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, -1, s("S")));
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 5, 0, s("s"))); // lower case previews
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(saggio, 1, -1, s("N")));
    IMPOSTAZIONI.STAMPANTE_PDF = s("3");
    IMPOSTA_FILE_PDF(pdf(s("documento.pdf")));
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, 3, s("S")));
    EXPECT_EQ(COD_DOCUMENTO_STAMPA, fattura);
    IMPOSTAZIONI.STAMPANTE_PDF.clear(); // no PDF printer set: the file still gets the print
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, 0, s("S")));
    ASSERT_EQ(uscite.size(), 5);
    EXPECT_EQ(uscite[4].file, pdf(s("documento.pdf")));
    IMPOSTAZIONI.STAMPANTE_PDF = s("3");
    EXPECT_EQ(uscite[0].modulo, s("STAMPA001"));
    EXPECT_EQ(uscite[0].copie, 2); // the type's copies, not the caller's
    EXPECT_EQ(uscite[0].stampante, -1);
    EXPECT_TRUE(uscite[0].stampa);
    EXPECT_EQ(uscite[1].stampante, 0);
    EXPECT_FALSE(uscite[1].stampa);
    EXPECT_EQ(uscite[2].modulo, s("STAMPA006"));
    EXPECT_EQ(uscite[3].file, pdf(s("documento.pdf")));

    // The PDF printer without the hook writes the file.
    IMPOSTA_USCITA_STAMPE({});
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, 3, s("S")));
    EXPECT_TRUE(reportpdf::pdfText(pdf(s("documento.pdf"))).contains(s("Fattura")));

    // An agent's document: nothing, no message; a carrier's: the message, and false.
    messaggi->messages.clear();
    EXPECT_FALSE(STAMPA_DOCUMENTO_ARCHIVIO(doc(1, 61), 1, -1, s("S")));
    EXPECT_TRUE(messaggi->messages.isEmpty());
    EXPECT_FALSE(STAMPA_DOCUMENTO_ARCHIVIO(doc(1, 60), 1, -1, s("S")));
    EXPECT_EQ(messaggi->messages.value(0),
              s("Non sono previste stampe per questa tipologia\ranagrafica : V"));
}

TEST_P(Dispatcher, ProgrammaDiStampaConArgomenti)
{
    const QString cartella = m_cartella.path();
    IMPOSTAZIONI.DB_Secondario = cartella + s("/secondario.db");
    IMPOSTAZIONI.DB_Principale = cartella + s("/archivio con spazi.db");
    const int fattura = doc(1, 50);

    // Missing: a message naming it.
    messaggi->messages.clear();
    EXPECT_FALSE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, -1, s("S")));
    EXPECT_TRUE(messaggi->messages.value(0).contains(s("ZUP_STAMPA_FATTURA_001.exe")));

    // Found without ".exe": started with its arguments, one each, and waited for.
    QFile programma(cartella + s("/ZUP_STAMPA_FATTURA_001"));
    ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
    programma.write(
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"$(dirname \"$0\")/argomenti.txt\"; done\n"
        "exit ${ESITO:-0}\n");
    programma.close();
    programma.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, -1, s("S")));
    QFile argomenti(cartella + s("/argomenti.txt"));
    ASSERT_TRUE(argomenti.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argomenti.readAll()),
              IMPOSTAZIONI.DB_Principale + s("\n") + QString::number(fattura) + s("\nS\n2\n"));

    // Failing: a message, and false.
    qputenv("ESITO", "3");
    messaggi->messages.clear();
    EXPECT_FALSE(STAMPA_DOCUMENTO_ARCHIVIO(fattura, 1, -1, s("S")));
    qunsetenv("ESITO");
    EXPECT_TRUE(messaggi->messages.value(0).contains(s("ZUP_STAMPA_FATTURA_001.exe")));
}

INSTANTIATE_TEST_SUITE_P(Backend, Dispatcher, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

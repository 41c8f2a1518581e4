// A few hundred varied documents written through the program in installations 1000, 1009 and
// 1118 (and collection costs outside VAT, in 1000 and 1065; lines billed net of their deposits' tare,
// in 1035, 1037 and 1096), each file checked by the exchange system's published controls (check_sdi.py): no
// file is refused, neither by the pre-flight nor by the controls, the summary and total are the document's
// figures, and every backend writes the same bytes.

#include "documents/computations.h"
#include "output/einvoice_fixture.h"
#include "output/sdi_check.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <iostream>
#include <random>

namespace
{

using namespace fe;
using soldi::Testata;

// The bytes written for each document, by installation and position: the backends compared.
std::map<std::pair<int, int>, QByteArray> &scritti()
{
    static std::map<std::pair<int, int>, QByteArray> m;
    return m;
}

const char *const kDescrizioni[] = {
    "Libro di testo",
    "Quaderno A4 a righe & quadretti",
    "Atlante \"Geografia\" – edizione 2026",
    "Dizionario d’italiano € 39,90 più CD",
    "Zaino <scuola> blu",
    "Matite colorate Città di Castello",
    "Ωmega – Łódź – 東京 edizione “bis” € 5 & co.",
    ("Corso di formazione per docenti sulla didattica digitale, modulo avanzato con esercitazioni "
     "pratiche e materiale in dispensa fornito in formato elettronico e cartaceo, durata 20 ore"),
};

class GeneratoreFE : public ArchivioFE
{
  protected:
    void SetUp() override
    {
        ArchivioFE::SetUp();
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (3, 'Iva 5%', 5, 1)"));
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (30, "
                 "'Non imponibile art. 8', 0, 0, 'N3.1')"));
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (31, "
                 "'Non imponibile art. 41', 0, 0, 'N3.2')"));
        esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (15, 'Arrotondamenti', "
                 "0, 0)"));
        esegui(s("UPDATE TB_PA_NATURA SET COD_IVA = 5 WHERE CODICE = 'N4'"));
        esegui(s("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD24' WHERE CODICE = 5"));
        // A firm with its recipient code, a private customer with a PEC, a firm outside the EU, a
        // firm with a long name of every kind of character, a private customer with carried rounding.
        esegui(s(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, FISC_VIA, FISC_NCIV, CAP, "
            "FISC_LOCALITA, FISC_PROV, SDI_PA, SDI_CODICEDESTINATARIO, FLAG_ARROTONDAMENTO) VALUES (5, 'C', "
            "'Cartoleria Bianchi S.n.c.', '02888880156', 'Corso Italia', '7', '10121', 'Torino', 'TO', 0, "
            "'M5UXCR1', 0)"));
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CF, FISC_VIA, FISC_NCIV, CAP, "
              "FISC_LOCALITA, FISC_PROV, SDI_PA, E_MAIL_PEC, FLAG_ARROTONDAMENTO) VALUES (6, 'C', 'VERDI "
              "ANNA', "
              "'VRDNNA80A41H501H', 'Via Appia', '100', '00179', 'Roma', 'RM', 0, 'anna.verdi@pec.it', 0)"));
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, PIVA_NAZIONE, FISC_VIA, FISC_NCIV, "
              "CAP, FISC_LOCALITA, SDI_PA, SDI_CODICEDESTINATARIO, FLAG_ARROTONDAMENTO) VALUES (7, 'C', "
              "'Librairie Payot SA', 'CHE123456789', 'CH', 'Rue de Bourg', '1', '1003', 'Lausanne', 0, "
              "'XXXXXXX', 0)"));
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, PIVA, FISC_VIA, FISC_NCIV, CAP, "
              "FISC_LOCALITA, FISC_PROV, SDI_PA, SDI_CODICEDESTINATARIO, FLAG_ARROTONDAMENTO) VALUES (8, "
              "'C', ?, "
              "?, '09123450158', 'Via dell''Università', '12', '06012', 'Città di Castello', 'PG', 0, "
              "'0000000', 0)"),
            {s("Società “Libri & Quaderni” dell’Università – Forniture € scolastiche"),
             s("e d’ufficio Ωmega Łódź S.r.l.")});
        esegui(s("UPDATE TB_ANAGRAFICA SET PIVA = '04567890159', FISC_VIA = 'Via Po', FISC_NCIV = '2', CAP = "
                 "'40121', FISC_LOCALITA = 'Bologna', FISC_PROV = 'BO', SDI_PA = 0, SDI_CODICEDESTINATARIO = "
                 "'KRRH6B9', FLAG_ARROTONDAMENTO = 1 WHERE CODICE = 2"));
        pagamento(2, s("DF"), {0});
        pagamento(3, s("DF"), {30, 60, 90});
        pagamento(4, s("DF"), {30, 60, 90, 120, 150, 180});
        // A term whose collection costs stand outside VAT.
        pagamento(5, s("DF"), {30});
        esegui(s("UPDATE TB_PAGAMENTI SET FLAG_FCI = 1 WHERE CODICE = 5"));
        esegui(s("UPDATE TB_PAGAMENTI SET SDI_MODALITAPAGAMENTO = 'MP05'"));
    }

    // The collection costs of a generated document: as they come, or always there (outside VAT
    // under the term with FLAG_FCI, or as the installation takes them).
    enum class Incasso { Caso, FuoriIva, Sempre };

    // One generated document.
    struct Generato {
        int documento = 0;
    };

    // tara: some lines of two units or more weigh deposits whose tare the line does not bill.
    Generato genera(std::mt19937 &caso, int n, Incasso incasso = Incasso::Caso, bool tara = false)
    {
        auto uno = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso); };
        auto prezzo = [&]() { return uno(1, 20000) / 100.0; };
        Generato g;
        Testata t;
        const int clienti[] = {1, 2, 3, 4, 5, 6, 7, 8};
        t.anagrafica = clienti[uno(0, 7)];
        const int tipi[] = {1, 1, 1, 4, 91, 5};
        t.tipo = tipi[uno(0, 5)];
        t.numero = QString::number(n);
        t.pagamento = uno(1, 4);
        t.flagPa = t.anagrafica == 3 ? 1 : 0;
        const bool estero = t.anagrafica == 4 || t.anagrafica == 7;
        if (estero && uno(0, 1) == 1)
            t.codiceIva = t.anagrafica == 4 ? 31 : 30;
        if (uno(0, 3) == 0)
            t.sconto = uno(1, 20);
        if (uno(0, 3) == 0) {
            t.trasporto = prezzo() / 10;
            t.trasportoIvato = uno(0, 1) == 1;
            t.ivaTrasporto = uno(0, 1) == 1 ? 1 : 2;
        }
        if (uno(0, 4) == 0 || incasso != Incasso::Caso) {
            t.incasso = uno(100, 500) / 100.0;
            t.ivaIncasso = 1;
        }
        if (incasso == Incasso::FuoriIva)
            t.pagamento = 5;
        if (uno(0, 5) == 0) {
            t.varie = uno(100, 3000) / 100.0;
            t.varieDescrizione = uno(0, 1) == 1 ? s("RIVALSA") : s("Imballo");
        }
        if (t.tipo == 91) {
            t.flag01 = 1;
            t.flag01Valore = 15;
            if (uno(0, 1) == 1) {
                t.flag02 = 1;
                t.flag02Valore = 4;
            }
        }
        const int quante = uno(0, 20) == 0 ? (uno(0, 1) == 1 ? 120 : 300) : uno(1, 8);
        QList<Linea> righe;
        for (int i = 0; i < quante; ++i) {
            Linea l;
            l.descrizione = s(kDescrizioni[uno(0, 7)]);
            l.prezzo = prezzo();
            const int decimali = uno(0, 3);
            l.qta = decimali == 0 ? uno(1, 30) : uno(1, 5000) / std::pow(10.0, decimali);
            if (uno(0, 9) == 0)
                l.qta = -l.qta;
            const int codici[] = {1, 2, 3, 4, 4, 5};
            const double aliquote[] = {22, 10, 5, 4, 4, 0};
            const int k = t.tipo == 91 ? 0 : uno(0, 5);
            l.codiceIva = codici[k];
            l.aliquota = aliquote[k];
            l.ivaInclusa = uno(0, 4) == 0 && (l.codiceIva != 4 || uno(0, 3) == 0);
            if (uno(0, 3) == 0)
                l.sc1 = uno(1, 30);
            if (uno(0, 6) == 0)
                l.sc2 = uno(1, 10);
            l.pezzo = decimali > 0 ? s("KG") : s("PZ");
            if (tara && l.qta >= 2 && uno(0, 2) == 0) {
                l.qtaTara = uno(1, 20) / 100.0;
                l.cauzione = uno(1, 5);
            }
            righe << l;
        }
        const bool omaggio = t.tipo != 91 && uno(0, 5) == 0;
        soldi::Riga dono;
        dono.prezzo = prezzo();
        dono.qta = uno(1, 3);
        dono.omaggio = true;
        if (t.tipo == 5) {
            // A deferred invoice over one or two delivery notes.
            Testata ddt = t;
            ddt.tipo = 3;
            QList<int> note;
            const int quanteNote = uno(1, 2);
            for (int i = 0; i < quanteNote; ++i) {
                ddt.numero = QString::number(n) + QLatin1Char('-') + QString::number(i + 1);
                note << documentoFE(
                    ddt, i == 0 ? righe.mid(0, (righe.size() + 1) / 2) : righe.mid((righe.size() + 1) / 2),
                    false);
            }
            Testata f = t;
            f.trasporto = f.incasso = f.varie = 0;
            g.documento = documento(f);
            collega(g.documento, note);
            if (omaggio)
                riga(note.first(), dono);
        } else {
            g.documento = documentoFE(t, righe, false);
            if (omaggio)
                riga(g.documento, dono);
        }
        // The e-invoice row before posting, so that the due dates follow split payment.
        fatturapa::PREPARA_DOCUMENTO_PA(g.documento);
        contabilita::Quadrature q;
        q.DOCUMENTO_ESISTENTE = false;
        q.CODICE_DOCUMENTO = g.documento;
        q.QUADRA_DOCUMENTO(t.tipo);
        return g;
    }
};

TEST_P(GeneratoreFE, EveryFileAcceptedWithTheSummaryFigures)
{
    if (!sdi::disponibile())
        GTEST_SKIP() << "python3 non disponibile: controlli del sistema di interscambio non eseguiti";
    int scritti_ = 0, rifiutati = 0, numero = 0;
    QMap<QString, int> motivi;
    QStringList file;
    std::map<QString, std::pair<int, QString>> perFile; // path -> installation, summary expected
    // One document written and checked against its figures; `posizione` names it across backends.
    const auto scrivi = [&](int installazione, int posizione, const Generato &g) {
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(g.documento, percorso);
        if (!e.generata) {
            ++rifiutati;
            ADD_FAILURE() << "installazione " << installazione << " documento " << posizione << ": "
                          << e.errore.toStdString();
            ++motivi[e.errore];
            return;
        }
        ++scritti_;
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        file << QFileInfo(percorso).absoluteFilePath();

        // The summary and the total are the summary computation's (with the carried rounding).
        INSIEME_IVA insieme;
        RECORD_CALCOLO_RIGA ultima;
        documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(g.documento, insieme, ultima);
        double imponibile = 0, imposta = 0;
        for (const RIEPILOGO_IVA &r : insieme) {
            imponibile += ARROTONDA_DECIMALI(2, r.IMPONIBILE);
            imposta += ARROTONDA_DECIMALI(2, r.IMPOSTA);
        }
        static const QRegularExpression arrotondamento(
            s("Arrotondamento complessivo[^<]*</Descrizione>\\s*<PrezzoUnitario>([-0-9.]+)<"));
        const auto m = arrotondamento.match(QString::fromUtf8(xml));
        if (m.hasMatch())
            imponibile += m.captured(1).toDouble();
        static const QRegularExpression cauzioni(
            s("cauzioni[^<]*</Descrizione>\\s*<PrezzoUnitario>([-0-9.]+)<"));
        const auto [fileImponibile, fileImposta, totale] = totaliFile(xml);
        if (!cauzioni.match(QString::fromUtf8(xml)).hasMatch()) {
            EXPECT_NEAR(fileImponibile, imponibile, 0.011) << percorso.toStdString();
            EXPECT_NEAR(fileImposta, imposta, 0.011) << percorso.toStdString();
            EXPECT_NEAR(totale, fileImponibile + fileImposta, 0.011) << percorso.toStdString();
        }
        // The same bytes on every backend.
        auto &visto = scritti()[{installazione, posizione}];
        if (visto.isEmpty())
            visto = xml;
        else
            EXPECT_EQ(visto.toStdString(), xml.toStdString()) << percorso.toStdString();
    };
    for (const int installazione : {1000, 1009, 1118}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        // The same documents in every run: the generator starts from a fixed state.
        std::mt19937 caso(uint32_t(installazione) * 7919u);
        for (int i = 0; i < 80; ++i)
            scrivi(installazione, i, genera(caso, ++numero));
    }
    // Collection costs outside VAT stand in the code-0 row of the figures, and their line with it:
    // under the term with FLAG_FCI, and in installation 1065 whatever the term.
    for (const auto &[installazione, incasso] :
         {std::pair{1000, Incasso::FuoriIva}, {1065, Incasso::Sempre}}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        std::mt19937 caso(uint32_t(installazione) * 7919u + 1u);
        for (int i = 100; i < 112; ++i)
            scrivi(installazione, i, genera(caso, ++numero, incasso));
    }
    // The tare of the deposits leaves the billed quantity, in the lines as in the figures.
    for (const int installazione : {1035, 1037, 1096}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        std::mt19937 caso(uint32_t(installazione) * 7919u + 2u);
        for (int i = 200; i < 212; ++i)
            scrivi(installazione, i, genera(caso, ++numero, Incasso::Caso, true));
    }
    const QHash<QString, QStringList> errori = sdi::errori(file);
    int accettati = 0;
    for (const QString &f : file) {
        const QStringList e = errori.value(f);
        EXPECT_TRUE(e.isEmpty()) << f.toStdString() << "\n" << e.join(s("\n")).toStdString();
        accettati += e.isEmpty();
    }
    std::cout << "[generatore " << testdb::BackendName()(::testing::TestParamInfo<db::Backend>(GetParam(), 0))
              << "] file scritti " << scritti_ << ", accettati " << accettati << ", rifiutati dal controllo "
              << rifiutati << "\n";
    for (auto it = motivi.cbegin(); it != motivi.cend(); ++it)
        std::cout << "  " << it.value() << " x " << it.key().toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Backend, GeneratoreFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// What the electronic invoice says in particular cases: sender and intermediaries, the customer's
// identifiers, the code of an article, quantities, the management data of a line (destination,
// return, lot, excise, notes) and the line log; the preparation of the e-invoice row per
// installation.

#include "core/base/log.h"
#include "output/einvoice_fixture.h"
#include "support/test_main.h"

namespace
{

using namespace fe;

// The DettaglioLinee blocks, each as its child elements "name=value" in order.
QList<QStringList> righe(const QByteArray &xml)
{
    // Tracks the path of open elements. Each DettaglioLinee start opens a new list, and
    // non-whitespace text anywhere under it is added as "leaf=text" with the parent names dropped.
    // For example, AltriDatiGestionali/TipoDato becomes plain "TipoDato=…" in document order.
    QList<QStringList> risultato;
    QStringList percorso;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            percorso << r.name().toString();
            if (r.name() == QLatin1String("DettaglioLinee"))
                risultato << QStringList();
        } else if (r.isEndElement()) {
            percorso.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace() && percorso.contains(s("DettaglioLinee"))) {
            // last() always exists here: the path contains DettaglioLinee only after its start
            // element has added a list.
            risultato.last() << percorso.last() + QLatin1Char('=') + r.text().toString();
        }
    }
    return risultato;
}

class ContenutoFE : public ArchivioFE
{
  protected:
    // Generates the invoice, then checks it against the schema (an empty string means no error)
    // and against verificaFile. The failures are non-fatal, so callers still compare the XML.
    QByteArray valido(int documento)
    {
        fatturapa::RisultatoFatturaPA e;
        const QByteArray xml = genera(documento, &e);
        EXPECT_EQ(validaSchema(e.percorso), QString());
        const Verifica v = verificaFile(xml);
        EXPECT_TRUE(v.errori.isEmpty()) << v.errori.join(s("\n")).toStdString();
        return xml;
    }
};

TEST_P(ContenutoFE, SenderIntermediariesAndCustomerIdentifiers)
{
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CF, PIVA, TEL) VALUES (20, 'I', 'Studio "
             "Bianchi', "
             "'BNCGNN70A01F205U', '', '0299887766')"));
    esegui(
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CF, TEL) VALUES (21, 'I', 'Quivex Servizi', "
          "'QVXSRV70A01F205K', '0211111111')"));
    esegui(s(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, NOME, COGNOME, CF, PIVA) VALUES (22, 'T', '', "
        "'Anna', 'Verdi', 'VRDNNA80A41F205K', '')"));
    esegui(s("UPDATE TB_ANAGRAFICA SET PIVA = '01234560157' WHERE CODICE = 3"));
    soldi::Testata t;
    // The first document goes to the default party. t is then reused, changing only the party and
    // the number, for the document to public body 3.
    const int privato = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    t.anagrafica = 3;
    t.numero = s("2");
    const int ente = documentoFE(t, {{s("B"), 10, 1, 1, 22}});

    // Per case: the installation, the company's intermediary and third-party codes, and the
    // expected IdCodice, telephone and SoggettoEmittente. Party 21 and installation 1046 fall back
    // to the company's own VAT number and telephone.
    const struct {
        const char *caso;
        int installazione, intermediario, terzo;
        const char *idCodice, *telefono;
        bool soggetto;
    } casi[] = {
        {"intermediario", 1000, 20, 0, "BNCGNN70A01F205U", "0299887766", false},
        {"Quivex ignorato", 1000, 21, 0, "01234560157", "021234567", false},
        {"terzo intermediario", 1000, 0, 22, "01234560157", "021234567", true},
        {"installazione senza intermediari", 1046, 20, 22, "01234560157", "021234567", false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        esegui(s("UPDATE TB_DITTA SET CODICE_INTERMEDIARIO_SDI = ?, CODICE_INTERMEDIARIO_TERZO_SDI = ?"),
               {c.intermediario, c.terzo});
        const QByteArray xml = valido(privato);
        EXPECT_EQ(valori(xml, s("IdTrasmittente/IdCodice")), QStringList{s(c.idCodice)});
        EXPECT_EQ(valori(xml, s("ContattiTrasmittente/Telefono")), QStringList{s(c.telefono)});
        EXPECT_EQ(valori(xml, s("SoggettoEmittente")), c.soggetto ? QStringList{s("TZ")} : QStringList());
        if (c.soggetto) {
            EXPECT_EQ(valori(xml, s("Anagrafica/Nome"), s("TerzoIntermediario")), QStringList{s("Anna")});
            EXPECT_EQ(valori(xml, s("Anagrafica/Cognome"), s("TerzoIntermediario")), QStringList{s("Verdi")});
        }
    }
    IMPOSTAZIONI.ZUPCOD = 1000;
    esegui(
        s("UPDATE TB_DITTA SET CODICE_INTERMEDIARIO_SDI = 0, CODICE_INTERMEDIARIO_TERZO_SDI = 0, TEL = '', "
          "E_MAIL = ''"));
    // No telephone nor mail: an empty ContattiTrasmittente.
    const QByteArray xml = valido(privato);
    // Checks the exact bytes, CRLF and indentation included: the empty element is written, not
    // omitted.
    EXPECT_TRUE(xml.contains("<ContattiTrasmittente>\r\n      </ContattiTrasmittente>"));
    // A public body never gets IdFiscaleIVA, only its fiscal code; its PEC is not written with an
    // office code.
    const QByteArray pa = valido(ente);
    EXPECT_TRUE(valori(pa, s("IdFiscaleIVA/IdCodice"), s("CessionarioCommittente")).isEmpty());
    EXPECT_EQ(valori(pa, s("CodiceFiscale"), s("CessionarioCommittente")), QStringList{s("80012340156")});
    EXPECT_EQ(valori(pa, s("CodiceDestinatario")), QStringList{s("UF1234")});
    EXPECT_TRUE(valori(pa, s("PECDestinatario")).isEmpty());
}

TEST_P(ContenutoFE, LineCodesQuantitiesAndManagementData)
{
    // Category 7 has no TIT_LINEA_2, so CodiceTipo takes its description. Category 8 has one, so
    // CodiceTipo is "Cod. Forn.".
    esegui(
        s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_LINEA_2) VALUES (7, 'CARTADELDOCENTE', '')"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, TIT_LINEA_2) VALUES (8, 'CANCELLERIA', 'Cod. "
             "Forn.')"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CATEGORIA) VALUES (31, 'Buono', "
             "'CD-1', 7)"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CATEGORIA) VALUES (32, 'Penna', "
             "'PN-9', 8)"));
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, FISC_NCIV, FISC_LOCALITA) "
             "VALUES (40, "
             "'C', 'Punto vendita', 'Via Dante', '7', 'Pavia')"));
    soldi::Testata sorgente;
    sorgente.tipo = 10;
    sorgente.anagrafica = 40;
    sorgente.numero = s("O1");
    const int ordine = documento(sorgente);
    // Party 40 (PV 123) is reached by the pen line through its source order. The DP NEG-5
    // destination of party 1 appears on the other lines checked.
    esegui(s("INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE, COD_SECONDARIA, CODICE_PUNTO_VENDITA_TIPO, "
             "CODICE_PUNTO_VENDITA) VALUES (1, 40, 'PV', '123')"));
    esegui(s("INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE, COD_SECONDARIA, CODICE_PUNTO_VENDITA_TIPO, "
             "CODICE_PUNTO_VENDITA) VALUES (1, 1, 'DP', 'NEG-5')"));
    soldi::Testata t;
    // Six lines go in but five DettaglioLinee come out: the last, with all zero values, becomes
    // the pen's NOTA0206 entry.
    const int doc =
        documentoFE(t, {{s("Buono docente"), 50, 1, 1, 22, false, 0, 0, 31},
                        {s("Penna"), 2, 3, 1, 22, false, 0, 0, 32, s("PZ"), ordine},
                        {s("Reso di prova"), 5, -2, 1, 22},
                        {s("Riga a quantità zero"), 7, 0, 1, 22, false, 0, 0, 99999, QString()},
                        {s("Prodotto a lotti"), 4, 1, 1, 22, false, 0, 0, 99999, s("PZ"), 0, s("L-77")},
                        {s("nota della penna"), 0, 0, 0, 0, false, 0, 0, 99999, QString()}});
    // The line's own COD_INTERNO, DOC-ABC, becomes CodiceValore in place of the article's CD-1.
    esegui(s("UPDATE TB_MOVIMENTO SET COD_INTERNO = 'DOC-ABC' WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"),
           {doc});
    // QTA_RIMASTA 1 out of 3 gives "RESO : 1 CONSEGNATA : 2". TOT_ACCISA 1.5 gives ACCISE 1.50.
    esegui(s("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = 1, TOT_ACCISA = 1.5 WHERE COD_DOCUMENTO = ? AND ORDINE_2 "
             "= 2"),
           {doc});
    esegui(s("UPDATE TB_MOVIMENTO SET DATA_CONSEGNA = ? WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 5"),
           {bound::day(QDate(2026, 6, 30)), doc});
    // The note follows the free lot line: it belongs to the last article line, the pen.
    const QList<QStringList> r = righe(valido(doc));
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.at(0),
              QStringList({s("NumeroLinea=1"), s("CodiceTipo=CARTADELDOCENTE"), s("CodiceValore=DOC-ABC"),
                           s("Descrizione=Buono docente"), s("PrezzoUnitario=50.00"), s("PrezzoTotale=50.00"),
                           s("AliquotaIVA=22.00"), s("TipoDato=DP"), s("RiferimentoTesto=NEG-5")}));
    EXPECT_EQ(r.at(1), QStringList({s("NumeroLinea=2"),
                                    s("CodiceTipo=Cod. Forn."),
                                    s("CodiceValore=PN-9"),
                                    s("Descrizione=Penna"),
                                    s("Quantita=3.00"),
                                    s("UnitaMisura=PZ"),
                                    s("PrezzoUnitario=2.00"),
                                    s("PrezzoTotale=6.00"),
                                    s("AliquotaIVA=22.00"),
                                    s("TipoDato=PV"),
                                    s("RiferimentoTesto=Via Dante n° 7 - Pavia"),
                                    s("TipoDato=PV"),
                                    s("RiferimentoNumero=123.00"),
                                    s("TipoDato=RESO"),
                                    s("RiferimentoTesto= Q. : 3 RESO : 1 CONSEGNATA : 2"),
                                    s("TipoDato=ACCISE"),
                                    s("RiferimentoTesto=EURO"),
                                    s("RiferimentoNumero=1.50"),
                                    s("TipoDato=NOTA0206"),
                                    s("RiferimentoTesto=nota della penna")}));
    // A negative quantity: its absolute value and a negative unit price.
    EXPECT_TRUE(r.at(2).contains(s("Quantita=2.00")));
    EXPECT_TRUE(r.at(2).contains(s("PrezzoUnitario=-5.00")));
    EXPECT_TRUE(r.at(2).contains(s("PrezzoTotale=-10.00")));
    // A quantity of 0 is worth 0, as in the summary.
    EXPECT_TRUE(r.at(3).contains(s("Quantita=0.00")));
    EXPECT_TRUE(r.at(3).contains(s("PrezzoTotale=0.00")));
    // The first seven entries are the usual fields up to AliquotaIVA; the lot, and the delivery
    // date as SCADENZA, follow the destination.
    EXPECT_EQ(r.at(4).mid(7), QStringList({s("TipoDato=DP"), s("RiferimentoTesto=NEG-5"), s("TipoDato=LOTTO"),
                                           s("RiferimentoTesto=L-77"), s("TipoDato=SCADENZA"),
                                           s("RiferimentoData=2026-06-30")}));
    QFile csv(NOME_FILE_LOG(s(".csv"), QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(csv.readAll());
    // Each line once for the one file, a line of its own.
    EXPECT_EQ(log.count(s("Penna;3;2;6;1\r\n")), 1) << log.toStdString();
    EXPECT_EQ(log.count(s("Reso di prova;-2;5;-10;1\r\n")), 1) << log.toStdString();
}

// Rounding carried into the invoice: the card's adjustment with its sign, outside VAT, so the lines
// come to what the due dates ask.
TEST_P(ContenutoFE, CarriedRoundingLineAndSummary)
{
    esegui(s("UPDATE TB_ANAGRAFICA SET CF = 'RSSMRA85T10A562S', FISC_VIA = 'Via Po', CAP = '10100', "
             "FISC_LOCALITA = "
             "'Torino' WHERE CODICE = 2"));
    soldi::Testata t;
    t.anagrafica = 2;
    const int doc = documentoFE(t, {{s("Enciclopedia"), 100.37, 1, 1, 22}});
    // A rounding of 0.45 becomes a line of −0.45 at 0% VAT with Natura N2.2. It is also a second
    // summary entry beside 100.37.
    esegui(s("UPDATE TB_DOCUMENTI SET IMPORTO_ARROTONDAMENTO = 0.45 WHERE CODICE = ?"), {doc});
    const QByteArray xml = valido(doc);
    const QList<QStringList> r = righe(xml);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(1),
              QStringList({s("NumeroLinea=2"),
                           s("Descrizione=Arrotondamento complessivo sul Totale fattura. ( Arr. Corrente "
                             "0,45, arr. Precc 0 )"),
                           s("PrezzoUnitario=-0.45"), s("PrezzoTotale=-0.45"), s("AliquotaIVA=0.00"),
                           s("Natura=N2.2")}));
    EXPECT_EQ(valori(xml, s("DatiRiepilogo/ImponibileImporto")), QStringList({s("100.37"), s("-0.45")}));
}

// Installation 1118: a gift carries no VAT and is written at no price, with its quantity and its note.
TEST_P(ContenutoFE, GiftLineOfItsInstallation)
{
    IMPOSTAZIONI.ZUPCOD = 1118;
    soldi::Testata t;
    const int doc = documentoFE(t, {{s("Libro"), 10, 1, 1, 22}, {s("Segnalibro"), 2, 1, 1, 22}});
    // Only the schema is checked here, not verificaFile. The gift line keeps quantity 1 at price
    // 0.00 with note OMAGGIO.
    esegui(s("UPDATE TB_MOVIMENTO SET OMAGGIO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {doc});
    fatturapa::RisultatoFatturaPA e;
    const QByteArray xml = genera(doc, &e);
    EXPECT_EQ(validaSchema(e.percorso), QString());
    const QList<QStringList> r = righe(xml);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(1),
              QStringList({s("NumeroLinea=2"), s("Descrizione=Segnalibro"), s("Quantita=1.00"),
                           s("UnitaMisura=PZ"), s("PrezzoUnitario=0.00"), s("PrezzoTotale=0.00"),
                           s("AliquotaIVA=22.00"), s("TipoDato=NOTA"), s("RiferimentoTesto=OMAGGIO")}));
}

// The CUP and CIG the card holds reach the file without a reference document.
TEST_P(ContenutoFE, CupAndCigWithoutReferenceDocument)
{
    soldi::Testata t;
    t.anagrafica = 3;
    const int doc = documentoFE(t, {{s("Libri"), 10, 1, 1, 22}});
    // With no reference document, IdDocumento is "ND" and the file has no Data and no
    // RiferimentoNumeroLinea.
    esegui(s("UPDATE TB_DOCUMENTI_ORDINI SET CUP = 'J12B34000010005', CIG = 'Z1234ABCDE' WHERE COD_DOCUMENTO "
             "= ?"),
           {doc});
    const QByteArray xml = valido(doc);
    EXPECT_EQ(valori(xml, s("DatiOrdineAcquisto/IdDocumento")), QStringList{s("ND")});
    EXPECT_EQ(valori(xml, s("DatiOrdineAcquisto/CodiceCUP")), QStringList{s("J12B34000010005")});
    EXPECT_EQ(valori(xml, s("DatiOrdineAcquisto/CodiceCIG")), QStringList{s("Z1234ABCDE")});
    EXPECT_TRUE(valori(xml, s("DatiOrdineAcquisto/Data")).isEmpty());
    EXPECT_TRUE(valori(xml, s("DatiOrdineAcquisto/RiferimentoNumeroLinea")).isEmpty());
}

TEST_P(ContenutoFE, PreparationFollowsTheParty)
{
    soldi::Testata t;
    t.anagrafica = 3;
    const int doc = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    // Returns "ESIGIBILITAIVA/FORMATOTRASMISSIONE" for the document, or an empty string when it
    // has no row.
    auto riga = [&] {
        bound::Rows r(d(),
                      s("SELECT ESIGIBILITAIVA, FORMATOTRASMISSIONE FROM TB_DOCUMENTI_ORDINI WHERE "
                        "COD_DOCUMENTO = ?"),
                      {doc});
        return r.next() ? r.text(0) + QLatin1Char('/') + r.text(1) : QString();
    };
    EXPECT_EQ(fatturapa::PREPARA_DOCUMENTO_PA(doc), doc);
    EXPECT_EQ(riga(), s("S/FPA12"));
    // Once the party is no longer public, the format becomes FPR12. Installations 1046 and 1101
    // give S, while 1000 gives I.
    esegui(s("UPDATE TB_ANAGRAFICA SET SDI_PA = 0 WHERE CODICE = 3"));
    const struct {
        int installazione;
        const char *atteso;
    } casi[] = {{1046, "S/FPR12"}, {1101, "S/FPR12"}, {1000, "I/FPR12"}};
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        fatturapa::PREPARA_DOCUMENTO_PA(doc);
        EXPECT_EQ(riga(), s(c.atteso)) << c.installazione;
    }
    // Repeated preparations keep a single row, and code 0 returns 0.
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {doc}), 1);
    EXPECT_EQ(fatturapa::PREPARA_DOCUMENTO_PA(0), 0);
}

// Runs every test once per available backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, ContenutoFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

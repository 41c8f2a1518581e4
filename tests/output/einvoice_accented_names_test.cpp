// An article and a customer whose names hold Ù before their end (a character whose UTF-16 unit ends
// in D9) carried whole on every backend: into a document line taken from the article and saved by
// the editor, into the document's electronic invoice, and through later saves of the article's
// card, which find the row as they read it.

#include "documents/editor/document_editor.h"
#include "masterdata/article_card_logic.h"
#include "output/einvoice_fixture.h"
#include "output/sdi_check.h"
#include "support/test_main.h"

#include <QXmlStreamReader>

namespace
{

using namespace fe;

const QString kArticolo = s("LIBRO DI PIÙ BELLO");
const QString kCliente = s("PIÙ LIBRI SRL");
const QString kVia = s("Via Giù di Là");

class NomiAccentati : public ArchivioFE
{
  protected:
    void SetUp() override
    {
        ArchivioFE::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        IMPOSTAZIONI.PREZZO_IVA = s("N");
        IMPOSTAZIONI.PREZZOA_IVA = s("N");
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, FISC_VIA, FISC_NCIV, CAP, "
              "FISC_LOCALITA, FISC_PROV, SDI_PA, SDI_CODICEDESTINATARIO, FLAG_ARROTONDAMENTO, CONDIZ_PAGA) "
              "VALUES (5, 'C', ?, '02888880156', ?, '7', '10121', 'Torino', 'TO', 0, 'M5UXCR1', 0, 1)"),
            {kCliente, kVia});
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "SC_VENDITA, CODBAR_UNITARIO, COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (20, ?, 'PB1', 1, 25, 15, 0, '8001234567892', 0, 0, 0, 'Pz.', 1, 0)"),
               {kArticolo});
    }
};

// The texts of the elements of an e-invoice named `nome`.
QStringList testi(const QByteArray &xml, const QString &nome)
{
    QStringList trovati;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nome)
            trovati << r.readElementText();
    return trovati;
}

TEST_P(NomiAccentati, ArticoloEClienteInteriNelDocumentoNellaFatturaElettronicaENellaScheda)
{
    // The line takes the article's description, and the save stores it whole.
    documenti::EditorDocumento editor(d(), 5);
    editor.impostaTipo(1);
    ASSERT_TRUE(editor.APRI_DOCUMENTO(0));
    editor.impostaRigaCorrente({});
    ASSERT_TRUE(editor.AGGIUNGI_RIGA(20, 0)) << editor.messaggio().toStdString();
    ASSERT_EQ(editor.righe().size(), 1);
    EXPECT_EQ(editor.righe()[0].descrizione, kArticolo);
    const documenti::EsitoSalvataggio salvato = editor.salva(true);
    ASSERT_TRUE(salvato.salvato) << salvato.messaggio.toStdString();
    const int documento = editor.codice();
    EXPECT_EQ(
        valore(s("SELECT DESCRIZIONE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {documento}).toString(),
        kArticolo);

    // The e-invoice names the article and the customer whole, and the exchange system's controls
    // accept it.
    fatturapa::RisultatoFatturaPA esito;
    const QByteArray xml = genera(documento, &esito);
    ASSERT_TRUE(esito.generata) << esito.errore.toStdString();
    EXPECT_EQ(testi(xml, s("Descrizione")), QStringList{kArticolo});
    EXPECT_EQ(testi(xml, s("Denominazione")).value(1), kCliente);
    EXPECT_EQ(testi(xml, s("Indirizzo")).value(1), kVia);
    if (sdi::disponibile())
        EXPECT_EQ(sdi::errori(esito.percorso), QStringList());

    // The card saves the article as read: another field, then the description itself.
    for (const auto &[colonna, nuovo] : {std::pair{s("PREZZO"), QVariant(27.5)},
                                         std::pair{s("DESCRIZIONE"), QVariant(s("PIÙ E PIÙ BELLO"))}}) {
        const QVariantMap letta = CARICA_RIGA_ARTICOLO(20);
        QVariantMap riga = letta;
        riga.insert(colonna, nuovo);
        QString errore;
        EXPECT_EQ(SALVA_RIGA_ARTICOLO(riga, false, errore, letta), EsitoSalvataggio::Salvato)
            << colonna.toStdString() << ": " << errore.toStdString();
        EXPECT_EQ(valore(s("SELECT %1 FROM TB_ARTICOLO WHERE CODICE = 20").arg(colonna)).toString(),
                  nuovo.toString());
    }
    EXPECT_EQ(CARICA_RIGA_ARTICOLO(20).value(s("DESCRIZIONE")).toString(), s("PIÙ E PIÙ BELLO"));
}

INSTANTIATE_TEST_SUITE_P(Backend, NomiAccentati, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

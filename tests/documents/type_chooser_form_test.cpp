// The document type chooser: the types listed per account kind and installation with their
// numbers and labels, and what confirming a type (button, F8) opens.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "documents/forms/type_chooser_form.h"
#include "support/document_builder.h"
#include "support/test_environment.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include "support/test_main_forms.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

using documenti::EditoreDocumento;
using testtext::s;

// Each test starts from installation 1000, firm 1 and the current year, with a recording notifier
// and a fresh SQLite copy of the upgraded archive. That copy's TB_TIPIDOC holds only the twelve
// types inserted in SetUp, and TearDown puts the saved settings back.
class Scelta : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The global settings are saved whole, so every change the tests make to IMPOSTAZIONI,
        // including the per-case ZUPCOD, is undone in TearDown.
        salvate = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        archivio = testdb::UpgradedArchive::copyFor(db::Backend::SQLite);
        // The first test looks for the PA module executable in this folder, so the folder must lie
        // inside the temporary copy of the archive.
        IMPOSTAZIONI.DB_Secondario = archivio->tempDir() + s("/programmi/");
        // Emptying the table first means the expected lists below depend only on the rows inserted
        // here.
        bound::exec(archivio->db(), s("DELETE FROM TB_TIPIDOC"));
        // Each tuple is code, description, COD_SINT and INFORMAZIONE. Type 7 is the only one with
        // a COD_SINT ("FC"), and the confirm test needs that to tell it apart.
        const std::tuple<int, const char *, const char *, int> tipi[] = {
            {1, "Fattura", "", 1},      {3, "D.d.t.", "", 0},           {5, "Fattura differita", "", 0},
            {10, "Ordine", "", 0},      {21, "Fattura accomp.", "", 0}, {26, "Lotto", "", 0},
            {30, "Preventivo", "", 0},  {41, "Conto deposito", "", 0},  {90, "Nota di debito", "", 0},
            {101, "Fattura PA", "", 0}, {102, "P.A. Nota", "", 0},      {7, "Fattura provvigioni", "FC", 0}};
        for (const auto &[codice, descrizione, sint, info] : tipi)
            bound::exec(
                archivio->db(),
                s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, INFORMAZIONE) VALUES (?, ?, ?, ?)"),
                {codice, s(descrizione), s(sint), info});
    }
    void TearDown() override
    {
        archivio.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = salvate;
    }
    // The codes come back in the order CARICA_TIPI_DOCUMENTO yields them, so comparing with the
    // expected lists also checks the order.
    QList<int> codici(const QString &kind)
    {
        QList<int> c;
        for (const documenti::TipoDocumentoScelta &t : documenti::CARICA_TIPI_DOCUMENTO(kind))
            c << t.CODICE;
        return c;
    }
    std::unique_ptr<testdb::TestDatabase> archivio;
    ZUP_Setting salvate;
};

TEST_F(Scelta, TipiPerGenereEInstallazione)
{
    struct Caso {
        const char *nome;
        int installazione;
        const char *genere;
        bool moduloPa;
        QList<int> attesi;
    };
    // Against the twelve inserted types, a supplier ("F") loses 21 and 30 and gains 26. The PA
    // module file adds 101, installation 1006 adds 101 and 102, and 1031 gives 26 to customers.
    // Under 1009 code 3 appears twice; the second row is the return that NumeriEEtichette finds
    // with COD_SINT "R".
    const Caso casi[] = {
        {"cliente", 1000, "C", false, {1, 3, 5, 7, 10, 21, 30, 41, 90}},
        {"fornitore: niente 21, 30", 1000, "F", false, {1, 3, 5, 7, 10, 26, 41, 90}},
        {"modulo PA presente", 1000, "C", true, {1, 3, 5, 7, 10, 21, 30, 41, 90, 101}},
        {"1006: anche i tipi P.A.", 1006, "C", false, {1, 3, 5, 7, 10, 21, 30, 41, 90, 101, 102}},
        {"1031: il lotto al cliente", 1031, "C", false, {1, 3, 5, 7, 10, 21, 26, 30, 41, 90}},
        {"1009: la resa", 1009, "C", false, {1, 3, 3, 5, 7, 10, 21, 30, 41, 90}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        // The module file is created or removed before each case and removed again after the
        // check, so one case's module never reaches the next.
        QDir().mkpath(IMPOSTAZIONI.DB_Secondario);
        QFile pa(IMPOSTAZIONI.DB_Secondario + s("ZUP_MODULO_PA_12.exe"));
        if (c.moduloPa)
            ASSERT_TRUE(pa.open(QIODevice::WriteOnly));
        else
            pa.remove();
        pa.close();
        EXPECT_EQ(codici(s(c.genere)), c.attesi);
        pa.remove();
    }
}

TEST_F(Scelta, NumeriEEtichette)
{
    // One customer order and one supplier return already numbered this year.
    provadoc::scriviDocumento(archivio->db(), {.tipo = 10, .data = QDate::currentDate(), .numero = s("4")},
                              {}, 1);
    bound::exec(archivio->db(),
                s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (1, 'C', 'ROSSI')"));
    struct Caso {
        const char *nome;
        int installazione;
        const char *genere;
        int tipo;
        const char *sint;
        const char *numero;
        const char *etichetta;
    };
    // A null numero skips the number check, while "" demands an empty number. With order number 4
    // already stored this year, the next proposed order number is 5; no invoice exists yet, so the
    // immediate invoice proposes 1.
    const Caso casi[] = {
        {"ordine del cliente", 1001, "C", 10, "", "5", "Ordine"},
        {"1031: prenotazione", 1031, "C", 10, "", "5", "Prenotazione"},
        {"1129: nessun numero per l'ordine", 1129, "C", 10, "", "", "Ordine"},
        {"fattura immediata", 1000, "C", 1, "", "1", "Fattura Immediata/Accompagnatoria"},
        {"fattura del fornitore: nessun numero", 1000, "F", 1, "", "", "Fattura"},
        {"1009: la resa del cliente", 1009, "C", 3, "R", nullptr, "Resa"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        bool trovato = false;
        for (const documenti::TipoDocumentoScelta &t : documenti::CARICA_TIPI_DOCUMENTO(s(c.genere))) {
            // Both code and COD_SINT must match, since under 1009 code 3 is listed twice.
            if (t.CODICE != c.tipo || t.COD_SINT != s(c.sint))
                continue;
            trovato = true;
            if (c.numero) {
                EXPECT_EQ(t.NUMERO, s(c.numero));
            }
            EXPECT_EQ(t.DOCUMENTO, s(c.etichetta));
        }
        EXPECT_TRUE(trovato);
    }
}

TEST_F(Scelta, ConfermaApreLaFinestraDelTipo)
{
    struct Caso {
        int tipo;
        const char *sint;
        bool f8;
        EditoreDocumento atteso;
    };
    // Type 90 confirms without opening any editor (Nessuno). Type 7 with FC opens the commissions
    // editor and type 5 the deferred one, both through F8; type 1 uses the button.
    const Caso casi[] = {{1, "", false, EditoreDocumento::Generale},
                         {7, "FC", true, EditoreDocumento::Provvigioni},
                         {5, "", true, EditoreDocumento::Differita},
                         {90, "", false, EditoreDocumento::Nessuno}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        TFRM_SELEZIONEDOC f;
        f.TIPO_ANAGRAFICA = s("C");
        f.RAGSOC = s("ROSSI");
        f.CARICA_TIPI_DOCUMENTO();
        f.show();
        EXPECT_EQ(f.findChild<QLabel *>(s("Label1"))->text(), s("Esecuzione del documento su un 'CLIENTE' "));
        auto *griglia = f.findChild<QTableView *>(s("DBG_ELDOC"));
        // Scan the model for the row with the case's code and COD_SINT; ASSERT_LT fails the case
        // when the loop ran off the end without a match.
        int r = 0;
        while (r < f.modello().righe().size() &&
               !(f.modello().riga(r).CODICE == c.tipo && f.modello().riga(r).COD_SINT == s(c.sint)))
            ++r;
        ASSERT_LT(r, f.modello().righe().size());
        griglia->setCurrentIndex(f.modello().index(r, 0));
        if (c.f8)
            QTest::keyClick(griglia, Qt::Key_F8);
        else
            f.findChild<QPushButton *>(s("BottoneConferma"))->click();
        // Either way of confirming hides the chooser and leaves the chosen row in scelto.
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.editore, c.atteso);
        EXPECT_EQ(f.scelto.CODICE, c.tipo);
    }
}

} // namespace

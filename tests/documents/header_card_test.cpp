// The header card's logic on every backend: a save writes only what changed and refuses to
// overwrite another workstation's change; the return flag turns the lines' kind; the source
// document reaches the lines only when changed; a type change takes the new type's next number
// and is refused for a posted document; the duplicate; the deletion with lots and the bookings of
// that document; the discount on every line.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "documents/header_card.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using documenti::SchedaDocumento;

class Scheda : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        for (const char *t : {"TB_PRENOTAZIONI", "TB_LOTTI", "TB_DOCUMENTI_AGENTE", "TB_DOCUMENTI_NOTA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        esegui(s("UPDATE TB_ANAGRAFICA SET PERC_AGENTI = 7.5 WHERE CODICE = 1"));
        Testata t;
        t.tipo = 3;
        t.numero = s("4");
        ddt = documento(t);
        Riga r;
        r.articolo = 501;
        r.prezzo = 10;
        r.qta = 2;
        riga(ddt, r);
        r.articolo = 502;
        riga(ddt, r);
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, PREZZO_ACQ) VALUES (501, 'A', 1)"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, PREZZO_ACQ) VALUES (502, 'B', 1)"));
    }
    QVariant campo(const char *colonna, int codice)
    {
        return valore(s("SELECT %1 FROM TB_DOCUMENTI WHERE CODICE = ?").arg(s(colonna)), {codice});
    }
    void imposta(SchedaDocumento &sc, const char *colonna, const QVariant &v)
    {
        documenti::colonnaTestata(s(colonna))->imposta(sc.testata, v);
    }
    int ddt = 0;
};

TEST_P(Scheda, SalvaSoloIlCambiatoESenzaSovrascrivereAltrePostazioni)
{
    SchedaDocumento sc;
    EXPECT_FALSE(sc.apri(999));
    ASSERT_TRUE(sc.apri(ddt));
    // The agent row is made with the party's percentage.
    EXPECT_DOUBLE_EQ(numero(s("SELECT PERCENTUALE FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = ?"), {ddt}),
                     7.5);

    // Another workstation changes the payment note meanwhile: a save of other fields keeps it.
    esegui(s("UPDATE TB_DOCUMENTI SET PAGAMENTO = 'altrove' WHERE CODICE = ?"), {ddt});
    imposta(sc, "N_COLLI", 3);
    EXPECT_TRUE(sc.salva().salvato);
    EXPECT_EQ(campo("N_COLLI", ddt).toInt(), 3);
    EXPECT_EQ(campo("PAGAMENTO", ddt).toString(), s("altrove"));

    // The same field changed elsewhere: nothing written; the header as stored now with what was
    // typed here on it (one question, about the field both changed); the next save stores it.
    ASSERT_TRUE(sc.apri(ddt));
    esegui(s("UPDATE TB_DOCUMENTI SET N_COLLI = 9, PAGAMENTO = 'di nuovo' WHERE CODICE = ?"), {ddt});
    imposta(sc, "N_COLLI", 5);
    imposta(sc, "PORTO", s("FRANCO"));
    auto notifica = std::make_unique<RecordingNotifier>();
    RecordingNotifier *domande = notifica.get();
    IMPOSTA_NOTIFICA(std::move(notifica));
    const documenti::EsitoScheda esito = sc.salva();
    EXPECT_FALSE(esito.salvato);
    EXPECT_TRUE(esito.riapplicato);
    EXPECT_EQ(esito.messaggio, db::reappliedConflictMessage());
    ASSERT_EQ(domande->messages.size(), 1);
    EXPECT_TRUE(domande->messages.first().contains(s("N_COLLI")));
    IMPOSTA_NOTIFICA(nullptr);
    EXPECT_EQ(campo("N_COLLI", ddt).toInt(), 9);
    EXPECT_EQ(sc.testata.N_COLLI, 5);
    EXPECT_EQ(sc.testata.PORTO, s("FRANCO"));
    EXPECT_EQ(sc.testata.PAGAMENTO, s("di nuovo"));
    EXPECT_TRUE(sc.salva().salvato);
    EXPECT_EQ(campo("N_COLLI", ddt).toInt(), 5);
    EXPECT_EQ(campo("PORTO", ddt).toString(), s("FRANCO"));
    EXPECT_EQ(campo("PAGAMENTO", ddt).toString(), s("di nuovo"));

    // The agent removed: the header follows the agent row.
    esegui(s("UPDATE TB_DOCUMENTI SET COD_AGENTE = 4 WHERE CODICE = ?"), {ddt});
    esegui(s("UPDATE TB_DOCUMENTI_AGENTE SET COD_AGENTE = 4 WHERE COD_DOCUMENTO = ?"), {ddt});
    ASSERT_TRUE(sc.apri(ddt));
    sc.togliAgente();
    EXPECT_TRUE(sc.salva().salvato);
    EXPECT_EQ(campo("COD_AGENTE", ddt).toInt(), 0);
}

TEST_P(Scheda, ResaEProvenienzaSulleRighe)
{
    SchedaDocumento sc;
    ASSERT_TRUE(sc.apri(ddt));
    imposta(sc, "RESA", 1);
    ASSERT_TRUE(sc.salva().salvato);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'C'"), {ddt}).toInt(),
        2);
    // Lines with their own source keep it until the user changes the header's.
    esegui(s("UPDATE TB_MOVIMENTO SET COD_DOCUMENTO_PROV = 77 WHERE COD_DOCUMENTO = ?"), {ddt});
    imposta(sc, "N_COLLI", 2);
    ASSERT_TRUE(sc.salva().salvato);
    EXPECT_EQ(
        valore(s("SELECT MIN(COD_DOCUMENTO_PROV) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(),
        77);
    imposta(sc, "COD_DOCUMENTO_PROV", 88);
    ASSERT_TRUE(sc.salva().salvato);
    EXPECT_EQ(
        valore(s("SELECT MIN(COD_DOCUMENTO_PROV) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(),
        88);
    imposta(sc, "RESA", 0);
    ASSERT_TRUE(sc.salva().salvato);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'S'"), {ddt}).toInt(),
        2);
}

TEST_P(Scheda, CambioTipoConNuovoNumeroRifiutatoSeContabilizzato)
{
    Testata f;
    f.numero = s("6");
    f.data = QDate(2025, 1, 10);
    documento(f);
    SchedaDocumento sc;
    ASSERT_TRUE(sc.apri(ddt));
    const QString proposto = sc.numeroProposto(1);
    imposta(sc, "COD_TIPO", 1);
    const documenti::EsitoScheda esito = sc.salva();
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    EXPECT_TRUE(esito.tipoCambiato);
    EXPECT_EQ(campo("COD_TIPO", ddt).toInt(), 1);
    EXPECT_EQ(campo("MOVIM_NUM", ddt).toString(), s("7"));
    EXPECT_EQ(proposto, s("7"));
    EXPECT_EQ(sc.DOCUMENTO_SCHEDA.COD_TIPO, 1);

    // Posted: the type stays.
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (31, ?, 1, 1)"),
           {ddt});
    ASSERT_TRUE(sc.apri(ddt));
    imposta(sc, "COD_TIPO", 4);
    const documenti::EsitoScheda rifiuto = sc.salva();
    EXPECT_FALSE(rifiuto.salvato);
    EXPECT_TRUE(rifiuto.messaggio.contains(s("scheda contabile n° 31")));
    EXPECT_EQ(campo("COD_TIPO", ddt).toInt(), 1);
    EXPECT_EQ(campo("MOVIM_NUM", ddt).toString(), s("7"));
}

TEST_P(Scheda, DuplicaEliminaESconto)
{
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2, QUADRATURA = 1, PAGAMENTO = 'nota' WHERE CODICE = ?"),
           {ddt});
    SchedaDocumento sc;
    ASSERT_TRUE(sc.apri(ddt));
    const int copia = sc.duplica();
    EXPECT_NE(copia, ddt);
    EXPECT_EQ(campo("STATO_STAMPA", copia).toInt(), 0);
    EXPECT_EQ(campo("QUADRATURA", copia).toInt(), 0);
    EXPECT_EQ(campo("PAGAMENTO", copia).toString(), s("nota"));
    EXPECT_EQ(campo("MOVIM_NUM", copia).toString(), s("4"));
    bound::Rows righe(
        d(),
        s("SELECT ORDINE_2, COD_ARTICOLO, QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
        {copia});
    ASSERT_EQ(righe.size(), 2);
    righe.next();
    EXPECT_EQ(righe.integer(0), 1);
    EXPECT_EQ(righe.integer(1), 501);

    // Discount on every line: SC1 and the articles' purchase price.
    ASSERT_TRUE(sc.apri(copia));
    EXPECT_EQ(sc.scontoSuRighe(25), 2);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND SC1 = 25"), {copia}).toInt(),
        2);
    EXPECT_DOUBLE_EQ(numero(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 501")), 7.5);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND SC1 = 25"), {ddt}).toInt(),
        0);

    // Deleting the copy: its lines and lots go, its bookings wait again, others stay.
    esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO) VALUES (501, 1, 1, ?)"),
           {copia});
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, COD_DITTA, QTA, STATO, COD_ORDINE, QTA_INORDINE) "
             "VALUES (1, 501, 1, 1, 1, ?, 1)"),
           {copia});
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, COD_DITTA, QTA, STATO, COD_ORDINE, QTA_INORDINE) "
             "VALUES (2, 501, 1, 1, 1, 5555, 1)"));
    EXPECT_TRUE(sc.elimina().isEmpty());
    EXPECT_FALSE(campo("CODICE", copia).isValid() && !campo("CODICE", copia).isNull());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {copia}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_LOTTI WHERE COD_DOCUMENTO = ?"), {copia}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_PRENOTAZIONI WHERE CLIENTE = 1")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_PRENOTAZIONI WHERE CLIENTE = 2")).toInt(), 1);
    QFile ctr(NOME_FILE_LOG(s(".ctr"), QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
    ASSERT_TRUE(ctr.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ctr.readAll()).contains(s(" N° PROTOCOLLO ELIMINATO : 4 COD_TIPO : 3")));
}

INSTANTIATE_TEST_SUITE_P(Backend, Scheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

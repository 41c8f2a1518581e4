/*
 * Turns the short header and row descriptions used by tests into the store's document structures
 * and writes them through the document store. testataDocumento and rigaDocumento copy the fields
 * across one by one. scriviDocumento builds a whole document from a header and its rows, gives it
 * the caller's code and hands it to inserisciDocumento. aggiungiRiga converts a single row, ties
 * it to an existing document and hands it to inserisciRiga.
 */
#include "support/document_builder.h"

#include "documents/document_store.h"

namespace provadoc
{

// Copies the test header into the store's header field by field; the document code is not set
// here, and scriviDocumento sets it.
documenti::TestataDocumento testataDocumento(const Testata &t)
{
    documenti::TestataDocumento d;
    d.COD_TIPO = t.tipo;
    d.COD_ANAG = t.anagrafica;
    d.COD_DITTA = t.ditta;
    d.MOVIM_NUM = t.numero;
    d.MOVIM_DATA = t.data;
    d.RESA = t.resa;
    d.PAGATO = t.pagato;
    d.COD_PAGAMENTO = t.pagamento;
    d.SCONTO_INCONDIZIONATO = t.sconto;
    d.IVA_ICLESC = t.ivaInclusa;
    d.SP_TRASPORTO = t.trasporto;
    d.SP_TRASPORTO_IVA = t.trasportoIvato;
    d.COD_IVA_SP_TRASPORTO = t.ivaTrasporto;
    d.SP_INCASSO = t.incasso;
    d.COD_IVA_SP_INCASSO = t.ivaIncasso;
    d.SP_VARIE = t.varie;
    d.SP_VARIE_DESCR = t.varieDescrizione;
    d.FLAG_01 = t.flag01;
    d.FLAG_01_VALORE = t.flag01Valore;
    d.FLAG_02 = t.flag02;
    d.FLAG_02_VALORE = t.flag02Valore;
    d.CODICE_IVA = t.codiceIva;
    d.FLAG_PA = t.flagPa;
    d.COD_VETTORE = t.vettore;
    d.N_COLLI = t.colli;
    d.COD_AGENTE = t.agente;
    d.QUADRATURA = t.quadratura;
    d.STATO_STAMPA = t.statoStampa;
    d.PESO = t.peso;
    d.CAUS_TRASP = t.causale;
    d.DATA_CONSEGNA = t.consegna;
    d.COD_DESTMERCE = t.destinazione;
    d.ESPORTA = t.esporta;
    d.MOVIM_NUM_SUFFISSO = t.suffisso;
    d.COD_MAGAZZINO = t.magazzino;
    d.FLAG_STATO = t.stato;
    d.ASPETTO = t.aspetto;
    d.PORTO = t.porto;
    d.MEZZO_VETTORE = t.mezzoVettore;
    d.NOTE_C01 = t.nota;
    return d;
}

// Copies a test row into the store's row field by field; the owning document's code is not set
// here, and aggiungiRiga sets it.
documenti::RigaDocumento rigaDocumento(const Riga &r)
{
    documenti::RigaDocumento d;
    d.COD_ARTICOLO = r.articolo;
    d.DESCRIZIONE = r.descrizione;
    d.PREZZO = r.prezzo;
    d.QTA = r.qta;
    d.CODICE_IVA = r.codiceIva;
    d.IVA = r.aliquota;
    d.IVAINCLUSA = r.ivaInclusa;
    d.IVAINCLUSAA = r.ivaInclusaA;
    d.TIPO = r.tipo;
    d.SC1 = r.sc1;
    d.SC2 = r.sc2;
    d.SC3 = r.sc3;
    d.OMAGGIO = r.omaggio;
    d.PEZZO = r.pezzo;
    d.SC1_LORDO = r.sc1Lordo;
    d.QTA_RIMASTA = r.qtaRimasta;
    d.QTA_VENDITA = r.qtaVendita;
    d.QTA_TARA = r.qtaTara;
    d.CAUZIONE = r.cauzione;
    // Every row built here gets currency code 1, whatever the Riga holds.
    d.COD_MONETA = 1;
    d.COD_DOCUMENTO_PROV = r.provenienza;
    d.LOTTO = r.lotto;
    d.NOTA = r.nota;
    d.STATO = r.stato;
    d.ORDINE_2 = r.posizione;
    d.FLAG_01 = r.flag01;
    d.DATA_CONSEGNA = r.consegna;
    d.COD_INTERNO = r.interno;
    return d;
}

// The caller's code goes on the converted header, then the document is passed with all its rows to
// inserisciDocumento, and that call's result is returned unchanged.
int scriviDocumento(db::Database &db, const Testata &t, const QList<Riga> &righe, int codice)
{
    documenti::Documento d;
    d.testata = testataDocumento(t);
    d.testata.CODICE = codice;
    for (const Riga &r : righe)
        d.righe.append(rigaDocumento(r));
    return documenti::inserisciDocumento(db, d);
}

// Adds one row to an existing document: the converted row takes that document's code and goes to
// inserisciRiga, whose result is returned.
int aggiungiRiga(db::Database &db, int documento, const Riga &r)
{
    documenti::RigaDocumento d = rigaDocumento(r);
    d.COD_DOCUMENTO = documento;
    return documenti::inserisciRiga(db, d);
}

} // namespace provadoc

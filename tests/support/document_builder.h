#pragma once
// Test documents written as the program writes them: a header and its lines as a test states
// them, stored through the document store.

#include "documents/document.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace provadoc
{

// A header as a test writes it.
struct Testata {
    int tipo = 1;
    int anagrafica = 1;
    QDate data = QDate(2025, 1, 15);
    QString numero = QStringLiteral("1");
    int pagamento = 0;
    double sconto = 0;
    bool ivaInclusa = false; // IVA_ICLESC
    double trasporto = 0;
    bool trasportoIvato = false;
    int ivaTrasporto = 1;
    double incasso = 0;
    int ivaIncasso = 1;
    double varie = 0;
    QString varieDescrizione;
    int flag01 = 0;
    double flag01Valore = 0;
    int flag02 = 0;
    double flag02Valore = 0;
    int codiceIva = 0;
    int flagPa = 0;
    int vettore = 0;
    int colli = 0;
    int agente = 0;
    bool resa = false;
    bool pagato = false;
    int ditta = 1;
    int quadratura = 0;
    int statoStampa = 0;
    double peso = 0;
    QString causale;      // CAUS_TRASP
    QDate consegna;       // DATA_CONSEGNA
    int destinazione = 0; // COD_DESTMERCE
    int esporta = 0;
    QString suffisso; // MOVIM_NUM_SUFFISSO
    int magazzino = 0;
    int stato = 0; // FLAG_STATO
    QString aspetto;
    QString porto;
    bool mezzoVettore = false;
    QString nota; // NOTE_C01
};

// A line as a test writes it.
struct Riga {
    double prezzo = 0;
    double qta = 1;
    int codiceIva = 1;
    double aliquota = 22;
    bool ivaInclusa = false;
    QString tipo = QStringLiteral("S");
    double sc1 = 0, sc2 = 0, sc3 = 0;
    bool omaggio = false;
    QString pezzo = QStringLiteral("PZ");
    int articolo = 99999;
    bool ivaInclusaA = false;
    bool sc1Lordo = false;
    double qtaRimasta = 0; // installations 1005, 1083, 1102
    double qtaVendita = 0; // installation 1048
    double qtaTara = 0;    // installations 1035, 1037, 1096: tare per deposit
    double cauzione = 0;
    QString descrizione = QStringLiteral("riga");
    int provenienza = 0; // COD_DOCUMENTO_PROV
    QString lotto;
    QString nota;
    int stato = 0;
    int posizione = 0; // ORDINE_2; 0: after the last line
    double flag01 = 0;
    QDate consegna;  // DATA_CONSEGNA
    QString interno; // COD_INTERNO
};

documenti::TestataDocumento testataDocumento(const Testata &t);
documenti::RigaDocumento rigaDocumento(const Riga &r);

// Stores the document with its lines under the code given (0: the next free one); returns its code.
int scriviDocumento(db::Database &db, const Testata &t, const QList<Riga> &righe = {}, int codice = 0);
// Adds a line after the document's last; returns its position (ORDINE_2).
int aggiungiRiga(db::Database &db, int documento, const Riga &r);

} // namespace provadoc

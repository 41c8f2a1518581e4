/*
 * Builds a deferred invoice for one party from the delivery notes chosen in the window, and saves
 * it with its links. The object is used in order. The constructor loads the party.
 * APRI_FATTURA_DIFFERITA clears all state and fills the new header's defaults.
 * CARICA_DDT_SELEZIONATI reads each chosen note's totals and transport and recomputes the charges.
 * salva validates, numbers and writes everything through scrivi in one transaction, and cascata
 * then posts the invoice and, where the installation asks for it, prints it. m_testata is the
 * header being edited and, after a save, the header as stored; m_aperta keeps the header as
 * opened; m_codice is non-zero only once the invoice is stored.
 */
#include "documents/editor/deferred_invoice.h"
#include "documents/accounts_after_save.h"
#include "documents/pending_postings.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_accounts.h"
#include "documents/computations.h"
#include "documents/editor/header_lists.h"
#include "documents/printing.h"

#include <QTime>

namespace
{

// The installation variants of the deferred invoice, one row each.
enum class VarianteDifferita {
    Vuoti,               // deposits and returned empties counted
    TestoStandard,       // standard text 1
    PortoFranco,         // carriage paid
    PortoFrancoSemplice, // carriage paid without the warehouse note
    StampaAlSalvataggio, // customers' invoices printed when saved
};

// Built on the first call. Each variant is active for the installations listed with it, which
// callers check through attiva.
const installazione::Varianti<VarianteDifferita> &variantiDifferita()
{
    static const installazione::Varianti<VarianteDifferita> tabella{
        {VarianteDifferita::Vuoti, {1118}},
        {VarianteDifferita::TestoStandard, {1002, 1009, 1048, 1075, 1083, 1102, 1005, 1012}},
        {VarianteDifferita::PortoFranco, {1005, 1012}},
        {VarianteDifferita::PortoFrancoSemplice, {1005}},
        {VarianteDifferita::StampaAlSalvataggio, {1006, 1008, 1012, 1016, 1027, 1028}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

const QString kNessunDdt = QStringLiteral("ATTENZIONE, non è stato selezionato nessun documento ! ");

// A value that does not fit its column.
struct ValoreRifiutato {
    QString messaggio;
};

// A note billed by another workstation since it was chosen.
struct GiaFatturato {
    QString documento;
};

// Two-decimal rounding, applied to every per-note amount and to the charges derived from them.
double arrotonda2(double v)
{
    return ARROTONDA_DECIMALI(2, v);
}

} // namespace

QString messaggioNessunDdt()
{
    return kNessunDdt;
}

// The party is loaded once, here. APRI_FATTURA_DIFFERITA refuses to open when the load left CODICE
// at 0 or less.
FatturaDifferita::FatturaDifferita(db::Database &db, int anagrafica) : m_db(db)
{
    CARICA_ANAGRAFICA_DA_DATABASE(anagrafica, true, m_anagrafica);
}

bool FatturaDifferita::APRI_FATTURA_DIFFERITA()
{
    if (m_anagrafica.CODICE <= 0)
        return false;
    // Everything left from a previous invoice on the same object is cleared, so the object can be
    // opened again for the next invoice.
    m_testata = TestataDocumento();
    m_codice = 0;
    ddt.clear();
    totaleScelti = 0;
    pa = RECORD_PA();
    data = QDate::currentDate();
    ricevimento = data;
    autoNumero = true;
    // Reimbursement starts switched on only when the party has a positive percentage.
    rivalsa = m_anagrafica.PERC_RIVALSA > 0;

    // The new header's defaults.
    const RECORD_PAGAMENTI &p = m_anagrafica.PAGAMENTI;
    const QTime ora = QTime::currentTime();
    m_testata.CODICE_LISTINO = m_anagrafica.LISTINO_DEFAULT;
    m_testata.COD_PAGAMENTO = p.CODICE;
    m_testata.PAGATO = p.PAGATO ? 1 : 0;
    m_testata.COD_IVA_SP_TRASPORTO = IMPOSTAZIONI.COD_IVA_SPEDIZIONE;
    m_testata.SP_TRASPORTO_IVA = IMPOSTAZIONI.IVA_SPEDIZIONE == QLatin1String("S") ? 1 : 0;
    m_testata.COD_AGENTE = m_anagrafica.COD_AGENTE;
    m_testata.ORA = ora.hour();
    m_testata.MINUTI = ora.minute();
    m_testata.COD_IVA_SP_INCASSO = IMPOSTAZIONI.COD_IVA_INCASSO;
    m_testata.ESPORTA = 0;
    m_testata.IMPORTO_ARROTONDAMENTO = 0.0;
    m_testata.FLAG_PA = m_anagrafica.SDI_PA;
    m_testata.FLAG_VUOTI = variantiDifferita().attiva(VarianteDifferita::Vuoti) ? 1 : 0;
    m_testata.SP_VARIE_DESCR = QStringLiteral("Spese Generiche");
    m_testata.SP_VARIE = m_anagrafica.SP_TRASPORTO;
    m_testata.SCONTO_INCONDIZIONATO = m_anagrafica.SCONTO_INCONDIZIONATO;
    m_testata.SP_TRASPORTO = 0.0;
    m_testata.SP_BOLLI = 0.0;
    m_testata.PAGAMENTO = QString();
    m_testata.PORTO = QString();
    int testo = 0;
    if (variantiDifferita().attiva(VarianteDifferita::TestoStandard))
        testo = 1;
    m_testata.COD_TESTOSTANDARD = testo;
    if (variantiDifferita().attiva(VarianteDifferita::PortoFranco)) {
        m_testata.PORTO = variantiDifferita().attiva(VarianteDifferita::PortoFrancoSemplice)
                              ? QStringLiteral("FRANCO")
                              : QStringLiteral("FRANCO VS. MAGAZZINO A MEZZO CEDENTE");
        m_testata.ASPETTO = QStringLiteral("CARTONI");
        m_testata.CAUS_TRASP = QStringLiteral("VENDITA");
        m_testata.MEZZO_CEDENTE = 1;
    }

    numeroProposto.clear();
    // A number is proposed only for a customer with type 5; otherwise MOVIM_NUM starts empty and
    // has to be typed.
    if (m_anagrafica.COD_TIPO == QLatin1String("C") && tipo == 5) {
        const int n = CALCOLA_NUMERO_PROTOCOLLO(tipo, QStringLiteral("C"), QString(), false, false);
        numeroProposto = n > 0 ? QString::number(n) : QString();
    }
    m_testata.MOVIM_NUM = numeroProposto;

    // The term's collection charges, proposed; the save stores the term's own unless typed over.
    m_testata.COD_TIPO = tipo;
    m_testata.COD_ANAG = m_anagrafica.CODICE;
    // Computed after COD_TIPO and COD_ANAG are set, because the header is what
    // SPESE_INCASSO_TERMINE is given.
    m_testata.SP_INCASSO = SPESE_INCASSO_TERMINE(m_testata, leggiTermineIncasso(m_db, p.CODICE));
    // m_aperta keeps the header as opened. scrivi passes it to SPESE_INCASSO_DA_SALVARE so the
    // save can tell typed collection charges from proposed ones.
    m_aperta = m_testata;

    // Only the code, the description and the short code of the type are kept.
    const TipoDocumento t = leggiTipoDocumento(m_db, tipo);
    tipoDoc = RECORD_TIPO_DOCUMENTO();
    tipoDoc.CODICE = tipo;
    tipoDoc.DESCRIZONE = t.DESCRIZONE;
    tipoDoc.COD_SINT = t.COD_SINT;

    // Read for each invoice, so one customer's causal never reaches the next.
    causale.clear();
    if (tipo == 5)
        causale = bound::scalar(m_db,
                                QStringLiteral("SELECT VALORE_PARAMETRO FROM TB_ANAGRAFICA_PARAMETRI WHERE "
                                               "COD_ANAGRAFICA = ? AND NOME_PARAMETRO = 'CAUSALE_DOC'"),
                                {m_anagrafica.CODICE})
                      .toString()
                      .trimmed();
    return true;
}

// Works on a copy, so asking for another term's charges leaves m_testata unchanged.
double FatturaDifferita::speseIncassoTermine(int pagamento) const
{
    TestataDocumento t = m_testata;
    t.COD_TIPO = tipo;
    t.COD_ANAG = m_anagrafica.CODICE;
    return SPESE_INCASSO_TERMINE(t, leggiTermineIncasso(m_db, pagamento));
}

QString FatturaDifferita::etichettaTipo() const
{
    return QStringLiteral("[") + tipoDoc.COD_SINT + QStringLiteral("] ") + tipoDoc.DESCRIZONE;
}

void FatturaDifferita::CARICA_DDT_SELEZIONATI(const QList<int> &codici)
{
    // The new selection replaces the old one rather than adding to it.
    ddt.clear();
    for (int codice : codici) {
        bound::Rows r(m_db,
                      QStringLiteral("SELECT TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, "
                                     "TB_TIPIDOC.DESCRIZONE, TB_DOCUMENTI.SP_TRASPORTO, "
                                     "TB_DOCUMENTI.SP_TRASPORTO_IVA, TB_DOCUMENTI.COD_IVA_SP_TRASPORTO "
                                     "FROM TB_DOCUMENTI INNER JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = "
                                     "TB_DOCUMENTI.COD_TIPO WHERE TB_DOCUMENTI.CODICE = ?"),
                      {codice});
        // A code no longer in TB_DOCUMENTI is skipped. Because riga counts only the notes kept,
        // the rows stay numbered 1, 2, … without gaps.
        if (!r.next())
            continue;
        DdtScelto d;
        d.codice = codice;
        d.riga = int(ddt.size()) + 1;
        d.documento = r.text(2) + QStringLiteral(" n° ") + r.text(1) + QStringLiteral(" del ") +
                      r.date(0).toString(QStringLiteral("dd/MM/yyyy"));
        ELENCO_UNITAMISURA unita;
        double trasporto = 0;
        // Quantity, VAT, taxable amount and total come from CALCOLA_TOTALI_DOCUMENTO. Its own
        // transport result is not used; the note's header columns are read for transport instead.
        d.quantita = CALCOLA_TOTALI_DOCUMENTO(codice, d.iva, d.imponibile, d.totale, trasporto, unita);
        d.iva = arrotonda2(d.iva);
        d.imponibile = arrotonda2(d.imponibile);
        d.totale = arrotonda2(d.totale);
        // Transport is counted only when the note has a positive SP_TRASPORTO. Column 4 says
        // whether that amount includes VAT, and column 5 is its VAT code.
        if (r.number(3) > 0) {
            const SpeseVarie s = CALCOLA_SPESE_TRASPORTO(r.number(3), r.integer(4) != 0, r.integer(5));
            d.trasportoImponibile = arrotonda2(s.imponibile);
            d.trasportoIvato = arrotonda2(s.imponibile + s.iva);
        }
        ddt << d;
    }
    // The charges are recomputed for the new selection.
    calcolaSpese();
}

void FatturaDifferita::calcolaSpese()
{
    // The sum of the rounded totals, rounded once more.
    totaleScelti = 0;
    double ivato = 0, imponibile = 0;
    for (const DdtScelto &d : std::as_const(ddt)) {
        totaleScelti += d.totale;
        ivato += d.trasportoIvato;
        imponibile += d.trasportoImponibile;
    }
    totaleScelti = arrotonda2(totaleScelti);
    // The notes' transport in the form the invoice enters it (with or without VAT).
    const double trasporto = m_testata.SP_TRASPORTO_IVA ? ivato : imponibile;
    // A sum of zero leaves SP_TRASPORTO as it was, so a value typed when the notes carry no
    // transport is kept.
    if (trasporto > 0)
        m_testata.SP_TRASPORTO = arrotonda2(trasporto);
    // Example: PERC_RIVALSA 4 on notes totalling 1250.00 sets SP_VARIE to 50.00 with the
    // description "RIVALSA", replacing the party's default charge.
    if (rivalsa && m_anagrafica.PERC_RIVALSA > 0) {
        m_testata.SP_VARIE = arrotonda2(m_anagrafica.PERC_RIVALSA * totaleScelti / 100);
        m_testata.SP_VARIE_DESCR = QStringLiteral("RIVALSA");
    }
}

void FatturaDifferita::cambiaDettaglio(int riga)
{
    // Rows out of range are ignored. A value of 1 becomes 0, and any other value becomes 1.
    if (riga >= 0 && riga < ddt.size())
        ddt[riga].dettaglio = ddt.at(riga).dettaglio == 1 ? 0 : 1;
}

void FatturaDifferita::impostaPA(bool attiva)
{
    m_testata.FLAG_PA = attiva ? 1 : 0;
    // The number is proposed again with the PA flag passed to the numbering. Turning PA on also
    // turns autoNumero off, so salva rechecks the number only while it is still the proposed one.
    const int n = CALCOLA_NUMERO_PROTOCOLLO(tipo, QStringLiteral("C"), QString(), false, attiva);
    numeroProposto = n > 0 ? QString::number(n) : QString();
    m_testata.MOVIM_NUM = numeroProposto;
    autoNumero = !attiva;
    pa = RECORD_PA();
    // The PA data are cleared and, when PA is on, reloaded, so turning PA off drops the previous
    // data.
    if (attiva)
        CARICA_RECORD_PA_DA_DATABASE(m_anagrafica.CODICE, true, pa);
}

void FatturaDifferita::scrivi(int numero, const QString &numeroScelto)
{
    // Works on a copy. m_testata and m_codice change only at the very end, so a failed run leaves
    // the window's header as it was.
    TestataDocumento t = m_testata;
    t.CODICE = 0;
    // A number from the numbering overrides the typed one; 0 keeps numeroScelto.
    t.MOVIM_NUM = numero > 0 ? QString::number(numero) : numeroScelto;
    t.MOVIM_DATA = data;
    t.COD_TIPO = tipo;
    t.COD_ANAG = m_anagrafica.CODICE;
    t.STATO_STAMPA = 0;
    t.QUADRATURA = 0;
    t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    t.SP_INCASSO = SPESE_INCASSO_DA_SALVARE(m_db, &m_aperta, t);
    const QString suffisso =
        bound::scalar(m_db, QStringLiteral("SELECT NUMERAZIONE FROM TB_DITTA WHERE CODICE = ?"),
                      {IMPOSTAZIONI.CODICEDITTA})
            .toString()
            .trimmed();
    // The company's NUMERAZIONE is used as the suffix only when it is not empty; otherwise the
    // header keeps its own suffix.
    if (!suffisso.isEmpty())
        t.MOVIM_NUM_SUFFISSO = suffisso;
    const int codice = inserisciTestata(m_db, t);
    t.CODICE = codice;
    // Marked as pending posting in the same transaction, which matches segnata in cascata's
    // posting request.
    segnaDaContabilizzare(m_db, codice);

    // The e-invoice row; a public body's with its data.
    if (t.FLAG_PA == 1) {
        const int anagraficaPa = pa.COD_ANAGRAFICA > 0 ? pa.COD_ANAGRAFICA : m_anagrafica.CODICE;
        // With PROGRESSIVO_INVIO 0, that column is left out of the insert.
        if (pa.PROGRESSIVO_INVIO != 0)
            bound::exec(m_db,
                        QStringLiteral("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, "
                                       "CIG, PROGRESSIVO_INVIO, ESIGIBILITAIVA, FORMATOTRASMISSIONE) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?)"),
                        {codice, anagraficaPa, pa.CUP, pa.CIG, pa.PROGRESSIVO_INVIO, pa.ESIGIBILITAIVA,
                         pa.FORMATO_TRASMISSIONE});
        else
            bound::exec(m_db,
                        QStringLiteral("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, "
                                       "CIG, ESIGIBILITAIVA, FORMATOTRASMISSIONE) VALUES (?, ?, ?, ?, ?, ?)"),
                        {codice, anagraficaPa, pa.CUP, pa.CIG, pa.ESIGIBILITAIVA, pa.FORMATO_TRASMISSIONE});
        // The purchase document the body named: a companion header of type 101.
        if (pa.COD_DOCUMENTO > 0) {
            bound::Rows acquisto(
                m_db, QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI WHERE CODICE = ?"),
                {pa.COD_DOCUMENTO});
            // The companion header is written only when the named document exists and has a
            // non-blank number.
            if (acquisto.next() && !acquisto.text(0).trimmed().isEmpty()) {
                TestataDocumento compagna;
                compagna.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
                compagna.COD_ANAG = m_anagrafica.CODICE;
                compagna.COD_DOCUMENTO_PROV = codice;
                compagna.COD_TIPO = 101;
                compagna.MOVIM_NUM = acquisto.text(0);
                compagna.MOVIM_DATA = acquisto.date(1);
                inserisciTestata(m_db, compagna);
            }
        }
    } else {
        // Every invoice gets its TB_DOCUMENTI_ORDINI row; without PA, fixed values are written.
        bound::exec(
            m_db,
            QStringLiteral("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG, "
                           "ESIGIBILITAIVA, FORMATOTRASMISSIONE) VALUES (?, ?, '', '', 'I', 'FPR12')"),
            {codice, m_anagrafica.CODICE});
    }

    // The links: each note is billed only if no other invoice took it meanwhile.
    for (const DdtScelto &d : std::as_const(ddt)) {
        // marcati counts the rows raised to STATO_STAMPA 2. A note already at 2 or above is left
        // unchanged and counts 0.
        const int marcati =
            bound::exec(m_db,
                        QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE = ? AND "
                                       "(STATO_STAMPA IS NULL OR STATO_STAMPA < 2)"),
                        {d.codice});
        const int collegati =
            bound::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"),
                          {d.codice})
                .toInt();
        // A note deleted since it was chosen is no longer there to bill: nothing is written.
        if (marcati == 0 &&
            !bound::lockedRowExists(m_db, QStringLiteral("TB_DOCUMENTI"), QStringLiteral("CODICE"), d.codice))
            throw db::DbError::conflict(QStringLiteral("TB_DOCUMENTI %1").arg(d.codice));
        // Either the note was already at 2 or a TB_DIFFERITI row already links it. scrivi then
        // throws GiaFatturato, and salva reports the note by its title.
        if (marcati != 1 || collegati > 0)
            throw GiaFatturato{d.documento};
        // STATO takes the note's detail flag and ORDINE its row in the selection.
        bound::exec(
            m_db,
            QStringLiteral("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES "
                           "(?, ?, ?, ?)"),
            {codice, d.codice, d.dettaglio, d.riga});
    }

    // The party's causal is stored as a tagged note, only for type 5 and only when one was read at
    // opening.
    if (tipo == 5 && !causale.isEmpty())
        bound::exec(
            m_db,
            QStringLiteral("INSERT INTO TB_DOCUMENTI_NOTA (COD_ANAGRAFICA, COD_DOCUMENTO, NOTA) VALUES "
                           "(?, ?, ?)"),
            {m_anagrafica.CODICE, codice, QStringLiteral("<%CAUSALE_DOC:") + causale + QStringLiteral("%>")});
    // Set last, so they change only on a run that wrote every row.
    m_codice = codice;
    m_testata = t;
}

EsitoFatturaDifferita FatturaDifferita::salva()
{
    EsitoFatturaDifferita e;
    // Saving the same object twice is refused; APRI_FATTURA_DIFFERITA clears m_codice for the next
    // invoice.
    if (m_codice > 0) {
        e.messaggio = QStringLiteral("La fattura è già stata salvata.");
        return e;
    }
    if (ddt.isEmpty()) {
        e.messaggio = kNessunDdt;
        return e;
    }
    const QString numero = m_testata.MOVIM_NUM.trimmed();
    const bool cliente = m_anagrafica.COD_TIPO == QLatin1String("C");
    // assegna means the numbering assigns the number: a customer, type 5, with autoNumero on.
    const bool assegna = autoNumero && cliente && tipo == 5;
    const bool pubblica = m_testata.FLAG_PA == 1;
    // ricontrolla means the window still shows the proposed number, so it is taken again under the
    // numbering lock in case another workstation has used it meanwhile.
    const bool ricontrolla = !assegna && !numeroProposto.isEmpty() && numero == numeroProposto;
    try {
        // Every check comes before any write. An empty number is refused unless the numbering
        // assigns one; then the lengths and the date are checked.
        if (numero.isEmpty() && !assegna)
            throw ValoreRifiutato{
                QStringLiteral("Numero documento mancante: il documento non è stato salvato.")};
        if (numero.size() > 20)
            throw ValoreRifiutato{db::invalidValueMessage(QStringLiteral("N° documento"),
                                                          QStringLiteral("al massimo 20 caratteri"))};
        if (m_testata.PORTO.size() > 50)
            throw ValoreRifiutato{
                db::invalidValueMessage(QStringLiteral("Porto"), QStringLiteral("al massimo 50 caratteri"))};
        if (m_testata.PAGAMENTO.size() > 100)
            throw ValoreRifiutato{db::invalidValueMessage(QStringLiteral("Pagamento"),
                                                          QStringLiteral("al massimo 100 caratteri"))};
        if (!data.isValid())
            throw ValoreRifiutato{
                db::invalidValueMessage(QStringLiteral("Data"), QStringLiteral("data non valida"))};

        const TestataDocumento prima = m_testata;
        db::retryOnDeadlock(m_db, [&] {
            // Each retry starts again from the header as it was before the first attempt.
            m_testata = prima;
            m_codice = 0;
            if (assegna || ricontrolla) {
                SCRIVI_DOCUMENTO_NUMERATO(
                    {tipo, QStringLiteral("C"), QString(), false, !assegna && pubblica}, [&](int dato) {
                        if (assegna) {
                            // Stored with another number than the window showed: said.
                            e.stato = numero.isEmpty() || numero == QString::number(dato)
                                          ? QString()
                                          : QStringLiteral("Il numero %1 è stato preso da un'altra "
                                                           "postazione: il documento ha il numero %2.")
                                                .arg(numero)
                                                .arg(dato);
                            scrivi(dato, numero);
                        } else if (dato > numeroProposto.toInt()) {
                            e.stato = QStringLiteral("Il numero %1 è stato preso da "
                                                     "un'altra postazione: il documento "
                                                     "ha il numero %2.")
                                          .arg(numeroProposto)
                                          .arg(dato);
                            scrivi(dato, numero);
                        } else {
                            scrivi(0, numero);
                        }
                    });
            } else {
                // A number typed by hand, or a supplier's invoice, is written as given in a plain
                // transaction, without the numbering lock.
                db::Transaction tr(m_db);
                scrivi(0, numero);
                tr.commit();
            }
        });
    } catch (const ValoreRifiutato &v) {
        e.messaggio = v.messaggio;
        return e;
    } catch (const GiaFatturato &g) {
        // Reset so the object still counts as unsaved and salva can be called again.
        m_codice = 0;
        e.messaggio = QStringLiteral("Il documento %1 è già stato fatturato da un'altra postazione: la "
                                     "fattura non è stata salvata.")
                          .arg(g.documento);
        return e;
    } catch (const db::DbError &err) {
        m_codice = 0;
        e.messaggio = err.message();
        // The number message is dropped, because with nothing saved it no longer holds.
        e.stato.clear();
        return e;
    }
    e.salvato = true;
    // Cleared so the saved number is not taken as a proposal afterwards.
    numeroProposto.clear();
    e.cascata = cascata();
    return e;
}

EsitoCascata FatturaDifferita::cascata()
{
    EsitoCascata esito;
    const QString genere = m_anagrafica.COD_TIPO;
    // Each step goes through ESEGUI_PASSO with the invoice number, the step's name and the advice
    // shown with it.
    const auto passo = [&](const QString &nome, const QString &consiglio,
                           const std::function<void()> &lavoro) {
        return ESEGUI_PASSO(esito.avvisi, m_testata.MOVIM_NUM, nome, consiglio, lavoro);
    };

    // Posted once as stored, a customer's card with the date of receipt its due dates count from;
    // a supplier's card opened.
    Documento salvato;
    // Only the header is filled, taken as scrivi stored it.
    salvato.testata = m_testata;
    RichiestaContabile richiesta;
    richiesta.nuovo = true;
    richiesta.tipoAnagrafica = genere;
    richiesta.schedaFornitore = true;
    richiesta.segnata = true; // marked by the save
    // Only a customer's card gets the date of receipt.
    if (genere == QLatin1String("C"))
        richiesta.ricevimento = ricevimento;
    const EsitoContabile contabile = DOPO_SALVATAGGIO_CONTABILE(salvato, richiesta);
    esito.scheda = contabile.scheda;
    esito.avvisi << contabile.avvisi;

    if (genere == QLatin1String("C") && variantiDifferita().attiva(VarianteDifferita::StampaAlSalvataggio))
        passo(QStringLiteral("la stampa"), QStringLiteral("stampare la fattura dall'elenco dei documenti."),
              [&] { esito.stampato = ESEGUI_STAMPA_DOCUMENTO(m_codice, 1, -1, QStringLiteral("N")); });
    SCRIVI_LOG(QStringLiteral("Fattura differita %1 salvata (documento %2, %3 ddt).")
                   .arg(m_testata.MOVIM_NUM)
                   .arg(m_codice)
                   .arg(ddt.size()),
               QStringLiteral(".log"));
    return esito;
}

} // namespace documenti

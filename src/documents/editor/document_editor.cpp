#include "documents/editor/document_editor.h"

#include "core/records/loaders_articles.h"
#include "documents/coverage.h"
#include "documents/editor/save_cascade.h"
#include "reservations/engine.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"
#include "core/services/currency.h"
#include "core/services/sound_cues.h"
#include "documents/model.h"
#include "documents/vat_codes.h"
#include "masterdata/price_lists.h"

#include <QHash>
#include <QSet>

namespace documenti
{

namespace
{

const QString kMancaIva = QStringLiteral("Manca il codice IVA !");
const QString kModificato = QStringLiteral(
    "Il record è stato modificato o cancellato da un'altra postazione: i dati vengono ricaricati.");

// Installations where a repeated article adds to its first row.
const QList<int> kSommaRighe{1008, 1010, 1012, 1013, 1014, 1017, 1018, 1019, 1020, 1021,
                             1027, 1031, 1032, 1033, 1034, 1036, 1044, 1045, 1051, 1053,
                             1057, 1078, 1079, 1082, 1086, 1090, 1093, 2022};

const QSet<QString> kLogiche{QStringLiteral("RESA"),
                             QStringLiteral("PAGATO"),
                             QStringLiteral("SP_TRASPORTO_IVA"),
                             QStringLiteral("IVA_ICLESC"),
                             QStringLiteral("MEZZO_VETTORE"),
                             QStringLiteral("MEZZO_CEDENTE"),
                             QStringLiteral("MEZZO_CESSIONARIO")};
const QSet<QString> kTesti{QStringLiteral("MOVIM_NUM"), QStringLiteral("PORTO"), QStringLiteral("ASPETTO"),
                           QStringLiteral("CAUS_TRASP")};
const QSet<QString> kDecimali{QStringLiteral("SP_TRASPORTO"), QStringLiteral("PESO")};

// A header value in the form the editor compares and writes.
QVariant normalizza(const QString &colonna, const QVariant &v)
{
    if (v.isNull())
        return v;
    if (colonna == QLatin1String("MOVIM_DATA")) {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    if (kLogiche.contains(colonna))
        return v.toInt() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1
                                                                                                       : 0;
    if (kTesti.contains(colonna))
        return v.toString();
    if (kDecimali.contains(colonna))
        return v.toDouble();
    return v.toInt();
}

QVariant valoreSql(const QString &colonna, const QVariant &v)
{
    if (colonna == QLatin1String("MOVIM_DATA") && !v.isNull())
        return bound::day(v.toDate());
    return v;
}

// Orders whose lines all stand carried are closed.
void chiudiOrdini(db::Database &db, const QSet<int> &ordini)
{
    for (int ordine : ordini) {
        const int aperte =
            bound::scalar(db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                         "(STATO IS NULL OR STATO <> 11)"),
                          {ordine})
                .toInt();
        if (aperte == 0)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ? AND COD_TIPO = 10 "
                               "AND QUADRATURA = 0"),
                {ordine});
    }
}

// The header was changed by another workstation since it was read.
struct ModificatoAltrove {
};
// A value refused before writing.
struct ValoreNonValido {
    QString messaggio;
};

} // namespace

const QStringList &colonneTestataEditor()
{
    static const QStringList colonne{QStringLiteral("CODICE"),
                                     QStringLiteral("COD_TIPO"),
                                     QStringLiteral("COD_ANAG"),
                                     QStringLiteral("COD_DITTA"),
                                     QStringLiteral("MOVIM_NUM"),
                                     QStringLiteral("MOVIM_DATA"),
                                     QStringLiteral("RESA"),
                                     QStringLiteral("COD_PAGAMENTO"),
                                     QStringLiteral("PAGATO"),
                                     QStringLiteral("COD_AGENTE"),
                                     QStringLiteral("SP_TRASPORTO"),
                                     QStringLiteral("SP_TRASPORTO_IVA"),
                                     QStringLiteral("IVA_ICLESC"),
                                     QStringLiteral("CODICE_LISTINO"),
                                     QStringLiteral("COD_TESTOSTANDARD"),
                                     QStringLiteral("FLAG_STATO_02"),
                                     QStringLiteral("COD_DESTMERCE"),
                                     QStringLiteral("STATO_STAMPA"),
                                     QStringLiteral("QUADRATURA"),
                                     QStringLiteral("N_COLLI"),
                                     QStringLiteral("PESO"),
                                     QStringLiteral("PORTO"),
                                     QStringLiteral("ASPETTO"),
                                     QStringLiteral("CAUS_TRASP"),
                                     QStringLiteral("COD_VETTORE"),
                                     QStringLiteral("MEZZO_VETTORE"),
                                     QStringLiteral("MEZZO_CEDENTE"),
                                     QStringLiteral("MEZZO_CESSIONARIO")};
    return colonne;
}

QString AnagraficaEditor::nome() const
{
    return RAGSOC.isEmpty() ? COGNOME + QLatin1Char(' ') + NOME : RAGSOC;
}

AnagraficaEditor leggiAnagraficaEditor(db::Database &db, int codice)
{
    AnagraficaEditor a;
    a.CODICE = codice;
    bound::Rows r(db,
                  QStringLiteral("SELECT COD_TIPO, COD_INTERNO, RAGSOC, RAGSOC2, COGNOME, NOME, FISC_PROV, "
                                 "LISTINO_DEFAULT, CONDIZ_PAGA, COD_AGENTE, COD_SUBCATCLI, PERC_RIVALSA "
                                 "FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {codice});
    if (!r.next())
        return a;
    a.trovata = true;
    a.COD_TIPO = r.text(0).trimmed().toUpper();
    a.COD_INTERNO = r.text(1);
    a.RAGSOC = r.text(2);
    a.RAGSOC2 = r.text(3);
    a.COGNOME = r.text(4);
    a.NOME = r.text(5);
    a.FISC_PROV = r.text(6);
    a.LISTINO_DEFAULT = r.integer(7);
    a.CONDIZ_PAGA = r.integer(8);
    a.COD_AGENTE = r.integer(9);
    a.COD_SUBCATCLI = r.integer(10);
    a.PERC_RIVALSA = r.number(11);
    return a;
}

EditorDocumento::EditorDocumento(db::Database &db, int anagrafica)
    : m_db(db), m_anagrafica(leggiAnagraficaEditor(db, anagrafica))
{
    rivalsa = m_anagrafica.PERC_RIVALSA > 0;
}

EditorDocumento::~EditorDocumento() = default;

void EditorDocumento::setCampo(const QString &nome, const QVariant &valore)
{
    if (colonneTestataEditor().contains(nome))
        m_testata[nome] = normalizza(nome, valore);
}

bool EditorDocumento::APRI_DOCUMENTO(int codice)
{
    // Notes left by an earlier editor are never stored on this document; a work file still
    // present keeps its notes until the user chooses (scartaFileLavoro).
    if (esistente || !fileLavoroPresente())
        m_note.cancellaTutte();
    if (esistente) {
        QString sql = QStringLiteral("SELECT ") + colonneTestataEditor().join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM TB_DOCUMENTI WHERE CODICE = ?");
        bound::Rows r(m_db, sql, {codice});
        if (!r.next())
            return false;
        m_testata.clear();
        m_letta.clear();
        for (int i = 0; i < colonneTestataEditor().size(); ++i) {
            const QString &c = colonneTestataEditor().at(i);
            m_letta[c] = r.value(i);
            m_testata[c] = normalizza(c, r.value(i));
        }
        m_codice = codice;
        tipo = m_testata.value(QStringLiteral("COD_TIPO")).toInt();
        numeroProposto.clear();
        InsiemeLotti = leggiLottiDocumento(m_db, codice);
        return true;
    }
    nuovaTestata();
    proponiNumero();
    return true;
}

void EditorDocumento::nuovaTestata()
{
    m_testata.clear();
    m_letta.clear();
    m_codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
    const bool cliente = m_anagrafica.cliente();
    bool ivaInclusa = false;
    if (cliente && IMPOSTAZIONI.PREZZO_IVA == QLatin1String("S"))
        ivaInclusa = true;
    if (installazione::in({1006, 1008, 1014, 1017, 1027, 1028, 1057}))
        ivaInclusa = true;
    if (installazione::in({1016, 1046}))
        ivaInclusa = false;
    setCampo(QStringLiteral("CODICE"), m_codice);
    setCampo(QStringLiteral("COD_TIPO"), tipo);
    setCampo(QStringLiteral("COD_ANAG"), m_anagrafica.CODICE);
    setCampo(QStringLiteral("COD_DITTA"), IMPOSTAZIONI.CODICEDITTA);
    setCampo(QStringLiteral("SP_TRASPORTO_IVA"), IMPOSTAZIONI.IVA_SPEDIZIONE == QLatin1String("S"));
    setCampo(QStringLiteral("COD_AGENTE"), m_anagrafica.COD_AGENTE);
    if (installazione::in({1012}) && tipo == documenti::tipo::DDT) {
        setCampo(QStringLiteral("PORTO"), QStringLiteral("FRANCO"));
        setCampo(QStringLiteral("ASPETTO"), QStringLiteral("CARTONI"));
        setCampo(QStringLiteral("CAUS_TRASP"), QStringLiteral("VENDITA"));
        setCampo(QStringLiteral("MEZZO_CEDENTE"), true);
        ivaInclusa = false;
    }
    if (installazione::in({1029})) {
        setCampo(QStringLiteral("CAUS_TRASP"), QStringLiteral("VENDITA"));
        setCampo(QStringLiteral("ASPETTO"), QStringLiteral("SCATOLE CARTONI"));
    }
    int testo = installazione::in({2022}) ? 1 : 0;
    if (installazione::in({1008}))
        testo = m_anagrafica.COD_SUBCATCLI == 1 ? 1 : 0;
    setCampo(QStringLiteral("COD_TESTOSTANDARD"), testo);
    setCampo(QStringLiteral("IVA_ICLESC"), ivaInclusa);
    setCampo(QStringLiteral("CODICE_LISTINO"), m_anagrafica.LISTINO_DEFAULT);
    setCampo(QStringLiteral("RESA"), codSint == QLatin1String("R"));
    setCampo(QStringLiteral("MOVIM_DATA"), QDate::currentDate());
    setCampo(QStringLiteral("COD_PAGAMENTO"), m_anagrafica.CONDIZ_PAGA);
    setCampo(QStringLiteral("STATO_STAMPA"), 0);
    setCampo(QStringLiteral("QUADRATURA"), 0);
    setCampo(QStringLiteral("FLAG_STATO_02"), 0);
    setCampo(QStringLiteral("COD_DESTMERCE"), 0);
}

void EditorDocumento::proponiNumero()
{
    const bool resa = campo(QStringLiteral("RESA")).toInt() != 0;
    bool numera = false;
    if (m_anagrafica.cliente())
        numera = tra(tipo, {1, 3, 4, 6, 7, 10, 21, 22, 30, 31, 33, 41});
    else if (m_anagrafica.fornitore())
        numera = tipo == documenti::tipo::ORDINE ||
                 (tra(tipo, {3, 41}) && installazione::in({1006, 1016, 1017, 1057, 1060, 1066}));
    if (!numera)
        return;
    const int n = CALCOLA_NUMERO_PROTOCOLLO(tipo, m_anagrafica.COD_TIPO, QString(), resa, false);
    numeroProposto = n > 0 ? QString::number(n) : QString();
    setCampo(QStringLiteral("MOVIM_NUM"), numeroProposto);
}

void EditorDocumento::resaCambiata()
{
    if (!installazione::in({1001, 1004, 1006, 1014, 1016, 1028, 1029, 1030, 1031, 1053}))
        return;
    const bool resa = campo(QStringLiteral("RESA")).toInt() != 0;
    const int n = CALCOLA_NUMERO_PROTOCOLLO(tipo, m_anagrafica.COD_TIPO, QString(), resa, false);
    numeroProposto = n > 0 ? QString::number(n) : QString();
    setCampo(QStringLiteral("MOVIM_NUM"), numeroProposto);
}

bool EditorDocumento::CARICA_RIGHE_DOCUMENTO(int codice)
{
    bound::Rows r(m_db,
                  QStringLiteral("SELECT COD_ARTICOLO, PEZZO, QTA, DESCRIZIONE, PREZZO, SC1, SC2, SC3, IVA, "
                                 "CODICE_IVA, IVAINCLUSA, IVAINCLUSAA, DATA_CONSEGNA, OMAGGIO, "
                                 "COD_DOCUMENTO_PROV, STATO, LOTTO, COD_MONETA, SC1_LORDO, ORDINE_2 "
                                 "FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_1, ORDINE_2"),
                  {codice});
    if (r.size() == 0)
        return false;
    caricamento = true;
    righe.clear();
    bool primo = true;
    while (r.next()) {
        if (primo)
            scontiSulPrezzoFinito = r.integer(18) != 0;
        primo = false;
        RigaGriglia g;
        g.articolo = r.integer(0);
        g.pezzo = r.text(1);
        g.quantita = r.number(2);
        g.descrizione = r.text(3);
        g.prezzo = r.number(4);
        g.sc1 = r.number(5);
        g.sc2 = r.number(6);
        g.sc3 = r.number(7);
        g.aliquota = r.number(8);
        g.codiceIva = r.integer(9);
        g.ivaInclusa = r.integer(10) != 0;
        g.ivaInclusaA = r.integer(11) != 0;
        g.dataConsegna = r.isNull(12) ? QDate() : r.date(12);
        g.omaggio = r.integer(13) != 0 ? QStringLiteral("O") : QString();
        g.provenienza = r.integer(14);
        g.stato = r.integer(15);
        g.lotto = r.text(16);
        g.codMoneta = r.integer(17);
        g.ordine2 = r.integer(19);
        double netto = 0, iva = 0;
        g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
        righe << g;
    }
    provenienza = righe.isEmpty() ? 0 : righe.last().provenienza;
    // The work file holds the stored lines.
    CANCELLA_FILE_LAVORO(codiceFileLavoro());
    for (const RigaGriglia &g : std::as_const(righe)) {
        m_record.setArticolo(g.articolo);
        m_record.setQuantita(g.quantita);
        m_record.setPrezzo(g.prezzo);
        m_record.setAliquota(g.aliquota);
        m_record.setCodiceIva(g.codiceIva);
        m_record.setDescrizione(g.descrizione);
        m_record.setProvenienza(g.provenienza);
        SCRIVI_RECORD_FILE_LAVORO(m_record, false, codiceFileLavoro());
    }
    m_note.cancellaTutte();
    for (int n = 1; n <= righe.size(); ++n)
        m_note.SCRIVI_NOTA_RIGA_FILE(m_db, n, codice, righe.at(n - 1).ordine2);
    caricamento = false;
    CALCOLA_TOTALI_VIDEO(0, 0);
    return true;
}

bool EditorDocumento::fileLavoroPresente() const
{
    return ESISTE_FILE_LAVORO(codiceFileLavoro());
}

void EditorDocumento::scartaFileLavoro()
{
    CANCELLA_FILE_LAVORO(codiceFileLavoro());
    m_note.cancellaTutte();
}

void EditorDocumento::RICARICA_DA_FILE_LAVORO()
{
    const QList<RIGA_FILE_LAVORO> record = LEGGI_FILE_LAVORO(codiceFileLavoro());
    for (const RIGA_FILE_LAVORO &f : record) {
        rigaCorrente = RigaCorrente();
        rigaCorrente.IVA = f.aliquota();
        rigaCorrente.CODICE_IVA = f.codiceIva();
        rigaCorrente.COD_DOCUMENTO_PROV = f.provenienza();
        rigaCorrente.QTA = f.quantita();
        rigaCorrente.PREZZO = f.prezzo();
        rigaCorrente.DESCRIZIONE = f.descrizione();
        provenienza = f.provenienza();
        if (!SOMMA_RIGA_ESISTENTE(f.articolo(), rigaCorrente.QTA))
            AGGIUNGI_RIGA(f.articolo(), 3);
    }
}

void EditorDocumento::appendiRecordLista(int articolo, double quantita, const QString &descrizione)
{
    m_record.setArticolo(articolo);
    m_record.setQuantita(quantita);
    m_record.setScontoMinimo(leggiScontoMinimo());
    m_record.setValore72(0);
    m_record.setDescrizione(descrizione);
    SCRIVI_RECORD_FILE_LAVORO(m_record, false, codiceFileLavoro());
}

double EditorDocumento::leggiScontoMinimo() const
{
    bool ok = false;
    const double v = QString(scontoMinimo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

bool EditorDocumento::AGGIUNGI_RIGA(int articolo, int modo, const ArticoloEditor *letto)
{
    messaggio.clear();
    const bool libera = articolo == ARTICOLO_LIBERO;
    const bool cliente = m_anagrafica.cliente();
    const bool ivaTestata = campo(QStringLiteral("IVA_ICLESC")).toInt() != 0;
    RigaCorrente &rc = rigaCorrente;
    ArticoloEditor a;
    if (libera) {
        a.CODICE = ARTICOLO_LIBERO;
    } else if (letto) {
        a = *letto;
    } else if (!leggiArticoloEditor(m_db, articolo, a)) {
        messaggio = QStringLiteral("Articolo non presente");
        return false;
    }
    int codiceIva = 0;
    bool flag = false;
    QString unita;
    if (libera) {
        codiceIva = rc.CODICE_IVA;
        if (modo == 3)
            flag = (cliente ? IMPOSTAZIONI.PREZZO_IVA : IMPOSTAZIONI.PREZZOA_IVA) == QLatin1String("S");
        else
            flag = cliente ? (installazione::in({1045}) || rc.IVAINCLUSA) : rc.IVAINCLUSAA;
        unita = rc.PEZZO;
    } else {
        const bool rigaPrevale = rc.CODICE_IVA != 0 && ((installazione::in({1045}) && a.COD_IVA == 0) ||
                                                        installazione::in({1016, 1061, 1066, 1068}));
        codiceIva = rigaPrevale ? rc.CODICE_IVA : a.COD_IVA;
        if (esistente || modo == 2)
            flag = rc.IVAINCLUSA;
        else if (!cliente)
            flag = a.IVAINCLUSAA;
        else
            flag = a.IVAINCLUSA && ivaTestata;
        unita = a.PEZZO;
    }
    if (!libera && codiceIva == 0) {
        messaggio = kMancaIva;
        EMETTI_SUONO(1);
        return false;
    }
    const RECORD_IVA record = codiceIva != 0 ? CodiciIva::leggi(m_db, codiceIva) : RECORD_IVA();
    const bool recordEsiste = codiceIva != 0 && record.CODICE == codiceIva;
    if (recordEsiste && rc.IVA == 0)
        rc.IVA = record.VALORE;

    RigaGriglia g;
    g.articolo = articolo;
    g.colonna10 = QStringLiteral("0");
    g.ivaInclusa = flag;
    g.ivaInclusaA = rc.IVAINCLUSAA;
    g.codMoneta = rc.COD_MONETA;
    g.quantita = (modo == 0 || modo == 1) ? 1 : rc.QTA;
    if (modo == 2 || modo == 3) {
        g.aliquota = rc.IVA;
        g.codiceIva = rc.CODICE_IVA;
        g.provenienza = rc.COD_DOCUMENTO_PROV;
    } else {
        g.aliquota = recordEsiste ? record.VALORE : rc.IVA;
        g.codiceIva = recordEsiste ? record.CODICE : codiceIva;
    }
    if (libera && g.codiceIva == 0)
        g.codiceIva = codiceIva;

    double p = 0, d = 0;
    const bool regole = modo == 0 || (modo == 3 && rc.PREZZO == 0);
    if (regole) {
        if (cliente && installazione::in({1012}) && riempiLotti && !libera)
            riempiLotti(articolo);
        ContestoPrezzo c;
        c.tipoAnagrafica = m_anagrafica.COD_TIPO;
        c.listinoAnagrafica = m_anagrafica.LISTINO_DEFAULT;
        c.anagrafica = m_anagrafica.CODICE;
        c.listinoTestata = campo(QStringLiteral("CODICE_LISTINO")).toInt();
        c.ivaInclusaTestata = ivaTestata;
        c.aliquota = g.aliquota;
        c.prezzoRiga = rc.PREZZO;
        c.quantita = g.quantita;
        prezzoDaRegole(m_db, a, c, p, d);
    } else {
        p = rc.PREZZO;
    }
    if (rc.COD_MONETA == 0 && a.COD_VALUTA == 2 && IMPOSTAZIONI.VALUTA_ARTICOLO == QLatin1String("1")) {
        QString simbolo;
        p = CONVERTI_VALUTA(2, 1, simbolo, p);
    }
    g.prezzo = p;
    if (!unita.isEmpty() && unita != QLatin1String(" "))
        g.pezzo = unita;
    else
        g.pezzo = installazione::in({1031, 1053}) ? unita : QStringLiteral("Pz.");
    if (modo == 2) {
        g.sc1 = rc.SC1;
        g.sc2 = rc.SC2;
        g.sc3 = rc.SC3;
        g.dataConsegna = rc.DATA_CONSEGNA;
    } else {
        d = std::max(d, leggiScontoMinimo());
        g.sc1 = d;
    }
    g.codBarre = rc.CODBAR;
    g.stato = esistente ? rc.STATO : 0;
    g.lotto = rc.LOTTO;
    if (flagOmaggio || rc.OMAGGIO)
        g.omaggio = QStringLiteral("O");
    if (installazione::in({1012}))
        g.dataConsegna = campo(QStringLiteral("MOVIM_DATA")).toDate().addYears(1);
    if (modo == 1 || modo == 2)
        g.descrizione = rc.DESCRIZIONE;
    else
        g.descrizione = (libera || !rc.DESCRIZIONE.isEmpty()) ? rc.DESCRIZIONE : a.DESCRIZIONE;
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    flagOmaggio = false;
    righe << g;
    CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
    return true;
}

bool EditorDocumento::scegliArticolo(int articolo)
{
    ArticoloEditor a;
    if (!leggiArticoloEditor(m_db, articolo, a)) {
        messaggio = QStringLiteral("Articolo non presente");
        return false;
    }
    const bool omaggio = flagOmaggio;
    rigaCorrente = RigaCorrente();
    rigaCorrente.OMAGGIO = omaggio;
    bool aggiunta = false;
    if (!SOMMA_RIGA_ESISTENTE(articolo, rigaCorrente.QTA)) {
        appendiRecordLista(articolo, rigaCorrente.QTA, rigaCorrente.DESCRIZIONE);
        aggiunta = AGGIUNGI_RIGA(articolo, 0, &a);
        if (!aggiunta)
            return false;
        if (installazione::in({1033})) {
            const double p = CERCA_PREZZO_PER_QUANTITA(articolo, 0, righe.last().quantita);
            if (p > 0) {
                righe.last().prezzo = p;
                cellaModificata(int(righe.size()) - 1, 4);
            }
        }
    }
    if (installazione::in({1005, 1060}))
        return aggiunta;
    bound::Rows kit(m_db,
                    QStringLiteral("SELECT COD_ELEMENTO, QTA FROM TB_DISTINTABASE "
                                   "WHERE COD_PRODOTTO = ? AND COD_ELEMENTO <> 0"),
                    {articolo});
    while (kit.next()) {
        ArticoloEditor componente;
        if (!leggiArticoloEditor(m_db, kit.integer(0), componente))
            continue;
        rigaCorrente = RigaCorrente();
        rigaCorrente.DESCRIZIONE = componente.DESCRIZIONE;
        rigaCorrente.CODICE_IVA = componente.COD_IVA;
        if (SOMMA_RIGA_ESISTENTE(componente.CODICE, 1))
            continue;
        appendiRecordLista(componente.CODICE, 1, componente.DESCRIZIONE);
        aggiunta = AGGIUNGI_RIGA(componente.CODICE, 1, &componente) || aggiunta;
    }
    return aggiunta;
}

bool EditorDocumento::caricaRigheRichiamate(const QList<std::tuple<int, double, double, int>> &elenco)
{
    bool aggiunta = false;
    for (const auto &[articolo, quantita, prezzo, ordine] : elenco) {
        ArticoloEditor a;
        if (!leggiArticoloEditor(m_db, articolo, a))
            continue;
        rigaCorrente = RigaCorrente();
        rigaCorrente.QTA = quantita;
        rigaCorrente.PREZZO = prezzo;
        rigaCorrente.CODICE_IVA = a.COD_IVA;
        rigaCorrente.COD_DOCUMENTO_PROV = ordine;
        provenienza = ordine;
        aggiunta = AGGIUNGI_RIGA(articolo, 3, &a) || aggiunta;
    }
    return aggiunta;
}

bool EditorDocumento::SOMMA_RIGA_ESISTENTE(int articolo, double quantita)
{
    if (rigaCorrente.OMAGGIO)
        flagOmaggio = true;
    if (!kSommaRighe.contains(installazione::codice()) || articolo == ARTICOLO_LIBERO || flagOmaggio)
        return false;
    for (int r = 0; r < righe.size(); ++r) {
        RigaGriglia &g = righe[r];
        if (g.articolo != articolo || !g.omaggio.isEmpty())
            continue;
        g.quantita += quantita;
        double netto = 0, iva = 0;
        g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
        CALCOLA_TOTALI_VIDEO(articolo, g.quantita);
        return true;
    }
    return false;
}

void EditorDocumento::scartaUltimaRiga()
{
    if (!righe.isEmpty()) {
        if (rigaLotti == righe.size() - 1)
            rigaLotti = -1;
        righe.removeLast();
    }
    CALCOLA_TOTALI_VIDEO(0, 0);
}

bool EditorDocumento::eliminaRiga(int r)
{
    if (righe.size() <= 1 || r < 0 || r >= righe.size())
        return false;
    m_note.rigaEliminata(r + 1, int(righe.size()));
    righe.removeAt(r);
    if (rigaLotti == r)
        rigaLotti = -1;
    else if (rigaLotti > r)
        --rigaLotti;
    CALCOLA_TOTALI_VIDEO(0, 0);
    return true;
}

bool EditorDocumento::quantitaDaLotti(double totale)
{
    if (rigaLotti < 0 || rigaLotti >= righe.size())
        return false;
    righe[rigaLotti].quantita = totale;
    cellaModificata(rigaLotti, 2);
    return true;
}

void EditorDocumento::nuovaRigaLibera()
{
    RigaGriglia g;
    g.articolo = ARTICOLO_LIBERO;
    g.ivaInclusa =
        (m_anagrafica.cliente() ? IMPOSTAZIONI.PREZZO_IVA : IMPOSTAZIONI.PREZZOA_IVA) == QLatin1String("S");
    righe << g;
}

void EditorDocumento::cellaModificata(int r, int colonna)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaGriglia &g = righe[r];
    if (g.articolo == ARTICOLO_LIBERO && g.aliquota != 0)
        g.codiceIva = CERCA_CODICE_IVA(m_db, g.articolo, g.aliquota);
    if (installazione::in({1033}) && colonna == 2 && g.articolo != ARTICOLO_LIBERO) {
        const double p = CERCA_PREZZO_PER_QUANTITA(g.articolo, 0, g.quantita);
        if (p > 0)
            g.prezzo = p;
    }
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    if (colonna != 0 && colonna != 3)
        CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
}

void EditorDocumento::CONFERMA_RIGA(int r, double quantita, double sc1, double sc2, double sc3, double prezzo,
                                    const QString &descrizione)
{
    if (r < 0 || r >= righe.size())
        return;
    RigaGriglia &g = righe[r];
    g.quantita = quantita;
    g.sc1 = sc1;
    g.sc2 = sc2;
    g.sc3 = sc3;
    g.prezzo = prezzo;
    g.descrizione = descrizione;
    double netto = 0, iva = 0;
    g.importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
    CALCOLA_TOTALI_VIDEO(g.articolo, g.quantita);
}

void EditorDocumento::impostaIvaRiga(int r, int codiceIva, double aliquota)
{
    if (r < 0 || r >= righe.size())
        return;
    righe[r].codiceIva = codiceIva;
    righe[r].aliquota = aliquota;
    double netto = 0, iva = 0;
    righe[r].importo = CALCOLA_IMPORTO_RIGA_GRIGLIA(righe[r], netto, iva);
    CALCOLA_TOTALI_VIDEO(righe[r].articolo, righe[r].quantita);
}

void EditorDocumento::impostaRivalsa(bool attiva)
{
    rivalsa = attiva;
    if (!attiva)
        for (int r = 0; r + 1 < righe.size(); ++r)
            if (righe[r].omaggio != QLatin1String("O"))
                righe[r].omaggio = QStringLiteral("0");
    CALCOLA_TOTALI_VIDEO(0, 0);
}

double EditorDocumento::CALCOLA_IMPORTO_RIGA_GRIGLIA(const RigaGriglia &g, double &netto, double &iva) const
{
    RECORD_CALCOLO_RIGA rr;
    rr.PREZZO = g.prezzo;
    rr.SC1 = g.sc1;
    rr.SC2 = g.sc2;
    rr.SC3 = g.sc3;
    rr.QTA = g.quantita;
    rr.IVA = g.aliquota;
    rr.CODICE_IVA = g.codiceIva;
    rr.IVA_INCLUSA = g.ivaInclusa;
    rr.SC1_LORDO = scontiSulPrezzoFinito;
    rr.COD_MONETA = IMPOSTAZIONI.VALUTA_ARTICOLO.toInt();
    rr.OMAGGIO = g.omaggio == QLatin1String("O");
    double prezzoNetto = 0;
    const double importo = CALCOLA_IMPORTO_RIGA(rr, prezzoNetto);
    iva = rr.IVA_RIGA;
    if (campo(QStringLiteral("IVA_ICLESC")).toInt() != 0 && g.ivaInclusa) {
        netto = rr.IMPORTO_RIGA;
        if (installazione::in({1028}))
            return g.prezzo * g.quantita;
        return netto + iva;
    }
    netto = importo;
    return importo;
}

TotaliVideo EditorDocumento::CALCOLA_TOTALI_VIDEO(int articolo, double quantita)
{
    TotaliVideo t;
    const bool vuota = righe.isEmpty() || (righe.size() == 1 && righe.first().articolo == 0);
    const bool ivaTestata = campo(QStringLiteral("IVA_ICLESC")).toInt() != 0;
    double baseRivalsa = 0;
    if (!vuota && !caricamento) {
        QList<RIGA_FILE_LAVORO> record;
        record.reserve(righe.size());
        for (const RigaGriglia &g : std::as_const(righe)) {
            t.quantita += g.quantita;
            t.lordo += g.quantita * g.prezzo;
            double netto = 0, iva = 0;
            double a = CALCOLA_IMPORTO_RIGA_GRIGLIA(g, netto, iva);
            if (g.omaggio.isEmpty() && rivalsa)
                baseRivalsa += g.prezzo * g.quantita;
            if (a > 0 && g.quantita > 0 && g.aliquota == 0 && g.codiceIva == 0 && !installazione::in({1031}))
                t.mancaIva = true;
            t.iva += iva;
            if (ivaTestata && g.ivaInclusa)
                a -= iva;
            t.imponibile += a;
            m_record.setArticolo(g.articolo);
            m_record.setQuantita(g.quantita);
            m_record.setPrezzo(g.prezzo);
            m_record.setAliquota(g.aliquota);
            m_record.setCodiceIva(g.codiceIva);
            m_record.setDescrizione(g.descrizione);
            m_record.setProvenienza(provenienza);
            record << m_record;
        }
        AGGIORNA_RECORD_FILE_LAVORO(record, codiceFileLavoro());
    }
    t.imponibile = ARROTONDA_SOGLIA(QStringLiteral("-"), IMPOSTAZIONI.CIFRE_DECIMALI + 1, t.imponibile);
    t.iva = ARROTONDA_SOGLIA(QStringLiteral("+"), IMPOSTAZIONI.CIFRE_DECIMALI, t.iva);
    t.rivalsa = rivalsa ? baseRivalsa * m_anagrafica.PERC_RIVALSA / 100 : 0;
    t.totale = t.iva + t.imponibile + t.rivalsa;
    if (t.mancaIva)
        messaggio = kMancaIva;
    else if (messaggio == kMancaIva)
        messaggio.clear();
    if (!caricamento)
        t.avvisoReso = CONTROLLA_RESO(m_db, tipo, m_anagrafica.CODICE, articolo, quantita);
    totali = t;
    return t;
}

void EditorDocumento::annulla()
{
    m_note.cancellaTutte();
    if (tipo == documenti::tipo::ORDINE && m_anagrafica.fornitore())
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE TIPO = 'O' AND STATO = 10"));
}

void EditorDocumento::controllaValori() const
{
    const QString numero = campo(QStringLiteral("MOVIM_NUM")).toString();
    if (numero.size() > 20)
        throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("N° documento"),
                                                      QStringLiteral("al massimo 20 caratteri"))};
    for (const QString &c :
         {QStringLiteral("PORTO"), QStringLiteral("ASPETTO"), QStringLiteral("CAUS_TRASP")})
        if (campo(c).toString().size() > 50)
            throw ValoreNonValido{db::invalidValueMessage(c, QStringLiteral("al massimo 50 caratteri"))};
    for (int r = 0; r < righe.size(); ++r) {
        const RigaGriglia &g = righe.at(r);
        if (g.descrizione.size() > 255)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("Descrizione (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 255 caratteri"))};
        if (g.pezzo.size() > 20)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("Pz. (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 20 caratteri"))};
        if (g.lotto.size() > 20)
            throw ValoreNonValido{db::invalidValueMessage(QStringLiteral("LOTTO (riga %1)").arg(r + 1),
                                                          QStringLiteral("al massimo 20 caratteri"))};
    }
}

EsitoSalvataggio EditorDocumento::salva(bool autoNumero)
{
    EsitoSalvataggio e;
    const bool nuovo = !esistente;
    e.nuovo = nuovo;
    const bool cliente = m_anagrafica.cliente();
    const bool resa = campo(QStringLiteral("RESA")).toInt() != 0;
    QString numero = campo(QStringLiteral("MOVIM_NUM")).toString().trimmed();
    if (numero.isEmpty() && !tra(tipo, {10, 30, 31})) {
        numero = m_anagrafica.COD_TIPO + QStringLiteral("%1").arg(tipo, 3, 10, QLatin1Char('0')) +
                 QStringLiteral("%1").arg(m_codice, 8, 10, QLatin1Char('0'));
        e.messaggio = QStringLiteral("! ATTENZIONE !\rNumero documento mancante\rE' stato assegnato un "
                                     "numero automatico al documento .");
    }
    RichiestaNumero richiesta{tipo, m_anagrafica.COD_TIPO, QString(), false, false};
    bool assegna = false;
    if (autoNumero) {
        if (cliente && tra(tipo, {1, 3, 4, 6, 7, 21, 22, 30, 41})) {
            assegna = true;
        } else if (m_anagrafica.fornitore() &&
                   (tipo == documenti::tipo::ORDINE ||
                    (tra(tipo, {3, 41}) && installazione::in({1006, 1017, 1057})))) {
            assegna = true;
            richiesta.reso = resa;
        }
    }
    // A proposed number left unchanged is checked again under the numbering lock.
    const bool ricontrolla = !assegna && !esistente && !numeroProposto.isEmpty() && numero == numeroProposto;
    if (ricontrolla)
        richiesta.reso = resa;
    if (numero.isEmpty() && !assegna && !installazione::in({1011})) {
        e.messaggio = QStringLiteral("Numero documento mancante: il documento non è stato salvato.");
        return e;
    }

    const QMap<QString, QVariant> testataPrima = m_testata;
    const int codicePrima = m_codice;
    const QString propostoPrima = numeroProposto;
    try {
        setCampo(QStringLiteral("MOVIM_NUM"), numero);
        controllaValori();
        auto scrivi = [&](int dato) {
            // Each run starts from the user's values.
            m_testata = testataPrima;
            m_codice = codicePrima;
            QString n = numero;
            if (assegna && dato > 0) {
                n = QString::number(dato);
            } else if (ricontrolla && dato > numeroProposto.toInt()) {
                e.stato =
                    QStringLiteral("Il numero %1 è stato preso da un'altra postazione: il documento ha il "
                                   "numero %2.")
                        .arg(numeroProposto)
                        .arg(dato);
                n = QString::number(dato);
            }
            setCampo(QStringLiteral("MOVIM_NUM"), n);
            const int pagamento = campo(QStringLiteral("COD_PAGAMENTO")).toInt();
            setCampo(QStringLiteral("PAGATO"),
                     bound::scalar(m_db, QStringLiteral("SELECT PAGATO FROM TB_PAGAMENTI WHERE CODICE = ?"),
                                   {pagamento})
                             .toInt() != 0);
            setCampo(QStringLiteral("COD_TIPO"), tipo);
            setCampo(QStringLiteral("COD_ANAG"), m_anagrafica.CODICE);
            setCampo(QStringLiteral("COD_DITTA"), IMPOSTAZIONI.CODICEDITTA);
            const int statoStampa = campo(QStringLiteral("STATO_STAMPA")).toInt();
            if (!esistente || statoStampa == 0 || statoStampa == 1)
                setCampo(QStringLiteral("STATO_STAMPA"), 0);
            int codice = m_codice;
            scriviTestata(codice);
            m_codice = codice;
            setCampo(QStringLiteral("CODICE"), codice);
            const QHash<int, double> uscitePrima = quantitaUscite(codice);
            scriviRighe(codice);
            const QSet<int> ordini = scriviSegni();
            scriviPrelievi(codice);
            m_note.salva(m_db, codice, int(righe.size()), m_posizioni);
            scriviConseguenze(codice, nuovo, uscitePrima);
            chiudiOrdini(m_db, ordini);
        };
        db::retryOnDeadlock(m_db, [&] {
            if (assegna || ricontrolla) {
                SCRIVI_DOCUMENTO_NUMERATO(richiesta, scrivi);
            } else {
                db::Transaction tr(m_db);
                scrivi(0);
                tr.commit();
            }
        });
    } catch (const ValoreNonValido &v) {
        m_testata = testataPrima;
        m_codice = codicePrima;
        e.messaggio = v.messaggio;
        return e;
    } catch (const ModificatoAltrove &) {
        m_testata = testataPrima;
        m_codice = codicePrima;
        e.messaggio = kModificato;
        // The header as another workstation left it; the lines keep the user's input.
        const int codice = m_codice;
        if (!APRI_DOCUMENTO(codice))
            esistente = false;
        return e;
    } catch (const db::DbError &err) {
        m_testata = testataPrima;
        m_codice = codicePrima;
        numeroProposto = propostoPrima;
        e.messaggio = err.message();
        e.stato.clear();
        return e;
    }
    e.salvato = true;
    esistente = true;
    numeroProposto.clear();
    m_segni.clear();
    righePrecedentiPrese.clear();
    m_letta = m_testata;
    // Stored lines now carry their positions.
    for (int r = 0; r < righe.size(); ++r)
        righe[r].ordine2 = m_posizioni.value(r);
    scartaFileLavoro();
    return e;
}

void EditorDocumento::scriviTestata(int &codice)
{
    const QStringList &colonne = colonneTestataEditor();
    if (m_letta.isEmpty()) {
        for (int tentativo = 0;; ++tentativo) {
            QStringList nomi, segni;
            QVariantList valori;
            for (const QString &c : colonne) {
                if (!m_testata.contains(c))
                    continue;
                nomi << c;
                segni << QStringLiteral("?");
                valori << (c == QLatin1String("CODICE") ? QVariant(codice)
                                                        : valoreSql(c, m_testata.value(c)));
            }
            try {
                bound::exec(m_db,
                            QStringLiteral("INSERT INTO TB_DOCUMENTI (%1) VALUES (%2)")
                                .arg(nomi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                            valori);
                return;
            } catch (const db::DbError &e) {
                // Another workstation took this code: the header takes a new one.
                if (!e.isDuplicateKey() || tentativo >= 20)
                    throw;
                CONTROLLA_CHIAVE_DUPLICATA(e);
                const bool inTransazione = m_db.inTransaction();
                const int nuovo = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
                if (inTransazione && !m_db.inTransaction())
                    throw db::DbError(
                        QStringLiteral("Transazione annullata durante la generazione del codice "
                                       "del documento"));
                codice = std::max(codice + 1, nuovo);
                if (codice == ARTICOLO_LIBERO)
                    ++codice;
            }
        }
    }
    // An existing header: only the columns that changed, only where the row still holds them.
    QStringList set, dove;
    QVariantList valoriSet, valoriDove;
    for (const QString &c : colonne) {
        const QVariant ora = m_testata.value(c);
        const QVariant prima = m_letta.value(c);
        if (normalizza(c, ora) == normalizza(c, prima))
            continue;
        set << c + QStringLiteral(" = ?");
        valoriSet << valoreSql(c, ora);
        if (prima.isNull()) {
            dove << c + QStringLiteral(" IS NULL");
        } else {
            dove << c + QStringLiteral(" = ?");
            valoriDove << prima;
        }
    }
    if (set.isEmpty()) {
        if (bound::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"),
                          {codice})
                .toInt() == 0)
            throw ModificatoAltrove{};
        return;
    }
    const int scritte =
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET %1 WHERE CODICE = ? AND %2")
                        .arg(set.join(QStringLiteral(", ")), dove.join(QStringLiteral(" AND "))),
                    valoriSet + QVariantList{codice} + valoriDove);
    if (scritte == 0)
        throw ModificatoAltrove{};
}

void EditorDocumento::scriviRighe(int codice)
{
    const QString tipoRiga =
        TIPO_RIGA(m_anagrafica.COD_TIPO, tipo, campo(QStringLiteral("RESA")).toInt() != 0);
    // Stored lines no longer in the grid go; the others are rewritten in place, new ones appended.
    QSet<int> presenti;
    for (const RigaGriglia &g : std::as_const(righe))
        if (g.ordine2 > 0)
            presenti.insert(g.ordine2);
    bound::Rows esistenti(m_db, QStringLiteral("SELECT ORDINE_2 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"),
                          {codice});
    int ultima = 0;
    while (esistenti.next()) {
        const int o = esistenti.integer(0);
        if (!presenti.contains(o))
            bound::exec(m_db,
                        QStringLiteral("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                        {codice, o});
        ultima = std::max(ultima, o);
    }
    m_posizioni.clear();
    const int moneta = IMPOSTAZIONI.VALUTA_ARTICOLO.toInt();
    for (int r = 0; r < righe.size(); ++r) {
        const RigaGriglia &g = righe.at(r);
        const QVariantList valori{g.articolo,
                                  g.descrizione,
                                  g.prezzo,
                                  g.codMoneta != 0 ? g.codMoneta : moneta,
                                  g.aliquota,
                                  g.quantita,
                                  g.sc1,
                                  g.sc2,
                                  g.sc3,
                                  g.pezzo,
                                  g.codiceIva,
                                  g.ivaInclusa ? 1 : 0,
                                  g.ivaInclusaA ? 1 : 0,
                                  g.stato,
                                  g.provenienza,
                                  g.dataConsegna.isValid() ? bound::day(g.dataConsegna) : QVariant(),
                                  g.lotto,
                                  g.omaggio == QLatin1String("O") ? 1 : 0,
                                  scontiSulPrezzoFinito ? 1 : 0};
        if (g.ordine2 > 0 && presenti.contains(g.ordine2)) {
            bound::exec(
                m_db,
                QStringLiteral("UPDATE TB_MOVIMENTO SET COD_ARTICOLO = ?, DESCRIZIONE = ?, PREZZO = ?, "
                               "COD_MONETA = ?, IVA = ?, QTA = ?, SC1 = ?, SC2 = ?, SC3 = ?, PEZZO = ?, "
                               "CODICE_IVA = ?, IVAINCLUSA = ?, IVAINCLUSAA = ?, STATO = ?, "
                               "COD_DOCUMENTO_PROV = ?, DATA_CONSEGNA = ?, LOTTO = ?, OMAGGIO = ?, "
                               "SC1_LORDO = ?, QTA_RIMASTA = CASE WHEN QTA_RIMASTA > ? THEN ? ELSE "
                               "QTA_RIMASTA END WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                valori + QVariantList{g.quantita, g.quantita, codice, g.ordine2});
            m_posizioni[r] = g.ordine2;
            continue;
        }
        const int posizione = ++ultima;
        bound::exec(
            m_db,
            QStringLiteral("INSERT INTO TB_MOVIMENTO (COD_ARTICOLO, DESCRIZIONE, PREZZO, COD_MONETA, IVA, "
                           "QTA, SC1, SC2, SC3, PEZZO, CODICE_IVA, IVAINCLUSA, IVAINCLUSAA, STATO, "
                           "COD_DOCUMENTO_PROV, DATA_CONSEGNA, LOTTO, OMAGGIO, SC1_LORDO, COD_DOCUMENTO, "
                           "ORDINE_1, ORDINE_2, TIPO) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            valori + QVariantList{codice, posizione, tipoRiga});
        m_posizioni[r] = posizione;
    }
}

QSet<int> EditorDocumento::scriviSegni()
{
    QSet<int> ordini;
    for (const SegnoOrdine &s : std::as_const(m_segni)) {
        QStringList set;
        QVariantList valori;
        if (s.stato >= 0) {
            set << QStringLiteral("STATO = ?");
            valori << s.stato;
        }
        if (s.aggiornaRimasta) {
            set << QStringLiteral("QTA_RIMASTA = ?");
            valori << s.rimasta;
        }
        if (!set.isEmpty() && s.ordine2 == 0)
            bound::exec(m_db,
                        QStringLiteral("UPDATE TB_MOVIMENTO SET %1 WHERE COD_DOCUMENTO = ?")
                            .arg(set.join(QStringLiteral(", "))),
                        valori + QVariantList{s.documento});
        else if (!set.isEmpty())
            bound::exec(m_db,
                        QStringLiteral("UPDATE TB_MOVIMENTO SET %1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?")
                            .arg(set.join(QStringLiteral(", "))),
                        valori + QVariantList{s.documento, s.ordine2});
        if (s.statoStampa >= 0)
            bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = ? WHERE CODICE = ?"),
                        {s.statoStampa, s.documento});
        if (s.rilasciaClienti)
            RILASCIA_ORDINI_CLIENTI(m_db, s.articolo, s.caricata, s.dataOrdine);
        ordini.insert(s.documento);
    }
    return ordini;
}

void EditorDocumento::scriviPrelievi(int codice)
{
    // The source lines taken by "Inserisci selezione", each by its own ORDINE_2; a line already
    // carried by another document keeps its state.
    QSet<int> fonti;
    for (const RigaPrecedente &p : std::as_const(righePrecedentiPrese)) {
        if (p.documento <= 0)
            continue;
        fonti.insert(p.documento);
        int stato = 0;
        QVariant prov = 0;
        if (p.disponibile == 0 && p.spunta == QLatin1String("INSERITO")) {
            stato = 11;
            prov = codice;
        } else if (p.disponibile > 0 && p.caricare > 0) {
            stato = 22;
            prov = codice;
        }
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = ?, COD_DOCUMENTO_PROV = ? WHERE "
                                   "COD_DOCUMENTO = ? AND ORDINE_2 = ? AND "
                                   "(COD_DOCUMENTO_PROV = 0 OR COD_DOCUMENTO_PROV IS NULL)"),
                    {stato, prov, p.documento, p.ordine2});
    }
    // A source whose every line stands carried whole is closed.
    for (int fonte : std::as_const(fonti))
        if (bound::scalar(m_db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                         "(STATO IS NULL OR STATO <> 11)"),
                          {fonte})
                .toInt() == 0)
            bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"),
                        {fonte});
}

QHash<int, double> EditorDocumento::quantitaUscite(int codice) const
{
    // What the stored outgoing lines already delivered, by article: a re-save serves
    // reservations only with what it adds.
    QHash<int, double> q;
    if (!esistente)
        return q;
    bound::Rows r(m_db,
                  QStringLiteral("SELECT COD_ARTICOLO, QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                                 "TIPO = 'S'"),
                  {codice});
    while (r.next())
        q[r.integer(0)] += r.number(1);
    return q;
}

void EditorDocumento::scriviConseguenze(int codice, bool nuovo, const QHash<int, double> &uscitePrima)
{
    const bool resa = campo(QStringLiteral("RESA")).toInt() != 0;
    const bool fornitore = m_anagrafica.fornitore();
    // Stock of a new supplier load or return.
    if (nuovo && fornitore && (tipo == 1 || tipo == 3)) {
        for (const RigaGriglia &g : std::as_const(righe)) {
            if (g.articolo <= 0 || g.articolo == ARTICOLO_LIBERO)
                continue;
            const double giacenza = AGGIORNA_GIACENZA_DA_CARICO(g.articolo, !resa, g.quantita, g.prezzo);
            if (installazione::in({1010, 1041}))
                ASSEGNA_ARRIVI_ORDINI_CLIENTI(g.articolo, giacenza);
            SCH_ARTICOLO a;
            CARICA_ARTICOLO_DA_DATABASE(g.articolo, false, a);
            if (a.CODICE > 0)
                AGGIORNA_GIACENZA_ARTICOLO(m_db, a, QString(), giacenza);
        }
    }
    // A pupil's reservations served by what the outgoing lines add.
    const QString tipoRiga = TIPO_RIGA(m_anagrafica.COD_TIPO, tipo, resa);
    bool numero = false;
    const int alunno = m_anagrafica.COD_INTERNO.trimmed().toInt(&numero);
    if (m_anagrafica.cliente() && numero && alunno != 0 && tipoRiga == QLatin1String("S")) {
        QHash<int, double> ora;
        QList<int> ordine;
        for (const RigaGriglia &g : std::as_const(righe)) {
            if (g.articolo <= 0 || g.articolo == ARTICOLO_LIBERO)
                continue;
            if (!ora.contains(g.articolo))
                ordine << g.articolo;
            ora[g.articolo] += g.quantita;
        }
        for (int articolo : std::as_const(ordine)) {
            const double aggiunta = ora.value(articolo) - uscitePrima.value(articolo);
            if (aggiunta > 0)
                ADEGUA_PRENOTAZIONE_CONSEGNATA(m_db, alunno, articolo, aggiunta);
        }
    }
    SCRIVI_LOTTI_DOCUMENTO(m_db, codice, InsiemeLotti);
    if (installazione::in({1014}) && tipo == 7 && m_anagrafica.cliente())
        CREA_TESTATE_FORNITORI(m_db, codice, tipo, campo(QStringLiteral("MOVIM_DATA")).toDate());
    // A supplier order closes every held order line.
    if (tipo == documenti::tipo::ORDINE && fornitore)
        bound::exec(m_db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE TIPO = 'O' AND STATO = 10"));
    if (installazione::in({1010, 1041}) && !righe.isEmpty() && righe.last().provenienza != 0)
        ASSEGNA_ARRIVI_DOCUMENTO(righe.last().provenienza);
}

int RILASCIA_ORDINI_CLIENTI(db::Database &db, int articolo, double caricata, const QDate &dataOrdine)
{
    struct Riga {
        int documento = 0;
        int cliente = 0;
        double qta = 0;
    };
    QList<Riga> righe;
    {
        bound::Rows q(
            db,
            QStringLiteral("SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.COD_ANAG, TB_MOVIMENTO.QTA "
                           "FROM (TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
                           "TB_MOVIMENTO.COD_DOCUMENTO) INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                           "TB_DOCUMENTI.COD_ANAG "
                           "WHERE TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = 'C' AND "
                           "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_MOVIMENTO.STATO = 11 AND "
                           "TB_DOCUMENTI.MOVIM_DATA <= ? "
                           "ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_DOCUMENTO, "
                           "TB_MOVIMENTO.ORDINE_2"),
            {articolo, bound::day(dataOrdine)});
        while (q.next())
            righe.append({q.integer(0), q.integer(1), q.number(2)});
    }
    int rilasciate = 0;
    double progressiva = 0;
    for (const Riga &r : std::as_const(righe)) {
        progressiva += r.qta;
        if (progressiva > caricata)
            break;
        const QString aggiorna =
            QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE COD_DOCUMENTO = ? AND "
                           "COD_ARTICOLO = ?");
        try {
            const int successivi =
                bound::scalar(db,
                              QStringLiteral(
                                  "SELECT COUNT(*) FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON "
                                  "TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE "
                                  "WHERE TB_DOCUMENTI.COD_ANAG = ? AND TB_DOCUMENTI.COD_TIPO IN (1, 3, 6, 7) "
                                  "AND TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_DOCUMENTI.MOVIM_DATA > ?"),
                              {r.cliente, articolo, bound::day(dataOrdine)})
                    .toInt();
            if (successivi > 0)
                continue;
            bound::exec(db, aggiorna, {r.documento, articolo});
            ++rilasciate;
        } catch (const std::exception &e) {
            SCRIVI_LOG_RIGHE({aggiorna, QString::number(r.documento), QString::number(articolo),
                              QString::fromUtf8(e.what())});
        }
    }
    return rilasciate;
}

} // namespace documenti

/*
 * Backs the document browser: type, registry-kind and brand lists for its filters, the document
 * list for one type and date range, per-row state texts, deferred invoices with the delivery notes
 * they bill, and a document's lines. Both listing queries end with condizioniComuni, which adds
 * the date, number, return and registry conditions and then the sort order. TESTI_STATO computes
 * state texts for a whole list by reading order line counts in one query and passing them to
 * testoStato. TESTO_STATO handles one row, letting testoStato run that query itself. The other
 * calls act on chosen documents: setting line states, changing company, deleting, resetting
 * QUADRATURA, and building a string argument list from the filter.
 */
#include "documents/document_browser.h"

#include "core/base/installation.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "documents/document_deletion.h"
#include "documents/model.h"
#include "platform/dates/dates.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace
{

// The installation variants of the document browser, one row each.
enum class VarianteElencoDocumenti {
    SenzaTipo31,    // type 31 hidden
    ResaDdt,        // a delivery note's return offered as a type
    LottiOgniDitta, // lots listed for every company
    Ordinato,       // customer orders shown as ordered, not fulfilled
};

// Built on first call as a function-local static and shared afterwards. Each variant is paired
// with a list of numbers, and attiva decides from this table whether that variant applies.
const installazione::Varianti<VarianteElencoDocumenti> &variantiElencoDocumenti()
{
    static const installazione::Varianti<VarianteElencoDocumenti> tabella{
        {VarianteElencoDocumenti::SenzaTipo31, {1031, 1053}},
        {VarianteElencoDocumenti::ResaDdt, {1016}},
        {VarianteElencoDocumenti::LottiOgniDitta, {1048}},
        {VarianteElencoDocumenti::Ordinato, {1010, 1041}},
    };
    return tabella;
}

} // namespace

namespace documenti::elenco
{

namespace
{

// Any non-zero integer counts as true. A Null column gives 0 from toInt, so it reads as false.
bool vero(const QVariant &v)
{
    return v.toInt() != 0;
}

// The date range as half-open bounds: from "dal" to the day after "al".
void condizioneDate(QString &sql, QVariantList &valori, const Filtro &f)
{
    // For example, a filter from 1 March to 31 March gives MOVIM_DATA >= 1 March and < 1 April, so
    // the whole last day is included.
    sql += QStringLiteral(" AND D.MOVIM_DATA >= ? AND D.MOVIM_DATA < ?");
    valori << bound::day(f.dal) << bound::day(f.al.addDays(1));
}

void condizioniComuni(QString &sql, QVariantList &valori, const Filtro &f, bool resa)
{
    condizioneDate(sql, valori, f);
    // Matches the number anywhere in MOVIM_NUM. The ESCAPE '!' clause must agree with the escape
    // character that likeAnywhere uses, or wildcard characters in the typed number would not be
    // taken literally.
    if (!f.numero.isEmpty()) {
        sql += QStringLiteral(" AND D.MOVIM_NUM LIKE ? ESCAPE '!'");
        valori << likeAnywhere(f.numero);
    }
    // When resa is set, a filter code R keeps only returns and any other code keeps only
    // non-returns; COALESCE counts a Null RESA as not a return. The filter's code decides, not its
    // numeric type. So the added 'D.d.t. di RESA' entry (type 3, code R) lists the returns of type
    // 3, while the regular type 3 entry lists the rest.
    if (resa)
        sql += f.COD_SINT == QLatin1String("R") ? QStringLiteral(" AND COALESCE(D.RESA, 0) <> 0")
                                                : QStringLiteral(" AND COALESCE(D.RESA, 0) = 0");
    // Zero or a negative registry code means no registry condition.
    if (f.anagrafica > 0) {
        sql += QStringLiteral(" AND D.COD_ANAG = ?");
        valori << f.anagrafica;
    }
    // The ORDER BY is appended here, so every condition has to be added before this call.
    sql += QStringLiteral(" ORDER BY D.MOVIM_DATA, D.MOVIM_NUM");
}

QString numeroBreve(double v)
{
    return mostraDecimale(v, 0, 6);
}

} // namespace

// Works only for kind F or C, in any case; any other kind returns false and leaves tipi untouched.
// F drops types 30, 31, 33 and 21. The SenzaTipo31 variant drops 31 for any kind, and only without
// that variant does C drop 26. The list starts with a code-0 '(Nessuno)' entry marked '#', then
// the TB_TIPIDOC rows sorted by description, then the return entry when ResaDdt is on.
bool CARICA_TIPI_DOCUMENTO(db::Database &db, const QString &tipoAnagrafica, QList<VoceTipo> &tipi)
{
    const QString k = tipoAnagrafica.toUpper();
    if (k != QLatin1String("F") && k != QLatin1String("C"))
        return false;
    QList<int> esclusi;
    if (k == QLatin1String("F"))
        esclusi << 30 << 31 << 33 << 21;
    if (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::SenzaTipo31))
        esclusi << 31;
    else if (k == QLatin1String("C"))
        esclusi << 26;
    QList<VoceTipo> nuovi;
    nuovi.append({0, QStringLiteral("(Nessuno)"), QStringLiteral("#")});
    bound::Rows r(db, QStringLiteral("SELECT CODICE, DESCRIZONE, COD_SINT FROM TB_TIPIDOC WHERE CODICE > 0 "
                                     "ORDER BY DESCRIZONE"));
    while (r.next())
        if (!esclusi.contains(r.integer(0)))
            nuovi.append({r.integer(0), r.text(1), r.text(2)});
    if (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::ResaDdt))
        nuovi.append({3, QStringLiteral("D.d.t. di RESA"), QStringLiteral("R")});
    // Assigned only after all rows are read, so tipi changes only for an accepted kind.
    tipi = nuovi;
    return true;
}

QList<QPair<QString, QString>> TIPI_ANAGRAFICA(db::Database &db)
{
    QList<QPair<QString, QString>> tipi;
    bound::Rows r(db, QStringLiteral("SELECT CODICE, DESCR FROM TB_TIPOANAGRAFICA ORDER BY CODICE"));
    while (r.next())
        tipi.append({r.text(0), r.text(1)});
    return tipi;
}

QList<QPair<int, QString>> MARCHE(db::Database &db)
{
    QList<QPair<int, QString>> marche;
    bound::Rows r(db, QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_MARCA ORDER BY DESCRIZIONE"));
    while (r.next())
        marche.append({r.integer(0), r.text(1)});
    return marche;
}

// Decides which list a type opens in. These types are listed by ELENCA_DOCUMENTI, type 5 by
// ELENCA_FATTURE_DIFFERITE, and any other type by neither; ELENCA_DOCUMENTI returns empty for a
// type that is not mapped to Documenti.
Vista vistaDelTipo(int tipo)
{
    switch (tipo) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 10:
    case 22:
    case 26:
    case 30:
    case 31:
    case 41:
        return Vista::Documenti;
    case 5:
        return Vista::Differite;
    default:
        return Vista::Nessuna;
    }
}

// Uses the RAGSOC pair when RAGSOC is set, otherwise surname then name. The joining space is
// always added, so an empty second part leaves a trailing space.
QString RigaDocumento::Anagrafica() const
{
    if (!RAGSOC.isEmpty())
        return RAGSOC + QLatin1Char(' ') + RAGSOC2;
    return COGNOME + QLatin1Char(' ') + NOME;
}

// Marks with a trailing asterisk the documents whose IVA_ICLESC flag is set; for example, a code X
// becomes X*.
QString RigaDocumento::ST_SINTETICO() const
{
    return IVA_ICLESC ? COD_SINT + QLatin1Char('*') : COD_SINT;
}

// The joins are inner, so a document without a matching registry, type or registry-kind row does
// not appear.
QList<RigaDocumento> ELENCA_DOCUMENTI(db::Database &db, const Filtro &f)
{
    QList<RigaDocumento> righe;
    if (vistaDelTipo(f.tipo) != Vista::Documenti)
        return righe;
    QString sql = QStringLiteral(
        "SELECT D.CODICE, D.MOVIM_DATA, D.MOVIM_NUM, D.STATO_STAMPA, D.QUADRATURA, T.COD_SINT, A.RAGSOC, "
        "A.RAGSOC2, A.NOME, A.COGNOME, D.IVA_ICLESC, D.ESPORTA, D.COD_TIPO, D.COD_DESTMERCE, K.DESCR, "
        "A.COD_TIPO, D.RESA, D.COD_ANAG "
        "FROM ((TB_DOCUMENTI D INNER JOIN TB_ANAGRAFICA A ON A.CODICE = D.COD_ANAG) "
        "INNER JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO) "
        "INNER JOIN TB_TIPOANAGRAFICA K ON K.CODICE = A.COD_TIPO "
        "WHERE D.COD_TIPO = ? AND A.COD_TIPO = ?");
    // Values are appended in placeholder order, so each added condition must push its ? and its
    // value together.
    QVariantList valori{f.tipo, f.tipoAnagrafica};
    // Lots of installation 1048 are listed for every company.
    if (f.tipo == 6 || !(f.tipo == tipo::LOTTO &&
                         variantiElencoDocumenti().attiva(VarianteElencoDocumenti::LottiOgniDitta))) {
        sql += QStringLiteral(" AND D.COD_DITTA = ?");
        valori << IMPOSTAZIONI.CODICEDITTA;
    }
    // Type 6 gets no return condition, so its returns and non-returns are listed together. Every
    // other type is split by the filter's code.
    condizioniComuni(sql, valori, f, f.tipo != 6);
    bound::Rows r(db, sql, valori);
    righe.reserve(r.size());
    while (r.next()) {
        RigaDocumento d;
        d.CODICE = r.integer(0);
        d.MOVIM_DATA = r.date(1);
        d.MOVIM_NUM = r.text(2);
        d.STATO_STAMPA = r.integer(3);
        d.QUADRATURA = r.integer(4);
        d.COD_SINT = r.text(5);
        d.RAGSOC = r.text(6);
        d.RAGSOC2 = r.text(7);
        d.NOME = r.text(8);
        d.COGNOME = r.text(9);
        d.IVA_ICLESC = vero(r.value(10));
        d.ESPORTA = r.integer(11);
        d.TIPO_DOC = r.integer(12);
        d.COD_DESTMERCE = r.integer(13);
        d.DESCR = r.text(14);
        d.TIPO_ANAGR = r.text(15);
        // RRESA holds R for a return and empty text otherwise.
        d.RRESA = vero(r.value(16)) ? QStringLiteral("R") : QString();
        d.COD_ANAG = r.integer(17);
        righe.append(d);
    }
    return righe;
}

namespace
{

// The state text of an order from its line groups (state, count), in state order.
QString testoOrdine(const QList<QPair<int, int>> &gruppi)
{
    // Groups arrive sorted by state, so with several groups the first state 11 or 12 met decides:
    // 11 gives ' [*]' and 12 gives 'Evaso parz.'. For example, {(11,3),(12,2)} gives ' [*]'. A
    // single group gives 'Evaso' only when all lines are in state 12. No groups, or groups holding
    // neither state, give empty text.
    if (gruppi.size() > 1) {
        for (const auto &g : gruppi) {
            if (g.first == 11)
                return QStringLiteral(" [*]");
            if (g.first == 12)
                return QStringLiteral("Evaso parz.");
        }
        return {};
    }
    return gruppi.size() == 1 && gruppi.first().first == 12 ? QStringLiteral("Evaso") : QString();
}

// gruppiOrdine: an order's line groups already read (null: read here).
QString testoStato(db::Database &db, const RigaDocumento &riga, int tipoFiltro, const QString &tipoAnagrafica,
                   const QList<QPair<int, int>> *gruppiOrdine)
{
    QString testo;
    const QString k = tipoAnagrafica.toUpper();
    // The text follows the filter's type, not the row's own COD_TIPO. After the switch, QUADRATURA
    // 11 or 15 may add a prefix for every type except 26.
    switch (tipoFiltro) {
    case 1:
    case 3:
    case 4:
    case 31:
        if (riga.STATO_STAMPA == 2)
            testo = QStringLiteral("Fatturato");
        if (riga.ESPORTA == 1) {
            if (!testo.isEmpty())
                testo += QStringLiteral(" - ");
            // Type 31 calls an export 'SPEDITO', the other types 'ESPORTATO'.
            testo += tipoFiltro == 31 ? QStringLiteral("SPEDITO") : QStringLiteral("ESPORTATO");
        } else if (riga.ESPORTA == 2) {
            testo += QStringLiteral("IMPORTATO");
        }
        // Applied after the export text, so '(Cont.) ' leads the whole text.
        if (riga.QUADRATURA == 1)
            testo = QStringLiteral("(Cont.) ") + testo;
        break;
    case 10: {
        // Order lines counted by state, read in state order.
        if (gruppiOrdine) {
            testo = testoOrdine(*gruppiOrdine);
            break;
        }
        QList<QPair<int, int>> gruppi;
        bound::Rows g(
            db,
            QStringLiteral("SELECT STATO, COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'O' AND COD_DOCUMENTO = ? "
                           "GROUP BY STATO ORDER BY STATO"),
            {riga.CODICE});
        while (g.next())
            gruppi.append({g.integer(0), g.integer(1)});
        testo = testoOrdine(gruppi);
        break;
    }
    // Here the document is treated as a lot. The loaded quantity is the sum of its own lines; the
    // used quantity is the sum of the TB_LOTTI rows that cite it from other documents.
    case 26: {
        if (riga.QUADRATURA == 11)
            testo = QStringLiteral(" [CHIUSO] ");
        const double caricato =
            bound::scalar(db, QStringLiteral("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"),
                          {riga.CODICE})
                .toDouble();
        const QVariant usato = bound::scalar(
            db,
            QStringLiteral(
                "SELECT SUM(QTA) FROM TB_LOTTI WHERE COD_LOTTO = ? AND COD_LOTTO <> COD_DOCUMENTO"),
            {riga.CODICE});
        // With no TB_LOTTI row the sum is Null, and the whole loaded quantity is shown. Otherwise
        // the remainder is shown unless it is within 1e-9 of zero. For example, 10 loaded and 10
        // used gives 'Lotto ESAURITO', and 10 loaded and 4 used shows Disp. with 6.
        if (usato.isNull())
            testo += QStringLiteral("Disp. ") + numeroBreve(caricato);
        else if (const double resto = caricato - usato.toDouble(); std::abs(resto) > 1e-9)
            testo += QStringLiteral("Disp. ") + numeroBreve(resto);
        else
            testo += QStringLiteral("Lotto ESAURITO");
        break;
    }
    default:
        break;
    }
    // Type 26 is left out because it already turned QUADRATURA 11 into its own closed mark above.
    if (tipoFiltro != 26) {
        // For QUADRATURA 11, F gets Evaso, while C gets Ordinato under the Ordinato variant and
        // Evaso otherwise; any other kind gets nothing. QUADRATURA 15 adds Consegnato only for C.
        // The word is prefixed with no separator to the text built by the switch.
        if (riga.QUADRATURA == 11) {
            if (k == QLatin1String("F"))
                testo = QStringLiteral("Evaso") + testo;
            else if (k == QLatin1String("C"))
                testo = (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::Ordinato)
                             ? QStringLiteral("Ordinato")
                             : QStringLiteral("Evaso")) +
                        testo;
        } else if (riga.QUADRATURA == 15 && k == QLatin1String("C")) {
            testo = QStringLiteral("Consegnato") + testo;
        }
    }
    return testo;
}

} // namespace

// Passing null makes type 10 read its order groups itself, which costs one query per call.
QString TESTO_STATO(db::Database &db, const RigaDocumento &riga, int tipoFiltro,
                    const QString &tipoAnagrafica)
{
    return testoStato(db, riga, tipoFiltro, tipoAnagrafica, nullptr);
}

// For type 10, one query reads the state counts of every listed document, sorted by document and
// then state, so each document's groups keep the state order that testoOrdine relies on. Type 26
// still queries per row inside testoStato.
QHash<int, QString> TESTI_STATO(db::Database &db, const QList<RigaDocumento> &righe, int tipoFiltro,
                                const QString &tipoAnagrafica)
{
    QHash<int, QList<QPair<int, int>>> gruppi;
    // An empty list skips the query rather than building an IN list with no placeholders.
    if (tipoFiltro == 10 && !righe.isEmpty()) {
        // Placeholders and values are built in step, so the nth ? binds the nth CODICE.
        QStringList segni;
        QVariantList codici;
        for (const RigaDocumento &r : righe) {
            segni << QStringLiteral("?");
            codici << r.CODICE;
        }
        bound::Rows g(db,
                      QStringLiteral(
                          "SELECT COD_DOCUMENTO, STATO, COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'O' AND "
                          "COD_DOCUMENTO IN (%1) GROUP BY COD_DOCUMENTO, STATO ORDER BY COD_DOCUMENTO, STATO")
                          .arg(segni.join(QStringLiteral(", "))),
                      codici);
        while (g.next())
            gruppi[g.integer(0)].append({g.integer(1), g.integer(2)});
    }
    QHash<int, QString> testi;
    // A shared empty group list for orders with no lines, so testoStato does not query them again.
    const QList<QPair<int, int>> nessuno;
    // The result is keyed by CODICE, so the same document listed twice yields a single entry.
    for (const RigaDocumento &r : righe) {
        const auto it = gruppi.constFind(r.CODICE);
        const QList<QPair<int, int>> *ordine =
            tipoFiltro != 10 ? nullptr : (it != gruppi.constEnd() ? &*it : &nessuno);
        testi.insert(r.CODICE, testoStato(db, r, tipoFiltro, tipoAnagrafica, ordine));
    }
    return testi;
}

// Lists only type 5 documents of the configured company code. With resa passed as true, a filter
// whose code is R keeps only invoices with RESA set.
QList<RigaFattura> ELENCA_FATTURE_DIFFERITE(db::Database &db, const Filtro &f)
{
    QString sql = QStringLiteral(
        "SELECT D.CODICE, D.COD_TIPO, D.MOVIM_DATA, D.MOVIM_NUM, D.COD_ANAG, D.STATO_STAMPA, A.COD_TIPO, "
        "A.RAGSOC FROM TB_ANAGRAFICA A INNER JOIN TB_DOCUMENTI D ON A.CODICE = D.COD_ANAG "
        "WHERE D.COD_TIPO = 5 AND A.COD_TIPO = ? AND D.COD_DITTA = ?");
    QVariantList valori{f.tipoAnagrafica, IMPOSTAZIONI.CODICEDITTA};
    condizioniComuni(sql, valori, f, true);
    QList<RigaFattura> righe;
    bound::Rows r(db, sql, valori);
    while (r.next())
        righe.append({r.integer(0), r.integer(1), r.date(2), r.text(3), r.integer(4),
                      r.integer(5) == 1 ? QStringLiteral("STAMPATA") : QString(), r.text(6), r.text(7)});
    return righe;
}

// Finds the delivery notes linked to an invoice through TB_DIFFERITI, sorted by their date and
// then their number.
QList<Collegato> DOCUMENTI_COLLEGATI(db::Database &db, int fattura)
{
    QList<Collegato> righe;
    bound::Rows r(
        db,
        QStringLiteral("SELECT L.COD_DOCDDT, D.MOVIM_NUM, D.MOVIM_DATA FROM TB_DOCUMENTI D, TB_DIFFERITI L "
                       "WHERE D.CODICE = L.COD_DOCDDT AND L.COD_DOCFATTURA = ? ORDER BY D.MOVIM_DATA, "
                       "D.MOVIM_NUM"),
        {fattura});
    while (r.next())
        righe.append({r.integer(0), r.text(1), r.date(2)});
    return righe;
}

// Applies up to three cascaded percentage discounts, each on the price left by the ones before it;
// a zero or negative discount is skipped. For example, price 100, SC1 10, SC2 5 and QTA 2 give d1
// = 10, d2 = 4.5, a net price of 85.5 and a total of 171.
double RigaMovimento::IMP_TOTALE() const
{
    const double d1 = SC1 > 0 ? PREZZO * SC1 / 100 : 0;
    const double d2 = SC2 > 0 ? (PREZZO - d1) * SC2 / 100 : 0;
    const double d3 = SC3 > 0 ? (PREZZO - d1 - d2) * SC3 / 100 : 0;
    return (PREZZO - d1 - d2 - d3) * QTA;
}

// The brace list fills RigaMovimento in member order, so the selected columns must stay in that
// order.
QList<RigaMovimento> RIGHE_DOCUMENTO(db::Database &db, int documento)
{
    QList<RigaMovimento> righe;
    bound::Rows r(
        db,
        QStringLiteral("SELECT COD_ARTICOLO, PEZZO, QTA, DESCRIZIONE, PREZZO, SC1, SC2, SC3, IVA, STATO "
                       "FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
        {documento});
    while (r.next())
        righe.append({r.integer(0), r.text(1), r.number(2), r.text(3), r.number(4), r.number(5), r.number(6),
                      r.number(7), r.number(8), r.integer(9)});
    return righe;
}

// State 11 reads Ordinato for C and Evaso for F. States 13 and 15 have text only for C. Every
// other state or kind gives empty text.
QString statoRiga(int stato, const QString &tipoAnagrafica)
{
    const bool cliente = tipoAnagrafica.toUpper() == QLatin1String("C");
    const bool fornitore = tipoAnagrafica.toUpper() == QLatin1String("F");
    if (stato == 11)
        return cliente ? QStringLiteral("Ordinato") : (fornitore ? QStringLiteral("Evaso") : QString());
    if (stato == 13 && cliente)
        return QStringLiteral("Arrivato");
    if (stato == 15 && cliente)
        return QStringLiteral("Consegnato");
    return {};
}

// One statement sets every line of the document to state 11. The transaction is created inside the
// lambda passed to retryOnDeadlock.
void ANNULLA_DOCUMENTO(db::Database &db, int codice)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"),
                    {codice});
        t.commit();
    });
}

// One header value, with only COD_DITTA set, is written to each code, and the field list limits
// the write to that column. All codes change inside one transaction.
void CAMBIA_DITTA(db::Database &db, const QList<int> &codici, int ditta)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        TestataDocumento testata;
        testata.COD_DITTA = ditta;
        for (int codice : codici)
            scriviCampiTestata(db, codice, testata, {QStringLiteral("COD_DITTA")});
        t.commit();
    });
}

// The current user's registry value is used when present. Without it, a fixed built-in text is
// returned.
QString passwordEliminazione()
{
    Registry &reg = Registry::currentUser();
    if (const auto valore = reg.readString(RegKeys::Generale, QStringLiteral("PASSWORD_ELIMINAZIONE")))
        return *valore;
    return QStringLiteral("gusbi7315");
}

// Each code is deleted on its own through ELIMINA_DOCUMENTO_COMPLETO. An empty reason counts as
// deleted, and any other text is kept as a refusal. One refusal does not stop the remaining codes.
EsitoEliminazione ELIMINA_DOCUMENTI(db::Database &db, const QList<int> &codici)
{
    EsitoEliminazione esito;
    for (int codice : codici) {
        const QString motivo = ELIMINA_DOCUMENTO_COMPLETO(db, codice);
        if (motivo.isEmpty())
            ++esito.eliminati;
        else
            esito.rifiutati << motivo;
    }
    return esito;
}

// QUADRATURA is reset only when no TB_SCHEDARIO row refers to the document. The code is bound
// twice, once for each placeholder.
void PREPARA_CONTABILIZZAZIONE(db::Database &db, int codice)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        bound::exec(db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 0 WHERE CODICE = ? AND NOT EXISTS "
                                   "(SELECT 1 FROM TB_SCHEDARIO S WHERE S.COD_DOCUMENTO = ?)"),
                    {codice, codice});
        t.commit();
    });
}

// Each date is formatted as dd/MM/yyyy text and then passed through DateCharToAnsi. The arguments
// are, in order: main database, from date, to date, type and registry kind. The registry code is
// added last only when perVettore is false.
QStringList argomentiStampaRiepilogativa(const Filtro &f, bool perVettore)
{
    QString dal, al;
    DateCharToAnsi(dal, f.dal.toString(QStringLiteral("dd/MM/yyyy")));
    DateCharToAnsi(al, f.al.toString(QStringLiteral("dd/MM/yyyy")));
    QStringList a{IMPOSTAZIONI.DB_Principale, dal, al, QString::number(f.tipo), f.tipoAnagrafica};
    if (!perVettore)
        a << QString::number(f.anagrafica);
    return a;
}

} // namespace documenti::elenco

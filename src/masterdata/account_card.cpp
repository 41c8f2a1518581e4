/*
 * Keeps one live TB_ANAGRAFICA row (Q_ANAGRAFICA) and drives its life: APRI_ANAGRAFICA or NUOVA
 * put it on screen, SCRIVI edits it, and SALVA posts it with the document causal in one
 * transaction. The data set's hooks do the work around each step: dopoInserimento fills a new
 * row's defaults, primaDelPost writes the derived columns and the combos' codes, and the
 * post-error hook takes a new code on a duplicate key. A new account whose commit the server never
 * confirmed is kept in m_inDubbio, and the next SALVA settles it first through ACCERTA_IN_DUBBIO.
 * The free functions give the card's per-installation layout, field checks, bank lines and
 * internal codes.
 */
#include "masterdata/account_card.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/commit_in_doubt.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records.h"
#include "core/records/three_way_merge.h"
#include "core/services/barcodes.h"
#include "core/services/fiscal_code.h"
#include "masterdata/municipalities.h"
#include "platform/db/statement.h"

#include <QSet>
#include <utility>

namespace
{

const QString kTabella = QStringLiteral("TB_ANAGRAFICA");

QDate dataNascita(const QString &testo)
{
    // The formats are tried in this order and the first that gives a valid date wins; when none
    // matches, the result is an invalid QDate, which reaches CALCOLA_CODICE_FISCALE unchecked.
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd/MM/yy", "yyyyMMdd"}) {
        QDate d = QDate::fromString(testo.trimmed(), QLatin1String(formato));
        if (d.isValid()) {
            // A two-digit year read as earlier than 1900 is moved a century on.
            if (d.year() < 1900 && QLatin1String(formato) == QLatin1String("dd/MM/yy"))
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace

VarianteScheda VARIANTE_SCHEDA(int zupcod)
{
    using L = VarianteScheda::Listino;
    // Built once, on the first call; the VarianteScheda{} given last answers installation codes
    // that are in no list: every flag false and Listino::BasePrezzi.
    static const installazione::Tabella<VarianteScheda> tabella{
        {
            {{1004, 1128, 1133}, {.localitaLiberaApertura = true}},
            {{1066, 1114, 1115, 1060, 1061, 1062},
             {.localitaLiberaApertura = true, .localitaLiberaNazione = true}},
            {{1012, 1058, 1076, 1077, 1109, 1125}, {.listino = L::ListinoDocumenti}},
            {{1027}, {.listino = L::Listini}},
            {{1029}, {.listino = L::ListinoDocumentiCliente}},
            {{1034}, {.provinciaManuale = true, .nascondiTab4 = true}},
            {{1048},
             {.localitaLiberaApertura = true, .localitaLiberaNazione = true, .listino = L::ListinoDocumenti}},
            {{1075},
             {.localitaLiberaApertura = true,
              .localitaLiberaNazione = true,
              .listino = L::ListinoDocumenti,
              .nascondiAgente = true}},
            {{1068}, {.localitaLiberaApertura = true, .localitaLiberaNazione = true, .codiceInterno = true}},
            {{1101}, {.localitaLiberaApertura = true, .listino = L::ListinoDocumenti, .marketing = true}},
            {{1111}, {.nascondiTab4 = true, .agenteComeListino = true}},
            {{1118}, {.localitaLiberaApertura = true, .listino = L::ListinoDocumenti}},
            {{1129}, {.localitaLiberaApertura = true, .marketing = true}},
            {{1131, 1999}, {.marketing = true}},
            {{2005}, {.nascondiAgente = true}},
        },
        VarianteScheda{}};
    return tabella.valore(zupcod);
}

ControlloCampo CONTROLLA_CAMPO_PIVA(const QString &piva, const QString &cf)
{
    // The length is counted before trimming, so "123" is refused with the length hint before
    // checksum or obligation are looked at.
    if (!piva.isEmpty() && piva.size() != 11)
        return {true, QStringLiteral("La partita Iva deve essere di 11 Caratteri.")};
    // With an empty PIVA a fiscal code alone is enough; only when both are empty is the field red.
    if (piva.isEmpty() && cf.isEmpty())
        return {true, QStringLiteral("La partita Iva o il Codice Fiscale sono obbligatori.")};
    if (piva.isEmpty() || CONTROLLA_PARTITA_IVA(piva.trimmed()))
        return {false, QString()};
    return {true, QStringLiteral("La partita Iva è ERRATA")};
}

ControlloCampo CONTROLLA_CAMPO_NCIV(const QString &numero)
{
    // Red when the number is empty or 8 or more characters long: "12A" passes, while "" and
    // "12345678" are red.
    return {numero.isEmpty() || numero.size() >= 8,
            QStringLiteral("N° Civico OBBLIGATORIO e non deve essere maggiore di 7 caratteri")};
}

bool CAMPO_OBBLIGATORIO_VUOTO(const QString &testo)
{
    // No trim here, so a text of only spaces counts as filled.
    return testo.isEmpty();
}

InfoBanca INFO_BANCA(int codice)
{
    InfoBanca info;
    QueryTempo q;
    // Without a bank row, riga1 gets a dashed line, riga2 to riga4 stay empty and trovata stays
    // false.
    if (!Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_BANCHE"), QStringLiteral("CODICE=:CODICE"),
                                {{QStringLiteral("CODICE"), codice}})) {
        info.riga1 = QStringLiteral(
            "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - "
            "- - - - - - - - - - ->");
        return info;
    }
    const auto t = [&](const char *c) { return q->FieldByName(QLatin1String(c)).AsString(); };
    info.trovata = true;
    info.riga1 = t("BANCA");
    info.riga2 = t("SPORTELLO");
    // Laid out as "INDIRIZZO LOCALITA (PR)", with the three columns' values in place of the names.
    info.riga3 =
        t("INDIRIZZO") + QLatin1Char(' ') + t("LOCALITA") + QStringLiteral(" (") + t("PR") + QLatin1Char(')');
    info.riga4 = QStringLiteral("ABI : ") + t("ABI") + QStringLiteral(";  CAB : ") + t("CAB");
    return info;
}

namespace
{

// The largest customer code made only of digits ("C..." codes left out), read on db: the codes
// up to it are in use, whatever the counter says.
int massimoCodiceInterno(db::Database &db)
{
    bound::Rows q(db, QStringLiteral("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND "
                                     "COD_INTERNO <> '' AND NOT (COD_INTERNO LIKE 'C%')"));
    qint64 massimo = 0;
    while (q.next()) {
        const QString codice = q.text(0).trimmed();
        // At most 9 digits, so the value fits an int; "00123" counts as 123, while a code with a
        // space or letter inside is skipped.
        bool numero = !codice.isEmpty() && codice.size() < 10;
        for (QChar c : codice)
            numero = numero && c.isDigit();
        if (numero)
            massimo = std::max(massimo, codice.toLongLong());
    }
    return int(massimo);
}

} // namespace

QString CALCOLA_CODICE_INTERNO()
{
    // Only for installations whose variant has codiceInterno; every other one gets an empty code,
    // and primaDelPost then leaves COD_INTERNO as it is.
    if (!VARIANTE_SCHEDA(installazione::codice()).codiceInterno)
        return {};
    // From the counter (the codes' own transaction and lock), above every numeric customer code: a
    // counter that is missing, restarted or behind never hands out a code that exists.
    const int n = GENERA_CODICE_CAMPO_OLTRE(QStringLiteral("COD_INTERNO"), kTabella, massimoCodiceInterno);
    // Padded with zeros on the left to 7 characters: 42 becomes "0000042".
    return RIEMPI_NUMERO_A_SINISTRA(n, 7, QStringLiteral("0"));
}

SchedaAnagrafica::SchedaAnagrafica(QObject *parent) : QObject(parent)
{
    Q_ANAGRAFICA.setParent(this);
    Q_ANAGRAFICA.SetName(QStringLiteral("Q_ANAGRAFICA"));
    Q_ANAGRAFICA.RequestLive = true;
    // A placeholder selection until APRI_ANAGRAFICA picks an account; a new account is inserted
    // into it.
    Q_ANAGRAFICA.SQL = {QStringLiteral("select * from TB_ANAGRAFICA where CODICE=0")};
    Q_ANAGRAFICA.AfterInsert = [this](db::DataSet &ds) { dopoInserimento(ds); };
    Q_ANAGRAFICA.BeforePost = [this](db::DataSet &ds) { primaDelPost(ds); };
    // The duplicate-key handler is built once here and kept by the hook for every later post.
    Q_ANAGRAFICA.OnPostError = [this, nuovoCodice = nuovoCodiceSeDuplicato(kTabella)](db::DataSet &ds,
                                                                                      const db::DbError &e) {
        // Saved again under the code of a commit left in doubt: that code only.
        return m_codiceProprio ? db::PostErrorAction::Fail : nuovoCodice(ds, e);
    };
}

bool SchedaAnagrafica::APRI_ANAGRAFICA(int codice, int subcategoria, const QString &tipo, bool nuova)
{
    // The kind's description is read again only when the kind changes.
    if (tipo != TIPO_ANAGRAFICA) {
        TIPO_ANAGRAFICA = tipo;
        DESCR_TIPO = archivio()
                         .scalar(QStringLiteral("SELECT DESCR FROM TB_TIPOANAGRAFICA WHERE CODICE = :C"),
                                 {{QStringLiteral("C"), tipo}})
                         .toString();
    }
    // Opening any account drops a pending in-doubt save and the posted-but-unsaved flag, so
    // neither carries over to another account.
    Q_ANAGRAFICA.Close();
    m_inDubbio.reset();
    m_postataNonSalvata = false;
    if (nuova) {
        Q_ANAGRAFICA.ClearParams();
        Q_ANAGRAFICA.SQL = {QStringLiteral("select * from TB_ANAGRAFICA where CODICE=0")};
        Q_ANAGRAFICA.Open();
        // Insert runs dopoInserimento, so the new row already has its code and defaults before
        // kind and subcategory are set.
        Q_ANAGRAFICA.Insert();
        Q_ANAGRAFICA.FieldByName(QStringLiteral("COD_TIPO")).SetValue(tipo);
        Q_ANAGRAFICA.FieldByName(QStringLiteral("COD_SUBCATCLI")).SetValue(subcategoria);
        ANAGRAFICA_CORRENTE.SUBCATEGCLI.CODICE = subcategoria;
    } else {
        QString condizione = QStringLiteral("COD_TIPO=:TIPO AND CODICE=:CODICE");
        QVariantMap valori{{QStringLiteral("TIPO"), tipo}, {QStringLiteral("CODICE"), codice}};
        // A positive subcategory narrows the search; with 0 or less any subcategory matches.
        if (subcategoria > 0) {
            condizione += QStringLiteral(" AND COD_SUBCATCLI=:SUBCAT");
            valori.insert(QStringLiteral("SUBCAT"), subcategoria);
        }
        // When no row matches, ANAGRAFICA_CORRENTE is left as it was and the data set stays empty.
        if (Q_SELEZIONE_CON_VALORI(Q_ANAGRAFICA, kTabella, condizione, valori))
            CARICA_ANAGRAFICA_DA_DATASET(Q_ANAGRAFICA, false, ANAGRAFICA_CORRENTE);
    }
    // Runs after the row is opened, because it reads the row's code; a new row has none, so the
    // causal is empty.
    CARICA_CAUSALE();
    return true;
}

bool SchedaAnagrafica::HA_RIGA()
{
    // A row being inserted counts even while the data set holds no stored row.
    return Q_ANAGRAFICA.Active() && (IN_INSERIMENTO() || !Q_ANAGRAFICA.IsEmpty());
}

bool SchedaAnagrafica::IN_MODIFICA() const
{
    return Q_ANAGRAFICA.State() == db::DataSetState::Edit || Q_ANAGRAFICA.State() == db::DataSetState::Insert;
}

bool SchedaAnagrafica::IN_INSERIMENTO() const
{
    return Q_ANAGRAFICA.State() == db::DataSetState::Insert;
}

QVariant SchedaAnagrafica::VALORE(const QString &colonna)
{
    if (!HA_RIGA() || !Q_ANAGRAFICA.HasField(colonna))
        return {};
    return Q_ANAGRAFICA.FieldByName(colonna).Value();
}

QString SchedaAnagrafica::TESTO(const QString &colonna)
{
    const QVariant v = VALORE(colonna);
    return v.isNull() ? QString() : v.toString();
}

bool SchedaAnagrafica::MODIFICA()
{
    if (IN_MODIFICA())
        return true;
    if (!HA_RIGA())
        return false;
    Q_ANAGRAFICA.Edit();
    return true;
}

bool SchedaAnagrafica::SCRIVI(const QString &colonna, const QVariant &valore)
{
    if (!MODIFICA() || !Q_ANAGRAFICA.HasField(colonna))
        return false;
    db::Field campo = Q_ANAGRAFICA.FieldByName(colonna);
    // A text left empty where the column was read empty (Null or blank) keeps what was read.
    const QVariant letto = campo.OldValue();
    const bool vuoto = valore.typeId() == QMetaType::QString && valore.toString().isEmpty();
    // Example: a column read as Null and written as "" keeps Null, so an untouched blank field
    // does not turn Null into an empty text; a column read as "ABC" and written as "" gets "".
    campo.SetValue(vuoto && (letto.isNull() || letto.toString().isEmpty()) ? letto : valore);
    return true;
}

void SchedaAnagrafica::NUOVA()
{
    // Unlike APRI_ANAGRAFICA, the SQL and parameters of the last opening are kept.
    if (!Q_ANAGRAFICA.Active())
        Q_ANAGRAFICA.Open();
    Q_ANAGRAFICA.Insert();
    Q_ANAGRAFICA.FieldByName(QStringLiteral("COD_TIPO")).SetValue(TIPO_ANAGRAFICA);
    CAUSALE.clear();
    m_causaleLetta.clear();
}

void SchedaAnagrafica::SALVA()
{
    if (!IN_MODIFICA())
        return;
    // With a save in doubt, it is settled first; when it turns out stored (with or without edits
    // re-applied in Edit) this call posts nothing, and the next SALVA stores those edits.
    if (m_inDubbio && ACCERTA_IN_DUBBIO() != Accertato::NonSalvato)
        return;
    const bool nuova = IN_INSERIMENTO();
    QVariantMap digitati;
    // The typed values are taken before Post, which moves the row out of insert; nonSalvata needs
    // them to put the row back as typed.
    if (nuova)
        for (const QString &c : Q_ANAGRAFICA.FieldNames())
            digitati.insert(c, Q_ANAGRAFICA.FieldByName(c).Value());
    try {
        db::Transaction t(archivio());
        Q_ANAGRAFICA.Post();
        // the causal's row only when it was changed here
        if (CAUSALE != m_causaleLetta)
            salvaCausale(Q_ANAGRAFICA.FieldByName(QStringLiteral("CODICE")).AsInteger());
        t.commit();
    } catch (const db::DbError &e) {
        // A duplicate key while reusing the code of a doubtful commit may mean that commit took
        // the code after all, so it is treated as in doubt too.
        const bool inDubbio = e.isCommitInDoubt() || (m_codiceProprio && e.isDuplicateKey());
        m_codiceProprio = false;
        if (nuova)
            nonSalvata(digitati, inDubbio);
        // Only when a record of the doubtful save was kept does the error carry the in-doubt
        // message; otherwise the original error goes up unchanged.
        if (e.isCommitInDoubt() && m_inDubbio)
            throw e.withMessage(messaggioInDubbio(QStringLiteral("dell'anagrafica")));
        throw;
    } catch (...) {
        m_codiceProprio = false;
        if (nuova)
            nonSalvata(digitati, false);
        throw;
    }
    m_codiceProprio = false;
    // The stored causal becomes the one read, so the next SALVA writes its row only if it changes
    // again.
    m_causaleLetta = CAUSALE;
    // The row posted earlier by a save that stored nothing leaves the data set.
    if (m_postataNonSalvata)
        mostraSalvata(Q_ANAGRAFICA.FieldByName(QStringLiteral("CODICE")).AsInteger());
}

void SchedaAnagrafica::nonSalvata(QVariantMap digitati, bool inDubbio)
{
    // The code the failed save used: the one dopoInserimento generated, or the one the
    // duplicate-key hook put in its place.
    const int usato = Q_ANAGRAFICA.FieldByName(QStringLiteral("CODICE")).AsInteger();
    if (inDubbio && usato > 0) {
        QVariantMap scritto;
        // These key columns, when not Null, let accertaInserimento recognise the row the doubtful
        // save may have written.
        for (const char *c : {"COD_TIPO", "RAGSOC", "COGNOME", "NOME", "CF", "PIVA"})
            if (const QVariant v = VALORE(QLatin1String(c)); !db::isNullValue(v))
                scritto.insert(QLatin1String(c), v);
        QVariantMap inviati = digitati;
        inviati.insert(QStringLiteral("CODICE"), usato);
        m_inDubbio = AnagraficaInDubbio{usato, scritto, inviati, CAUSALE};
    }
    // Still in insert means Post itself failed and the typed row is still there; nothing to
    // rebuild.
    if (IN_INSERIMENTO())
        return;
    // Posted, then not committed (or not confirmed): new again, as typed, under the code used.
    digitati.insert(QStringLiteral("CODICE"), usato);
    // m_ripresa stops dopoInserimento from generating a new code and overwriting the defaults; it
    // is cleared even if Insert throws.
    m_ripresa = true;
    try {
        Q_ANAGRAFICA.Insert();
    } catch (...) {
        m_ripresa = false;
        throw;
    }
    m_ripresa = false;
    // Every field is put back as typed, CODICE included, so the next SALVA sends the same row
    // under the same code.
    for (auto it = digitati.constBegin(); it != digitati.constEnd(); ++it)
        Q_ANAGRAFICA.FieldByName(it.key()).SetValue(it.value());
    m_postataNonSalvata = true;
}

Accertato SchedaAnagrafica::ACCERTA_IN_DUBBIO()
{
    // Requires a pending in-doubt save: m_inDubbio is read without a check, and callers test
    // salvataggioInDubbio first.
    const AnagraficaInDubbio d = *m_inDubbio;
    const EsitoInDubbio esito =
        accertaInserimento(archivio(), kTabella, QStringLiteral("CODICE"), d.codice, d.scritto);
    if (esito == EsitoInDubbio::NonNoto)
        throw db::DbError(messaggioEsitoNonNoto(QStringLiteral("dell'anagrafica")));
    m_inDubbio.reset();
    // Nothing stored: saved again under the same code. Another row under it: a new code, as the
    // post takes one on a duplicate key.
    if (esito == EsitoInDubbio::NonSalvato) {
        Q_ANAGRAFICA.FieldByName(QStringLiteral("CODICE")).SetValue(d.codice);
        // The post under this code must fail rather than take another code on a duplicate key,
        // since a duplicate would mean the earlier commit landed.
        m_codiceProprio = true;
        return Accertato::NonSalvato;
    }
    if (esito == EsitoInDubbio::Diverso)
        return Accertato::NonSalvato;
    // What the window shows now, against what the save sent.
    QVariantMap mie;
    // The values are taken only in Edit or Insert; otherwise the map stays empty and only the
    // causal can count as changed.
    if (IN_MODIFICA())
        for (const QString &c : Q_ANAGRAFICA.FieldNames())
            mie.insert(c, Q_ANAGRAFICA.FieldByName(c).Value());
    const QString causaleMia = CAUSALE;
    // dopo becomes true as soon as the causal or any field sent by the save now holds a different
    // value.
    bool dopo = causaleMia != d.causaleInviata;
    for (auto it = mie.constBegin(); it != mie.constEnd() && !dopo; ++it)
        dopo = d.inviati.contains(it.key()) && !fusione::stessoValore(it.value(), d.inviati.value(it.key()));
    // Stored by that save: shown as stored.
    mostraSalvata(d.codice);
    // An empty data set after the reload means the stored row could not be read back, so there is
    // nothing to merge onto.
    if (!dopo || Q_ANAGRAFICA.IsEmpty()) {
        NOTIFICA().information(
            QStringLiteral("Il salvataggio precedente dell'anagrafica, che il server non aveva "
                           "confermato, è andato a buon fine."));
        return Accertato::Salvato;
    }
    // What was typed since the message, on the account as stored: still to be saved.
    QVariantMap base, ora;
    for (auto it = d.inviati.constBegin(); it != d.inviati.constEnd(); ++it)
        if (Q_ANAGRAFICA.HasField(it.key())) {
            base.insert(it.key(), it.value());
            ora.insert(it.key(), Q_ANAGRAFICA.FieldByName(it.key()).Value());
        }
    const QVariantMap unite = fusione::riapplica(base, mie, ora);
    Q_ANAGRAFICA.Edit();
    for (auto it = unite.constBegin(); it != unite.constEnd(); ++it)
        if (!fusione::stessoValore(it.value(), ora.value(it.key())))
            Q_ANAGRAFICA.FieldByName(it.key()).SetValue(it.value());
    if (causaleMia != d.causaleInviata)
        CAUSALE = causaleMia;
    NOTIFICA().information(MSG_SALVATO_MODIFICHE_DOPO);
    return Accertato::SalvatoConModifiche;
}

void SchedaAnagrafica::mostraSalvata(int codice)
{
    // Cancel drops the row posted again by nonSalvata before the stored one is selected.
    Q_ANAGRAFICA.Cancel();
    m_postataNonSalvata = false;
    Q_SELEZIONE_CON_VALORI(Q_ANAGRAFICA, kTabella, QStringLiteral("CODICE=:CODICE"),
                           {{QStringLiteral("CODICE"), codice}});
    // The causal is reloaded so that CAUSALE and the read causal match what is stored.
    CARICA_CAUSALE();
}

void SchedaAnagrafica::ELIMINA()
{
    // A row being edited or inserted is never deleted; the edit has to be saved or cancelled
    // first.
    if (!HA_RIGA() || IN_MODIFICA())
        return;
    Q_ANAGRAFICA.Delete();
}

void SchedaAnagrafica::ANNULLA()
{
    if (IN_MODIFICA())
        Q_ANAGRAFICA.Cancel();
    // The causal goes back to its read value with the row, even when the row was not in edit.
    CAUSALE = m_causaleLetta;
    m_inDubbio.reset();
    // The row posted by a save that stored nothing is not shown as stored.
    if (std::exchange(m_postataNonSalvata, false))
        Q_ANAGRAFICA.Close();
}

void SchedaAnagrafica::dopoInserimento(db::DataSet &ds)
{
    if (m_ripresa)
        return;
    ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(kTabella));
    ds.FieldByName(QStringLiteral("ANNULLATO")).SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("COD_NAZIONE")).SetValue(1);
    if (IMPOSTAZIONI.PERC_RIVALSA.trimmed().isEmpty())
        IMPOSTAZIONI.PERC_RIVALSA = QStringLiteral("0");
    ds.FieldByName(QStringLiteral("PERC_RIVALSA"))
        .SetValue(leggiDecimale(IMPOSTAZIONI.PERC_RIVALSA).value_or(0.0));
    ds.FieldByName(QStringLiteral("FLAG_ARROTONDAMENTO"))
        .SetValue(IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S") ? 1 : 0);
    ds.FieldByName(QStringLiteral("FLAG_VUOTI")).SetValue(0);
    ds.FieldByName(QStringLiteral("SDI_PA")).SetValue(0);
}

void SchedaAnagrafica::primaDelPost(db::DataSet &ds)
{
    const auto campo = [&](const char *c) { return ds.FieldByName(QLatin1String(c)); };
    // What is derived is written only when there is something: an empty column stays as read.
    if (campo("CF").AsString().isEmpty() && !campo("NATO_LUOGO").AsString().isEmpty())
        if (const QString cf = CALCOLA_CF_ANAGRAFICA(); !cf.isEmpty())
            campo("CF").SetValue(cf);
    // The kind of the open card is forced first; the kind selector's letter, when given, then
    // replaces it.
    campo("COD_TIPO").SetValue(TIPO_ANAGRAFICA);
    if (campo("COD_INTERNO").AsString().isEmpty())
        if (const QString interno = CALCOLA_CODICE_INTERNO(); !interno.isEmpty())
            campo("COD_INTERNO").SetValue(interno);
    // Without a supplier of combo codes the post keeps the row's own codes.
    if (!LEGGI_CODICI)
        return;
    const CodiciScheda codici = LEGGI_CODICI();
    if (!codici.COD_TIPO.isEmpty())
        campo("COD_TIPO").SetValue(codici.COD_TIPO);
    const std::pair<const char *, const std::optional<int> *> combo[] = {
        {"COD_SUBCATCLI", &codici.COD_SUBCATCLI},
        {"COD_AGENTE", &codici.COD_AGENTE},
        {"COD_ZONA", &codici.COD_ZONA},
        {"COD_NAZIONE", &codici.COD_NAZIONE},
        {"FLAG_CODTIPODOC", &codici.FLAG_CODTIPODOC}};
    // A combo with no text leaves its column as the row holds it; a chosen code overwrites it.
    for (const auto &[colonna, codice] : combo)
        if (codice->has_value())
            campo(colonna).SetValue(**codice);
}

QString SchedaAnagrafica::CALCOLA_CF_ANAGRAFICA()
{
    DD dati;
    dati.COGNOME = TESTO(QStringLiteral("COGNOME"));
    dati.NOME = TESTO(QStringLiteral("NOME"));
    dati.NATO_LUOGO = TESTO(QStringLiteral("NATO_LUOGO"));
    dati.NATO_PROVI = TESTO(QStringLiteral("NATO_PROVI")).left(2);
    const QString sesso = TESTO(QStringLiteral("SESSO"));
    // Surname, birthplace, its province (the first two characters) and sex are required, and a
    // typed CF stops the computation; the first name may be empty.
    if (dati.COGNOME.isEmpty() || !TESTO(QStringLiteral("CF")).isEmpty() || dati.NATO_LUOGO.isEmpty() ||
        dati.NATO_PROVI.isEmpty() || sesso.isEmpty())
        return {};
    dati.NATO_DATA = dataNascita(TESTO(QStringLiteral("NATO_DATA")));
    // Only an exact "M" counts as male; any other sex text is passed as female.
    dati.MASCHIO = sesso == QLatin1String("M");
    dati.CARTELLA = CARTELLA_COMUNI(IMPOSTAZIONI.DB_Principale);
    QString codice;
    try {
        CALCOLA_CODICE_FISCALE(dati, codice);
    } catch (const std::exception &e) {
        // The list of municipalities could not be read: the code stays empty, and the user is told.
        const QString motivo = QString::fromUtf8(e.what());
        SCRIVI_LOG(motivo, QStringLiteral(".log"));
        NOTIFICA().warning(QStringLiteral("Il codice fiscale non viene calcolato: %1").arg(motivo));
        return {};
    }
    return codice;
}

void SchedaAnagrafica::CARICA_CAUSALE()
{
    CAUSALE.clear();
    // A row being inserted has no stored causal, so the query is skipped.
    const int codice = IN_INSERIMENTO() ? 0 : VALORE(QStringLiteral("CODICE")).toInt();
    if (codice != 0)
        CAUSALE = archivio()
                      .scalar(QStringLiteral("SELECT VALORE_PARAMETRO FROM TB_ANAGRAFICA_PARAMETRI "
                                             "WHERE COD_ANAGRAFICA=:C AND  NOME_PARAMETRO= 'CAUSALE_DOC' "),
                              {{QStringLiteral("C"), codice}})
                      .toString();
    // Kept to tell SALVA whether the causal row needs writing.
    m_causaleLetta = CAUSALE;
}

void SchedaAnagrafica::salvaCausale(int codice)
{
    QueryTempo q(ARCHIVIO_DATI, true);
    // Run inside SALVA's transaction: an existing CAUSALE_DOC row of the account is updated,
    // otherwise one is added.
    if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_ANAGRAFICA_PARAMETRI"),
                               QStringLiteral("COD_ANAGRAFICA=:C AND  NOME_PARAMETRO= 'CAUSALE_DOC' "),
                               {{QStringLiteral("C"), codice}})) {
        q->Edit();
        q->FieldByName(QStringLiteral("VALORE_PARAMETRO")).SetValue(CAUSALE);
    } else {
        q->Insert();
        q->FieldByName(QStringLiteral("COD_ANAGRAFICA")).SetValue(codice);
        q->FieldByName(QStringLiteral("NOME_PARAMETRO")).SetValue(QStringLiteral("CAUSALE_DOC"));
        q->FieldByName(QStringLiteral("VALORE_PARAMETRO")).SetValue(CAUSALE);
        q->FieldByName(QStringLiteral("TIPO_PARAMETRO")).SetValue(1);
    }
    q->Post();
}

void SchedaAnagrafica::ASSEGNA_LISTINO_DA_SUBCATEGORIA(int subcategoria)
{
    if (subcategoria <= 0)
        return;
    QueryTempo q;
    // The subcategory row is looked up for this kind only, as COD_CATEGCLI holds the kind letter.
    if (!Q_SELEZIONE_CON_VALORI(
            *q, QStringLiteral("TBU_SUBCATGCLI"), QStringLiteral("COD_SUBCATEGCLI=:S AND COD_CATEGCLI=:K"),
            {{QStringLiteral("S"), subcategoria}, {QStringLiteral("K"), TIPO_ANAGRAFICA}}))
        return;
    // Goes through SCRIVI, so the row is put in edit and nothing is written when there is no row.
    SCRIVI(QStringLiteral("LISTINO_DEFAULT"), q->FieldByName(QStringLiteral("LISTINO_DEFAULT")).AsInteger());
}

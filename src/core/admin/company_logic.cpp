/*
 * Edits one company row of TB_DITTA with its bank accounts, and lists the companies for the
 * chooser. SchedaDitta holds three queries: Q_SCHEDA, the live company row, where each inserted
 * row takes a generated code; Q_BANCHE, whose calculated fields calcolaBanca fills from the bank
 * names cached in m_banche and the due-date kinds APRI_BANCHE loads into m_tipi; and
 * Q_TIPOSCADENZA, which feeds m_tipi. SALVA posts the row and makes it the current company, in the
 * settings and in Accesso_dati->Q_DITTA when that exists. ElencoDitte reads every company for the
 * chooser, and SELEZIONA switches to the current row. Two helpers convert COLORE between its
 * stored integer and QColor.
 */
#include "core/admin/company_logic.h"

#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/records/codes.h"
#include "core/records/loaders_letterhead.h"
#include "core/services/fiscal_code.h"
#include "core/session/data_module.h"

#include <stdexcept>

namespace
{

// Table used both for selecting the row and for generating new codes, so the two always agree.
const QString kTabella = QStringLiteral("TB_DITTA");

// Reads a column as text by its Latin-1 name.
QString campo(db::DataSet &ds, const char *nome)
{
    return ds.FieldByName(QLatin1String(nome)).AsString();
}

} // namespace

// Low byte red, then green, then blue: 0xFF8040 gives QColor(64, 128, 255).
QColor COLORE_DA_INTERO(int colore)
{
    // 0 is no colour; negative values are the original's system colours, which have no RGB.
    if (colore <= 0 || colore > 0xFFFFFF)
        return QColor();
    return QColor(colore & 0xFF, (colore >> 8) & 0xFF, (colore >> 16) & 0xFF);
}

// Inverse of COLORE_DA_INTERO: QColor(64, 128, 255) gives 64 | 128<<8 | 255<<16 = 0xFF8040. An
// invalid colour gives 0, and so does a valid black, the same value as no colour.
int INTERO_DA_COLORE(const QColor &colore)
{
    return colore.isValid() ? colore.red() | (colore.green() << 8) | (colore.blue() << 16) : 0;
}

// ---------------------------------------------------------------- company card

SchedaDitta::SchedaDitta(QObject *parent) : QObject(parent)
{
    for (db::Query *q : {&Q_SCHEDA, &Q_BANCHE, &Q_TIPOSCADENZA})
        q->setParent(this);
    Q_SCHEDA.SetName(QStringLiteral("QDITTA"));
    // Live, so that the Edit, Insert and Post calls of the card write the row back.
    Q_SCHEDA.RequestLive = true;
    // Every new row, however it starts, takes the next free code; a duplicate gets another.
    Q_SCHEDA.AfterInsert = [](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(kTabella));
    };
    Q_SCHEDA.OnPostError = nuovoCodiceSeDuplicato(kTabella);

    Q_BANCHE.SetName(QStringLiteral("QDITTA_BANCA"));
    Q_BANCHE.RequestLive = true;
    // Display-only columns, filled row by row by calcolaBanca.
    for (const char *c : {"ST_BANCA", "ST_PREDEFINITO", "ST_TIPOSCADENZA"})
        Q_BANCHE.AddCalcField(QLatin1String(c));
    Q_BANCHE.OnCalcFields = [this](db::DataSet &ds) { calcolaBanca(ds); };

    Q_TIPOSCADENZA.SetName(QStringLiteral("Q_TIPOSCADENZA"));
}

bool SchedaDitta::APRI_DITTA(int codice)
{
    // The bank cache and the open account list belong to the previous company, so both are dropped
    // before another row is selected.
    m_banche.clear();
    Q_BANCHE.Close();
    return Q_SELEZIONE(Q_SCHEDA, kTabella, QStringLiteral("CODICE=") + QString::number(codice));
}

int SchedaDitta::DITTA_DA_APRIRE(int codice)
{
    db::Query q(TAccesso_dati::NOME_ARCHIVIO);
    // Codes read in ascending order, so the first row read is the lowest code.
    q.SQL << QStringLiteral("SELECT CODICE FROM TB_DITTA") << QStringLiteral("ORDER BY CODICE");
    OPEN_SQL(q);
    int prima = 0;
    // With codes 3, 5 and 9: codice 5 returns 5, codice 7 returns 3, the lowest code.
    for (q.First(); !q.Eof(); q.Next()) {
        const int c = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        if (c == codice)
            return codice;
        if (q.RecNo() == 0)
            prima = c;
    }
    // An empty table returns the requested code unchanged, not 0.
    return q.IsEmpty() ? codice : prima;
}

int SchedaDitta::CODICE() const
{
    // Reads through FieldIndex so the method can stay const; a row just inserted already holds the
    // code AfterInsert generated.
    return Q_SCHEDA.Active() ? Q_SCHEDA.value(Q_SCHEDA.FieldIndex(QStringLiteral("CODICE"))).toInt() : 0;
}

bool SchedaDitta::IN_MODIFICA() const
{
    return Q_SCHEDA.State() == db::DataSetState::Edit || Q_SCHEDA.State() == db::DataSetState::Insert;
}

void SchedaDitta::CONTROLLA_PARTITA_IVA_DITTA(const QString &partitaIva)
{
    const QString piva = partitaIva.trimmed();
    // An empty VAT number is accepted; only a non-empty one that fails the check throws, and the
    // row is not touched.
    if (piva.isEmpty() || PARTITA_IVA_ATTRIBUIBILE(piva))
        return;
    throw std::runtime_error(
        QStringLiteral(
            "La partita Iva \"%1\" non è valida: servono 11 cifre, con il codice di un ufficio "
            "esistente (8ª-10ª cifra) e la cifra di controllo giusta. La ditta non è stata salvata.")
            .arg(piva)
            .toStdString());
}

void SchedaDitta::NUOVA_DITTA()
{
    Q_SCHEDA.Insert();
}

// Does nothing unless the row is in Edit or Insert. ZUPCOD is overwritten on every save; the
// regime is written only when its combo shows a text, otherwise the stored regime stays.
void SchedaDitta::SALVA(const SceltaCombo &regime, const SceltaCombo &intermediario, const SceltaCombo &terzo)
{
    if (!IN_MODIFICA())
        return;
    Q_SCHEDA.FieldByName(QStringLiteral("ZUPCOD")).SetValue(IMPOSTAZIONI.ZUPCOD);
    if (regime.conTesto)
        Q_SCHEDA.FieldByName(QStringLiteral("SDI_REGIMEFISCALE")).SetValue(regime.codice);
    // None on a new company, or the one shown taken away: 0; on a stored company that showed none
    // and none picked, the column stays as stored.
    db::Field intermediarioSdi = Q_SCHEDA.FieldByName(QStringLiteral("CODICE_INTERMEDIARIO_SDI"));
    // Stored intermediary 12 with the combo cleared: 0 is written. Stored 0 or Null with nothing
    // chosen: the column stays. A new company with nothing chosen gets 0.
    if (intermediario.conTesto)
        intermediarioSdi.SetValue(intermediario.codice.toInt());
    else if (Q_SCHEDA.State() == db::DataSetState::Insert || intermediarioSdi.OldValue().toInt() > 0)
        intermediarioSdi.SetValue(0);
    // An empty third-intermediary combo leaves the stored value, even on a row that had one.
    if (terzo.conTesto)
        Q_SCHEDA.FieldByName(QStringLiteral("CODICE_INTERMEDIARIO_TERZO_SDI")).SetValue(terzo.codice.toInt());
    // Posted first: when Post throws, the current company and the settings stay as they were.
    Q_SCHEDA.Post();
    // Documents written from now on belong to the company saved, also after a restart.
    IMPOSTAZIONI.CODICEDITTA = CODICE();
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("CODICEDITTA"), REG_TESTO,
                    QString::number(IMPOSTAZIONI.CODICEDITTA));
    // Accesso_dati can be null; then only the settings change.
    if (Accesso_dati)
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
}

void SchedaDitta::ANNULLA()
{
    Q_SCHEDA.Cancel();
}

void SchedaDitta::APRI_BANCHE()
{
    m_tipi.clear();
    Q_TIPOSCADENZA.Close();
    Q_TIPOSCADENZA.SQL =
        QStringList{QStringLiteral("SELECT * FROM TB_SCADENZIARIO_TIPO order by TIPO_SCADENZA")};
    OPEN_SQL(Q_TIPOSCADENZA);
    for (Q_TIPOSCADENZA.First(); !Q_TIPOSCADENZA.Eof(); Q_TIPOSCADENZA.Next())
        m_tipi.append({Q_TIPOSCADENZA.FieldByName(QStringLiteral("CODICE")).AsInteger(),
                       campo(Q_TIPOSCADENZA, "TIPO_SCADENZA")});

    // A new company not yet saved already has its generated code, so its list opens empty.
    Q_SELEZIONE(Q_BANCHE, QStringLiteral("TB_DITTA_BANCA"),
                QStringLiteral("COD_DITTA=") + QString::number(CODICE()));
    // Every row read now, so that the calculated fields never meet a row being edited.
    Q_BANCHE.RecordCount();
    Q_BANCHE.First();
}

// Bank names are read once per bank code and cached; a code with no TB_BANCHE row is cached as an
// empty text, so it is not queried again. Bank code 0 is never queried and shows an empty text.
void SchedaDitta::calcolaBanca(db::DataSet &ds)
{
    const int banca = ds.FieldByName(QStringLiteral("COD_BANCA")).AsInteger();
    if (banca != 0 && !m_banche.contains(banca)) {
        db::Query q(ds.DatabaseName());
        q.SQL << QStringLiteral("SELECT BANCA, ABI, CAB FROM TB_BANCHE WHERE CODICE = :CODICE");
        q.SetParam(QStringLiteral("CODICE"), banca);
        OPEN_SQL(q);
        m_banche.insert(banca, q.IsEmpty()
                                   ? QString()
                                   : campo(q, "BANCA") + QStringLiteral(" - ABI: ") + campo(q, "ABI") +
                                         QStringLiteral(" CAB: ") + campo(q, "CAB"));
    }
    ds.FieldByName(QStringLiteral("ST_BANCA")).SetValue(m_banche.value(banca));
    ds.FieldByName(QStringLiteral("ST_PREDEFINITO"))
        .SetValue(ds.FieldByName(QStringLiteral("COD_DEFAULT")).AsBoolean() ? QStringLiteral("(Predefinito)")
                                                                            : QString());
    const int tipo = ds.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).AsInteger();
    QString nomeTipo;
    // The last kind whose code matches wins; a code without a kind shows an empty text.
    for (const auto &t : m_tipi)
        if (t.first == tipo)
            nomeTipo = t.second;
    ds.FieldByName(QStringLiteral("ST_TIPOSCADENZA")).SetValue(nomeTipo);
}

void SchedaDitta::AGGIUNGI_BANCA()
{
    if (!Q_BANCHE.Active())
        APRI_BANCHE();
    // Without a chooser service the account is added with bank 0.
    const int banca = SERVIZI().scegliBanca ? SERVIZI().scegliBanca() : 0;
    Q_BANCHE.Append();
    try {
        Q_BANCHE.FieldByName(QStringLiteral("COD_BANCA")).SetValue(banca);
        Q_BANCHE.FieldByName(QStringLiteral("COD_DITTA")).SetValue(CODICE());
        Q_BANCHE.FieldByName(QStringLiteral("COD_DEFAULT")).SetAsBoolean(false);
        Q_BANCHE.Post();
    } catch (...) {
        Q_BANCHE.Cancel();
        throw;
    }
}

void SchedaDitta::CAMBIA_PREDEFINITA()
{
    // Returns silently while a row is being edited or inserted, so the toggle never posts pending
    // input with it.
    if (!Q_BANCHE.Active() || Q_BANCHE.IsEmpty() || Q_BANCHE.State() != db::DataSetState::Browse)
        return;
    Q_BANCHE.Edit();
    db::Field predefinito = Q_BANCHE.FieldByName(QStringLiteral("COD_DEFAULT"));
    // Only the current account changes; the other accounts keep their flag.
    predefinito.SetAsBoolean(!predefinito.AsBoolean());
    Q_BANCHE.Post();
}

void SchedaDitta::IMPOSTA_TIPO_SCADENZA(int codice)
{
    // Acts on the current record; the grid delegate moves to its row before calling.
    if (!Q_BANCHE.Active() || Q_BANCHE.IsEmpty())
        return;
    Q_BANCHE.Edit();
    Q_BANCHE.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).SetValue(codice);
    Q_BANCHE.Post();
}

// ---------------------------------------------------------------- company list

ElencoDitte::ElencoDitte(QObject *parent) : QObject(parent)
{
    Q_ELENCO.setParent(this);
    Q_ELENCO.SetName(QStringLiteral("Q_ELENCODITTE"));
}

void ElencoDitte::APRI()
{
    Q_ELENCO.Close();
    // Address texts are joined by the database with '+'; the list is ordered by code.
    Q_ELENCO.SQL = QStringList{
        QStringLiteral("SELECT TB_DITTA.CODICE, TB_DITTA.RAGSOC, TB_DITTA.COGNOME, TB_DITTA.NOME,"),
        QStringLiteral(
            "TB_DITTA.MERCE_VIA, TB_DITTA.MERCE_NCIV, TB_DITTA.MERCE_LOCALITA,TB_DITTA.MERCE_PROV,"),
        QStringLiteral("TB_DITTA.TEL, TB_DITTA.FAX, TB_DITTA.E_MAIL,"),
        QStringLiteral(
            "TB_DITTA.Logo, TB_DITTA.ZUPCOD, TB_DITTA.RagSoc2, TB_DITTA.NCCIAA,TB_DITTA.NTRIBUNALE,"),
        QStringLiteral("TB_DITTA.BANCA01, TB_DITTA.BANCA02,"),
        QStringLiteral("TB_DITTA.COLORE,"),
        QStringLiteral("(TB_DITTA.FISC_VIA + ' nr. ' + TB_DITTA.FISC_NCIV) as FINDIRIZZO, "),
        QStringLiteral("(TB_DITTA.FISC_CAP + ' ' + TB_DITTA.FISC_LOCALITA  + ' (' + TB_DITTA.FISC_PROV + "
                       "')')as FISC_02 "),
        QStringLiteral("FROM TB_DITTA"),
        QStringLiteral("ORDER BY TB_DITTA.CODICE"),
    };
    OPEN_SQL(Q_ELENCO);
}

int ElencoDitte::CODICE_RIGA()
{
    // 0 when the list is closed or empty.
    return Q_ELENCO.Active() && !Q_ELENCO.IsEmpty()
               ? Q_ELENCO.FieldByName(QStringLiteral("CODICE")).AsInteger()
               : 0;
}

QColor ElencoDitte::COLORE_RIGA(int riga)
{
    // Reads by row index rather than the current record, so a grid can colour every row it paints.
    return COLORE_DA_INTERO(Q_ELENCO.value(riga, Q_ELENCO.FieldIndex(QStringLiteral("COLORE"))).toInt());
}

void ElencoDitte::SELEZIONA()
{
    // Nothing changes when there is no row to choose.
    if (!Q_ELENCO.Active() || Q_ELENCO.IsEmpty())
        return;
    IMPOSTAZIONI.CODICEDITTA = CODICE_RIGA();
    if (Accesso_dati)
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    // Unlike SchedaDitta::SALVA, which writes only the registry key, this saves all the settings.
    SALVA_IMPOSTAZIONI();
}

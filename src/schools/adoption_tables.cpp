#include "schools/adoption_tables.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/codes.h"
#include "documents/bound_sql.h"

namespace
{
const QString ARCHIVIO = QStringLiteral("ARCHIVIO_DATI");
}

TabelleAdozioni::TabelleAdozioni(QObject *parent)
    : QObject(parent), QSpecializza(ARCHIVIO, this), QTIPOALUNNI(ARCHIVIO, this), QCollane(ARCHIVIO, this),
      Q_TIPOSCUOLA(ARCHIVIO, this)
{
    prepara(QSpecializza, QStringLiteral("QSpecializza"),
            {QStringLiteral("SELECT * FROM SCUO_SPECIALIZZA ORDER BY SPECIALIZZA")},
            {QStringLiteral("Specializzazioni"), QStringLiteral("SCUO_SPECIALIZZA"),
             QStringLiteral("SPECIALIZZA"), QStringLiteral("Descrizione"), QStringLiteral("SCUO_CLASSE"),
             QStringLiteral("MATERIA"),
             QStringLiteral("La specializzazione è usata da una o più classi: non si può eliminare.")});
    prepara(QTIPOALUNNI, QStringLiteral("QTIPOALUNNI"),
            {QStringLiteral("SELECT * FROM TB_TIPOALUNNO ORDER BY TIPOALUNNO")},
            {QStringLiteral("Tipi alunni"),
             QStringLiteral("TB_TIPOALUNNO"),
             QStringLiteral("TIPOALUNNO"),
             QStringLiteral("Tipo alunno"),
             {},
             {},
             {}});
    prepara(QCollane, QStringLiteral("QCollane"),
            {QStringLiteral("SELECT * FROM TB_COLLANA ORDER BY COLLANA")},
            {QStringLiteral("Collane"),
             QStringLiteral("TB_COLLANA"),
             QStringLiteral("COLLANA"),
             QStringLiteral("Collana"),
             {},
             {},
             {}});
    prepara(Q_TIPOSCUOLA, QStringLiteral("Q_TIPOSCUOLA"),
            {QStringLiteral("SELECT * FROM SCUO_CATEGORIA"), QStringLiteral("ORDER BY S_CATEGORIA")},
            {QStringLiteral("Tipi scuola"), QStringLiteral("SCUO_CATEGORIA"), QStringLiteral("S_CATEGORIA"),
             QStringLiteral("Tipo Scuola"), QStringLiteral("SCUO_SCUOLA"), QStringLiteral("COD_TIPO"),
             QStringLiteral("Il tipo scuola è usato da una o più scuole: non si può eliminare.")});
}

void TabelleAdozioni::prepara(db::Query &q, const QString &nome, const QStringList &sql,
                              const PAGINA_TABELLA &pagina)
{
    q.SetName(nome);
    q.RequestLive = true;
    q.SQL = sql;
    const QString tabella = pagina.tabella;
    q.AfterInsert = [tabella](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(tabella));
    };
    const bool tipiScuola = &q == &Q_TIPOSCUOLA;
    q.OnPostError = [this, tabella, tipiScuola](db::DataSet &ds, const db::DbError &e) {
        if (tipiScuola && m_codiceManuale)
            return db::PostErrorAction::Fail;
        return nuovoCodiceSeDuplicato(tabella)(ds, e);
    };
    m_pagine.append({&q, pagina});
}

const PAGINA_TABELLA &TabelleAdozioni::PAGINA(const db::Query &q) const
{
    for (const auto &p : m_pagine)
        if (p.first == &q)
            return p.second;
    return m_pagine.first().second;
}

void TabelleAdozioni::FormCreate()
{
    QSpecializza.Open();
    QCollane.Open();
    Q_TIPOSCUOLA.Open();
}

bool TabelleAdozioni::TIPI_ALUNNI_VISIBILI()
{
    return IMPOSTAZIONI.SCUO_CLIENTI == QLatin1String("S");
}

void TabelleAdozioni::TabSheet2Show()
{
    QTIPOALUNNI.Close();
    QTIPOALUNNI.Open();
}

void TabelleAdozioni::IMPOSTA_CODICE_TIPOSCUOLA(int codice)
{
    if (Q_TIPOSCUOLA.State() == db::DataSetState::Browse)
        Q_TIPOSCUOLA.Edit();
    Q_TIPOSCUOLA.FieldByName(QStringLiteral("CODICE")).SetAsInteger(codice);
    m_codiceManuale = true;
}

bool TabelleAdozioni::SALVA(db::Query &q)
{
    if (q.State() != db::DataSetState::Edit && q.State() != db::DataSetState::Insert)
        return true;
    const int codice = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
    try {
        q.Post();
    } catch (const db::DbError &e) {
        const bool manuale = &q == &Q_TIPOSCUOLA && m_codiceManuale;
        if (manuale && e.isDuplicateKey())
            NOTIFICA().warning(
                QStringLiteral("Il codice %1 è già usato da un altro tipo scuola.").arg(codice));
        else
            NOTIFICA().error(e.message());
        return false;
    }
    if (&q == &Q_TIPOSCUOLA)
        m_codiceManuale = false;
    return true;
}

bool TabelleAdozioni::ELIMINA(db::Query &q)
{
    if (!q.Active() || q.IsEmpty())
        return false;
    const PAGINA_TABELLA &p = PAGINA(q);
    const int codice = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
    if (codice == 0) {
        NOTIFICA().warning(QStringLiteral("La riga con codice 0 non si può eliminare."));
        return false;
    }
    if (!p.tabellaUso.isEmpty()) {
        db::Database &d = db::Database::byName(ARCHIVIO);
        const int usi =
            bound::scalar(
                d, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.tabellaUso, p.colonnaUso),
                {codice})
                .toInt();
        if (usi > 0) {
            NOTIFICA().warning(p.messaggioUso);
            return false;
        }
    }
    try {
        q.Delete();
    } catch (const db::DbError &e) {
        NOTIFICA().error(e.message());
        return false;
    }
    return true;
}

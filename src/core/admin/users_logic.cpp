/*
 * Keeps the user list behind the users window: a live query on TB_UTENTI and the checks every
 * write must pass. Dataset events do the guarding. BeforePost checks name and rights, BeforeDelete
 * checks rights, and AfterScroll remembers the current row's stored name so a rename can be told
 * from an unchanged name. APRI must run first, because it sets the management right these checks
 * read. Passwords are written as a hash into each password column the table has, and during a
 * password-only change a flag lets BeforePost skip its checks.
 */
#include "core/admin/users_logic.h"

#include "core/base/installation.h"
#include "core/base/passwords.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/user_rights.h"

namespace
{

// The installation variants of the users, one row each.
enum class VarianteUtenti {
    ColonnaPpassword, // passwords in column PPASSWORD
};

const installazione::Varianti<VarianteUtenti> &variantiUtenti()
{
    static const installazione::Varianti<VarianteUtenti> tabella{
        {VarianteUtenti::ColonnaPpassword, {1006, 1068}},
    };
    return tabella;
}

} // namespace

namespace
{

const QString kUtente = QStringLiteral("UTENTE");
const QString kPermesso = QStringLiteral("TIPO_PERMESSO");
const QString kMascheraPassword = QStringLiteral("ST_PASSWORD");
constexpr int kLunghezzaMassimaNome = 10; // what the login window accepts

ErroreUtenti senzaPermessi()
{
    return ErroreUtenti(QStringLiteral("Solo un utente con tutti i permessi può modificare gli utenti."));
}

bool eAdmin()
{
    // Exact, case-sensitive match: only the user named admin in lower case counts.
    return IMPOSTAZIONI.UTENTE_CORRENTE == QLatin1String("admin");
}

// The login compares PASSWORD on the archive file and on the server reached directly, PPASSWORD
// through the ODBC source: both get the hash, so a user made or a password changed here holds on
// every kind of access.
void scriviPassword(db::DataSet &utenti, const QString &password)
{
    const QString hash = passwords::hash(password);
    // Columns the table lacks are skipped; where both exist, they get the same hash.
    for (const QString &colonna : {QStringLiteral("PASSWORD"), QStringLiteral("PPASSWORD")})
        if (utenti.HasField(colonna))
            utenti.FieldByName(colonna).SetValue(hash);
}

// Sets a flag for as long as it lives.
class Segnale
{
  public:
    // The destructor resets the flag, so it is cleared even when the guarded code throws.
    explicit Segnale(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Segnale() { m_flag = false; }

  private:
    bool &m_flag;
};

} // namespace

QString TESTO_UTENTE_CORRENTE()
{
    return QStringLiteral("Utente corrente : ") + IMPOSTAZIONI.UTENTE_CORRENTE;
}

ElencoUtenti::ElencoUtenti(QObject *parent) : QObject(parent)
{
    Q_UTENTI.SetName(QStringLiteral("Q_UTENTI"));
    Q_UTENTI.setParent(this);
    Q_UTENTI.RequestLive = true;
    // ST_PASSWORD is calculated, not stored: it shows eight stars when the password column holds
    // anything and is empty otherwise, so the hash is never shown.
    Q_UTENTI.AddCalcField(kMascheraPassword);
    Q_UTENTI.OnCalcFields = [](db::DataSet &ds) {
        const bool impostata = !ds.FieldByName(COLONNA_PASSWORD()).AsString().isEmpty();
        ds.FieldByName(kMascheraPassword).SetValue(impostata ? QStringLiteral("********") : QString());
    };
    // m_nomeRiga holds the current row's name as stored; controllaScrittura compares the edited
    // name with it to spot a rename.
    Q_UTENTI.AfterScroll = [this](db::DataSet &ds) {
        m_nomeRiga = ds.Active() && !ds.IsEmpty() ? ds.FieldByName(kUtente).AsString() : QString();
    };
    Q_UTENTI.BeforePost = [this](db::DataSet &ds) { controllaScrittura(ds); };
    // Deleting needs management rights; ELIMINA_UTENTE relies on this check.
    Q_UTENTI.BeforeDelete = [this](db::DataSet &) {
        if (!m_gestione)
            throw senzaPermessi();
    };
}

QString ElencoUtenti::COLONNA_PASSWORD()
{
    return variantiUtenti().attiva(VarianteUtenti::ColonnaPpassword) ? QStringLiteral("PPASSWORD")
                                                                     : QStringLiteral("PASSWORD");
}

void ElencoUtenti::APRI()
{
    // Set before the selection, since every later check reads m_gestione.
    m_gestione = eAdmin() || VERIFICA_PERMESSO_UTENTE();
    // A user other than admin never sees the admin row.
    Q_SELEZIONE(Q_UTENTI, QStringLiteral("TB_UTENTI"),
                eAdmin() ? QString() : QStringLiteral("UTENTE<>'admin'"));
    // Every row read now, so that the calculated field never meets a row being edited.
    Q_UTENTI.RecordCount();
    Q_UTENTI.First();
}

bool ElencoUtenti::RIGA_PROPRIA()
{
    // True only in Browse, so a row being edited or inserted never counts as one's own; the name
    // match ignores case.
    return Q_UTENTI.Active() && !Q_UTENTI.IsEmpty() && Q_UTENTI.State() == db::DataSetState::Browse &&
           Q_UTENTI.FieldByName(kUtente).AsString().compare(IMPOSTAZIONI.UTENTE_CORRENTE,
                                                            Qt::CaseInsensitive) == 0;
}

void ElencoUtenti::controllaScrittura(db::DataSet &ds)
{
    // A password-only change skips every check, which lets a user without management rights save
    // their own password.
    if (m_soloPassword)
        return;
    if (!m_gestione)
        throw senzaPermessi();
    const QString nome = ds.FieldByName(kUtente).AsString().trimmed();
    // The trimmed name must be 1 to 10 characters: "  mario " passes and is saved as "mario".
    if (nome.isEmpty() || nome.size() > kLunghezzaMassimaNome)
        throw ErroreUtenti(
            QStringLiteral("Il nome utente è obbligatorio e può avere al massimo 10 caratteri."));
    // Example: renaming mario to Mario matches m_nomeRiga when case is ignored, so no count is
    // made and the row does not clash with itself; renaming it to luigi counts the stored rows
    // named luigi in any case.
    const bool nuovoNome =
        ds.State() == db::DataSetState::Insert || nome.compare(m_nomeRiga, Qt::CaseInsensitive) != 0;
    // Names are unique: no second row can take the name (or the rights) of another user.
    if (nuovoNome &&
        ds.DB().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI WHERE UPPER(UTENTE) = UPPER(:UTENTE)"),
                       {{kUtente, nome}})
                .toInt() > 0)
        throw ErroreUtenti(QStringLiteral("Utente già presente : ") + nome);
    // The trimmed name is what gets stored.
    ds.FieldByName(kUtente).SetValue(nome);
}

void ElencoUtenti::NUOVO_UTENTE(const QString &utente, const QString &password)
{
    if (!m_gestione)
        throw senzaPermessi();
    // A new user gets permission 0 and a hashed password; on any failure the insert is cancelled
    // before rethrowing, so the query is not left in insert mode.
    Q_UTENTI.Append();
    try {
        Q_UTENTI.FieldByName(kUtente).SetValue(utente);
        Q_UTENTI.FieldByName(kPermesso).SetValue(0);
        scriviPassword(Q_UTENTI, password);
        Q_UTENTI.Post();
    } catch (...) {
        Q_UTENTI.Cancel();
        throw;
    }
    // Remembers the saved name as the current row's, for later rename checks.
    m_nomeRiga = Q_UTENTI.FieldByName(kUtente).AsString();
}

void ElencoUtenti::IMPOSTA_PASSWORD(const QString &password)
{
    if (!Q_UTENTI.Active() || Q_UTENTI.IsEmpty())
        return;
    if (!m_gestione && !RIGA_PROPRIA())
        throw ErroreUtenti(QStringLiteral("Si può cambiare soltanto la propria password."));
    // The flag is raised before Edit and lasts until return, so BeforePost skips its checks only
    // for this post.
    Segnale segnale(m_soloPassword);
    Q_UTENTI.Edit();
    try {
        scriviPassword(Q_UTENTI, password);
        Q_UTENTI.Post();
    } catch (...) {
        Q_UTENTI.Cancel();
        throw;
    }
}

void ElencoUtenti::ELIMINA_UTENTE()
{
    // On a closed or empty list this does nothing; the rights check happens in BeforeDelete.
    if (Q_UTENTI.Active() && !Q_UTENTI.IsEmpty())
        Q_UTENTI.Delete();
}

QString ElencoUtenti::SCEGLI_UTENTE_LOGIN()
{
    if (!Q_UTENTI.Active() || Q_UTENTI.IsEmpty())
        return QString();
    const QString utente = Q_UTENTI.FieldByName(kUtente).AsString();
    // Only the registry value UTENTE_CORRENTE is written; IMPOSTAZIONI is not changed here.
    SCRIVI_REGISTRO(RegKeys::Cliente, kUtente + QStringLiteral("_CORRENTE"), REG_TESTO, utente);
    return utente;
}

#pragma once
// A service of SERVIZI() replaced for the life of the object, the one before put back after;
// the program's clock stopped at a moment.

#include "core/base/service_registry.h"

#include <QDateTime>
#include <functional>
#include <utility>

template <class Firma> class ServizioSostituito
{
  public:
    ServizioSostituito(std::function<Firma> &servizio, std::function<Firma> nuovo)
        : m_servizio(servizio), m_prima(std::exchange(servizio, std::move(nuovo)))
    {
    }
    ~ServizioSostituito() { m_servizio = std::move(m_prima); }
    ServizioSostituito(const ServizioSostituito &) = delete;
    ServizioSostituito &operator=(const ServizioSostituito &) = delete;

  private:
    std::function<Firma> &m_servizio;
    std::function<Firma> m_prima;
};

// The program's own password hash cost, in place of the tests' cheap one
// (testservizi::HASH_PASSWORD_ECONOMICI), for the life of the object.
class CostoHashDelProgramma
{
  public:
    CostoHashDelProgramma() : m_prima(std::exchange(SERVIZI().costoHashPassword, Servizi{}.costoHashPassword))
    {
    }
    ~CostoHashDelProgramma() { SERVIZI().costoHashPassword = m_prima; }
    CostoHashDelProgramma(const CostoHashDelProgramma &) = delete;
    CostoHashDelProgramma &operator=(const CostoHashDelProgramma &) = delete;

  private:
    CostoHashPassword m_prima;
};

namespace testservizi
{

// The clock stopped at a moment; an invalid one puts the system's clock back.
inline void FERMA_OROLOGIO(const QDateTime &ora)
{
    if (ora.isValid())
        SERVIZI().adesso = [ora] { return ora; };
    else
        SERVIZI().adesso = [] { return QDateTime::currentDateTime(); };
}
// The clock stopped on a day, at ten in the morning; an invalid day puts the system's back.
inline void FERMA_OROLOGIO(const QDate &giorno)
{
    FERMA_OROLOGIO(giorno.isValid() ? QDateTime(giorno, QTime(10, 0)) : QDateTime());
}

// Where every print-out goes, previewed or printed, in place of the screen and the printer: to f
// (which may assert); each counts as printed.
inline std::function<bool(report::Report &, bool)> STAMPE_A(std::function<void(report::Report &)> f)
{
    return [f = std::move(f)](report::Report &r, bool) {
        f(r);
        return true;
    };
}

// The services of the steps after a document's save taken away: what the accounts do after it
// (the accounting card with it), completing a posting.
inline void TOGLI_SERVIZI_CASCATA()
{
    Servizi &s = SERVIZI();
    s.dopoSalvataggio = nullptr;
    s.completaContabilizzazione = nullptr;
}

// Password hashes at argon2id's least cost (one pass over 8 KiB), for the users a test makes and
// the hashes the program writes in it; the program's own cost is Servizi{}.costoHashPassword.
inline void HASH_PASSWORD_ECONOMICI()
{
    SERVIZI().costoHashPassword = {1, 8192};
}

// The services of the archive maintenance taken away.
inline void TOGLI_SERVIZI_MANUTENZIONE()
{
    Servizi &s = SERVIZI();
    s.contabilizzaComeNuovo = nullptr;
    s.ricalcolaAnnullatoClienti = nullptr;
    s.riallineaOrdiniFornitore = nullptr;
}

} // namespace testservizi

// The whole registry as it was, put back when the object goes (a fixture's member: every
// service a test installs is gone after it).
class ServiziSalvati
{
  public:
    ServiziSalvati() : m_prima(SERVIZI()) {}
    ~ServiziSalvati() { ripristina(); }
    void ripristina() { SERVIZI() = m_prima; }
    ServiziSalvati(const ServiziSalvati &) = delete;
    ServiziSalvati &operator=(const ServiziSalvati &) = delete;

  private:
    Servizi m_prima;
};

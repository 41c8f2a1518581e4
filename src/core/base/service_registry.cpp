/*
 * Holds the process's single Servizi and names the services not installed in it. SERVIZI() returns
 * a function-local static built on first call, with only adesso and the password cost filled in.
 * SERVIZI_MANCANTI tests each service's bool conversion, which is false for an empty
 * std::function, a null shared_ptr and a ServizioDiStrato holding no function.
 */
#include "core/base/service_registry.h"

Servizi &SERVIZI()
{
    static Servizi servizi;
    return servizi;
}

QStringList SERVIZI_MANCANTI(const Servizi &s)
{
    QStringList mancanti;
    // The name is appended only when the service is absent, so the list follows the order of the
    // calls below.
    const auto voce = [&mancanti](const char *nome, bool installato) {
        if (!installato)
            mancanti << QString::fromLatin1(nome);
    };
    voce("stampaDocumento", bool(s.stampaDocumento));
    voce("stampaOrdineFornitore", bool(s.stampaOrdineFornitore));
    voce("stampaReport", bool(s.stampaReport));
    voce("dopoSalvataggio", bool(s.dopoSalvataggio));
    voce("contabilizzaComeNuovo", bool(s.contabilizzaComeNuovo));
    voce("completaContabilizzazione", bool(s.completaContabilizzazione));
    voce("preparaFatturaPA", bool(s.preparaFatturaPA));
    voce("confermaPrimaNota", bool(s.confermaPrimaNota));
    voce("mostraAnalisiMargini", bool(s.mostraAnalisiMargini));
    voce("esportaFatturaElettronica", bool(s.esportaFatturaElettronica));
    voce("mostraAllegati", bool(s.mostraAllegati));
    voce("cercaFileArrivo", bool(s.cercaFileArrivo));
    voce("scegliBanca", bool(s.scegliBanca));
    voce("ricalcolaAnnullatoClienti", bool(s.ricalcolaAnnullatoClienti));
    voce("riallineaOrdiniFornitore", bool(s.riallineaOrdiniFornitore));
    voce("prenotazioni", bool(s.prenotazioni));
    voce("mostraQuery", bool(s.mostraQuery));
    voce("stampanteEtichette", bool(s.stampanteEtichette));
    voce("stampantiDisponibili", bool(s.stampantiDisponibili));
    voce("figureModuloDati", bool(s.figureModuloDati));
    voce("apriLettera", bool(s.apriLettera));
    voce("terminaProgramma", bool(s.terminaProgramma));
    // adesso has a default, so it is listed only after something has cleared it.
    voce("adesso", bool(s.adesso));
    return mancanti;
}

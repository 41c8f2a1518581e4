/*
 * Defines the shared records globals, the record resets and the address-line helpers. Each
 * INIZIALIZZA_ function assigns a value-initialised record, so every field goes back to the
 * default its declaration gives (0, false, empty text, empty vector), nested records included. The
 * address helpers build display lines from the separate street, house-number, postcode, town and
 * province fields. componiRigheIndirizzo runs them for both the fiscal and the goods address of
 * one account, so it has to be called again whenever those source fields change.
 */
#include "core/records/records.h"

// The system options: default-constructed at start, and every reader sees this one instance.
Parametri_Generali OPZIONI_GENERALI;
SCH_ANAGRAFICA ANAGRAFICA_CORRENTE;
QString FORMATO_IMPORTI;

void INIZIALIZZA_RECORD_VALUTA(RECORD_VALUTA &r)
{
    // Assigning a fresh value instead of clearing fields by name means any field declared in the
    // struct is reset without being listed here.
    r = RECORD_VALUTA();
}

void INIZIALIZZA_RECORD_IVA(RECORD_IVA &r)
{
    r = RECORD_IVA();
}

void INIZIALIZZA_RECORD_PAGAMENTI(RECORD_PAGAMENTI &r)
{
    // The whole record is replaced, so the instalment list GIORNI is emptied as well.
    r = RECORD_PAGAMENTI();
}

void INIZIALIZZA_RECORD_MARCA(RECORD_MARCA &r)
{
    r = RECORD_MARCA();
}

void INIZIALIZZA_RECORD_CATEGORIA(RECORD_CATEGORIA &r)
{
    r = RECORD_CATEGORIA();
}

void INIZIALIZZA_RECORD_SUBCATEGORIA(RECORD_SUBCATEGORIA &r)
{
    r = RECORD_SUBCATEGORIA();
}

void INIZIALIZZA_RECORD_SUBCATEGCLI(RECORD_SUBCATEGCLI &r)
{
    r = RECORD_SUBCATEGCLI();
}

void INIZIALIZZA_RECORD_TIPO_DOCUMENTO(RECORD_TIPO_DOCUMENTO &r)
{
    r = RECORD_TIPO_DOCUMENTO();
}

void INIZIALIZZA_RECORD_UNITAMISURA(RECORD_UNITAMISURA &r)
{
    r = RECORD_UNITAMISURA();
}

void INIZIALIZZA_SCH_ANAGRAFICA(SCH_ANAGRAFICA &r)
{
    r = SCH_ANAGRAFICA(); // nested records included
}

void INIZIALIZZA_SCH_ARTICOLO(SCH_ARTICOLO &r)
{
    r = SCH_ARTICOLO(); // nested records included
}

QString componiRigaIndirizzo(const QString &via, const QString &numeroCivico)
{
    // Without a house number the street comes back unchanged, with no dangling " n° ". For
    // example, ("Via Roma", "") gives "Via Roma" and ("Via Roma", "12") gives "Via Roma n° 12".
    if (numeroCivico.isEmpty())
        return via;
    return via + QStringLiteral(" n° ") + numeroCivico;
}

QString componiRigaLocalita(const QString &cap, const QString &localita, const QString &provincia)
{
    // Each part is added only when present. For example, ("20100", "Milano", "MI") gives "20100 -
    // Milano (MI)", ("", "Milano", "") gives "Milano", and all empty gives an empty line.
    QString riga;
    if (!cap.isEmpty())
        riga += cap + QStringLiteral(" - ");
    if (!localita.isEmpty())
        riga += localita;
    if (!provincia.isEmpty())
        riga += QStringLiteral(" (") + provincia + QLatin1Char(')');
    return riga;
}

QString pulisciLocalitaMerce(const QString &localita)
{
    QString testo = localita;
    // Only the first occurrence is matched, without regard to case. Its 8 characters become one
    // blank, which trimmed() removes when it ends up at an end, so "Roma - Italia" gives "Roma".
    const int i = testo.indexOf(QStringLiteral("- Italia"), 0, Qt::CaseInsensitive);
    if (i >= 0)
        testo.replace(i, 8, QLatin1Char(' '));
    return testo.trimmed();
}

void componiRigheIndirizzo(SCH_ANAGRAFICA &r)
{
    // The fiscal town line uses the plain CAP field, while the goods line below uses MERCE_CAP.
    r.FISC_INDIRIZZO_RIGA = componiRigaIndirizzo(r.FISC_VIA, r.FISC_NCIV);
    r.FISC_LOCALITA_RIGA = componiRigaLocalita(r.CAP, r.FISC_LOCALITA, r.FISC_PROV);
    r.MERCE_INDIRIZZO_RIGA = componiRigaIndirizzo(r.MERCE_VIA, r.MERCE_NCIV);
    r.MERCE_LOCALITA_RIGA = componiRigaLocalita(r.MERCE_CAP, r.MERCE_LOCALITA, r.MERCE_PROV);
}

/*
 * Chooses how a stored document prints. SCEGLI_STAMPA_DOCUMENTO reads the document's return flag
 * and type, with its account's kind and FATTURA_004R flag, then the type's copy count and print
 * name, which NOME_STAMPA_DOCUMENTO rewrites for suppliers and that flag. The final name picks a
 * program print-out, a sibling ZUP_ program with its arguments, a message for unknown account
 * kinds, or nothing; installations 1012 and 1050 change the STAMPA002 and STAMPA001 cases.
 */
#include "output/print_dispatcher.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/user_rights.h"

namespace
{

// The installation variants of the print dispatcher, one row each.
enum class VarianteSmistamento {
    Stampa002APreferenza, // the user's parameter chooses the STAMPA002 form
    Stampa001SenzaModulo, // direct prints of sales without the STAMPA001 form
};

// Built on first use; each variant is listed with the installation number it belongs to.
const installazione::Varianti<VarianteSmistamento> &variantiSmistamento()
{
    static const installazione::Varianti<VarianteSmistamento> tabella{
        {VarianteSmistamento::Stampa002APreferenza, {1012}},
        {VarianteSmistamento::Stampa001SenzaModulo, {1050}},
    };
    return tabella;
}

} // namespace

namespace
{

const QStringList kProgrammiStampa{
    QStringLiteral("STAMPA_FATTURA_01"),       QStringLiteral("STAMPA_DOCUMENTO_02"),
    QStringLiteral("STAMPA_DOCUMENTO_01"),     QStringLiteral("STAMPA_FATTURA_02"),
    QStringLiteral("STAMPA_COMODATO_1002"),    QStringLiteral("STAMPA_FATTURA_001"),
    QStringLiteral("STAMPA_FATTURA_DIFFERITA")};

// Names printed as program forms with no further condition; STAMPA001, STAMPA002 and STAMPA009 are
// decided apart.
const QStringList kModuli{QStringLiteral("STAMPA_DOCELENCO"), QStringLiteral("STAMPA_PACKING_LIST"),
                          QStringLiteral("STAMPA006"), QStringLiteral("STAMPA004")};

} // namespace

// The FATTURA_004R check comes first, so a supplier's type 5 with that flag gets nomeStampa + "R"
// ("STAMPA003" gives "STAMPA003R") rather than STAMPA_FATTURA_DIFFERITA.
QString NOME_STAMPA_DOCUMENTO(const QString &nomeStampa, int tipo, const QString &tipoAnagrafica,
                              bool fattura004R)
{
    const bool fornitore = tipoAnagrafica == QLatin1String("F");
    if (fattura004R && tipo == 5)
        return nomeStampa + QLatin1Char('R');
    if (fornitore && tipo == 5)
        return QStringLiteral("STAMPA_FATTURA_DIFFERITA");
    if (!fornitore)
        return nomeStampa;
    if (tipo == 1 || tipo == 4 || tipo == 90 || tipo == 91)
        return QStringLiteral("STAMPA_FATTURA_001");
    return nomeStampa;
}

SceltaStampa SCEGLI_STAMPA_DOCUMENTO(int documento, const QString &modo)
{
    SceltaStampa s;
    db::Database &db = archivio();
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT TB_DOCUMENTI.RESA, TB_DOCUMENTI.COD_TIPO, TB_ANAGRAFICA.FATTURA_004R, "
                           "TB_ANAGRAFICA.COD_TIPO FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON "
                           "TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG WHERE TB_DOCUMENTI.CODICE = ?"),
            {documento});
        // The inner join makes a document whose account is missing count as not found: trovato
        // stays false and azione Nessuna.
        if (!r.next())
            return s;
        s.resa = r.value(0).toBool();
        s.tipo = r.integer(1);
        s.fattura004R = r.value(2).toBool();
        s.tipoAnagrafica = r.text(3).trimmed();
    }
    bound::Rows t(db, QStringLiteral("SELECT NUM_STAMPE, NOME_STAMPA FROM TB_TIPIDOC WHERE CODICE = ?"),
                  {s.tipo});
    if (!t.next())
        return s;
    // From here trovato is true even when nothing ends up printing.
    s.trovato = true;
    s.copie = t.integer(0);
    s.nomeStampa = NOME_STAMPA_DOCUMENTO(t.text(1).trimmed(), s.tipo, s.tipoAnagrafica, s.fattura004R);

    // Kind "A" returns with Nessuna and no message; any other kind besides C and F gets a message
    // naming it, with \r as the line break.
    if (s.tipoAnagrafica != QLatin1String("C") && s.tipoAnagrafica != QLatin1String("F")) {
        if (s.tipoAnagrafica != QLatin1String("A")) {
            s.azione = AzioneStampa::Messaggio;
            s.messaggio = QStringLiteral("Non sono previste stampe per questa tipologia\ranagrafica : ") +
                          s.tipoAnagrafica;
        }
        return s;
    }

    const QString &nome = s.nomeStampa;
    const auto modulo = [&s](const QString &m) {
        s.azione = AzioneStampa::Modulo;
        s.modulo = m;
    };
    if (kModuli.contains(nome)) {
        modulo(nome);
    } else if (nome == QLatin1String("STAMPA002")) {
        if (!variantiSmistamento().attiva(VarianteSmistamento::Stampa002APreferenza)) {
            modulo(nome);
        } else {
            QString scelta;
            LEGGI_PARAMETRO_UTENTE(1, scelta);
            scelta = scelta.trimmed();
            if (scelta.isEmpty() || scelta == QLatin1String("DOMANDA")) {
                modulo(nome);
                s.domandaLotti = true;
            } else if (scelta == QLatin1String("STAMPA002")) {
                modulo(nome);
            }
        }
    } else if (nome == QLatin1String("STAMPA009")) {
        if (!s.resa)
            modulo(nome);
    } else if (nome == QLatin1String("STAMPA001")) {
        // Only the 1050 variant, in mode "S" and for a non-return document, skips the form;
        // previews and returns still open it.
        if (!(variantiSmistamento().attiva(VarianteSmistamento::Stampa001SenzaModulo) &&
              modo == QLatin1String("S") && !s.resa))
            modulo(nome);
    } else if (kProgrammiStampa.contains(nome)) {
        // Arguments follow the sibling's order: database, document code, mode, copies. A name in
        // no list leaves Nessuna.
        s.azione = AzioneStampa::Programma;
        s.programma = QStringLiteral("ZUP_") + nome + QStringLiteral(".exe");
        s.argomenti = {IMPOSTAZIONI.DB_Principale, QString::number(documento), modo,
                       QString::number(s.copie)};
    }
    return s;
}

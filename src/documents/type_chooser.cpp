/*
 * Builds the chooser's list of document types for an account kind, and tells which editor opens a
 * chosen type. CARICA_TIPI_DOCUMENTO reads TB_TIPIDOC in code order and drops the types that the
 * account kind or the installation variants exclude. Where a variant asks for it, a return row is
 * added right after type 3. Only then does calcola fill each row's proposed number and label.
 */
#include "documents/type_chooser.h"

#include "core/base/installation.h"
#include "core/base/programs.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "documents/model.h"

#include <algorithm>

namespace
{

// The installation variants of the choice of a document type, one row each.
enum class VarianteSceltaTipo {
    Tipo10SenzaNumero,  // type 10 proposes no number
    Tipo10Prenotazione, // type 10 named a booking
    ModuloPa,           // public-body types always offered
    Tipo26Clienti,      // type 26 offered to customers
    ResaDaDdt,          // a delivery note's return offered as a type
    ResaBreve,          // the return type named "Resa"
};

const installazione::Varianti<VarianteSceltaTipo> &variantiSceltaTipo()
{
    static const installazione::Varianti<VarianteSceltaTipo> tabella{
        {VarianteSceltaTipo::Tipo10SenzaNumero, {1129}},
        {VarianteSceltaTipo::Tipo10Prenotazione, {1010, 1028, 1030, 1031, 1053, 1060, 1078, 1086}},
        {VarianteSceltaTipo::ModuloPa, {1006}},
        {VarianteSceltaTipo::Tipo26Clienti, {1031, 1053}},
        {VarianteSceltaTipo::ResaDaDdt, {1009, 1016, 1062}},
        {VarianteSceltaTipo::ResaBreve, {1009}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

QString numero(int tipo, const QString &genere, const QString &variante, bool reso)
{
    // A number that is not positive becomes an empty text, so NUMERO stays empty and no number is
    // shown.
    const int n = CALCOLA_NUMERO_PROTOCOLLO(tipo, genere, variante, reso, false);
    return n > 0 ? QString::number(n) : QString();
}

void calcola(TipoDocumentoScelta &t, const QString &k)
{
    const int tipo = t.CODICE;
    const QString &sint = t.COD_SINT;
    const bool cliente = k == QLatin1String("C");
    // A number is proposed for every customer type, for type 10 and for a supplier's FC types. A
    // customer's R types are left out, and so is type 10 where the no-number variant holds. A
    // customer's return row (type 3, R) is skipped here and gets its number from the next test,
    // asked with reso set and no variant.
    if ((cliente || tipo == 10 || (k == QLatin1String("F") && sint == QLatin1String("FC"))) &&
        !(cliente && sint == QLatin1String("R")) &&
        !(variantiSceltaTipo().attiva(VarianteSceltaTipo::Tipo10SenzaNumero) && tipo == 10))
        t.NUMERO = numero(tipo, k, sint, false);
    if (tipo == 3 && (cliente || k == QLatin1String("F")) && sint == QLatin1String("R"))
        t.NUMERO = numero(3, k, QString(), true);
    // For a supplier, type 41 gets a number of genere F with no variant, replacing anything set
    // above.
    if (tipo == 41 && k == QLatin1String("F"))
        t.NUMERO = numero(41, QStringLiteral("F"), QString(), false);
    // A customer's type 10 takes its name from the booking variant, and a customer's type 1 with
    // INFORMAZIONE 1 takes a longer fixed label. Every other row is labelled with its own
    // description.
    if (cliente && tipo == 10)
        t.DOCUMENTO = variantiSceltaTipo().attiva(VarianteSceltaTipo::Tipo10Prenotazione)
                          ? QStringLiteral("Prenotazione")
                          : QStringLiteral("Ordine");
    else if (cliente && tipo == 1 && t.INFORMAZIONE == 1)
        t.DOCUMENTO = QStringLiteral("Fattura Immediata/Accompagnatoria");
    else
        t.DOCUMENTO = t.DESCRIZONE;
}

} // namespace

QList<TipoDocumentoScelta> CARICA_TIPI_DOCUMENTO(const QString &tipoAnagrafica)
{
    const bool i1006 = variantiSceltaTipo().attiva(VarianteSceltaTipo::ModuloPa);
    // The public-body types 101 to 104 are kept when the variant holds or a sibling program of
    // that name is found.
    const bool moduloPa = i1006 || !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_MODULO_PA_12.exe")).isEmpty();
    QList<TipoDocumentoScelta> tipi;
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT CODICE, DESCRIZONE, COD_SINT, INFORMAZIONE FROM TB_TIPIDOC "
                                 "WHERE CODICE > 0 ORDER BY CODICE"));
    while (r.next()) {
        TipoDocumentoScelta t;
        t.CODICE = r.integer(0);
        t.DESCRIZONE = r.text(1);
        // Trimmed so that calcola's comparisons with "FC" and "R" match padded values.
        t.COD_SINT = r.text(2).trimmed();
        t.INFORMAZIONE = r.integer(3);
        // Types for public bodies ("P.A. ...") are listed only in installation 1006.
        if (!i1006 && t.DESCRIZONE.startsWith(QLatin1String("P.A."), Qt::CaseInsensitive))
            continue;
        // Suppliers never get types 30, 31, 33 and 21, and customers get type 26 only under its
        // variant.
        if (tipoAnagrafica == QLatin1String("F") && tra(t.CODICE, {30, 31, 33, 21}))
            continue;
        if (tipoAnagrafica == QLatin1String("C") && t.CODICE == 26 &&
            !variantiSceltaTipo().attiva(VarianteSceltaTipo::Tipo26Clienti))
            continue;
        if (!moduloPa && t.CODICE >= 101 && t.CODICE <= 104)
            continue;
        tipi << t;
        // The return kind of a delivery note, offered as a type of its own.
        if (t.CODICE == 3 && variantiSceltaTipo().attiva(VarianteSceltaTipo::ResaDaDdt)) {
            TipoDocumentoScelta resa = t;
            resa.DESCRIZONE = variantiSceltaTipo().attiva(VarianteSceltaTipo::ResaBreve)
                                  ? QStringLiteral("Resa")
                                  : QStringLiteral("D.d.t. di uscita merce");
            resa.COD_SINT = QStringLiteral("R");
            resa.INFORMAZIONE = 0;
            tipi << resa;
        }
    }
    // Numbers and labels are filled only once every row, the return copy included, is in the list.
    for (TipoDocumentoScelta &t : tipi)
        calcola(t, tipoAnagrafica);
    return tipi;
}

EditoreDocumento editoreDelTipo(int codice, const QString &codSint)
{
    // Types of this list open the general editor, or the commission one when their kind is FC.
    if (tra(codice, {1, 3, 4, 6, 7, 10, 11, 12, 21, 22, 23, 26, 30, 31, 32, 33, 40, 41}))
        return codSint == QLatin1String("FC") ? EditoreDocumento::Provvigioni : EditoreDocumento::Generale;
    if (tra(codice, {5, 15, 16}))
        return EditoreDocumento::Differita;
    return EditoreDocumento::Nessuno;
}

} // namespace documenti

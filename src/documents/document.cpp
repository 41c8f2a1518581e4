/*
 * Maps the fields of document headers and lines to database column values. valoreColonna turns a
 * field into the QVariant that is written, and assegnaColonna reads one back, through
 * valoreTipizzato for booleans and dates. The two column tables, built once from the ZUP_COLONNE_*
 * lists, let a column be found by name regardless of case.
 */
#include "documents/document.h"

#include "core/data/bound_sql.h"

#include <QDateTime>

namespace documenti
{

QVariant valoreColonna(int v)
{
    return v;
}
QVariant valoreColonna(double v)
{
    return v;
}
QVariant valoreColonna(bool v)
{
    // Booleans are stored as 1 or 0.
    return v ? 1 : 0;
}
QVariant valoreColonna(const QString &v)
{
    // A null string gives a typed null QString variant, while an empty one stays an empty string.
    return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
}
QVariant valoreColonna(const QDate &v)
{
    // An invalid date gives a typed null QDateTime variant.
    return v.isValid() ? bound::day(v) : QVariant(QMetaType(QMetaType::QDateTime));
}

void assegnaColonna(int &m, const QVariant &v)
{
    m = v.toInt();
}
void assegnaColonna(double &m, const QVariant &v)
{
    m = v.toDouble();
}
void assegnaColonna(bool &m, const QVariant &v)
{
    m = valoreTipizzato('B', v).toBool();
}
void assegnaColonna(QString &m, const QVariant &v)
{
    m = v.toString();
}
void assegnaColonna(QDate &m, const QVariant &v)
{
    m = valoreTipizzato('G', v).toDate();
}

namespace
{

// A linear search in which the first name equal to nome, ignoring case, wins. Returns nullptr when
// there is none.
template <typename Riga>
const ColonnaDocumento<Riga> *cercaColonna(const QVector<ColonnaDocumento<Riga>> &colonne,
                                           const QString &nome)
{
    for (const ColonnaDocumento<Riga> &c : colonne)
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

// Adapts ZUP_COLONNA_TIPIZZATA to each row type so the column lists expand into table entries.
// Both names are undefined after use.
#define ZUP_COLONNA_TESTATA(k, c) ZUP_COLONNA_TIPIZZATA(TestataDocumento, k, c)
#define ZUP_COLONNA_RIGA(k, c) ZUP_COLONNA_TIPIZZATA(RigaDocumento, k, c)

const QVector<ColonnaDocumento<TestataDocumento>> &colonneTestata()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // life of the program.
    static const QVector<ColonnaDocumento<TestataDocumento>> colonne{
        ZUP_COLONNE_TESTATA(ZUP_COLONNA_TESTATA)};
    return colonne;
}

const QVector<ColonnaDocumento<RigaDocumento>> &colonneRiga()
{
    static const QVector<ColonnaDocumento<RigaDocumento>> colonne{ZUP_COLONNE_RIGA(ZUP_COLONNA_RIGA)};
    return colonne;
}

#undef ZUP_COLONNA_RIGA
#undef ZUP_COLONNA_TESTATA

const ColonnaDocumento<TestataDocumento> *colonnaTestata(const QString &nome)
{
    return cercaColonna(colonneTestata(), nome);
}

const ColonnaDocumento<RigaDocumento> *colonnaRiga(const QString &nome)
{
    return cercaColonna(colonneRiga(), nome);
}

QVariant valoreTipizzato(char tipo, const QVariant &v)
{
    switch (tipo) {
    case 'I':
        return v.toInt();
    case 'D':
        return v.toDouble();
    case 'B':
        // A Jet True (-1) and a text "true" count as true too.
        return v.toInt() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case 'T':
        return v.toString();
    case 'G':
        // 'G' accepts a date, a date-time (its date part) or text whose first 10 characters read
        // yyyy-MM-dd. A null or anything else gives an invalid QDate.
        if (v.isNull())
            return QDate();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    // An unknown type code returns the value unchanged.
    return v;
}

// Returns the first line whose ORDINE_2 matches, or nullptr. The pointer points into righe and
// holds only while righe is unchanged.
const RigaDocumento *Documento::riga(int ordine2) const
{
    for (const RigaDocumento &r : righe)
        if (r.ORDINE_2 == ordine2)
            return &r;
    return nullptr;
}

} // namespace documenti

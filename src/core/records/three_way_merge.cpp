/*
 * Merges three versions of a record (base, mine and theirs) at three levels: fields by position in
 * fondiCampi, named fields in maps in fondiMappe, with stessoValore as the default comparison, and
 * keyed lines in fondiRighe. Each level builds both outcomes of a conflict at once, one per
 * Versione, so the single answer from chiediVersione only has to pick one of them. riapplica
 * chains the map merge, the question and that pick.
 */
#include "core/records/three_way_merge.h"

#include "platform/db/database.h"

#include <QHash>
#include <QSet>

namespace fusione
{

// For Altrui the contested fields stay as theirs, so only the fields changed here alone come from
// mine.
QVector<int> CampiFusi::daMia(Versione v) const
{
    QVector<int> r = mie;
    if (v == Versione::Propria)
        r += contesi;
    return r;
}

CampiFusi fondiCampi(int campi, const std::function<bool(int, Lato, Lato)> &uguali)
{
    CampiFusi f;
    for (int c = 0; c < campi; ++c) {
        // Unchanged here: theirs' value stands, whatever it is.
        if (uguali(c, Lato::Base, Lato::Mia))
            continue;
        // A field changed here only goes to mie. One changed on both sides to the same value needs
        // nothing, because theirs already holds it. Anything else is contested.
        if (uguali(c, Lato::Base, Lato::Altrui))
            f.mie << c;
        else if (!uguali(c, Lato::Mia, Lato::Altrui))
            f.contesi << c;
    }
    return f;
}

bool stessoValore(const QVariant &a, const QVariant &b)
{
    // A null and an empty text count as the same empty value, so a cleared field read back as null
    // still equals "".
    const bool vuotoA = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool vuotoB = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    // Two empty values are equal; an empty value never equals a filled one, not even 0.
    if (vuotoA || vuotoB)
        return vuotoA == vuotoB;
    const auto numero = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    // Numbers of any type compare as doubles, so Int 3 equals Double 3.0 and Bool true equals 1.
    if (numero(a) && numero(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

MappeFuse fondiMappe(const QVariantMap &base, const QVariantMap &mia, const QVariantMap &altrui,
                     const std::function<bool(const QString &, const QVariant &, const QVariant &)> &uguali)
{
    // Only base's fields are merged; a field present only in mine or theirs ends up as theirs
    // holds it, or absent.
    const QStringList nomi = base.keys();
    auto lato = [&](Lato l) -> const QVariantMap & {
        return l == Lato::Base ? base : l == Lato::Mia ? mia : altrui;
    };
    const CampiFusi f = fondiCampi(int(nomi.size()), [&](int c, Lato a, Lato b) {
        const QString &n = nomi.at(c);
        const QVariant va = lato(a).value(n), vb = lato(b).value(n);
        return uguali ? uguali(n, va, vb) : stessoValore(va, vb);
    });
    MappeFuse m;
    // Both results start from theirs, so its changes to fields that mine left alone survive.
    m.propria = altrui;
    for (int c : f.mie)
        m.propria.insert(nomi.at(c), mia.value(nomi.at(c)));
    // Copied before the contested fields are added, so altrui keeps theirs there while propria
    // takes mine.
    m.altrui = m.propria;
    for (int c : f.contesi) {
        m.propria.insert(nomi.at(c), mia.value(nomi.at(c)));
        m.contesi << nomi.at(c);
    }
    return m;
}

QStringList nomiCampi(const QStringList &colonne, const Etichette &etichette)
{
    QStringList nomi;
    // Captions are looked up by the upper-case column; without one, the column keeps its own
    // spelling.
    for (const QString &c : colonne)
        nomi << etichette.value(c.toUpper(), c);
    return nomi;
}

QVariantMap riapplica(const QVariantMap &base, const QVariantMap &mia, const QVariantMap &altrui,
                      const std::function<bool(const QString &, const QVariant &, const QVariant &)> &uguali,
                      Versione *scelta, const Etichette &etichette)
{
    const MappeFuse f = fondiMappe(base, mia, altrui, uguali);
    // With nothing contested no question is asked and Propria is taken, which then equals Altrui.
    const Versione v =
        f.contesi.isEmpty() ? Versione::Propria : chiediVersione(nomiCampi(f.contesi, etichette));
    if (scelta)
        *scelta = v;
    return f.valori(v);
}

RigheFuse fondiRighe(const QVector<qint64> &base, const QVector<qint64> &mie, const QVector<qint64> &altrui,
                     const std::function<bool(Lato, int, Lato, int)> &uguali)
{
    QHash<qint64, int> inBase, inMie, inAltrui;
    for (int i = 0; i < base.size(); ++i)
        inBase.insert(base.at(i), i);
    // Lines added here (key 0) or with a key that base lacks are left out, so for base's lines
    // they count as absent; with a repeated key the later position is kept.
    for (int i = 0; i < mie.size(); ++i)
        if (mie.at(i) != 0 && inBase.contains(mie.at(i)))
            inMie.insert(mie.at(i), i);
    for (int i = 0; i < altrui.size(); ++i)
        inAltrui.insert(altrui.at(i), i);

    // Each line read: which side's version stands under each choice (-1: none, the line goes).
    struct Esito {
        Lato propria = Lato::Altrui;
        Lato altrui = Lato::Altrui;
        bool contesa = false;
    };
    RigheFuse r;
    QHash<qint64, Esito> esiti;
    for (int b = 0; b < base.size(); ++b) {
        const qint64 k = base.at(b);
        const int m = inMie.value(k, -1), a = inAltrui.value(k, -1);
        // A line missing on a side counts as changed there, so a deletion is handled like an edit.
        const bool cambiataQui = m < 0 || !uguali(Lato::Base, b, Lato::Mia, m);
        const bool cambiataLa = a < 0 || !uguali(Lato::Base, b, Lato::Altrui, a);
        Esito e;
        // Changed here only: mine's version, or its deletion, stands under both choices. Lines
        // changed only there, or nowhere, keep theirs, which is the Esito default.
        if (cambiataQui && !cambiataLa) {
            e.propria = e.altrui = Lato::Mia;
        } else if (cambiataQui && cambiataLa) {
            // Both deleted, or both changed to the same values, is no conflict and theirs stands.
            // Otherwise propria takes mine and altrui keeps theirs, for example when one side
            // deleted the line and the other edited it.
            const bool stesse =
                (m < 0 && a < 0) || (m >= 0 && a >= 0 && uguali(Lato::Mia, m, Lato::Altrui, a));
            if (!stesse) {
                e.propria = Lato::Mia;
                e.contesa = true;
                ++r.contese;
            }
        }
        esiti.insert(k, e);
    }

    // Each choice builds its own list: first mine's lines in mine's order, then theirs' remaining
    // lines slotted in.
    for (Versione v : {Versione::Propria, Versione::Altrui}) {
        QVector<RigaFusa> &out = v == Versione::Propria ? r.propria : r.altrui;
        QSet<qint64> messe;
        for (int i = 0; i < mie.size(); ++i) {
            const qint64 k = mie.at(i);
            // A line added here or unknown to base is kept from mine under both choices.
            if (k == 0 || !esiti.contains(k)) {
                out << RigaFusa{Lato::Mia, i, 0, false};
                continue;
            }
            const Esito &e = esiti[k];
            const Lato da = v == Versione::Propria ? e.propria : e.altrui;
            // When the chosen side is theirs and theirs deleted the line, indice is -1 and the
            // line is dropped.
            const int indice = da == Lato::Mia ? i : inAltrui.value(k, -1);
            if (indice >= 0) {
                out << RigaFusa{da, indice, k, e.contesa};
                messe.insert(k);
            }
        }
        // Theirs' lines not placed yet: added there, or standing where mine deleted them.
        for (int j = 0; j < altrui.size(); ++j) {
            const qint64 k = altrui.at(j);
            if (messe.contains(k))
                continue;
            const auto e = esiti.constFind(k);
            // Skipped when the choice takes mine's version of a base line, that is, when mine
            // deleted it and that deletion stands.
            if (e != esiti.constEnd() && (v == Versione::Propria ? e->propria : e->altrui) != Lato::Altrui)
                continue;
            // Finds the nearest earlier line of theirs already placed and its last position in
            // out; if none is found, -1 is left and the line goes first. Example: theirs A, X, B
            // with X new and out A, B: A sits at 0, so X goes to 1, giving A, X, B.
            int dopo = -1;
            for (int p = j - 1; p >= 0 && dopo < 0; --p) {
                if (!messe.contains(altrui.at(p)))
                    continue;
                for (int o = int(out.size()) - 1; o >= 0; --o)
                    if (out.at(o).chiave == altrui.at(p)) {
                        dopo = o;
                        break;
                    }
            }
            // A line kept from theirs that mine had deleted carries the contested flag of its base
            // line.
            out.insert(dopo + 1, RigaFusa{Lato::Altrui, j, k, e != esiti.constEnd() && e->contesa});
            messe.insert(k);
        }
    }
    return r;
}

QString messaggioRiapplicate(Versione v)
{
    return v == Versione::Altrui ? db::reappliedKeepingTheirsConflictMessage()
                                 : db::reappliedConflictMessage();
}

Versione chiediVersione(const QStringList &dove)
{
    return NOTIFICA().chooseVersion(domandaVersione(dove));
}

} // namespace fusione

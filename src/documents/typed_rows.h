#pragma once
// Reading and writing rows kept as typed values (documents/document.h: a member a column, described
// by a list of ColonnaDocumento): the stores of documents and of the accounts share these.

#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/three_way_merge.h"
#include "documents/document.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace documenti
{

template <typename Riga>
QString elencoColonne(const QVector<ColonnaDocumento<Riga>> &colonne, const QString &prefisso = {})
{
    QStringList nomi;
    nomi.reserve(colonne.size());
    for (const ColonnaDocumento<Riga> &c : colonne)
        nomi << prefisso + QLatin1String(c.nome);
    return nomi.join(QStringLiteral(", "));
}

template <typename Riga>
void caricaColonne(Riga &r, const QVector<ColonnaDocumento<Riga>> &colonne, const bound::Rows &rows)
{
    for (int i = 0; i < colonne.size(); ++i)
        colonne.at(i).imposta(r, rows.value(i));
}

// The columns named, in the table's order; every column when none is named.
template <typename Riga>
QVector<const ColonnaDocumento<Riga> *> colonneScelte(const QVector<ColonnaDocumento<Riga>> &colonne,
                                                      const QStringList &nomi)
{
    QVector<const ColonnaDocumento<Riga> *> out;
    for (const ColonnaDocumento<Riga> &c : colonne)
        if (nomi.isEmpty() || nomi.contains(QLatin1String(c.nome), Qt::CaseInsensitive))
            out << &c;
    return out;
}

// A member's value stands for a stored one: equal, or both empty (a Null reads as 0 or "").
template <typename Riga>
bool stessoValoreColonna(const ColonnaDocumento<Riga> &c, const Riga &a, const Riga &b)
{
    return valoreTipizzato(c.tipo, c.valore(a)) == valoreTipizzato(c.tipo, c.valore(b));
}

// A row kept as typed values merged over the columns given (base as read, mine as typed, theirs
// as stored now): theirs with the columns only mine changed, the contested ones as the choice says.
template <typename Riga> struct RigaTipizzataFusa {
    Riga propria;
    Riga altrui;
    QStringList contesi; // the contested columns' names
    const Riga &valori(fusione::Versione v) const
    {
        return v == fusione::Versione::Propria ? propria : altrui;
    }
};
template <typename Riga>
RigaTipizzataFusa<Riga> fondiColonne(const QVector<const ColonnaDocumento<Riga> *> &colonne, const Riga &base,
                                     const Riga &mia, const Riga &altrui)
{
    auto lato = [&](fusione::Lato l) -> const Riga & {
        return l == fusione::Lato::Base ? base : l == fusione::Lato::Mia ? mia : altrui;
    };
    const fusione::CampiFusi f =
        fusione::fondiCampi(int(colonne.size()), [&](int c, fusione::Lato a, fusione::Lato b) {
            return stessoValoreColonna(*colonne.at(c), lato(a), lato(b));
        });
    RigaTipizzataFusa<Riga> r{altrui, altrui, {}};
    for (int c : f.mie) {
        colonne.at(c)->imposta(r.propria, colonne.at(c)->valore(mia));
        colonne.at(c)->imposta(r.altrui, colonne.at(c)->valore(mia));
    }
    for (int c : f.contesi) {
        colonne.at(c)->imposta(r.propria, colonne.at(c)->valore(mia));
        r.contesi << QLatin1String(colonne.at(c)->nome);
    }
    return r;
}

// A value that a Null of the archive stands for too.
inline bool vuotoInArchivio(char tipo, const QVariant &v)
{
    return v.isNull() || (tipo == 'T' ? v.toString().isEmpty() : tipo != 'G' && v.toDouble() == 0);
}

// The condition that the stored column still holds the value read, a Null read as its empty value.
template <typename Riga>
QString condizioneLetta(const ColonnaDocumento<Riga> &c, const Riga &letta, QVariantList &valori)
{
    const QString nome = QLatin1String(c.nome);
    const QVariant v = c.valore(letta);
    if (v.isNull())
        return nome + QStringLiteral(" IS NULL");
    valori << v;
    return vuotoInArchivio(c.tipo, v) ? QStringLiteral("(%1 = ? OR %1 IS NULL)").arg(nome)
                                      : nome + QStringLiteral(" = ?");
}

// Writes the fields (of nomi; empty: every column) in which nuova differs from letta into the
// row of tabella found by dove (a condition with its values), only where it still holds letta's
// values for them. Returns the rows written; -1 when no field differs (nothing run).
template <typename Riga>
int aggiornaCambiati(db::Database &db, const QString &tabella, const QVector<ColonnaDocumento<Riga>> &colonne,
                     const QString &dove, const QVariantList &valoriDove, const Riga &letta,
                     const Riga &nuova, const QStringList &nomi = {}, const QStringList &chiavi = {})
{
    QStringList set, condizioni;
    QVariantList valoriSet, valoriLetti;
    for (const ColonnaDocumento<Riga> *c : colonneScelte(colonne, nomi)) {
        if (chiavi.contains(QLatin1String(c->nome), Qt::CaseInsensitive) ||
            stessoValoreColonna(*c, letta, nuova))
            continue;
        set << QLatin1String(c->nome) + QStringLiteral(" = ?");
        valoriSet << c->valore(nuova);
        condizioni << condizioneLetta(*c, letta, valoriLetti);
    }
    if (set.isEmpty())
        return -1;
    return bound::exec(
        db,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4")
            .arg(tabella, set.join(QStringLiteral(", ")), dove, condizioni.join(QStringLiteral(" AND "))),
        valoriSet + valoriDove + valoriLetti);
}

// Inserts the row with every column of the list (an empty member as the archive's Null where the
// member says so).
template <typename Riga>
void inserisciTipizzata(db::Database &db, const QString &tabella,
                        const QVector<ColonnaDocumento<Riga>> &colonne, const Riga &r)
{
    QStringList nomi, segni;
    QVariantList valori;
    for (const ColonnaDocumento<Riga> &c : colonne) {
        nomi << QLatin1String(c.nome);
        segni << QStringLiteral("?");
        valori << c.valore(r);
    }
    bound::exec(db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabella, nomi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                valori);
}

// Inserts the row under the code its member codice holds (0: a new one from the code generator of
// tabella), taking the next code when another workstation wrote that one meanwhile, each try in a
// savepoint of the caller's transaction. Returns the code written. codiceProprio: the row's own
// code only (a save run again under the code of a commit left in doubt): a duplicate key throws.
template <typename Riga>
int inserisciConCodice(db::Database &db, const QString &tabella,
                       const QVector<ColonnaDocumento<Riga>> &colonne, Riga r, int Riga::*codice,
                       bool codiceProprio = false)
{
    if (r.*codice <= 0)
        r.*codice = GENERA_CODICE(tabella);
    for (int tentativo = 0;; ++tentativo) {
        try {
            db::Transaction punto(db);
            inserisciTipizzata(db, tabella, colonne, r);
            punto.commit();
            return r.*codice;
        } catch (const db::DbError &e) {
            if (!e.isDuplicateKey() || tentativo >= 20 || codiceProprio)
                throw;
            r.*codice = GENERA_CODICE(tabella); // above every code given before
        }
    }
}

} // namespace documenti

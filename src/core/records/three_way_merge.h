#pragma once
// Three-way merge of a record that a save found changed by another workstation: the base as the
// window read it, "mine" as its user left it, "theirs" as stored now. A change made on one side
// only is kept; where both sides changed the same field or line, each differently, one choice for
// the whole window decides (Versione).

#include "core/base/notifier.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace fusione
{

using Versione = Notifier::Versione;

enum class Lato { Base, Mia, Altrui };

// Fields by position. uguali(campo, a, b): the field holds the same value on sides a and b.
struct CampiFusi {
    QVector<int> mie;     // changed here only: mine is re-applied on theirs
    QVector<int> contesi; // changed on both sides, to different values
    // The fields that take mine under the choice (mie, and contesi for Propria).
    QVector<int> daMia(Versione v) const;
};
CampiFusi fondiCampi(int campi, const std::function<bool(int campo, Lato a, Lato b)> &uguali);

// Two values of a field: a null equal to an empty text, numbers (and flags) by value, the rest
// by QVariant equality.
bool stessoValore(const QVariant &a, const QVariant &b);

// Records as maps by field name (the fields of base). uguali compares two values of a field;
// none: stessoValore.
struct MappeFuse {
    QVariantMap propria; // theirs with mine's changes, contested fields as mine
    QVariantMap altrui;  // theirs with mine's changes, contested fields as theirs
    QStringList contesi; // the contested fields' names
    const QVariantMap &valori(Versione v) const { return v == Versione::Propria ? propria : altrui; }
};
MappeFuse
fondiMappe(const QVariantMap &base, const QVariantMap &mia, const QVariantMap &altrui,
           const std::function<bool(const QString &campo, const QVariant &, const QVariant &)> &uguali = {});

// The captions a window shows for its fields, by column (upper case), for the question.
using Etichette = QHash<QString, QString>;
// The fields as the window names them; a column without a caption keeps its name.
QStringList nomiCampi(const QStringList &colonne, const Etichette &etichette);

// fondiMappe, and the one question when fields are contested (named by the window's captions):
// the record to show; scelta, when given, receives the answer (Propria when nothing was asked).
QVariantMap
riapplica(const QVariantMap &base, const QVariantMap &mia, const QVariantMap &altrui,
          const std::function<bool(const QString &campo, const QVariant &, const QVariant &)> &uguali = {},
          Versione *scelta = nullptr, const Etichette &etichette = {});

// Lines identified by a key (0: a line added here, on mine only; keys of base and theirs are
// unique and not 0). uguali(a, i, b, j): line i of side a and line j of side b hold the same values.
// A line changed on one side takes that side's version (a deletion included); one changed on both
// sides (or changed on one and deleted on the other) differently is contested. The result follows
// mine's order; lines theirs added (or kept where mine deleted one) follow the line before them in
// theirs. A line from mine whose key theirs no longer holds (kept under Propria, deleted there) is
// to be stored again as a new line.
struct RigaFusa {
    Lato da = Lato::Mia; // Mia or Altrui
    int indice = 0;      // on that side
    qint64 chiave = 0;
    bool contesa = false;
};
struct RigheFuse {
    QVector<RigaFusa> propria;
    QVector<RigaFusa> altrui;
    int contese = 0;
    const QVector<RigaFusa> &righe(Versione v) const { return v == Versione::Propria ? propria : altrui; }
};
RigheFuse fondiRighe(const QVector<qint64> &base, const QVector<qint64> &mie, const QVector<qint64> &altrui,
                     const std::function<bool(Lato a, int i, Lato b, int j)> &uguali);

// What a window says once it has re-applied its user's changes on the stored record, as the
// question (if one was asked) was answered.
QString messaggioRiapplicate(Versione v = Versione::Propria);
// The one question of a window where both sides changed the same fields or lines (dove names
// them), asked through the notifier.
Versione chiediVersione(const QStringList &dove);

} // namespace fusione

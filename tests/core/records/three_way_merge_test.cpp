// Three-way merge of a record refused by another workstation's change: fields and keyed lines.

#include "core/records/three_way_merge.h"

#include "support/test_main.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace
{

using fusione::Lato;
using fusione::Versione;

// A line of one test version. Key 0 stands for a line mine added that has no key yet, and descrivi
// prints it with "+".
struct Riga {
    qint64 chiave;
    QString valore;
};
using Righe = QVector<Riga>;

// "chiave=valore" a line, mine's new lines as "+valore"; a contested line ends with "!".
QString descrivi(const QVector<fusione::RigaFusa> &fuse, const Righe &mie, const Righe &altrui)
{
    QStringList out;
    for (const fusione::RigaFusa &f : fuse) {
        // f.da says which side's vector f.indice indexes. Merged lines come only from mine or
        // theirs, never from base.
        const Riga &r = f.da == Lato::Mia ? mie.at(f.indice) : altrui.at(f.indice);
        // For example, contested key 2 with value "B" prints "2=B!", and a new line "n" prints
        // "+n".
        out << (r.chiave == 0 ? s("+") : QString::number(r.chiave) + s("=")) + r.valore +
                   (f.contesa ? s("!") : QString());
    }
    return out.join(QLatin1Char(' '));
}

TEST(FusioneRighe, OgniLatoTieneLeProprieModificheEChiedeSoloSulleStesseRighe)
{
    // Each case gives mine and theirs against this base, the expected number of contested lines,
    // and the merged lines as each version shows them. Line order follows mine, as "righe spostate
    // qui" and "nessuna modifica qui" show.
    const Righe base{{1, s("a")}, {2, s("b")}, {3, s("c")}};
    struct Caso {
        const char *nome;
        Righe mie;
        Righe altrui;
        int contese;
        const char *propria;
        const char *altra;
    } casi[] = {
        {"aggiunta qui, cambiata là",
         {{1, s("a")}, {2, s("b")}, {3, s("c")}, {0, s("n")}},
         {{1, s("A")}, {2, s("b")}, {3, s("c")}},
         0,
         "1=A 2=b 3=c +n",
         "1=A 2=b 3=c +n"},
        {"aggiunta qui, cancellata là",
         {{1, s("a")}, {2, s("b")}, {3, s("c")}, {0, s("n")}},
         {{1, s("a")}, {3, s("c")}},
         0,
         "1=a 3=c +n",
         "1=a 3=c +n"},
        {"cambiata qui, aggiunta là",
         {{1, s("a")}, {2, s("B")}, {3, s("c")}},
         {{1, s("a")}, {2, s("b")}, {3, s("c")}, {4, s("d")}},
         0,
         "1=a 2=B 3=c 4=d",
         "1=a 2=B 3=c 4=d"},
        {"cancellata qui, aggiunta là in mezzo",
         {{1, s("a")}, {3, s("c")}},
         {{1, s("a")}, {4, s("x")}, {2, s("b")}, {3, s("c")}},
         0,
         "1=a 4=x 3=c",
         "1=a 4=x 3=c"},
        {"aggiunte da tutte e due",
         {{1, s("a")}, {2, s("b")}, {3, s("c")}, {0, s("n")}},
         {{1, s("a")}, {2, s("b")}, {3, s("c")}, {4, s("d")}},
         0,
         "1=a 2=b 3=c 4=d +n",
         "1=a 2=b 3=c 4=d +n"},
        {"stessa riga cambiata da tutte e due",
         {{1, s("a")}, {2, s("B")}, {3, s("C")}},
         {{1, s("a")}, {2, s("b2")}, {3, s("C")}},
         1,
         "1=a 2=B! 3=C",
         "1=a 2=b2! 3=C"},
        {"cambiata qui, cancellata là",
         {{1, s("A")}, {2, s("b")}, {3, s("c")}},
         {{2, s("b")}, {3, s("c")}},
         1,
         "1=A! 2=b 3=c",
         "2=b 3=c"},
        {"cancellata qui, cambiata là",
         {{2, s("b")}, {3, s("c")}},
         {{1, s("A")}, {2, s("b")}, {3, s("c")}},
         1,
         "2=b 3=c",
         "1=A! 2=b 3=c"},
        {"cancellata da tutte e due",
         {{1, s("a")}, {3, s("c")}},
         {{1, s("a")}, {3, s("c")}},
         0,
         "1=a 3=c",
         "1=a 3=c"},
        {"nessuna modifica qui",
         {{1, s("a")}, {2, s("b")}, {3, s("c")}},
         {{3, s("c")}, {1, s("x")}},
         0,
         "1=x 3=c",
         "1=x 3=c"},
        {"righe spostate qui",
         {{3, s("c")}, {1, s("a")}, {2, s("b")}},
         {{1, s("a")}, {2, s("z")}, {3, s("c")}},
         0,
         "3=c 1=a 2=z",
         "3=c 1=a 2=z"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // fondiRighe sees only the key sequences; line values reach it only through the comparison
        // callback.
        auto chiavi = [](const Righe &r) {
            QVector<qint64> k;
            for (const Riga &x : r)
                k << x.chiave;
            return k;
        };
        // Maps a side to its vector so the callback can compare a line of any side with a line of
        // any other.
        auto lato = [&](Lato l) -> const Righe & {
            return l == Lato::Base ? base : l == Lato::Mia ? c.mie : c.altrui;
        };
        const fusione::RigheFuse f = fusione::fondiRighe(
            chiavi(base), chiavi(c.mie), chiavi(c.altrui),
            [&](Lato a, int i, Lato b, int j) { return lato(a).at(i).valore == lato(b).at(j).valore; });
        // Lines changed by both to the same value, like 3=C, are not contested. For a line changed
        // on one side and deleted on the other, the deleting side's version lacks it and only the
        // keeping version marks it with "!".
        EXPECT_EQ(f.contese, c.contese);
        EXPECT_EQ(descrivi(f.righe(Versione::Propria), c.mie, c.altrui), s(c.propria));
        EXPECT_EQ(descrivi(f.righe(Versione::Altrui), c.mie, c.altrui), s(c.altra));
    }
}

TEST(FusioneCampi, ModificheDiUnSoloLatoTenuteContesiSoloICampiCambiatiDaTutteEDue)
{
    const QVariantMap base{
        {s("NUMERO"), s("12")}, {s("DATA"), s("2026-01-10")}, {s("NOTE"), QVariant()}, {s("TOTALE"), 10.0}};
    const QVariantMap mia{
        {s("NUMERO"), s("13")}, {s("DATA"), s("2026-01-10")}, {s("NOTE"), s("")}, {s("TOTALE"), 12.0}};
    const QVariantMap altrui{
        {s("NUMERO"), s("12")}, {s("DATA"), s("2026-02-01")}, {s("NOTE"), QVariant()}, {s("TOTALE"), 11.0}};
    // NUMERO changed only by mine and DATA only by theirs are taken in both versions. TOTALE,
    // changed to 12 and 11, is the only contested field, and each version keeps its own side's
    // value there.
    const fusione::MappeFuse f = fusione::fondiMappe(base, mia, altrui);
    EXPECT_EQ(f.contesi, QStringList{s("TOTALE")});
    EXPECT_EQ(f.propria.value(s("NUMERO")).toString(), s("13"));       // mine only
    EXPECT_EQ(f.propria.value(s("DATA")).toString(), s("2026-02-01")); // theirs only
    EXPECT_TRUE(f.propria.value(s("NOTE")).isNull());                  // a cleared Null is no change
    EXPECT_EQ(f.propria.value(s("TOTALE")).toDouble(), 12.0);
    EXPECT_EQ(f.altrui.value(s("TOTALE")).toDouble(), 11.0);
    EXPECT_EQ(f.altrui.value(s("NUMERO")).toString(), s("13"));

    // Both changed a field to the same value: nothing to ask.
    const fusione::MappeFuse uguali =
        fusione::fondiMappe(base, {{s("NUMERO"), s("14")}}, {{s("NUMERO"), s("14")}});
    // Fields missing from both sides raise no contest either, so agreeing on NUMERO leaves nothing
    // to ask.
    EXPECT_TRUE(uguali.contesi.isEmpty());
}

TEST(FusioneCampi, LaDomandaPassaDalNotificatore)
{
    auto n = std::make_unique<RecordingNotifier>();
    // The raw pointer is kept before ownership moves into IMPOSTA_NOTIFICA, so the test can still
    // queue answers and read the recorded messages.
    RecordingNotifier *r = n.get();
    IMPOSTA_NOTIFICA(std::move(n));
    r->versionAnswers = {Versione::Altrui};
    EXPECT_EQ(fusione::chiediVersione({s("riga 2")}), Versione::Altrui);
    // Once the one queued answer has been used, the call yields Propria.
    EXPECT_EQ(fusione::chiediVersione({s("riga 2")}), Versione::Propria);
    ASSERT_EQ(r->messages.size(), 2);
    // Each question is recorded as a message naming the contested item that was passed in.
    EXPECT_TRUE(r->messages.first().contains(s("riga 2")));
    // Removes the notifier so it does not stay installed for later tests.
    IMPOSTA_NOTIFICA(nullptr);
}

} // namespace

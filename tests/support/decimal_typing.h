#pragma once
// The texts typed (key by key, through the numeric key filter) and pasted into a decimal field
// of a form, with the value each one stores or its refusal. Shared by the form tests of every
// kind of decimal field.

#include "core/base/notifier.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace digitazione
{

struct Caso {
    const char *testo;
    bool incollato;
    // The value stored; nullopt: refused. `vuoto`: the field ends empty and stores what the
    // form gives an empty field.
    std::optional<double> atteso;
    bool vuoto = false;
};

inline const std::vector<Caso> &casi()
{
    static const std::vector<Caso> c = {
        // typed: the "." key is the decimal comma
        {"1.50", false, 1.5},
        {"0.125", false, 0.125},
        {"7.5", false, 7.5},
        {"1.000", false, 1.0},
        {"1.234,50", false, 1234.5},
        {"12", false, 12},
        {"1.2.3", false, std::nullopt},
        {"-", false, std::nullopt},
        // letters and exponents reach the field and are refused whole, never read as the
        // digits around them ("1e308" is not 1308)
        {"abc", false, std::nullopt},
        {"1e308", false, std::nullopt},
        {"12a3", false, std::nullopt},
        {"1.5e3", false, std::nullopt},
        {"3/4", false, std::nullopt},
        // pasted: "." before groups of three digits separates thousands
        {"1.000", true, 1000},
        {"1.000,50", true, 1000.5},
        {"12.5", true, 12.5},
        {"1.234.567,89", true, 1234567.89},
        {"1,234,50", true, 1234.5}, // the last value stored
        {"abc", true, std::nullopt},
        {"1,2,3", true, std::nullopt},
        {"1,234.50", true, std::nullopt}, // both separators, the other way round
        {"1e308", true, std::nullopt},
        {"0x10", true, std::nullopt},
        {"nan", true, std::nullopt},
        {"inf", true, std::nullopt},
    };
    return c;
}

inline QString descrivi(const Caso &c)
{
    return (c.incollato ? QStringLiteral("incollato \"") : QStringLiteral("digitato \"")) +
           QString::fromUtf8(c.testo) + QLatin1Char('"');
}

// Empties the edit and types or pastes (Ctrl+V) the case's text, as a user would.
inline void inserisci(QLineEdit *edit, const Caso &c)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (c.incollato) {
        QApplication::clipboard()->setText(QString::fromUtf8(c.testo));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, QString::fromUtf8(c.testo));
    }
}

// Runs every case on a form's field: `prepara` brings the form to the row to edit (and returns
// the edit), `salva` saves as the user would, `letto` reads the stored value. A refused text
// shows exactly `rifiuto` and leaves the stored value as it was; an empty field stores `vuoto`
// (a Null value when that is invalid).
inline void provaCasi(RecordingNotifier *messaggi, const QString &rifiuto, const QVariant &vuoto,
                      const std::function<QLineEdit *()> &prepara, const std::function<void()> &salva,
                      const std::function<QVariant()> &letto)
{
    for (const Caso &c : casi()) {
        SCOPED_TRACE(descrivi(c).toStdString());
        QLineEdit *edit = prepara();
        ASSERT_NE(edit, nullptr);
        const QVariant prima = letto();
        messaggi->messages.clear();
        inserisci(edit, c);
        if (c.vuoto) {
            EXPECT_EQ(edit->text(), QString());
        }
        salva();
        if (c.vuoto) {
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
            const QVariant v = letto();
            EXPECT_EQ(v.isNull(), vuoto.isNull());
            if (!vuoto.isNull()) {
                EXPECT_DOUBLE_EQ(v.toDouble(), vuoto.toDouble());
            }
        } else if (c.atteso) {
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
            EXPECT_DOUBLE_EQ(letto().toDouble(), *c.atteso);
        } else {
            EXPECT_EQ(messaggi->messages, QStringList{rifiuto});
            EXPECT_EQ(letto(), prima);
        }
    }
}

} // namespace digitazione

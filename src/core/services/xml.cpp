/*
 * Implements the node side of the XML module: ownership of children, lookup by name, and
 * conversion of a node's text to integers, decimals and date-times in Italian forms. Each failed
 * conversion goes through Refuse, which throws XMLError naming the node and its line when known.
 * The GetChild helpers fall back to defaults only when the child is absent; a present child with
 * bad text still throws.
 */
#include "core/services/xml.h"

#include <QRegularExpression>

#include <algorithm>

// The message is also kept as a QString, which message() returns unchanged.
XMLError::XMLError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace
{

double floatFromText(const TXMLNode &node)
{
    const QString &text = node.Text;
    // Decimal comma, optional exponent; a decimal point is not a separator.
    static const QRegularExpression form(QStringLiteral("^\\s*[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?\\s*$"));
    bool ok = form.match(text).hasMatch();
    const double value =
        ok ? QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok) : 0;
    if (!ok)
        node.Refuse(QStringLiteral("'%1' non è un numero valido").arg(text));
    return value;
}

QDateTime dateTimeFromText(const TXMLNode &node)
{
    const QString &text = node.Text;
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const auto m = form.match(text);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years: 49 becomes 2049 and 50 becomes 1950.
        if (m.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900;
        const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
        // With no time part the time is midnight. With hours and minutes but no seconds, the empty
        // capture converts to 0 seconds.
        const QTime time = m.capturedLength(4) == 0
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // A day that does not exist, such as 31/02, fails the validity check and falls through to
        // Refuse.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    node.Refuse(QStringLiteral("'%1' non è una data e ora valida").arg(text));
}

} // namespace

TXMLNode::TXMLNode(int kind, const QString &name, const QString &text) : Text(text), Name(name), Kind(kind) {}

void TXMLNode::Refuse(const QString &reason) const
{
    const QString what = Kind == KindAttribute ? QStringLiteral("attributo") : QStringLiteral("elemento");
    // With no line known, the kind is capitalised and leads: Elemento "DATA": followed by the
    // reason.
    const QString where = Line > 0
                              ? QStringLiteral("Riga %1, %2 \"%3\": ").arg(Line).arg(what, Name)
                              : what.left(1).toUpper() + what.mid(1) + QStringLiteral(" \"%1\": ").arg(Name);
    throw XMLError(where + reason);
}

TXMLNode *TXMLNode::AddChild(std::unique_ptr<TXMLNode> child)
{
    Children.push_back(std::move(child));
    return Children.back().get();
}

std::unique_ptr<TXMLNode> TXMLNode::RemoveChild(TXMLNode *child)
{
    const auto it =
        std::find_if(Children.begin(), Children.end(), [child](const auto &c) { return c.get() == child; });
    if (it == Children.end())
        return nullptr;
    // Ownership passes to the caller. Later children shift down, so indexes taken before the
    // removal no longer hold.
    std::unique_ptr<TXMLNode> taken = std::move(*it);
    Children.erase(it);
    return taken;
}

TXMLNode *TXMLNode::FindChild(const QString &name) const
{
    return FindChildByIndex(name, 0);
}

TXMLNode *TXMLNode::FindChildByIndex(const QString &name, int n) const
{
    for (const auto &child : Children) {
        // n is counted down only on name matches, so n = 1 returns the second child with that
        // name.
        if (child->Name == name && n-- == 0)
            return child.get();
    }
    return nullptr;
}

TXMLNode *TXMLNode::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        throw XMLError(QStringLiteral("Indice %1 fuori dall'elenco").arg(index));
    return Children[std::size_t(index)].get();
}

int TXMLNode::AsInteger() const
{
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    if (!ok)
        Refuse(QStringLiteral("'%1' non è un numero intero valido").arg(Text));
    return value;
}

QDateTime TXMLNode::AsDateTime() const
{
    return dateTimeFromText(*this);
}

void TXMLNode::GetChildText(const QString &name, QString &text) const
{
    const TXMLNode *child = FindChild(name);
    text = child ? child->Text : QString();
}

void TXMLNode::GetChildInteger(const QString &name, int &value) const
{
    const TXMLNode *child = FindChild(name);
    value = child ? child->AsInteger() : 0;
}

void TXMLNode::GetChildFloat(const QString &name, double &value) const
{
    const TXMLNode *child = FindChild(name);
    value = child ? floatFromText(*child) : 0;
}

void TXMLNode::GetChildDateTime(const QString &name, QDateTime &value) const
{
    const TXMLNode *child = FindChild(name);
    value = child ? child->AsDateTime() : QDateTime();
}

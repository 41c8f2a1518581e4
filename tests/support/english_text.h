#pragma once
// Finds English in a message meant for the user: the words the XML, zip and file libraries write
// in their own messages. Quoted values (the file's own text) and part names are left out.

#include <QRegularExpression>
#include <QString>

namespace testenglish
{

// The English words found, space-separated; empty when there are none.
inline QString englishWords(QString message)
{
    static const QRegularExpression quoted(
        QStringLiteral("\"[^\"]*\"|«[^»]*»|\\S+/\\S+|\\S+\\.(xml|rels)\\b"));
    static const QRegularExpression english(
        QStringLiteral(
            "\\b(the|and|of|at|is|not|but|got|or|expected|unexpected|invalid|mismatch|premature|"
            "declared|encoded|encountered|unsupported|error|failed|cannot|such|denied|opening|ending|"
            "document|character|entity|content|attribute|sequence|allowed|start|end|"
            "permission|unknown|corrupted|crc|zip)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    message.remove(quoted);
    QStringList found;
    for (auto it = english.globalMatch(message); it.hasNext();)
        found << it.next().captured(1);
    return found.join(QLatin1Char(' '));
}

} // namespace testenglish

#include "core/base/local_paths.h"

#include "core/base/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace
{

QString barre(QString p)
{
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// The parts of a path with "." and ".." resolved; false when it climbs above its start.
bool dentroLaCartella(const QString &resto, QStringList &parti)
{
    parti.clear();
    for (const QString &p : resto.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (parti.isEmpty())
                return false;
            parti.removeLast();
            continue;
        }
        parti.append(p);
    }
    return true;
}

// Each part looked up as written, else ignoring case (Windows workstations wrote them so); a
// part not found either way stays as written.
QString trovaIgnorandoMaiuscole(const QString &cartella, const QStringList &parti)
{
    QString percorso = cartella;
    for (const QString &p : parti) {
        const QString esatto = percorso + QLatin1Char('/') + p;
        if (QFileInfo::exists(esatto)) {
            percorso = esatto;
            continue;
        }
        QString trovato;
        const QStringList voci = QDir(percorso).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &v : voci)
            if (v.compare(p, Qt::CaseInsensitive) == 0) {
                trovato = v;
                break;
            }
        percorso += QLatin1Char('/') + (trovato.isEmpty() ? p : trovato);
    }
    return percorso;
}

} // namespace

QString MAPPA_PERCORSO(const QString &memorizzato, const QString &mappa, QString *errore)
{
    if (errore)
        errore->clear();
    QString percorso = barre(memorizzato.trimmed());
    static const QRegularExpression unita(QStringLiteral("^[A-Za-z]:"));
    const bool conUnita = unita.match(percorso).hasMatch();
    const bool windows = conUnita || percorso.startsWith(QLatin1String("//"));
    if (!windows)
        return memorizzato.contains(QLatin1Char('\\')) ? percorso : memorizzato;
    // "." and ".." resolved on the stored path itself: below its drive or server, or refused.
    QStringList parti;
    if (!dentroLaCartella(conUnita ? percorso.mid(2) : percorso, parti) || (!conUnita && parti.isEmpty())) {
        if (errore)
            *errore =
                QStringLiteral("Il percorso %1 non è valido: risale oltre la sua unità.").arg(memorizzato);
        return QString();
    }
    percorso = (conUnita ? percorso.left(2) + QLatin1Char('/') : QStringLiteral("//")) +
               parti.join(QLatin1Char('/'));

    QList<std::pair<QString, QString>> coppie;
    for (const QString &voce :
         mappa.split(QRegularExpression(QStringLiteral("[;\\n]")), Qt::SkipEmptyParts)) {
        const qsizetype uguale = voce.indexOf(QLatin1Char('='));
        if (uguale <= 0)
            continue;
        QString da = barre(voce.left(uguale).trimmed());
        while (da.endsWith(QLatin1Char('/')) && da.size() > 1)
            da.chop(1);
        coppie.append({da, voce.mid(uguale + 1).trimmed()});
    }
    std::stable_sort(coppie.begin(), coppie.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    for (const auto &[da, a] : std::as_const(coppie)) {
        if (!percorso.startsWith(da, Qt::CaseInsensitive))
            continue;
        const QString resto = percorso.mid(da.size());
        if (!resto.isEmpty() && !resto.startsWith(QLatin1Char('/')))
            continue; // "C:\Archivio2" is not under "C:\Archivio"
        QString locale = a;
        while (locale.endsWith(QLatin1Char('/')) && locale.size() > 1)
            locale.chop(1);
        // No ".." is left in the path: what follows the prefix stays inside the local folder.
        return trovaIgnorandoMaiuscole(locale == QLatin1String("/") ? QString() : locale,
                                       resto.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    }
    if (errore)
        *errore = QStringLiteral("Il percorso %1 non corrisponde a nessuna cartella locale: impostare la "
                                 "corrispondenza dei percorsi Windows.")
                      .arg(memorizzato);
    return QString();
}

QString PERCORSO_LOCALE(const QString &memorizzato, QString *errore)
{
    QVariant mappa;
    LEGGI_REGISTRO(RegKeys::Cliente, CHIAVE_MAPPA_PERCORSI, REG_TESTO, mappa);
    return MAPPA_PERCORSO(memorizzato, mappa.toString(), errore);
}

QString CARTELLA_CONFIGURATA(const QString &cartella)
{
    if (cartella.isEmpty())
        return QString();
    QString c = cartella;
    const bool comeScritta = c.startsWith(QLatin1Char('/')) && QFileInfo(c).isDir();
    if (!comeScritta && (c.contains(QLatin1Char('\\')) || c.contains(QLatin1Char(':')))) {
        const QString locale = PERCORSO_LOCALE(c);
        c = locale.isEmpty() ? barre(c) : locale;
    }
    return c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/');
}

QString ESTRAI_CARTELLA(const QString &percorso)
{
    const qsizetype i =
        std::max(percorso.lastIndexOf(QLatin1Char('\\')), percorso.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? QString() : percorso.left(i + 1);
}

QString NOME_FILE_SICURO(const QString &testo)
{
    QString nome = testo;
    for (QChar &c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    if (nome.isEmpty() ||
        std::all_of(nome.cbegin(), nome.cend(), [](QChar c) { return c == QLatin1Char('.'); }))
        return QStringLiteral("_");
    return nome;
}

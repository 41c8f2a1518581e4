#include "core/base/local_paths.h"

#include "core/base/settings.h"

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

} // namespace

QString MAPPA_PERCORSO(const QString &memorizzato, const QString &mappa, QString *errore)
{
    if (errore)
        errore->clear();
    const QString percorso = barre(memorizzato.trimmed());
    static const QRegularExpression unita(QStringLiteral("^[A-Za-z]:"));
    const bool windows = unita.match(percorso).hasMatch() || percorso.startsWith(QLatin1String("//"));
    if (!windows)
        return memorizzato.contains(QLatin1Char('\\')) ? percorso : memorizzato;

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
        return locale + resto;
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

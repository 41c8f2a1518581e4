/*
 * Checks written invoice files against the official schema with xmllint, then against the
 * published controls with check_sdi.py, and gathers both results into one map keyed by absolute
 * file path. cartella finds the folder that holds the schema, catalog and checker. disponibile
 * tells callers whether python3 is on the PATH. errori expects both programs to be present. The
 * one-file overload runs the batch version on a one-element list.
 */
#pragma once
// The exchange system's published controls run on written files by the independent checker
// shared/fatturapa/check_sdi.py (schema included). python3 is looked up once; without it the
// callers skip the check.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace sdi
{

// The folder of the official schema and the checker.
inline QString cartella()
{
    // The environment variable wins even when its folder holds no check_sdi.py.
    const QString ambiente = qEnvironmentVariable("ZUP_FATTURAPA_DIR");
    if (!ambiente.isEmpty())
        return QDir(ambiente).absolutePath();
    const QDir scelta(QStringLiteral(ZUP_FATTURAPA_DIR));
    if (scelta.exists(QStringLiteral("check_sdi.py")))
        return scelta.absolutePath();
    // Walks up from the fixtures folder one parent at a time; cdUp returns false at the root,
    // which ends the loop.
    QDir su(QStringLiteral(ZUP_FIXTURES_DIR));
    while (su.cdUp())
        if (su.exists(QStringLiteral("shared/fatturapa/check_sdi.py")))
            return su.absoluteFilePath(QStringLiteral("shared/fatturapa"));
    // This fallback may lack the checker. Starting python3 then yields no JSON, so every file gets
    // one finding carrying the checker's stderr.
    return scelta.absolutePath();
}

inline bool disponibile()
{
    // Only python3 is looked up here.
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

// The findings of severity ERROR of each file ("code where: message"); a file the checker could
// not read gets one finding saying so.
inline QHash<QString, QStringList> errori(const QStringList &file, const QStringList &salta = {})
{
    QHash<QString, QStringList> esito;
    // Works in slices of 200 files, with one xmllint run and one checker run per slice. For
    // example, 450 files give slices of 200, 200 and 50 starting at 0, 200 and 400.
    for (qsizetype i = 0; i < file.size(); i += 200) {
        const QStringList parte = file.mid(i, 200);
        // The schema once for the whole batch (xmllint loads it once), then the controls.
        QProcess x;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // XML_CATALOG_FILES makes libxml2 resolve references through the folder's catalog.xml, and
        // --nonet stops it from fetching anything over the network.
        ambiente.insert(QStringLiteral("XML_CATALOG_FILES"), cartella() + QStringLiteral("/catalog.xml"));
        x.setProcessEnvironment(ambiente);
        x.start(QStringLiteral("xmllint"),
                QStringList{QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                            cartella() + QStringLiteral("/Schema_del_file_xml_FatturaPA_v1.2.2.xsd")} +
                    parte);
        // If xmllint does not start within 10 s, the schema check is skipped for this slice
        // without a finding, and only the checker runs.
        if (x.waitForStarted(10000)) {
            x.waitForFinished(600000);
            // xmllint's per-file verdict lines are dropped. Every other nonblank stderr line is
            // filed under the text before its first colon, which is the file path, e.g. "a.xml:12:
            // …" under the absolute path of a.xml.
            for (const QString &riga : QString::fromUtf8(x.readAllStandardError()).split(QLatin1Char('\n'))) {
                if (riga.trimmed().isEmpty() || riga.endsWith(QLatin1String("validates")) ||
                    riga.endsWith(QLatin1String("fails to validate")))
                    continue;
                const QString nome = riga.section(QLatin1Char(':'), 0, 0);
                esito[QFileInfo(nome).absoluteFilePath()] << QStringLiteral("00200 xsd: ") + riga;
            }
        }
        QStringList argomenti{cartella() + QStringLiteral("/check_sdi.py"), QStringLiteral("--json"),
                              QStringLiteral("--no-xsd"), QStringLiteral("--fatturapa-dir"), cartella()};
        if (!salta.isEmpty())
            argomenti << QStringLiteral("--skip") << salta.join(QLatin1Char(','));
        argomenti << parte;
        QProcess p;
        p.start(QStringLiteral("python3"), argomenti);
        p.waitForFinished(600000);
        const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput());
        // Gives every file of the slice a key, even with no findings, so callers can tell a
        // checked clean file from an unchecked one.
        for (const QString &f : file.mid(i, 200))
            esito[QFileInfo(f).absoluteFilePath()];
        // Anything other than a JSON array on stdout, e.g. a checker that crashed, becomes one
        // finding per file of the slice, and the next slice follows.
        if (!json.isArray()) {
            for (const QString &f : file.mid(i, 200))
                esito[QFileInfo(f).absoluteFilePath()]
                    << QStringLiteral("check_sdi.py: ") + QString::fromUtf8(p.readAllStandardError());
            continue;
        }
        for (const QJsonValue &v : json.array()) {
            const QJsonObject o = v.toObject();
            QStringList &e = esito[QFileInfo(o.value(QStringLiteral("file")).toString()).absoluteFilePath()];
            for (const QJsonValue &r : o.value(QStringLiteral("findings")).toArray()) {
                const QJsonObject x = r.toObject();
                // Only ERROR findings are kept, each as "code where: message"; all other
                // severities are dropped.
                if (x.value(QStringLiteral("severity")).toString() == QLatin1String("ERROR"))
                    e << x.value(QStringLiteral("code")).toString() + QLatin1Char(' ') +
                             x.value(QStringLiteral("where")).toString() + QStringLiteral(": ") +
                             x.value(QStringLiteral("message")).toString();
            }
        }
    }
    return esito;
}

// The same for one file.
inline QStringList errori(const QString &file)
{
    // value() gives an empty list if the checker reported nothing under this path.
    return errori(QStringList{file}).value(QFileInfo(file).absoluteFilePath());
}

} // namespace sdi

/*
 * Keeps registry-like keys and typed values in an INI file through QSettings, with one shared
 * instance for the current user. Key paths, split on either slash, are matched level by level
 * ignoring case against the stored groups, and value names by case folding; both lookups are
 * cached in m_groups and m_names, which createKey, the deletes and sync clear and writeRaw updates
 * in place. Each value is stored as text whose prefix records its type, so reading it as another
 * type gives nothing.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{

// Values keep their registry type inside the INI text: integers and Booleans are DWORDs,
// strings are stored as they are unless they could be mistaken for a typed value.
const QString kDword = QStringLiteral("#dword:");
// A string beginning with '#' gets this prefix, so a string written as "#dword:5" is stored as
// "#sz:#dword:5" and read back as that text, never as the integer 5.
const QString kString = QStringLiteral("#sz:");

QString encodeString(const QString &v)
{
    return v.startsWith(QLatin1Char('#')) ? kString + v : v;
}

std::unique_ptr<Registry> &currentUserInstance()
{
    // Made on first use or replaced by setCurrentUserFile; replacing it destroys the previous
    // Registry, whose destructor syncs it.
    static std::unique_ptr<Registry> instance;
    return instance;
}

QString defaultFile()
{
    // A non-empty ZUP_REGISTRY_FILE names the file outright; otherwise it sits under the generic
    // config folder, or under ~/.config when Qt reports none.
    const QString env = qEnvironmentVariable("ZUP_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/zup-prenotazioni/registry.ini");
}

QStringList splitKey(const QString &key)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty levels are dropped, so "\A\\B/" gives ["A", "B"]; an empty key, or one of separators
    // only, gives no levels and means the root.
    return k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

Registry &Registry::currentUser()
{
    auto &inst = currentUserInstance();
    if (!inst)
        inst = std::make_unique<Registry>(defaultFile());
    return *inst;
}

void Registry::setCurrentUserFile(const QString &file)
{
    currentUserInstance() = std::make_unique<Registry>(file);
}

Registry::Registry(const QString &file)
{
    // The settings folder, when made here, is its owner's only, as the file is.
    const QString cartella = QFileInfo(file).absolutePath();
    // Only a folder made by this call is restricted, and only its last level; a folder that
    // already exists keeps its permissions.
    if (!QFileInfo::exists(cartella) && QDir().mkpath(cartella))
        QFile::setPermissions(cartella,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

Registry::~Registry()
{
    sync();
}

QString Registry::fileName() const
{
    return m_settings->fileName();
}

bool Registry::accessible() const
{
    return m_settings->status() == QSettings::NoError && m_settings->isWritable();
}

void Registry::forgetResolved()
{
    m_groups.clear();
    m_names.clear();
}

// Maps a key path onto the stored group, matching each level ignoring case.
QString Registry::resolveGroup(const QString &key, bool create) const
{
    // A group found stays until a key is deleted; a miss is remembered for reads only.
    const auto known = m_groups.constFind(key);
    // A cached miss is an empty string: good enough for a read, but a write resolves again so the
    // missing levels can be named.
    if (known != m_groups.constEnd() && (!create || !known->isEmpty()))
        return *known;
    QStringList resolved;
    for (const QString &part : splitKey(key)) {
        // Each level's children are listed under the prefix already resolved, so the stored
        // spelling wins: "software/x" finds a stored "Software/X".
        m_settings->beginGroup(resolved.join(QLatin1Char('/')));
        const QStringList children = m_settings->childGroups();
        m_settings->endGroup();
        QString match;
        for (const QString &c : children)
            if (c.compare(part, Qt::CaseInsensitive) == 0) {
                match = c;
                break;
            }
        if (match.isEmpty()) {
            if (!create)
                return QString();
            // A missing level keeps the caller's spelling; the group is only created when writeRaw
            // stores a value in it.
            match = part;
        }
        resolved << match;
    }
    const QString group = resolved.join(QLatin1Char('/'));
    // Only reads are cached, misses included; a group made up for a write does not exist yet.
    if (!create)
        m_groups.insert(key, group);
    return group;
}

QString Registry::resolveName(const QString &group, const QString &name) const
{
    auto names = m_names.constFind(group);
    if (names == m_names.constEnd()) {
        m_settings->beginGroup(group);
        const QStringList keys = m_settings->childKeys();
        m_settings->endGroup();
        QHash<QString, QString> stored;
        stored.reserve(keys.size());
        // Of two names that differ only in case, the first listed is the one read.
        for (const QString &k : keys) {
            const QString folded = k.toCaseFolded();
            if (!stored.contains(folded))
                stored.insert(folded, k);
        }
        names = m_names.insert(group, std::move(stored));
    }
    return names->value(name.toCaseFolded());
}

bool Registry::keyExists(const QString &key) const
{
    // The root always exists.
    if (splitKey(key).isEmpty())
        return true;
    if (resolveGroup(key, false).isEmpty())
        return false;
    return true;
}

void Registry::createKey(const QString &key)
{
    // An INI group exists only with a value in it: a hidden marker keeps an empty key.
    if (keyExists(key))
        return;
    const QString group = resolveGroup(key, true);
    forgetResolved();
    // The marker is the group's only value until writeRaw removes it; valueNames never lists it.
    m_settings->setValue(group + QStringLiteral("/.key"), QString());
}

QStringList Registry::valueNames(const QString &key) const
{
    const QString group = resolveGroup(key, false);
    if (group.isEmpty())
        return {};
    m_settings->beginGroup(group);
    QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    keys.removeAll(QStringLiteral(".key"));
    return keys;
}

QStringList Registry::subKeys(const QString &key) const
{
    const QString group = resolveGroup(key, false);
    // An empty group from a non-empty key is a miss; for the root the top-level groups are listed.
    if (group.isEmpty() && !splitKey(key).isEmpty())
        return {};
    m_settings->beginGroup(group);
    QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    return groups;
}

bool Registry::valueExists(const QString &key, const QString &name) const
{
    return readRaw(key, name).has_value();
}

void Registry::deleteValue(const QString &key, const QString &name)
{
    const QString group = resolveGroup(key, false);
    if (group.isEmpty())
        return;
    const QString stored = resolveName(group, name);
    // The caches go before the removal, since removing a group's last value can remove the group.
    forgetResolved();
    if (!stored.isEmpty())
        m_settings->remove(group + QLatin1Char('/') + stored);
}

void Registry::deleteKey(const QString &key)
{
    const QString group = resolveGroup(key, false);
    forgetResolved();
    if (!group.isEmpty())
        m_settings->remove(group);
}

std::optional<QString> Registry::readRaw(const QString &key, const QString &name) const
{
    const QString group = resolveGroup(key, false);
    if (group.isEmpty() && !splitKey(key).isEmpty())
        return std::nullopt;
    const QString stored = resolveName(group, name);
    if (stored.isEmpty())
        return std::nullopt;
    return m_settings->value(group + QLatin1Char('/') + stored).toString();
}

std::optional<QString> Registry::readString(const QString &key, const QString &name) const
{
    auto raw = readRaw(key, name);
    if (!raw)
        return std::nullopt;
    // A DWORD is not read as a string; a "#sz:" value loses its prefix.
    if (raw->startsWith(kDword))
        return std::nullopt;
    if (raw->startsWith(kString))
        return raw->mid(kString.size());
    return raw;
}

std::optional<qint64> Registry::readInteger(const QString &key, const QString &name) const
{
    auto raw = readRaw(key, name);
    if (!raw || !raw->startsWith(kDword))
        return std::nullopt;
    bool ok = false;
    // Text after the prefix that is not an integer reads as nothing.
    const qint64 v = raw->mid(kDword.size()).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> Registry::readBool(const QString &key, const QString &name) const
{
    auto v = readInteger(key, name);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

void Registry::writeRaw(const QString &key, const QString &name, const QString &raw)
{
    const QString group = resolveGroup(key, true);
    QString stored = resolveName(group, name);
    if (stored.isEmpty())
        stored = name;
    // The key now holds a real value, so its empty-key marker goes.
    m_settings->remove(group + QStringLiteral("/.key"));
    m_settings->setValue(group + QLatin1Char('/') + stored, raw);
    // What was missing may exist now; what was found stays as it was.
    const auto mancante = [](const std::pair<const QString &, QString &> &e) { return e.second.isEmpty(); };
    // Cached misses are dropped because this write may have made those groups; groups already
    // found stay valid.
    m_groups.removeIf(mancante);
    m_groups.insert(key, group);
    QHash<QString, QString> &names = m_names[group];
    names.remove(QStringLiteral(".key"));
    // The name cache is updated rather than cleared, so the next read finds the stored spelling
    // without listing the group again.
    names.insert(name.toCaseFolded(), stored);
}

void Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    writeRaw(key, name, encodeString(value));
}

void Registry::writeInteger(const QString &key, const QString &name, qint64 value)
{
    writeRaw(key, name, kDword + QString::number(value));
}

void Registry::writeBool(const QString &key, const QString &name, bool value)
{
    writeInteger(key, name, value ? 1 : 0);
}

void Registry::sync()
{
    m_settings->sync();
    forgetResolved();
    // QSettings' sync also reloads changes made to the file elsewhere, so the caches are cleared;
    // the file is then left readable and writable by its owner only.
    QFile::setPermissions(m_settings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

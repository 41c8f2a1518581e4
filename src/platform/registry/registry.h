#pragma once
// Stand-in for the current user's registry: a private INI file of typed values.
// Key paths use "\" like the Windows registry; key and value names match ignoring case.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

class Registry
{
  public:
    // The current user's registry: $ZUP_REGISTRY_FILE, else registry.ini in the user's config folder.
    static Registry &currentUser();
    // Points the current user's registry at another file (tests).
    static void setCurrentUserFile(const QString &file);

    explicit Registry(const QString &file);
    ~Registry();

    QString fileName() const;
    // False when the file cannot be read or written.
    bool accessible() const;

    bool keyExists(const QString &key) const;
    void createKey(const QString &key);
    QStringList valueNames(const QString &key) const;
    QStringList subKeys(const QString &key) const;
    bool valueExists(const QString &key, const QString &name) const;
    void deleteValue(const QString &key, const QString &name);
    void deleteKey(const QString &key);

    // Typed reads: empty when the value is missing or stored with another type.
    std::optional<QString> readString(const QString &key, const QString &name) const;
    std::optional<qint64> readInteger(const QString &key, const QString &name) const;
    std::optional<bool> readBool(const QString &key, const QString &name) const;

    // Writes create the key; a value keeps the spelling it had when it already exists.
    void writeString(const QString &key, const QString &name, const QString &value);
    void writeInteger(const QString &key, const QString &name, qint64 value);
    void writeBool(const QString &key, const QString &name, bool value);

    void sync();

  private:
    QString resolveGroup(const QString &key, bool create) const;
    QString resolveName(const QString &group, const QString &name) const;
    // Forgets the names resolved so far: every change of the file's keys, and every sync (which
    // may read another program's changes), calls it.
    void forgetResolved();
    void writeRaw(const QString &key, const QString &name, const QString &raw);
    std::optional<QString> readRaw(const QString &key, const QString &name) const;

    std::unique_ptr<QSettings> m_settings;
    // The stored group of each key path read so far, and the stored names of the values of each
    // group listed so far by their case-folded name (this object's writes added): listing a
    // group's children at every read of a setting cost most of a start.
    mutable QHash<QString, QString> m_groups;
    mutable QHash<QString, QHash<QString, QString>> m_names;
};

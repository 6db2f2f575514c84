#pragma once

#include "base/core/datafiles.h" // SaveResult
#include "base/core/settingskeys.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Typed access to the settings file (INI). Values are read and written by
// their SettingKey: booleans as the integers 0 and 1 (true when non-zero),
// integers as 32-bit numbers, texts as strings. A value that is absent or
// does not hold its key's type reads as absent.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &iniPath);

    QString FilePath() const;

    // Whether any value is stored in `group` or in a group below it.
    bool GroupExists(const QString &group) const;
    bool Contains(const SettingKey &key) const;

    // The stored value converted to the key's type, or nothing when it is
    // absent or of another type.
    std::optional<QVariant> Read(const SettingKey &key) const;
    // The stored value, or the key's default.
    QVariant Value(const SettingKey &key) const;
    bool Bool(const SettingKey &key) const { return Value(key).toBool(); }
    int Int(const SettingKey &key) const { return Value(key).toInt(); }
    QString Text(const SettingKey &key) const { return Value(key).toString(); }

    // Stores `value` as the key's type; false (and nothing written) when the
    // value cannot be taken as that type.
    bool Write(const SettingKey &key, const QVariant &value);
    void Remove(const SettingKey &key);
    void RemoveGroup(const QString &group);

    // Writes pending changes to disk. On failure Error names the file and
    // the reason (the file could not be written, or the existing file could
    // not be parsed and so was left alone).
    SaveResult Sync();

    // Converts a raw stored value to `type` by the rules above.
    static std::optional<QVariant> Convert(const QVariant &raw, QMetaType::Type type);

private:
    std::unique_ptr<QSettings> m_settings;
};

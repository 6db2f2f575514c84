/*
 * Typed reading and writing of an INI settings file through one QSettings object. Read passes the
 * raw stored value through Convert, which accepts it only when it can stand for the key's type,
 * and Value falls back to the key's default. Write turns a value into the key's type before
 * handing it to QSettings. Changes stay pending in QSettings until Sync writes the file. Sync also
 * replaces the QSettings object after an earlier error and turns its status into a SaveResult.
 */
#include "base/core/settingsstore.h"

#include "base/core/filewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace {

// Accepts only integer variants and decimal text, giving the number as qint64; floating-point
// variants, lists and anything else give nothing. Example: the text " 42 " gives 42, while "4.2"
// and "0x2A" give nothing.
std::optional<qint64> WholeNumber(const QVariant &raw)
{
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return raw.toLongLong();
    // An unsigned 64-bit value above 9223372036854775807 cannot be held as qint64, so it reads as
    // no number rather than wrapping to a negative one.
    case QMetaType::ULongLong: {
        const quint64 v = raw.toULongLong();
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::QString: {
        // The INI file hands every value back as text.
        bool ok = false;
        const qint64 v = raw.toString().trimmed().toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return v;
    }
    default:
        return std::nullopt;
    }
}

// Narrows WholeNumber to the 32-bit range: 2147483647 passes, 2147483648 gives nothing instead of
// being truncated.
std::optional<int> Int32(const QVariant &raw)
{
    const std::optional<qint64> v = WholeNumber(raw);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return int(*v);
}

} // namespace

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

QString SettingsStore::FilePath() const
{
    return m_settings->fileName();
}

// allKeys lists every key with its groups joined by '/', so matching the group name plus '/' finds
// keys in the group and its subgroups. A group "Alarm" does not match keys under "Alarms", and a
// top-level key named like the group does not count.
bool SettingsStore::GroupExists(const QString &group) const
{
    const QString prefix = group + u'/';
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix))
            return true;
    }
    return false;
}

bool SettingsStore::Contains(const SettingKey &key) const
{
    return m_settings->contains(key.Path());
}

// Accepts raw only where it can stand for the requested type; an invalid QVariant, meaning nothing
// is stored, gives nothing for every type.
std::optional<QVariant> SettingsStore::Convert(const QVariant &raw, QMetaType::Type type)
{
    if (!raw.isValid())
        return std::nullopt;
    switch (type) {
    case QMetaType::Bool:
        if (raw.typeId() == QMetaType::Bool)
            return raw;
        // "true" and "false" as typed into the file by hand.
        if (raw.typeId() == QMetaType::QString) {
            const QString word = raw.toString().trimmed();
            if (word.compare(u"true", Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (word.compare(u"false", Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        // Any whole number, stored or typed as text, counts as true when non-zero: 0 is false, 1
        // and 7 are true. Text such as "yes" gives nothing.
        if (const std::optional<qint64> v = WholeNumber(raw))
            return QVariant(*v != 0);
        return std::nullopt;
    case QMetaType::Int:
        if (const std::optional<int> v = Int32(raw))
            return QVariant(*v);
        return std::nullopt;
    case QMetaType::LongLong:
        if (const std::optional<qint64> v = WholeNumber(raw))
            return QVariant(*v);
        return std::nullopt;
    case QMetaType::Double: {
        if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::Float)
            return QVariant(raw.toDouble());
        // Integer variants are widened directly; integer text is left to the text parse below,
        // which reads both "2" and "2.5".
        if (WholeNumber(raw) && raw.typeId() != QMetaType::QString)
            return QVariant(raw.toDouble());
        if (raw.typeId() == QMetaType::QString) {
            bool ok = false;
            const double v = raw.toString().trimmed().toDouble(&ok);
            if (ok)
                return QVariant(v);
        }
        return std::nullopt;
    }
    case QMetaType::QString:
        // A text that the INI reader split at commas comes back as a list;
        // that is not a value this program wrote, so it counts as unreadable.
        if (raw.typeId() == QMetaType::QString)
            return raw;
        // A number variant comes back as its decimal text, e.g. 42 as "42".
        if (const std::optional<qint64> v = WholeNumber(raw))
            return QVariant(QString::number(*v));
        return std::nullopt;
    // Any other type is taken only as stored, with no conversion.
    default:
        if (raw.typeId() == type)
            return raw;
        return std::nullopt;
    }
}

std::optional<QVariant> SettingsStore::Read(const SettingKey &key) const
{
    return Convert(m_settings->value(key.Path()), key.Type);
}

QVariant SettingsStore::Value(const SettingKey &key) const
{
    // Falls back to the key's default both when nothing is stored and when the stored text does
    // not fit the key's type, e.g. "abc" under an integer key.
    return Read(key).value_or(key.Default);
}

// Each branch turns value into what Convert will read back: a bool becomes 0 or 1, and an integer
// key refuses a double such as 3.0 because WholeNumber takes no floating types. A double key
// accepts anything QVariant can turn into a double, text included. Nothing reaches QSettings
// before the value is accepted.
bool SettingsStore::Write(const SettingKey &key, const QVariant &value)
{
    QVariant stored;
    switch (key.Type) {
    case QMetaType::Bool:
        if (!value.canConvert<bool>())
            return false;
        stored = QVariant(value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int: {
        const std::optional<int> v = Int32(value);
        if (!v)
            return false;
        stored = QVariant(*v);
        break;
    }
    case QMetaType::LongLong: {
        const std::optional<qint64> v = WholeNumber(value);
        if (!v)
            return false;
        stored = QVariant(*v);
        break;
    }
    case QMetaType::Double: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return false;
        stored = QVariant(v);
        break;
    }
    case QMetaType::QString:
        if (!value.canConvert<QString>())
            return false;
        stored = QVariant(value.toString());
        break;
    default:
        if (value.typeId() != key.Type)
            return false;
        stored = value;
        break;
    }
    // The change stays pending in QSettings until Sync writes it.
    m_settings->setValue(key.Path(), stored);
    return true;
}

void SettingsStore::Remove(const SettingKey &key)
{
    m_settings->remove(key.Path());
}

void SettingsStore::RemoveGroup(const QString &group)
{
    m_settings->remove(group);
}

SaveResult SettingsStore::Sync()
{
    // QSettings keeps reporting its first error for good. After a failure a
    // fresh object on the same file takes over; it shares the pending
    // changes (QSettings caches them per file) and reports this attempt only.
    if (m_settings->status() != QSettings::NoError) {
        auto fresh = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
        m_settings = std::move(fresh);
    }
    const QString path = m_settings->fileName();
    // Taken before sync so that the permissions below are set only on a file this sync created,
    // and never changed on one that was already there.
    const bool existed = QFileInfo::exists(path);
    m_settings->sync();
    SaveResult result;
    switch (m_settings->status()) {
    case QSettings::NoError:
        // A settings file made here is the user's alone; the rename that
        // replaced it is made durable like a data file's.
        if (!existed && QFileInfo::exists(path))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SyncFolder(QFileInfo(path).absolutePath());
        break;
    // Both error branches name the file through FilePath, which gives the same path even after the
    // QSettings object was replaced above.
    case QSettings::AccessError:
        result.Ok = false;
        result.Error = QCoreApplication::translate("SettingsStore",
                                                   "Tollbeam couldn't write its settings to %1.")
                           .arg(FilePath());
        break;
    case QSettings::FormatError:
        result.Ok = false;
        result.Error = QCoreApplication::translate(
                           "SettingsStore",
                           "Tollbeam couldn't read its settings file %1, so it was not changed.")
                           .arg(FilePath());
        break;
    }
    return result;
}

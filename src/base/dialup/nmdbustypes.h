#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// NetworkManager's D-Bus names and the shapes of its values.
namespace NmDBus {
inline constexpr char Service[] = "org.freedesktop.NetworkManager";
inline constexpr char ManagerPath[] = "/org/freedesktop/NetworkManager";
inline constexpr char ManagerInterface[] = "org.freedesktop.NetworkManager";
inline constexpr char SettingsPath[] = "/org/freedesktop/NetworkManager/Settings";
inline constexpr char SettingsInterface[] = "org.freedesktop.NetworkManager.Settings";
inline constexpr char ConnectionInterface[] = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr char ActiveInterface[] = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr char DeviceInterface[] = "org.freedesktop.NetworkManager.Device";
inline constexpr char PropertiesInterface[] = "org.freedesktop.DBus.Properties";
} // namespace NmDBus

// A connection profile's settings, a{sa{sv}}: setting name → key → value.
using NmSettings = QMap<QString, QVariantMap>;

// Registers NmSettings with QtDBus; safe to call more than once.
void RegisterNmDBusTypes();

// An "ao" value, whether it arrived demarshalled or as a QDBusArgument.
QList<QDBusObjectPath> NmPathList(const QVariant &value);
// A "(uu)" value such as a device's StateReason; false when it is not one.
bool NmUintPair(const QVariant &value, uint &first, uint &second);

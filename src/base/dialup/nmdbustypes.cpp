/*
 * Turns NetworkManager's D-Bus values into Qt types, whether QtDBus has already demarshalled them
 * or left them wrapped in a QDBusArgument.
 */
#include "base/dialup/nmdbustypes.h"

#include <QDBusMetaType>

void RegisterNmDBusTypes()
{
    qDBusRegisterMetaType<NmSettings>();
}

QList<QDBusObjectPath> NmPathList(const QVariant &value)
{
    // A value that arrives wrapped, as property maps usually deliver it, is unpacked with
    // qdbus_cast; an already demarshalled list goes through value().
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

bool NmUintPair(const QVariant &value, uint &first, uint &second)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Anything other than a structure, such as a plain uint, returns false and leaves first and
    // second untouched.
    if (argument.currentType() != QDBusArgument::StructureType)
        return false;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return true;
}

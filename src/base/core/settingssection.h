#pragma once

#include <QHashFunctions>

// The sections of the settings window, by which the commands and the timing
// engine open it. Users opens whichever users section the signed-in user has:
// every user for an administrator, the own details for anyone else.
enum class SettingsSection
{
    General,
    Alarms,
    Providers,
    Tariffs,
    Users,
    OwnDetails
};

inline size_t qHash(SettingsSection section, size_t seed = 0)
{
    return qHash(int(section), seed);
}

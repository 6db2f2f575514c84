#pragma once

#include "base/core/datafiles.h"

#include <QString>

class SettingsStore;

// The HotWeb password: kept in the settings as a salted PBKDF2 digest, like
// the users' passwords, never as clear text.

// True when a password is set.
bool HotWebPasswordSet(const SettingsStore &store);
// True when `typed` is the password (or when none is set). A plain value
// left by hand in the settings still matches and is replaced by its digest.
bool CheckHotWebPassword(SettingsStore &store, const QString &typed);
// Stores the digest of `plain`; an empty text removes the password.
SaveResult SetHotWebPassword(SettingsStore &store, const QString &plain);

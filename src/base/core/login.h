#pragma once

#include "base/core/datafiles.h"

#include <QString>

// True when some user in use carries exactly this name (case-sensitive) and
// this password.
bool CheckLogin(const UserTable &users, const QString &name, const QString &password);

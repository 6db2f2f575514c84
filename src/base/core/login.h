#pragma once

#include "base/core/datafiles.h"

#include <QString>

// True when some user in use carries exactly this name (case-sensitive) and
// this password.
bool CheckLogin(const UserTable &users, const QString &name, const QString &password);
// After a successful log-in: the records of this name whose legacy plain
// password is `password` get it as a digest. True when a record changed (the
// table is then to be saved).
bool UpgradeSignedInPassword(UserTable &users, const QString &name, const QString &password);

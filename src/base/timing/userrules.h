#pragma once

#include "base/core/datafiles.h"

// Whether a user may start a connection now. `userIndex` is the user's record
// (-1 when the signed-in name is not in the table, which is allowed);
// `secondOfDay` the time of day in whole seconds. A user may connect when not
// barred, inside the daily period (both ends included) and, with the limit on,
// with connection time left; an administrator record, or a signed-in
// administrator, may always connect.
bool UserMayConnect(const UserTable &users, int userIndex, int secondOfDay, bool signedInIsAdmin);

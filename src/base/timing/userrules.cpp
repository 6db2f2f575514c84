/*
 * Decides from one user record and the time of day whether a connection may start.
 */
#include "base/timing/userrules.h"

bool UserMayConnect(const UserTable &users, int userIndex, int secondOfDay, bool signedInIsAdmin)
{
    // An index outside the records in use, such as -1 for an unlisted name, allows connecting.
    if (userIndex < 0 || userIndex >= qMin(int(users.Count), UserTable::Capacity))
        return true;
    const ruser &u = users.Records[size_t(userIndex)];
    bool ok = !u.Barred && u.PeriodFrom <= secondOfDay && secondOfDay <= u.PeriodTo;
    if (u.LimitOn)
        ok = ok && qint64(u.MaxSeconds) - qint64(u.TotalSeconds) > 0;
    if (u.IsAdministrator || signedInIsAdmin)
        return true;
    return ok;
}

#include "base/core/login.h"

#include "base/core/userpasswords.h"

bool CheckLogin(const UserTable &users, const QString &name, const QString &password)
{
    bool matched = false;
    for (int i = 0; i < users.Count && i < UserTable::Capacity; ++i) {
        const ruser &u = users.Records[size_t(i)];
        // Every record with the name is checked, so the time taken does not
        // tell which names exist ahead of a matching one.
        if (u.LoginName == name && VerifyPassword(u, password))
            matched = true;
    }
    return matched;
}

bool UpgradeSignedInPassword(UserTable &users, const QString &name, const QString &password)
{
    bool changed = false;
    for (int i = 0; i < users.Count && i < UserTable::Capacity; ++i) {
        ruser &u = users.Records[size_t(i)];
        if (u.LoginName == name && NeedsPasswordUpgrade(u) && VerifyPassword(u, password)) {
            SetPassword(u, password);
            changed = true;
        }
    }
    return changed;
}

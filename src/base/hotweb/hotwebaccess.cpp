/*
 * Stores and checks the HotWeb password under one settings key. It goes through the users'
 * password helpers, with an ruser serving only as a holder for the Password field.
 */
#include "base/hotweb/hotwebaccess.h"

#include "base/core/records.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/core/userpasswords.h"

bool HotWebPasswordSet(const SettingsStore &store)
{
    return !store.Text(SettingsKeys::HotWeb::AccessUser).isEmpty();
}

bool CheckHotWebPassword(SettingsStore &store, const QString &typed)
{
    ruser holder;
    holder.Password = store.Text(SettingsKeys::HotWeb::AccessUser);
    // No stored value means no password, so any typed text passes.
    if (holder.Password.isEmpty())
        return true;
    if (!VerifyPassword(holder, typed))
        return false;
    // After a match, a value stored in a form that needs upgrading is rewritten as a fresh digest.
    // The result of that save is not checked.
    if (NeedsPasswordUpgrade(holder))
        SetHotWebPassword(store, typed);
    return true;
}

SaveResult SetHotWebPassword(SettingsStore &store, const QString &plain)
{
    if (plain.isEmpty()) {
        store.Remove(SettingsKeys::HotWeb::AccessUser);
    } else {
        ruser holder;
        SetPassword(holder, plain);
        store.Write(SettingsKeys::HotWeb::AccessUser, holder.Password);
    }
    return store.Sync();
}

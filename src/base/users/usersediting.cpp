#include "base/users/usersediting.h"

#include "base/core/dateserial.h"
#include "base/core/formats.h"
#include "base/core/prompter.h"
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "base/users/userstexts.h"

UserDraft DraftOfUser(const ruser &u)
{
    UserDraft d;
    d.LoginName = u.LoginName;
    d.MayEditTariffs = u.MayEditTariffs;
    d.MayEditAlarms = u.MayEditAlarms;
    d.MayEditCallLog = u.MayEditCallLog;
    d.MayEditProviders = u.MayEditProviders;
    d.Barred = u.Barred;
    d.LimitOn = u.LimitOn;
    d.IsAdministrator = u.IsAdministrator;
    d.MaxSeconds = u.MaxSeconds;
    d.PeriodFrom = u.PeriodFrom;
    d.PeriodTo = u.PeriodTo;
    return d;
}

UserDraft NewUserDraft()
{
    UserDraft d;
    d.NewPassword = QString();
    return d;
}

void StoreUserDraft(const UserDraft &d, ruser &u)
{
    u.MayEditTariffs = d.MayEditTariffs;
    u.MayEditAlarms = d.MayEditAlarms;
    u.MayEditCallLog = d.MayEditCallLog;
    u.MayEditProviders = d.MayEditProviders;
    u.Barred = d.Barred;
    u.LimitOn = d.LimitOn;
    u.IsAdministrator = d.IsAdministrator;
    u.LoginName = d.LoginName.left(ruser::TextCapacity);
    if (d.NewPassword)
        SetPassword(u, d.NewPassword->left(ruser::TextCapacity));
    u.MaxSeconds = d.MaxSeconds;
    u.PeriodFrom = d.PeriodFrom;
    u.PeriodTo = d.PeriodTo;
}

bool RemoveUser(UserTable &users, int index)
{
    const int count = qMin(int(users.Count), UserTable::Capacity);
    if (index < 0 || index >= count)
        return false;
    for (int i = index; i + 1 < count; ++i)
        users.Records[size_t(i)] = users.Records[size_t(i + 1)];
    users.Count = quint16(count - 1);
    return true;
}

QString LastUsedText(const ruser &user, const DisplayFormats &formats)
{
    if (!(user.LastUsed > 0))
        return UsersTexts::Never();
    return formats.ShortDateText(SerialToDate(user.LastUsed));
}

UsersEditing::UsersEditing(Workspace &work, Prompter &prompts) : m_work(work), m_prompts(prompts) {}

const ruser *UsersEditing::CurrentUser() const
{
    const UserTable &t = m_work.Users();
    if (t.Current >= t.Count || t.Current >= UserTable::Capacity)
        return nullptr;
    return &t.Records[t.Current];
}

bool UsersEditing::MayDelete() const
{
    const ruser *u = CurrentUser();
    return u && m_work.Users().Count > 1 && !u->IsAdministrator;
}

std::optional<UserDraft> UsersEditing::BeginAdd()
{
    if (m_work.Users().Count >= UserTable::Capacity) {
        m_prompts.ShowNotice(Prompter::Warning, UsersTexts::TableFullMessage());
        return std::nullopt;
    }
    m_editMode = 0;
    m_editing = true;
    return NewUserDraft();
}

std::optional<UserDraft> UsersEditing::BeginEdit()
{
    const ruser *u = CurrentUser();
    if (!u)
        return std::nullopt;
    m_editMode = 1;
    m_editing = true;
    return DraftOfUser(*u);
}

bool UsersEditing::Save(const UserDraft &draft)
{
    if (!m_editing)
        return false;
    UserTable &t = m_work.Users();
    if (m_editMode == 0) {
        if (t.Count >= UserTable::Capacity) {
            m_prompts.ShowNotice(Prompter::Warning, UsersTexts::TableFullMessage());
            return false;
        }
        t.Count = quint16(t.Count + 1);
        t.Current = quint16(t.Count - 1);
        ruser &fresh = t.Records[t.Current];
        fresh.TotalSeconds = 0;
        fresh.Uses = 0;
        fresh.LastUsed = 0;
        // A new user never inherits whatever the reused slot held.
        UserDraft d = draft;
        if (!d.NewPassword)
            d.NewPassword = QString();
        StoreUserDraft(d, fresh);
    } else {
        if (t.Current >= t.Count) {
            Cancel();
            return false;
        }
        StoreUserDraft(draft, t.Records[t.Current]);
    }
    m_editMode = 0;
    m_editing = false;
    m_work.SaveUsers();
    return true;
}

void UsersEditing::Cancel()
{
    m_editMode = 0;
    m_editing = false;
}

bool UsersEditing::Delete()
{
    if (!MayDelete())
        return false;
    if (m_prompts.AskYesNo(Prompter::Confirmation, UsersTexts::RemoveQuestion()) != Prompter::Yes)
        return false;
    UserTable &t = m_work.Users();
    return RemoveUser(t, t.Current);
}

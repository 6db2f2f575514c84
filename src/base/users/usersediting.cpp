/*
 * Holds the rules of the settings window's user table. UserDraft carries a record's editable
 * fields: DraftOfUser fills one from a record and StoreUserDraft writes one back. UsersEditing
 * supplies the table-specific steps that TableEditing calls: it checks the name, reads the current
 * record, stores into it or into an appended record, removes records and writes the file.
 */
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
    // The password is set to an empty string rather than left as none, so storing a new user sets
    // an empty password instead of keeping one.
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
    return RemoveRecord(users, index);
}

QString LastUsedText(const ruser &user, const DisplayFormats &formats)
{
    // The condition is written as "not greater than 0", so 0 and negative serials both give
    // "Never".
    if (!(user.LastUsed > 0))
        return UsersTexts::Never();
    return formats.ShortDateText(SerialToDate(user.LastUsed));
}

UsersEditing::UsersEditing(Workspace &work, Prompter &prompts) : TableEditing(prompts), m_work(work)
{
}

const ruser *UsersEditing::CurrentUser() const
{
    const UserTable &t = m_work.Users();
    return HasCurrentRecord(t) ? &t.Records[t.Current] : nullptr;
}

bool UsersEditing::MayDelete() const
{
    const ruser *u = CurrentUser();
    // A single remaining user, or an administrator, cannot be deleted, so the table never loses an
    // administrator record through this editor.
    return u && m_work.Users().Count > 1 && !u->IsAdministrator;
}

std::optional<UserDraft> UsersEditing::BeginAdd()
{
    return BeginAddWith(NewUserDraft);
}

bool UsersEditing::Accept(const UserDraft &draft)
{
    // Nobody could sign in as a user without a name, and of two users with
    // one name only the first could.
    if (draft.LoginName.trimmed().isEmpty()) {
        Prompts().ShowNotice(Prompter::Warning, UsersTexts::EmptyLoginName());
        return false;
    }
    const UserTable &t = m_work.Users();
    const QString &name = draft.LoginName;
    for (int i = 0; i < qMin(int(t.Count), UserTable::Capacity); ++i) {
        // When overwriting, the current record is skipped, so saving a user under an unchanged
        // name is not reported as a clash with itself.
        if (Mode() == ::EditMode::Overwrite && i == t.Current)
            continue;
        if (t.Records[size_t(i)].LoginName == name) {
            Prompts().ShowNotice(Prompter::Warning, UsersTexts::NameInUseMessage());
            return false;
        }
    }
    return true;
}

bool UsersEditing::HasCurrent() const
{
    return HasCurrentRecord(m_work.Users());
}

bool UsersEditing::IsFull() const
{
    return IsTableFull(m_work.Users());
}

UserDraft UsersEditing::CurrentDraft() const
{
    // This dereferences the current user without checking it, so it relies on a current record
    // existing, which HasCurrent reports.
    return DraftOfUser(*CurrentUser());
}

void UsersEditing::Store(const UserDraft &draft)
{
    UserTable &t = m_work.Users();
    if (Mode() == ::EditMode::Overwrite) {
        StoreUserDraft(draft, t.Records[t.Current]);
        return;
    }
    // The usage figures are zeroed explicitly, because the appended slot may still hold another
    // user's figures.
    ruser &fresh = AppendRecord(t);
    fresh.TotalSeconds = 0;
    fresh.Uses = 0;
    fresh.LastUsed = 0;
    // A new user never inherits whatever the reused slot held.
    UserDraft d = draft;
    // A password left as none would keep the slot's old digest, so it is replaced by an empty
    // password.
    if (!d.NewPassword)
        d.NewPassword = QString();
    StoreUserDraft(d, fresh);
}

void UsersEditing::WriteFile()
{
    // The file is written before listeners are notified, so anything that reacts to the change
    // sees the saved table.
    m_work.SaveUsers();
    m_work.NotifyTableChanged(DataFileId::Users);
}

bool UsersEditing::MayRemoveCurrent() const
{
    return MayDelete();
}

bool UsersEditing::RemoveCurrent()
{
    UserTable &t = m_work.Users();
    return RemoveUser(t, t.Current);
}

QString UsersEditing::TableFullText() const
{
    return UsersTexts::TableFullMessage();
}

QString UsersEditing::RemoveQuestion() const
{
    return UsersTexts::RemoveQuestion();
}

#pragma once

#include "base/core/datafiles.h"
#include "base/editors/tableediting.h"

#include <QString>

#include <optional>

class DisplayFormats;
class Prompter;
class Workspace;

// The users editor's fields as Save takes them.
struct UserDraft
{
    QString LoginName;
    // A password typed in the editor; none keeps the stored one (its digest).
    std::optional<QString> NewPassword;
    bool MayEditTariffs = false;
    bool MayEditAlarms = false;
    bool MayEditCallLog = false;
    bool MayEditProviders = false;
    bool Barred = false;
    bool LimitOn = true;
    // Never shown by the editor: carried through Save as it was.
    bool IsAdministrator = false;
    qint32 MaxSeconds = 180000;
    qint32 PeriodFrom = 0;
    qint32 PeriodTo = 86399;

    bool operator==(const UserDraft &) const = default;
};

// Hours of the maximum connection time the editor's field accepts.
inline constexpr int MaxUserHours = 9999;

// The fields of a stored user; the password is left untouched.
UserDraft DraftOfUser(const ruser &user);
// The fields Add starts with: no name, an empty password, only the limit on
// at 50:00:00, the whole day as the period.
UserDraft NewUserDraft();
// Writes the fields into a record: the name cut to its capacity, a typed
// password set as a digest (an empty one as no password), the stored
// password kept otherwise; usage figures and other bytes are left alone.
void StoreUserDraft(const UserDraft &draft, ruser &user);
// Removes one user: every later record moves down one slot. False when the
// index is not in use.
bool RemoveUser(UserTable &users, int index);

// "Last used on": the short date, or "Never" when the serial is 0 or less.
QString LastUsedText(const ruser &user, const DisplayFormats &formats);

// One edit cycle of the user table as the settings window drives it; see
// TableEditing.
class UsersEditing : public TableEditing<UserDraft>
{
public:
    UsersEditing(Workspace &work, Prompter &prompts);

    // The user at the current index, when there is one.
    const ruser *CurrentUser() const;
    // Delete is offered: more than one user and the current one is no
    // administrator.
    bool MayDelete() const;

    // A full table is refused with a message.
    std::optional<UserDraft> BeginAdd();

    // Save stores without validation and writes Users.data. A new user's
    // usage figures start at 0.

private:
    bool Accept(const UserDraft &draft) override;
    bool HasCurrent() const override;
    bool IsFull() const override;
    UserDraft CurrentDraft() const override;
    void Store(const UserDraft &draft) override;
    void WriteFile() override;
    bool MayRemoveCurrent() const override;
    bool RemoveCurrent() override;
    QString TableFullText() const override;
    QString RemoveQuestion() const override;

    Workspace &m_work;
};

/*
 * Edits the signed-in user's own record, looking the record up by the signed-in name on every
 * call. BeginEdit only checks that such a record exists. Save then checks the typed name and
 * passwords, signs in under the new name, writes the record and saves the user file.
 */
#include "base/users/loneuserediting.h"

#include "base/core/prompter.h"
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "base/users/userstexts.h"

LoneUserEditing::LoneUserEditing(Workspace &work, Prompter &prompts)
    : m_work(work), m_prompts(prompts)
{
}

std::optional<OwnDetails> LoneUserEditing::Details() const
{
    // FindUserByName gives a negative index when no record carries the name, for example after the
    // record was renamed or removed elsewhere.
    const int index = m_work.FindUserByName(m_work.User().Name);
    if (index < 0)
        return std::nullopt;
    const ruser &u = m_work.Users().Records[size_t(index)];
    OwnDetails d;
    d.Index = index;
    d.LoginName = u.LoginName;
    d.HasPassword = !u.Password.isEmpty();
    d.Uses = u.Uses;
    d.TotalSeconds = u.TotalSeconds;
    d.MaxSeconds = u.MaxSeconds;
    // The difference is computed in 64 bits, so it cannot overflow. A user with a maximum of 3600
    // and a total of 4000 gets -400.
    d.RemainingSeconds = qint64(u.MaxSeconds) - u.TotalSeconds;
    return d;
}

bool LoneUserEditing::BeginEdit()
{
    if (!Details())
        return false;
    m_editing = true;
    return true;
}

LoneUserEditing::SaveOutcome LoneUserEditing::Save(const QString &name,
                                                   const std::optional<QString> &password,
                                                   const std::optional<QString> &confirmation)
{
    // The record is looked up again here rather than taken from BeginEdit, because the table may
    // have changed since editing began.
    const int own = m_work.FindUserByName(m_work.User().Name);
    if (own < 0) {
        m_editing = false;
        return SaveOutcome::UserGone;
    }
    UserTable &t = m_work.Users();
    // The name is cut to the stored length before the duplicate check, so the check compares
    // exactly what would be stored.
    const QString stored = name.left(ruser::TextCapacity);
    const int count = qMin(int(t.Count), UserTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (i != own && t.Records[size_t(i)].LoginName == stored) {
            m_prompts.ShowNotice(Prompter::Confirmation, UsersTexts::NameInUseMessage());
            return SaveOutcome::NameInUse;
        }
    }
    // Two empty optionals compare equal and keep the stored password. One empty and one typed
    // differ, and so do two different typed strings.
    if (password != confirmation) {
        m_prompts.ShowNotice(Prompter::Confirmation, UsersTexts::PasswordsDifferMessage());
        return SaveOutcome::PasswordsDiffer;
    }
    m_work.SignIn(stored);
    ruser &u = t.Records[size_t(own)];
    u.LoginName = stored;
    if (password)
        SetPassword(u, password->left(ruser::TextCapacity));
    m_editing = false;
    m_work.SaveUsers();
    return SaveOutcome::Stored;
}

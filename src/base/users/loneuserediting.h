#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class Prompter;
class Workspace;

// What the own-details editor shows of the signed-in user's record.
struct OwnDetails
{
    int Index = -1;
    QString LoginName;
    bool HasPassword = false;
    qint32 Uses = 0;
    qint32 TotalSeconds = 0;
    qint32 MaxSeconds = 0;
    qint64 RemainingSeconds = 0; // maximum - total; negative once exceeded
};

// The own-details editor's rules: the signed-in user changes the log-in
// name and password of that user's own record.
class LoneUserEditing
{
public:
    enum class SaveOutcome
    {
        Stored,
        UserGone,       // the signed-in name is no longer in the table
        NameInUse,      // another record carries the typed name
        PasswordsDiffer // the password and its confirmation differ
    };

    LoneUserEditing(Workspace &work, Prompter &prompts);

    // The first record carrying the signed-in name, when there is one.
    std::optional<OwnDetails> Details() const;

    bool IsEditing() const { return m_editing; }
    // False when the signed-in name is not in the table.
    bool BeginEdit();
    // Checks and stores. A password box the user did not touch is given as
    // none: both untouched keep the stored password; otherwise both must be
    // typed and equal. NameInUse and PasswordsDiffer show their message
    // (Confirmation, OK) and keep editing; UserGone ends the edit without
    // storing. Stored makes the name the signed-in one at once, stores name
    // and password and writes Users.data.
    SaveOutcome Save(const QString &name, const std::optional<QString> &password,
                     const std::optional<QString> &confirmation);
    void Cancel() { m_editing = false; }

private:
    Workspace &m_work;
    Prompter &m_prompts;
    bool m_editing = false;
};

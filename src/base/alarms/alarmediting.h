#pragma once

#include "base/core/datafiles.h"
#include "base/core/money.h"

#include <QString>

#include <optional>

class Prompter;
class Workspace;

// The alarm editor's fields as Save takes them.
struct AlarmDraft
{
    QString Description;
    int Kind = 0; // 0: no event chosen
    qint32 TriggerTime = 3600;
    Money TriggerCost = 0;
    bool AlarmActive = true;
    bool AutoDisconnect = true;
    bool GraceOn = false;
    qint32 GraceSeconds = 15;
    bool UserCanDeactivate = false;
    bool RunApplication = false;
    QString ApplicationPath;
    bool PlaySound = false;
    QString SoundFile;

    bool operator==(const AlarmDraft &) const = default;
};

// Hours of a threshold the editor's hours field accepts.
inline constexpr int MaxAlarmHours = 99;

// The fields of a stored alarm.
AlarmDraft DraftOfAlarm(const ralert &alarm);
// The fields Add starts with; `count` is the number of alarms so far.
AlarmDraft NewAlarmDraft(int count);
// Writes the fields into a record: texts cut to their capacities, the index
// given, every other byte left as it is.
void StoreAlarmDraft(const AlarmDraft &draft, int index, ralert &alarm);
// Removes one alarm: every later record moves down one slot with all its
// bytes. False when the index is not in use.
bool RemoveAlarm(AlertTable &alerts, int index);

// One edit cycle of the alarm table as the settings window drives it: Add,
// Edit, Save (without validation), Cancel and Delete.
class AlarmEditing
{
public:
    AlarmEditing(Workspace &work, Prompter &prompts);

    // 0 while showing or adding, 1 while editing the current alarm.
    int EditMode() const { return m_editMode; }
    bool IsEditing() const { return m_editing; }

    // The alarm at the current index, when there is one.
    std::optional<AlarmDraft> CurrentAlarm() const;

    // A full table is refused with a message.
    std::optional<AlarmDraft> BeginAdd();
    // Nothing when there is no current alarm.
    std::optional<AlarmDraft> BeginEdit();
    // Stores the fields (a new slot when adding) and writes Alerts.data.
    // False when not editing.
    bool Save(const AlarmDraft &draft);
    void Cancel();
    // Asks, then removes the current alarm; the file is written later.
    bool Delete();

private:
    Workspace &m_work;
    Prompter &m_prompts;
    int m_editMode = 0;
    bool m_editing = false;
};

#pragma once

#include "base/alarms/alarmcheck.h"
#include "base/core/datafiles.h"
#include "base/core/money.h"
#include "base/editors/tableediting.h"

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
    qint32 GraceSeconds = DefaultGraceSeconds;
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
// Edit, Save (without validation), Cancel and Delete; see TableEditing.
class AlarmEditing : public TableEditing<AlarmDraft>
{
public:
    AlarmEditing(Workspace &work, Prompter &prompts);

    // The alarm at the current index, when there is one.
    std::optional<AlarmDraft> CurrentAlarm() const { return Current(); }

    // A full table is refused with a message.
    std::optional<AlarmDraft> BeginAdd();

    // Save stores the fields (a new slot when adding) and writes Alerts.data.

private:
    bool HasCurrent() const override;
    bool IsFull() const override;
    AlarmDraft CurrentDraft() const override;
    void Store(const AlarmDraft &draft) override;
    void WriteFile() override;
    bool RemoveCurrent() override;
    QString TableFullText() const override;
    QString RemoveQuestion() const override;

    Workspace &m_work;
};

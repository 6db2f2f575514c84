/*
 * Moves alarm fields between stored records and editor drafts, and plugs the alarm table into the
 * shared TableEditing cycle. DraftOfAlarm and StoreAlarmDraft copy field by field. The
 * AlarmEditing overrides read and write the workspace's AlertTable at its Current index; WriteFile
 * saves the table and then announces the change.
 */
#include "base/alarms/alarmediting.h"

#include "base/alarms/alarmkinds.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"

AlarmDraft DraftOfAlarm(const ralert &a)
{
    AlarmDraft d;
    d.Description = a.AlarmDescription;
    // A stored kind outside 1 to 10 comes into the editor as 0, no event chosen.
    d.Kind = IsAlarmKind(a.TriggerKind) ? a.TriggerKind : 0;
    d.TriggerTime = a.TriggerTime;
    d.TriggerCost = a.TriggerCost;
    d.AlarmActive = a.AlarmActive;
    d.AutoDisconnect = a.AutoDisconnect;
    d.GraceOn = a.GraceOn;
    d.GraceSeconds = a.GraceSeconds;
    d.UserCanDeactivate = a.UserCanDeactivate;
    d.RunApplication = a.RunApplication;
    d.ApplicationPath = a.ApplicationPath;
    d.PlaySound = a.PlaySound;
    d.SoundFile = a.SoundFile;
    return d;
}

AlarmDraft NewAlarmDraft(int count)
{
    AlarmDraft d;
    // With 3 alarms already stored, the new one is described as number 4.
    d.Description = AlarmTexts::NewDescription(count + 1);
    return d;
}

void StoreAlarmDraft(const AlarmDraft &d, int index, ralert &a)
{
    a.AlarmIndex = index;
    // Texts longer than the record's capacities are cut, not refused.
    a.AlarmDescription = d.Description.left(ralert::DescriptionCapacity);
    a.GraceSeconds = d.GraceSeconds;
    a.ApplicationPath = d.ApplicationPath.left(ralert::PathCapacity);
    a.SoundFile = d.SoundFile.left(ralert::PathCapacity);
    a.AlarmActive = d.AlarmActive;
    a.AutoDisconnect = d.AutoDisconnect;
    a.GraceOn = d.GraceOn;
    a.UserCanDeactivate = d.UserCanDeactivate;
    a.RunApplication = d.RunApplication;
    a.PlaySound = d.PlaySound;
    a.TriggerKind = d.Kind;
    a.TriggerCost = d.TriggerCost;
    a.TriggerTime = d.TriggerTime;
}

bool RemoveAlarm(AlertTable &alerts, int index)
{
    return RemoveRecord(alerts, index);
}

AlarmEditing::AlarmEditing(Workspace &work, Prompter &prompts) : TableEditing(prompts), m_work(work)
{
}

std::optional<AlarmDraft> AlarmEditing::BeginAdd()
{
    return BeginAddWith([this] { return NewAlarmDraft(m_work.Alerts().Count); });
}

bool AlarmEditing::HasCurrent() const
{
    return HasCurrentRecord(m_work.Alerts());
}

bool AlarmEditing::IsFull() const
{
    return IsTableFull(m_work.Alerts());
}

AlarmDraft AlarmEditing::CurrentDraft() const
{
    const AlertTable &t = m_work.Alerts();
    return DraftOfAlarm(t.Records[t.Current]);
}

void AlarmEditing::Store(const AlarmDraft &draft)
{
    AlertTable &t = m_work.Alerts();
    // t.Current is read after AppendRecord has run, so the new record gets the index that is
    // current once the append is done.
    ralert &record = Mode() == ::EditMode::Add ? AppendRecord(t) : t.Records[t.Current];
    StoreAlarmDraft(draft, t.Current, record);
}

void AlarmEditing::WriteFile()
{
    // The file is written before the change is announced.
    m_work.SaveAlerts();
    m_work.NotifyTableChanged(DataFileId::Alerts);
}

bool AlarmEditing::RemoveCurrent()
{
    AlertTable &t = m_work.Alerts();
    return RemoveAlarm(t, t.Current);
}

QString AlarmEditing::TableFullText() const
{
    return AlarmTexts::TableFullMessage();
}

QString AlarmEditing::RemoveQuestion() const
{
    return AlarmTexts::RemoveQuestion();
}

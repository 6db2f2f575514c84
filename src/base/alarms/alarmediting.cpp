#include "base/alarms/alarmediting.h"

#include "base/alarms/alarmkinds.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"

AlarmDraft DraftOfAlarm(const ralert &a)
{
    AlarmDraft d;
    d.Description = a.AlarmDescription;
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
    d.Description = AlarmTexts::NewDescription(count + 1);
    return d;
}

void StoreAlarmDraft(const AlarmDraft &d, int index, ralert &a)
{
    a.AlarmIndex = index;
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
    const int count = qMin(int(alerts.Count), AlertTable::Capacity);
    if (index < 0 || index >= count)
        return false;
    for (int i = index; i + 1 < count; ++i)
        alerts.Records[size_t(i)] = alerts.Records[size_t(i + 1)];
    alerts.Count = quint16(count - 1);
    return true;
}

AlarmEditing::AlarmEditing(Workspace &work, Prompter &prompts) : m_work(work), m_prompts(prompts) {}

std::optional<AlarmDraft> AlarmEditing::CurrentAlarm() const
{
    const AlertTable &t = m_work.Alerts();
    if (t.Current >= t.Count || t.Current >= AlertTable::Capacity)
        return std::nullopt;
    return DraftOfAlarm(t.Records[t.Current]);
}

std::optional<AlarmDraft> AlarmEditing::BeginAdd()
{
    if (m_work.Alerts().Count >= AlertTable::Capacity) {
        m_prompts.ShowNotice(Prompter::Warning, AlarmTexts::TableFullMessage());
        return std::nullopt;
    }
    m_editMode = 0;
    m_editing = true;
    return NewAlarmDraft(m_work.Alerts().Count);
}

std::optional<AlarmDraft> AlarmEditing::BeginEdit()
{
    std::optional<AlarmDraft> current = CurrentAlarm();
    if (!current)
        return std::nullopt;
    m_editMode = 1;
    m_editing = true;
    return current;
}

bool AlarmEditing::Save(const AlarmDraft &draft)
{
    if (!m_editing)
        return false;
    AlertTable &t = m_work.Alerts();
    if (m_editMode == 0) {
        if (t.Count >= AlertTable::Capacity) {
            m_prompts.ShowNotice(Prompter::Warning, AlarmTexts::TableFullMessage());
            return false;
        }
        t.Count = quint16(t.Count + 1);
        t.Current = quint16(t.Count - 1);
    } else if (t.Current >= t.Count) {
        // The record went away meanwhile; nothing to overwrite.
        Cancel();
        return false;
    }
    StoreAlarmDraft(draft, t.Current, t.Records[t.Current]);
    m_editMode = 0;
    m_editing = false;
    m_work.SaveAlerts();
    return true;
}

void AlarmEditing::Cancel()
{
    m_editMode = 0;
    m_editing = false;
}

bool AlarmEditing::Delete()
{
    AlertTable &t = m_work.Alerts();
    if (t.Count == 0 || t.Current >= t.Count)
        return false;
    if (m_prompts.AskYesNo(Prompter::Confirmation, AlarmTexts::RemoveQuestion()) != Prompter::Yes)
        return false;
    return RemoveAlarm(t, t.Current);
}

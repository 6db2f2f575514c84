#pragma once

#include <QList>
#include <QString>

// The events an alarm can watch, with the texts the editor and the alert
// window show for each.

// How the threshold of an event is entered.
enum class AlarmValueType
{
    None = 0,     // the event has no value
    Duration = 1, // hours, minutes and seconds (TriggerTime)
    Amount = 2,   // an amount of money (TriggerCost)
};

struct AlarmKindInfo
{
    int Kind = 0;
    QString ButtonCaption; // the event button after a choice
    QString ValueCaption;  // the caption above the value
    AlarmValueType ValueType = AlarmValueType::None;
    QString Message;     // the alert window's message
    QString MenuCaption; // the item of the event drop-down
};

inline constexpr int FirstAlarmKind = 1;
inline constexpr int LastAlarmKind = 10;

// True for the kinds 1 to 10.
bool IsAlarmKind(int kind);
// The texts of a kind; a kind outside 1 to 10 gives Kind 0 and empty texts.
AlarmKindInfo AlarmKindOf(int kind);
// The kinds in the order of the event drop-down, in its five groups.
QList<QList<int>> AlarmMenuGroups();

namespace AlarmTexts {
// The event button while no event is chosen.
QString NoEventCaption();
// The question before an alarm is removed.
QString RemoveQuestion();
// Add refused because the table holds 256 alarms.
QString TableFullMessage();
// The description of a new alarm: "Alarm " and its number.
QString NewDescription(int number);
// The alert window's heading and the desktop notification's title.
QString AlertHeading();
} // namespace AlarmTexts

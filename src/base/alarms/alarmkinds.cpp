/*
 * Holds the fixed texts of the ten alarm kinds and the alarm messages, all translated in the
 * "AlarmTexts" context. AlarmKindOf gives each kind its button caption, value caption, value type,
 * alert message and drop-down item. AlarmMenuGroups orders the kinds for the event drop-down. The
 * texts in the AlarmTexts namespace serve the editor's prompts, the new alarm's description and
 * the alert heading.
 */
#include "base/alarms/alarmkinds.h"

#include "base/core/datafiles.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    // Every text goes through this one context, so one translation table covers them all.
    return QCoreApplication::translate("AlarmTexts", text);
}

} // namespace

bool IsAlarmKind(int kind)
{
    // The same bounds that DraftOfAlarm uses to turn an unknown stored kind into 0.
    return kind >= FirstAlarmKind && kind <= LastAlarmKind;
}

AlarmKindInfo AlarmKindOf(int kind)
{
    using T = AlarmValueType;
    // Each entry fills AlarmKindInfo in declared order: kind, button caption, value caption, value
    // type, alert message, drop-down item.
    switch (kind) {
    case 1:
        return {1,
                Tr("Activate when my current session duration reaches a specific time"),
                Tr("Activated when the Duration reaches"),
                T::Duration,
                Tr("Your current connection session time has expired."),
                Tr("Activate when my current session time reaches a specific time")};
    case 2:
        return {2,
                Tr("Activate when the current session cost reaches a specific amount"),
                Tr("Activated when the Cost reaches"),
                T::Amount,
                Tr("Your current connection session cost has reached its limit."),
                Tr("Activate when the current session cost reaches a specific amount")};
    case 3:
        return {3,
                Tr("Activate when the Providers Total Time reaches a specific time"),
                Tr("Activated when the Time reaches"),
                T::Duration,
                Tr("This Providers Total connection time has expired."),
                Tr("Activate when the Providers Total Time reaches a specific time")};
    case 4:
        return {4,
                Tr("Activate when the Providers Total Cost reaches a specific amount"),
                Tr("Activated when the Cost reaches"),
                T::Amount,
                Tr("This Providers Total Cost has reached its limit."),
                Tr("Activate when the Providers Total Cost reaches a specific amount")};
    case 5:
        return {5,
                Tr("Activate when the Total Connection Time reaches a specific time"),
                Tr("Activated when the Time reaches"),
                T::Duration,
                Tr("The Total Connection Time has now expired."),
                Tr("Activate when the Total Connection Time reaches a specific time")};
    case 6:
        return {6,
                Tr("Activate when the Total Connection Cost reaches a specific amount"),
                Tr("Activated when the Cost reaches"),
                T::Amount,
                Tr("The Total Connection Cost has reached its limit."),
                Tr("Activate when the Total Connect Cost reaches a specific amount")};
    case 7:
        // Kinds 7, 9 and 10 take no value: their threshold comes from the user record, the
        // provider's monthly hours or the tariff table.
        return {7,
                Tr("Activate when the User Remaining Connection Time expires"),
                Tr("Activated when the Time expires"),
                T::None,
                Tr("Your personal User Connection Time has expired"),
                Tr("Activate when the User Remaining Connection Time is near zero")};
    case 8:
        return {8,
                Tr("Activate when the Users Total Connection Time reaches a specific time"),
                Tr("Activated when the Time reaches"),
                T::Duration,
                Tr("Your Total Connection Time has reached it''s limit"),
                Tr("Activate when the Users Total Connection Time reaches a specific time")};
    case 9:
        return {9,
                Tr("Activate when the current Providers Limit of Hours is near"),
                Tr("Activated when the Limit is near"),
                T::None,
                Tr("This Provider has reached the hourly limit"),
                Tr("Activate when the current Providers Limit of Hours is near")};
    case 10:
        return {10,
                Tr("Activate when the current session Tariff is going to change to a new rate"),
                Tr("Activated when the Tariff changes"),
                T::None,
                Tr("The Tariff is going to change to a new rate"),
                Tr("Activate when the current session Tariff is going to change to a new rate")};
    }
    // Any other kind gives Kind 0 and empty texts.
    return {};
}

QList<QList<int>> AlarmMenuGroups()
{
    // Session kinds, then the session provider's (monthly hours included), all providers', the
    // user's and the tariff change.
    return {{1, 2}, {3, 4, 9}, {5, 6}, {7, 8}, {10}};
}

namespace AlarmTexts {

QString NoEventCaption()
{
    return Tr("Click to choose an event which fires this alarm");
}

QString RemoveQuestion()
{
    return Tr("Are you sure you want to remove this Alarm?");
}

QString TableFullMessage()
{
    // "\r\r" breaks the message into two paragraphs, and %1 receives the table's capacity.
    return Tr("The alarm table is full: it holds %1 alarms.\r\rPlease remove an alarm you no "
              "longer need before adding a new one.")
        .arg(AlertTable::Capacity);
}

QString NewDescription(int number)
{
    // "Alarm " is translated on its own and the number is appended, so 4 gives "Alarm 4" in
    // English.
    return Tr("Alarm ") + QString::number(number);
}

QString AlertHeading()
{
    return Tr("Tollbeam Alarm");
}

} // namespace AlarmTexts

#pragma once

#include "base/dialup/dialupservice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// One scripted state change: after `DelayMs` (counted from the step before),
// the connection reaches `State` with `Error`.
struct SimulatedStep
{
    int State = 0;
    int Error = 0;
    int DelayMs = 0;
};

struct SimulatedEntry
{
    QString Name;
    DialParams Params;
    QList<SimulatedStep> Dial; // what a dial of this entry goes through
    int DialResult = 0;        // non-zero: Dial fails at once with this code
    // The traffic of its connection while connected, in bytes per second.
    int ReceivedPerSecond = 0;
    int SentPerSecond = 0;
};

// A connection made outside the program: it appears `AppearMs` after the
// service started, goes through `States`, and disappears at `DisappearMs`
// (never when negative).
struct SimulatedOutside
{
    QString Entry;
    int AppearMs = 0;
    int DisappearMs = -1;
    QList<SimulatedStep> States;
};

// Everything a simulated dial-up service plays: its phone book, scripts and
// the connection kind it reports. The file format is described in
// docs/dialup.md.
struct SimulatedPhoneBook
{
    QList<SimulatedEntry> Entries;
    QList<SimulatedOutside> Outside;
    bool ServiceRunning = true;
    bool Connected = true;
    quint32 Flags = ConnectionFlag::Modem | ConnectionFlag::ServiceInstalled;
    QHash<int, QString> ErrorTexts;
};

// The dial every entry without a script of its own goes through: states 0, 1,
// 2, 3, 5, 14 and 8192 in two seconds.
QList<SimulatedStep> StandardDialScript();

// The built-in demo: "Demo Mobile" and "Demo DSL", both dialling with the
// standard script, on a computer that could go online through a modem.
SimulatedPhoneBook DemoPhoneBook();

// Reads a phone book from JSON. On a fault returns false with `error` naming
// the place ("entries[1].dial[0]: ...").
bool ParseSimulatedPhoneBook(const QByteArray &json, SimulatedPhoneBook &book, QString &error);
// The same from a file; the error names the file.
bool LoadSimulatedPhoneBook(const QString &path, SimulatedPhoneBook &book, QString &error);

#pragma once

#include "base/core/datafiles.h" // SaveResult
#include "base/core/money.h"
#include "base/platform/volumemeter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class Workspace;

// The running session as last checkpointed: enough to log its current segment
// if the program is killed before the session ends.
struct JournalState
{
    QDateTime SegmentStart; // start of the segment being timed
    qint64 SegmentSeconds = 0;
    Money SegmentCost = 0;
    qint64 CallSeconds = 0; // the whole session, for the message
    Money CallCost = 0;
    QString Provider;     // the session provider's stored name
    QString User;         // the signed-in user
    int TariffId = -1;    // the tariff in force; -1 when none
    QDateTime Checkpoint; // the wall clock when this was written
    ByteCounters Bytes;   // the segment's data volume so far

    bool operator==(const JournalState &) const = default;
};

// The journal sits in the data folder while a session runs.
QString SessionJournalPath(const QString &dataFolder);
// Where a journal that cannot be read is kept.
QString DamagedJournalPath(const QString &dataFolder);

// A small JSON object; Decode refuses anything that is not one this program
// wrote (missing or mistyped fields, negative figures, more than 64 KiB, a
// segment longer than the time from its start to the checkpoint). A journal
// of an older run without the volume reads as none.
QByteArray EncodeJournal(const JournalState &state);
std::optional<JournalState> DecodeJournal(const QByteArray &bytes);

// Replaces the journal as a whole (a kill leaves the old one or the new one).
SaveResult WriteSessionJournal(const QString &dataFolder, const JournalState &state);
void RemoveSessionJournal(const QString &dataFolder);

// What the start made of a journal left behind.
struct JournalRecovery
{
    bool Found = false;  // a journal was there
    bool Logged = false; // its segment is in the call log and saved
    QString Message;     // for the user, once; empty when nothing was found
};

// At a start, before any session is timed, and only by the instance that
// holds the data folder: a journal left by a run that was killed becomes one
// call-log entry, marked as recovered (rcalllog::IsRecovered), ending at the
// last checkpoint, with its tariff's usage; the providers' and users' totals
// are then rebuilt from the log and the session's files saved, and the
// journal goes. When the call log cannot be written the tables are left as
// they were and the journal stays for the next start. A journal that cannot
// be read is kept under DamagedJournalPath and said so.
JournalRecovery RecoverLeftSession(Workspace &work);

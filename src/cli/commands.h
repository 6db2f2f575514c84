#pragma once

#include "base/core/workspace.h"

#include <QString>
#include <QStringList>

class QTextStream;

struct CliOptions
{
    QString DataDir;
    QString ConfigFile;
};

// Runs one command; returns the exit status (0 success, 2 usage or file error;
// init: 3 when it set a file aside or could not read one).
int RunCommand(const QString &command, const QStringList &args, const CliOptions &options,
               QTextStream &out, QTextStream &err);

// The program's folders and formats for these options, as the desktop
// program would use them.
Workspace::Environment MakeEnvironment(const CliOptions &options);

// Loads the settings and the five tables as the program's start finds them,
// without writing or copying anything: a missing file leaves its table empty
// (a missing users file gives the default administrator). False, with one
// line per file, when a file exists but cannot be read or is damaged.
bool LoadWithoutWriting(Workspace &work, QTextStream &err);
// "cannot read PATH: reason" or "PATH is damaged (...): ...", "" when loaded.
QString DescribeForReading(const DataFiles &files, DataFileId id, LoadOutcome outcome,
                           const LoadDetail &detail);
// False, with a message, when the data folder cannot be read.
bool DataFolderReadable(const Workspace &work, QTextStream &err);

// Writes `bytes` as they are to the stream's device (after what the stream
// holds), or as UTF-8 text to a stream without one.
void WriteRaw(QTextStream &out, const QByteArray &bytes);
// Writes `bytes` to `output`, or to standard output when it is empty; 2 with
// a message when the file cannot be written.
int EmitOutput(const QByteArray &bytes, const QString &output, QTextStream &out, QTextStream &err);

// Command groups kept in their own files. Each returns the exit status, or
// NotMine when the command is not one of its own.
inline constexpr int NotMine = -1;
int RunTimingCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err);
int RunTariffCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err);
int RunUsersCommand(const QString &command, const QStringList &args, const CliOptions &options,
                    QTextStream &out, QTextStream &err);
int RunTimeDnsCommand(const QString &command, const QStringList &args, const CliOptions &options,
                      QTextStream &out, QTextStream &err);
int RunCallLogCommand(const QString &command, const QStringList &args, const CliOptions &options,
                      QTextStream &out, QTextStream &err);
int RunPingCommand(const QString &command, const QStringList &args, const CliOptions &options,
                   QTextStream &out, QTextStream &err);
int RunBookmarkCommand(const QString &command, const QStringList &args, const CliOptions &options,
                       QTextStream &out, QTextStream &err);
int RunDncCommand(const QString &command, const QStringList &args, const CliOptions &options,
                  QTextStream &out, QTextStream &err);
int RunUsageCommand(const QString &command, const QStringList &args, const CliOptions &options,
                    QTextStream &out, QTextStream &err);

#pragma once

#include "base/core/workspace.h"
#include "cli/cliparser.h"

#include <QString>
#include <QStringList>

class QTextStream;

struct CliOptions
{
    QString DataDir;
    QString ConfigFile;
};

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
// holds), or as UTF-8 text to a stream without one. A failed write leaves
// the stream's status WriteFailed and the reason in the device's
// WriteErrorProperty, for the end of the program to report.
void WriteRaw(QTextStream &out, const QByteArray &bytes);
inline constexpr char WriteErrorProperty[] = "tollbeamWriteError";
// Writes `bytes` to `output` ("-" or empty: standard output). A file that
// cannot be written is one line on stderr and status 1.
int EmitOutput(const QByteArray &bytes, const QString &output, QTextStream &out, QTextStream &err);
// Whether `output` names standard output.
bool IsStandardOutput(const QString &output);

// The status of a failed write to standard output or an output file.
inline constexpr int WriteFailedStatus = 1;

// The commands of each group with their handlers, in the order of the usage
// text; each group lives in its own file.
QList<CommandDeclaration> DataFileCommands();
QList<CommandDeclaration> TimingCommands();
QList<CommandDeclaration> TariffCommands();
QList<CommandDeclaration> CallLogCommands();
QList<CommandDeclaration> UsageCommands();
QList<CommandDeclaration> UsersCommands();
QList<CommandDeclaration> ProbeCommands();
QList<CommandDeclaration> BookmarkCommands();
QList<CommandDeclaration> DncCommands();
QList<CommandDeclaration> TimeDnsCommands();

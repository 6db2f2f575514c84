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

// Runs one command; returns the exit status (0 success, 2 usage or file error).
int RunCommand(const QString &command, const QStringList &args, const CliOptions &options,
               QTextStream &out, QTextStream &err);

// The program's folders and formats for these options, as the desktop
// program would use them.
Workspace::Environment MakeEnvironment(const CliOptions &options);

// Loads the settings and the five tables as the program's start finds them,
// without writing anything: a missing file leaves its table empty. False,
// with a message, when a file exists but cannot be used.
bool LoadWithoutWriting(Workspace &work, QTextStream &err);
// False, with a message, when the data folder cannot be read.
bool DataFolderReadable(const Workspace &work, QTextStream &err);

// Command groups kept in their own files. Each returns the exit status, or
// NotMine when the command is not one of its own.
inline constexpr int NotMine = -1;
int RunTimingCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err);
int RunTariffCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err);
int RunUsersCommand(const QString &command, const QStringList &args, const CliOptions &options,
                    QTextStream &out, QTextStream &err);
int RunCallLogCommand(const QString &command, const QStringList &args, const CliOptions &options,
                      QTextStream &out, QTextStream &err);

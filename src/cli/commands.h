#pragma once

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

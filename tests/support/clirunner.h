#pragma once

#include <QByteArray>
#include <QStringList>

// One run of tollbeam-cli as a user runs it.
struct CliResult
{
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

CliResult RunCli(const QStringList &args, int timeoutMs = 60000);
// The same with standard output going to `outputFile` (e.g. /dev/full).
CliResult RunCliTo(const QStringList &args, const QString &outputFile, int timeoutMs = 60000);

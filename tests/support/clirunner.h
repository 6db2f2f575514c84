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

/*
 * Starts the CLI binary whose path TOLLBEAM_CLI_PATH fixes at build time, optionally sending its
 * standard output to a file, and returns the exit status and both output streams.
 */
#include "clirunner.h"

#include <QProcess>

CliResult RunCli(const QStringList &args, int timeoutMs)
{
    return RunCliTo(args, QString(), timeoutMs);
}

CliResult RunCliTo(const QStringList &args, const QString &outputFile, int timeoutMs)
{
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(QStringLiteral(TOLLBEAM_CLI_PATH), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), QByteArrayLiteral("timed out")};
    }
    // A crash gives status -1, not the exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

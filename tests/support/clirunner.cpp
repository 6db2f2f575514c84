#include "clirunner.h"

#include <QProcess>

CliResult RunCli(const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(QStringLiteral(TOLLBEAM_CLI_PATH), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), QByteArrayLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

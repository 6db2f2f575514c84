/*
 * Splits the line into shell-like words and starts the first one detached, with the rest as its
 * arguments.
 */
#include "base/platform/processshell.h"

#include <QProcess>
#include <QStringList>

bool ProcessShell::RunCommandLine(const QString &commandLine)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty() || words.first().isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

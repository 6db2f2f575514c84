#pragma once

#include <QString>

// Starts a command line as a detached process: the line is split into the
// program and its arguments like a shell would split words and quotes, but no
// shell runs, so ';', '>', '$' and the like reach the program unchanged.
// Returns false for an empty line or when the program could not be started.
class ProcessShell
{
public:
    static bool RunCommandLine(const QString &commandLine);
};

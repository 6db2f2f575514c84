/*
 * Records each played sound path, URL and command line; the shell answers with the result the test
 * set.
 */
#include "support/fakedesktop.h"

void RecordingSoundPlayer::Play(const QString &path)
{
    m_played.append(path);
}

bool RecordingShell::OpenUrl(const QString &address)
{
    m_opened.append(address);
    return m_result;
}

bool RecordingShell::RunCommandLine(const QString &commandLine)
{
    m_commandLines.append(commandLine);
    return m_result;
}

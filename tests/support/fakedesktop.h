#pragma once

#include "base/platform/shell.h"
#include "base/platform/soundplayer.h"

#include <QStringList>

// A sound player that only records the files it was asked to play.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    void Play(const QString &path) override;

    const QStringList &Played() const { return m_played; }
    void Clear() { m_played.clear(); }

private:
    QStringList m_played;
};

// A shell that records what it was asked to open or run and answers with a
// result the test chooses; nothing is opened or started.
class RecordingShell final : public Shell
{
public:
    bool OpenUrl(const QString &address) override;
    bool RunCommandLine(const QString &commandLine) override;

    void SetResult(bool result) { m_result = result; }
    const QStringList &Opened() const { return m_opened; }
    const QStringList &CommandLines() const { return m_commandLines; }
    void Clear()
    {
        m_opened.clear();
        m_commandLines.clear();
    }

private:
    QStringList m_opened;
    QStringList m_commandLines;
    bool m_result = true;
};

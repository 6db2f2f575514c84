#pragma once

#include <QProcess>

#include <memory>

// Ends a process a fixture started: asks it to terminate, waits up to
// `graceMs`, then kills it; the QProcess goes too. Nothing when none runs.
inline void StopProcess(std::unique_ptr<QProcess> &process, int graceMs = 5000)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(graceMs)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

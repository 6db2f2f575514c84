#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so the
// program ends the way closing it does (the running session logged, the files
// saved). The handler itself only writes the signal's number to a pipe. A
// SIGHUP beside another signal is the same request (a desktop log-out sends
// both); another signal while the first is being handled lets the orderly end
// finish for at most three seconds, then ends the process (status 128 + its
// number).
// One instance at a time; the previous handlers come back when it goes.
class ShutdownSignals final : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

    // Whether the handlers are in place (a pipe could be made).
    bool Installed() const { return m_installed; }

Q_SIGNALS:
    // The first of the signals arrived: end in an orderly way.
    void Requested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

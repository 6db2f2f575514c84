#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so the
// program ends the way closing it does (the running session logged, the files
// saved). The handler itself only writes the signal's number to a pipe; a
// second signal while the first is being handled ends the process at once.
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

#pragma once

#include <QObject>

class DialUpService;
class TimingEngine;

// "Auto Connect on start up": dials the chosen dial-up entry once, through
// the engine's own Connect, as soon as the dial-up service has answered and
// the engine stands on an entry the service lists, with nothing timed or
// dialled yet. A start on the manual timer ("LAN", "Proxy"), or with the
// line already up, dials nothing; either way it is done for the run.
class StartConnect : public QObject
{
    Q_OBJECT

public:
    StartConnect(TimingEngine &engine, DialUpService &dialUp, bool wanted,
                 QObject *parent = nullptr);

    // Still waiting for the service's first answer.
    bool Pending() const { return m_pending; }

private:
    void Try();

    TimingEngine &m_engine;
    DialUpService &m_dialUp;
    bool m_pending;
};

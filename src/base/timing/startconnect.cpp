#include "base/timing/startconnect.h"

#include "base/dialup/dialupservice.h"
#include "base/timing/timingengine.h"

#include <QTimer>

StartConnect::StartConnect(TimingEngine &engine, DialUpService &dialUp, bool wanted,
                           QObject *parent)
    : QObject(parent), m_engine(engine), m_dialUp(dialUp), m_pending(wanted)
{
    if (!m_pending)
        return;
    // The engine hears the service first (it was connected first), so its
    // entries and dial mode are up to date here.
    connect(&dialUp, &DialUpService::Changed, this, &StartConnect::Try);
    connect(&engine, &TimingEngine::Ticked, this, &StartConnect::Try);
    // Once the start's own steps have run: a service that answers at once.
    QTimer::singleShot(0, this, &StartConnect::Try);
}

void StartConnect::Try()
{
    if (!m_pending || !m_dialUp.Settled())
        return;
    m_pending = false;
    disconnect(&m_dialUp, nullptr, this, nullptr);
    disconnect(&m_engine, nullptr, this, nullptr);
    if (!m_engine.DialMode() || m_engine.SessionActive() || m_engine.Dialling() ||
        !m_engine.Controls().ConnectEnabled())
        return;
    m_engine.Connect();
}

#include "base/timing/sessionusage.h"

SessionUsage::SessionUsage(VolumeMeter &meter, std::function<QString()> defaultInterface)
    : m_meter(meter), m_defaultInterface(std::move(defaultInterface))
{
}

void SessionUsage::Begin(const QString &connectionInterface)
{
    m_connectionInterface = connectionInterface;
    const QString iface = connectionInterface.isEmpty() && m_defaultInterface ? m_defaultInterface()
                                                                              : connectionInterface;
    m_volume.Start(iface, m_meter.Read(iface));
    m_segmentStart = {};
    m_running = true;
}

void SessionUsage::Sample()
{
    if (!m_running)
        return;
    // The manual timer follows the default route wherever it moves.
    const QString iface = m_connectionInterface.isEmpty() && m_defaultInterface
                              ? m_defaultInterface()
                              : m_connectionInterface;
    m_volume.Add(iface, m_meter.Read(iface));
}

ByteCounters SessionUsage::TakeSegment()
{
    const ByteCounters segment = CurrentSegment();
    m_segmentStart = m_volume.Total();
    return segment;
}

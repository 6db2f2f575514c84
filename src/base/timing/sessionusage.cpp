/*
 * Reads the session's interface counters through the meter at Begin and at each Sample and feeds
 * them to a SessionVolume that builds the session total. TakeSegment cuts the log segments by
 * remembering the total at each cut.
 */
#include "base/timing/sessionusage.h"

SessionUsage::SessionUsage(VolumeMeter &meter, std::function<QString()> defaultInterface)
    : m_meter(meter), m_defaultInterface(std::move(defaultInterface))
{
}

void SessionUsage::Begin(const QString &connectionInterface)
{
    m_connectionInterface = connectionInterface;
    const QString iface = Interface();
    const std::optional<ByteCounters> first = m_meter.Read(iface);
    m_visible = first.has_value();
    m_volume.Start(iface, first);
    // Segments are measured against this baseline, so each new session clears it.
    m_segmentStart = {};
    m_running = true;
}

void SessionUsage::Sample()
{
    // Before Begin or after End a tick reads nothing.
    if (!m_running)
        return;
    const QString iface = Interface();
    const std::optional<ByteCounters> reading = m_meter.Read(iface);
    m_visible = reading.has_value();
    m_volume.Add(iface, reading);
}

QString SessionUsage::Interface() const
{
    // The manual timer follows the default route wherever it moves.
    return m_connectionInterface.isEmpty() && m_defaultInterface ? m_defaultInterface()
                                                                 : m_connectionInterface;
}

ByteCounters SessionUsage::TakeSegment()
{
    const ByteCounters segment = CurrentSegment();
    // The total at the cut becomes the baseline the next CurrentSegment subtracts.
    m_segmentStart = m_volume.Total();
    return segment;
}

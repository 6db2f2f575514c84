#pragma once

#include "base/core/datafiles.h"
#include "base/core/money.h"

#include <QDateTime>
#include <QtGlobal>

class Clock;
class Workspace;

// The tariff in force and the charging figures taken from it.
struct TariffInForce
{
    quint8 TariffIndex = 0;       // table index of the tariff in force
    qint32 ActiveUnitSeconds = 0; // unit length; 0 charges a unit every tick
    Money ActiveUnitCost = 0;
    bool PerUnit = false;        // charged per unit (otherwise per call)
    qint32 MinChargeSeconds = 0; // no unit is charged before this many seconds
    Money FirstTickCharge = 0;   // owed for the start of the session
};

// The segmented meter in the title bar: the ticks counted within the current
// charging unit against the unit's length, drawn as 60 segments in the first
// colour, then 10 and 10 in the next two.
struct ChargeMeter
{
    static constexpr int FirstBand = 60;
    static constexpr int SecondBand = 10;
    static constexpr int ThirdBand = 10;
    static constexpr int Segments = FirstBand + SecondBand + ThirdBand;

    int Minimum = 0;
    int Maximum = 60;
    int Value = 0;

    // Segments to light, 0 .. Segments.
    int LitSegments() const;
    // The colour band of a segment: 0, 1 or 2.
    static int BandOf(int segment);

    bool operator==(const ChargeMeter &) const = default;
};

// The running session's counters.
struct SessionState
{
    bool SessionActive = false;
    quint16 SessionProvider = 0; // provider index, fixed at the start
    bool FirstTick = false;      // the next tick is the session's first
    QDateTime SegmentStart;      // start of the current log segment
    quint32 PrevTick = 0;        // millisecond counter at the previous tick
    quint32 LastTick = 0;        // ... and at the latest one
    QDateTime LastTickMoment;    // the wall clock at the latest tick
    qint64 CallMs = 0;           // the whole session
    qint64 CallSeconds = 0;
    qint64 SegmentMs = 0; // the current log segment
    qint64 SegmentSeconds = 0;
    Money CallCost = 0;
    Money SegmentCost = 0;
    qint32 UnitCounter = 0; // ticks counted within the current unit
    TariffInForce Tariff;
    ChargeMeter Meter;
};

// How a call-log entry was written.
enum class LogWrite
{
    Written,
    WrittenAfterCompacting, // deleted entries were dropped to make room
    LogFull,                // no room: nothing was written
};

// What one second of a running session did.
struct SecondResult
{
    bool UnitCharged = false;
    bool MidnightSplit = false; // an entry was written for the day that ended
    LogWrite SplitWrite = LogWrite::Written;
};

// Drops the deleted entries (provider 254) of a call log, keeping the order of
// the others; the freed slots become unused ones. False when there was none.
bool CompactCallLog(CallLogTable &log);

// Prices a session second by second against the tariff in force, keeps the
// session provider's day, month and to-date totals, and writes the call-log
// entries (one per session, one more per midnight crossed). Works on the
// workspace's tables; money is exact 64-bit arithmetic throughout. The
// caller decides when a session may start and runs the steps of a tick in
// order (see TimingEngine::Tick).
class SessionCosting
{
public:
    SessionCosting(Workspace &work, Clock &clock);

    static constexpr qint64 GapMs = 5000;
    // Whether a gap charges the units of its missing ticks (on by default;
    // off, the unit counter steps once per tick whatever the time between).
    void SetChargeGaps(bool charge) { m_chargeGaps = charge; }

    const SessionState &State() const { return m_s; }
    bool SessionActive() const { return m_s.SessionActive; }

    // Loads the tariff in force: the one selected for the session's start on
    // its first tick, for now otherwise. Nothing changes when the table is
    // empty or no tariff matches.
    void ApplyTariff();
    // Fills TariffText and RateText of the workspace's display.
    void UpdateTariffTexts();

    // Starts timing on the current provider (the caller has selected it):
    // counts the call in the provider's day, month and to-date totals and
    // resets the session counters.
    void Begin();
    // Takes the millisecond counter for this tick.
    void MarkTick();
    // Adds the time since the previous tick (32-bit counter, wrap included).
    // A gap of GapMs or more (the machine slept with the link up, the loop
    // was held) stands for the ticks that did not come: their units are
    // charged by the next ChargeSecond.
    void CountElapsed();
    // Charges a unit when one is due, brings the provider's totals up to date
    // and splits the log at a new day; then steps the unit counter and meter.
    SecondResult ChargeSecond();
    // The first tick is over.
    void FinishFirstTick() { m_s.FirstTick = false; }
    // Ends the session: writes its last entry and clears the counters.
    LogWrite End();

    // Appends the current segment to the call log. A full log first drops
    // its deleted entries; when there is still no room nothing is written.
    LogWrite WriteLogEntry();
    // The same, for a segment that ended at `moment` (wall clock).
    LogWrite WriteLogEntryAt(const QDateTime &moment);
    // The moment the current segment's entry ends (see the .cpp).
    QDateTime EntryEnd(const QDateTime &now) const;

private:
    Workspace &m_work;
    Clock &m_clock;
    SessionState m_s;
    qint64 m_elapsedSeconds = 0; // whole seconds the segment gained this tick
    qint64 m_missedTicks = 0;    // ticks a long gap (a suspend) stood for
    bool m_chargeGaps = true;
    void StepUnitCounter();
};

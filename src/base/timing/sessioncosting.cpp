#include "base/timing/sessioncosting.h"

#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/tariffselection.h"
#include "base/timing/timingtexts.h"

int ChargeMeter::LitSegments() const
{
    if (Maximum <= Minimum)
        return 0;
    const qint64 value = qBound(Minimum, Value, Maximum) - Minimum;
    return int(value * Segments / (qint64(Maximum) - Minimum));
}

int ChargeMeter::BandOf(int segment)
{
    if (segment < FirstBand)
        return 0;
    if (segment < FirstBand + SecondBand)
        return 1;
    return 2;
}

namespace {

// Months of different years are different months.
bool SameMonth(QDate a, QDate b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

bool CompactCallLog(CallLogTable &log)
{
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (log.Records[size_t(i)].LogProvider == rcalllog::DeletedProvider)
            continue;
        if (kept != i)
            log.Records[size_t(kept)] = log.Records[size_t(i)];
        ++kept;
    }
    if (kept == count)
        return false;
    std::array<quint8, rcalllog::Size> unused;
    unused.fill(0xFF);
    const rcalllog blank = rcalllog::FromBytes(unused.data());
    for (int i = kept; i < count; ++i)
        log.Records[size_t(i)] = blank;
    log.Count = quint16(kept);
    return true;
}

SessionCosting::SessionCosting(Workspace &work, Clock &clock) : m_work(work), m_clock(clock) {}

void SessionCosting::ApplyTariff()
{
    const TariffTable &tariffs = m_work.Tariffs();
    if (tariffs.Count == 0)
        return;
    const bool first = m_s.FirstTick;
    const bool sessionFirst = m_s.SessionActive && first;
    const QDateTime moment = sessionFirst ? m_s.SegmentStart : m_clock.Now();
    const int index = SelectTariff(tariffs, moment);
    if (index == NoTariffMatches)
        return;
    const rtariff &t = tariffs.Records[size_t(index)];
    TariffInForce &f = m_s.Tariff;
    f.TariffIndex = quint8(index);
    f.ActiveUnitSeconds = ActiveUnitSecondsOf(t);
    if (first)
        m_s.UnitCounter = 0;
    f.ActiveUnitCost = t.UnitCost;
    f.PerUnit = t.ChargeType == 1;
    // A cost-per-call tariff prices the whole call at its first tick.
    if (t.ChargeType != 1 && sessionFirst)
        m_s.SegmentCost = m_s.CallCost = t.UnitCost;
    f.MinChargeSeconds = t.MinChargeDuration;
    if (first)
        f.FirstTickCharge = SaturatingAdd(m_s.SegmentCost, t.MinimumCharge);
    if (sessionFirst) {
        Accumulate(m_s.SegmentCost, t.MinimumCharge);
        Accumulate(m_s.CallCost, t.MinimumCharge);
    }
}

void SessionCosting::UpdateTariffTexts()
{
    const TariffTable &tariffs = m_work.Tariffs();
    DisplayTexts &d = m_work.EditDisplay();
    const TariffInForce &f = m_s.Tariff;
    if (f.TariffIndex < tariffs.Count) {
        d.TariffText = tariffs.Records[f.TariffIndex].TariffName;
        const Money rate = PerMinuteRate(f.ActiveUnitCost, f.ActiveUnitSeconds);
        d.RateText = m_work.Formats().FormatFloat12_2n(rate).trimmed() +
                     (f.PerUnit ? TimingTexts::PerMinute() : TimingTexts::PerCall());
    } else {
        d.TariffText = TimingTexts::PleaseAddTariffs();
        d.RateText.clear();
    }
}

void SessionCosting::Begin()
{
    m_s.SessionActive = true;

    ProviderTable &providers = m_work.Providers();
    m_s.SessionProvider = providers.Current;
    rprovider &p = providers.Records[m_s.SessionProvider];
    const QDate today = m_clock.Today();
    const double todaySerial = DateToSerial(today);
    if (SerialToDate(p.DayDate) == today) {
        Accumulate(p.TodayCalls, 1);
    } else {
        p.DayDate = todaySerial;
        p.TodayCalls = 1;
        p.TodaySeconds = 0;
        p.TodayCost = 0;
    }
    if (SameMonth(SerialToDate(p.MonthDate), today)) {
        Accumulate(p.MonthCalls, 1);
    } else {
        p.MonthDate = todaySerial;
        p.MonthCalls = 1;
        p.MonthSeconds = 0;
        p.MonthCost = 0;
    }
    Accumulate(p.TodateCalls, 1);
    p.LastCallDate = todaySerial;

    TariffInForce &f = m_s.Tariff;
    f.ActiveUnitCost = 0;
    m_s.SegmentStart = m_clock.Now();
    f.TariffIndex = 0;
    m_s.SegmentCost = 0;
    m_s.CallCost = 0;
    f.ActiveUnitSeconds = 60;
    m_s.UnitCounter = 0;
    f.PerUnit = false;
    m_s.FirstTick = true;
    f.FirstTickCharge = 0;
    f.MinChargeSeconds = 0;
    m_s.LastTick = m_clock.TickCount();
    m_s.LastTickMoment = m_s.SegmentStart;

    m_s.Meter.Minimum = 0;
    m_s.Meter.Value = m_s.UnitCounter;
    m_s.Meter.Maximum = f.ActiveUnitSeconds;
}

void SessionCosting::MarkTick()
{
    m_s.PrevTick = m_s.LastTick;
    m_s.LastTick = m_clock.TickCount();
    m_s.LastTickMoment = m_clock.Now();
}

void SessionCosting::CountElapsed()
{
    // Unsigned 32-bit difference: right across the counter's wrap.
    const quint32 d = m_s.LastTick - m_s.PrevTick;
    const qint64 countedBefore = m_s.SegmentSeconds;
    m_s.SegmentMs += d;
    m_s.SegmentSeconds = m_s.SegmentMs / 1000;
    m_s.CallMs += d;
    m_s.CallSeconds = m_s.CallMs / 1000;
    // The provider totals take the whole seconds the segment gained: a tick
    // that comes a little early leaves its remainder in SegmentMs, where the
    // next tick completes it, so the totals keep step with the log.
    m_elapsedSeconds = m_s.SegmentSeconds - countedBefore;
    // At most a month of missed ticks is charged; longer is no suspend.
    constexpr qint64 MaxMissed = qint64(31) * 86400;
    m_missedTicks = m_chargeGaps && d >= GapMs ? qMin(qint64(d / 1000) - 1, MaxMissed) : 0;
}

void SessionCosting::StepUnitCounter()
{
    m_s.UnitCounter += 1;
    if (m_s.UnitCounter >= m_s.Tariff.ActiveUnitSeconds)
        m_s.UnitCounter = 0;
}

SecondResult SessionCosting::ChargeSecond()
{
    SecondResult result;
    TariffInForce &f = m_s.Tariff;
    const bool first = m_s.FirstTick;

    // The ticks a gap stood for step the unit counter and charge as they
    // would have, before this tick's own step.
    Money caughtUp = 0;
    for (qint64 k = 0; k < m_missedTicks; ++k) {
        if (m_s.UnitCounter == 0 && f.PerUnit && m_s.CallSeconds >= f.MinChargeSeconds)
            caughtUp = SaturatingAdd(caughtUp, f.ActiveUnitCost);
        StepUnitCounter();
    }
    m_missedTicks = 0;
    Accumulate(m_s.SegmentCost, caughtUp);
    Accumulate(m_s.CallCost, caughtUp);

    const bool charge = m_s.UnitCounter == 0 && f.PerUnit && m_s.CallSeconds >= f.MinChargeSeconds;
    if (charge) {
        Accumulate(m_s.SegmentCost, f.ActiveUnitCost);
        Accumulate(m_s.CallCost, f.ActiveUnitCost);
    }
    result.UnitCharged = charge || caughtUp > 0;

    rprovider &p = m_work.Providers().Records[m_s.SessionProvider];
    const QDateTime now = m_clock.Now();
    const QDate today = now.date();
    const double todaySerial = DateToSerial(today);
    // What this tick adds; it belongs to the segment running until now.
    const qint64 seconds = m_elapsedSeconds;
    Money cost = 0;
    if (first)
        cost = SaturatingAdd(cost, f.FirstTickCharge);
    if (charge)
        cost = SaturatingAdd(cost, f.ActiveUnitCost);
    cost = SaturatingAdd(cost, caughtUp);

    const bool newDay = SerialToDate(p.DayDate) != today;
    const bool newMonth = !SameMonth(SerialToDate(p.MonthDate), today);
    Accumulate(p.TodateSeconds, seconds);
    Accumulate(p.TodateCost, cost);

    if (!newDay) {
        if (newMonth) {
            // The month on record is not today's: the running session is
            // this month's only call so far.
            p.MonthDate = todaySerial;
            p.MonthCalls = 1;
            p.MonthSeconds = 0;
            p.MonthCost = 0;
        }
        Accumulate(p.TodaySeconds, seconds);
        Accumulate(p.TodayCost, cost);
        Accumulate(p.MonthSeconds, seconds);
        Accumulate(p.MonthCost, cost);
    } else {
        // The day that ended gets its own entry, this tick included; the
        // session goes on as a new entry of the new day (and month), which
        // counts it as a call once and holds only what comes after the split.
        result.MidnightSplit = true;
        result.SplitWrite = WriteLogEntry();
        m_s.SegmentSeconds = 0;
        m_s.SegmentMs %= 1000; // a part second carries on into the new entry
        m_s.SegmentCost = 0;
        m_s.SegmentStart = now;
        p.ClearMidnightBytes();

        p.DayDate = todaySerial;
        p.TodayCalls = 1;
        p.TodaySeconds = 0;
        p.TodayCost = 0;
        if (newMonth) {
            p.MonthDate = todaySerial;
            p.MonthCalls = 1;
            p.MonthSeconds = 0;
            p.MonthCost = 0;
        } else {
            // The entry just written belongs to this month too.
            Accumulate(p.MonthSeconds, seconds);
            Accumulate(p.MonthCost, cost);
            Accumulate(p.MonthCalls, 1);
        }
        Accumulate(p.TodateCalls, 1);
    }

    // The unit counter steps once per tick, whatever the elapsed time (a
    // long gap has stepped it above).
    StepUnitCounter();
    if (f.ActiveUnitSeconds >= 2) {
        m_s.Meter.Maximum = f.ActiveUnitSeconds;
        m_s.Meter.Value = m_s.UnitCounter;
    }
    return result;
}

LogWrite SessionCosting::End()
{
    m_s.SessionActive = false;
    // The time since the last tick was online too: the entry ends now, not
    // at the last tick.
    // A longer time since the last tick is not known to have been online
    // (the machine slept and the link was lost): the entry ends at the last
    // tick.
    const quint32 tail = m_clock.TickCount() - m_s.LastTick;
    QDateTime end = m_clock.Now();
    if (tail < 1000) {
        m_s.SegmentMs += tail;
        m_s.SegmentSeconds = m_s.SegmentMs / 1000;
    } else if (m_s.LastTickMoment.isValid()) {
        end = m_s.LastTickMoment;
    }
    const LogWrite written = WriteLogEntryAt(end);
    m_s.Meter.Value = 0;
    m_s.CallSeconds = 0;
    m_s.CallMs = 0;
    m_s.CallCost = 0;
    m_s.SegmentSeconds = 0;
    m_s.SegmentMs = 0;
    m_s.LastTick = m_clock.TickCount();
    m_s.SegmentCost = 0;
    m_s.Tariff.ActiveUnitCost = 0;
    m_s.Tariff.TariffIndex = 0;
    return written;
}

QDateTime SessionCosting::EntryEnd(const QDateTime &now) const
{
    // The ticks measure the time online, and the stamps keep whole seconds:
    // read from the wall clock, the end stamp could be a second more than the
    // start stamp plus the duration. So the end is the start's whole second
    // plus the measured seconds, and Finish - Start is the entry's duration,
    // unless the wall clock was set while online: then its moment stands.
    const QDateTime start = m_s.SegmentStart;
    const QTime t = start.time();
    QDateTime end = start;
    end.setTime(QTime(t.hour(), t.minute(), t.second()));
    end = end.addSecs(m_s.SegmentSeconds);
    if (!start.isValid() || qAbs(end.msecsTo(now)) > 2000)
        return now;
    return end;
}

LogWrite SessionCosting::WriteLogEntry()
{
    return WriteLogEntryAt(m_clock.Now());
}

LogWrite SessionCosting::WriteLogEntryAt(const QDateTime &moment)
{
    CallLogTable &log = m_work.CallLog();
    LogWrite result = LogWrite::Written;
    if (log.Count >= CallLogTable::Capacity)
        result = CompactCallLog(log) ? LogWrite::WrittenAfterCompacting : LogWrite::LogFull;

    // The tariff's usage counts the segment even when the log has no room.
    TariffTable &tariffs = m_work.Tariffs();
    quint8 logTariff = 0;
    if (m_s.Tariff.TariffIndex < tariffs.Count) {
        rtariff &t = tariffs.Records[m_s.Tariff.TariffIndex];
        logTariff = quint8(t.TariffId & 0xFF);
        Accumulate(t.UsedCalls, 1);
        Accumulate(t.UsedSeconds, m_s.SegmentSeconds);
        Accumulate(t.UsedCost, m_s.SegmentCost);
    }
    if (result == LogWrite::LogFull)
        return result;

    rcalllog &entry = log.Records[log.Count];
    log.Count = quint16(log.Count + 1);
    entry.StartStamp = CallStamp::FromDateTime(m_s.SegmentStart);
    entry.EndStamp = CallStamp::FromDateTime(EntryEnd(moment));
    if (entry.IsRecovered())
        entry.Raw[rcalllog::RecoveredOffset] = 0xFF; // a slot reused by a timed entry
    entry.LogUser = m_work.User().Name.left(rcalllog::UserCapacity);
    entry.LogProvider = quint8(m_s.SessionProvider & 0xFF);
    entry.LogDuration = SaturatingCast<qint32>(m_s.SegmentSeconds);
    entry.LogCost = m_s.SegmentCost;
    entry.LogTariff = logTariff;
    return result;
}

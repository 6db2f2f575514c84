/*
 * Drives one ping or trace route over an EchoProbe as a chain of signal handlers. Begin resets the
 * run and asks for the name. NameLookedUp passes the address to DnsLookup. AddressConfirmed sends
 * the first request with TTL 1. Each usable reply adds a row and starts a reverse lookup, and the
 * name's arrival leads to NextOrEnd, which either raises the TTL or ends the run. Every handler
 * returns at once unless the outcome is Running, so answers that arrive after End or Cancel change
 * nothing.
 */
#include "base/nettools/echoproberun.h"

#include "base/core/desktophelpers.h"

EchoProbeRun::EchoProbeRun(EchoProbe &probe, EchoResultTable &results, QObject *parent)
    : QObject(parent), m_probe(probe), m_results(results)
{
    // DisplayText rows carry the probe's own progress or error texts and use TTL 0.
    connect(&m_probe, &EchoProbe::NameLookedUp, this, &EchoProbeRun::NameLookedUp);
    connect(&m_probe, &EchoProbe::AddressConfirmed, this, &EchoProbeRun::AddressConfirmed);
    connect(&m_probe, &EchoProbe::EchoReplied, this, &EchoProbeRun::EchoReplied);
    connect(&m_probe, &EchoProbe::ReverseLookedUp, this, &EchoProbeRun::HostNameFound);
    connect(&m_probe, &EchoProbe::Display, this, &EchoProbeRun::DisplayText);
}

QString EchoProbeRun::StartText(EchoRunKind kind)
{
    return kind == EchoRunKind::Ping ? tr("Starting Ping...") : tr("Starting Trace...");
}

QString EchoProbeRun::ResolvedText(EchoRunKind kind, const QString &address)
{
    return (kind == EchoRunKind::Ping ? tr("Pinging ") : tr("Tracing route to ")) + address;
}

QString EchoProbeRun::CancelledText(EchoRunKind kind)
{
    return kind == EchoRunKind::Ping ? tr("Cancelled Ping") : tr("Trace Cancelled");
}

QString EchoProbeRun::FailureText(EchoRunKind kind, const QString &address, const QString &status)
{
    return (kind == EchoRunKind::Ping ? tr("Cannot ping host (") : tr("Cannot Trace host (")) +
           address + tr(") : ") + status;
}

QString EchoProbeRun::TargetAnsweredText(EchoRunKind kind)
{
    return kind == EchoRunKind::Ping ? tr("Done early.") : tr("Host reached.");
}

QString EchoProbeRun::LimitText(EchoRunKind kind)
{
    return kind == EchoRunKind::Ping ? tr("Maximum number of pings reached")
                                     : tr("Maximum number of 64 hops reached");
}

QString EchoProbeRun::NotFoundText(const QString &name, int error)
{
    // The cast to uint shows a negative error as a large unsigned number; for example, -1 appears
    // as 4294967295 with a 32-bit uint.
    return name + tr(" not found, error #") + QString::number(uint(error));
}

QString EchoProbeRun::UnknownHostText(const QString &address)
{
    return tr("Unknown Host '") + address + u'\'';
}

QString EchoProbeRun::EmptyAddressText()
{
    return tr("Please fill in the URL address.");
}

QString EchoProbeRun::InitialPrompt(EchoRunKind kind)
{
    return tr("Please enter URL address such as: ") + QStringLiteral("\"www.example.com\"") +
           (kind == EchoRunKind::Ping ? tr(" then press Begin Ping button")
                                      : tr(" then press Begin Trace button"));
}

QString EchoProbeRun::SilentHopText()
{
    return QStringLiteral("*");
}

EchoRunStart EchoProbeRun::Begin(const QString &typedAddress, const EchoRunParameters &parameters)
{
    EchoRunStart start;
    // An empty host returns Started false without aborting the probe, so a run that is still going
    // is left as it is.
    start.Host = HostOfUrl(typedAddress).trimmed();
    if (start.Host.isEmpty())
        return start;
    // A run still going is abandoned: nothing it asked for will answer.
    m_probe.Abort();
    m_parameters = parameters;
    m_typed = start.Host;
    m_target.clear();
    m_naming = false;
    m_pendingRow = -1;
    m_outcome = EchoRunOutcome::Running;
    SetPrompt(StartText(m_parameters.Kind));
    SetBusy(true);
    // Setting Count to zero clears the table; rows past Count are later overwritten.
    m_results.Count = 0;
    Q_EMIT RowsChanged();
    m_probe.Size = m_parameters.Size;
    // The probe's time-out is in milliseconds, so 10 seconds becomes 10000.
    m_probe.Timeout = m_parameters.TimeoutSeconds * 1000;
    m_probe.TTL = 1;
    m_probe.LookupName(m_typed);
    start.Started = true;
    return start;
}

void EchoProbeRun::Cancel()
{
    if (!IsRunning())
        return;
    // Nothing the run asked for may answer after this.
    m_probe.Abort();
    End(EchoRunOutcome::Cancelled, CancelledText(m_parameters.Kind));
}

int EchoProbeRun::Limit() const
{
    if (m_parameters.Kind == EchoRunKind::Trace)
        return TraceHopLimit;
    // The ping's limit is read through the function on every call. If the function is unset, the
    // limit is 0, so the first reply ends the run as LimitReached, because TTL 1 < 0 is false.
    return m_parameters.Limit ? m_parameters.Limit() : 0;
}

void EchoProbeRun::NameLookedUp(int error, const QString &address)
{
    if (!IsRunning())
        return;
    if (error != 0) {
        End(EchoRunOutcome::NotFound, NotFoundText(m_typed, error));
        return;
    }
    m_probe.Address = address;
    m_probe.DnsLookup(address);
}

void EchoProbeRun::AddressConfirmed(int error)
{
    if (!IsRunning())
        return;
    if (error != 0) {
        End(EchoRunOutcome::UnknownHost, UnknownHostText(m_probe.Address));
        return;
    }
    m_target = m_probe.ResolvedAddress().toString();
    m_probe.Address = m_target;
    SetPrompt(ResolvedText(m_parameters.Kind, m_target));
    m_probe.TTL = 1;
    m_probe.Ping();
}

void EchoProbeRun::EchoReplied(const EchoReply &reply)
{
    if (!IsRunning())
        return;
    // Without KeepGoing, a time-out falls through to the failure branch below and ends the run.
    if (reply.Status == EchoStatus::TimedOut && m_parameters.KeepGoing) {
        // A router that does not answer: listed as silent, the next hop is asked.
        m_lastFrom = QHostAddress();
        AddRow(EchoResultRow{m_probe.TTL, SilentHopText(), {}, 0, true});
        NextOrEnd();
        return;
    }
    if (!IsUsableReply(reply.Status)) {
        m_failure = reply.Status;
        End(EchoRunOutcome::Failed,
            FailureText(m_parameters.Kind, m_target, m_probe.ErrorStatusText()));
        return;
    }
    m_lastFrom = reply.From;
    // Once the table is full, no row is written and no reverse lookup is made; the run goes
    // straight on to the next hop.
    if (m_results.Count < EchoResultFillLimit) {
        EchoResultRow &row = m_results.Rows[m_results.Count];
        row = EchoResultRow{m_probe.TTL, reply.From.toString(), {}, reply.RoundTripMs};
        // The index is kept so the name fills this row even if DisplayText rows are appended
        // before it arrives.
        m_pendingRow = m_results.Count++;
        Q_EMIT RowsChanged();
        // The next request waits for the name, as one step of the run.
        m_naming = true;
        m_probe.ReverseLookup(reply.From);
        return;
    }
    NextOrEnd();
}

void EchoProbeRun::HostNameFound(const QString &name)
{
    // m_naming limits this handler to the lookup this run asked for; End clears it.
    if (!IsRunning() || !m_naming)
        return;
    m_naming = false;
    if (m_pendingRow >= 0 && !name.isEmpty()) {
        m_results.Rows[m_pendingRow].ReplyHostName = name.left(MaxHostNameLength);
        Q_EMIT RowsChanged();
    }
    m_pendingRow = -1;
    NextOrEnd();
}

void EchoProbeRun::NextOrEnd()
{
    const int limit = Limit();
    // For a trace, a router answering at TTL 3 leads to TTL 4 and another request. A silent hop
    // leaves m_lastFrom null, which never matches the target, so the run also continues. When the
    // target answers at TTL 7, the comparison fails and the run ends.
    if (m_lastFrom != m_probe.ResolvedAddress() && m_probe.TTL < limit) {
        ++m_probe.TTL;
        m_probe.Ping();
        return;
    }
    // The outcome depends only on TTL < limit, so a target that answers exactly at the limit, for
    // example at hop 64, ends as LimitReached.
    End(m_probe.TTL < limit ? EchoRunOutcome::TargetAnswered : EchoRunOutcome::LimitReached,
        m_probe.TTL < limit ? TargetAnsweredText(m_parameters.Kind) : LimitText(m_parameters.Kind));
}

void EchoProbeRun::DisplayText(const QString &text)
{
    AddRow(EchoResultRow{0, {}, text, 0});
}

void EchoProbeRun::AddRow(const EchoResultRow &row)
{
    if (m_results.Count >= EchoResultFillLimit)
        return;
    m_results.Rows[m_results.Count++] = row;
    Q_EMIT RowsChanged();
}

void EchoProbeRun::SetPrompt(const QString &text)
{
    m_prompt = text;
    Q_EMIT PromptChanged(text);
}

void EchoProbeRun::SetBusy(bool busy)
{
    // BusyChanged is emitted only when the value actually changes.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT BusyChanged(busy);
}

void EchoProbeRun::End(EchoRunOutcome outcome, const QString &text)
{
    m_outcome = outcome;
    m_naming = false;
    // A null text leaves the prompt as it is, while an empty but non-null text clears it.
    if (!text.isNull())
        SetPrompt(text);
    SetBusy(false);
    Q_EMIT Finished(outcome);
}

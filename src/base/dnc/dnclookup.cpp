/*
 * Drives a lookup run over the domain list as a chain of zero-delay timer steps. Run resets the
 * cursor, each Step calls NextColumn to pick the next selected cell and start one query on the
 * single client, and the client's Finished comes back as Answered, or as Referred while
 * m_referring is set. Both schedule the next step, so only one query is ever out, and m_row,
 * m_column, m_tld and m_request describe the cell being asked. The list's busy flag is the run's
 * state: Finish clears it, and Step does nothing once it is clear.
 */
#include "base/dnc/dnclookup.h"

#include "base/dnc/availability.h"

#include <QHostAddress>
#include <QTimer>

// The client's progress signals write the current row's status, and Finished is routed by
// m_referring, which is set only while the IANA referral query runs.
DncLookup::DncLookup(DomainList &list, const WhoisServers &servers, QObject *parent)
    : QObject(parent), m_list(list), m_servers(servers)
{
    connect(&m_whois, &TPgWhois::Finished, this, [this](const WhoisReply &reply) {
        if (m_referring)
            Referred(reply);
        else
            Answered(reply);
    });
    connect(&m_whois, &TPgWhois::AfterResolvingName, this, [this](TPgWhois *, bool ok, int) {
        if (!ok)
            SetStatus(DncStatus::Error);
    });
    connect(&m_whois, &TPgWhois::AfterConnect, this,
            [this](TPgWhois *, bool, int) { SetStatus(DncStatus::Connected); });
    connect(&m_whois, &TPgWhois::AfterSendInformation, this, [this](TPgWhois *, bool ok, int) {
        if (!ok)
            SetStatus(DncStatus::NoResult);
    });
    connect(&m_whois, &TPgWhois::AfterReciveInformation, this,
            [this](TPgWhois *, bool, int) { SetStatus(DncStatus::Received); });
}

// Refused while the list is busy. With m_column at DncColumnCount and m_row at -1, the first
// NextColumn falls straight through to finding the first row. The referral cache is emptied, so
// each run asks afresh.
bool DncLookup::Run(bool allNamed)
{
    if (m_list.Busy())
        return false;
    m_list.Modified = true;
    m_allNamed = allNamed;
    m_available = 0;
    m_row = -1;
    m_rowOpen = false;
    m_column = DncColumnCount;
    m_referrals.clear();
    m_list.SetBusy(true);
    Q_EMIT BusyChanged(true);
    ScheduleStep();
    return true;
}

DncLookup::~DncLookup()
{
    if (m_list.Busy()) {
        m_whois.Abort();
        m_list.SetBusy(false);
    }
}

void DncLookup::Stop()
{
    if (!m_list.Busy())
        return;
    // The query in progress is abandoned; its cell keeps what it held and
    // its row says it was stopped.
    m_whois.Abort();
    m_asking = false;
    m_referring = false;
    if (m_rowOpen)
        SetStatus(DncStatus::Stopped);
    m_rowOpen = false;
    Finish(true);
}

void DncLookup::ScheduleStep()
{
    QTimer::singleShot(0, this, &DncLookup::Step);
}

void DncLookup::Step()
{
    // m_asking keeps a second query from starting while one is out.
    if (!m_list.Busy() || m_asking)
        return;
    NextColumn();
}

void DncLookup::NextColumn()
{
    // The next selected column of this row, or the next row to look up.
    do {
        ++m_column;
    } while (m_column < DncColumnCount && !m_list.Selected[size_t(m_column)]);
    // Past the last column: the row is closed with RowDone and the running count of available
    // cells, then the next named row is found, and it must be ticked unless allNamed.
    if (m_column >= DncColumnCount) {
        if (m_row >= 0) {
            m_rowOpen = false;
            Q_EMIT RowDone(m_row, m_available);
        }
        do {
            ++m_row;
        } while (m_row < DomainList::RowCount &&
                 (m_list.Row(m_row).IsEmpty() || (!m_allNamed && !m_list.Row(m_row).Ticked)));
        if (m_row >= DomainList::RowCount) {
            Finish(false);
            return;
        }
        m_rowOpen = true;
        SetStatus(DncStatus::Checking);
        m_column = -1;
        do {
            ++m_column;
        } while (m_column < DncColumnCount && !m_list.Selected[size_t(m_column)]);
        // With no column selected the row stays open, and the next step closes it at once, so the
        // row still shows Checking and gets its RowDone.
        if (m_column >= DncColumnCount) {
            ScheduleStep();
            return;
        }
    }

    const rdncGridOutput &row = m_list.Row(m_row);
    if (m_column == CustomColumn) {
        m_tld = TopLevelDomainOf(m_list.CustomTld);
        m_request = row.Name + m_list.CustomTld.trimmed().toLower();
    } else {
        m_tld = m_list.ColumnTld(m_column);
        m_request = row.Name + m_tld;
    }
    // A server from the table comes first. Otherwise a referral learned earlier in this run is
    // tried, and a referral that does not parse leaves the server empty, which gives the error
    // below.
    WhoisServer server = m_servers.ServerFor(m_tld);
    if (server.IsEmpty() && !m_tld.isEmpty() && m_referrals.contains(m_tld))
        server = WhoisServer::Parse(m_referrals.value(m_tld)).value_or(WhoisServer{});
    // The referral is asked only when allowed, not yet asked for this TLD in the run, and absent
    // from the table; the TLD goes without its dot, so ".io" is sent as "io".
    if (server.IsEmpty() && !m_tld.isEmpty() && AllowIanaReferral && !m_referrals.contains(m_tld) &&
        m_servers.WhoisServerForTld(m_tld).isEmpty()) {
        m_referring = true;
        AskServer(m_servers.Referral, m_tld.mid(1));
        return;
    }
    // An empty server or a blank name stores an Error result with no traffic and moves on.
    if (server.IsEmpty() || row.Name.trimmed().isEmpty()) {
        Store(DncResult::Error, m_tld.isEmpty()
                                    ? tr("No top-level domain to look up.")
                                    : tr("No whois server is known for %1.").arg(m_tld));
        ScheduleStep();
        return;
    }
    AskServer(server, m_request);
}

void DncLookup::AskServer(const WhoisServer &server, const QString &request)
{
    m_whois.Tag = m_row;
    // A host that parses as an address is used as is; anything else is resolved by name.
    if (QHostAddress().setAddress(server.Host))
        m_whois.SetHostIPAddress(server.Host);
    else
        m_whois.SetHostName(server.Host);
    m_whois.SetPort(server.Port);
    m_whois.SetRequest(request);
    m_asking = true;
    m_whois.Query();
}

void DncLookup::Referred(const WhoisReply &reply)
{
    m_asking = false;
    m_referring = false;
    // A cut reply may name no server or half of one.
    m_referrals.insert(m_tld, reply.Complete() ? ReferralServer(reply.Text) : QString());
    // Ask again at the same column, now with the referral known (or known
    // to be missing): NextColumn moves on by one first.
    --m_column;
    ScheduleStep();
}

void DncLookup::Answered(const WhoisReply &reply)
{
    m_asking = false;
    const Availability a = ReadAvailability(reply, m_servers.NotFoundPhrases(m_tld));
    Store(a.Result, a.Text);
    ScheduleStep();
}

void DncLookup::Store(int result, const QString &text)
{
    // m_available counts available cells over the whole run; RowDone and Finished report it.
    rdncGridOutput &row = m_list.Row(m_row);
    row.Results[size_t(m_column)] = result;
    row.Whois[size_t(m_column)] = text;
    if (result == DncResult::Available)
        ++m_available;
    Q_EMIT RowChanged(m_row);
}

void DncLookup::Finish(bool stopped)
{
    m_list.SetBusy(false);
    Q_EMIT BusyChanged(false);
    Q_EMIT Finished(m_available, stopped);
}

void DncLookup::SetStatus(DncStatus status)
{
    // Ignored while m_row is outside the rows: -1 before the first row, or RowCount once the
    // search has passed the last one.
    if (m_row < 0 || m_row >= DomainList::RowCount)
        return;
    m_list.Row(m_row).Status = status;
    Q_EMIT RowChanged(m_row);
}

#pragma once

#include "base/dnc/domainlist.h"
#include "base/dnc/pgwhois.h"
#include "base/dnc/whoisservers.h"

#include <QHash>
#include <QObject>

// Looks up the rows of a domain list, one query at a time, rows in order and
// the selected columns (.com, .net, .org, custom) in order within a row. The
// work goes on event by event, so the caller's window keeps answering and a
// stop takes effect at once: the query in progress is abandoned and its cell
// keeps what it held.
class DncLookup : public QObject
{
    Q_OBJECT

public:
    DncLookup(DomainList &list, const WhoisServers &servers, QObject *parent = nullptr);
    ~DncLookup() override;

    // Whether a top-level domain the table does not know may be looked up
    // through IANA's referral (off unless the user allows it).
    bool AllowIanaReferral = false;
    void SetTimeouts(int connectMs, int exchangeMs) { m_whois.SetTimeouts(connectMs, exchangeMs); }

    // Starts a lookup of the ticked named rows (every named row with
    // `allNamed`); false while one runs.
    bool Run(bool allNamed);
    // Ends a running lookup now; Finished comes before this returns.
    void Stop();
    bool Busy() const { return m_list.Busy(); }
    int AvailableCount() const { return m_available; }
    // The client, for watching its steps.
    TPgWhois &Client() { return m_whois; }

Q_SIGNALS:
    void BusyChanged(bool busy);
    // A row's status, results or texts changed.
    void RowChanged(int row);
    // A row's lookups are done; the count of available results so far.
    void RowDone(int row, int available);
    // The lookup ended (all rows done, or stopped).
    void Finished(int available, bool stopped);

private:
    void Step();
    void NextColumn();
    void AskServer(const WhoisServer &server, const QString &request);
    void Answered(const WhoisReply &reply);
    void Referred(const WhoisReply &reply);
    void Store(int result, const QString &text);
    void Finish(bool stopped);
    void SetStatus(DncStatus status);
    void ScheduleStep();

    DomainList &m_list;
    const WhoisServers &m_servers;
    TPgWhois m_whois;
    bool m_allNamed = false;
    bool m_asking = false;    // a query of the current cell runs
    bool m_referring = false; // the query asks IANA for a server
    int m_row = -1;
    bool m_rowOpen = false; // m_row's lookups have begun and not all ended
    int m_column = -1;
    int m_available = 0;
    QString m_request;
    QString m_tld;
    QHash<QString, QString> m_referrals; // by top-level domain, for this run
};

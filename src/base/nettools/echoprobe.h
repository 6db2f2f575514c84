#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

// How one echo request ended.
enum class EchoStatus
{
    Success,    // the address asked answered
    TtlExpired, // a router on the way answered
    TimedOut,
    NetUnreachable,
    HostUnreachable,
    ProtocolUnreachable,
    PortUnreachable,
    FragmentationNeeded,
    Prohibited, // administratively filtered
    OtherUnreachable,
    NoPermission, // ICMP sockets are not allowed for this program
    SendFailed,
};

// A reply that can be listed: the target or a router on the way answered.
inline bool IsUsableReply(EchoStatus status)
{
    return status == EchoStatus::Success || status == EchoStatus::TtlExpired;
}

// The words for a status ("Request timed out", "TTL expired in transit", ...).
QString EchoStatusText(EchoStatus status);

struct EchoReply
{
    EchoStatus Status = EchoStatus::TimedOut;
    QHostAddress From; // replying address; null when nobody replied
    int RoundTripMs = 0;
};

// The pieces a probe run calls: name lookup, confirming an address, one echo
// request at a time, and reverse lookup. Every answer comes later as a
// signal on the caller's thread; nothing blocks.
class EchoProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Echo data bytes, time-out in milliseconds, time-to-live of the next request.
    int Size = 56;
    int Timeout = 10000;
    int TTL = 1;
    // The address the requests go to (text, as confirmed by DnsLookup).
    QString Address;

    // Resolves a name; NameLookedUp follows (error 0 and the first address).
    virtual void LookupName(const QString &name) = 0;
    // Confirms Address as an address to send to; AddressConfirmed follows.
    virtual void DnsLookup(const QString &address) = 0;
    // Sends one echo request to Address; EchoReplied follows once.
    virtual void Ping() = 0;
    // Finds the host name of an address; ReverseLookedUp follows.
    virtual void ReverseLookup(const QHostAddress &address) = 0;
    // Forgets whatever is outstanding: no signal for it will come.
    virtual void Abort() = 0;
    // The confirmed address to send to.
    virtual QHostAddress ResolvedAddress() const = 0;
    // Text of the status of the last request that failed.
    virtual QString ErrorStatusText() const = 0;

Q_SIGNALS:
    void NameLookedUp(int error, const QString &address);
    void AddressConfirmed(int error);
    void EchoReplied(const EchoReply &reply);
    void ReverseLookedUp(const QString &hostName);
    // Progress or error texts of the probe itself.
    void Display(const QString &text);
};

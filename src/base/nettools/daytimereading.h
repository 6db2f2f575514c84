#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// What one question to a time server gave: its raw reply and, when the reply
// was sound, the time it tells.
struct TimeReading
{
    enum class Outcome
    {
        TimeRead,         // a valid time was read
        BadReply,         // an answer came but holds no valid time
        ConnectionFailed, // the name did not resolve or the connection failed
        TimedOut,         // no answer within the time-out
        Cancelled,
    };

    Outcome Result = Outcome::ConnectionFailed;
    // The bytes the server sent (a daytime line, or an SNTP packet).
    QByteArray Reply;
    // The server's time in UTC when Result is TimeRead.
    QDateTime ServerTime;
    // The server's clock minus this machine's, in milliseconds.
    qint64 OffsetMs = 0;
    // The round trip of the exchange (SNTP only; -1 when not measured).
    qint64 DelayMs = -1;
    // The system's words for a failed connection.
    QString Error;

    bool Ok() const { return Result == Outcome::TimeRead; }
};
Q_DECLARE_METATYPE(TimeReading)

// Which protocol a server is asked with.
enum class TimeProtocol
{
    Daytime, // TCP port 13, one line of text
    Sntp,    // UDP port 123, one SNTP request
};

// A server entry as the user writes it: "ntp://HOST[:PORT]" asks with SNTP,
// anything else is a daytime host. The prefix is taken off `host`.
struct TimeServer
{
    TimeProtocol Protocol = TimeProtocol::Daytime;
    QString Host;
    quint16 Port = 0;
};

// Splits "HOST", "HOST:PORT", "[V6]:PORT" or a bare IPv6 address, with an
// optional "ntp://" scheme. An empty host or a port outside 1..65535 gives
// an empty Host. The port defaults to 13 or 123 by protocol.
TimeServer ParseTimeServer(const QString &entry, TimeProtocol fallback = TimeProtocol::Daytime);

// The shared form "HOST[:PORT]" split into host and port; IPv6 addresses in
// brackets or bare. False for an empty host or a bad port.
bool SplitHostPort(const QString &text, QString &host, quint16 &port, quint16 defaultPort);

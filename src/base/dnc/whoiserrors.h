#pragma once

#include <QHostInfo>
#include <QString>

// Error codes of a whois exchange: the classic socket library's numbers less
// 10000 (connection refused is 61), 1001 for a host name that was not found.
namespace WhoisCode {
inline constexpr int None = 0;
inline constexpr int ConnectionReset = 54;
inline constexpr int TimedOut = 60;
inline constexpr int ConnectionRefused = 61;
inline constexpr int MessageTooLong = 40;
inline constexpr int HostNotFound = 1001;
inline constexpr int TryAgain = 1002;
inline constexpr int NoRecovery = 1003;
// A failure the table has no name for: it gives no error text.
inline constexpr int Unnamed = -1;
} // namespace WhoisCode

// What one whois exchange came to. `Text` is what the server sent (up to a
// zero byte in a chunk, at most 1 MiB), or the error text when nothing
// arrived (`Received` is 0). `Code` is 0 only when the server closed the
// connection after its reply; a time-out, a reset, a reply past the cap or
// any other failure leaves its code, and the text is then no whole reply.
struct WhoisReply
{
    QString Text;
    int Code = WhoisCode::None;
    qsizetype Received = 0; // bytes of reply kept
    bool Complete() const { return Code == WhoisCode::None; }
};

// "Error: Host not found", "Error WSAECONNREFUSED", ...; empty for a code
// without a name. Every text begins with "Error".
QString WhoisErrorText(int code);

// The code of a failed socket call (the system's errno) or name lookup.
int WhoisCodeOfErrno(int error);
int WhoisCodeOf(QHostInfo::HostInfoError error);

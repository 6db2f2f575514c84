#pragma once

#include <QAbstractSocket>
#include <QHostInfo>
#include <QString>

// Error codes of a whois exchange: the classic socket library's numbers less
// 10000 (connection refused is 61), 1001 for a host name that was not found.
namespace WhoisCode {
inline constexpr int None = 0;
inline constexpr int TimedOut = 60;
inline constexpr int ConnectionRefused = 61;
inline constexpr int MessageTooLong = 40;
inline constexpr int HostNotFound = 1001;
inline constexpr int TryAgain = 1002;
inline constexpr int NoRecovery = 1003;
// A failure the table has no name for: it gives no error text.
inline constexpr int Unnamed = -1;
} // namespace WhoisCode

// "Error: Host not found", "Error WSAECONNREFUSED", ...; empty for a code
// without a name. Every text begins with "Error".
QString WhoisErrorText(int code);

// The code of a failed socket operation or name lookup.
int WhoisCodeOf(QAbstractSocket::SocketError error);
int WhoisCodeOf(QHostInfo::HostInfoError error);

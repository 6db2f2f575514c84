/*
 * Turns failure numbers from the system and from Qt's host lookup into the codes of WhoisCode, and
 * turns those codes into texts for the user. WhoisCodeOfErrno and WhoisCodeOf produce a code, and
 * WhoisErrorText names it. For example, ECONNREFUSED becomes 61, which becomes "Error
 * WSAECONNREFUSED". Both tables are scanned from front to back, and the first match is taken.
 */
#include "base/dnc/whoiserrors.h"

#include <cerrno>
#include <utility>

namespace {

// The symbolic names of the classic socket library, by code.
constexpr std::pair<int, const char *> ErrorNames[] = {
    {4, "WSAEINTR"},
    {9, "WSAEBADF"},
    {13, "WSAEACCES"},
    {14, "WSAEFAULT"},
    {22, "WSAEINVAL"},
    {24, "WSAEMFILE"},
    {35, "WSAEWOULDBLOCK"},
    {36, "WSAEINPROGRESS"},
    {37, "WSAEALREADY"},
    {38, "WSAENOTSOCK"},
    {39, "WSAEDESTADDRREQ"},
    {40, "WSAEMSGSIZE"},
    {41, "WSAEPROTOTYPE"},
    {42, "WSAENOPROTOOPT"},
    {43, "WSAEPROTONOSUPPORT"},
    {44, "WSAESOCKTNOSUPPORT"},
    {45, "WSAEOPNOTSUPP"},
    {46, "WSAEPFNOSUPPORT"},
    {47, "WSAEAFNOSUPPORT"},
    {48, "WSAEADDRINUSE"},
    {49, "WSAEADDRNOTAVAIL"},
    {50, "WSAENETDOWN"},
    {51, "WSAENETUNREACH"},
    {52, "WSAENETRESET"},
    {53, "WSAECONNABORTED"},
    {54, "WSAECONNRESET"},
    {55, "WSAENOBUFS"},
    {56, "WSAEISCONN"},
    {57, "WSAENOTCONN"},
    {58, "WSAESHUTDOWN"},
    {59, "WSAETOOMANYREFS"},
    {60, "WSAETIMEDOUT"},
    {61, "WSAECONNREFUSED"},
    {62, "WSAELOOP"},
    {63, "WSAENAMETOOLONG"},
    {64, "WSAEHOSTDOWN"},
    {65, "WSAEHOSTUNREACH"},
    {66, "WSAENOTEMPTY"},
    {67, "WSAEPROCLIM"},
    {68, "WSAEUSERS"},
    {69, "WSAEDQUOT"},
    {70, "WSAESTALE"},
    {71, "WSAEREMOTE"},
    {91, "WSASYSNOTREADY"},
    {92, "WSAVERNOTSUPPORTED"},
    {93, "WSANOTINITIALISED"},
    {101, "WSAEDISCON"},
    {1002, "WSATRY_AGAIN"},
    {1003, "WSANO_RECOVERY"},
    {1004, "WSANO_DATA"},
};

} // namespace

QString WhoisErrorText(int code)
{
    // Checked before the table, because 1001 has no entry there.
    if (code == WhoisCode::HostNotFound)
        return QStringLiteral("Error: Host not found");
    for (const auto &[number, name] : ErrorNames) {
        if (number == code)
            return QStringLiteral("Error ") + QString::fromLatin1(name);
    }
    // Unnamed (-1), 0 and any other code without an entry all give an empty text.
    return {};
}

int WhoisCodeOfErrno(int error)
{
    // The classic library numbered its errors as BSD does; Linux numbers
    // them its own way.
    static constexpr std::pair<int, int> Codes[] = {
        {EINTR, 4},
        {EBADF, 9},
        {EACCES, 13},
        {EPERM, 13},
        {EFAULT, 14},
        {EINVAL, 22},
        {EMFILE, 24},
        {ENFILE, 24},
        {EAGAIN, 35},
        {EINPROGRESS, 36},
        {EALREADY, 37},
        {ENOTSOCK, 38},
        {EDESTADDRREQ, 39},
        {EMSGSIZE, WhoisCode::MessageTooLong},
        {EPROTOTYPE, 41},
        {ENOPROTOOPT, 42},
        {EPROTONOSUPPORT, 43},
        {ESOCKTNOSUPPORT, 44},
        {EOPNOTSUPP, 45},
        {EPFNOSUPPORT, 46},
        {EAFNOSUPPORT, 47},
        {EADDRINUSE, 48},
        {EADDRNOTAVAIL, 49},
        {ENETDOWN, 50},
        {ENETUNREACH, 51},
        {ENETRESET, 52},
        {ECONNABORTED, 53},
        {ECONNRESET, WhoisCode::ConnectionReset},
        {ENOBUFS, 55},
        {ENOMEM, 55},
        {EISCONN, 56},
        {ENOTCONN, 57},
        {ESHUTDOWN, 58},
        {EPIPE, 58},
        {ETOOMANYREFS, 59},
        {ETIMEDOUT, WhoisCode::TimedOut},
        {ECONNREFUSED, WhoisCode::ConnectionRefused},
        {EHOSTDOWN, 64},
        {EHOSTUNREACH, 65},
    };
    // Several errno values share one code: EPERM and EACCES both give 13, and EPIPE gives 58 like
    // ESHUTDOWN. So a code cannot be turned back into the errno it came from.
    for (const auto &[number, code] : Codes) {
        if (number == error)
            return code;
    }
    // An errno that is not listed gives Unnamed, whose text is empty.
    return WhoisCode::Unnamed;
}

int WhoisCodeOf(QHostInfo::HostInfoError error)
{
    // An unknown lookup error gives TryAgain. Any enum value not handled here falls past the
    // switch to NoRecovery.
    switch (error) {
    case QHostInfo::NoError:
        return WhoisCode::None;
    case QHostInfo::HostNotFound:
        return WhoisCode::HostNotFound;
    case QHostInfo::UnknownError:
        return WhoisCode::TryAgain;
    }
    return WhoisCode::NoRecovery;
}

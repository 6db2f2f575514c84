#include "base/dnc/whoiserrors.h"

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
    if (code == WhoisCode::HostNotFound)
        return QStringLiteral("Error: Host not found");
    for (const auto &[number, name] : ErrorNames) {
        if (number == code)
            return QStringLiteral("Error ") + QString::fromLatin1(name);
    }
    return {};
}

int WhoisCodeOf(QAbstractSocket::SocketError error)
{
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::ConnectionRefusedError:
        return WhoisCode::ConnectionRefused;
    case E::RemoteHostClosedError:
        return 54; // WSAECONNRESET
    case E::HostNotFoundError:
        return WhoisCode::HostNotFound;
    case E::SocketAccessError:
        return 13;
    case E::SocketResourceError:
        return 55;
    case E::SocketTimeoutError:
        return WhoisCode::TimedOut;
    case E::DatagramTooLargeError:
        return WhoisCode::MessageTooLong;
    case E::NetworkError:
        return 51; // WSAENETUNREACH
    case E::AddressInUseError:
        return 48;
    case E::SocketAddressNotAvailableError:
        return 49;
    case E::UnsupportedSocketOperationError:
        return 45;
    case E::TemporaryError:
        return 35; // WSAEWOULDBLOCK
    default:
        return WhoisCode::Unnamed;
    }
}

int WhoisCodeOf(QHostInfo::HostInfoError error)
{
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

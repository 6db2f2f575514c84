#pragma once

#include <QString>

// How the computer reaches the Internet, as the dial-up service reports it.
enum class ConnectionKind
{
    Unknown,
    Modem,
    Lan,
    Proxy
};

// The words for a kind: "Unknown", "RAS Modem", "LAN", "via Proxy".
QString ConnectionKindText(ConnectionKind kind);

// What the status line says, as a value; the monitor decides on this and the
// words are made from it in one place (StatusText).
struct ConnectionStatus
{
    enum Shown
    {
        None,              // nothing known yet
        Uses,              // "Uses: " + the connection kind (no dial-up service)
        NotConnectedModem, // a modem, nothing active
        ViaNetwork,
        ViaProxy,
        Connecting, // an active connection seen by the poll
        DeviceConnected,
        ConnectedSeen,    // the poll saw it connected
        DisconnectedSeen, // the poll saw it disconnected
        Connected,        // a session is timed
        NotConnected,     // a session ended, or a dial failed
        DialState,        // a state reported while dialling (State)
    };

    Shown What = None;
    ConnectionKind Via = ConnectionKind::Unknown; // for Uses
    int State = 0;                                // for DialState

    bool operator==(const ConnectionStatus &) const = default;
};

// The status line's words for a status.
QString StatusText(const ConnectionStatus &status);

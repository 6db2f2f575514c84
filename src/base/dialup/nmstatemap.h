#pragma once

#include "base/dialup/dialupservice.h"

#include <QList>

// NetworkManager's numbers as they arrive over D-Bus.
namespace NmActiveState {
inline constexpr uint Unknown = 0;
inline constexpr uint Activating = 1;
inline constexpr uint Activated = 2;
inline constexpr uint Deactivating = 3;
inline constexpr uint Deactivated = 4;
} // namespace NmActiveState

namespace NmDeviceState {
inline constexpr uint Unknown = 0;
inline constexpr uint Disconnected = 30;
inline constexpr uint Prepare = 40;
inline constexpr uint Config = 50;
inline constexpr uint NeedAuth = 60;
inline constexpr uint IpConfig = 70;
inline constexpr uint IpCheck = 80;
inline constexpr uint Secondaries = 90;
inline constexpr uint Activated = 100;
inline constexpr uint Deactivating = 110;
inline constexpr uint Failed = 120;
} // namespace NmDeviceState

// What is known of one NetworkManager active connection at one moment.
struct NmConnectionSnapshot
{
    uint ActiveState = NmActiveState::Unknown; // Connection.Active State
    uint ActiveReason = 0;                     // reason of its last StateChanged
    bool HasDevice = false;                    // the state of its first device is known
    uint DeviceState = NmDeviceState::Unknown;
    uint DeviceReason = 0;
    bool Removed = false; // gone from Manager.ActiveConnections
};

// How far one connection has got in the dial-up states reported so far.
struct NmProgress
{
    int State = -1; // last state reported; -1 before the first
    int Error = 0;
    bool DeviceConnected = false; // state 3 has been reported
    bool Finished = false;        // state 8193 has been reported

    DialStatus Status() const { return {State < 0 ? DialState::OpeningPort : State, Error}; }
};

// Moves `progress` on to what `now` shows and returns the dial-up states to
// report, in order (often none). This is the one mapping from NetworkManager
// states to the dial-up state table:
//
//   NetworkManager                                  dial-up state
//   active connection ACTIVATING, device idle      0  Opening port
//   device PREPARE                                 1  Port opened
//   device CONFIG                                  2  Connecting device
//   device past CONFIG (NEED_AUTH, IP_CONFIG, ...)  3  Device connected, once,
//     or connection ACTIVATED                         before any of the below
//   device NEED_AUTH                               5  Authenticating
//   device IP_CONFIG                               14 Authenticated
//   device IP_CHECK, SECONDARIES                   18 Projected
//   device ACTIVATED or connection ACTIVATED       8192 Connected
//   device FAILED with reason r                    8193 with error 1000 + r
//   connection DEACTIVATED or removed, or device   8193 Disconnected; with
//     back to DISCONNECTED after state 3             error 2000 + r when it
//                                                    never reached 8192 and
//                                                    the reason r is a failure
//   device or connection DEACTIVATING              no change
//
// Once state 3 is reported the states never fall back below it (a device that
// returns to CONFIG after asking for secrets reports nothing), and nothing
// follows 8193.
QList<DialStatus> AdvanceNmProgress(NmProgress &progress, const NmConnectionSnapshot &now);

#pragma once

#include <QString>

// Error codes the dial-up backends report (Dial, HangUp, EntryDialParams,
// CreateEntry, EditEntry and the error of a DialStatus). 0 means no error.
//
//   700..799   the backends' own failures (below)
//   1000 + r   a NetworkManager device failed with device state reason r
//   2000 + r   a NetworkManager connection ended with active-connection
//              state reason r before it was connected
//
// DialErrorText turns any of them into a short text (at most 100 characters).
namespace DialError {
inline constexpr int None = 0;
inline constexpr int ServiceNotRunning = 701;
inline constexpr int UnknownEntry = 702;
inline constexpr int UnknownHandle = 703;
inline constexpr int EditorMissing = 704;
inline constexpr int EditorFailed = 705;
inline constexpr int ActivationRefused = 706;
inline constexpr int PermissionDenied = 707;
inline constexpr int NoSimulatedEditor = 708;
inline constexpr int ServiceStopped = 709;

inline constexpr int DeviceReasonBase = 1000;
inline constexpr int ActiveReasonBase = 2000;
} // namespace DialError

// The text of an error code: the backends' own texts and NetworkManager's
// device and active-connection state reasons. An unknown code gives
// "Error <code>". Never longer than 100 characters.
QString DialErrorText(int code);

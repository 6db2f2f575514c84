/*
 * Maps one snapshot of a NetworkManager active connection and its first device onto the dial-up
 * state table. NmProgress records what has been reported for that connection, so each state is
 * reported once and the sequence never goes backwards. Target picks the state the snapshot stands
 * for. AdvanceNmProgress then puts Device connected before the first state at or past it and drops
 * states that would fall back.
 */
#include "base/dialup/nmstatemap.h"

#include "base/dialup/dialuperrors.h"

#include <optional>

namespace {

// Active-connection reasons that mean the connection was simply ended:
// unknown, none given, and the user's own disconnection.
bool IsFailureReason(uint activeReason)
{
    return activeReason > 2;
}

// A plain end carries error 0. An error is added only when the last reported state is not
// Connected and the reason counts as a failure; for example, reason 5 gives ActiveReasonBase + 5.
DialStatus Ended(const NmProgress &progress, const NmConnectionSnapshot &now)
{
    if (progress.State != DialState::Connected && IsFailureReason(now.ActiveReason))
        return {DialState::Disconnected, DialError::ActiveReasonBase + int(now.ActiveReason)};
    return {DialState::Disconnected, 0};
}

// The dial-up state `now` stands for; nothing when it is no change.
std::optional<DialStatus> Target(const NmProgress &progress, const NmConnectionSnapshot &now)
{
    // These are checked first, so a removed or deactivated connection ends even while its device
    // still shows an older state.
    if (now.Removed || now.ActiveState == NmActiveState::Deactivated)
        return Ended(progress, now);
    if (now.HasDevice && now.DeviceState == NmDeviceState::Failed) {
        // A failed device that gives no reason still yields a nonzero error, DeviceReasonBase + 1.
        const uint reason = now.DeviceReason == 0 ? 1 : now.DeviceReason;
        return DialStatus{DialState::Disconnected, DialError::DeviceReasonBase + int(reason)};
    }
    if (now.ActiveState == NmActiveState::Activated)
        return DialStatus{DialState::Connected, 0};
    if (now.ActiveState == NmActiveState::Deactivating)
        return std::nullopt;
    if (now.HasDevice) {
        const uint device = now.DeviceState;
        // Device states are compared by range, so a state between the named values falls into the
        // band of the one below it. For example, 90 (Secondaries) is below Activated and gives
        // Projected.
        if (device <= NmDeviceState::Disconnected) {
            // A device at or below Disconnected after Device connected was reported means the link
            // dropped; before that point, the device is still waiting to start.
            if (progress.DeviceConnected)
                return Ended(progress, now);
            return DialStatus{DialState::OpeningPort, 0};
        }
        if (device < NmDeviceState::Config)
            return DialStatus{DialState::PortOpened, 0};
        if (device < NmDeviceState::NeedAuth)
            return DialStatus{DialState::ConnectingDevice, 0};
        if (device < NmDeviceState::IpConfig)
            return DialStatus{DialState::Authenticating, 0};
        if (device < NmDeviceState::IpCheck)
            return DialStatus{DialState::Authenticated, 0};
        if (device < NmDeviceState::Activated)
            return DialStatus{DialState::Projected, 0};
        if (device < NmDeviceState::Deactivating)
            return DialStatus{DialState::Connected, 0};
        return std::nullopt; // DEACTIVATING
    }
    return DialStatus{DialState::OpeningPort, 0};
}

} // namespace

QList<DialStatus> AdvanceNmProgress(NmProgress &progress, const NmConnectionSnapshot &now)
{
    QList<DialStatus> reported;
    if (progress.Finished)
        return reported;
    const std::optional<DialStatus> target = Target(progress, now);
    if (!target)
        return reported;

    // Disconnected skips the Device connected insertion, and Finished makes every later call
    // return nothing.
    if (target->State == DialState::Disconnected) {
        progress.Finished = true;
    } else if (target->State < DialState::DeviceConnected) {
        // Returning here leaves State and Error as they were.
        if (progress.DeviceConnected)
            return reported;
    } else if (!progress.DeviceConnected) {
        // A device that goes straight to Activated yields two reports, DeviceConnected and then
        // Connected.
        progress.DeviceConnected = true;
        progress.State = DialState::DeviceConnected;
        reported.append({DialState::DeviceConnected, 0});
    }
    // The same state and error as last reported adds nothing, though an inserted DeviceConnected
    // is still returned.
    if (target->State == progress.State && target->Error == progress.Error)
        return reported;
    progress.State = target->State;
    progress.Error = target->Error;
    reported.append(*target);
    return reported;
}

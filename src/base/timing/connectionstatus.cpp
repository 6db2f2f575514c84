/*
 * Maps connection kinds and status values to their display words and chooses the connect controls'
 * captions by whether the controls dial or run the manual timer. All words come from TimingTexts,
 * so the status line and the buttons change their wording in one place.
 */
#include "base/timing/connectionstatus.h"

#include "base/timing/connectcontrols.h"
#include "base/timing/timingtexts.h"

QString ConnectionKindText(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::Modem:
        return TimingTexts::KindModem();
    case ConnectionKind::Lan:
        return TimingTexts::KindLan();
    case ConnectionKind::Proxy:
        return TimingTexts::KindProxy();
    // Unknown breaks out to the shared fallback below, which also serves any kind value outside
    // the enum.
    case ConnectionKind::Unknown:
        break;
    }
    return TimingTexts::KindUnknown();
}

QString StatusText(const ConnectionStatus &status)
{
    switch (status.What) {
    case ConnectionStatus::None:
        return TimingTexts::None();
    case ConnectionStatus::Uses:
        // Uses is the only status that reads Via: a fixed prefix followed by the kind's words.
        return TimingTexts::UsesPrefix() + ConnectionKindText(status.Via);
    case ConnectionStatus::NotConnectedModem:
        return TimingTexts::NotConnectedModem();
    case ConnectionStatus::ViaNetwork:
        return TimingTexts::ViaNetwork();
    case ConnectionStatus::ViaProxy:
        return TimingTexts::ViaProxy();
    case ConnectionStatus::Connecting:
        return TimingTexts::Connecting();
    case ConnectionStatus::DeviceConnected:
        return TimingTexts::DeviceConnected();
    case ConnectionStatus::ConnectedSeen:
        return TimingTexts::ConnectedLower();
    case ConnectionStatus::DisconnectedSeen:
        return TimingTexts::DisconnectedLower();
    case ConnectionStatus::Connected:
        return TimingTexts::Connected();
    case ConnectionStatus::NotConnected:
        return TimingTexts::NotConnected();
    case ConnectionStatus::DialState:
        // Only DialState reads State; StateName turns the reported number into its words.
        return TimingTexts::StateName(status.State);
    }
    // Reached only for a What outside the enum, leaving the status line empty.
    return QString();
}

QString ConnectControls::ConnectCaption() const
{
    return DialCaptions ? TimingTexts::ConnectCaption() : TimingTexts::StartTimerCaption();
}

QString ConnectControls::DisconnectCaption() const
{
    return DialCaptions ? TimingTexts::DisconnectCaption() : TimingTexts::StopTimerCaption();
}

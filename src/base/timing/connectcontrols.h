#pragma once

#include <QString>

// The state of the connect and disconnect commands and of the windows'
// connect controls, as the connection monitor leaves it.
struct ConnectControls
{
    // False while there is no provider at all: every connect and disconnect
    // command is disabled and the call-log and small windows hide their
    // connect, disconnect and arrow buttons.
    bool CommandsAvailable = true;
    // A session is on (or being dialled): the disconnect commands are enabled,
    // the connect commands disabled; the windows show their disconnect button
    // instead of their connect button; the tray shows the online image.
    bool Online = false;
    // The drop-down arrow beside the provider name (main window and call-log
    // window alike).
    bool ArrowVisible = true;
    bool ArrowEnabled = true;
    // The small window's connect and disconnect buttons.
    bool SmallButtonsEnabled = true;
    // The buttons dial a dial-up entry ("Connect" / "Disconnect"); otherwise
    // they run the manual timer ("Start Timer" / "Stop Timer").
    bool DialCaptions = true;

    bool ConnectEnabled() const { return CommandsAvailable && !Online; }
    bool DisconnectEnabled() const { return CommandsAvailable && Online; }
    // Captions of the call-log and small windows' buttons.
    QString ConnectCaption() const;
    QString DisconnectCaption() const;

    bool operator==(const ConnectControls &) const = default;
};

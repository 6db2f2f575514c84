#pragma once

#include <QString>

// The texts of the connection monitor, the costing and the main display, in
// one place. Nothing decides on them: the monitor keeps its state as values
// (ConnectionStatus, ConnectionKind) and these are the words shown for them.
namespace TimingTexts {
QString None();
QString Lan();
QString Proxy();

// Connection kinds.
QString KindUnknown();
QString KindModem();
QString KindLan();
QString KindProxy();

// Status texts.
QString UsesPrefix(); // "Uses: " + the connection kind
QString NotConnectedModem();
QString ViaNetwork();
QString ViaProxy();
QString Connecting();
QString DeviceConnected();
QString ConnectedLower();
QString DisconnectedLower();
QString Connected();
QString NotConnected();

// Captions of the connect and disconnect buttons.
QString ConnectCaption();
QString DisconnectCaption();
QString StartTimerCaption();
QString StopTimerCaption();

// Messages.
QString NoAccounts();
QString NoAccountsTopic();
QString NotPossibleToConnect();
QString NotPossibleToConnectTopic();
QString AttemptingConnection(const QString &provider);
QString CallLogFull();
QString ProviderTableFull(const QString &entry);

// Tariff texts.
QString PleaseAddTariffs();
QString PerMinute();
QString PerCall();

// Display.
QString CostPrefix();
QString DefaultTitle();

// The text of a connection state (empty for an unknown state).
QString StateName(int state);
} // namespace TimingTexts

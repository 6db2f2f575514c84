/*
 * Collects the fixed words of the connection monitor, costing and main display as functions that
 * each return one string. Most texts go through Tr, so they are looked up in the "TimingTexts"
 * translation context on every call and follow the language loaded at that moment. None, Lan,
 * Proxy, the two help topics and DefaultTitle are built with QStringLiteral instead, so they stay
 * the same in every language. StateName maps a state number to its text.
 */
#include "base/timing/timingtexts.h"

#include <QCoreApplication>

namespace TimingTexts {
namespace {
// Every translated text here shares this one context, so a translator sees them as one group.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TimingTexts", text);
}
} // namespace

// Built without Tr: this text is identical under any loaded translation, unlike KindLan, whose
// text can be translated.
QString None()
{
    return QStringLiteral("None");
}
QString Lan()
{
    return QStringLiteral("LAN");
}
QString Proxy()
{
    return QStringLiteral("Proxy");
}

QString KindUnknown()
{
    return Tr("Unknown");
}
QString KindModem()
{
    return Tr("RAS Modem");
}
QString KindLan()
{
    return Tr("LAN");
}
QString KindProxy()
{
    return Tr("via Proxy");
}

// Carries its own trailing space, so a connection kind can be appended directly, as in "Uses: "
// followed by the kind.
QString UsesPrefix()
{
    return Tr("Uses: ");
}
QString NotConnectedModem()
{
    return Tr("RM: Not Connected");
}
QString ViaNetwork()
{
    return Tr("via Network");
}
QString ViaProxy()
{
    return Tr("via Proxy");
}
QString Connecting()
{
    return Tr("connecting...");
}
QString DeviceConnected()
{
    return Tr("D.Connected");
}
QString ConnectedLower()
{
    return Tr("connected");
}
QString DisconnectedLower()
{
    return Tr("disconnected");
}
QString Connected()
{
    return Tr("Connected");
}
QString NotConnected()
{
    return Tr("Not Connected");
}

QString ConnectCaption()
{
    return Tr("Connect");
}
QString DisconnectCaption()
{
    return Tr("Disconnect");
}
QString StartTimerCaption()
{
    return Tr("Start Timer");
}
QString StopTimerCaption()
{
    return Tr("Stop Timer");
}

// Breaks its lines with "\r" and doubles it for a blank line, so the text keeps these breaks
// wherever it is shown.
QString NoAccounts()
{
    return Tr("Tollbeam couldn't locate any valid dialup accounts on your system.\r"
              "You need to set up at least one dialup networking connection to operate TBM "
              "to it's full advantages.\r\r"
              "Dial-up entries are NetworkManager's mobile broadband, PPPoE and metered "
              "connections. Until you have one, the \"LAN\" timer times your sessions by hand: "
              "press Start Timer when you go online. To try Tollbeam without a modem, start it "
              "with --dialup=simulated.");
}
// A help topic path with backslash separators; it is not translated, so it names the same topic in
// every language.
QString NoAccountsTopic()
{
    return QStringLiteral("Using Tollbeam\\Settings\\Providers.htm");
}
QString NotPossibleToConnect()
{
    return Tr("It is not possible to connect. Please make sure your Tollbeam user settings and "
              "your Dialup Networking configuration is correct.\r\r"
              "Would you like to view your user settings?");
}
QString NotPossibleToConnectTopic()
{
    return QStringLiteral("Application Dialog Messages/Not possible to connect.htm");
}
// The provider name is appended after translation, so a translation can only change the words
// before the name, not where the name stands.
QString AttemptingConnection(const QString &provider)
{
    return Tr("Attempting connection to ") + provider;
}
QString CallLogFull()
{
    return Tr("The call log is full: it holds 16384 entries and none of them is a deleted one "
              "that could make room.\n\nSessions are no longer written to the call log until "
              "entries are deleted; the provider totals are still kept.");
}

// The entry name fills %1 after translation, so a translation may move the name anywhere in the
// sentence.
QString ProviderTableFull(const QString &entry)
{
    return Tr("The provider table is full: it holds 256 providers, so \"%1\" cannot be added."
              "\r\rThe provider in use stays selected.")
        .arg(entry);
}

QString PleaseAddTariffs()
{
    return Tr("Please Add Tariffs");
}
QString PerMinute()
{
    return Tr(" per.min");
}
QString PerCall()
{
    return Tr(" per.call");
}

QString CostPrefix()
{
    return Tr("Cost: ");
}
QString DefaultTitle()
{
    return QStringLiteral("Tollbeam 2");
}

// Only the numbers listed below have a text: 0 to 21, 4096 to 4099, 8192 and 8193. For example, 5
// gives "Authenticating" and 4097 gives "Retry Authentication".
QString StateName(int state)
{
    switch (state) {
    case 0:
        return Tr("Opening port");
    case 1:
        return Tr("Port opened");
    case 2:
        return Tr("Connecting device");
    case 3:
        return Tr("Device connected");
    case 4:
        return Tr("Devices connected");
    case 5:
        return Tr("Authenticating");
    case 6:
        return Tr("Authentication: notify");
    case 7:
        return Tr("Authentication: retry");
    case 8:
        return Tr("Authentication: callback");
    case 9:
        return Tr("Password change");
    case 10:
        return Tr("Projecting");
    case 11:
        return Tr("Link speed");
    case 12:
        return Tr("Acknowledge");
    case 13:
        return Tr("Reauthenticate");
    case 14:
        return Tr("Authenticated");
    case 15:
        return Tr("Preparing");
    case 16:
        return Tr("Modem reset");
    case 17:
        return Tr("Callback wait");
    case 18:
        return Tr("Projected");
    case 19:
        return Tr("Authentication");
    case 20:
        return Tr("Callback complete");
    case 21:
        return Tr("Logging on...");
    case 4096:
        return Tr("Interactive");
    case 4097:
        return Tr("Retry Authentication");
    case 4098:
        return Tr("Callback set by caller");
    case 4099:
        return Tr("Password Expired");
    case 8192:
        return Tr("Connected");
    case 8193:
        return Tr("Disconnected");
    // Any other number, negative ones included, gives an empty string, which callers can test with
    // isEmpty.
    default:
        return QString();
    }
}
} // namespace TimingTexts

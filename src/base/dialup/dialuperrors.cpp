/*
 * Turns a dial error code into a translated message of at most 100 characters for the user. The
 * program's own codes are looked up first, in a table of code and text pairs. Any other code is
 * read as a NetworkManager reason number, counted from one of two bases: device reasons from
 * DialError::DeviceReasonBase and active-connection reasons from DialError::ActiveReasonBase. Each
 * base has its own text array, indexed by that number. A code that fits none of these gets a
 * generic text carrying the number. Texts are only marked with QT_TRANSLATE_NOOP in the
 * "DialErrors" context so the translation tools collect them; they are translated when looked up.
 */
#include "base/dialup/dialuperrors.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// Translates in the same "DialErrors" context the texts were marked with. A text looked up under
// another context would find no translation and come back in English.
QString Tr(const char *text)
{
    return QCoreApplication::translate("DialErrors", text);
}

// Pairs one of the program's own error codes with its untranslated text; the text is passed
// through Tr only when the code is asked for.
struct CodeText
{
    // Compared with the full code as given, with no base taken off, unlike the reason arrays.
    int Code;
    const char *Text;
};

// Searched in order and before both reason arrays, so an own code is answered from here even when
// subtracting a base would also land it inside a reason array.
const CodeText OwnTexts[] = {
    {DialError::ServiceNotRunning,
     QT_TRANSLATE_NOOP("DialErrors", "NetworkManager is not running.")},
    {DialError::UnknownEntry,
     QT_TRANSLATE_NOOP("DialErrors", "The dial-up connection does not exist.")},
    {DialError::UnknownHandle,
     QT_TRANSLATE_NOOP("DialErrors", "The connection is not active any more.")},
    {DialError::EditorMissing,
     QT_TRANSLATE_NOOP("DialErrors", "The connection editor (nm-connection-editor) is not "
                                     "installed.")},
    {DialError::EditorFailed,
     QT_TRANSLATE_NOOP("DialErrors", "The connection editor could not be started.")},
    {DialError::ActivationRefused,
     QT_TRANSLATE_NOOP("DialErrors", "NetworkManager refused to start the connection.")},
    {DialError::PermissionDenied,
     QT_TRANSLATE_NOOP("DialErrors", "You are not allowed to start this connection.")},
    {DialError::NoSimulatedEditor,
     QT_TRANSLATE_NOOP("DialErrors", "The simulated phone book is changed in its file, not "
                                     "here.")},
    {DialError::ServiceStopped,
     QT_TRANSLATE_NOOP("DialErrors", "NetworkManager stopped while the connection was in use.")},
};

// NetworkManager's device state reasons, by number.
const char *const DeviceReasonTexts[] = {
    QT_TRANSLATE_NOOP("DialErrors", "No reason given."),
    QT_TRANSLATE_NOOP("DialErrors", "Unknown error."),
    QT_TRANSLATE_NOOP("DialErrors", "The device is now managed."),
    QT_TRANSLATE_NOOP("DialErrors", "The device is no longer managed."),
    QT_TRANSLATE_NOOP("DialErrors", "The device could not be readied for configuration."),
    QT_TRANSLATE_NOOP("DialErrors",
                      "No IP configuration could be obtained (no address, time-out)."),
    QT_TRANSLATE_NOOP("DialErrors", "The IP configuration is no longer valid."),
    QT_TRANSLATE_NOOP("DialErrors", "A password or other secret was needed but not given."),
    QT_TRANSLATE_NOOP("DialErrors", "The 802.1X supplicant disconnected."),
    QT_TRANSLATE_NOOP("DialErrors", "The 802.1X supplicant configuration failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The 802.1X supplicant failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The 802.1X supplicant took too long to authenticate."),
    QT_TRANSLATE_NOOP("DialErrors", "The PPP service failed to start."),
    QT_TRANSLATE_NOOP("DialErrors", "The PPP service disconnected."),
    QT_TRANSLATE_NOOP("DialErrors", "PPP failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The DHCP client failed to start."),
    QT_TRANSLATE_NOOP("DialErrors", "DHCP client error."),
    QT_TRANSLATE_NOOP("DialErrors", "The DHCP client failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The shared connection service failed to start."),
    QT_TRANSLATE_NOOP("DialErrors", "The shared connection service failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The AutoIP service failed to start."),
    QT_TRANSLATE_NOOP("DialErrors", "AutoIP service error."),
    QT_TRANSLATE_NOOP("DialErrors", "The AutoIP service failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The line is busy."),
    QT_TRANSLATE_NOOP("DialErrors", "There is no dial tone."),
    QT_TRANSLATE_NOOP("DialErrors", "No carrier could be established."),
    QT_TRANSLATE_NOOP("DialErrors", "Dialling timed out."),
    QT_TRANSLATE_NOOP("DialErrors", "Dialling failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The modem could not be initialised."),
    QT_TRANSLATE_NOOP("DialErrors", "The access point name (APN) could not be selected."),
    QT_TRANSLATE_NOOP("DialErrors", "The modem is not searching for networks."),
    QT_TRANSLATE_NOOP("DialErrors", "Registration with the mobile network was denied."),
    QT_TRANSLATE_NOOP("DialErrors", "Registration with the mobile network timed out."),
    QT_TRANSLATE_NOOP("DialErrors", "Could not register with the chosen mobile network."),
    QT_TRANSLATE_NOOP("DialErrors", "The PIN check failed."),
    QT_TRANSLATE_NOOP("DialErrors", "Firmware the device needs may be missing."),
    QT_TRANSLATE_NOOP("DialErrors", "The device was removed."),
    QT_TRANSLATE_NOOP("DialErrors", "NetworkManager went to sleep."),
    QT_TRANSLATE_NOOP("DialErrors", "The device's active connection disappeared."),
    QT_TRANSLATE_NOOP("DialErrors", "Disconnected by the user or another program."),
    QT_TRANSLATE_NOOP("DialErrors", "The carrier or link changed."),
    QT_TRANSLATE_NOOP("DialErrors", "The device's existing connection was taken over."),
    QT_TRANSLATE_NOOP("DialErrors", "The supplicant is now available."),
    QT_TRANSLATE_NOOP("DialErrors", "The modem could not be found."),
    QT_TRANSLATE_NOOP("DialErrors", "The Bluetooth connection failed or timed out."),
    QT_TRANSLATE_NOOP("DialErrors", "No SIM card is inserted in the modem."),
    QT_TRANSLATE_NOOP("DialErrors", "The SIM card needs its PIN."),
    QT_TRANSLATE_NOOP("DialErrors", "The SIM card needs its PUK."),
    QT_TRANSLATE_NOOP("DialErrors", "The SIM card is the wrong one."),
    QT_TRANSLATE_NOOP("DialErrors", "The InfiniBand device does not support connected mode."),
    QT_TRANSLATE_NOOP("DialErrors", "A connection this one depends on failed."),
    QT_TRANSLATE_NOOP("DialErrors", "Problem with the Ethernet over ADSL bridge (RFC 2684)."),
    QT_TRANSLATE_NOOP("DialErrors", "ModemManager is not running."),
    QT_TRANSLATE_NOOP("DialErrors", "The Wi-Fi network could not be found."),
    QT_TRANSLATE_NOOP("DialErrors", "A secondary connection of the base connection failed."),
    QT_TRANSLATE_NOOP("DialErrors", "DCB or FCoE setup failed."),
    QT_TRANSLATE_NOOP("DialErrors", "teamd control failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The modem failed or is no longer available."),
    QT_TRANSLATE_NOOP("DialErrors", "The modem is now ready."),
    QT_TRANSLATE_NOOP("DialErrors", "The SIM PIN was wrong."),
    QT_TRANSLATE_NOOP("DialErrors", "A new connection was started on the device."),
    QT_TRANSLATE_NOOP("DialErrors", "The device's parent changed."),
    QT_TRANSLATE_NOOP("DialErrors", "The management of the device's parent changed."),
    QT_TRANSLATE_NOOP("DialErrors", "The Open vSwitch database could not be reached."),
    QT_TRANSLATE_NOOP("DialErrors", "A duplicate IP address was detected."),
    QT_TRANSLATE_NOOP("DialErrors", "The chosen IP method is not supported."),
    QT_TRANSLATE_NOOP("DialErrors", "Setting up the SR-IOV parameters failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The Wi-Fi P2P peer could not be found."),
};

// NetworkManager's active-connection state reasons, by number.
const char *const ActiveReasonTexts[] = {
    QT_TRANSLATE_NOOP("DialErrors", "The connection ended for an unknown reason."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection ended without a reason."),
    QT_TRANSLATE_NOOP("DialErrors", "Disconnected by the user."),
    QT_TRANSLATE_NOOP("DialErrors", "The device was disconnected."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection's service stopped."),
    QT_TRANSLATE_NOOP("DialErrors", "The IP configuration was not valid."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection attempt timed out."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection's service did not start in time."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection's service failed to start."),
    QT_TRANSLATE_NOOP("DialErrors", "A password or other secret was needed but not given."),
    QT_TRANSLATE_NOOP("DialErrors", "The log-on was refused."),
    QT_TRANSLATE_NOOP("DialErrors", "The connection profile was removed."),
    QT_TRANSLATE_NOOP("DialErrors", "A connection this one depends on failed."),
    QT_TRANSLATE_NOOP("DialErrors", "The device could not be created."),
    QT_TRANSLATE_NOOP("DialErrors", "The device was removed."),
};

// Caps a message at 100 characters. For example, a 130-character translation keeps its first 100,
// and an 18-character text passes unchanged. Every path out of DialErrorText goes through here.
QString CutTo100(QString text)
{
    if (text.size() > 100)
        text.truncate(100);
    return text;
}

} // namespace

// The own-code table is tried first, then the device reasons, then the active-connection reasons,
// and last the generic text. The first match returns, so the order of these steps decides which
// text a code gets.
QString DialErrorText(int code)
{
    for (const CodeText &own : OwnTexts) {
        // Codes are matched exactly; the first pair with this code is the one used.
        if (own.Code == code)
            return CutTo100(Tr(own.Text));
    }
    // Turns the code into an index into DeviceReasonTexts. For example, DeviceReasonBase + 23
    // gives index 23, "The line is busy.", and DeviceReasonBase itself gives index 0, "No reason
    // given.". Each text's position must match NetworkManager's device reason number, so inserting
    // or removing an entry shifts every later text.
    const int deviceReason = code - DialError::DeviceReasonBase;
    // A code below the base gives a negative index, and one past the array's end gives an index
    // too large. Both are rejected here and fall through to the next range instead of reading
    // outside the array.
    if (deviceReason >= 0 && deviceReason < int(std::size(DeviceReasonTexts)))
        return CutTo100(Tr(DeviceReasonTexts[deviceReason]));
    // Same scheme for active-connection reasons. For example, ActiveReasonBase + 2 gives
    // "Disconnected by the user.". This range is only reached when the device range did not take
    // the code.
    const int activeReason = code - DialError::ActiveReasonBase;
    // Bounds check as above. The array's entry count sets how many reason numbers are known; a
    // higher one gets the generic text.
    if (activeReason >= 0 && activeReason < int(std::size(ActiveReasonTexts)))
        return CutTo100(Tr(ActiveReasonTexts[activeReason]));
    // The number is filled in after translating, so a translation keeps "%1" where the code goes.
    // For example, code 9999 outside every range yields "Error 9999" in English.
    return CutTo100(Tr("Error %1").arg(code));
}

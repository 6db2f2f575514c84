#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class VolumeMeter;

// Connection states as the monitor and the call-log window know them.
namespace DialState {
inline constexpr int OpeningPort = 0;
inline constexpr int PortOpened = 1;
inline constexpr int ConnectingDevice = 2;
inline constexpr int DeviceConnected = 3;
inline constexpr int Authenticating = 5;
inline constexpr int Authenticated = 14;
inline constexpr int Projected = 18;
inline constexpr int Connected = 8192;
inline constexpr int Disconnected = 8193;
} // namespace DialState

// Flags of ConnectedState.
namespace ConnectionFlag {
inline constexpr quint32 Modem = 0x01;
inline constexpr quint32 Lan = 0x02;
inline constexpr quint32 Proxy = 0x04;
inline constexpr quint32 ServiceInstalled = 0x10;
} // namespace ConnectionFlag

// One active connection: an opaque handle and the phone-book entry it uses.
struct DialConnection
{
    quint64 Handle = 0;
    QString EntryName;
};

struct DialStatus
{
    int State = 0;
    int Error = 0; // 0: no error
};

// What is stored for an entry: the user name and whether a password is kept.
// The password itself is never fetched; the system supplies it when it dials.
struct DialParams
{
    QString UserName;
    bool PasswordStored = false;
};

// The system's dial-up networking as the program uses it: a phone book of
// entries, the active connections and their states, dialling with state
// notifications, hanging up, error texts, the entry editors and the kind of
// Internet connection the computer has. Every call answers at once (from
// state the backend keeps up to date); nothing blocks the user-interface
// thread. Results that are error codes are 0 on success.
class DialUpService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DialUpService() override = default;

    // The phone-book entries in the system's order; false when they cannot
    // be listed.
    virtual bool Entries(QStringList &names) = 0;
    // The active connections; false when the call failed (for example when
    // the service is not running).
    virtual bool ActiveConnections(QList<DialConnection> &connections) = 0;
    // The state of one connection; false when the handle is unknown.
    virtual bool ConnectionStatus(quint64 handle, DialStatus &status) = 0;
    // The stored dial parameters of an entry; an error code on failure.
    virtual int EntryDialParams(const QString &entry, DialParams &params) = 0;
    // Starts dialling an entry. On 0 the dial goes on in the background and
    // DialStateChanged reports every state change, on the user-interface
    // thread, in arrival order; `handle` identifies the new connection.
    virtual int Dial(const QString &entry, const DialParams &params, quint64 &handle) = 0;
    // Asks the system to hang a connection up; 0 when it accepted. No
    // DialStateChanged follows for that handle once this was called.
    virtual int HangUp(quint64 handle) = 0;
    // The text of an error code, at most 100 characters.
    virtual QString ErrorText(int code) const = 0;
    // The system's editor for a new entry / an entry's properties; 0 when it
    // could be started.
    virtual int CreateEntry() = 0;
    virtual int EditEntry(const QString &entry) = 0;
    // Whether the system offers entry editors at all.
    virtual bool HasEntryEditor() const = 0;
    // True when the computer is connected to the Internet; `flags` then holds
    // ConnectionFlag bits.
    virtual bool ConnectedState(quint32 &flags) = 0;
    // The network interface that carries a connection (for its byte
    // counters), or empty when it is not known.
    virtual QString ConnectionInterface(quint64 handle) const
    {
        Q_UNUSED(handle);
        return {};
    }

    // A backend whose connections count their own traffic (the simulated
    // one) reads their interfaces' counters here; nullptr: the system's.
    virtual VolumeMeter *OwnVolumeMeter() { return nullptr; }

    // Whether the service has answered since it (re)started: its phone book
    // has been read, or it is known not to be there. Until then an empty or
    // unreadable phone book means nothing yet.
    virtual bool Settled() const { return true; }

Q_SIGNALS:
    // One state change of a dial started by Dial.
    void DialStateChanged(quint64 handle, int state, int error);
    // Something the queries answer from changed: the phone book, the active
    // connections or their states, or the service came or went. Listeners
    // look again instead of waiting for their next poll.
    void Changed();
};

#pragma once

#include "base/dialup/dialupservice.h"
#include "base/dialup/nmstatemap.h"
#include "base/dialup/proxyprobe.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>

class QDBusMessage;
class QDBusServiceWatcher;

struct NetworkManagerDialUpOptions
{
    // Profile types that count as dial-up entries besides the modem-like ones
    // (gsm, cdma, pppoe, bluetooth, adsl) and metered profiles.
    QStringList ExtraProfileTypes;
    // The program that creates and edits connection profiles.
    QString EditorProgram = QStringLiteral("nm-connection-editor");
    // Whether ConnectedState looks at the system's proxy settings.
    bool AskSystemProxy = true;
};

// The dial-up service over NetworkManager's D-Bus interface.
//
// The phone book is NetworkManager's list of connection profiles: the entry
// name is the profile's connection.id, and the profiles that count are the
// modem-like ones, the metered ones and those of the extra types, in
// NetworkManager's order. Dialling activates the profile, hanging up
// deactivates it, and the states of the active connection and its device are
// turned into the dial-up states by AdvanceNmProgress (nmstatemap.h).
//
// Nothing here waits for NetworkManager: profiles, active connections and
// device states are kept in a cache that is filled by asynchronous calls at
// start and kept up to date by NetworkManager's signals; every query answers
// from it. While NetworkManager is not on the bus the queries fail.
class NetworkManagerDialUp final : public DialUpService
{
    Q_OBJECT

public:
    explicit NetworkManagerDialUp(const QDBusConnection &bus,
                                  NetworkManagerDialUpOptions options = {},
                                  QObject *parent = nullptr);
    ~NetworkManagerDialUp() override;

    bool Entries(QStringList &names) override;
    bool ActiveConnections(QList<DialConnection> &connections) override;
    bool ConnectionStatus(quint64 handle, DialStatus &status) override;
    int EntryDialParams(const QString &entry, DialParams &params) override;
    int Dial(const QString &entry, const DialParams &params, quint64 &handle) override;
    int HangUp(quint64 handle) override;
    QString ConnectionInterface(quint64 handle) const override;
    QString ErrorText(int code) const override;
    int CreateEntry() override;
    int EditEntry(const QString &entry) override;
    bool HasEntryEditor() const override;
    bool ConnectedState(quint32 &flags) override;
    bool Settled() const override { return IsReady() || m_absent; }

    // NetworkManager answered and its profiles have been read.
    bool IsReady() const { return m_present && m_profilesLoaded; }

    // The profile types that always count as dial-up entries.
    static QStringList ModemLikeTypes();

private Q_SLOTS:
    void OnPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated, const QDBusMessage &message);
    void OnDeviceStateChanged(uint newState, uint oldState, uint reason,
                              const QDBusMessage &message);
    void OnActiveStateChanged(uint state, uint reason, const QDBusMessage &message);
    void OnProfilesChanged(const QDBusMessage &message);

private:
    struct Profile
    {
        QString Path;
        QString Id;
        QString Uuid;
        QString Type;
        bool DialUp = false;
        DialParams Params;
    };

    struct Active
    {
        quint64 Handle = 0;
        QString Path; // empty while a dial waits for NetworkManager's answer
        QString ProfilePath;
        QString Id;
        QStringList Devices;
        NmConnectionSnapshot Now;
        NmProgress Progress;
        bool Loaded = false;  // its properties have been read
        bool OwnDial = false; // started by Dial: its states are reported
        bool HungUp = false;  // HangUp was called: report nothing more
        bool HangUpWanted = false;
    };

    struct Device
    {
        uint State = 0;
        uint Reason = 0;
        QString IpInterface; // the network interface that carries its traffic
    };

    void Call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> onReply);
    void RefreshManager();
    // NetworkManager owns its name before its objects answer: after a failed
    // first call it is asked again, with a growing pause, while it is there.
    void RetryLater();
    void RefreshProfiles();
    void SetAbsent();
    void ApplyManagerProperties(const QVariantMap &properties);
    void SyncActiveConnections(const QStringList &paths);
    void FetchActive(const QString &path);
    void ApplyActiveProperties(const QString &path, const QVariantMap &properties);
    void FetchDevice(const QString &path);
    void OnActivated(quint64 handle, const QDBusMessage &reply);
    void Deactivate(const QString &path);
    void ReportOpening(quint64 handle);
    void Advance(Active &active);
    void AdvanceUsers(const QString &devicePath);
    void Finish(quint64 handle);
    void MergeInto(Active &dial, quint64 other);
    Active *FindByPath(const QString &path);
    const Profile *FindEntry(const QString &name) const;
    const Profile *FindProfileByPath(const QString &path) const;
    Profile ParseProfile(const QString &path, const QDBusMessage &reply) const;
    bool IsDialUpType(const QString &type) const;

    QDBusConnection m_bus;
    NetworkManagerDialUpOptions m_options;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_present = false;
    // Known not to be there: not on the bus, or gone.
    bool m_absent = false;
    bool m_ownerSeen = false;
    int m_retries = 0;
    bool m_retryPending = false;
    bool m_profilesLoaded = false;
    uint m_nmState = 0;
    QString m_primaryType;
    QStringList m_activeOrder; // Manager.ActiveConnections in NetworkManager's order
    QList<Profile> m_profiles;
    std::map<quint64, Active> m_active;
    QHash<QString, Device> m_devices;
    QSet<QString> m_devicesAsked;
    QList<QPair<quint64, DialStatus>> m_ended; // recently ended, newest last
    quint64 m_nextHandle = 1;
    int m_managerGeneration = 0;
    int m_profileGeneration = 0;
    bool m_profileRefreshRunning = false;
    bool m_profileRefreshAgain = false;
    ProxyProbe m_proxy;
};

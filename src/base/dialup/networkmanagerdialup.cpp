/*
 * Implements the dial-up service over NetworkManager's D-Bus API and answers every query from a
 * local cache that asynchronous calls and NetworkManager's signals keep current. RefreshManager
 * and RefreshProfiles fill the manager state and the profile list; SyncActiveConnections,
 * FetchActive and FetchDevice track each active connection in m_active and its devices in
 * m_devices. Every change to a connection runs through Advance, which turns the snapshot into dial
 * states, reports them for dials of ours not hung up and moves finished ones into the short
 * m_ended history. Generation counters discard stale replies, and SetAbsent drops the whole cache
 * when the daemon goes.
 */
#include "base/dialup/networkmanagerdialup.h"

#include "base/dialup/dialuperrors.h"
#include "base/dialup/nmdbustypes.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The interface a device's traffic goes through: IpInterface (ppp0 for a
// modem on ttyUSB0), else its Interface; `known` when the properties name
// neither.
QString DeviceIpInterface(const QVariantMap &properties, const QString &known)
{
    // IpInterface is tried first because it names the interface that carries the traffic; an empty
    // value falls through to the next name.
    for (const char *name : {"IpInterface", "Interface"}) {
        const QString value = properties.value(QLatin1String(name)).toString();
        if (!value.isEmpty())
            return value;
    }
    // Passing the known name lets a partial PropertiesChanged update keep the interface it already
    // had.
    return known;
}

// How many ended connections keep answering ConnectionStatus.
constexpr int EndedKept = 32;

// NetworkManager's NM_STATE_CONNECTED_GLOBAL.
constexpr uint ConnectedGlobal = 70;

// connection.metered: NM_METERED_YES.
constexpr int MeteredYes = 1;

// Secret flags: NOT_SAVED and NOT_REQUIRED.
constexpr uint SecretNotSaved = 0x2;
// PasswordStored is true only when neither of these bits is set: flags 0 or 1 give true, while 2,
// 4 or 6 give false.
constexpr uint SecretNotRequired = 0x4;

// Primary connection types that mean a local network.
const QStringList &LanTypes()
{
    // Built once on first use and shared by every call.
    static const QStringList types = {
        QStringLiteral("802-3-ethernet"), QStringLiteral("802-11-wireless"),
        QStringLiteral("bond"),           QStringLiteral("bridge"),
        QStringLiteral("team"),           QStringLiteral("vlan"),
    };
    return types;
}

QDBusMessage MethodCall(const QString &path, const char *interface, const char *method)
{
    // Only builds the message; Call sends it asynchronously.
    return QDBusMessage::createMethodCall(QLatin1String(NmDBus::Service), path,
                                          QLatin1String(interface), QLatin1String(method));
}

QDBusMessage GetAll(const QString &path, const char *interface)
{
    QDBusMessage message = MethodCall(path, NmDBus::PropertiesInterface, "GetAll");
    message << QLatin1String(interface);
    return message;
}

QVariantMap FirstMap(const QDBusMessage &reply)
{
    // GetAll replies carry one a{sv} map as their first argument; a reply without one gives an
    // empty map.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

QStringList PathStrings(const QVariant &value)
{
    QStringList paths;
    // "/" is NetworkManager's empty object path, so it is dropped: a list of "/org/…/1" and "/"
    // gives just the first.
    for (const QDBusObjectPath &path : NmPathList(value)) {
        if (path.path() != QLatin1String("/"))
            paths.append(path.path());
    }
    return paths;
}

int ActivationError(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    // Suffix matching accepts PermissionDenied or UnknownConnection from any NetworkManager error
    // interface.
    if (name.endsWith(QLatin1String(".PermissionDenied")))
        return DialError::PermissionDenied;
    if (name.endsWith(QLatin1String(".UnknownConnection")))
        return DialError::UnknownEntry;
    // These are the bus's own errors when nobody owns the name, so they mean the daemon is not
    // running rather than that it refused.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        return DialError::ServiceNotRunning;
    // Any other error counts as a refusal of this activation.
    return DialError::ActivationRefused;
}

} // namespace

NetworkManagerDialUp::NetworkManagerDialUp(const QDBusConnection &bus,
                                           NetworkManagerDialUpOptions options, QObject *parent)
    : DialUpService(parent), m_bus(bus), m_options(std::move(options))
{
    RegisterNmDBusTypes();
    const QString service = QLatin1String(NmDBus::Service);
    // An empty path subscribes to the signal from every object of the service, so all active
    // connections and devices are heard without subscribing to each one.
    m_bus.connect(service, QString(), QLatin1String(NmDBus::PropertiesInterface),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    m_bus.connect(service, QString(), QLatin1String(NmDBus::DeviceInterface),
                  QStringLiteral("StateChanged"), this,
                  SLOT(OnDeviceStateChanged(uint, uint, uint, QDBusMessage)));
    m_bus.connect(service, QString(), QLatin1String(NmDBus::ActiveInterface),
                  QStringLiteral("StateChanged"), this,
                  SLOT(OnActiveStateChanged(uint, uint, QDBusMessage)));
    for (const char *name : {"NewConnection", "ConnectionRemoved"}) {
        m_bus.connect(service, QLatin1String(NmDBus::SettingsPath),
                      QLatin1String(NmDBus::SettingsInterface), QLatin1String(name), this,
                      SLOT(OnProfilesChanged(QDBusMessage)));
    }
    // An edit to any profile also triggers a full profile reload.
    m_bus.connect(service, QString(), QLatin1String(NmDBus::ConnectionInterface),
                  QStringLiteral("Updated"), this, SLOT(OnProfilesChanged(QDBusMessage)));

    m_watcher = new QDBusServiceWatcher(service, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    // A daemon that (re)appears gets a fresh retry budget and a full reload.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        m_ownerSeen = true;
        m_retries = 0;
        RefreshManager();
        RefreshProfiles();
    });
    // The owner is no longer seen, so later failures in RetryLater's callers do not schedule new
    // tries unless the name returns.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_ownerSeen = false;
        SetAbsent();
    });

    // No system bus at all (a container, a minimal install): NetworkManager
    // is absent for this run, said at once rather than asked for again.
    if (!m_bus.isConnected()) {
        m_absent = true;
        // The signal is queued so that listeners connected after construction still hear it.
        QTimer::singleShot(0, this, [this] { emit Changed(); });
        return;
    }
    // Both requests run asynchronously; until they answer, m_present is false and the queries
    // report failure.
    RefreshManager();
    RefreshProfiles();
}

NetworkManagerDialUp::~NetworkManagerDialUp() = default;

QStringList NetworkManagerDialUp::ModemLikeTypes()
{
    return {QStringLiteral("gsm"), QStringLiteral("cdma"), QStringLiteral("pppoe"),
            QStringLiteral("bluetooth"), QStringLiteral("adsl")};
}

// ---------------------------------------------------------------------------
// Queries, answered from the cache

bool NetworkManagerDialUp::Entries(QStringList &names)
{
    names.clear();
    // Until the cache is ready, an empty list would mean "no entries", so false is returned
    // instead.
    if (!IsReady())
        return false;
    for (const Profile &profile : std::as_const(m_profiles)) {
        if (profile.DialUp)
            names.append(profile.Id);
    }
    return true;
}

bool NetworkManagerDialUp::ActiveConnections(QList<DialConnection> &connections)
{
    connections.clear();
    if (!m_present)
        return false;
    // The first pass follows NetworkManager's own order of active connections.
    for (const QString &path : std::as_const(m_activeOrder)) {
        const Active *active = FindByPath(path);
        // Skipped are connections whose properties have not been read yet, those already finished,
        // and (below) those on their way down or whose profile is not a dial-up entry.
        if (active == nullptr || !active->Loaded || active->Progress.Finished)
            continue;
        // A connection on its way down (hung up here or elsewhere) is no
        // connection to time: NetworkManager lists it until it is gone.
        if (active->HungUp || active->Now.ActiveState >= NmActiveState::Deactivating)
            continue;
        const Profile *profile = FindProfileByPath(active->ProfilePath);
        if (profile == nullptr || !profile->DialUp)
            continue;
        connections.append({active->Handle, profile->Id});
    }
    // Dials NetworkManager has not answered yet.
    for (const auto &[handle, active] : m_active) {
        // Own dials that have no object path yet come last, in handle order, because m_active is
        // sorted by handle.
        if (active.OwnDial && active.Path.isEmpty() && !active.Progress.Finished &&
            !active.HungUp)
            connections.append({handle, active.Id});
    }
    return true;
}

bool NetworkManagerDialUp::ConnectionStatus(quint64 handle, DialStatus &status)
{
    // Live connections are checked first, then the history of up to EndedKept ended ones, so a
    // caller polling right after the end still learns the final state and error.
    const auto found = m_active.find(handle);
    if (found != m_active.end()) {
        status = found->second.Progress.Status();
        return true;
    }
    for (const auto &[endedHandle, endedStatus] : std::as_const(m_ended)) {
        if (endedHandle == handle) {
            status = endedStatus;
            return true;
        }
    }
    return false;
}

int NetworkManagerDialUp::EntryDialParams(const QString &entry, DialParams &params)
{
    if (!m_present)
        return DialError::ServiceNotRunning;
    const Profile *profile = FindEntry(entry);
    if (profile == nullptr)
        return DialError::UnknownEntry;
    // The parameters were parsed from the profile's settings by ParseProfile; nothing is fetched
    // here.
    params = profile->Params;
    return 0;
}

QString NetworkManagerDialUp::ErrorText(int code) const
{
    return DialErrorText(code);
}

bool NetworkManagerDialUp::HasEntryEditor() const
{
    // The editor counts as present only when its program is found on PATH.
    return !QStandardPaths::findExecutable(m_options.EditorProgram).isEmpty();
}

int NetworkManagerDialUp::CreateEntry()
{
    if (!HasEntryEditor())
        return DialError::EditorMissing;
    const QStringList arguments = {QStringLiteral("--create"), QStringLiteral("--type=gsm")};
    // The editor runs detached; only its start is checked, not whether the user saved anything.
    return QProcess::startDetached(m_options.EditorProgram, arguments) ? 0
                                                                       : DialError::EditorFailed;
}

int NetworkManagerDialUp::EditEntry(const QString &entry)
{
    if (!HasEntryEditor())
        return DialError::EditorMissing;
    const Profile *profile = FindEntry(entry);
    if (profile == nullptr)
        return m_present ? DialError::UnknownEntry : DialError::ServiceNotRunning;
    const QStringList arguments = {QStringLiteral("--edit=") + profile->Uuid};
    return QProcess::startDetached(m_options.EditorProgram, arguments) ? 0
                                                                       : DialError::EditorFailed;
}

bool NetworkManagerDialUp::ConnectedState(quint32 &flags)
{
    flags = 0;
    if (!m_present)
        return false;
    flags |= ConnectionFlag::ServiceInstalled;
    // The primary connection's type chooses at most one of Modem and Lan: "gsm" gives Modem and
    // "802-3-ethernet" gives Lan.
    if (IsDialUpType(m_primaryType))
        flags |= ConnectionFlag::Modem;
    else if (LanTypes().contains(m_primaryType))
        flags |= ConnectionFlag::Lan;
    if (m_options.AskSystemProxy && m_proxy.Answer())
        flags |= ConnectionFlag::Proxy;
    // A state of 70 or above counts as online, whatever the flags.
    if (m_nmState >= ConnectedGlobal)
        return true;
    // Not online, but a dial-up entry is there to dial: like the system call
    // this stands for, answer "connected through a modem" so the program
    // offers to dial.
    for (const Profile &profile : std::as_const(m_profiles)) {
        if (profile.DialUp) {
            flags |= ConnectionFlag::Modem;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Dialling and hanging up

int NetworkManagerDialUp::Dial(const QString &entry, const DialParams &params, quint64 &handle)
{
    // NetworkManager's secret agents supply the credentials; the stored user
    // name and password are not passed on.
    Q_UNUSED(params);
    // handle stays 0 on every failure, so a caller never receives a handle that was not issued.
    handle = 0;
    if (!m_present)
        return DialError::ServiceNotRunning;
    const Profile *profile = FindEntry(entry);
    if (profile == nullptr)
        return DialError::UnknownEntry;

    // Handles only increase, so a handle is never reused for another connection, not even after it
    // has ended.
    handle = m_nextHandle++;
    // The record exists before NetworkManager answers, so ConnectionStatus and HangUp already know
    // the handle when Dial returns.
    Active &dial = m_active[handle];
    dial.Handle = handle;
    dial.ProfilePath = profile->Path;
    dial.Id = profile->Id;
    dial.OwnDial = true;
    dial.Now.ActiveState = NmActiveState::Activating;

    QDBusMessage message = MethodCall(QLatin1String(NmDBus::ManagerPath), NmDBus::ManagerInterface,
                                      "ActivateConnection");
    // "/" for the device and the specific object lets NetworkManager choose them itself.
    message << QVariant::fromValue(QDBusObjectPath(profile->Path))
            << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
            << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    const quint64 dialHandle = handle;
    Call(message,
         [this, dialHandle](const QDBusMessage &reply) { OnActivated(dialHandle, reply); });
    // Queued so that OpeningPort arrives after Dial has returned and the caller has stored the
    // handle.
    QMetaObject::invokeMethod(
        this, [this, dialHandle] { ReportOpening(dialHandle); }, Qt::QueuedConnection);
    return 0;
}

void NetworkManagerDialUp::ReportOpening(quint64 handle)
{
    const auto found = m_active.find(handle);
    if (found == m_active.end())
        return;
    Active &dial = found->second;
    // A dial that already reported a state of 0 or more, that ended, or that was hung up in the
    // meantime gets no OpeningPort.
    if (dial.Progress.State >= 0 || dial.Progress.Finished || dial.HungUp)
        return;
    dial.Progress.State = DialState::OpeningPort;
    emit DialStateChanged(handle, DialState::OpeningPort, 0);
}

void NetworkManagerDialUp::OnActivated(quint64 handle, const QDBusMessage &reply)
{
    const auto found = m_active.find(handle);
    if (found == m_active.end())
        return;
    Active &dial = found->second;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Whatever was reported so far, the dial ends here with the reason.
        dial.Progress.Finished = true;
        dial.Progress.State = DialState::Disconnected;
        dial.Progress.Error = ActivationError(reply);
        if (!dial.HungUp)
            emit DialStateChanged(handle, DialState::Disconnected, dial.Progress.Error);
        // Finish erases the record, so dial must not be used after this line.
        Finish(handle);
        emit Changed();
        return;
    }
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    // A dial that already has a path was merged into a connection seen through signals before this
    // reply came.
    if (dial.Path.isEmpty()) {
        // The signals may have reported this path first and created a record of their own; that
        // record is folded into the dial so the caller's handle stays valid.
        if (Active *seen = FindByPath(path); seen != nullptr && seen->Handle != handle) {
            MergeInto(dial, seen->Handle);
        } else {
            dial.Path = path;
            // A HangUp that came before the path was known is carried out now.
            if (dial.HangUpWanted) {
                dial.HangUpWanted = false;
                Deactivate(path);
            }
            FetchActive(path);
        }
    }
    emit Changed();
}

QString NetworkManagerDialUp::ConnectionInterface(quint64 handle) const
{
    const auto active = m_active.find(handle);
    if (active == m_active.end() || active->second.Devices.isEmpty())
        return {};
    // The first device stands for the connection, as in Advance.
    return m_devices.value(active->second.Devices.first()).IpInterface;
}

int NetworkManagerDialUp::HangUp(quint64 handle)
{
    const auto found = m_active.find(handle);
    if (found == m_active.end()) {
        for (const auto &ended : std::as_const(m_ended)) {
            // An ended handle can be hung up again without error.
            if (ended.first == handle)
                return 0;
        }
        return DialError::UnknownHandle;
    }
    Active &active = found->second;
    // HungUp makes Advance stop reporting this handle, whether or not the deactivation succeeds.
    active.HungUp = true;
    // Without a path there is nothing to deactivate yet; OnActivated or MergeInto do it once the
    // path is known.
    if (active.Path.isEmpty())
        active.HangUpWanted = true;
    else
        Deactivate(active.Path);
    return 0;
}

void NetworkManagerDialUp::Deactivate(const QString &path)
{
    QDBusMessage message = MethodCall(QLatin1String(NmDBus::ManagerPath), NmDBus::ManagerInterface,
                                      "DeactivateConnection");
    message << QVariant::fromValue(QDBusObjectPath(path));
    // A refusal changes nothing here: the connection's own signals tell
    // whether it ended.
    Call(message, [](const QDBusMessage &) {});
}

// ---------------------------------------------------------------------------
// Keeping the cache

void NetworkManagerDialUp::Call(const QDBusMessage &message,
                                std::function<void(const QDBusMessage &)> onReply)
{
    // The watcher is a child of this object, so replies still pending when the service is
    // destroyed are dropped with it.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, onReply = std::move(onReply)] {
                // deleteLater only takes effect once control returns to the event loop, so the
                // watcher stays valid while onReply runs.
                watcher->deleteLater();
                onReply(watcher->reply());
            });
}

void NetworkManagerDialUp::RefreshManager()
{
    // Each request gets a new number; a reply whose number is no longer current (a later request,
    // or SetAbsent) is ignored.
    const int generation = ++m_managerGeneration;
    Call(GetAll(QLatin1String(NmDBus::ManagerPath), NmDBus::ManagerInterface),
         [this, generation](const QDBusMessage &reply) {
             if (generation != m_managerGeneration)
                 return;
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 // A name with an owner whose objects do not answer yet is
                 // a daemon still starting: ask again soon.
                 const QString error = reply.errorName();
                 const bool starting =
                     error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
                     error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
                 SetAbsent();
                 // A missing name is retried only while the bus still reports an owner; otherwise
                 // the service watcher's registration signal starts things again.
                 if (starting || m_ownerSeen)
                     RetryLater();
                 return;
             }
             // A successful reply also clears the retry count, so the next outage starts again at
             // 100 ms.
             m_present = true;
             m_absent = false;
             m_retries = 0;
             ApplyManagerProperties(FirstMap(reply));
             emit Changed();
         });
}

void NetworkManagerDialUp::RetryLater()
{
    // 100 ms, doubling, up to 3.2 s between tries; about a minute in all.
    constexpr int MaxRetries = 24;
    // Only one retry is pending at a time; after 24 tries the service waits for a signal from the
    // bus.
    if (m_retryPending || m_retries >= MaxRetries)
        return;
    // Pauses are 100, 200, 400, 800 and 1600 ms, then 3200 ms for each remaining try: 3100 + 19 ×
    // 3200 = 63900 ms for all 24.
    const int pause = 100 << qMin(m_retries, 5);
    ++m_retries;
    m_retryPending = true;
    QTimer::singleShot(pause, this, [this] {
        m_retryPending = false;
        // Only the parts that are still missing are asked for again.
        if (!m_present)
            RefreshManager();
        if (!m_profilesLoaded)
            RefreshProfiles();
    });
}

void NetworkManagerDialUp::RefreshProfiles()
{
    // Only one reload runs at a time; requests that arrive meanwhile are merged into a single
    // reload after it.
    if (m_profileRefreshRunning) {
        m_profileRefreshAgain = true;
        return;
    }
    m_profileRefreshRunning = true;
    const int generation = ++m_profileGeneration;

    struct Batch
    {
        // Slots in ListConnections order, so the phone book keeps the system's order whatever
        // order the replies arrive in; a profile that could not be read stays empty and is left
        // out.
        QList<std::optional<Profile>> Profiles;
        int Waiting = 0;
    };
    auto done = [this, generation](const QList<std::optional<Profile>> &found, bool ok) {
        m_profileRefreshRunning = false;
        // A failure from an older generation is ignored; a current one is retried only while the
        // daemon is there or its name has an owner.
        if (!ok && generation == m_profileGeneration && (m_present || m_ownerSeen))
            RetryLater();
        if (ok && generation == m_profileGeneration) {
            // The list is replaced in one piece, so queries never see a half-loaded phone book.
            m_profiles.clear();
            for (const std::optional<Profile> &profile : found) {
                if (profile)
                    m_profiles.append(*profile);
            }
            m_profilesLoaded = true;
            emit Changed();
        }
        // Runs whether this pass succeeded or not, so a change that arrived during the reload is
        // not lost.
        if (m_profileRefreshAgain) {
            m_profileRefreshAgain = false;
            RefreshProfiles();
        }
    };

    Call(MethodCall(QLatin1String(NmDBus::SettingsPath), NmDBus::SettingsInterface,
                    "ListConnections"),
         [this, done](const QDBusMessage &reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 done({}, false);
                 return;
             }
             const QStringList paths = PathStrings(reply.arguments().value(0));
             // With no profiles there are no replies to wait for, so the empty list is accepted at
             // once.
             if (paths.isEmpty()) {
                 done({}, true);
                 return;
             }
             // Shared by every GetSettings callback; the last reply to come back hands the
             // collected list to done.
             auto batch = std::make_shared<Batch>();
             batch->Profiles.resize(paths.size());
             batch->Waiting = int(paths.size());
             for (int i = 0; i < paths.size(); ++i) {
                 const QString path = paths.at(i);
                 Call(MethodCall(path, NmDBus::ConnectionInterface, "GetSettings"),
                      [this, batch, i, path, done](const QDBusMessage &settings) {
                          // A profile removed meanwhile is left out; its
                          // removal signal brings another refresh.
                          if (settings.type() != QDBusMessage::ErrorMessage)
                              batch->Profiles[i] = ParseProfile(path, settings);
                          if (--batch->Waiting == 0)
                              done(batch->Profiles, true);
                      });
             }
         });
}

NetworkManagerDialUp::Profile NetworkManagerDialUp::ParseProfile(const QString &path,
                                                                 const QDBusMessage &reply) const
{
    const NmSettings settings = qdbus_cast<NmSettings>(reply.arguments().value(0));
    const QVariantMap connection = settings.value(QStringLiteral("connection"));
    Profile profile;
    profile.Path = path;
    profile.Id = connection.value(QStringLiteral("id")).toString();
    profile.Uuid = connection.value(QStringLiteral("uuid")).toString();
    profile.Type = connection.value(QStringLiteral("type")).toString();
    // A profile set as metered counts as a dial-up entry whatever its type.
    const bool metered = connection.value(QStringLiteral("metered")).toInt() == MeteredYes;
    profile.DialUp = metered || IsDialUpType(profile.Type);
    // Only the first of these setting groups that the profile has is read for the user name and
    // password flags.
    for (const char *name : {"gsm", "cdma", "pppoe", "adsl"}) {
        const auto setting = settings.constFind(QLatin1String(name));
        if (setting == settings.constEnd())
            continue;
        profile.Params.UserName = setting->value(QStringLiteral("username")).toString();
        const uint secretFlags = setting->value(QStringLiteral("password-flags")).toUInt();
        profile.Params.PasswordStored = (secretFlags & (SecretNotSaved | SecretNotRequired)) == 0;
        break;
    }
    return profile;
}

bool NetworkManagerDialUp::IsDialUpType(const QString &type) const
{
    // An empty type never counts, even when the extra types list contains an empty string.
    return !type.isEmpty() &&
           (ModemLikeTypes().contains(type) || m_options.ExtraProfileTypes.contains(type));
}

void NetworkManagerDialUp::SetAbsent()
{
    // Both generations move on, so replies still in flight from the vanished daemon are ignored.
    ++m_managerGeneration;
    ++m_profileGeneration;
    const bool wasPresent = m_present;
    const bool wasAbsent = m_absent;
    m_present = false;
    m_absent = true;
    m_profilesLoaded = false;
    m_profiles.clear();
    m_activeOrder.clear();
    m_devices.clear();
    m_devicesAsked.clear();
    m_nmState = 0;
    m_primaryType.clear();
    // m_active is emptied before any signal goes out, so a listener that queries sees the service
    // already gone.
    const std::map<quint64, Active> active = std::move(m_active);
    m_active.clear();
    for (const auto &[handle, connection] : active) {
        // Each unfinished connection ends with ServiceStopped and stays answerable through
        // ConnectionStatus.
        if (connection.Progress.Finished)
            continue;
        const DialStatus ended{DialState::Disconnected, DialError::ServiceStopped};
        m_ended.append({handle, ended});
        // Only our own dials that were not hung up are told, as in Advance.
        if (connection.OwnDial && !connection.HungUp)
            emit DialStateChanged(handle, ended.State, ended.Error);
    }
    while (m_ended.size() > EndedKept)
        m_ended.removeFirst();
    // Changed goes out only when the state really changed, so repeated failures while already
    // absent stay silent.
    if (wasPresent || !wasAbsent)
        emit Changed();
}

void NetworkManagerDialUp::ApplyManagerProperties(const QVariantMap &properties)
{
    // Partial updates from PropertiesChanged carry only some keys; each key that is missing leaves
    // its cached value alone.
    if (const auto state = properties.constFind(QStringLiteral("State"));
        state != properties.constEnd())
        m_nmState = state->toUInt();
    if (const auto type = properties.constFind(QStringLiteral("PrimaryConnectionType"));
        type != properties.constEnd())
        m_primaryType = type->toString();
    if (const auto active = properties.constFind(QStringLiteral("ActiveConnections"));
        active != properties.constEnd())
        SyncActiveConnections(PathStrings(*active));
}

void NetworkManagerDialUp::SyncActiveConnections(const QStringList &paths)
{
    // The new list is also the order ActiveConnections reports in.
    m_activeOrder = paths;
    for (const QString &path : paths) {
        if (FindByPath(path) != nullptr)
            continue;
        // A connection started elsewhere, or by us before our ActivateConnection reply, gets its
        // own handle until ApplyActiveProperties or OnActivated merges it.
        const quint64 handle = m_nextHandle++;
        Active &active = m_active[handle];
        active.Handle = handle;
        active.Path = path;
        FetchActive(path);
    }
    // Handles are collected first because Advance may finish a connection and erase it from
    // m_active.
    QList<quint64> gone;
    for (const auto &[handle, active] : m_active) {
        if (!active.Path.isEmpty() && !paths.contains(active.Path))
            gone.append(handle);
    }
    for (quint64 handle : std::as_const(gone)) {
        Active &active = m_active[handle];
        // Gone from the manager's list: Advance is expected to end it through the Removed mark.
        active.Now.Removed = true;
        Advance(active);
    }
}

void NetworkManagerDialUp::FetchActive(const QString &path)
{
    Call(GetAll(path, NmDBus::ActiveInterface), [this, path](const QDBusMessage &reply) {
        // Looked up by path when the reply arrives, because the record may have been merged into a
        // dial or erased meanwhile.
        Active *active = FindByPath(path);
        if (active == nullptr)
            return;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // The object went away before its properties could be read.
            active->Now.Removed = true;
            Advance(*active);
            emit Changed();
            return;
        }
        ApplyActiveProperties(path, FirstMap(reply));
        emit Changed();
    });
}

void NetworkManagerDialUp::ApplyActiveProperties(const QString &path, const QVariantMap &properties)
{
    Active *active = FindByPath(path);
    if (active == nullptr)
        return;
    if (const auto state = properties.constFind(QStringLiteral("State"));
        state != properties.constEnd())
        active->Now.ActiveState = state->toUInt();
    if (const auto devices = properties.constFind(QStringLiteral("Devices"));
        devices != properties.constEnd())
        active->Devices = PathStrings(*devices);
    if (const auto profile = properties.constFind(QStringLiteral("Connection"));
        profile != properties.constEnd())
        active->ProfilePath = qdbus_cast<QDBusObjectPath>(*profile).path();
    if (const auto id = properties.constFind(QStringLiteral("Id")); id != properties.constEnd())
        active->Id = id->toString();
    // Loaded means the profile path is known, which ActiveConnections and the merge below need.
    if (properties.contains(QStringLiteral("Connection")))
        active->Loaded = true;

    // Only a connection that is not ours, now with a known profile, is checked against own dials
    // still waiting for their path.
    if (!active->OwnDial && active->Loaded) {
        // A connection a dial of ours is waiting for: the dial takes it over.
        for (auto &[handle, dial] : m_active) {
            if (dial.OwnDial && dial.Path.isEmpty() && !dial.Progress.Finished &&
                dial.ProfilePath == active->ProfilePath) {
                MergeInto(dial, active->Handle);
                // MergeInto erases this record, so active dangles and nothing more may be done
                // with it here.
                return;
            }
        }
    }
    // FetchDevice skips devices already known or asked for, so this is cheap on repeated updates.
    for (const QString &device : std::as_const(active->Devices))
        FetchDevice(device);
    Advance(*active);
}

void NetworkManagerDialUp::MergeInto(Active &dial, quint64 other)
{
    const auto found = m_active.find(other);
    if (found == m_active.end())
        return;
    // Copied before the erase, which would otherwise invalidate the reference.
    const Active seen = found->second;
    m_active.erase(found);
    dial.Path = seen.Path;
    dial.Devices = seen.Devices;
    dial.Now = seen.Now;
    dial.Loaded = seen.Loaded;
    // The dial's own Id and profile path are kept when the merged record does not know them yet.
    if (!seen.Id.isEmpty())
        dial.Id = seen.Id;
    if (!seen.ProfilePath.isEmpty())
        dial.ProfilePath = seen.ProfilePath;
    // The merged record may not have had its properties read yet; they are fetched under the path
    // that is now the dial's.
    if (!dial.Loaded)
        FetchActive(dial.Path);
    for (const QString &device : std::as_const(dial.Devices))
        FetchDevice(device);
    if (dial.HangUpWanted) {
        dial.HangUpWanted = false;
        Deactivate(dial.Path);
    }
    Advance(dial);
}

void NetworkManagerDialUp::FetchDevice(const QString &path)
{
    // m_devicesAsked keeps a second request from going out while the first is pending.
    if (m_devices.contains(path) || m_devicesAsked.contains(path))
        return;
    m_devicesAsked.insert(path);
    Call(GetAll(path, NmDBus::DeviceInterface), [this, path](const QDBusMessage &reply) {
        m_devicesAsked.remove(path);
        // A device that a signal entered meanwhile is not overwritten, since the signal's state is
        // newer than this reply.
        if (reply.type() == QDBusMessage::ErrorMessage || m_devices.contains(path))
            return;
        const QVariantMap properties = FirstMap(reply);
        Device device;
        device.State = properties.value(QStringLiteral("State")).toUInt();
        device.IpInterface = DeviceIpInterface(properties, {});
        uint reasonState = 0;
        // StateReason is a pair of state and reason; only the reason is kept.
        NmUintPair(properties.value(QStringLiteral("StateReason")), reasonState, device.Reason);
        m_devices.insert(path, device);
        // Every connection that uses this device as its first one is advanced with the device
        // state now known.
        AdvanceUsers(path);
        emit Changed();
    });
}

void NetworkManagerDialUp::Advance(Active &active)
{
    // A copy of the connection's own state, completed with the first device's state and reason
    // when that device is known.
    NmConnectionSnapshot now = active.Now;
    if (!active.Devices.isEmpty()) {
        const auto device = m_devices.constFind(active.Devices.first());
        if (device != m_devices.constEnd()) {
            now.HasDevice = true;
            now.DeviceState = device->State;
            now.DeviceReason = device->Reason;
        }
    }
    // Taken before the call, because Finish below erases the record that active refers to.
    const quint64 handle = active.Handle;
    const bool report = active.OwnDial && !active.HungUp;
    // The progress is updated in place; the states it returns are those still to be reported, in
    // order.
    const QList<DialStatus> states = AdvanceNmProgress(active.Progress, now);
    const bool finished = active.Progress.Finished;
    if (finished)
        Finish(handle);
    if (report) {
        for (const DialStatus &state : states)
            emit DialStateChanged(handle, state.State, state.Error);
    }
}

void NetworkManagerDialUp::AdvanceUsers(const QString &devicePath)
{
    QList<quint64> users;
    // Handles are collected first, since advancing may erase records.
    for (const auto &[handle, active] : m_active) {
        if (!active.Devices.isEmpty() && active.Devices.first() == devicePath)
            users.append(handle);
    }
    for (quint64 handle : std::as_const(users)) {
        // Each handle is looked up again because an earlier Advance, or the listeners of its
        // signals, may have removed it.
        const auto found = m_active.find(handle);
        if (found != m_active.end())
            Advance(found->second);
    }
}

void NetworkManagerDialUp::Finish(quint64 handle)
{
    const auto found = m_active.find(handle);
    if (found == m_active.end())
        return;
    // The final status goes into the history before the record is erased, and only the last 32 are
    // kept: a 33rd end drops the oldest.
    m_ended.append({handle, found->second.Progress.Status()});
    while (m_ended.size() > EndedKept)
        m_ended.removeFirst();
    m_active.erase(found);
}

NetworkManagerDialUp::Active *NetworkManagerDialUp::FindByPath(const QString &path)
{
    // Own dials not yet answered have an empty path, so an empty path must never match them.
    if (path.isEmpty())
        return nullptr;
    // The pointer refers into std::map storage; it stays valid across inserts but not past an
    // erase of that record.
    for (auto &[handle, active] : m_active) {
        if (active.Path == path)
            return &active;
    }
    return nullptr;
}

const NetworkManagerDialUp::Profile *NetworkManagerDialUp::FindEntry(const QString &name) const
{
    for (const Profile &profile : m_profiles) {
        // Only dial-up profiles are entries; with duplicate names the first in the list wins.
        if (profile.DialUp && profile.Id == name)
            return &profile;
    }
    return nullptr;
}

const NetworkManagerDialUp::Profile *
NetworkManagerDialUp::FindProfileByPath(const QString &path) const
{
    // Unlike FindEntry this finds any profile, dial-up or not; ActiveConnections checks DialUp
    // itself.
    for (const Profile &profile : m_profiles) {
        if (profile.Path == path)
            return &profile;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// NetworkManager's signals

void NetworkManagerDialUp::OnPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                               const QStringList &invalidated,
                                               const QDBusMessage &message)
{
    Q_UNUSED(invalidated);
    if (!m_present) {
        // The first signal of a daemon that has just come: it answers now.
        if (m_ownerSeen && !m_retryPending) {
            RefreshManager();
            RefreshProfiles();
        }
        return;
    }
    const QString path = message.path();
    if (interface == QLatin1String(NmDBus::ManagerInterface) &&
        path == QLatin1String(NmDBus::ManagerPath)) {
        ApplyManagerProperties(changed);
    } else if (interface == QLatin1String(NmDBus::ActiveInterface)) {
        // Properties of connections not in the cache are ignored; SyncActiveConnections adds new
        // ones.
        if (FindByPath(path) == nullptr)
            return;
        // The end of a connection is taken from its StateChanged signal,
        // which carries the reason, or from its removal.
        QVariantMap properties = changed;
        if (properties.value(QStringLiteral("State")).toUInt() == NmActiveState::Deactivated)
            properties.remove(QStringLiteral("State"));
        ApplyActiveProperties(path, properties);
    } else if (interface == QLatin1String(NmDBus::DeviceInterface)) {
        // A known device's interface name is updated even when the change carries no State.
        if (const auto known = m_devices.find(path); known != m_devices.end())
            known->IpInterface = DeviceIpInterface(changed, known->IpInterface);
        const auto state = changed.constFind(QStringLiteral("State"));
        if (state == changed.constEnd())
            return;
        // A device not cached yet starts from default values.
        Device device = m_devices.value(path);
        uint reasonState = 0;
        uint reason = 0;
        const bool hasReason =
            NmUintPair(changed.value(QStringLiteral("StateReason")), reasonState, reason);
        // A failure without its reason waits for the StateChanged signal,
        // which carries one.
        if (state->toUInt() == NmDeviceState::Failed && !hasReason)
            return;
        device.State = state->toUInt();
        device.Reason = hasReason ? reason : 0;
        m_devices.insert(path, device);
        AdvanceUsers(path);
    } else if (interface == QLatin1String(NmDBus::SettingsInterface) &&
               changed.contains(QStringLiteral("Connections"))) {
        // The reload emits Changed itself when it finishes.
        RefreshProfiles();
        return;
    } else {
        return;
    }
    emit Changed();
}

void NetworkManagerDialUp::OnDeviceStateChanged(uint newState, uint oldState, uint reason,
                                                const QDBusMessage &message)
{
    Q_UNUSED(oldState);
    // Signals while absent would fill a cache that SetAbsent has just cleared.
    if (!m_present)
        return;
    Device &device = m_devices[message.path()];
    device.State = newState;
    device.Reason = reason;
    AdvanceUsers(message.path());
    emit Changed();
}

void NetworkManagerDialUp::OnActiveStateChanged(uint state, uint reason,
                                                const QDBusMessage &message)
{
    // Only connections already tracked are advanced; the state and its reason are stored first so
    // Advance sees both.
    Active *active = FindByPath(message.path());
    if (active == nullptr)
        return;
    active->Now.ActiveState = state;
    active->Now.ActiveReason = reason;
    Advance(*active);
    emit Changed();
}

void NetworkManagerDialUp::OnProfilesChanged(const QDBusMessage &message)
{
    Q_UNUSED(message);
    // While the daemon is absent its profiles are reloaded only when it returns.
    if (m_present)
        RefreshProfiles();
}

#include "base/core/workspace.h"

#include "base/core/dateserial.h"
#include "base/core/settingskeys.h"
#include "base/core/userpasswords.h"
#include "base/platform/clock.h"

#include <QCoreApplication>
#include <QDir>

Workspace::Workspace(Environment environment, Clock &clock, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_clock(clock),
      m_store(std::make_unique<SettingsStore>(m_env.Paths.ConfigFile)),
      m_autostart(m_env.AutostartHome), m_formats(m_env.System)
{
    const int key = m_store->Value(SettingsKeys::Settings::UserFileKey).toInt();
    m_files = std::make_unique<DataFiles>(m_env.Paths.DataDir, quint16(key));
}

Workspace::~Workspace() = default;

std::array<StartupFile, 5> Workspace::Start()
{
    m_signature = DataFileSignature;
    m_settings = MainSettings();
    m_env.System.StartUserFormats(m_settings);
    m_formats = DisplayFormats(m_env.System);
    Display = DisplayTexts();
    CurrentUserName = LastSignedInUser(*m_store);
    CurrentUserIsAdmin = MayEditTariffs = MayEditProviders = MayEditAlarms = MayEditCallLog = false;

    ClearProviderTable(m_providers);
    ClearCallLogTable(m_callLog);
    m_tariffs = TariffTable();
    m_alerts = AlertTable();
    m_users = UserTable();

    QDir().mkpath(m_env.Paths.DataDir);

    std::array<StartupFile, 5> files;
    files[0] = {DataFileId::Providers, m_files->LoadProviders(m_providers), false, {}};
    files[1] = {DataFileId::CallLog, m_files->LoadCallLog(m_callLog), false, {}};
    files[2] = {DataFileId::Tariffs, m_files->LoadTariffs(m_tariffs), false, {}};
    LoadSettings();
    files[3] = {DataFileId::Alerts, m_files->LoadAlerts(m_alerts), false, {}};
    files[4] = {DataFileId::Users, m_files->LoadUsers(m_users), false, {}};

    // Missing files are written in this order so a first run leaves all five.
    static constexpr DataFileId writeOrder[] = {DataFileId::CallLog, DataFileId::Providers,
                                                DataFileId::Tariffs, DataFileId::Alerts,
                                                DataFileId::Users};
    for (DataFileId id : writeOrder) {
        for (StartupFile &f : files) {
            if (f.Id == id && !m_files->Exists(id)) {
                f.WriteResult = Save(id);
                f.Written = f.WriteResult.Ok;
            }
        }
    }
    ComputeRights();
    return files;
}

bool Workspace::LoadSettings()
{
    if (!LoadMainSettings(*m_store, m_settings))
        return false;
    ApplyFormats();
    return true;
}

SaveResult Workspace::SaveSettings()
{
    SaveResult result = ::SaveSettings(*m_store, m_settings, m_autostart, m_env.ProgramPath);
    return Report(result);
}

SaveResult Workspace::SyncStore()
{
    return Report(m_store->Sync());
}

void Workspace::ApplyFormats()
{
    m_formats.ApplyFormats(m_settings);
}

SaveResult Workspace::SaveProviders()
{
    return Report(m_files->SaveProviders(m_providers));
}

SaveResult Workspace::SaveCallLog()
{
    return Report(m_files->SaveCallLog(m_callLog));
}

SaveResult Workspace::SaveTariffs()
{
    return Report(m_files->SaveTariffs(m_tariffs));
}

SaveResult Workspace::SaveAlerts()
{
    return Report(m_files->SaveAlerts(m_alerts));
}

SaveResult Workspace::SaveUsers()
{
    return Report(m_files->SaveUsers(m_users));
}

SaveResult Workspace::Save(DataFileId id)
{
    switch (id) {
    case DataFileId::Providers:
        return SaveProviders();
    case DataFileId::CallLog:
        return SaveCallLog();
    case DataFileId::Tariffs:
        return SaveTariffs();
    case DataFileId::Alerts:
        return SaveAlerts();
    case DataFileId::Users:
        return SaveUsers();
    }
    return {};
}

QList<SaveResult> Workspace::SaveAllDataFiles()
{
    QList<SaveResult> failures;
    for (DataFileId id : {DataFileId::Providers, DataFileId::CallLog, DataFileId::Tariffs,
                          DataFileId::Alerts, DataFileId::Users}) {
        SaveResult r = Save(id);
        if (!r.Ok)
            failures.append(r);
    }
    return failures;
}

void Workspace::ComputeRights()
{
    CurrentUserIsAdmin = MayEditTariffs = MayEditProviders = MayEditAlarms = MayEditCallLog = false;
    for (int i = 0; i < m_users.Count; ++i) {
        const ruser &u = m_users.Records[size_t(i)];
        if (u.LoginName != CurrentUserName)
            continue;
        CurrentUserIsAdmin = u.IsAdministrator;
        MayEditTariffs = u.MayEditTariffs || u.IsAdministrator;
        MayEditProviders = u.MayEditProviders || u.IsAdministrator;
        MayEditAlarms = u.MayEditAlarms || u.IsAdministrator;
        MayEditCallLog = u.MayEditCallLog || u.IsAdministrator;
    }
}

int Workspace::FindUserByName(const QString &name) const
{
    for (int i = 0; i < m_users.Count; ++i) {
        if (m_users.Records[size_t(i)].LoginName == name)
            return i;
    }
    return -1;
}

SaveResult Workspace::Report(SaveResult result)
{
    if (!result.Ok)
        Q_EMIT SaveFailed(result.Error);
    return result;
}

LoginUsers LoadLoginUsers(const DataFiles &files, QDate today)
{
    LoginUsers login;
    login.Outcome = files.LoadUsers(login.Users);
    if (login.Outcome == LoadOutcome::Missing) {
        MakeDefaultUserTable(login.Users, today);
        QDir().mkpath(files.Folder());
        login.WriteResult = files.SaveUsers(login.Users);
        login.Created = login.WriteResult.Ok;
    } else if (login.Outcome != LoadOutcome::Loaded) {
        // A broken or unreadable file: nobody can sign in until it is mended.
        login.Users = UserTable();
    }
    return login;
}

QString LastSignedInUser(const SettingsStore &store)
{
    const auto stored = store.Read(SettingsKeys::Settings::ThisUser);
    return stored ? stored->toString() : QStringLiteral("Administrator");
}

void RememberSignedInUser(SettingsStore &store, const QString &name)
{
    store.Write(SettingsKeys::Settings::ThisUser, name);
    store.Sync();
}

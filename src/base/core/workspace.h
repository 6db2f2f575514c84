#pragma once

#include "base/core/datafiles.h"
#include "base/core/displaytexts.h"
#include "base/core/formats.h"
#include "base/core/mainsettings.h"
#include "base/core/settingsstore.h"
#include "base/platform/autostart.h"
#include "base/platform/paths.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class Clock;
class QLockFile;
class UsageStore;
struct SegmentId;
struct UsageSegment;

// What happened to one data file while the program started.
struct StartupFile
{
    DataFileId Id = DataFileId::Providers;
    LoadOutcome Outcome = LoadOutcome::Missing;
    bool Written = false;    // it was missing and has been written
    SaveResult WriteResult;  // the result of that write
    LoadDetail Detail;       // why it could not be read, what was salvaged
    SaveResult CopyResult;   // a damaged file: keeping its .bad copy
    bool Held = false;       // left as it is: nothing is saved over it in this run
    bool AdminAdded = false; // Users: the default administrator was added
};

// One line for the user per file that needs a word (unreadable, damaged,
// salvaged, a default administrator added), naming the file; empty when all
// is well.
QString DescribeStartupFile(const DataFiles &files, const StartupFile &file);
// What is wrong with a damaged file, e.g. "1703945 bytes instead of 1703946".
QString DescribeDamage(DataFileId id, const LoadDetail &detail);

// The lock a program holds on its data folder while it may write there
// (".tollbeam.lock" in the folder). Two programs writing the same data files
// would overwrite each other's sessions and log entries. A lock left by a
// program that no longer runs (a crash, a kill) is taken over.
class DataFolderLock
{
public:
    explicit DataFolderLock(const QString &dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    static QString FileName() { return QStringLiteral(".tollbeam.lock"); }
    QString FilePath() const;

    // Takes the lock, waiting up to waitMs for its holder to let go; true
    // when this object holds it (also when it already did).
    bool TryTake(int waitMs = 0);
    bool IsHeld() const;
    // True when the last TryTake failed because another program holds it
    // (not because the folder is missing or cannot be written).
    bool HeldElsewhere() const;

    // Who holds the lock: process id (0 when unknown) and program file name
    // ("tollbeam", "tollbeam-cli").
    struct Holder
    {
        qint64 Pid = 0;
        QString Program;
    };
    Holder CurrentHolder() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Who is signed in, and what that user's record lets them change (an
// administrator may change everything).
struct SignedInUser
{
    QString Name;
    bool IsAdmin = false;
    bool MayEditTariffs = false;
    bool MayEditProviders = false;
    bool MayEditAlarms = false;
    bool MayEditCallLog = false;
};

// The tables, the settings and the signed-in user's state, held for the whole
// run. The main window owns one Workspace; tool windows and editors read and
// change it; tollbeam-cli runs on one of its own.
class Workspace : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        AppPaths Paths;
        SystemFormats System;  // the system's formats, remembered at start
        QString AutostartHome; // XDG config home for the autostart entry
        QString ProgramPath;   // written into the autostart entry
    };

    Workspace(Environment environment, Clock &clock, QObject *parent = nullptr);
    ~Workspace() override;

    Clock &GetClock() const { return m_clock; }
    const AppPaths &Paths() const { return m_env.Paths; }
    DataFiles &Files() { return *m_files; }
    SettingsStore &Store() { return *m_store; }
    MainSettings &Settings() { return m_settings; }
    const MainSettings &Settings() const { return m_settings; }
    DisplayFormats &Formats() { return m_formats; }
    const DisplayFormats &Formats() const { return m_formats; }

    ProviderTable &Providers() { return m_providers; }
    CallLogTable &CallLog() { return m_callLog; }
    TariffTable &Tariffs() { return m_tariffs; }
    AlertTable &Alerts() { return m_alerts; }
    UserTable &Users() { return m_users; }
    const ProviderTable &Providers() const { return m_providers; }
    const CallLogTable &CallLog() const { return m_callLog; }
    const TariffTable &Tariffs() const { return m_tariffs; }
    const AlertTable &Alerts() const { return m_alerts; }
    const UserTable &Users() const { return m_users; }
    const std::array<char, 6> &Signature() const { return m_signature; }

    // The signed-in user and the rights taken from that user's record.
    const SignedInUser &User() const { return m_user; }
    // Signs `name` in: the rights come from the last record carrying it
    // (none when there is no such record).
    void SignIn(const QString &name);
    // Takes the signed-in user's rights again from the user table (after it
    // changed).
    void ComputeRights();
    // Tests only: a user and rights without a record in the user table.
    void SignInForTests(const SignedInUser &user) { m_user = user; }

    // What the windows show: the timing engine fills it, the windows read it.
    const DisplayTexts &Display() const { return m_display; }
    DisplayTexts &EditDisplay() { return m_display; }

    // Brings everything up as the main window's creation does: start values,
    // the signed-in name, empty tables, then Providers, Log, Tariffs, the
    // settings, Alerts and Users in that order, then every missing file
    // written (Log, Providers, Tariffs, Alerts, Users), then the rights.
    // A file that cannot be read is held for the run (never saved over); a
    // damaged one is copied to its .bad name first, and held when that copy
    // fails. Returns what happened to each file, in load order.
    std::array<StartupFile, 5> Start();
    // Takes the data folder for this run unless another instance holds it
    // (Start does this); true when this instance holds it. Only the holder
    // clears cut saves and keeps or recovers the running session's journal.
    bool HoldFolder();
    bool HoldsFolder() const;
    // True when the file is left as it is for this run.
    bool IsHeld(DataFileId id) const { return m_held[size_t(id)]; }

    // False on a first run (no stored main settings): nothing is read or
    // applied then. Otherwise reads the stored values and applies the formats.
    bool LoadSettings();
    // Writes the autostart entry and every main setting.
    SaveResult SaveSettings();
    void ApplyFormats();
    // Writes what was stored in the settings file directly (window sizes);
    // a failure is reported like any other save.
    SaveResult SyncStore();
    // Tells every listener that the preferences in Settings() changed.
    void NotifySettingsChanged() { Q_EMIT SettingsChanged(); }
    // Tells every listener that a table's records changed in memory (edited,
    // or its totals rebuilt), whether or not it was saved.
    void NotifyTableChanged(DataFileId id) { Q_EMIT TableChanged(id); }

    SaveResult SaveProviders();
    SaveResult SaveCallLog();
    SaveResult SaveTariffs();
    SaveResult SaveAlerts();
    SaveResult SaveUsers();
    // A held file is not written: the result says so and is not reported
    // again (the user was told at start).
    SaveResult Save(DataFileId id);
    // The saves of the program's end, in order; stops at nothing, returns the
    // failures and reports them in one message.
    QList<SaveResult> SaveAllDataFiles();
    // The saves at a session's end: the call log first, and only when it was
    // written the provider totals, the tariffs' usage and the users. Returns the first failure.
    SaveResult SaveSessionFiles();

    // Takes the data folder for this run, waiting up to waitMs for another
    // holder to let go; true when this workspace holds it. Whoever takes a
    // folder clears the temporary files of cut saves. False while another
    // program holds it (Start() then goes on without clearing; the desktop
    // program's start decides whether to go on at all).
    bool ClaimFolder(int waitMs = 0);
    DataFolderLock &FolderLock() { return m_folderLock; }

    // The data volumes beside the call log (Usage.sqlite in the data folder),
    // opened at first use; a database that had to be set aside is reported
    // once through SaveFailed.
    UsageStore &Usage();
    // The usage database when there is one (open already, or its file
    // exists); nullptr otherwise, so a reader never makes one.
    UsageStore *ExistingUsage();
    QString UsagePath() const;
    // The usage database is checked through for damage when it is opened:
    // after a run that did not end cleanly (a session's journal was left)
    // and in init; otherwise its opening trusts it (the check reads the
    // whole file).
    void CheckUsageAtOpen() { m_checkUsage = true; }
    // Keeps a log segment's volume; a failure is reported once per run
    // through SaveFailed and never stops the timer.
    bool RecordUsage(const UsageSegment &segment);
    // Deleted log entries' volumes go with them, in one write (nothing is
    // made when there is no usage database yet).
    void ForgetUsage(const QList<SegmentId> &segments);
    // Counts the changes of the usage database made through this workspace,
    // so readers know when what they read from it is out of date.
    quint64 UsageGeneration() const { return m_usageGeneration; }

    // Index of the first user record with exactly this name, or -1.
    int FindUserByName(const QString &name) const;

Q_SIGNALS:
    // The settings are about to be written: a store that keeps a value in
    // them (the open bookmark file) puts it there now.
    void SettingsAboutToBeSaved(MainSettings &settings);
    // The preferences were changed and applied (the settings window's Save).
    void SettingsChanged();
    // A table's records changed (NotifyTableChanged).
    void TableChanged(DataFileId id);
    // A data file or the settings could not be written; the text names the
    // file and the reason. The tables in memory are unchanged.
    void SaveFailed(const QString &message);

private:
    SaveResult Report(SaveResult result);
    SaveResult Write(DataFileId id);
    // One message for several failed writes.
    void ReportTogether(const QList<SaveResult> &failures);
    LoadOutcome Load(DataFileId id, LoadDetail &detail);

    Environment m_env;
    Clock &m_clock;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<DataFiles> m_files;
    AutostartEntry m_autostart;
    MainSettings m_settings;
    DisplayFormats m_formats;
    SignedInUser m_user;
    DisplayTexts m_display;
    std::array<char, 6> m_signature = DataFileSignature;

    ProviderTable m_providers;
    CallLogTable m_callLog;
    TariffTable m_tariffs;
    AlertTable m_alerts;
    UserTable m_users;
    std::unique_ptr<UsageStore> m_usage;
    bool m_checkUsage = false;
    bool m_usageFailureTold = false;
    quint64 m_usageGeneration = 0;
    std::array<bool, 5> m_held{};
    DataFolderLock m_folderLock; // held for the run by the first instance
    bool m_leftoversCleared = false;
};

// The environment of a run of either program: the folders from --data-dir
// and --config (empty when not given) and the process's environment, the
// system's formats, the autostart folder, and the program the autostart
// entry starts.
Workspace::Environment SystemEnvironment(const QString &dataDirOption, const QString &configOption,
                                         const QString &programPath);

// Removes the temporary files of cut saves ("Log.data.XXXXXX") from a data
// folder; returns how many. Only for a folder no other instance holds.
int RemoveLeftoverSaves(const QString &folder);

// What the log-in window and "tollbeam-cli init" do before the main tables
// exist: read Users.data with the load rules, and when it is missing make the
// first user (the default administrator) and write the file.
//
// Nobody is ever locked out: when the file is missing, damaged, unreadable or
// empty and no administrator can sign in with what it holds, the default
// administrator is added to what could be read (a damaged file is kept as
// Users.bad first) and the table is written, unless the file could not be
// read or copied, in which case it is left as it is and the administrator
// exists for this run only.
struct LoginUsers
{
    UserTable Users;
    LoadOutcome Outcome = LoadOutcome::Missing;
    bool Created = false;    // Users.data was written with the default administrator
    bool AdminAdded = false; // the default administrator was added
    SaveResult WriteResult;
    LoadDetail Detail;
    SaveResult CopyResult;
};
LoginUsers LoadLoginUsers(const DataFiles &files, QDate today);
// One line for the user about what the log-in step found, or "" when the
// file was loaded as it is or created on a first start.
QString DescribeLoginUsers(const DataFiles &files, const LoginUsers &login);

// The name stored by the last successful log-in, "Administrator" when none.
QString LastSignedInUser(const SettingsStore &store);
void RememberSignedInUser(SettingsStore &store, const QString &name);

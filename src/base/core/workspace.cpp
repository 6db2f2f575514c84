/*
 * Ties the program's stored state together: a Workspace owns the settings store, the five data
 * files, the usage database (opened on first use) and the lock on the data folder. It reports
 * failed saves through the SaveFailed signal. Start resets the tables, takes the folder and loads
 * each file. It holds back any file that could not be read or copied, adds a default administrator
 * when needed and writes the files that are missing. Save refuses held files, while Write goes
 * straight to DataFiles. The free functions beside it prepare the users for the log-in and
 * describe what loading found.
 */
#include "base/core/workspace.h"

#include "base/calllog/usagestore.h"
#include "base/core/dateserial.h"
#include "base/core/filewrite.h"
#include "base/core/settingskeys.h"
#include "base/core/userpasswords.h"
#include "base/platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

Workspace::Workspace(Environment environment, Clock &clock, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_clock(clock),
      m_store(std::make_unique<SettingsStore>(m_env.Paths.ConfigFile)),
      m_autostart(m_env.AutostartHome), m_formats(m_env.System), m_folderLock(m_env.Paths.DataDir)
{
    // The data files are opened with a key read from the settings, so m_store must exist before
    // m_files. The value is cut to 16 bits, so 70000 becomes 4464.
    const int key = m_store->Value(SettingsKeys::Settings::UserFileKey).toInt();
    m_files = std::make_unique<DataFiles>(m_env.Paths.DataDir, quint16(key));
}

Workspace::~Workspace() = default;

QString Workspace::UsagePath() const
{
    return QDir(m_env.Paths.DataDir).filePath(QStringLiteral("Usage.sqlite"));
}

UsageStore &Workspace::Usage()
{
    // Opened on the first call only; the choice between the integrity check and trust is fixed by
    // m_checkUsage at that moment.
    if (!m_usage) {
        m_usage = std::make_unique<UsageStore>(UsagePath(), UsageStore::Access::ReadWrite,
                                               m_checkUsage ? UsageStore::Integrity::Check
                                                            : UsageStore::Integrity::Trust);
        if (const QString problem = m_usage->TakeProblem(); !problem.isEmpty()) {
            // When the store did not open, the message counts as told, so RecordUsage's later
            // failures do not repeat it.
            m_usageFailureTold = !m_usage->IsOpen();
            Q_EMIT SaveFailed(problem);
        }
    }
    return *m_usage;
}

UsageStore *Workspace::ExistingUsage()
{
    // Opens an existing database but never creates one: with no open store and no file it returns
    // null.
    return m_usage || QFileInfo::exists(UsagePath()) ? &Usage() : nullptr;
}

void Workspace::ForgetUsage(const QList<SegmentId> &segments)
{
    // An empty list returns before anything is opened.
    UsageStore *store = segments.isEmpty() ? nullptr : ExistingUsage();
    if (!store)
        return;
    ++m_usageGeneration;
    store->RemoveSegments(segments);
}

bool Workspace::RecordUsage(const UsageSegment &segment)
{
    UsageStore &store = Usage();
    // The generation is raised before the add, and so also for an add that fails.
    ++m_usageGeneration;
    if (store.AddSegment(segment))
        return true;
    const QString problem = store.TakeProblem();
    // Only the first failure is emitted. After that, or after an open failure already told in
    // Usage, failures return false silently.
    if (!m_usageFailureTold && !problem.isEmpty()) {
        m_usageFailureTold = true;
        Q_EMIT SaveFailed(problem);
    }
    return false;
}

Workspace::Environment SystemEnvironment(const QString &dataDirOption, const QString &configOption,
                                         const QString &programPath)
{
    PathInputs in = SystemPathInputs();
    in.DataDirOption = dataDirOption;
    in.ConfigOption = configOption;
    Workspace::Environment env;
    env.Paths = ResolveAppPaths(in);
    TakeOverFormerSettings(env.Paths);
    env.System = SystemFormats::FromLocale(QLocale::system());
    env.AutostartHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    env.ProgramPath = programPath;
    return env;
}

DataFolderLock::DataFolderLock(const QString &dataDir)
    : m_lock(std::make_unique<QLockFile>(QDir(dataDir).filePath(FileName())))
{
    // Stale only when its program no longer runs, never by age: a program
    // may hold its folder for weeks.
    m_lock->setStaleLockTime(0);
}

DataFolderLock::~DataFolderLock() = default;

QString DataFolderLock::FilePath() const
{
    return m_lock->fileName();
}

bool DataFolderLock::TryTake(int waitMs)
{
    // A lock already held gives true at once, without trying again.
    return m_lock->isLocked() || m_lock->tryLock(waitMs);
}

bool DataFolderLock::IsHeld() const
{
    return m_lock->isLocked();
}

bool DataFolderLock::HeldElsewhere() const
{
    // LockFailedError means another process holds the lock; other errors, such as missing
    // permission, do not count as held elsewhere.
    return !m_lock->isLocked() && m_lock->error() == QLockFile::LockFailedError;
}

DataFolderLock::Holder DataFolderLock::CurrentHolder() const
{
    Holder holder;
    QString host;
    // When the lock information cannot be read an empty Holder is returned; the host name is read
    // but not kept.
    if (!m_lock->getLockInfo(&holder.Pid, &host, &holder.Program))
        return {};
    return holder;
}

bool Workspace::ClaimFolder(int waitMs)
{
    if (!m_folderLock.IsHeld()) {
        // The folder must exist before the lock file can be made inside it.
        MakePrivateFolder(m_env.Paths.DataDir);
        if (!m_folderLock.TryTake(waitMs))
            return false;
    }
    // The first instance on a folder holds it for its run and clears the
    // temporary files of saves that a kill or a power cut left behind; while
    // another instance holds it, those may be that instance's saves.
    if (!m_leftoversCleared) {
        // Set before the cleanup, so it runs once per Workspace.
        m_leftoversCleared = true;
        RemoveLeftoverSaves(m_env.Paths.DataDir);
    }
    return true;
}

int RemoveLeftoverSaves(const QString &folder)
{
    // A save writes "<file>.XXXXXX" beside the file and renames it over it.
    static const QRegularExpression leftover(
        QStringLiteral("^(Providers|Log|Tariffs|Alerts|Users)\\.data\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(folder);
    // Hidden and system entries are listed too, so such leftovers are also found; the count is of
    // files actually removed.
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(f.fileName()).hasMatch() && QFile::remove(f.filePath()))
            ++removed;
    }
    return removed;
}

bool Workspace::HoldFolder()
{
    return ClaimFolder();
}

bool Workspace::HoldsFolder() const
{
    return m_folderLock.IsHeld();
}

std::array<StartupFile, 5> Workspace::Start()
{
    // Every table and setting is reset before loading, so a file that fails to load leaves empty
    // defaults rather than earlier contents.
    m_signature = DataFileSignature;
    m_settings = MainSettings();
    m_env.System.StartUserFormats(m_settings);
    m_formats = DisplayFormats(m_env.System);
    m_display = DisplayTexts();
    m_user = SignedInUser{.Name = LastSignedInUser(*m_store)};

    ClearProviderTable(m_providers);
    ClearCallLogTable(m_callLog);
    m_tariffs = TariffTable();
    m_alerts = AlertTable();
    m_users = UserTable();

    MakePrivateFolder(m_env.Paths.DataDir);
    m_held.fill(false);
    ClaimFolder();

    std::array<StartupFile, 5> files;
    const auto load = [this](DataFileId id) {
        StartupFile f;
        f.Id = id;
        f.Outcome = Load(id, f.Detail);
        if (f.Outcome == LoadOutcome::SetAside) {
            // Nothing is written over a damaged file before its copy is safe.
            f.CopyResult = m_files->SetAside(id);
            f.Held = !f.CopyResult.Ok;
        }
        // Held files are not saved in this run: Save refuses them and the write loop below skips
        // them.
        f.Held = f.Held || f.Outcome == LoadOutcome::Unreadable;
        m_held[size_t(id)] = f.Held;
        return f;
    };
    files[0] = load(DataFileId::Providers);
    files[1] = load(DataFileId::CallLog);
    files[2] = load(DataFileId::Tariffs);
    LoadSettings();
    files[3] = load(DataFileId::Alerts);
    files[4] = load(DataFileId::Users);
    StartupFile &users = files[4];
    // Only a Loaded file counts as whole; Missing, SetAside and Unreadable files all let the
    // administrator be added.
    if (NeedsDefaultAdministrator(m_users, users.Outcome == LoadOutcome::Loaded)) {
        AddDefaultAdministrator(m_users, m_clock.Today());
        users.AdminAdded = true;
    }
    // Missing files are written in this order so a first run leaves all five.
    static constexpr DataFileId writeOrder[] = {DataFileId::CallLog, DataFileId::Providers,
                                                DataFileId::Tariffs, DataFileId::Alerts,
                                                DataFileId::Users};
    QList<SaveResult> failures;
    for (DataFileId id : writeOrder) {
        for (StartupFile &f : files) {
            // A file is written here only when it is absent on disk and not held, so Start never
            // rewrites an existing file.
            if (f.Id == id && !f.Held && !m_files->Exists(id)) {
                f.WriteResult = Write(id);
                f.Written = f.WriteResult.Ok;
                if (!f.WriteResult.Ok)
                    failures.append(f.WriteResult);
            }
        }
    }
    // Startup write failures go out as one combined message. ComputeRights then reads the final
    // user table, including any added administrator.
    ReportTogether(failures);
    ComputeRights();
    return files;
}

LoadOutcome Workspace::Load(DataFileId id, LoadDetail &detail)
{
    switch (id) {
    case DataFileId::Providers:
        return m_files->LoadProviders(m_providers, &detail);
    case DataFileId::CallLog:
        return m_files->LoadCallLog(m_callLog, &detail);
    case DataFileId::Tariffs:
        return m_files->LoadTariffs(m_tariffs, &detail);
    case DataFileId::Alerts:
        return m_files->LoadAlerts(m_alerts, &detail);
    case DataFileId::Users:
        return m_files->LoadUsers(m_users, &detail);
    }
    // Reached only for a value outside the enumeration.
    return LoadOutcome::Missing;
}

bool Workspace::LoadSettings()
{
    // On failure the formats are left as they were.
    if (!LoadMainSettings(*m_store, m_settings))
        return false;
    ApplyFormats();
    return true;
}

SaveResult Workspace::SaveSettings()
{
    // Emitted before the write, so receivers see the settings that are about to be saved.
    Q_EMIT SettingsAboutToBeSaved(m_settings);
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
    return Save(DataFileId::Providers);
}

SaveResult Workspace::SaveCallLog()
{
    return Save(DataFileId::CallLog);
}

SaveResult Workspace::SaveTariffs()
{
    return Save(DataFileId::Tariffs);
}

SaveResult Workspace::SaveAlerts()
{
    return Save(DataFileId::Alerts);
}

SaveResult Workspace::SaveUsers()
{
    return Save(DataFileId::Users);
}

SaveResult Workspace::Save(DataFileId id)
{
    if (m_held[size_t(id)]) {
        const QString path = m_files->PathOf(id);
        // A held file is refused without emitting SaveFailed; the caller finds the reason in the
        // result.
        return {false,
                tr("%1 was not saved: it could not be read or copied at start, so it is left as "
                   "it is.")
                    .arg(QDir::toNativeSeparators(path)),
                path,
                {}};
    }
    return Report(Write(id));
}

SaveResult Workspace::Write(DataFileId id)
{
    switch (id) {
    case DataFileId::Providers:
        return m_files->SaveProviders(m_providers);
    case DataFileId::CallLog:
        return m_files->SaveCallLog(m_callLog);
    case DataFileId::Tariffs:
        return m_files->SaveTariffs(m_tariffs);
    case DataFileId::Alerts:
        return m_files->SaveAlerts(m_alerts);
    case DataFileId::Users:
        return m_files->SaveUsers(m_users);
    }
    return {};
}

QList<SaveResult> Workspace::SaveAllDataFiles()
{
    QList<SaveResult> failures;
    QList<SaveResult> toReport;
    for (DataFileId id : {DataFileId::Providers, DataFileId::CallLog, DataFileId::Tariffs,
                          DataFileId::Alerts, DataFileId::Users}) {
        const bool held = IsHeld(id);
        // Held files go through Save only to get the refusal. Other files use Write, so their
        // failures are emitted together below rather than one by one, and the returned list holds
        // both kinds.
        SaveResult r = held ? Save(id) : Write(id);
        if (!r.Ok)
            failures.append(r);
        if (!r.Ok && !held)
            toReport.append(r);
    }
    ReportTogether(toReport);
    return failures;
}

SaveResult Workspace::SaveSessionFiles()
{
    // The log first: totals that a missing entry could not explain are never
    // written.
    SaveResult log = SaveCallLog();
    if (!log.Ok)
        return log;
    SaveResult providers = SaveProviders();
    // The tariffs' usage grew with the entries just written.
    SaveResult tariffs = SaveTariffs();
    SaveResult users = SaveUsers();
    // Each save has already emitted its own failure. The result is the first failure among
    // providers, tariffs and users, or else the users' success.
    return !providers.Ok ? providers : !tariffs.Ok ? tariffs : users;
}

void Workspace::ReportTogether(const QList<SaveResult> &failures)
{
    if (failures.isEmpty())
        return;
    if (failures.size() == 1) {
        Q_EMIT SaveFailed(failures.first().Error);
        return;
    }
    // One message for one cause (a read-only or full folder), naming every file.
    bool sameCause = true;
    QStringList names;
    const QString folder = QFileInfo(failures.first().Path).absolutePath();
    for (const SaveResult &r : failures) {
        // A failure without a path cannot share a cause.
        sameCause = sameCause && !r.Path.isEmpty() && r.Reason == failures.first().Reason &&
                    QFileInfo(r.Path).absolutePath() == folder;
        names.append(QFileInfo(r.Path).fileName());
    }
    if (sameCause) {
        Q_EMIT SaveFailed(tr("Could not write %1 in %2: %3")
                              .arg(names.join(QStringLiteral(", ")),
                                   QDir::toNativeSeparators(folder), failures.first().Reason));
        return;
    }
    QStringList texts;
    for (const SaveResult &r : failures)
        texts.append(r.Error);
    Q_EMIT SaveFailed(texts.join(u'\n'));
}

void Workspace::SignIn(const QString &name)
{
    m_user.Name = name;
    // Rights are worked out again from the loaded user table at each sign-in.
    ComputeRights();
}

void Workspace::ComputeRights()
{
    // Starts from no rights, so a name with no record keeps none.
    SignedInUser user{.Name = m_user.Name};
    for (int i = 0; i < m_users.Count; ++i) {
        const ruser &u = m_users.Records[size_t(i)];
        // Every matching record is applied, so when names are duplicated the last one decides.
        if (u.LoginName != user.Name)
            continue;
        user.IsAdmin = u.IsAdministrator;
        // An administrator gets every right, whatever the record's own flags say.
        user.MayEditTariffs = u.MayEditTariffs || u.IsAdministrator;
        user.MayEditProviders = u.MayEditProviders || u.IsAdministrator;
        user.MayEditAlarms = u.MayEditAlarms || u.IsAdministrator;
        user.MayEditCallLog = u.MayEditCallLog || u.IsAdministrator;
    }
    m_user = user;
}

int Workspace::FindUserByName(const QString &name) const
{
    // Gives the first matching index, or -1.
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
    login.Outcome = files.LoadUsers(login.Users, &login.Detail);
    // Only a Loaded file counts as whole for the administrator check.
    const bool whole = login.Outcome == LoadOutcome::Loaded;
    if (login.Outcome == LoadOutcome::Missing) {
        // A missing file gets the first-start table rather than an administrator added to an empty
        // one.
        MakeDefaultUserTable(login.Users, today);
        login.AdminAdded = true;
    } else if (NeedsDefaultAdministrator(login.Users, whole)) {
        AddDefaultAdministrator(login.Users, today);
        login.AdminAdded = true;
    }
    // A damaged file, or one whose password records are damaged, is kept as
    // it was before anything is written over it; an unreadable one is not
    // written at all.
    bool mayWrite = login.Outcome != LoadOutcome::Unreadable;
    if (login.Outcome == LoadOutcome::SetAside ||
        (login.AdminAdded && whole && HasDamagedPassword(login.Users))) {
        // The copy is made before any write; if it fails, nothing is written.
        login.CopyResult = files.SetAside(DataFileId::Users);
        mayWrite = login.CopyResult.Ok;
    }
    // What could be read of a damaged file is written back at once, with the
    // administrator when one was added, so the main window finds it whole.
    if (mayWrite && (login.AdminAdded || login.Outcome == LoadOutcome::SetAside)) {
        // The folder may not exist yet when the file was missing, so it is made before the save.
        MakePrivateFolder(files.Folder());
        login.WriteResult = files.SaveUsers(login.Users);
        // Created is true only when this call made a file that was missing.
        login.Created = login.WriteResult.Ok && login.Outcome == LoadOutcome::Missing;
    }
    return login;
}

QString DescribeDamage(DataFileId id, const LoadDetail &detail)
{
    // A wrong signature is named first; otherwise the damage is the size, e.g. "1000 bytes instead
    // of 2048".
    if (!detail.SignatureRight)
        return Workspace::tr("it does not start with the data-file signature");
    return Workspace::tr("%1 bytes instead of %2").arg(detail.Size).arg(InfoOf(id).FileSize);
}

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString DescribeLoad(const DataFiles &files, DataFileId id, LoadOutcome outcome,
                     const LoadDetail &detail, const SaveResult &copy)
{
    const QString path = Native(files.PathOf(id));
    if (outcome == LoadOutcome::Unreadable) {
        return Workspace::tr("%1 could not be read (%2). It is left as it is and nothing is saved "
                             "over it in this run.")
            .arg(path, detail.Reason);
    }
    // Loaded and Missing files need no message.
    if (outcome != LoadOutcome::SetAside)
        return {};
    const QString damage = DescribeDamage(id, detail);
    if (!copy.Ok) {
        return Workspace::tr("%1 is damaged (%2) and no copy of it could be kept (%3). It is left "
                             "as it is and nothing is saved over it in this run.")
            .arg(path, damage, copy.Reason);
    }
    const QString bad = Native(files.SetAsidePathOf(id));
    // The salvage count is given only when the signature and a full header were there; otherwise
    // no record could be read.
    if (detail.SignatureRight && detail.Size >= DataFileHeaderSize) {
        return Workspace::tr("%1 is damaged (%2). %3 of its %4 records could be read whole; the "
                             "file as it was is kept as %5.")
            .arg(path, damage)
            .arg(detail.Salvaged)
            .arg(detail.StoredCount)
            .arg(bad);
    }
    return Workspace::tr("%1 is damaged (%2) and no record could be read from it. The file as it "
                         "was is kept as %3; %1 is written anew.")
        .arg(path, damage, bad);
}

QString AdminAddedText(const DataFiles &files, bool written)
{
    const QString path = Native(files.PathOf(DataFileId::Users));
    // The second text says the administrator exists only for this run, for when the file could not
    // be written.
    return written ? Workspace::tr("No administrator could sign in with the users in %1, so the "
                                   "default administrator \"Administrator\" without a password "
                                   "has been added.")
                         .arg(path)
                   : Workspace::tr("No administrator could sign in with the users in %1, so the "
                                   "default administrator \"Administrator\" without a password "
                                   "has been added for this run.")
                         .arg(path);
}

QString JoinSentences(const QString &a, const QString &b)
{
    // Either part may be empty, and then no stray space is added.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u' ' + b;
}

} // namespace

QString DescribeStartupFile(const DataFiles &files, const StartupFile &file)
{
    QString text = DescribeLoad(files, file.Id, file.Outcome, file.Detail, file.CopyResult);
    // On a first start the administrator is no news.
    if (file.AdminAdded && file.Outcome != LoadOutcome::Missing)
        text = JoinSentences(text, AdminAddedText(files, !file.Held));
    return text;
}

QString DescribeLoginUsers(const DataFiles &files, const LoginUsers &login)
{
    QString text =
        DescribeLoad(files, DataFileId::Users, login.Outcome, login.Detail, login.CopyResult);
    if (login.AdminAdded && login.Outcome != LoadOutcome::Missing) {
        // Counts as written when the file was readable and both the copy result and the write
        // result are Ok.
        const bool written =
            login.Outcome != LoadOutcome::Unreadable && login.CopyResult.Ok && login.WriteResult.Ok;
        text = JoinSentences(text, AdminAddedText(files, written));
        // Damaged password records in a whole file: the copy is news too.
        if (login.Outcome == LoadOutcome::Loaded && login.CopyResult.Ok &&
            HasDamagedPassword(login.Users)) {
            text = JoinSentences(text, Workspace::tr("The file as it was is kept as %1.")
                                           .arg(Native(files.SetAsidePathOf(DataFileId::Users))));
        }
    }
    return text;
}

QString LastSignedInUser(const SettingsStore &store)
{
    const auto stored = store.Read(SettingsKeys::Settings::ThisUser);
    // A name that is absent or unreadable falls back to "Administrator", the default
    // administrator's name.
    return stored ? stored->toString() : QStringLiteral("Administrator");
}

void RememberSignedInUser(SettingsStore &store, const QString &name)
{
    // Synced at once, so the name is on disk even if the program ends before the next settings
    // save.
    store.Write(SettingsKeys::Settings::ThisUser, name);
    store.Sync();
}

/*
 * Runs the init and dump commands on the data folder and holds the steps other commands share for
 * reaching that folder and writing their output. MakeEnvironment turns the global options into the
 * workspace's paths. LoadWithoutWriting fills a Workspace's tables from the five data files and
 * reports each damaged or unreadable one without changing anything. RunInit takes the folder's
 * write lock, runs the log-in step and the workspace's start, then prints one line per file.
 * RunDump reads one file with no workspace and no lock and prints it as JSON, and EmitOutput and
 * WriteRaw send bytes to standard output or to a named file.
 */
#include "cli/commands.h"
#include "cli/sessionrecovery.h"
#include "cli/writelock.h"

#include "base/calllog/logtotals.h"
#include "base/core/filewrite.h"
#include "base/core/recordjson.h"
#include "base/core/settingskeys.h"
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include <array>
#include <optional>

// Either option may be empty; the last argument is the folder named tollbeam beside the running
// program.
Workspace::Environment MakeEnvironment(const CliOptions &options)
{
    return SystemEnvironment(options.DataDir, options.ConfigFile,
                             QCoreApplication::applicationDirPath() + QStringLiteral("/tollbeam"));
}

// Checks only that the folder is a readable directory: unlike CheckFolder it creates nothing and
// does not test that the folder can be entered. On failure it writes one line to err.
bool DataFolderReadable(const Workspace &work, QTextStream &err)
{
    const QFileInfo folder(work.Paths().DataDir);
    if (folder.isDir() && folder.isReadable())
        return true;
    err << "tollbeam-cli: cannot read the data folder " << work.Paths().DataDir << "\n";
    return false;
}

// Gives an empty text for Loaded and Missing, so callers take an empty text as no problem. The
// salvage count is shown only when the signature matched and the file is at least a header long.
// For example, a set-aside file with 40 stored records, 37 of them whole, reads "... 37 of its 40
// records could be read whole; nothing was changed".
QString DescribeForReading(const DataFiles &files, DataFileId id, LoadOutcome outcome,
                           const LoadDetail &detail)
{
    const QString path = files.PathOf(id);
    if (outcome == LoadOutcome::Unreadable)
        return QStringLiteral("cannot read %1: %2").arg(path, detail.Reason);
    if (outcome != LoadOutcome::SetAside)
        return {};
    const QString salvaged = detail.SignatureRight && detail.Size >= DataFileHeaderSize
                                 ? QStringLiteral("%1 of its %2 records could be read whole")
                                       .arg(detail.Salvaged)
                                       .arg(detail.StoredCount)
                                 : QStringLiteral("no record could be read from it");
    return QStringLiteral("%1 is damaged (%2): %3; nothing was changed")
        .arg(path, DescribeDamage(id, detail), salvaged);
}

// Every table is reset first, so a missing file leaves an empty table rather than what an earlier
// load put there. All five files are loaded even after one fails, and each problem gets its own
// line; the result is false when any file was set aside or unreadable.
bool LoadWithoutWriting(Workspace &work, QTextStream &err)
{
    work.EditDisplay() = DisplayTexts();
    work.SignIn(LastSignedInUser(work.Store()));
    work.Settings() = MainSettings();
    work.Formats().System().StartUserFormats(work.Settings());
    ClearProviderTable(work.Providers());
    ClearCallLogTable(work.CallLog());
    work.Tariffs() = TariffTable();
    work.Alerts() = AlertTable();
    work.Users() = UserTable();

    const DataFiles &files = work.Files();
    // details[i] belongs to outcomes[i], and the users file must stay fifth because outcomes[4] is
    // read below, so the two lists change together.
    std::array<LoadDetail, 5> details;
    const std::pair<DataFileId, LoadOutcome> outcomes[] = {
        {DataFileId::Providers, files.LoadProviders(work.Providers(), &details[0])},
        {DataFileId::CallLog, files.LoadCallLog(work.CallLog(), &details[1])},
        {DataFileId::Tariffs, files.LoadTariffs(work.Tariffs(), &details[2])},
        {DataFileId::Alerts, files.LoadAlerts(work.Alerts(), &details[3])},
        {DataFileId::Users, files.LoadUsers(work.Users(), &details[4])},
    };
    bool ok = true;
    for (size_t i = 0; i < std::size(outcomes); ++i) {
        const auto &[id, outcome] = outcomes[i];
        const QString problem = DescribeForReading(files, id, outcome, details[i]);
        if (!problem.isEmpty()) {
            err << "tollbeam-cli: " << problem << "\n";
            ok = false;
        }
    }
    // As the log-in step of a start would make it: a folder without a users
    // file has the default administrator, so nothing written from here on
    // leaves an empty users table behind.
    if (outcomes[4].second == LoadOutcome::Missing)
        MakeDefaultUserTable(work.Users(), work.GetClock().Today());
    // Settings and rights are worked out only after every table, including a default users table,
    // is in place.
    work.LoadSettings();
    work.ComputeRights();
    return ok;
}

namespace {

// The folder must exist (or be creatable) and be readable.
bool CheckFolder(const QString &folder, QTextStream &err)
{
    // A missing folder is made with MakePrivateFolder; a folder that exists is never changed here.
    QFileInfo info(folder);
    if (!info.exists() && !MakePrivateFolder(folder)) {
        err << "tollbeam-cli: cannot create the data folder " << folder << "\n";
        return false;
    }
    // QFileInfo keeps what it found when it was built, so without refresh a folder created just
    // above would still look absent.
    info.refresh();
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        err << "tollbeam-cli: cannot read the data folder " << folder << "\n";
        return false;
    }
    return true;
}

// The empty text is reached only for a value outside the enum.
QString OutcomeText(LoadOutcome outcome)
{
    switch (outcome) {
    case LoadOutcome::Loaded:
        return QStringLiteral("loaded");
    case LoadOutcome::SetAside:
        return QStringLiteral("set aside");
    case LoadOutcome::Unreadable:
        return QStringLiteral("unreadable");
    case LoadOutcome::Missing:
        return QStringLiteral("missing");
    }
    return {};
}

// Exit status of init when a file was set aside or could not be read.
constexpr int InitFoundDamage = 3;

// Exit status is 0, 2 when the folder or a write fails, FolderInUseStatus when another process
// holds the folder, and 3 when a file was damaged. The lock is taken before the log-in step writes
// anything.
int RunInit(const CommandLine &, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    SystemClock clock;
    Workspace workspace(MakeEnvironment(options), clock);
    if (!CheckFolder(workspace.Paths().DataDir, err))
        return 2;
    if (!HoldForWriting(workspace.FolderLock(), err))
        return FolderInUseStatus;

    // As at a real first start, the log-in step makes the first user (or
    // mends a users file nobody could sign in with) before the main tables
    // are loaded.
    const DataFiles &files = workspace.Files();
    // The log-in step runs before Start, so the users file is made or mended before the main
    // tables are loaded.
    const LoginUsers login = LoadLoginUsers(files, clock.Today());
    if (!login.WriteResult.Ok) {
        err << "tollbeam-cli: " << login.WriteResult.Error << "\n";
        return 2;
    }
    workspace.CheckUsageAtOpen();
    const auto started = workspace.Start();
    RecoverLeftSessionForCommand(workspace, err);
    // A run stopped between the call log's save and the totals' leaves the
    // totals behind the log: they are made to agree with it, as the window
    // does at its start.
    if (!workspace.IsHeld(DataFileId::CallLog)) {
        // Files that are held are neither rebuilt nor saved; a table is saved only when its totals
        // changed.
        const TotalsChanged changed = RebuildUsageTotals(workspace.Providers(), workspace.Users(),
                                                         workspace.CallLog(), clock.Today());
        if (changed.Providers && !workspace.IsHeld(DataFileId::Providers))
            workspace.SaveProviders();
        if (changed.Users && !workspace.IsHeld(DataFileId::Users))
            workspace.SaveUsers();
    }
    int status = 0;
    // A missing file does not count as damage: only set-aside and unreadable files give status 3.
    const auto damaged = [](LoadOutcome o) {
        return o == LoadOutcome::SetAside || o == LoadOutcome::Unreadable;
    };
    for (const StartupFile &f : started) {
        const bool users = f.Id == DataFileId::Users;
        // The log-in step has already dealt with (and told of) the users file.
        const QString problem =
            users ? DescribeLoginUsers(files, login) : DescribeStartupFile(files, f);
        if (!problem.isEmpty())
            err << "tollbeam-cli: " << problem << "\n";
        // The users file counts as damaged when either the start or the earlier log-in step found
        // it so; qMax keeps a 3 once set.
        if (damaged(f.Outcome) || (users && damaged(login.Outcome)))
            status = qMax(status, InitFoundDamage);
    }
    // Prints one line per file, as "Providers.data 2048 created", after every problem line. A
    // failed write prints its error instead and sets the status to 2, which also replaces an
    // earlier 3.
    for (const StartupFile &f : started) {
        const QString name = QString::fromLatin1(InfoOf(f.Id).FileName);
        if (!f.WriteResult.Ok) {
            err << "tollbeam-cli: " << f.WriteResult.Error << "\n";
            status = 2;
            continue;
        }
        const qint64 size = QFileInfo(files.PathOf(f.Id)).size();
        const bool users = f.Id == DataFileId::Users;
        QString text;
        // "created" wins over the load outcome; for the users file the log-in step's outcome is
        // shown when it did not load cleanly.
        if (f.Written || (users && login.Created))
            text = QStringLiteral("created");
        else if (users && login.Outcome != LoadOutcome::Loaded)
            text = OutcomeText(login.Outcome);
        else
            text = OutcomeText(f.Outcome);
        out << name << ' ' << size << ' ' << text << '\n';
    }
    return status;
}

// The order here is the order of the dump argument's choices in the completion and the usage.
constexpr DataFileId DumpableFiles[] = {DataFileId::Providers, DataFileId::CallLog,
                                        DataFileId::Tariffs, DataFileId::Alerts, DataFileId::Users};

std::optional<DataFileId> FileByName(const QString &name)
{
    for (DataFileId id : DumpableFiles) {
        // Matching ignores case, so "log.data" finds the call log.
        if (name.compare(QLatin1String(InfoOf(id).FileName), Qt::CaseInsensitive) == 0)
            return id;
    }
    return std::nullopt;
}

// With all, every slot up to Capacity is printed, used or not; otherwise Count is clipped to
// Capacity so records past the array are never read.
template <typename Table> QJsonObject DumpTable(const QString &name, const Table &table, bool all)
{
    QJsonArray records;
    const int n = all ? Table::Capacity : qMin(int(table.Count), Table::Capacity);
    for (int i = 0; i < n; ++i)
        records.append(ToJson(table.Records[size_t(i)]));
    // The signature's first byte holds its length, and the text is that many bytes after it.
    const auto &sig = DataFileSignature;
    return {
        {QStringLiteral("file"), name},
        {QStringLiteral("signature"), QString::fromLatin1(QByteArrayView(sig.data() + 1, sig[0]))},
        {QStringLiteral("count"), table.Count},
        {QStringLiteral("current"), table.Current},
        {QStringLiteral("records"), records},
    };
}

template <typename Table, typename Load>
int DumpWith(const QString &name, const DataFiles &files, DataFileId id, Load load, bool all,
             QTextStream &out, QTextStream &err)
{
    auto table = std::make_unique<Table>();
    LoadDetail detail;
    const LoadOutcome outcome = load(*table, detail);
    switch (outcome) {
    case LoadOutcome::Loaded:
        break;
    case LoadOutcome::Missing:
        err << "tollbeam-cli: " << files.PathOf(id) << " does not exist\n";
        return 2;
    case LoadOutcome::Unreadable:
        err << "tollbeam-cli: " << DescribeForReading(files, id, outcome, detail) << "\n";
        return 2;
    case LoadOutcome::SetAside:
        // What could be read of a damaged file is shown, but it still fails.
        err << "tollbeam-cli: " << DescribeForReading(files, id, outcome, detail) << "\n";
        // Records are printed only when the signature matched; the command still exits with 2.
        if (detail.SignatureRight)
            out << QJsonDocument(DumpTable(name, *table, all)).toJson(QJsonDocument::Indented);
        return 2;
    }
    out << QJsonDocument(DumpTable(name, *table, all)).toJson(QJsonDocument::Indented);
    return 0;
}

// Reads one file straight from disk, without a Workspace and without the folder lock. Only the
// user-file key is taken from the settings file, to open the users file; when the setting is
// absent, toInt gives 0.
int RunDump(const CommandLine &line, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    const QString fileName = line.Argument(0);
    const bool all = line.IsSet(QStringLiteral("all"));
    const std::optional<DataFileId> id = FileByName(fileName);
    if (!id) {
        err << "tollbeam-cli: unknown data file \"" << fileName
            << "\" (expected Providers.data, Log.data, Tariffs.data, Alerts.data or Users.data)\n";
        return 2;
    }
    const Workspace::Environment env = MakeEnvironment(options);
    const QFileInfo folder(env.Paths.DataDir);
    if (!folder.isDir() || !folder.isReadable()) {
        err << "tollbeam-cli: cannot read the data folder " << env.Paths.DataDir << "\n";
        return 2;
    }
    SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files(env.Paths.DataDir,
                          quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()));
    const QString name = QString::fromLatin1(InfoOf(*id).FileName);
    switch (*id) {
    case DataFileId::Providers:
        return DumpWith<ProviderTable>(
            name, files, *id,
            [&](ProviderTable &t, LoadDetail &d) { return files.LoadProviders(t, &d); }, all, out,
            err);
    case DataFileId::CallLog:
        return DumpWith<CallLogTable>(
            name, files, *id,
            [&](CallLogTable &t, LoadDetail &d) { return files.LoadCallLog(t, &d); }, all, out,
            err);
    case DataFileId::Tariffs:
        return DumpWith<TariffTable>(
            name, files, *id,
            [&](TariffTable &t, LoadDetail &d) { return files.LoadTariffs(t, &d); }, all, out, err);
    case DataFileId::Alerts:
        return DumpWith<AlertTable>(
            name, files, *id, [&](AlertTable &t, LoadDetail &d) { return files.LoadAlerts(t, &d); },
            all, out, err);
    case DataFileId::Users:
        return DumpWith<UserTable>(
            name, files, *id, [&](UserTable &t, LoadDetail &d) { return files.LoadUsers(t, &d); },
            all, out, err);
    }
    // Reached only for an id outside the five handled above.
    return 2;
}

} // namespace

QList<CommandDeclaration> DataFileCommands()
{
    using namespace CliDecl;
    // The choices come from DumpableFiles, so the completion and the declared argument list the
    // same names as FileByName accepts.
    ArgumentDeclaration file = Argument(QStringLiteral("FILE"), ValueKind::DataFile);
    for (DataFileId id : DumpableFiles)
        file.Choices << QString::fromLatin1(InfoOf(id).FileName);
    // Each entry gives, in order, the name, summary, arguments, options, handler and the manual
    // page's details.
    return {
        {QStringLiteral("init"),
         QStringLiteral("Prepare the data folder as a first start does."),
         {},
         {},
         RunInit,
         QStringLiteral("Damaged files are copied to their .bad names (exit status 3).")},
        {QStringLiteral("dump"),
         QStringLiteral("Print a data file as JSON (Providers.data, Log.data, Tariffs.data, "
                        "Alerts.data, Users.data)."),
         {file},
         {Flag(QStringLiteral("all"), QStringLiteral("Print every slot.")),
          Format({QStringLiteral("json")})},
         RunDump,
         {}},
    };
}

// The stream is flushed first so text already written through it comes before the bytes. A stream
// with no device gets the bytes as UTF-8 text.
void WriteRaw(QTextStream &out, const QByteArray &bytes)
{
    out.flush();
    QIODevice *device = out.device();
    if (!device) {
        out << QString::fromUtf8(bytes);
        return;
    }
    auto *file = qobject_cast<QFileDevice *>(device);
    // A short write, or a file device that fails to flush, leaves the device's error text in
    // WriteErrorProperty and marks the stream as failed.
    if (device->write(bytes) == bytes.size() && (!file || file->flush()))
        return;
    // The device forgets its error at its next operation; the end of main
    // reports it from here.
    device->setProperty(WriteErrorProperty, device->errorString());
    out.setStatus(QTextStream::WriteFailed);
}

// An empty output name and "-" both mean standard output.
bool IsStandardOutput(const QString &output)
{
    return output.isEmpty() || output == u"-";
}

// Returns 0 or WriteFailedStatus. A failure on standard output is not counted here: it is left on
// the stream and its device by WriteRaw.
int EmitOutput(const QByteArray &bytes, const QString &output, QTextStream &out, QTextStream &err)
{
    if (IsStandardOutput(output)) {
        WriteRaw(out, bytes);
        return 0;
    }
    const SaveResult result = WriteFileWhole(output, bytes, false);
    if (!result.Ok) {
        err << "tollbeam-cli: cannot write " << output << ": " << result.Reason << "\n";
        return WriteFailedStatus;
    }
    return 0;
}

/*
 * Implements tariffs export and tariffs import on the data folder's tariff table. Export only
 * reads: it loads the table, fails with 2 if the file is missing, and emits it as indented JSON.
 * Import reads its JSON file, takes the data folder's write lock, loads the table (a missing file
 * counts as empty) and merges the imported tariffs, numbering them from the settings' counter. It
 * then saves the counter and after that the table. A failure is a stderr line and status 2, except
 * a held lock, which returns FolderInUseStatus.
 */
#include "cli/commands.h"
#include "cli/writelock.h"

#include "base/core/datafiles.h"
#include "base/core/mainsettings.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/editors/tariffjson.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

// Commands: tariffs export, tariffs import.
namespace {

// The data files are located by the data folder and by the user file key read from the settings.
DataFiles FilesOf(const Workspace::Environment &env, const SettingsStore &store)
{
    return DataFiles(env.Paths.DataDir,
                     quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()));
}

// A message that goes on after a semicolon loses its full stop.
QString WithoutFinalStop(QString text)
{
    // "Bad JSON." becomes "Bad JSON", so that "; nothing was imported" reads as one sentence; at
    // most one stop is removed.
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Loads Tariffs.data; a missing file is an empty table when `missingIsEmpty`.
bool LoadTariffTable(const DataFiles &files, TariffTable &table, bool missingIsEmpty,
                     QTextStream &err)
{
    const QString path = files.PathOf(DataFileId::Tariffs);
    LoadDetail detail;
    const LoadOutcome outcome = files.LoadTariffs(table, &detail);
    // Every LoadOutcome is handled; the return after the switch covers any value outside them.
    switch (outcome) {
    case LoadOutcome::Loaded:
        return true;
    case LoadOutcome::Missing:
        if (missingIsEmpty)
            return true;
        err << "tollbeam-cli: " << path << " does not exist\n";
        return false;
    case LoadOutcome::Unreadable:
    case LoadOutcome::SetAside:
        err << "tollbeam-cli: " << DescribeForReading(files, DataFileId::Tariffs, outcome, detail)
            << "\n";
        return false;
    }
    return false;
}

int RunExport(const CommandLine &line, const CliOptions &options, QTextStream &out,
              QTextStream &err)
{
    const Workspace::Environment env = MakeEnvironment(options);
    // Export takes no lock and writes no data file; it only reads the settings and the table.
    const SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files = FilesOf(env, store);
    auto table = std::make_unique<TariffTable>();
    if (!LoadTariffTable(files, *table, false, err))
        return 2;
    return EmitOutput(TariffsToJson(*table).toJson(QJsonDocument::Indented),
                      line.Value(QStringLiteral("output")), out, err);
}

int RunImport(const CommandLine &line, const CliOptions &options, QTextStream &out,
              QTextStream &err)
{
    const QString path = line.Argument(0);
    // The source is read before the data folder is touched, so an unreadable file fails without
    // taking the lock.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        err << "tollbeam-cli: cannot read " << path << ": " << source.errorString() << "\n";
        return 2;
    }
    const QByteArray json = source.readAll();

    const Workspace::Environment env = MakeEnvironment(options);
    // A missing data folder is an error here; it is not created.
    if (!QFileInfo(env.Paths.DataDir).isDir()) {
        err << "tollbeam-cli: the data folder " << env.Paths.DataDir << " does not exist\n";
        return 2;
    }
    DataFolderLock lock(env.Paths.DataDir);
    // The lock is held until the function returns, which covers the load, the counter write and
    // the table save.
    if (!HoldForWriting(lock, err))
        return FolderInUseStatus;
    SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files = FilesOf(env, store);
    auto table = std::make_unique<TariffTable>();
    // Here a missing table counts as empty, so a first import creates the file.
    if (!LoadTariffTable(files, *table, true, err))
        return 2;

    MainSettings settings;
    LoadMainSettings(store, settings);
    // The counter is passed by reference: ImportTariffs advances it for each id number it hands
    // out, and the new value is stored only once the import has succeeded.
    int counter = settings.LastTariffIdNumber;
    const TariffImportResult result = ImportTariffs(json, *table, counter);
    // A failed import leaves everything on disk unchanged, because the counter and the table are
    // written only after this check.
    if (!result.Ok) {
        err << "tollbeam-cli: " << path << ": " << WithoutFinalStop(result.Error)
            << "; nothing was imported\n";
        return 2;
    }
    for (const QString &warning : result.Warnings)
        err << "tollbeam-cli: warning: " << warning << "\n";

    // The counter is written first: should the table then fail to be
    // written, the numbers are merely spent, never handed out twice.
    store.Write(SettingsKeys::Main::LastTariffIdNumber, counter);
    // If the settings cannot be synced, the command stops before the table is saved.
    if (const SaveResult synced = store.Sync(); !synced.Ok) {
        err << "tollbeam-cli: " << WithoutFinalStop(synced.Error) << "; nothing was imported\n";
        return 2;
    }
    if (const SaveResult saved = files.SaveTariffs(*table); !saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return 2;
    }
    // Reports how many tariffs were added and the table's new total.
    out << "imported " << result.Imported << " tariffs; the table holds " << table->Count << "\n";
    return 0;
}

} // namespace

QList<CommandDeclaration> TariffCommands()
{
    using namespace CliDecl;
    return {
        {QStringLiteral("tariffs export"),
         QStringLiteral("Write the tariff table as JSON."),
         {},
         {Format({QStringLiteral("json")}), Output(QStringLiteral("the JSON"))},
         RunExport,
         {}},
        {QStringLiteral("tariffs import"),
         QStringLiteral("Add the tariffs of a JSON file."),
         {Argument(QStringLiteral("FILE"), ValueKind::File)},
         {},
         RunImport,
         {}},
    };
}

#include "cli/commands.h"
#include "cli/writelock.h"

#include "base/core/datafiles.h"
#include "base/core/mainsettings.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/editors/tariffjson.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <memory>

// Commands: tariffs export [-o FILE], tariffs import FILE.
namespace {

void PrintTariffsUsage(QTextStream &err)
{
    err << "Usage: tollbeam-cli tariffs export [-o FILE]\n"
           "       tollbeam-cli tariffs import FILE\n";
}

DataFiles FilesOf(const Workspace::Environment &env, const SettingsStore &store)
{
    return DataFiles(env.Paths.DataDir,
                     quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()));
}

// A message that goes on after a semicolon loses its full stop.
QString WithoutFinalStop(QString text)
{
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

int RunExport(const QStringList &args, const CliOptions &options, QTextStream &out,
              QTextStream &err)
{
    QString target;
    if (args.size() == 2 && args[0] == u"-o") {
        target = args[1];
    } else if (!args.isEmpty()) {
        PrintTariffsUsage(err);
        return 2;
    }
    const Workspace::Environment env = MakeEnvironment(options);
    const SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files = FilesOf(env, store);
    auto table = std::make_unique<TariffTable>();
    if (!LoadTariffTable(files, *table, false, err))
        return 2;
    const QByteArray json = TariffsToJson(*table).toJson(QJsonDocument::Indented);
    if (target.isEmpty()) {
        out << QString::fromUtf8(json);
        return 0;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        err << "tollbeam-cli: cannot write " << target << ": " << file.errorString() << "\n";
        return 2;
    }
    return 0;
}

int RunImport(const QStringList &args, const CliOptions &options, QTextStream &out,
              QTextStream &err)
{
    if (args.size() != 1) {
        PrintTariffsUsage(err);
        return 2;
    }
    QFile source(args[0]);
    if (!source.open(QIODevice::ReadOnly)) {
        err << "tollbeam-cli: cannot read " << args[0] << ": " << source.errorString() << "\n";
        return 2;
    }
    const QByteArray json = source.readAll();

    const Workspace::Environment env = MakeEnvironment(options);
    if (!QFileInfo(env.Paths.DataDir).isDir()) {
        err << "tollbeam-cli: the data folder " << env.Paths.DataDir << " does not exist\n";
        return 2;
    }
    DataFolderLock lock(env.Paths.DataDir);
    if (!HoldForWriting(lock, err))
        return FolderInUseStatus;
    SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files = FilesOf(env, store);
    auto table = std::make_unique<TariffTable>();
    if (!LoadTariffTable(files, *table, true, err))
        return 2;

    MainSettings settings;
    LoadMainSettings(store, settings);
    int counter = settings.LastTariffIdNumber;
    const TariffImportResult result = ImportTariffs(json, *table, counter);
    if (!result.Ok) {
        err << "tollbeam-cli: " << args[0] << ": " << WithoutFinalStop(result.Error)
            << "; nothing was imported\n";
        return 2;
    }
    for (const QString &warning : result.Warnings)
        err << "tollbeam-cli: warning: " << warning << "\n";

    // The counter is written first: should the table then fail to be
    // written, the numbers are merely spent, never handed out twice.
    store.Write(SettingsKeys::Main::LastTariffIdNumber, counter);
    if (const SaveResult synced = store.Sync(); !synced.Ok) {
        err << "tollbeam-cli: " << WithoutFinalStop(synced.Error) << "; nothing was imported\n";
        return 2;
    }
    if (const SaveResult saved = files.SaveTariffs(*table); !saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return 2;
    }
    out << "imported " << result.Imported << " tariffs; the table holds " << table->Count << "\n";
    return 0;
}

} // namespace

int RunTariffCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err)
{
    if (command != u"tariffs")
        return NotMine;
    const QString action = args.value(0);
    if (action == u"export")
        return RunExport(args.mid(1), options, out, err);
    if (action == u"import")
        return RunImport(args.mid(1), options, out, err);
    PrintTariffsUsage(err);
    return 2;
}

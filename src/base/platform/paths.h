#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its data files and its settings, and where it finds
// the files it ships (sounds, help).
struct AppPaths
{
    QString DataDir;    // Providers.data, Log.data, ... live here
    QString ConfigFile; // the INI file of the settings
};

// The inputs of the folder rules, gathered by the caller so tests can supply
// their own environment.
struct PathInputs
{
    QString DataDirOption;     // --data-dir DIR
    QString ConfigOption;      // --config FILE
    QString DataDirEnv;        // $TOLLBEAM_DATA_DIR
    QString ConfigEnv;         // $TOLLBEAM_CONFIG
    QString ExecutableDir;     // folder of the running program
    QString StandardDataDir;   // QStandardPaths::AppDataLocation
    QString StandardConfigDir; // QStandardPaths::AppConfigLocation
};

// The data folder: --data-dir, else $TOLLBEAM_DATA_DIR, else the program's
// folder when it holds a file named "portable", else the standard location.
// The settings file: --config, else $TOLLBEAM_CONFIG, else "tollbeam.conf"
// in the program's folder when portable, else in the standard config folder.
AppPaths ResolveAppPaths(const PathInputs &in);

// PathInputs filled from the process environment and the standard locations;
// the two options are left for the caller.
PathInputs SystemPathInputs();

// The folder of the files shipped with the program: "../share/tollbeam"
// beside the executable's folder (build tree and installed copy alike), else
// the system-wide data folders.
QString SharedDataDir(const QString &executableDir);

// `path` with ".suffix" added when its file name has no suffix of its own
// ("report" -> "report.txt"; "report.csv" stays).
QString WithDefaultSuffix(const QString &path, const QString &suffix);

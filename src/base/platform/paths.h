#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its data files and its settings, and where it finds
// the files it ships (sounds, help).
struct AppPaths
{
    QString DataDir;    // Providers.data, Log.data, ... live here
    QString ConfigFile; // the INI file of the settings
    // A settings file at the place the manual once named, to be taken over
    // because there is none at ConfigFile yet (empty otherwise).
    QString FormerConfigFile = {};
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
    // "tollbeam.conf" in the organisation's folder above StandardConfigDir
    // (~/.config/Velmora/tollbeam.conf), where the manual once said the
    // settings were.
    QString FormerConfigFile = {};
};

// The data folder: --data-dir, else $TOLLBEAM_DATA_DIR, else the program's
// folder when it holds a file named "portable", else the standard location.
// The settings file: --config, else $TOLLBEAM_CONFIG, else "tollbeam.conf"
// in the program's folder when portable, else in the standard config folder
// (~/.config/Velmora/Tollbeam/tollbeam.conf). In that last case a file at the
// former place is named for taking over while the standard one is missing.
AppPaths ResolveAppPaths(const PathInputs &in);

// Takes over the former settings file once: its bytes become the settings
// file (the user's alone), so every later start reads the standard place.
// When that copy cannot be made, the former file serves this run. Nothing
// happens without a former file.
void TakeOverFormerSettings(AppPaths &paths);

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

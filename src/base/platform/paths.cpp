/*
 * Works out where the program keeps its data folder and its settings file, and can move settings
 * from a former location. The inputs are command-line options, environment variables, a "portable"
 * marker beside the executable and the platform's standard folders. SystemPathInputs gathers the
 * environment's inputs. ResolveAppPaths chooses among them in a fixed order and makes both results
 * absolute. TakeOverFormerSettings then copies the former file when resolution found one to take
 * over.
 */
#include "base/platform/paths.h"

#include "base/core/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

AppPaths ResolveAppPaths(const PathInputs &in)
{
    // Any file or folder named "portable" beside the executable makes the install portable; an
    // empty ExecutableDir never does.
    const bool portable =
        !in.ExecutableDir.isEmpty() &&
        QFileInfo::exists(QDir(in.ExecutableDir).filePath(QStringLiteral("portable")));
    AppPaths paths;
    // The precedence is option, environment, portable, standard, and it is applied to data and
    // settings separately. With TOLLBEAM_CONFIG set and a portable marker, settings follow the
    // variable while data stays beside the executable.
    if (!in.DataDirOption.isEmpty())
        paths.DataDir = in.DataDirOption;
    else if (!in.DataDirEnv.isEmpty())
        paths.DataDir = in.DataDirEnv;
    else if (portable)
        paths.DataDir = in.ExecutableDir;
    else
        paths.DataDir = in.StandardDataDir;

    if (!in.ConfigOption.isEmpty())
        paths.ConfigFile = in.ConfigOption;
    else if (!in.ConfigEnv.isEmpty())
        paths.ConfigFile = in.ConfigEnv;
    else if (portable)
        paths.ConfigFile = QDir(in.ExecutableDir).filePath(QStringLiteral("tollbeam.conf"));
    else {
        paths.ConfigFile = QDir(in.StandardConfigDir).filePath(QStringLiteral("tollbeam.conf"));
        // A former file is only offered in the standard case, when the new file does not exist yet
        // and the old one is a regular file.
        if (!in.FormerConfigFile.isEmpty() && !QFileInfo::exists(paths.ConfigFile) &&
            QFileInfo(in.FormerConfigFile).isFile())
            paths.FormerConfigFile =
                QDir::cleanPath(QFileInfo(in.FormerConfigFile).absoluteFilePath());
    }

    // Relative options resolve against the current working directory.
    paths.DataDir = QDir::cleanPath(QDir(paths.DataDir).absolutePath());
    paths.ConfigFile = QDir::cleanPath(QFileInfo(paths.ConfigFile).absoluteFilePath());
    return paths;
}

PathInputs SystemPathInputs()
{
    PathInputs in;
    in.DataDirEnv = qEnvironmentVariable("TOLLBEAM_DATA_DIR");
    in.ConfigEnv = qEnvironmentVariable("TOLLBEAM_CONFIG");
    in.ExecutableDir = QCoreApplication::applicationDirPath();
    in.StandardDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    in.StandardConfigDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString organisation = QCoreApplication::organizationName();
    if (!organisation.isEmpty()) {
        in.FormerConfigFile =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
            organisation + QStringLiteral("/tollbeam.conf");
    }
    return in;
}

void TakeOverFormerSettings(AppPaths &paths)
{
    if (paths.FormerConfigFile.isEmpty())
        return;
    // The former path is cleared whether or not the copy works, so the takeover is tried only once
    // per resolution.
    const QString former = std::exchange(paths.FormerConfigFile, QString());
    QFile source(former);
    const QString folder = QFileInfo(paths.ConfigFile).absolutePath();
    if (source.open(QIODevice::ReadOnly) && QDir().mkpath(folder) &&
        WriteFileWhole(paths.ConfigFile, source.readAll(), true).Ok)
        return;
    // On any failure the program keeps using the former file, so its settings are not lost.
    paths.ConfigFile = former;
}

QString SharedDataDir(const QString &executableDir)
{
    // An executable folder "/opt/tollbeam/bin" gives "/opt/tollbeam/share/tollbeam".
    const QString beside = QDir::cleanPath(executableDir + QStringLiteral("/../share/tollbeam"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString found =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("tollbeam"),
                               QStandardPaths::LocateDirectory);
    // When neither folder exists, the path beside the executable is returned even though it is
    // missing.
    return found.isEmpty() ? beside : found;
}

QString WithDefaultSuffix(const QString &path, const QString &suffix)
{
    // "report" with "csv" gives "report.csv"; "report.txt" and an empty path come back unchanged.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}

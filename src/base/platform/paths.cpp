#include "base/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths ResolveAppPaths(const PathInputs &in)
{
    const bool portable =
        !in.ExecutableDir.isEmpty() &&
        QFileInfo::exists(QDir(in.ExecutableDir).filePath(QStringLiteral("portable")));
    AppPaths paths;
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
    else
        paths.ConfigFile = QDir(in.StandardConfigDir).filePath(QStringLiteral("tollbeam.conf"));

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
    return in;
}

QString SharedDataDir(const QString &executableDir)
{
    const QString beside = QDir::cleanPath(executableDir + QStringLiteral("/../share/tollbeam"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString found =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("tollbeam"),
                               QStandardPaths::LocateDirectory);
    return found.isEmpty() ? beside : found;
}

QString WithDefaultSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}
